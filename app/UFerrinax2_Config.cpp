// The configuration panel: payment methods, tax rates, non-fiscal totalizers, managerial reports,
// spacing and cutter settings.
//
// A table entry cannot be undone on the printer: each one is confirmed first, and the table is read back
// into its memo once the printer took it.
#include "app/UFerrinax2.h"

namespace app {

namespace {

// Default caption of Informa; the alíquota validity message passes a different one in its place.
const char* const kConfiguracao = "CONFIGURAÇÃO"_ansi;
const char* const kCancelado = "PROCEDIMENTO DE CADASTRO CANCELADO !";

void Informa(const AnsiString& Texto, const char* Legenda = kConfiguracao) {
    vcl::Application->MessageBox(Texto.c_str(), Legenda, MB_ICONINFORMATION);
}

// IDYES alone counts as consent, so whatever else MessageBox returns makes the callers cancel
// without sending anything.
bool Confirma(const char* Texto, const char* Legenda) {
    return vcl::Application->MessageBox(Texto, Legenda, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The text followed by spaces up to Tamanho characters, as the printer keeps its names.
AnsiString Completa(const AnsiString& Texto, size_t Tamanho) {
    AnsiString t = Texto;
    // A text already at or over the width passes through uncut. The test also guards the
    // subtraction below, which is unsigned and would wrap to a huge count. With a width of 16,
    // "CARTAO" gets 10 spaces.
    if (t.size() < Tamanho)
        t.append(Tamanho - t.size(), ' ');
    return t;
}

void LimpaEFoca(vcl::TCustomEdit* Edit) {
    Edit->Clear();
    Edit->SetFocus();
}

// The four digits of a rate typed as "99,99%" (blanks where nothing was typed).
AnsiString DigitosAliquota(const AnsiString& Texto) {
    // Positions count from 1 and position 3 is the comma, so "07,50%" gives "0750". A text cut
    // short gives fewer than four characters instead of failing, and PintaAliquota relies on that
    // to reject it.
    return vcl::Copy(Texto, 1, 2) + vcl::Copy(Texto, 4, 2);
}

// Green for a rate with all four digits and not zero, red otherwise; true when green.
bool PintaAliquota(vcl::TMaskEdit* Edit) {
    AnsiString digitos = DigitosAliquota(Edit->Text());
    // The length test catches a text without its full mask, the blank test a digit skipped inside
    // it, and the last test a zero rate. "07,50%" becomes "0750" and passes, while "7 ,50%"
    // becomes "7 50" and turns red.
    bool valida = digitos.size() == 4 && digitos.find(' ') == AnsiString::npos && digitos != "0000";
    Edit->SetColor(valida ? vcl::clLime : vcl::clRed);
    return valida;
}

} // namespace

// Checks run from the cheapest to the final one: printer type, typed text, then the confirmation.
// The command goes out after all three, and LeFormasPagamento rereads the table only if
// ComandoExecutado accepts the result.
void TFPrincipal::BtFormaPagamentoClick(vcl::TObject*) {
    MemoSt3->Clear();
    if (TipoImpressora == "MATRICIAL") {
        Informa(
            "AS FORMAS DE PAGAMENTO DE IMPRESSORAS MATRICIAS SÃO INCLUÍDAS PELO APLICATIVO DE VENDAS"_ansi);
        return;
    }
    if (EdFormaPagamento->Text().empty()) {
        Informa("DIGITE UMA DESCRIÇÃO PARA A FORMA DE PAGAMENTO !"_ansi);
        EdFormaPagamento->SetFocus();
        return;
    }
    // Padded to the same 16 characters that LeFormasPagamento cuts from each record; the two
    // widths must change together.
    AnsiString descricao = Completa(EdFormaPagamento->Text(), 16);
    AnsiString vinculo = CbVincula->Checked() ? "1" : "0";
    if (!Confirma(
            "DESEJA REALMENTE ADICIONAR A FORMA DE PAGAMENTO?\rTENHA CERTEZA AO EXECUTAR ESTE COMANDO !\r"
            "A FORMA DE PAGAMENTO NÃO PODERÁ SER APAGADA OU ALTERADA\rSEM INTERVENÇÃO TÉCNICA !!!\r\r"
            "CONTINUAR ?"_ansi,
            "ADICIONAR FORMA DE PAGAMENTO")) {
        // A refusal also throws away the typed text, so the user starts the entry again from an
        // empty field.
        Informa(kCancelado);
        LimpaEFoca(EdFormaPagamento);
        return;
    }

    MemoSt3->Lines()->Add("Enviando Finalizadora.");
    // The library call below runs inside this same click handler, before the message loop can
    // paint, so the new line is drawn now.
    MemoSt3->Repaint();
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ProgramaFormaPagamentoMFD(descricao.c_str(), vinculo.c_str());
    // The thermal decoder can be called directly because MATRICIAL has already returned above.
    AnalisaRetornoTermica(iRetorno);
    if (ComandoExecutado()) {
        MemoSt3->Lines()->Add("Relendo Formas de pagamento.");
        LeFormasPagamento();
        Informa("FORMA DE PAGAMENTO \"" + descricao + "\" INCLUÍDA COM SUCESSO"_ansi);
        // The reader clears the memo before filling it, so the blank first line has to be inserted
        // after the rereading.
        MemoFormaPagtos->Lines()->Insert(0, " ");
    }
    // Reached after a failure too: the description is cleared whether or not the printer accepted
    // it, unlike the rate and the totalizer, whose text stays for another try.
    LimpaEFoca(EdFormaPagamento);
}

// Gives colour feedback while typing and ignores the verdict; BtAliquotaClick asks PintaAliquota
// again before sending.
void TFPrincipal::MeAliquotaKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {
    PintaAliquota(MeAliquota);
}

// Here the confirmation comes before the rate is checked, so a wrong rate is reported only after
// the user has answered yes. The rate goes out as four digits without comma or percent sign, for
// example "07,50%" as "0750".
void TFPrincipal::BtAliquotaClick(vcl::TObject*) {
    if (!Confirma("DESEJA REALMENTE ADICIONAR A ALÍQUOTA?\rTENHA CERTEZA AO EXECUTAR ESTE COMANDO !\r"
                  "A ALÍQUOTA NÃO PODERÁ SER APAGADA OU ALTERADA\rSEM INTERVENÇÃO TÉCNICA !!!\r\r"
                  "CONTINUAR ?"_ansi,
                  "ADICIONAR ALÍQUOTA"_ansi)) {
        Informa(kCancelado);
        LimpaEFoca(MeAliquota);
        // Clearing from code releases no key, so MeAliquotaKeyUp does not run and the colour of
        // the emptied field has to be refreshed by hand.
        PintaAliquota(MeAliquota);
        return;
    }

    IniciaComando("CADASTRANDO ALÍQUOTA"_ansi);
    AnsiString texto = MeAliquota->Text();
    AnsiString valor = DigitosAliquota(texto);
    // Service sends 1, ICMS sends 0, and 2 goes out when neither button is checked.
    int tipo = RbServico->Checked() ? 1 : RbICMS->Checked() ? 0 : 2;
    // The colour is judged again here: a text pasted with the mouse brings no key release, and a rate
    // with a missing digit must never reach the printer.
    if (!PintaAliquota(MeAliquota)) {
        Informa("É NECESSÁRIO DIGITAR UMA ALÍQUOTA VÁLIDA!"_ansi, "CONFIGURAÇÕES"_ansi);
        MemoSt3->Clear();
        MeAliquota->SetFocus();
        return;
    }

    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ProgramaAliquota(valor.c_str(), tipo);
    AnalisaRetorno(iRetorno);
    // The older command set tells a full table only by its LED.
    bool cadastrada =
        ComandoExecutado() && (TipoImpressora == "TERMICA" || LedAliqEsgotada->Color() != vcl::clRed);
    // On failure the typed rate stays in the field for another try. The verdict is taken before
    // LeAliquotas runs, because that reader sends commands of its own and overwrites iRetorno.
    if (!cadastrada)
        return;
    MemoSt3->Lines()->Add("RELENDO ALÍQUOTAS"_ansi);
    LeAliquotas();
    MemoAliquota->Lines()->Insert(0, " ");
    Informa("Alíquota "_ansi + texto + " Cadastrada com Sucesso !");
    LimpaEFoca(MeAliquota);
    // Set directly because an empty field is an invalid rate and no key release follows Clear.
    MeAliquota->SetColor(vcl::clRed);
}

// Open to both command sets, so the result goes through AnalisaRetorno instead of one of the two
// specific decoders. The text and the index are both required before the confirmation is asked.
void TFPrincipal::BtCNFVClick(vcl::TObject*) {
    MemoSt3->Clear();
    if (EdCNFV->Text().empty()) {
        Informa("DIGITE UMA LEGENDA PARA O TOTALIZADOR!");
        EdCNFV->SetFocus();
        return;
    }
    // The choices are filled in by ImgLocalizarClick according to the command set: 1 to 28 for
    // thermal printers, 1 to 50 for the others.
    if (CbIndiceCNFV->Text().empty()) {
        Informa("ESCOLHA UM NÚMERO PARA O TOTALIZADOR!"_ansi);
        CbIndiceCNFV->SetFocus();
        return;
    }
    if (!Confirma(
            "DESEJA REALMENTE ADICIONAR O COMPROVANTE NÃO FISCAL?\rTENHA CERTEZA AO EXECUTAR ESTE COMANDO !\r"
            "O COMPROVANTE NÃO PODERÁ SER APAGADO OU ALTERADO\rSEM INTERVENÇÃO TÉCNICA !!!\r\r"
            "CONTINUAR ?"_ansi,
            "COMPROVANTE NÃO FISCAL"_ansi)) {
        Informa(kCancelado);
        LimpaEFoca(EdCNFV);
        return;
    }

    // Copied before the call because the same text is needed again for the success message. It is
    // sent as typed, without the padding that the payment methods and managerial reports get.
    AnsiString nome = EdCNFV->Text();
    MemoSt3->Lines()->Add("ENVIANDO TOTALIZADOR");
    MemoSt3->Repaint();
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(vcl::StrToInt(CbIndiceCNFV->Text()), nome.c_str());
    AnalisaRetorno(iRetorno);
    // After a failure the name and the index stay as they were, ready to be sent again.
    if (!ComandoExecutado())
        return;
    MemoSt3->Lines()->Add("RELENDO TOTALIZADORES");
    LeTotalizadoresNaoFiscais();
    MemoCNF->Lines()->Insert(0, " ");
    Informa("Totalizador " + nome + " Cadastrado com Sucesso !");
    LimpaEFoca(EdCNFV);
}

// Stops at once on MATRICIAL, for which LeRelatoriosGerenciais reads nothing either. The index
// travels as text, whereas the totalizer command takes it as a number.
void TFPrincipal::BtRelGerencialClick(vcl::TObject*) {
    MemoSt3->Clear();
    if (TipoImpressora == "MATRICIAL") {
        Informa("ESTE MODELO NÃO UTILIZA RELATÓRIO GERENCIAL"_ansi);
        return;
    }
    if (EdRelGerencial->Text().empty()) {
        Informa("DIGITE UMA DESCRIÇÃO PARA O RELATÓRIO GERENCIAL !"_ansi);
        EdRelGerencial->SetFocus();
        return;
    }
    // The 17 characters match the slice that LeRelatoriosGerenciais takes from each record. The
    // field may be limited to 15 characters by ImgLocalizarClick, and the padding then fills the
    // rest.
    AnsiString descricao = Completa(EdRelGerencial->Text(), 17);
    AnsiString indice = CbIndiceRelGerencial->Text();
    if (indice.empty()) {
        Informa("ESCOLHA UM NÚMERO PARA O TOTALIZADOR!"_ansi);
        CbIndiceRelGerencial->SetFocus();
        return;
    }
    if (!Confirma(
            "DESEJA REALMENTE ADICIONAR RELATÓRIO GERENCIAL?\rTENHA CERTEZA AO EXECUTAR ESTE COMANDO !\r"
            "O RELATÓRIO GERENCIAL NÃO PODERÁ SER APAGADO OU ALTERADO\rSEM INTERVENÇÃO TÉCNICA !!!\r\r"
            "CONTINUAR ?"_ansi,
            "ADICIONAR RELATÓRIO GERENCIAL"_ansi)) {
        Informa(kCancelado);
        LimpaEFoca(EdRelGerencial);
        return;
    }

    MemoSt3->Lines()->Add("Enviando Relatório Gerencial."_ansi);
    MemoSt3->Repaint();
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_NomeiaRelatorioGerencialMFD(indice.c_str(), descricao.c_str());
    AnalisaRetornoTermica(iRetorno);
    if (ComandoExecutado()) {
        MemoSt3->Lines()->Add("Relendo Reltórios Gerenciais."_ansi);
        LeRelatoriosGerenciais();
        Informa("RELATÓRIO GERENCIAL \""_ansi + descricao + "\" INCLUÍDO COM SUCESSO"_ansi);
        MemoRelGerencial->Lines()->Insert(0, " ");
    }
    // Clears the description after a failed command as well; the chosen index is left alone.
    LimpaEFoca(EdRelGerencial);
}

// Needs no confirmation, unlike the table entries, since a spacing can be set again with another
// value.
void TFPrincipal::BtEspacamentoClick(vcl::TObject*) {
    MemoSt3->Clear();
    // One flag is enough from here on: once the test below has passed, a false value means that
    // RbEntreCupom is checked.
    bool entreLinhas = RbEntreLinha->Checked();
    if (!entreLinhas && !RbEntreCupom->Checked()) {
        Informa("ESCOLHA O TIPO DE ESPAÇAMENTO QUE VOCÊ QUER CONFIGURAR"_ansi);
        return;
    }
    if (CbEspacamento->Text().empty()) {
        Informa("ESCOLHA UM VALOR PARA O ESPAÇAMENTO !"_ansi);
        CbEspacamento->SetFocus();
        return;
    }
    int32_t valor = vcl::StrToInt(CbEspacamento->Text());
    MemoSt3->Lines()->Add(entreLinhas ? "CONFIGURANDO ESPAÇAMENTO ENTRE LINHAS"_ansi
                                      : "CONFIGURANDO ESPAÇAMENTO ENTRE CUPONS"_ansi);
    MemoSt3->Repaint();
    AnimacaoLigada(true);
    // Both functions take the same number, so the radio button decides only which of the two
    // spacings receives it.
    iRetorno = entreLinhas ? Kolvanta_FI_EspacoEntreLinhas(valor) : Kolvanta_FI_LinhasEntreCupons(valor);
    AnalisaRetorno(iRetorno);
    if (ComandoExecutado())
        Informa("Espaçamento "_ansi + vcl::IntToStr(valor) + " configurado com sucesso!");
}

void TFPrincipal::BtConfGuilhotinaClick(vcl::TObject*) {
    AnsiString escolha = CbGuilhotina->Text();
    if (escolha.empty()) {
        Informa("ESCOLHA A CONFIGURAÇÃO A SER FEITA !"_ansi);
        CbGuilhotina->SetFocus();
        return;
    }
    // Each combo text is tied to a library function and its on or off flag, so "DESATIVA
    // GUILHOTINA" calls Kolvanta_FI_AtivaDesativaGuilhotinaMFD with 0. The texts must equal the
    // items of CbGuilhotina exactly, or the choice finds no row.
    static const struct {
        const char* Item;
        int (*Funcao)(int);
        int Flag;
    } kOpcoes[] = {{"ATIVA CORTE TOTAL", Kolvanta_FI_AtivaDesativaCorteTotalMFD, 1},
                   {"DESATIVA CORTE TOTAL", Kolvanta_FI_AtivaDesativaCorteTotalMFD, 0},
                   {"ATIVA GUILHOTINA", Kolvanta_FI_AtivaDesativaGuilhotinaMFD, 1},
                   {"DESATIVA GUILHOTINA", Kolvanta_FI_AtivaDesativaGuilhotinaMFD, 0}};
    for (const auto& opcao : kOpcoes) {
        // The comparison covers the whole text, so "ATIVA CORTE TOTAL" is not mistaken for
        // "DESATIVA CORTE TOTAL", which contains it.
        if (escolha != opcao.Item)
            continue;
        MemoSt3->Clear();
        if (TipoImpressora == "TERMICA") {
            MemoSt3->Lines()->Add("Enviando Comando");
            MemoSt3->Repaint();
        }
        AnimacaoLigada(true);
        iRetorno = opcao.Funcao(opcao.Flag);
        AnalisaRetorno(iRetorno);
        return;
    }
    // Any other text is no setting of the cutter: nothing is sent, and nothing decoded.
}

} // namespace app
