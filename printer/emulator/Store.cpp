/*
 * Keeps a printer's state in SQLite tables and writes back only what differs. Open creates or
 * verifies the database and hands out a Store that owns the connection. Load fills the state and,
 * beside it, the bookkeeping (entries_, fiscalRecords_, storedDocuments_ and the tail values) that
 * tells what is already on disk; Save measures the state against it, adds the rest and moves it
 * forward. Rollback does not turn the bookkeeping back, so after one a Load or Replace has to come
 * before the next Save. Open returns its StoreError, while the other methods throw theirs.
 */
#include "printer/emulator/Store.h"

#include "printer/emulator/Ini.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolv {

namespace {

// "KLVE": a database of ours, not merely any SQLite file.
constexpr int kApplicationId = 0x4B4C5645;
// Raise it with any change to kSchema: Open refuses a file with another number, older or newer,
// and nothing here converts one.
constexpr int kSchemaVersion = 1;
// Another process's call is waited for this long before the call fails.
constexpr int kBusyTimeoutMs = 15000;

// journal_line.document holds journal_document.number, a link kept by the code alone. The key
// (document, number) stores a document's lines together and in order, which serves both the
// max(number) of Load and the ordered pass of Journal.
const char kSchema[] = R"sql(
CREATE TABLE memory(section TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
                    PRIMARY KEY(section, key)) WITHOUT ROWID;
CREATE TABLE fiscal_memory(number INTEGER PRIMARY KEY, crz INTEGER NOT NULL, coo INTEGER NOT NULL,
                           grand_total INTEGER NOT NULL, stamp TEXT NOT NULL);
CREATE TABLE journal_document(number INTEGER PRIMARY KEY, coo INTEGER NOT NULL, user INTEGER NOT NULL,
                              stamp TEXT NOT NULL, type TEXT NOT NULL);
CREATE TABLE journal_line(document INTEGER NOT NULL, number INTEGER NOT NULL, text TEXT NOT NULL,
                          PRIMARY KEY(document, number)) WITHOUT ROWID;
)sql";

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xFF is 11, SQLITE_CORRUPT. Codes outside this list, such as a lock or a full disk, say
// nothing against the content.
bool IsDamage(int rc) {
    int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
           primary == SQLITE_MISMATCH;
}

