// The fiscal reports panel against the emulated printer: X reading, Z reduction, the fiscal-memory range
// and readings. The virtual clock starts on 13/05/2024 at 09:00:00.
#include "ConsoleFixture.h"

namespace console_test {
namespace {

using platform::testing::Click;
using platform::testing::Launches;
using platform::testing::PressKeys;
using platform::testing::Responder;
using platform::testing::Target;
using platform::testing::TypeText;

// Works the reports panel as a user would and compares the printer's call log, the memos, the
// saved files and the launched programs. SetUp finds the printer, opens the panel and clears both
// logs, so a test sees just its own calls. Faixa, Digita and Sai enter a fiscal-memory range,
// Chamadas returns the calls with their arguments, and Mostrado builds from Retorno.txt what the
// memo should show. Tests clear the calls after entering a range and register dialog answers
// before the click that needs them. ModosMF runs tables of range and output kinds through Le.
class Relatorios : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a form that may not be ready.
        if (HasFatalFailure())
            return;
        Localiza();
        form->ImgRelFiscalClick(form);
        RunUntilIdle();
        // Drops the calls made by the search. It must come after Localiza, or those calls would
        // lead every list that Chamadas returns.
        ClearCalls();
        platform::shell::ClearLaunchLog();
    }

    // The calls since ClearCalls as the printer logged them, with their arguments: `ReducaoZ("", "")`.
    std::vector<std::string> Chamadas() const {
        // The first call, with no buffer, gives the length. The second needs one byte more for the
        // terminator, which the resize then cuts off.
        int n = KolvEmu_ReadLog(nullptr, 0);
        std::string log(size_t(n) + 1, '\0');
        KolvEmu_ReadLog(log.data(), n + 1);
        log.resize(size_t(n));
        std::vector<std::string> chamadas;
        const std::string prefix = "Kolvanta_FI_";
        size_t at = 0;
        // Keeps the text between the prefix and " = ", so "Kolvanta_FI_LeituraX() = ..." gives
        // "LeituraX()". If no " = " follows, find returns npos and substr takes the rest of the
        // log.
        while ((at = log.find(prefix, at)) != std::string::npos) {
            at += prefix.size();
            chamadas.push_back(log.substr(at, log.find(" = ", at) - at));
        }
        // The log is read from its start each time, so the calls already counted in calls_ are
        // skipped. The min keeps the start iterator inside the vector when the log holds fewer
        // entries than that.
        return std::vector<std::string>(chamadas.begin() + std::ptrdiff_t(std::min(calls_, chamadas.size())),
                                        chamadas.end());
    }

    void Clica(const std::string& nome) { Click(Target::Name(nome)); }
    // A range kind chosen; by date the year rule is told first. Clicking the kind already chosen does
    // nothing, so another one is chosen before.
    void Faixa(const std::string& radio) {
        // The name must be that of a radio button on the form, as the cast is not checked. The
        // detour goes through RbMfZ or RbMF30dias, since neither opens the year message that
        // RbMfData does.
        if (dynamic_cast<vcl::TRadioButton*>(form->FindComponent(radio))->Checked())
            Clica(radio == "RbMF30dias" ? "RbMfZ" : "RbMF30dias");
        if (radio == "RbMfData")
            Dialogs().When("É NECESSÁRIO QUE O ANO FIQUE ENTRE 2000 E 2060"_ansi).Press("OK");
        Clica(radio);
    }
    // Text typed into an edit from its start, as the user types it.
    void Digita(const std::string& edit, const std::string& texto) {
        // The click gives focus but may put the caret anywhere. Home moves it to the first
        // position, so the digits fill the mask from the left.
        Clica(edit);
        PressKeys("Home");
        TypeText(texto);
    }
    // Focus leaves the range for the report memo.
    void Sai() { Clica("MemoRelFiscal"); }
    // Choosing the kind anew empties both edits, so an empty argument leaves its edit blank even
    // if the case before used the same kind. Sai comes last because leaving an edit is what
    // completes its text, for example "7" to "0007".
    void Faixa(const std::string& radio, const std::string& inicial, const std::string& final) {
        Faixa(radio);
        Digita("MeMFInicial", inicial);
        Digita("MeMfFinal", final);
        Sai();
    }

