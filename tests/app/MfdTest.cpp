// The journal panel against the emulated printer: the range, the download, reports from a download, the
// direct report and the type-E register. The virtual clock starts on 13/05/2024 at 09:00:00, and the
// printer's journal holds the X reading printed then.
#include "ConsoleFixture.h"

namespace console_test {
namespace {

using platform::testing::Click;
using platform::testing::Launches;
using platform::testing::PressKeys;
using platform::testing::Responder;
using platform::testing::Target;
using platform::testing::TypeText;

// Expected in the status memo by three commands: the download, the report from a download, and the
// direct report, whenever the answer is that the range holds nothing.
const std::string kNaoEncontrado = "NÃO ENCONTRADO DADOS NA MFD"_ansi;

// Opens the journal panel for each test with one X reading already in the journal and the call and
// launch logs cleared. A test queues the answers to the dialogs first and clicks afterwards,
// because a click runs the command together with its message boxes.
class Mfd : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // lines below would go on with a form that may not have been made.
        if (HasFatalFailure())
            return;
        Localiza();
        form->ImgDadosMFDClick(form);
        RunUntilIdle();
        ASSERT_TRUE(form->PnMFD->Visible());
        // Gives the journal something to download: later tests look for "LEITURA X" in the
        // reports. The call itself is logged, which is why ClearCalls comes after it.
        ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
        // The type-E libraries of the program folder, through the stand-in that records their calls.
        for (const char* nome : {"libkolvmfd.so", "libkolvmfd2.so"})
            fs::copy_file(TIPOE_GRAVADOR, dir_ / nome);
        ClearCalls();
        platform::shell::ClearLaunchLog();
    }

    // The calls since ClearCalls as the printer logged them, with their arguments.
    std::vector<std::string> Chamadas() const {
        // Asked with no buffer, the log gives its length. The buffer gets one character more for
        // the terminator, and the resize below drops it again so that searches see just the text.
        int n = KolvEmu_ReadLog(nullptr, 0);
        std::string log(size_t(n) + 1, '\0');
        KolvEmu_ReadLog(log.data(), n + 1);
        log.resize(size_t(n));
        std::vector<std::string> chamadas;
        const std::string prefix = "Kolvanta_FI_";
        size_t at = 0;
        // An entry runs from the prefix to " = ", so Kolvanta_FI_RetornoImpressoraMFD() = 1
        // becomes RetornoImpressoraMFD(). The result is left out, which lets tests compare names
        // and arguments alone. With no " = " after the prefix, the rest of the log is taken.
        while ((at = log.find(prefix, at)) != std::string::npos) {
            at += prefix.size();
            chamadas.push_back(log.substr(at, log.find(" = ", at) - at));
        }
        // Skips the calls_ entries that were there before. The minimum keeps the start iterator
        // inside the vector should the log hold fewer entries than that.
        return std::vector<std::string>(chamadas.begin() + std::ptrdiff_t(std::min(calls_, chamadas.size())),
                                        chamadas.end());
    }
    // The type-E calls as the stand-in recorded them.
    std::vector<std::string> ChamadasTipoE() const {
        // A log that does not exist cannot be opened and gives an empty list, so tests can use
        // this to show that no type-E library was called.
        std::vector<std::string> linhas;
        std::ifstream in(dir_ / "KolvTipoE.log");
        for (std::string linha; std::getline(in, linha);)
            linhas.push_back(linha);
        return linhas;
    }

    void Clica(const std::string& nome) { Click(Target::Name(nome)); }
    // A range kind chosen; by date the year rule is told first. Clicking the kind already chosen does
    // nothing, so another one is chosen before.
    void Faixa(const std::string& radio) {
        // The name must be that of a radio button on the form, since the cast result is used
        // unchecked. With RbMfdTotal already chosen, RbMfdCoo is clicked first; with any other
        // kind already chosen, RbMfdTotal is.
        if (dynamic_cast<vcl::TRadioButton*>(form->FindComponent(radio))->Checked())
            Clica(radio == "RbMfdTotal" ? "RbMfdCoo" : "RbMfdTotal");
        // The notice about the years comes up during the click on the date kind, so its answer has
        // to be queued before that click.
        if (radio == "RbMfdData")
            Dialogs().When("É NECESSÁRIO QUE O ANO FIQUE ENTRE 2000 E 2060"_ansi).Press("OK");
        Clica(radio);
    }
    void Digita(const std::string& edit, const std::string& texto) {
        // The click puts the caret wherever it lands in the edit; Home brings it to the first
        // position so that the text fills the edit from its start.
        Clica(edit);
        PressKeys("Home");
        TypeText(texto);
    }
    // The final edit is left when the command's button is clicked.
    void Faixa(const std::string& radio, const std::string& inicial, const std::string& final) {
        // The kind comes first because the edits are disabled while the total is chosen and take
        // text only under a date or COO range.
        Faixa(radio);
        Digita("MeMfdInicial", inicial);
        Digita("MeMfdFinal", final);
    }