// A prepared statement, finalized on every path.
class Statement {
public:
    // When preparing fails stmt_ stays null. Finalizing null does nothing and stepping it gives
    // SQLITE_MISUSE, so a caller that checks only Step still sees a failure.
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Prepared() const { return rc_; }
    Statement& Bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Bind(int i, std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers bind temporaries such as
        // DdmmyyHhmmss(), which are gone before Step runs. Parameters count from 1, result columns
        // from 0.
        sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return sqlite3_step(stmt_); }
    // A statement must be reset after a Step before it can take new values, so the insert loops
    // call this between rows.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int64_t Int(int i) const { return sqlite3_column_int64(stmt_, i); }
    // Int converts whatever the column holds, giving 0 for a text without a number; this tells a
    // stored integer from such a conversion.
    bool IsInteger(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_INTEGER; }
    std::string Text(int i) const {
        // The text is fetched before its byte count, since fetching may convert the value and
        // change its length. NULL becomes an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, i))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Call it before the connection is closed, because sqlite3_errmsg reads the message from there;
// the text is copied into the result. Without a connection the general wording of the code is
// used.
StoreError ErrorOf(sqlite3* db, int rc, const std::string& what) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return StoreError{IsDamage(rc), what + ": " + (message ? message : "error")};
}

void CloseDb(sqlite3* db) {
    sqlite3_close_v2(db);
}

// A single-statement answer of an integer pragma; the result code on failure.
std::variant<int64_t, int> PragmaInt(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    if (s.Prepared() != SQLITE_OK)
        return s.Prepared();
    int rc = s.Step();
    if (rc != SQLITE_ROW)
        return rc;
    return s.Int(0);
}

// Sets the connection up: WAL, a sync of every commit. Only once the file is known to be ours: the
// journal mode is written into the file.
int Configure(sqlite3* db) {
    for (const char* sql :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
        Statement s(db, sql);
        if (s.Prepared() != SQLITE_OK)
            return s.Prepared();
        int rc = s.Step();
        // Setting journal_mode answers with a row, the other two finish without one, so both codes
        // mean success.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return rc;
    }
    return SQLITE_OK;
}

// A new, complete database at `file`, unless another process made one first.
std::optional<StoreError> Create(const fs::path& file) {
    fs::path temp = TemporaryNameOf(file);
    ::unlink(temp.c_str());
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Every failure leaves through here, so no half-made temporary file stays behind. `damaged` is
    // cleared because only the temporary file is concerned, not any stored printer.
    auto fail = [&](int code) {
        StoreError e = ErrorOf(db, code, "KolvEmu.db cannot be created");
        e.damaged = false;
        CloseDb(db);
        ::unlink(temp.c_str());
        return e;
    };
    if (rc != SQLITE_OK)
        return fail(rc);
    // The order matters: synchronous and the journal mode cannot be changed inside a transaction,
    // so they stand before BEGIN and after COMMIT. Tables, application id and version are
    // committed together.
    std::string script = std::string("PRAGMA synchronous=FULL; BEGIN;") + kSchema +
                         "PRAGMA application_id=" + std::to_string(kApplicationId) +
                         "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;" +
                         "PRAGMA journal_mode=WAL;";
    rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    // Closing the last connection moves the WAL's content into the main file and removes the WAL,
    // so that one file can be renamed by itself. Unlike sqlite3_close_v2, this call reports a
    // connection still in use.
    rc = sqlite3_close(db);
    db = nullptr;
    if (rc != SQLITE_OK)
        return fail(rc);
    // The content is synced before the file gets its final name, so that the name does not reach
    // the disk ahead of the data.
    int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // RENAME_NOREPLACE fails with EEXIST instead of overwriting a database another process has
    // just put there. That counts as success: Open goes on to open and check the other one.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
        bool taken = errno == EEXIST;
        // The file system or the kernel may not know the flag. link() also refuses an existing
        // name; if it fails for another reason, the call still succeeds when the file is there by
        // now.
        if (!taken && (errno == EINVAL || errno == ENOSYS)) {
            taken = ::link(temp.c_str(), file.c_str()) != 0 && errno == EEXIST;
            if (!taken && ::access(file.c_str(), F_OK) != 0)
                return fail(SQLITE_CANTOPEN);
        } else if (!taken) {
            return fail(SQLITE_CANTOPEN);
        }
    }
    ::unlink(temp.c_str());
    // The new name is an entry of the directory, which needs its own sync.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

} // namespace

std::variant<std::unique_ptr<Store>, StoreError> Store::Open(const fs::path& file) {
    struct stat st {};
    // lstat does not follow symbolic links, so a link at this path is refused below as not being a
    // regular file.
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return StoreError{false, "KolvEmu.db cannot be reached: " + std::string(std::strerror(errno))};
        if (auto e = Create(file))
            return *e;
    } else if (!S_ISREG(st.st_mode)) {
        return StoreError{false, "KolvEmu.db is not a regular file"};
    }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a file that vanished since the check gives an error rather than
    // a new empty database.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        StoreError e = ErrorOf(db, rc, "KolvEmu.db cannot be opened");
        CloseDb(db);
        return e;
    }
    // From here the Store owns the connection and each early return closes it. The returned
    // StoreError is built first, while the connection still has its message.
    std::unique_ptr<Store> store(new Store(db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // Opening does not read the content yet; this is the first read, so a file that is not
    // SQLite's shows up here as SQLITE_NOTADB. An empty file passes as a database with id 0 and is
    // refused by the comparison.
    auto id = PragmaInt(db, "PRAGMA application_id");
    if (auto* code = std::get_if<int>(&id))
        return ErrorOf(db, *code, "KolvEmu.db cannot be read");
    if (std::get<int64_t>(id) != kApplicationId)
        return StoreError{true, "not a printer database"};
    auto version = PragmaInt(db, "PRAGMA user_version");
    if (auto* code = std::get_if<int>(&version))
        return ErrorOf(db, *code, "KolvEmu.db cannot be read");
    if (std::get<int64_t>(version) != kSchemaVersion)
        return StoreError{true, "unknown version " + std::to_string(std::get<int64_t>(version))};
    {
        // quick_check gives the single row "ok" or one row per problem, of which the first is
        // reported. The block finalizes the statement, ending its read before Configure sets the
        // journal mode.
        Statement check(db, "PRAGMA quick_check");
        if (check.Prepared() != SQLITE_OK)
            return ErrorOf(db, check.Prepared(), "KolvEmu.db cannot be checked");
        rc = check.Step();
        if (rc != SQLITE_ROW)
            return ErrorOf(db, rc, "KolvEmu.db cannot be checked");
        if (check.Text(0) != "ok")
            return StoreError{true, "damaged: " + check.Text(0)};
    }
    if (int rc2 = Configure(db); rc2 != SQLITE_OK)
        return ErrorOf(db, rc2, "KolvEmu.db cannot be read");
    return store;
}

Store::~Store() {
    Rollback();
    CloseDb(db_);
}

void Store::Fail(int rc, const char* what) {
    throw ErrorOf(db_, rc, what);
}

void Store::Exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc, sql);
}

