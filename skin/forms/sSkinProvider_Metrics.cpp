// Frame metrics and the window region. The system keeps the form's frame and caption (no
// WM_NCCALCSIZE of ours), so every measure here starts from the system's layout and the provider only
// paints over it. Border windows are not built yet: every B is null and the extended terms are 0.
#include <algorithm>

#include "platform/vcl/Menus.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"

namespace skin {

namespace {

// Read on first use; a cached 0 is read again.
int32_t CachedCaptionHeight = 0;
int32_t CachedSmallCaptionHeight = 0;

// The cached height is held by reference, so the value fetched on first use lands in the right
// static. It then stays fixed until ResetCaptionMetrics zeroes it. CaptionBandHeight does not go
// through this cache: it asks the system on each call.
int32_t CaptionHeight(bool Small) {
    int32_t& cached = Small ? CachedSmallCaptionHeight : CachedCaptionHeight;
    if (cached == 0)
        cached = GetSystemMetrics(Small ? SM_CYSMCAPTION : SM_CYCAPTION);
    return cached;
}

bool IsToolBorder(vcl::TFormBorderStyle Style) {
    return Style == vcl::bsToolWindow || Style == vcl::bsSizeToolWin;
}

// A null window yields style 0, so every style test on it fails and callers need no check of their
// own.
LONG StyleOf(HWND W) {
    return W ? GetWindowLongA(W, GWL_STYLE) : 0;
}

// Screen coordinates. The rectangle starts zeroed, so a null window measures 0 by 0 at the origin.
vcl::TRect WindowRectOf(HWND W) {
    RECT r{};
    if (W)
        GetWindowRect(W, &r);
    return {r.left, r.top, r.right, r.bottom};
}

vcl::TRect ClientRectOf(HWND W) {
    RECT r{};
    if (W)
        GetClientRect(W, &r);
    return {r.left, r.top, r.right, r.bottom};
}

vcl::TMainMenu* MainMenuOf(const vcl::TCustomForm* Form) {
    return Form ? dynamic_cast<vcl::TMainMenu*>(Form->MenuComponent()) : nullptr;
}

bool IsMDIChild(const vcl::TCustomForm* Form) {
    return Form && Form->FormStyle() == vcl::fsMDIChild;
}

} // namespace

// ---- Free metrics ----

int32_t FrameWidthOf(HWND W, TacBorderForm* B, bool UseExt) {
    (void)B;
    (void)UseExt; // the extended border width needs a border window
    // WS_THICKFRAME has to be tested first: a sizeable window with a caption carries WS_BORDER
    // too, as WS_CAPTION includes that bit, and would otherwise get the thinner dialog frame.
    LONG style = StyleOf(W);
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXDLGFRAME);
    return 0;
}

// With a border window no frame is left inside the form's own window, hence 0. With a null B this
// equals FrameWidthOf.
int32_t InnerFrameWidthOf(HWND W, TacBorderForm* B, bool UseExt) {
    return B ? 0 : FrameWidthOf(W, nullptr, UseExt);
}

int32_t CaptionMetric(vcl::TCustomForm* Form) {
    // The small caption applies to a tool window that is not minimized. The system is asked about
    // the minimized state once a handle exists; before that the WindowState property decides. A
    // null form gets the normal height.
    bool small =
        Form && IsToolBorder(Form->BorderStyle()) &&
        !(Form->HandleAllocated() ? ::IsIconic(Form->Handle()) : Form->WindowState() == vcl::wsMinimized);
    return CaptionHeight(small);
}

// CaptionBandHeight reads 0 as "no extended band" and falls back to the system caption.
int32_t ExtCaptionBandHeight(TacBorderForm* B) {
    (void)B;
    return 0;
}

int32_t ExtFrameWidth(TacBorderForm* B) {
    (void)B;
    return 0;
}

int32_t ExtCaptionDelta(TacBorderForm* B) {
    (void)B;
    return 0;
}

