// The whole Win32-shaped API of the platform, as a program includes its system header.
#pragma once

// Basic types and messages first, then the modules in the order they build on each other.
// clang-format off
#include "platform/rtl/wintypes.h"
#include "platform/win32/user/messages.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/controls/imagelist.h"
#include "platform/win32/controls/controls.h"
#include "platform/win32/dialogs/dialogs.h"
#include "platform/win32/controls/commctrl.h"
#include "platform/win32/dialogs/commdlg.h"
#include "platform/win32/kernel/process.h"
#include "platform/win32/shell/shellapi.h"
#include "platform/win32/shell/mmsystem.h"
// clang-format on
