// The main form's side of the cheques: the cheque model choice and the cheque form.
#include "app/UFerrinax2.h"

namespace app {

void TFPrincipal::RbModeloChequeClick(vcl::TObject*) {}

void TFPrincipal::BtImprimeChequeClick(vcl::TObject*) {}

} // namespace app
