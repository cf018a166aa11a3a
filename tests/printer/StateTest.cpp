#include "PrinterFixture.h"

namespace printer_test {
namespace {

using State = PrinterTest;

std::string Reductions() {
    Buffer b(4);
    EXPECT_EQ(Kolvanta_FI_ReducoesRestantesMFD(b.data()), 1);
    return b.Text();
}

TEST_F(State, SurvivesARestartAndSeedsAreNotAppliedAgain) {
    Emu("[Counters]\nReductionsLeft=0500\n");
    ASSERT_EQ(Reductions(), "0500");
    ASSERT_EQ(Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("1"), 1);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "KolvEmu.state"));

    WriteFile("KolvEmu.ini", "[Counters]\r\nReductionsLeft=0100\r\n");
    Restart();
    EXPECT_EQ(Reductions(), "0500");
    EXPECT_NE(StateText().find("ExtendedReturn=1"), std::string::npos);
}

TEST_F(State, OpenDocumentConditionsAreAppliedOncePerChange) {
    Emu("[Conditions]\nCouponOpen=1\n");
    int flags = -1;
    Kolvanta_FI_FlagsFiscais(&flags);
    EXPECT_EQ(flags, 1);
    Restart();
    Kolvanta_FI_FlagsFiscais(&flags);
    EXPECT_EQ(flags, 1);
    WriteFile("KolvEmu.ini", "[Conditions]\r\nCouponOpen=0\r\n");
    Kolvanta_FI_FlagsFiscais(&flags);
    EXPECT_EQ(flags, 0);
}

TEST_F(State, DamagedOrForeignStateIsSetAsideForAFreshOne) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    Emu("[Counters]\nReductionsLeft=0777\n");
    ASSERT_EQ(Reductions(), "0777");
    std::string good = StateText();
    std::string unknownModel = good;
    unknownModel.replace(unknownModel.find("\"VantelFI\""), 10, "\"Nonsense\"");
    std::string badNumber = good;
    badNumber.replace(badNumber.find("ReductionsLeft=777"), 18, "ReductionsLeft=7x7");
    std::string newer = good;
    newer.replace(newer.find("Version=1"), 9, "Version=9");
    const Case cases[] = {
        {"garbage", std::string("\x00\xFF\x01garbage\r\n", 12), "not a state file"},
        {"empty", "", "not a state file"},
        {"truncated", good.substr(0, good.size() / 2), "truncated"},
        {"unknown model", unknownModel, "unknown model"},
        {"bad number", badNumber, "bad Counters.ReductionsLeft"},
        {"other version", newer, "unknown version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Emu("[Counters]\nReductionsLeft=0333\n");
        WriteFile("KolvEmu.state", c.bytes);
        Restart();
        EXPECT_EQ(Reductions(), "0333");
        EXPECT_NE(Log().find(std::string("KolvEmu.state refused: ") + c.reason), std::string::npos);
        EXPECT_EQ(ReadFile(dir_ / "KolvEmu.state.bad"), c.bytes);
        // The fresh state is saved and read back on the next start.
        Restart();
        EXPECT_EQ(Reductions(), "0333");
    }
}

TEST_F(State, StateOfAnotherModelIsRefused) {
    Emu("[Printer]\nModel=HorskFI\n[Counters]\nReductionsLeft=0200\n");
    ASSERT_EQ(Reductions(), "0200");
    std::string horsk = StateText();
    Emu("[Printer]\nModel=JelvoFI\n");
    WriteFile("KolvEmu.state", horsk);
    Restart();
    EXPECT_EQ(Reductions(), "1783");
    EXPECT_NE(Log().find("belongs to a HorskFI, not a JelvoFI"), std::string::npos);
}

TEST_F(State, ChangingTheModelWhileRunningAttachesANewPrinter) {
    Buffer model(8);
    Kolvanta_FI_ModeloImpressora(model.data());
    ASSERT_EQ(model.Text(), "VantelFI");
    WriteFile("KolvEmu.ini", "[Printer]\r\nModel=OutroFI\r\n");
    Kolvanta_FI_ModeloImpressora(model.data());
    EXPECT_EQ(model.Text(), "OutroFI");
    Restart();
    Kolvanta_FI_ModeloImpressora(model.data());
    EXPECT_EQ(model.Text(), "OutroFI");
}

TEST_F(State, TextsWithAnyBytesRoundTrip) {
    // Names in the tables may hold any byte; the state keeps them exactly.
    Emu("[Printer]\nSerial=\"  A;B\\x01\\x5C\xE9 \"\n");
    std::string first = StateText();
    Restart();
    EXPECT_EQ(StateText(), first);
    Buffer serial(20);
    Kolvanta_FI_NumeroSerieMFD(serial.data());
    EXPECT_EQ(serial.Text(), "\"  A;B\\x01\\x5C\xE9 \"");
}

} // namespace
} // namespace printer_test