void Store::Begin() {
    // A write lock from the start: the call reads, checks and changes as one step.
    Exec("BEGIN IMMEDIATE");
    // Set only once the lock is held, so that Rollback after a failed Begin does nothing.
    inTransaction_ = true;
}

void Store::Commit() {
    Exec("COMMIT");
    // If COMMIT throws, the flag stays set and Rollback, or the destructor, still ends the
    // transaction.
    inTransaction_ = false;
}

void Store::Rollback() noexcept {
    if (!inTransaction_)
        return;
    // The result is ignored: SQLite may already have rolled back by itself after an error, and the
    // destructor must not throw.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
}

bool Store::HasState() {
    Statement s(db_, "SELECT 1 FROM memory LIMIT 1");
    if (s.Prepared() != SQLITE_OK)
        Fail(s.Prepared(), "memory");
    int rc = s.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Fail(rc, "memory");
    return rc == SQLITE_ROW;
}

// The entries are put together as INI text again, so that ReadStateEntries applies its checks to
// them. Rows (A,x,1), (A,y,2), (B,z,3) become "[A]", "x=1", "y=2", "[B]", "z=3", one per line;
// sorting by section gives each section one heading.
PrinterState Store::Load() {
    entries_.clear();
    std::string text;
    {
        Statement s(db_, "SELECT section, key, value FROM memory ORDER BY section");
        if (s.Prepared() != SQLITE_OK)
            Fail(s.Prepared(), "memory");
        std::string section;
        int rc;
        bool first = true;
        while ((rc = s.Step()) == SQLITE_ROW) {
            std::string sec = s.Text(0), key = s.Text(1), value = s.Text(2);
            if (first || sec != section)
                text += "[" + sec + "]\n";
            first = false;
            section = sec;
            text += key + "=" + value + "\n";
            // Remembered as stored, so that Save can skip the values that have not changed.
            entries_[{sec, key}] = value;
        }
        if (rc != SQLITE_DONE)
            Fail(rc, "memory");
    }
    PrinterState state;
    if (auto error = ReadStateEntries(IniData::Parse(text, false), state))
        throw StoreError{true, *error};

    Statement fm(db_, "SELECT crz, coo, grand_total, stamp FROM fiscal_memory ORDER BY number");
    if (fm.Prepared() != SQLITE_OK)
        Fail(fm.Prepared(), "fiscal_memory");
    int rc;
    while ((rc = fm.Step()) == SQLITE_ROW) {
        auto record = CheckedFiscalRecord(fm.Int(0), fm.Int(1), fm.Int(2), fm.Text(3));
        if (!record || !fm.IsInteger(0) || !fm.IsInteger(1) || !fm.IsInteger(2))
            throw StoreError{true,
                             "bad fiscal memory record " + std::to_string(state.fiscalMemory.size() + 1)};
        state.fiscalMemory.push_back(*record);
    }
    if (rc != SQLITE_DONE)
        Fail(rc, "fiscal_memory");
    // Also the index of the first record Save has to append.
    fiscalRecords_ = state.fiscalMemory.size();

    storedDocuments_ = 0;
    tailDocument_ = 0;
    tailLines_ = 0;
    tailInMemory_ = 0;
    Statement last(
        db_, "SELECT number, coo, user, stamp, type FROM journal_document ORDER BY number DESC LIMIT 1");
    if (last.Prepared() != SQLITE_OK)
        Fail(last.Prepared(), "journal_document");
    rc = last.Step();
    if (rc == SQLITE_ROW) {
        tailDocument_ = last.Int(0);
        auto d = CheckedJournalDocument(last.Int(1), last.Int(2), last.Text(3), last.Text(4));
        if (!d)
            throw StoreError{true, "bad journal document " + std::to_string(tailDocument_)};
        // Of its lines only how many there are: new ones are appended after them.
        Statement lines(db_, "SELECT coalesce(max(number), 0) FROM journal_line WHERE document = ?1");
        lines.Bind(1, tailDocument_);
        if (rc = lines.Step(); rc != SQLITE_ROW)
            Fail(rc, "journal_line");
        tailLines_ = size_t(lines.Int(0));
        // The lines on disk are not in the state, so whatever the document's vector holds at the
        // next Save is new.
        tailInMemory_ = 0;
        // Only a document still being printed can grow; the others stay on disk.
        if (state.openDocumentCoo != 0 && d->coo == state.openDocumentCoo) {
            state.journal.push_back(std::move(*d));
            // journal[0] is then the stored document, which Save extends. If the last document is
            // finished, the count stays 0 and every document in the state is inserted as new.
            storedDocuments_ = 1;
        }
    } else if (rc != SQLITE_DONE) {
        Fail(rc, "journal_document");
    }
    return state;
}

