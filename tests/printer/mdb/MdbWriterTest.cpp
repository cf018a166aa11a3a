/*
 * Writes Access databases and checks them from outside: the mdbtools programs read the files back,
 * and their output is compared with text built from the same input. Where the readers' output is
 * not enough, the bytes are examined directly, for page ownership and for stored dates. Tests that
 * depend on the tools skip themselves when these are absent, while those on refused input, dates
 * and failed writes run without them. Documents produces the input, ExpectedDocuments and
 * ExpectedLines turn it into the expected export, and the fixture gives a test its own directory.
 */
#include "printer/emulator/mdb/MdbWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kolv::mdb;

namespace {

// The shell succeeds only if all five programs are found. The static keeps the answer, so the
// search runs once per process.
bool HaveMdbTools() {
    static const bool have =
        std::system("{ command -v mdb-ver && command -v mdb-tables && command -v mdb-export && "
                    "command -v mdb-count && command -v mdb-schema; } >/dev/null 2>&1") == 0;
    return have;
}

// Makes one shell word of any text. A single quote cannot appear inside single quotes, so it
// closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Standard output of a reader; stderr is dropped (the readers chat there).
std::string RunReader(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    // Appends by the count read, so NUL bytes in the output are kept; fread returns 0 at the end
    // or on an error.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The options go to the shell unquoted so that it splits them into separate arguments. One that
// contains blanks, such as a date format, needs quotes of its own.
std::string Export(const std::string& file, const std::string& table, const std::string& options = "") {
    return RunReader("mdb-export " + options + " " + Quote(file) + " " + Quote(table));
}

// A final newline does not produce an extra empty line, and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class MdbWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test processes running at the same time apart, and the test name
        // separates tests within one process.
        dir_ = fs::temp_directory_path() / ("ferrinax-mdb-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        // A parameterized test's name contains a slash, as in ExportsExactlyTheRowsWritten/Empty,
        // so two directory levels may have to be made.
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed cleanup cannot fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper function
// the test would go on running.
#define REQUIRE_MDBTOOLS()                                                                                   \
    do {                                                                                                     \
        if (!HaveMdbTools())                                                                                 \
            GTEST_SKIP() << "mdbtools is not installed";                                                     \
    } while (false)

// The input depends on nothing but the arguments, so expected text can be derived from it.
// Document 41, for instance, has COO 1041, type CF, date 06/03/2026, time 10:51:05 and user 2. The
// remainders keep the day between 1 and 9 and the minutes between 10 and 59, so the texts have a
// constant width.
std::vector<JournalDocument> Documents(int count, int linesEach) {
    std::vector<JournalDocument> docs;
    for (int i = 0; i < count; ++i) {
        JournalDocument d;
        d.coo = 1000 + i;
        d.type = i % 3 == 0 ? "RG" : "CF";
        d.date = "0" + std::to_string(1 + i % 9) + "/03/2026";
        d.time = "10:" + std::to_string(10 + i % 50) + ":05";
        d.user = 1 + i % 10;
        // Adds 0 to 39 asterisks depending on the document, so that row lengths vary across the
        // pages.
        for (int l = 0; l < linesEach; ++l)
            d.lines.push_back("ITEM " + std::to_string(l) + std::string(static_cast<size_t>(i % 40), '*'));
        docs.push_back(d);
    }
    return docs;
}

// Follows the export's form: a header, numbers bare and texts in double quotes. Quotes inside a
// text are not escaped here, so the input must not contain them.
std::string ExpectedDocuments(const std::vector<JournalDocument>& docs) {
    std::string out = "COO,Tipo,Data,Hora,Usuario\n";
    for (const auto& d : docs)
        out += std::to_string(d.coo) + ",\"" + d.type + "\",\"" + d.date + "\",\"" + d.time + "\"," +
               std::to_string(d.user) + "\n";
    return out;
}

// Line numbers restart at 1 for each document, and a document without lines adds no row.
std::string ExpectedLines(const std::vector<JournalDocument>& docs) {
    std::string out = "COO,Linha,Texto\n";
    for (const auto& d : docs)
        for (size_t l = 0; l < d.lines.size(); ++l)
            out += std::to_string(d.coo) + "," + std::to_string(l + 1) + ",\"" + d.lines[l] + "\"\n";
    return out;
}

// Data pages (type 1) of the file, counted by the table definition page each belongs to.
std::map<uint32_t, int> DataPagesByOwner(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<uint32_t, int> owners;
    // Starts at the second page, since the first is the file's header, and ignores an incomplete
    // page at the end.
    for (size_t at = 4096; at + 4096 <= bytes.size(); at += 4096)
        if (bytes[at] == 0x01) {
            // The owner is a little-endian number in bytes 4 to 7. The last byte is widened before
            // the shift because shifting it as an int could run into the sign bit.
            const uint32_t owner = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                                   static_cast<uint32_t>(bytes[at + 7]) << 24;
            if (owner != 0)
                ++owners[owner];
        }
    return owners;
}

// The catalog's table entries: name -> definition page.
std::map<std::string, uint32_t> CatalogTables(const std::string& file) {
    std::map<std::string, uint32_t> tables;
    // The options drop the header and the quotes, so names come out bare. Splitting at commas is
    // enough as long as no comma occurs before the Type field.
    for (const auto& line : Lines(RunReader("mdb-export -H -Q " + Quote(file) + " MSysObjects"))) {
        // Id,ParentId,Name,Type,...
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');)
            f.push_back(field);
        // Type 1 marks a table, and its Id is taken as the number of its definition page, the same
        // number DataPagesByOwner uses as key. Shorter lines are passed over.
        if (f.size() > 3 && f[3] == "1")
            tables[f[2]] = static_cast<uint32_t>(std::stoul(f[0]));
    }
    return tables;
}

TEST_F(MdbWriterTest, JournalDatabase_OpensAsJet4WithBothTablesAndTheirColumns) {
    REQUIRE_MDBTOOLS();
    const std::string file = PathOf("journal.mdb");
    WriteJournalDatabase(file, Documents(2, 2));

    EXPECT_EQ(RunReader("mdb-ver " + Quote(file)), "JET4\n");
    EXPECT_EQ(RunReader("mdb-tables -1 " + Quote(file)), "Documentos\nLinhas\n");
    // With -S the system tables are listed too, so the catalog has to describe itself as well as
    // the two journal tables.
    EXPECT_EQ(RunReader("mdb-tables -1 -S " + Quote(file)), "MSysObjects\nDocumentos\nLinhas\n");

    const std::string schema = RunReader("mdb-schema " + Quote(file));
    for (const char* column :
         {"[COO]\t\t\tLong Integer", "[Tipo]\t\t\tText (50)", "[Data]\t\t\tText (10)", "[Hora]\t\t\tText (8)",
          "[Usuario]\t\t\tLong Integer", "[Linha]\t\t\tLong Integer", "[Texto]\t\t\tText (255)"})
        EXPECT_NE(schema.find(column), std::string::npos) << column << "\n" << schema;
}

struct JournalCase {
    const char* name;
    int documents;
    int linesEach;
    // Set where the rows are numerous enough to need more than one data page in both tables.
    bool severalPages;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in messages instead
// of its raw bytes.
void PrintTo(const JournalCase& c, std::ostream* os) {
    *os << c.name;
}

class JournalExportTest : public MdbWriterTest, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(JournalExportTest, ExportsExactlyTheRowsWritten) {
    REQUIRE_MDBTOOLS();
    const JournalCase& c = GetParam();
    const std::string file = PathOf("journal.mdb");
    const auto docs = Documents(c.documents, c.linesEach);
    WriteJournalDatabase(file, docs);

    EXPECT_EQ(Export(file, "Documentos"), ExpectedDocuments(docs));
    EXPECT_EQ(Export(file, "Linhas"), ExpectedLines(docs));
    // The definitions' row counts agree with the rows stored.
    EXPECT_EQ(RunReader("mdb-count " + Quote(file) + " Documentos"), std::to_string(c.documents) + "\n");
    EXPECT_EQ(RunReader("mdb-count " + Quote(file) + " Linhas"),
              std::to_string(c.documents * c.linesEach) + "\n");

    if (c.severalPages) {
        const auto tables = CatalogTables(file);
        // Joins two views of the file: the catalog gives a table's definition page and this map
        // gives how many data pages name it as owner. With 300 documents and 3600 lines the rows
        // must continue over several pages. A table with no pages makes at() throw, which also
        // fails the test.
        const auto pages = DataPagesByOwner(file);
        ASSERT_EQ(tables.count("Documentos"), 1u);
        ASSERT_EQ(tables.count("Linhas"), 1u);
        EXPECT_GT(pages.at(tables.at("Documentos")), 1);
        EXPECT_GT(pages.at(tables.at("Linhas")), 10);
    }
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ranges, JournalExportTest,
                         ::testing::Values(JournalCase{"Empty", 0, 0, false},
                                           JournalCase{"OneDocument", 1, 3, false},
                                           JournalCase{"DocumentWithoutLines", 1, 0, false},
                                           JournalCase{"FewHundredDocuments", 300, 12, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MdbWriterTest, Cp1252TextComesBackAsTheSameCharacters) {
    REQUIRE_MDBTOOLS();
    const std::string file = PathOf("accents.mdb");
    JournalDocument d;
    d.coo = 7;
    d.type = "Opera\xe7\xe3o"; // Operação
    d.date = "01/02/2026";
    d.time = "08:00:00";
    d.user = 2;
    // The first literal is split after \xfa because the following c is a hexadecimal digit and
    // would be read as part of the escape. Bytes 0x80, 0x93 and 0x94 are the euro sign and curly
    // quotes in CP1252 but control characters in Latin-1, so they tell the two encodings apart.
    d.lines = {"A\xe7\xfa"
               "car \xe9 \xe0 vista",
               "\x80 1,00 \x93ok\x94 \xaa\xba", "\xc7\xc3\xc9\xd5\xfc"};
    WriteJournalDatabase(file, {d});

    EXPECT_EQ(Export(file, "Documentos"),
              "COO,Tipo,Data,Hora,Usuario\n7,\"Operação\",\"01/02/2026\",\"08:00:00\",2\n");
    EXPECT_EQ(Export(file, "Linhas"), "COO,Linha,Texto\n"
                                      "7,1,\"Açúcar é à vista\"\n"
                                      "7,2,\"€ 1,00 “ok” ªº\"\n"
                                      "7,3,\"ÇÃÉÕü\"\n");
}

// The journal writer shortens long texts instead of refusing them: 60 characters become 50, the
// date keeps 10, the time 8 and a line of 300 keeps 255. The general writer throws for a text
// beyond its column, so the cut has to come before it.
TEST_F(MdbWriterTest, JournalCutsTextsToTheColumnWidths) {
    REQUIRE_MDBTOOLS();
    const std::string file = PathOf("long.mdb");
    JournalDocument d{5, std::string(60, 'T'), "01/02/2026 extra", "08:00:00.5", 1, {std::string(300, 'x')}};
    WriteJournalDatabase(file, {d});

    EXPECT_EQ(Export(file, "Documentos", "-H"),
              "5,\"" + std::string(50, 'T') + "\",\"01/02/2026\",\"08:00:00\",1\n");
    EXPECT_EQ(Export(file, "Linhas", "-H"), "5,1,\"" + std::string(255, 'x') + "\"\n");
}

TEST_F(MdbWriterTest, GenericTablesKeepEveryTypeAndNull) {
    REQUIRE_MDBTOOLS();
    const std::string file = PathOf("types.mdb");
    Table types{
        "Tipos",
        {{"I", Type::Integer, 0}, {"L", Type::Long, 0}, {"D", Type::DateTime, 0}, {"T", Type::Text, 5}},
        {}};
    // Covers the limits of both integer types, a leap day, a text that fills its column exactly, a
    // row with no values at all and nulls mixed with values. std::monostate stands for null.
    types.rows = {
        {-32768, INT32_MIN, DateTime{2026, 2, 28, 23, 59, 59}, std::string("abcde")},
        {32767, INT32_MAX, DateTime{2000, 2, 29, 12, 0, 1}, std::string("x")},
        {std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}},
        {0, 1, DateTime{1900, 3, 1, 0, 0, 0}, std::monostate{}},
        {std::monostate{}, -1, DateTime{2099, 12, 31, 23, 59, 59}, std::string("\xe7")},
    };
    // A table without text columns has rows with no variable-length part, and the next one has a
    // definition but no rows.
    Table fixedOnly{
        "SoFixas", {{"A", Type::Long, 0}, {"B", Type::Integer, 0}}, {{1, 2}, {3, std::monostate{}}}};
    Table empty{"Vazia", {{"A", Type::Text, 10}}, {}};
    WriteDatabase(file, {types, fixedOnly, empty});

    EXPECT_EQ(RunReader("mdb-tables -1 " + Quote(file)), "Tipos\nSoFixas\nVazia\n");
    // Nulls are printed as NULL so that they cannot be taken for empty texts, and the date format
    // is fixed so that the result does not depend on the reader's default.
    EXPECT_EQ(Export(file, "Tipos", "-0 NULL -T '%Y-%m-%d %H:%M:%S'"),
              "I,L,D,T\n"
              "-32768,-2147483648,\"2026-02-28 23:59:59\",\"abcde\"\n"
              "32767,2147483647,\"2000-02-29 12:00:01\",\"x\"\n"
              "NULL,NULL,NULL,NULL\n"
              "0,1,\"1900-03-01 00:00:00\",NULL\n"
              "NULL,-1,\"2099-12-31 23:59:59\",\"ç\"\n");
    EXPECT_EQ(Export(file, "SoFixas", "-0 NULL"), "A,B\n1,2\n3,NULL\n");
    EXPECT_EQ(Export(file, "Vazia"), "A\n");
}

// Readers disagree on days before 30 Dec 1899, so the stored number itself is checked: the whole part
// counts days from that date and the fraction, always forward, the time of day.
TEST(MdbDateTime, StoredAsDaysSince30December1899) {
    // 1 January 1900 at 18:00 is two days and three quarters on, 2.75. Before the base date the
    // fraction still counts forward within the day, so noon on 29 December 1899 is day -1 with .5
    // written after it, -1.5 and not -0.5.
    const std::vector<std::pair<DateTime, double>> cases = {
        {DateTime{1900, 1, 1, 18, 0, 0}, 2.75},
        {DateTime{2026, 12, 12, 6, 0, 0}, 46368.25},
        {DateTime{1899, 12, 29, 12, 0, 0}, -1.5},
        {DateTime{1800, 1, 1, 6, 0, 0}, -36522.25},
    };
    for (const auto& [when, days] : cases) {
        const std::vector<uint8_t> file = BuildDatabase({Table{"T", {{"D", Type::DateTime, 0}}, {{when}}}});
        // Looks for the eight bytes of the double anywhere in the file. They are in the host's
        // byte order, which matches the file's on little-endian machines.
        uint8_t pattern[8];
        std::memcpy(pattern, &days, sizeof pattern);
        EXPECT_NE(std::search(file.begin(), file.end(), std::begin(pattern), std::end(pattern)), file.end())
            << days;
    }
}

// Three pages of 255 rows hold 765, so 1000 rows need a fourth. The rows are so small that the row
// limit, not the space on the page, decides the count.
TEST_F(MdbWriterTest, ManySmallRowsSpreadOverPagesOfAtMost255Rows) {
    REQUIRE_MDBTOOLS();
    const std::string file = PathOf("small.mdb");
    Table t{"Numeros", {{"N", Type::Integer, 0}}, {}};
    std::string expected = "N\n";
    for (int i = 0; i < 1000; ++i) {
        t.rows.push_back({i});
        expected += std::to_string(i) + "\n";
    }
    WriteDatabase(file, {t});

    EXPECT_EQ(Export(file, "Numeros"), expected);
    EXPECT_EQ(DataPagesByOwner(file).at(CatalogTables(file).at("Numeros")), 4);
}

TEST_F(MdbWriterTest, InvalidTablesAndValuesAreRefused) {
    const auto text = [](int n) { return std::string(static_cast<size_t>(n), 'a'); };
    // The starting point is valid and its text fills the column exactly. The cases rely on column
    // 0 being the Long and column 1 the Text.
    const Table good{"T", {{"A", Type::Long, 0}, {"B", Type::Text, 3}}, {{1, std::string("abc")}}};
    // Each change breaks one rule on a fresh copy of the valid table. Names are compared without
    // regard to case: column a clashes with A, table t with T, and msysobjects with the catalog.
    const std::vector<std::pair<const char*, std::function<void(std::vector<Table>&)>>> cases = {
        {"too few values", [](auto& t) { t[0].rows[0].pop_back(); }},
        {"too many values", [](auto& t) { t[0].rows[0].push_back(1); }},
        {"text in a Long", [](auto& t) { t[0].rows[0][0] = std::string("1"); }},
        {"number in a Text", [](auto& t) { t[0].rows[0][1] = 1; }},
        {"date in a Long", [](auto& t) { t[0].rows[0][0] = DateTime{}; }},
        {"text too long", [](auto& t) { t[0].rows[0][1] = std::string("abcd"); }},
        {"Integer out of range",
         [](auto& t) {
             // The type is changed along with the value, because 32768 fits a Long and is one more
             // than an Integer can hold.
             t[0].columns[0].type = Type::Integer;
             t[0].rows[0][0] = 32768;
         }},
        {"invalid date",
         [](auto& t) {
             t[0].columns[0].type = Type::DateTime;
             // 2026 is not a leap year, so 29 February does not exist in it.
             t[0].rows[0][0] = DateTime{2026, 2, 29, 0, 0, 0};
         }},
        {"invalid time",
         [](auto& t) {
             t[0].columns[0].type = Type::DateTime;
             t[0].rows[0][0] = DateTime{2026, 1, 1, 24, 0, 0};
         }},
        {"text size 0", [](auto& t) { t[0].columns[1].size = 0; }},
        {"text size 256", [](auto& t) { t[0].columns[1].size = 256; }},
        {"empty table name", [](auto& t) { t[0].name.clear(); }},
        {"table name of 65", [&](auto& t) { t[0].name = text(65); }},
        {"empty column name", [](auto& t) { t[0].columns[0].name.clear(); }},
        {"duplicate column", [](auto& t) { t[0].columns[1].name = "a"; }},
        {"no columns",
         [](auto& t) {
             // The rows are cleared too; otherwise their values would no longer match the columns
             // and could cause the refusal instead.
             t[0].columns.clear();
             t[0].rows.clear();
         }},
        {"duplicate table",
         [](auto& t) {
             t.push_back(Table{"t", {{"X", Type::Long, 0}}, {}});
         }},
        {"catalog name", [](auto& t) { t[0].name = "msysobjects"; }},
        {"row larger than a page",
         [&](auto& t) {
             // Starts with one empty row and adds a column and its value together, so they stay
             // matched. Nine texts of 255 make 2295 characters, 4590 bytes at two bytes each, more
             // than a 4096-byte page.
             t[0] = Table{"Big", {}, {{}}};
             for (int i = 0; i < 9; ++i) {
                 t[0].columns.push_back({"C" + std::to_string(i), Type::Text, 255});
                 t[0].rows[0].push_back(text(255));
             }
         }},
    };
    // Shows that the unchanged table is accepted, so a throw below is due to the change made to
    // it.
    ASSERT_NO_THROW(BuildDatabase({good}));
    for (const auto& [name, change] : cases) {
        std::vector<Table> tables{good};
        change(tables);
        EXPECT_THROW(BuildDatabase(tables), std::invalid_argument) << name;
    }
}

// The columns are valid one by one, but 120 of them do not fit the definition page. This limit is
// reported as std::length_error, not as the std::invalid_argument used for bad tables and values.
TEST_F(MdbWriterTest, TooManyColumnsForOneDefinitionPageIsRefused) {
    Table t{"Largo", {}, {}};
    for (int i = 0; i < 120; ++i)
        t.columns.push_back({"Coluna" + std::to_string(i), Type::Long, 0});
    EXPECT_THROW(BuildDatabase({t}), std::length_error);
}

// Fails in two ways, with a parent directory that does not exist and with a directory standing at
// the target path. The listing afterwards may contain only that directory, so a temporary left by
// either attempt would fail the test.
TEST_F(MdbWriterTest, FailedWritesThrowAndLeaveNothingBehind) {
    const std::string missingDir = PathOf("missing/journal.mdb");
    EXPECT_THROW(WriteJournalDatabase(missingDir, Documents(1, 1)), std::runtime_error);

    fs::create_directory(dir_ / "folder");
    EXPECT_THROW(WriteJournalDatabase(PathOf("folder"), Documents(1, 1)), std::runtime_error);

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"folder"});
}

TEST_F(MdbWriterTest, ExistingFileIsReplacedOnlyBySuccessfulWrite) {
    const std::string file = PathOf("journal.mdb");
    std::ofstream(file) << "old";
    // A text in a Long column is refused, so the three bytes already in the file must still be
    // there afterwards.
    const std::vector<Table> invalid{Table{"T", {{"A", Type::Long, 0}}, {{std::string("x")}}}};
    EXPECT_THROW(WriteDatabase(file, invalid), std::invalid_argument);
    EXPECT_EQ(fs::file_size(file), 3u);

    WriteJournalDatabase(file, Documents(1, 1));
    // A database is made of whole 4096-byte pages, so a remainder would mean a truncated write or
    // leftovers of the old content.
    EXPECT_EQ(fs::file_size(file) % 4096, 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // The tools are optional here: the checks above need no reader, so the test does not skip when
    // they are missing.
    if (HaveMdbTools()) {
        EXPECT_EQ(Export(file, "Linhas", "-H"), "1000,1,\"ITEM 0\"\n");
    }
}

} // namespace
