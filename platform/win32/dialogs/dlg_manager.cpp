// The dialog manager: dialog templates, the "#32770" class and DefDlgProc, modal and modeless dialogs,
// keyboard navigation (IsDialogMessage) and the dialog item helpers.
#include "platform/win32/dialogs/dlg_internal.h"

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/WinRtl.h"
#include "platform/win32/controls/ctl_internal.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

namespace platform::dialogs::detail {
namespace {

// ---- Templates ----
class Reader {
public:
    // Every read is checked against n_. A read past the end clears ok_, returns 0 and does not
    // advance, so a caller can read several fields in a row and test ok() once afterwards.
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }
    uint16_t word() {
        if (at_ + 2 > n_) {
            ok_ = false;
            return 0;
        }
        // Low byte first: the bytes 34 12 give 0x1234. The bytes are joined one at a time, so the
        // position need not be aligned.
        uint16_t v = uint16_t(p_[at_] | p_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    uint32_t dword() {
        uint32_t lo = word();
        return lo | uint32_t(word()) << 16;
    }
    uint8_t byte() {
        if (at_ + 1 > n_) {
            ok_ = false;
            return 0;
        }
        return p_[at_++];
    }
    // A NUL-terminated UTF-16 string, as Windows-1252.
    std::string string(uint16_t first) {
        // The caller has already read the first character, because that word also tells a string
        // from an ordinal. A truncated string ends too: word() returns 0 and clears ok_.
        std::string s;
        uint16_t c = first;
        while (ok_ && c != 0) {
            int b = vcl::detail::UnicodeToCp1252(char32_t(c));
            // A character that Windows-1252 cannot hold becomes a question mark, so the result has
            // one byte for each UTF-16 unit.
            s += b < 0 ? '?' : char(b);
            c = word();
        }
        return s;
    }
    std::string string() { return string(word()); }
    // A name or an ordinal (0xFFFF then the number, written "#<number>").
    std::string nameOrOrdinal(uint16_t* ordinal = nullptr) {
        uint16_t first = word();
        if (first == 0) {
            return {};
        }
        if (first == 0xFFFF) {
            uint16_t n = word();
            // The out parameter is written for an ordinal alone. Callers set it to 0 beforehand
            // and read 0 afterwards as "this was a name or nothing".
            if (ordinal) {
                *ordinal = n;
            }
            return "#" + std::to_string(n);
        }
        return string(first);
    }
    // Rounds up to a multiple of four counted from the start of the template, not from the memory
    // address: 18 becomes 20 and 20 stays 20.
    void alignDword() { at_ = (at_ + 3) & ~size_t(3); }
    void skip(size_t n) {
        if (at_ + n > n_) {
            ok_ = false;
            return;
        }
        at_ += n;
    }
    const uint8_t* here() const { return p_ + at_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Maps the predefined control ordinals of a dialog template to class names. An unlisted value
// keeps the "#<number>" form that nameOrOrdinal uses.
std::string ClassFromAtom(uint16_t atom) {
    switch (atom) {
    case 0x80:
        return WC_BUTTONA;
    case 0x81:
        return WC_EDITA;
    case 0x82:
        return WC_STATICA;
    case 0x83:
        return WC_LISTBOXA;
    case 0x84:
        return WC_SCROLLBARA;
    case 0x85:
        return WC_COMBOBOXA;
    default:
        return "#" + std::to_string(atom);
    }
}

} // namespace

// Turns a classic or extended template into one description, so the creation code need not know
// the format. The result starts from a clean DialogDesc, but after a false return it may be partly
// filled and must not be used.
bool ParseTemplate(const uint8_t* bytes, size_t size, DialogDesc& d) {
    d = DialogDesc{};
    if (!bytes) {
        return false;
    }
    Reader r(bytes, size);
    const uint16_t w0 = r.word();
    const uint16_t w1 = r.word();
    // A classic template begins with its style, an extended one with the version word 1 and the
    // signature 0xFFFF. The two words are therefore read before the format is known, and the
    // classic branch joins them back into the style.
    const bool extended = w0 == 1 && w1 == 0xFFFF;
    int count;
    if (extended) {
        r.dword(); // help id
        d.exStyle = r.dword();
        d.style = r.dword();
    } else {
        d.style = uint32_t(w0) | uint32_t(w1) << 16;
        d.exStyle = r.dword();
    }
    count = r.word();
    // Positions and sizes are signed 16-bit values; without the cast a position of -10 would
    // arrive as 65526.
    d.x = int16_t(r.word());
    d.y = int16_t(r.word());
    d.cx = int16_t(r.word());
    d.cy = int16_t(r.word());
    d.menu = r.nameOrOrdinal();
    uint16_t classOrdinal = 0;
    d.className = r.nameOrOrdinal(&classOrdinal);
    if (classOrdinal) {
        // 0x8002 is the atom under which RegisterDialogClass registers the dialog class. An empty
        // name makes CreateFromDesc fall back to WC_DIALOG, the same as a template that names no
        // class.
        d.className = classOrdinal == 0x8002 ? std::string() : "#" + std::to_string(classOrdinal);
    }
    d.title = r.string();
    if (d.style & (DS_SETFONT | (extended ? DS_FIXEDSYS : 0))) {
        d.hasFont = true;
        d.pointSize = r.word();
        if (extended) {
            // Weight, italic and charset exist in the extended font block alone. They have to be
            // consumed here, or the face name would be read from the wrong position.
            d.weight = r.word();
            d.italic = r.byte() != 0;
            r.byte(); // charset
        }
        d.face = r.string();
    }
    // The header is checked before the loop, so a truncated one, or a count above 1000, creates no
    // items.
    if (!r.ok() || count > 1000) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Each item starts on a four-byte boundary, while the strings and creation data before it
        // can end on any even offset.
        r.alignDword();
        ItemDesc it;
        if (extended) {
            r.dword(); // help id
            it.exStyle = r.dword();
            it.style = r.dword();
        } else {
            it.style = r.dword();
            it.exStyle = r.dword();
        }
        it.x = int16_t(r.word());
        it.y = int16_t(r.word());
        it.cx = int16_t(r.word());
        it.cy = int16_t(r.word());
        // The id is 32 bits wide in an extended item and 16 bits in a classic one.
        it.id = extended ? r.dword() : r.word();
        uint16_t atom = 0;
        it.className = r.nameOrOrdinal(&atom);
        if (atom) {
            it.className = ClassFromAtom(atom);
        }
        it.title = r.nameOrOrdinal();
        const uint16_t extra = r.word();
        if (extra) {
            // The creation data, handed to the control with its size word in front.
            const size_t n = extended ? extra : (extra >= 2 ? extra - 2 : 0);
            const uint8_t* data = r.here();
            r.skip(n);
            // The skip doubles as the bounds check for the copy below; data must not be read
            // before it has succeeded.
            if (!r.ok()) {
                return false;
            }
            it.data.push_back(uint8_t(extra));
            it.data.push_back(uint8_t(extra >> 8));
            it.data.insert(it.data.end(), data, data + n);
            if (n & 1) {
                r.skip(1);
            }
        }
        if (!r.ok()) {
            return false;
        }
        d.items.push_back(std::move(it));
    }
    return r.ok();
}

// ---- Dialog state ----
namespace {

// State of one dialog, kept beside the window rather than in it. Code that sends messages holds
// its own shared_ptr, so the fields stay readable even if a handler destroys the dialog meanwhile.
struct DialogInfo {
    HFONT font = nullptr;
    // Decides whether WM_NCDESTROY deletes the font.
    bool ownsFont = false;
    // Id of the default push button; 0 means none is recorded and DefaultId has to search.
    int defId = 0;
    // The control that gets the focus back when the dialog is activated again. It may have been
    // destroyed or disabled since, which RestoreFocus checks.
    HWND savedFocus = nullptr;
    // Set by EndDialog. The modal loop polls it, and a dialog that was ended during WM_INITDIALOG
    // is not shown.
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    HWND owner = nullptr;
    // True while this dialog is the reason its owner is disabled. EndDialog clears it, so RunModal
    // does not enable the owner a second time.
    bool ownerDisabled = false;
    // Pixel size of the average character of the dialog font: baseX pixels are 4 horizontal dialog
    // units, baseY pixels are 8 vertical ones. CreateFromDesc replaces these starting values.
    int baseX = 6, baseY = 13;
};

std::map<HWND, std::shared_ptr<DialogInfo>>& Infos() {
    static std::map<HWND, std::shared_ptr<DialogInfo>> m;
    return m;
}

// With create set, a missing entry is added. DefDlgProcA needs that because messages arrive while
// CreateWindowExA is still running, before CreateFromDesc has the handle. Without create, null
// tells the caller that the window is not a known dialog.
std::shared_ptr<DialogInfo> InfoOf(HWND hwnd, bool create) {
    auto& m = Infos();
    auto it = m.find(hwnd);
    if (it != m.end()) {
        return it->second;
    }
    if (!create) {
        return nullptr;
    }
    auto info = std::make_shared<DialogInfo>();
    m[hwnd] = info;
    return info;
}

// Asks a control which keys it wants. Passing the message lets the control answer for that
// particular key; without one it describes itself in general.
LRESULT DlgCode(HWND hwnd, const MSG* msg = nullptr) {
    return SendMessageA(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

bool IsPushButton(HWND hwnd) {
    return (DlgCode(hwnd) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// A control takes part in navigation by its own styles: a dialog still hidden (before WM_INITDIALOG
// returns) already has a first tab stop.
bool Usable(HWND w) {
    const DWORD style = DWORD(GetWindowLongA(w, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The controls of a dialog in tab order: its children in z-order, the children of control parents
// (WS_EX_CONTROLPARENT) taking their place.
void Controls(HWND parent, std::vector<HWND>& out) {
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        // A hidden or disabled container is listed itself instead of its children. Usable() then
        // rejects it, which keeps everything inside it out of the navigation.
        if ((GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Usable(w)) {
            Controls(w, out);
        } else {
            out.push_back(w);
        }
    }
}

// The recorded id wins. Otherwise the first control that currently reports itself as the default
// button is taken, so the answer can depend on which button has that look at the moment. Returns 0
// if there is none.
int DefaultId(HWND dlg, const DialogInfo* info) {
    if (info && info->defId) {
        return info->defId;
    }
    std::vector<HWND> all;
    Controls(dlg, all);
    for (HWND w : all) {
        if (DlgCode(w) & DLGC_DEFPUSHBUTTON) {
            return GetDlgCtrlID(w);
        }
    }
    return 0;
}

void SetButtonLook(HWND button, bool isDefault) {
    if (!button || !IsPushButton(button)) {
        return;
    }
    LONG style = GetWindowLongA(button, GWL_STYLE);
    UINT type = UINT(style & BS_TYPEMASK);
    // Other button types, such as owner-drawn ones, are left alone, because BM_SETSTYLE would
    // replace their type.
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
        return;
    }
    // Sent only on a real change, which spares the button a needless redraw.
    if ((type == BS_DEFPUSHBUTTON) != isDefault) {
        SendMessageA(button, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

// Moves the focus inside a dialog: a push button taking the focus shows as the default one meanwhile; any
// other control gives the look back to the dialog's default button.
void DlgSetFocus(HWND dlg, HWND ctl, bool selectAll) {
    if (!ctl) {
        return;
    }
    auto info = InfoOf(dlg, false);
    // Looked up before any look changes: without a recorded id, DefaultId goes by the look, and
    // the calls below would alter its answer.
    const int defId = DefaultId(dlg, info.get());
    HWND defButton = defId ? GetDlgItem(dlg, defId) : nullptr;
    HWND old = GetFocus();
    // The button losing the focus had the default look just for the time it was focused. The real
    // default button is handled below, since it may have to keep the look.
    if (old && old != ctl && IsChild(dlg, old) && IsPushButton(old) && old != defButton) {
        SetButtonLook(old, false);
    }
    if (IsPushButton(ctl)) {
        if (defButton && defButton != ctl) {
            SetButtonLook(defButton, false);
        }
        SetButtonLook(ctl, true);
    } else if (defButton) {
        SetButtonLook(defButton, true);
    }
    // Saved first: focusing a control of an inactive dialog activates the dialog, which restores the
    // saved focus.
    if (info) {
        info->savedFocus = ctl;
    }
    SetFocus(ctl);
    // Selects the whole text, but only in controls that say they understand EM_SETSEL; other
    // classes may give that message number another meaning.
    if (selectAll && (DlgCode(ctl) & DLGC_HASSETSEL)) {
        SendMessageA(ctl, EM_SETSEL, 0, -1);
    }
}

HWND FirstTabStop(HWND dlg) {
    return GetNextDlgTabItem(dlg, nullptr, FALSE);
}

// Returns the focus to the saved control if it still exists, belongs to the dialog and can take
// it; otherwise to the first tab stop. The text selection is left as it was.
void RestoreFocus(HWND dlg, DialogInfo& info) {
    HWND target = info.savedFocus && IsWindow(info.savedFocus) && IsChild(dlg, info.savedFocus) &&
                          Usable(info.savedFocus)
                      ? info.savedFocus
                      : FirstTabStop(dlg);
    if (target) {
        DlgSetFocus(dlg, target, false);
    }
}

std::string Text(HWND hwnd) {
    return platform::controls::detail::WindowText(hwnd);
}

// Alt+letter (or the letter alone when the focused control takes no characters): the control whose
// caption has that mnemonic.
bool Mnemonic(HWND dlg, HWND focus, unsigned char ch) {
    // The typed character goes through the same helper as the captions, so both sides of the
    // comparison are normalised alike. A result of 0 means it cannot be a mnemonic.
    int wanted = platform::controls::detail::Mnemonic(std::string("&") + char(ch));
    if (!wanted) {
        return false;
    }
    std::vector<HWND> all;
    Controls(dlg, all);
    if (all.empty()) {
        return false;
    }
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == focus) {
            start = i + 1;
        }
    }
    // The search starts after the focused control and wraps round, so pressing a letter again
    // reaches the next control that shares it. With four controls and the focus on index 2, the
    // order is 3, 0, 1, 2.
    for (size_t k = 0; k < all.size(); ++k) {
        HWND w = all[(start + k) % all.size()];
        if (!Usable(w)) {
            continue;
        }
        LRESULT code = DlgCode(w);
        if (!(code & (DLGC_STATIC | DLGC_BUTTON))) {
            continue;
        }
        char cls[32] = {};
        GetClassNameA(w, cls, sizeof cls);
        // With SS_NOPREFIX an ampersand in a label is plain text. The class is checked first
        // because the same style bit means something else in other classes.
        if ((code & DLGC_STATIC) && strcasecmp(cls, WC_STATICA) == 0 &&
            (GetWindowLongA(w, GWL_STYLE) & SS_NOPREFIX)) {
            continue;
        }
        if (platform::controls::detail::Mnemonic(Text(w)) != wanted) {
            continue;
        }
        if (code & DLGC_STATIC) {
            // A label gives the focus to the control that follows it.
            HWND next = GetNextDlgTabItem(dlg, w, FALSE);
            if (next) {
                DlgSetFocus(dlg, next, true);
            }
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            SendMessageA(w, BM_CLICK, 0, 0);
        } else {
            DlgSetFocus(dlg, w, false);
            SendMessageA(w, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

// Builds the font the template asks for. Null means that it names none or that creation failed.
// When owns comes back true, the caller has to see that the font is deleted.
HFONT DialogFont(const DialogDesc& d, bool& owns) {
    owns = false;
    if (!d.hasFont) {
        return nullptr;
    }
    std::string face = d.face;
    if (strcasecmp(face.c_str(), "MS Shell Dlg") == 0 || strcasecmp(face.c_str(), "MS Shell Dlg 2") == 0) {
        face = "MS Sans Serif";
    }
    LOGFONTA lf = {};
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A negative height asks for the character height without internal leading. 8 points at 96 dpi
    // give 8 * 96 / 72, rounded to 11, so lfHeight is -11.
    lf.lfHeight = -MulDiv(d.pointSize, dpi > 0 ? dpi : 96, 72);
    lf.lfWeight = d.weight;
    lf.lfItalic = d.italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The structure was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminated
    // name even when the face is too long.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&lf);
    owns = font != nullptr;
    return font;
}

void BaseUnits(HFONT font, int& x, int& y) {
    x = platform::controls::detail::AverageCharWidth(font);
    y = platform::controls::detail::FontHeight(font);
}

} // namespace

// Created on the first call and shared by all later ones, so callers must not delete it. If the
// system metrics cannot be read, the stock GUI font takes its place.
HFONT MessageFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSA ncm = {};
        ncm.cbSize = sizeof ncm;
        if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
            return CreateFontIndirectA(&ncm.lfMessageFont);
        }
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

// Creates the dialog hidden, then its controls, then sends WM_INITDIALOG, and shows it last if the
// template asks for that. Handlers run in between and may destroy the dialog, hence the repeated
// IsWindow checks. Returns null if the dialog could not be created or did not survive.
HWND CreateFromDesc(HINSTANCE instance, const DialogDesc& d, HWND owner, DLGPROC proc, LPARAM param) {
    platform::controls::RegisterControlClasses();
    bool ownsFont = false;
    HFONT font = DialogFont(d, ownsFont);
    int bx, by;
    BaseUnits(font, bx, by);
    DWORD style = d.style;
    DWORD exStyle = d.exStyle;
    if (style & DS_MODALFRAME) {
        exStyle |= WS_EX_DLGMODALFRAME;
    }
    // A DS_CONTROL dialog is embedded in another one: it becomes a child without caption, and as a
    // control parent its controls join the tab order of the outer dialog.
    if (style & DS_CONTROL) {
        style &= ~DWORD(WS_CAPTION | WS_SYSMENU);
        style |= WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    HMENU menu = nullptr;
    if (!d.menu.empty() && !(style & WS_CHILD)) {
        menu = nullptr; // no caller gives dialogs a menu
    }
    // The template size is that of the client area, in dialog units. With base units 6 and 13, 200
    // by 100 units become 300 by 163 pixels, since MulDiv rounds 162.5 up. The frame is added
    // afterwards.
    RECT rc = {0, 0, MulDiv(d.cx, bx, 4), MulDiv(d.cy, by, 8)};
    AdjustWindowRectEx(&rc, style, menu != nullptr, exStyle);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    int x = MulDiv(d.x, bx, 4), y = MulDiv(d.y, by, 8);
    RECT work = platform::user::WorkArea();
    if (style & WS_CHILD) {
        // Relative to the parent's client area, as given.
    } else if (style & DS_CENTER) {
        x = work.left + (work.right - work.left - w) / 2;
        y = work.top + (work.bottom - work.top - h) / 2;
    } else if (style & DS_CENTERMOUSE) {
        POINT c;
        GetCursorPos(&c);
        x = c.x - w / 2;
        y = c.y - h / 2;
    } else {
        // Template positions count from the owner's client area unless DS_ABSALIGN makes them
        // screen positions.
        if (owner && !(style & DS_ABSALIGN)) {
            POINT o = {0, 0};
            ClientToScreen(owner, &o);
            x += o.x;
            y += o.y;
        }
        // rc.left and rc.top are zero or negative after the frame was added. Adding them puts the
        // client area, not the window's corner, at the template position.
        x += rc.left;
        y += rc.top;
    }
    if (!(style & WS_CHILD)) {
        // The outer max wins, so a dialog larger than the work area keeps its left and top edges
        // visible. With a work area from 0 to 1024 and a width of 1100, the inner min gives at
        // most -76 and the result is 0.
        x = std::max<int>(work.left, std::min<int>(x, work.right - w));
        y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    }
    LPCSTR cls = d.className.empty() ? WC_DIALOG : d.className.c_str();
    HWND parent = owner;
    if (parent && !(style & WS_CHILD)) {
        // A popup is owned by a top-level window, so an owner that is itself a child is replaced
        // by its root.
        parent = GetAncestor(owner, GA_ROOT);
    }
    // WS_VISIBLE is held back so that the user does not see the dialog before its controls exist
    // and WM_INITDIALOG has filled them.
    HWND dlg = CreateWindowExA(exStyle, cls, d.title.c_str(), style & ~DWORD(WS_VISIBLE), x, y, w, h, parent,
                               menu, instance, reinterpret_cast<LPVOID>(param));
    if (!dlg) {
        if (ownsFont) {
            DeleteObject(font);
        }
        return nullptr;
    }
    auto info = InfoOf(dlg, true);
    info->baseX = bx;
    info->baseY = by;
    info->ownsFont = ownsFont;
    // Set after the window exists, so the dialog procedure does not receive the messages sent
    // during CreateWindowExA, such as WM_CREATE.
    SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font) {
        SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (!IsWindow(dlg)) {
            return nullptr;
        }
        // Stored here as well, because a dialog procedure that handles WM_SETFONT itself keeps
        // DefDlgProcA from recording the font.
        info->font = font;
    }
    for (const ItemDesc& it : d.items) {
        const int cx = MulDiv(it.x, bx, 4), cy = MulDiv(it.y, by, 8);
        const int cw = MulDiv(it.cx, bx, 4), ch = MulDiv(it.cy, by, 8);
        LPCSTR itemClass = it.className.c_str();
        // Dialogs have the three-dimensional look: a bordered control gets a sunken edge instead.
        DWORD itemStyle = it.style | WS_CHILD;
        DWORD itemExStyle = it.exStyle | WS_EX_NOPARENTNOTIFY;
        if (itemStyle & WS_BORDER) {
            itemStyle &= ~DWORD(WS_BORDER);
            itemExStyle |= WS_EX_CLIENTEDGE;
        }
        HWND child = CreateWindowExA(itemExStyle, itemClass, it.title.c_str(), itemStyle, cx, cy, cw, ch, dlg,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), instance,
                                     it.data.empty() ? nullptr : const_cast<uint8_t*>(it.data.data()));
        if (!IsWindow(dlg)) {
            return nullptr;
        }
        if (!child) {
            // One control that cannot be created, for example because its class is not registered,
            // fails the whole dialog unless DS_NOFAILCREATE is set. Destroying the dialog also
            // removes the controls made so far.
            if (!(d.style & DS_NOFAILCREATE)) {
                DestroyWindow(dlg);
                return nullptr;
            }
            continue;
        }
        if (font) {
            SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        }
        // The first control that reports itself as the default button is recorded; later ones do
        // not replace it.
        if (!info->defId && (SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
            info->defId = int(it.id);
        }
    }
    HWND first = FirstTabStop(dlg);
    // The procedure gets the proposed focus control in wParam. Nonzero accepts it; zero means the
    // procedure has chosen the focus itself.
    LRESULT focus = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg)) {
        return nullptr;
    }
    if (focus) {
        HWND target = first;
        if (target) {
            // Only remembered at this point, as the dialog is still hidden. Activation later runs
            // RestoreFocus, which sets the real focus.
            info->savedFocus = target;
            if (DlgCode(target) & DLGC_HASSETSEL) {
                SendMessageA(target, EM_SETSEL, 0, -1);
            }
        }
    } else if (GetFocus() && IsChild(dlg, GetFocus())) {
        info->savedFocus = GetFocus();
    }
    if ((style & WS_VISIBLE) && !info->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
    }
    return dlg;
}

// Creates the dialog and runs a message loop until EndDialog is called, the window disappears or
// WM_QUIT arrives. Returns the value given to EndDialog, or -1 if the dialog was not created or
// went away without one.
INT_PTR RunModal(HINSTANCE instance, const DialogDesc& d, HWND owner, DLGPROC proc, LPARAM param,
                 UINT idleCode) {
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // The desktop must not be disabled as an owner, so it counts as having none.
    if (top && top == GetDesktopWindow()) {
        top = nullptr;
    }
    DialogDesc visible = d;
    // Keeps CreateFromDesc from showing the dialog, so that the owner is already disabled when it
    // appears.
    visible.style &= ~DWORD(WS_VISIBLE);
    bool disabled = false;
    HWND dlg = CreateFromDesc(instance, visible, top, proc, param);
    if (!dlg) {
        return -1;
    }
    auto info = InfoOf(dlg, true);
    info->modal = true;
    info->owner = top;
    // An owner that was disabled beforehand is left alone and will not be enabled at the end.
    // Nothing is disabled either if WM_INITDIALOG already ended the dialog.
    if (top && IsWindowEnabled(top) && !info->ended) {
        EnableWindow(top, FALSE);
        disabled = true;
        info->ownerDisabled = true;
    }
    if (!info->ended && IsWindow(dlg)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
    }
    const bool idleMessages = !(d.style & DS_NOIDLEMSG);
    while (!info->ended && IsWindow(dlg)) {
        MSG msg;
        // The peek leaves the message in the queue. The owner hears WM_ENTERIDLE only when the
        // queue is empty, that is, just before GetMessageA would wait.
        if (idleMessages && top && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            SendMessageA(top, WM_ENTERIDLE, idleCode, reinterpret_cast<LPARAM>(dlg));
            // The owner's handler can end or destroy the dialog, so both are tested again before a
            // wait that might find nothing to wake it.
            if (info->ended || !IsWindow(dlg)) {
                break;
            }
        }
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT is meant for the outer message loop. This loop has consumed it, so it is
            // posted again with the same exit code.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // IsDialogMessageA dispatches what it accepts. Messages for other windows of the thread
        // take the ordinary path here, which keeps those windows working.
        if (!IsWindow(dlg) || !IsDialogMessageA(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    const INT_PTR result = info->ended ? info->result : -1;
    // Reached with the flag still set when the loop ended without EndDialog. The owner is enabled
    // before the dialog is destroyed, so that it can take the activation.
    if (disabled && info->ownerDisabled && IsWindow(top)) {
        EnableWindow(top, TRUE);
    }
    if (IsWindow(dlg)) {
        if (top && IsWindow(top) && GetActiveWindow() == dlg) {
            SetActiveWindow(top);
        }
        DestroyWindow(dlg);
    }
    return result;
}

} // namespace platform::dialogs::detail

using namespace platform::dialogs::detail;

// ---- The dialog class ----
namespace {

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hwnd, msg, wParam, lParam);
}

// For these messages the return value of the dialog procedure is itself the answer, such as a
// brush or an item index. For all others it only says "handled", and the answer is in
// DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

const platform::res::Resource* FindDialogResource(LPCSTR name) {
    if (!name) {
        return nullptr;
    }
    // Numeric ids are looked up in the "#<number>" form: MAKEINTRESOURCE(100) becomes "#100".
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(uintptr_t(name)) : std::string(name);
    return platform::res::Find("DIALOG", key);
}

} // namespace

// Offers each message to the dialog procedure first and supplies the dialog behaviour for what
// that leaves unhandled. The stored state is fetched after the call, since the procedure may
// destroy the window.
LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd, DWLP_DLGPROC));
    INT_PTR handled = 0;
    if (proc) {
        // Cleared so that an answer left from an earlier message is not returned. A nested message
        // to the same dialog clears it too, so a procedure should set its result after sending
        // any.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
        handled = proc(hwnd, msg, wParam, lParam);
    }
    // The last message of the window: the state is released here even if the dialog procedure
    // claims to have handled it.
    if (msg == WM_NCDESTROY) {
        auto it = Infos().find(hwnd);
        if (it != Infos().end()) {
            if (it->second->ownsFont && it->second->font) {
                DeleteObject(it->second->font);
            }
            // A modal loop may still hold the state; the map forgets it.
            Infos().erase(it);
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // The procedure destroyed the dialog, so its window data can no longer be read and no new
    // state may be created for it.
    if (!IsWindow(hwnd)) {
        return handled;
    }
    if (handled) {
        return ReturnsDirectly(msg) ? LRESULT(handled) : GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
    }
    auto info = InfoOf(hwnd, true);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself for its background brush, which gives the dialog procedure the
        // chance to supply one.
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessageA(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush) {
            brush = GetSysColorBrush(COLOR_3DFACE);
        }
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_SETFONT:
        info->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(info->font);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            // On deactivation the focused control is remembered below; on activation it gets the
            // focus back here.
            RestoreFocus(hwnd, *info);
        } else if (HWND f = GetFocus(); f && IsChild(hwnd, f)) {
            info->savedFocus = f;
        }
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(hwnd, *info);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam) {
            // Hiding the dialog can move the focus elsewhere, so the focused control is noted
            // first.
            if (HWND f = GetFocus(); f && IsChild(hwnd, f)) {
                info->savedFocus = f;
            }
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Closing acts like pressing Cancel, and the dialog procedure decides what happens. A disabled
    // Cancel button blocks it with a beep; without such a button the command is still posted, with
    // a null handle.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(MB_OK);
        } else {
            PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        }
        return 0;
    }
    case DM_GETDEFID: {
        int id = DefaultId(hwnd, info.get());
        return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        // The old default is determined before defId is overwritten, or its button would keep the
        // default look.
        const int old = DefaultId(hwnd, info.get());
        if (old && old != int(wParam)) {
            SetButtonLook(GetDlgItem(hwnd, old), false);
        }
        info->defId = int(wParam);
        if (HWND b = GetDlgItem(hwnd, int(wParam))) {
            SetButtonLook(b, true);
        }
        return TRUE;
    }
    case DM_REPOSITION: {
        RECT w;
        GetWindowRect(hwnd, &w);
        RECT work = platform::user::WorkArea();
        int x = std::max<int>(work.left, std::min<int>(w.left, work.right - (w.right - w.left)));
        int y = std::max<int>(work.top, std::min<int>(w.top, work.bottom - (w.bottom - w.top)));
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word of lParam means that wParam is the control's handle. Otherwise wParam
        // is a direction: nonzero goes back, zero goes forward.
        if (LOWORD(lParam)) {
            target = reinterpret_cast<HWND>(wParam);
        } else {
            target = GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        }
        DlgSetFocus(hwnd, target, !LOWORD(lParam));
        return 0;
    }
    case WM_COMMAND:
    case WM_INITDIALOG:
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Records the result and marks the dialog as ended, but does not destroy it. For a modal dialog
// RunModal does that once its loop sees the flag; a modeless one remains until its creator
// destroys it.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    auto info = InfoOf(dialog, false);
    if (!info || !IsWindow(dialog)) {
        return FALSE;
    }
    info->ended = true;
    info->result = result;
    if (info->modal) {
        // The owner is enabled before the dialog is hidden, because a disabled window cannot take
        // the activation and another application could come to the front.
        if (info->ownerDisabled && info->owner && IsWindow(info->owner)) {
            EnableWindow(info->owner, TRUE);
            info->ownerDisabled = false;
        }
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (info->owner && IsWindow(info->owner) && (GetActiveWindow() == dialog || !GetActiveWindow())) {
            SetActiveWindow(info->owner);
        }
    }
    // Wakes a modal loop that is waiting in GetMessageA, so that it tests the ended flag without
    // further input.
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}

// TRUE means the message has been dealt with completely, including dispatching, so the caller must
// not dispatch it again. FALSE means that it belongs to neither the dialog nor one of its
// descendants.
BOOL WINAPI IsDialogMessageA(HWND dlg, LPMSG msg) {
    if (!dlg || !msg || !IsWindow(dlg)) {
        return FALSE;
    }
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) {
        return FALSE;
    }
    HWND focus = msg->hwnd;
    switch (msg->message) {
    case WM_KEYDOWN: {
        const LRESULT code = DlgCode(focus, msg);
        // The control wants this key for itself; it skips the navigation and goes through normal
        // dispatch below.
        if (code & DLGC_WANTMESSAGE) {
            break;
        }
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (!(code & DLGC_WANTTAB)) {
                // The dialog is not in its own control list, so null is passed instead: Tab then
                // starts at the first tab stop and Shift+Tab at the last.
                HWND next = GetNextDlgTabItem(dlg, focus == dlg ? nullptr : focus, shift);
                if (next) {
                    DlgSetFocus(dlg, next, true);
                }
                return TRUE;
            }
            break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (!(code & DLGC_WANTARROWS)) {
                const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                HWND next = GetNextDlgGroupItem(dlg, focus, back);
                if (next && next != focus) {
                    DlgSetFocus(dlg, next, true);
                    const LRESULT nextCode = DlgCode(next);
                    // Moving through automatic radio buttons with the arrows also selects them,
                    // hence the click. Other radio buttons just receive the focus.
                    if ((nextCode & DLGC_RADIOBUTTON) &&
                        (GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                        SendMessageA(next, BM_CLICK, 0, 0);
                    }
                }
                return TRUE;
            }
            break;
        case VK_RETURN: {
            int id;
            HWND button;
            // Enter presses the focused push button, otherwise the dialog's default button. If the
            // dialog reports no default, IDOK is sent, even when no control has that id.
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                button = focus;
                id = GetDlgCtrlID(focus);
            } else {
                LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
                id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                button = GetDlgItem(dlg, id);
            }
            if (button && !IsWindowEnabled(button)) {
                MessageBeep(MB_OK);
            } else {
                SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            }
            // The key press ends here without TranslateMessage, so no WM_CHAR follows to make the
            // focused control react as well.
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(dlg, IDCANCEL);
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return TRUE;
        }
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        const LRESULT code = DlgCode(focus, msg);
        // A control that takes characters, such as an edit field, receives plain letters as text;
        // mnemonics then need Alt.
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) {
            break;
        }
        // Tab, Enter and Escape also produce characters below 0x20; they are not mnemonics.
        if (msg->wParam == '\t' || msg->wParam < 0x20) {
            break;
        }
        if (Mnemonic(dlg, focus, static_cast<unsigned char>(msg->wParam))) {
            return TRUE;
        }
        break;
    }
    // Alt is held down, so the focused control is not asked whether it wants characters: mnemonics
    // work from an edit field too.
    case WM_SYSCHAR:
        if (Mnemonic(dlg, focus, static_cast<unsigned char>(msg->wParam))) {
            return TRUE;
        }
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc,
                                       LPARAM param) {
    DialogDesc d;
    if (!ParseTemplate(reinterpret_cast<const uint8_t*>(tmpl), SIZE_MAX / 2, d)) {
        return nullptr;
    }
    return CreateFromDesc(instance, d, parent, proc, param);
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    const platform::res::Resource* r = FindDialogResource(name);
    DialogDesc d;
    if (!r || !ParseTemplate(r->data, r->size, d)) {
        return nullptr;
    }
    return CreateFromDesc(instance, d, parent, proc, param);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc,
                                       LPARAM param) {
    DialogDesc d;
    if (!ParseTemplate(reinterpret_cast<const uint8_t*>(tmpl), SIZE_MAX / 2, d)) {
        return -1;
    }
    return RunModal(instance, d, parent, proc, param);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    const platform::res::Resource* r = FindDialogResource(name);
    DialogDesc d;
    if (!r || !ParseTemplate(r->data, r->size, d)) {
        return -1;
    }
    return RunModal(instance, d, parent, proc, param);
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND w = GetDlgItem(dialog, id);
    return w ? SetWindowTextA(w, text) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int maxCount) {
    HWND w = GetDlgItem(dialog, id);
    if (!w) {
        // A missing control gives an empty string, so the caller does not read stale buffer
        // contents.
        if (buffer && maxCount > 0) {
            buffer[0] = 0;
        }
        return 0;
    }
    return UINT(GetWindowTextA(w, buffer, maxCount));
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest output, "-2147483648", takes 12 bytes with its terminator.
    char buf[16];
    if (isSigned) {
        std::snprintf(buf, sizeof buf, "%d", int(value));
    } else {
        std::snprintf(buf, sizeof buf, "%u", value);
    }
    return SetDlgItemTextA(dialog, id, buf);
}

// The whole text must be one number, with spaces allowed around it: " 12 " gives 12, while "12a"
// and an empty text fail. Failure returns 0, so translated is the way to tell it from a real zero.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char buf[64] = {};
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ') {
        ++p;
    }
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    while (end && *end == ' ') {
        ++end;
    }
    // The value is parsed in 64 bits so that the range can be checked before narrowing. "-1" is
    // accepted as signed and returned as 0xFFFFFFFF, but rejected as unsigned; "3000000000" is the
    // other way round.
    bool ok = end && end != p && *end == 0 &&
              (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
    if (translated) {
        *translated = ok ? TRUE : FALSE;
    }
    return ok ? UINT(v) : 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND w = GetDlgItem(dialog, id);
    return w ? SendMessageA(w, msg, wParam, lParam) : 0;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND w = GetDlgItem(dialog, id);
    if (!w) {
        return FALSE;
    }
    SendMessageA(w, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    HWND w = GetDlgItem(dialog, id);
    return w ? UINT(SendMessageA(w, BM_GETCHECK, 0, 0)) : 0;
}

// Checks one button and clears the others in the inclusive id range. Ids without a control are
// skipped, and a checkId outside the range clears the whole group.
BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) {
        if (HWND w = GetDlgItem(dialog, id)) {
            SendMessageA(w, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all;
    Controls(dialog, all);
    if (all.empty()) {
        return nullptr;
    }
    const int n = int(all.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (all[size_t(i)] == control) {
            at = i;
        }
    }
    // Tries each control once, ending with the starting one. If none is a usable tab stop, the
    // given control is returned, which is null when the search began with null.
    for (int k = 1; k <= n; ++k) {
        int i;
        if (at < 0) {
            i = previous ? n - k : k - 1;
        } else {
            // n is added because the remainder of a negative number is negative in C++: going back
            // from index 0 of 5 gives (-1 % 5 + 5) % 5 = 4.
            i = ((at + (previous ? -k : k)) % n + n) % n;
        }
        HWND w = all[size_t(i)];
        if ((GetWindowLongA(w, GWL_STYLE) & WS_TABSTOP) && Usable(w)) {
            return w;
        }
    }
    return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all;
    Controls(dialog, all);
    int at = -1;
    for (int i = 0; i < int(all.size()); ++i) {
        if (all[size_t(i)] == control) {
            at = i;
        }
    }
    if (at < 0) {
        // Without a known starting point there is no group to move in, so the control comes back
        // unchanged, or the first control of the dialog if none was given.
        return control ? control : (all.empty() ? nullptr : all[0]);
    }
    // A group runs from a control with WS_GROUP up to the one before the next WS_GROUP. Controls
    // ahead of the first such style form a group starting at index 0.
    int first = at;
    while (first > 0 && !(GetWindowLongA(all[size_t(first)], GWL_STYLE) & WS_GROUP)) {
        --first;
    }
    int last = at;
    while (last + 1 < int(all.size()) && !(GetWindowLongA(all[size_t(last + 1)], GWL_STYLE) & WS_GROUP)) {
        ++last;
    }
    const int n = last - first + 1;
    for (int k = 1; k < n; ++k) {
        // Wraps inside the group. With a group at indexes 2 to 4 and at = 4, one step forward
        // gives 2 + (2 + 1) % 3 = 2. Tab stops do not matter here, only whether the control is
        // usable.
        int i = first + (((at - first) + (previous ? -k : k)) % n + n) % n;
        if (Usable(all[size_t(i)])) {
            return all[size_t(i)];
        }
    }
    return control;
}

// Converts dialog units to pixels with the base units stored for this dialog, so the result
// matches the placement of its controls. With base units 6 and 13, the point (7, 14) becomes (11,
// 23). Fails for a window without dialog state.
BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    auto info = InfoOf(dialog, false);
    if (!info || !rect) {
        return FALSE;
    }
    rect->left = MulDiv(rect->left, info->baseX, 4);
    rect->right = MulDiv(rect->right, info->baseX, 4);
    rect->top = MulDiv(rect->top, info->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, info->baseY, 8);
    return TRUE;
}

// These units belong to the default font, not to a particular dialog; a dialog with its own font
// needs MapDialogRect.
LONG WINAPI GetDialogBaseUnits() {
    int x = platform::controls::detail::AverageCharWidth(nullptr);
    int y = platform::controls::detail::FontHeight(nullptr);
    return MAKELONG(x, y);
}

namespace platform::controls::detail {
void RegisterDialogClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogClassProc;
    // The extra window bytes hold the DWLP_ values, among them the dialog procedure and the
    // message result that DefDlgProcA uses.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    // The atom has to agree with the class ordinal that ParseTemplate recognises as the standard
    // dialog class.
    platform::user::RegisterSystemClass(wc, 0x8002);
}
} // namespace platform::controls::detail
