/*
 * Answers the library's calls as an emulated printer whose memory lives in a database. Run takes a
 * Call, which holds the arguments and the caller's output buffers, through configuration, fault
 * rules, connection checks and the command's body, then stores the result and logs it. BeginCall
 * opens a transaction and loads state_, and EndCall commits or rolls back and drops it again, so
 * state_ is valid only between the two. The public entry points that touch shared members take
 * mutex_, and the helpers rely on their caller holding it. BaseDir must have run before code that
 * reads baseDir_ directly.
 */
#include "printer/emulator/Emulator.h"

#include "printer/emulator/Text.h"

#include "platform/rtl/AnsiString.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <thread>

namespace kolv {

// ---------------------------------------------------------------------------------------------------
// Call

Call& Call::Text(const char* s) {
    // Never read further than the longest text taken: an argument without its end is not followed.
    size_t n = s ? ::strnlen(s, kMaxText + 1) : 0;
    // The scan goes one byte past the limit, so a text of exactly kMaxText passes and a longer one
    // is flagged. The flag stays set for the whole call, and Run then refuses it without executing
    // the body.
    oversized_ |= n > kMaxText;
    std::optional<std::string> text =
        s ? std::optional<std::string>(std::string(s, std::min(n, kMaxText))) : std::nullopt;
    // Each input adds one entry to all three lists, whatever its type, so an index means the
    // position among all inputs: after Text and Int, the number is IntArg(1).
    texts_.push_back(text);
    intArgs_.push_back(0);
    args_.push_back(text ? "\"" + Escape(*text) + (n > kMaxText ? "...\"" : "\"") : "NULL");
    return *this;
}

Call& Call::Int(int v) {
    texts_.push_back(std::nullopt);
    intArgs_.push_back(v);
    args_.push_back(std::to_string(v));
    return *this;
}

// Outputs are numbered apart from inputs. Only the pointer is kept, so the buffer must outlive the
// Call.
Call& Call::Out(char* buffer, size_t length) {
    outs_.push_back(OutBuffer{buffer, length});
    return *this;
}

Call& Call::IntOut(int* target) {
    ints_.push_back(target);
    // Kept in step with ints_, so that the log reads only targets that were filled.
    intWritten_.push_back(false);
    return *this;
}

// A null argument, a number and an index out of range all read as empty text.
std::string Call::Arg(size_t index) const {
    return index < texts_.size() && texts_[index] ? *texts_[index] : std::string();
}

int Call::IntArg(size_t index) const {
    return index < intArgs_.size() ? intArgs_[index] : 0;
}

void Call::Write(size_t index, std::string_view text) {
    if (index >= outs_.size() || !outs_[index].data)
        return;
    OutBuffer& b = outs_[index];
    size_t n = std::min(text.size(), b.length);
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), b.data);
    // The terminator is added only if there is room: "12345" in a buffer of 5 fills it without
    // one, and longer text is cut to the length.
    if (n < b.length)
        b.data[n] = '\0';
    b.written = true;
}

// Unlike Write, adds no terminator and leaves the bytes after the copied ones as they were.
void Call::WriteRaw(size_t index, std::string_view bytes) {
    if (index >= outs_.size() || !outs_[index].data)
        return;
    OutBuffer& b = outs_[index];
    size_t n = std::min(bytes.size(), b.length);
    std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(n), b.data);
    b.written = true;
}

void Call::WriteInt(size_t index, int value) {
    if (index >= ints_.size() || !ints_[index])
        return;
    *ints_[index] = value;
    intWritten_[index] = true;
}

// The return code is kRcOk because the printer did answer; the refusal travels in the status,
// which Run assembles from these values once the body has returned.
int Call::Refuse(int st3, int st1Bits, int st2Bits) {
    refused_ = true;
    st3_ = st3;
    st1_ = st1Bits;
    st2_ = st2Bits | kSt2NotExecuted;
    return kRcOk;
}

std::string Call::LogArgs() const {
    std::string s;
    for (size_t i = 0; i < args_.size(); ++i)
        s += (i ? ", " : "") + args_[i];
    return s;
}

