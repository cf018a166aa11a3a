/*
 * Exercises the settings, cancellation, drawer and managerial-report commands against an emulated
 * printer. A test sets the printer up with Emu or Matrix, calls the library and then reads the
 * status, with Mfd for the newer protocol and Old for the older one. The return value alone does
 * not tell success: a refused command still returns 1 and the refusal is found in the status.
 * Simple cases are rows of a table run by CommandCases::Check, while behaviour that depends on
 * earlier commands is written out step by step.
 */
#include "PrinterFixture.h"

#include <functional>

namespace printer_test {
namespace {

using Commands = PrinterTest;

// Builds the status of a refused command: acknowledged with 6, bit 1 of st2 set and the reason in
// st3. Further bits are merged in, so Refused(27, 0, 4) is {6, 0, 5, 27} and Refused(4, 0, 128) is
// {6, 0, 129, 4}.
St Refused(int st3, int st1 = 0, int st2 = 0) {
    return St{6, st1, st2 | 1, st3};
}
const St kOk{6, 0, 0, 0};

// The call is stored as a function because it must run only after config has been loaded, not when
// the table is built.
struct Case {
    const char* what;
    std::string config;
    std::function<int()> call;
    St status;
};

class CommandCases : public PrinterTest {
protected:
    // Emu runs before each call, so a row does not depend on what the rows above it did. The
    // status is read directly after the call, as it describes the last command.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Emu(c.config);
            EXPECT_EQ(c.call(), 1);
            EXPECT_EQ(Mfd(), c.status);
        }
    }
};

std::string PrinterTime() {
    Buffer date(6), time(6);
    EXPECT_EQ(Kolvanta_FI_DataHoraImpressora(date.data(), time.data()), 1);
    return date.Text() + time.Text();
}

int Flags() {
    // -1 has every bit set, so a function that wrote nothing could not pass for a cleared flag.
    int flags = -1;
    EXPECT_EQ(Kolvanta_FI_FlagsFiscais(&flags), 1);
    return flags;
}

TEST_F(CommandCases, SpacingAndCutterSettings) {
    // The limits are tested from both sides: 30 is accepted where 256 and -1 are not, and with a
    // minimum of 8 the value 8 passes and 7 is refused with 193. A currency name of blanks counts
    // as no name.
    Check({
        {"line spacing", "", [] { return Kolvanta_FI_EspacoEntreLinhas(30); }, kOk},
        {"line spacing 256", "", [] { return Kolvanta_FI_EspacoEntreLinhas(256); }, Refused(4, 1)},
        {"line spacing -1", "", [] { return Kolvanta_FI_EspacoEntreLinhas(-1); }, Refused(4, 1)},
        {"coupon spacing at the minimum", "[Printer]\nMinCouponSpacing=8\n",
         [] { return Kolvanta_FI_LinhasEntreCupons(8); }, kOk},
        {"coupon spacing below the minimum", "[Printer]\nMinCouponSpacing=8\n",
         [] { return Kolvanta_FI_LinhasEntreCupons(7); }, Refused(193, 1)},
        {"total cut on", "", [] { return Kolvanta_FI_AtivaDesativaCorteTotalMFD(1); }, kOk},
        {"guillotine off", "", [] { return Kolvanta_FI_AtivaDesativaGuilhotinaMFD(0); }, kOk},
        {"cut flag 2", "", [] { return Kolvanta_FI_AtivaDesativaCorteTotalMFD(2); }, Refused(4, 0, 128)},
        {"no cutter", "[Printer]\nCutter=0\n", [] { return Kolvanta_FI_AtivaDesativaGuilhotinaMFD(1); },
         Refused(1, 4)},
        {"currency", "", [] { return Kolvanta_FI_ProgramaMoedaSingular("Real"); }, kOk},
        {"blank currency", "", [] { return Kolvanta_FI_ProgramaMoedaPlural("   "); }, Refused(199)},
    });
    // The older protocol: spacing exists, the cutter commands do not.
    Matrix();
    EXPECT_EQ(Kolvanta_FI_LinhasEntreCupons(300), 1);
    // The older protocol has no third status byte, so Old gives -1 in its place. A bad value shows
    // as 1 in st1 and a command the printer does not know as 4.
    EXPECT_EQ(Old(), (St{6, 1, 1, -1}));
    EXPECT_EQ(Kolvanta_FI_AtivaDesativaCorteTotalMFD(1), 1);
    EXPECT_EQ(Old(), (St{6, 4, 1, -1}));
}

