// The loaded skin's shared data. For now: the program's own shell icons, which skinned windows without
// an icon of their own show in their captions.
#pragma once

#include "platform/win32/win32.h"

namespace skin {

// The program file's shell icons, small and large; nullptr before start-up or when the shell has none.
extern HICON AppSmallIcon;
extern HICON AppLargeIcon;

void sMaskDataStartup();
void sMaskDataFinalize();

} // namespace skin
