// The main form of Ferrinax2 and what every command handler shares: the globals of the last call and of
// the located printer, the printer library, the return-code decoders and the small routines of the unit.
//
// The handlers live in one part file per area: UFerrinax2.cpp (start-up, timers, menu, exit),
// UFerrinax2_Retorno.cpp (decoding after every library call), UFerrinax2_Localizar.cpp (detection and
// the table readers), UFerrinax2_Config.cpp, UFerrinax2_Relatorios.cpp, UFerrinax2_MFD.cpp,
// UFerrinax2_Comandos.cpp and UFerrinax2_Cheque.cpp (the command panels).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MPlayer.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "printer/kolvfi32/kolvfi32.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sBitBtn.h"
#include "skin/forms/sButton.h"
#include "skin/forms/sGauge.h"
#include "skin/forms/sPanel.h"
#include "skin/forms/sSkinProvider.h"

namespace app {

using vcl::AnsiString;

class TFPrincipal;

// ---- Globals shared by every handler.

// The program's folder, with its trailing separator; set by FormShow.
extern AnsiString DiretorioAplicacao;
// "TERMICA" (command set with the electronic journal) or "MATRICIAL"; empty until a printer is located.
extern AnsiString TipoImpressora;
// Return code of the last library call, and the status the decoder read after it.
extern int32_t iRetorno;
extern int32_t Ack;
extern int32_t St1;
extern int32_t St2;
extern int32_t St3;
// Whether the last decoding read the printer's status (false after -5 or a failed status call): success
// is never judged on a status that was not read.
extern bool StatusLido;
// "ATIVO" or "INATIVO": the printer's daylight-saving state as last read.
extern AnsiString EstadoHorarioVerao;
// KOLVFI32.ini of the program's folder; every block of writes takes a fresh object (NovoArquivoIni).
extern std::unique_ptr<vcl::TIniFile> ArquivoIni;
// Seconds counted by the daylight-saving countdown.
extern int32_t ContadorVerao;

extern TFPrincipal* FPrincipal;

// A fresh ArquivoIni on DiretorioAplicacao + "KOLVFI32.ini".
vcl::TIniFile* NovoArquivoIni();

// ---- Routines of the unit.

// "hh:mm:ss" of a number of seconds.
AnsiString SegundosParaHora(int32_t Segundos);
// Whether the key is down now.
bool TeclaPressionada(int Tecla);
// Whether the text is a date in the short date format.
bool DataValida(const AnsiString& Texto);
// Opens a file or starts a program through the shell.
void AbreComPrograma(const AnsiString& Arquivo, const AnsiString& Parametros);
// The reductions left as Retorno.txt of an X reading tells them: bytes 19-22 of its line starting with
// "Memória Restante" (the last such line); `Atual` when there is none.
AnsiString ReducoesNoRetorno(const vcl::TStrings& Retorno, const AnsiString& Atual);

// The beginning of a model text that marks a printer of the older command set ("SefraFI" for
// "SefraFI2"), or "" for the command set with the electronic journal.
AnsiString TokenMatricial(const AnsiString& Modelo);

// An output buffer as the library wants it: N spaces followed by a NUL. The library writes at most N
// bytes and ends a shorter text with a NUL.
class TBufferSaida {
public:
    explicit TBufferSaida(int N) : bytes_(size_t(N), ' ') {}
    char* Data() { return bytes_.data(); }
    // What the library left, up to its NUL.
    AnsiString Texto() const { return AnsiString(bytes_.c_str()); }

private:
    AnsiString bytes_;
};

// The text of a return code of the library that ends the program, or nullptr for codes that let the
// caller go on.
const char* TextoRetorno(int32_t Codigo);
// The text of an extended status number, or nullptr when it has none.
const char* TextoSt3(int32_t Valor);

namespace detail {
// Tests run the form from a folder of their own: when not empty, FormShow takes this as the program's
// folder instead of the executable's.
extern AnsiString PastaDoPrograma;
} // namespace detail

// One of the form's file dialogs set up for one command, in the reports folder, and given back as it was
// when the command is done, since the panels share the dialogs. LimpaNome drops a name left from another
// choice.
class TDialogoArquivo {
public:
    TDialogoArquivo(vcl::TOpenDialog* Dialogo, const AnsiString& Filtro, const AnsiString& Extensao,
                    vcl::TOpenOptions Opcoes, bool LimpaNome = true);
    ~TDialogoArquivo();
    TDialogoArquivo(const TDialogoArquivo&) = delete;
    TDialogoArquivo& operator=(const TDialogoArquivo&) = delete;

