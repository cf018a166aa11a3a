/*
 * Checks the two text files a call leaves behind: Retorno.txt, which an X reading writes into the
 * folder named by Path in KOLVFI32.ini, and the call log. The Retorno tests set up a printer or a
 * path, run Kolvanta_FI_LeituraXSerial, then look at the return code and at the file, mostly
 * through MemoriaValues. The log test fixes the clock first, since each expected line begins with
 * the time.
 */
#include "PrinterFixture.h"

#include <sys/stat.h>

namespace printer_test {
namespace {

using Retorno = PrinterTest;

// The lines the utility reads: first 16 bytes "Memória Restante", reductions at bytes 19-22.
std::vector<std::string> MemoriaValues(const std::string& text) {
    std::vector<std::string> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A last line without CRLF runs to the end of the text; start then passes the size and the
        // loop ends.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // A line shorter than 16 bytes simply compares unequal. One that matches needs at least 18
        // bytes, because substr throws when it starts beyond the end.
        if (line.compare(0, 16, "Mem\xF3ria Restante") == 0)
            values.push_back(line.substr(18, 4));
        start = end + 2;
    }
    return values;
}

TEST_F(Retorno, XReadingHoldsTheReductionsLeftWithCrlfLines) {
    Emu("[Counters]\nReductionsLeft=44\n");
    ASSERT_EQ(Kolvanta_FI_LeituraXSerial(), 1);
    std::string text = ReadFile(dir_ / "Retorno.txt");
    EXPECT_EQ(MemoriaValues(text), (std::vector<std::string>{"0044"}));
    EXPECT_NE(text.find("LEITURA X"), std::string::npos);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            // The i > 0 test keeps a newline at the very start from reading the byte before the
            // text.
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r');
        }
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(Mfd(), (St{6, 0, 0, 0}));
}

// MISSING returns 1 like a good reading but leaves no file, so the return code alone does not
// prove that there is something to read. UNWRITABLE returns -8 and leaves the earlier file in
// place.
TEST_F(Retorno, Modes) {
    struct Case {
        const char* mode;
        int rc;
        bool exists;
        std::vector<std::string> memoria;
    } cases[] = {
        {"OK", 1, true, {"1783"}},        {"MISSING", 1, false, {}},      {"UNWRITABLE", -8, true, {"0001"}},
        {"NO_MEMORIA_LINE", 1, true, {}}, {"GARBAGE", 1, true, {"##?x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The old 0001 tells a stale file from a new one: after OK the value is 1783, while after
        // UNWRITABLE it is still 0001.
        WriteFile("Retorno.txt", "Mem\xF3ria Restante: 0001\r\n"); // left by an earlier reading
        Emu(std::string("[Faults]\nRetornoTxt=") + c.mode + "\n");
        EXPECT_EQ(Kolvanta_FI_LeituraXSerial(), c.rc);
        EXPECT_EQ(std::filesystem::exists(dir_ / "Retorno.txt"), c.exists);
        if (c.exists) {
            EXPECT_EQ(MemoriaValues(ReadFile(dir_ / "Retorno.txt")), c.memoria);
        }
    }
}

TEST_F(Retorno, WrittenAtTheLibraryIniPath) {
    std::filesystem::create_directories(dir_ / "Sub" / "Dir");
    // Backslashes and the wrong letter case must still lead to Sub/Dir, even where the file system
    // tells cases apart.
    std::string ini = "[Sistema]\r\nPath=" + dir_.string() + "\\sub\\DIR\\\r\nPorta=USB\r\n";
    WriteFile("KOLVFI32.ini", ini);
    ASSERT_EQ(Kolvanta_FI_LeituraXSerial(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Sub" / "Dir" / "Retorno.txt"));

    // A folder that does not exist gives -8; the reading does not create it.
    WriteFile("KOLVFI32.ini", "[Sistema]\r\nPath=" + dir_.string() + "/missing/\r\nPorta=USB\r\n");
    EXPECT_EQ(Kolvanta_FI_LeituraXSerial(), -8);

    // A drive-letter path cannot be reached from here: the library's folder stands in for it.
    WriteFile("KOLVFI32.ini", "[Sistema]\r\nPath=C:\\Ferrinax2\\\r\nPorta=USB\r\n");
    // Clearing the name first makes sure that the file found below comes from this reading.
    std::filesystem::remove(dir_ / "Retorno.txt");
    EXPECT_EQ(Kolvanta_FI_LeituraXSerial(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Retorno.txt"));
}

TEST_F(Retorno, ReadOnlyFolderIsMinus8) {
    // Root may write in spite of mode 0555, so the -8 could not be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    std::filesystem::create_directories(dir_ / "ro");
    ::chmod((dir_ / "ro").c_str(), 0555);
    WriteFile("KOLVFI32.ini", "[Sistema]\r\nPath=" + (dir_ / "ro").string() + "\r\nPorta=USB\r\n");
    EXPECT_EQ(Kolvanta_FI_LeituraXSerial(), -8);
    ::chmod((dir_ / "ro").c_str(), 0755);
}

using CallLog = PrinterTest;

TEST_F(CallLog, OneLinePerCallWithArgumentsCodeStatusAndOutputs) {
    Emu("[Conditions]\nPaper=LOW\n");
    KolvEmu_SetClock("2026-03-10 11:12:13");
    Kolvanta_FI_AbrePortaSerial();
    // The argument 7 still returns 1; only the last two status bytes, 129 and 4, differ, and the
    // next call has them back at 0.
    Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("7");
    Buffer date(6), time(6);
    Kolvanta_FI_DataHoraReducao(date.data(), time.data());
    int ack, st1, st2, st3;
    Kolvanta_FI_RetornoImpressoraMFD(&ack, &st1, &st2, &st3);
    // The printer is on USB, so Default makes the next opening fail with -5, yet its log line
    // still shows the status 6,64,0,0.
    LibraryIni("Default", "1");
    Kolvanta_FI_AbrePortaSerial();

    std::string log = Log();
    const char* lines[] = {
        "10/03/2026 11:12:13 Kolvanta_FI_AbrePortaSerial() = 1 [6,64,0,0]\r\n",
        "10/03/2026 11:12:13 Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD(\"7\") = 1 [6,64,129,4]\r\n",
        "10/03/2026 11:12:13 Kolvanta_FI_DataHoraReducao() = 1 [6,64,0,0] out=\"000000\" out=\"000000\"\r\n",
        "10/03/2026 11:12:13 Kolvanta_FI_RetornoImpressoraMFD() = 1 [6,64,0,0] int=6 int=64 int=0 int=0\r\n",
        "10/03/2026 11:12:13 Kolvanta_FI_AbrePortaSerial() = -5 [6,64,0,0]\r\n",
    };
    // Each search starts where the previous line was found, which checks the order while allowing
    // other lines in between. It works because no two expected lines are equal.
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n in \n" << log;
        if (found != std::string::npos)
            at = found;
    }
}

} // namespace
} // namespace printer_test