int32_t ExtFrameDelta(TacBorderForm* B) {
    (void)B;
    return 0;
}

int32_t WindowWidthOf(HWND W) {
    return WindowRectOf(W).Width();
}

int32_t WindowHeightOf(HWND W) {
    return WindowRectOf(W).Height();
}

int32_t ClientWidthOf(HWND W) {
    return ClientRectOf(W).Width();
}

int32_t ClientHeightOf(HWND W) {
    return ClientRectOf(W).Height();
}

// Call this when the system metrics change, or CaptionMetric goes on returning the old heights.
void ResetCaptionMetrics() {
    CachedCaptionHeight = 0;
    CachedSmallCaptionHeight = 0;
}

// ---- Provider metrics ----

namespace {

// Null until the form has a handle, so a measure taken early never asks for Handle(). The helpers
// above turn that null into zero styles and empty rectangles.
HWND FormWnd(vcl::TCustomForm* Form) {
    return Form && Form->HandleAllocated() ? Form->Handle() : nullptr;
}

} // namespace

int32_t TsSkinProvider::FrameWidthOf(bool UseExt) const {
    return skin::FrameWidthOf(FormWnd(ServedForm), BorderWindow, UseExt);
}

int32_t TsSkinProvider::InnerFrameWidthOf(bool UseExt) const {
    return skin::InnerFrameWidthOf(FormWnd(ServedForm), BorderWindow, UseExt);
}

// All margins are 0 unless both a border window and a manager exist, so callers add them without
// testing.
vcl::TRect TsSkinProvider::GetShadowMargins() const {
    TsSkinManager* manager = skinData_->SkinManager();
    if (BorderWindow && manager)
        return manager->ShadowSize();
    return {};
}

bool TsSkinProvider::IsFramed() const {
    if (!ServedForm)
        return false;
    // A form with bsNone still counts as framed when its window is a child or it is an MDI child.
    return ServedForm->BorderStyle() != vcl::bsNone || (StyleOf(FormWnd(ServedForm)) & WS_CHILD) ||
           IsMDIChild(ServedForm);
}

bool TsSkinProvider::IsZoomed() const {
    HWND wnd = FormWnd(ServedForm);
    // The global qualifier matters here: an unqualified call would find this member instead of the
    // system function.
    if (wnd)
        return ::IsZoomed(wnd);
    return ServedForm && ServedForm->WindowState() == vcl::wsMaximized;
}

bool TsSkinProvider::IsIconic() const {
    HWND wnd = FormWnd(ServedForm);
    if (wnd)
        return ::IsIconic(wnd);
    return ServedForm && ServedForm->WindowState() == vcl::wsMinimized;
}

int32_t TsSkinProvider::CaptionBandHeight(bool UseExt) const {
    if (!ServedForm)
        return 0;
    const bool iconic = IsIconic();
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the masked value is compared
    // with the whole. A plain non-zero test would take a merely bordered window for one with a
    // caption. A minimized form has a caption band whatever its style.
    if (!iconic && !(IsFramed() && (StyleOf(FormWnd(ServedForm)) & WS_CAPTION) == WS_CAPTION))
        return 0;
    const int32_t r = UseExt ? ExtCaptionBandHeight(BorderWindow) : 0;
    const int32_t s =
        GetSystemMetrics(IsToolBorder(ServedForm->BorderStyle()) && !iconic ? SM_CYSMCAPTION : SM_CYCAPTION);
    // The system caption plus 4 is a lower limit here: with s = 23, r = 0 gives 27 and r = 30
    // gives 30.
    if (MaxCaptionFromSystem)
        return std::max(r, s + 4);
    return r != 0 ? r : s;
}

int32_t TsSkinProvider::BorderSize(bool UseExt) const {
    return FrameWidthOf(UseExt) + (ServedForm ? ServedForm->BorderWidth() : 0);
}