    std::string Pasta() const { return (dir_ / "Relatorios").string(); }
    std::string EmPasta(const std::string& nome) const { return (dir_ / "Relatorios" / nome).string(); }
    std::vector<std::string> Memo() const { return Lines(form->MemoSt3->Lines()); }

    // A download of the whole journal, made without the panel.
    std::string Download(const std::string& nome) {
        // Uses the same arguments the panel sends for the total range and user 1. ClearCalls then
        // hides this call, so that a test's list of calls starts with what the panel itself does.
        std::string arquivo = EmPasta(nome);
        EXPECT_EQ(Kolvanta_FI_DownloadMFD(arquivo.c_str(), "0", "01/01/00", "31/12/60", "1"), 1);
        ClearCalls();
        return arquivo;
    }

    // The command of the report from a download, up to the save dialog's answer.
    void RelatorioDe(const std::string& origem, const std::string& destino) {
        // Queues four answers in the order the dialogs come up. The caller still has to queue the
        // success box, if one is expected, and click the report button.
        Dialogs().When("INFORME A LOCALIZAÇÃO DO ARQUIVO MFD"_ansi).Press("OK");
        Dialogs().When("Abrir").ChooseFile(origem);
        Dialogs().When("INFORME ONDE SERÁ SALVO O ARQUIVO DE RELATÓRIO DA MFD"_ansi).Press("OK");
        Dialogs().When("Salvar como").ChooseFile(destino);
    }

    // The scroll bar's right arrow clicked, as often as given.
    void AvancaUsuario(int vezes) {
        for (int i = 0; i < vezes; ++i) {
            // Six pixels in from the right edge and halfway down falls on the arrow: for a bar 100
            // wide and 16 high, the point (94, 8). The second between clicks on the virtual clock
            // is longer than the usual double-click time, so each counts as a single click.
            POINT p{form->SbUsuario->Width() - 6, form->SbUsuario->Height() / 2};
            ClientToScreen(form->SbUsuario->Handle(), &p);
            Click(Target(p));
            Advance(1000);
        }
    }
};

// ---- The range.

// Text typed under a kind -> the colour while typing and the text after leaving the edit.
TEST_F(Mfd, RangeEntryColoursAndPadding) {
    // Lime marks an entry that can be used, red one that cannot. 1305 leaves the year blank and
    // 300224 is complete but no real date, so both are red. For a COO, other characters are
    // dropped and the digits padded to six on leaving: 1a2-3 becomes 000123. A seventh digit is
    // not taken, and an entry without digits stays empty rather than becoming 000000.
    const struct {
        const char* radio;
        std::string digitado;
        vcl::TColor cor;
        std::string texto;
    } casos[] = {
        {"RbMfdData", "130524", vcl::clLime, "13/05/24"},
        {"RbMfdData", "1305", vcl::clRed, "13/05/  "},
        {"RbMfdData", "300224", vcl::clRed, "30/02/24"},
        {"RbMfdCoo", "12", vcl::clLime, "000012"},
        {"RbMfdCoo", "1a2-3", vcl::clLime, "000123"},
        {"RbMfdCoo", "1234567", vcl::clLime, "123456"},
        {"RbMfdCoo", "x", vcl::clRed, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.radio) + " " + c.digitado);
        // Rows of the same kind follow one another, so Faixa goes to another kind and back. The
        // edits must come back blank and in the window colour, or one row's text would run into
        // the next.
        Faixa(c.radio);
        for (vcl::TMaskEdit* e : {form->MeMfdInicial, form->MeMfdFinal}) {
            EXPECT_TRUE(e->Enabled());
            EXPECT_EQ(e->Color(), vcl::clWindow);
        }
        // Choosing a kind puts the focus in the initial edit, which is why the text is typed
        // without clicking there first.
        EXPECT_EQ(form->ActiveControl(), form->MeMfdInicial) << "focused";
        TypeText(c.digitado);
        EXPECT_EQ(form->MeMfdInicial->Color(), c.cor);
        // Moving to the final edit makes the initial one lose the focus, and that is when the
        // padding is done; the colour had to be read before, while typing.
        Clica("MeMfdFinal");
        EXPECT_EQ(form->MeMfdInicial->Text(), c.texto);
    }
    Clica("RbMfdTotal");
    EXPECT_EQ(form->MeMfdInicial->Text(), "01/01/00");
    EXPECT_EQ(form->MeMfdFinal->Text(), "31/12/60");
    for (vcl::TMaskEdit* e : {form->MeMfdInicial, form->MeMfdFinal}) {
        EXPECT_FALSE(e->Enabled());
        EXPECT_EQ(e->Color(), vcl::clLime);
    }
}