// With 7 lines stored and from = 2, lines[2] gets number 8 and lines[3] number 9.
void Store::InsertLines(int64_t document, const std::vector<std::string>& lines, size_t from, size_t stored) {
    Statement s(db_, "INSERT INTO journal_line(document, number, text) VALUES(?1, ?2, ?3)");
    for (size_t i = from; i < lines.size(); ++i) {
        s.Bind(1, document).Bind(2, int64_t(stored + (i - from) + 1)).Bind(3, lines[i]);
        if (int rc = s.Step(); rc != SQLITE_DONE)
            Fail(rc, "journal_line");
        s.Reset();
    }
}

void Store::InsertDocument(const JournalDocument& d) {
    Statement s(db_, "INSERT INTO journal_document(coo, user, stamp, type) VALUES(?1, ?2, ?3, ?4)");
    s.Bind(1, d.coo).Bind(2, int64_t(d.user)).Bind(3, d.when.DdmmyyHhmmss()).Bind(4, d.type);
    if (int rc = s.Step(); rc != SQLITE_DONE)
        Fail(rc, "journal_document");
    // SQLite numbers the row one above the highest, so ordering by number gives the order of
    // insertion. The new document becomes the tail that a later Save extends.
    tailDocument_ = sqlite3_last_insert_rowid(db_);
    InsertLines(tailDocument_, d.lines, 0, 0);
    tailLines_ = d.lines.size();
    tailInMemory_ = d.lines.size();
}