int32_t TsSkinProvider::InnerBorderSize(bool UseExt) const {
    return InnerFrameWidthOf(UseExt) + (ServedForm ? ServedForm->BorderWidth() : 0);
}

int32_t TsSkinProvider::FrameImageWidth() const {
    if (!ServedForm)
        return 0;
    const vcl::TRect shadow = GetShadowMargins();
    // Exists() is asked first, so that Application is not dereferenced when there is none.
    const bool mainForm = vcl::Application.Exists() && vcl::Application->MainForm() == ServedForm;
    // A minimized form other than the main one is measured by its actual window, not by the form's
    // Width.
    if (IsIconic() && !mainForm)
        return WindowWidthOf(FormWnd(ServedForm)) + shadow.left + shadow.right;
    return ServedForm->Width() + shadow.left + shadow.right +
           (BorderWindow ? 2 * ExtFrameDelta(BorderWindow) : 0);
}

bool TsSkinProvider::HasMenuLine() const {
    vcl::TMainMenu* menu = MainMenuOf(ServedForm);
    // A non-null menu implies a non-null ServedForm, because MainMenuOf returns null without a
    // form. Hidden items count here; MenuHasVisibleItems is the test that looks at visibility.
    return menu && !menu->AutoMerge() && menu->Items()->Count() > 0 && !IsMDIChild(ServedForm) &&
           ServedForm->BorderStyle() != vcl::bsDialog;
}

int32_t TsSkinProvider::MenuRowHeight() const {
    return HasMenuLine() ? GetSystemMetrics(SM_CYMENU) - 1 : 0;
}

bool TsSkinProvider::MenuHasVisibleItems() const {
    vcl::TMainMenu* menu = MainMenuOf(ServedForm);
    if (!menu || menu->AutoMerge() || IsMDIChild(ServedForm) || ServedForm->BorderStyle() == vcl::bsDialog)
        return false;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        if (menu->Items()->Items(i)->Visible())
            return true;
    return false; // the platform has no MDI children whose menus would count too
}

int32_t TsSkinProvider::MenuRowCount() {
    // -1 means not counted yet. Any other value, 0 included, is returned as it stands, so MenuRows
    // must go back to -1 whenever the menu, the window state or the wrapping may have changed.
    if (MenuRows != -1)
        return MenuRows;
    HWND wnd = FormWnd(ServedForm);
    if (!MainMenuOf(ServedForm) || !wnd || IsIconic() || !GetMenu(wnd)) {
        MenuRows = 0;
        return MenuRows;
    }
    RECT item{};
    if (!GetMenuItemRect(wnd, GetMenu(wnd), 0, &item)) {
        MenuRows = 1;
        return MenuRows;
    }
    // Where the menu bar ends: right above the client area and its BorderWidth band. (Counting from the
    // window's bottom with the inner border size and twice BorderWidth takes BorderWidth off once too
    // often and loses rows.)
    POINT clientOrigin{0, 0};
    ClientToScreen(wnd, &clientOrigin);
    const int32_t t = clientOrigin.y - ServedForm->BorderWidth();
    // Item 0 lies in the first row, so the room below it, divided by the row step, gives the
    // further rows. With SM_CYMENU = 20 the step is 19: item.bottom = 50 and t = 89 give 39 / 19 +
    // 1 = 3.
    MenuRows = item.bottom < t ? (t - item.bottom) / (GetSystemMetrics(SM_CYMENU) - 1) + 1 : 1;
    return MenuRows;
}