    // The chosen name, or "" when the dialog was cancelled.
    AnsiString Executa();

private:
    vcl::TOpenDialog* dialogo_;
    AnsiString filtro_;
    AnsiString extensao_;
    vcl::TOpenOptions opcoes_;
};

// ---- The range of a report (fiscal memory, electronic journal): two mask edits, green while what they
// hold can be sent and red while not (UFerrinax2_Faixa.cpp). The panel's radio buttons say the kind.

enum class TTipoFaixa { Nenhuma, Data, Contador, Fixa };

// What a range check says when a rule is broken; each command words these its own way.
struct TTextosFaixa {
    const char* Incompleta;        // an edit is not green
    const char* ContadorInvertido; // the final counter is below the initial one
    const char* DataInvertida;     // the final date is before the initial one
};

class TFaixa {
public:
    // Counters are entered with Digitos digits (4 for Z counters, 6 for COO numbers).
    TFaixa(vcl::TMaskEdit* Inicial, vcl::TMaskEdit* Final, int Digitos)
        : inicial_(Inicial), final_(Final), digitos_(Digitos) {}

    // By date: both edits emptied and enabled under the "99/99/99" mask; the year rule is told and the
    // first edit focused.
    void PorData();
    // By counter: both edits emptied and enabled for Digitos characters; the first edit focused.
    void PorContador();
    // A range the program sets: the two texts, shown green and disabled.
    void Fixa(const AnsiString& Inicial, const AnsiString& Final);
    // After every key release in either edit: its colour follows its text.
    void Colore(vcl::TMaskEdit* Edit, TTipoFaixa Tipo) const;
    // On leaving either edit: a short counter gets its leading zeros.
    void Completa(vcl::TMaskEdit* Edit) const;
    // Counters take digits and backspace only; other keys become #0.
    static void FiltraTecla(TTipoFaixa Tipo, char& Key);
    // The message of the first rule the range breaks, or "" when it can be sent. A counter that is no
    // number raises EConvertError.
    AnsiString Verifica(TTipoFaixa Tipo, const TTextosFaixa& Textos) const;

private:
    vcl::TMaskEdit* inicial_;
    vcl::TMaskEdit* final_;
    int digitos_;
};

// ---------------------------------------------------------------------------------------------------------

class TFPrincipal : public vcl::TForm {
    VCL_CLASS(TFPrincipal, vcl::TForm)
public:
    explicit TFPrincipal(vcl::TComponent* AOwner) : TForm(AOwner) {}

    // Background and printer panel.
    vcl::TImage* ImgBgPrincipal = nullptr;
    vcl::TImage* IMG_ECF = nullptr;
    vcl::TLabel* LbModelo = nullptr;
    vcl::TLabel* LbVersaoDll = nullptr;
    vcl::TLabel* LbNumeroSerie = nullptr;
    vcl::TLabel* LbVersao = nullptr;
    vcl::TLabel* LbZRestante = nullptr;
    vcl::TLabel* LbDataUltimoDocMFD = nullptr;
    vcl::TLabel* LbPorta = nullptr;
    vcl::TLabel* LbDataUltimaReducao = nullptr;
    skin::TsGauge* GMFD = nullptr;

