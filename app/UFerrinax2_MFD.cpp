// The electronic journal panel: download, reports from a download and the type-E register.
#include "app/MfdVantelHorsk.h"
#include "app/UFerrinax2.h"

#include "platform/win32/win32.h"

namespace app {

namespace {

TFaixa FaixaMfd(TFPrincipal* Form) {
    return TFaixa(Form->MeMfdInicial, Form->MeMfdFinal, 6);
}

// Total before COO before date, should more than one be set.
TTipoFaixa TipoFaixaMfd(const TFPrincipal* Form) {
    if (Form->RbMfdTotal->Checked())
        return TTipoFaixa::Fixa;
    if (Form->RbMfdCoo->Checked())
        return TTipoFaixa::Contador;
    if (Form->RbMfdData->Checked())
        return TTipoFaixa::Data;
    return TTipoFaixa::Nenhuma;
}

// The library's range kind.
const char* CodigoFaixa(TTipoFaixa Tipo) {
    switch (Tipo) {
    case TTipoFaixa::Data:
        return "1";
    case TTipoFaixa::Contador:
        return "2";
    default:
        return "0";
    }
}

void Informa(const char* Texto, const char* Titulo) {
    vcl::Application->MessageBox(Texto, Titulo, MB_ICONINFORMATION);
}

const char* const kConfiguracao = "CONFIGURAÇÃO"_ansi;
const char* const kTituloDownload = "DOWNLOAD DA MFD";
const char* const kTituloRelatorio = "RELATÓRIO DA MFD"_ansi;
const char* const kTituloTipoE = "RELATÓRIO TIPO E"_ansi;
const char* const kFiltroMfd = "Arquivo MFD|*.MFD";

// How each command words the range rules.
struct TTextosComando {
    const char* SemTipo;
    TTextosFaixa Faixa;
};

const TTextosComando kTextosDownload = {"VOCÊ DEVE ESCOLHER SE O DOWNLOAD É POR DATA , COO OU TOTAL"_ansi,
                                        {"VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE"_ansi,
                                         "O VALOR FINAL NÃO PODE SER INFERIOR AO INICIAL !!"_ansi,
                                         "A DATA FINAL NÃO PODE SER INFERIOR A DATA INICIAL!!"_ansi}};
const TTextosComando kTextosRelatorio = {
    "VOCÊ DEVE ESCOLHER SE O RELATÓRIO É POR DATA , COO OU TOTAL"_ansi,
    {"VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE PARA GERAR O RELATÓRIO"_ansi,
     "O VALOR FINAL NÃO PODE SER INFERIOR AO INICIAL !!"_ansi,
     "A DATA FINAL NÃO PODE SER INFERIOR A DATA INICIAL !!"_ansi}};
const TTextosComando kTextosDireto = {"VOCÊ DEVE ESCOLHER SE O DOWNLOAD É POR DATA , COO OU TOTAL"_ansi,
                                      {"VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE"_ansi,
                                       "O VALOR FINAL NÃO PODE SER INFEIOR AO INICIAL !!"_ansi,
                                       "A DATA FINAL NAO PODE SER INFERIOR A DATA INICIAL !!"_ansi}};
// The register takes no COO range.
const TTextosComando kTextosTipoE = {
    "ESCOLHA SE O RELATÓRIO É POR DATA OU TOTAL, NÃO É PERMITIDO POR COO PARA ESTE RELATÓRIO."_ansi,
    {"VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE PARA GERAR O RELATÓRIO"_ansi, "",
     "A DATA FINAL NÃO PODE SER INFERIOR A DATA INICIAL !!"_ansi}};

// The range kind when the range may be sent, else Nenhuma after the box that says why.
TTipoFaixa FaixaVerificada(TFPrincipal* Form, const TTextosComando& Textos) {
    TTipoFaixa tipo = TipoFaixaMfd(Form);
    if (tipo == TTipoFaixa::Nenhuma) {
        Informa(Textos.SemTipo, kConfiguracao);
        return tipo;
    }
    AnsiString erro = FaixaMfd(Form).Verifica(tipo, Textos.Faixa);
    if (!erro.empty()) {
        Informa(erro.c_str(), kConfiguracao);
        return TTipoFaixa::Nenhuma;
    }
    return tipo;
}

// The journal of the older command set cannot be read.
bool MfdDisponivel() {
    if (TipoImpressora != "MATRICIAL")
        return true;
    Informa("ESTE MODELO DE ECF NÃO PERMITE DOWNLOAD DA MFD!!"_ansi, "RESTRIÇÃO"_ansi);
    return false;
}

AnsiString PastaRelatorios() {
    return DiretorioAplicacao + "Relatorios";
}

// The download a report is made from, or "" when none was chosen.
AnsiString EscolheDownload(TFPrincipal* Form) {
    TDialogoArquivo dialogo(Form->OpenDialog1, kFiltroMfd, "",
                            vcl::TOpenOptions{vcl::ofPathMustExist, vcl::ofFileMustExist});
    return dialogo.Executa();
}

// Where a file of this extension ("mfd", "txt", ...) is to be written, or "" when the user chose no name
// or would not replace the file there. The extension is added only when the name lacks it.
AnsiString EscolheDestino(TFPrincipal* Form, const AnsiString& Filtro, const AnsiString& Extensao) {
    AnsiString nome;
    {
        // The dialog adds the extension to a name without one and asks before replacing that file.
        TDialogoArquivo dialogo(Form->SaveDialog1, Filtro, Extensao,
                                vcl::TOpenOptions{vcl::ofOverwritePrompt});
        nome = dialogo.Executa();
    }
    if (nome.empty() || vcl::SameText(vcl::ExtractFileExt(nome), "." + Extensao))
        return nome;
    // A name with another extension: the question is asked here, about the file that will be written.
    nome += "." + Extensao;
    if (vcl::FileExists(nome)) {
        AnsiString pergunta = vcl::ExtractFileName(nome) + " já existe.\rDeseja substituí-lo?"_ansi;
        if (vcl::Application->MessageBox(pergunta.c_str(), "Salvar como",
                                         MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return AnsiString();
    }
    return nome;
}

// The journal's call went through and left its file: only then is there something to announce or open.
bool Gerado(const TFPrincipal* Form, const AnsiString& Arquivo) {
    return Form->ComandoExecutado() && vcl::FileExists(Arquivo);
}

// "dd/mm/yy" as the register wants a day: "ddmm20yy".
AnsiString DiaTipoE(const AnsiString& Data) {
    return vcl::Copy(Data, 1, 2) + vcl::Copy(Data, 4, 2) + "20" + vcl::Copy(Data, 7, 2);
}

// A report's format code and extension, from the report kind chosen.
struct TFormato {
    const char* Codigo;
    const char* Extensao;
};

TFormato FormatoRelatorio(const TFPrincipal* Form) {
    if (Form->RbRelTipoRTF->Checked())
        return {"1", "rtf"};
    if (Form->RbRelTipoMDB->Checked())
        return {"2", "mdb"};
    return {"0", "txt"};
}

} // namespace

// ---- The range.

void TFPrincipal::RbMfdDataClick(vcl::TObject*) {
    FaixaMfd(this).PorData();
}

void TFPrincipal::RbMfdCooClick(vcl::TObject*) {
    FaixaMfd(this).PorContador();
}

void TFPrincipal::RbMfdTotalClick(vcl::TObject*) {
    FaixaMfd(this).Fixa("01/01/00", "31/12/60");
}

void TFPrincipal::MeMfdInicialKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {
    FaixaMfd(this).Colore(MeMfdInicial, TipoFaixaMfd(this));
}

void TFPrincipal::MeMfdFinalKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {
    FaixaMfd(this).Colore(MeMfdFinal, TipoFaixaMfd(this));
}

void TFPrincipal::MeMfdInicialExit(vcl::TObject*) {
    FaixaMfd(this).Completa(MeMfdInicial);
}

void TFPrincipal::MeMfdFinalExit(vcl::TObject*) {
    FaixaMfd(this).Completa(MeMfdFinal);
}

void TFPrincipal::MeMfdInicialKeyPress(vcl::TObject*, char& Key) {
    TFaixa::FiltraTecla(TipoFaixaMfd(this), Key);
}

void TFPrincipal::MeMfdFinalKeyPress(vcl::TObject*, char& Key) {
    TFaixa::FiltraTecla(TipoFaixaMfd(this), Key);
}

void TFPrincipal::SbUsuarioScroll(vcl::TObject*, vcl::TScrollCode, int& ScrollPos) {
    LbUsuario->SetCaption(vcl::IntToStr(ScrollPos));
}

// ---- Download.

void TFPrincipal::BtDowloadMfdClick(vcl::TObject*) {
    if (!MfdDisponivel())
        return;
    TTipoFaixa tipo = FaixaVerificada(this, kTextosDownload);
    if (tipo == TTipoFaixa::Nenhuma)
        return;
    Informa("ESCOLHA ONDE SERÁ SALVO O ARQUIVO  DE DOWNLOAD DA MFD"_ansi, kTituloDownload);
    AnsiString destino = EscolheDestino(this, kFiltroMfd, "mfd");
    if (destino.empty())
        return;
    IniciaComando("Fazendo Download");
    AnimacaoLigada(true);
    iRetorno =
        Kolvanta_FI_DownloadMFD(destino.c_str(), CodigoFaixa(tipo), MeMfdInicial->Text().c_str(),
                                MeMfdFinal->Text().c_str(), vcl::IntToStr(SbUsuario->Position()).c_str());
    AnalisaRetornoTermica(iRetorno);
    if (Gerado(this, destino))
        Informa("DOWNLOAD REALIZADO COM SUCESSO", kTituloDownload);
}

// ---- Report from a download.

void TFPrincipal::BtRelMFDClick(vcl::TObject*) {
    TTipoFaixa tipo = FaixaVerificada(this, kTextosRelatorio);
    if (tipo == TTipoFaixa::Nenhuma)
        return;
    Informa("INFORME A LOCALIZAÇÃO DO ARQUIVO MFD"_ansi, kTituloRelatorio);
    AnsiString origem = EscolheDownload(this);
    if (origem.empty())
        return;
    Informa("INFORME ONDE SERÁ SALVO O ARQUIVO DE RELATÓRIO DA MFD"_ansi, kTituloRelatorio);
    TFormato formato = FormatoRelatorio(this);
    AnsiString destino =
        EscolheDestino(this, "Arquivo Texto|*.txt|Arquivo Rtf|*.rtf|Arquivo MDB|*.mdb", formato.Extensao);
    if (destino.empty())
        return;
    IniciaComando("Criando Relatório"_ansi);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_FormatoDadosMFD(origem.c_str(), destino.c_str(), formato.Codigo, CodigoFaixa(tipo),
                                           MeMfdInicial->Text().c_str(), MeMfdFinal->Text().c_str(),
                                           vcl::IntToStr(SbUsuario->Position()).c_str());
    AnalisaRetornoTermica(iRetorno);
    if (!Gerado(this, destino))
        return;
    Informa("ARQUIVO GERADO COM SUCESSO", kTituloRelatorio);
    // A database is for other programs to read; text and RTF are shown.
    if (std::string(formato.Codigo) != "2")
        AbreComPrograma(destino, "");
}

// ---- Download and text report in one step.

void TFPrincipal::BtRelMfdDiretoClick(vcl::TObject*) {
    if (!MfdDisponivel())
        return;
    TTipoFaixa tipo = FaixaVerificada(this, kTextosDireto);
    if (tipo == TTipoFaixa::Nenhuma)
        return;
    const AnsiString download = DiretorioAplicacao + "Relatorios\\TempMFD.MFD";
    const AnsiString relatorio = DiretorioAplicacao + "Relatorios\\TempMFD.TXT";
    // What an earlier run left is never taken for this run's result.
    vcl::ForceDirectories(PastaRelatorios());
    vcl::DeleteFile(download);
    vcl::DeleteFile(relatorio);
    const AnsiString inicial = MeMfdInicial->Text();
    const AnsiString final = MeMfdFinal->Text();
    const AnsiString usuario = vcl::IntToStr(SbUsuario->Position());

    IniciaComando("Fazendo Download");
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_DownloadMFD(download.c_str(), CodigoFaixa(tipo), inicial.c_str(), final.c_str(),
                                       usuario.c_str());
    AnalisaRetornoTermica(iRetorno);
    if (!Gerado(this, download))
        return;
    MemoSt3->Lines()->Add("Download OK");
    MemoSt3->Lines()->Add("Criando Relatório"_ansi);
    MemoSt3->Repaint();
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_FormatoDadosMFD(download.c_str(), relatorio.c_str(), "0", CodigoFaixa(tipo),
                                           inicial.c_str(), final.c_str(), usuario.c_str());
    AnalisaRetornoTermica(iRetorno);
    if (!Gerado(this, relatorio))
        return;
    Informa("ARQUIVO GERADO COM SUCESSO", kTituloRelatorio);
    AbreComPrograma(relatorio, "");
}

// ---- Type-E register.

void TFPrincipal::RbVantelHorskClick(vcl::TObject*) {
    BtRelTipoE->SetEnabled(true);
}

void TFPrincipal::RbOutroClick(vcl::TObject*) {
    BtRelTipoE->SetEnabled(true);
}

void TFPrincipal::BtRelTipoEClick(vcl::TObject*) {
    TModeloTipoE modelo = RbVantelHorsk->Checked() ? TModeloTipoE::VantelHorsk : TModeloTipoE::Outro;
    TTipoFaixa tipo = TipoFaixaMfd(this);
    if (tipo != TTipoFaixa::Data && tipo != TTipoFaixa::Fixa) {
        Informa(kTextosTipoE.SemTipo, kConfiguracao);
        return;
    }
    if (FaixaVerificada(this, kTextosTipoE) == TTipoFaixa::Nenhuma)
        return;
    Informa("INFORME A LOCALIZAÇÃO DO ARQUIVO MFD"_ansi, kTituloTipoE);
    AnsiString origem = EscolheDownload(this);
    if (origem.empty())
        return;
    Informa("INFORME ONDE SERÁ SALVO O RELATÓRIO"_ansi, kTituloTipoE);
    AnsiString destino = EscolheDestino(this, "Arquivo Texto|*.txt", "txt");
    if (destino.empty())
        return;

    IniciaComando("Criando Relatório"_ansi);
    AnimacaoLigada(true);
    // The library answers nothing that tells whether it wrote the register; the file it leaves does. The
    // user agreed to replace an earlier one, which would otherwise pass for this one.
    if (!vcl::SameText(vcl::ExpandFileName(origem), vcl::ExpandFileName(destino)))
        vcl::DeleteFile(destino);
    const AnsiString inicial = DiaTipoE(MeMfdInicial->Text());
    const AnsiString final = DiaTipoE(MeMfdFinal->Text());
    const TArgumentosTipoE argumentos = {
        origem.c_str(),      destino.c_str(), inicial.c_str(), final.c_str(),
        "Razão Social"_ansi, "Endereço"_ansi, nullptr,         "2",
    };
    try {
        GeraRegistrosTipoE(modelo, DiretorioAplicacao, argumentos);
    } catch (...) {
        AnimacaoLigada(false);
        throw;
    }

    MemoSt3->Clear();
    MemoSt3->Lines()->Add("Relatório Finalizado"_ansi);
    AnimacaoLigada(false);
    if (!vcl::FileExists(destino))
        return;
    Informa("ARQUIVO GERADO COM SUCESSO", kTituloTipoE);
    AbreComPrograma(destino, "");
}

} // namespace app
