/*
 * Checks how [Faults] rules in the emulator's ini text change what the printer functions answer.
 * Each test hands a text to Emu(), calls the exported functions and compares three things: return
 * code, output buffers and status bytes read through Mfd() or Old(). They are compared separately
 * because a rule can change one and leave the others alone. Counted rules remember earlier calls,
 * so the order of calls inside a test matters.
 */
#include "PrinterFixture.h"

#include <vector>

namespace printer_test {
namespace {

using Faults = PrinterTest;

// Element i is the answer to call i, so the vector shows exactly where a counted rule starts and
// stops.
std::vector<int> OpenPortResults(int calls) {
    std::vector<int> rcs;
    for (int i = 0; i < calls; ++i)
        rcs.push_back(Kolvanta_FI_AbrePortaSerial());
    return rcs;
}

// after=N lets N calls pass first, then times=M limits how many are forced; with neither, all four
// are. For after=1;times=1 the calls give 1, -6, 1, 1, while times=0 forces none. A name matches
// with or without its Kolvanta_FI_ prefix and in lower case too.
TEST_F(Faults, TimesAndAfterChooseWhichCallsFail) {
    struct Case {
        const char* rule;
        std::vector<int> rcs;
    } cases[] = {
        {"AbrePortaSerial=-5", {-5, -5, -5, -5}},
        {"AbrePortaSerial=-5;times=2", {-5, -5, 1, 1}},
        {"AbrePortaSerial=-5;after=1", {1, -5, -5, -5}},
        {"AbrePortaSerial=-6;after=1;times=1", {1, -6, 1, 1}},
        {"Kolvanta_FI_AbrePortaSerial=0;times=1", {0, 1, 1, 1}},
        {"abreportaserial=-5;times=0", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Emu(std::string("[Faults]\n") + c.rule + "\n");
        EXPECT_EQ(OpenPortResults(4), c.rcs);
    }
}

// The call still returns 1, so only the status query reveals the fault. Old() has no st3 to report
// and leaves it at -1.
TEST_F(Faults, RuleStatusIsWhatTheStatusFunctionsReport) {
    Emu("[Faults]\nModeloImpressora=1;st1=128;st2=1;st3=11\n");
    Buffer model(8);
    EXPECT_EQ(Kolvanta_FI_ModeloImpressora(model.data()), 1);
    EXPECT_TRUE(model.Untouched()); // not executed
    EXPECT_EQ(Mfd(), (St{6, 128, 1, 11}));
    EXPECT_EQ(Old(), (St{6, 128, 1, -1}));
}

// The rule sits on the status query itself and sets only ack, so st1 keeps the 64 of the low
// paper. The first Mfd() uses up times=1 and the second reads 6 again.
TEST_F(Faults, NakOnTheStatusFunctionKeepsTheOtherBytes) {
    Emu("[Conditions]\nPaper=LOW\n[Faults]\nRetornoImpressoraMFD=1;ack=21;times=1\n");
    ASSERT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    EXPECT_EQ(Mfd(), (St{21, 64, 0, 0}));
    EXPECT_EQ(Mfd(), (St{6, 64, 0, 0}));
}

// Both halves return -1; only the saved state tells whether the command ran. The second Emu() must
// begin from a fresh state, or the 1 left by the first half would still be there.
TEST_F(Faults, ExecRunsTheCommandAndReplacesOnlyItsAnswer) {
    Emu("[Faults]\nHabilitaDesabilitaRetornoEstendidoMFD=-1;exec=1\n");
    EXPECT_EQ(Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("1"), -1);
    EXPECT_NE(StateText().find("ExtendedReturn=1"), std::string::npos);

    Emu("[Faults]\nHabilitaDesabilitaRetornoEstendidoMFD=-1\n");
    EXPECT_EQ(Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("1"), -1);
    EXPECT_NE(StateText().find("ExtendedReturn=0"), std::string::npos);

    Emu("[Faults]\nDataHoraImpressora=1;exec=1;st1=32\n");
    Buffer date(6), time(6);
    EXPECT_EQ(Kolvanta_FI_DataHoraImpressora(date.data(), time.data()), 1);
    EXPECT_EQ(date.Bytes(), "100326");
    EXPECT_EQ(Mfd(), (St{6, 32, 0, 0}));
}

// The named rule wins although it stands after the star. FlagsFiscais falls back to the star,
// returns 0 and leaves flags at -1.
TEST_F(Faults, StarRuleAppliesToEveryFunctionWithoutOneOfItsOwn) {
    Emu("[Faults]\n*=0\nAbrePortaSerial=1\n");
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    int flags = -1;
    EXPECT_EQ(Kolvanta_FI_FlagsFiscais(&flags), 0);
    EXPECT_EQ(flags, -1);
}

TEST_F(Faults, ForcedOutputsReplaceWhatIsWritten) {
    // Out. keys replace text and Int. keys replace integers, in pointer order; the suffix .2 picks
    // the second buffer. \x00 takes two hex digits, so 4X\x004 makes four bytes: 4, X, NUL, 4. The
    // quotes keep the trailing blank.
    Emu("[Faults]\nOut.ReducoesRestantesMFD=4X\\x004\nOut.DataHoraReducao=311299\nOut.DataHoraReducao.2=\"12 "
        "34 \"\n"
        "Int.FlagsFiscais=255\nInt.VerificaEstadoImpressoraMFD=6,0,0,216\nOut.ModeloImpressora=SefraFI_"
        "EXTRA\n");
    Buffer left(4);
    EXPECT_EQ(Kolvanta_FI_ReducoesRestantesMFD(left.data()), 1);
    // The literal is split so that \0 does not absorb the 4 as an octal digit, and the length is
    // passed because the NUL would end the string early.
    EXPECT_EQ(left.Bytes(), std::string("4X\0"
                                        "4",
                                        4));
    Buffer date(6), time(6);
    EXPECT_EQ(Kolvanta_FI_DataHoraReducao(date.data(), time.data()), 1);
    EXPECT_EQ(date.Bytes(), "311299");
    EXPECT_EQ(time.Bytes(), "12 34 ");
    int flags = 0;
    Kolvanta_FI_FlagsFiscais(&flags);
    EXPECT_EQ(flags, 255);
    St s;
    Kolvanta_FI_VerificaEstadoImpressoraMFD(&s.ack, &s.st1, &s.st2, &s.st3);
    EXPECT_EQ(s, (St{6, 0, 0, 216}));
    // The forced text has 13 characters; only the first eight may reach the buffer.
    Buffer model(8);
    Kolvanta_FI_ModeloImpressora(model.data());
    EXPECT_EQ(model.Bytes(), "SefraFI_");
    EXPECT_TRUE(model.CanaryIntact());
}

TEST_F(Faults, UnsupportedFunctionsAnswerMinus30) {
    Emu("[Faults]\nUnsupported=DataMovimento, Kolvanta_FI_FlagsFiscais\n");
    Buffer date(6);
    EXPECT_EQ(Kolvanta_FI_DataMovimento(date.data()), -30);
    EXPECT_TRUE(date.Untouched());
    int flags = -1;
    EXPECT_EQ(Kolvanta_FI_FlagsFiscais(&flags), -30);
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
}

TEST_F(Faults, RulesAreReadAgainWhenTheFileChanges) {
    Emu("[Faults]\nAbrePortaSerial=-5;times=1\n");
    EXPECT_EQ(OpenPortResults(2), (std::vector<int>{-5, 1}));
    // A tester editing the file while the program runs: the counts start again.
    WriteFile("KolvEmu.ini", "[Faults]\r\nAbrePortaSerial=-6;times=1\r\n\r\n");
    EXPECT_EQ(OpenPortResults(2), (std::vector<int>{-6, 1}));
    // With the file gone no rule is left, so the port opens normally.
    std::filesystem::remove(dir_ / "KolvEmu.ini");
    EXPECT_EQ(OpenPortResults(1), (std::vector<int>{1}));
}

// A bad value costs only its own setting: the model falls back to VantelFI and the port still
// opens. One unknown key, colour, is enough to discard its whole rule.
TEST_F(Faults, UnusableValuesAreIgnoredAndNoted) {
    Emu("[Printer]\nModel=Nonexistent\nPort=LPT9\n[Faults]\nAbrePortaSerial=abc\nDelayMs=-4\n"
        "FlagsFiscais=1;colour=3\n");
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    Buffer model(8);
    Kolvanta_FI_ModeloImpressora(model.data());
    EXPECT_EQ(model.Text(), "VantelFI");
    std::string log = Log();
    for (const char* note : {"Model=Nonexistent ignored", "Port=LPT9 ignored", "AbrePortaSerial=abc ignored",
                             "DelayMs=-4 ignored", "FlagsFiscais=1;colour=3 ignored"})
        EXPECT_NE(log.find(note), std::string::npos) << note;
}

} // namespace
} // namespace printer_test