std::string Call::LogOutputs() const {
    std::string s;
    for (const OutBuffer& b : outs_) {
        // Buffers that were not written may hold anything, so they are not read.
        if (!b.written)
            continue;
        // WriteRaw and a full buffer may leave no terminator, so the length bounds the search.
        size_t n = 0;
        while (n < b.length && b.data[n] != '\0')
            ++n;
        s += " out=\"" + Escape(std::string_view(b.data, n)) + "\"";
    }
    for (size_t i = 0; i < ints_.size(); ++i)
        if (intWritten_[i])
            s += " int=" + std::to_string(*ints_[i]);
    return s;
}

// ---------------------------------------------------------------------------------------------------
// Emulator

Emulator& Emulator::Instance() {
    static Emulator* instance = new Emulator(); // lives until the process ends
    return *instance;
}

// Resolved once and then cached until SetBaseDir clears it. The order is the override, a non-empty
// KOLVEMU_DIR, the library's folder and, if that cannot be found, the current directory.
fs::path Emulator::BaseDir() {
    if (baseDir_)
        return *baseDir_;
    if (baseOverride_) {
        baseDir_ = *baseOverride_;
    } else if (const char* env = std::getenv("KOLVEMU_DIR"); env && *env) {
        baseDir_ = fs::path(env);
    } else {
        // The folder of the library file itself: the program folder.
        Dl_info info{};
        // dladdr names the module that contains this function, which is the program itself when
        // the code is linked into it. The name may be relative, hence the absolute path.
        if (dladdr(reinterpret_cast<void*>(&Emulator::Instance), &info) && info.dli_fname)
            baseDir_ = fs::absolute(fs::path(info.dli_fname)).parent_path();
        else
            baseDir_ = fs::current_path();
    }
    return *baseDir_;
}

// Drops everything derived from the old folder; the next call resolves the new one and reads its
// files. Passing nullopt returns to the environment variable or the library's folder.
void Emulator::SetBaseDir(std::optional<fs::path> dir) {
    std::lock_guard lock(mutex_);
    CloseStore();
    baseOverride_ = std::move(dir);
    baseDir_.reset();
    configLoaded_ = false;
    configStamp_.reset();
    libraryIni_.reset();
    last_ = Status{};
    ruleCounts_.clear();
}

void Emulator::CloseStore() {
    store_.reset();
    state_.reset();
    dirty_ = false;
    pendingRoll_.clear();
}

int Emulator::Reset(const char* configText) {
    std::lock_guard lock(mutex_);
    // The database must be closed before its files are deleted.
    CloseStore();
    fs::path base = BaseDir();
    std::error_code ec;
    // The -wal and -shm companions go with the database, so that a leftover log is not taken for
    // part of the next one. Files that do not exist are no error here.
    for (const char* name : {"KolvEmu.db", "KolvEmu.db-wal", "KolvEmu.db-shm", "KolvEmu.state", "KolvEmu.log",
                             "KolvEmu.prn", "KolvEmu.ini"}) {
        fs::path p = FindInDir(base, name);
        fs::remove(p, ec);
    }
    // Without a text no ini file remains, and the next call runs on the defaults.
    if (configText && !WriteFileAtomic(base / "KolvEmu.ini", configText))
        return kRcExecution;
    configLoaded_ = false;
    configStamp_.reset();
    libraryIni_.reset();
    last_ = Status{};
    ruleCounts_.clear();
    return 0;
}

std::optional<std::string> Emulator::StateText() {
    std::lock_guard lock(mutex_);
    BaseDir();
    RefreshConfig(false);
    if (!BeginCall())
        return std::nullopt;
    try {
        PrinterState whole = *state_;
        // The state in memory does not carry the journal, so it is fetched from the database into
        // a copy.
        whole.journal = store_->Journal();
        std::string text = SerializeState(whole);
        // Committing matters even for a read, since BeginCall may have started a new printer or
        // applied changed conditions.
        EndCall(true);
        return text;
    } catch (const StoreError& e) {
        Note("KolvEmu.db: " + e.reason);
        EndCall(false);
        return std::nullopt;
    }
}