    std::string Retorno() const { return ReadFile(dir_ / "Retorno.txt"); }
    fs::path PastaRelatorios() const { return dir_ / "Relatorios"; }
    // Retorno.txt as the memo shows it under its title.
    std::vector<std::string> Mostrado(const std::string& titulo) const {
        std::vector<std::string> linhas{titulo};
        std::string texto = Retorno();
        // Splits at each CR LF. A last piece without a break is taken whole and ends the loop.
        for (size_t at = 0; at < texto.size();) {
            size_t fim = texto.find("\r\n", at);
            linhas.push_back(texto.substr(at, fim - at));
            at = fim == std::string::npos ? texto.size() : fim + 2;
        }
        // Trailing blank lines are dropped: "a\r\nb\r\n" under the title T gives T, a, b.
        while (!linhas.empty() && linhas.back().empty())
            linhas.pop_back();
        return linhas;
    }
    // Lines as displayed, so a long line may come back in pieces. Use MemoTexto for text that
    // holds a path.
    std::vector<std::string> Memo() const { return Lines(form->MemoSt3->Lines()); }
    // The memo's text as written, without the breaks its word wrapping adds.
    std::string MemoTexto() const { return form->MemoSt3->Text(); }
    std::vector<std::string> Relatorio() const { return Lines(form->MemoRelFiscal->Lines()); }
};

// The inherited SetUp runs its search against this printer, so the type is already MATRICIAL when
// a test body starts.
class RelatoriosMatricial : public Relatorios {
    std::string Printer() const override { return "[Printer]\nModel=SefraFI\nPort=COM1\n"; }
};

// ---- X reading.

TEST_F(Relatorios, XReadingPrinted) {
    // The paper file already has content from before the click. Its old length marks where the new
    // print begins.
    std::string papel = ReadFile(dir_ / "KolvEmu.prn");
    Clica("BtRelX");
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"LeituraX()", "RetornoImpressoraMFD()"}));
    EXPECT_EQ(Memo(), std::vector<std::string>{"Comando OK"});
    EXPECT_TRUE(Relatorio().empty());
    std::string impresso = ReadFile(dir_ / "KolvEmu.prn").substr(papel.size());
    EXPECT_NE(impresso.find("LEITURA X"), std::string::npos);
}

TEST_F(Relatorios, XReadingShownUnderItsTitle) {
    // The equality below fails if this line survives, which proves the memo is emptied before the
    // report goes in.
    form->MemoRelFiscal->Lines()->Add("an earlier report");
    Clica("RbRelXSerial");
    Clica("BtRelX");
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"LeituraXSerial()", "RetornoImpressoraMFD()"}));
    std::vector<std::string> mostrado = Mostrado("Leitura X pela Serial");
    // Guards against an empty Retorno.txt, with which the memo and the expected text would agree
    // on the title alone.
    ASSERT_GT(mostrado.size(), 10u);
    EXPECT_EQ(Relatorio(), mostrado);
    EXPECT_EQ(Memo(), std::vector<std::string>{"Comando OK"});
}

