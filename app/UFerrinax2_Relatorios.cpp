// The fiscal reports panel: X reading, Z reduction and fiscal-memory readings.
#include "app/UFerrinax2.h"

namespace app {

void TFPrincipal::BtRelXClick(vcl::TObject*) {}

void TFPrincipal::BtReducaoClick(vcl::TObject*) {}

void TFPrincipal::RbMfDataClick(vcl::TObject*) {}

void TFPrincipal::RbMfZClick(vcl::TObject*) {}

void TFPrincipal::RbMF30diasClick(vcl::TObject*) {}

void TFPrincipal::MeMFInicialKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {}

void TFPrincipal::MeMfFinalKeyUp(vcl::TObject*, WORD&, vcl::TShiftState) {}

void TFPrincipal::MeMFInicialExit(vcl::TObject*) {}

void TFPrincipal::MeMfFinalExit(vcl::TObject*) {}

void TFPrincipal::MeMFInicialKeyPress(vcl::TObject*, char&) {}

void TFPrincipal::MeMfFinalKeyPress(vcl::TObject*, char&) {}

void TFPrincipal::BtMFClick(vcl::TObject*) {}

} // namespace app
