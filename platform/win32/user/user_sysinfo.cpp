// System information: metrics, parameters and colours from one profile, and the single monitor.
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_internal.h"

#include <cstring>

namespace platform::user {

// Answers questions about the system from one Profile that is built on first use and shared by the
// whole process. GetSystemMetrics and the SPI_GET actions read it, the SPI_SET actions write it,
// and SystemParametersInfoA then tells the top-level windows about the change if asked. The screen
// size is not in the profile but is taken from the screen surface on each call. The caption and
// menu fonts are cached and rebuilt once the profile's font fields differ. The monitor calls
// report a single monitor covering that surface.
Profile& SystemProfile() {
    static Profile p;
    return p;
}

namespace detail {
namespace {

// Clears the whole structure before filling it, which also zeroes the bytes behind the face name.
// CachedFont compares these structures byte by byte and would see two equal fonts as different if
// those bytes held leftovers.
void FillFont(LOGFONTA& lf, const std::string& face, int height, int weight) {
    lf = {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most 31 characters are copied into the 32-byte field, so the last byte keeps the zero
    // from the clearing above and a longer name is still terminated.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
}

} // namespace

// GDI keeps the one table of system colours (its COLOR_x + 1 brushes and 3-D painters use it too).
DWORD SysColor(int index) {
    return gdi::ClassicColour(index);
}

namespace {
// A font of the non-client metrics, made again when the profile names another.
HFONT CachedFont(HFONT& font, LOGFONTA& made, const LOGFONTA& wanted) {
    // The cached font is good only while every byte of the request matches the one it was made
    // from. A null handle, from the first call or a failed creation, leads to a new attempt.
    if (font && std::memcmp(&made, &wanted, sizeof made) == 0) {
        return font;
    }
    if (font) {
        // This ends the life of a handle given out earlier, so callers must ask for the font again
        // instead of keeping it across a profile change.
        DeleteObject(font);
    }
    made = wanted;
    font = CreateFontIndirectA(&wanted);
    return font;
}
} // namespace

HFONT CaptionFont(bool small) {
    static HFONT fonts[2] = {};
    static LOGFONTA made[2] = {};
    const Profile& p = SystemProfile();
    LOGFONTA lf;
    FillFont(lf, small ? p.smCaptionFace : p.captionFace, p.fontHeight, p.captionWeight);
    return CachedFont(fonts[small ? 1 : 0], made[small ? 1 : 0], lf);
}

HFONT MenuFont() {
    static HFONT font = nullptr;
    static LOGFONTA made = {};
    const Profile& p = SystemProfile();
    LOGFONTA lf;
    FillFont(lf, p.menuFace, p.fontHeight, FW_NORMAL);
    return CachedFont(font, made, lf);
}

} // namespace detail
} // namespace platform::user

using namespace platform::user;
using namespace platform::user::detail;

// Sizes come from the profile, the screen surface and the work area, and a few answers are
// constants. An index not listed returns 0 without setting an error, so a caller cannot tell it
// from a metric that is 0.
int WINAPI GetSystemMetrics(int index) {
    const Profile& p = SystemProfile();
    const platform::gdi::Surface& s = ScreenSurface();
    RECT work = WorkArea();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return s.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return s.height;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CXVSCROLL:
        return p.cxVScroll;
    case SM_CYHSCROLL:
        return p.cyHScroll;
    case SM_CYVSCROLL:
        return p.cyVScroll;
    case SM_CXHSCROLL:
        return p.cxHScroll;
    case SM_CYVTHUMB:
        return p.cyVThumb;
    case SM_CXHTHUMB:
        return p.cxHThumb;
    case SM_CYCAPTION:
        return p.cyCaption;
    case SM_CXBORDER:
        return p.cxBorder;
    case SM_CYBORDER:
        return p.cyBorder;
    case SM_CXDLGFRAME:
        return p.cxDlgFrame;
    case SM_CYDLGFRAME:
        return p.cyDlgFrame;
    case SM_CXFRAME:
        return p.cxFrame;
    case SM_CYFRAME:
        return p.cyFrame;
    case SM_CXEDGE:
        return p.cxEdge;
    case SM_CYEDGE:
        return p.cyEdge;
    case SM_CXICON:
        return p.cxIcon;
    case SM_CYICON:
        return p.cyIcon;
    case SM_CXSMICON:
        return p.cxSmIcon;
    case SM_CYSMICON:
        return p.cySmIcon;
    case SM_CXCURSOR:
        return p.cxCursor;
    case SM_CYCURSOR:
        return p.cyCursor;
    case SM_CYMENU:
        return p.cyMenu;
    case SM_CXMENUSIZE:
        return p.cyMenu;
    case SM_CYMENUSIZE:
        return p.cyMenu;
    case SM_CXFULLSCREEN:
        return work.right - work.left;
    // The height left for a client area under a caption: a work area 570 high with a caption of 19
    // gives 551.
    case SM_CYFULLSCREEN:
        return work.bottom - work.top - p.cyCaption;
    // A maximized window is larger than the work area by one frame on each side: 800 wide with a
    // frame of 4 gives 808.
    case SM_CXMAXIMIZED:
        return work.right - work.left + 2 * p.cxFrame;
    case SM_CYMAXIMIZED:
        return work.bottom - work.top + 2 * p.cyFrame;
    case SM_CXMAXTRACK:
        return s.width + 2 * p.cxFrame + 4;
    case SM_CYMAXTRACK:
        return s.height + 2 * p.cyFrame + 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return p.cxMinTrack;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return p.cyMinTrack;
    case SM_CXSIZE:
        return p.cxSize;
    case SM_CYSIZE:
        return p.cySize;
    case SM_CXSMSIZE:
        return p.cxSmSize;
    case SM_CYSMSIZE:
        return p.cySmSize;
    case SM_CYSMCAPTION:
        return p.cySmCaption;
    case SM_CXDOUBLECLK:
        return p.cxDoubleClk;
    case SM_CYDOUBLECLK:
        return p.cyDoubleClk;
    case SM_CXDRAG:
        return p.cxDrag;
    case SM_CYDRAG:
        return p.cyDrag;
    case SM_CXICONSPACING:
        return 75;
    case SM_CYICONSPACING:
        return 75;
    case SM_CXMINSPACING:
        return p.cxMinimized;
    case SM_CYMINSPACING:
        return p.cyMinimized;
    case SM_CXMINIMIZED:
        return p.cxMinimized;
    case SM_CYMINIMIZED:
        return p.cyMinimized;
    case SM_CXMENUCHECK:
        return p.cxMenuCheck;
    case SM_CYMENUCHECK:
        return p.cyMenuCheck;
    default:
        return 0;
    }
}

