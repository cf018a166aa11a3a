// The skin command: the one private window message through which every part of the skin engine talks to
// skinned windows and controls.
#pragma once

#include "platform/win32/win32.h"

namespace skin {

// The skin command's message number: 0xA100 once the unit has started (0 before).
extern UINT SM_ALPHACMD;

void sMessagesStartup();
void sMessagesFinalize();

} // namespace skin
