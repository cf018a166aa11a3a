// The cheque form: layouts per bank in KOLVFI32.ini and the test cheque on each model's command, against
// the emulated printer (its call log and the cheque drawn on its paper roll).
#include "ConsoleFixture.h"

#include "app/uCheque.h"
#include "platform/display/Drive.h"
#include "platform/rtl/IniFiles.h"

namespace console_test {
namespace {

// Columns of value 60, words 15 and 05, payee 10, city 30, day 45, month 52, year 70; lines of value 02,
// words 04 and 05, payee 07, city and date 09.
const char kLayout[] = "60,15,05,10,30,45,52,70,02,04,05,07,09";
// Shared by the tests that look up a bank for which the INI file holds no usable layout; a dialog
// is recognised by this text, so a change of wording in the form has to be made here too.
const char* const kNaoEncontrado = "NÚMERO DO BANCO NÃO ENCONTRADO NO ARQUIVO KOLVFI32.INI"_ansi;

// Arguments as the call log lists them.
std::string Args(std::initializer_list<std::string> args) {
    std::string s;
    // Testing s for emptiness is enough to spot the first argument: once one is added, even an
    // empty one, s holds at least its two quotes.
    for (const std::string& a : args)
        s += (s.empty() ? "\"" : ", \"") + a + "\"";
    return s;
}
// The sample cheque's values, and what follows them on each command.
std::string Amostra(std::initializer_list<std::string> depois = {}) {
    // Six values are common to the three cheque commands tested here. With nothing in depois they
    // are returned alone, without a trailing comma; with {"0", "15"} the result lists eight
    // arguments.
    std::string s = Args(
        {"001", "1234567,89", "Kolvanta S/A", "Brasil", "01/01/01", "IMPRESSÃO DE CHEQUES FERRINAX"_ansi});
    return depois.size() ? s + ", " + Args(depois) : s;
}

// Reads an emulator configuration from the source tree rather than from the test's own directory,
// so the shipped preset itself is what gets tested.
std::string Preset(const char* name) {
    return ReadFile(fs::path(FERRINAX_SOURCE_DIR) / "assets" / "emulator" / name);
}

// Adds the cheque form to the console fixture and gives the tests three kinds of help: preparing
// the INI file and the printer, acting as the user, and reading back the results. The results come
// from the form's fields, from the emulator's call log and from the paper roll, so a test can
// check what was sent and what was printed independently.
class FormCheque : public ConsoleTest {
protected:
    // The base set-up has to run first, since the cheque form is created through the application
    // and the tests use it beside the main form.
    void SetUp() override {
        ConsoleTest::SetUp();
        vcl::Application->CreateForm(app::Fcheque);
        cheque = app::Fcheque;
    }
    // The global pointer stays set while the base tears down, so code that runs then can still
    // reach the form. Afterwards it is only cleared, not deleted, and the next SetUp fills it
    // again.
    void TearDown() override {
        ConsoleTest::TearDown();
        app::Fcheque = nullptr;
    }

    // The printer attached and located, so that the main form knows its model and command set.
    void Impressora(const std::string& config) {
        Emu(config);
        Localiza();
    }
    // Writes the entry straight into the INI file, without going through the form. The form picks
    // it up when it is shown (for bank 001) or at the next lookup, so a layout needed at opening
    // must be written before MostraCheque.
    void Layout(const std::string& banco, const std::string& valor) {
        vcl::TIniFile(app::DiretorioAplicacao + "KOLVFI32.ini").WriteString("Formato", banco, valor);
    }
    // Shows the form without a modal loop, so the test keeps control once the pending messages
    // have run.
    void MostraCheque() {
        cheque->Show();
        RunUntilIdle();
    }
    // The calls are cleared first, so that CallsSinceClear covers this one press. Answers to the
    // questions the form will ask must be registered with Dialogs() before calling this.
    void Imprime() {
        ClearCalls();
        platform::testing::Click(platform::testing::Target::Name("BtImpCheque"));
        RunUntilIdle();
    }
    // The user's keys in the focus window.
    void Digita(const std::string& texto) {
        platform::display::drive::TypeText(texto);
        vcl::Application->ProcessMessages();
    }
    void Tecla(const std::string& tecla) {
        std::string erro;
        // An ASSERT in a helper returns from the helper only: the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(platform::display::drive::PressKeys(tecla, erro)) << erro;
        vcl::Application->ProcessMessages();
    }

