/*
 * Builds a complete .mdb image in memory and saves it through a temporary file. The caller's
 * tables are checked and turned into internal definitions, which get page numbers, packed data
 * pages and usage maps; the pages are then appended in the same order in which they were numbered,
 * so those two passes must stay in step. The catalog is itself a table and takes the same path
 * through row, page and definition encoding as user tables. Definitions point at the caller's rows
 * instead of copying them, so the rows must outlive the build. The journal functions merely shape
 * documents into ordinary tables first.
 */
#include "printer/emulator/mdb/MdbWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace kolv::mdb {
namespace {

constexpr size_t kPageSize = 4096;
// The row count sits in bytes 12 and 13, so the first row offset starts at 14.
constexpr size_t kDataHeader = 14;      // page type .. row count; row offsets follow
constexpr size_t kMaxRowsPerPage = 255; // a row pointer keeps the row number in one byte
// The last header field TdefPage writes covers 0x3B to 0x3E; with no indexes, the column entries
// follow at once.
constexpr size_t kTdefColumnsStart = 0x3f;
constexpr size_t kTdefColumnEntry = 25;

// The catalog table always lives at page 2: readers look for it there.
constexpr uint32_t kCatalogPage = 2;
// Second page of the file. The map pointers in each table definition name it, so BuildDatabase
// must append it right after the header.
constexpr uint32_t kUsageMapPage = 1;

// Catalog ids of the containers. A table's id is its definition page number, which stays far below
// these values, so the two kinds cannot collide.
constexpr int32_t kTablesContainerId = 0x0F000001;
constexpr int32_t kDatabasesContainerId = 0x0F000002;
constexpr int32_t kRelationshipsContainerId = 0x0F000003;
constexpr int32_t kRootId = 0x0F000000;
// Too large for a positive int32_t, hence the cast; EncodeRow casts back to unsigned, so the
// stored bits are again 0x80000002.
constexpr int32_t kSystemTableFlags = static_cast<int32_t>(0x80000002u);
constexpr int32_t kObjectTable = 1;
constexpr int32_t kObjectContainer = 3;

// Type codes as stored in the first byte of a column entry. They also decide the width in Def and
// the accepted value type in EncodeRow, so a new code needs work in all three places.
enum : uint8_t {
    kJetInteger = 0x03,
    kJetLong = 0x04,
    kJetDateTime = 0x08,
    kJetText = 0x0A,
    kJetOle = 0x0B,
};

using Bytes = std::vector<uint8_t>;

// Overwrites bytes that must already exist, low byte first: 0x1234 becomes 34 12. Unlike Append16
// it never grows the buffer.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put64(Bytes& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Append16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// cp1252 0x80..0x9F; the five unassigned bytes keep their C1 code points.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Produces exactly two bytes per input byte, which the length check in EncodeRow counts on. For
// example 0x80 maps to 0x20AC and is written as AC 20.
void AppendUcs2(Bytes& out, const std::string& cp1252) {
    for (char ch : cp1252) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table lookup;
        // the cast comes first for that reason.
        auto c = static_cast<uint8_t>(ch);
        Append16(out, c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : c);
    }
}

// Days from 1 January 1970 to a Gregorian date, negative before it. For 30 December 1899: era 4,
// year of era 299, day of year 304, day of era 109511, so 584388 + 109511 - 719468 = -25569.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, the formula yields the days before each month: 0 for March, 31 for
    // April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days; 719468 moves the origin from 1 March of year 0 to 1 January
    // 1970.
    return era * 146097 + doe - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days since 30 Dec 1899 with the time of day as the fraction. Before that day the whole part counts
