// Ferrinax2: the skin engine's units, then the main form and the cheque form from their form streams and
// the message loop; the skin units end after the last form is gone.
#include "app/UFerrinax2.h"
#include "app/uCheque.h"
#include "skin/core/acStartup.h"

int main() {
    skin::InitializeSkinUnits();
    vcl::Application->Initialize();
    vcl::Application->CreateForm(app::FPrincipal);
    vcl::Application->CreateForm(app::Fcheque);
    vcl::Application->Run();
    vcl::DoneApplication();
    skin::FinalizeSkinUnits();
    return 0;
}
