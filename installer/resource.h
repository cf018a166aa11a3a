// Portlift's resource and command numbers.
#pragma once

#include "platform/rtl/wintypes.h"

constexpr UINT IDD_ABOUTBOX = 100;        // DIALOG: the about box
constexpr UINT IDS_ABOUTBOX = 101;        // STRING: the window menu's about item
constexpr UINT IDD_PORTLIFT_DIALOG = 102; // DIALOG: the main dialog
constexpr UINT IDR_MAINFRAME = 128;       // ICON: the program's icon

// The window menu's about item; window-menu commands ignore their low four bits.
constexpr UINT IDM_ABOUTBOX = 0x0010;
