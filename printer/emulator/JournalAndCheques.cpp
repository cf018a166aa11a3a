// The library functions of the journal download and reports, and of the cheques.
#include "printer/emulator/Cheque.h"
#include "printer/emulator/Documents.h"
#include "printer/emulator/Emulator.h"
#include "printer/emulator/Journal.h"
#include "printer/emulator/Text.h"

namespace kolv {

namespace {

// A file name as the utility passes it: a drive stands for the root, relative names start at the
// library's folder.
std::optional<fs::path> TargetPath(const fs::path& base, std::string name) {
    // A blank name is refused before the drive is cut off. "C:\out\a.mfd" becomes "\out\a.mfd", a
    // bare "C:" becomes "/", and "C:a.mfd" becomes "a.mfd", which is then relative to the base.
    // ResolvePath would give nullopt if the drive letter were left on.
    if (Trim(name).empty())
        return std::nullopt;
    if (name.size() >= 2 && name[1] == ':')
        name = name.substr(2).empty() ? "/" : name.substr(2);
    return ResolvePath(base, name);
}

} // namespace

// --- Journal ----------------------------------------------------------------------------------------

int Emulator::DownloadMFD(Call& c) {
    // The order of the checks decides which answer a call with several errors gets: the kind comes
    // first, then the missing journal memory, the range and the user. The target file is touched
    // only after all of them have passed.
    auto kind = RangeKind(c.Arg(1));
    if (!kind)
        return kRcParameter;
    if (config_.mfdAbsent)
        return c.Refuse(44);
    auto range = ParseRange(*kind, c.Arg(2), c.Arg(3));
    if (!range)
        return c.Refuse(214, kSt1BadParameter);
    const PrinterState& s = State();
    // The limit here is the number of users this printer has now. FormatoDadosMFD allows up to
    // kUsers, because its file need not come from this printer.
    auto user = ParseInt(Trim(c.Arg(4)));
    if (!user || *user < 1 || *user > s.users)
        return c.Refuse(160);
    MfdFile file;
    file.serial = s.serial;
    file.model = s.model;
    file.kind = std::to_string(*kind);
    file.initial = Trim(c.Arg(2));
    file.final = Trim(c.Arg(3));
    file.user = int(*user);
    // Select copies the documents, so the file holds a snapshot for one user. An empty selection
    // is refused and leaves an existing target as it was.
    file.documents = Select(store_->Journal(), *range, file.user);
    if (file.documents.empty())
        return c.Refuse(160);
    auto target = TargetPath(BaseDir(), c.Arg(0));
    if (!target || !WriteFileAtomic(*target, WriteMfd(file)))
        return kRcExecution;
    return kRcOk;
}

int Emulator::FormatoDadosMFD(Call& c) {
    // The source is read and parsed before the other arguments are looked at, so a bad source
    // gives kRcExecution even when the format or the range is wrong too.
    auto source = TargetPath(BaseDir(), c.Arg(0));
    std::optional<MfdFile> file;
    if (source) {
        // The variant form is used instead of ReadWholeFile because the note needs the reason of
        // the failure.
        auto read = ReadFileBounded(*source);
        if (auto* bytes = std::get_if<std::string>(&read))
            file = ReadMfd(*bytes);
        else
            Note(std::string("FormatoDadosMFD: the source is ") + Describe(std::get<ReadError>(read)));
    }
    if (!file)
        return kRcExecution;
    std::string format = Trim(c.Arg(2));
    auto kind = RangeKind(c.Arg(3));
    if ((format != "0" && format != "1" && format != "2") || !kind)
        return kRcParameter;
    auto range = ParseRange(*kind, c.Arg(4), c.Arg(5));
    if (!range)
        return c.Refuse(214, kSt1BadParameter);
    auto user = ParseInt(Trim(c.Arg(6)));
    if (!user || *user < 1 || *user > PrinterState::kUsers)
        return c.Refuse(160);
    // This selects within what the download already holds. A file downloaded for user 1 has
    // nothing for user 2, and a wider range brings back no further documents.
    std::vector<JournalDocument> documents = Select(file->documents, *range, int(*user));
    if (documents.empty())
        return c.Refuse(160);
    auto target = TargetPath(BaseDir(), c.Arg(1));
    if (!target)
        return kRcExecution;
    if (format == "2") {
        // The database writer reports failure by throwing. The exception is turned into a note and
        // a return code here, so that it does not leave the library function.
        try {
            WriteDatabaseReport(*target, documents);
        } catch (const std::exception& e) {
            Note(std::string("FormatoDadosMFD: ") + e.what());
            return kRcExecution;
        }
        return kRcOk;
    }
    std::string report = format == "0" ? TextReport(*file, documents) : RtfReport(*file, documents);
    return WriteFileAtomic(*target, report) ? kRcOk : kRcExecution;
}

// --- Cheques ----------------------------------------------------------------------------------------

int Emulator::PrintCheque(Call& c, int command, const std::string& back) {
    // The library looks the layout up before it talks to the printer.
    std::string bank = Trim(c.Arg(0));
    // Without a library INI the layout counts as missing, the same as for a bank that has no
    // entry.
    std::string layoutText = libraryIni_ ? Trim(libraryIni_->Get("Formato", bank, "")) : std::string();
    if (bank.empty() || layoutText.empty())
        return kRcNoBankLayout;
    // Each cheque function passes its own command number and works only on models whose catalogue
    // entry names that command. The configured cheque unit must be present as well.
    if (int(Model().cheque) != command || config_.Cheque() == ChequeUnit::None)
        return c.Refuse(1, kSt1NoCommand);
    if (int rc = CheckPrinting(c))
        return rc;
    if (back != "0" && back != "1")
        return c.Refuse(4, 0, kSt2BadParameterType);
    auto cents = ParseChequeValue(c.Arg(1));
    // A value that cannot be read and a value of zero have different refusal codes, so they are
    // tested apart.
    if (!cents)
        return c.Refuse(179, kSt1BadParameter);
    if (*cents == 0)
        return c.Refuse(178, kSt1BadParameter);
    std::string city = Trim(c.Arg(3));
    if (city.empty())
        return c.Refuse(180, kSt1BadParameter);
    auto date = ParseSlashedDate(Trim(c.Arg(4)));
    if (!date)
        return c.Refuse(177, kSt1BadParameter);
    if (!config_.chequeInserted)
        return c.Refuse(191);
    // The layout text was found to be present at the start, but its content is judged only now. An
    // error in an argument or a missing cheque is therefore reported ahead of a bad layout.
    auto layout = ParseLayout(layoutText);
    if (!layout)
        return c.Refuse(130, kSt1BadParameter);
    ChequeText text;
    text.bank = bank;
    text.cents = *cents;
    text.payee = Trim(c.Arg(2));
    text.city = city;
    text.date = *date;
    text.message = Trim(c.Arg(5));
    text.messageOnBack = back == "1";
    text.singular = State().currencySingular;
    text.plural = State().currencyPlural;
    auto drawn = DrawCheque(*layout, text);
    // DrawCheque gives either the lines or the code to refuse with. Nothing has reached the roll
    // yet, so a refusal leaves no partial cheque.
    if (auto* error = std::get_if<int>(&drawn))
        return c.Refuse(*error, kSt1BadParameter);
    std::vector<std::string> lines = std::get<std::vector<std::string>>(drawn);
    lines.emplace_back();
    // This goes straight to the roll and not through PrintLines, so a cheque takes no COO and
    // leaves nothing in the journal.
    AppendToRoll(lines);
    return kRcOk;
}

int Emulator::ImprimeCheque(Call& c) {
    return PrintCheque(c, int(ChequeCommand::Cheque), "0");
}

int Emulator::ImprimeChequeMFD(Call& c) {
    // Of the three cheque functions, only this one lets the caller choose the side for the
    // message. The other two pass "0".
    return PrintCheque(c, int(ChequeCommand::ChequeMFD), Trim(c.Arg(6)));
}

int Emulator::ImprimeChequeMFDEx(Call& c) {
    return PrintCheque(c, int(ChequeCommand::ChequeMFDEx), "0");
}

int Emulator::LeituraChequeMFD(Call& c) {
    if (config_.Cheque() != ChequeUnit::PrintCmc7)
        return c.Refuse(194);
    if (!config_.chequeInserted)
        return c.Refuse(128);
    c.Write(0, config_.cmc7);
    return kRcOk;
}

} // namespace kolv