// The name as chosen -> the file written, which Notepad opens and the memo names.
TEST_F(Relatorios, XReadingSavedAsTextFile) {
    // ".txt" is appended unless the name already ends in it, in either case. Another ending such
    // as ".v1" counts as part of the name and is kept.
    const struct {
        std::string escolhido, gravado;
    } casos[] = {
        {"leitura", "leitura.txt"},
        {"leitura2.txt", "leitura2.txt"},
        {"LEITURA3.TXT", "LEITURA3.TXT"},
        {"leitura.v1", "leitura.v1.txt"},
    };
    Clica("RbRelXBaixar");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escolhido);
        // Cleared for each case, so that exactly one launch can be required of each.
        platform::shell::ClearLaunchLog();
        auto& aviso =
            Dialogs().When("ESCOLHA ONDE SERÁ SALVO O ARQUIVO CONTENDO UMA LEITURA X"_ansi).Press("OK");
        Dialogs().When("Salvar como").ChooseFile((PastaRelatorios() / c.escolhido).string());
        Clica("BtRelX");
        EXPECT_NE(aviso.SeenText().find("DOWNLOAD X"), std::string::npos);
        fs::path gravado = PastaRelatorios() / c.gravado;
        ASSERT_TRUE(fs::exists(gravado));
        EXPECT_EQ(ReadFile(gravado), Retorno());
        std::vector<platform::shell::LaunchRecord> launches = Launches();
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].target, "Notepad");
        EXPECT_EQ(launches[0].parameters, gravado.string());
        EXPECT_EQ(MemoTexto(), "Comando OK\r\nRelatório Salve em "_ansi + gravado.string());
    }
    // The suffix goes on once: "leitura" must not end up with two.
    EXPECT_FALSE(fs::exists(PastaRelatorios() / "leitura.txt.txt"));
    EXPECT_TRUE(Relatorio().empty()) << "a saved reading is not shown";
}

// Whether the file written is replaced is asked about the name written, and "No" saves nothing.
TEST_F(Relatorios, SavingOverAFileAsksFirst) {
    const struct {
        std::string existente, escolhido, resposta;
    } casos[] = {
        {"antigo.txt", "antigo", "Sim"},
        {"antigo.v1.txt", "antigo.v1", "Sim"},
        {"mantido.v1.txt", "mantido.v1", "Não"_ansi},
    };
    Clica("RbRelXBaixar");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escolhido);
        // The temporary stream closes at the end of the statement, so "old" is on disk before the
        // dialog looks for the file.
        std::ofstream(PastaRelatorios() / c.existente) << "old";
        platform::shell::ClearLaunchLog();
        Dialogs().When("LEITURA X").Press("OK");
        Dialogs().When("Salvar como").ChooseFile((PastaRelatorios() / c.escolhido).string());
        // Waits for the name with its suffix: choosing "antigo.v1" must ask about "antigo.v1.txt",
        // the file that would be replaced.
        auto& pergunta = Dialogs().When(c.existente + " já existe"_ansi).Press(c.resposta);
        Clica("BtRelX");
        EXPECT_TRUE(pergunta.Used());
        bool substitui = c.resposta == "Sim";
        // After "Não" the old content is still there and Notepad is not started.
        EXPECT_EQ(ReadFile(PastaRelatorios() / c.existente), substitui ? Retorno() : "old");
        EXPECT_EQ(Launches().size(), substitui ? 1u : 0u);
    }
}

TEST_F(Relatorios, CancelledSaveDialogSavesNothing) {
    Clica("RbRelXBaixar");
    Dialogs().When("LEITURA X").Press("OK");
    Dialogs().When("Salvar como").CancelFile();
    Clica("BtRelX");
    EXPECT_TRUE(fs::is_empty(PastaRelatorios()));
    EXPECT_TRUE(Launches().empty());
    // The reading itself succeeded, so the memo reports that, but without the line naming a saved
    // file.
    EXPECT_EQ(Memo(), std::vector<std::string>{"Comando OK"});
}

// A refused reading leaves the Retorno.txt of an earlier one: neither shown nor saved.
TEST_F(Relatorios, RefusedReadingIsNeitherShownNorSaved) {
    Clica("RbRelXSerial");
    Clica("BtRelX");
    ASSERT_FALSE(Relatorio().empty());
    // From here the emulator refuses LeituraXSerial, while the Retorno.txt of the successful
    // reading above is still on disk.
    Emu("[Faults]\nLeituraXSerial=1;st1=0;st2=1;st3=18\n");
    // Showing and saving both rest on the same serial reading, so one fault covers both outputs.
    for (const char* saida : {"RbRelXSerial", "RbRelXBaixar"}) {
        SCOPED_TRACE(saida);
        Clica(saida);
        Clica("BtRelX");
        // The first report was in the memo, so an empty memo means it is cleared even when the
        // reading is refused.
        EXPECT_TRUE(Relatorio().empty());
        EXPECT_EQ(Memo(), std::vector<std::string>{"COMANDO NÃO EFETIVADO"_ansi});
        EXPECT_EQ(form->LedCmdNaoExec->Color(), vcl::clRed);
    }
    EXPECT_TRUE(fs::is_empty(PastaRelatorios()));
    EXPECT_TRUE(Launches().empty());
}

