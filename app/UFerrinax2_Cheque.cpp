// The main form's side of the cheques: the cheque model choice and the cheque form.
#include "app/UFerrinax2.h"
#include "app/uCheque.h"

namespace app {

// A model chosen: the cheque form knows which command to print with.
void TFPrincipal::RbModeloChequeClick(vcl::TObject*) {
    BtImprimeCheque->SetEnabled(true);
}

void TFPrincipal::BtImprimeChequeClick(vcl::TObject*) {
    Fcheque->ShowModal();
}

} // namespace app
