/*
 * Checks the printer's journal from printing to finished report. Tests print documents, save a
 * range of them with DownloadMFD, and turn that file into text, RTF or a database with
 * FormatoDadosMFD, or into a fixed-width register through two separately loaded libraries. The
 * later stages read only the downloaded file, so they can also be fed handwritten ones. Success is
 * judged twice, by the return code and by the status that Mfd() reads afterwards, because a
 * refused command can still return 1. Documents are numbered from COO 124 in each test.
 */
#include "PrinterFixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <sstream>

namespace printer_test {
namespace {

// Status of a command that was delivered but refused: ack stays 6, bit 0 of st2 is forced on and
// st3 carries the reason. In the tables below, 214 with st1=1 goes with an unusable range and 160
// with a range or user that has no documents.
St Refused(int st3, int st1 = 0, int st2 = 0) {
    return St{6, st1, st2 | 1, st3};
}
const St kOk{6, 0, 0, 0};

// Splits at CRLF. Empty lines in the middle are kept, a last line without CRLF still counts, and a
// final CRLF adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// compare() accepts lines shorter than the prefix and simply finds them different, so no length
// check is needed.
std::vector<std::string> WithPrefix(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

class Journal : public PrinterTest {
protected:
    std::string P(const std::string& name) const { return (dir_ / name).string(); }

    // Documents COO 124 (X reading, 10th), 125 (report of two lines, 10th), 126 (Z, 10th) and
    // 127 (X reading, 11th).
    void PrintSome() {
        // A failed ASSERT leaves only this helper, not the test that called it. The order of the
        // calls fixes the COO numbers that the tests expect.
        ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
        ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("1"), 1);
        ASSERT_EQ(Kolvanta_FI_UsaRelatorioGerencialMFD("Primeira linha\nSegunda linha"), 1);
        ASSERT_EQ(Kolvanta_FI_FechaRelatorioGerencial(), 1);
        ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
        // The clock stays on the 11th for the rest of the test, so anything printed later also
        // carries that date.
        KolvEmu_SetClock("2026-03-11 09:00:00");
        ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
        ASSERT_EQ(Mfd(), kOk);
    }

    std::vector<std::string> DownloadedCoos(const std::string& file) {
        std::vector<std::string> coos;
        // The COO is the six digits after "DOC;", kept as text so that its leading zeros are
        // compared too.
        for (const std::string& line : WithPrefix(ReadFile(file), "DOC;"))
            coos.push_back(line.substr(4, 6));
        return coos;
    }
};

// Kind 0 takes everything, 1 selects by date as dd/mm/yy and 2 by COO; both ends of a range are
// included. Every case writes to the same file, so exact lists also prove that a new download
// replaces the old content.
TEST_F(Journal, DownloadWritesTheDocumentsOfTheRange) {
    PrintSome();
    struct Case {
        const char* kind;
        const char* initial;
        const char* final;
        std::vector<std::string> coos;
    } cases[] = {
        {"0", "01/01/00", "31/12/60", {"000124", "000125", "000126", "000127"}},
        {"1", "10/03/26", "10/03/26", {"000124", "000125", "000126"}},
        {"1", "11/03/26", "31/12/60", {"000127"}},
        {"2", "000125", "000126", {"000125", "000126"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.initial + " " + c.final);
        ASSERT_EQ(Kolvanta_FI_DownloadMFD(P("dl.mfd").c_str(), c.kind, c.initial, c.final, "1"), 1);
        EXPECT_EQ(Mfd(), kOk);
        EXPECT_EQ(DownloadedCoos(P("dl.mfd")), c.coos);
    }
    // The file now holds the last case, which is why the header shows kind 2 with 000125 and
    // 000126. Its final fields are user 1 and the count of two documents.
    std::string file = ReadFile(P("dl.mfd"));
    EXPECT_EQ(file.substr(0, file.find("\r\n")),
              "KOLVEMU-MFD;1;KLVT0408000000012345;VantelFI;2;000125;000126;1;2");
    EXPECT_NE(file.find("DOC;000125;10/03/2026;10:00:00;1;"), std::string::npos);
    EXPECT_NE(file.find("\r\nLIN;Primeira linha\r\nLIN;Segunda linha\r\n"), std::string::npos);
}

// There are three kinds of failure. An unknown kind returns -2 and an unwritable target -1, both
// with the good status still reported; a request the printer refuses returns 1 and shows the
// reason only in the status. None of them may leave a file behind.
TEST_F(Journal, DownloadRefusals) {
    PrintSome();
    struct Case {
        const char* what;
        std::string target;
        const char* kind;
        const char* initial;
        const char* final;
        const char* user;
        int rc;
        St status;
    } cases[] = {
        {"kind", P("a.mfd"), "3", "01/01/00", "31/12/60", "1", -2, kOk},
        {"dates reversed", P("a.mfd"), "1", "11/03/26", "10/03/26", "1", 1, Refused(214, 1)},
        {"bad date", P("a.mfd"), "1", "10/13/26", "10/03/26", "1", 1, Refused(214, 1)},
        {"bad COO", P("a.mfd"), "2", "abc", "000200", "1", 1, Refused(214, 1)},
        {"nothing in the range", P("a.mfd"), "2", "000001", "000100", "1", 1, Refused(160)},
        {"unknown user", P("a.mfd"), "0", "01/01/00", "31/12/60", "2", 1, Refused(160)},
        {"folder missing", P("no/such/folder/a.mfd"), "0", "01/01/00", "31/12/60", "1", -1, kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass prints one more document, but from COO 128 upwards, so the range 000001 to
        // 000100 remains empty.
        ASSERT_EQ(Kolvanta_FI_LeituraX(), 1); // a known status before
        EXPECT_EQ(Kolvanta_FI_DownloadMFD(c.target.c_str(), c.kind, c.initial, c.final, c.user), c.rc);
        EXPECT_EQ(Mfd(), c.status);
        EXPECT_FALSE(fs::exists(c.target));
    }
    Matrix();
    EXPECT_EQ(Kolvanta_FI_DownloadMFD(P("a.mfd").c_str(), "0", "01/01/00", "31/12/60", "1"), 1);
    EXPECT_EQ(Old(), (St{6, 4, 1, -1}));
}

// User 1 is within the three registered users but owns no document, so the answer is the same 160
// as for an unknown user. User 3 gets the reading.
TEST_F(Journal, DocumentsBelongToTheLastRegisteredUser) {
    Emu("[Counters]\nUsers=3\n");
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    ASSERT_EQ(Kolvanta_FI_DownloadMFD(P("u1.mfd").c_str(), "0", "01/01/00", "31/12/60", "1"), 1);
    EXPECT_EQ(Mfd(), Refused(160));
    ASSERT_EQ(Kolvanta_FI_DownloadMFD(P("u3.mfd").c_str(), "0", "01/01/00", "31/12/60", "3"), 1);
    EXPECT_EQ(Mfd(), kOk);
    EXPECT_EQ(DownloadedCoos(P("u3.mfd")), (std::vector<std::string>{"000124"}));
}

TEST_F(Journal, TextReportHasOneSectionPerDocument) {
    PrintSome();
    // The download does not create folders: the same call fails with -1 here and succeeds once
    // Relatorios exists.
    ASSERT_EQ(Kolvanta_FI_DownloadMFD(P("Relatorios/TempMFD.MFD").c_str(), "0", "01/01/00", "31/12/60", "1"),
              -1);
    fs::create_directories(dir_ / "Relatorios");
    ASSERT_EQ(Kolvanta_FI_DownloadMFD(P("Relatorios/TempMFD.MFD").c_str(), "0", "01/01/00", "31/12/60", "1"),
              1);
    // The utility's own path form: backslashes, another letter case.
    std::string source = dir_.string() + "\\relatorios\\tempmfd.mfd";
    std::string target = dir_.string() + "\\Relatorios\\TempMFD.TXT";
    // Format 0 is plain text, and the range is applied again here: the file holds four documents
    // and kind 2 picks two of them. The target's backslashes must resolve to the existing folder,
    // since the result is read back from there.
    ASSERT_EQ(Kolvanta_FI_FormatoDadosMFD(source.c_str(), target.c_str(), "0", "2", "000125", "000126", "1"),
              1);
    EXPECT_EQ(Mfd(), kOk);
    std::string text = ReadFile(dir_ / "Relatorios" / "TempMFD.TXT");
    std::vector<std::string> sections = WithPrefix(text, "COO: ");
    ASSERT_EQ(sections.size(), 2u) << text;
    EXPECT_EQ(sections[0], "COO: 000125  10/03/2026 10:00:00  RELATORIO GERENCIAL");
    EXPECT_EQ(sections[1], "COO: 000126  10/03/2026 10:00:00  REDUCAO Z");
    EXPECT_NE(text.find("\r\nPrimeira linha\r\nSegunda linha\r\n"), std::string::npos);
    EXPECT_NE(text.find("DOCUMENTOS: 2"), std::string::npos);
}

// A small RTF reader: checks the groups balance and gives the text, with the bold runs marked.
struct RtfText {
    // Stays false when the reader stops early at a closing brace without a partner.
    bool balanced = false;
    std::string text;              // cp1252
    std::vector<std::string> bold; // texts of the bold groups
};

// Walks the RTF once, keeping one bold flag per open group plus one for the level outside all
// groups. A new group inherits the flag of its parent, and closing it restores the parent's. Text
// inside bold is collected in run as well as in text.
RtfText ParseRtf(const std::string& rtf) {
    RtfText out;
    int depth = 0;
    std::vector<bool> boldStack{false};
    std::string run;
    for (size_t i = 0; i < rtf.size(); ++i) {
        char c = rtf[i];
        if (c == '{') {
            ++depth;
            boldStack.push_back(boldStack.back());
        } else if (c == '}') {
            // Returning before the pop keeps the outer entry on the stack, so back() and the
            // size() - 2 below are valid.
            if (--depth < 0)
                return out;
            // A run is complete only when the outermost bold group closes, so nested groups inside
            // one heading give one entry. Groups without text give none.
            if (boldStack.back() && !boldStack[boldStack.size() - 2] && !run.empty()) {
                out.bold.push_back(run);
                run.clear();
            }
            boldStack.pop_back();
        } else if (c == '\\') {
            char n = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
            if (n == '\\' || n == '{' || n == '}') {
                out.text += n;
                if (boldStack.back())
                    run += n;
                ++i;
            } else if (n == '\'') {
                // Two hex digits form one cp1252 byte: \'e7 becomes 0xE7. Advancing by 3, plus the
                // loop's own step, passes all four characters.
                char byte = char(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
                out.text += byte;
                if (boldStack.back())
                    run += byte;
                i += 3;
            } else {
                // A control word is letters, an optional number and at most one blank that belongs
                // to the word. In "\b Total" that blank is therefore not text, but a second one
                // would be.
                size_t j = i + 1;
                while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                    ++j;
                std::string word = rtf.substr(i + 1, j - i - 1);
                while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-'))
                    ++j;
                if (j < rtf.size() && rtf[j] == ' ')
                    ++j;
                if (word == "b")
                    boldStack.back() = true;
                if (word == "par")
                    out.text += '\n';
                // The loop adds one, so this continues at the first character after the word.
                i = j - 1;
            }
        } else if (c != '\r' && c != '\n') {
            if (depth == 1 || boldStack.back()) {
                out.text += c;
                if (boldStack.back())
                    run += c;
            }
        }
    }
    out.balanced = depth == 0;
    return out;
}

TEST_F(Journal, RtfReportIsAValidDocumentWithBoldHeadings) {
    // Braces and backslashes have a meaning in RTF, so a serial holding them breaks the document
    // unless they are escaped. The expected text still shows \x5C as four characters: this ini
    // value is not decoded.
    Emu("[Printer]\nSerial=KL{VT}\\x5C0408\n");
    // The literal is split because "da" would be read as more hex digits of \xED.
    ASSERT_EQ(Kolvanta_FI_NomeiaRelatorioGerencialMFD("02", "Sa\xED"
                                                            "da {caixa}"),
              1);
    ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("02"), 1);
    ASSERT_EQ(Kolvanta_FI_UsaRelatorioGerencialMFD("Pre\xE7o \\ total"), 1);
    ASSERT_EQ(Kolvanta_FI_FechaRelatorioGerencial(), 1);
    ASSERT_EQ(Kolvanta_FI_DownloadMFD(P("j.mfd").c_str(), "0", "01/01/00", "31/12/60", "1"), 1);
    ASSERT_EQ(Kolvanta_FI_FormatoDadosMFD(P("j.mfd").c_str(), P("j.rtf").c_str(), "1", "0", "01/01/00",
                                          "31/12/60", "1"),
              1);
    std::string rtf = ReadFile(P("j.rtf"));
    // rfind() with position 0 can match only at the start, so this tests for the prefix.
    ASSERT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0", 0), 0u) << rtf;
    RtfText parsed = ParseRtf(rtf);
    EXPECT_TRUE(parsed.balanced);
    EXPECT_NE(parsed.text.find("N. SERIE: KL{VT}\\x5C0408"), std::string::npos) << parsed.text;
    EXPECT_NE(parsed.text.find("\n02 Sa\xED"
                               "da {caixa}\n"),
              std::string::npos)
        << parsed.text;
    EXPECT_NE(parsed.text.find("\nPre\xE7o \\ total\n"), std::string::npos) << parsed.text;
    // One bold run is the report title and the other the heading of the single document. Body text
    // must not appear among them.
    ASSERT_EQ(parsed.bold.size(), 2u);
    EXPECT_EQ(parsed.bold[0], "RELAT\xD3RIO DA MEM\xD3RIA DE FITA-DETALHE");
    EXPECT_EQ(parsed.bold[1], "COO: 000124  10/03/2026 10:00:00  RELATORIO GERENCIAL");
}

// A source that cannot be read as a download gives -1, an unknown format or kind -2, and a range
// problem gives 1 with the reason in the status. The damaged source has a proper header announcing
// five documents but a broken DOC line, so the header alone is not enough.
TEST_F(Journal, ReportRefusals) {
    PrintSome();
    ASSERT_EQ(Kolvanta_FI_DownloadMFD(P("j.mfd").c_str(), "0", "01/01/00", "31/12/60", "1"), 1);
    WriteFile("garbage.mfd", "KOLVEMU-MFD;1;x;y;0;a;b;1;5\r\nDOC;oops\r\n");
    WriteFile("other.mfd", "\x01\x02 not a download");
    struct Case {
        const char* what;
        std::string source, format, kind, initial, final, user;
        int rc;
        St status;
    } cases[] = {
        {"missing source", P("none.mfd"), "0", "0", "01/01/00", "31/12/60", "1", -1, kOk},
        {"damaged source", P("garbage.mfd"), "0", "0", "01/01/00", "31/12/60", "1", -1, kOk},
        {"not a download", P("other.mfd"), "0", "0", "01/01/00", "31/12/60", "1", -1, kOk},
        {"format 3", P("j.mfd"), "3", "0", "01/01/00", "31/12/60", "1", -2, kOk},
        {"kind 9", P("j.mfd"), "0", "9", "01/01/00", "31/12/60", "1", -2, kOk},
        {"empty range", P("j.mfd"), "0", "2", "000001", "000002", "1", 1, Refused(160)},
        {"reversed range", P("j.mfd"), "2", "1", "31/12/60", "01/01/00", "1", 1, Refused(214, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the status to a good one, so a refusal seen in one case cannot pass for the next.
        // The new reading is not in j.mfd, which was saved before the loop.
        ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
        EXPECT_EQ(Kolvanta_FI_FormatoDadosMFD(c.source.c_str(), P("out").c_str(), c.format.c_str(),
                                              c.kind.c_str(), c.initial.c_str(), c.final.c_str(),
                                              c.user.c_str()),
                  c.rc);
        EXPECT_EQ(Mfd(), c.status);
        EXPECT_FALSE(fs::exists(P("out")));
    }
    // Formatting works on files: a switched-off printer does not matter.
    Emu("[Printer]\nPower=0\n");
    EXPECT_EQ(Kolvanta_FI_FormatoDadosMFD(P("j.mfd").c_str(), P("out").c_str(), "0", "0", "01/01/00",
                                          "31/12/60", "1"),
              1);
    EXPECT_EQ(Mfd(), kOk);
}

// --- The database report -----------------------------------------------------------------------------

bool HaveMdbTools() {
    // The static keeps the answer, so the shell is started once per run of the program. system()
    // gives 0 when the tool is found.
    static const bool have = std::system("command -v mdb-export >/dev/null 2>&1") == 0;
    return have;
}

// Returns standard output only. A command that fails, or a pipe that does not open, yields an
// empty or short text, which then fails the caller's comparison.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// A download written as the library writes it, with `count` documents of `lines` lines.
std::string Download(int count, int lines) {
    std::string out =
        "KOLVEMU-MFD;1;KLVT0408000000012345;VantelFI;0;01/01/00;31/12/60;1;" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) {
        char head[96];
        std::snprintf(head, sizeof head, "DOC;%06d;%02d/03/2026;10:%02d:00;1;%d;RELATORIO GERENCIAL\r\n",
                      1000 + i, 1 + i % 28, i % 60, lines);
        out += head;
        for (int l = 0; l < lines; ++l)
            out +=
                "LIN;Linha " + std::to_string(l + 1) + " do documento " + std::to_string(1000 + i) + "\r\n";
    }
    return out + "FIM;" + std::to_string(count) + "\r\n";
}

TEST_F(Journal, DatabaseReportOpensInStandardTools) {
    if (!HaveMdbTools())
        GTEST_SKIP() << "mdbtools is not installed";
    // The second case makes 3600 line rows, far more than one database page can hold, so it also
    // covers tables that spread over many pages.
    struct Case {
        const char* what;
        int documents, lines;
    } cases[] = {{"one document", 1, 3}, {"a few hundred", 300, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("big.mfd", Download(c.documents, c.lines));
        // Without this the second case could read the database of the first. Removing a file that
        // does not exist is not an error.
        fs::remove(dir_ / "r.mdb");
        ASSERT_EQ(Kolvanta_FI_FormatoDadosMFD(P("big.mfd").c_str(), P("r.mdb").c_str(), "2", "0", "01/01/00",
                                              "31/12/60", "1"),
                  1);
        EXPECT_EQ(Mfd(), kOk);
        std::string file = "'" + P("r.mdb") + "'";
        EXPECT_EQ(Shell("mdb-tables -1 " + file), "Documentos\nLinhas\n");
        std::string docs = Shell("mdb-export " + file + " Documentos");
        std::string lines = Shell("mdb-export " + file + " Linhas");
        // Numbers are exported bare and texts in quotes, so COO 001000 must appear as 1000. The
        // comparison is of whole tables, which also fixes column and row order. The formulas below
        // must stay the same as those in Download().
        std::string expectedDocs = "COO,Tipo,Data,Hora,Usuario\n", expectedLines = "COO,Linha,Texto\n";
        for (int i = 0; i < c.documents; ++i) {
            char row[96];
            std::snprintf(row, sizeof row, "%d,\"RELATORIO GERENCIAL\",\"%02d/03/2026\",\"10:%02d:00\",1\n",
                          1000 + i, 1 + i % 28, i % 60);
            expectedDocs += row;
            for (int l = 0; l < c.lines; ++l)
                expectedLines += std::to_string(1000 + i) + "," + std::to_string(l + 1) + ",\"Linha " +
                                 std::to_string(l + 1) + " do documento " + std::to_string(1000 + i) + "\"\n";
        }
        EXPECT_EQ(docs, expectedDocs);
        EXPECT_EQ(lines, expectedLines);
    }
}

// --- The type-E libraries ----------------------------------------------------------------------------

using TipoE = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                      const char*, const char*, const char*, const char*, const char*, const char*,
                      const char*, const char*, const char*, const char*, const char*, const char*,
                      const char*, const char*, const char*);

TEST_F(Journal, BothTypeELibrariesLoadTogetherAndTagTheirRegister) {
    // The program folder: where the printer library itself was loaded from.
    Dl_info info{};
    // dladdr() returns 0 on failure, unlike most calls of its kind.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Kolvanta_FI_VersaoDll), &info), 0);
    const std::string bin = fs::path(info.dli_fname).parent_path().string();
    // Both libraries export the same function name. RTLD_LOCAL keeps each one's symbols to itself,
    // and dlsym() on a handle finds that library's own copy; one != two confirms it.
    void* first = dlopen((std::string(bin) + "/libkolvmfd.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    void* second = dlopen((std::string(bin) + "/libkolvmfd2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(first, nullptr) << dlerror();
    ASSERT_NE(second, nullptr) << dlerror();
    auto one = reinterpret_cast<TipoE>(dlsym(first, "KolvGeraRegistrosTipoE"));
    auto two = reinterpret_cast<TipoE>(dlsym(second, "KolvGeraRegistrosTipoE"));
    ASSERT_TRUE(one && two && one != two);

    PrintSome();
    ASSERT_EQ(Kolvanta_FI_DownloadMFD(P("j.mfd").c_str(), "0", "01/01/00", "31/12/60", "1"), 1);
    // A typed null, so that the long argument lists below match the 21 pointers of TipoE.
    const char* n = nullptr;
    struct Case {
        TipoE fn;
        const char* target;
        const char* tag;
    } cases[] = {{one, "e1.txt", "KolvMFD   "}, {two, "e2.txt", "KolvMFD2  "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // As the utility calls it: the 10th only, company texts, NULL, "2", 13 NULLs.
        EXPECT_EQ(c.fn(P("j.mfd").c_str(), P(c.target).c_str(), "10032026", "10032026", "Raz\xE3o Social",
                       "Endere\xE7o", n, "2", n, n, n, n, n, n, n, n, n, n, n, n, n),
                  1);
        std::string text = ReadFile(P(c.target));
        std::vector<std::string> header = WithPrefix(text, "E01");
        ASSERT_EQ(header.size(), 1u);
        // The header has fixed columns: mark 3, serial 20, model 20, company 40, address 120, two
        // dates of 8 and the tag 10, in all 229. The offsets below are running sums of these, for
        // example 3 + 20 + 20 = 43 for the company.
        EXPECT_EQ(header[0].size(), 3u + 20 + 20 + 40 + 120 + 8 + 8 + 10);
        EXPECT_EQ(header[0].substr(3, 20), "KLVT0408000000012345");
        EXPECT_EQ(header[0].substr(23, 8), "VantelFI");
        EXPECT_EQ(header[0].substr(43, 12), "Raz\xE3o Social");
        EXPECT_EQ(header[0].substr(83, 8), "Endere\xE7o");
        EXPECT_EQ(header[0].substr(203, 16), "1003202610032026");
        EXPECT_EQ(header[0].substr(219), c.tag);
        EXPECT_EQ(WithPrefix(text, "E02").size(), 1u);
        std::vector<std::string> docs = WithPrefix(text, "E03");
        ASSERT_EQ(docs.size(), 3u); // the 11th's reading is outside the period
        // The documents keep their printed order, so index 1 is COO 125. It follows the mark and
        // the serial, at 3 + 20 = 23, and is followed by date and time as ddmmyyyyhhmmss.
        EXPECT_EQ(docs[1].substr(23, 6), "000125");
        EXPECT_EQ(docs[1].substr(29, 14), "10032026100000");
        std::vector<std::string> lines = WithPrefix(text, "E04");
        // The text column is 48 wide: 14 characters of "Primeira linha" and 34 blanks. Only this
        // one line is looked for, because the other documents of the day add lines of their own.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "E04KLVT0408000000012345000125" + std::string("00010") + "Primeira linha" +
                                std::string(34, ' ')),
                  lines.end());
    }
    // NULL dates take the whole download; a missing or foreign download writes nothing.
    EXPECT_EQ(one(P("j.mfd").c_str(), P("all.txt").c_str(), n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
                  n, n),
              1);
    EXPECT_EQ(WithPrefix(ReadFile(P("all.txt")), "E03").size(), 4u);
    EXPECT_EQ(two(P("none.mfd").c_str(), P("x.txt").c_str(), n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
                  n, n, n),
              -1);
    // A null source is an argument error, -2, and not a file that could not be read, -1.
    EXPECT_EQ(two(nullptr, P("x.txt").c_str(), n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n), -2);
    EXPECT_FALSE(fs::exists(P("x.txt")));
    // The pointers one and two are invalid from here on, so the libraries are closed only after
    // the last call.
    dlclose(second);
    dlclose(first);
}

} // namespace
} // namespace printer_test
