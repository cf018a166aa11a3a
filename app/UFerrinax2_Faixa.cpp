// The range of a report, entered in two mask edits by date or by counter, or set by the program.
#include "app/UFerrinax2.h"

namespace app {

namespace {

// Undoes whatever the previous mode left: the lock and green of Fixa, or the date mask of PorData.
// Each mode calls it first and then adds its own settings.
void Prepara(vcl::TMaskEdit* Edit) {
    Edit->SetColor(vcl::clWindow);
    Edit->SetEnabled(true);
    Edit->SetEditMask("");
    Edit->Clear();
}

void Foca(vcl::TMaskEdit* Edit) {
    // The panel may be hidden while its radio button is set from code.
    if (Edit->CanFocus())
        Edit->SetFocus();
}

// "dd/mm/yy" with every digit typed, and a day that exists.
bool DataCompleta(const AnsiString& Texto) {
    // The length is tested first because the loop below indexes up to position 7. Positions 2 and
    // 5 hold the slashes and are skipped.
    if (Texto.size() < 8)
        return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (Texto[i] == ' ')
            return false;
    return DataValida(Texto);
}

int32_t Ano(const AnsiString& Data) {
    return vcl::StrToInt(vcl::Copy(Data, 7, 2));
}

} // namespace

void TFaixa::PorData() {
    for (vcl::TMaskEdit* e : {inicial_, final_}) {
        Prepara(e);
        e->SetEditMask("99/99/99");
    }
    // Shown before the focus is set, so that the caret ends up in the first field once the box
    // closes.
    vcl::Application->MessageBox("É NECESSÁRIO QUE O ANO FIQUE ENTRE 2000 E 2060"_ansi, "RESTRIÇÃO"_ansi,
                                 MB_ICONINFORMATION);
    Foca(inicial_);
}

void TFaixa::PorContador() {
    for (vcl::TMaskEdit* e : {inicial_, final_}) {
        Prepara(e);
        e->SetMaxLength(digitos_);
    }
    Foca(inicial_);
}

// The green matters beyond looks: Verifica accepts a field by its colour. The texts are set after
// the loop because Prepara clears them.
void TFaixa::Fixa(const AnsiString& Inicial, const AnsiString& Final) {
    for (vcl::TMaskEdit* e : {inicial_, final_}) {
        Prepara(e);
        e->SetEnabled(false);
        e->SetColor(vcl::clLime);
    }
    inicial_->SetText(Inicial);
    final_->SetText(Final);
}

void TFaixa::Colore(vcl::TMaskEdit* Edit, TTipoFaixa Tipo) const {
    bool valido;
    if (Tipo == TTipoFaixa::Data)
        valido = DataCompleta(Edit->Text());
    else if (Tipo == TTipoFaixa::Contador)
        valido = !Edit->Text().empty();
    else
        return;
    Edit->SetColor(valido ? vcl::clLime : vcl::clRed);
}

// With six digits, "42" becomes "000042". An empty field stays empty, so that Colore still marks
// it red.
void TFaixa::Completa(vcl::TMaskEdit* Edit) const {
    AnsiString texto = Edit->Text();
    if (!texto.empty() && int(texto.size()) < digitos_)
        Edit->SetText(vcl::StringOfChar('0', digitos_ - int(texto.size())) + texto);
}

void TFaixa::FiltraTecla(TTipoFaixa Tipo, char& Key) {
    if (Tipo == TTipoFaixa::Contador && !(Key >= '0' && Key <= '9') && Key != '\b')
        Key = '\0';
}

// Returns the message to show, or an empty string when the range is accepted. Testing the colours
// first keeps unfinished text away from the conversions below; equal limits pass.
AnsiString TFaixa::Verifica(TTipoFaixa Tipo, const TTextosFaixa& Textos) const {
    if (inicial_->Color() != vcl::clLime || final_->Color() != vcl::clLime)
        return Textos.Incompleta;
    AnsiString inicial = inicial_->Text();
    AnsiString final = final_->Text();
    if (Tipo == TTipoFaixa::Contador) {
        if (vcl::StrToInt(final) < vcl::StrToInt(inicial))
            return Textos.ContadorInvertido;
    } else if (Tipo == TTipoFaixa::Data) {
        for (const AnsiString& d : {inicial, final})
            if (Ano(d) < 0 || Ano(d) > 60)
                return "É UMA DATA CORRETA, PORÉM O ANO DEVE FICAR ENTRE 2000 E 2060!!"_ansi;
        // Compared as dates because text order would mislead: "05/02/24" sorts before "20/01/24"
        // but is later.
        if (vcl::StrToDate(final) < vcl::StrToDate(inicial))
            return Textos.DataInvertida;
    }
    return AnsiString();
}

} // namespace app