TEST_F(Commands, SettingsShowOnThePaperRoll) {
    ASSERT_EQ(Kolvanta_FI_LinhasEntreCupons(2), 1);
    ASSERT_EQ(Kolvanta_FI_AtivaDesativaCorteTotalMFD(0), 1);
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    std::string roll = Roll();
    // The last 54 characters are the two line ends asked for with LinhasEntreCupons(2), the 48
    // columns of the cut line and its own line end: 4 + 48 + 2.
    EXPECT_EQ(roll.substr(roll.size() - 54), "\r\n\r\n~~~~~~~~~~~~~~~~ CORTE PARCIAL ~~~~~~~~~~~~~~~~~\r\n");
    ASSERT_EQ(Kolvanta_FI_AtivaDesativaGuilhotinaMFD(0), 1);
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    roll = Roll();
    // First and last match being the same means a single cut, and the check above has shown that
    // there is one.
    EXPECT_EQ(roll.find("CORTE"), roll.rfind("CORTE")); // the second reading is not cut
    // An explicit cut always cuts.
    ASSERT_EQ(Kolvanta_FI_AcionaGuilhotinaMFD(0), 1);
    // roll still holds the text from before the explicit cut, with one match, so a later last
    // match in the new text is the added cut. It is partial because the total cut was switched off
    // above; with the default setting the same call prints CORTE TOTAL.
    EXPECT_NE(Roll().rfind("CORTE PARCIAL"), roll.find("CORTE PARCIAL"));
}