TEST_F(Relatorios, MissingRetornoTxtIsReported) {
    Emu("[Faults]\nRetornoTxt=MISSING\n");
    // Both steps are needed: the fault keeps the emulator from writing the file, and the removal
    // takes away one left from earlier.
    fs::remove(dir_ / "Retorno.txt");
    auto& erro = Dialogs().When("Retorno.txt").Press("OK");
    Clica("RbRelXSerial");
    Clica("BtRelX");
    EXPECT_TRUE(erro.Used());
    EXPECT_TRUE(Relatorio().empty());
    EXPECT_FALSE(FimSolicitado());
}

// ---- Z reduction.

struct Reducao {
    // Whether the clock option is ticked, which adds a question before the Z question.
    bool ajusta;
    std::vector<std::string> respostas; // to the clock question (when asked), then to the Z question
    std::vector<std::string> chamadas;
    // The label expected afterwards. It is empty when the command ends before the label is read.
    std::string rotulo;
};

TEST_F(Relatorios, ZReductionWithAndWithoutTheClock) {
    Emu("[Counters]\nLastZ=120524081500\n");
    const Reducao casos[] = {
        // Without the clock option the date and time go empty.
        {false,
         {"Sim"},
         {"ReducaoZ(\"\", \"\")", "RetornoImpressoraMFD()", "DataHoraReducao()", "RetornoImpressoraMFD()"},
         "13/05/24 - 09:00:00"},
        // "No" sends no reduction, and the label is read again all the same.
        {false, {"Não"_ansi}, {"DataHoraReducao()", "RetornoImpressoraMFD()"}, "12/05/24 - 08:15:00"},
        // "No" to the clock question ends the command.
        {true, {"Não"_ansi}, {}, ""},
        {true,
         {"Sim", "Sim"},
         {"ReducaoZ(\"130524\", \"090000\")", "RetornoImpressoraMFD()", "DataHoraReducao()",
          "RetornoImpressoraMFD()"},
         "13/05/24 - 09:00:00"},
    };
    for (const Reducao& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.respostas) + (c.ajusta ? " with the clock" : ""));
        // Puts the last reduction back to 12/05/24 08:15:00, written as day, month, year and time
        // without separators. Otherwise the first "Sim" would leave it on 13/05 and the last case
        // would be refused as a second reduction on one day.
        Emu("[Counters]\nLastZ=120524081500\n");
        ClearCalls();
        // Text and transparency are reset so that a label left alone can be told from one written
        // again with the same value.
        form->LbDataUltimaReducao->SetCaption("");
        form->LbDataUltimaReducao->SetTransparent(true);
        // A click toggles the box, so it is clicked only when its state differs from the one
        // wanted.
        if (form->CbAjustaZ->Checked() != c.ajusta)
            Clica("CbAjustaZ");
        size_t i = 0;
        if (c.ajusta)
            Dialogs()
                .When("ATENÇÃO!!! VOCÊ MARCOU A OPÇÃO DE AJUSTE DE RELÓGIO."_ansi)
                .Press(c.respostas[i++]);
        std::vector<Responder*> perguntas;
        // i is 1 once the clock question has taken its answer. With the clock option and a single
        // "Não" nothing is left, so no answer is registered for the Z question.
        if (i < c.respostas.size())
            perguntas.push_back(
                &Dialogs().When("DESEJA REALMENTE EMITIR A REDUÇÃO Z?"_ansi).Press(c.respostas[i]));
        Clica("BtReducao");
        for (Responder* p : perguntas)
            EXPECT_NE(p->SeenText().find("EMISSÃO DA REDUÇÃO \"Z\""_ansi), std::string::npos)
                << p->SeenText();
        EXPECT_EQ(Chamadas(), c.chamadas);
        EXPECT_EQ(form->LbDataUltimaReducao->Caption(), c.rotulo);
        // The label turns opaque when the last reduction is from the current day, 13/05/24 on the
        // virtual clock. An empty label gives an empty prefix and counts as not today.
        bool hoje = c.rotulo.substr(0, 8) == "13/05/24";
        EXPECT_EQ(!form->LbDataUltimaReducao->Transparent(), hoje);
    }
}

