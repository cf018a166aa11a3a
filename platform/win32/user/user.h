// The window manager (user32): window classes and windows, messages, hooks, timers, geometry, painting,
// input, menus and system information. ANSI functions, with the plain names an ANSI build uses.
#pragma once

#include "platform/rtl/wintypes.h"
#include "platform/win32/user/messages.h"

#if __has_include("platform/win32/gdi/gdi.h")
#include "platform/win32/gdi/gdi.h"
// Marks that the GDI types are available. The declarations below that use LOGFONTA or
// BLENDFUNCTION by name depend on it, so without the GDI header NONCLIENTMETRICSA and
// UpdateLayeredWindow are not declared at all.
#define PLATFORM_USER_HAVE_GDI_H 1
#endif

// The values MakeObjectInstance returns have this type too, so code that replaces a window's
// procedure can store the earlier one without knowing which kind it holds.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A negative code must go straight to CallNextHookEx, without the hook acting on it.
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Returning FALSE ends the enumeration early, so a callback that forgets to return TRUE sees one
// window only.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// Unlike a WNDPROC, it answers whether it handled the message, not the message's result; it never
// calls DefWindowProcA itself.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, LPRECT, LPARAM);

// Set cbSize to sizeof(WNDCLASSEXA) before use. Apart from cbSize and hIconSm the fields match
// WNDCLASSA, in the same order.
typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Either a real brush or a system colour index plus one, cast to HBRUSH. The one is added so
    // that colour 0 differs from no brush: COLOR_WINDOW, which is 5, is given as 6.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;
typedef LPWNDCLASSEXA LPWNDCLASSEX;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;

// The fields run in exactly the reverse order of CreateWindowExA's parameters, so cy comes before
// cx and y before x. Fill them by name: a positional initializer written as x, y, width, height
// would swap them silently.
typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    // Signed, while CreateWindowExA takes a DWORD. A style with WS_POPUP (0x80000000) is negative
    // here, so test bits with & and do not compare magnitudes.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

// The hook gets a pointer to the creation data, not a copy, so what it writes to the position or
// size through lpcs changes the window about to be made.
typedef struct tagCBT_CREATEWNDA {
    LPCREATESTRUCTA lpcs;
    HWND hwndInsertAfter;
} CBT_CREATEWNDA, *LPCBT_CREATEWNDA;
typedef CBT_CREATEWNDA CBT_CREATEWND;
typedef LPCBT_CREATEWNDA LPCBT_CREATEWND;

typedef struct tagCBTACTIVATESTRUCT {
    BOOL fMouse;
    HWND hWndActive;
} CBTACTIVATESTRUCT, *LPCBTACTIVATESTRUCT;

// hwnd is null for a message posted to the thread. DispatchMessageA has no window procedure to
// give it to, so the loop must act on such a message itself.
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

// WM_WINDOWPOSCHANGING passes this by pointer, so the receiver may edit the move before it
// happens. Check flags first: with SWP_NOMOVE the x and y mean nothing, and with SWP_NOSIZE
// neither do cx and cy.
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

// rgrc[0] goes in as the proposed window rectangle and comes back as the client rectangle. For a
// frame of 4 pixels on each side, {0, 0, 100, 50} becomes {4, 4, 96, 46}.
typedef struct tagNCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagSTYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

// Pass the structure BeginPaint filled, unchanged, to EndPaint. A nonzero fErase means that the
// background is still to be erased by the painter.
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;

typedef struct tagTRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

typedef struct tagMOUSEINPUT {
    LONG dx;
    LONG dy;
    // Holds a signed wheel delta in an unsigned field: one notch towards the user is -120, stored
    // as 0xFFFFFF88.
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
} MOUSEINPUT, *PMOUSEINPUT;

typedef struct tagKEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
} KEYBDINPUT, *PKEYBDINPUT;

typedef struct tagHARDWAREINPUT {
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
} HARDWAREINPUT, *PHARDWAREINPUT;

// type tells which member of the unnamed union is meant. SendInput takes an array of these and its
// size argument is sizeof(INPUT), not the size of the member in use.
typedef struct tagINPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
} INPUT, *PINPUT, *LPINPUT;

