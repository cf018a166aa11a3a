// What a host of the window manager uses (the display backends, the automation channel, tests and the
// program's loop): input injection, message pumping, the message filter, the idle handler, the screen and
// screenshots, the cursor shown.
#pragma once

#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/user/user.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::user {

// Everything here runs on the user-interface thread unless said otherwise.

// The screen surface (32-bit, top-down BGRA) ordinary windows paint into.
gdi::Surface& ScreenSurface();
// The whole screen as shown: the screen surface with the visible layered windows composited above it,
// bottom to top, each clipped by the ordinary windows above it, as top-down BGRA pixels (alpha forced to
// 255).
std::vector<uint32_t> ComposeScreen(int& width, int& height);
// Any thread: composes `area` of the screen into `frame` (top-down BGRA of the screen's size), from the
// screen surface as it is now and the layered windows as the last ComposeScreen found them. A display
// shows with it what other threads draw while the user-interface thread is blocked.
void ComposeShown(const RECT& area, uint32_t* frame);
// Writes ComposeScreen() as a PNG (false on failure).
bool Screenshot(const char* path);

// Input, as a display backend or a test script delivers it. Coordinates are screen pixels. Each call
// appends a raw event to the one input queue (any thread may call); the UI thread turns raw events into
// window messages when its message retrieval looks at the queue, so routing (capture, the window under
// the point, hit testing, mouse activation, double-clicks) is decided in input order at that moment.
// Each event carries the platform clock's time when it was injected.
void InjectMouseMove(int x, int y);
// button: 0 left, 1 right, 2 middle.
void InjectMouseButton(int button, bool down);
// delta in wheel units (WHEEL_DELTA per notch), positive away from the user.
void InjectMouseWheel(int delta);
// A virtual key pressed or released (VK_SHIFT, VK_MENU, 'A', VK_F4, ...).
void InjectKey(int vk, bool down);
// A character typed (Windows-1252 byte), as an input method delivers it: a VK_PACKET key press whose
// translation is WM_CHAR with that byte.
void InjectChar(unsigned char ch);

// Dispatches every message that is ready now (posted, input, paint, due timers) without waiting and
// without calling the idle handler; returns the number dispatched. Stops at WM_QUIT (left in place for
// the caller's loop).
int PumpMessages();
// Advances the virtual clock by `ms` in steps to each due timer (or input hover deadline), pumping
// messages at each step and at the end.
void AdvanceAndPump(int64_t ms);

// Called on the UI thread each time the thread's message retrieval (GetMessage, WaitMessage and so the
// modal loops built on them: dialogs, menus, move and size loops) finds nothing to do and is about to
// wait. What it posts or injects is retrieved before any waiting; when it leaves nothing to retrieve, the
// retrieval waits as usual (for input, a post, another thread or the next timer, the virtual clock
// jumping to it), so a handler that wants to run again soon posts a message (a thread WM_NULL will do)
// or sets a timer. It is never called while it runs already. An empty function removes it;
// ResetForTests removes it too.
void SetIdleHandler(std::function<void()> handler);

// The program's own loop looks at each message before translating and dispatching it (the forms library
// hands keys to its controls and dialog keys to its forms there). The pump above applies the same filter,
// so that tests see what the program's loop would do; the filter answers true for a message it handled.
// An empty function removes it; ResetForTests removes it too.
void SetMessageFilter(std::function<bool(MSG&)> filter);

// One change of a layered window's look, as UpdateLayeredWindow or SetLayeredWindowAttributes made it.
struct LayeredUpdate {
    HWND hwnd = nullptr;
    bool image = false; // UpdateLayeredWindow (the window shows `pixels`), else SetLayeredWindowAttributes
    RECT rect = {0, 0, 0, 0}; // the window on the screen afterwards
    BYTE alpha = 255;         // the constant alpha
    DWORD flags = 0;          // ULW_* or LWA_*
    COLORREF key = 0;
    HWND insertAfter = nullptr; // the window just above it in the z-order; nullptr when it is on top
    // The window's own pixels then, top-down BGRA (premultiplied for an image).
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
using LayeredObserver = std::function<void(const LayeredUpdate&)>;
// Called after each layered update that succeeded; returns the observer it replaces. An empty function
// removes it; while there is none, nothing is copied.
LayeredObserver SetLayeredObserver(LayeredObserver observer);

// Sees each RedrawWindow call, before it acts (not the invalidation that InvalidateRect, ValidateRect and
// UpdateWindow make); returns the observer it replaces. An empty function removes it.
using RedrawObserver = std::function<void(HWND hwnd, UINT flags)>;
RedrawObserver SetRedrawObserver(RedrawObserver observer);

// The hooks of kind idHook (WH_CBT, ...) installed and not yet removed.
int InstalledHookCount(int idHook);

// The cursor the window manager shows now (SetCursor), and whether ShowCursor's count shows it.
HCURSOR CurrentCursor();
// For system cursors (LoadCursor(NULL, IDC_*)): the IDC_ number, else 0. A display backend shows them
// with its own shapes.
int SystemCursorId(HCURSOR cursor);

} // namespace platform::user
