/*
 * Writes and reads the journal download and builds the reports from its documents. WriteMfd
 * escapes fields so that ReadMfd can split at ';' first and unescape afterwards, and it puts
 * counts ahead of the data so that the reader can check them as it goes. ParseRange and Select
 * narrow the documents by period or number and by user. The text and RTF reports take their
 * heading from the download but their documents from the caller's selection, while the type-E
 * register filters the download's own documents by day.
 */
#include "printer/emulator/Journal.h"

#include "printer/emulator/Text.h"
#include "printer/emulator/mdb/MdbWriter.h"

#include "platform/rtl/AnsiString.h"

namespace kolv {

namespace {

const char kMagic[] = "KOLVEMU-MFD";
// ReadMfd refuses a file whose counts exceed these limits; WriteMfd does not check them.
constexpr size_t kMaxDocuments = 1000000;
constexpr size_t kMaxLines = 100000;

// A ';' inside a field becomes \x3B, so it cannot be taken for a separator, and a CR or LF becomes
// \x0D or \x0A, so it cannot end the line. The backslash is escaped as well, to keep the escapes
// themselves unambiguous. Bytes from 0x80 up pass unchanged.
std::string Field(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '\\' || c == ';') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string DateText(const DateTime& t) {
    // This slice and the one in TimeText depend on Display giving the date in the first ten
    // characters, then one separator, then the time.
    return t.Display().substr(0, 10); // dd/mm/yyyy
}

std::string TimeText(const DateTime& t) {
    return t.Display().substr(11); // hh:mm:ss
}

std::optional<DateTime> ParseDocumentStamp(std::string_view date, std::string_view time) {
    // The separators are checked at their fixed places before the slices are taken, and the parts
    // are then put in ISO order: "25/12/2024" and "10:20:30" become "2024-12-25 10:20:30".
    // ParseIso judges the digits.
    if (date.size() != 10 || date[2] != '/' || date[5] != '/' || time.size() != 8 || time[2] != ':' ||
        time[5] != ':')
        return std::nullopt;
    std::string iso = std::string(date.substr(6, 4)) + "-" + std::string(date.substr(3, 2)) + "-" +
                      std::string(date.substr(0, 2)) + " " + std::string(time);
    return ParseIso(iso);
}

std::optional<int64_t> Number(std::string_view s, int64_t lo, int64_t hi) {
    // The length limit keeps the value far inside int64_t, whatever the digits are. Leading zeros
    // count towards it.
    if (!AllDigits(s) || s.size() > 12)
        return std::nullopt;
    auto n = ParseInt(s);
    if (!n || *n < lo || *n > hi)
        return std::nullopt;
    return n;
}

std::string RangeText(const MfdFile& f) {
    if (f.kind == "1")
        return "DATAS " + f.initial + " A " + f.final;
    if (f.kind == "2")
        return "COO " + f.initial + " A " + f.final;
    return "TOTAL";
}

// Backslash and braces are RTF syntax and get a backslash. High bytes become hex escapes, read
// under the code page named in the report's header: 0xD3 gives \'d3. Control bytes, tabs included,
// are dropped.
std::string Rtf(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += ch;
        } else if (c >= 0x80) {
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c >= 0x20 && c != 0x7F) {
            out += ch;
        }
    }
    return out;
}

std::string Fixed(std::string_view s, size_t width) {
    // Control bytes turn into blanks one for one, so a line end inside a text cannot split a
    // fixed-width record and the columns after it do not shift.
    std::string clean;
    for (char ch : s)
        clean += static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch;
    return PadRight(clean, width);
}

} // namespace

std::string WriteMfd(const MfdFile& f) {
    std::string out = std::string(kMagic) + ";1;" + Field(f.serial) + ";" + Field(f.model) + ";" +
                      Field(f.kind) + ";" + Field(f.initial) + ";" + Field(f.final) + ";" +
                      std::to_string(f.user) + ";" + std::to_string(f.documents.size()) + "\r\n";
    for (const JournalDocument& d : f.documents) {
        // The number of lines is written before the lines, and ReadMfd relies on it to know where
        // the next document starts.
        out += "DOC;" + ZeroPad(d.coo, 6) + ";" + DateText(d.when) + ";" + TimeText(d.when) + ";" +
               std::to_string(d.user) + ";" + std::to_string(d.lines.size()) + ";" + Field(d.type) + "\r\n";
        for (const std::string& line : d.lines)
            out += "LIN;" + Field(line) + "\r\n";
    }
    out += "FIM;" + std::to_string(f.documents.size()) + "\r\n";
    return out;
}

