// A small program of the platform's own, for the end-to-end tests: a form with a name field, a button that
// greets the name in a message box, and a file written when the user agrees. It runs like any of our
// programs (headless, or on a desktop with PLATFORM_DISPLAY=sdl) and is driven by PLATFORM_AUTOMATION.
#include "platform/rtl/AnsiString.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <fstream>
#include <string>

namespace {

using namespace vcl;

class TFDemo : public TForm {
    VCL_CLASS(TFDemo, TForm)
public:
    explicit TFDemo(TComponent* AOwner) : TForm(AOwner, 0) {
        SetName("FDemo");
        SetCaption("Demonstração"_ansi);
        SetBorderStyle(bsSingle);
        SetBounds(100, 100, 320, 160);
        EdNome = new TEdit(this);
        EdNome->SetName("EdNome");
        EdNome->SetParent(this);
        EdNome->SetBounds(80, 16, 200, 21);
        EdNome->SetText("");
        LbNome = new TLabel(this);
        LbNome->SetName("LbNome");
        LbNome->SetParent(this);
        LbNome->SetBounds(16, 20, 60, 13);
        LbNome->SetCaption("&Nome:");
        LbNome->SetFocusControl(EdNome);
        BtMostrar = new TButton(this);
        BtMostrar->SetName("BtMostrar");
        BtMostrar->SetParent(this);
        BtMostrar->SetBounds(80, 52, 96, 28);
        BtMostrar->SetCaption("&Mostrar");
        BtMostrar->SetDefault(true);
        BtMostrar->OnClick = [this](TObject*) { Greet(); };
        LbResultado = new TLabel(this);
        LbResultado->SetName("LbResultado");
        LbResultado->SetParent(this);
        LbResultado->SetBounds(16, 96, 280, 13);
        LbResultado->SetCaption("");
        SetActiveControl(EdNome);
    }

    TLabel* LbNome = nullptr;
    TEdit* EdNome = nullptr;
    TButton* BtMostrar = nullptr;
    TLabel* LbResultado = nullptr;

private:
    void Greet() {
        AnsiString name = EdNome->Text();
        if (name.empty()) {
            Application->MessageBox("Escreva um nome primeiro."_ansi, "Demonstração"_ansi,
                                    MB_OK | MB_ICONWARNING);
            EdNome->SetFocus();
            return;
        }
        AnsiString greeting = "Olá, "_ansi + name + "!";
        AnsiString question = greeting + "\r\n\r\n" + "Gravar a saudação em saudacao.txt?"_ansi;
        if (Application->MessageBox(question.c_str(), "Demonstração"_ansi, MB_YESNO | MB_ICONQUESTION) !=
            IDYES) {
            LbResultado->SetCaption("Saudação não gravada."_ansi);
            return;
        }
        std::ofstream out("saudacao.txt", std::ios::binary | std::ios::trunc);
        out << greeting << "\r\n";
        out.close();
        LbResultado->SetCaption(out ? "Saudação gravada."_ansi : "Não foi possível gravar a saudação."_ansi);
    }
};

} // namespace

int main() {
    Application->Initialize();
    Application->SetTitle("Demonstração"_ansi);
    TFDemo* form = nullptr;
    Application->CreateForm(form);
    Application->Run();
    DoneApplication();
    return 0;
}