int32_t TsSkinProvider::TitleBandHeight() const {
    if (!ServedForm)
        return 0;
    if (BorderWindow)
        return InnerFrameWidthOf(false) + CaptionBandHeight(true);
    HWND wnd = FormWnd(ServedForm);
    // Everything outside the client area: top and bottom frame, caption and menu bar. Taking one
    // border off leaves the upper part: a window 300 high with a client of 250 and a border of 4
    // gives 46.
    const int32_t open = WindowHeightOf(wnd) - ClientHeightOf(wnd);
    int32_t result;
    if (CaptionBandHeight(true) != 0)
        result = open - InnerBorderSize(true);
    else
        result = open - ((StyleOf(wnd) & WS_BORDER) ? InnerBorderSize(true) : 0);
    // Without a window, open is 0 and BorderWidth could push the result below zero.
    result = std::max(result, 0);
    if (IsIconic())
        result += InnerFrameWidthOf(false);
    return result;
}

// The client origin in the window image is the system's own: the frame widths, caption, menu rows and
// BorderWidth it placed the client by, whatever the skin says.
int32_t TsSkinProvider::ClientOffsetX() const {
    HWND wnd = FormWnd(ServedForm);
    if (!wnd)
        return 0;
    // Client point (0, 0) in screen coordinates less the window's left edge: a window at 100 whose
    // client starts at 108 gives 8, plus the shadow.
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    return origin.x - WindowRectOf(wnd).left + GetShadowMargins().left;
}

int32_t TsSkinProvider::ClientOffsetY() const {
    HWND wnd = FormWnd(ServedForm);
    if (!wnd)
        return 0;
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    return origin.y - WindowRectOf(wnd).top + GetShadowMargins().top;
}

int32_t TsSkinProvider::ExtTitleTopAdjust() const {
    TsSkinManager* manager = skinData_->SkinManager();
    int32_t c = 0;
    if (manager) {
        const TsSkinData& g = manager->Tables().SkinData;
        if (g.BorderMode == 1) {
            if (g.TitleHeight != g.MaxHeight)
                c = std::max(0, g.TitleHeight - g.MaxHeight);
            c += g.BITop;
        }
    }
    const int32_t band = CaptionBandHeight(true), metric = CaptionMetric(ServedForm);
    // A band more than 4 above the plain caption metric takes the excess off again: metric 23 and
    // band 30 give c - 3, which may be negative.
    return band > metric + 4 ? c - (band - metric - 4) : c;
}

vcl::TPoint TsSkinProvider::WindowOrigin() const {
    const vcl::TRect r = WindowRectOf(FormWnd(ServedForm));
    return {r.left, r.top};
}

// Without a window the origin is (0, 0) and the point comes back unchanged.
vcl::TPoint TsSkinProvider::ToWindowCoords(int32_t X, int32_t Y) const {
    const vcl::TPoint origin = WindowOrigin();
    return {X - origin.x, Y - origin.y};
}

bool TsSkinProvider::GripVisible() const {
    return GripMode == gmRightBottom && !IsZoomed() && (StyleOf(FormWnd(ServedForm)) & WS_THICKFRAME);
}

vcl::TPoint TsSkinProvider::GripPosition(int32_t Mask) const {
    TsSkinManager* manager = skinData_->SkinManager();
    const vcl::TBitmap* cache = skinData_->LookCache.get();
    if (!manager || !manager->IsValidMaskIndex(Mask) || !cache)
        return {};
    const TsMaskData& m = manager->Tables().Masks[size_t(Mask)];
    const vcl::TRect shadow = GetShadowMargins();
    // Measured back from the lower right corner of the cached image, inside shadow and border: a
    // cache 400 wide with a grip of 16, a border of 4 and no shadow gives x = 379.
    return {cache->Width() - MaskFrameWidth(m) - BorderSize(true) - shadow.right - 1,
            cache->Height() - MaskFrameHeight(m) - BorderSize(true) - shadow.bottom - 1};
}

vcl::TColor TsSkinProvider::SkinnedFormColor() const {
    if (Skinned() && !skinData_->CustomColor()) {
        // The hot colour needs both the active look and a section with more than one state;
        // otherwise the normal colour is used.
        if (const TsGeneralData* section = skinData_->Section())
            return vcl::TColor(ActiveLook && section->States > 1 ? section->HotColor : section->Color);
    }
    return ServedForm ? vcl::TColor(vcl::ColorToRGB(ServedForm->Color())) : vcl::clBtnFace;
}