// back while the fraction still counts forward, so the fraction's sign follows the whole part.
double JetDate(const DateTime& t) {
    static constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month range is tested before the day because the month indexes kMonthDays; the
    // short-circuit keeps a bad month from reading outside the array. A leap second (60) is
    // refused.
    if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > kMonthDays[t.month - 1] + (t.month == 2 && IsLeap(t.year) ? 1 : 0) || t.hour < 0 ||
        t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        throw std::invalid_argument("mdb: invalid date or time");
    const auto days =
        static_cast<double>(DaysFromCivil(t.year, t.month, t.day) - DaysFromCivil(1899, 12, 30));
    const double fraction = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
    // 29 December 1899 at 18:00 has whole part -1 and fraction 0.75, giving -1.75 and not -0.25.
    return days < 0 ? days - fraction : days + fraction;
}

uint64_t JetDateBits(const DateTime& t) {
    return std::bit_cast<uint64_t>(JetDate(t));
}

DateTime NowUtc() {
    using namespace std::chrono;
    // Cutting to whole seconds first lets the time of day be the plain difference from midnight,
    // with no subsecond part to drop later.
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss hms{now - day};
    return DateTime{static_cast<int>(ymd.year()),
                    static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())),
                    static_cast<int>(hms.hours().count()),
                    static_cast<int>(hms.minutes().count()),
                    static_cast<int>(hms.seconds().count())};
}

// A column as laid out in the file. Def fills in type and width; number, fixedOffset and varIndex
// are valid only after Define has run.
struct ColumnDef {
    std::string name;
    uint8_t jetType = kJetLong;
    uint16_t length = 0; // bytes in the row: fixed width, or the Text maximum (2 per character)
    bool fixed = true;
    uint16_t number = 0;
    // Counted from the start of the fixed area, so the row's two-byte column count is not
    // included. Stays 0 for variable columns.
    uint16_t fixedOffset = 0;
    // Position among the variable columns alone. It is 0 for fixed columns as well, so check
    // `fixed` before using it.
    uint16_t varIndex = 0;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    // Not owned: points at the caller's vector for user tables and at BuildDatabase's local
    // catalog rows for the catalog.
    const std::vector<Row>* rows = nullptr;
    bool system = false;
    uint16_t varCount = 0;
    uint16_t fixedSize = 0;
    uint32_t tdefPage = 0;
    std::vector<Bytes> pages; // data pages, filled in later with the tdef pointer
    // The table's data pages run consecutively from here. For a table without rows it is merely
    // the next free number, and its usage map has no bit set.
    uint32_t firstDataPage = 0;
};

// Folds A to Z only; bytes from 0x80 up, such as accented letters, must match exactly. Names of
// different lengths compare unequal because both end iterators are given.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

void CheckName(const std::string& name, const char* what) {
    if (name.empty() || name.size() > 64)
        throw std::invalid_argument(std::string("mdb: ") + what + " name must have 1 to 64 characters");
}

// Numbers the columns in their given order and lays out the fixed area. For "Documentos", COO gets
// fixed offset 0 and Usuario offset 4, while Tipo, Data and Hora become variable columns 0, 1 and
// 2; fixedSize ends at 8 and varCount at 3.
TableDef Define(const std::string& name, const std::vector<ColumnDef>& columns, const std::vector<Row>& rows,
                bool system) {
    TableDef t;
    t.name = name;
    t.rows = &rows;
    t.system = system;
    t.columns = columns;
    uint16_t number = 0;
    for (auto& c : t.columns) {
        c.number = number++;
        if (c.fixed) {
            c.fixedOffset = t.fixedSize;
            t.fixedSize = static_cast<uint16_t>(t.fixedSize + c.length);
        } else {
            c.varIndex = t.varCount++;
        }
    }
    return t;
}

ColumnDef Def(const std::string& name, uint8_t jetType, int textSize = 0) {
    ColumnDef c;
    c.name = name;
    c.jetType = jetType;
    switch (jetType) {
    case kJetInteger:
        c.length = 2;
        break;
    case kJetLong:
        c.length = 4;
        break;
    case kJetDateTime:
        c.length = 8;
        break;
    case kJetText:
        // The width is in bytes, two per character: 255 characters give 510.
        c.length = static_cast<uint16_t>(2 * textSize);
        c.fixed = false;
        break;
    default:
        c.length = 0;
        c.fixed = false;
        break;
    }
    return c;
}