namespace {
BOOL ParametersInfo(UINT action, UINT uiParam, PVOID pv);
} // namespace

// ParametersInfo does the work first and the broadcast follows, so a window that reads the setting
// while handling WM_SETTINGCHANGE already gets the new value. A failed call or a get action sends
// nothing.
BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pv, UINT winIni) {
    BOOL done = ParametersInfo(action, uiParam, pv);
    // This list has to match the SPI_SET cases in ParametersInfo; a new one left out here would
    // change the profile without any window hearing of it.
    bool setting = action == SPI_SETWORKAREA || action == SPI_SETANIMATION ||
                   action == SPI_SETDRAGFULLWINDOWS || action == SPI_SETDOUBLECLKWIDTH ||
                   action == SPI_SETDOUBLECLKHEIGHT || action == SPI_SETDOUBLECLICKTIME;
    if (done && setting && (winIni & SPIF_SENDCHANGE)) {
        // Every top-level window hears which setting changed.
        std::vector<HWND> tops;
        // Handles are collected instead of pointers because a window procedure may destroy other
        // windows while the messages go out.
        for (Window* t : AllTopLevel()) {
            tops.push_back(t->hwnd);
        }
        for (HWND h : tops) {
            SendMessageA(h, WM_SETTINGCHANGE, action, 0);
        }
    }
    return done;
}

