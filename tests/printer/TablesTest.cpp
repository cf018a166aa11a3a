/*
 * Programs the printer's tables of tax rates, payment methods, non-fiscal totalizers and
 * managerial reports, then checks the status and reads the tables back to see where entries
 * landed. TablesCases::Check runs a list of cases on a journal printer and again on a matrix
 * printer; tests whose command or limits differ between the two loop by themselves. The library
 * calls return 1 even when the printer refuses, so the outcome is taken from Mfd or Old straight
 * after the call. Offsets in the read-back tests are fixed positions in the returned text, so a
 * moved field fails them.
 */
#include "PrinterFixture.h"

#include <functional>

namespace printer_test {
namespace {

using Tables = PrinterTest;

// A refusal as the journal protocol reports it; the matrix protocol reports the same bits without ST3.
St Refused(int st3, int st1 = 0, int st2 = 0) {
    // The 1 for "not executed" is added to whatever ST2 bits are given: Refused(4, 0, 128) is {6,
    // 0, 129, 4} and Refused(195, 1) is {6, 1, 1, 195}.
    return St{6, st1, st2 | 1, st3};
}
const St kOk{6, 0, 0, 0};

// Reads a whole table into a buffer of n characters and returns its text. The size must be the
// function's full output length, since the canary check fails if anything is written past it.
std::string Read(int (*fn)(char*), size_t n) {
    Buffer b(n);
    EXPECT_EQ(fn(b.data()), 1);
    EXPECT_TRUE(b.CanaryIntact());
    return b.Text();
}

struct Case {
    const char* what;
    std::string config; // KolvEmu.ini of a journal printer (the matrix one adds its model and port)
    // Held as a function so that the command is sent after the printer has been configured, and
    // can be sent again to a second printer.
    std::function<int()> call;
    St status;
};

class TablesCases : public PrinterTest {
protected:
    // Each case on a journal printer, then on a matrix printer with the same answer less ST3.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Emu(c.config);
            LibraryIni("USB", "1");
            EXPECT_EQ(c.call(), 1);
            EXPECT_EQ(Mfd(), c.status);
            SCOPED_TRACE("matrix");
            Matrix("SefraFI", c.config);
            EXPECT_EQ(c.call(), 1);
            // Error numbers are lost on this protocol: Refused(209) on the journal printer is
            // expected here as {6, 0, 1, 0}.
            EXPECT_EQ(Mfd(), (St{c.status.ack, c.status.st1, c.status.st2, 0}));
        }
    }
};

TEST_F(TablesCases, TaxRatesOnBothProtocols) {
    Check({
        {"ICMS rate", "", [] { return Kolvanta_FI_ProgramaAliquota("1250", 0); }, kOk},
        {"ISS rate", "", [] { return Kolvanta_FI_ProgramaAliquota("0300", 1); }, kOk},
        {"zero", "", [] { return Kolvanta_FI_ProgramaAliquota("0000", 0); }, Refused(195, 1)},
        {"not digits", "", [] { return Kolvanta_FI_ProgramaAliquota("12,5", 0); }, Refused(4, 0, 128)},
        {"kind neither", "", [] { return Kolvanta_FI_ProgramaAliquota("1250", 2); }, Refused(4, 0, 128)},
        {"ISS without municipal registration", "\n[Printer]\nMunicipalRegistration=0\n",
         [] { return Kolvanta_FI_ProgramaAliquota("0300", 1); }, Refused(209)},
    });
}

// The table has 16 places, read as 16 x 4 digits and 15 separators, 79 characters. Offsets 25, 30
// and 35 are slots 6, 7 and 8, and an unused slot reads 0000.
TEST_F(Tables, TaxRatesFillTheFreeSlotsAndTheReadersShowThem) {
    ASSERT_EQ(Kolvanta_FI_ProgramaAliquota("1250", 0), 1);
    ASSERT_EQ(Kolvanta_FI_ProgramaAliquota("0300", 1), 1);
    // Five seeded rates; the new ones take slots 6 and 7. The utility cuts 4 digits at 1 + 5 x (N - 1).
    std::string rates = Read(Kolvanta_FI_RetornoAliquotas, 79);
    EXPECT_EQ(rates.substr(25, 4), "1250");
    EXPECT_EQ(rates.substr(30, 4), "0300");
    EXPECT_EQ(rates.substr(35, 4), "0000");
    // Lists slot numbers, not rates: 05 is among the seeded ones and 07 was programmed above with
    // kind 1. Unused places read 00.
    EXPECT_EQ(Read(Kolvanta_FI_VerificaIndiceAliquotasIss, 48),
              "05,07,00,00,00,00,00,00,00,00,00,00,00,00,00,00");

    // Five seeded, two programmed and these nine make 16, so the next one is refused with 8 | 1 =
    // 9 in ST2. Equal rates are not refused; each takes a slot.
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(Kolvanta_FI_ProgramaAliquota("0100", 0), 1);
    EXPECT_EQ(Mfd(), kOk);
    EXPECT_EQ(Kolvanta_FI_ProgramaAliquota("0200", 0), 1);
    EXPECT_EQ(Mfd(), Refused(5, 0, 8));

    // The older protocol: the utility also checks the exhausted-rates bit.
    Matrix();
    // This printer starts with the five seeded rates, so eleven more fill its 16 slots and the
    // twelfth is refused.
    for (int i = 0; i < 11; ++i)
        ASSERT_EQ(Kolvanta_FI_ProgramaAliquota("0100", 0), 1);
    EXPECT_EQ(Kolvanta_FI_ProgramaAliquota("0200", 0), 1);
    EXPECT_EQ(Old(), (St{6, 0, 9, -1}));
}