TableDef DefineUserTable(const Table& table) {
    CheckName(table.name, "table");
    if (table.columns.empty())
        throw std::invalid_argument("mdb: table " + table.name + " has no columns");
    std::vector<ColumnDef> columns;
    for (const auto& col : table.columns) {
        CheckName(col.name, "column");
        // Compares with the columns accepted so far, so the error names the later of two
        // duplicates.
        for (const auto& other : columns)
            if (SameNameIgnoringCase(other.name, col.name))
                throw std::invalid_argument("mdb: duplicate column " + col.name);
        switch (col.type) {
        case Type::Integer:
            columns.push_back(Def(col.name, kJetInteger));
            break;
        case Type::Long:
            columns.push_back(Def(col.name, kJetLong));
            break;
        case Type::DateTime:
            columns.push_back(Def(col.name, kJetDateTime));
            break;
        case Type::Text:
            // Must come before Def, which doubles the size and narrows it to 16 bits without a
            // check.
            if (col.size < 1 || col.size > 255)
                throw std::invalid_argument("mdb: text column " + col.name +
                                            " must hold 1 to 255 characters");
            columns.push_back(Def(col.name, kJetText, col.size));
            break;
        default:
            throw std::invalid_argument("mdb: unknown column type");
        }
    }
    return Define(table.name, columns, table.rows, false);
}

// A row: column count, fixed area, variable area, then (read from the end) the null mask, the count of
// variable columns, their start offsets last-to-first and, lowest, the end of the variable area.
Bytes EncodeRow(const TableDef& t, const Row& row) {
    // The loops below index the row by column number without a bounds check, so the count has to
    // match first.
    if (row.size() != t.columns.size())
        throw std::invalid_argument("mdb: a row of table " + t.name + " has the wrong number of values");
    const size_t n = t.columns.size();
    // The fixed area is zeroed at full size up front, so a null leaves zeros in place and the
    // columns after it keep their offsets.
    Bytes out(2 + t.fixedSize, 0);
    Put16(out, 0, static_cast<uint16_t>(n));
    // One bit per column, set when the column has a value; five columns take one byte.
    Bytes nullMask((n + 7) / 8, 0);
    std::vector<uint16_t> varStart(t.varCount, 0);
    std::vector<const ColumnDef*> varColumns(t.varCount, nullptr);
    for (const auto& c : t.columns)
        if (!c.fixed)
            varColumns[c.varIndex] = &c;

    auto wrong = [&](const ColumnDef& c) {
        return std::invalid_argument("mdb: wrong value type for column " + c.name + " of table " + t.name);
    };
    for (const auto& c : t.columns) {
        const Value& v = row[c.number];
        // Nulls leave their mask bit clear. Variable columns are passed over here because their
        // bytes must follow the complete fixed area.
        if (std::holds_alternative<std::monostate>(v) || !c.fixed)
            continue;
        const size_t at = 2 + c.fixedOffset;
        if (c.jetType == kJetInteger || c.jetType == kJetLong) {
            const auto* i = std::get_if<int32_t>(&v);
            if (!i)
                throw wrong(c);
            if (c.jetType == kJetInteger) {
                if (*i < INT16_MIN || *i > INT16_MAX)
                    throw std::invalid_argument("mdb: value out of range for column " + c.name);
                Put16(out, at, static_cast<uint16_t>(*i));
            } else {
                Put32(out, at, static_cast<uint32_t>(*i));
            }
        } else if (c.jetType == kJetDateTime) {
            const auto* d = std::get_if<DateTime>(&v);
            if (!d)
                throw wrong(c);
            Put64(out, at, JetDateBits(*d));
        }
        nullMask[c.number / 8] |= static_cast<uint8_t>(1u << (c.number % 8));
    }
    for (const ColumnDef* c : varColumns) {
        // Recorded before the null test, so a null column starts where the next one does and has
        // zero length. A row too long for 16-bit offsets is refused by the size check at the end.
        varStart[c->varIndex] = static_cast<uint16_t>(out.size());
        const Value& v = row[c->number];
        if (std::holds_alternative<std::monostate>(v))
            continue;
        const auto* s = std::get_if<std::string>(&v);
        // An Ole column gets past this point only when null, which is what CatalogRow supplies.
        if (!s || c->jetType != kJetText)
            throw wrong(*c);
        if (s->size() * 2 > c->length)
            throw std::invalid_argument("mdb: text too long for column " + c->name + " of table " + t.name);
        AppendUcs2(out, *s);
        // Set for an empty string too; this bit is all that tells it from a null, since both
        // occupy no bytes.
        nullMask[c->number / 8] |= static_cast<uint8_t>(1u << (c->number % 8));
    }
    // Take a "Linhas" row with text "AB": the text starts at 10 and ends at 14, so 14, 10 and 1
    // are appended as 16-bit values, then the mask 0x07, for 21 bytes in total. Tables without
    // variable columns have no such trailer.
    if (t.varCount > 0) {
        const auto end = static_cast<uint16_t>(out.size());
        Append16(out, end);
        for (size_t i = t.varCount; i-- > 0;)
            Append16(out, varStart[i]);
        Append16(out, t.varCount);
    }
    out.insert(out.end(), nullMask.begin(), nullMask.end());
    // The limit is 4080 bytes: one page less its header and one row offset. PackRows relies on it,
    // since a row this size still fits an empty page.
    if (out.size() > kPageSize - kDataHeader - 2)
        throw std::invalid_argument("mdb: a row of table " + t.name + " does not fit a page");
    return out;
}

