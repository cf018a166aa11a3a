#include "platform/rtl/SysUtils.h"

namespace vcl {

void Abort() {
    throw EAbort("Operation aborted");
}

} // namespace vcl
