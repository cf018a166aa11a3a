// "Localizar Impressora" against each emulated model, and when it cannot finish.
#include "ConsoleFixture.h"

namespace console_test {
namespace {

using Calls_t = std::vector<std::string>;

// What the detection asks a printer of the journal's command set found on USB.
const Calls_t kTermicaUsb = {"SelecionaIniLocal",
                             "ReloadINIFile",
                             "AbrePortaSerial",
                             "RetornoImpressoraMFD",
                             "ModeloImpressora",
                             "ReloadINIFile",
                             "HabilitaDesabilitaRetornoEstendidoMFD",
                             "RetornoImpressoraMFD",
                             "NumeroSerieMFD",
                             "RetornoImpressoraMFD",
                             "VersaoFirmwareMFD",
                             "RetornoImpressoraMFD",
                             "FlagsFiscais",
                             "RetornoImpressoraMFD",
                             "ReducoesRestantesMFD",
                             "RetornoImpressoraMFD",
                             "DataHoraUltimoDocumentoMFD",
                             "RetornoImpressoraMFD",
                             "DataHoraReducao",
                             "RetornoImpressoraMFD",
                             "FlagsFiscais",
                             "RetornoImpressoraMFD",
                             "PercentualLivreMFD",
                             "RetornoImpressoraMFD",
                             "VerificaRecebimentoNaoFiscalMFD",
                             "RetornoImpressoraMFD",
                             "VerificaRelatorioGerencialMFD",
                             "RetornoImpressoraMFD",
                             "VerificaFormasPagamento",
                             "RetornoImpressoraMFD",
                             "RetornoAliquotas",
                             "RetornoImpressoraMFD",
                             "VerificaIndiceAliquotasIss",
                             "RetornoImpressoraMFD",
                             "DataMovimento",
                             "RetornoImpressoraMFD",
                             "VerificaEstadoImpressoraMFD",
                             "RetornoImpressoraMFD"};

// ... and a matrix printer of the older command set on a serial port.
const Calls_t kMatricialSerial = {"SelecionaIniLocal",
                                  "ReloadINIFile",
                                  "AbrePortaSerial",
                                  "FechaPortaSerial",
                                  "SelecionaIniLocal",
                                  "ReloadINIFile",
                                  "AbrePortaSerial",
                                  "RetornoImpressoraMFD",
                                  "ModeloImpressora",
                                  "ReloadINIFile",
                                  "NumeroSerie",
                                  "RetornoImpressora",
                                  "VersaoFirmware",
                                  "RetornoImpressora",
                                  "FlagsFiscais",
                                  "RetornoImpressora",
                                  "LeituraXSerial",
                                  "RetornoImpressora",
                                  "DataHoraReducao",
                                  "RetornoImpressora",
                                  "FlagsFiscais",
                                  "RetornoImpressora",
                                  "VerificaRecebimentoNaoFiscal",
                                  "RetornoImpressora",
                                  "VerificaFormasPagamento",
                                  "RetornoImpressora",
                                  "RetornoAliquotas",
                                  "RetornoImpressora",
                                  "VerificaIndiceAliquotasIss",
                                  "RetornoImpressora",
                                  "DataMovimento",
                                  "RetornoImpressora",
                                  "VerificaEstadoImpressora",
                                  "RetornoImpressora"};

// One row per emulated printer. The first two fields choose the printer through the emulator's
// configuration; the rest are what the form, the global type and the INI file must hold once the
// detection has finished.
struct Modelo {
    const char* model;
    const char* port;
    const char* label;
    // Also tells the test which command set to expect: "TERMICA" means Impressora=1 in the INI
    // file and a filled management report memo, anything else means 0 and an empty one.
    const char* tipo;
    const char* porta; // [Sistema] Porta as the detection left it
    // Length of the serial number's caption as shown, so blanks at its end would count too.
    int serialLength;
    int versionLength; // "01.03.00" or "01.03"
    int maxLength;     // of the three name edits: 0 keeps the form's 16, 19 and 17
    // Counted separately from the lines below, because the two differ on the thermal models: 28
    // indices are offered while the memo lists 30 entries.
    int indices;       // CNF indices offered
    // Lines of the CNF memo after Lines() has dropped the empty ones at the end.
    int cnfLines;
};

// Both command sets and all three ports occur. Model and label are separate columns because
// SefraFI2 is shown as "SefraFI", and port and porta because both COM1 and COM2 leave "Default"
// behind.
const Modelo kModelos[] = {
    {"VantelFI", "USB", "VantelFI", "TERMICA", "USB", 20, 8, 0, 28, 30},
    {"HorskFI", "COM1", "HorskFI", "TERMICA", "Default", 20, 8, 0, 28, 30},
    {"JelvoFI", "USB", "JelvoFI", "TERMICA", "USB", 20, 8, 15, 28, 30},
    {"OutroFI", "USB", "OutroFI", "TERMICA", "USB", 20, 8, 15, 28, 30},
    {"SefraFI2", "COM1", "SefraFI", "MATRICIAL", "Default", 13, 5, 15, 50, 50},
    {"TovikFI", "COM2", "TovikFI", "MATRICIAL", "Default", 13, 5, 0, 50, 50},
};

// Runs the fixture once per row, with that row's printer attached before the form exists: SetUp
// asks Printer() and resets the emulator with the answer, and only then creates the form.
class Localizar : public ConsoleTest, public ::testing::WithParamInterface<Modelo> {
    std::string Printer() const override {
        return std::string("[Printer]\nModel=") + GetParam().model + "\nPort=" + GetParam().port + "\n";
    }
};

// Localiza() marks the call log just before the click, so CallsSinceClear() holds the detection's
// calls alone and nothing from the form's creation.
TEST_P(Localizar, FindsThePrinterAndFillsThePanel) {
    const Modelo& m = GetParam();
    bool termica = std::string(m.tipo) == "TERMICA";
    Localiza();

    // The exact call order is compared for one model of each command set; the other models are
    // checked by their results only. The wrap in std::string makes this a comparison of text and
    // not of pointers.
    if (std::string(m.model) == "VantelFI") {
        EXPECT_EQ(CallsSinceClear(), kTermicaUsb);
    }
    if (std::string(m.model) == "SefraFI2") {
        EXPECT_EQ(CallsSinceClear(), kMatricialSerial);
    }
    EXPECT_EQ(app::TipoImpressora, m.tipo);
    EXPECT_EQ(form->LbModelo->Caption(), m.label);
    EXPECT_EQ(form->LbPorta->Caption(), m.porta);
    // The match spans the line break, so Impressora has to be the first key under [MFD] and the
    // file has to use CR LF line ends.
    EXPECT_NE(Ini().find(std::string("[MFD]\r\nImpressora=") + (termica ? "1" : "0")), std::string::npos);
    EXPECT_EQ(form->LbNumeroSerie->Caption().size(), size_t(m.serialLength))
        << form->LbNumeroSerie->Caption();
    // A length of 8 keeps "01.03.00" whole, and 5 cuts it to "01.03".
    EXPECT_EQ(form->LbVersao->Caption(), std::string("01.03.00").substr(0, size_t(m.versionLength)));
    EXPECT_EQ(form->LbZRestante->Caption(), "1783");
    EXPECT_TRUE(form->LbZRestante->Transparent()) << "plenty of reductions left";

    // A row with 15 expects that one limit on all three edits; a row with 0 expects each edit to
    // keep its own.
    int maxLength = m.maxLength;
    EXPECT_EQ(form->EdFormaPagamento->MaxLength(), maxLength ? maxLength : 16);
    EXPECT_EQ(form->EdCNFV->MaxLength(), maxLength ? maxLength : 19);
    EXPECT_EQ(form->EdRelGerencial->MaxLength(), maxLength ? maxLength : 17);
    EXPECT_EQ(form->CbIndiceCNFV->Items()->Count(), m.indices);

    // The size is asserted before the first entry is read, since indexing an empty list would
    // crash the test instead of failing it.
    std::vector<std::string> cnf = Lines(form->MemoCNF->Lines());
    ASSERT_EQ(cnf.size(), size_t(m.cnfLines));
    EXPECT_EQ(cnf[0].substr(0, 5), "01 - ");
    // Names keep their padding: "Dinheiro" has 8 letters and 8 blanks follow, 16 characters after
    // the "01 - ".
    std::vector<std::string> pagamentos = Lines(form->MemoFormaPagtos->Lines());
    ASSERT_EQ(pagamentos.size(), 20u);
    EXPECT_EQ(pagamentos[0], "01 - Dinheiro        ");
    // A new printer has four ICMS rates and one ISS rate.
    EXPECT_EQ(Lines(form->MemoAliquota->Lines()),
              (std::vector<std::string>{"01 - 18,00%", "02 - 12,00%", "03 - 07,00%", "04 - 25,00%",
                                        "05 - 05,00% ISS"}));
    // The matrix call sequence never asks for the management reports, so the memo must stay empty
    // there. On a thermal printer the names are padded to 17 characters.
    std::vector<std::string> gerenciais = Lines(form->MemoRelGerencial->Lines());
    if (termica) {
        ASSERT_EQ(gerenciais.size(), 30u);
        EXPECT_EQ(gerenciais[0], "01 - RELATORIO GERAL  ");
    } else {
        EXPECT_TRUE(gerenciais.empty());
    }

    // Success swaps what can be clicked: the locate button goes off and the panels' buttons come
    // on. Tests that detect again therefore call the click handler directly.
    EXPECT_FALSE(form->ImgLocalizar->Enabled());
    for (vcl::TControl* b :
         std::initializer_list<vcl::TControl*>{form->ImgConfig, form->ImgRelFiscal, form->ImgComandos,
                                               form->ImgDadosMFD, form->ImgVerificaStatus})
        EXPECT_TRUE(b->Enabled()) << b->Name();
    EXPECT_TRUE(form->IMG_ECF->Visible());
    EXPECT_NE(form->IMG_ECF->Picture()->Graphic(), nullptr) << "the model's picture";
    EXPECT_FALSE(form->GStatus->Visible());
    // The emulated printer starts without daylight saving time, and the timer's check box is off
    // in that state. ThePrintersDaylightSavingStateIsShown covers the opposite case.
    EXPECT_EQ(app::EstadoHorarioVerao, "INATIVO");
    EXPECT_EQ(form->LbStatusHorarioVerao->Caption(), "ESTADO: INATIVO");
    EXPECT_FALSE(form->CbAtivaTimer->Enabled());
}

// The model becomes the last part of the test's name. GoogleTest wants these names unique and made
// of letters, digits and underscores, so a new row needs a model that fits.
INSTANTIATE_TEST_SUITE_P(Modelos, Localizar, ::testing::ValuesIn(kModelos),
                         [](const ::testing::TestParamInfo<Modelo>& info) {
                             return std::string(info.param.model);
                         });

// Starts with the fixture's default printer, a thermal one on USB; the tests that need another
// state change it with Emu() after the form is shown.
class Deteccao : public ConsoleTest {};

TEST_F(Deteccao, NoPrinterOnEitherPort) {
    Emu("[Printer]\nPort=NONE\n");
    // The answer is registered before the click because the box opens while the handler is still
    // running; the reference is kept to read the box's text afterwards.
    auto& box = Dialogs().When("IMPRESSORA FISCAL NÃO LOCALIZADA !!"_ansi).Press("OK");
    ClearCalls();
    form->ImgLocalizarClick(form);
    EXPECT_NE(box.SeenText().find("LOCALIZAÇÃO DO ECF"_ansi), std::string::npos);
    // Two attempts are made, each selecting and reloading the INI file before opening the port.
    // The port is closed only between them, not after the second failure.
    EXPECT_EQ(CallsSinceClear(),
              (Calls_t{"SelecionaIniLocal", "ReloadINIFile", "AbrePortaSerial", "FechaPortaSerial",
                       "SelecionaIniLocal", "ReloadINIFile", "AbrePortaSerial"}));
    EXPECT_EQ(form->LbStatus->Caption(), "ECF NÃO LOCALIZADO"_ansi);
    EXPECT_EQ(form->GStatus->Progress(), 0);
    EXPECT_FALSE(form->ImgConfig->Enabled());
    // The user can try again: the locate button stays on, the panels stay off and the program goes
    // on running.
    EXPECT_TRUE(form->ImgLocalizar->Enabled());
    EXPECT_FALSE(FimSolicitado());
}

// A printer that is off: the fatal box, and nothing is asked of the library after the failed call.
TEST_F(Deteccao, APrinterSwitchedOffEndsTheProgram) {
    Emu("[Printer]\nPower=0\n");
    auto& box = Dialogs().When("O programa será finalizado!!!"_ansi).Press("OK");
    ClearCalls();
    platform::testing::Click(platform::testing::Target::Name("ImgLocalizar"));
    EXPECT_NE(box.SeenText().find("Impressora Desligada ou Cabo de Comunicação Desconectado !"_ansi),
              std::string::npos);
    EXPECT_EQ(CallsSinceClear(), (Calls_t{"SelecionaIniLocal", "ReloadINIFile", "AbrePortaSerial"}));
    // Asking takes the quit message out of the queue, so ask once per test.
    EXPECT_TRUE(FimSolicitado());
    EXPECT_FALSE(form->ImgConfig->Enabled()) << "the detection stopped";
}

// A number that is none stops the detection with the conversion error; what was done stays.
TEST_F(Deteccao, AFieldThatIsNoNumberStopsTheDetection) {
    // The fault replaces what ReducoesRestantesMFD hands back, while the call itself still goes
    // through.
    Emu("[Faults]\nOut.ReducoesRestantesMFD=AB12\n");
    auto& box = Dialogs().When("is not a valid integer value").Press("OK");
    platform::testing::Click(platform::testing::Target::Name("ImgLocalizar"));
    EXPECT_TRUE(box.Used());
    // Emu() reset the printer and with it the log, so Calls() needs no mark here. The last two
    // entries show that the printer's status was still read after the bad field, and that the next
    // query was never sent.
    EXPECT_EQ(Calls().back(), "RetornoImpressoraMFD");
    EXPECT_EQ(Calls()[Calls().size() - 2], "ReducoesRestantesMFD");
    // The panels' buttons are enabled before the reductions are read, whereas the date of the last
    // reduction is asked for later and so stays blank.
    EXPECT_TRUE(form->ImgConfig->Enabled()) << "the steps before stay done";
    EXPECT_EQ(form->LbDataUltimaReducao->Caption(), "");
    EXPECT_FALSE(FimSolicitado());
}

// A printer state and the colours it must give: an opaque label is the form's way of making a
// value stand out.
struct Cores {
    std::string config;
    bool zOpaque;
    bool reducaoOpaque;
    // Position of the free memory gauge in whole percent; the fraction is dropped, so 07,25 gives
    // 7.
    int livre;
};

// The rows sit on both sides of each limit. 44 reductions left turn the label opaque and 45 do
// not; a last reduction on 13/05/24, the clock's own day, turns the date opaque and one on
// 12/05/24 does not.
TEST_F(Deteccao, LabelsTurnOpaqueForFewReductionsAndAReductionToday) {
    // The virtual clock starts on 13/05/2024.
    const Cores cases[] = {
        {"[Counters]\nReductionsLeft=44\nMfdFreePercent=07,25\n", true, false, 7},
        {"[Counters]\nReductionsLeft=45\nLastZ=130524081500\nMfdFreePercent=100,00\n", false, true, 100},
        {"[Counters]\nReductionsLeft=45\nLastZ=120524081500\nMfdFreePercent=05,00\n", false, false, 5},
    };
    for (const Cores& c : cases) {
        SCOPED_TRACE(c.config);
        Emu(c.config);
        // All rows share one form, so both labels are set back first; otherwise an opaque label
        // could be left over from the row before.
        form->LbZRestante->SetTransparent(true);
        form->LbDataUltimaReducao->SetTransparent(true);
        Localiza();
        EXPECT_EQ(!form->LbZRestante->Transparent(), c.zOpaque);
        EXPECT_EQ(!form->LbDataUltimaReducao->Transparent(), c.reducaoOpaque);
        if (c.reducaoOpaque) {
            // LastZ is day, month, year and time in pairs of digits: 130524081500 is shown as
            // 13/05/24 - 08:15:00.
            EXPECT_EQ(form->LbDataUltimaReducao->Caption(), "13/05/24 - 08:15:00");
            EXPECT_EQ(form->LbDataUltimaReducao->Font()->Color(), vcl::clBlack);
        }
        EXPECT_EQ(form->GMFD->Progress(), c.livre);
    }
}

TEST_F(Deteccao, IssRatesAreMarkedAndAPendingReductionStaysInSight) {
    // Rates come as sixteen four-digit fields in hundredths of a percent, so 1800 is 18,00% and
    // 0000 an empty slot. The second list names the ISS slots by number, here 02 and 04. The
    // movement date, 10/05/24, lies before the clock's day, which leaves the reduction pending.
    Emu("[Counters]\nMovementDate=100524\n[Faults]\n"
        "Out.RetornoAliquotas=1800,0500,0000,1200,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000,"
        "0000\n"
        "Out.VerificaIndiceAliquotasIss=02,04,00,00,00,00,00,00,00,00,00,00,00,00,00,00\n");
    Localiza();
    // Empty slots are empty lines; the entries keep their numbers.
    ASSERT_EQ(form->MemoAliquota->Lines()->Count(), 16);
    // Lines() drops only the twelve empty slots at the end; the empty third one stays, so 12,00%
    // is still number 04.
    EXPECT_EQ(Lines(form->MemoAliquota->Lines()),
              (std::vector<std::string>{"01 - 18,00%", "02 - 05,00% ISS", "", "04 - 12,00% ISS"}));
    // The warning has to be the memo's last filled line, with nothing written after it.
    EXPECT_EQ(Lines(form->MemoSt3->Lines()).back(), "REDUÇÃO PENDENTE!!!"_ansi);
}

TEST_F(Deteccao, ThePrintersDaylightSavingStateIsShown) {
    Emu("[Printer]\nDaylightSaving=1\n");
    Localiza();
    EXPECT_EQ(app::EstadoHorarioVerao, "ATIVO");
    EXPECT_EQ(form->LbStatusHorarioVerao->Caption(), "ESTADO: ATIVO");
    EXPECT_TRUE(form->CbAtivaTimer->Enabled());
    // The button offers the way out of the current state, so with daylight saving on it reads as
    // leaving it.
    EXPECT_EQ(form->BtHoraVerao->Caption(), "   Sair Horário Verão"_ansi);
}

// The animation only decorates the calls: without its clip the commands still run.
TEST_F(Deteccao, AMissingAnimationDoesNotStopTheDetection) {
    // Only the test's temporary copy of the program folder loses the clip, so other tests are not
    // affected.
    fs::remove(dir_ / "Arquivos" / "Ecfcom.avi");
    Localiza();
    EXPECT_EQ(form->LbModelo->Caption(), "VantelFI");
    EXPECT_TRUE(form->ImgConfig->Enabled());
}

// The default thermal printer offers 28 indices and the list is not emptied between runs, so two
// runs give 56.
TEST_F(Deteccao, RunningTwiceAppendsTheIndicesAgain) {
    Localiza();
    Localiza();
    EXPECT_EQ(form->CbIndiceCNFV->Items()->Count(), 56);
}

} // namespace
} // namespace console_test