// Every command refuses a range it cannot send, in its own words, before anything else.
TEST_F(Mfd, RangeRefusalsInEachCommandsWords) {
    const std::string incompleta = "VOCÊ DEVE DIGITAR OS DADOS INICIAIS E FINAIS CORRETAMENTE"_ansi;
    const std::string incompletaRelatorio = incompleta + " PARA GERAR O RELATÓRIO"_ansi;
    const std::string ano = "É UMA DATA CORRETA, PORÉM O ANO DEVE FICAR ENTRE 2000 E 2060!!"_ansi;
    // The wording differs from button to button, down to "INFEIOR" and "NAO" for the direct
    // report, and is matched as the program writes it, so the spellings here must not be tidied
    // up. The year rows put the bad year at either end: 311299-010100 fails on its start and
    // 010100-010161 on its end. The last row is a valid COO range, refused because the type-E
    // register takes none.
    const struct {
        const char* botao;
        const char* radio;
        std::string inicial, final;
        std::string mensagem;
    } casos[] = {
        {"BtDowloadMfd", "RbMfdData", "130524", "1305", incompleta},
        {"BtRelMfdDireto", "RbMfdCoo", "", "7", incompleta},
        {"BtRelMFD", "RbMfdData", "", "130524", incompletaRelatorio},
        {"BtRelTipoE", "RbMfdData", "13", "130524", incompletaRelatorio},
        {"BtDowloadMfd", "RbMfdCoo", "9", "7", "O VALOR FINAL NÃO PODE SER INFERIOR AO INICIAL !!"_ansi},
        {"BtRelMFD", "RbMfdCoo", "9", "7", "O VALOR FINAL NÃO PODE SER INFERIOR AO INICIAL !!"_ansi},
        {"BtRelMfdDireto", "RbMfdCoo", "9", "7", "O VALOR FINAL NÃO PODE SER INFEIOR AO INICIAL !!"_ansi},
        {"BtDowloadMfd", "RbMfdData", "010161", "020161", ano},
        {"BtRelMFD", "RbMfdData", "311299", "010100", ano},
        {"BtRelMfdDireto", "RbMfdData", "010161", "020161", ano},
        {"BtRelTipoE", "RbMfdData", "010100", "010161", ano},
        {"BtDowloadMfd", "RbMfdData", "130524", "120524",
         "A DATA FINAL NÃO PODE SER INFERIOR A DATA INICIAL!!"_ansi},
        {"BtRelMFD", "RbMfdData", "130524", "120524",
         "A DATA FINAL NÃO PODE SER INFERIOR A DATA INICIAL !!"_ansi},
        {"BtRelTipoE", "RbMfdData", "130524", "120524",
         "A DATA FINAL NÃO PODE SER INFERIOR A DATA INICIAL !!"_ansi},
        {"BtRelMfdDireto", "RbMfdData", "130524", "120524",
         "A DATA FINAL NAO PODE SER INFERIOR A DATA INICIAL !!"},
        {"BtRelTipoE", "RbMfdCoo", "1", "7",
         "ESCOLHA SE O RELATÓRIO É POR DATA OU TOTAL, NÃO É PERMITIDO POR COO PARA ESTE RELATÓRIO."_ansi},
    };
    // The type-E button is disabled until a printer model is chosen; without this, clicks on
    // BtRelTipoE would bring up no message.
    Clica("RbOutro");
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.botao) + " " + c.radio + " " + c.inicial + "-" + c.final);
        Faixa(c.radio, c.inicial, c.final);
        ClearCalls();
        // The reference is kept so that, after the click, the test can ask whether the box really
        // came up and what it said.
        auto& caixa = Dialogs().When(c.mensagem).Press("OK");
        Clica(c.botao);
        EXPECT_TRUE(caixa.Used());
        EXPECT_NE(caixa.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos) << caixa.SeenText();
        EXPECT_TRUE(Chamadas().empty());
    }
    EXPECT_TRUE(ChamadasTipoE().empty());
    // The refusal must come before a file is created. The folder has to exist already, as is_empty
    // throws on a missing path.
    EXPECT_TRUE(fs::is_empty(Pasta()));
}

