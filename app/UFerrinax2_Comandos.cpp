// The additional commands panel: coupon and receipt cancelling, drawer, managerial report, cutter
// test, clock comparison and daylight-saving time.
#include "app/UFerrinax2.h"

namespace app {

void TFPrincipal::BtCancelaCupomClick(vcl::TObject*) {}

void TFPrincipal::BtAcionaGavetaClick(vcl::TObject*) {}

void TFPrincipal::BtEstadoGavetaClick(vcl::TObject*) {}

void TFPrincipal::BtFechaGerencialClick(vcl::TObject*) {}

void TFPrincipal::BtCancelaCNFClick(vcl::TObject*) {}

void TFPrincipal::BtTesteGuilhotinaClick(vcl::TObject*) {}

void TFPrincipal::BtComparaRelogioClick(vcl::TObject*) {}

void TFPrincipal::BtHoraVeraoClick(vcl::TObject*) {}

} // namespace app
