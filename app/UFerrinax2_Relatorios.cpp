// The fiscal reports panel: X reading, Z reduction and fiscal-memory readings, each printed, shown in the
// report memo or saved as a text file.
#include "app/UFerrinax2.h"

#include "platform/rtl/Classes.h"
#include "platform/win32/win32.h"

namespace app {

namespace {

const char* const kRetorno = "Retorno.txt";

TFaixa FaixaMF(TFPrincipal* Form) {
    return TFaixa(Form->MeMFInicial, Form->MeMfFinal, 4);
}

TTipoFaixa TipoFaixaMF(const TFPrincipal* Form) {
    if (Form->RbMfData->Checked())
        return TTipoFaixa::Data;
    if (Form->RbMfZ->Checked())
        return TTipoFaixa::Contador;
    if (Form->RbMF30dias->Checked())
        return TTipoFaixa::Fixa;
    return TTipoFaixa::Nenhuma;
}

void Informa(const AnsiString& Texto, const AnsiString& Titulo) {
    vcl::Application->MessageBox(Texto.c_str(), Titulo.c_str(), MB_ICONINFORMATION);
}

// A serial reading, as the library wrote it into Retorno.txt, in the report memo under its title.
void MostraLeitura(TFPrincipal* Form, const AnsiString& Titulo) {
    std::unique_ptr<vcl::TStringList> leitura = std::make_unique<vcl::TStringList>();
    leitura->LoadFromFile(DiretorioAplicacao + kRetorno);
    vcl::TStrings* linhas = Form->MemoRelFiscal->Lines();
    linhas->BeginUpdate();
    linhas->AddStrings(*leitura);
    linhas->Insert(0, Titulo);
    linhas->EndUpdate();
    Form->MemoSt3->Repaint();
}

// A serial reading copied where the user chooses, as a ".txt" file, and opened in Notepad.
void SalvaLeitura(TFPrincipal* Form, const AnsiString& Aviso, const AnsiString& Titulo, bool LimpaNome) {
    Informa(Aviso, Titulo);
    AnsiString nome = TDialogoArquivo(Form->SaveDialog1, "Arquivo Texto|*.txt", "txt",
                                      vcl::TOpenOptions{vcl::ofOverwritePrompt}, LimpaNome)
                          .Executa();
    if (nome.empty())
        return;

    // The dialog adds ".txt" to a name without extension and asks before replacing that file; a name
    // with another extension gets ".txt" here, and the question too.
    if (!vcl::SameText(vcl::ExtractFileExt(nome), ".txt")) {
        nome += ".txt";
        if (vcl::FileExists(nome)) {
            AnsiString pergunta = vcl::ExtractFileName(nome) + " já existe.\rDeseja substituí-lo?"_ansi;
            if (vcl::Application->MessageBox(pergunta.c_str(), "Salvar como",
                                             MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
                return;
        }
    }
    vcl::TMemoryStream copia;
    copia.LoadFromFile(DiretorioAplicacao + kRetorno);
    copia.SaveToFile(nome);
    AbreComPrograma("Notepad", nome);
    Form->MemoSt3->Lines()->Add("Relatório Salve em "_ansi + nome);
}

// What the decoding of a call left on the form, to be shown again after a later call was decoded.
class TDesfecho {
public:
    explicit TDesfecho(TFPrincipal* Form)
        : form_(Form), memo_(Form->MemoSt3->Lines()->Text()), status_(Form->LbStatus->Caption()),
          retorno_(iRetorno), ack_(Ack), st1_(St1), st2_(St2), st3_(St3), lido_(StatusLido) {
        for (size_t i = 0; i < std::size(kLeds); ++i)
            cores_[i] = (form_->*kLeds[i])->Color();
    }

    void Restaura() const {
        form_->MemoSt3->Lines()->SetText(memo_);
        form_->LbStatus->SetCaption(status_);
        for (size_t i = 0; i < std::size(kLeds); ++i)
            (form_->*kLeds[i])->SetColor(cores_[i]);
        iRetorno = retorno_;
        Ack = ack_;
        St1 = st1_;
        St2 = st2_;
        St3 = st3_;
        StatusLido = lido_;
    }

private:
    static constexpr vcl::TPanel* TFPrincipal::*kLeds[16] = {
        &TFPrincipal::LedFimPapel,     &TFPrincipal::LedPoucoPapel,    &TFPrincipal::LedErroRelogio,
        &TFPrincipal::LedEcfErro,      &TFPrincipal::LedCmdSemESC,     &TFPrincipal::LedCmdInexist,
        &TFPrincipal::LedCupomAberto,  &TFPrincipal::LedPAramInvalido, &TFPrincipal::LedTipoParamentro,
        &TFPrincipal::LedMfLotada,     &TFPrincipal::LedErroCmos,      &TFPrincipal::LedAliqNaoProg,
        &TFPrincipal::LedAliqEsgotada, &TFPrincipal::LedCancelNaoPerm, &TFPrincipal::LedCnpjIe,
        &TFPrincipal::LedCmdNaoExec,
    };

    TFPrincipal* form_;
    AnsiString memo_;
    AnsiString status_;
    vcl::TColor cores_[16];
    int32_t retorno_, ack_, st1_, st2_, st3_;
    bool lido_;
};

} // namespace

// ---- X reading.

void TFPrincipal::BtRelXClick(vcl::TObject*) {
    MemoRelFiscal->Clear();
    MemoRelFiscal->Repaint();
    MemoSt3->Clear();
    if (RbRelXECF->Checked()) {
        IniciaComando("Imprimindo Relatório"_ansi);
        AnimacaoLigada(true);
        iRetorno = Kolvanta_FI_LeituraX();
        AnalisaRetorno(iRetorno);
        return;
    }
    if (!RbRelXSerial->Checked() && !RbRelXBaixar->Checked())
        return;
    IniciaComando("Obtendo Relatório"_ansi);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_LeituraXSerial();
    AnalisaRetorno(iRetorno);
    // A refused reading leaves an earlier Retorno.txt behind: that one is never shown as this one.
    if (!ComandoExecutado())
        return;
    if (RbRelXSerial->Checked())
        MostraLeitura(this, "Leitura X pela Serial");
    else
        SalvaLeitura(this, "ESCOLHA ONDE SERÁ SALVO O ARQUIVO CONTENDO UMA LEITURA X"_ansi, "DOWNLOAD X",
                     false);
}

// ---- Z reduction.

void TFPrincipal::BtReducaoClick(vcl::TObject*) {
    IniciaComando("Enviando Comando");
    const AnsiString titulo = "EMISSÃO DA REDUÇÃO \"Z\""_ansi;
    bool ajusta = CbAjustaZ->Checked();
    if (ajusta &&
        vcl::Application->MessageBox("ATENÇÃO!!! VOCÊ MARCOU A OPÇÃO DE AJUSTE DE RELÓGIO.\r"
                                     "DESSA FORMA, O ECF AJUSTARÁ SEU RELÓGIO EM ATÉ 5 MINUTOS\r"
                                     "COM RELAÇÃO A HORA DO COMPUTADOR.!\r"
                                     "VOCê TEM CERTEZA QUE A HORA DO SEU COMPUTADOR ESTA CORRETA?"_ansi,
                                     titulo.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    std::unique_ptr<TDesfecho> reducao;
    if (vcl::Application->MessageBox("DESEJA REALMENTE EMITIR A REDUÇÃO Z?\r"
                                     "CASO NÃO SEJA UMA REDUÇÃO PENDENTE ,\r"
                                     "O ECF FICARÁ BLOQUEADO ATÉ 23:59:59!"_ansi,
                                     titulo.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The computer's clock as it is when the command goes, not when the questions came up: the user
        // may have corrected it meanwhile. One instant for both, so that midnight cannot split them.
        AnsiString data, hora;
        if (ajusta) {
            vcl::TDateTime agora = vcl::Now();
            data = vcl::FormatDateTime("ddmmyy", agora);
            hora = vcl::FormatDateTime("hhnnss", agora);
        }
        AnimacaoLigada(true);
        iRetorno = Kolvanta_FI_ReducaoZ(data.c_str(), hora.c_str());
        AnalisaRetorno(iRetorno);
        reducao = std::make_unique<TDesfecho>(this);
    }

    TBufferSaida dataReducao(6), horaReducao(6);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_DataHoraReducao(dataReducao.Data(), horaReducao.Data());
    AnalisaRetorno(iRetorno);
    MostraUltimaReducao(dataReducao.Texto(), horaReducao.Texto());
    // What the user has to see is how the reduction went, not how the date was read.
    if (reducao)
        reducao->Restaura();
}

// ---- The fiscal-memory range.

void TFPrincipal::RbMfDataClick(vcl::TObject*) {
    FaixaMF(this).PorData();
}

void TFPrincipal::RbMfZClick(vcl::TObject*) {
    FaixaMF(this).PorContador();
}

void TFPrincipal::RbMF30diasClick(vcl::TObject*) {
    vcl::TDateTime hoje = vcl::Date();
    FaixaMF(this).Fixa(vcl::FormatDateTime("dd/mm/yy", vcl::IncDay(hoje, -30)),
                       vcl::FormatDateTime("dd/mm/yy", hoje));
}

void TFPrincipal::MeMFInicialKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {
    FaixaMF(this).Colore(MeMFInicial, TipoFaixaMF(this));
}

void TFPrincipal::MeMfFinalKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {
    FaixaMF(this).Colore(MeMfFinal, TipoFaixaMF(this));
}

void TFPrincipal::MeMFInicialExit(vcl::TObject*) {
    FaixaMF(this).Completa(MeMFInicial);
}

void TFPrincipal::MeMfFinalExit(vcl::TObject*) {
    FaixaMF(this).Completa(MeMfFinal);
}

void TFPrincipal::MeMFInicialKeyPress(vcl::TObject*, char& Key) {
    TFaixa::FiltraTecla(TipoFaixaMF(this), Key);
}

void TFPrincipal::MeMfFinalKeyPress(vcl::TObject*, char& Key) {
    TFaixa::FiltraTecla(TipoFaixaMF(this), Key);
}

// ---- Fiscal-memory reading.

void TFPrincipal::BtMFClick(vcl::TObject*) {
    const char* conteudo = CbMfSimplificada->Checked() ? "s" : "c";
    MemoRelFiscal->Clear();
    MemoRelFiscal->Repaint();

    // Mode: 1-3 printed, 4-6 shown, 7-9 saved, by date, by Z counter or for the last 30 days; 10 more for
    // the command set with the electronic journal.
    TTipoFaixa tipo = TipoFaixaMF(this);
    if (tipo == TTipoFaixa::Nenhuma) {
        Informa("VOCÊ DEVE ESCOLHER SE O RELATÓRIO É POR DATA , REDUÇÕES OU DOS ÚLTIMOS 30 DIAS"_ansi,
                "CONFIGURAÇÃO"_ansi);
        return;
    }
    int modo = tipo == TTipoFaixa::Data ? 1 : tipo == TTipoFaixa::Contador ? 2 : 3;
    if (RbRelMFSerial->Checked())
        modo += 3;
    else if (RbRelMfBaixar->Checked())
        modo += 6;
    if (TipoImpressora == "TERMICA")
        modo += 10;

    const TTextosFaixa textos = {"VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE"_ansi,
                                 "O VALOR FINAL NÃO PODE SER INFERIOR AO INICIAL !!"_ansi,
                                 "A DATA FINAL NÃO PODE SER INFERIOR A DATA INICIAL !!"_ansi};
    AnsiString erro = FaixaMF(this).Verifica(tipo, textos);
    if (!erro.empty()) {
        Informa(erro, "CONFIGURAÇÃO"_ansi);
        return;
    }

    IniciaComando("Enviando Comando");
    AnimacaoLigada(true);
    AnsiString inicialTexto = MeMFInicial->Text();
    AnsiString finalTexto = MeMfFinal->Text();
    const char* inicial = inicialTexto.c_str();
    const char* final = finalTexto.c_str();
    switch (modo) {
    case 1:
    case 3:
        iRetorno = Kolvanta_FI_LeituraMemoriaFiscalData(inicial, final);
        break;
    case 11:
    case 13:
        iRetorno = Kolvanta_FI_LeituraMemoriaFiscalDataMFD(inicial, final, conteudo);
        break;
    case 2:
        iRetorno = Kolvanta_FI_LeituraMemoriaFiscalReducao(inicial, final);
        break;
    case 12:
        iRetorno = Kolvanta_FI_LeituraMemoriaFiscalReducaoMFD(inicial, final, conteudo);
        break;
    case 4:
    case 6:
    case 7:
    case 9:
        iRetorno = Kolvanta_FI_LeituraMemoriaFiscalSerialData(inicial, final);
        break;
    case 14:
    case 16:
    case 17:
    case 19:
        iRetorno = Kolvanta_FI_LeituraMemoriaFiscalSerialDataMFD(inicial, final, conteudo);
        break;
    case 5:
    case 8:
        iRetorno = Kolvanta_FI_LeituraMemoriaFiscalSerialReducao(inicial, final);
        break;
    case 15:
    case 18:
        iRetorno = Kolvanta_FI_LeituraMemoriaFiscalSerialReducaoMFD(inicial, final, conteudo);
        break;
    }
    AnalisaRetorno(iRetorno);

    int saida = modo % 10;
    if (saida < 4 || !ComandoExecutado())
        return;
    if (saida <= 6)
        MostraLeitura(this, "Leitura MF pela Serial");
    else
        SalvaLeitura(this, "ESCOLHA ONDE SERÁ SALVO O ARQUIVO CONTENDO UMA LEITURA DA MF"_ansi, "DOWNLOAD MF",
                     true);
}

} // namespace app
