#include "skin/core/sMessages.h"

namespace skin {

UINT SM_ALPHACMD = 0;

void sMessagesStartup() {
    // The name is registered as other programs of the engine expect, but every sender and receiver uses
    // the fixed number, so that skin tools in other processes reach us without a hand-shake.
    SM_ALPHACMD = RegisterWindowMessageA("SM_ALPHACMD");
    SM_ALPHACMD = 0xA100;
}

void sMessagesFinalize() {}

} // namespace skin
