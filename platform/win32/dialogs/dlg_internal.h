// The dialog manager's internals, shared by the message box and the file dialogs: a dialog described in
// dialog units (as a template describes it), created and run modally like any template.
#pragma once

#include "platform/win32/dialogs/dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::dialogs::detail {

struct ItemDesc {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD id = 0;
    std::string className;     // by name ("Button") or from the template's atom
    std::string title;         // an ordinal title becomes "#<number>"
    std::vector<uint8_t> data; // creation data (with its size word), or empty
};

struct DialogDesc {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string menu;                 // "" none; "#<number>" for an ordinal
    std::string className;            // "" the dialog class
    std::string title;
    bool hasFont = false;
    int pointSize = 8;
    int weight = 400;
    bool italic = false;
    std::string face;
    std::vector<ItemDesc> items;
};

// Reads a classic or extended dialog template of at most `size` bytes; false when it is malformed.
bool ParseTemplate(const uint8_t* bytes, size_t size, DialogDesc& desc);

// Creates a dialog as CreateDialogIndirectParam does (WM_SETFONT, the controls, WM_INITDIALOG, shown when
// the style has WS_VISIBLE).
HWND CreateFromDesc(HINSTANCE instance, const DialogDesc& desc, HWND owner, DLGPROC proc, LPARAM param);
// Runs a dialog modally as DialogBoxIndirectParam does and answers EndDialog's result (-1 on failure).
// `idleCode` is what WM_ENTERIDLE tells the owner while the loop waits.
INT_PTR RunModal(HINSTANCE instance, const DialogDesc& desc, HWND owner, DLGPROC proc, LPARAM param,
                 UINT idleCode = MSGF_DIALOGBOX);

// The font dialogs use when the template names none, and the message boxes' font.
HFONT MessageFont();

} // namespace platform::dialogs::detail
