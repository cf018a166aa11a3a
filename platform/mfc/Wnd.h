// The window object of the dialog framework: a C++ object bound to a window. The window's messages go
// first to the object's message map, a static table each class declares with the macros below, walked
// from the most derived class to CWnd; what no entry handles goes to the window's own procedure.
//
//     class CMyDlg : public CDialog {
//         ...
//     protected:
//         afx_msg void OnPaint();
//         DECLARE_MESSAGE_MAP()
//     };
//
//     BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//         ON_WM_PAINT()
//         ON_COMMAND(IDC_APPLY, &CMyDlg::OnApply)
//     END_MESSAGE_MAP()
//
// A handler that wants the window's own answer as well calls the base class's handler or Default().
// Everything runs on the user-interface thread.
#pragma once

#include "platform/win32/win32.h"

#define afx_msg

class CWnd;

// One entry of a message map. `handler` casts the window to the class that declared the entry, calls its
// member and stores what the window answers in `result`.
struct AFX_MSGMAP_ENTRY {
    UINT message; // 0 ends the map
    UINT idFirst; // WM_COMMAND: the command identifiers the entry takes
    UINT idLast;
    void (*handler)(CWnd* wnd, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*base)(); // nullptr for CWnd's own map
    const AFX_MSGMAP_ENTRY* entries;
};

class CWnd {
public:
    CWnd();
    // A window still attached is destroyed with its object.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object bound to a window, or nullptr.
    static CWnd* FromHandlePermanent(HWND hwnd);

    // Binds the object to an existing window: its messages reach the object first, then the procedure the
    // window had. False when the object already has a window or the window already has an object.
    BOOL SubclassWindow(HWND hwnd);
    // Gives the window its own procedure back and forgets it.
    HWND UnsubclassWindow();

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL DestroyWindow();
    BOOL IsIconic() const;
    void GetClientRect(LPRECT rect) const;
    // The window menu to change (revert = FALSE) or put back as the system made it (TRUE; answers nullptr).
    HMENU GetSystemMenu(BOOL revert) const;
    // WM_SETICON: the big (caption, task switcher) or the small icon; answers the previous one.
    HICON SetIcon(HICON icon, BOOL bigIcon);

protected:
    // Where every message of the window arrives: the message map, then DefWindowProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Looks the message up in the maps; true when an entry took it.
    virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The window's own procedure (the one it had before the object took it over).
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The message being handled, passed on to DefWindowProc as it came.
    LRESULT Default();
    // Called once the window is gone (after WM_NCDESTROY); the object may delete itself here.
    virtual void PostNcDestroy() {}

    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

private:
    friend LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // What happens when the window ends: the default handling, then the object lets go of it.
    LRESULT EndWindow(WPARAM wParam, LPARAM lParam);

    WNDPROC m_pfnSuper = nullptr;
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    Message m_current{};
};

// The procedure every framework window has; it hands the message to the window's object.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// While it lives, binds `wnd` to the next window created on this thread, from that window's very first
// message on (the dialog manager creates a dialog and runs it in one call). The binding is made once;
// scopes nest, the innermost binding first.
class CWndCreation {
public:
    explicit CWndCreation(CWnd* wnd);
    ~CWndCreation();
    CWndCreation(const CWndCreation&) = delete;
    CWndCreation& operator=(const CWndCreation&) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    size_t index_;
};

// ---- Message maps ----

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                                      \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    { 0, 0, 0, nullptr }                                                                                     \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                               \
    return &map;                                                                                             \
    }

// void OnPaint()
#define ON_WM_PAINT()                                                                                        \
    {WM_PAINT, 0, 0, [](CWnd* w, WPARAM, LPARAM, LRESULT& r) {                                               \
         static_cast<ThisClass*>(w)->OnPaint();                                                              \
         r = 0;                                                                                              \
     }},

// void OnSysCommand(UINT id, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                                                                                   \
    {WM_SYSCOMMAND, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp, LRESULT& r) {                                    \
         static_cast<ThisClass*>(w)->OnSysCommand(UINT(wp), lp);                                             \
         r = 0;                                                                                              \
     }},

// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                                                \
    {WM_QUERYDRAGICON, 0, 0, [](CWnd* w, WPARAM, LPARAM, LRESULT& r) {                                       \
         r = reinterpret_cast<LRESULT>(static_cast<ThisClass*>(w)->OnQueryDragIcon());                       \
     }},

// void memberFxn(): a command (a button clicked, a menu item or accelerator chosen) with this identifier.
#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, UINT(id), UINT(id), [](CWnd* w, WPARAM, LPARAM, LRESULT& r) {                               \
         (static_cast<ThisClass*>(w)->*(memberFxn))();                                                       \
         r = 0;                                                                                              \
     }},
