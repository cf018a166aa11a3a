// The journal download (".mfd") and what is made of it: the text and RTF reports, the database report
// and the type-E register.
//
// A download is cp1252 text with CRLF line ends:
//   KOLVEMU-MFD;1;<serial>;<model>;<kind>;<initial>;<final>;<user>;<documents>
//   DOC;<coo>;<dd/mm/yyyy>;<hh:mm:ss>;<user>;<lines>;<type>      one per document, then its lines:
//   LIN;<text>
//   FIM;<documents>
// Fields are escaped (\xNN for control bytes, ';' and '\'). The reader takes nothing else: a file that
// is not exactly this is refused as a whole.
#pragma once

#include "printer/emulator/Files.h"
#include "printer/emulator/State.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolv {

struct MfdFile {
    std::string serial;
    std::string model;
    std::string kind; // the range asked for: "0" total, "1" dates, "2" COO
    std::string initial;
    std::string final;
    int user = 1;
    std::vector<JournalDocument> documents;
};

std::string WriteMfd(const MfdFile& file);
std::optional<MfdFile> ReadMfd(std::string_view bytes);

// A range of the journal as the library functions take it: kind "0" everything, "1" dates
// "dd/mm/yy" (whole days), "2" COO numbers; both ends included.
struct JournalRange {
    int kind = 0;
    int64_t from = 0, to = 0; // day numbers or COOs
    bool Contains(const JournalDocument& d) const;
};
// nullopt when the kind is not one of the three.
std::optional<int> RangeKind(std::string_view kind);
// nullopt when an end cannot be read or the range is reversed.
std::optional<JournalRange> ParseRange(int kind, std::string_view initial, std::string_view final);

std::vector<JournalDocument> Select(const std::vector<JournalDocument>& documents, const JournalRange& range,
                                    int user);

// The reports of FormatoDadosMFD: "0" plain text, "1" RTF.
std::string TextReport(const MfdFile& file, const std::vector<JournalDocument>& documents);
std::string RtfReport(const MfdFile& file, const std::vector<JournalDocument>& documents);
// "2": the database, written to `path`. Throws on failure.
void WriteDatabaseReport(const fs::path& path, const std::vector<JournalDocument>& documents);

// The type-E register: a header record (E01) with the printer's identity, the two company texts and
// the period, a user record (E02), then one record per document (E03) and per line (E04) in the
// period. Fixed-width fields, cp1252, CRLF. `tag` names the library that wrote it.
std::string TypeERegister(const MfdFile& file, const DateTime& from, const DateTime& to,
                          std::string_view company, std::string_view address, std::string_view tag);

} // namespace kolv