// Needs an earlier Load or Replace, and a state whose fiscal memory and journal have only grown at
// the end since. Records and lines already counted as stored are not compared, so a change to them
// would not reach the disk.
void Store::Save(const PrinterState& state) {
    Statement put(db_, "INSERT OR REPLACE INTO memory(section, key, value) VALUES(?1, ?2, ?3)");
    for (const StateEntry& e : StateEntries(state)) {
        auto key = std::make_pair(e.section, e.key);
        if (auto it = entries_.find(key); it != entries_.end() && it->second == e.value)
            continue;
        put.Bind(1, e.section).Bind(2, e.key).Bind(3, e.value);
        if (int rc = put.Step(); rc != SQLITE_DONE)
            Fail(rc, "memory");
        put.Reset();
        entries_[key] = e.value;
    }
    Statement fm(db_, "INSERT INTO fiscal_memory(crz, coo, grand_total, stamp) VALUES(?1, ?2, ?3, ?4)");
    for (size_t i = fiscalRecords_; i < state.fiscalMemory.size(); ++i) {
        const FiscalRecord& z = state.fiscalMemory[i];
        fm.Bind(1, z.crz).Bind(2, z.coo).Bind(3, z.grandTotal).Bind(4, z.when.DdmmyyHhmmss());
        if (int rc = fm.Step(); rc != SQLITE_DONE)
            Fail(rc, "fiscal_memory");
        fm.Reset();
    }
    fiscalRecords_ = state.fiscalMemory.size();
    // The stored tail comes before the new documents, because InsertDocument moves the tail values
    // on to its own row. With 40 lines on disk and 3 new in memory, numbers 41 to 43 are written;
    // a second Save with 5 in memory starts at index 3 and writes 44 and 45.
    if (storedDocuments_ > 0 && storedDocuments_ <= state.journal.size()) {
        const JournalDocument& tail = state.journal[storedDocuments_ - 1];
        InsertLines(tailDocument_, tail.lines, tailInMemory_, tailLines_);
        tailLines_ += tail.lines.size() - tailInMemory_;
        tailInMemory_ = tail.lines.size();
    }
    for (size_t i = storedDocuments_; i < state.journal.size(); ++i)
        InsertDocument(state.journal[i]);
    storedDocuments_ = state.journal.size();
}

// `state` must hold its whole journal, not the shortened one Load returns, since all rows are
// deleted first. Call it between Begin and Commit, or each DELETE takes effect by itself. With the
// bookkeeping emptied, Save takes everything as new.
void Store::Replace(const PrinterState& state) {
    Exec("DELETE FROM memory; DELETE FROM fiscal_memory; DELETE FROM journal_line; DELETE FROM "
         "journal_document;");
    entries_.clear();
    fiscalRecords_ = 0;
    storedDocuments_ = 0;
    tailDocument_ = 0;
    tailLines_ = 0;
    tailInMemory_ = 0;
    Save(state);
}

// Walks two ordered queries side by side, so each table is read once. It shows what the database
// holds, without lines not yet saved, and leaves the bookkeeping alone.
std::vector<JournalDocument> Store::Journal() {
    std::vector<JournalDocument> documents;
    Statement docs(db_, "SELECT number, coo, user, stamp, type FROM journal_document ORDER BY number");
    Statement lines(db_, "SELECT document, text FROM journal_line ORDER BY document, number");
    if (docs.Prepared() != SQLITE_OK || lines.Prepared() != SQLITE_OK)
        Fail(docs.Prepared() != SQLITE_OK ? docs.Prepared() : lines.Prepared(), "journal");
    // The line cursor stays one row ahead: the row that ends one document's lines is the first
    // candidate for the next.
    int rc = lines.Step();
    int drc;
    while ((drc = docs.Step()) == SQLITE_ROW) {
        int64_t number = docs.Int(0);
        auto d = CheckedJournalDocument(docs.Int(1), docs.Int(2), docs.Text(3), docs.Text(4));
        if (!d)
            throw StoreError{true, "bad journal document " + std::to_string(number)};
        // Lines of documents that do not exist are skipped.
        while (rc == SQLITE_ROW && lines.Int(0) < number)
            rc = lines.Step();
        while (rc == SQLITE_ROW && lines.Int(0) == number) {
            d->lines.push_back(lines.Text(1));
            rc = lines.Step();
        }
        documents.push_back(std::move(*d));
    }
    if (drc != SQLITE_DONE)
        Fail(drc, "journal_document");
    // An error while reading lines ends the inner loops like the end of the data would, and is
    // told apart only here. A row left over belongs to no document read.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Fail(rc, "journal_line");
    return documents;
}

} // namespace kolv
