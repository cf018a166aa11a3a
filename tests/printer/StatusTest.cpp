/*
 * Sets up an emulated printer, sends it commands through the library and compares the status those
 * commands leave behind. Emu supplies the printer's configuration and LibraryIni the library's;
 * the command runs next, and Mfd or Old is read last because it reports on the latest command. St
 * holds the acknowledgement and three status values, and results from the older form carry -1 in
 * the third. Refused commands still return 1 here, so a refusal has to be looked for in the
 * status.
 */
#include "PrinterFixture.h"

namespace printer_test {
namespace {

using Status = PrinterTest;

// Conditions add up within a status value: low paper (64) with a clock error (32) gives ST1 = 96,
// while exhausted reductions put 64 in ST2. Two different commands are tried per row because the
// bits belong to the printer's condition, not to one command.
TEST_F(Status, ConditionsSetTheirBitsOnEveryAnswer) {
    struct Case {
        const char* config;
        int st1, st2;
    } cases[] = {
        {"", 0, 0},
        {"[Conditions]\nPaper=LOW\n", 64, 0},
        {"[Conditions]\nClockError=1\n", 32, 0},
        {"[Conditions]\nCouponOpen=1\n", 2, 0},
        {"[Conditions]\nCmosError=1\n", 0, 32},
        {"[Counters]\nReductionsLeft=0\n", 0, 64},
        {"[Conditions]\nPaper=LOW\nClockError=1\n[Counters]\nReductionsLeft=0\n", 96, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Emu(c.config);
        ASSERT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
        EXPECT_EQ(Mfd(), (St{6, c.st1, c.st2, 0}));
        Buffer model(8);
        ASSERT_EQ(Kolvanta_FI_ModeloImpressora(model.data()), 1);
        EXPECT_EQ(Mfd(), (St{6, c.st1, c.st2, 0}));
    }
}

TEST_F(Status, StateCheckReadsPaperEndAndCoverThatCommandsOnlyMeetWhenPrinting) {
    Emu("[Conditions]\nPaper=END\nCoverOpen=1\n");
    Buffer model(8);
    ASSERT_EQ(Kolvanta_FI_ModeloImpressora(model.data()), 1);
    EXPECT_EQ(Mfd(), (St{6, 0, 0, 0}));
    // Both problems arrive together: 128 for the end of paper and 16 for the open cover, 144 in
    // ST1.
    St fresh;
    ASSERT_EQ(Kolvanta_FI_VerificaEstadoImpressoraMFD(&fresh.ack, &fresh.st1, &fresh.st2, &fresh.st3), 1);
    EXPECT_EQ(fresh, (St{6, 128 | 16, 0, 0}));
    // The check is a command too: the status functions now report it.
    EXPECT_EQ(Mfd(), fresh);
    // This call takes no pointer for ST3, so the expected -1 is the value St starts with.
    St old;
    ASSERT_EQ(Kolvanta_FI_VerificaEstadoImpressora(&old.ack, &old.st1, &old.st2), 1);
    EXPECT_EQ(old, (St{6, 128 | 16, 0, -1}));
}

TEST_F(Status, RefusalSetsNotExecutedTheErrorNumberAndTheCategory) {
    // The exchange itself succeeds and returns 1. The refusal is in ST2, 128 | 1 = 129, and in
    // ST3, which holds error number 4.
    ASSERT_EQ(Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("2"), 1);
    EXPECT_EQ(Mfd(), (St{6, 0, 128 | 1, 4}));
    // The next command's answer replaces it.
    ASSERT_EQ(Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("1"), 1);
    EXPECT_EQ(Mfd(), (St{6, 0, 0, 0}));

    // The older protocol has no error number; the bits remain.
    LibraryIni("USB", "0");
    ASSERT_EQ(Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD(nullptr), 1);
    EXPECT_EQ(Mfd(), (St{6, 0, 128 | 1, 0}));
    EXPECT_EQ(Old(), (St{6, 0, 128 | 1, -1}));
}

TEST_F(Status, RefusalKeepsTheInformativeBits) {
    Emu("[Conditions]\nPaper=LOW\n");
    ASSERT_EQ(Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("x"), 1);
    // ST1 still carries the 64 of low paper while ST2 and ST3 describe the refusal.
    EXPECT_EQ(Mfd(), (St{6, 64, 128 | 1, 4}));
}

TEST_F(Status, JournalFunctionsDoNotExistOnMatrixModels) {
    Emu("[Printer]\nModel=QuimoFI\nPort=COM2\n");
    LibraryIni("COM2", "0");
    using Fn = int (*)(char*);
    struct Case {
        const char* name;
        Fn fn;
        size_t n;
    } cases[] = {
        {"NumeroSerieMFD", Kolvanta_FI_NumeroSerieMFD, 20},
        {"VersaoFirmwareMFD", Kolvanta_FI_VersaoFirmwareMFD, 6},
        {"ReducoesRestantesMFD", Kolvanta_FI_ReducoesRestantesMFD, 4},
        {"DataHoraUltimoDocumentoMFD", Kolvanta_FI_DataHoraUltimoDocumentoMFD, 12},
        {"PercentualLivreMFD", Kolvanta_FI_PercentualLivreMFD, 6},
        {"VerificaRecebimentoNaoFiscalMFD", Kolvanta_FI_VerificaRecebimentoNaoFiscalMFD, 1077},
        {"VerificaRelatorioGerencialMFD", Kolvanta_FI_VerificaRelatorioGerencialMFD, 659},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer b(c.n);
        // The return value is 1 although nothing was written to the buffer, so a caller must check
        // the status before using the text.
        EXPECT_EQ(c.fn(b.data()), 1);
        EXPECT_TRUE(b.Untouched());
        EXPECT_EQ(Old(), (St{6, 4, 1, -1}));
        EXPECT_EQ(Mfd(), (St{6, 4, 1, 0}));
    }
    // The older functions answer.
    Buffer serial(20);
    EXPECT_EQ(Kolvanta_FI_NumeroSerie(serial.data()), 1);
    EXPECT_EQ(serial.Text(), "KLQM040812345");
    EXPECT_EQ(Old(), (St{6, 0, 0, -1}));
}

// Flags are summed: the last row has daylight saving (4), a Z made today (8) and an older movement
// date (32), 44 in all. LastZ reads DDMMYYhhmmss and is compared by day, not by age: 00:30 on the
// 10th counts, 23:30 on the 9th does not.
TEST_F(Status, FiscalFlags) {
    struct Case {
        const char* config;
        int flags;
    } cases[] = {
        {"", 0},
        {"[Printer]\nDaylightSaving=1\n", 4},
        {"[Conditions]\nCouponOpen=1\n", 1},
        {"[Counters]\nLastZ=100326003000\n", 8},
        {"[Counters]\nLastZ=090326233000\n", 0},
        {"[Counters]\nMovementDate=090326\n", 32},
        {"[Counters]\nMovementDate=100326\n", 0},
        {"[Counters]\nReductionsLeft=0\n", 128},
        {"[Printer]\nDaylightSaving=1\n[Counters]\nLastZ=100326003000\nMovementDate=010326\n", 4 | 8 | 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Emu(c.config);
        int flags = -1;
        EXPECT_EQ(Kolvanta_FI_FlagsFiscais(&flags), 1);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST_F(Status, ZDoneTodayFollowsThePrinterClockNotThePc) {
    // 23:30 on the PC is already the next day on a printer one hour ahead.
    KolvEmu_SetClock("2026-03-10 23:30:00");
    // The offset of 3600 seconds moves the printer to 00:30 on 11 March. The Z of 11 March is
    // therefore today's (8) and the movement date of the 10th is behind (32), 40 together.
    Emu("[Printer]\nClockOffset=3600\n[Counters]\nLastZ=110326000500\nMovementDate=100326\n");
    int flags = -1;
    ASSERT_EQ(Kolvanta_FI_FlagsFiscais(&flags), 1);
    EXPECT_EQ(flags, 8 | 32);
}

TEST_F(Status, DrawerState) {
    struct Case {
        const char* config;
        int value;
    } cases[] = {
        {"", 1}, {"[Printer]\nDrawer=1\n", 1}, {"[Printer]\nDrawer=0\n", 0}, {"[Printer]\nDrawer=NONE\n", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Emu(c.config);
        int value = -1;
        EXPECT_EQ(Kolvanta_FI_VerificaEstadoGaveta(&value), 1);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(Status, StatusCheckOptionTurnsAnyBitIntoMinus27) {
    Emu("[Conditions]\nPaper=LOW\n");
    LibraryIni("USB", "1");
    Buffer model(8);
    EXPECT_EQ(Kolvanta_FI_ModeloImpressora(model.data()), 1);
    LibraryIni("USB", "1", "");
    std::string ini = ReadFile(dir_ / "KOLVFI32.ini");
    // The text must be present: if find missed, replace would throw std::out_of_range.
    ini.replace(ini.find("Status=0"), 8, "Status=1");
    WriteFile("KOLVFI32.ini", ini);
    EXPECT_EQ(Kolvanta_FI_ModeloImpressora(model.data()), -27);
    EXPECT_EQ(Mfd(), (St{6, 64, 0, 0}));
    Emu("");
    EXPECT_EQ(Kolvanta_FI_ModeloImpressora(model.data()), 1);
}

} // namespace
} // namespace printer_test