// fMask selects the fields that a get fills in or a set reads; the others are ignored, so a value
// stored without its mask bit has no effect.
typedef struct tagMENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    // When text is fetched, this goes in as the size of the dwTypeData buffer and comes back as
    // the text length, so set it again before each call that reuses the structure.
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOA, *LPMENUITEMINFOA;
typedef MENUITEMINFOA MENUITEMINFO;
typedef LPMENUITEMINFOA LPMENUITEMINFO;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;
typedef LPCMENUITEMINFOA LPCMENUITEMINFO;

typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    // For an owner-drawn menu item this carries the HMENU, not a window, so look at CtlType before
    // using it as one.
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

typedef struct tagANIMATIONINFO {
    UINT cbSize;
    int iMinAnimate;
} ANIMATIONINFO, *LPANIMATIONINFO;

#ifdef PLATFORM_USER_HAVE_GDI_H
typedef struct tagNONCLIENTMETRICSA {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
    int iPaddedBorderWidth;
} NONCLIENTMETRICSA, *LPNONCLIENTMETRICSA;
typedef NONCLIENTMETRICSA NONCLIENTMETRICS;
#endif

// ---- Classes ----
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc);
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc);
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA wc);
BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc);
int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int maxCount);
DWORD WINAPI GetClassLongA(HWND hwnd, int index);
ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index);
DWORD WINAPI SetClassLongA(HWND hwnd, int index, LONG value);
ULONG_PTR WINAPI SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
// The names without a suffix are macros, replaced as plain text. A class method called
// GetClassName is renamed as well, so its declaration and its callers must all be compiled with
// this header included, or linking fails.
#define RegisterClassEx RegisterClassExA
#define RegisterClass RegisterClassA
#define UnregisterClass UnregisterClassA
#define GetClassInfoEx GetClassInfoExA
#define GetClassInfo GetClassInfoA
#define GetClassName GetClassNameA
#define GetClassLong GetClassLongA
#define GetClassLongPtr GetClassLongPtrA
#define SetClassLong SetClassLongA
#define SetClassLongPtr SetClassLongPtrA

// ---- Windows ----
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindowEx CreateWindowExA
// Adds an extended style of 0 in front of the eleven arguments. As this is a macro and not a
// function, its address cannot be taken, and an argument with a comma outside parentheses counts
// as two.
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param)                               \
    CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
#define CreateWindow CreateWindowA
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI IsChild(HWND parent, HWND hwnd);
HWND WINAPI GetDesktopWindow();
// Answers the parent of a child window but the owner of a popup. Use GetAncestor with GA_PARENT
// when only a true parent will do.
HWND WINAPI GetParent(HWND hwnd);
HWND WINAPI SetParent(HWND child, HWND newParent);
HWND WINAPI GetWindow(HWND hwnd, UINT cmd);
HWND WINAPI GetTopWindow(HWND hwnd);
HWND WINAPI GetAncestor(HWND hwnd, UINT flags);
HWND WINAPI GetNextWindow(HWND hwnd, UINT cmd);
BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);
// Pass the last window found as childAfter to go on from there; passing null each time finds the
// same first match forever.
HWND WINAPI FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
HWND WINAPI GetDlgItem(HWND dialog, int id);
int WINAPI GetDlgCtrlID(HWND hwnd);
DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
#define FindWindow FindWindowA
#define FindWindowEx FindWindowExA

LONG WINAPI GetWindowLongA(HWND hwnd, int index);
LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value);
LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index);
// Pointers and procedures need this form: on a 64-bit build the LONG of SetWindowLongA would cut
// 0x00007FF612345678 down to 0x12345678. It returns the previous value, so 0 may be an old value
// as well as a failure.
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
#define CallWindowProc CallWindowProcA
#define DefWindowProc DefWindowProcA

BOOL WINAPI SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE WINAPI GetPropA(HWND hwnd, LPCSTR name);
HANDLE WINAPI RemovePropA(HWND hwnd, LPCSTR name);
#define SetProp SetPropA
#define GetProp GetPropA
#define RemoveProp RemovePropA