// Rests on the panel opening with no kind chosen, so no row may click one. The type-E button needs
// a model first, hence the click on RbVantelHorsk before the loop.
TEST_F(Mfd, NoRangeKindChosen) {
    const struct {
        const char* botao;
        std::string mensagem;
    } casos[] = {
        {"BtDowloadMfd", "VOCÊ DEVE ESCOLHER SE O DOWNLOAD É POR DATA , COO OU TOTAL"_ansi},
        {"BtRelMfdDireto", "VOCÊ DEVE ESCOLHER SE O DOWNLOAD É POR DATA , COO OU TOTAL"_ansi},
        {"BtRelMFD", "VOCÊ DEVE ESCOLHER SE O RELATÓRIO É POR DATA , COO OU TOTAL"_ansi},
        {"BtRelTipoE", "ESCOLHA SE O RELATÓRIO É POR DATA OU TOTAL, NÃO É PERMITIDO POR COO"_ansi},
    };
    EXPECT_FALSE(form->BtRelTipoE->Enabled());
    Clica("RbVantelHorsk");
    EXPECT_TRUE(form->BtRelTipoE->Enabled());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao);
        auto& caixa = Dialogs().When(c.mensagem).Press("OK");
        Clica(c.botao);
        EXPECT_NE(caixa.SeenText().find("CONFIGURAÇÃO"_ansi), std::string::npos);
    }
    EXPECT_TRUE(Chamadas().empty());
}

// The older command set keeps no journal: refused before the range is looked at.
TEST_F(Mfd, OlderCommandSetCannotDownload) {
    // Set after the panel is open, so the commands must look at the type when clicked. No range
    // kind is chosen either: if the range were checked first, a different box would come up.
    app::TipoImpressora = "MATRICIAL";
    for (const char* botao : {"BtDowloadMfd", "BtRelMfdDireto"}) {
        SCOPED_TRACE(botao);
        auto& caixa = Dialogs().When("ESTE MODELO DE ECF NÃO PERMITE DOWNLOAD DA MFD!!"_ansi).Press("OK");
        Clica(botao);
        EXPECT_TRUE(caixa.Used());
    }
    EXPECT_TRUE(Chamadas().empty());
}

// ---- Download.

// The name as chosen -> the file written.
TEST_F(Mfd, DownloadIntoTheChosenFile) {
    // The extension is added unless the name already ends in it, whatever its case, so DL2.MFD
    // stays as it is. Another ending is kept and not replaced: dl.v1 becomes dl.v1.mfd.
    const struct {
        std::string escolhido, gravado;
    } casos[] = {
        {"dl", "dl.mfd"},
        {"DL2.MFD", "DL2.MFD"},
        {"dl.v1", "dl.v1.mfd"},
    };
    Faixa("RbMfdData", "130524", "130524");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escolhido);
        ClearCalls();
        auto& aviso =
            Dialogs().When("ESCOLHA ONDE SERÁ SALVO O ARQUIVO  DE DOWNLOAD DA MFD"_ansi).Press("OK");
        Dialogs().When("Salvar como").ChooseFile(EmPasta(c.escolhido));
        auto& sucesso = Dialogs().When("DOWNLOAD REALIZADO COM SUCESSO").Press("OK");
        Clica("BtDowloadMfd");
        EXPECT_NE(aviso.SeenText().find("DOWNLOAD DA MFD"), std::string::npos);
        EXPECT_NE(sucesso.SeenText().find("DOWNLOAD DA MFD"), std::string::npos);
        std::string gravado = EmPasta(c.gravado);
        // The arguments are the file, the kind of range ("1" by date, "0" for the total), its two
        // ends and the user. The status is read right after the download, and the memo shows its
        // outcome.
        EXPECT_EQ(Chamadas(), (std::vector<std::string>{"DownloadMFD(\"" + gravado +
                                                            "\", \"1\", \"13/05/24\", \"13/05/24\", \"1\")",
                                                        "RetornoImpressoraMFD()"}));
        std::string conteudo = ReadFile(gravado);
        EXPECT_EQ(conteudo.rfind("KOLVEMU-MFD;1;", 0), 0u) << conteudo;
        EXPECT_NE(conteudo.find(";1;13/05/24;13/05/24;1;1"), std::string::npos) << conteudo;
        EXPECT_EQ(Memo(), std::vector<std::string>{"Comando OK"});
    }
    // Would exist if the check for the extension took case into account.
    EXPECT_FALSE(fs::exists(EmPasta("DL2.MFD.mfd")));
    EXPECT_TRUE(Launches().empty()) << "a download is not opened";
}