// A real refusal for full slots gives 9, as the test above shows. The 8 without the 1 comes from
// the [Faults] entry, whose st1 and st2 values are what Old() reports.
TEST_F(Tables, ExhaustedRatesWithoutNotExecutedIsAFaultRule) {
    Matrix("SefraFI", "[Faults]\nProgramaAliquota=1;st1=0;st2=8\n");
    EXPECT_EQ(Kolvanta_FI_ProgramaAliquota("0200", 0), 1);
    EXPECT_EQ(Old(), (St{6, 0, 8, -1}));
}

TEST_F(TablesCases, PaymentMethods) {
    auto program = [](const char* d, const char* link) {
        // The pointers are captured, not the text. They stay valid until the delayed call because
        // the arguments are string literals.
        return [d, link] { return Kolvanta_FI_ProgramaFormaPagamentoMFD(d, link); };
    };
    // On this model a sixteenth character is accepted when it is a blank and refused when it is a
    // letter.
    const std::string jelvo = "[Printer]\nModel=JelvoFI\n";
    for (const Case& c : std::vector<Case>{
             {"padded to 16", "", program("Vale            ", "1"), kOk},
             {"sixteen letters", "", program("ABCDEFGHIJKLMNOP", "0"), kOk},
             {"seventeen", "", program("ABCDEFGHIJKLMNOPQ", "0"), Refused(4, 1)},
             {"fifteen on a 15-character model", jelvo, program("ABCDEFGHIJKLMNO ", "0"), kOk},
             {"sixteen on a 15-character model", jelvo, program("ABCDEFGHIJKLMNOP", "0"), Refused(4, 1)},
             {"duplicate whatever the case", "", program("DINHEIRO        ", "0"), Refused(155)},
             {"no letters", "", program("1234            ", "0"), Refused(117)},
             {"blank", "", program("                ", "0"), Refused(117)},
             {"link not 0 or 1", "", program("Vale", "2"), Refused(4, 0, 128)},
         }) {
        SCOPED_TRACE(c.what);
        Emu(c.config);
        EXPECT_EQ(c.call(), 1);
        EXPECT_EQ(Mfd(), c.status);
    }
    // Journal-only: a matrix printer has no such command.
    Matrix();
    EXPECT_EQ(Kolvanta_FI_ProgramaFormaPagamentoMFD("Vale", "1"), 1);
    EXPECT_EQ(Old(), (St{6, 4, 1, -1}));
}

// Three methods are seeded, so Vale becomes the fourth, at 58 x 3 = 174. Its link flag is at
// offset 56 of the record, followed by the comma that ends it. Numbers 5 to 20 then fill the
// table, and one more is refused with error 19.
TEST_F(Tables, PaymentMethodsFillTwentySlotsAndTheReaderShowsThem) {
    ASSERT_EQ(Kolvanta_FI_ProgramaFormaPagamentoMFD("Vale            ", "1"), 1);
    // 20 records read by the utility at 1 + 58 x (N - 1), 16 characters.
    std::string table = Read(Kolvanta_FI_VerificaFormasPagamento, 3016);
    EXPECT_EQ(table.substr(0, 16), "Dinheiro        ");
    EXPECT_EQ(table.substr(58 * 3, 16), "Vale            ");
    EXPECT_EQ(table.substr(58 * 3 + 56, 2), "1,");
    for (int i = 5; i <= 20; ++i)
        ASSERT_EQ(Kolvanta_FI_ProgramaFormaPagamentoMFD(("Forma " + std::to_string(i)).c_str(), "0"), 1) << i;
    EXPECT_EQ(Mfd(), kOk);
    EXPECT_EQ(Kolvanta_FI_ProgramaFormaPagamentoMFD("Outra", "0"), 1);
    EXPECT_EQ(Mfd(), Refused(19));
}

