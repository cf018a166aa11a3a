// The additional commands panel: coupon and receipt cancelling, drawer, managerial report, cutter
// test, clock comparison and daylight-saving time.
#include "app/UFerrinax2.h"

namespace app {

namespace {

// What the cutter test prints before each cut.
AnsiString TextoTesteGuilhotina() {
    AnsiString texto;
    for (int i = 0; i < 5; ++i)
        texto += "Teste de guilhotina Ferrinax,Docmento sem valor!";
    return texto;
}

// "aa/bb/cc" or "aa:bb:cc" of the library's six digits.
AnsiString Separa(const AnsiString& Digitos, const char* Separador) {
    return vcl::Copy(Digitos, 1, 2) + Separador + vcl::Copy(Digitos, 3, 2) + Separador +
           vcl::Copy(Digitos, 5, 2);
}

// One call, as every simple command of the panel makes it.
void ComandoSimples(TFPrincipal& Form, int (*Funcao)()) {
    Form.IniciaComando("Enviando Comando");
    Form.AnimacaoLigada(true);
    iRetorno = Funcao();
    Form.AnalisaRetorno(iRetorno);
}

} // namespace

void TFPrincipal::BtCancelaCupomClick(vcl::TObject*) {
    ComandoSimples(*this, &Kolvanta_FI_CancelaCupom);
}

void TFPrincipal::BtAcionaGavetaClick(vcl::TObject*) {
    ComandoSimples(*this, &Kolvanta_FI_AcionaGaveta);
}

void TFPrincipal::BtFechaGerencialClick(vcl::TObject*) {
    ComandoSimples(*this, &Kolvanta_FI_FechaRelatorioGerencial);
}

void TFPrincipal::BtCancelaCNFClick(vcl::TObject*) {
    ComandoSimples(*this, [] { return Kolvanta_FI_CancelaRecebimentoNaoFiscalMFD("", "", ""); });
}

void TFPrincipal::BtEstadoGavetaClick(vcl::TObject*) {
    IniciaComando("Enviando Comando");
    AnimacaoLigada(true);
    int32_t estado = 0;
    iRetorno = Kolvanta_FI_VerificaEstadoGaveta(&estado);
    // A failed call left no state worth showing: the decoding tells what went wrong.
    if (iRetorno >= 1) {
        AnsiString texto = estado == 1
                               ? "A GAVETA ESTA >> FECHADA << COM BASE NO PADRÃO KOLVANTA - VALOR = "_ansi
                               : "A GAVETA ESTA >> ABERTA << COM BASE NO PADRÃO KOLVANTA - VALOR = "_ansi;
        texto += vcl::IntToStr(estado);
        vcl::Application->MessageBox(texto.c_str(), vcl::Application->Title().c_str(), MB_ICONINFORMATION);
    }
    AnalisaRetorno(iRetorno);
}

void TFPrincipal::BtTesteGuilhotinaClick(vcl::TObject*) {
    if (CbTesteGuilhotina->Text().empty()) {
        vcl::Application->MessageBox("ESCOLHA A QUANTIDADE DE VEZES.", "CONFIGURAÇÃO"_ansi,
                                     MB_ICONINFORMATION);
        if (CbTesteGuilhotina->CanFocus())
            CbTesteGuilhotina->SetFocus();
        return;
    }
    IniciaComando("Enviando Comando");
    int vezes = vcl::StrToInt(CbTesteGuilhotina->Text());

    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_AbreRelatorioGerencialMFD("1");
    AnalisaRetorno(iRetorno);

    AnsiString texto = TextoTesteGuilhotina();
    for (int i = 0; i < vezes; ++i) {
        iRetorno = Kolvanta_FI_UsaRelatorioGerencialMFD(texto.c_str());
        iRetorno = Kolvanta_FI_AcionaGuilhotinaMFD(0);
    }

    iRetorno = Kolvanta_FI_FechaRelatorioGerencial();
    AnalisaRetorno(iRetorno);
    AnimacaoLigada(false);
}

void TFPrincipal::BtComparaRelogioClick(vcl::TObject*) {
    IniciaComando("Enviando Comando");
    AnsiString dataPC = vcl::FormatDateTime("dd/mm/yy", vcl::Date());

    TBufferSaida data(6), hora(6);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_DataHoraImpressora(data.Data(), hora.Data());
    AnalisaRetorno(iRetorno);

    AnsiString dataECF = Separa(data.Texto(), "/");
    LeEstadoHorarioVerao();
    AnsiString horaECF = Separa(hora.Texto(), ":");

    LbRelogioPC->SetCaption(dataPC + "  " + vcl::TimeToStr(vcl::Time()));
    AnsiString relogioECF = dataECF + "  " + horaECF;
    if (EstadoHorarioVerao == "ATIVO")
        relogioECF += " V";
    LbRelogioECF->SetCaption(relogioECF);
}

void TFPrincipal::BtHoraVeraoClick(vcl::TObject*) {
    IniciaComando("Enviando Comando");
    LeEstadoHorarioVerao();

    AnsiString pergunta =
        EstadoHorarioVerao == "ATIVO"
            ? "IMPRESSORA COM HORÁRIO DE VERÃO \"ATIVO\"\rDESEJA SAIR DO HORÁRIO DE VERÃO?"_ansi
            : "IMPRESSORA COM HORÁRIO DE VERÃO \"INATIVO\"\rDESEJA ENTRAR NO HORÁRIO DE VERÃO?"_ansi;
    if (vcl::Application->MessageBox(pergunta.c_str(), "HORÁRIO DE VERÃO"_ansi, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;

    // The delay is offered only while leaving (the box is disabled otherwise); a tick left from an earlier
    // exit must not hold back an entry that the user can no longer undo.
    if (CbAtivaTimer->Checked() && CbAtivaTimer->Enabled()) {
        // A countdown already running keeps its count.
        TimerVerao->SetEnabled(true);
        return;
    }

    // Sent now: a countdown still running would send it a second time.
    if (TimerVerao->Enabled()) {
        TimerVerao->SetEnabled(false);
        ContadorVerao = 0;
        LbTimerRegressivo->SetCaption(SegundosParaHora(0));
    }
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ProgramaHorarioVerao();
    AnalisaRetorno(iRetorno);
}

void TFPrincipal::ComandoHorarioVerao() {
    LeEstadoHorarioVerao();
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ProgramaHorarioVerao();
    AnalisaRetorno(iRetorno);
}

} // namespace app
