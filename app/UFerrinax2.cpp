// The main form: start-up, the timers, the menu buttons, the exit, the USB-driver command, and the
// globals and small routines every handler shares.
#include "app/UFerrinax2.h"

#include "platform/rtl/Classes.h"
#include "platform/win32/win32.h"

namespace app {

// Runs the main form of a fiscal-printer utility: it prepares folder, settings and skin, then lets
// timers and buttons drive the printer library. FormShow must run first, because it sets the
// program folder from which the paths here are built. A command handler stores the library's
// answer in iRetorno and the status globals, then hands it to the decoder of the printer type in
// TipoImpressora. That decoder may raise EAbort, so whatever follows it runs only when the program
// is to go on. The file also binds the form stream to the class and lends the shared file dialogs
// to single commands.
AnsiString DiretorioAplicacao;
AnsiString TipoImpressora;
int32_t iRetorno = 0;
int32_t Ack = 0;
int32_t St1 = 0;
int32_t St2 = 0;
int32_t St3 = 0;
bool StatusLido = false;
AnsiString EstadoHorarioVerao;
std::unique_ptr<vcl::TIniFile> ArquivoIni;
int32_t ContadorVerao = 0;
TFPrincipal* FPrincipal = nullptr;

namespace detail {
AnsiString PastaDoPrograma;
}

vcl::TIniFile* NovoArquivoIni() {
    // The assignment destroys the previous object, so a pointer from an earlier call dangles after
    // this one; ArquivoIni keeps ownership of what is returned. The full path matters, since
    // Windows looks for a bare INI name in its own folder.
    ArquivoIni = std::make_unique<vcl::TIniFile>(DiretorioAplicacao + "KOLVFI32.ini");
    return ArquivoIni.get();
}

AnsiString SegundosParaHora(int32_t Segundos) {
    // The operators % and / bind equally and run left to right: 3725 gives 3725 / 3600 = 1, then
    // 125 / 60 = 2, then 3725 % 60 = 5, hence "01:02:05". TimerVeraoTimer compares this text, so a
    // change of format would also change when its countdown ends.
    return vcl::Format("%.2d:%.2d:%.2d", {Segundos / 3600, Segundos % 3600 / 60, Segundos % 60});
}

bool TeclaPressionada(int Tecla) {
    // The high bit of the key state means "down"; the low bit is the toggle state and must stay
    // out of the test.
    return (GetKeyState(Tecla) & 0x8000) != 0;
}

bool DataValida(const AnsiString& Texto) {
    // The parsed date is dropped: only whether the parsing succeeds matters, and a bad text
    // answers false instead of raising.
    vcl::TDateTime data;
    return vcl::TryStrToDate(Texto, data);
}

void AbreComPrograma(const AnsiString& Arquivo, const AnsiString& Parametros) {
    // With a null verb the shell takes the default action of the file, so one call serves both
    // documents and programs. It does not wait for a started program to end, which is why
    // BtInstalaUSBClick makes its own pause.
    ShellExecuteA(nullptr, nullptr, Arquivo.c_str(), Parametros.c_str(), nullptr, SW_SHOWNORMAL);
}

// ---------------------------------------------------------------------------------------------------------

void TFPrincipal::HabilitaBotoes() {
    // Also reached from the key combination in TimerBotoesTimer, so enabled buttons do not prove
    // that a printer was located.
    ImgConfig->SetEnabled(true);
    ImgRelFiscal->SetEnabled(true);
    ImgComandos->SetEnabled(true);
    ImgDadosMFD->SetEnabled(true);
    ImgVerificaStatus->SetEnabled(true);
}

void TFPrincipal::IniciaComando(const AnsiString& Linha) {
    MemoSt3->Clear();
    MemoSt3->Lines()->Add(Linha);
    // Drawn at once, because the library call that follows keeps the message loop from painting
    // the line until it returns.
    MemoSt3->Repaint();
}

void TFPrincipal::AnimacaoLigada(bool Ligada) {
    // Before FormShow the animation has no clip to play.
    if (AnimeECF->FileName().empty())
        return;
    // The animation only shows that a call is running: a clip that cannot be played must not stop the
    // command itself (FormShow has told about the missing file already).
    try {
        AnimeECF->SetActive(Ligada);
    } catch (const vcl::EInvalidOperation&) {
    }
}

void TFPrincipal::CarregaFundo(vcl::TImage* Imagem, const AnsiString& Arquivo) {
    // Arquivo is relative to the program folder and has no leading separator. Unlike MostraModelo,
    // this does not check that the file exists.
    Imagem->Picture()->LoadFromFile(DiretorioAplicacao + Arquivo);
}

void TFPrincipal::MostraModelo(const AnsiString& Modelo) {
    // For "SefraFI" the files are Modelos\SefraFI.jpg and Modelos\SefraFI.wav. Each is optional,
    // and without a picture the image keeps the one it had.
    AnsiString base = DiretorioAplicacao + "Modelos\\" + Modelo;
    if (vcl::FileExists(base + ".jpg"))
        IMG_ECF->Picture()->LoadFromFile(base + ".jpg");
    if (vcl::FileExists(base + ".wav"))
        sndPlaySoundA((base + ".wav").c_str(), SND_ASYNC);
}

// ---------------------------------------------------------------------------------------------------------

void TFPrincipal::FormShow(vcl::TObject*) {
    ContadorVerao = 0;
    // Paths are made by plain concatenation, so the folder must end with a separator. An override
    // may lack it and gets it added; ExtractFilePath already leaves it on.
    if (!detail::PastaDoPrograma.empty())
        DiretorioAplicacao = vcl::IncludeTrailingPathDelimiter(detail::PastaDoPrograma);
    else
        DiretorioAplicacao = vcl::ExtractFilePath(vcl::Application->ExeName());

    vcl::TIniFile* ini = NovoArquivoIni();
    ini->WriteString("Sistema", "Path", DiretorioAplicacao);
    ini->WriteString("Sistema", "Retorno", "0");
    ini->WriteString("Sistema", "Status", "0");
    ini->WriteString("Sistema", "ControlePorta", "0");
    // The reports are saved there and the journal's temporary files written there.
    if (!vcl::DirectoryExists(DiretorioAplicacao + "Relatorios"))
        vcl::CreateDir(DiretorioAplicacao + "Relatorios");

    CarregaFundo(ImgBgPrincipal, "Arquivos\\BgPrincipal.jpg");
    // From here on AnimacaoLigada has a clip; while the name is empty it returns without doing
    // anything.
    AnimeECF->SetFileName(DiretorioAplicacao + "Arquivos\\Ecfcom.avi");

    sSkinManager1->SetSkinDirectory(DiretorioAplicacao + "Arquivos");
    sSkinManager1->SetSkinName("TheFrog.asz");
    // Switched off and on again after the folder and name are set, so that the activation takes
    // place with both known, whatever state the manager was in.
    sSkinManager1->SetActive(false);
    sSkinManager1->SetActive(true);

    // Nine spaces and a NUL; Texto reads up to the first NUL, so a shorter version text comes out
    // at its own length.
    TBufferSaida versao(9);
    iRetorno = Kolvanta_FI_VersaoDll(versao.Data());
    LbVersaoDll->SetCaption(LbVersaoDll->Caption() + versao.Texto());

    // The batch file runs once per installation; the marker says it has.
    AnsiString marca = DiretorioAplicacao + "Arquivos\\dll.reg";
    if (!vcl::FileExists(marca)) {
        // The quotes keep a program folder with spaces in its name in one piece on the command
        // line.
        WinExec(("\"" + DiretorioAplicacao + "Registra.bat\"").c_str(), SW_SHOWNORMAL);
        // The temporary stream creates an empty file and closes it at the end of this statement.
        // Only the file's existence is tested, so deleting it makes the batch file run again at
        // the next start.
        vcl::TFileStream(marca, vcl::fmCreate);
    }

    for (int i = 1; i <= 255; ++i)
        CbEspacamento->Items()->Add(vcl::IntToStr(i));
}

void TFPrincipal::TimerHelpTimer(vcl::TObject*) {
    // F1 is polled on each tick rather than taken as a key event. An open window titled exactly
    // "Ferrinax" blocks the launch, so holding or repeating the key does not open the help again.
    if (FindWindowA(nullptr, "Ferrinax") == nullptr && TeclaPressionada(VK_F1)) {
        TimerHelp->SetEnabled(false);
        ShellExecuteA(nullptr, nullptr, (DiretorioAplicacao + "Ferrinax.chm").c_str(), nullptr, nullptr,
                      SW_SHOWMAXIMIZED);
        // Gives the help window time to appear, so that the next tick can find it by its title.
        Sleep(1500);
        TimerHelp->SetEnabled(true);
    }
}

void TFPrincipal::TimerBotoesTimer(vcl::TObject*) {
    bool ctrl = TeclaPressionada(VK_CONTROL);
    bool shift = TeclaPressionada(VK_SHIFT);
    bool f12 = TeclaPressionada(VK_F12);
    // All three keys must be down on the same tick.
    if (ctrl && shift && f12) {
        // Stopped before the message box, whose own message loop still delivers timer ticks: with
        // the keys held, another box would open on top. This handler does not start the timer
        // again.
        TimerBotoes->SetEnabled(false);
        vcl::Application->MessageBox("ACESSO LIBERADO, NÃO UTILIZE OS COMANDOS !!!"_ansi, "ECF DESCONECTADO",
                                     MB_ICONINFORMATION);
        HabilitaBotoes();
        // Without a located printer the type would still be empty, and ImgDadosMFDClick would
        // refuse to open the journal panel.
        TipoImpressora = "TERMICA";
    }
}

void TFPrincipal::TimerVeraoTimer(vcl::TObject*) {
    ++ContadorVerao;
    LbTimerRegressivo->SetCaption(SegundosParaHora(ContadorVerao));
    // Reached when the counter is 3600: 3600 / 3600 = 1 hour, with no minutes or seconds left
    // over.
    if (LbTimerRegressivo->Caption() == "01:00:00") {
        // The timer is stopped and the counter cleared before the command is sent, because its
        // decoding can raise EAbort; the countdown is then already back at its start.
        TimerVerao->SetEnabled(false);
        ContadorVerao = 0;
        ComandoHorarioVerao();
    }
}

void TFPrincipal::ImgSairClick(vcl::TObject*) {
    Kolvanta_FI_FechaPortaSerial();
    // Apart from Porta, these are the entries and values FormShow writes at start-up, so a change
    // to one block usually concerns the other.
    vcl::TIniFile* ini = NovoArquivoIni();
    ini->WriteString("Sistema", "Porta", "Default");
    ini->WriteString("Sistema", "Path", DiretorioAplicacao);
    ini->WriteString("Sistema", "Retorno", "0");
    ini->WriteString("Sistema", "Status", "0");
    ini->WriteString("Sistema", "ControlePorta", "0");
    vcl::Application->Terminate();
}

// ---- Menu.

namespace {
void MostraPainel(vcl::TPanel* Painel) {
    // Panels opened earlier stay visible behind this one, so bringing it to the front is what
    // reveals it; BtMenuPrincipalClick hides all four together.
    Painel->SetVisible(true);
    Painel->BringToFront();
}
} // namespace

void TFPrincipal::BtMenuPrincipalClick(vcl::TObject*) {
    PnConfig->SetVisible(false);
    PnRelFiscal->SetVisible(false);
    PnComandos->SetVisible(false);
    PnMFD->SetVisible(false);
}

void TFPrincipal::ImgConfigClick(vcl::TObject*) {
    MostraPainel(PnConfig);
    CarregaFundo(ImgBgConfig, "Arquivos\\BG.jpg");
}

void TFPrincipal::ImgRelFiscalClick(vcl::TObject*) {
    MostraPainel(PnRelFiscal);
    CarregaFundo(ImgBgRelFiscal, "Arquivos\\BG.jpg");
    // A TColor holds blue, green and red from the high byte down: 0x97FFFF is blue 0x97, green
    // 0xFF and red 0xFF, a pale yellow. An empty printer type gets it too.
    MemoRelFiscal->SetColor(TipoImpressora == "TERMICA" ? vcl::clWindow : vcl::TColor(0x97FFFF));
    MemoRelFiscal->Font()->SetColor(vcl::clBlack);
}

void TFPrincipal::ImgComandosClick(vcl::TObject*) {
    MostraPainel(PnComandos);
    CarregaFundo(ImgBgPnComandos, "Arquivos\\BG.jpg");
    AnsiString modelo = LbModelo->Caption();
    LbModeloCheque->SetCaption("MODELO : " + modelo);
    // The whole text must match, so "SefraFI2" would fail where "SefraFI" passes; IMG_ECFClick
    // therefore puts the token, not the full model text, in the label. For any other model, cheque
    // printing is disabled and the three model buttons are opened for a choice.
    if (modelo != "SefraFI" && modelo != "QuimoFI" && modelo != "HorskFI" && modelo != "JelvoFI") {
        BtImprimeCheque->SetEnabled(false);
        RbModeloSefra->SetEnabled(true);
        RbModeloHorskQuimo->SetEnabled(true);
        RbModeloJelvo->SetEnabled(true);
    }
    for (int i = 0; i <= 100; ++i)
        CbTesteGuilhotina->Items()->Add(vcl::IntToStr(i));
}

void TFPrincipal::ImgDadosMFDClick(vcl::TObject*) {
    // An empty type counts as not thermal and gets the message as well.
    if (TipoImpressora == "TERMICA") {
        MostraPainel(PnMFD);
        CarregaFundo(ImgBgMFD, "Arquivos\\BG.jpg");
    } else {
        vcl::Application->MessageBox("IMPRESSORAS MATRICIAIS NÃO POSSUEM MFD!"_ansi, "RESTRIÇÃO"_ansi,
                                     MB_ICONINFORMATION);
    }
}

// ---- The printer panel.

void TFPrincipal::ImgVerificaStatusClick(vcl::TObject*) {
    AnimacaoLigada(true);
    // Any type but "MATRICIAL" takes the second call, which also fills St3. The status globals are
    // passed by address, so each check overwrites the previous one.
    if (TipoImpressora == "MATRICIAL") {
        iRetorno = Kolvanta_FI_VerificaEstadoImpressora(&Ack, &St1, &St2);
        AnalisaRetornoMatricial(iRetorno);
    } else {
        iRetorno = Kolvanta_FI_VerificaEstadoImpressoraMFD(&Ack, &St1, &St2, &St3);
        AnalisaRetornoTermica(iRetorno);
    }
}

void TFPrincipal::IMG_ECFClick(vcl::TObject*) {
    IniciaComando("Enviando Comando");
    AnimacaoLigada(true);
    TBufferSaida buffer(8);
    // The model text is copied out before decoding, but the label and picture change only
    // afterwards: a fatal code raises EAbort in the decoder and leaves them as they were.
    iRetorno = Kolvanta_FI_ModeloImpressora(buffer.Data());
    AnsiString modelo = buffer.Texto();
    if (TipoImpressora == "TERMICA") {
        AnalisaRetornoTermica(iRetorno);
    } else {
        AnalisaRetornoMatricial(iRetorno);
        // The same token the detection shows, so that picture, cheque model and labels agree.
        AnsiString token = TokenMatricial(modelo);
        if (!token.empty())
            modelo = token;
    }
    LbModelo->SetCaption(modelo);
    MostraModelo(modelo);
}

// ---- The USB driver.

void TFPrincipal::BtInstalaUSBClick(vcl::TObject*) {
    // The type, the INI entries and the reload come before the question, so answering No skips
    // only the driver installation and leaves the USB settings in place.
    TipoImpressora = "TERMICA";
    vcl::TIniFile* ini = NovoArquivoIni();
    ini->WriteString("MFD", "Impressora", "1");
    ini->WriteString("Sistema", "Porta", "USB");
    // Must follow the two writes, so that the reload finds the new values in the file.
    iRetorno = Kolvanta_FI_ReloadINIFile();
    if (vcl::Application->MessageBox("DESEJA INSTALAR O DRIVER KOLVANTA USB?", "INSTALAÇÃO DO DRIVE USB"_ansi,
                                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    BtInstalaUSB->SetCaption("Aguarde!! Instalando...");
    // Painted now, because the Sleep below holds the message loop for ten seconds and an ordinary
    // repaint would come only after it.
    BtInstalaUSB->Repaint();
    AbreComPrograma(DiretorioAplicacao + "Portlift.exe", "0");
    // The installer reports nothing back; its own pauses are about this long.
    Sleep(10000);
    vcl::Application->MessageBox(
        "INSTALADO COM SUCESSO!\rDESLIGAR E LIGAR A IMPRESSORA FISCAL\rPARA RECONHECIMENTO DO DRIVER",
        "INSTALAÇÃO DO DRIVE USB"_ansi, MB_ICONINFORMATION);
    BtInstalaUSB->SetCaption("Instalar Driver USB");
}

// ---------------------------------------------------------------------------------------------------------

// Every component of the form stream is bound to its field, every handler it names to its method.
#define FIELD(Name) c.Field(#Name, &TFPrincipal::Name)
#define METHOD(Name) c.Method(#Name, &TFPrincipal::Name)

// The macros turn each member's name into the text looked up, so a member must be spelled exactly
// as in the form stream, odd spellings such as BtDowloadMfd included. A component added to the
// form needs a field and an entry here; the fields start as nullptr.
void TFPrincipal::DescribeClass(vcl::TClassBuilder<TFPrincipal>& c) {
    // clang-format off
    FIELD(ImgBgPrincipal); FIELD(IMG_ECF); FIELD(LbModelo); FIELD(LbVersaoDll); FIELD(LbNumeroSerie);
    FIELD(LbVersao); FIELD(LbZRestante); FIELD(LbDataUltimoDocMFD); FIELD(LbPorta);
    FIELD(LbDataUltimaReducao); FIELD(GMFD); FIELD(LbStatus); FIELD(GStatus); FIELD(AnimeECF);
    FIELD(MemoSt3); FIELD(MediaPlayer1); FIELD(LedFimPapel); FIELD(LedPoucoPapel); FIELD(LedErroRelogio);
    FIELD(LedEcfErro); FIELD(LedCmdSemESC); FIELD(LedCmdInexist); FIELD(LedCupomAberto);
    FIELD(LedPAramInvalido); FIELD(LedCmdNaoExec); FIELD(LedCnpjIe); FIELD(LedCancelNaoPerm);
    FIELD(LedAliqEsgotada); FIELD(LedAliqNaoProg); FIELD(LedErroCmos); FIELD(LedMfLotada);
    FIELD(LedTipoParamentro); FIELD(sPanel1); FIELD(ImgSair); FIELD(BtInstalaUSB); FIELD(ImgLocalizar);
    FIELD(sPanel2); FIELD(ImgVerificaStatus); FIELD(ImgDadosMFD); FIELD(ImgComandos); FIELD(ImgRelFiscal);
    FIELD(ImgConfig); FIELD(BtMenuPrincipal); FIELD(PnConfig); FIELD(ImgBgConfig); FIELD(MemoFormaPagtos);
    FIELD(EdFormaPagamento); FIELD(CbVincula); FIELD(BtFormaPagamento); FIELD(MemoAliquota);
    FIELD(MeAliquota); FIELD(RbICMS); FIELD(RbServico); FIELD(BtAliquota); FIELD(MemoCNF); FIELD(EdCNFV);
    FIELD(CbIndiceCNFV); FIELD(BtCNFV); FIELD(MemoRelGerencial); FIELD(EdRelGerencial);
    FIELD(CbIndiceRelGerencial); FIELD(BtRelGerencial); FIELD(PnRelFiscal); FIELD(ImgBgRelFiscal);
    FIELD(MemoRelFiscal); FIELD(GbRelX); FIELD(RbRelXECF); FIELD(RbRelXSerial); FIELD(RbRelXBaixar);
    FIELD(BtRelX); FIELD(GbReducao); FIELD(CbAjustaZ); FIELD(BtReducao); FIELD(GbMemoriaFiscal);
    FIELD(RbMfData); FIELD(RbMfZ); FIELD(RbMF30dias); FIELD(CbMfSimplificada); FIELD(MeMFInicial);
    FIELD(MeMfFinal); FIELD(GbSaidaMF); FIELD(RbRelMFECF); FIELD(RbRelMFSerial); FIELD(RbRelMfBaixar);
    FIELD(BtMF); FIELD(PnComandos); FIELD(ImgBgPnComandos); FIELD(BtCancelaCupom); FIELD(BtAcionaGaveta);
    FIELD(BtEstadoGaveta); FIELD(BtFechaGerencial); FIELD(BtCancelaCNF); FIELD(BtTesteGuilhotina);
    FIELD(CbTesteGuilhotina); FIELD(BtComparaRelogio); FIELD(LbRelogioECF); FIELD(LbRelogioPC);
    FIELD(BtHoraVerao); FIELD(CbAtivaTimer); FIELD(LbStatusHorarioVerao); FIELD(LbTimerRegressivo);
    FIELD(GbEspacamento); FIELD(RbEntreLinha); FIELD(RbEntreCupom); FIELD(CbEspacamento);
    FIELD(BtEspacamento); FIELD(CbGuilhotina); FIELD(BtConfGuilhotina); FIELD(GbCheque);
    FIELD(LbModeloCheque); FIELD(RbModeloSefra); FIELD(RbModeloHorskQuimo); FIELD(RbModeloJelvo);
    FIELD(BtImprimeCheque); FIELD(PnMFD); FIELD(ImgBgMFD); FIELD(GbIntervaloMfd); FIELD(RbMfdData);
    FIELD(RbMfdCoo); FIELD(RbMfdTotal); FIELD(MeMfdInicial); FIELD(MeMfdFinal); FIELD(SbUsuario);
    FIELD(LbUsuario); FIELD(BtDowloadMfd); FIELD(BtRelMFD); FIELD(BtRelMfdDireto); FIELD(GbTipoRelatorio);
    FIELD(RbRelTipoTXT); FIELD(RbRelTipoRTF); FIELD(RbRelTipoMDB); FIELD(GbTipoE); FIELD(RbVantelHorsk);
    FIELD(RbOutro); FIELD(BtRelTipoE); FIELD(TimerHelp); FIELD(TimerBotoes); FIELD(TimerVerao);
    FIELD(OpenDialog1); FIELD(SaveDialog1); FIELD(sSkinManager1); FIELD(sSkinProvider1);

    // Handlers defined in the other parts of the class are listed here too, since binding goes by
    // name for the whole form.
    METHOD(FormShow); METHOD(TimerHelpTimer); METHOD(TimerBotoesTimer); METHOD(TimerVeraoTimer);
    METHOD(ImgSairClick); METHOD(BtMenuPrincipalClick); METHOD(ImgConfigClick); METHOD(ImgRelFiscalClick);
    METHOD(ImgComandosClick); METHOD(ImgDadosMFDClick); METHOD(ImgVerificaStatusClick);
    METHOD(IMG_ECFClick); METHOD(BtInstalaUSBClick); METHOD(ImgLocalizarClick);
    METHOD(BtFormaPagamentoClick); METHOD(MeAliquotaKeyUp); METHOD(BtAliquotaClick); METHOD(BtCNFVClick);
    METHOD(BtRelGerencialClick); METHOD(BtEspacamentoClick); METHOD(BtConfGuilhotinaClick);
    METHOD(BtRelXClick); METHOD(BtReducaoClick); METHOD(RbMfDataClick); METHOD(RbMfZClick);
    METHOD(RbMF30diasClick); METHOD(MeMFInicialKeyUp); METHOD(MeMfFinalKeyUp); METHOD(MeMFInicialExit);
    METHOD(MeMfFinalExit); METHOD(MeMFInicialKeyPress); METHOD(MeMfFinalKeyPress); METHOD(BtMFClick);
    METHOD(RbMfdDataClick); METHOD(RbMfdCooClick); METHOD(RbMfdTotalClick); METHOD(MeMfdInicialKeyUp);
    METHOD(MeMfdFinalKeyUp); METHOD(MeMfdInicialExit); METHOD(MeMfdFinalExit);
    METHOD(MeMfdInicialKeyPress); METHOD(MeMfdFinalKeyPress); METHOD(SbUsuarioScroll);
    METHOD(BtDowloadMfdClick); METHOD(BtRelMFDClick); METHOD(BtRelMfdDiretoClick); METHOD(BtRelTipoEClick);
    METHOD(RbVantelHorskClick); METHOD(RbOutroClick); METHOD(BtCancelaCupomClick);
    METHOD(BtAcionaGavetaClick); METHOD(BtEstadoGavetaClick); METHOD(BtFechaGerencialClick);
    METHOD(BtCancelaCNFClick); METHOD(BtTesteGuilhotinaClick); METHOD(BtComparaRelogioClick);
    METHOD(BtHoraVeraoClick); METHOD(RbModeloChequeClick); METHOD(BtImprimeChequeClick);
    // clang-format on
}

#undef FIELD
#undef METHOD

// The initializers save filter, extension and options before the body changes them, and the
// destructor restores those three. The folder and file name are not put back. The dialog is only
// borrowed and must outlive this object.
TDialogoArquivo::TDialogoArquivo(vcl::TOpenDialog* Dialogo, const AnsiString& Filtro,
                                 const AnsiString& Extensao, vcl::TOpenOptions Opcoes, bool LimpaNome)
    : dialogo_(Dialogo), filtro_(Dialogo->Filter()), extensao_(Dialogo->DefaultExt()),
      opcoes_(Dialogo->Options()) {
    dialogo_->SetInitialDir(DiretorioAplicacao + "Relatorios");
    // Pass false to offer the name already in the dialog as the proposal.
    if (LimpaNome)
        dialogo_->SetFileName("");
    dialogo_->SetFilter(Filtro);
    dialogo_->SetDefaultExt(Extensao);
    // The command's options are added to the dialog's own, so none set on the form is lost.
    dialogo_->SetOptions(opcoes_ + Opcoes);
}

TDialogoArquivo::~TDialogoArquivo() {
    dialogo_->SetFilter(filtro_);
    dialogo_->SetDefaultExt(extensao_);
    dialogo_->SetOptions(opcoes_);
}

AnsiString TDialogoArquivo::Executa() {
    // A cancelled dialog gives an empty text even when it still holds a name, so callers need to
    // test only for empty.
    return dialogo_->Execute() ? dialogo_->FileName() : AnsiString();
}

} // namespace app
