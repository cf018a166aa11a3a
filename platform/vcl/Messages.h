// Messages of the forms library: the message record handed to window procedures and message handlers,
// its typed views, and the library's own message numbers (CM_*, and CN_* for messages reflected back to
// the control that caused them).
//
// A typed view adds no data: it reads the same four fields with the meaning one message gives them, so a
// handler may take `TWMMouse&` where the record is a TMessage.
#pragma once

#include <cstdint>

#include "platform/win32/user/user.h"

namespace vcl {

// Declared without their bodies, since the views below only hand out pointers to them; code that
// uses those pointers must include the controls' own headers.
class TControl;
class TWinControl;

// The message record handed to WindowProc and to message handlers; a handler's answer goes in Result.
struct TMessage {
    // Picks the typed view that fits: the other fields have no meaning of their own until the
    // number is known.
    UINT Msg = 0;
    // Pointer-sized and unsigned. Depending on the message it is a flag, a handle, or two packed
    // 16-bit halves.
    WPARAM WParam = 0;
    // Pointer-sized but signed, so the helpers below convert it to an unsigned type before they
    // mask or shift it.
    LPARAM LParam = 0;
    // Starts at 0, which is the answer when no handler sets one. Key handlers such as
    // TButton::CMDialogKey store 1 once they have used the key.
    LRESULT Result = 0;
};

// The low 16 bits, unsigned: a WParam of 0x00050012 gives 0x0012, and WParamHi gives 0x0005 for
// the same value.
inline WORD WParamLo(const TMessage& m) {
    return WORD(m.WParam & 0xFFFF);
}
// Bits 16 to 31. The mask after the shift drops the upper half of a 64-bit WPARAM.
inline WORD WParamHi(const TMessage& m) {
    return WORD((m.WParam >> 16) & 0xFFFF);
}
// Goes through uintptr_t so that the mask works on plain bits even when LPARAM is negative.
inline WORD LParamLo(const TMessage& m) {
    return WORD(uintptr_t(m.LParam) & 0xFFFF);
}
// The unsigned conversion comes before the shift, so a negative LParam does not bring sign bits
// down into the result.
inline WORD LParamHi(const TMessage& m) {
    return WORD((uintptr_t(m.LParam) >> 16) & 0xFFFF);
}

namespace detail {
// Narrows to 16 unsigned bits first and then reads them as signed, so 0xFFF6 becomes -10 and not
// 65526.
inline SHORT LoShort(uintptr_t v) {
    return SHORT(uint16_t(v & 0xFFFF));
}
// The same for bits 16 to 31. Coordinates need the sign because a point can lie left of or above
// the origin, as on a second monitor.
inline SHORT HiShort(uintptr_t v) {
    return SHORT(uint16_t((v >> 16) & 0xFFFF));
}
} // namespace detail

// Views with a point packed into LParam (signed 16-bit coordinates).
struct TWMPosition : TMessage {
    // With LParam 0x0014FFF6 the low half 0xFFF6 gives X = -10 and the high half 0x0014 gives Y =
    // 20.
    SHORT XPos() const { return detail::LoShort(uintptr_t(LParam)); }
    SHORT YPos() const { return detail::HiShort(uintptr_t(LParam)); }
    // Widens both halves to the POINT's LONG fields and keeps their sign.
    POINT Pos() const { return POINT{XPos(), YPos()}; }
};

struct TWMNoParams : TMessage {};

// The system sends WM_PAINT without a DC, so this is null unless the sender put one in WParam.
struct TWMPaint : TMessage {
    HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};
struct TWMEraseBkgnd : TMessage {
    HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};
// WParam is not a real region in every case: the value 1 stands for the whole window, so test for
// it before passing the handle to GDI.
struct TWMNCPaint : TMessage {
    HRGN RGN() const { return reinterpret_cast<HRGN>(WParam); }
};
// WM_PRINT and WM_PRINTCLIENT share this layout: the DC to draw on, and the PRF_ flags that say
// which parts to draw.
struct TWMPrint : TMessage {
    HDC DC() const { return reinterpret_cast<HDC>(WParam); }
    DWORD Flags() const { return DWORD(LParam); }
};
using TWMPrintClient = TWMPrint;

// Sizes are those of the client area and unsigned, unlike the coordinates of TWMPosition: LParam
// 0x00640140 is 320 wide and 100 high.
struct TWMSize : TMessage {
    UINT SizeType() const { return UINT(WParam); }
    WORD Width() const { return LParamLo(*this); }
    WORD Height() const { return LParamHi(*this); }
};
// The position is the upper left corner of the client area, and it can be negative.
struct TWMMove : TWMPosition {};

// The point is in screen coordinates; convert it before comparing it with client rectangles.
struct TWMNCHitTest : TWMPosition {};

// LParam points to an NCCALCSIZE_PARAMS only when CalcValidRects is true. Otherwise it points to a
// single RECT, which matches the structure's first rectangle and nothing after it.
struct TWMNCCalcSize : TMessage {
    bool CalcValidRects() const { return WParam != 0; }
    tagNCCALCSIZE_PARAMS* CalcSize_Params() const { return reinterpret_cast<tagNCCALCSIZE_PARAMS*>(LParam); }
};

// The structure belongs to the sender. While the position is still changing, a handler may edit it
// in place to alter the move; once it has changed, the values are only a report.
struct TWMWindowPosMsg : TMessage {
    tagWINDOWPOS* WindowPos() const { return reinterpret_cast<tagWINDOWPOS*>(LParam); }
};
using TWMWindowPosChanged = TWMWindowPosMsg;
using TWMWindowPosChanging = TWMWindowPosMsg;

// A handler answers by editing the structure in place, not through Result.
struct TWMGetMinMaxInfo : TMessage {
    tagMINMAXINFO* MinMaxInfo() const { return reinterpret_cast<tagMINMAXINFO*>(LParam); }
};

// The point is in client coordinates, and Keys holds the MK_ flags for the buttons and modifier
// keys that are down.
struct TWMMouse : TWMPosition {
    UINT Keys() const { return UINT(WParam); }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMMouseMove = TWMMouse;
using TWMNCHitMessage = TWMMouse;
// Unlike TWMMouse, the point is in screen coordinates and WParam carries a hit-test code instead
// of key flags.
struct TWMNCMouse : TWMPosition {
    UINT HitTest() const { return UINT(WParam); }
};

// WParam is split here: key flags in the low half and the signed rotation in the high half.
// 0xFF880008 means MK_CONTROL with a delta of -120, one notch towards the user. The point is in
// screen coordinates.
struct TWMMouseWheel : TWMPosition {
    WORD Keys() const { return WParamLo(*this); }
    SHORT WheelDelta() const { return SHORT(WParamHi(*this)); }
};

// Key-down, key-up and character messages share this layout: CharCode is a virtual key in the
// first two and a character in the last. KeyData packs the repeat count, the scan code and the
// state flags.
struct TWMKey : TMessage {
    WORD CharCode() const { return WORD(WParam & 0xFFFF); }
    // Replaces the whole of WParam, not just its low 16 bits. Later readers of the same record see
    // the new code.
    void SetCharCode(WORD code) { WParam = code; }
    LONG KeyData() const { return LONG(LParam); }
};
using TWMChar = TWMKey;
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysChar = TWMKey;

// Ctl is null when the command comes from a menu or an accelerator, and NotifyCode is then 0 or 1.
// With a control, the meaning of NotifyCode depends on its class: BN_CLICKED is also 0.
struct TWMCommand : TMessage {
    WORD ItemID() const { return WParamLo(*this); }
    WORD NotifyCode() const { return WParamHi(*this); }
    HWND Ctl() const { return reinterpret_cast<HWND>(LParam); }
};

// LParam points to an NMHDR, often the head of a longer structure whose type follows from the
// notification code. It is returned as void* so that this header needs no common-controls types.
struct TWMNotify : TMessage {
    int IDCtrl() const { return int(WParam); }
    void* NMHdr() const { return reinterpret_cast<void*>(LParam); }
};

// Ctl is 0 for a menu item. LParam points to a DRAWITEMSTRUCT, which the owner-draw handlers read
// straight from the field.
struct TWMDrawItem : TMessage {
    UINT Ctl() const { return UINT(WParam); }
    void* DrawItemStruct() const { return reinterpret_cast<void*>(LParam); }
};
// The MEASUREITEMSTRUCT behind LParam is both input and output: the handler writes the item's
// height into it.
struct TWMMeasureItem : TMessage {
    UINT IDCtl() const { return UINT(WParam); }
    void* MeasureItemStruct() const { return reinterpret_cast<void*>(LParam); }
};

// The handler sets text and background colours on ChildDC and returns a brush handle in Result, as
// TCustomComboBox::WndProc does.
struct TWMCtlColor : TMessage {
    HDC ChildDC() const { return reinterpret_cast<HDC>(WParam); }
    HWND ChildWnd() const { return reinterpret_cast<HWND>(LParam); }
};

// Pos means something only for the thumb codes, and its 16 bits cannot hold a long range.
// TScrollBar::DoScroll therefore asks the bar first. ScrollBar is null for a window's built-in
// bars.
struct TWMScroll : TMessage {
    SHORT ScrollCode() const { return SHORT(WParamLo(*this)); }
    SHORT Pos() const { return SHORT(WParamHi(*this)); }
    HWND ScrollBar() const { return reinterpret_cast<HWND>(LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

// The other window in the change of focus: the one losing it for WM_SETFOCUS, the one receiving it
// for WM_KILLFOCUS. It can be null.
struct TWMSetFocus : TMessage {
    HWND FocusedWnd() const { return reinterpret_cast<HWND>(WParam); }
};
using TWMKillFocus = TWMSetFocus;

// Active is not a plain flag: it tells deactivation (0) from activation by other means (1) and by
// a mouse click (2).
struct TWMActivate : TMessage {
    WORD Active() const { return WParamLo(*this); }
    bool Minimized() const { return WParamHi(*this) != 0; }
    HWND ActiveWindow() const { return reinterpret_cast<HWND>(LParam); }
};
struct TWMNCActivate : TMessage {
    bool Active() const { return WParam != 0; }
};
// ThreadId names the thread that owns the other window: the one being deactivated when Active is
// true, the one being activated otherwise.
struct TWMActivateApp : TMessage {
    bool Active() const { return WParam != 0; }
    DWORD ThreadId() const { return DWORD(LParam); }
};

// The system uses the low four bits of the command itself, so mask with 0xFFF0 before comparing
// CmdType with an SC_ constant.
struct TWMSysCommand : TWMPosition {
    UINT CmdType() const { return UINT(WParam); }
};

// HitTest is signed because some codes are negative: a low half of 0xFFFE is HTERROR, -2.
struct TWMSetCursor : TMessage {
    HWND CursorWnd() const { return reinterpret_cast<HWND>(WParam); }
    SHORT HitTest() const { return SHORT(LParamLo(*this)); }
    WORD MouseMsg() const { return LParamHi(*this); }
};

struct TWMTimer : TMessage {
    UINT_PTR TimerID() const { return UINT_PTR(WParam); }
};

struct TWMSetText : TMessage {
    const char* Text() const { return reinterpret_cast<const char*>(LParam); }
};

// A Status of 0 means that the change came from a call to ShowWindow; other values name the
// parent's change that caused it.
struct TWMShowWindow : TMessage {
    bool Show() const { return WParam != 0; }
    int Status() const { return int(LParam); }
};

// When the menu is asked for with the keyboard, LParam is -1 and both coordinates read -1, so no
// mouse position is given.
struct TWMContextMenu : TWMPosition {
    HWND hWnd() const { return reinterpret_cast<HWND>(WParam); }
};

// The redraw flag is read from the low half of LParam alone.
struct TWMSetFont : TMessage {
    HFONT Font() const { return reinterpret_cast<HFONT>(WParam); }
    bool Redraw() const { return LParamLo(*this) != 0; }
};

struct TWMEnable : TMessage {
    bool Enabled() const { return WParam != 0; }
};

// ---------------------------------------------------------------------------------------------------------
// The forms library's own messages, in their original order.

inline constexpr UINT CM_BASE = 0xB000;
// Numbers are fixed offsets from 0xB000, inside the range that Windows leaves to applications
// (0x8000 to 0xBFFF). Senders and handlers match on the value, so add new ones at free offsets and
// do not renumber.
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_HITTEST = CM_BASE + 10;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
// The skin engine is written against 0xB00E for the colour change; the font change takes the slot
// before it so that every number stays distinct.
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 13;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
inline constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr UINT CM_ENTER = CM_BASE + 26;
inline constexpr UINT CM_EXIT = CM_BASE + 27;
inline constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
inline constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
inline constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
inline constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
inline constexpr UINT CM_WININICHANGE = CM_BASE + 37;
inline constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
inline constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
inline constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
inline constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
inline constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr UINT CM_GETDATALINK = CM_BASE + 45;
inline constexpr UINT CM_CHILDKEY = CM_BASE + 46;
inline constexpr UINT CM_DRAG = CM_BASE + 47;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 48;
inline constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
inline constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 51;
inline constexpr UINT CM_INVALIDATE = CM_BASE + 52;
inline constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
inline constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
inline constexpr UINT CM_CHANGED = CM_BASE + 55;
inline constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
inline constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
inline constexpr UINT CM_FLOAT = CM_BASE + 58;
inline constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
inline constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
inline constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
inline constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
inline constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
inline constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
inline constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
inline constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
inline constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
inline constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;
// Offset 69 is skipped, so this is 0xB046 and the numbers after it keep their places.
inline constexpr UINT CM_INVALIDATEDOCKHOST = CM_BASE + 70;
inline constexpr UINT CM_SETACTIVECONTROL = CM_BASE + 71;
inline constexpr UINT CM_POPUPHWNDDESTROY = CM_BASE + 72;
inline constexpr UINT CM_CREATEPOPUP = CM_BASE + 73;
inline constexpr UINT CM_DESTROYHANDLE = CM_BASE + 74;
inline constexpr UINT CM_MOUSEACTIVATE = CM_BASE + 75;
inline constexpr UINT CM_CONTROLLISTCHANGING = CM_BASE + 76;
inline constexpr UINT CM_BUFFEREDPRINTCLIENT = CM_BASE + 77;
inline constexpr UINT CM_UNTHEMECONTROL = CM_BASE + 78;

// Notifications reflected to the control that sent them: CN_BASE + the window message.
inline constexpr UINT CN_BASE = 0xBC00;
// The sum can be undone by subtracting CN_BASE: WM_COMMAND is 0x0111, so CN_COMMAND is 0xBD11. The
// highest one here, CN_PARENTNOTIFY at 0xBE10, stays below 0xC000, where registered window
// messages begin.
inline constexpr UINT CN_CHARTOITEM = CN_BASE + 0x002F;
inline constexpr UINT CN_COMMAND = CN_BASE + 0x0111;
inline constexpr UINT CN_COMPAREITEM = CN_BASE + 0x0039;
inline constexpr UINT CN_CTLCOLORBTN = CN_BASE + 0x0135;
inline constexpr UINT CN_CTLCOLORDLG = CN_BASE + 0x0136;
inline constexpr UINT CN_CTLCOLOREDIT = CN_BASE + 0x0133;
inline constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + 0x0134;
inline constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + 0x0132;
inline constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + 0x0137;
inline constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + 0x0138;
inline constexpr UINT CN_DELETEITEM = CN_BASE + 0x002D;
inline constexpr UINT CN_DRAWITEM = CN_BASE + 0x002B;
inline constexpr UINT CN_HSCROLL = CN_BASE + 0x0114;
inline constexpr UINT CN_MEASUREITEM = CN_BASE + 0x002C;
inline constexpr UINT CN_PARENTNOTIFY = CN_BASE + 0x0210;
inline constexpr UINT CN_VKEYTOITEM = CN_BASE + 0x002E;
inline constexpr UINT CN_VSCROLL = CN_BASE + 0x0115;
inline constexpr UINT CN_KEYDOWN = CN_BASE + 0x0100;
inline constexpr UINT CN_KEYUP = CN_BASE + 0x0101;
inline constexpr UINT CN_CHAR = CN_BASE + 0x0102;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + 0x0104;
inline constexpr UINT CN_SYSCHAR = CN_BASE + 0x0106;
inline constexpr UINT CN_NOTIFY = CN_BASE + 0x004E;

// Typed views of the library's own messages.
struct TCMMouseEnterLeave : TMessage {
    // The control the mouse entered or left, when the sender gives it.
    TControl* Control() const { return reinterpret_cast<TControl*>(LParam); }
};
using TCMMouseEnter = TCMMouseEnterLeave;
using TCMMouseLeave = TCMMouseEnterLeave;

struct TCMHitTest : TWMPosition {};
using TCMDesignHitTest = TWMMouse;

// Sender is the control that now has the focus; TButton::CMFocusChanged reads the same LParam. It
// can be null.
struct TCMFocusChanged : TMessage {
    TWinControl* Sender() const { return reinterpret_cast<TWinControl*>(LParam); }
};

// Here the control travels in WParam and not in LParam as in the neighbouring views. LParam is the
// flag.
struct TCMControlListChange : TMessage {
    TControl* Control() const { return reinterpret_cast<TControl*>(WParam); }
    bool Inserting() const { return LParam != 0; }
};

struct TCMChildKey : TMessage {
    WORD CharCode() const { return WORD(WParam & 0xFFFF); }
    TWinControl* Sender() const { return reinterpret_cast<TWinControl*>(LParam); }
};

using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

struct TCMCancelMode : TMessage {
    TControl* Sender() const { return reinterpret_cast<TControl*>(LParam); }
};

struct TCMMouseWheel : TWMPosition {
    // The shift state travels as its bit mask (see TShiftState).
    uint32_t ShiftState() const { return uint32_t(WParamLo(*this)); }
    // Same packing as WM_MOUSEWHEEL, with the shift state in place of the key flags: a high half
    // of 0xFF88 is -120.
    SHORT WheelDelta() const { return SHORT(WParamHi(*this)); }
};

struct TCMActivate : TMessage {};
struct TCMEnter : TMessage {};
struct TCMExit : TMessage {};

} // namespace vcl
