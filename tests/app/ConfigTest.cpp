// The configuration panel and the spacing and cutter settings against the emulated printer, on both
// command sets: questions, validations, messages, the texts the library receives and the tables read
// back.
#include "ConsoleFixture.h"

#include "platform/testing/Input.h"

namespace console_test {
namespace {

using platform::testing::Click;
using platform::testing::PressKeys;
using platform::testing::Target;
using platform::testing::TypeText;
using Calls_t = std::vector<std::string>;

// Ends inside the [Printer] section with a line break, so a key appended to this text, such as
// MinCouponSpacing, belongs to the printer. A new section may follow just as well.
const char* const kMatricial = "[Printer]\nModel=SefraFI\nPort=COM1\n";

struct Impressora {
    const char* nome;
    const char* config; // KolvEmu.ini; empty: the thermal printer on USB
    // Selects the expectations: the thermal printer is asked for its status with
    // RetornoImpressoraMFD and explains refusals in the memo, the matrix one with
    // RetornoImpressora and leaves the memo empty.
    bool termica;
};

const Impressora kImpressoras[] = {{"Termica", "", true}, {"Matricial", kMatricial, false}};

class Config : public ConsoleTest {
protected:
    // The fixture's own set-up comes first, because locating needs the emulator and the form. Both
    // panels are opened here, so each test has to bring the one it needs to the front, which Clica
    // does.
    void SetUp() override {
        ConsoleTest::SetUp();
        Localiza();
        form->ImgConfigClick(form);
        form->ImgComandosClick(form);
        RunUntilIdle();
    }

    // The arguments of the last call of a library function as the printer's log writes them ("" when it
    // was not called since the last ClearCalls).
    std::string Argumentos(const std::string& funcao) const {
        int n = KolvEmu_ReadLog(nullptr, 0);
        std::string log(size_t(n) + 1, '\0');
        KolvEmu_ReadLog(log.data(), n + 1);
        log.resize(size_t(n));
        // The opening parenthesis belongs to the key. Without it a search for
        // VerificaRecebimentoNaoFiscal would also match the function of that name ending in MFD.
        const std::string chave = "Kolvanta_FI_" + funcao + "(";
        Calls_t desde = CallsSinceClear();
        // The search runs from the end to get the latest call. The log may still hold calls from
        // before the last ClearCalls, so the function must also be in the current call list.
        size_t at = log.rfind(chave);
        if (at == std::string::npos || std::find(desde.begin(), desde.end(), funcao) == desde.end())
            return "";
        at += chave.size();
        // Cuts at the text between the arguments and the result rather than at the first closing
        // parenthesis, so an argument may contain one. A line with ProgramaAliquota("1350", 0)
        // followed by its result gives "1350", 0 with the quotes kept.
        return log.substr(at, log.find(") = ", at) - at);
    }

    // A click on a button of one of the two panels, brought to the front first (both cover the same
    // place).
    void Clica(const std::string& nome) {
        vcl::TControl* botao = dynamic_cast<vcl::TControl*>(form->FindComponent(nome));
        ASSERT_NE(botao, nullptr) << nome;
        // Climbs from the button through its parents and raises the panel it sits on. Otherwise
        // the other panel could lie over the button and take the click.
        for (vcl::TControl* c = botao; c != nullptr; c = c->Parent())
            if (c == form->PnConfig || c == form->PnComandos)
                c->BringToFront();
        Advance(500);
        Click(Target::Name(nome));
        RunUntilIdle();
    }
    // The text typed into an edit from its first position (what was there before is replaced).
    void Digita(vcl::TCustomEdit* edit, const std::string& texto) {
        // In the masked rate edit, clearing leaves the mask standing, so Home is needed to put the
        // caret on the first digit. The text goes in as key presses because the colour of that
        // edit follows the typing.
        edit->Clear();
        edit->SetFocus();
        RunUntilIdle();
        PressKeys("Home");
        TypeText(texto);
    }
    void Escolhe(vcl::TComboBox* lista, const std::string& item) {
        // An item that is not in the list gives index -1 and so an empty selection, which the
        // assertion below reports. The assertion leaves this helper but not the test that called
        // it.
        lista->SetItemIndex(lista->Items()->IndexOf(item));
        ASSERT_EQ(lista->Text(), item);
    }