// Replacing a file is asked about under the name written (by the dialog itself for a name it completes),
// and "No" writes nothing.
TEST_F(Mfd, DownloadOverAFileAsksFirst) {
    const struct {
        std::string existente, escolhido, resposta;
    } casos[] = {
        {"antigo.mfd", "antigo", "Sim"},
        {"antigo.v1.mfd", "antigo.v1", "Sim"},
        {"mantido.v1.mfd", "mantido.v1", "Não"_ansi},
    };
    Clica("RbMfdTotal");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escolhido);
        // The temporary stream is closed at the end of this statement, so the old content is on
        // disk before the command runs.
        std::ofstream(EmPasta(c.existente)) << "old";
        ClearCalls();
        Dialogs().When("DE DOWNLOAD DA MFD").Press("OK");
        Dialogs().When("Salvar como").ChooseFile(EmPasta(c.escolhido));
        auto& pergunta = Dialogs().When(c.existente + " já existe"_ansi).Press(c.resposta);
        bool substitui = c.resposta == "Sim";
        if (substitui)
            Dialogs().When("DOWNLOAD REALIZADO COM SUCESSO").Press("OK");
        Clica("BtDowloadMfd");
        EXPECT_TRUE(pergunta.Used());
        // After "Sim" the file must start with the emulator's header; after "Não" it must still
        // hold "old". The two calls counted next are the download and the reading of its status.
        EXPECT_EQ(ReadFile(EmPasta(c.existente)).rfind("KOLVEMU-MFD", 0) == 0, substitui);
        EXPECT_EQ(Chamadas().size(), substitui ? 2u : 0u);
    }
}

// A download the printer refuses (nothing in the range, or no printer answering) is not announced.
TEST_F(Mfd, FailedDownloadIsNotAnnounced) {
    // The first row needs no fault, because the journal has no COO 900000. The second makes the
    // call itself return -5, and then the memo stays empty. The loop does not take a fault back,
    // so the row without one has to come first.
    const struct {
        std::string falha;
        std::vector<std::string> memo;
    } casos[] = {
        {"", {kNaoEncontrado}},
        {"[Faults]\nDownloadMFD=-5\n", {}},
    };
    Faixa("RbMfdCoo", "900000", "900001");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.falha);
        if (!c.falha.empty())
            Emu(c.falha);
        Dialogs().When("DE DOWNLOAD DA MFD").Press("OK");
        Dialogs().When("Salvar como").ChooseFile(EmPasta("vazio"));
        Clica("BtDowloadMfd");
        EXPECT_EQ(Memo(), c.memo);
        EXPECT_FALSE(fs::exists(EmPasta("vazio.mfd")));
        EXPECT_FALSE(FimSolicitado());
    }
}

// ---- Reports from a download.

TEST_F(Mfd, ReportFromADownloadInEachFormat) {
    // The MDB start is given with its length, 4 bytes plus 15 letters, because it begins with a
    // zero byte: without the 19 it would be an empty string and match any file. The text format
    // has no fixed start, so its content is looked at after the loop. The database is the one
    // format that is not opened.
    const struct {
        const char* radio;
        std::string codigo, gravado, inicio;
        bool aberto;
    } casos[] = {
        {"RbRelTipoTXT", "0", "rel.txt", "", true},
        {"RbRelTipoRTF", "1", "rel.rtf", "{\\rtf1", true},
        {"RbRelTipoMDB", "2", "rel.mdb", std::string("\x00\x01\x00\x00Standard Jet DB", 19), false},
    };
    std::string origem = Download("base.mfd");
    Clica("RbMfdTotal");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.radio);
        Clica(c.radio);
        // Both logs are cleared for each format, so the calls and launches compared below belong
        // to this round alone.
        ClearCalls();
        platform::shell::ClearLaunchLog();
        RelatorioDe(origem, EmPasta("rel"));
        auto& sucesso = Dialogs().When("ARQUIVO GERADO COM SUCESSO").Press("OK");
        Clica("BtRelMFD");
        EXPECT_NE(sucesso.SeenText().find("RELATÓRIO DA MFD"_ansi), std::string::npos);
        std::string gravado = EmPasta(c.gravado);
        EXPECT_EQ(Chamadas(),
                  (std::vector<std::string>{"FormatoDadosMFD(\"" + origem + "\", \"" + gravado + "\", \"" +
                                                c.codigo + "\", \"0\", \"01/01/00\", \"31/12/60\", \"1\")",
                                            "RetornoImpressoraMFD()"}));
        std::string conteudo = ReadFile(gravado);
        ASSERT_FALSE(conteudo.empty());
        EXPECT_EQ(conteudo.rfind(c.inicio, 0), 0u);
        std::vector<platform::shell::LaunchRecord> launches = Launches();
        ASSERT_EQ(launches.size(), c.aberto ? 1u : 0u);
        if (c.aberto) {
            EXPECT_EQ(launches[0].api, "ShellExecute");
            EXPECT_EQ(launches[0].target, gravado);
            EXPECT_EQ(launches[0].parameters, "");
            EXPECT_EQ(launches[0].verb, "");
            EXPECT_EQ(launches[0].show, SW_SHOWNORMAL);
        }
    }
    EXPECT_NE(ReadFile(EmPasta("rel.txt")).find("LEITURA X"), std::string::npos);
}