// maxCount includes the terminating NUL, so a buffer for the whole text needs GetWindowTextLengthA
// plus one; a longer text is cut.
int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount);
int WINAPI GetWindowTextLengthA(HWND hwnd);
// The text as UTF-16 code units, converted from the window's Windows-1252 text.
int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount);
BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text);
UINT WINAPI GetWindowModuleFileNameA(HWND hwnd, LPSTR buffer, UINT size);
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define SetWindowText SetWindowTextA

// ---- Messages ----
LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so lParam must not point to a local variable of the
// sender. Use SendMessageA for that.
BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
// Has three outcomes despite the BOOL: 0 for WM_QUIT, -1 for an error, and otherwise a message. A
// loop that tests only for nonzero takes -1 for a message.
BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
BOOL WINAPI TranslateMessage(const MSG* msg);
// The same name gives the same number to everyone who registers it. The number is known only at
// run time, so compare it with if; it cannot be a case label.
UINT WINAPI RegisterWindowMessageA(LPCSTR name);
DWORD WINAPI GetMessagePos();
LONG WINAPI GetMessageTime();
BOOL WINAPI InSendMessage();
BOOL WINAPI WaitMessage();
DWORD WINAPI GetQueueStatus(UINT flags);
BOOL WINAPI SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                                   UINT timeout, PDWORD_PTR result);
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define RegisterWindowMessage RegisterWindowMessageA
#define SendNotifyMessage SendNotifyMessageA
#define SendMessageTimeout SendMessageTimeoutA

// ---- Hooks ----
HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);
LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
#define SetWindowsHookEx SetWindowsHookExA

// ---- Timers ----
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Takes the pair given to SetTimer. For a timer made without a window, pass null and the id
// SetTimer returned, since the id asked for is not used then.
BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);

// ---- Geometry, z-order, visibility ----
BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Returns whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd);

// Shows or hides at once, without animation: AW_HIDE hides, otherwise the window is shown, activated with
// AW_ACTIVATE. Absent from "user32" for GetProcAddress unless a test presents it
// (platform/testing/OptionalApis.h), as on a system without it.
#define AW_HOR_POSITIVE 0x00000001
#define AW_HOR_NEGATIVE 0x00000002
#define AW_VER_POSITIVE 0x00000004
#define AW_VER_NEGATIVE 0x00000008
#define AW_CENTER 0x00000010
// This bit decides between hiding and showing, whatever it is combined with: AW_HIDE | AW_BLEND is
// 0x00090000 and hides.
#define AW_HIDE 0x00010000
#define AW_ACTIVATE 0x00020000
#define AW_SLIDE 0x00040000
#define AW_BLEND 0x00080000
BOOL WINAPI AnimateWindow(HWND hwnd, DWORD time, DWORD flags);
BOOL WINAPI BringWindowToTop(HWND hwnd);
BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt);
// A null window stands for the screen. A RECT can be converted as two points with a count of 2.
// With a client area that starts at screen (300, 200), the client point (10, 5) becomes (310,
// 205).
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI IsIconic(HWND hwnd);
BOOL WINAPI IsZoomed(HWND hwnd);
BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);
// Returns whether the window was disabled before, not whether the call succeeded.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
HWND WINAPI WindowFromPoint(POINT pt);
// Takes the point in the parent's client coordinates, whereas WindowFromPoint takes screen
// coordinates.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt);
HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
// On success the window owns the region, so the caller must neither use nor delete it afterwards.
// GetWindowRgn instead copies into a region the caller made and keeps.
int WINAPI SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int WINAPI GetWindowRgn(HWND hwnd, HRGN rgn);
BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL WINAPI OpenIcon(HWND hwnd);
// Minimizes the window and does not destroy it; DestroyWindow does that.
BOOL WINAPI CloseWindow(HWND hwnd);

// ---- Activation and focus ----
HWND WINAPI SetActiveWindow(HWND hwnd);
HWND WINAPI GetActiveWindow();
BOOL WINAPI SetForegroundWindow(HWND hwnd);
HWND WINAPI GetForegroundWindow();
HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus();
HWND WINAPI GetLastActivePopup(HWND hwnd);