    // Returns the thirteen fields in the order of kLayout, eight columns and then five lines, so
    // the result can be compared position by position with a layout's values. Trimming makes a
    // field that holds only blanks read as empty.
    std::vector<std::string> Campos() const {
        std::vector<std::string> campos;
        for (vcl::TMaskEdit* e :
             {cheque->MeColValNum, cheque->MeColExt1, cheque->MeColExt2, cheque->MeColFav, cheque->MeColCid,
              cheque->MeColDia, cheque->MeColMes, cheque->MeColAno, cheque->MeLinValNum, cheque->MeLinExt1,
              cheque->MeLinExt2, cheque->MeLinFav, cheque->MeLinCidData})
            campos.push_back(vcl::Trim(e->Text()));
        return campos;
    }

    // The arguments of the last call of a function, as the log lists them.
    std::string Argumentos(const std::string& funcao) const {
        // Looks for the last call, and includes the opening parenthesis in the search so that
        // ImprimeCheque does not match ImprimeChequeMFD, nor that one ImprimeChequeMFDEx.
        std::string log = ReadFile(dir_ / "KolvEmu.log");
        size_t at = log.rfind("Kolvanta_FI_" + funcao + "(");
        if (at == std::string::npos)
            return "(not called)";
        // The arguments run from after the parenthesis to the ") = " that precedes the result; a
        // closing parenthesis alone inside an argument would not cut them short.
        at = log.find('(', at) + 1;
        return log.substr(at, log.find(") = ", at) - at);
    }
    // The last cheque on the paper roll: its grid lines (1-based in the layout), without the frame,
    // and whatever follows the frame (the back).
    std::vector<std::string> Grade(std::string* verso = nullptr) const {
        // Taking the last heading on the roll matters where a test prints several cheques. Without
        // any heading the result is empty and verso is left untouched.
        std::string roll = ReadFile(dir_ / "KolvEmu.prn");
        std::vector<std::string> lines;
        size_t at = roll.rfind("CHEQUE - BANCO");
        if (at == std::string::npos)
            return lines;
        // The inner search ends the heading line, the outer one the line after it, the top of the
        // frame; pos then stands on the first grid line.
        size_t pos = roll.find("\r\n", roll.find("\r\n", at) + 2) + 2;
        // Grid lines are those that begin with a bar; the first line that does not, the bottom of
        // the frame, ends the loop.
        while (pos < roll.size() && roll[pos] == '|') {
            size_t end = roll.find("\r\n", pos);
            // Drops the bar at each end: for "|abc|" with pos 0 and end 5 it takes 3 characters
            // from position 1, "abc". Index 0 is therefore column 1 of the layout.
            lines.push_back(roll.substr(pos + 1, end - pos - 2));
            pos = end + 2;
        }
        // Skips the rest of the bottom frame line, so verso begins with whatever was printed after
        // it.
        if (verso)
            *verso = roll.substr(roll.find("\r\n", pos) + 2);
        return lines;
    }
    // The text at a line and column of the grid (both 1-based).
    std::string Em(const std::vector<std::string>& grade, int linha, int coluna, size_t tamanho) const {
        // A line past the grid gives a readable text instead of an invalid access, so the
        // comparison fails with the line number in its message. Both linha and coluna must be at
        // least 1, as they are reduced by one to index.
        if (size_t(linha) > grade.size())
            return "(no line " + std::to_string(linha) + ")";
        return grade[size_t(linha - 1)].substr(size_t(coluna - 1), tamanho);
    }