std::optional<MfdFile> ReadMfd(std::string_view bytes) {
    // Every line ends in CRLF; anything else is not a download of ours.
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find("\r\n", pos);
        if (end == std::string_view::npos)
            return std::nullopt;
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    // A header and a trailer are the least a download can have. Empty input yields no lines and
    // ends here too.
    if (lines.size() < 2)
        return std::nullopt;
    std::vector<std::string> head = Split(lines[0], ';');
    if (head.size() != 9 || head[0] != kMagic || head[1] != "1")
        return std::nullopt;
    MfdFile f;
    f.serial = Unescape(head[2]);
    f.model = Unescape(head[3]);
    f.kind = Unescape(head[4]);
    f.initial = Unescape(head[5]);
    f.final = Unescape(head[6]);
    // The limit is the largest number of users a printer can have, not the number in the present
    // state, so a file from another printer can be read.
    auto user = Number(head[7], 1, PrinterState::kUsers);
    auto count = Number(head[8], 0, kMaxDocuments);
    if (!user || !count)
        return std::nullopt;
    f.user = int(*user);
    size_t at = 1;
    for (int64_t i = 0; i < *count; ++i) {
        if (at >= lines.size())
            return std::nullopt;
        std::vector<std::string> doc = Split(lines[at++], ';');
        if (doc.size() != 7 || doc[0] != "DOC")
            return std::nullopt;
        auto coo = Number(doc[1], 0, 999999);
        auto when = ParseDocumentStamp(doc[2], doc[3]);
        auto docUser = Number(doc[4], 1, PrinterState::kUsers);
        auto lineCount = Number(doc[5], 0, kMaxLines);
        // The comparison with the lines left is what keeps lines[at++] in the loop below within
        // bounds. It must stay ahead of that loop.
        if (!coo || !when || !docUser || !lineCount || size_t(*lineCount) > lines.size() - at)
            return std::nullopt;
        JournalDocument d;
        d.coo = *coo;
        d.when = *when;
        d.user = int(*docUser);
        d.type = Unescape(doc[6]);
        for (int64_t l = 0; l < *lineCount; ++l) {
            std::string_view line = lines[at++];
            // The text is everything after the first four characters, with no further split. A
            // bare "LIN;" is a valid empty line.
            if (line.substr(0, 4) != "LIN;")
                return std::nullopt;
            d.lines.push_back(Unescape(line.substr(4)));
        }
        f.documents.push_back(std::move(d));
    }
    // The trailer must be the last line and repeat the count as std::to_string writes it, so
    // neither a cut-off file nor one with extra lines passes.
    if (at + 1 != lines.size() || lines[at] != "FIM;" + std::to_string(*count))
        return std::nullopt;
    return f;
}

bool JournalRange::Contains(const JournalDocument& d) const {
    switch (kind) {
    case 1:
        // Day numbers leave out the time of day, so a document issued at 23:59 on the last day is
        // still inside.
        return d.when.DayNumber() >= from && d.when.DayNumber() <= to;
    case 2:
        return d.coo >= from && d.coo <= to;
    default:
        return true;
    }
}

std::optional<int> RangeKind(std::string_view kind) {
    std::string k = Trim(kind);
    if (k == "0" || k == "1" || k == "2")
        return k[0] - '0';
    return std::nullopt;
}

std::optional<JournalRange> ParseRange(int kind, std::string_view initial, std::string_view final) {
    JournalRange r;
    // Kind 0 leaves both ends at zero, which passes the reversed-range check below, and Contains
    // then ignores them. The two texts are not looked at for that kind.
    r.kind = kind;
    if (kind == 1) {
        auto a = ParseSlashedDate(Trim(initial));
        auto b = ParseSlashedDate(Trim(final));
        if (!a || !b)
            return std::nullopt;
        r.from = a->DayNumber();
        r.to = b->DayNumber();
    } else if (kind == 2) {
        // Six digits is the span the COO counter covers, as BeginDocument wraps it after 999999.
        auto a = Number(Trim(initial), 0, 999999);
        auto b = Number(Trim(final), 0, 999999);
        if (!a || !b)
            return std::nullopt;
        r.from = *a;
        r.to = *b;
    }
    if (r.from > r.to)
        return std::nullopt;
    return r;
}

std::vector<JournalDocument> Select(const std::vector<JournalDocument>& documents, const JournalRange& range,
                                    int user) {
    // The matches are copied in their journal order, and an empty result is left for the caller to
    // judge.
    std::vector<JournalDocument> out;
    for (const JournalDocument& d : documents)
        if (d.user == user && range.Contains(d))
            out.push_back(d);
    return out;
}