// Refused by the library, or given up in a dialog: nothing announced, nothing opened.
TEST_F(Mfd, ReportThatIsNotMadeOpensNothing) {
    std::string origem = Download("base.mfd");
    Faixa("RbMfdCoo", "900000", "900001");
    // No success box is queued, as none may come up when the library finds nothing in the range.
    RelatorioDe(origem, EmPasta("rel"));
    Clica("BtRelMFD");
    EXPECT_EQ(Memo(), std::vector<std::string>{kNaoEncontrado});
    EXPECT_FALSE(fs::exists(EmPasta("rel.txt")));

    // Cancelled at the open dialog, then at the save dialog.
    ClearCalls();
    Dialogs().When("INFORME A LOCALIZAÇÃO DO ARQUIVO MFD"_ansi).Press("OK");
    Dialogs().When("Abrir").CancelFile();
    Clica("BtRelMFD");
    Dialogs().When("INFORME A LOCALIZAÇÃO DO ARQUIVO MFD"_ansi).Press("OK");
    Dialogs().When("Abrir").ChooseFile(origem);
    Dialogs().When("INFORME ONDE SERÁ SALVO O ARQUIVO DE RELATÓRIO DA MFD"_ansi).Press("OK");
    Dialogs().When("Salvar como").CancelFile();
    Clica("BtRelMFD");
    // Covers both cancelled runs, since the log was last cleared before the first of them.
    EXPECT_TRUE(Chamadas().empty());
    EXPECT_TRUE(Launches().empty());
}

// ---- Direct report.

TEST_F(Mfd, DirectReportDownloadsAndOpensTheText) {
    // The printer's log writes the backslash as \x5C.
    const std::string download = (dir_ / "Relatorios").string() + "\\x5CTempMFD.MFD";
    // In the source this is a backslash followed by x5C, four characters that stand for one
    // backslash in the log. The launch record below holds the plain backslash instead.
    const std::string relatorio = (dir_ / "Relatorios").string() + "\\x5CTempMFD.TXT";
    Faixa("RbMfdData", "010524", "130524");
    // The second round finds the files of the first in place. The command must replace them
    // without asking, since no question is queued here.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        ClearCalls();
        platform::shell::ClearLaunchLog();
        auto& sucesso = Dialogs().When("ARQUIVO GERADO COM SUCESSO").Press("OK");
        Clica("BtRelMfdDireto");
        EXPECT_NE(sucesso.SeenText().find("RELATÓRIO DA MFD"_ansi), std::string::npos);
        const std::string faixa = "\"1\", \"01/05/24\", \"13/05/24\", \"1\")";
        EXPECT_EQ(Chamadas(),
                  (std::vector<std::string>{
                      "DownloadMFD(\"" + download + "\", " + faixa,
                      "RetornoImpressoraMFD()",
                      "FormatoDadosMFD(\"" + download + "\", \"" + relatorio + "\", \"0\", " + faixa,
                      "RetornoImpressoraMFD()",
                  }));
        EXPECT_NE(ReadFile(dir_ / "Relatorios" / "TempMFD.TXT").find("LEITURA X"), std::string::npos);
        std::vector<platform::shell::LaunchRecord> launches = Launches();
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].target, (dir_ / "Relatorios").string() + "\\TempMFD.TXT");
        EXPECT_EQ(launches[0].show, SW_SHOWNORMAL);
    }
}

