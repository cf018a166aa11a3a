// The additional commands panel against the emulated printer: the simple commands, the drawer, the
// cutter test, the clock comparison and daylight-saving time at once or after the countdown.
#include "ConsoleFixture.h"

#include <ctime>

namespace console_test {
namespace {

using Calls_t = std::vector<std::string>;
using platform::testing::Click;
using platform::testing::Target;

// Exactly 48 characters. The cutter test expects five copies joined without a separator to come
// out as five roll lines, so both the length and the spelling count. They are compared character
// by character with the log and the roll.
const std::string kFrase = "Teste de guilhotina Ferrinax,Docmento sem valor!";

class Comandos : public ConsoleTest {
protected:
    // A new printer with this KolvEmu.ini, located, and the panel opened.
    void Prepara(const std::string& config) {
        // The order matters: the printer must exist before it is located, and locating makes
        // library calls of its own. The call list is therefore emptied last, so that the tests see
        // just what their own click causes.
        Emu(config);
        Localiza();
        form->ImgComandosClick(form);
        RunUntilIdle();
        ClearCalls();
        // Remembers the length of the roll at this point. Printed() cuts there, so whatever was
        // printed earlier does not count.
        roll_ = Roll().size();
    }

    std::string Roll() const { return ReadFile(dir_ / "KolvEmu.prn"); }
    // What the printer printed since the panel was opened.
    std::string Printed() const { return Roll().substr(std::min(roll_, Roll().size())); }
    // The log lines since the panel was opened.
    std::string Log() const {
        // The first call, without a buffer, returns the length of the text. The second gets room
        // for that length plus the terminating zero, which resize then drops so that comparisons
        // see the text alone.
        int n = KolvEmu_ReadLog(nullptr, 0);
        std::string log(size_t(n) + 1, '\0');
        KolvEmu_ReadLog(log.data(), n + 1);
        log.resize(size_t(n));
        return log;
    }
    // Asks the emulated printer itself rather than the form, so a test can tell what was really
    // programmed from what the labels say. The terminating zero stays in the buffer, which does no
    // harm to a search.
    bool HorarioVeraoNaImpressora() const {
        int n = KolvEmu_ReadState(nullptr, 0);
        std::string state(size_t(n) + 1, '\0');
        KolvEmu_ReadState(state.data(), n + 1);
        return state.find("DaylightSaving=1") != std::string::npos;
    }
    // The memo's text as written: the memo breaks long lines at its width.
    std::string Memo() const {
        // The pieces are joined with nothing between them, which undoes the wrapping. Two separate
        // messages would run together, so this suits tests that expect a single one.
        std::string text;
        for (const std::string& l : Lines(form->MemoSt3->Lines()))
            text += l;
        return text;
    }