int Emulator::LoadStateText(std::string_view text) {
    std::lock_guard lock(mutex_);
    BaseDir();
    RefreshConfig(false);
    // The text is parsed and its model compared before BeginCall, so a refused text leaves the
    // database untouched.
    auto parsed = ParseState(text);
    auto* loaded = std::get_if<PrinterState>(&parsed);
    if (!loaded) {
        Note("state text refused: " + std::get<std::string>(parsed));
        return kRcParameter;
    }
    if (loaded->model != config_.Model().name) {
        Note("state text refused: it belongs to a " + loaded->model + ", not a " + config_.Model().name);
        return kRcParameter;
    }
    if (!BeginCall())
        return kRcExecution;
    try {
        // Must come before the move below, which empties the loaded state.
        store_->Replace(*loaded);
        *state_ = std::move(*loaded);
        dirty_ = true;
        return EndCall(true) ? 0 : kRcExecution;
    } catch (const StoreError& e) {
        Note("KolvEmu.db: " + e.reason);
        EndCall(false);
        return kRcExecution;
    }
}

std::string Emulator::LogText() {
    std::lock_guard lock(mutex_);
    return ReadWholeFile(FindInDir(BaseDir(), "KolvEmu.log")).value_or("");
}

void Emulator::Note(std::string_view line) {
    std::string text = PcNow().Display() + " # " + std::string(line) + "\r\n";
    AppendToFile(FindInDir(BaseDir(), "KolvEmu.log"), text);
}

void Emulator::RefreshConfig(bool force) {
    fs::path path = FindInDir(BaseDir(), "KolvEmu.ini");
    // Taken before the file is read, so an edit made during the read differs from this stamp and
    // is picked up by the next call.
    std::optional<FileStamp> stamp = StampOf(path);
    // An ini file that could not be read is tried again on each refresh, even if its stamp is
    // unchanged. A missing file has no stamp, compares equal to the last missing one and is not
    // parsed anew.
    if (configLoaded_ && !force && stamp == configStamp_ && !configError_)
        return;
    std::string text;
    auto read = ReadFileBounded(path);
    if (auto* bytes = std::get_if<std::string>(&read)) {
        text = std::move(*bytes);
    } else if (std::get<ReadError>(read) != ReadError::Missing) {
        // A file that is there but cannot be read is not a file without settings.
        std::string reason =
            std::string("KolvEmu.ini cannot be read: ") + Describe(std::get<ReadError>(read));
        // Noted once per reason, not on every call while the file stays unreadable.
        if (configError_ != reason)
            Note(reason);
        configError_ = reason;
        // The previous settings stay in config_, but Run answers kRcCommunication as long as
        // configError_ is set.
        return;
    }
    configError_.reset();
    config_ = ParseConfig(text);
    configStamp_ = stamp;
    configLoaded_ = true;
    // A reload starts the rules afresh: a rule with times=1 that has already answered can answer
    // once more.
    ruleCounts_.clear();
    for (const std::string& n : config_.notes)
        Note(n);
}

bool Emulator::OpenStore() {
    if (store_)
        return true;
    fs::path file = FindInDir(BaseDir(), "KolvEmu.db");
    // The second round is for the file that takes the place of a damaged one. A failure that is
    // not damage ends the loop at once and leaves the file where it is.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto opened = Store::Open(file);
        if (auto* store = std::get_if<std::unique_ptr<Store>>(&opened)) {
            store_ = std::move(*store);
            return true;
        }
        const StoreError& e = std::get<StoreError>(opened);
        if (!e.damaged || attempt > 0) {
            Note("KolvEmu.db cannot be used, the printer does not answer: " + e.reason);
            return false;
        }
        SetStoreAside(e.reason);
    }
    return false;
}

void Emulator::SetStoreAside(const std::string& reason) {
    // The file must be closed before it is renamed.
    store_.reset();
    fs::path file = FindInDir(BaseDir(), "KolvEmu.db");
    std::optional<fs::path> aside = SetAside(file, "bad");
    if (!aside) {
        Note("KolvEmu.db refused (" + reason + ") and cannot be set aside");
        return;
    }
    // The write-ahead log belongs to the copy set aside; the shared-memory index is rebuilt from it.
    std::error_code ec;
    fs::path wal = file, shm = file;
    // Appends to the name without a separator, giving KolvEmu.db-wal beside the database, where
    // SQLite looks for it.
    wal += "-wal";
    shm += "-shm";
    fs::path asideWal = *aside;
    asideWal += "-wal";
    if (fs::exists(wal, ec))
        fs::rename(wal, asideWal, ec);
    fs::remove(shm, ec);
    Note("KolvEmu.db refused (" + reason + "); kept as " + aside->filename().string() +
         ", a new printer starts");
}