    // Status line.
    vcl::TLabel* LbStatus = nullptr;
    skin::TsGauge* GStatus = nullptr;
    vcl::TAnimate* AnimeECF = nullptr;
    vcl::TMemo* MemoSt3 = nullptr;
    vcl::TMediaPlayer* MediaPlayer1 = nullptr;

    // The sixteen status LEDs.
    vcl::TPanel* LedFimPapel = nullptr;
    vcl::TPanel* LedPoucoPapel = nullptr;
    vcl::TPanel* LedErroRelogio = nullptr;
    vcl::TPanel* LedEcfErro = nullptr;
    vcl::TPanel* LedCmdSemESC = nullptr;
    vcl::TPanel* LedCmdInexist = nullptr;
    vcl::TPanel* LedCupomAberto = nullptr;
    vcl::TPanel* LedPAramInvalido = nullptr;
    vcl::TPanel* LedCmdNaoExec = nullptr;
    vcl::TPanel* LedCnpjIe = nullptr;
    vcl::TPanel* LedCancelNaoPerm = nullptr;
    vcl::TPanel* LedAliqEsgotada = nullptr;
    vcl::TPanel* LedAliqNaoProg = nullptr;
    vcl::TPanel* LedErroCmos = nullptr;
    vcl::TPanel* LedMfLotada = nullptr;
    vcl::TPanel* LedTipoParamentro = nullptr;

    // Menu.
    skin::TsPanel* sPanel1 = nullptr;
    skin::TsBitBtn* ImgSair = nullptr;
    skin::TsBitBtn* BtInstalaUSB = nullptr;
    skin::TsButton* ImgLocalizar = nullptr;
    skin::TsPanel* sPanel2 = nullptr;
    skin::TsBitBtn* ImgVerificaStatus = nullptr;
    skin::TsBitBtn* ImgDadosMFD = nullptr;
    skin::TsBitBtn* ImgComandos = nullptr;
    skin::TsButton* ImgRelFiscal = nullptr;
    skin::TsBitBtn* ImgConfig = nullptr;
    skin::TsBitBtn* BtMenuPrincipal = nullptr;

    // Configuration panel.
    vcl::TPanel* PnConfig = nullptr;
    vcl::TImage* ImgBgConfig = nullptr;
    vcl::TMemo* MemoFormaPagtos = nullptr;
    vcl::TEdit* EdFormaPagamento = nullptr;
    vcl::TCheckBox* CbVincula = nullptr;
    vcl::TButton* BtFormaPagamento = nullptr;
    vcl::TMemo* MemoAliquota = nullptr;
    vcl::TMaskEdit* MeAliquota = nullptr;
    vcl::TRadioButton* RbICMS = nullptr;
    vcl::TRadioButton* RbServico = nullptr;
    vcl::TButton* BtAliquota = nullptr;
    vcl::TMemo* MemoCNF = nullptr;
    vcl::TEdit* EdCNFV = nullptr;
    vcl::TComboBox* CbIndiceCNFV = nullptr;
    vcl::TButton* BtCNFV = nullptr;
    vcl::TMemo* MemoRelGerencial = nullptr;
    vcl::TEdit* EdRelGerencial = nullptr;
    vcl::TComboBox* CbIndiceRelGerencial = nullptr;
    vcl::TButton* BtRelGerencial = nullptr;

