#pragma once

// A small writer of Jet 4 database files (.mdb): a few plain tables, no indexes, no compression.
// Text is given as Windows-1252 bytes and stored the way the format keeps it (UCS-2 little-endian).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kolv::mdb {

enum class Type {
    Integer,  // 16-bit signed
    Long,     // 32-bit signed
    DateTime, // date and time of day, to the second
    Text,     // up to `size` characters (1..255)
};

struct Column {
    std::string name; // cp1252, 1..64 characters
    Type type = Type::Long;
    int size = 0; // Text: maximum number of characters; ignored for the other types
};

struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// std::monostate is NULL. Integer and Long columns take int32_t (Integer must fit 16 bits), Text takes
// std::string (cp1252), DateTime takes DateTime.
using Value = std::variant<std::monostate, int32_t, std::string, DateTime>;
using Row = std::vector<Value>;

struct Table {
    std::string name; // cp1252, 1..64 characters, unique (case-insensitive)
    std::vector<Column> columns;
    std::vector<Row> rows; // each row holds exactly one value per column
};

// The whole database file. Throws std::invalid_argument when a table, column or value does not fit the
// definitions above, std::length_error when the database outgrows what this writer lays out.
std::vector<uint8_t> BuildDatabase(const std::vector<Table>& tables);

// Writes the database to `path` atomically (a temporary file beside it, then renamed over it).
// Throws std::runtime_error on I/O errors (nothing is left behind then), plus the errors of BuildDatabase.
void WriteDatabase(const std::string& path, const std::vector<Table>& tables);

// One document of the electronic journal. Texts are cp1252.
struct JournalDocument {
    int32_t coo = 0;
    std::string type;
    std::string date; // "dd/mm/yyyy"
    std::string time; // "hh:mm:ss"
    int32_t user = 0;
    std::vector<std::string> lines;
};

// Text widths of the journal tables; longer texts are cut to them.
inline constexpr int kJournalTypeSize = 50;
inline constexpr int kJournalDateSize = 10;
inline constexpr int kJournalTimeSize = 8;
inline constexpr int kJournalLineSize = 255;

// The journal report: table "Documentos" (COO, Tipo, Data, Hora, Usuario), one row per document, and
// table "Linhas" (COO, Linha, Texto), one row per line numbered from 1 within its document.
std::vector<Table> JournalTables(const std::vector<JournalDocument>& documents);
void WriteJournalDatabase(const std::string& path, const std::vector<JournalDocument>& documents);

} // namespace kolv::mdb
