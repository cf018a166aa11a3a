/*
 * Checks that the printer's memory outlives the program and that damaged or unsuitable state is
 * refused without harm. The tests set a printer up with Emu, take its memory as text with
 * StateText, alter that text and feed it back, either as KolvEmu.state followed by Restart or
 * directly through KolvEmu_LoadState. The lasting copy is KolvEmu.db; a KolvEmu.state put in the
 * folder is taken in at the next start or set aside under another name. Most results are read
 * through Reductions.
 */
#include "PrinterFixture.h"

namespace printer_test {
namespace {

using State = PrinterTest;

// Gives the count as four digits with leading zeros, so a stored 42 comes back as 0042.
std::string Reductions() {
    Buffer b(4);
    EXPECT_EQ(Kolvanta_FI_ReducoesRestantesMFD(b.data()), 1);
    return b.Text();
}

TEST_F(State, SurvivesARestartAndSeedsAreNotAppliedAgain) {
    Emu("[Counters]\nReductionsLeft=0500\n");
    ASSERT_EQ(Reductions(), "0500");
    ASSERT_EQ(Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("1"), 1);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "KolvEmu.db"));

    // Writing the file directly leaves the printer as it is; Emu would reset it and apply the new
    // seed.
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
    // No restart follows: the next call must notice the changed file by itself.
    WriteFile("KolvEmu.ini", "[Conditions]\r\nCouponOpen=0\r\n");
    Kolvanta_FI_FlagsFiscais(&flags);
    EXPECT_EQ(flags, 0);
}

TEST_F(State, AnEarlierStateFileIsImportedOnceAndKept) {
    Emu("[Counters]\nReductionsLeft=0777\n");
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    std::string dump = StateText();
    std::string old = dump;
    // The stored text has no leading zeros, so the seed 0777 appears as 777. The length 18 covers
    // the name, the equals sign and three digits.
    old.replace(old.find("ReductionsLeft=777"), 18, "ReductionsLeft=555");

    // The printer now holds 333, so a later 0555 can only have come from the imported text.
    Emu("[Counters]\nReductionsLeft=0333\n");
    WriteFile("KolvEmu.state", old);
    Restart();
    EXPECT_EQ(Reductions(), "0555");
    EXPECT_NE(Log().find("KolvEmu.state imported into KolvEmu.db"), std::string::npos);
    auto imported = FilesStartingWith("KolvEmu.state.imported-");
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(ReadFile(imported[0]), old);
    // The journal came along; KolvEmu.state is now only a view, never read again.
    EXPECT_NE(StateText().find("LEITURA X"), std::string::npos);
    Restart();
    EXPECT_EQ(Reductions(), "0555");
    // The final dot in the prefix leaves out KolvEmu.state itself, so the one match is the
    // imported copy and the second start added none.
    EXPECT_EQ(FilesStartingWith("KolvEmu.state.").size(), 1u);
}

TEST_F(State, DamagedOrForeignStateFileIsSetAsideForAFreshOne) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    Emu("[Counters]\nReductionsLeft=0777\n");
    ASSERT_EQ(Reductions(), "0777");
    std::string good = StateText();
    std::string unknownModel = good;
    // Both quoted names are 10 bytes long, so nothing but the model differs from the good text.
    unknownModel.replace(unknownModel.find("\"VantelFI\""), 10, "\"Nonsense\"");
    std::string badNumber = good;
    badNumber.replace(badNumber.find("ReductionsLeft=777"), 18, "ReductionsLeft=7x7");
    std::string outOfRange = good;
    outOfRange.replace(outOfRange.find("COO=123"), 7, "COO=1234567");
    std::string newer = good;
    newer.replace(newer.find("Version=1"), 9, "Version=9");
    // The garbage case gives its length, 12, because it begins with a NUL that would otherwise end
    // the string at once.
    const Case cases[] = {
        {"garbage", std::string("\x00\xFF\x01garbage\r\n", 12), "not a state file"},
        {"empty", "", "not a state file"},
        {"byte-order mark", "\xEF\xBB\xBF" + good, "not a state file"},
        {"truncated", good.substr(0, good.size() / 2), "truncated"},
        {"unknown model", unknownModel, "unknown model"},
        {"bad number", badNumber, "bad Counters.ReductionsLeft"},
        {"out of range", outOfRange, "bad Counters.COO"},
        {"other version", newer, "unknown version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Emu("[Counters]\nReductionsLeft=0333\n");
        // Files set aside by earlier cases would spoil the count of one below.
        for (const fs::path& p : FilesStartingWith("KolvEmu.state.bad-"))
            fs::remove(p);
        WriteFile("KolvEmu.state", c.bytes);
        Restart();
        EXPECT_EQ(Reductions(), "0333");
        EXPECT_NE(Log().find(std::string("KolvEmu.state refused: ") + c.reason), std::string::npos);
        auto aside = FilesStartingWith("KolvEmu.state.bad-");
        ASSERT_EQ(aside.size(), 1u);
        // EXPECT_TRUE keeps a failure from printing both whole texts, which may be binary.
        EXPECT_TRUE(ReadFile(aside[0]) == c.bytes);
        // The fresh state is saved and read back on the next start.
        Restart();
        EXPECT_EQ(Reductions(), "0333");
    }
}

