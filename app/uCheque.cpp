// The cheque form: the layouts of [Formato] and the test cheque.
#include "app/uCheque.h"

#include "app/UFerrinax2.h"
#include "platform/rtl/IniFiles.h"
#include "printer/kolvfi32/kolvfi32.h"

namespace app {

// Looks up, edits and saves a bank's cheque layout in KOLVFI32.ini and prints a sample cheque with
// fixed values. FormShow stores the folder that the INI path is built from, so it has to run
// before a lookup or a save. It also sets the model caption that BtImpChequeClick compares to pick
// the command set. Banco() turns the typed number into the key for lookup, save and printing
// alike. A layout found by VerificaLayout enables printing, and a key released in the number box
// disables it again.
TFcheque* Fcheque = nullptr;

namespace {

const int kCampos = 13;

bool Digito(char C) {
    return C >= '0' && C <= '9';
}

// The sample cheque's values.
const char* const kValor = "1234567,89";
const char* const kFavorecido = "Kolvanta S/A";
const char* const kCidade = "Brasil";
const char* const kData = "01/01/01";
const char* const kMensagem = "IMPRESSÃO DE CHEQUES FERRINAX"_ansi;

// A message with the information icon, captioned like every message of the program.
void Mensagem(const AnsiString& Texto) {
    vcl::Application->MessageBox(Texto.c_str(), vcl::Application->Title().c_str(), MB_ICONINFORMATION);
}

} // namespace

// The order of this table is the storage format: indexes 0 to 7 are the columns, 8 to 12 the
// lines. Indice is not checked, so callers keep it from 0 to kCampos - 1.
vcl::TMaskEdit* TFcheque::Campo(int Indice) const {
    vcl::TMaskEdit* const campos[kCampos] = {MeColValNum, MeColExt1, MeColExt2,   MeColFav,    MeColCid,
                                             MeColDia,    MeColMes,  MeColAno,    MeLinValNum, MeLinExt1,
                                             MeLinExt2,   MeLinFav,  MeLinCidData};
    return campos[Indice];
}

// "1" gives "001", "34" gives "034" and an empty box "000"; four or more digits are kept whole,
// since only short numbers are padded.
AnsiString TFcheque::Banco() const {
    // The number is a key of the INI file: whatever is not a digit (pasted) is left out.
    AnsiString banco;
    for (char c : MeNumCheque->Text())
        if (Digito(c))
            banco += c;
    if (banco.size() < 3)
        banco.insert(0, 3 - banco.size(), '0');
    return banco;
}

// ---- Layouts.

void TFcheque::VerificaLayout(const AnsiString& Banco) {
    // The parameter Banco hides the method of the same name, so the key is used as given and
    // callers pass it already padded.
    vcl::TIniFile ini(diretorio_ + "KOLVFI32.ini");
    // The empty default makes a missing key and a key with an empty value look alike; both end in
    // the branch that disables printing.
    AnsiString layout = ini.ReadString("Formato", Banco, "");
    if (!layout.empty()) {
        // Field i at characters 3i and 3i + 1; a short value leaves the fields past its end empty.
        for (int i = 0; i < kCampos; ++i) {
            // Two digits and a comma make a step of three: in "05,12,40" field 1 starts at 3 and
            // reads "12". Thirteen full fields take 38 characters, the last at 36 and 37. The size
            // test keeps substr from starting past the end.
            size_t inicio = size_t(3 * i);
            Campo(i)->SetText(inicio < layout.size() ? layout.substr(inicio, 2) : AnsiString());
        }
        MeNumCheque->SetColor(vcl::clGreen);
        BtImpCheque->SetEnabled(true);
    } else {
        Mensagem("NÚMERO DO BANCO NÃO ENCONTRADO NO ARQUIVO KOLVFI32.INI"_ansi);
        BtImpCheque->SetEnabled(false);
        for (int i = 0; i < kCampos; ++i)
            Campo(i)->SetText("");
    }
}

void TFcheque::FormShow(vcl::TObject*) {
    diretorio_ = DiretorioAplicacao;
    VerificaLayout("001");
    // Without a layout for bank 001 the button is disabled and cannot take the focus.
    if (BtImpCheque->CanFocus())
        BtImpCheque->SetFocus();
    // The main form's caption is only the starting value. A checked radio button replaces it with
    // one of the exact texts BtImpChequeClick compares, so both places have to change together.
    AnsiString modelo = FPrincipal->LbModelo->Caption();
    LbModelo2->SetCaption(modelo);
    LbModeloCheque2->SetCaption(modelo);
    if (FPrincipal->RbModeloSefra->Checked())
        LbModeloCheque2->SetCaption("SefraFI");
    if (FPrincipal->RbModeloHorskQuimo->Checked())
        LbModeloCheque2->SetCaption("QuimoFI OU HorskFI");
    if (FPrincipal->RbModeloJelvo->Checked())
        LbModeloCheque2->SetCaption("JelvoFI");
}

void TFcheque::BtBuscaChequeClick(vcl::TObject*) {
    VerificaLayout(Banco());
}

void TFcheque::BtSalvaLayoutClick(vcl::TObject*) {
    if (vcl::Application->MessageBox(
            "DESEJA SALVAR O NÚMERO DO CHEQUE INFORMADO\rCOM O LAYOUT DESCRITO NOS CAMPOS?"_ansi,
            "CONFIRMA CONFIGURAÇÃO"_ansi, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    AnsiString banco = Banco();
    AnsiString layout;
    // The comma goes before each field but the first, so none trails at the end. VerificaLayout
    // reads by position, so the format counts on two characters per field.
    for (int i = 0; i < kCampos; ++i)
        layout += (i ? "," : "") + Campo(i)->Text();
    vcl::TIniFile ini(diretorio_ + "KOLVFI32.ini");
    ini.WriteString("Formato", banco, layout);
    // Reading the key back shows what was stored and, as after a lookup, turns the number green
    // and enables printing.
    VerificaLayout(banco);
}

void TFcheque::MeNumChequeExit(vcl::TObject*) {
    MeNumCheque->SetText(Banco());
}

// Runs on each key released, whether or not the text changed, so even an arrow key calls for a new
// lookup before printing.
void TFcheque::MeNumChequeKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {
    // The layout shown is no longer the number's until it is looked up again.
    MeNumCheque->SetColor(vcl::clRed);
    BtImpCheque->SetEnabled(false);
}

// Setting Key to '\0' makes the control drop the character. Codes below the space, such as
// backspace (8), pass so that editing still works.
void TFcheque::MeNumChequeKeyPress(vcl::TObject*, char& Key) {
    if (Key >= ' ' && !Digito(Key))
        Key = '\0';
}

// ---- Printing.

void TFcheque::ImprimeChequeSefraFI(const AnsiString& Banco, const AnsiString& Valor,
                                    const AnsiString& Favorecido, const AnsiString& Cidade,
                                    const AnsiString& Data, const AnsiString& Mensagem) {
    FPrincipal->AnimacaoLigada(true);
    // The status stays in iRetorno after the call. In this body the parameter Mensagem hides the
    // message box function of the same name.
    iRetorno = Kolvanta_FI_ImprimeCheque(Banco.c_str(), Valor.c_str(), Favorecido.c_str(), Cidade.c_str(),
                                         Data.c_str(), Mensagem.c_str());
    FPrincipal->AnalisaRetorno(iRetorno);
}

void TFcheque::ImprimeChequeQuimoHorsk(const AnsiString& Banco, const AnsiString& Valor,
                                       const AnsiString& Favorecido, const AnsiString& Cidade,
                                       const AnsiString& Data, const AnsiString& Mensagem,
                                       const AnsiString& Verso, const AnsiString& Ultimo) {
    FPrincipal->AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ImprimeChequeMFD(Banco.c_str(), Valor.c_str(), Favorecido.c_str(), Cidade.c_str(),
                                            Data.c_str(), Mensagem.c_str(), Verso.c_str(), Ultimo.c_str());
    FPrincipal->AnalisaRetorno(iRetorno);
}

void TFcheque::ImprimeChequeJelvo(const AnsiString& Banco, const AnsiString& Valor,
                                  const AnsiString& Favorecido, const AnsiString& Cidade,
                                  const AnsiString& Data, const AnsiString& Mensagem,
                                  const AnsiString& Ultimo) {
    FPrincipal->AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ImprimeChequeMFDEx(Banco.c_str(), Valor.c_str(), Favorecido.c_str(),
                                              Cidade.c_str(), Data.c_str(), Mensagem.c_str(), Ultimo.c_str());
    FPrincipal->AnalisaRetorno(iRetorno);
}

// Sends the singular and the plural as two commands, each with its own status and decoding;
// Termica only picks the decoder. Nothing is returned, so callers go on to the cheque without
// testing the outcome.
void TFcheque::ProgramaMoeda(bool Termica) {
    auto decodifica = [Termica](int32_t Retorno) {
        if (Termica)
            FPrincipal->AnalisaRetornoTermica(Retorno);
        else
            FPrincipal->AnalisaRetornoMatricial(Retorno);
    };
    FPrincipal->AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ProgramaMoedaSingular("Real");
    decodifica(iRetorno);
    FPrincipal->AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ProgramaMoedaPlural("Reais");
    decodifica(iRetorno);
}

void TFcheque::BtImpChequeClick(vcl::TObject*) {
    AnsiString banco = Banco();
    // This caption, not the radio buttons, decides the command set. At most one of the three
    // branches matches, and a caption none of them knows prints no cheque.
    AnsiString modelo = LbModeloCheque2->Caption();
    FPrincipal->IniciaComando("Enviando Comando");

    if (modelo == "SefraFI") {
        if (vcl::Application->MessageBox("DESEJA PROGRAMAR A MOEDA?\rSINGULAR: Real - PLURAL: Reais",
                                         "PROGRAMA MOEDA SefraFI", MB_YESNO | MB_ICONQUESTION) == IDYES)
            ProgramaMoeda(false);
        ImprimeChequeSefraFI(banco, kValor, kFavorecido, kCidade, kData, kMensagem);
    }

    if (modelo == "QuimoFI" || modelo == "HorskFI" || modelo == "QuimoFI OU HorskFI") {
        AnsiString verso = "0";
        if (vcl::Application->MessageBox("DESEJA IMPRIMIR A MENSAGEM NO VERSO?",
                                         "IMPRESSÃO DE CHEQUE QuimoFI E HorskFI"_ansi,
                                         MB_YESNO | MB_ICONQUESTION) == IDYES)
            verso = "1";
        ProgramaMoeda(true);
        ImprimeChequeQuimoHorsk(banco, kValor, kFavorecido, kCidade, kData, kMensagem, verso, "15");
    }

    if (modelo == "JelvoFI") {
        if (vcl::Application->MessageBox("DESEJA LER O CÓDIGO CMC7?"_ansi, "LEITURA DO CMC7"_ansi,
                                         MB_YESNO | MB_ICONQUESTION) == IDYES) {
            TBufferSaida cmc7(36);
            FPrincipal->AnimacaoLigada(true);
            // After a successful reading the message box does more than show the code: it holds
            // back the commands below until the operator has placed the cheque.
            iRetorno = Kolvanta_FI_LeituraChequeMFD(cmc7.Data());
            FPrincipal->AnalisaRetornoTermica(iRetorno);
            // A failed reading leaves the buffer's blanks: the memo tells why, and there is no code to show.
            if (FPrincipal->ComandoExecutado())
                Mensagem("CÓDIGO CMC7 :"_ansi + cmc7.Texto() + "\r" +
                         "AGUARDE O POSICIONAMENTO DO CHEQUE E APERTE OK");
        }
        ProgramaMoeda(true);
        ImprimeChequeJelvo(banco, kValor, kFavorecido, kCidade, kData, kMensagem, "0");
    }
}

// ---------------------------------------------------------------------------------------------------------

#define FIELD(Name) c.Field(#Name, &TFcheque::Name)
#define METHOD(Name) c.Method(#Name, &TFcheque::Name)

// The macros register each member under its own identifier, so renaming one changes its published
// name too. A new component or handler needs an entry here besides its declaration.
void TFcheque::DescribeClass(vcl::TClassBuilder<TFcheque>& c) {
    // clang-format off
    FIELD(ShCheque); FIELD(LbValorNumerico); FIELD(LbExtenso1); FIELD(LbExtenso2); FIELD(LbFavorecido);
    FIELD(LbCidadeData); FIELD(LbAssinatura);
    FIELD(MeColValNum); FIELD(MeColExt1); FIELD(MeColExt2); FIELD(MeColFav); FIELD(MeColCid);
    FIELD(MeColDia); FIELD(MeColMes); FIELD(MeColAno); FIELD(MeLinValNum); FIELD(MeLinExt1);
    FIELD(MeLinExt2); FIELD(MeLinFav); FIELD(MeLinCidData);
    FIELD(MeNumCheque); FIELD(LbModelo2); FIELD(LbModeloCheque2); FIELD(BtBuscaCheque);
    FIELD(BtSalvaLayout); FIELD(BtImpCheque);

    METHOD(FormShow); METHOD(BtBuscaChequeClick); METHOD(BtSalvaLayoutClick); METHOD(MeNumChequeExit);
    METHOD(MeNumChequeKeyUp); METHOD(MeNumChequeKeyPress); METHOD(BtImpChequeClick);
    // clang-format on
}

#undef FIELD
#undef METHOD

} // namespace app
