// Message boxes: a "#32770" dialog with an icon, the text and the buttons of the platform's locale, modal
// over its owner.
#include "platform/win32/dialogs/dlg_internal.h"

#include "platform/rtl/AnsiString.h"
#include "platform/win32/controls/ctl_internal.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::dialogs {
namespace {

// Builds and runs message boxes. MessageBoxA packs its arguments into a parameter block for
// MessageBoxIndirectA, which turns the style bits into a Box (buttons, icon, default index) on its
// own stack and hands that to RunModal with BoxProc as the dialog procedure. On WM_INITDIALOG,
// BoxProc stores the Box pointer in DWLP_USER and has Layout measure the text, create the controls
// and size the window; later commands end the dialog with a button id, which becomes the return
// value. The icon cache is the only state shared between boxes, and a mutex guards it.
struct Icons {
    std::mutex lock;
    std::map<uintptr_t, HICON> icons;
};
Icons& SharedIcons() {
    static Icons i;
    return i;
}

} // namespace

HICON SystemIcon(LPCSTR id) {
    // The id must be an integer resource from 32512 to 32517 inclusive; string names and other
    // numbers yield null without touching the cache.
    if (!IS_INTRESOURCE(id) || uintptr_t(id) < 32512 || uintptr_t(id) > 32517) {
        return nullptr;
    }
    Icons& s = SharedIcons();
    std::lock_guard lock(s.lock);
    // Indexing inserts a null entry on first use, so a failed load stays null and is tried again
    // on the next call. Holding the lock across the load keeps two threads from loading the same
    // icon twice. The cache keeps the handle, so callers must not destroy it.
    HICON& slot = s.icons[uintptr_t(id)];
    if (!slot) {
        slot = static_cast<HICON>(LoadImageA(nullptr, id, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    }
    return slot;
}

} // namespace platform::dialogs

namespace {

using namespace platform::dialogs;
using namespace platform::dialogs::detail;

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;

struct Button {
    int id;
    const char* caption;
};

std::vector<Button> ButtonsOf(UINT type) {
    static const char* kSim = "&Sim";
    // Static because Button keeps only a raw pointer: the characters must outlive the vector
    // returned here.
    static const std::string kNao = "&N\xE3o";
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancelar"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Anular"}, {IDRETRY, "&Repetir"}, {IDIGNORE, "&Ignorar"}};
    case MB_YESNOCANCEL:
        return {{IDYES, kSim}, {IDNO, kNao.c_str()}, {IDCANCEL, "Cancelar"}};
    case MB_YESNO:
        return {{IDYES, kSim}, {IDNO, kNao.c_str()}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Repetir"}, {IDCANCEL, "Cancelar"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancelar"}, {IDTRYAGAIN, "&Tentar Novamente"}, {IDCONTINUE, "&Continuar"}};
    // Covers MB_OK and any type value not listed above, so a box has at least one button.
    default:
        return {{IDOK, "OK"}};
    }
}

struct Box {
    // Borrowed from the caller, and read until the modal loop ends.
    const MSGBOXPARAMSA* params = nullptr;
    std::vector<Button> buttons;
    HICON icon = nullptr;
    int defaultIndex = 0;
};

bool HasButton(const Box& b, int id) {
    return std::any_of(b.buttons.begin(), b.buttons.end(), [id](const Button& x) { return x.id == id; });
}