// The shared cases use indexes that behave alike on both protocols: 5 is valid and 0 and 51 are
// outside either range. Indexes 29 and 50, where the ranges differ, are tried separately below.
TEST_F(TablesCases, NonFiscalTotalizers) {
    auto name = [](int i, const char* n) {
        return [i, n] { return Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(i, n); };
    };
    Check({
        {"free slot", "", name(5, "Taxa de entrega"), kOk},
        {"index 0", "", name(0, "Taxa"), Refused(102, 1)},
        {"index 51", "", name(51, "Taxa"), Refused(102, 1)},
        {"already named", "", name(1, "Taxa"), Refused(6)},
        {"blank", "", name(6, "   "), Refused(111)},
    });
    // 1..28 on journal models, 1..50 on matrix models.
    Emu("");
    LibraryIni("USB", "1");
    EXPECT_EQ(Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(29, "Taxa"), 1);
    EXPECT_EQ(Mfd(), Refused(102, 1));
    Matrix();
    EXPECT_EQ(Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(50, "Taxa"), 1);
    EXPECT_EQ(Old(), (St{6, 0, 0, -1}));
}

// Slot 5 of the journal table starts at 34 x 4 = 136. Slot 50 of the matrix table has its name at
// 24 + 44 x 49 = 2180, and its 19 characters end at 2199, just inside the 2200 read.
TEST_F(Tables, TotalizerNamesAppearWhereTheUtilityCutsThem) {
    ASSERT_EQ(Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(5, "Taxa de entrega"), 1);
    std::string mfd = Read(Kolvanta_FI_VerificaRecebimentoNaoFiscalMFD, 1077);
    EXPECT_EQ(mfd.substr(34 * 4, 19), "Taxa de entrega    ");
    Matrix();
    ASSERT_EQ(Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(50, "Ultimo"), 1);
    std::string old = Read(Kolvanta_FI_VerificaRecebimentoNaoFiscal, 2200);
    EXPECT_EQ(old.substr(24 + 44 * 49, 19), "Ultimo             ");
}

TEST_F(Tables, ManagerialReports) {
    auto name = [](const char* i, const char* n) {
        return [i, n] { return Kolvanta_FI_NomeiaRelatorioGerencialMFD(i, n); };
    };
    const std::string jelvo = "[Printer]\nModel=JelvoFI\n";
    for (const Case& c : std::vector<Case>{
             {"free slot", "", name("02", "Fechamento caixa "), kOk},
             {"slot 30", "", name("30", "Ultimo"), kOk},
             {"slot 01 is the general report", "", name("01", "Outro"), Refused(105, 1)},
             {"slot 31", "", name("31", "Outro"), Refused(105, 1)},
             {"not a number", "", name("A2", "Outro"), Refused(105, 1)},
             {"blank", "", name("03", "                 "), Refused(111)},
             {"seventeen on a 15-character model", jelvo, name("03", "ABCDEFGHIJKLMNOPQ"), Refused(4, 1)},
         }) {
        SCOPED_TRACE(c.what);
        Emu(c.config);
        EXPECT_EQ(c.call(), 1);
        EXPECT_EQ(Mfd(), c.status);
    }
    Emu("");
    ASSERT_EQ(Kolvanta_FI_NomeiaRelatorioGerencialMFD("02", "Fechamento caixa "), 1);
    // A named slot cannot be renamed: the second attempt gets error 40, and the table read below
    // still has the first name.
    EXPECT_EQ(Kolvanta_FI_NomeiaRelatorioGerencialMFD("02", "Outro"), 1);
    EXPECT_EQ(Mfd(), Refused(40));
    // 30 records of 22, the name of 17 at 5 + 22 x (N - 1).
    std::string table = Read(Kolvanta_FI_VerificaRelatorioGerencialMFD, 659);
    // Offset 4 is position 5 counted from one. The 659 characters are 30 records of 22 less one.
    EXPECT_EQ(table.substr(4, 17), "RELATORIO GERAL  ");
    EXPECT_EQ(table.substr(4 + 22, 17), "Fechamento caixa ");
}

// After the restart the tables have to come from disk. The offsets are those of the tests above:
// rate slot 6 at 25, payment method 4 at 174 and report 02 at 26.
TEST_F(Tables, ProgrammedTablesSurviveARestart) {
    ASSERT_EQ(Kolvanta_FI_ProgramaAliquota("1250", 0), 1);
    ASSERT_EQ(Kolvanta_FI_ProgramaFormaPagamentoMFD("Vale", "1"), 1);
    ASSERT_EQ(Kolvanta_FI_NomeiaRelatorioGerencialMFD("02", "Fechamento"), 1);
    Restart();
    EXPECT_EQ(Read(Kolvanta_FI_RetornoAliquotas, 79).substr(25, 4), "1250");
    EXPECT_EQ(Read(Kolvanta_FI_VerificaFormasPagamento, 3016).substr(58 * 3, 4), "Vale");
    EXPECT_EQ(Read(Kolvanta_FI_VerificaRelatorioGerencialMFD, 659).substr(26, 10), "Fechamento");
}

} // namespace
} // namespace printer_test