// Rows are laid from the end of the page down; row i ends where row i-1 starts.
Bytes DataPage(const std::vector<Bytes>& rows) {
    Bytes page(kPageSize, 0);
    page[0] = 0x01;
    page[1] = 0x01;
    size_t end = kPageSize;
    for (size_t i = 0; i < rows.size(); ++i) {
        // No check for running out of room: callers must have made sure the rows and their offsets
        // fit. Rows of 21 and 30 bytes start at 4075 and 4045.
        end -= rows[i].size();
        std::copy(rows[i].begin(), rows[i].end(), page.begin() + static_cast<std::ptrdiff_t>(end));
        Put16(page, kDataHeader + 2 * i, static_cast<uint16_t>(end));
    }
    // Free bytes between the last row offset and the lowest row; in the same example 4045 - 18 =
    // 4027.
    Put16(page, 2, static_cast<uint16_t>(end - (kDataHeader + 2 * rows.size())));
    Put16(page, 12, static_cast<uint16_t>(rows.size()));
    return page;
}

// The extra one in the sum is the candidate row's own two-byte offset.
bool Fits(const std::vector<Bytes>& rows, size_t used, size_t next) {
    return rows.size() < kMaxRowsPerPage && kDataHeader + 2 * (rows.size() + 1) + used + next <= kPageSize;
}

// Fills pages greedily in row order and never goes back to an earlier page. An empty table yields
// no pages.
std::vector<Bytes> PackRows(const TableDef& t) {
    std::vector<Bytes> pages;
    std::vector<Bytes> current;
    size_t used = 0;
    for (const Row& row : *t.rows) {
        Bytes encoded = EncodeRow(t, row);
        if (!Fits(current, used, encoded.size())) {
            pages.push_back(DataPage(current));
            current.clear();
            used = 0;
        }
        // The size is taken before the move, which leaves `encoded` without its contents.
        used += encoded.size();
        current.push_back(std::move(encoded));
    }
    if (!current.empty())
        pages.push_back(DataPage(current));
    return pages;
}