    // Fiscal reports panel.
    vcl::TPanel* PnRelFiscal = nullptr;
    vcl::TImage* ImgBgRelFiscal = nullptr;
    vcl::TMemo* MemoRelFiscal = nullptr;
    vcl::TGroupBox* GbRelX = nullptr;
    vcl::TRadioButton* RbRelXECF = nullptr;
    vcl::TRadioButton* RbRelXSerial = nullptr;
    vcl::TRadioButton* RbRelXBaixar = nullptr;
    vcl::TButton* BtRelX = nullptr;
    vcl::TGroupBox* GbReducao = nullptr;
    vcl::TCheckBox* CbAjustaZ = nullptr;
    vcl::TButton* BtReducao = nullptr;
    vcl::TGroupBox* GbMemoriaFiscal = nullptr;
    vcl::TRadioButton* RbMfData = nullptr;
    vcl::TRadioButton* RbMfZ = nullptr;
    vcl::TRadioButton* RbMF30dias = nullptr;
    vcl::TCheckBox* CbMfSimplificada = nullptr;
    vcl::TMaskEdit* MeMFInicial = nullptr;
    vcl::TMaskEdit* MeMfFinal = nullptr;
    vcl::TGroupBox* GbSaidaMF = nullptr;
    vcl::TRadioButton* RbRelMFECF = nullptr;
    vcl::TRadioButton* RbRelMFSerial = nullptr;
    vcl::TRadioButton* RbRelMfBaixar = nullptr;
    vcl::TButton* BtMF = nullptr;

    // Additional commands panel (with spacing, cutter and cheques).
    vcl::TPanel* PnComandos = nullptr;
    vcl::TImage* ImgBgPnComandos = nullptr;
    vcl::TButton* BtCancelaCupom = nullptr;
    vcl::TButton* BtAcionaGaveta = nullptr;
    vcl::TButton* BtEstadoGaveta = nullptr;
    vcl::TButton* BtFechaGerencial = nullptr;
    vcl::TButton* BtCancelaCNF = nullptr;
    vcl::TButton* BtTesteGuilhotina = nullptr;
    vcl::TComboBox* CbTesteGuilhotina = nullptr;
    vcl::TButton* BtComparaRelogio = nullptr;
    vcl::TLabel* LbRelogioECF = nullptr;
    vcl::TLabel* LbRelogioPC = nullptr;
    vcl::TButton* BtHoraVerao = nullptr;
    vcl::TCheckBox* CbAtivaTimer = nullptr;
    vcl::TLabel* LbStatusHorarioVerao = nullptr;
    vcl::TLabel* LbTimerRegressivo = nullptr;
    vcl::TGroupBox* GbEspacamento = nullptr;
    vcl::TRadioButton* RbEntreLinha = nullptr;
    vcl::TRadioButton* RbEntreCupom = nullptr;
    vcl::TComboBox* CbEspacamento = nullptr;
    vcl::TButton* BtEspacamento = nullptr;
    vcl::TComboBox* CbGuilhotina = nullptr;
    vcl::TButton* BtConfGuilhotina = nullptr;
    vcl::TGroupBox* GbCheque = nullptr;
    vcl::TLabel* LbModeloCheque = nullptr;
    vcl::TRadioButton* RbModeloSefra = nullptr;
    vcl::TRadioButton* RbModeloHorskQuimo = nullptr;
    vcl::TRadioButton* RbModeloJelvo = nullptr;
    vcl::TButton* BtImprimeCheque = nullptr;

    // Electronic journal panel.
    vcl::TPanel* PnMFD = nullptr;
    vcl::TImage* ImgBgMFD = nullptr;
    vcl::TGroupBox* GbIntervaloMfd = nullptr;
    vcl::TRadioButton* RbMfdData = nullptr;
    vcl::TRadioButton* RbMfdCoo = nullptr;
    vcl::TRadioButton* RbMfdTotal = nullptr;
    vcl::TMaskEdit* MeMfdInicial = nullptr;
    vcl::TMaskEdit* MeMfdFinal = nullptr;
    vcl::TScrollBar* SbUsuario = nullptr;
    vcl::TLabel* LbUsuario = nullptr;
    vcl::TButton* BtDowloadMfd = nullptr;
    vcl::TButton* BtRelMFD = nullptr;
    vcl::TButton* BtRelMfdDireto = nullptr;
    vcl::TGroupBox* GbTipoRelatorio = nullptr;
    vcl::TRadioButton* RbRelTipoTXT = nullptr;
    vcl::TRadioButton* RbRelTipoRTF = nullptr;
    vcl::TRadioButton* RbRelTipoMDB = nullptr;
    vcl::TGroupBox* GbTipoE = nullptr;
    vcl::TRadioButton* RbVantelHorsk = nullptr;
    vcl::TRadioButton* RbOutro = nullptr;
    vcl::TButton* BtRelTipoE = nullptr;

