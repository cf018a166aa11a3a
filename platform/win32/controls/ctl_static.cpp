// The "Static" class: text, icons, bitmaps, rectangles, frames, etched lines and owner-drawn statics.
#include "platform/win32/controls/ctl_internal.h"

#include "platform/win32/user/user_internal.h"

#include <cstdlib>
#include <string>

namespace platform::controls::detail {
namespace {

// Paints static controls and answers their messages. StaticProc allocates a Static in WM_NCCREATE,
// and the later message cases and Paint reach the font and image handles through it until
// WM_NCDESTROY frees it. The type bits of the style choose what Paint does: fill, frame, edge,
// image, owner draw or PaintText. Image statics turn their creation text into an icon or bitmap,
// and FitToImage then sizes the window to it. Static stores handles without destroying them, so an
// image replaced by a message goes back to the sender. RegisterStaticClass has to run before such
// windows can be created.
struct Static {
    HFONT font = nullptr;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

DWORD Style(HWND hwnd) {
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}
// The type is a number, not a set of flags, so it has to be masked and compared for equality.
// SS_ICON is 3, the bits of SS_CENTER (1) and SS_RIGHT (2) together; a bit test would take an icon
// for centred text.
UINT Type(HWND hwnd) {
    return UINT(Style(hwnd) & SS_TYPEMASK);
}

bool IsTextType(UINT t) {
    return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP;
}

SIZE ImageSize(HANDLE image, bool icon) {
    SIZE s = {0, 0};
    if (!image) {
        return s;
    }
    if (icon) {
        ICONINFO ii = {};
        // GetIconInfo hands out new copies of the icon's bitmaps, which belong to the caller. They
        // are deleted below once measured, or each call would leak GDI objects.
        if (GetIconInfo(static_cast<HICON>(image), &ii)) {
            BITMAP bm = {};
            GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
            s.cx = bm.bmWidth;
            // Without a colour bitmap the mask holds the AND half above the XOR half, so it is
            // twice as tall as the icon: a mask of 32 by 64 means an icon of 32 by 32.
            s.cy = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
            DeleteObject(ii.hbmColor);
            DeleteObject(ii.hbmMask);
        }
    } else {
        BITMAP bm = {};
        GetObjectA(image, sizeof bm, &bm);
        s.cx = bm.bmWidth;
        s.cy = bm.bmHeight;
    }
    return s;
}

// An image static takes the size of its image unless it keeps its own (SS_REALSIZECONTROL) or centres it.
void FitToImage(HWND hwnd, HANDLE image, bool icon) {
    if (Style(hwnd) & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) {
        return;
    }
    SIZE s = ImageSize(image, icon);
    // A zero size means there was nothing to measure, so a static whose image is taken away keeps
    // its last size.
    if (s.cx > 0 && s.cy > 0) {
        SetWindowPos(hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// An icon named by the static's text in a dialog template: a system icon or a module's icon resource.
HICON IconFromName(HINSTANCE instance, const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    LPCSTR id = name.c_str();
    unsigned long number = 0;
    // "#32512" is the text form of a numeric id, and its digits become an integer resource. For a
    // plain name `number` stays 0, which skips the system icon lookup below.
    if (name[0] == '#') {
        number = std::strtoul(name.c_str() + 1, nullptr, 10);
        id = MAKEINTRESOURCEA(number);
    }
    if (number) {
        if (HICON sys = platform::dialogs::SystemIcon(id)) {
            return sys;
        }
    }
    // LR_SHARED leaves the handle with the system, so it must not be destroyed here. A size of 0
    // with LR_DEFAULTSIZE asks for the system's standard icon size.
    return static_cast<HICON>(LoadImageA(instance, id, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

void PaintText(HWND hwnd, HDC dc, RECT r, HBRUSH brush) {
    const DWORD style = Style(hwnd);
    const UINT t = Type(hwnd);
    if (t != SS_SIMPLE) {
        FillRect(dc, &r, brush);
    }
    std::string text = WindowText(hwnd);
    if (text.empty()) {
        return;
    }
    UINT format = DT_EXPANDTABS;
    if (t == SS_CENTER) {
        format |= DT_CENTER | DT_WORDBREAK;
    } else if (t == SS_RIGHT) {
        format |= DT_RIGHT | DT_WORDBREAK;
    } else if (t == SS_LEFT) {
        format |= DT_WORDBREAK;
    } else {
        format |= DT_SINGLELINE;
    }
    // DT_VCENTER works only together with DT_SINGLELINE, so word breaking has to go before the
    // text can be centred vertically.
    if (style & SS_CENTERIMAGE) {
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    }
    if (style & SS_NOPREFIX) {
        format |= DT_NOPREFIX;
    }
    // The ellipsis styles are values of a two-bit field. SS_WORDELLIPSIS has the bits of both
    // others set, so the masked value is compared as a whole.
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS:
        format |= DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        format |= DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        format |= DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    if (!IsWindowEnabled(hwnd)) {
        DrawDisabledText(dc, text, r, format);
        return;
    }
    int mode = SetBkMode(dc, t == SS_SIMPLE ? OPAQUE : TRANSPARENT);
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format);
    SetBkMode(dc, mode);
}

void Paint(HWND hwnd, HDC dc) {
    Static* s = StateOf<Static>(hwnd);
    if (!s) {
        return;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    // The font, colours and modes set below, also by a parent answering a colour or draw message,
    // are undone by the RestoreDC at the end. A return added in between would skip that.
    int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(s->font));
    const UINT t = Type(hwnd);
    const DWORD style = Style(hwnd);
    switch (t) {
    case SS_BLACKRECT:
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYRECT:
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        break;
    case SS_WHITERECT:
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        break;
    case SS_BLACKFRAME:
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYFRAME:
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        break;
    case SS_WHITEFRAME:
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        break;
    case SS_ETCHEDHORZ: {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT: {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME: {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_ETCHED, BF_RECT);
        break;
    }
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = r;
        if (HWND parent = NotifyTarget(hwnd)) {
            // SendMessage waits for the parent to finish, so the structure can live on the stack.
            // The parent draws on this same DC, with the control's font already selected.
            SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        break;
    }
    case SS_ICON:
    case SS_BITMAP: {
        HBRUSH brush = ControlColor(hwnd, WM_CTLCOLORSTATIC, dc);
        FillRect(dc, &r, brush);
        const bool icon = t == SS_ICON;
        HANDLE image = icon ? static_cast<HANDLE>(s->icon) : static_cast<HANDLE>(s->bitmap);
        SIZE sz = ImageSize(image, icon);
        int x = 0, y = 0;
        // Centring takes half of the spare room: an image 32 wide in a client area 100 wide starts
        // at 34. A larger image gets a negative offset and loses about as much on either side.
        if (style & SS_CENTERIMAGE) {
            x = (r.right - sz.cx) / 2;
            y = (r.bottom - sz.cy) / 2;
        }
        if (icon && s->icon) {
            DrawIconEx(dc, x, y, s->icon, sz.cx, sz.cy, 0, nullptr, DI_NORMAL);
        } else if (!icon && s->bitmap) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s->bitmap);
            BitBlt(dc, x, y, sz.cx, sz.cy, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    }
    default:
        if (IsTextType(t)) {
            PaintText(hwnd, dc, r, ControlColor(hwnd, WM_CTLCOLORSTATIC, dc));
        }
        break;
    }
    // Drawn last, so that fills and images don't cover it.
    if (style & SS_SUNKEN) {
        RECT e = r;
        DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    }
    RestoreDC(dc, saved);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Static* s = StateOf<Static>(hwnd);
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE and so before the state
    // exists. This test lets the cases below use `s` without checking it.
    if (!s && msg != WM_NCCREATE) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCCREATE: {
        s = new Static;
        SetState(hwnd, s);
        auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lParam);
        UINT t = UINT(DWORD(cs->style) & SS_TYPEMASK);
        if (t == SS_ICON || t == SS_BITMAP) {
            // The text of an image static names its image; the window keeps no text.
            std::string name;
            if (cs->lpszName) {
                // An integer resource is turned into text, 5 into "#5", so that ids and names go
                // through the same parsing afterwards.
                name = IS_INTRESOURCE(cs->lpszName) ? "#" + std::to_string(uintptr_t(cs->lpszName))
                                                    : std::string(cs->lpszName);
                if (!name.empty() && static_cast<unsigned char>(name[0]) == 0xFF && name.size() >= 3) {
                    name = "#" + std::to_string(static_cast<unsigned char>(name[1]) |
                                                static_cast<unsigned char>(name[2]) << 8);
                }
            }
            if (t == SS_ICON) {
                s->icon = IconFromName(cs->hInstance, name);
            } else if (!name.empty()) {
                s->bitmap = static_cast<HBITMAP>(
                    LoadImageA(cs->hInstance,
                               name[0] == '#' ? MAKEINTRESOURCEA(std::strtoul(name.c_str() + 1, nullptr, 10))
                                              : name.c_str(),
                               IMAGE_BITMAP, 0, 0, LR_SHARED));
            }
            // DefWindowProc takes the window text from this structure. A copy is altered so that
            // the creator's own structure stays as it was.
            CREATESTRUCTA copy = *cs;
            copy.lpszName = "";
            return DefWindowProcA(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&copy));
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: {
        UINT t = Type(hwnd);
        if (t == SS_ICON && s->icon) {
            FitToImage(hwnd, s->icon, true);
        } else if (t == SS_BITMAP && s->bitmap) {
            FitToImage(hwnd, s->bitmap, false);
        }
        return 0;
    }
    case WM_NCDESTROY:
        // The state is detached before it is freed, so a message that still arrives takes the
        // early exit above and doesn't touch freed memory.
        SetState<Static>(hwnd, nullptr);
        delete s;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
        // HTTRANSPARENT passes the mouse on to the window underneath, so a plain label doesn't
        // swallow clicks. With SS_NOTIFY the static takes the mouse itself, which the click cases
        // below depend on.
        return (Style(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_ERASEBKGND:
        // Claims that the background is done, so nothing is erased ahead of Paint; filling is left
        // to the branches there.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // A DC in wParam belongs to the sender and is drawn on directly. Without one, BeginPaint
        // supplies the DC and validates the update region, which stops further WM_PAINT messages.
        if (wParam) {
            Paint(hwnd, reinterpret_cast<HDC>(wParam));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(hwnd, dc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
        UINT t = Type(hwnd);
        // An image static answers TRUE but changes neither its text nor its image.
        if (t == SS_ICON || t == SS_BITMAP) {
            return TRUE;
        }
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        if (Style(hwnd) & SS_NOTIFY) {
            Notify(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (Style(hwnd) & SS_NOTIFY) {
            Notify(hwnd, STN_CLICKED);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (Style(hwnd) & SS_NOTIFY) {
            Notify(hwnd, STN_DBLCLK);
        }
        return 0;
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(s->icon);
    // The previous icon is returned, not destroyed, and is the sender's to deal with. The new one
    // is stored whatever the type, but it resizes only an SS_ICON static.
    case STM_SETICON: {
        HICON old = s->icon;
        s->icon = reinterpret_cast<HICON>(wParam);
        if (Type(hwnd) == SS_ICON) {
            FitToImage(hwnd, s->icon, true);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        if (wParam == IMAGE_ICON) {
            return reinterpret_cast<LRESULT>(s->icon);
        }
        if (wParam == IMAGE_BITMAP) {
            return reinterpret_cast<LRESULT>(s->bitmap);
        }
        return 0;
    case STM_SETIMAGE: {
        LRESULT old = 0;
        if (wParam == IMAGE_ICON) {
            old = reinterpret_cast<LRESULT>(s->icon);
            s->icon = reinterpret_cast<HICON>(lParam);
            if (Type(hwnd) == SS_ICON) {
                FitToImage(hwnd, s->icon, true);
            }
        } else if (wParam == IMAGE_BITMAP) {
            old = reinterpret_cast<LRESULT>(s->bitmap);
            s->bitmap = reinterpret_cast<HBITMAP>(lParam);
            if (Type(hwnd) == SS_BITMAP) {
                FitToImage(hwnd, s->bitmap, false);
            }
        } else {
            return 0;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterStaticClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS makes the system send WM_LBUTTONDBLCLK; without it a double click would never
    // lead to STN_DBLCLK.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = StaticProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_STATICA;
    platform::user::RegisterSystemClass(wc, kStaticAtom);
}

} // namespace platform::controls::detail