// ---- Caption icon ----

bool TsSkinProvider::ShowsCaptionIcon() const {
    if (!ServedForm || !showAppIcon_)
        return false;
    const auto style = ServedForm->BorderStyle();
    return (style == vcl::bsSingle || style == vcl::bsSizeable) &&
           ServedForm->BorderIcons().Contains(vcl::biSystemMenu);
}

namespace {

// Bands up to 8 give 1, 9 to 16 give 8, and taller ones 16. The result is never 0.
int32_t AutomaticIconSize(int32_t Band) {
    if (Band <= 8)
        return 1;
    return Band <= 16 ? 8 : 16;
}

} // namespace

int32_t TsSkinProvider::IconWidth() const {
    if (!ShowsCaptionIcon())
        return 0;
    return titleIcon_->Width != 0 ? titleIcon_->Width : AutomaticIconSize(CaptionBandHeight(true));
}

int32_t TsSkinProvider::IconHeight() const {
    if (!ShowsCaptionIcon())
        return 0;
    return titleIcon_->Height != 0 ? titleIcon_->Height : AutomaticIconSize(CaptionBandHeight(true));
}

vcl::TRect TsSkinProvider::IconRect() const {
    TsSkinManager* manager = skinData_->SkinManager();
    const int32_t biLeft = manager ? manager->Tables().SkinData.BILeft : 0;
    const vcl::TRect shadow = GetShadowMargins();
    vcl::TRect r;
    r.left = FrameWidthOf(true) + biLeft + shadow.left;
    r.right = r.left + IconWidth();
    r.top = FrameWidthOf(false) / 2 + shadow.top - 1;
    // The height left over once the icon is placed at r.top; half of it moves the icon down to the
    // centre. With a frame of 4, a caption of 23, an icon of 16 and no shadow, top starts at 1, d
    // is 10, and the icon spans 6 to 22.
    const int32_t d = InnerFrameWidthOf(false) + CaptionBandHeight(true) + shadow.top - r.top - IconHeight();
    r.top += d / 2;
    r.bottom = r.top + IconHeight();
    return r; // a border window would move it by CENTEROFFSET
}

// ---- Maximized size ----

void TsSkinProvider::UpdateMaxCaptionFromSystem() {
    MaxCaptionFromSystem = 0; // only a border window takes its caption from the system
}