// An inline usage map: kind 0, the first page it covers, then one bit per page from there.
Bytes InlineMap(uint32_t first, size_t count) {
    // At least one bitmap byte is kept, so an empty map has 6 bytes. Ten pages need two bitmap
    // bytes, FF 03.
    Bytes map(5 + std::max<size_t>(1, (count + 7) / 8), 0);
    Put32(map, 1, first);
    for (size_t i = 0; i < count; ++i)
        map[5 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    return map;
}

// The page takes the upper 24 bits and the row the low byte: page 1, row 3 gives 0x103.
uint32_t RowPointer(uint32_t page, size_t row) {
    return page << 8 | static_cast<uint32_t>(row);
}

Bytes TdefPage(const TableDef& t, uint32_t usedMap, uint32_t freeMap) {
    Bytes page(kPageSize, 0);
    page[0] = 0x02;
    page[1] = 0x01;
    Put32(page, 0x04, 0); // no continuation page
    Put32(page, 0x10, static_cast<uint32_t>(t.rows->size()));
    page[0x28] = t.system ? 0x53 : 0x4E;
    Put16(page, 0x29, static_cast<uint16_t>(t.columns.size()));
    Put16(page, 0x2B, t.varCount);
    Put16(page, 0x2D, static_cast<uint16_t>(t.columns.size()));
    Put32(page, 0x2F, 0); // logical indexes
    Put32(page, 0x33, 0); // index entries
    Put32(page, 0x37, usedMap);
    Put32(page, 0x3B, freeMap);

    // Names are stored together after the column entries, each with its length in bytes in front.
    // They are built first so the total size can be checked before any entry is written.
    Bytes names;
    for (const auto& c : t.columns) {
        Bytes n;
        AppendUcs2(n, c.name);
        Append16(names, static_cast<uint16_t>(n.size()));
        names.insert(names.end(), n.begin(), n.end());
    }
    // For "Documentos" with five columns: 63 + 25 * 5 = 188. Its names take 54 bytes and the end
    // mark 2, so `end` is 244.
    const size_t namesAt = kTdefColumnsStart + kTdefColumnEntry * t.columns.size();
    const size_t end = namesAt + names.size() + 2;
    if (end > kPageSize)
        throw std::length_error("mdb: the definition of table " + t.name + " does not fit a page");

    for (const auto& c : t.columns) {
        const size_t at = kTdefColumnsStart + kTdefColumnEntry * c.number;
        page[at] = c.jetType;
        Put16(page, at + 5, c.number);
        Put16(page, at + 7, c.varIndex);
        Put16(page, at + 9, c.number);
        if (c.jetType == kJetText)
            Put16(page, at + 11, 0x0409); // general sort order
        page[at + 15] = static_cast<uint8_t>((c.fixed ? 0x01 : 0x00) | 0x02);
        // Relative to the fixed area, the same base EncodeRow adds 2 to.
        Put16(page, at + 21, c.fixedOffset);
        Put16(page, at + 23, c.length);
    }
    std::copy(names.begin(), names.end(), page.begin() + static_cast<std::ptrdiff_t>(namesAt));
    Put16(page, namesAt + names.size(), 0xFFFF); // no per-column usage maps
    // The length leaves out the page's first 8 bytes: 236 for an end of 244.
    Put32(page, 0x08, static_cast<uint32_t>(end - 8));
    Put16(page, 0x02, static_cast<uint16_t>(kPageSize - end));
    return page;
}

// RC4, which hides the header's encoded area.
void Rc4(const std::array<uint8_t, 4>& key, uint8_t* data, size_t size) {
    // The permutation is rebuilt on each call, so the key alone determines the keystream.
    std::array<uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (size_t n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // XOR undoes itself, so running the same call over the result restores the plain bytes.
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

Bytes HeaderPage(uint64_t created) {
    Bytes page(kPageSize, 0);
    page[1] = 0x01;
    static constexpr char kSignature[] = "Standard Jet DB";
    // The terminating NUL is copied too: 16 bytes from offset 4 reach exactly to 0x14, the next
    // field.
    std::copy(kSignature, kSignature + sizeof kSignature, page.begin() + 4);
    Put32(page, 0x14, 1);      // Jet 4
    Put16(page, 0x3C, 1252);   // code page
    Put32(page, 0x3E, 0);      // no database key: pages are stored in the clear
    Put16(page, 0x6E, 0x0409); // sort order
    Put64(page, 0x72, created);
    // Must come after the writes above: it covers 0x18 to 0x97, and a field set there later would
    // stay unencoded. The signature and the version at 0x14 lie before it.
    Rc4({0xC7, 0xDA, 0x39, 0x6B}, page.data() + 0x18, 128);
    return page;
}

// The order must match CatalogRow, which fills values by position. User table names are capped at
// 64 characters, so they fit the 128 allowed here.
std::vector<ColumnDef> CatalogColumns() {
    return {Def("Id", kJetLong),      Def("ParentId", kJetLong),       Def("Name", kJetText, 128),
            Def("Type", kJetInteger), Def("DateCreate", kJetDateTime), Def("DateUpdate", kJetDateTime),
            Def("Flags", kJetLong),   Def("LvProp", kJetOle)};
}

// `type` lands in a 16-bit column and must fit it.
Row CatalogRow(int32_t id, int32_t parent, const std::string& name, int32_t type, int32_t flags,
               const DateTime& when) {
    return Row{id, parent, name, type, when, when, flags, std::monostate{}};
}

} // namespace

std::vector<uint8_t> BuildDatabase(const std::vector<Table>& tables) {
    std::vector<TableDef> user;
    user.reserve(tables.size());
    for (const auto& table : tables) {
        for (const auto& other : user)
            if (SameNameIgnoringCase(other.name, table.name))
                throw std::invalid_argument("mdb: duplicate table " + table.name);
        if (SameNameIgnoringCase(table.name, "MSysObjects"))
            throw std::invalid_argument("mdb: table name MSysObjects is reserved");
        user.push_back(DefineUserTable(table));
    }

    // Pages: header, usage maps, catalog definition, user definitions, then each table's data pages.
    uint32_t next = kCatalogPage + 1;
    // A definition's page number is also the table's catalog id, so it has to be fixed before the
    // catalog rows are built.
    for (auto& t : user)
        t.tdefPage = next++;

    const DateTime now = NowUtc();
    std::vector<Row> catalogRows = {
        CatalogRow(kTablesContainerId, kRootId, "Tables", kObjectContainer, 0, now),
        CatalogRow(kDatabasesContainerId, kRootId, "Databases", kObjectContainer, 0, now),
        CatalogRow(kRelationshipsContainerId, kRootId, "Relationships", kObjectContainer, 0, now),
        CatalogRow(kCatalogPage, kTablesContainerId, "MSysObjects", kObjectTable, kSystemTableFlags, now),
    };
    for (const auto& t : user)
        catalogRows.push_back(
            CatalogRow(static_cast<int32_t>(t.tdefPage), kTablesContainerId, t.name, kObjectTable, 0, now));
    TableDef catalog = Define("MSysObjects", CatalogColumns(), catalogRows, true);
    catalog.tdefPage = kCatalogPage;

    // This order, catalog first, governs data page numbers, usage-map rows and the order of
    // appending. The pointers refer into `user`, which must not grow from here on.
    std::vector<TableDef*> all{&catalog};
    for (auto& t : user)
        all.push_back(&t);
    for (TableDef* t : all) {
        t->pages = PackRows(*t);
        t->firstDataPage = next;
        // Page numbers must fit the 24 bits a row pointer leaves them.
        if (t->pages.size() > 0xFFFFFF - next)
            throw std::length_error("mdb: database too large");
        next += static_cast<uint32_t>(t->pages.size());
    }

    // Two maps per table on the usage-map page: the pages it owns, and those with room for more rows
    // (none are offered, so later writers start fresh pages).
    std::vector<Bytes> mapRows;
    // Table i owns map rows 2i and 2i + 1, the numbers the definitions are given below.
    for (TableDef* t : all) {
        mapRows.push_back(InlineMap(t->firstDataPage, t->pages.size()));
        mapRows.push_back(InlineMap(t->firstDataPage, 0));
    }
    size_t mapBytes = 0;
    for (const auto& r : mapRows)
        mapBytes += r.size();
    // DataPage does not check for room itself. Three small tables use 14 + 12 + 36 = 62 bytes;
    // bigger tables add one byte per eight data pages, so this one page bounds the size of the
    // database.
    if (kDataHeader + 2 * mapRows.size() + mapBytes > kPageSize)
        throw std::length_error("mdb: database too large");

    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(next) * kPageSize);
    auto append = [&file](const Bytes& page) { file.insert(file.end(), page.begin(), page.end()); };
    append(HeaderPage(JetDateBits(now)));
    append(DataPage(mapRows));
    for (size_t i = 0; i < all.size(); ++i)
        append(TdefPage(*all[i], RowPointer(kUsageMapPage, 2 * i), RowPointer(kUsageMapPage, 2 * i + 1)));
    for (TableDef* t : all) {
        for (auto& page : t->pages) {
            // DataPage left these four bytes zero because it does not know the table.
            Put32(page, 4, t->tdefPage);
            append(page);
        }
    }
    return file;
}

void WriteDatabase(const std::string& path, const std::vector<Table>& tables) {
    // Built before any file is opened, so refused tables leave the disk untouched.
    const std::vector<uint8_t> bytes = BuildDatabase(tables);
    std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    const std::filesystem::path target(path);
    // Placed in the target's folder because a rename cannot cross file systems.
    const std::filesystem::path temp(path + suffix);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("mdb: cannot create " + temp.string());
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk may show up only now; the stream is tested
        // after it.
        out.close();
        if (!out) {
            // The non-throwing form keeps a failed cleanup from hiding the write error.
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw std::runtime_error("mdb: cannot write " + temp.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw std::runtime_error("mdb: cannot replace " + path + ": " + ec.message());
    }
}

std::vector<Table> JournalTables(const std::vector<JournalDocument>& documents) {
    // The printer's texts fit these widths; anything longer is cut so a report is always written.
    auto cut = [](const std::string& s, int size) { return s.substr(0, static_cast<size_t>(size)); };
    Table docs{"Documentos",
               {{"COO", Type::Long, 0},
                {"Tipo", Type::Text, kJournalTypeSize},
                {"Data", Type::Text, kJournalDateSize},
                {"Hora", Type::Text, kJournalTimeSize},
                {"Usuario", Type::Long, 0}},
               {}};
    Table lines{"Linhas",
                {{"COO", Type::Long, 0}, {"Linha", Type::Long, 0}, {"Texto", Type::Text, kJournalLineSize}},
                {}};
    docs.rows.reserve(documents.size());
    for (const auto& d : documents) {
        docs.rows.push_back(Row{d.coo, cut(d.type, kJournalTypeSize), cut(d.date, kJournalDateSize),
                                cut(d.time, kJournalTimeSize), d.user});
        // Restarts for each document, so COO and Linha together place a line. A document without
        // lines appears in "Documentos" alone.
        int32_t number = 1;
        for (const auto& line : d.lines)
            lines.rows.push_back(Row{d.coo, number++, cut(line, kJournalLineSize)});
    }
    return {std::move(docs), std::move(lines)};
}

void WriteJournalDatabase(const std::string& path, const std::vector<JournalDocument>& documents) {
    WriteDatabase(path, JournalTables(documents));
}

} // namespace kolv::mdb
