// Ferrinax2: the main form and the cheque form from their form streams, then the message loop.
#include "app/UFerrinax2.h"
#include "app/uCheque.h"

int main() {
    vcl::Application->Initialize();
    vcl::Application->CreateForm(app::FPrincipal);
    vcl::Application->CreateForm(app::Fcheque);
    vcl::Application->Run();
    vcl::DoneApplication();
    return 0;
}