void TsSkinProvider::AnswerMinMaxInfo(vcl::TMessage& Message) {
    HWND wnd = FormWnd(ServedForm);
    auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
    if (info && wnd && drawNonClientArea_ && ServedForm->BorderStyle() != vcl::bsNone &&
        !IsMDIChild(ServedForm) && !ServedForm->Parent()) {
        MONITORINFO monitor{};
        // GetMonitorInfo fails unless cbSize is filled in beforehand.
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoA(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& a = monitor.rcWork;
        const int32_t f = skin::FrameWidthOf(wnd, nullptr, false);
        const int32_t t = 0; // the extended title adjusts this with a border window
        // The maximized window overhangs the work area by its frame on each side, which puts the
        // frame out of view. A work area of 1920 by 1040 at (0, 0) with a frame of 4 gives
        // position (-4, -4) and size 1928 by 1048.
        info->ptMaxPosition = {a.left - f, a.top - f - t};
        info->ptMaxSize = {a.right - a.left + 2 * f, a.bottom - a.top + 2 * f + t};
        Message.Result = 0;
    }
    CallDefault(Message);
}

// ---- Window region ----

void TsSkinProvider::UpdateRgnRects() {
    // Cleared before the early return, so that no cuts of an earlier skin survive when the manager
    // is gone.
    CutRects.clear();
    TsSkinManager* manager = skinData_->SkinManager();
    if (!manager || !ServedForm)
        return;
    const int32_t width = FrameImageWidth();
    if (manager->IsValidMaskIndex(skinData_->BorderMaskIndex)) {
        const TsMaskData& mask = manager->Tables().Masks[size_t(skinData_->BorderMaskIndex)];
        CollectKeyColorRects(CutRects, width, mask, false, 0);
        CollectKeyColorRects(CutRects, width, mask, true, ServedForm->Height() - mask.WB);
    }
    const vcl::AnsiString title = TitleSectionName();
    const int32_t titleIndex = manager->FindSectionIndex(title);
    if (manager->IsValidSectionIndex(titleIndex)) {
        const int32_t titleMask = manager->FindMaskIndex(titleIndex, title, "BORDERSMASK");
        if (manager->IsValidMaskIndex(titleMask))
            CollectKeyColorRects(CutRects, width, manager->Tables().Masks[size_t(titleMask)], false, 0);
    }
}

// Only reads CutRects, so UpdateRgnRects has to run first after a change of skin or size. The
// caller owns the returned region.
HRGN TsSkinProvider::BuildFormRegion(int32_t DX, int32_t DY) const {
    const int32_t height = ServedForm ? ServedForm->Height() : 0;
    HRGN region = CreateRectRgn(DX, DY, DX + FrameImageWidth(), DY + height);
    for (const vcl::TRect& r : CutRects) {
        HRGN cut = CreateRectRgn(r.left + DX, r.top + DY, r.right + DX, r.bottom + DY);
        CombineRgn(region, region, cut, RGN_DIFF);
        // CombineRgn copies the result into region and takes no ownership of cut, so each one must
        // be deleted here or GDI handles leak.
        DeleteObject(cut);
    }
    return region;
}

namespace {

constexpr UINT RegionQueryMessage = 0xBC4D;
constexpr WPARAM RegionQueryKey = 0x41A2;

} // namespace

void TsSkinProvider::UpdateFormRegion(bool Redraw) {
    HWND wnd = FormWnd(ServedForm);
    if (!wnd || !drawNonClientArea_ || InMenuLoop)
        return;
    if (!IsFramed() && !IsIconic() && !(StyleOf(wnd) & WS_THICKFRAME))
        return;
    // A window that keeps its own region says so before the frame was ever painted.
    if (!FramePainted &&
        LRESULT(SendMessageA(wnd, RegionQueryMessage, RegionQueryKey, 0)) == LRESULT(RegionQueryKey))
        return;
    if (ServedForm->Parent() && ServedForm->DragKind() == vcl::dkDock) {
        // A null region removes any shape set earlier, leaving a docked form a plain rectangle.
        SetWindowRgn(wnd, nullptr, FALSE);
        return;
    }
    // SetWindowRgn sends position messages to the window before it returns; the flag is raised
    // around it so that code run by them can tell where they come from.
    RegionBusy = 1;
    HRGN region;
    const vcl::TSizeConstraints* limits = ServedForm->Constraints();
    if (!IsZoomed() || limits->MaxWidth() != 0 || limits->MaxHeight() != 0 || IsMDIChild(ServedForm)) {
        region = BuildFormRegion(0, 0);
    } else {
        // A maximized form without size limits gets a plain rectangle without its frame, matching
        // the overhang set in AnswerMinMaxInfo: width 1928 and frame 4 keep 4 to 1924.
        const int32_t fx = FrameWidthOf(false), fy = InnerFrameWidthOf(false);
        region = CreateRectRgn(fx, fy, ServedForm->Width() - fx, ServedForm->Height() - fy);
    }
    FrameRgnDirty = 0;
    // On success the system owns the region, so it must not be used or deleted afterwards.
    SetWindowRgn(wnd, region, Redraw ? TRUE : FALSE);
    RegionBusy = 0;
}

} // namespace skin