namespace {
// Get actions write through pv in the type the action defines, and fail when it is null. Set
// actions take their value from pv or from uiParam. Only an unknown action and a bad non-client
// metrics argument set the last error here; the other failures just return FALSE.
BOOL ParametersInfo(UINT action, UINT uiParam, PVOID pv) {
    Profile& p = SystemProfile();
    // Stores a flag in the caller's BOOL; despite the name it changes no setting.
    auto setBool = [&](bool value) {
        if (!pv) {
            return FALSE;
        }
        *static_cast<BOOL*>(pv) = value ? TRUE : FALSE;
        return TRUE;
    };
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pv) {
            return FALSE;
        }
        *static_cast<RECT*>(pv) = WorkArea();
        return TRUE;
    case SPI_SETWORKAREA:
        if (pv) {
            p.workArea = *static_cast<RECT*>(pv);
        } else {
            // A null pointer is accepted here and stores an empty rectangle, where the get action
            // above would fail.
            p.workArea = {0, 0, 0, 0};
        }
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICSA*>(pv);
        // Two sizes are valid: the full structure and the one without its last int, which programs
        // built for older Windows pass.
        if (!m || (m->cbSize != sizeof(NONCLIENTMETRICSA) &&
                   m->cbSize != sizeof(NONCLIENTMETRICSA) - sizeof(int))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The size is saved across the clearing, and only that many bytes are cleared, so the
        // shorter form is not written past its end.
        UINT size = m->cbSize;
        std::memset(m, 0, size);
        m->cbSize = size;
        m->iBorderWidth = 1;
        m->iScrollWidth = p.cxVScroll;
        m->iScrollHeight = p.cyHScroll;
        m->iCaptionWidth = p.cxSize;
        m->iCaptionHeight = p.cySize;
        FillFont(m->lfCaptionFont, p.captionFace, p.fontHeight, p.captionWeight);
        m->iSmCaptionWidth = p.cxSmSize;
        m->iSmCaptionHeight = p.cySmSize;
        FillFont(m->lfSmCaptionFont, p.smCaptionFace, p.fontHeight, p.captionWeight);
        m->iMenuWidth = p.cyMenu;
        m->iMenuHeight = p.cyMenu;
        FillFont(m->lfMenuFont, p.menuFace, p.fontHeight, FW_NORMAL);
        FillFont(m->lfStatusFont, p.statusFace, p.fontHeight, FW_NORMAL);
        FillFont(m->lfMessageFont, p.messageFace, p.fontHeight, FW_NORMAL);
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        if (!pv) {
            return FALSE;
        }
        FillFont(*static_cast<LOGFONTA*>(pv), p.messageFace, p.fontHeight, FW_NORMAL);
        return TRUE;
    case SPI_GETANIMATION: {
        auto* a = static_cast<ANIMATIONINFO*>(pv);
        if (!a || a->cbSize != sizeof(ANIMATIONINFO)) {
            return FALSE;
        }
        a->iMinAnimate = p.minAnimate ? 1 : 0;
        return TRUE;
    }
    case SPI_SETANIMATION: {
        auto* a = static_cast<ANIMATIONINFO*>(pv);
        if (!a || a->cbSize != sizeof(ANIMATIONINFO)) {
            return FALSE;
        }
        p.minAnimate = a->iMinAnimate != 0;
        return TRUE;
    }
    case SPI_GETDRAGFULLWINDOWS:
        return setBool(p.dragFullWindows);
    case SPI_SETDRAGFULLWINDOWS:
        p.dragFullWindows = uiParam != 0;
        return TRUE;
    case SPI_SETDOUBLECLKWIDTH:
        p.cxDoubleClk = static_cast<int>(uiParam);
        return TRUE;
    case SPI_SETDOUBLECLKHEIGHT:
        p.cyDoubleClk = static_cast<int>(uiParam);
        return TRUE;
    case SPI_SETDOUBLECLICKTIME:
        p.doubleClickTime = uiParam ? uiParam : 500;
        return TRUE;
    case SPI_GETMENUANIMATION:
        return setBool(p.menuAnimation);
    case SPI_GETCOMBOBOXANIMATION:
        return setBool(p.comboBoxAnimation);
    case SPI_GETLISTBOXSMOOTHSCROLLING:
        return setBool(p.listBoxSmoothScrolling);
    case SPI_GETGRADIENTCAPTIONS:
        return setBool(p.gradientCaptions);
    case SPI_GETKEYBOARDCUES:
        return setBool(p.keyboardCues);
    case SPI_GETHOTTRACKING:
        return setBool(p.hotTracking);
    case SPI_GETMENUFADE:
        return setBool(p.menuFade);
    case SPI_GETSELECTIONFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETCLIENTAREAANIMATION:
        return setBool(false);
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
        return setBool(p.tooltipAnimation);
    case SPI_GETDROPSHADOW:
        return setBool(p.dropShadow);
    case SPI_GETUIEFFECTS:
        return setBool(p.uiEffects);
    case SPI_GETFLATMENU:
        return setBool(p.flatMenu);
    case SPI_GETFONTSMOOTHING:
        return setBool(true);
    case SPI_GETMENUDROPALIGNMENT:
        return setBool(false);
    case SPI_GETHIGHCONTRAST:
        return FALSE;
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETMOUSEHOVERTIME:
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
    case SPI_GETMENUSHOWDELAY:
    case SPI_GETKEYBOARDSPEED:
    case SPI_GETKEYBOARDDELAY:
    case SPI_GETBORDER:
    case SPI_GETFOCUSBORDERWIDTH:
    // These actions all return one UINT, so they share the null check and the store at the end. An
    // action added to this outer list also needs a case in the inner switch, or it reports 0.
    case SPI_GETFOCUSBORDERHEIGHT: {
        if (!pv) {
            return FALSE;
        }
        UINT v = 0;
        switch (action) {
        case SPI_GETWHEELSCROLLLINES:
            v = 3;
            break;
        case SPI_GETMOUSEHOVERTIME:
            v = p.hoverTime;
            break;
        case SPI_GETMOUSEHOVERWIDTH:
            v = static_cast<UINT>(p.cxHover);
            break;
        case SPI_GETMOUSEHOVERHEIGHT:
            v = static_cast<UINT>(p.cyHover);
            break;
        case SPI_GETMENUSHOWDELAY:
            v = p.menuShowDelay;
            break;
        case SPI_GETKEYBOARDSPEED:
            v = 31;
            break;
        case SPI_GETKEYBOARDDELAY:
            v = 1;
            break;
        case SPI_GETBORDER:
        case SPI_GETFOCUSBORDERWIDTH:
        case SPI_GETFOCUSBORDERHEIGHT:
            v = 1;
            break;
        default:
            break;
        }
        *static_cast<UINT*>(pv) = v;
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
} // namespace

DWORD WINAPI GetSysColor(int index) {
    return SysColor(index);
}

HBRUSH WINAPI GetSysColorBrush(int index) {
    return platform::gdi::ClassicColourBrush(index);
}

namespace {
// The handle is a fixed made-up number that points at nothing. It is only compared here, and it is
// not null so that null can mean no monitor.
HMONITOR PrimaryMonitor() {
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x10001));
}
} // namespace

HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) {
        return flags == MONITOR_DEFAULTTONULL ? nullptr : PrimaryMonitor();
    }
    return MonitorFromRect(&r, flags);
}

// Null comes back only when the point is off the screen and the caller asked for
// MONITOR_DEFAULTTONULL. The right and bottom edges are outside: on an 800 by 600 screen, x = 800
// misses.
HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD flags) {
    const platform::gdi::Surface& s = ScreenSurface();
    RECT screen = {0, 0, s.width, s.height};
    if (PtInRect(&screen, pt) || flags != MONITOR_DEFAULTTONULL) {
        return PrimaryMonitor();
    }
    return nullptr;
}

// A null or empty rectangle counts as a miss, as does one that only touches the screen's edge.
HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags) {
    const platform::gdi::Surface& s = ScreenSurface();
    RECT screen = {0, 0, s.width, s.height};
    RECT i;
    if ((rect && IntersectRect(&i, rect, &screen)) || flags != MONITOR_DEFAULTTONULL) {
        return PrimaryMonitor();
    }
    return nullptr;
}

// Accepts only the handle PrimaryMonitor returns, and a cbSize of at least MONITORINFO, so the
// writes below stay inside the caller's structure.
BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    if (monitor != PrimaryMonitor() || !info || info->cbSize < sizeof(MONITORINFO)) {
        return FALSE;
    }
    const platform::gdi::Surface& s = ScreenSurface();
    info->rcMonitor = {0, 0, s.width, s.height};
    info->rcWork = WorkArea();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}