    size_t roll_ = 0;
};

// Counts occurrences that do not overlap, since each search resumes after the whole match: "aa" is
// found once in "aaa". The searched text must not be empty, because the position would then stay
// put and the loop would not end.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// ---- The simple commands: one call, decoded by the command set, with and without a document to act on.

struct Simples {
    // Name of the component to click. Together with the configuration it identifies the row in a
    // failure trace, because the same button appears in several rows.
    const char* button;
    std::string config;
    Calls_t calls;
    // The exact text of the memo after the click. It is empty in the matrix rows, where the result
    // is not put into words.
    std::string memo;
    bool executed;
    const char* printed; // a line the printer printed, or nullptr for none
};

// Has to stay above the table: objects of one source file are initialised in the order of their
// definition, and the table's rows copy this string while they are built.
const std::string kMatriz = "[Printer]\nModel=SefraFI2\nPort=COM1\n";

// The document buttons appear with nothing open, where the printer refuses, and with the matching
// document opened through [Conditions], where it obeys. The matrix rows end in RetornoImpressora
// instead of RetornoImpressoraMFD, which shows that the decoder follows the model.
const Simples kSimples[] = {
    {"BtCancelaCupom",
     "",
     {"CancelaCupom", "RetornoImpressoraMFD"},
     "CANCELAMENTO JÁ EFETUADO"_ansi,
     false,
     nullptr},
    {"BtCancelaCupom",
     "[Conditions]\nCouponOpen=1\n",
     {"CancelaCupom", "RetornoImpressoraMFD"},
     "Comando OK",
     true,
     "CUPOM FISCAL CANCELADO"},
    {"BtCancelaCupom",
     kMatriz + "[Conditions]\nCouponOpen=1\n",
     {"CancelaCupom", "RetornoImpressora"},
     "",
     true,
     "CUPOM FISCAL CANCELADO"},
    {"BtCancelaCNF",
     "",
     {"CancelaRecebimentoNaoFiscalMFD", "RetornoImpressoraMFD"},
     "SEM COMPROVANTE NÃO FISCAL ABERTO"_ansi,
     false,
     nullptr},
    {"BtCancelaCNF",
     "[Conditions]\nNonFiscalOpen=1\n",
     {"CancelaRecebimentoNaoFiscalMFD", "RetornoImpressoraMFD"},
     "Comando OK",
     true,
     "COMPROVANTE NÃO FISCAL CANCELADO"_ansi},
    // A matrix printer knows no such command: the older decoder shows it on the LEDs.
    {"BtCancelaCNF", kMatriz, {"CancelaRecebimentoNaoFiscalMFD", "RetornoImpressora"}, "", false, nullptr},
    {"BtFechaGerencial",
     "",
     {"FechaRelatorioGerencial", "RetornoImpressoraMFD"},
     "SEM RELATÓRIO GERENCIAL OU COMPROVANTE DE CRÉDITO OU DÉBITO ABERTO"_ansi,
     false,
     nullptr},
    {"BtFechaGerencial",
     "[Conditions]\nManagerialOpen=1\n",
     {"FechaRelatorioGerencial", "RetornoImpressoraMFD"},
     "Comando OK",
     true,
     "FIM DO RELATÓRIO GERENCIAL"_ansi},
    {"BtAcionaGaveta", "", {"AcionaGaveta", "RetornoImpressoraMFD"}, "Comando OK", true, nullptr},
};

TEST_F(Comandos, SimpleCommandsMakeOneCallAndDecodeIt) {
    for (const Simples& s : kSimples) {
        SCOPED_TRACE(std::string(s.button) + " with " + s.config);
        Prepara(s.config);
        // A leftover line that has to be gone afterwards. The memo is compared as a whole, so a
        // handler that merely added its text would fail here, also in the rows that expect an
        // empty memo.
        form->MemoSt3->Lines()->Add("left from before");
        Click(Target::Name(s.button));
        EXPECT_EQ(CallsSinceClear(), s.calls);
        EXPECT_EQ(Memo(), s.memo);
        EXPECT_EQ(form->ComandoExecutado(), s.executed);
        // Compares two truth values: the LED must be red when the command was refused and must not
        // be red when it was executed. One line checks both directions.
        EXPECT_EQ(form->LedCmdNaoExec->Color() == vcl::clRed, !s.executed);
        if (s.printed != nullptr)
            EXPECT_NE(Printed().find(s.printed), std::string::npos) << Printed();
        else
            EXPECT_EQ(Printed(), "");
        EXPECT_FALSE(FimSolicitado());
    }
}

TEST_F(Comandos, TheReceiptIsCancelledWithThreeEmptyTexts) {
    Prepara("[Conditions]\nNonFiscalOpen=1\n");
    form->BtCancelaCNFClick(form);
    // The arguments do not appear in the call list, which holds function names, so they are looked
    // up in the printer's log.
    EXPECT_NE(Log().find("CancelaRecebimentoNaoFiscalMFD(\"\", \"\", \"\")"), std::string::npos) << Log();
}

TEST_F(Comandos, AFatalCodeEndsTheProgramAfterItsBox) {
    Prepara("[Faults]\nCancelaCupom=-6\n");
    // The answer is registered before the click because the box opens while the click is still
    // being handled.
    auto& box = Dialogs().When("O programa será finalizado!!!"_ansi).Press("OK");
    Click(Target::Name("BtCancelaCupom"));
    EXPECT_NE(box.SeenText().find("Impressora Desligada"), std::string::npos);
    // One call and no more: after a fatal code the status is not requested, unlike the refusals in
    // the table above, which are followed by RetornoImpressoraMFD.
    EXPECT_EQ(CallsSinceClear(), Calls_t{"CancelaCupom"});
    EXPECT_TRUE(FimSolicitado());
}

// ---- The drawer.

struct Gaveta {
    std::string config;
    std::string message;
};

TEST_F(Comandos, TheDrawerStateIsShownBeforeTheDecoding) {
    const Gaveta cases[] = {
        {"[Printer]\nDrawer=1\n", "A GAVETA ESTA >> FECHADA << COM BASE NO PADRÃO KOLVANTA - VALOR = 1"_ansi},
        {"[Printer]\nDrawer=0\n", "A GAVETA ESTA >> ABERTA << COM BASE NO PADRÃO KOLVANTA - VALOR = 0"_ansi},
        // No drawer reads as 0.
        {"[Printer]\nDrawer=NONE\n",
         "A GAVETA ESTA >> ABERTA << COM BASE NO PADRÃO KOLVANTA - VALOR = 0"_ansi},
    };
    for (const Gaveta& g : cases) {
        SCOPED_TRACE(g.config);
        Prepara(g.config);
        Calls_t atBox;
        // Takes a copy of the call list while the box is open. At that moment it must hold the
        // drawer reading alone. The status call appears after OK, which proves the order named by
        // the test.
        auto& box = Dialogs().When("A GAVETA ESTA").Do([&](HWND) { atBox = CallsSinceClear(); }).Press("OK");
        Click(Target::Name("BtEstadoGaveta"));
        EXPECT_NE(box.SeenText().find(g.message), std::string::npos) << box.SeenText();
        EXPECT_EQ(atBox, Calls_t{"VerificaEstadoGaveta"});
        EXPECT_EQ(CallsSinceClear(), (Calls_t{"VerificaEstadoGaveta", "RetornoImpressoraMFD"}));
        EXPECT_EQ(Memo(), "Comando OK");
    }
}

TEST_F(Comandos, AnOpenedDrawerReadsOpen) {
    // Starts with the drawer closed, so that the open state read later can come from nothing but
    // the command just sent.
    Prepara("[Printer]\nDrawer=1\n");
    Click(Target::Name("BtAcionaGaveta"));
    auto& box = Dialogs().When("A GAVETA ESTA >> ABERTA <<").Press("OK");
    Click(Target::Name("BtEstadoGaveta"));
    EXPECT_TRUE(box.Used());
}

// A failed call shows no drawer state: only the decoding speaks.
TEST_F(Comandos, AFailedDrawerReadingShowsNoState) {
    // With -9 the program goes on to read the status and does not end. The second half uses 0,
    // which is fatal: a box, no status call and the end of the program. The order is needed, since
    // the first half checks that no end was requested.
    Prepara("[Faults]\nVerificaEstadoGaveta=-9\n");
    form->BtEstadoGavetaClick(form);
    EXPECT_EQ(CallsSinceClear(), (Calls_t{"VerificaEstadoGaveta", "RetornoImpressoraMFD"}));
    EXPECT_FALSE(FimSolicitado());

    Emu("[Faults]\nVerificaEstadoGaveta=0\n");
    ClearCalls();
    auto& fatal = Dialogs().When("Erro de Comunicação !"_ansi).Press("OK");
    Click(Target::Name("BtEstadoGaveta"));
    EXPECT_TRUE(fatal.Used());
    EXPECT_EQ(CallsSinceClear(), Calls_t{"VerificaEstadoGaveta"});
    EXPECT_TRUE(FimSolicitado());
}

// ---- The cutter test.

struct Guilhotina {
    int vezes;
    std::string config;
    // For three rounds this is four: three cuts asked for by the test and one made when the report
    // closes. Without a cutter even the closing leaves no mark.
    int cuts; // cut marks on the roll, the one closing the report included
};

TEST_F(Comandos, TheCutterTestPrintsAndCutsTheChosenNumberOfTimes) {
    const Guilhotina cases[] = {
        {0, "", 1},
        {3, "", 4},
        // Without a cutter the cuts are refused, and nobody looks: only opening and closing are decoded.
        {2, "[Printer]\nCutter=0\n", 0},
    };
    for (const Guilhotina& g : cases) {
        SCOPED_TRACE(std::to_string(g.vezes) + " with " + g.config);
        Prepara(g.config);
        // The index can serve as the number because the list starts at 0. The assertion below
        // stops the test should the items ever be arranged differently.
        form->CbTesteGuilhotina->SetItemIndex(g.vezes);
        ASSERT_EQ(form->CbTesteGuilhotina->Text(), std::to_string(g.vezes));
        Click(Target::Name("BtTesteGuilhotina"));

        Calls_t expected = {"AbreRelatorioGerencialMFD", "RetornoImpressoraMFD"};
        // No status call stands between the rounds. For three rounds the list holds 2 + 3 * 2 + 2
        // = 10 calls.
        for (int i = 0; i < g.vezes; ++i) {
            expected.push_back("UsaRelatorioGerencialMFD");
            expected.push_back("AcionaGuilhotinaMFD");
        }
        expected.push_back("FechaRelatorioGerencial");
        expected.push_back("RetornoImpressoraMFD");
        EXPECT_EQ(CallsSinceClear(), expected);

        std::string printed = Printed();
        // Each round sends one text with the phrase five times, so three rounds give 15 printed
        // lines but three calls in the log.
        EXPECT_EQ(Count(printed, kFrase + "\r\n"), size_t(5 * g.vezes)) << printed;
        EXPECT_EQ(Count(printed, "~~~ CORTE TOTAL ~~~"), size_t(g.cuts)) << printed;
        EXPECT_NE(printed.find("FIM DO RELATÓRIO GERENCIAL"_ansi), std::string::npos);
        std::string log = Log();
        EXPECT_NE(log.find("AbreRelatorioGerencialMFD(\"1\")"), std::string::npos) << log;
        EXPECT_EQ(
            Count(log, "UsaRelatorioGerencialMFD(\"" + kFrase + kFrase + kFrase + kFrase + kFrase + "\")"),
            size_t(g.vezes));
        EXPECT_EQ(Count(log, "AcionaGuilhotinaMFD(0)"), size_t(g.vezes));
        EXPECT_TRUE(form->ComandoExecutado()) << "the report was closed";
    }
}

TEST_F(Comandos, TheCutterTestAsksForTheNumberOfTimes) {
    Prepara("");
    // Guards the premise: a new form has nothing selected. The box must then come before any
    // library call, and the focus goes to the list that needs an answer.
    ASSERT_EQ(form->CbTesteGuilhotina->ItemIndex(), -1);
    auto& box = Dialogs().When("ESCOLHA A QUANTIDADE DE VEZES.").Press("OK");
    Click(Target::Name("BtTesteGuilhotina"));
    EXPECT_NE(box.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
    EXPECT_TRUE(CallsSinceClear().empty());
    EXPECT_EQ(form->ActiveControl(), form->CbTesteGuilhotina);
}

// ---- The clock comparison.

// "dd/mm/yy  hh:mm:ss" of the virtual clock moved by some seconds.
std::string Relogio(long long seconds) {
    // The virtual clock counts milliseconds, hence the division. gmtime_r keeps the text
    // independent of the time zone of the machine running the tests.
    std::time_t t = std::time_t(VirtualWallMs() / 1000 + seconds);
    std::tm b{};
    gmtime_r(&t, &b);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%y  %H:%M:%S", &b);
    return text;
}

struct Comparacao {
    std::string config;
    std::string ecf;
};

TEST_F(Comandos, TheClockComparisonShowsBothClocks) {
    // The expected texts are computed here, before the panels are opened, so the test relies on
    // the virtual clock staying within the same second. An offset of -125 puts the printer two
    // minutes and five seconds behind the PC.
    const Comparacao cases[] = {
        {"", Relogio(0)},
        {"[Printer]\nClockOffset=-125\n", Relogio(-125)},
        {"[Printer]\nDaylightSaving=1\nClockOffset=3600\n", Relogio(3600) + " V"},
    };
    for (const Comparacao& c : cases) {
        SCOPED_TRACE(c.config);
        Prepara(c.config);
        Click(Target::Name("BtComparaRelogio"));
        EXPECT_EQ(CallsSinceClear(), (Calls_t{"DataHoraImpressora", "RetornoImpressoraMFD", "FlagsFiscais",
                                              "RetornoImpressoraMFD"}));
        EXPECT_EQ(form->LbRelogioECF->Caption(), c.ecf);
        EXPECT_EQ(form->LbRelogioPC->Caption(), Relogio(0));
    }
}

// ---- Daylight-saving time.

struct Pergunta {
    bool ativo;
    const char* answer;
    std::string question;
};

TEST_F(Comandos, TheDaylightSavingQuestionNamesTheStateAndOnlyYesSends) {
    const Pergunta cases[] = {
        {false, "Sim",
         "IMPRESSORA COM HORÁRIO DE VERÃO \"INATIVO\"\rDESEJA ENTRAR NO HORÁRIO DE VERÃO?"_ansi},
        {false, "Não"_ansi,
         "IMPRESSORA COM HORÁRIO DE VERÃO \"INATIVO\"\rDESEJA ENTRAR NO HORÁRIO DE VERÃO?"_ansi},
        {true, "Sim", "IMPRESSORA COM HORÁRIO DE VERÃO \"ATIVO\"\rDESEJA SAIR DO HORÁRIO DE VERÃO?"_ansi},
        {true, "Não"_ansi,
         "IMPRESSORA COM HORÁRIO DE VERÃO \"ATIVO\"\rDESEJA SAIR DO HORÁRIO DE VERÃO?"_ansi},
    };
    for (const Pergunta& p : cases) {
        SCOPED_TRACE(std::string(p.ativo ? "ATIVO " : "INATIVO ") + p.answer);
        Prepara(p.ativo ? "[Printer]\nDaylightSaving=1\n" : "");
        // Decides which calls are expected further down. The answers are compared by value, as the
        // captions of the buttons.
        bool yes = std::string(p.answer) == "Sim";
        auto& box = Dialogs().When("HORÁRIO DE VERÃO"_ansi).Press(p.answer);
        Click(Target::Name("BtHoraVerao"));
        std::string seen = box.SeenText();
        EXPECT_NE(seen.find("HORÁRIO DE VERÃO\n"_ansi), std::string::npos) << "the caption: " << seen;
        // The two lines of the question, however the box breaks them.
        std::string first = p.question.substr(0, p.question.find('\r'));
        std::string second = p.question.substr(p.question.find('\r') + 1);
        EXPECT_NE(seen.find(first), std::string::npos) << seen;
        EXPECT_NE(seen.find(second), std::string::npos) << seen;

        Calls_t expected = {"FlagsFiscais", "RetornoImpressoraMFD"};
        if (yes) {
            expected.push_back("ProgramaHorarioVerao");
            expected.push_back("RetornoImpressoraMFD");
        }
        EXPECT_EQ(CallsSinceClear(), expected);
        // The state flips on yes and stays on no: active with yes gives inactive, inactive with
        // yes gives active, and with no both remain as they were.
        EXPECT_EQ(HorarioVeraoNaImpressora(), p.ativo != yes);
        EXPECT_FALSE(form->TimerVerao->Enabled());
        // The label shows the state read before the question. After a yes it therefore still names
        // the former state, while the printer already has the new one.
        EXPECT_EQ(form->LbStatusHorarioVerao->Caption(),
                  std::string("ESTADO: ") + (p.ativo ? "ATIVO" : "INATIVO"));
    }
}

// A press of the button reads the state first, whatever follows. These two sequences tell a press
// that merely asked from one that also sent the command.
const Calls_t kLeEstado = {"FlagsFiscais", "RetornoImpressoraMFD"};
const Calls_t kComandoVerao = {"FlagsFiscais", "RetornoImpressoraMFD", "ProgramaHorarioVerao",
                               "RetornoImpressoraMFD"};

// Leaving with the delay: nothing is sent before the countdown reads one hour; asking again meanwhile
// keeps the count.
TEST_F(Comandos, LeavingWithTheDelayWaitsOneHour) {
    Prepara("[Printer]\nDaylightSaving=1\n");
    ASSERT_TRUE(form->CbAtivaTimer->Enabled());
    form->CbAtivaTimer->SetChecked(true);
    auto& first = Dialogs().When("DESEJA SAIR DO HORÁRIO DE VERÃO?"_ansi).Press("Sim");
    Click(Target::Name("BtHoraVerao"));
    EXPECT_TRUE(first.Used());
    EXPECT_EQ(CallsSinceClear(), kLeEstado);
    EXPECT_TRUE(form->TimerVerao->Enabled());

    // Advance takes milliseconds, the counter runs in seconds. The steps are 1800, then 1799 to
    // 3599 (00:59:59), then one more to 3600, which pins the sending to the exact second.
    Advance(1800 * 1000);
    EXPECT_EQ(form->LbTimerRegressivo->Caption(), "00:30:00");
    Dialogs().When("DESEJA SAIR DO HORÁRIO DE VERÃO?"_ansi).Press("Sim");
    ClearCalls();
    form->BtHoraVeraoClick(form);
    EXPECT_EQ(CallsSinceClear(), kLeEstado);
    EXPECT_EQ(app::ContadorVerao, 1800) << "the running countdown keeps its count";

    ClearCalls();
    Advance(1799 * 1000);
    EXPECT_EQ(form->LbTimerRegressivo->Caption(), "00:59:59");
    EXPECT_TRUE(CallsSinceClear().empty());
    EXPECT_TRUE(HorarioVeraoNaImpressora());

    Advance(1000);
    EXPECT_EQ(form->LbTimerRegressivo->Caption(), "01:00:00");
    // When the hour is reached the state is read again before the command goes out, so the full
    // sequence shows up although the list was emptied during the wait.
    EXPECT_EQ(CallsSinceClear(), kComandoVerao);
    EXPECT_FALSE(form->TimerVerao->Enabled());
    EXPECT_FALSE(HorarioVeraoNaImpressora());
    EXPECT_EQ(Memo(), "Comando OK");

    ClearCalls();
    Advance(3600 * 1000);
    EXPECT_TRUE(CallsSinceClear().empty()) << "sent once";
}

// Sending at once while the countdown runs stops it: the command goes out once.
TEST_F(Comandos, SendingAtOnceStopsTheCountdown) {
    Prepara("[Printer]\nDaylightSaving=1\n");
    form->CbAtivaTimer->SetChecked(true);
    Dialogs().When("DESEJA SAIR DO HORÁRIO DE VERÃO?"_ansi).Press("Sim");
    form->BtHoraVeraoClick(form);
    // Ten minutes in, the countdown is well under way and far from its end, so the command seen
    // below can come from the button alone.
    Advance(600 * 1000);
    ASSERT_TRUE(form->TimerVerao->Enabled());

    form->CbAtivaTimer->SetChecked(false);
    Dialogs().When("DESEJA SAIR DO HORÁRIO DE VERÃO?"_ansi).Press("Sim");
    ClearCalls();
    form->BtHoraVeraoClick(form);
    EXPECT_EQ(CallsSinceClear(), kComandoVerao);
    EXPECT_FALSE(form->TimerVerao->Enabled());
    EXPECT_EQ(app::ContadorVerao, 0);
    EXPECT_EQ(form->LbTimerRegressivo->Caption(), "00:00:00");
    EXPECT_FALSE(HorarioVeraoNaImpressora());

    // Another full hour goes by, enough for a countdown left running to reach its end and send the
    // command a second time.
    ClearCalls();
    Advance(3600 * 1000);
    EXPECT_TRUE(CallsSinceClear().empty());
}

// The delay belongs to leaving: a tick left in the disabled box does not hold back an entry.
TEST_F(Comandos, EnteringIsNeverDelayed) {
    Prepara("");
    ASSERT_FALSE(form->CbAtivaTimer->Enabled());
    // Ticks the box from code, which works although it is disabled. The handler must look at the
    // direction of the change and not at the tick alone.
    form->CbAtivaTimer->SetChecked(true);
    Dialogs().When("DESEJA ENTRAR NO HORÁRIO DE VERÃO?"_ansi).Press("Sim");
    form->BtHoraVeraoClick(form);
    EXPECT_EQ(CallsSinceClear(), kComandoVerao);
    EXPECT_FALSE(form->TimerVerao->Enabled());
    EXPECT_TRUE(HorarioVeraoNaImpressora());
}

// The printer refuses to change the clock after the day's first document; the decoding says why.
TEST_F(Comandos, ARefusalIsShown) {
    Prepara("[Counters]\nMovementDate=130524\n");
    Dialogs().When("DESEJA ENTRAR NO HORÁRIO DE VERÃO?"_ansi).Press("Sim");
    form->BtHoraVeraoClick(form);
    // The box was answered with yes and the command was sent, so the refusal has to be seen in
    // three places: the text, the result flag and the printer's unchanged state.
    EXPECT_EQ(Memo(), "ACERTO DE HORÁRIO DE VERÃO SÓ IMEDIATAMENTE APÓS RZ"_ansi);
    EXPECT_FALSE(form->ComandoExecutado());
    EXPECT_FALSE(HorarioVeraoNaImpressora());
}

} // namespace
} // namespace console_test