TEST_F(Commands, DaylightSavingMovesTheClockOnlyRightAfterAReduction) {
    // A fresh printer: no movement since the last Z.
    ASSERT_EQ(Kolvanta_FI_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(Mfd(), kOk);
    EXPECT_EQ(PrinterTime(), "100326110000");
    EXPECT_EQ(Flags() & 4, 4);
    ASSERT_EQ(Kolvanta_FI_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(PrinterTime(), "100326100000");
    EXPECT_EQ(Flags() & 4, 0);

    // A document opens the day: no change until the next Z.
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    ASSERT_EQ(Kolvanta_FI_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(Mfd(), Refused(156));
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    ASSERT_EQ(Kolvanta_FI_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(Mfd(), kOk);
    EXPECT_EQ(PrinterTime(), "100326110000");

    // Leaving goes back one hour: refused while that would date documents before the last one.
    Emu("[Printer]\nDaylightSaving=1\n");
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    // The Z is dated 10:00. At 10:30, going back would give 9:30, earlier than the Z, so it is
    // refused with 112 and the flag stays set. At 11:00 the result is exactly 10:00, and equal is
    // allowed.
    KolvEmu_SetClock("2026-03-10 10:30:00");
    ASSERT_EQ(Kolvanta_FI_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(Mfd(), Refused(112));
    EXPECT_EQ(Flags() & 4, 4);
    KolvEmu_SetClock("2026-03-10 11:00:00");
    ASSERT_EQ(Kolvanta_FI_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(Mfd(), kOk);
    EXPECT_EQ(PrinterTime(), "100326100000");
}

TEST_F(Commands, DaylightSavingOnTheOlderProtocol) {
    // A movement date equal to the printer's own date means that the day is already open, which
    // forbids the change. The refusal carries no reason on this protocol.
    Matrix("SefraFI", "[Counters]\nMovementDate=100326\n");
    ASSERT_EQ(Kolvanta_FI_ProgramaHorarioVerao(), 1);
    EXPECT_EQ(Old(), (St{6, 0, 1, -1}));
}

TEST_F(CommandCases, Cancellations) {
    // Coupons and receipts follow the same three situations: nothing there, one open, or a
    // finished one still marked as cancellable. Only the reason differs when there is nothing, 27
    // for a coupon and 30 for a receipt.
    Check({
        {"nothing to cancel", "", [] { return Kolvanta_FI_CancelaCupom(); }, Refused(27, 0, 4)},
        {"open coupon", "[Conditions]\nCouponOpen=1\n", [] { return Kolvanta_FI_CancelaCupom(); }, kOk},
        {"last coupon", "[Counters]\nCancellableCoupon=1\n", [] { return Kolvanta_FI_CancelaCupom(); }, kOk},
        {"no receipt", "", [] { return Kolvanta_FI_CancelaRecebimentoNaoFiscalMFD("", "", ""); },
         Refused(30, 0, 4)},
        {"open receipt", "[Conditions]\nNonFiscalOpen=1\n",
         [] { return Kolvanta_FI_CancelaRecebimentoNaoFiscalMFD("", "", ""); }, kOk},
        {"last receipt", "[Counters]\nCancellableReceipt=1\n",
         [] { return Kolvanta_FI_CancelaRecebimentoNaoFiscalMFD("", "", ""); }, kOk},
    });
}

TEST_F(Commands, CancellingTheLastCouponPrintsADocumentOnce) {
    Emu("[Counters]\nCOO=000500\nCancellableCoupon=1\n");
    ASSERT_EQ(Kolvanta_FI_CancelaCupom(), 1);
    // The cancellation is a document with a number of its own, 501, and names the coupon it
    // cancels, 500. It also uses up the right to cancel, so the second call is refused.
    EXPECT_EQ(StateValue("COO"), "501");
    EXPECT_NE(Roll().find("COO DO CUPOM CANCELADO: 000500"), std::string::npos);
    ASSERT_EQ(Kolvanta_FI_CancelaCupom(), 1);
    EXPECT_EQ(Mfd(), Refused(27, 0, 4));

    Emu("[Conditions]\nCouponOpen=1\n");
    ASSERT_EQ(Flags() & 1, 1);
    ASSERT_EQ(Kolvanta_FI_CancelaCupom(), 1);
    EXPECT_EQ(Flags() & 1, 0);
    EXPECT_EQ(Mfd(), kOk); // the coupon bit is gone with the coupon
    // Matrix starts a printer with nothing to cancel. The 5 in st2 is the refusal bit 1 plus the 4
    // seen with the newer protocol.
    Matrix();
    ASSERT_EQ(Kolvanta_FI_CancelaCupom(), 1);
    EXPECT_EQ(Old(), (St{6, 0, 5, -1}));
}

TEST_F(Commands, DrawerOpensAndMayCloseByItself) {
    int value = -1;
    ASSERT_EQ(Kolvanta_FI_AcionaGaveta(), 1);
    EXPECT_EQ(Mfd(), kOk);
    Kolvanta_FI_VerificaEstadoGaveta(&value);
    // 0 stands for an open drawer and 1 for a closed one. The open state is kept over a restart.
    EXPECT_EQ(value, 0);
    Restart();
    Kolvanta_FI_VerificaEstadoGaveta(&value);
    EXPECT_EQ(value, 0);

    Emu("[Printer]\nDrawerAutoClose=5\n");
    ASSERT_EQ(Kolvanta_FI_AcionaGaveta(), 1);
    // The drawer was opened at 10:00:00, so after 4 seconds it is still open and after exactly 5
    // it is closed: the limit itself counts as elapsed.
    KolvEmu_SetClock("2026-03-10 10:00:04");
    Kolvanta_FI_VerificaEstadoGaveta(&value);
    EXPECT_EQ(value, 0);
    KolvEmu_SetClock("2026-03-10 10:00:05");
    Kolvanta_FI_VerificaEstadoGaveta(&value);
    EXPECT_EQ(value, 1);

    Emu("[Printer]\nDrawer=NONE\n");
    EXPECT_EQ(Kolvanta_FI_AcionaGaveta(), 1);
    Kolvanta_FI_VerificaEstadoGaveta(&value);
    // Without a drawer the command still returns 1 and the sensor reads 0. The value was 1 before,
    // so this 0 was newly written.
    EXPECT_EQ(value, 0);
}

TEST_F(Commands, ManagerialReportAsTheCutterTestUsesIt) {
    // Exactly 48 characters long, the width of the paper. Five copies joined without a separator
    // therefore wrap at the sentence ends; any change in length would shift the breaks and the
    // text expected below.
    const std::string sentence = "Teste de guilhotina Ferrinax,Docmento sem valor!";
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += sentence;
    ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("1"), 1);
    EXPECT_EQ(Mfd(), kOk);
    // The number is taken when the report opens, not when it closes.
    EXPECT_EQ(StateValue("COO"), "124");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Kolvanta_FI_UsaRelatorioGerencialMFD(text.c_str()), 1);
        EXPECT_EQ(Kolvanta_FI_AcionaGuilhotinaMFD(0), 1);
    }
    ASSERT_EQ(Kolvanta_FI_FechaRelatorioGerencial(), 1);
    EXPECT_EQ(Mfd(), kOk);

    // Wrapped at 48 columns: each sentence on a line of its own.
    std::string roll = Roll();
    std::string lines = "\r\n" + sentence + "\r\n" + sentence + "\r\n" + sentence + "\r\n" + sentence +
                        "\r\n" + sentence + "\r\n~~~~~~~~~~~~~~~~~ CORTE TOTAL ~~~~~~~~~~~~~~~~~~\r\n";
    size_t first = roll.find(lines);
    ASSERT_NE(first, std::string::npos) << roll;
    // Searching from first + 1 and not from the end of the first match matters: the line end that
    // closes the first block is also the one that begins the second.
    EXPECT_NE(roll.find(lines, first + 1), std::string::npos);
    EXPECT_NE(roll.find("01 RELATORIO GERAL"), std::string::npos);
    EXPECT_NE(roll.find("FIM DO RELAT\xD3RIO GERENCIAL"), std::string::npos);
    // The report is the journal's last document.
    Buffer when(12);
    Kolvanta_FI_DataHoraUltimoDocumentoMFD(when.data());
    EXPECT_EQ(when.Text(), "100326100000");
}

TEST_F(CommandCases, ManagerialReportRefusals) {
    // The rows separate a valid report number that is not programmed (41) from a number outside
    // the range (105). A movement date of 090326 is the day before the printer's date, which makes
    // a reduction pending and blocks a new report with 66.
    Check({
        {"not programmed", "", [] { return Kolvanta_FI_AbreRelatorioGerencialMFD("05"); }, Refused(41)},
        {"not a report number", "", [] { return Kolvanta_FI_AbreRelatorioGerencialMFD("31"); },
         Refused(105, 1)},
        {"coupon open", "[Conditions]\nCouponOpen=1\n",
         [] { return Kolvanta_FI_AbreRelatorioGerencialMFD("1"); }, Refused(7, 2)},
        {"already open", "[Conditions]\nManagerialOpen=1\n",
         [] { return Kolvanta_FI_AbreRelatorioGerencialMFD("1"); }, Refused(42)},
        {"reduction pending", "[Counters]\nMovementDate=090326\n",
         [] { return Kolvanta_FI_AbreRelatorioGerencialMFD("1"); }, Refused(66)},
        {"text without a report", "", [] { return Kolvanta_FI_UsaRelatorioGerencialMFD("x"); }, Refused(101)},
        {"close without a report", "", [] { return Kolvanta_FI_FechaRelatorioGerencial(); }, Refused(101)},
        {"close the one left open", "[Conditions]\nManagerialOpen=1\n",
         [] { return Kolvanta_FI_FechaRelatorioGerencial(); }, kOk},
        {"cut without a cutter", "[Printer]\nCutter=0\n", [] { return Kolvanta_FI_AcionaGuilhotinaMFD(0); },
         Refused(1, 4)},
    });
}

} // namespace
} // namespace printer_test