// The clock is read when the reduction goes, after the user may have set it right.
TEST_F(Relatorios, ZReductionSendsTheClockAsItIsWhenSent) {
    Clica("CbAjustaZ");
    // The clock moves on 630 seconds while the question is open, from 09:00:00 to 09:10:30. A time
    // read before the question would be sent as 090000.
    Dialogs()
        .When("VOCê TEM CERTEZA QUE A HORA DO SEU COMPUTADOR ESTA CORRETA?"_ansi)
        .Do([](HWND) {
            platform::clock::SetWallMs(platform::testing::kTestStartWallMs + (10 * 60 + 30) * 1000);
        })
        .Press("Sim");
    Dialogs().When("DESEJA REALMENTE EMITIR A REDUÇÃO Z?"_ansi).Press("Sim");
    Clica("BtReducao");
    ASSERT_FALSE(Chamadas().empty());
    EXPECT_EQ(Chamadas()[0], "ReducaoZ(\"130524\", \"091030\")");
    EXPECT_EQ(app::St3, 0) << "the printer took the time";
}

// A second reduction on the same day is refused; the refusal stays in sight after the label is read.
TEST_F(Relatorios, RefusedZReductionStaysVisible) {
    // The first pass succeeds and moves the last reduction to 13/05. The second is the one
    // refused.
    for (int vez = 0; vez < 2; ++vez) {
        Dialogs().When("DESEJA REALMENTE EMITIR A REDUÇÃO Z?"_ansi).Press("Sim");
        Clica("BtReducao");
    }
    // The label's own query ends the list, so its successful status arrives after the refusal. The
    // checks below require that it does not replace the refusal on the form.
    EXPECT_EQ(Chamadas().back(), "RetornoImpressoraMFD()");
    EXPECT_EQ(Chamadas()[Chamadas().size() - 2], "DataHoraReducao()");
    EXPECT_EQ(Memo(), std::vector<std::string>{"BLOQUEIO POR RZ"});
    EXPECT_EQ(form->LedCmdNaoExec->Color(), vcl::clRed);
    EXPECT_EQ(form->LbStatus->Caption(), "ACK,ST1,ST2,ST3 = 6,0,1,63");
    EXPECT_EQ(app::St3, 63);
    EXPECT_FALSE(form->ComandoExecutado());
    EXPECT_EQ(form->LbDataUltimaReducao->Caption(), "13/05/24 - 09:00:00");
}

// ---- The fiscal-memory range.

// Text typed under a kind -> the colour while typing and the text after leaving the edit.
TEST_F(Relatorios, RangeEntryColoursAndPadding) {
    // A date turns lime once it is complete and exists in the calendar, so 31/02/24 stays red. The
    // year limit is not applied while typing: 01/01/61 is lime here and refused later by the
    // reading. A reduction number drops characters that are not digits, stops at four and is
    // padded with zeros, but with no digit at all it stays empty and red.
    const struct {
        const char* radio;
        std::string digitado;
        vcl::TColor cor;
        std::string texto;
    } casos[] = {
        {"RbMfData", "130524", vcl::clLime, "13/05/24"},
        {"RbMfData", "1305", vcl::clRed, "13/05/  "},
        {"RbMfData", "310224", vcl::clRed, "31/02/24"},
        {"RbMfData", "010161", vcl::clLime, "01/01/61"},
        {"RbMfZ", "7", vcl::clLime, "0007"},
        {"RbMfZ", "12a4", vcl::clLime, "0124"},
        {"RbMfZ", "x", vcl::clRed, ""},
        {"RbMfZ", "12345", vcl::clLime, "1234"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.radio) + " " + c.digitado);
        Faixa(c.radio);
        for (vcl::TMaskEdit* e : {form->MeMFInicial, form->MeMfFinal}) {
            EXPECT_TRUE(e->Enabled());
            // Choosing the kind again also resets the colour, so nothing from the case before can
            // pass for a result of this one.
            EXPECT_EQ(e->Color(), vcl::clWindow);
            EXPECT_EQ(e->Text(), c.radio == std::string("RbMfData") ? "  /  /  " : "");
        }
        EXPECT_EQ(form->ActiveControl(), form->MeMFInicial) << "focused";
        TypeText(c.digitado);
        EXPECT_EQ(form->MeMFInicial->Color(), c.cor);
        Sai();
        EXPECT_EQ(form->MeMFInicial->Text(), c.texto);
    }
}