// A failed download stops the command, and what an earlier run left is not formatted or opened.
TEST_F(Mfd, DirectReportStopsWhenTheDownloadFails) {
    // In the first row the call returns 1 and the failure shows only in the status read
    // afterwards, so two calls are logged and the memo tells the reason. In the second the call
    // itself fails, and the status is not read.
    const struct {
        std::string falha;
        std::vector<std::string> chamadas;
        std::vector<std::string> memo;
    } casos[] = {
        {"[Faults]\nDownloadMFD=1;st1=0;st2=1;st3=160\n",
         {"DownloadMFD", "RetornoImpressoraMFD"},
         {kNaoEncontrado}},
        {"[Faults]\nDownloadMFD=-5\n", {"DownloadMFD"}, {}},
    };
    Clica("RbMfdTotal");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.falha);
        // Put back for each row. Both files must be gone afterwards, which shows that the command
        // deletes old ones rather than leaving a report that could be taken for a new one.
        std::ofstream(dir_ / "Relatorios" / "TempMFD.MFD") << "stale";
        std::ofstream(dir_ / "Relatorios" / "TempMFD.TXT") << "stale";
        Emu(c.falha);
        ClearCalls();
        Clica("BtRelMfdDireto");
        // CallsSinceClear is compared with bare names, where Chamadas would give the arguments as
        // well.
        EXPECT_EQ(CallsSinceClear(), c.chamadas);
        EXPECT_EQ(Memo(), c.memo);
        EXPECT_FALSE(fs::exists(dir_ / "Relatorios" / "TempMFD.MFD"));
        EXPECT_FALSE(fs::exists(dir_ / "Relatorios" / "TempMFD.TXT"));
        EXPECT_TRUE(Launches().empty());
    }
}

// ---- The user.

// The number the scroll bar shows goes with every call of the journal.
TEST_F(Mfd, UserNumberGoesWithEveryCall) {
    Emu("[Counters]\nUsers=3\n");
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1); // a document of user 3
    // The bar starts at user 1, so two clicks on the arrow reach user 3.
    AvancaUsuario(2);
    EXPECT_EQ(form->LbUsuario->Caption(), "3");
    Clica("RbMfdTotal");

    ClearCalls();
    Dialogs().When("DE DOWNLOAD DA MFD").Press("OK");
    Dialogs().When("Salvar como").ChooseFile(EmPasta("u3"));
    Dialogs().When("DOWNLOAD REALIZADO COM SUCESSO").Press("OK");
    Clica("BtDowloadMfd");
    RelatorioDe(EmPasta("u3.mfd"), EmPasta("u3"));
    Dialogs().When("ARQUIVO GERADO COM SUCESSO").Press("OK");
    Clica("BtRelMFD");
    Dialogs().When("ARQUIVO GERADO COM SUCESSO").Press("OK");
    Clica("BtRelMfdDireto");

    // RetornoImpressoraMFD also contains "MFD(" but carries no user, so it is left out by its
    // beginning. Four calls remain: the download, the report made from it, and the download and
    // report of the direct command.
    std::vector<std::string> jornal;
    for (const std::string& c : Chamadas())
        if (c.find("MFD(") != std::string::npos && c.rfind("Retorno", 0) != 0)
            jornal.push_back(c);
    ASSERT_EQ(jornal.size(), 4u);
    // The user is the last argument, and the six characters compared are the comma, the space, the
    // quoted 3 and the closing bracket.
    for (const std::string& c : jornal)
        EXPECT_EQ(c.substr(c.size() - 6), ", \"3\")") << c;
}

// ---- Type-E register.

TEST_F(Mfd, TypeERegisterThroughTheChosenLibrary) {
    const std::string nulos =
        ", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL";
    // The library follows the chosen model. It gets the days without slashes and with a four-digit
    // year: 010524 becomes 01052024, and the fixed start of the total becomes 01012000. The space
    // at the end of "KolvMFD " matters, as it tells this label from "KolvMFD2".
    const struct {
        const char* modelo;
        const char* radio;
        std::string inicial, final; // as typed
        std::string biblioteca, dias, etiqueta;
    } casos[] = {
        {"RbVantelHorsk", "RbMfdTotal", "", "", "libkolvmfd.so", "\"01012000\", \"31122060\"", "KolvMFD "},
        {"RbOutro", "RbMfdData", "010524", "130524", "libkolvmfd2.so", "\"01052024\", \"13052024\"",
         "KolvMFD2"},
    };
    std::string origem = Download("base.mfd");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        Clica(c.modelo);
        // No typed dates means the total range, whose edits are disabled and could not be filled.
        if (c.inicial.empty())
            Faixa(c.radio);
        else
            Faixa(c.radio, c.inicial, c.final);
        // Removed so that the list compared below holds this row's call and not the one before.
        fs::remove(dir_ / "KolvTipoE.log");
        platform::shell::ClearLaunchLog();
        auto& aviso = Dialogs().When("INFORME A LOCALIZAÇÃO DO ARQUIVO MFD"_ansi).Press("OK");
        Dialogs().When("Abrir").ChooseFile(origem);
        Dialogs().When("INFORME ONDE SERÁ SALVO O RELATÓRIO"_ansi).Press("OK");
        Dialogs().When("Salvar como").ChooseFile(EmPasta(c.modelo));
        auto& sucesso = Dialogs().When("ARQUIVO GERADO COM SUCESSO").Press("OK");
        Clica("BtRelTipoE");
        EXPECT_NE(aviso.SeenText().find("RELATÓRIO TIPO E"_ansi), std::string::npos);
        EXPECT_NE(sucesso.SeenText().find("RELATÓRIO TIPO E"_ansi), std::string::npos);
        std::string destino = EmPasta(std::string(c.modelo) + ".txt");
        EXPECT_EQ(ChamadasTipoE(),
                  std::vector<std::string>{
                      c.biblioteca + " KolvGeraRegistrosTipoE(\"" + origem + "\", \"" + destino + "\", " +
                      c.dias + ", \"Razão Social\", \"Endereço\", NULL, \"2\""_ansi + nulos + ") = 1"});
        std::string registro = ReadFile(destino);
        EXPECT_EQ(registro.rfind("E01", 0), 0u) << registro;
        EXPECT_NE(registro.find(c.etiqueta), std::string::npos);
        EXPECT_EQ(Memo(), std::vector<std::string>{"Relatório Finalizado"_ansi});
        std::vector<platform::shell::LaunchRecord> launches = Launches();
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].target, destino);
        EXPECT_EQ(launches[0].show, SW_SHOWNORMAL);
    }
    // Download cleared the log after its own call, so anything found here would come from the
    // type-E command, which works from the downloaded file.
    EXPECT_TRUE(Chamadas().empty()) << "the printer takes no part";
}