    // Timers, dialogs, skin.
    vcl::TTimer* TimerHelp = nullptr;
    vcl::TTimer* TimerBotoes = nullptr;
    vcl::TTimer* TimerVerao = nullptr;
    vcl::TOpenDialog* OpenDialog1 = nullptr;
    vcl::TSaveDialog* SaveDialog1 = nullptr;
    skin::TsSkinManager* sSkinManager1 = nullptr;
    skin::TsSkinProvider* sSkinProvider1 = nullptr;

    // ---- Published handlers.

    // Start-up, timers, menu and exit.
    void FormShow(vcl::TObject* Sender);
    void TimerHelpTimer(vcl::TObject* Sender);
    void TimerBotoesTimer(vcl::TObject* Sender);
    void TimerVeraoTimer(vcl::TObject* Sender);
    void ImgSairClick(vcl::TObject* Sender);
    void BtMenuPrincipalClick(vcl::TObject* Sender);
    void ImgConfigClick(vcl::TObject* Sender);
    void ImgRelFiscalClick(vcl::TObject* Sender);
    void ImgComandosClick(vcl::TObject* Sender);
    void ImgDadosMFDClick(vcl::TObject* Sender);
    void ImgVerificaStatusClick(vcl::TObject* Sender);
    void IMG_ECFClick(vcl::TObject* Sender);
    void BtInstalaUSBClick(vcl::TObject* Sender);
    void ImgLocalizarClick(vcl::TObject* Sender);

    // Configuration.
    void BtFormaPagamentoClick(vcl::TObject* Sender);
    void MeAliquotaKeyUp(vcl::TObject* Sender, WORD& Key, vcl::TShiftState Shift);
    void BtAliquotaClick(vcl::TObject* Sender);
    void BtCNFVClick(vcl::TObject* Sender);
    void BtRelGerencialClick(vcl::TObject* Sender);
    void BtEspacamentoClick(vcl::TObject* Sender);
    void BtConfGuilhotinaClick(vcl::TObject* Sender);

    // Fiscal reports.
    void BtRelXClick(vcl::TObject* Sender);
    void BtReducaoClick(vcl::TObject* Sender);
    void RbMfDataClick(vcl::TObject* Sender);
    void RbMfZClick(vcl::TObject* Sender);
    void RbMF30diasClick(vcl::TObject* Sender);
    void MeMFInicialKeyUp(vcl::TObject* Sender, WORD& Key, vcl::TShiftState Shift);
    void MeMfFinalKeyUp(vcl::TObject* Sender, WORD& Key, vcl::TShiftState Shift);
    void MeMFInicialExit(vcl::TObject* Sender);
    void MeMfFinalExit(vcl::TObject* Sender);
    void MeMFInicialKeyPress(vcl::TObject* Sender, char& Key);
    void MeMfFinalKeyPress(vcl::TObject* Sender, char& Key);
    void BtMFClick(vcl::TObject* Sender);