std::optional<PrinterState> Emulator::ImportOldState() {
    fs::path old = FindInDir(BaseDir(), "KolvEmu.state");
    auto read = ReadFileBounded(old);
    auto* bytes = std::get_if<std::string>(&read);
    if (!bytes) {
        if (std::get<ReadError>(read) != ReadError::Missing)
            Note(std::string("KolvEmu.state not imported: ") + Describe(std::get<ReadError>(read)));
        return std::nullopt;
    }
    // WriteStateView leaves its view under the same name as the old state file, so the two are
    // told apart by content before anything is imported.
    if (IsStateView(*bytes))
        return std::nullopt; // the view of an earlier database
    auto parsed = ParseState(*bytes);
    std::string reason;
    if (auto* s = std::get_if<PrinterState>(&parsed)) {
        if (s->model == config_.Model().name) {
            // Only marks the file. It is renamed by WriteStateView after the commit, so a call
            // that fails leaves it in place to be imported again.
            imported_ = old;
            Note("KolvEmu.state imported into KolvEmu.db");
            return std::move(*s);
        }
        reason = "it belongs to a " + s->model + ", not a " + config_.Model().name;
    } else {
        reason = std::get<std::string>(parsed);
    }
    auto aside = SetAside(old, "bad");
    Note("KolvEmu.state refused: " + reason + "; kept as " +
         (aside ? aside->filename().string() : std::string("it is")) + ", a new printer starts");
    return std::nullopt;
}

PrinterState Emulator::LoadOrStart() {
    if (store_->HasState()) {
        PrinterState loaded = store_->Load();
        if (loaded.model == config_.Model().name)
            return loaded;
        // Reported as damage so that BeginCall sets the database aside and starts again: choosing
        // another model in the ini file gives a new printer and keeps the old one's file.
        throw StoreError{true, "it belongs to a " + loaded.model + ", not a " + config_.Model().name};
    }
    if (auto old = ImportOldState()) {
        store_->Replace(*old);
        dirty_ = true; // the view is written and the imported file set aside
        return store_->Load();
    }
    // Nothing is in the database yet; this makes EndCall save the new state.
    dirty_ = true;
    return NewState(config_);
}

// Loads the printer inside a new transaction. After true the caller must finish with EndCall;
// after false there is no state_ to work on.
bool Emulator::BeginCall() {
    state_.reset();
    dirty_ = false;
    pendingRoll_.clear();
    imported_.reset();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!OpenStore())
            return false;
        try {
            store_->Begin();
            // Runs inside the transaction, so an import is undone together with a call that fails.
            state_ = LoadOrStart();
            break;
        } catch (const StoreError& e) {
            // The transaction has to end before the file can be set aside or closed.
            store_->Rollback();
            if (!e.damaged || attempt > 0) {
                Note("KolvEmu.db cannot be used, the printer does not answer: " + e.reason);
                CloseStore();
                return false;
            }
            SetStoreAside(e.reason);
        }
    }
    if (!state_)
        return false;
    // Conditions are applied only when they differ from those last applied. Doing it on each call
    // would undo what commands have changed since, such as a coupon they closed.
    if (state_->appliedConditions != ConditionsKey(config_)) {
        ApplyConditions(*state_, config_);
        dirty_ = true;
    }
    return true;
}

// Returns whether the change is stored. With keep false, or when saving fails, everything since
// BeginCall is rolled back, including the paper waiting in pendingRoll_.
bool Emulator::EndCall(bool keep) {
    if (!store_)
        return false;
    bool committed = false;
    if (keep) {
        try {
            if (dirty_)
                store_->Save(*state_);
            store_->Commit();
            committed = true;
        } catch (const StoreError& e) {
            Note("KolvEmu.db: the change is not stored: " + e.reason);
        }
    }
    if (!committed)
        store_->Rollback();
    // Paper and view follow the commit, so neither shows something the database does not hold.
    if (committed && !pendingRoll_.empty())
        AppendToFile(FindInDir(BaseDir(), "KolvEmu.prn"), pendingRoll_);
    if (committed && dirty_)
        WriteStateView();
    pendingRoll_.clear();
    // Only now, because WriteStateView still needs the state.
    state_.reset();
    dirty_ = false;
    imported_.reset();
    return committed;
}