// ---- Painting ----
BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect);
BOOL WINAPI ValidateRgn(HWND hwnd, HRGN rgn);
BOOL WINAPI UpdateWindow(HWND hwnd);
BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
// Pair it with EndPaint. It also validates the update region: a WM_PAINT handler that leaves
// without doing so gets WM_PAINT again and again.
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
int WINAPI GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
HDC WINAPI GetDC(HWND hwnd);
HDC WINAPI GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC WINAPI GetWindowDC(HWND hwnd);
// Give back each DC from GetDC, GetDCEx or GetWindowDC here, with the same window; a DC from
// BeginPaint goes to EndPaint.
int WINAPI ReleaseDC(HWND hwnd, HDC dc);
HWND WINAPI WindowFromDC(HDC dc);
int WINAPI ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                          LPRECT updateRect, UINT flags);
// The offsets move the content, not the view: going down a list by one row of 16 pixels takes dy =
// -16 and uncovers a strip 16 pixels high at the bottom.
BOOL WINAPI ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
BOOL WINAPI LockWindowUpdate(HWND hwnd);

// ---- Layered windows ----
BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
#ifdef PLATFORM_USER_HAVE_GDI_H
// With per-pixel alpha the source colours must be premultiplied: pure red at alpha 128 is
// 0x80800000 as a BGRA word, not 0x80FF0000.
BOOL WINAPI UpdateLayeredWindow(HWND hwnd, HDC dst, POINT* dstPt, SIZE* size, HDC src, POINT* srcPt,
                                COLORREF key, BLENDFUNCTION* blend, DWORD flags);
#endif

// ---- Input ----
HWND WINAPI SetCapture(HWND hwnd);
BOOL WINAPI ReleaseCapture();
HWND WINAPI GetCapture();
// A request is used up once its leave or hover message has come, so ask again when the mouse
// returns.
BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT tme);
UINT WINAPI SendInput(UINT count, LPINPUT inputs, int size);
// The top bit of the SHORT means down, so a negative result is a pressed key; the lowest bit is
// the toggle state. It follows the messages already retrieved, while GetAsyncKeyState tells the
// state at the moment of the call.
SHORT WINAPI GetKeyState(int vk);
SHORT WINAPI GetAsyncKeyState(int vk);
// The caller provides 256 bytes, one for each virtual key. The down bit is 0x80 here, not 0x8000
// as in GetKeyState.
BOOL WINAPI GetKeyboardState(PBYTE state);
BOOL WINAPI GetCursorPos(LPPOINT pt);
BOOL WINAPI SetCursorPos(int x, int y);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI GetCursor();
// Moves a counter and returns it; the cursor shows while it is 0 or more. Two hides therefore need
// two shows.
int WINAPI ShowCursor(BOOL show);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
UINT WINAPI GetDoubleClickTime();
BOOL WINAPI DragDetect(HWND hwnd, POINT pt);
#define LoadCursor LoadCursorA

// ---- Resources of the program (see platform/rtl/Resources.h) ----
// The string table entry `id` copied into the buffer (at most maxCount - 1 bytes and a NUL): its length,
// or 0 when there is no such string or no room.
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount);
// The program's icon resource (or, with no instance, a system icon IDI_*) at the default icon size;
// shared: DestroyIcon is not needed.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
// The program's bitmap resource, or with no instance a predefined bitmap: OBM_CHECKBOXES is 52 x 39,
// a 4 x 3 grid of 13 x 13 cells: rows check box, radio button, three-state check box; columns clear,
// checked, pushed, pushed and checked. The caller deletes the bitmap.
#define OBM_CHECKBOXES 32759
// To pick a cell of OBM_CHECKBOXES, multiply column and row by 13: the checked three-state box,
// column 1 and row 2, starts at (13, 26).
HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name);
#define LoadString LoadStringA
#define LoadIcon LoadIconA
#define LoadBitmap LoadBitmapA