TEST_F(Relatorios, LastThirtyDaysAreSetAndLocked) {
    // Reduction numbers are entered first, so the dates below must replace text of the other kind.
    Faixa("RbMfZ", "7", "9");
    Clica("RbMF30dias");
    // Thirty days before 13/05/24 is 13/04/24, as April has 30 days.
    EXPECT_EQ(form->MeMFInicial->Text(), "13/04/24");
    EXPECT_EQ(form->MeMfFinal->Text(), "13/05/24");
    for (vcl::TMaskEdit* e : {form->MeMFInicial, form->MeMfFinal}) {
        EXPECT_FALSE(e->Enabled());
        EXPECT_EQ(e->Color(), vcl::clLime);
    }
}

// A range -> the message that refuses it, or the call it makes.
TEST_F(Relatorios, RangeIsCheckedBeforeTheReading) {
    // Incomplete entries, years outside the limit and a reversed order each have their own
    // message. The limits are inclusive: 31/12/60 passes and 01/01/61 does not, and equal ends
    // such as 7 to 7 are accepted. In 31/12/99 to 01/01/00 the first year alone is enough to
    // refuse the range.
    const struct {
        const char* radio;
        std::string inicial, final;
        std::string mensagem;
        std::string chamada;
    } casos[] = {
        {"RbMfData", "130524", "", "VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE"_ansi, ""},
        {"RbMfData", "130524", "1405", "VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE"_ansi, ""},
        {"RbMfData", "010161", "020161",
         "É UMA DATA CORRETA, PORÉM O ANO DEVE FICAR ENTRE 2000 E 2060!!"_ansi, ""},
        {"RbMfData", "311299", "010100",
         "É UMA DATA CORRETA, PORÉM O ANO DEVE FICAR ENTRE 2000 E 2060!!"_ansi, ""},
        {"RbMfData", "130524", "120524", "A DATA FINAL NÃO PODE SER INFERIOR A DATA INICIAL !!"_ansi, ""},
        {"RbMfZ", "9", "7", "O VALOR FINAL NÃO PODE SER INFERIOR AO INICIAL !!"_ansi, ""},
        {"RbMfZ", "", "7", "VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE"_ansi, ""},
        {"RbMfData", "311223", "311260", "",
         "LeituraMemoriaFiscalDataMFD(\"31/12/23\", \"31/12/60\", \"c\")"},
        {"RbMfZ", "7", "7", "", "LeituraMemoriaFiscalReducaoMFD(\"0007\", \"0007\", \"c\")"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.radio) + " " + c.inicial + "-" + c.final);
        Faixa(c.radio, c.inicial, c.final);
        // Cleared after the range is entered, so that just the calls of the BtMF click count.
        ClearCalls();
        Responder* caixa = nullptr;
        if (!c.mensagem.empty())
            caixa = &Dialogs().When(c.mensagem).Press("OK");
        Clica("BtMF");
        if (caixa) {
            EXPECT_NE(caixa->SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
            // A refused range must reach no printer function at all, not even a status query.
            EXPECT_TRUE(Chamadas().empty());
        } else {
            ASSERT_FALSE(Chamadas().empty());
            EXPECT_EQ(Chamadas()[0], c.chamada);
        }
    }
}

