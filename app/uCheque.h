// The cheque form: cheque layouts per bank and the test cheque.
#pragma once

#include "platform/vcl/Forms.h"

namespace app {

class TFcheque : public vcl::TForm {
    VCL_CLASS(TFcheque, vcl::TForm)
public:
    explicit TFcheque(vcl::TComponent* AOwner) : TForm(AOwner) {}
};

extern TFcheque* Fcheque;

} // namespace app
