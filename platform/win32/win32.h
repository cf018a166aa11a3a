// The whole Win32-shaped API of the platform, as a program includes its system header.
#pragma once

#include "platform/win32/wintypes.h"
#include "platform/win32/messages.h"
#include "platform/win32/kernel.h"
#include "platform/win32/user.h"
#include "platform/win32/gdi.h"
#include "platform/win32/imagelist.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/commdlg.h"
#include "platform/win32/process.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/mmsystem.h"