// Neither this test nor SetUp picks a range kind, so this is the panel as it first opens.
TEST_F(Relatorios, NoRangeKindChosen) {
    auto& caixa =
        Dialogs()
            .When("VOCÊ DEVE ESCOLHER SE O RELATÓRIO É POR DATA , REDUÇÕES OU DOS ÚLTIMOS 30 DIAS"_ansi)
            .Press("OK");
    Clica("BtMF");
    EXPECT_NE(caixa.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
    EXPECT_TRUE(Chamadas().empty());
}

TEST_F(RelatoriosMatricial, NoRangeKindChosen) {
    ASSERT_EQ(app::TipoImpressora, "MATRICIAL");
    Dialogs().When("VOCÊ DEVE ESCOLHER SE O RELATÓRIO É POR DATA"_ansi).Press("OK");
    Clica("BtMF");
    EXPECT_TRUE(Chamadas().empty());
}

// ---- Fiscal-memory readings: mode -> function and arguments.

struct Modo {
    // Identifies the case in failure messages and in the name of the saved file, such as mf17. It
    // is not passed to the form.
    int modo;
    const char* radio;
    // The output chosen: RbRelMFECF prints, RbRelMFSerial shows the reading in the memo and
    // RbRelMfBaixar saves it to a file.
    const char* saida;
    // On a journal printer this picks the last argument, "s" when ticked and "c" when not. The
    // matrix printer's calls have no such argument.
    bool simplificada;
    std::string chamada;
};

class ModosMF : public Relatorios {
protected:
    // Runs one case from choosing the range to checking the result. Range, output and tick box are
    // set first, then the logs and the report memo are cleared, so the checks see just what the
    // BtMF click did.
    void Le(const Modo& m) {
        SCOPED_TRACE(m.modo);
        // Compared as std::string, because == between two const char pointers would compare
        // addresses. The thirty-day kind needs no typing, as the form fills in its dates itself.
        if (m.radio == std::string("RbMfData"))
            Faixa(m.radio, "010524", "130524");
        else if (m.radio == std::string("RbMfZ"))
            Faixa(m.radio, "40", "43");
        else
            Clica(m.radio);
        Clica(m.saida);
        if (form->CbMfSimplificada->Checked() != m.simplificada)
            Clica("CbMfSimplificada");
        ClearCalls();
        platform::shell::ClearLaunchLog();
        form->MemoRelFiscal->Clear();
        bool salva = m.saida == std::string("RbRelMfBaixar");
        Responder* aviso = nullptr;
        if (salva) {
            aviso = &Dialogs()
                         .When("ESCOLHA ONDE SERÁ SALVO O ARQUIVO CONTENDO UMA LEITURA DA MF"_ansi)
                         .Press("OK");
            // Just a bare name is given. The file is expected in Relatorios with ".txt" added, for
            // example mf17 as Relatorios/mf17.txt.
            Dialogs().When("Salvar como").ChooseFile("mf" + std::to_string(m.modo));
        }
        Clica("BtMF");
        std::vector<std::string> chamadas = Chamadas();
        // One reading and one status query, whatever the output. ASSERT protects the index used
        // next.
        ASSERT_EQ(chamadas.size(), 2u);
        EXPECT_EQ(chamadas[0], m.chamada);
        // Only the journal printer leaves "Comando OK" in the status memo. With a matrix printer
        // the memo stays empty unless a file was saved.
        std::string memo = app::TipoImpressora == "TERMICA" ? "Comando OK" : "";
        bool mostra = m.saida == std::string("RbRelMFSerial");
        EXPECT_EQ(Relatorio(), mostra ? Mostrado("Leitura MF pela Serial") : std::vector<std::string>{});
        if (salva) {
            EXPECT_NE(aviso->SeenText().find("DOWNLOAD MF"), std::string::npos);
            fs::path gravado = PastaRelatorios() / ("mf" + std::to_string(m.modo) + ".txt");
            EXPECT_EQ(ReadFile(gravado), Retorno());
            ASSERT_EQ(Launches().size(), 1u);
            EXPECT_EQ(Launches()[0].parameters, gravado.string());
            // The line break goes in only after earlier text, so on a matrix printer the path
            // message is the first line.
            memo += std::string(memo.empty() ? "" : "\r\n") + "Relatório Salve em "_ansi + gravado.string();
        } else {
            EXPECT_TRUE(Launches().empty());
        }
        EXPECT_EQ(MemoTexto(), memo);
    }
};

// Runs the same Le against a matrix printer, which changes the functions called and the status
// text expected.
class ModosMFMatricial : public ModosMF {
    std::string Printer() const override { return "[Printer]\nModel=SefraFI\nPort=COM1\n"; }
};

TEST_F(ModosMF, JournalPrinter) {
    // Three outputs with three range kinds each: 11 to 13 print, 14 to 16 show, 17 to 19 save.
    // Showing and saving use the same serial functions. The simplified option is ticked once per
    // output, each time with another range kind, so it is seen to work apart from both.
    const Modo modos[] = {
        {11, "RbMfData", "RbRelMFECF", true,
         "LeituraMemoriaFiscalDataMFD(\"01/05/24\", \"13/05/24\", \"s\")"},
        {12, "RbMfZ", "RbRelMFECF", false, "LeituraMemoriaFiscalReducaoMFD(\"0040\", \"0043\", \"c\")"},
        {13, "RbMF30dias", "RbRelMFECF", false,
         "LeituraMemoriaFiscalDataMFD(\"13/04/24\", \"13/05/24\", \"c\")"},
        {14, "RbMfData", "RbRelMFSerial", false,
         "LeituraMemoriaFiscalSerialDataMFD(\"01/05/24\", \"13/05/24\", \"c\")"},
        {15, "RbMfZ", "RbRelMFSerial", true,
         "LeituraMemoriaFiscalSerialReducaoMFD(\"0040\", \"0043\", \"s\")"},
        {16, "RbMF30dias", "RbRelMFSerial", false,
         "LeituraMemoriaFiscalSerialDataMFD(\"13/04/24\", \"13/05/24\", \"c\")"},
        {17, "RbMfData", "RbRelMfBaixar", false,
         "LeituraMemoriaFiscalSerialDataMFD(\"01/05/24\", \"13/05/24\", \"c\")"},
        {18, "RbMfZ", "RbRelMfBaixar", false,
         "LeituraMemoriaFiscalSerialReducaoMFD(\"0040\", \"0043\", \"c\")"},
        {19, "RbMF30dias", "RbRelMfBaixar", true,
         "LeituraMemoriaFiscalSerialDataMFD(\"13/04/24\", \"13/05/24\", \"s\")"},
    };
    for (const Modo& m : modos)
        Le(m);
}

TEST_F(ModosMFMatricial, OlderPrinter) {
    ASSERT_EQ(app::TipoImpressora, "MATRICIAL");
    // The older functions take just the two ends of the range. Cases 1 and 8 tick the simplified
    // option and still expect two arguments.
    const Modo modos[] = {
        {1, "RbMfData", "RbRelMFECF", true, "LeituraMemoriaFiscalData(\"01/05/24\", \"13/05/24\")"},
        {2, "RbMfZ", "RbRelMFECF", false, "LeituraMemoriaFiscalReducao(\"0040\", \"0043\")"},
        {3, "RbMF30dias", "RbRelMFECF", false, "LeituraMemoriaFiscalData(\"13/04/24\", \"13/05/24\")"},
        {5, "RbMfZ", "RbRelMFSerial", false, "LeituraMemoriaFiscalSerialReducao(\"0040\", \"0043\")"},
        {6, "RbMF30dias", "RbRelMFSerial", false,
         "LeituraMemoriaFiscalSerialData(\"13/04/24\", \"13/05/24\")"},
        {7, "RbMfData", "RbRelMfBaixar", false, "LeituraMemoriaFiscalSerialData(\"01/05/24\", \"13/05/24\")"},
        {8, "RbMfZ", "RbRelMfBaixar", true, "LeituraMemoriaFiscalSerialReducao(\"0040\", \"0043\")"},
    };
    // The cases share one form, so each starts from the choices the one before left. Le sets every
    // option it depends on for that reason.
    for (const Modo& m : modos)
        Le(m);
}

} // namespace
} // namespace console_test
