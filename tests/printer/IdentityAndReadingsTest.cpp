/*
 * Checks the values the printer functions write into the caller's fixed-size buffers: identity,
 * counters, dates, clock and tables. Most tests set the ini through Emu() and read one buffer with
 * Read(), which also proves that the write stayed inside it. Functions with separate date and time
 * buffers are called directly and the two halves joined for comparison. Widths and offsets are
 * part of the contract, because callers cut these texts by position.
 */
#include "PrinterFixture.h"

#include <functional>

namespace printer_test {
namespace {

using Readings = PrinterTest;

// Calls a one-buffer function and checks that nothing was written past N.
std::string Read(int (*fn)(char*), size_t n, int expectedRc = 1) {
    Buffer b(n);
    EXPECT_EQ(fn(b.data()), expectedRc);
    EXPECT_TRUE(b.CanaryIntact()) << "written past " << n;
    return b.Text();
}

// A seven-letter name such as HorskFI must read back without any filler from the eighth byte,
// while VantelFI uses all eight.
TEST_F(Readings, ModelNamesFitTheirEightBytes) {
    for (const char* model : {"VantelFI", "HorskFI", "JelvoFI", "OutroFI", "VorneFI", "SefraFI", "SefraFI2",
                              "QuimoFI", "TovikFI", "RalumFI"}) {
        SCOPED_TRACE(model);
        Emu(std::string("[Printer]\nModel=") + model + "\n");
        EXPECT_EQ(Read(Kolvanta_FI_ModeloImpressora, 8), model);
    }
}

// The older serial query gives the first 13 characters of the 20-character one. Configured values
// that are too long are cut on the right: the serial keeps 20 characters and firmware 0104009
// becomes 010400.
TEST_F(Readings, IdentityOfAJournalModel) {
    EXPECT_EQ(Read(Kolvanta_FI_VersaoDll, 9), "01.00.00");
    std::string serial = Read(Kolvanta_FI_NumeroSerieMFD, 20);
    EXPECT_EQ(serial.size(), 20u);
    EXPECT_EQ(Read(Kolvanta_FI_NumeroSerie, 20), serial.substr(0, 13));
    EXPECT_EQ(Read(Kolvanta_FI_VersaoFirmwareMFD, 6), "010300");
    EXPECT_EQ(Read(Kolvanta_FI_VersaoFirmware, 6), "010300");

    Emu("[Printer]\nSerial=AB1234567890123456789XYZ\nFirmware=0104009\n");
    EXPECT_EQ(Read(Kolvanta_FI_NumeroSerieMFD, 20), "AB123456789012345678");
    EXPECT_EQ(Read(Kolvanta_FI_VersaoFirmwareMFD, 6), "010400");
}

// Numbers are padded with zeros to the full width, so 44 reads as 0044. LastZ is one ddmmyyhhmmss
// value in the ini but is split over two six-byte buffers.
TEST_F(Readings, CountersAndDatesAsSeeded) {
    Emu("[Counters]\nReductionsLeft=44\nLastZ=090326221530\nMovementDate=100326\n"
        "LastDocument=100326093000\nMfdFreePercent=07,25\n");
    EXPECT_EQ(Read(Kolvanta_FI_ReducoesRestantesMFD, 4), "0044");
    EXPECT_EQ(Read(Kolvanta_FI_DataHoraUltimoDocumentoMFD, 12), "100326093000");
    EXPECT_EQ(Read(Kolvanta_FI_PercentualLivreMFD, 6), "07,25");
    EXPECT_EQ(Read(Kolvanta_FI_DataMovimento, 6), "100326");

    Buffer date(6), time(6);
    EXPECT_EQ(Kolvanta_FI_DataHoraReducao(date.data(), time.data()), 1);
    EXPECT_EQ(date.Bytes() + time.Bytes(), "090326221530");
    EXPECT_TRUE(date.CanaryIntact() && time.CanaryIntact());
}

// A date that does not exist yet is reported as zeros, not as blanks or an error code.
TEST_F(Readings, FreshPrinterHasNoReductionNoDocumentAndAnEmptyJournal) {
    EXPECT_EQ(Read(Kolvanta_FI_ReducoesRestantesMFD, 4), "1783");
    EXPECT_EQ(Read(Kolvanta_FI_DataHoraUltimoDocumentoMFD, 12), "000000000000");
    EXPECT_EQ(Read(Kolvanta_FI_PercentualLivreMFD, 6), "100,00");
    EXPECT_EQ(Read(Kolvanta_FI_DataMovimento, 6), "000000");
    Buffer date(6), time(6);
    Kolvanta_FI_DataHoraReducao(date.data(), time.data());
    EXPECT_EQ(date.Bytes() + time.Bytes(), "000000000000");
}

// The offset is in seconds and has to carry through day, month and year. Adding 45 to 23:59:30
// gives 00:00:15 on the 11th, -20 crosses back into 2025, and 3600 lands on 29 February in a leap
// year.
TEST_F(Readings, PrinterClockIsThePcTimePlusItsOffset) {
    struct Case {
        const char* pc;
        const char* offset;
        const char* expected;
    } cases[] = {
        {"2026-03-10 10:00:00", "0", "100326100000"},
        {"2026-03-10 23:59:30", "45", "110326000015"},
        {"2026-01-01 00:00:10", "-20", "311225235950"},
        {"2028-02-28 23:00:00", "3600", "290228000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pc);
        KolvEmu_SetClock(c.pc);
        Emu(std::string("[Printer]\nClockOffset=") + c.offset + "\n");
        Buffer date(6), time(6);
        EXPECT_EQ(Kolvanta_FI_DataHoraImpressora(date.data(), time.data()), 1);
        EXPECT_EQ(date.Bytes() + time.Bytes(), c.expected);
    }
}

// The utility cuts each table at fixed positions; these are the positions it reads.
TEST_F(Readings, TablesAtThePositionsTheUtilityReads) {
    // 30 records of 34 bytes, a 19-byte name plus 14 digits and a comma, fill 1020 bytes; 57
    // blanks complete the 1077. Unused records keep their zeros and comma.
    std::string cnf = Read(Kolvanta_FI_VerificaRecebimentoNaoFiscalMFD, 1077);
    ASSERT_EQ(cnf.size(), 1077u);
    EXPECT_EQ(cnf.substr(0, 19), "Sangria            ");
    EXPECT_EQ(cnf.substr(34, 19), "Suprimento         ");
    EXPECT_EQ(cnf.substr(19, 15), "00000000000000,");
    EXPECT_EQ(cnf.substr(34 * 29, 34), std::string(19, ' ') + "00000000000000,");
    EXPECT_EQ(cnf.substr(1020), std::string(57, ' '));

    // 30 records of 22 bytes: four digits, a 17-byte name and a comma. The last record has no
    // comma, hence 22 * 30 - 1 = 659.
    std::string reports = Read(Kolvanta_FI_VerificaRelatorioGerencialMFD, 659);
    ASSERT_EQ(reports.size(), 659u);
    EXPECT_EQ(reports.substr(0, 22), "0000RELATORIO GERAL  ,");
    EXPECT_EQ(reports.substr(22 * 29), "0000" + std::string(17, ' '));

    // 52 records of 58 bytes give 3016: a 16-byte name, 40 digits, one flag and a comma. Here the
    // last record does keep its comma. Offset 58 * 2 + 56 is the flag of the third record.
    std::string pay = Read(Kolvanta_FI_VerificaFormasPagamento, 3016);
    ASSERT_EQ(pay.size(), 3016u);
    EXPECT_EQ(pay.substr(0, 16), "Dinheiro        ");
    EXPECT_EQ(pay.substr(58, 16), "Cheque          ");
    EXPECT_EQ(pay.substr(58 * 2 + 56, 2), "1,");
    EXPECT_EQ(pay.substr(16, 40), std::string(40, '0'));
    EXPECT_EQ(pay.substr(58 * 19, 16), std::string(16, ' '));
    EXPECT_EQ(pay.back(), ',');

    EXPECT_EQ(Read(Kolvanta_FI_RetornoAliquotas, 79),
              "1800,1200,0700,2500,0500,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000");
    // Sixteen two-digit entries and 15 commas make 47 characters, one less than the buffer.
    std::string iss = Read(Kolvanta_FI_VerificaIndiceAliquotasIss, 48);
    EXPECT_EQ(iss, "05,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00");
}

// This layout puts the numbers first: 4 digits, 20 digits, a 19-byte name and a comma make 44
// bytes, and 50 of them fill 2200. The second name therefore starts at 44 + 24.
TEST_F(Readings, MatrixNonFiscalTableHasFiftyRecords) {
    Emu("[Printer]\nModel=TovikFI\nPort=COM1\n");
    LibraryIni("Default", "0");
    std::string cnf = Read(Kolvanta_FI_VerificaRecebimentoNaoFiscal, 2200);
    ASSERT_EQ(cnf.size(), 2200u);
    EXPECT_EQ(cnf.substr(0, 44), "0000" + std::string(20, '0') + "Sangria            ,");
    EXPECT_EQ(cnf.substr(24 + 44, 19), "Suprimento         ");
    EXPECT_EQ(cnf.substr(44 * 49), "0000" + std::string(20, '0') + std::string(19, ' ') + ",");
}

} // namespace
} // namespace printer_test
