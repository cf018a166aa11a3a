// The configuration panel: payment methods, tax rates, non-fiscal totalizers, managerial reports,
// spacing and cutter settings.
#include "app/UFerrinax2.h"

namespace app {

void TFPrincipal::BtFormaPagamentoClick(vcl::TObject*) {}

void TFPrincipal::MeAliquotaKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {}

void TFPrincipal::BtAliquotaClick(vcl::TObject*) {}

void TFPrincipal::BtCNFVClick(vcl::TObject*) {}

void TFPrincipal::BtRelGerencialClick(vcl::TObject*) {}

void TFPrincipal::BtEspacamentoClick(vcl::TObject*) {}

void TFPrincipal::BtConfGuilhotinaClick(vcl::TObject*) {}

} // namespace app