TEST_F(State, DumpAndLoadRoundTripExactly) {
    Emu("[Printer]\nModel=HorskFI\n");
    // The name mixes a byte above 127 with a semicolon and a backslash, to show that such
    // characters survive the text form.
    ASSERT_EQ(Kolvanta_FI_ProgramaFormaPagamentoMFD("Vale \xE9;\\", "1"), 1);
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    std::string dump = StateText();
    std::string changed = dump;
    // The count starts at 1783 and the Z reduction takes one, hence 1782. The replacement is
    // shorter, so the size passed below must come from the changed text.
    changed.replace(changed.find("ReductionsLeft=1782"), 19, "ReductionsLeft=42");
    ASSERT_EQ(KolvEmu_LoadState(changed.data(), int(changed.size())), 0);
    EXPECT_TRUE(StateText() == changed);
    Restart();
    EXPECT_TRUE(StateText() == changed);
    EXPECT_EQ(Reductions(), "0042");

    // A refused text changes nothing.
    std::string bad = dump;
    bad.replace(bad.find("CRZ=43"), 6, "CRZ=99999");
    EXPECT_EQ(KolvEmu_LoadState(bad.data(), int(bad.size())), -2);
    EXPECT_NE(Log().find("state text refused: bad Counters.CRZ"), std::string::npos);
    std::string other = dump;
    // This text is well formed and is refused only because the attached printer is a HorskFI.
    other.replace(other.find("\"HorskFI\""), 9, "\"JelvoFI\"");
    EXPECT_EQ(KolvEmu_LoadState(other.data(), int(other.size())), -2);
    EXPECT_TRUE(StateText() == changed);
}

TEST_F(State, StateOfAnotherModelIsRefused) {
    Emu("[Printer]\nModel=HorskFI\n[Counters]\nReductionsLeft=0200\n");
    ASSERT_EQ(Reductions(), "0200");
    std::string horsk = StateText();
    Emu("[Printer]\nModel=JelvoFI\n");
    WriteFile("KolvEmu.state", horsk);
    Restart();
    // 1783 is the count of a new printer; neither the 0200 of the HorskFI nor any part of its
    // memory is taken over.
    EXPECT_EQ(Reductions(), "1783");
    EXPECT_NE(Log().find("belongs to a HorskFI, not a JelvoFI"), std::string::npos);
    EXPECT_EQ(FilesStartingWith("KolvEmu.state.bad-").size(), 1u);
}

TEST_F(State, ChangingTheModelWhileRunningAttachesANewPrinter) {
    Buffer model(8);
    Kolvanta_FI_ModeloImpressora(model.data());
    ASSERT_EQ(model.Text(), "VantelFI");
    WriteFile("KolvEmu.ini", "[Printer]\r\nModel=OutroFI\r\n");
    Kolvanta_FI_ModeloImpressora(model.data());
    // The buffer still held VantelFI, so the 7-letter name must bring its own NUL, or the old last
    // letter would remain.
    EXPECT_EQ(model.Text(), "OutroFI");
    // The VantelFI's memory is kept aside, not lost.
    EXPECT_EQ(FilesStartingWith("KolvEmu.db.bad-").size(), 1u);
    EXPECT_NE(Log().find("KolvEmu.db refused (it belongs to a VantelFI, not a OutroFI)"), std::string::npos);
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
    // The quotes and the backslash sequences come back as typed, since the value is neither
    // unquoted nor unescaped. That makes 17 bytes, which fit the 20 of the buffer.
    EXPECT_EQ(serial.Text(), "\"  A;B\\x01\\x5C\xE9 \"");
}

} // namespace
} // namespace printer_test