// Reports a help request to the callback if there is one, otherwise to the owner as WM_HELP; with
// neither, nothing happens. The HELPINFO lives on this stack frame, so receivers may use it only
// during the call.
void Help(HWND dlg, const Box& b) {
    HELPINFO hi = {};
    hi.cbSize = sizeof hi;
    hi.iContextType = HELPINFO_WINDOW;
    hi.iCtrlId = 0;
    hi.hItemHandle = dlg;
    hi.dwContextId = b.params->dwContextHelpId;
    GetCursorPos(&hi.MousePos);
    if (b.params->lpfnMsgBoxCallback) {
        b.params->lpfnMsgBoxCallback(&hi);
    } else if (b.params->hwndOwner) {
        SendMessageA(b.params->hwndOwner, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    }
}

void Layout(HWND dlg, Box& b) {
    const MSGBOXPARAMSA& p = *b.params;
    HFONT font = MessageFont();
    const std::string text = p.lpszText ? p.lpszText : "";
    RECT work = platform::user::WorkArea();
    const int margin = 11;
    const int iconSize = 32;
    const int buttonW = 75, buttonH = 23, gap = 6;
    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, font);
    // Sets the wrapping width: five eighths of the work area less margins and icon, but at least
    // 100. A work area 1024 wide gives 640 - 22 - 32 = 586.
    RECT t = {0, 0, std::max<LONG>(100, (work.right - work.left) * 5 / 8 - 2 * margin - iconSize), 0};
    // DT_CALCRECT draws nothing and resizes t to the wrapped text. DT_NOPREFIX matches the label's
    // SS_NOPREFIX, so an ampersand is measured as it is shown.
    DrawTextA(dc, text.c_str(), int(text.size()), &t,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    std::string caption = p.lpszCaption ? p.lpszCaption : "Erro";
    SIZE cap = {0, 0};
    GetTextExtentPoint32A(dc, caption.c_str(), int(caption.size()), &cap);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);
    const int textW = t.right - t.left, textH = std::max<LONG>(t.bottom - t.top, 1);
    const int textX = b.icon ? margin + iconSize + margin : margin;
    int textY = margin;
    // Text shorter than the icon is centred beside it: at height 13, textY is 11 + 19 / 2 = 20.
    // Content then ends at the icon's bottom, 43, putting the buttons at 58 and making the client
    // height 92.
    if (b.icon && textH < iconSize) {
        textY = margin + (iconSize - textH) / 2;
    }
    const int contentBottom = std::max(textY + textH, b.icon ? margin + iconSize : 0);
    const int n = int(b.buttons.size());
    const int rowW = n * buttonW + (n - 1) * gap;
    // The widest of text, button row and caption wins. Three buttons need 3 * 75 + 2 * 6 = 237,
    // plus 22 for margins, so at least 259.
    const int clientW = std::max({textX + textW + margin, rowW + 2 * margin, int(cap.cx) + 60});
    const int buttonsY = contentBottom + 15;
    const int clientH = buttonsY + buttonH + margin;

    HINSTANCE inst = p.hInstance;
    if (b.icon) {
        HWND icon = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin,
                                    iconSize, iconSize, dlg,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kIconId)), inst, nullptr);
        SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(b.icon), 0);
    }
    DWORD textStyle =
        WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX | ((p.dwStyle & MB_RIGHT) ? SS_RIGHT : SS_LEFT);
    HWND label = CreateWindowExA(0, WC_STATICA, text.c_str(), textStyle, textX, textY, textW, textH, dlg,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTextId)), inst, nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    int x = (clientW - rowW) / 2;
    HWND defButton = nullptr;
    for (int i = 0; i < n; ++i) {
        const Button& bt = b.buttons[size_t(i)];
        DWORD style =
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == b.defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0) {
            style |= WS_GROUP;
        }
        HWND w = CreateWindowExA(0, WC_BUTTONA, bt.caption, style, x, buttonsY, buttonW, buttonH, dlg,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(bt.id)), inst, nullptr);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (i == b.defaultIndex) {
            defButton = w;
        }
        x += buttonW + gap;
    }
    RECT r = {0, 0, clientW, clientH};
    // Converts the client size to a window size using the dialog's actual styles, since
    // SetWindowPos takes outer dimensions.
    AdjustWindowRectEx(&r, DWORD(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongA(dlg, GWL_EXSTYLE)));
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(dlg, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (defButton) {
        // DM_SETDEFID makes Enter press this button, while WM_NEXTDLGCTL moves the focus to it;
        // TRUE says that wParam is a window handle.
        SendMessageA(dlg, DM_SETDEFID, WPARAM(GetDlgCtrlID(defButton)), 0);
        SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(defButton), TRUE);
    }
    // Greys the close box where closing has no answer, as with Yes/No. A plain OK box keeps it,
    // because BoxProc turns the resulting IDCANCEL into IDOK.
    if (!HasButton(b, IDCANCEL) && (p.dwStyle & MB_TYPEMASK) != MB_OK) {
        EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    Box* b = reinterpret_cast<Box*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        b = reinterpret_cast<Box*>(lParam);
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        Layout(dlg, *b);
        MessageBeep(b->params->dwStyle & MB_ICONMASK);
        // FALSE keeps the dialog manager from replacing the focus that Layout has just set.
        return FALSE;
    case WM_COMMAND: {
        // DWLP_USER is null until WM_INITDIALOG stores the Box, so earlier commands are ignored.
        if (!b) {
            return FALSE;
        }
        const int id = LOWORD(wParam);
        // Help leaves the box open, so this test must come before the general one that ends the
        // dialog.
        if (id == IDHELP && HasButton(*b, IDHELP)) {
            Help(dlg, *b);
            return TRUE;
        }
        if (id == IDCANCEL && !HasButton(*b, IDCANCEL)) {
            // Without a Cancel button only a lone OK answers Esc and the close box.
            if ((b->params->dwStyle & MB_TYPEMASK) == MB_OK) {
                EndDialog(dlg, IDOK);
            }
            return TRUE;
        }
        if (HasButton(*b, id)) {
            EndDialog(dlg, id);
        }
        return TRUE;
    }
    case WM_HELP:
        if (b) {
            Help(dlg, *b);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int WINAPI MessageBoxIndirectA(const MSGBOXPARAMSA* params) {
    if (!params || params->cbSize != sizeof(MSGBOXPARAMSA)) {
        return 0;
    }
    platform::controls::RegisterControlClasses();
    HWND owner = params->hwndOwner;
    if (owner && !IsWindow(owner)) {
        return 0;
    }
    Box box;
    box.params = params;
    box.buttons = ButtonsOf(params->dwStyle);
    // Added before the default index is checked, so the default bits can also select Help.
    if (params->dwStyle & MB_HELP) {
        box.buttons.push_back({IDHELP, "Ajuda"});
    }
    // MB_DEFBUTTON3 is 0x200, giving index 2. On a Yes/No box that is out of range and falls back
    // to the first button; with MB_HELP it selects Help.
    int def = int((params->dwStyle & MB_DEFMASK) >> 8);
    box.defaultIndex = def < int(box.buttons.size()) ? def : 0;
    if (params->dwStyle & MB_USERICON) {
        box.icon =
            static_cast<HICON>(LoadImageA(params->hInstance, params->lpszIcon, IMAGE_ICON, 0, 0, LR_SHARED));
    } else {
        switch (params->dwStyle & MB_ICONMASK) {
        case MB_ICONHAND:
            box.icon = SystemIcon(IDI_HAND);
            break;
        case MB_ICONQUESTION:
            box.icon = SystemIcon(IDI_QUESTION);
            break;
        case MB_ICONEXCLAMATION:
            box.icon = SystemIcon(IDI_EXCLAMATION);
            break;
        case MB_ICONASTERISK:
            box.icon = SystemIcon(IDI_ASTERISK);
            break;
        default:
            break;
        }
    }
    DialogDesc d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    if (params->dwStyle & (MB_TOPMOST | MB_SYSTEMMODAL)) {
        d.exStyle |= WS_EX_TOPMOST;
    }
    // Provisional size; Layout computes the real one once the text can be measured.
    d.cx = 100;
    d.cy = 50;
    d.title = params->lpszCaption ? params->lpszCaption : "Erro";
    // A task-modal box without an owner holds every window of the program.
    std::vector<HWND> held;
    if (!owner && (params->dwStyle & MB_TASKMODAL)) {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM p) -> BOOL {
                // Collects only windows that are enabled now, so those already disabled stay
                // disabled afterwards. The list is filled before the box exists, so the box does
                // not disable itself.
                if (IsWindowVisible(w) && IsWindowEnabled(w)) {
                    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&held));
        for (HWND w : held) {
            EnableWindow(w, FALSE);
        }
    }
    INT_PTR result =
        RunModal(params->hInstance, d, owner, BoxProc, reinterpret_cast<LPARAM>(&box), MSGF_MESSAGEBOX);
    for (HWND w : held) {
        // A held window may have been destroyed while the modal loop ran.
        if (IsWindow(w)) {
            EnableWindow(w, TRUE);
        }
    }
    // A negative result from RunModal becomes 0, the same failure value as for rejected
    // parameters.
    return result < 0 ? 0 : int(result);
}

// The zeroed block leaves the help callback null, so help requests from this entry point go to the
// owner, if any.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    MSGBOXPARAMSA p = {};
    p.cbSize = sizeof p;
    p.hwndOwner = owner;
    p.lpszText = text;
    p.lpszCaption = caption;
    p.dwStyle = type;
    return MessageBoxIndirectA(&p);
}
