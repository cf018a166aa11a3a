// The electronic journal panel: download, reports from a download and the type-E register.
#include "app/UFerrinax2.h"

namespace app {

void TFPrincipal::RbMfdDataClick(vcl::TObject*) {}

void TFPrincipal::RbMfdCooClick(vcl::TObject*) {}

void TFPrincipal::RbMfdTotalClick(vcl::TObject*) {}

void TFPrincipal::MeMfdInicialKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {}

void TFPrincipal::MeMfdFinalKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {}

void TFPrincipal::MeMfdInicialExit(vcl::TObject*) {}

void TFPrincipal::MeMfdFinalExit(vcl::TObject*) {}

void TFPrincipal::MeMfdInicialKeyPress(vcl::TObject*, char&) {}

void TFPrincipal::MeMfdFinalKeyPress(vcl::TObject*, char&) {}

void TFPrincipal::SbUsuarioScroll(vcl::TObject*, vcl::TScrollCode, int&) {}

void TFPrincipal::BtDowloadMfdClick(vcl::TObject*) {}

void TFPrincipal::BtRelMFDClick(vcl::TObject*) {}

void TFPrincipal::BtRelMfdDiretoClick(vcl::TObject*) {}

void TFPrincipal::BtRelTipoEClick(vcl::TObject*) {}

void TFPrincipal::RbVantelHorskClick(vcl::TObject*) {}

void TFPrincipal::RbOutroClick(vcl::TObject*) {}

} // namespace app