    // The same form as the global app::Fcheque, valid from SetUp to TearDown; the fixture does not
    // own it.
    app::TFcheque* cheque = nullptr;
};

// ---- Layouts.

TEST_F(FormCheque, SavedLayoutComesBackIntoTheThirteenFieldsAndTheBankTurnsGreen) {
    // Bank 001 has no layout: the form says so and still finishes its set-up.
    auto& falta = Dialogs().When(kNaoEncontrado).Press("OK");
    // No printer is attached in this test, so the kind and model that a located printer would
    // supply are set by hand.
    app::TipoImpressora = "TERMICA";
    form->LbModelo->SetCaption("HorskFI");
    MostraCheque();
    EXPECT_TRUE(falta.Used());
    EXPECT_FALSE(cheque->BtImpCheque->Enabled());
    EXPECT_EQ(cheque->LbModelo2->Caption(), "HorskFI");
    EXPECT_EQ(cheque->LbModeloCheque2->Caption(), "HorskFI");
    EXPECT_EQ(Campos(), std::vector<std::string>(13));

    // A new bank typed: red, and printing waits for its layout.
    cheque->MeNumCheque->SetFocus();
    // With the old number selected, the typed digits replace it instead of running into the
    // field's limit of three.
    cheque->MeNumCheque->SelectAll();
    Digita("341");
    EXPECT_EQ(cheque->MeNumCheque->Text(), "341");
    EXPECT_EQ(cheque->MeNumCheque->Color(), vcl::clRed);

    std::vector<std::string> valores;
    // Each value takes two digits and a comma, hence steps of 3. The text has 13 x 2 + 12 = 38
    // characters, so at runs from 0 to 36 and gives thirteen values.
    for (size_t at = 0; at < sizeof(kLayout) - 1; at += 3)
        valores.push_back(std::string(kLayout).substr(at, 2));
    // Must keep the order of Campos() and of kLayout, since the loop below pairs field i with
    // value i.
    vcl::TMaskEdit* campos[] = {cheque->MeColValNum, cheque->MeColExt1, cheque->MeColExt2, cheque->MeColFav,
                                cheque->MeColCid,    cheque->MeColDia,  cheque->MeColMes,  cheque->MeColAno,
                                cheque->MeLinValNum, cheque->MeLinExt1, cheque->MeLinExt2, cheque->MeLinFav,
                                cheque->MeLinCidData};
    for (size_t i = 0; i < 13; ++i)
        campos[i]->SetText(valores[i]);

    // Declined: nothing written.
    Dialogs().When("DESEJA SALVAR O NÚMERO DO CHEQUE INFORMADO"_ansi).Press("Não"_ansi);
    cheque->BtSalvaLayoutClick(cheque);
    // The whole section is absent, not just the key: this test has not called Layout, so the form
    // would be the first to write to it.
    EXPECT_EQ(Ini().find("[Formato]"), std::string::npos);

    auto& pergunta = Dialogs().When("DESEJA SALVAR O NÚMERO DO CHEQUE INFORMADO"_ansi).Press("Sim");
    platform::testing::Click(platform::testing::Target::Name("BtSalvaLayout"));
    RunUntilIdle();
    EXPECT_NE(pergunta.SeenText().find("CONFIRMA CONFIGURAÇÃO"_ansi), std::string::npos);
    // The saved line must equal kLayout exactly, leading zeros and order included, because the
    // printer library reads the same entry.
    EXPECT_NE(Ini().find(std::string("[Formato]\r\n341=") + kLayout + "\r\n"), std::string::npos) << Ini();
    EXPECT_EQ(cheque->MeNumCheque->Color(), vcl::clGreen);
    EXPECT_TRUE(cheque->BtImpCheque->Enabled());
    EXPECT_EQ(Campos(), valores);

    // Another bank's fields, then the saved one looked up again.
    for (vcl::TMaskEdit* e : campos)
        e->SetText("");
    // The fields are emptied and the colour set back to red, so the checks after the lookup can
    // pass only if the form reads the file and sets both again.
    cheque->MeNumCheque->SetColor(vcl::clRed);
    platform::testing::Click(platform::testing::Target::Name("BtBuscaCheque"));
    RunUntilIdle();
    EXPECT_EQ(Campos(), valores);
    EXPECT_EQ(cheque->MeNumCheque->Color(), vcl::clGreen);
}

// A layout shorter than thirteen values fills the fields it reaches and leaves the others blank,
// while an empty value counts as no layout at all. Bank 001 gets a full layout first, so that the
// form opens without its missing-bank message; the cases then rewrite bank 002.
TEST_F(FormCheque, ShortOrEmptyLayoutValues) {
    Layout("001", kLayout);
    MostraCheque();
    struct Case {
        const char* valor;
        std::vector<std::string> campos; // empty: no layout
    } cases[] = {
        {"60,15,0", {"60", "15", "0", "", "", "", "", "", "", "", "", "", ""}},
        {"60,15,05,10,30,45,52,70,02,04,05,07,9",
         {"60", "15", "05", "10", "30", "45", "52", "70", "02", "04", "05", "07", "9"}},
        {"", {}},
    };
    // The order of the cases matters: the empty one comes after one that filled all thirteen
    // fields and enabled printing, so it shows that both are undone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valor);
        Layout("002", c.valor);
        cheque->MeNumCheque->SetText("002");
        if (c.campos.empty()) {
            auto& falta = Dialogs().When(kNaoEncontrado).Press("OK");
            cheque->BtBuscaChequeClick(cheque);
            EXPECT_TRUE(falta.Used());
            EXPECT_FALSE(cheque->BtImpCheque->Enabled());
            EXPECT_EQ(Campos(), std::vector<std::string>(13)) << "the previous layout's fields cleared";
        } else {
            cheque->BtBuscaChequeClick(cheque);
            EXPECT_EQ(Campos(), c.campos);
            EXPECT_TRUE(cheque->BtImpCheque->Enabled());
        }
    }
}

// The number is a key of the INI file: digits only, three of them once the field is left.
TEST_F(FormCheque, BankNumberTakesDigitsAndIsPaddedOnLeaving) {
    // The form looks up bank 001 by itself when it opens, so this layout makes it start green and
    // with the focus on the print button.
    Layout("001", kLayout);
    MostraCheque();
    EXPECT_TRUE(cheque->BtImpCheque->Focused()) << "a layout for bank 001: ready to print";
    EXPECT_EQ(cheque->MeNumCheque->Color(), vcl::clGreen);
    EXPECT_EQ(cheque->MeNumCheque->MaxLength(), 3);

    // For "a7-" the letter and the dash are refused, leaving "7", which becomes "007" on leaving
    // the field. An emptied field becomes "000".
    struct Case {
        const char* digitado;
        const char* banco;
    } cases[] = {{"1", "001"}, {"12", "012"}, {"a7-", "007"}, {"237", "237"}, {"", "000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digitado);
        cheque->MeNumCheque->SetFocus();
        cheque->MeNumCheque->SelectAll();
        // Typing alone would replace the selection, but the case with nothing to type needs the
        // old number deleted explicitly.
        Tecla("Delete");
        Digita(c.digitado);
        std::string digitos;
        for (char ch : std::string(c.digitado))
            if (ch >= '0' && ch <= '9')
                digitos += ch;
        // Checked before Tab is pressed, since leaving the field pads the number: "12" is still
        // "12" here and "012" afterwards.
        EXPECT_EQ(cheque->MeNumCheque->Text(), digitos) << "other keys refused";
        Tecla("Tab");
        EXPECT_FALSE(cheque->MeNumCheque->Focused());
        EXPECT_EQ(cheque->MeNumCheque->Text(), c.banco);
        // Red even for "001", which has a layout: a number that was typed has to be looked up
        // before printing is allowed again.
        EXPECT_EQ(cheque->MeNumCheque->Color(), vcl::clRed);
        EXPECT_FALSE(cheque->BtImpCheque->Enabled());
    }

    // Pasted text bypasses the keys: only its digits make the key.
    cheque->MeNumCheque->SetText("9x");
    auto& falta = Dialogs().When(kNaoEncontrado).Press("OK");
    cheque->BtBuscaChequeClick(cheque);
    EXPECT_TRUE(falta.Used());
    // The stored key is 009 while the field was given "9x", so finding it shows that the letter is
    // dropped and the rest padded before the lookup.
    Layout("009", kLayout);
    cheque->BtBuscaChequeClick(cheque);
    EXPECT_TRUE(cheque->BtImpCheque->Enabled());
}

// The cheque model: the main form's model, unless a cheque command was chosen there.
TEST_F(FormCheque, ModelComesFromTheMainFormOrItsChoice) {
    Layout("001", kLayout);
    form->LbModelo->SetCaption("OutroFI");
    // No printer is attached here, so the command image is enabled by hand before its handler is
    // called. From then on the cheque button waits for a model to be chosen.
    form->ImgComandos->SetEnabled(true);
    form->ImgComandosClick(form);
    EXPECT_FALSE(form->BtImprimeCheque->Enabled());
    struct Case {
        vcl::TRadioButton* escolha;
        const char* modelo;
    } cases[] = {{nullptr, "OutroFI"},
                 {form->RbModeloSefra, "SefraFI"},
                 {form->RbModeloHorskQuimo, "QuimoFI OU HorskFI"},
                 {form->RbModeloJelvo, "JelvoFI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelo);
        if (c.escolha) {
            platform::testing::Click(platform::testing::Target::Name(c.escolha->Name()));
            EXPECT_TRUE(c.escolha->Checked());
            EXPECT_TRUE(form->BtImprimeCheque->Enabled());
        }
        // "imprimir Cheque" opens the cheque form modally; a close posted once it shows ends it.
        vcl::TNotifyEvent mostra = cheque->OnShow;
        // The form's own handler still runs first, since it fills the labels checked below. The
        // close is posted, not sent, so it waits in the queue until the modal loop takes it
        // instead of closing the form while it is still being shown.
        cheque->OnShow = [this, mostra](vcl::TObject* Sender) {
            mostra(Sender);
            PostMessageA(cheque->Handle(), WM_CLOSE, 0, 0);
        };
        // Without a choice the button is disabled and a click would do nothing, so that case calls
        // the handler directly.
        if (c.escolha)
            platform::testing::Click(platform::testing::Target::Name("BtImprimeCheque"));
        else
            form->BtImprimeChequeClick(form);
        // Put back in each round; otherwise the next one would wrap this wrapper and post a second
        // close.
        cheque->OnShow = mostra;
        EXPECT_EQ(cheque->ModalResult(), vcl::mrCancel);
        EXPECT_FALSE(cheque->Visible());
        // The first label keeps the main form's model in every case; the second follows the choice
        // and decides the cheque command.
        EXPECT_EQ(cheque->LbModelo2->Caption(), "OutroFI");
        EXPECT_EQ(cheque->LbModeloCheque2->Caption(), c.modelo);
        Advance(500);
    }
}

// ---- Printing.

TEST_F(FormCheque, SefraPrintsWithTheOlderCommandAndAsksAboutTheCurrency) {
    Impressora("[Printer]\nModel=SefraFI\nPort=COM1\n");
    ASSERT_EQ(app::TipoImpressora, "MATRICIAL");
    Layout("001", kLayout);
    MostraCheque();
    ASSERT_EQ(cheque->LbModeloCheque2->Caption(), "SefraFI");

    // Declining the currency leaves just the cheque command and the decoding of its answer.
    Dialogs().When("DESEJA PROGRAMAR A MOEDA?").Press("Não"_ansi);
    Imprime();
    EXPECT_EQ(CallsSinceClear(), (std::vector<std::string>{"ImprimeCheque", "RetornoImpressora"}));
    EXPECT_EQ(Argumentos("ImprimeCheque"), Amostra());

    auto& moeda = Dialogs().When("DESEJA PROGRAMAR A MOEDA?").Press("Sim");
    Imprime();
    EXPECT_NE(moeda.SeenText().find("PROGRAMA MOEDA SefraFI"), std::string::npos);
    EXPECT_NE(moeda.SeenText().find("SINGULAR: Real - PLURAL: Reais"), std::string::npos);
    // Each command is followed by its own RetornoImpressora, so an error is decoded before the
    // next command can replace the status.
    EXPECT_EQ(CallsSinceClear(),
              (std::vector<std::string>{"ProgramaMoedaSingular", "RetornoImpressora", "ProgramaMoedaPlural",
                                        "RetornoImpressora", "ImprimeCheque", "RetornoImpressora"}));
    EXPECT_EQ(Argumentos("ProgramaMoedaSingular"), Args({"Real"}));
    EXPECT_EQ(Argumentos("ProgramaMoedaPlural"), Args({"Reais"}));
    EXPECT_EQ(Argumentos("ImprimeCheque"), Amostra());
    EXPECT_EQ(form->LbStatus->Caption(), "Ack,ST1,ST2 = 6,0,0");

    std::vector<std::string> grade = Grade();
    ASSERT_GE(grade.size(), 11u);
    EXPECT_EQ(Em(grade, 2, 60, 14), "#1.234.567,89#");
    EXPECT_EQ(Em(grade, 4, 15, 9), "UM MILHÃO"_ansi);
    EXPECT_EQ(Em(grade, 7, 10, 12), "Kolvanta S/A");
    EXPECT_EQ(Em(grade, 9, 30, 6), "Brasil");
    EXPECT_EQ(Em(grade, 9, 45, 2), "01");
    // The command was given the two-digit year 01, and the cheque shows it with four digits.
    EXPECT_EQ(Em(grade, 9, 70, 4), "2001");
    EXPECT_EQ(Em(grade, 11, 30, 29), "IMPRESSÃO DE CHEQUES FERRINAX"_ansi) << "the message under the city";
}

// The answer to the question about the back becomes the argument after the six sample values, "0"
// or "1", followed by a fixed "15". The message must then appear in exactly one place, on the
// front or behind the frame.
TEST_F(FormCheque, HorskAsksForTheBackAndPassesFifteen) {
    Impressora("[Printer]\nModel=HorskFI\nPort=USB\n");
    ASSERT_EQ(app::TipoImpressora, "TERMICA");
    Layout("001", kLayout);
    MostraCheque();
    ASSERT_EQ(cheque->LbModeloCheque2->Caption(), "HorskFI");

    struct Case {
        const char* resposta;
        const char* verso;
    } cases[] = {{"Não"_ansi, "0"}, {"Sim", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verso);
        auto& pergunta = Dialogs().When("DESEJA IMPRIMIR A MENSAGEM NO VERSO?").Press(c.resposta);
        Imprime();
        EXPECT_NE(pergunta.SeenText().find("IMPRESSÃO DE CHEQUE QuimoFI E HorskFI"_ansi), std::string::npos);
        EXPECT_EQ(
            CallsSinceClear(),
            (std::vector<std::string>{"ProgramaMoedaSingular", "RetornoImpressoraMFD", "ProgramaMoedaPlural",
                                      "RetornoImpressoraMFD", "ImprimeChequeMFD", "RetornoImpressoraMFD"}));
        EXPECT_EQ(Argumentos("ImprimeChequeMFD"), Amostra({c.verso, "15"}));
        EXPECT_EQ(form->LbStatus->Caption(), "ACK,ST1,ST2,ST3 = 6,0,0,0");
        EXPECT_EQ(Lines(form->MemoSt3->Lines()), std::vector<std::string>{"Comando OK"});

        std::string verso;
        std::vector<std::string> grade = Grade(&verso);
        ASSERT_GE(grade.size(), 9u);
        EXPECT_EQ(Em(grade, 2, 60, 14), "#1.234.567,89#");
        bool atras = std::string(c.verso) == "1";
        EXPECT_EQ(verso.find("VERSO:") != std::string::npos, atras) << verso;
        EXPECT_EQ(verso.find("IMPRESSÃO DE CHEQUES FERRINAX"_ansi) != std::string::npos, atras);
        EXPECT_EQ(grade.size() >= 11 && grade[10].find("FERRINAX") != std::string::npos, !atras);
    }
}

// QuimoFI speaks the older command set: the cheque is decoded as that printer's, the currency as the
// journal's like on the other models of the same cheque command.
TEST_F(FormCheque, QuimoPrintsWithTheSameCommandDecodedAsAnOlderPrinter) {
    Impressora("[Printer]\nModel=QuimoFI\nPort=COM1\n");
    ASSERT_EQ(app::TipoImpressora, "MATRICIAL");
    Layout("001", kLayout);
    MostraCheque();
    ASSERT_EQ(cheque->LbModeloCheque2->Caption(), "QuimoFI");

    Dialogs().When("DESEJA IMPRIMIR A MENSAGEM NO VERSO?").Press("Não"_ansi);
    Imprime();
    // The two currency commands are decoded with RetornoImpressoraMFD, but the cheque with the
    // plain RetornoImpressora, which is why the status below has no ST3.
    EXPECT_EQ(CallsSinceClear(), (std::vector<std::string>{"ProgramaMoedaSingular", "RetornoImpressoraMFD",
                                                           "ProgramaMoedaPlural", "RetornoImpressoraMFD",
                                                           "ImprimeChequeMFD", "RetornoImpressora"}));
    EXPECT_EQ(Argumentos("ImprimeChequeMFD"), Amostra({"0", "15"}));
    EXPECT_EQ(form->LbStatus->Caption(), "Ack,ST1,ST2 = 6,0,0");
    EXPECT_EQ(Em(Grade(), 2, 60, 14), "#1.234.567,89#");
}

// With a cheque reader present, the code is read before anything is printed. The cheque goes out
// with the command ImprimeChequeMFDEx, which takes a single argument after the sample values
// instead of two.
TEST_F(FormCheque, JelvoReadsTheCmc7BeforePrinting) {
    Impressora(Preset("cheque-printer.ini"));
    ASSERT_EQ(form->LbModelo->Caption(), "JelvoFI");
    Layout("001", kLayout);
    MostraCheque();

    auto& pergunta = Dialogs().When("DESEJA LER O CÓDIGO CMC7?"_ansi).Press("Sim");
    // The second dialog is matched by the code itself, so it is answered only if the reading
    // reached the message intact.
    auto& codigo = Dialogs().When("CÓDIGO CMC7 :<00100013<0180000015>712345678901:"_ansi).Press("OK");
    Imprime();
    EXPECT_NE(pergunta.SeenText().find("LEITURA DO CMC7"), std::string::npos);
    EXPECT_NE(codigo.SeenText().find("AGUARDE O POSICIONAMENTO DO CHEQUE E APERTE OK"), std::string::npos);
    EXPECT_EQ(CallsSinceClear(),
              (std::vector<std::string>{"LeituraChequeMFD", "RetornoImpressoraMFD", "ProgramaMoedaSingular",
                                        "RetornoImpressoraMFD", "ProgramaMoedaPlural", "RetornoImpressoraMFD",
                                        "ImprimeChequeMFDEx", "RetornoImpressoraMFD"}));
    EXPECT_EQ(Argumentos("ImprimeChequeMFDEx"), Amostra({"0"}));
    EXPECT_EQ(Em(Grade(), 9, 30, 6), "Brasil");

    // Declined: no reading.
    Dialogs().When("DESEJA LER O CÓDIGO CMC7?"_ansi).Press("Não"_ansi);
    Imprime();
    // The list now starts with the currency, so neither the reading nor its decoding was called.
    EXPECT_EQ(CallsSinceClear().front(), "ProgramaMoedaSingular");
}

// A reading that fails has no code to show: its reason is in the memo and the cheque still prints.
TEST_F(FormCheque, JelvoWithoutReaderShowsNoCode) {
    // This cheque unit can print but not read, so the reading command is sent and fails.
    Impressora("[Printer]\nModel=JelvoFI\nChequeUnit=PRINT\n");
    Layout("001", kLayout);
    MostraCheque();
    // Only the question gets an answer prepared, as no box with a code is expected after it.
    Dialogs().When("DESEJA LER O CÓDIGO CMC7?"_ansi).Press("Sim");
    ClearCalls();
    form->MemoSt3->Clear();
    cheque->BtImpChequeClick(cheque);
    std::vector<std::string> calls = CallsSinceClear();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "LeituraChequeMFD");
    EXPECT_EQ(calls.back(), "RetornoImpressoraMFD");
    EXPECT_EQ(Argumentos("ImprimeChequeMFDEx"), Amostra({"0"}));
    EXPECT_EQ(Em(Grade(), 2, 60, 14), "#1.234.567,89#");
    // Reflects the last command decoded, the cheque, so the earlier failed reading no longer shows
    // in it.
    EXPECT_TRUE(form->ComandoExecutado()) << "the cheque itself printed";
}

// The library refuses a bank that lost its layout after it was loaded: the decoder ends the program.
TEST_F(FormCheque, BankWithoutLayoutInTheLibraryIsFatal) {
    Impressora("[Printer]\nModel=HorskFI\nPort=USB\n");
    Layout("001", kLayout);
    MostraCheque();
    ASSERT_TRUE(cheque->BtImpCheque->Enabled());
    // Removed behind the form's back: the fields and the enabled button still come from the loaded
    // layout, so the press reaches the library, which looks the bank up again.
    vcl::TIniFile(app::DiretorioAplicacao + "KOLVFI32.ini").DeleteKey("Formato", "001");

    Dialogs().When("DESEJA IMPRIMIR A MENSAGEM NO VERSO?").Press("Não"_ansi);
    auto& fim = Dialogs().When("Código do Banco não encontrado no arquivo KOLVFI32.INI !"_ansi).Press("OK");
    Imprime();
    EXPECT_NE(fim.SeenText().find("O programa será finalizado!!!"_ansi), std::string::npos);
    // The cheque command is last, with no RetornoImpressoraMFD after it as in a successful print.
    EXPECT_EQ(CallsSinceClear().back(), "ImprimeChequeMFD") << "no call after the fatal code";
    EXPECT_TRUE(FimSolicitado());
    // Grade finds no cheque heading on the roll; this holds because the test printed nothing
    // before.
    EXPECT_TRUE(Grade().empty());
}

} // namespace
} // namespace console_test