// KolvEmu.state, once the printer's memory, is now a view of it written after every change (without
// the journal), for people who read the memory as text. A real state file found there (one just
// imported, or one copied in later) is set aside first, never replaced.
void Emulator::WriteStateView() {
    fs::path path = FindInDir(BaseDir(), "KolvEmu.state");
    if (auto head = ReadFileBounded(path, 4096 * 1024); auto* bytes = std::get_if<std::string>(&head)) {
        if (IsStateText(*bytes)) {
            // imported_ is set only if this very call took the file over; otherwise the file was
            // copied in later and was never read.
            auto aside = SetAside(path, imported_ ? "imported" : "unused");
            if (!imported_)
                Note("KolvEmu.state is not read while KolvEmu.db holds the printer; kept as " +
                     (aside ? aside->filename().string() : std::string("it is")));
            // The file could not be moved, so the view is given up rather than written over it.
            if (!aside)
                return;
        }
    }
    // The database holds the lasting copy and the view is written again after the next change, so
    // it need not be forced to disk.
    WriteFileAtomic(path, StateView(*state_), Flush::No);
}

void Emulator::LoadLibraryIni() {
    fs::path path = FindInDir(BaseDir(), "KOLVFI32.ini");
    std::optional<std::string> text = ReadWholeFile(path);
    // A missing file clears earlier settings, which CheckPrinter then reports as kRcNoIni.
    if (text)
        libraryIni_ = IniData::Parse(*text, false);
    else
        libraryIni_.reset();
}

const ModelInfo& Emulator::Model() const {
    return config_.Model();
}

bool Emulator::ExtendedProtocol() const {
    if (!Model().journal)
        return false;
    // The extended protocol is the default: without the file or the key the flag is "1", and only
    // "0" turns it off.
    std::string flag = libraryIni_ ? libraryIni_->Get("MFD", "Impressora", "1") : "1";
    return flag != "0";
}

// Compares the port the library is set to with the one the printer is attached to. Default or an
// empty Porta accepts any COM port but not USB; Porta=COM2 with a printer on COM1 gives kRcPort.
// The port is checked before the power, so a printer that is off on the wrong port counts as not
// found.
int Emulator::CheckPrinter() {
    if (!libraryIni_)
        return kRcNoIni;
    std::string porta = Trim(libraryIni_->Get("Sistema", "Porta", "Default"));
    const std::string& attached = config_.port;
    bool found = false;
    // Tested first, since Porta=NONE would otherwise match in the last branch.
    if (attached == "NONE")
        found = false;
    else if (IEquals(porta, "USB"))
        found = attached == "USB";
    else if (porta.empty() || IEquals(porta, "Default"))
        found = IStartsWith(attached, "COM");
    else
        found = IEquals(porta, attached);
    if (!found)
        return kRcPort;
    if (!config_.power)
        return kRcPowerOff;
    return kRcOk;
}

// Conditions that can accompany a command that succeeded; Run takes them as the status when the
// body gives none. Fresh adds the end of paper and the open cover.
Status Emulator::Informative() const {
    Status s;
    if (config_.paper == Paper::Low)
        s.st1 |= kSt1PaperLow;
    // Outside a call there is no state, and the bits that depend on it stay clear.
    if (state_ && state_->couponOpen)
        s.st1 |= kSt1CouponOpen;
    if (config_.clockError)
        s.st1 |= kSt1ClockError;
    if (config_.cmosError)
        s.st2 |= kSt2CmosError;
    if (state_ && state_->reductionsLeft <= 0)
        s.st2 |= kSt2FiscalMemoryFull;
    return s;
}

Status Emulator::Fresh() const {
    Status s = Informative();
    if (config_.paper == Paper::End)
        s.st1 |= kSt1PaperEnd;
    if (config_.coverOpen)
        s.st1 |= kSt1PrinterError;
    return s;
}

fs::path Emulator::RetornoFolder() const {
    std::string path = libraryIni_ ? Trim(libraryIni_->Get("Sistema", "Path", "")) : std::string();
    if (path.empty())
        return *baseDir_;
    // A drive-letter path cannot be reached from here; the library's own folder stands in for it.
    return ResolvePath(*baseDir_, path).value_or(*baseDir_);
}