// ---- Menus ----
HMENU WINAPI CreateMenu();
HMENU WINAPI CreatePopupMenu();
BOOL WINAPI DestroyMenu(HMENU menu);
BOOL WINAPI IsMenu(HMENU menu);
// With MF_POPUP in flags, idNewItem carries the HMENU of the submenu instead of a command id.
BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL WINAPI InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA mii);
BOOL WINAPI ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
// Only detaches a submenu, which the caller then has to destroy or reuse; DeleteMenu destroys it
// with the item.
BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
// The last argument is a set of MF_ flags, not a truth value: TRUE is 1, which equals MF_GRAYED,
// and so greys the item. The result is the previous state, or -1 when there is no such item.
BOOL WINAPI EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable);
DWORD WINAPI CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check);
int WINAPI GetMenuItemCount(HMENU menu);
UINT WINAPI GetMenuItemID(HMENU menu, int pos);
UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags);
int WINAPI GetMenuStringA(HMENU menu, UINT idItem, LPSTR buffer, int maxCount, UINT flags);
BOOL WINAPI GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA mii);
BOOL WINAPI SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA mii);
HMENU WINAPI GetSubMenu(HMENU menu, int pos);
HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert);
BOOL WINAPI SetMenu(HWND hwnd, HMENU menu);
HMENU WINAPI GetMenu(HWND hwnd);
BOOL WINAPI DrawMenuBar(HWND hwnd);
BOOL WINAPI GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);
BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos);
// Runs a modal loop until the menu closes, so other messages are handled before it returns. With
// TPM_RETURNCMD the BOOL holds the id of the chosen command, or 0 for none.
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* rect);
BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params);
BOOL WINAPI EndMenu();
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define InsertMenuItem InsertMenuItemA
#define ModifyMenu ModifyMenuA
#define GetMenuString GetMenuStringA
#define GetMenuItemInfo GetMenuItemInfoA
#define SetMenuItemInfo SetMenuItemInfoA

// ---- System information ----
int WINAPI GetSystemMetrics(int index);
BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
DWORD WINAPI GetSysColor(int index);
// The brush is shared by all callers and must not be deleted.
HBRUSH WINAPI GetSysColorBrush(int index);
HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags);
BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);
BOOL WINAPI MessageBeep(UINT type);
#define SystemParametersInfo SystemParametersInfoA
#define GetMonitorInfo GetMonitorInfoA

// ---- Object-bound window procedures ----
// A window procedure value that calls `method(object, hwnd, msg, wParam, lParam)` and returns its answer;
// each call makes a new, distinct value (nullptr when none is left). Once freed, the value forwards every
// message to DefWindowProcA, so a window still holding it keeps working; freed values are handed out
// again only after every other one.
typedef LRESULT (*TObjectWndMethod)(void* object, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Only the raw pointer to the object is held, so release the value, with one of the two functions
// below, before the object dies.
WNDPROC MakeObjectInstance(TObjectWndMethod method, void* object);
// Use this when no window or chain can still hold the value, because it may later be given to
// another object. Where another subclass may have saved it, ForwardObjectInstance is the one to
// call, at the price of a value that is used up for good.
void FreeObjectInstance(WNDPROC instance);
// Releases `instance` so that it forwards every message to `target` with CallWindowProcA (DefWindowProcA
// when `target` is nullptr): a window procedure chain that still holds it keeps reaching `target`. The
// value is never handed out again. Nothing for a value MakeObjectInstance did not make.
void ForwardObjectInstance(WNDPROC instance, WNDPROC target);

// ---- Rectangles (user32 helpers) ----
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL WINAPI SetRectEmpty(LPRECT rect);
BOOL WINAPI CopyRect(LPRECT dst, const RECT* src);
// Moves each side outwards, so the width grows by twice dx: {10, 10, 20, 20} inflated by 2 and 2
// is {8, 8, 22, 22}. Negative amounts shrink it.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
BOOL WINAPI IsRectEmpty(const RECT* rect);
// The right and bottom edges are outside: {0, 0, 10, 10} contains (9, 9) but not (10, 10).
BOOL WINAPI PtInRect(const RECT* rect, POINT pt);
// Rectangles that only touch do not intersect: the result is then FALSE and an empty dst.
BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// Cuts only when the rest is still a rectangle. {0, 0, 10, 10} less {6, 0, 10, 10} leaves {0, 0,
// 6, 10}, but less {6, 6, 10, 10} it stays whole.
BOOL WINAPI SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL WINAPI EqualRect(const RECT* a, const RECT* b);