std::string TextReport(const MfdFile& f, const std::vector<JournalDocument>& documents) {
    std::string out;
    auto line = [&](const std::string& s) { out += s + "\r\n"; };
    // The rule is 48 characters wide, the same as the dashed line under each document's heading.
    // Document lines are written as they stand and are not wrapped.
    const std::string rule(48, '=');
    line(std::string("RELATÓRIO DA MEMÓRIA DE FITA-DETALHE"_ansi));
    line("ECF: " + f.model + "   N. SERIE: " + f.serial);
    // The interval and the user are those of the download. A narrower selection in `documents`
    // shows only in the body and in the count at the end.
    line("INTERVALO: " + RangeText(f) + "   USUARIO: " + std::to_string(f.user));
    line(rule);
    for (const JournalDocument& d : documents) {
        line("COO: " + ZeroPad(d.coo, 6) + "  " + DateText(d.when) + " " + TimeText(d.when) + "  " + d.type);
        line(std::string(48, '-'));
        for (const std::string& l : d.lines)
            line(l);
        line(rule);
    }
    line("DOCUMENTOS: " + std::to_string(documents.size()));
    return out;
}

std::string RtfReport(const MfdFile& f, const std::vector<JournalDocument>& documents) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n"
                      "\\f0\\fs18\r\n";
    // Both helpers pass the text through Rtf, so braces in a document line cannot open or close a
    // group. Raw RTF is written only by the literals around it.
    auto par = [&](const std::string& s) { out += Rtf(s) + "\\par\r\n"; };
    auto bold = [&](const std::string& s) { out += "{\\b " + Rtf(s) + "}\\par\r\n"; };
    bold("RELATÓRIO DA MEMÓRIA DE FITA-DETALHE"_ansi);
    par("ECF: " + f.model + "   N. SERIE: " + f.serial);
    par("INTERVALO: " + RangeText(f) + "   USUARIO: " + std::to_string(f.user));
    par("");
    for (const JournalDocument& d : documents) {
        bold("COO: " + ZeroPad(d.coo, 6) + "  " + DateText(d.when) + " " + TimeText(d.when) + "  " + d.type);
        for (const std::string& l : d.lines)
            par(l);
        par("");
    }
    par("DOCUMENTOS: " + std::to_string(documents.size()));
    out += "}\r\n";
    return out;
}

void WriteDatabaseReport(const fs::path& path, const std::vector<JournalDocument>& documents) {
    std::vector<mdb::JournalDocument> rows;
    rows.reserve(documents.size());
    // The narrowing to 32 bits loses nothing for documents from ReadMfd, which limits the COO to
    // 999999.
    for (const JournalDocument& d : documents)
        rows.push_back(mdb::JournalDocument{int32_t(d.coo), d.type, DateText(d.when), TimeText(d.when),
                                            int32_t(d.user), d.lines});
    mdb::WriteJournalDatabase(path.string(), rows);
}

std::string TypeERegister(const MfdFile& f, const DateTime& from, const DateTime& to,
                          std::string_view company, std::string_view address, std::string_view tag) {
    std::string out;
    // Dates go out without separators: 5 March 2024 is "05032024".
    auto ddmmyyyy = [](const DateTime& t) {
        return ZeroPad(t.day, 2) + ZeroPad(t.month, 2) + ZeroPad(t.year, 4);
    };
    out += "E01" + Fixed(f.serial, 20) + Fixed(f.model, 20) + Fixed(company, 40) + Fixed(address, 120) +
           ddmmyyyy(from) + ddmmyyyy(to) + Fixed(tag, 10) + "\r\n";
    out += "E02" + Fixed(f.serial, 20) + ZeroPad(f.user, 2) + "\r\n";
    for (const JournalDocument& d : f.documents) {
        // Both end days count in full, as only day numbers are compared. A document outside the
        // period leaves out its E04 records along with its E03.
        if (d.when.DayNumber() < from.DayNumber() || d.when.DayNumber() > to.DayNumber())
            continue;
        std::string stamp = ddmmyyyy(d.when) + d.when.Hhmmss();
        out += "E03" + Fixed(f.serial, 20) + ZeroPad(d.coo, 6) + stamp + ZeroPad(d.user, 2) +
               Fixed(d.type, 30) + ZeroPad(int64_t(d.lines.size()), 5) + "\r\n";
        // Line numbers start at 1 for each document, and the E03 record above holds how many
        // follow.
        for (size_t i = 0; i < d.lines.size(); ++i)
            out += "E04" + Fixed(f.serial, 20) + ZeroPad(d.coo, 6) + ZeroPad(int64_t(i + 1), 5) +
                   Fixed(d.lines[i], 48) + "\r\n";
    }
    return out;
}

} // namespace kolv