int Emulator::WriteRetorno(const std::vector<std::string>& lines, bool hasMemoriaLine) {
    fs::path folder = RetornoFolder();
    std::error_code ec;
    // Comes before the configured mode, so a missing folder is an error even in the modes that
    // write nothing.
    if (!fs::is_directory(folder, ec))
        return kRcRetornoFile;
    fs::path file = FindInDir(folder, "Retorno.txt");
    std::string text;
    switch (config_.retorno) {
    case RetornoMode::Unwritable:
        return kRcRetornoFile;
    case RetornoMode::Missing:
        // A file from an earlier reading is removed too, so the caller sees success but finds no
        // file.
        fs::remove(file, ec);
        return kRcOk;
    case RetornoMode::Garbage:
        text = "\x01\xFF\xFE garbage \x7F\r\n";
        text += std::string("Memória Restante: ##?x\r\n"_ansi);
        // The length is given because the text starts with a zero byte, at which a plain literal
        // would end.
        text += std::string("\x00\x1B\x80\x81\r\n", 6);
        break;
    case RetornoMode::Ok:
    case RetornoMode::NoMemoriaLine:
        for (const std::string& line : lines) {
            // Leaves out the line by its first 16 bytes, the length of its label up to the colon.
            if (config_.retorno == RetornoMode::NoMemoriaLine && hasMemoriaLine &&
                line.compare(0, 16, "Memória Restante"_ansi) == 0)
                continue;
            text += line + "\r\n";
        }
        break;
    }
    return WriteFileAtomic(file, text) ? kRcOk : kRcRetornoFile;
}

// A rule for the function itself comes before "*", wherever each stands in the list, and only the
// first match counts. Once that rule is used up, the call is not handed on to "*".
const FaultRule* Emulator::FireRule(const std::string& key) {
    const FaultRule* rule = nullptr;
    for (const FaultRule& r : config_.rules)
        if (r.function == key) {
            rule = &r;
            break;
        }
    if (!rule)
        for (const FaultRule& r : config_.rules)
            if (r.function == "*") {
                rule = &r;
                break;
            }
    if (!rule)
        return nullptr;
    // Counted by the rule's own name, so "*" keeps one count for all functions it catches. With
    // after=2 and times=1 the first two calls pass, the third is answered and the fourth passes
    // again.
    auto& [seen, answered] = ruleCounts_[rule->function];
    ++seen;
    if (seen <= rule->after)
        return nullptr;
    if (rule->times >= 0 && answered >= rule->times)
        return nullptr;
    ++answered;
    return rule;
}

// Called after the body, so these values replace what the command wrote. Values beyond the call's
// own outputs are dropped by WriteRaw and WriteInt.
void Emulator::ApplyForcedOutputs(Call& call, const std::string& key) {
    if (auto it = config_.outBytes.find(key); it != config_.outBytes.end())
        call.WriteRaw(0, it->second);
    if (auto it = config_.outBytes.find(key + ".2"); it != config_.outBytes.end())
        call.WriteRaw(1, it->second);
    if (auto it = config_.intValues.find(key); it != config_.intValues.end())
        for (size_t i = 0; i < it->second.size(); ++i)
            call.WriteInt(i, it->second[i]);
}

void Emulator::WriteStatus(Call& call, const Status& s, size_t count) {
    call.WriteInt(0, s.ack);
    call.WriteInt(1, s.st1);
    call.WriteInt(2, s.st2);
    // Callers that pass three integers get no ST3.
    if (count > 3)
        call.WriteInt(3, s.st3);
}

void Emulator::Log(const Call& call, int rc, const Status& status) {
    std::string line = PcNow().Display() + " " + call.Function() + "(" + call.LogArgs() +
                       ") = " + std::to_string(rc) + " [" + std::to_string(status.ack) + "," +
                       std::to_string(status.st1) + "," + std::to_string(status.st2) + "," +
                       std::to_string(status.st3) + "]" + call.LogOutputs() + "\r\n";
    AppendToFile(FindInDir(BaseDir(), "KolvEmu.log"), line);
}