    // The memo's lines as written: a line the memo wraps at its width counts once.
    std::vector<std::string> Memo() const {
        // Splits the text of the whole memo at its line breaks instead of using the line list,
        // which would also contain the breaks made by wrapping.
        std::vector<std::string> linhas;
        vcl::AnsiString texto = form->MemoSt3->Text();
        size_t at = 0;
        while (at < texto.size()) {
            size_t fim = texto.find("\r\n", at);
            if (fim == std::string::npos)
                fim = texto.size();
            // The decoder ends its line with a carriage return of its own.
            std::string linha = texto.substr(at, fim - at);
            // A line ending in two carriage returns and a line feed is split before the second
            // one, which leaves one at the end of the text. It is removed here so that
            // expectations can be plain strings.
            if (!linha.empty() && linha.back() == '\r')
                linha.pop_back();
            linhas.push_back(linha);
            at = fim + 2;
        }
        // Drops the empty lines at the end, but keeps those between messages. A memo with nothing
        // in it gives an empty vector.
        while (!linhas.empty() && linhas.back().empty())
            linhas.pop_back();
        return linhas;
    }
    // Every line of a memo, the empty ones at the end included.
    static std::vector<std::string> TodasAsLinhas(vcl::TMemo* memo) {
        // Used where the number of empty slots matters, as in the rate table. Memo() would cut
        // them off.
        std::vector<std::string> linhas;
        for (int i = 0; i < memo->Lines()->Count(); ++i)
            linhas.push_back(memo->Lines()->Strings(i));
        return linhas;
    }
    bool Contem(vcl::TMemo* memo, const std::string& linha) const {
        // The whole line must match, padding included. A description that lost its trailing blanks
        // is not found.
        for (const std::string& l : Lines(memo->Lines()))
            if (l == linha)
                return true;
        return false;
    }
};

// Each TEST_P on this class runs once for every entry of the printer table, with that entry's
// configuration handed to the fixture through Printer().
class ConfigPorImpressora : public Config, public ::testing::WithParamInterface<Impressora> {
    std::string Printer() const override { return GetParam().config; }
};

// The printer's name becomes the last part of the test name. GoogleTest accepts letters, digits
// and underscores there, which a new entry has to respect.
INSTANTIATE_TEST_SUITE_P(Protocolos, ConfigPorImpressora, ::testing::ValuesIn(kImpressoras),
                         [](const ::testing::TestParamInfo<Impressora>& info) { return info.param.nome; });

class ConfigMatricial : public Config {
    std::string Printer() const override { return kMatricial; }
};

// ---- Payment methods.

TEST_F(Config, APaymentMethodIsProgrammedPaddedAndReadBack) {
    struct Case {
        std::string descricao;
        bool vincula;
        // The description is filled with blanks to 16 characters: "Convenio" has 8 and gets 8
        // more, "Vale Troca" has 10 and gets 6. The second argument is the tick of the link box,
        // as "1" or "0".
        std::string argumentos;
        std::string linha;
    } cases[] = {
        {"Convenio", true, "\"Convenio        \", \"1\"", "04 - Convenio        "},
        {"Vale Troca", false, "\"Vale Troca      \", \"0\"", "05 - Vale Troca      "},
    };
    // Both cases run on the same printer, one after the other. The first takes slot 04 and the
    // second 05, so their order cannot be changed without changing the expected lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descricao);
        Digita(form->EdFormaPagamento, c.descricao);
        form->CbVincula->SetChecked(c.vincula);
        auto& pergunta = Dialogs().When("DESEJA REALMENTE ADICIONAR A FORMA DE PAGAMENTO?").Press("Sim");
        auto& sucesso = Dialogs()
                            .When("FORMA DE PAGAMENTO \"" + c.descricao +
                                  std::string(16 - c.descricao.size(), ' ') + "\" INCLUÍDA COM SUCESSO"_ansi)
                            .Press("OK");
        ClearCalls();
        Clica("BtFormaPagamento");
        EXPECT_NE(pergunta.SeenText().find("ADICIONAR FORMA DE PAGAMENTO"), std::string::npos);
        EXPECT_NE(pergunta.SeenText().find("SEM INTERVENÇÃO TÉCNICA !!!"_ansi), std::string::npos);
        EXPECT_NE(sucesso.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
        // The table is read again after the status of the programming call is known, and that
        // reading has a status call of its own.
        EXPECT_EQ(CallsSinceClear(), (Calls_t{"ProgramaFormaPagamentoMFD", "RetornoImpressoraMFD",
                                              "VerificaFormasPagamento", "RetornoImpressoraMFD"}));
        EXPECT_EQ(Argumentos("ProgramaFormaPagamentoMFD"), c.argumentos);
        std::vector<std::string> tabela = Lines(form->MemoFormaPagtos->Lines());
        // One leading line holding a single blank, then twenty more. Thanks to that first line,
        // the index of a line is also the number of its slot.
        ASSERT_EQ(tabela.size(), 21u);
        EXPECT_EQ(tabela[0], " ");
        EXPECT_TRUE(Contem(form->MemoFormaPagtos, c.linha)) << testing::PrintToString(tabela);
        EXPECT_EQ(form->EdFormaPagamento->Text(), "");
        EXPECT_EQ(form->ActiveControl(), form->EdFormaPagamento);
    }
}

// The printer's refusals show in the memo; no success is reported and the edit is emptied all the same.
TEST_F(Config, ARefusedPaymentMethodIsNotReportedAsIncluded) {
    struct Case {
        std::string descricao;
        // A row with a fault gets a new printer, while an empty text keeps the one from before.
        // The refusal rows therefore stand first, ahead of any simulated failure.
        std::string faults;
        std::vector<std::string> memo;
    } cases[] = {
        {"dinheiro", "", {"DESCRIÇÃO FORMA DE PAGAMENTO IGUAL JÁ PROGRAMADA"_ansi}},
        {"1234", "", {"DESCRICAO SEM CARACTER ALFABÉTICO NÃO PERMITIDO"_ansi}},
        // No printer on the port, or a status that could not be read: nothing is judged.
        {"Ticket", "[Faults]\nProgramaFormaPagamentoMFD=-5\n", {}},
        {"Ticket", "[Faults]\nRetornoImpressoraMFD=0\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descricao + " " + c.faults);
        if (!c.faults.empty())
            Emu(c.faults);
        Digita(form->EdFormaPagamento, c.descricao);
        Dialogs().When("DESEJA REALMENTE ADICIONAR A FORMA DE PAGAMENTO?").Press("Sim");
        ClearCalls();
        Clica("BtFormaPagamento");
        Calls_t chamadas = CallsSinceClear();
        ASSERT_FALSE(chamadas.empty());
        EXPECT_EQ(chamadas.front(), "ProgramaFormaPagamentoMFD");
        // What follows the programming call differs between the rows, so the list is not compared
        // in full. What they share is the first call and the absence of a new table reading.
        EXPECT_EQ(std::count(chamadas.begin(), chamadas.end(), "VerificaFormasPagamento"), 0);
        EXPECT_EQ(Memo(), c.memo);
        EXPECT_EQ(form->EdFormaPagamento->Text(), "");
        EXPECT_EQ(form->ActiveControl(), form->EdFormaPagamento);
    }
}

TEST_F(Config, AFatalCodeEndsTheProgramWithoutReadingTheTableAgain) {
    // The printer is replaced after set-up has located the first one, so the failure hits the
    // button's call and not the search for the printer.
    Emu("[Faults]\nProgramaFormaPagamentoMFD=-6\n");
    Digita(form->EdFormaPagamento, "Ticket");
    Dialogs().When("DESEJA REALMENTE ADICIONAR A FORMA DE PAGAMENTO?").Press("Sim");
    auto& fatal = Dialogs().When("O programa será finalizado!!!"_ansi).Press("OK");
    ClearCalls();
    Clica("BtFormaPagamento");
    EXPECT_NE(fatal.SeenText().find("Impressora Desligada"), std::string::npos);
    // No status and no table reading follow: a fatal code stops the handler at its first call.
    EXPECT_EQ(CallsSinceClear(), Calls_t{"ProgramaFormaPagamentoMFD"});
    EXPECT_TRUE(FimSolicitado());
}

// ---- What the matrix printers do not have.

TEST_F(ConfigMatricial, PaymentMethodsAndManagerialReportsOnlyShowTheRestriction) {
    struct Case {
        const char* botao;
        vcl::TEdit* edit;
        const char* mensagem;
    } cases[] = {
        {"BtFormaPagamento", form->EdFormaPagamento,
         "AS FORMAS DE PAGAMENTO DE IMPRESSORAS MATRICIAS SÃO INCLUÍDAS PELO APLICATIVO DE VENDAS"_ansi},
        {"BtRelGerencial", form->EdRelGerencial, "ESTE MODELO NÃO UTILIZA RELATÓRIO GERENCIAL"_ansi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.botao);
        Digita(c.edit, "Cheque");
        // The number is chosen and the description typed, so neither missing entry could explain
        // the box. What stops the handler is the model.
        Escolhe(form->CbIndiceRelGerencial, "05");
        auto& box = Dialogs().When(c.mensagem).Press("OK");
        ClearCalls();
        Clica(c.botao);
        EXPECT_NE(box.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
        EXPECT_TRUE(CallsSinceClear().empty());
        EXPECT_TRUE(Memo().empty());
        EXPECT_EQ(c.edit->Text(), "Cheque") << "nothing else is done";
    }
}

// ---- Missing entries and "No".

TEST_F(Config, MissingEntriesAreAskedForBeforeAnyQuestion) {
    struct Case {
        const char* botao;
        vcl::TEdit* edit;
        const char* texto;
        const char* mensagem;
        // The control that must have the focus after OK. It is null where no particular one is
        // expected, and the check is then skipped.
        vcl::TWinControl* foco;
    } cases[] = {
        {"BtFormaPagamento", form->EdFormaPagamento, "",
         "DIGITE UMA DESCRIÇÃO PARA A FORMA DE PAGAMENTO !"_ansi, form->EdFormaPagamento},
        {"BtCNFV", form->EdCNFV, "", "DIGITE UMA LEGENDA PARA O TOTALIZADOR!", form->EdCNFV},
        {"BtCNFV", form->EdCNFV, "Sangria", "ESCOLHA UM NÚMERO PARA O TOTALIZADOR!"_ansi, form->CbIndiceCNFV},
        {"BtRelGerencial", form->EdRelGerencial, "", "DIGITE UMA DESCRIÇÃO PARA O RELATÓRIO GERENCIAL !"_ansi,
         form->EdRelGerencial},
        {"BtRelGerencial", form->EdRelGerencial, "Sangria", "ESCOLHA UM NÚMERO PARA O TOTALIZADOR!"_ansi,
         form->CbIndiceRelGerencial},
        {"BtConfGuilhotina", nullptr, "", "ESCOLHA A CONFIGURAÇÃO A SER FEITA !"_ansi, form->CbGuilhotina},
        {"BtEspacamento", nullptr, "", "ESCOLHA O TIPO DE ESPAÇAMENTO QUE VOCÊ QUER CONFIGURAR"_ansi,
         nullptr},
    };
    // Set explicitly, so that no number is selected in either list. The rows with an empty edit
    // thus lack both entries and show that the description is asked for first.
    form->CbIndiceCNFV->SetItemIndex(-1);
    form->CbIndiceRelGerencial->SetItemIndex(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mensagem);
        if (c.edit)
            Digita(c.edit, c.texto);
        form->MemoSt3->Lines()->Add("antes");
        // Moves the focus to an unrelated button. A control found active afterwards was therefore
        // put in focus by the handler or by the click, not by the typing above.
        form->BtMenuPrincipal->SetFocus();
        auto& box = Dialogs().When(c.mensagem).Press("OK");
        ClearCalls();
        Clica(c.botao);
        EXPECT_NE(box.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
        EXPECT_TRUE(CallsSinceClear().empty());
        if (c.foco) {
            EXPECT_EQ(form->ActiveControl(), c.foco);
        }
        if (c.edit) {
            EXPECT_EQ(c.edit->Text(), c.texto) << "kept for another try";
        }
    }
}

TEST_F(Config, AnsweringNoCancelsAndEmptiesTheEdit) {
    struct Case {
        const char* botao;
        // The common base class, because the tax rate is typed into a masked edit while the other
        // three are plain ones.
        vcl::TCustomEdit* edit;
        const char* texto;
        const char* pergunta;
        const char* legenda;
    } cases[] = {
        {"BtFormaPagamento", form->EdFormaPagamento, "Cheque",
         "A FORMA DE PAGAMENTO NÃO PODERÁ SER APAGADA"_ansi, "ADICIONAR FORMA DE PAGAMENTO"},
        {"BtAliquota", form->MeAliquota, "1800", "A ALÍQUOTA NÃO PODERÁ SER APAGADA"_ansi,
         "ADICIONAR ALÍQUOTA"_ansi},
        {"BtCNFV", form->EdCNFV, "Sangria", "O COMPROVANTE NÃO PODERÁ SER APAGADO"_ansi,
         "COMPROVANTE NÃO FISCAL"_ansi},
        {"BtRelGerencial", form->EdRelGerencial, "Sangria",
         "O RELATÓRIO GERENCIAL NÃO PODERÁ SER APAGADO"_ansi, "ADICIONAR RELATÓRIO GERENCIAL"_ansi},
    };
    // Without a number these two buttons would stop at the missing entry and the question would
    // not appear.
    Escolhe(form->CbIndiceCNFV, "7");
    Escolhe(form->CbIndiceRelGerencial, "05");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.botao);
        Digita(c.edit, c.texto);
        auto& pergunta = Dialogs().When(c.pergunta).Press("Não"_ansi);
        auto& cancelado = Dialogs().When("PROCEDIMENTO DE CADASTRO CANCELADO !").Press("OK");
        ClearCalls();
        Clica(c.botao);
        EXPECT_NE(pergunta.SeenText().find(c.legenda), std::string::npos);
        EXPECT_NE(pergunta.SeenText().find("CONTINUAR ?"), std::string::npos);
        EXPECT_NE(cancelado.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
        EXPECT_TRUE(CallsSinceClear().empty());
        EXPECT_EQ(form->ActiveControl(), c.edit);
        // The masked edit is not empty when cleared: its text is still the mask, with blanks in
        // place of the digits. The other edits have to be really empty.
        EXPECT_TRUE(c.edit == form->MeAliquota ? form->MeAliquota->Text() == "  ,  %"
                                               : c.edit->Text().empty());
    }
    EXPECT_EQ(form->MeAliquota->Color(), vcl::clRed) << "an empty rate is not valid";
}

// ---- Tax rates.

TEST_F(Config, TheRateEditTurnsGreenOnlyForFourDigitsThatAreNotZero) {
    struct Case {
        const char* teclas;
        const char* texto;
        bool valida;
    } cases[] = {
        {"1800", "18,00%", true},  {"0001", "00,01%", true}, {"9999", "99,99%", true},
        {"0000", "00,00%", false}, {"18", "18,  %", false},  {"1", "1 ,  %", false},
        {"18a5", "18,5 %", false},
    };
    // The letter in "18a5" is ignored by the mask and the 5 takes the third place, which gives
    // "18,5 %" and stays red. "0001" is accepted: the smallest rate that is not zero, 00,01%.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.teclas);
        Digita(form->MeAliquota, c.teclas);
        EXPECT_EQ(form->MeAliquota->Text(), c.texto);
        EXPECT_EQ(form->MeAliquota->Color(), c.valida ? vcl::clLime : vcl::clRed);
    }
    Digita(form->MeAliquota, "1800");
    // Three digits are left, so the colour has to be worked out again when something is deleted as
    // well, not just when a digit is added.
    PressKeys("Backspace");
    EXPECT_EQ(form->MeAliquota->Color(), vcl::clRed) << "a digit rubbed out";
}

TEST_P(ConfigPorImpressora, ATaxRateIsProgrammedAndReadBack) {
    bool termica = GetParam().termica;
    struct Case {
        const char* teclas;
        vcl::TRadioButton* tipo;
        // The digits go to the library without the comma, as text. The number after them is the
        // kind of rate: 0 with the ICMS button and 1 with the service button.
        std::string argumentos;
        std::string linha;
        const char* mensagem;
    } cases[] = {
        {"1350", form->RbICMS, "\"1350\", 0", "06 - 13,50%", "Alíquota 13,50% Cadastrada com Sucesso !"_ansi},
        {"0275", form->RbServico, "\"0275\", 1", "07 - 02,75% ISS",
         "Alíquota 02,75% Cadastrada com Sucesso !"_ansi},
    };
    // The blank line the program puts first, then the sixteen slots (the empty ones as empty lines).
    std::vector<std::string> tabela = {" ",           "01 - 18,00%", "02 - 12,00%",
                                       "03 - 07,00%", "04 - 25,00%", "05 - 05,00% ISS"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.teclas);
        Digita(form->MeAliquota, c.teclas);
        c.tipo->SetChecked(true);
        Dialogs().When("DESEJA REALMENTE ADICIONAR A ALÍQUOTA?"_ansi).Press("Sim");
        Dialogs().When(c.mensagem).Press("OK");
        ClearCalls();
        Clica("BtAliquota");
        std::string st = termica ? "RetornoImpressoraMFD" : "RetornoImpressora";
        // Three functions, each followed by its status: program, read the rates, read which of
        // them are ISS. The last one is needed for the mark at the end of the line, as in "07 -
        // 02,75% ISS".
        EXPECT_EQ(CallsSinceClear(), (Calls_t{"ProgramaAliquota", st, "RetornoAliquotas", st,
                                              "VerificaIndiceAliquotasIss", st}));
        EXPECT_EQ(Argumentos("ProgramaAliquota"), c.argumentos);
        // The expected table grows with the loop, because the second rate is added to a printer
        // that already holds the first.
        tabela.push_back(c.linha);
        std::vector<std::string> esperada = tabela;
        // 17 is the leading line plus sixteen slots. After the first case seven lines are filled
        // and resize adds ten empty strings for the free slots.
        esperada.resize(17);
        EXPECT_EQ(TodasAsLinhas(form->MemoAliquota), esperada);
        EXPECT_EQ(form->MeAliquota->Text(), "  ,  %");
        EXPECT_EQ(form->MeAliquota->Color(), vcl::clRed);
        EXPECT_EQ(form->ActiveControl(), form->MeAliquota);
    }
}

// The question comes first; then a rate that is not valid never reaches the printer.
TEST_F(Config, AnInvalidRateIsRefusedAfterTheQuestion) {
    struct Case {
        const char* teclas;
        // Tells whether the colour has been brought up to date. Without a key press it has not, so
        // the handler must judge the text itself.
        bool pintar; // typed (the colour follows) or set without a key (as a paste with the mouse)
    } cases[] = {{"0000", true}, {"", true}, {"18", true}, {"0000", false}, {"1 5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.teclas);
        if (c.pintar) {
            Digita(form->MeAliquota, c.teclas);
        } else {
            // Gives the edit a neutral colour, which means the red expected at the end must come
            // from the button's handler.
            form->MeAliquota->SetColor(vcl::clWindow);
            // Builds the text the mask would show: "0000" becomes "00,00%", and "1 5" becomes "1
            // ,5%", with a blank where a digit should be.
            form->MeAliquota->SetText(std::string(c.teclas).substr(0, 2) + "," +
                                      std::string(c.teclas).substr(2) + "%");
        }
        auto& pergunta = Dialogs().When("DESEJA REALMENTE ADICIONAR A ALÍQUOTA?"_ansi).Press("Sim");
        auto& recusa = Dialogs().When("É NECESSÁRIO DIGITAR UMA ALÍQUOTA VÁLIDA!"_ansi).Press("OK");
        ClearCalls();
        Clica("BtAliquota");
        EXPECT_TRUE(pergunta.Used());
        EXPECT_NE(recusa.SeenText().find("CONFIGURAÇÕES"_ansi), std::string::npos);
        EXPECT_TRUE(CallsSinceClear().empty());
        EXPECT_TRUE(Memo().empty());
        EXPECT_EQ(form->MeAliquota->Color(), vcl::clRed);
        EXPECT_EQ(form->ActiveControl(), form->MeAliquota);
    }
}

// A full table on both command sets; the older one is judged also by the rates-exhausted LED, even when
// the command-not-executed LED stays off.
TEST_P(ConfigPorImpressora, ARefusedTaxRateIsNotReportedAsProgrammed) {
    bool termica = GetParam().termica;
    struct Case {
        const char* nome;
        // The command set the row belongs to. The two rows with the same fault show why it
        // matters: the older set takes the LED as a refusal, the newer one reports success because
        // no error number came with it.
        bool termica;
        std::string config; // added to the printer's
        bool cheia;         // the other eleven rates taken first
        vcl::TRadioButton* tipo;
        bool cadastrada;
        bool ledEsgotada;
        std::vector<std::string> memo;
    } cases[] = {
        {"table full", true, "", true, form->RbICMS, false, true, {"TODAS ALÍQUOTAS JÁ PROGRAMADAS"_ansi}},
        {"table full", false, "", true, form->RbICMS, false, true, {}},
        {"only the LED",
         false,
         "[Faults]\nProgramaAliquota=1;st1=0;st2=8;exec=1\n",
         false,
         form->RbICMS,
         false,
         true,
         {}},
        // (the table read again afterwards puts the LEDs out)
        {"the LED without an error number",
         true,
         "[Faults]\nProgramaAliquota=1;st1=0;st2=8;exec=1\n",
         false,
         form->RbICMS,
         true,
         false,
         {}},
        {"ISS without municipal registration",
         true,
         "MunicipalRegistration=0\n",
         false,
         form->RbServico,
         false,
         false,
         {"ALÍQUOTA DE ISS NÃO PERMITIDA SEM INSCRIÇÃO MUNICIPAL"_ansi}},
        {"a status that was not read",
         true,
         "[Faults]\nRetornoImpressoraMFD=0\n",
         false,
         form->RbICMS,
         false,
         false,
         {}},
    };
    for (const Case& c : cases) {
        // Rows for the other command set are left out. Both sets share the table so that their
        // different judgements stand side by side.
        if (c.termica != termica)
            continue;
        SCOPED_TRACE(c.nome);
        std::string printer = termica ? "[Printer]\n" : kMatricial;
        // The row's text is appended to the printer's section: it may go on with a further key, as
        // MunicipalRegistration does, or open a section for faults. A new printer per row also
        // keeps a full table out of the next one.
        Emu(printer + c.config);
        // A new printer holds five rates.
        for (int i = 0; c.cheia && i < 11; ++i)
            ASSERT_EQ(Kolvanta_FI_ProgramaAliquota("0100", 0), 1);
        // The eleven calls that fill the table bypass the form, and with the five rates already
        // there they make sixteen. They are removed from the call list by the ClearCalls before
        // the click.
        Digita(form->MeAliquota, "1350");
        c.tipo->SetChecked(true);
        Dialogs().When("DESEJA REALMENTE ADICIONAR A ALÍQUOTA?"_ansi).Press("Sim");
        if (c.cadastrada)
            Dialogs().When("Alíquota 13,50% Cadastrada com Sucesso !"_ansi).Press("OK");
        ClearCalls();
        Clica("BtAliquota");
        // Success gives programming, two table readings and a status after each, six in all. A
        // refusal ends after the first pair.
        EXPECT_EQ(CallsSinceClear().size(), c.cadastrada ? 6u : 2u)
            << "the table is read again only after success";
        EXPECT_EQ(form->LedAliqEsgotada->Color(), c.ledEsgotada ? vcl::clRed : vcl::clBtnFace);
        if (!c.cadastrada) {
            EXPECT_EQ(Memo(), c.memo);
            EXPECT_EQ(form->MeAliquota->Text(), "13,50%") << "kept for another try";
        }
    }
}

// ---- Non-fiscal totalizers and managerial reports.

TEST_P(ConfigPorImpressora, ANonFiscalTotalizerIsNamedOnceAndReadBack) {
    bool termica = GetParam().termica;
    std::string st = termica ? "RetornoImpressoraMFD" : "RetornoImpressora";
    // The number is picked once and serves both halves of the test, since the second attempt must
    // aim at the same totalizer.
    Escolhe(form->CbIndiceCNFV, "7");
    Digita(form->EdCNFV, "Taxa Entrega");
    auto& pergunta = Dialogs().When("DESEJA REALMENTE ADICIONAR O COMPROVANTE NÃO FISCAL?"_ansi).Press("Sim");
    auto& sucesso = Dialogs().When("Totalizador Taxa Entrega Cadastrado com Sucesso !").Press("OK");
    ClearCalls();
    Clica("BtCNFV");
    EXPECT_NE(pergunta.SeenText().find("COMPROVANTE NÃO FISCAL"_ansi), std::string::npos);
    EXPECT_TRUE(sucesso.Used());
    EXPECT_EQ(CallsSinceClear(),
              (Calls_t{"NomeiaTotalizadorNaoSujeitoIcms", st,
                       termica ? "VerificaRecebimentoNaoFiscalMFD" : "VerificaRecebimentoNaoFiscal", st}));
    EXPECT_EQ(Argumentos("NomeiaTotalizadorNaoSujeitoIcms"), "7, \"Taxa Entrega\"") << "the name as typed";
    std::vector<std::string> tabela = Lines(form->MemoCNF->Lines());
    // The leading line plus 30 totalizers on the thermal printer or 50 on the matrix one, which
    // are also read by different functions.
    ASSERT_EQ(tabela.size(), termica ? 31u : 51u);
    EXPECT_EQ(tabela[0], " ");
    // Compares the first 17 characters, 5 for "07 - " and 12 for the name, because what follows
    // the name in this table is of no concern here.
    EXPECT_EQ(tabela[7].substr(0, 17), "07 - Taxa Entrega");
    EXPECT_EQ(form->EdCNFV->Text(), "");
    EXPECT_EQ(form->ActiveControl(), form->EdCNFV);

    // The same number a second time: the printer refuses, the name stays in the edit.
    Digita(form->EdCNFV, "Outra Taxa");
    Dialogs().When("DESEJA REALMENTE ADICIONAR O COMPROVANTE NÃO FISCAL?"_ansi).Press("Sim");
    ClearCalls();
    Clica("BtCNFV");
    EXPECT_EQ(CallsSinceClear(), (Calls_t{"NomeiaTotalizadorNaoSujeitoIcms", st}));
    // Common to both printers. The reason in words is expected from the thermal one alone, so the
    // next check depends on the printer.
    EXPECT_EQ(form->LedCmdNaoExec->Color(), vcl::clRed);
    EXPECT_EQ(Memo(), termica ? std::vector<std::string>{"TOTALIZADOR NÃO FISCAL JÁ PROGRAMADO"_ansi}
                              : std::vector<std::string>{});
    // A refused name can be corrected and sent again. The managerial report below behaves
    // differently and empties its edit even then.
    EXPECT_EQ(form->EdCNFV->Text(), "Outra Taxa");
}

TEST_F(Config, AManagerialReportIsNamedPaddedOnceAndReadBack) {
    // The items of this list have two digits, and the number is sent as text: "05" in quotes,
    // unlike the plain 7 of the totalizer.
    Escolhe(form->CbIndiceRelGerencial, "05");
    Digita(form->EdRelGerencial, "Fechamento");
    auto& pergunta = Dialogs().When("DESEJA REALMENTE ADICIONAR RELATÓRIO GERENCIAL?"_ansi).Press("Sim");
    auto& sucesso =
        Dialogs().When("RELATÓRIO GERENCIAL \"Fechamento       \" INCLUÍDO COM SUCESSO"_ansi).Press("OK");
    ClearCalls();
    Clica("BtRelGerencial");
    EXPECT_NE(pergunta.SeenText().find("ADICIONAR RELATÓRIO GERENCIAL"_ansi), std::string::npos);
    EXPECT_TRUE(sucesso.Used());
    EXPECT_EQ(CallsSinceClear(), (Calls_t{"NomeiaRelatorioGerencialMFD", "RetornoImpressoraMFD",
                                          "VerificaRelatorioGerencialMFD", "RetornoImpressoraMFD"}));
    // The name is filled to 17 characters here, one more than a payment method: "Fechamento" has
    // 10 and gets 7 blanks. The message and the table line show the same padding.
    EXPECT_EQ(Argumentos("NomeiaRelatorioGerencialMFD"), "\"05\", \"Fechamento       \"");
    std::vector<std::string> tabela = Lines(form->MemoRelGerencial->Lines());
    ASSERT_EQ(tabela.size(), 31u);
    EXPECT_EQ(tabela[0], " ");
    EXPECT_EQ(tabela[5], "05 - Fechamento       ");
    EXPECT_EQ(form->EdRelGerencial->Text(), "");
    EXPECT_EQ(form->ActiveControl(), form->EdRelGerencial);

    Digita(form->EdRelGerencial, "Outro");
    Dialogs().When("DESEJA REALMENTE ADICIONAR RELATÓRIO GERENCIAL?"_ansi).Press("Sim");
    ClearCalls();
    Clica("BtRelGerencial");
    // The number is still selected from the first round, so this is a second name for report 05.
    // After the refusal the table is not read again.
    EXPECT_EQ(CallsSinceClear(), (Calls_t{"NomeiaRelatorioGerencialMFD", "RetornoImpressoraMFD"}));
    EXPECT_EQ(Memo(), std::vector<std::string>{"RELATÓRIO GERENCIAL JÁ PROGRAMADO"_ansi});
    EXPECT_EQ(form->EdRelGerencial->Text(), "") << "emptied whatever the outcome";
}

// ---- Spacing and cutter.

TEST_P(ConfigPorImpressora, SpacingIsSentAsTheNumberPicked) {
    bool termica = GetParam().termica;
    std::string st = termica ? "RetornoImpressoraMFD" : "RetornoImpressora";
    // Sets the minimum that the cases below are measured against. The key lands in the [Printer]
    // section in both variants.
    Emu((termica ? std::string("[Printer]\n") : std::string(kMatricial)) + "MinCouponSpacing=5\n");

    form->RbEntreLinha->SetChecked(true);
    // A kind is picked but no value, the opposite of the test further down. The box must appear
    // before any call, and the focus moves to the list of values.
    form->CbEspacamento->SetItemIndex(-1);
    Dialogs().When("ESCOLHA UM VALOR PARA O ESPAÇAMENTO !"_ansi).Press("OK");
    ClearCalls();
    Clica("BtEspacamento");
    EXPECT_TRUE(CallsSinceClear().empty());
    EXPECT_EQ(form->ActiveControl(), form->CbEspacamento);

    struct Case {
        vcl::TRadioButton* tipo;
        const char* valor;
        const char* funcao;
        // With a minimum of 5, the value 5 lies exactly on the limit and is accepted, while 3 is
        // refused. Spacing between lines is not held to this minimum, and its 12 would satisfy it
        // anyway.
        bool configurado;
        std::vector<std::string> memo;
    } cases[] = {
        {form->RbEntreLinha, "12", "EspacoEntreLinhas", true, {}},
        {form->RbEntreCupom, "5", "LinhasEntreCupons", true, {}},
        {form->RbEntreCupom,
         "3",
         "LinhasEntreCupons",
         false,
         {"PROGRAMAÇÃO DE ESPAÇOS ENTRE CUPONS MENOR QUE O MÍNIMO PERMITIDO"_ansi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.funcao) + " " + c.valor);
        c.tipo->SetChecked(true);
        Escolhe(form->CbEspacamento, c.valor);
        // The success box is announced for accepted values alone, since a refused one is reported
        // by the LED and, on the thermal printer, by the memo.
        if (c.configurado)
            Dialogs()
                .When("Espaçamento "_ansi + std::string(c.valor) + " configurado com sucesso!")
                .Press("OK");
        ClearCalls();
        Clica("BtEspacamento");
        EXPECT_EQ(CallsSinceClear(), (Calls_t{c.funcao, st}));
        // The log shows the value without quotes, so the text picked from the list has been turned
        // into a number on its way.
        EXPECT_EQ(Argumentos(c.funcao), c.valor);
        if (!c.configurado) {
            EXPECT_EQ(form->LedCmdNaoExec->Color(), vcl::clRed);
            EXPECT_EQ(Memo(), termica ? c.memo : std::vector<std::string>{});
        }
    }
}

TEST_F(Config, SpacingWithNoKindPickedSendsNothing) {
    // A value is chosen, so the missing kind is the one reason left for the box. This relies on a
    // new form having neither radio button selected.
    Escolhe(form->CbEspacamento, "12");
    auto& box = Dialogs().When("ESCOLHA O TIPO DE ESPAÇAMENTO QUE VOCÊ QUER CONFIGURAR"_ansi).Press("OK");
    ClearCalls();
    Clica("BtEspacamento");
    EXPECT_NE(box.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
    EXPECT_TRUE(CallsSinceClear().empty());
}

TEST_P(ConfigPorImpressora, EachCutterSettingCallsItsFunction) {
    bool termica = GetParam().termica;
    std::string st = termica ? "RetornoImpressoraMFD" : "RetornoImpressora";
    struct Case {
        const char* item;
        const char* funcao;
        // The two functions take the new state as a number: 1 switches on and 0 switches off. Four
        // items in the list thus map to two functions.
        const char* flag;
    } cases[] = {
        {"ATIVA CORTE TOTAL", "AtivaDesativaCorteTotalMFD", "1"},
        {"DESATIVA CORTE TOTAL", "AtivaDesativaCorteTotalMFD", "0"},
        {"ATIVA GUILHOTINA", "AtivaDesativaGuilhotinaMFD", "1"},
        {"DESATIVA GUILHOTINA", "AtivaDesativaGuilhotinaMFD", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Escolhe(form->CbGuilhotina, c.item);
        ClearCalls();
        Clica("BtConfGuilhotina");
        // The call is made on the matrix printer too. It is the printer that refuses there, not
        // the program, which differs from the payment methods.
        EXPECT_EQ(CallsSinceClear(), (Calls_t{c.funcao, st}));
        EXPECT_EQ(Argumentos(c.funcao), c.flag);
        if (termica) {
            EXPECT_EQ(Memo(), std::vector<std::string>{"Comando OK"});
            EXPECT_EQ(form->MascaraLeds(), 0);
        } else {
            // The matrix printers have no such command.
            EXPECT_EQ(form->MascaraLeds(), 0x0401);
            EXPECT_TRUE(Memo().empty());
        }
    }
}

TEST_F(Config, ACutterSettingThePrinterCannotDoOrDoesNotKnow) {
    // The printer has no cutter, so the known setting is sent and refused. The message it leaves
    // in the memo serves the second half of the test as well.
    Emu("[Printer]\nCutter=0\n");
    Escolhe(form->CbGuilhotina, "ATIVA GUILHOTINA");
    ClearCalls();
    Clica("BtConfGuilhotina");
    EXPECT_EQ(Memo(), std::vector<std::string>{"COMANDO INVÁLIDO"_ansi});

    // A text that is none of the four settings.
    form->CbGuilhotina->Items()->Add("CORTE PARCIAL");
    Escolhe(form->CbGuilhotina, "CORTE PARCIAL");
    // Kept to compare afterwards. The same caption and the memo still holding the earlier refusal
    // show that the handler left without touching the result of the previous command.
    std::string status = form->LbStatus->Caption();
    ClearCalls();
    Clica("BtConfGuilhotina");
    EXPECT_TRUE(CallsSinceClear().empty());
    EXPECT_EQ(form->LbStatus->Caption(), status) << "nothing decoded";
    EXPECT_EQ(Memo(), std::vector<std::string>{"COMANDO INVÁLIDO"_ansi});
}

} // namespace
} // namespace console_test