    // Electronic journal.
    void RbMfdDataClick(vcl::TObject* Sender);
    void RbMfdCooClick(vcl::TObject* Sender);
    void RbMfdTotalClick(vcl::TObject* Sender);
    void MeMfdInicialKeyUp(vcl::TObject* Sender, WORD& Key, vcl::TShiftState Shift);
    void MeMfdFinalKeyUp(vcl::TObject* Sender, WORD& Key, vcl::TShiftState Shift);
    void MeMfdInicialExit(vcl::TObject* Sender);
    void MeMfdFinalExit(vcl::TObject* Sender);
    void MeMfdInicialKeyPress(vcl::TObject* Sender, char& Key);
    void MeMfdFinalKeyPress(vcl::TObject* Sender, char& Key);
    void SbUsuarioScroll(vcl::TObject* Sender, vcl::TScrollCode ScrollCode, int& ScrollPos);
    void BtDowloadMfdClick(vcl::TObject* Sender);
    void BtRelMFDClick(vcl::TObject* Sender);
    void BtRelMfdDiretoClick(vcl::TObject* Sender);
    void BtRelTipoEClick(vcl::TObject* Sender);
    void RbVantelHorskClick(vcl::TObject* Sender);
    void RbOutroClick(vcl::TObject* Sender);

    // Additional commands and cheques.
    void BtCancelaCupomClick(vcl::TObject* Sender);
    void BtAcionaGavetaClick(vcl::TObject* Sender);
    void BtEstadoGavetaClick(vcl::TObject* Sender);
    void BtFechaGerencialClick(vcl::TObject* Sender);
    void BtCancelaCNFClick(vcl::TObject* Sender);
    void BtTesteGuilhotinaClick(vcl::TObject* Sender);
    void BtComparaRelogioClick(vcl::TObject* Sender);
    void BtHoraVeraoClick(vcl::TObject* Sender);
    void RbModeloChequeClick(vcl::TObject* Sender);
    void BtImprimeChequeClick(vcl::TObject* Sender);

    // ---- Routines the handlers share.

    // Decoding after a library call (step by step in UFerrinax2_Retorno.cpp). A fatal code shows its box,
    // asks the application to end and raises the silent EAbort, so that the running handler makes no
    // further library call.
    void AnalisaRetornoTermica(int32_t Retorno);
    void AnalisaRetornoMatricial(int32_t Retorno);
    // The decoder of the current command set.
    void AnalisaRetorno(int32_t Retorno);
    // The command the last decoding was about ran: its status was read, St3 is 0 (on the journal's
    // command set) and the LED of the command-not-executed bit is not red.
    bool ComandoExecutado() const;
    // All sixteen LEDs neutral.
    void ApagaLeds();
    // Enables the five menu buttons of the located printer.
    void HabilitaBotoes();
    // The LEDs as the bits they show: St1 in the high byte, St2 in the low byte.
    uint16_t MascaraLeds() const;

    // The start of the common handler pattern: the memo cleared, one line written and shown.
    void IniciaComando(const AnsiString& Linha);
    // The animation that shows a library call in progress.
    void AnimacaoLigada(bool Ligada);
    // Loads a picture beside the program into an image.
    void CarregaFundo(vcl::TImage* Imagem, const AnsiString& Arquivo);

    // Detection and the readers of the printer's tables (UFerrinax2_Localizar.cpp).
    void LeTotalizadoresNaoFiscais();
    void LeRelatoriosGerenciais();
    void LeFormasPagamento();
    void LeAliquotas();
    // True when a reduction is pending ("REDUÇÃO PENDENTE!!!" is then in the memo).
    bool VerificaReducaoPendente();
    void LeEstadoHorarioVerao();
    // The label of the last Z reduction from the library's date and time (ddmmyy, hhmmss); yellow with
    // black text when it is today.
    void MostraUltimaReducao(const AnsiString& Data, const AnsiString& Hora);
    // The model picture and sound of the model text, when they exist.
    void MostraModelo(const AnsiString& Modelo);
    // The daylight-saving command the countdown sends (UFerrinax2_Comandos.cpp): the state read, the
    // switch sent, decoded.
    void ComandoHorarioVerao();

private:
    static void DescribeClass(vcl::TClassBuilder<TFPrincipal>& c);
    // A step of the detection: its caption and gauge value, shown before its library calls.
    void Etapa(const AnsiString& Legenda, int Percentual);
};

} // namespace app