// A register the library did not write is not announced, even over a file of the same name.
TEST_F(Mfd, TypeERegisterNotWrittenIsNotAnnounced) {
    // With this as its source the library answers -1. The second file gives the save dialog
    // something to replace, so the question about it is answered with "Sim".
    std::ofstream(dir_ / "Relatorios" / "lixo.MFD") << "not a download";
    std::ofstream(dir_ / "Relatorios" / "tipoe.txt") << "old";
    Clica("RbOutro");
    Clica("RbMfdTotal");
    Dialogs().When("INFORME A LOCALIZAÇÃO DO ARQUIVO MFD"_ansi).Press("OK");
    Dialogs().When("Abrir").ChooseFile(EmPasta("lixo.MFD"));
    Dialogs().When("INFORME ONDE SERÁ SALVO O RELATÓRIO"_ansi).Press("OK");
    Dialogs().When("Salvar como").ChooseFile(EmPasta("tipoe"));
    Dialogs().When("tipoe.txt já existe"_ansi).Press("Sim");
    Clica("BtRelTipoE");
    // Fatal, because the next line takes the first element and would read past the end of an empty
    // list.
    ASSERT_EQ(ChamadasTipoE().size(), 1u);
    EXPECT_EQ(ChamadasTipoE()[0].substr(ChamadasTipoE()[0].size() - 5), " = -1");
    // The old register is gone too, so it cannot be mistaken for the result of this run.
    EXPECT_FALSE(fs::exists(dir_ / "Relatorios" / "tipoe.txt"));
    // The memo says the same as after a success, so it does not tell the two apart; the missing
    // success box and launch do.
    EXPECT_EQ(Memo(), std::vector<std::string>{"Relatório Finalizado"_ansi});
    EXPECT_TRUE(Launches().empty());
}

TEST_F(Mfd, MissingTypeELibraryIsReported) {
    std::string origem = Download("base.mfd");
    // Takes away the copy SetUp made, for the library that goes with RbOutro. The error box names
    // it KolvMFD2.dll, not by its file name here.
    fs::remove(dir_ / "libkolvmfd2.so");
    Clica("RbOutro");
    Clica("RbMfdTotal");
    Dialogs().When("INFORME A LOCALIZAÇÃO DO ARQUIVO MFD"_ansi).Press("OK");
    Dialogs().When("Abrir").ChooseFile(origem);
    Dialogs().When("INFORME ONDE SERÁ SALVO O RELATÓRIO"_ansi).Press("OK");
    Dialogs().When("Salvar como").ChooseFile(EmPasta("tipoe"));
    auto& erro = Dialogs().When("KolvMFD2.dll").Press("OK");
    Clica("BtRelTipoE");
    EXPECT_TRUE(erro.Used());
    // The error must still stop the animation, and the program must go on running instead of
    // asking to end.
    EXPECT_FALSE(form->AnimeECF->Active());
    EXPECT_FALSE(fs::exists(dir_ / "Relatorios" / "tipoe.txt"));
    EXPECT_TRUE(Launches().empty());
    EXPECT_FALSE(FimSolicitado());
}

} // namespace
} // namespace console_test
