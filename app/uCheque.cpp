#include "app/uCheque.h"

namespace app {

TFcheque* Fcheque = nullptr;

} // namespace app
