// The main form: start-up, the timers, the menu, the printer panel's own commands and the exit.
#include "ConsoleFixture.h"

#include "platform/win32/win32.h"

namespace console_test {
namespace {

using platform::testing::Launches;
using platform::testing::Sounds;

// Drives the main form with clicks, held keys and virtual time, and compares what it leaves
// behind: captions, the ini text, launched programs, sounds and printer calls. Dialog answers are
// registered before the action that opens the box. Tests that need a connected printer run
// Localiza first, and ClearCalls then drops the calls of that search, so CallsSinceClear holds
// just those of the step under test. Fixtures that override Printer() give the emulator another
// model or condition.
class Principal : public ConsoleTest {};

TEST_F(Principal, ShowingTheFormWritesTheLibrarysKeysAndShowsItsVersion) {
    std::string dir = app::DiretorioAplicacao;
    EXPECT_EQ(dir, dir_.string() + "/") << "the program's folder with its separator";
    // The whole text is compared, so an extra key or another order fails. There is no Porta key
    // yet; it appears in the tests that go on to search for a printer or install the driver.
    EXPECT_EQ(Ini(), "[Sistema]\r\nPath=" + dir + "\r\nRetorno=0\r\nStatus=0\r\nControlePorta=0\r\n");
    EXPECT_EQ(form->LbVersaoDll->Caption(), "Kolvfi32 V.:01.00.00");
    EXPECT_TRUE(fs::is_directory(dir_ / "Relatorios"));
    EXPECT_NE(form->ImgBgPrincipal->Picture()->Graphic(), nullptr);
    EXPECT_EQ(form->sSkinManager1->SkinDirectory(), dir + "Arquivos");
    EXPECT_EQ(form->sSkinManager1->SkinName(), "TheFrog");
    EXPECT_NE(form->sSkinManager1->SkinInfo(), "N/A") << "the packed skin loaded";
    EXPECT_TRUE(form->sSkinManager1->Active());

    vcl::TStrings* espacos = form->CbEspacamento->Items();
    // Index i holds the number i + 1, so the last index, 254, reads "255".
    ASSERT_EQ(espacos->Count(), 255);
    EXPECT_EQ(espacos->Strings(0), "1");
    EXPECT_EQ(espacos->Strings(254), "255");
    EXPECT_EQ(Calls(), std::vector<std::string>{"VersaoDll"}) << "the version is not decoded";
}

// The stream holds every component the handlers use; the form has no border and fills 733 x 549.
TEST_F(Principal, TheFormStreamMakesEveryComponent) {
    // Walks the class's own field table, so a component added to that table is checked here
    // without touching the test. A null field means the stream did not create it.
    for (const vcl::TFieldEntry& f : app::TFPrincipal::StaticClass()->Fields)
        EXPECT_NE(f.Get(form), nullptr) << f.Name;
    EXPECT_EQ(form->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(form->ClientWidth(), 733);
    EXPECT_EQ(form->ClientHeight(), 549);
    // Computed from the current screen width, so the centring holds on a desktop of whatever size.
    EXPECT_EQ(form->Left(), (vcl::Screen->Width() - 733) / 2);
    // The four panels share one rectangle, the upper 377 of the form's 549 rows, so two open at
    // once would lie exactly over each other.
    for (vcl::TPanel* p : {form->PnConfig, form->PnRelFiscal, form->PnComandos, form->PnMFD}) {
        EXPECT_FALSE(p->Visible()) << p->Name();
        EXPECT_EQ(p->BoundsRect(), vcl::TRect(0, 0, 733, 377)) << p->Name();
    }
    EXPECT_EQ(form->EdFormaPagamento->MaxLength(), 16);
    EXPECT_EQ(form->EdCNFV->MaxLength(), 19);
    EXPECT_EQ(form->EdRelGerencial->MaxLength(), 17);
    EXPECT_EQ(form->CbIndiceRelGerencial->Items()->Count(), 29);
    EXPECT_EQ(form->CbGuilhotina->Items()->Count(), 4);
    EXPECT_EQ(Lines(form->MemoSt3->Lines()), std::vector<std::string>{"Comunicações"_ansi});
    EXPECT_FALSE(form->MediaPlayer1->Visible());
    EXPECT_TRUE(form->TimerHelp->Enabled());
    EXPECT_FALSE(form->TimerVerao->Enabled());
    EXPECT_EQ(form->sSkinManager1->ThirdParty()->Item(1), "TButton");
    EXPECT_EQ(form->ImgSair->SkinData()->SkinSection(), "BUTTON");
}

// The batch file runs once per installation: the marker it leaves stops it the next time.
TEST_F(Principal, RegistraRunsOnceAndTheSpacingListGrowsAtEveryShow) {
    // Counts over the whole launch log, which this test does not clear: a count still at 1 after
    // the second show means nothing was launched again.
    auto batches = [] {
        int n = 0;
        for (const auto& l : Launches())
            n += l.target.find("Registra.bat") != std::string::npos;
        return n;
    };
    EXPECT_EQ(batches(), 1);
    EXPECT_TRUE(fs::exists(dir_ / "Arquivos" / "dll.reg"));
    form->Hide();
    form->Show();
    RunUntilIdle();
    EXPECT_EQ(batches(), 1);
    // The first show adds 255 entries and the second appends another 255, which makes 510.
    EXPECT_EQ(form->CbEspacamento->Items()->Count(), 510);
}

TEST_F(Principal, TheMenuButtonsStartDisabledAndShowTheirPanels) {
    for (vcl::TControl* b :
         std::initializer_list<vcl::TControl*>{form->ImgConfig, form->ImgRelFiscal, form->ImgComandos,
                                               form->ImgDadosMFD, form->ImgVerificaStatus})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_TRUE(form->ImgLocalizar->Enabled());

    form->HabilitaBotoes();
    // Type and model are set by hand in place of a search. MATRICIAL decides the memo colour and
    // the journal refusal below, and the caption feeds the cheque label.
    app::TipoImpressora = "MATRICIAL";
    form->LbModelo->SetCaption("TovikFI");
    struct Case {
        vcl::TControl* button;
        vcl::TPanel* panel;
    } cases[] = {{form->ImgConfig, form->PnConfig},
                 {form->ImgRelFiscal, form->PnRelFiscal},
                 {form->ImgComandos, form->PnComandos}};
    for (const Case& c : cases) {
        platform::testing::Click(platform::testing::Target::Name(c.button->Name()));
        EXPECT_TRUE(c.panel->Visible()) << c.panel->Name();
        Advance(500);
        // The panel covers the menu until the way back is taken.
        platform::testing::Click(platform::testing::Target::Name("BtMenuPrincipal"));
        EXPECT_FALSE(c.panel->Visible());
        Advance(500);
    }
    EXPECT_NE(form->ImgBgConfig->Picture()->Graphic(), nullptr);
    // A TColor holds its bytes as blue, green, red: 0x97FFFF is blue 97 with full green and full
    // red.
    EXPECT_EQ(form->MemoRelFiscal->Color(), vcl::TColor(0x97FFFF)) << "light yellow for a matrix printer";
    EXPECT_EQ(form->LbModeloCheque->Caption(), "MODELO : TovikFI");
    EXPECT_FALSE(form->BtImprimeCheque->Enabled()) << "no cheque command known for the model";
    EXPECT_TRUE(form->RbModeloSefra->Enabled());
    EXPECT_EQ(form->CbTesteGuilhotina->Items()->Count(), 101);

    // A matrix printer has no journal: the panel stays closed.
    Dialogs().When("IMPRESSORAS MATRICIAIS NÃO POSSUEM MFD!"_ansi).Press("OK");
    form->ImgDadosMFDClick(form);
    EXPECT_FALSE(form->PnMFD->Visible());
    app::TipoImpressora = "TERMICA";
    form->ImgDadosMFDClick(form);
    EXPECT_TRUE(form->PnMFD->Visible());
    // Called directly because PnMFD is open and covers the menu. Both panels are now visible, and
    // the single way back below has to close them both.
    form->ImgRelFiscalClick(form);
    // The type changed to TERMICA in between, so the window colour shows that it is chosen at each
    // opening and not kept from the yellow one.
    EXPECT_EQ(form->MemoRelFiscal->Color(), vcl::clWindow);

    platform::testing::Click(platform::testing::Target::Name("BtMenuPrincipal"));
    for (vcl::TPanel* p : {form->PnConfig, form->PnRelFiscal, form->PnComandos, form->PnMFD})
        EXPECT_FALSE(p->Visible()) << p->Name();
}

// Holding Ctrl+Shift+F12 over a tick of the timer opens the panels without a printer.
TEST_F(Principal, TheHiddenChordEnablesTheMenu) {
    // Sends all the keys in one SendInput call, so no other input falls between them. They stay
    // down until a second call releases them, which lets a timer tick find them held.
    auto keys = [](std::initializer_list<WORD> vks, bool down) {
        std::vector<INPUT> in;
        for (WORD vk : vks) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = vk;
            i.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
            in.push_back(i);
        }
        SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
        RunUntilIdle();
    };
    keys({VK_CONTROL, VK_F12}, true);
    // The full chord below is noticed within 100 ms, so 300 ms gives the timer ample time to see
    // two keys and ignore them.
    Advance(300);
    keys({VK_CONTROL, VK_F12}, false);
    EXPECT_FALSE(form->ImgConfig->Enabled()) << "two keys are not the chord";

    // Registered before the keys go down, because the box opens from the timer while the clock
    // advances.
    auto& box = Dialogs().When("ACESSO LIBERADO, NÃO UTILIZE OS COMANDOS !!!"_ansi).Press("OK");
    keys({VK_CONTROL, VK_SHIFT, VK_F12}, true);
    Advance(100);
    keys({VK_CONTROL, VK_SHIFT, VK_F12}, false);
    EXPECT_NE(box.SeenText().find("ECF DESCONECTADO"), std::string::npos);
    EXPECT_TRUE(form->ImgConfig->Enabled());
    EXPECT_TRUE(form->ImgVerificaStatus->Enabled());
    EXPECT_EQ(app::TipoImpressora, "TERMICA");
    EXPECT_FALSE(form->TimerBotoes->Enabled()) << "once per run";
}

// F1 opens the help maximised, unless a window of the help is open already.
TEST_F(Principal, TheHelpKeyOpensTheHelpOnce) {
    auto helps = [] {
        std::vector<platform::shell::LaunchRecord> help;
        for (const auto& l : Launches())
            if (l.target.find("Ferrinax.chm") != std::string::npos)
                help.push_back(l);
        return help;
    };
    auto f1 = [](bool down) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = VK_F1;
        i.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &i, sizeof(INPUT));
        RunUntilIdle();
    };
    // An invisible window with the help's title is enough to count as open help.
    HWND aberta =
        CreateWindowExA(0, "STATIC", "Ferrinax", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    f1(true);
    Advance(300);
    EXPECT_TRUE(helps().empty()) << "the help is open already";
    // F1 is still down here. With the window gone, a later tick finds the key held and opens the
    // help, with no new key press.
    DestroyWindow(aberta);
    Advance(100);
    f1(false);
    ASSERT_EQ(helps().size(), 1u);
    EXPECT_EQ(helps()[0].target, app::DiretorioAplicacao + "Ferrinax.chm");
    EXPECT_EQ(helps()[0].show, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(form->TimerHelp->Enabled()) << "back on after its pause";
}

// The counter goes up by one a second: 3599 ticks show 00:59:59, and tick 3600 shows 01:00:00 and
// sends the command. The timer is then off and the counter back at 0, ready for another full hour.
TEST_F(Principal, TheDaylightSavingCountdownFiresAfterOneHour) {
    Localiza();
    form->TimerVerao->SetEnabled(true);
    ClearCalls();
    Advance(3599 * 1000);
    EXPECT_EQ(form->LbTimerRegressivo->Caption(), "00:59:59");
    EXPECT_TRUE(CallsSinceClear().empty()) << "nothing is sent before the hour";
    Advance(1000);
    EXPECT_EQ(form->LbTimerRegressivo->Caption(), "01:00:00");
    EXPECT_FALSE(form->TimerVerao->Enabled());
    EXPECT_EQ(app::ContadorVerao, 0);
    std::vector<std::string> calls = CallsSinceClear();
    // Each of the two commands is followed by its own status query, and the flags are read before
    // the daylight saving command goes out.
    EXPECT_EQ(calls, (std::vector<std::string>{"FlagsFiscais", "RetornoImpressoraMFD", "ProgramaHorarioVerao",
                                               "RetornoImpressoraMFD"}));
    // Hours do not wrap at 24: 3600 * 25 + 61 seconds are 25 hours, 1 minute and 1 second.
    EXPECT_EQ(app::SegundosParaHora(3600 * 25 + 61), "25:01:01");
}

TEST_F(Principal, TheExitLeavesTheSerialSearchInTheIni) {
    Localiza();
    // Without this the later check for Porta=Default would not prove that the exit replaced the
    // port found by the search.
    ASSERT_NE(Ini().find("Porta=USB"), std::string::npos);
    ClearCalls();
    platform::testing::Click(platform::testing::Target::Name("ImgSair"));
    EXPECT_EQ(CallsSinceClear(), std::vector<std::string>{"FechaPortaSerial"});
    std::string ini = Ini();
    std::string dir = app::DiretorioAplicacao;
    // Searched for and not compared whole, as other text may follow, but Porta must come directly
    // after ControlePorta in the same section.
    EXPECT_NE(ini.find("[Sistema]\r\nPath=" + dir +
                       "\r\nRetorno=0\r\nStatus=0\r\nControlePorta=0\r\nPorta=Default\r\n"),
              std::string::npos)
        << ini;
    EXPECT_TRUE(FimSolicitado());
}

class MatrixPrinter : public ConsoleTest {
    std::string Printer() const override { return "[Printer]\nModel=SefraFI2\nPort=COM1\n"; }
};

// The model read again keeps the token the detection shows, so picture and labels agree.
TEST_F(MatrixPrinter, TheModelPictureReadsTheModelAgain) {
    Localiza();
    ASSERT_EQ(form->LbModelo->Caption(), "SefraFI");
    // Emptied so that the caption checked at the end can only come from the click.
    form->LbModelo->SetCaption("");
    ClearCalls();
    platform::testing::Click(platform::testing::Target::Name("IMG_ECF"));
    EXPECT_EQ(CallsSinceClear(), (std::vector<std::string>{"ModeloImpressora", "RetornoImpressora"}));
    EXPECT_EQ(form->LbModelo->Caption(), "SefraFI");
    ASSERT_FALSE(Sounds().empty());
    EXPECT_NE(Sounds().back().sound.find("SefraFI.wav"), std::string::npos);
}

TEST_F(MatrixPrinter, TheStateCheckUsesTheOlderCommands) {
    Localiza();
    ClearCalls();
    form->ImgVerificaStatusClick(form);
    // A matrix printer is asked through RetornoImpressora, which gives three numbers. The journal
    // printer's query ends in MFD and its label has a fourth, ST3.
    EXPECT_EQ(CallsSinceClear(), (std::vector<std::string>{"VerificaEstadoImpressora", "RetornoImpressora"}));
    EXPECT_EQ(form->LbStatus->Caption(), "Ack,ST1,ST2 = 6,0,0");
}

// Only the paper condition is set, so the printer model stays the emulator's default.
class PaperOut : public ConsoleTest {
    std::string Printer() const override { return "[Conditions]\nPaper=END\n"; }
};

TEST_F(PaperOut, TheStateCheckShowsTheEndOfPaper) {
    Localiza();
    form->ImgVerificaStatusClick(form);
    EXPECT_EQ(form->LedFimPapel->Color(), vcl::clRed);
    // Masked to one bit, so the state of the other lamps cannot affect the check.
    EXPECT_EQ(form->MascaraLeds() & 0x8000, 0x8000);
}

// No search runs first, so the port, the [MFD] section and the printer type checked here come from
// the command itself, before the question is answered.
TEST_F(Principal, TheUsbDriverCommandStartsTheInstaller) {
    Dialogs().When("DESEJA INSTALAR O DRIVER KOLVANTA USB?").Press("Não"_ansi);
    form->BtInstalaUSBClick(form);
    EXPECT_NE(Ini().find("Porta=USB"), std::string::npos) << "kept even when the user declines";
    EXPECT_NE(Ini().find("[MFD]\r\nImpressora=1"), std::string::npos);
    EXPECT_EQ(app::TipoImpressora, "TERMICA");
    // Taken after the declined attempt, so the one extra launch belongs to the accepted one.
    size_t before = Launches().size();

    Dialogs().When("DESEJA INSTALAR O DRIVER KOLVANTA USB?").Press("Sim");
    auto& done = Dialogs().When("INSTALADO COM SUCESSO!").Press("OK");
    form->BtInstalaUSBClick(form);
    std::vector<platform::shell::LaunchRecord> launches = Launches();
    ASSERT_EQ(launches.size(), before + 1);
    const auto& l = launches.back();
    EXPECT_EQ(l.api, "ShellExecute");
    EXPECT_EQ(l.target, app::DiretorioAplicacao + "Portlift.exe");
    EXPECT_EQ(l.parameters, "0");
    EXPECT_TRUE(done.Used());
    EXPECT_EQ(form->BtInstalaUSB->Caption(), "Instalar Driver USB");
}

} // namespace
} // namespace console_test