int Emulator::Run(Call& call, Body body, unsigned flags) {
    // The latency passes before the call and outside the lock: a harness's sleep function may let
    // other threads call the library meanwhile.
    int delay = 0;
    {
        // Held only to read the delay; the settings are refreshed again below because they may
        // change while it passes.
        std::lock_guard lock(mutex_);
        BaseDir();
        RefreshConfig(false);
        delay = config_.delayMs;
    }
    Delay(delay);

    std::lock_guard lock(mutex_);
    BaseDir();
    RefreshConfig(false);
    const std::string key = FunctionKey(call.Function());
    // BeginCall comes last, so when the configuration or an argument is at fault no transaction
    // has been opened. These calls leave last_ as it was and get no forced outputs.
    if (configError_ || call.Oversized() || !BeginCall()) {
        int rc = call.Oversized() && !configError_ ? kRcParameter : kRcCommunication;
        Log(call, rc, last_);
        return rc;
    }
    // Calls that report the last status must not replace it, so the updates of last_ below are
    // skipped for them.
    const bool reporter = flags & kStatusReport;

    auto finish = [&](int rc) {
        ApplyForcedOutputs(call, key);
        // A failed commit turns success into kRcCommunication, but an error already found is kept.
        if (!EndCall(true) && rc == kRcOk)
            rc = kRcCommunication;
        Log(call, rc, last_);
        return rc;
    };

    bool unsupported = false;
    for (const std::string& f : config_.unsupported)
        unsupported |= f == key;
    for (const std::string& f : Model().unsupported)
        unsupported |= FunctionKey(f) == key;
    // Returned before FireRule, so unsupported calls do not use up a rule's counts.
    if (unsupported)
        return finish(kRcIncompatible);

    const FaultRule* rule = FireRule(key);
    auto ruleStatus = [&](const Status& base) {
        Status s = base;
        if (rule->ack)
            s.ack = *rule->ack;
        if (rule->st1)
            s.st1 = *rule->st1;
        if (rule->st2)
            s.st2 = *rule->st2;
        if (rule->st3)
            s.st3 = *rule->st3;
        return s;
    };
    if (rule && !rule->exec) {
        // A reporter starts from the last status and the rule changes only the fields it names;
        // other calls start from a default one.
        Status s = ruleStatus(reporter ? last_ : Status{});
        if (!reporter)
            last_ = s;
        if (flags & kStatusOutputs)
            WriteStatus(call, s, call.IntCount());
        // Neither the connection is checked nor the body run, so a rule can answer even without
        // the library's ini file.
        return finish(rule->rc);
    }

    if (!reporter && !(flags & (kPortCall | kNoPrinter))) {
        LoadLibraryIni();
        int rc = CheckPrinter();
        if (rc != kRcOk)
            return finish(rc);
    }

    int rc;
    if ((flags & kJournalOnly) && !Model().journal) {
        rc = call.Refuse(0, kSt1NoCommand);
    } else {
        // Kept to restore the state if the journal turns out too full, which is known only after
        // the body has run.
        PrinterState before = *state_;
        try {
            rc = (this->*body)(call);
        } catch (const StoreError& e) {
            Note("KolvEmu.db: " + e.reason);
            EndCall(false);
            Log(call, kRcCommunication, last_);
            return kRcCommunication;
        }
        // What would not fit in the journal is neither printed nor kept.
        if (state_->journalBytes > state_->journalCapacity) {
            *state_ = std::move(before);
            pendingRoll_.clear();
            // Refuse returns kRcOk, so the block below still runs and puts the refusal into last_.
            rc = call.Refuse(47);
        }
    }

    // A call that did not reach the printer keeps the status of the last one that did.
    if (!reporter && rc == kRcOk) {
        // The body's own status comes first. Refusal bits are then added to the condition bits
        // instead of replacing them, so low paper still shows on a refused command.
        Status s = call.Answered().value_or(Informative());
        if (call.Refused()) {
            s.st1 |= call.RefusalSt1();
            s.st2 |= call.RefusalSt2();
            s.st3 = ExtendedProtocol() ? call.RefusalSt3() : 0;
        }
        last_ = s;
    }
    // The command has taken effect and its changes are stored; only the code and the status fields
    // named by the rule differ.
    if (rule && rule->exec) {
        rc = rule->rc;
        Status s = ruleStatus(last_);
        if (!reporter)
            last_ = s;
        if (flags & kStatusOutputs)
            WriteStatus(call, s, call.IntCount());
    }
    // With Status=1 the library turns success into kRcStatusNotOk whenever the status is not
    // plain, so low paper alone is enough although the command was executed. Other error codes
    // stay as they are.
    if (!reporter && rc == kRcOk && libraryIni_ && Trim(libraryIni_->Get("Sistema", "Status", "0")) == "1" &&
        !(last_.ack == 6 && last_.st1 == 0 && last_.st2 == 0))
        rc = kRcStatusNotOk;
    return finish(rc);
}

} // namespace kolv
