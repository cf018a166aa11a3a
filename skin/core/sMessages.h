// The skin command: the one private window message through which every part of the skin engine talks to
// skinned windows and controls. wParam's high word is the command code, its low word a small argument;
// lParam is per code; the answer is the message result (0 from a window that does not handle the code).
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/win32/win32.h"

namespace skin {

// The skin command's message number: 0xA100 once the unit has started (0 before).
extern UINT SM_ALPHACMD;

// Command codes. Codes 1 to 3 carry the sending manager as lParam, so that windows served by another
// manager ignore them.
enum : uint16_t {
    SCMD_SKINLOADED = 1,       // a skin was loaded or changed
    SCMD_SKINREMOVED = 2,      // the skin is removed
    SCMD_REFRESH = 3,          // repaint with the current skin
    SCMD_QUERYPROVIDER = 4,    // answer: the form's provider or 0
    SCMD_CHILDUPDATED = 5,     // a child adapter finished an update (sent to the parent)
    SCMD_ENDUPDATE = 6,        // an update ended: repaint when one is pending
    SCMD_ISSKINNED = 7,        // answer 1 when skinned
    SCMD_SETUPDATING = 8,      // argument 1 sets the updating state, else clears it
    SCMD_SETREPAINTFLAG = 9,   // argument 1 sets the second repaint flag, else clears it
    SCMD_ISUPDATING = 10,      // answer 1 while updating or while the background is changed
    SCMD_GETCHILDBGFLAG = 11,  // answer: must the children take the background again
    SCMD_SECTIONCHANGED = 13,  // re-read the skin data when the section is ChangedSectionName
    SCMD_MENUBORDER = 14,      // the menu painter paints a popup border
    SCMD_SETSECTION = 15,      // lParam: a TacSectionInfo whose name becomes SkinSection
    SCMD_STOPFADE = 16,        // stop fading; lParam: the sending manager or 0
    SCMD_BGCHANGED = 17,       // the background changed
    SCMD_APPACTIVATE = 18,     // the application was activated
    SCMD_GETTRANSPARENT = 19,  // answer 1 when the look depends on what lies behind
    SCMD_PARENTMOVED = 20,     // the parent moved or was resized; argument 1 redraws now
    SCMD_GETBGCOLOR = 21,      // answer: the background colour (0xFF00FF: none); lParam 0xFF00FF or 0
    SCMD_SETCHILDBGFLAG = 22,  // the children must take the background again
    SCMD_PREPARECACHE = 23,    // build the cache bitmap now
    SCMD_PAINTBITMAP = 24,     // lParam: a fade frame to paint; answer 0: the sender draws it
    SCMD_CHILDCHANGED = 25,    // lParam: a child control that changed (sent to its parent form)
    SCMD_GETSECTIONINDEX = 26, // lParam: int32_t* (preset -1) that receives the section index
    SCMD_GETMANAGER = 27,      // answer: the receiver's skin manager or 0
    SCMD_REFRESHBORDER = 28,   // repaint the border (window)
    SCMD_MOUSEACTIVE = 29,     // lParam: the manager whose hovered control this became
    SCMD_MOUSEINACTIVE = 30,   // lParam: the manager; this control is no longer hovered
    SCMD_LOCKUPDATE = 31,      // an update of the control's skin state began
    SCMD_UNLOCKUPDATE = 32,    // the update ended
    SCMD_GETPARENTBG = 34,     // lParam: a TParentBgRequest to fill
    SCMD_BORDERCACHE = 35,     // lParam: uint8_t* preset 1, while a disabled control's border is painted
    SCMD_GETSKINFLAGS = 36,    // lParam 1: repaint (answer 1); else answer the state flags word
    SCMD_SETPRINTDC = 38,      // lParam: the device context to print to, 0 to stop printing
    SCMD_LOCKREDRAW = 51,      // lParam MakeLong(scroll code, scroll message); answer 1: scroll handled
    SCMD_UNLOCKREDRAW = 52,    // lParam MakeLong(scroll code, scroll message)
    SCMD_QUERYAPP = 60,        // answer: the application object
    SCMD_GETCLIENTOFFSET = 61, // answer: MakeLong(X, Y) of the client area in the window's image
};

// The application window's popup-border requests, posted by the menu painter: lParam the menu item, or
// the popup window itself.
inline constexpr UINT WM_ACPOPUPBORDER_ITEM = 0xBCB3;
inline constexpr UINT WM_ACPOPUPBORDER_WND = 0xBCB4;

// lParam of SCMD_SETSECTION.
struct TacSectionInfo {
    int32_t Value = 0;
    vcl::AnsiString Name;
    uint8_t Flag = 0;
};

// The wParam of a skin command with that code and argument.
constexpr WPARAM SkinCommandParam(uint16_t Code, uint16_t Argument = 0) {
    return WPARAM(uint32_t(Code) << 16 | Argument);
}
constexpr uint16_t SkinCommandCode(WPARAM WParam) {
    return uint16_t(uint32_t(WParam) >> 16);
}
constexpr uint16_t SkinCommandArgument(WPARAM WParam) {
    return uint16_t(WParam & 0xFFFF);
}

void sMessagesStartup();
void sMessagesFinalize();

} // namespace skin
