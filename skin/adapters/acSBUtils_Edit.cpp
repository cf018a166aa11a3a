/*
 * Skins the native window behind edits, combo boxes, list views, grids, tree views and MDI clients
 * by handling its messages. Messages enter at the most derived HandleMessage and move down through
 * TacEditWnd and TacBaseWnd to TacScrollWnd, with shortcuts where a class must skip a layer.
 * Painting goes through the look cache in SkinData: LookStale marks it outdated, PaintBorderCache
 * rebuilds it, and frames and buttons are copied from it. RememberControlParams has to read the
 * control's colours before ApplySkinParams overwrites them, so that RestoreControlParams can put
 * them back. The adapter kinds become creatable through acSBUtils_EditStartup.
 */
#include "skin/adapters/acSBUtils_Edit.h"

#include <algorithm>
#include <strings.h>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win32/controls/commctrl_messages.h"
#include "skin/adapters/acAdapterRegistry.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/render/acBackground.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

constexpr UINT CM_COLORCHANGED_ = 0xB00E;
constexpr UINT CM_ENABLEDCHANGED_ = 0xB00C;
constexpr UINT CM_MOUSEENTER_ = 0xB013;
constexpr UINT CM_MOUSELEAVE_ = 0xB014;
constexpr UINT CN_KEYDOWN_ = 0xBD00;
constexpr UINT CN_KEYUP_ = 0xBD01;
constexpr UINT CN_COMMAND_ = 0xBD11;
constexpr UINT WM_UNDOCUMENTED_2100 = 0x2100;
constexpr UINT RDW_EDIT_ENDUPDATE = 0x585;
constexpr UINT PRF_CLIENT_OWNED = 0x24;

// A zero SM_ALPHACMD matches nothing here. Without that test, WM_NULL, whose value is also 0,
// would be taken for a skin command.
bool IsSkinCommand(const vcl::TMessage& Message) {
    return SM_ALPHACMD != 0 && Message.Msg == SM_ALPHACMD;
}

uint16_t CommandOf(const vcl::TMessage& Message) {
    return SkinCommandCode(Message.WParam);
}

bool Visible(HWND Wnd) {
    return Wnd && IsWindowVisible(Wnd);
}

// The DC's clip box is empty: nothing of the window would show.
bool ClipEmpty(HDC DC) {
    RECT box;
    return GetClipBox(DC, &box) == NULLREGION;
}

// Props[1] holds the hot look and Props[0] the normal one. Callers that pass Hot from the control
// state first check that the section has more than one state, so a one-state section keeps its
// normal font colour.
vcl::TColor FontColorOf(const TsGeneralData& Section, bool Hot) {
    return vcl::TColor(Hot ? Section.Props[1].FontColor : Section.Props[0].FontColor);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TacBaseWnd

bool TacBaseWnd::WindowVisible() const {
    return Visible(CtrlHandle);
}

// Base handling for skinned windows. Without usable skin data, or once Destroyed is set, the
// message goes straight to TacScrollWnd, so nothing below needs to test SkinData again.
void TacBaseWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacScrollWnd::HandleMessage(Message);
        return;
    }
    if (IsSkinCommand(Message)) {
        switch (CommandOf(Message)) {
        case SCMD_REFRESH:
            // A refresh is meant for one skin manager, named in LParam. If it belongs to another
            // manager the command still reaches TacScrollWnd through the common path, but the
            // frame is not repainted.
            if (reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinData->SkinManager()) {
                TacScrollWnd::HandleMessage(Message);
                if (WindowVisible())
                    SendMessageA(CtrlHandle, WM_NCPAINT, 0, 0);
                return;
            }
            break;
        case SCMD_PREPARECACHE:
            PaintBorderCache(SkinData, CtrlHandle, false);
            break;
        }
        TacScrollWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_SIZE:
    case WM_EXITSIZEMOVE:
        // A new size makes the cached picture wrong, so it is marked before the message is passed
        // on; painting triggered inside the call then sees the stale mark.
        SkinData->LookStale = true;
        break;
    case WM_SETCURSOR:
        PassOn(Message);
        return;
    case WM_UNDOCUMENTED_2100:
        return;
    }
    TacScrollWnd::HandleMessage(Message);
    // The handler that just ran may have ended this adapter, for instance when the message led to
    // the window being destroyed. The follow-up work must not start after that.
    if (Destroyed)
        return;
    switch (Message.Msg) {
    case WM_SIZE:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Scrolling is tested so that a scroll already under way does not trigger a second refresh
        // of the bars from inside itself.
        if (!Scrolling)
            RefreshScrollBars(true);
        break;
    case WM_ENABLE:
    case CM_ENABLEDCHANGED_:
        if (WindowVisible())
            SendMessageA(CtrlHandle, WM_NCPAINT, 0, 0);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TacEditWnd

TacEditWnd::TacEditWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                       TsCommonData* SkinData)
    : TacBaseWnd(Handle, Section.empty() ? vcl::AnsiString("EDIT") : Section, Manager, SkinData) {}

// Returns null when there is no skin data, no manager, or the section index does not fit the
// current tables. Callers treat null as "use the system colours". The pointer refers into the
// manager's tables, so fetch it again for each use rather than storing it.
const TsGeneralData* TacEditWnd::SectionData() const {
    if (!SkinData || !SkinManager || !SkinManager->IsValidSectionIndex(SkinData->SectionIndex))
        return nullptr;
    return &SkinManager->Tables().Sections[size_t(SkinData->SectionIndex)];
}

// Some controls publish a separate colour for the focused state. It is looked up by property name,
// because the adapter works on the general control type and cannot assume that the property
// exists.
bool TacEditWnd::HasFocusColor() const {
    return SkinData && SkinData->HostControl() && vcl::IsPublishedProp(SkinData->HostControl(), "FocusColor");
}

// Stores the control's own colours for RestoreControlParams. Calling it after the skin colours are
// applied would save those instead, and the original ones would be lost. A window without a host
// control has nothing to save here.
void TacEditWnd::RememberControlParams() {
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    if (!control)
        return;
    OldColor = control->Color();
    OldFontColor = control->Font()->Color();
    if (HasFocusColor())
        SavedFocusColor = vcl::TColor(vcl::GetOrdProp(control, "FocusColor"));
}

// Restoring starts with SWP_FRAMECHANGED, which makes Windows recalculate the non-client area, so
// the native border and scroll bars get their room back. Size, position and z-order stay as they
// are.
void TacEditWnd::RestoreControlParams() {
    if (Visible(CtrlHandle))
        SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    // A control in csDestroying is being torn down, so its properties are left alone.
    if (!control || control->ComponentState().Contains(vcl::csDestroying))
        return;
    control->SetColor(OldColor);
    control->Font()->SetColor(OldFontColor);
    if (HasFocusColor())
        vcl::SetOrdProp(control, "FocusColor", SavedFocusColor);
}

// Pushes the skin's colours into the host control, which must exist. Returns false if the adapter
// was destroyed on the way, because the property setters run control code; the caller must then
// stop at once. CustomColor and CustomFont each leave the matching colour with the control.
bool TacEditWnd::ApplyControlColors() {
    vcl::TControl* control = SkinData->HostControl();
    const TsGeneralData* section = SectionData();
    // Hot colours are used when the control is hot and the section has at least two states. With
    // States equal to 1, a focused edit therefore gets index 0 just like an idle one.
    bool hot = SkinData->IsHotState() && section && section->States > 1;
    if (!SkinData->CustomColor()) {
        vcl::TColor colour = SkinData->GetColor(hot ? 1 : 0, CtrlHandle);
        if (HasFocusColor()) {
            if (control->Color() != colour)
                control->SetColor(colour);
            // FocusColor gets the same value as Color, so a control that switches to FocusColor
            // when it gains focus keeps the skin colour.
            vcl::SetOrdProp(control, "FocusColor", colour);
        } else if (control->Color() != colour) {
            control->SetColor(colour);
        }
    }
    if (!SkinData->CustomFont() && section) {
        vcl::TColor font = FontColorOf(*section, hot);
        if (control->Font()->Color() != font)
            control->Font()->SetColor(font);
    }
    return !Destroyed;
}

// Brings the colours in line with the skin and marks the cache stale. StyleChangeGuard stops
// re-entry, and the paint, erase and frame handlers also test it: while it is set they pass their
// messages to the base class instead of drawing from half-updated state.
void TacEditWnd::ApplySkinParams() {
    if (StyleChangeGuard || !SkinData)
        return;
    SkinData->SetUpdating(true);
    StyleChangeGuard = true;
    // Set before the work starts. HandlePaint, HandleEraseBkgnd and PrintWindow call this method
    // while the flag is false, so the first of them to run does the set-up and later ones skip it.
    ParamsApplied = true;
    if (SkinData->HostControl()) {
        // Once the adapter has been destroyed by a colour change, no more of its state is touched.
        if (!ApplyControlColors())
            return;
    } else {
        const TsGeneralData* section = SectionData();
        // Without a host control there is no Color property to set, so the colours are kept in the
        // adapter. A window in DialogMode, or one whose section is not found, uses the system
        // window colour.
        BgColor = !DialogMode && section ? vcl::TColor(section->Color) : vcl::clWindow;
        FrameColor = vcl::clBlack;
    }
    SkinData->LookStale = true;
    StyleChangeGuard = false;
    SkinData->SetUpdating(false);
}

// Size of the client area as drawn in the cache: the full size less the edge on both sides and
// less the visible scroll bars. With a 200 by 100 cache, EdgeLeft 2 and a vertical bar 17 wide,
// the result is 200 - 4 - 17 = 179 by 96. EdgeLeft serves for the vertical direction as well.
vcl::TPoint TacEditWnd::ClientSizeInCache() const {
    vcl::TBitmap* cache = SkinData->LookCache.get();
    int32_t w = (cache ? cache->Width() : int32_t(WndSize.cx)) - 2 * EdgeLeft;
    int32_t h = (cache ? cache->Height() : int32_t(WndSize.cy)) - 2 * EdgeLeft;
    if (VertBar && VertBar->BarVisible)
        w -= ScrollBarMetric(*VertBar, 1, false);
    if (HorzBar && HorzBar->BarVisible)
        h -= ScrollBarMetric(*HorzBar, 1, false);
    // A window smaller than its edges and bars would give negative sizes. They become 0, so the
    // clip rectangle built from them is empty.
    return {std::max(0, w), std::max(0, h)};
}

// Draws the frame from the cache and then the scroll bars. With no cache or a zero edge the frame
// step is skipped, but the bars are still drawn. The cache must be up to date beforehand; this
// method does not check LookStale.
void TacEditWnd::PaintFrameTo(HDC DC) {
    vcl::TBitmap* cache = SkinData->LookCache.get();
    if (cache && EdgeLeft > 0)
        CopyFrameDC(DC, 0, 0, EdgeLeft, 0, 0, cache->Canvas()->Handle(), cache->Height(), cache->Width());
    PaintScrollFrame(DC, -1, nullptr);
}

// Has the control draw its client area into a foreign DC. The origin moves to (EdgeLeft,
// EdgeLeft), so what the control draws at (0, 0) lands inside the frame, and the clip keeps it off
// the border and the scroll bars. The three messages come back through HandleMessage with the DC
// in WParam.
void TacEditWnd::PrintClient(HDC DC) {
    vcl::TPoint size = ClientSizeInCache();
    int saved = SaveDC(DC);
    OffsetViewportOrgEx(DC, EdgeLeft, EdgeLeft, nullptr);
    IntersectClipRect(DC, 0, 0, size.x, size.y);
    SendMessageA(CtrlHandle, WM_ERASEBKGND, WPARAM(DC), 0);
    SendMessageA(CtrlHandle, WM_PAINT, WPARAM(DC), 0);
    SendMessageA(CtrlHandle, WM_PRINTCLIENT, WPARAM(DC), PRF_CLIENT_OWNED);
    // Undoes both the moved origin and the clip, so the caller's next drawing uses window
    // coordinates again.
    RestoreDC(DC, saved);
}

// Draws the whole window into the DC given with WM_PRINT. PassOn goes first, and a result of 2
// ends the work there. After that the cache is rebuilt, corners included, and the frame and client
// area are drawn from current state.
void TacEditWnd::PrintWindow(vcl::TMessage& Message) {
    PassOn(Message);
    if (Message.Result == 2)
        return;
    HDC dc = HDC(Message.WParam);
    RefreshGeometry();
    // The paint handlers drop their drawing while an update is in progress, and PrintClient
    // depends on those handlers. The update state is therefore cleared before printing.
    SkinData->SetUpdating(false);
    SkinData->LookStale = true;
    if (!ParamsApplied)
        ApplySkinParams();
    PaintBorderCache(SkinData, CtrlHandle, DialogMode);
    // The corners are filled in the cache, so this has to come before PaintFrameTo copies the
    // cache to the DC.
    if (!DialogMode)
        FillTransparentCorners(*SkinData, 0, *this);
    PaintFrameTo(dc);
    PrintClient(dc);
}

// Tells whether drawing into the supplied DC would be pointless because its clip box is empty. A
// zero WParam means no DC was supplied and blocks nothing. The DC registered as PrintTarget is
// exempt from the clip test.
bool TacEditWnd::PaintBlocked(vcl::TMessage& Message) const {
    HDC dc = HDC(Message.WParam);
    return dc && LPARAM(dc) != SkinData->PrintTarget && ClipEmpty(dc);
}

void TacEditWnd::HandlePaint(vcl::TMessage& Message) {
    if (!Visible(CtrlHandle) || StyleChangeGuard) {
        TacBaseWnd::HandleMessage(Message);
        return;
    }
    if (PaintBlocked(Message))
        return;
    // BeginPaint and EndPaint with no drawing between them validate the update region. Simply
    // returning would leave the region invalid, and Windows would keep sending WM_PAINT. An
    // animation blocks painting too, unless a print target is set.
    if (SkinData->IsUpdating() || (AnimationRunning && !SkinData->PrintTarget)) {
        PAINTSTRUCT ps;
        BeginPaint(CtrlHandle, &ps);
        EndPaint(CtrlHandle, &ps);
        return;
    }
    if (Message.WParam)
        PaintScrollFrame(HDC(Message.WParam), -1, nullptr);
    // Colours are applied as late as the first paint or erase, and before the message is passed
    // on, so the control already draws its text with the skin's colours.
    if (!ParamsApplied)
        ApplySkinParams();
    TacBaseWnd::HandleMessage(Message);
}

void TacEditWnd::HandleEraseBkgnd(vcl::TMessage& Message) {
    if (!Visible(CtrlHandle) || StyleChangeGuard) {
        TacBaseWnd::HandleMessage(Message);
        return;
    }
    if (PaintBlocked(Message))
        return;
    if (SkinData->IsUpdating()) {
        // Result 0 tells Windows that the background has not been erased, so the erase stays
        // pending until the update is over. The animation case below answers 1, which reports it
        // as done.
        Message.Result = 0;
        return;
    }
    if (!ParamsApplied)
        ApplySkinParams();
    if (AnimationRunning && LPARAM(Message.WParam) != SkinData->PrintTarget) {
        Message.Result = 1;
        return;
    }
    TacBaseWnd::HandleMessage(Message);
}

// Paints the border and scroll bars on the window DC. During an animation or an update it returns
// without drawing, and the stale mark stays set for a later call. An invisible window, or one
// whose colours are just being changed, is left to the base class.
void TacEditWnd::HandleNCPaint(vcl::TMessage& Message) {
    if (!Visible(CtrlHandle) || StyleChangeGuard) {
        TacBaseWnd::HandleMessage(Message);
        return;
    }
    if (AnimationRunning || SkinData->IsUpdating())
        return;
    HDC dc = GetWindowDC(CtrlHandle);
    if (LPARAM(dc) == SkinData->PrintTarget || !ClipEmpty(dc)) {
        // A stale look may mean that the hot or focus state has changed, so the colours are
        // applied again before the cache is rebuilt. If the cache is current, it is just copied.
        if (SkinData->LookStale) {
            ApplySkinParams();
            SkinData->LookStale = true;
            PaintBorderCache(SkinData, CtrlHandle, DialogMode);
        }
        PaintFrameTo(dc);
    }
    // The DC from GetWindowDC is released on the path that skips drawing as well; otherwise an
    // empty clip box would cost one DC per message.
    ReleaseDC(CtrlHandle, dc);
    Message.Result = 0;
}

// The message goes down first so that the control has really gained or lost the focus. After that
// HasFocus is set from the message number and a frame paint is sent, which rebuilds the cache
// because LookStale is set. Skins without a hot state look the same either way, so they skip this.
void TacEditWnd::HandleFocus(vcl::TMessage& Message) {
    TacBaseWnd::HandleMessage(Message);
    if (Destroyed || !HasHotState(*SkinData))
        return;
    auto* control = dynamic_cast<vcl::TWinControl*>(SkinData->HostControl());
    if (!control || !control->CanFocus() || !control->HandleAllocated())
        return;
    SkinData->LookStale = true;
    SkinData->HasFocus = Message.Msg == WM_SETFOCUS;
    SendMessageA(control->Handle(), WM_NCPAINT, 0, 0);
}

// Returns true when the command is dealt with and false when TacEditWnd::HandleMessage should hand
// it to TacBaseWnd. Branches that need the base handling as well call it themselves, so returning
// true after that call avoids a second pass.
bool TacEditWnd::HandleCommand(vcl::TMessage& Message) {
    switch (CommandOf(Message)) {
    case SCMD_REFRESH:
        if (reinterpret_cast<TsSkinManager*>(Message.LParam) != SkinData->SkinManager())
            return false;
        TacBaseWnd::HandleMessage(Message);
        // The base call comes first. The colours are read from the skin tables after it, which
        // leaves the control matching the refreshed skin.
        ApplySkinParams();
        return true;
    case SCMD_ENDUPDATE:
        if (!SkinData->HoldPaint)
            return false;
        SkinData->SetUpdating(false);
        SkinData->SetUpdating(SkinData->IsUpdating());
        if (!SkinData->HoldPaint)
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_EDIT_ENDUPDATE);
        TacBaseWnd::HandleMessage(Message);
        return true;
    case SCMD_ISSKINNED:
        Message.Result = 1;
        return true;
    case SCMD_PREPARECACHE:
        // Geometry first, since the cache is built for the current window size; then the border;
        // then the corners on top of it. Answering true also keeps the simpler cache step in
        // TacBaseWnd from running again.
        RefreshGeometry();
        PaintBorderCache(SkinData, CtrlHandle, DialogMode);
        FillTransparentCorners(*SkinData, 0, *this);
        return true;
    case SCMD_GETSECTIONINDEX:
        // The index is written through the pointer in LParam. A caller can preset its variable to
        // -1 and recognise a window that did not answer, as HandleCtlColorList does.
        if (Message.LParam)
            *reinterpret_cast<int32_t*>(Message.LParam) = SkinData->SectionIndex;
        return true;
    case SCMD_QUERYAPP:
        Message.Result = LRESULT(vcl::Application.Get());
        return true;
    }
    return false;
}

// Runs after the control has handled a message that may change its scroll range or position. Font,
// key and click messages refresh the bars unless a scroll is in progress, while list changes
// refresh them regardless.
void TacEditWnd::AfterMessage(const vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_SIZE:
        if (Visible(CtrlHandle))
            SendMessageA(CtrlHandle, WM_NCPAINT, 0, 0);
        break;
    case WM_SETFONT:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case CN_KEYDOWN_:
    case CN_KEYUP_:
        if (!Scrolling)
            RefreshScrollBars(true);
        break;
    case EM_REPLACESEL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_SETCURSEL:
    case LB_SETTOPINDEX:
        RefreshScrollBars(true);
        break;
    case WM_MOUSEMOVE:
        // With the mouse captured, as when selecting text by dragging, the control may scroll on
        // mouse moves. Without capture the moves are ignored, which avoids a bar refresh for
        // ordinary pointer movement.
        if (!SkinData->IsUpdating() && GetCapture())
            RefreshScrollBars(true);
        break;
    }
}

// Entry point for edit-like windows. Skin commands are sorted out first. Focus, paint, erase,
// frame and print messages then go to their own handlers and end there; the rest run through
// TacBaseWnd and get their follow-up in AfterMessage, provided the adapter still exists.
void TacEditWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacBaseWnd::HandleMessage(Message);
        return;
    }
    if (IsSkinCommand(Message)) {
        if (!HandleCommand(Message))
            TacBaseWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        HandleFocus(Message);
        return;
    case WM_PAINT:
        HandlePaint(Message);
        return;
    case WM_ERASEBKGND:
        HandleEraseBkgnd(Message);
        return;
    case WM_NCPAINT:
        HandleNCPaint(Message);
        return;
    case WM_PRINT:
        PrintWindow(Message);
        return;
    case CM_COLORCHANGED_:
        if (!SkinData->IsUpdating())
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        break;
    }
    TacBaseWnd::HandleMessage(Message);
    if (!Destroyed)
        AfterMessage(Message);
}

} // namespace skin

namespace skin {

namespace {

// The window DC of Wnd for the scope.
class TacWindowDC {
public:
    explicit TacWindowDC(HWND Wnd) : wnd_(Wnd), dc_(GetWindowDC(Wnd)) {}
    ~TacWindowDC() {
        if (dc_)
            ReleaseDC(wnd_, dc_);
    }
    // Copying is disabled because two objects holding one DC would release it twice.
    TacWindowDC(const TacWindowDC&) = delete;
    TacWindowDC& operator=(const TacWindowDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND wnd_;
    HDC dc_;
};

// The window rectangle moved to the origin, which is the coordinate system of a window DC. A
// window at (300, 200) to (420, 221) gives (0, 0, 120, 21). The rectangle starts out zeroed, so a
// failed call yields an empty box.
vcl::TRect WindowBox(HWND Wnd) {
    RECT r{};
    GetWindowRect(Wnd, &r);
    return vcl::TRect(0, 0, r.right - r.left, r.bottom - r.top);
}

// Makes an off-screen bitmap for drawing without flicker. Negative sizes are raised to 0, so
// callers may pass plain differences of coordinates.
std::unique_ptr<vcl::TBitmap> NewBitmap32(int32_t Width, int32_t Height) {
    auto bmp = std::make_unique<vcl::TBitmap>();
    bmp->SetPixelFormat(vcl::pf32bit);
    bmp->SetSize(std::max(0, Width), std::max(0, Height));
    return bmp;
}

// The glyph of Section ("GLYPHMASK"), centred in Rect of Bitmap; false when the skin has none.
bool DrawSectionGlyph(TsSkinManager* Manager, const char* Section, vcl::TBitmap* Bitmap,
                      const vcl::TRect& Rect, int32_t State) {
    int32_t index = Manager->FindSectionIndex(Section);
    if (index < 0)
        return false;
    int32_t mask = Manager->FindMaskIndex(index, Section, "GLYPHMASK");
    if (!Manager->IsValidMaskIndex(mask))
        return false;
    const TsMaskData& glyph = Manager->Tables().Masks[size_t(mask)];
    int32_t w = MaskFrameWidth(glyph), h = MaskFrameHeight(glyph);
    // Half of the spare room goes on each side. A glyph 7 wide in a rectangle 17 wide starts at
    // left + (17 - 7) / 2 = left + 5. A glyph larger than the rectangle gets a negative offset and
    // sticks out on both sides.
    vcl::TPoint at(Rect.left + (Rect.right - Rect.left - w) / 2, Rect.top + (Rect.bottom - Rect.top - h) / 2);
    TBgCacheInfo bg;
    bg.Bitmap = Bitmap;
    bg.X = at.x;
    bg.Y = at.y;
    bg.Ready = true;
    bg.FillColor = 0xFF00FF;
    // The state is limited to the images the glyph has. With ImageCount 2, the pressed state 2
    // uses image 1, so a skin with few images still gives a valid index.
    DrawSkinMask(Bitmap, at, std::min<int32_t>(State, glyph.ImageCount - 1), 1, glyph, bg);
    return true;
}

// Width of one frame of the section's glyph, or 0 if the section or its mask is not found. A
// missing section is turned into mask index -1, which goes through the same validity test as a
// missing mask.
int32_t GlyphWidth(TsSkinManager* Manager, const char* Section) {
    int32_t index = Manager->FindSectionIndex(Section);
    int32_t mask = index < 0 ? -1 : Manager->FindMaskIndex(index, Section, "GLYPHMASK");
    return Manager->IsValidMaskIndex(mask) ? MaskFrameWidth(Manager->Tables().Masks[size_t(mask)]) : 0;
}

int32_t GlyphHeight(TsSkinManager* Manager, const char* Section) {
    int32_t index = Manager->FindSectionIndex(Section);
    int32_t mask = index < 0 ? -1 : Manager->FindMaskIndex(index, Section, "GLYPHMASK");
    return Manager->IsValidMaskIndex(mask) ? MaskFrameHeight(Manager->Tables().Masks[size_t(mask)]) : 0;
}

// Fetches a nested object such as a header or a font by property name. The type is checked before
// reading, since an ordinal property of the same name is not an object. A null Object gives null,
// so lookups can be chained without tests in between.
vcl::TObject* SubObject(vcl::TObject* Object, const char* Name) {
    if (!Object || !vcl::IsPublishedProp(Object, Name) || vcl::PropType(Object, Name) != vcl::tkClass)
        return nullptr;
    return vcl::GetObjectProp(Object, Name);
}

// The raw ordinal of a published property, or Default.
int64_t OrdOr(vcl::TObject* Object, const char* Name, int64_t Default) {
    return Object && vcl::IsPublishedProp(Object, Name) ? vcl::GetOrdProp(Object, Name) : Default;
}

// Looks for one element in the comma-separated text of a set property. Whole items are compared,
// so "hoVisible" is not found inside a longer name. With "a,b" the loop compares "a" at 0 and "b"
// at 2, then moves to 4, beyond the length 3, and stops.
bool SetHasElement(vcl::TObject* Object, const char* Name, const std::string& Element) {
    if (!Object || !vcl::IsPublishedProp(Object, Name))
        return false;
    std::string value = vcl::GetSetProp(Object, Name);
    size_t at = 0;
    while (at <= value.size()) {
        size_t end = value.find(',', at);
        if (end == std::string::npos)
            end = value.size();
        if (value.compare(at, end - at, Element) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// Adds or removes one element and leaves the others in their order. Turning hoOwnerDraw off in
// "hoDrag,hoOwnerDraw" writes "hoDrag"; turning it on in an empty set writes "hoOwnerDraw" without
// a leading comma. If the element is already in the wanted state, the property is not written.
void SetElement(vcl::TObject* Object, const char* Name, const std::string& Element, bool On) {
    if (!Object || !vcl::IsPublishedProp(Object, Name) || SetHasElement(Object, Name, Element) == On)
        return;
    std::string value = vcl::GetSetProp(Object, Name);
    std::string result;
    size_t at = 0;
    while (at < value.size()) {
        size_t end = value.find(',', at);
        if (end == std::string::npos)
            end = value.size();
        std::string item = value.substr(at, end - at);
        if (item != Element)
            result += (result.empty() ? "" : ",") + item;
        at = end + 1;
    }
    if (On)
        result += (result.empty() ? "" : ",") + Element;
    vcl::SetSetProp(Object, Name, result);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TacComboListWnd

TacComboListWnd::TacComboListWnd(HWND ListHandle, bool Simple, TsSkinManager* Manager)
    : TacEditWnd(ListHandle, "EDIT", Manager, nullptr) {
    SimpleList = Simple;
}

// Builds the picture of the list's frame. A simple combo's list goes through the normal skin
// command, which TacEditWnd answers; a drop-down list gets a plain fill with a one-pixel frame.
void TacComboListWnd::PrepareListCache() {
    if (SimpleList) {
        SendMessageA(CtrlHandle, SM_ALPHACMD, SkinCommandParam(SCMD_PREPARECACHE), 0);
        return;
    }
    // Has to come first: for a window without a host control it sets BgColor and FrameColor, which
    // are used below. It also marks the look stale, so that mark is cleared at the very end.
    ApplySkinParams();
    vcl::TRect box = WindowBox(CtrlHandle);
    SkinData->PrepareCache();
    vcl::TBitmap* cache = SkinData->LookCache.get();
    if (!cache)
        return;
    cache->SetSize(box.right, box.bottom);
    HDC dc = cache->Canvas()->Handle();
    FillRectDC(dc, box, BgColor);
    HBRUSH frame = CreateSolidBrush(COLORREF(vcl::ColorToRGB(FrameColor)));
    FrameRect(dc, &box, frame);
    DeleteObject(frame);
    SkinData->LookStale = false;
}

void TacComboListWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::HandleMessage(Message);
        return;
    }
    if (IsSkinCommand(Message) && CommandOf(Message) == SCMD_PREPARECACHE && !SimpleList) {
        PrepareListCache();
        return;
    }
    switch (Message.Msg) {
    case LBCB_STARTTRACK:
    case LBCB_ENDTRACK:
        // Remembers whether the list is in its tracking phase. The message then continues to the
        // normal handling.
        ListTracking = Message.Msg == LBCB_STARTTRACK;
        break;
    case WM_NCPAINT: {
        // The cache is rebuilt when it is stale or was never made. The pointer is still tested
        // afterwards, because PrepareListCache can return without having one.
        if (SkinData->LookStale || !SkinData->LookCache)
            PrepareListCache();
        TacWindowDC dc(CtrlHandle);
        vcl::TBitmap* cache = SkinData->LookCache.get();
        if (cache)
            CopyFrameDC(dc.Get(), 0, 0, 2, 0, 0, cache->Canvas()->Handle(), cache->Height(), cache->Width());
        PaintScrollFrame(dc.Get(), -1, nullptr);
        return;
    }
    case WM_NCCALCSIZE:
        // Goes directly to TacScrollWnd, past the edit and base layers, so that the drop-down's
        // frame size is worked out by the scroll code alone. Clicks on the scroll bars below take
        // the same shortcut.
        TacScrollWnd::HandleMessage(Message);
        return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (Message.WParam == HTHSCROLL || Message.WParam == HTVSCROLL) {
            TacScrollWnd::HandleMessage(Message);
            return;
        }
        break;
    case WM_ERASEBKGND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The list erases and scrolls itself. Sent through TacEditWnd instead, these messages
        // would meet the skinned erase handler and the extra bar refresh.
        PassOn(Message);
        return;
    }
    TacEditWnd::HandleMessage(Message);
}

// ---------------------------------------------------------------------------------------------------------
// TacComboBoxWnd

TacComboBoxWnd::TacComboBoxWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                               TsCommonData* SkinData)
    : TacEditWnd(Handle, Section, Manager, SkinData), ButtonData(std::make_unique<TsCommonData>(nullptr, 0)) {
    ButtonData->SetSkinSection("COMBOBTN");
}

TacComboBoxWnd::~TacComboBoxWnd() {
    // The list adapter goes before the brushes, which were handed out as background brushes for
    // that list. Windows does not free brushes returned from colour messages, so they are deleted
    // here.
    ListAdapter.reset();
    for (auto& [colour, brush] : brushes_)
        DeleteObject(brush);
}

// The drop-down button in window coordinates, inset by 2 pixels. For a 120 by 21 window and a
// scroll bar width of 17, left is 120 - 17 - 2 = 101 and the rectangle is (101, 2, 118, 19). With
// right-to-left reading it starts at 2 instead.
vcl::TRect TacComboBoxWnd::ButtonRect() {
    vcl::TRect box = WindowBox(CtrlHandle);
    LONG style = GetWindowLongA(CtrlHandle, GWL_STYLE);
    // The CBS_DROPDOWN bit is set in both CBS_DROPDOWN (2) and CBS_DROPDOWNLIST (3) but not in
    // CBS_SIMPLE (1). A simple combo thus gets width 0, and PaintButton returns without drawing.
    int32_t width = (style & CBS_DROPDOWN) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    int32_t left = (GetWindowLongA(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING) ? 2 : box.right - width - 2;
    return vcl::TRect(left, 2, left + width, box.bottom - 2);
}

// 2 while the list is showing, 1 while the combo is hovered or active, otherwise 0. The open list
// is tested first, so the button stays pressed wherever the mouse is.
int32_t TacComboBoxWnd::ButtonState() const {
    if (ListHandle && IsWindowVisible(ListHandle))
        return 2;
    if (MouseAbove || (SkinData && SkinData->Hovered) ||
        (SkinManager && SkinManager->ActiveControl() == CtrlHandle))
        return 1;
    return 0;
}

// Keeps one brush per RGB value, because colour messages arrive again and again and a new brush
// each time would use up GDI handles. The key is the resolved colour, so a system colour and an
// equal plain colour share a brush. The brushes belong to this object; callers must not delete
// them.
HBRUSH TacComboBoxWnd::BrushOf(vcl::TColor Colour) {
    int32_t rgb = vcl::ColorToRGB(Colour);
    auto found = brushes_.find(rgb);
    if (found != brushes_.end())
        return found->second;
    HBRUSH brush = CreateSolidBrush(COLORREF(rgb));
    brushes_[rgb] = brush;
    return brush;
}

// Composes the button off screen: the cached background under it, then the section's look, then
// the glyph. It is copied to the DC in one step, so no half-drawn button shows. The cache must be
// current, since it provides the background.
void TacComboBoxWnd::PaintButton(HDC DC) {
    vcl::TRect r = ButtonRect();
    vcl::TBitmap* cache = SkinData->LookCache.get();
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (!cache || w <= 0 || h <= 0 || !SkinManager)
        return;
    auto bmp = NewBitmap32(w, h);
    BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, cache->Canvas()->Handle(), r.left, r.top, SRCCOPY);
    int32_t state = ButtonState();
    int32_t section = SkinManager->FindSectionIndex("COMBOBTN");
    if (section >= 0) {
        TBgCacheInfo bg;
        bg.Bitmap = bmp.get();
        bg.Ready = true;
        PaintSectionItem(section, "COMBOBTN", bg, -1, -1, SkinManager, bmp.get(), {0, 0},
                         vcl::TRect(0, 0, w, h), state, 0);
    }
    // Centred across the button, down the window's height.
    int32_t gh = GlyphHeight(SkinManager, "COMBOBTN");
    int32_t windowH = WindowBox(CtrlHandle).bottom;
    // The centre is worked out for the window and then shifted into the bitmap, which starts at
    // r.top. With a window 21 high, a glyph 5 high and r.top 2, top is (21 - 5) / 2 - 2 = 6. If
    // there is no glyph size, 16 stands in for it.
    int32_t top = (windowH - (gh ? gh : 16)) / 2 - r.top;
    DrawSectionGlyph(SkinManager, "COMBOBTN", bmp.get(), vcl::TRect(0, top, w, top + (gh ? gh : 16)), state);
    BitBlt(DC, r.left, r.top, w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Redraws the button on its own after a change of state, without waiting for a paint message. The
// cache is brought up to date first, because PaintButton copies its background from there.
void TacComboBoxWnd::RepaintButton() {
    if (!Visible(CtrlHandle) || SkinData->IsUpdating())
        return;
    if (SkinData->LookStale || !SkinData->LookCache)
        SendMessageA(CtrlHandle, SM_ALPHACMD, SkinCommandParam(SCMD_PREPARECACHE), 0);
    TacWindowDC dc(CtrlHandle);
    PaintButton(dc.Get());
}

void TacComboBoxWnd::CopyFrame(int32_t Width) {
    vcl::TBitmap* cache = SkinData->LookCache.get();
    if (!cache)
        return;
    TacWindowDC dc(CtrlHandle);
    CopyFrameDC(dc.Get(), 0, 0, Width, 0, 0, cache->Canvas()->Handle(), cache->Height(), cache->Width());
}

// Draws the selected item's text beside the button for WM_PRINT. For a 120 by 21 window with the
// button at 101, the text rectangle is (3, 3, 101, 18); with right-to-left reading it lies to the
// right of the button.
void TacComboBoxWnd::PaintComboText(HDC DC) {
    vcl::TRect box = WindowBox(CtrlHandle);
    vcl::TRect button = ButtonRect();
    LONG style = GetWindowLongA(CtrlHandle, GWL_STYLE);
    bool rtl = GetWindowLongA(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING;
    RECT text =
        rtl ? RECT{button.right, 3, box.right - 3, box.bottom - 3} : RECT{3, 3, button.left, box.bottom - 3};
    std::string caption;
    LRESULT index = SendMessageA(CtrlHandle, CB_GETCURSEL, 0, 0);
    if (index >= 0) {
        LRESULT length = SendMessageA(CtrlHandle, CB_GETLBTEXTLEN, WPARAM(index), 0);
        if (length > 0) {
            // CB_GETLBTEXTLEN does not count the closing zero, but CB_GETLBTEXT writes it. The
            // buffer gets one extra character for it, which is cut off again afterwards.
            caption.assign(size_t(length) + 1, '\0');
            SendMessageA(CtrlHandle, CB_GETLBTEXT, WPARAM(index), LPARAM(caption.data()));
            caption.resize(size_t(length));
        }
    } else {
        // A negative index means that no list item is selected; the window text is shown then.
        caption = WndText;
    }
    HGDIOBJ oldFont = SelectObject(DC, HGDIOBJ(SendMessageA(CtrlHandle, WM_GETFONT, 0, 0)));
    SetBkMode(DC, TRANSPARENT);
    // The highlight applies to the CBS_DROPDOWNLIST style, where the combo itself holds the focus.
    // The other styles have an edit part to type in, so their text is drawn in the normal colour.
    bool focusedList = (style & 3) == CBS_DROPDOWNLIST && GetFocus() == CtrlHandle;
    if (focusedList) {
        FillRectDC(DC, text, vcl::clHighlight);
        SetTextColor(DC, COLORREF(vcl::ColorToRGB(vcl::clHighlightText)));
        RECT inner{text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
        DrawTextA(DC, caption.c_str(), int(caption.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        DrawFocusRect(DC, &text);
    } else {
        const TsGeneralData* section = SectionData();
        vcl::TColor colour = SkinData->HostControl() ? SkinData->HostControl()->Font()->Color()
                             : section               ? FontColorOf(*section, false)
                                                     : vcl::clWindowText;
        SetTextColor(DC, COLORREF(vcl::ColorToRGB(colour)));
        DrawTextA(DC, caption.c_str(), int(caption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(DC, oldFont);
}

// Paints the edit part of a simple combo, above its always visible list. The cache is made just
// for that strip, so the frame copied at the end surrounds the edit part and not the list. If
// CB_GETITEMHEIGHT gives 16, the strip is 24 high.
void TacComboBoxWnd::PaintSimpleEdit(HDC DC) {
    vcl::TRect box = WindowBox(CtrlHandle);
    // The edit part of a simple combo box: as wide as the window, the item height and its border.
    int32_t h = int32_t(SendMessageA(CtrlHandle, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 8;
    SkinData->PrepareCache();
    vcl::TBitmap* cache = SkinData->LookCache.get();
    if (!cache)
        return;
    cache->SetSize(box.right, h);
    vcl::TColor border = vcl::TColor(SkinManager->Tables().SkinData.BorderColor);
    int32_t section = SkinData->SectionIndex;
    // A flat box with a one-pixel border is drawn when the section is invalid, or in DialogMode
    // when the skin names a border colour other than 0xFF00FF. Otherwise the section is painted
    // over the parent's background, hot or normal.
    if ((DialogMode && int32_t(border) != 0xFF00FF) || !SkinManager->IsValidSectionIndex(section)) {
        FillRectDC(cache->Canvas()->Handle(), vcl::TRect(0, 0, box.right, h), vcl::clWindow);
        HBRUSH brush = CreateSolidBrush(COLORREF(vcl::ColorToRGB(border)));
        RECT r{0, 0, box.right, h};
        FrameRect(cache->Canvas()->Handle(), &r, brush);
        DeleteObject(brush);
    } else {
        TBgCacheInfo bg;
        SkinData->GetWindowParentBackground(CtrlHandle, bg);
        PaintCtrlItem(*SkinData, bg, -1, -1, 0, cache, WndPos, vcl::TRect(0, 0, box.right, h),
                      SkinData->IsHotState() ? 1 : 0);
    }
    SkinData->LookStale = false;
    CopyFrameDC(DC, 0, 0, 3, 0, 0, cache->Canvas()->Handle(), h, box.right);
}

// Answers the list's request for colours, and uses the first one to attach a TacComboListWnd,
// since the message carries the list's handle. The handle is kept in ListHandle, where ButtonState
// looks to see whether the list is open.
void TacComboBoxWnd::HandleCtlColorList(vcl::TMessage& Message) {
    // Creating the adapter and querying the list send further messages, which can lead back here.
    // A nested request goes to PassOn, so a second adapter is not made while the first is being
    // set up.
    if (InCtlColor) {
        PassOn(Message);
        return;
    }
    InCtlColor = true;
    HWND list = HWND(Message.LParam);
    if (!ListAdapter && list) {
        ListHandle = list;
        bool simple = (GetWindowLongA(CtrlHandle, GWL_STYLE) & 3) == CBS_SIMPLE;
        ListAdapter.reset(new TacComboListWnd(list, simple, SkinManager));
        ListAdapter->Create(true);
        if (!SkinData->HostControl())
            ListAdapter->DialogMode = DialogMode;
    }
    // Stays -1 if the list does not answer the query. The index is then invalid, and the native
    // colours are used.
    int32_t index = -1;
    if (list)
        SendMessageA(list, SM_ALPHACMD, SkinCommandParam(SCMD_GETSECTIONINDEX), LPARAM(&index));
    if (DialogMode || !SkinManager || !SkinManager->IsValidSectionIndex(index)) {
        PassOn(Message);
    } else {
        const TsGeneralData& section = SkinManager->Tables().Sections[size_t(index)];
        HDC dc = HDC(Message.WParam);
        SetTextColor(dc, COLORREF(vcl::ColorToRGB(vcl::TColor(section.Props[0].FontColor))));
        SetBkColor(dc, COLORREF(vcl::ColorToRGB(vcl::TColor(section.Color))));
        // The result is the background brush for the list. It must outlive this call, which is why
        // it comes from the brush store and not from a local one.
        Message.Result = LRESULT(BrushOf(vcl::TColor(section.Color)));
    }
    InCtlColor = false;
}

// Takes the skin off the drop-down list when the skin is removed. The style gets its plain border
// back and loses WS_DLGFRAME before the adapter is released. An empty ListAdapter also lets
// HandleCtlColorList attach a new one later.
void TacComboBoxWnd::DropList() {
    if (ListAdapter && ListHandle) {
        LONG style = GetWindowLongA(ListHandle, GWL_STYLE);
        SetWindowLongA(ListHandle, GWL_STYLE, (style | WS_BORDER) & ~WS_DLGFRAME);
    }
    ListAdapter.reset();
}

void TacComboBoxWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::HandleMessage(Message);
        return;
    }
    if (IsSkinCommand(Message)) {
        switch (CommandOf(Message)) {
        case SCMD_SKINREMOVED:
            DropList();
            break;
        case SCMD_MOUSEACTIVE:
        case SCMD_MOUSEINACTIVE:
            TacEditWnd::HandleMessage(Message);
            RepaintButton();
            return;
        }
        TacEditWnd::HandleMessage(Message);
        return;
    }
    LONG style = GetWindowLongA(CtrlHandle, GWL_STYLE);
    switch (Message.Msg) {
    case WM_PAINT: {
        // The native combo paints first and validates its region; the skinned frame and button are
        // then drawn over it on the window DC. In the opposite order the native drawing would
        // cover them.
        PassOn(Message);
        if (!Visible(CtrlHandle) || SkinData->IsUpdating())
            return;
        TacWindowDC dc(CtrlHandle);
        if ((style & 3) == CBS_SIMPLE) {
            PaintSimpleEdit(dc.Get());
            return;
        }
        SkinData->LookStale = true;
        SendMessageA(CtrlHandle, SM_ALPHACMD, SkinCommandParam(SCMD_PREPARECACHE), 0);
        vcl::TBitmap* cache = SkinData->LookCache.get();
        if (cache)
            CopyFrameDC(dc.Get(), 0, 0, 3, 0, 0, cache->Canvas()->Handle(), cache->Height(), cache->Width());
        PaintButton(dc.Get());
        return;
    }
    // Prints from the cache: frame, text and corners are put together there and copied in one go.
    // The button comes last and goes directly to the DC, as the copy would otherwise cover it.
    case WM_PRINT: {
        HDC dc = HDC(Message.WParam);
        RefreshGeometry();
        SkinData->LookStale = true;
        PaintBorderCache(SkinData, CtrlHandle, DialogMode);
        vcl::TBitmap* cache = SkinData->LookCache.get();
        if (!cache)
            return;
        PaintComboText(cache->Canvas()->Handle());
        FillTransparentCorners(*SkinData, 0, *this);
        BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
        PaintButton(dc);
        return;
    }
    case WM_NCCALCSIZE:
        TacEditWnd::HandleMessage(Message);
        // Set after the base handling so that this is the value that remains. It matches the
        // 3-pixel frame copied in the WM_PAINT branch.
        EdgeLeft = 3;
        return;
    case CM_MOUSEENTER_:
    case CM_MOUSELEAVE_:
        MouseAbove = Message.Msg == CM_MOUSEENTER_;
        TacEditWnd::HandleMessage(Message);
        RepaintButton();
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_LBUTTONUP:
    case WM_DRAWITEM:
        TacEditWnd::HandleMessage(Message);
        RepaintButton();
        return;
    case WM_COMMAND:
    case CN_COMMAND_: {
        WORD code = HIWORD(Message.WParam);
        // The shared flag goes up before the drop-down notification is handled and comes down
        // after the close-up one, so handlers of either notification still see the list as open.
        if (code == CBN_DROPDOWN)
            AdapterState().ComboDroppedDown = true;
        TacEditWnd::HandleMessage(Message);
        if (code == CBN_CLOSEUP) {
            AdapterState().ComboDroppedDown = false;
            RepaintButton();
        }
        return;
    }
    case WM_CTLCOLORLISTBOX:
        HandleCtlColorList(Message);
        return;
    }
    TacEditWnd::HandleMessage(Message);
}

} // namespace skin

namespace skin {

// ---------------------------------------------------------------------------------------------------------
// TacListViewWnd

namespace {

bool IsHeaderClass(HWND Wnd) {
    char name[32] = {};
    GetClassNameA(Wnd, name, sizeof name);
    return strcasecmp(name, "SysHeader32") == 0;
}

} // namespace

// The header can already exist when the adapter is attached, so it is hooked here. One that is
// created later is noticed through WM_PARENTNOTIFY.
void TacListViewWnd::Create(bool Repaint) {
    TacEditWnd::Create(Repaint);
    HWND header = HWND(SendMessageA(CtrlHandle, LVM_GETHEADER, 0, 0));
    if (header && IsHeaderClass(header))
        HookHeader(header);
}

TacListViewWnd::~TacListViewWnd() {
    UnhookHeader();
}

// Window procedures are plain functions, so the object pointer comes in as the first argument and
// the call is passed on to the member function.
LRESULT TacListViewWnd::HeaderThunk(void* Self, HWND, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return static_cast<TacListViewWnd*>(Self)->HeaderMessage(Msg, WParam, LParam);
}

// Subclasses the header so that its painting can be replaced. An existing hook is kept, since
// hooking twice would save our own procedure as the old one and make calls loop. The old procedure
// is read before the new one is set, because messages may arrive at once.
void TacListViewWnd::HookHeader(HWND Header) {
    if (HeaderInstance)
        return;
    HeaderHandle = Header;
    HeaderInstance = MakeObjectInstance(&TacListViewWnd::HeaderThunk, this);
    if (!HeaderInstance)
        return;
    OldHeaderProc = WNDPROC(GetWindowLongPtrA(Header, GWLP_WNDPROC));
    SetWindowLongPtrA(Header, GWLP_WNDPROC, LONG_PTR(HeaderInstance));
    RECT r{};
    GetWindowRect(Header, &r);
    HeaderHeight = r.bottom - r.top;
}

// Ends the header hook in one of three ways. If our procedure is still the current one, the old
// one is put back and the thunk freed. If another subclasser sits on top, it may still call our
// thunk, so the thunk is kept as a forwarder. If the window is gone, the thunk is just freed.
void TacListViewWnd::UnhookHeader() {
    if (!HeaderInstance)
        return;
    // A later subclasser keeps its procedure; ours then only forwards.
    if (IsWindow(HeaderHandle) && WNDPROC(GetWindowLongPtrA(HeaderHandle, GWLP_WNDPROC)) == HeaderInstance) {
        SetWindowLongPtrA(HeaderHandle, GWLP_WNDPROC, LONG_PTR(OldHeaderProc));
        FreeObjectInstance(HeaderInstance);
    } else if (IsWindow(HeaderHandle)) {
        ForwardObjectInstance(HeaderInstance, OldHeaderProc);
    } else {
        FreeObjectInstance(HeaderInstance);
    }
    HeaderInstance = nullptr;
    OldHeaderProc = nullptr;
    HeaderHandle = nullptr;
    HotColumn = PressedColumn = -1;
}

// The view as a number in the order of the VCL's ViewStyle: 0 icon, 1 small icon, 2 list, 3
// report. A host control's published property is used first; a raw list view is asked through
// LVM_GETVIEW. Views without their own case, such as tiles, count as 2.
int32_t TacListViewWnd::ViewStyle() const {
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    if (control && vcl::IsPublishedProp(control, "ViewStyle"))
        return int32_t(vcl::GetOrdProp(control, "ViewStyle"));
    switch (SendMessageA(CtrlHandle, LVM_GETVIEW, 0, 0)) {
    case LV_VIEW_ICON:
        return 0;
    case LV_VIEW_SMALLICON:
        return 1;
    case LV_VIEW_DETAILS:
        return 3;
    default:
        return 2;
    }
}

// The colours are read from the window itself and replace those the base class took from the
// control. This also works for a list view without a host control.
void TacListViewWnd::RememberControlParams() {
    TacEditWnd::RememberControlParams();
    OldColor = vcl::TColor(SendMessageA(CtrlHandle, LVM_GETBKCOLOR, 0, 0));
    OldFontColor = vcl::TColor(SendMessageA(CtrlHandle, LVM_GETTEXTCOLOR, 0, 0));
}

void TacListViewWnd::RestoreControlParams() {
    // The header gets its own procedure back first, so the repainting caused by the frame change
    // below is done natively.
    UnhookHeader();
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    if (control && !control->ComponentState().Contains(vcl::csDestroying)) {
        TacEditWnd::RestoreControlParams();
    } else if (Visible(CtrlHandle)) {
        SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    }
    if (!IsWindow(CtrlHandle))
        return;
    // The saved background comes back with the text colour, so a raw list view is as it was.
    SendMessageA(CtrlHandle, LVM_SETBKCOLOR, 0, LPARAM(OldColor));
    SendMessageA(CtrlHandle, LVM_SETTEXTBKCOLOR, 0, LPARAM(OldColor));
    SendMessageA(CtrlHandle, LVM_SETTEXTCOLOR, 0, LPARAM(vcl::ColorToRGB(vcl::clWindowText)));
}

// Passes the section's colours to the list view, which keeps its own background, text background
// and text colours beside the control's properties. WM_PAINT calls this each time, so a colour is
// sent only if it differs from the current one.
void TacListViewWnd::ApplySkinParams() {
    TacEditWnd::ApplySkinParams();
    if (Destroyed || !SkinData)
        return;
    const TsGeneralData* section = SectionData();
    int32_t back, text;
    if (DialogMode || !section) {
        // The list view messages take RGB values, so symbolic system colours are resolved before
        // they are compared or sent.
        back = vcl::ColorToRGB(vcl::clWindow);
        text = vcl::ColorToRGB(vcl::clWindowText);
    } else {
        back = vcl::ColorToRGB(vcl::TColor(section->Color));
        text = vcl::ColorToRGB(vcl::TColor(section->Props[0].FontColor));
    }
    if (SendMessageA(CtrlHandle, LVM_GETBKCOLOR, 0, 0) != back)
        SendMessageA(CtrlHandle, LVM_SETBKCOLOR, 0, back);
    if (SendMessageA(CtrlHandle, LVM_GETTEXTBKCOLOR, 0, 0) != back)
        SendMessageA(CtrlHandle, LVM_SETTEXTBKCOLOR, 0, back);
    if (SendMessageA(CtrlHandle, LVM_GETTEXTCOLOR, 0, 0) != text)
        SendMessageA(CtrlHandle, LVM_SETTEXTCOLOR, 0, text);
}

// Draws one header column off screen and copies it to its place. The drawing uses coordinates from
// (0, 0), and r.left and r.top come in at the final copy. An empty column, or one whose rectangle
// cannot be read, is skipped.
void TacListViewWnd::PaintColumn(HDC DC, int32_t Index) {
    RECT r{};
    if (!SendMessageA(HeaderHandle, HDM_GETITEMRECT, WPARAM(Index), LPARAM(&r)) || r.right <= r.left)
        return;
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    auto bmp = NewBitmap32(w, h);
    // Pressed wins over hot. A column under the mouse that is also being pressed gets 2, a merely
    // hot one 1, the others 0.
    int32_t state = Index == PressedColumn && HeaderPressed ? 2 : Index == HotColumn ? 1 : 0;
    int32_t section = SkinManager->FindSectionIndex("COLHEADER");
    // Skins without a COLHEADER section draw their columns like buttons. The index and the name
    // are switched together, because PaintSectionItem takes both.
    vcl::AnsiString name = section >= 0 ? "COLHEADER" : "BUTTON";
    if (section < 0)
        section = SkinManager->FindSectionIndex("BUTTON");
    TBgCacheInfo bg;
    bg.FillColor = SkinManager->GetGlobalColor();
    PaintSectionItem(section, name, bg, -1, -1, SkinManager, bmp.get(), {0, 0}, vcl::TRect(0, 0, w, h), state,
                     0);

    char text[260] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(HeaderHandle, HDM_GETITEMA, WPARAM(Index), LPARAM(&item));
    HDC dc = bmp->Canvas()->Handle();
    RECT inner{4, 1, w - 4, h - 1};
    HIMAGELIST images = HIMAGELIST(SendMessageA(HeaderHandle, HDM_GETIMAGELIST, 0, 0));
    if (images && (item.fmt & HDF_IMAGE) && item.iImage >= 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images, &cx, &cy);
        ImageList_Draw(images, item.iImage, dc, inner.left, (h - cy) / 2, ILD_TRANSPARENT);
        // The text starts 2 pixels after the image. With an image 16 wide, its left edge moves
        // from 4 to 22.
        inner.left += cx + 2;
    }
    HGDIOBJ oldFont = SelectObject(dc, HGDIOBJ(SendMessageA(HeaderHandle, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    const TsGeneralData* gd = SkinManager->IsValidSectionIndex(section)
                                  ? &SkinManager->Tables().Sections[size_t(section)]
                                  : nullptr;
    SetTextColor(dc, COLORREF(vcl::ColorToRGB(gd ? FontColorOf(*gd, state > 0) : vcl::clBtnText)));
    RECT measure = inner;
    // DT_CALCRECT measures without drawing. The measured width is used further down to place the
    // sort arrow behind the text.
    DrawTextA(dc, text, -1, &measure,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT | DT_END_ELLIPSIS);
    UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                 : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                              : DT_LEFT;
    DrawTextA(dc, text, -1, &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
    SelectObject(dc, oldFont);
    const char* arrow = (item.fmt & HDF_SORTDOWN) ? "SCROLLBTNBOTTOM"
                        : (item.fmt & HDF_SORTUP) ? "SCROLLBTNTOP"
                                                  : nullptr;
    if (arrow) {
        // The end of the text is limited to the text rectangle. In a column 100 wide, inner runs
        // from 4 to 96; a text 30 wide ends at 34, and the arrow starts 6 pixels later, at 40.
        int32_t textRight = std::min<int32_t>(inner.left + (measure.right - measure.left), inner.right);
        int32_t gw = GlyphWidth(SkinManager, arrow);
        DrawSectionGlyph(SkinManager, arrow, bmp.get(), vcl::TRect(textRight + 6, 0, textRight + 6 + gw, h),
                         0);
    }
    BitBlt(DC, r.left, r.top, w, h, dc, 0, 0, SRCCOPY);
}

// Paints the columns and then the empty stretch behind them. The largest right edge is collected
// in the loop, because columns can be reordered and the last index need not be the rightmost. With
// columns ending at 300 in a client area of 400, a filler 100 wide is drawn at 300.
void TacListViewWnd::PaintHeader(HDC DC) {
    if (!HeaderHandle || !SkinManager)
        return;
    RECT client{};
    GetClientRect(HeaderHandle, &client);
    int32_t count = int32_t(SendMessageA(HeaderHandle, HDM_GETITEMCOUNT, 0, 0));
    int32_t right = 0;
    for (int32_t i = 0; i < count; ++i) {
        PaintColumn(DC, i);
        RECT r{};
        if (SendMessageA(HeaderHandle, HDM_GETITEMRECT, WPARAM(i), LPARAM(&r)))
            right = std::max<int32_t>(right, r.right);
    }
    if (right < client.right) {
        int32_t w = client.right - right, h = client.bottom;
        auto bmp = NewBitmap32(w, h);
        int32_t section = SkinManager->FindSectionIndex("COLHEADER");
        TBgCacheInfo bg;
        bg.FillColor = SkinManager->GetGlobalColor();
        PaintSectionItem(section, "COLHEADER", bg, -1, -1, SkinManager, bmp.get(), {0, 0},
                         vcl::TRect(0, 0, w, h), 0, 0);
        BitBlt(DC, right, 0, w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
    }
}

// The header's window procedure while it is hooked. Painting is taken over in report view (3) with
// an active skin; in other cases messages go to the old procedure unchanged. Mouse messages update
// the hot and pressed columns and still reach the old procedure, so sorting and resizing keep
// working.
LRESULT TacListViewWnd::HeaderMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Both values are copied first because UnhookHeader clears the members. If that happens during
    // the nested calls below, the locals still name the right window and procedure.
    HWND header = HeaderHandle;
    WNDPROC old = OldHeaderProc;
    bool skinned = !Destroyed && SkinData && SkinData->Skinned() && ViewStyle() == 3;
    if (skinned) {
        switch (Msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            // A DC in WParam belongs to the sender and is used as it is. Without one, BeginPaint
            // supplies it and validates the region, and the matching EndPaint runs in that case
            // alone.
            HDC dc = WParam ? HDC(WParam) : BeginPaint(header, &ps);
            PaintHeader(dc);
            if (!WParam)
                EndPaint(header, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintHeader(HDC(WParam));
            return 0;
        case WM_NCHITTEST: {
            LRESULT result = CallWindowProcA(old, header, Msg, WParam, LParam);
            HDHITTESTINFO hit{};
            hit.pt = {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
            // WM_NCHITTEST brings screen coordinates, while HDM_HITTEST expects client ones. The
            // button messages below already carry client coordinates and need no conversion.
            ScreenToClient(header, &hit.pt);
            int32_t column = int32_t(CallWindowProcA(old, header, HDM_HITTEST, 0, LPARAM(&hit)));
            // Hit tests arrive with each mouse move, so the header is repainted only when another
            // column, or none, is under the pointer.
            if (column != HotColumn) {
                HotColumn = column;
                InvalidateRect(header, nullptr, FALSE);
            }
            return result;
        }
        case WM_LBUTTONDOWN: {
            HDHITTESTINFO hit{};
            hit.pt = {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
            PressedColumn = int32_t(CallWindowProcA(old, header, HDM_HITTEST, 0, LPARAM(&hit)));
            HeaderPressed = true;
            InvalidateRect(header, nullptr, FALSE);
            break;
        }
        case WM_LBUTTONUP:
            HeaderPressed = false;
            PressedColumn = -1;
            InvalidateRect(header, nullptr, FALSE);
            break;
        }
    }
    return old ? CallWindowProcA(old, header, Msg, WParam, LParam)
               : DefWindowProcA(header, Msg, WParam, LParam);
}

// Turns thumb positions into live scrolling. Vertical tracking is done for report view and
// horizontal tracking for list view; other combinations go to the normal handling. The scroll
// distance is the change since the last position, so repeated messages for one place do nothing.
void TacListViewWnd::ScrollByTrack(vcl::TMessage& Message) {
    bool vertical = Message.Msg == WM_VSCROLL;
    // LParam carries the full position when it is set. The high word of WParam holds just 16 bits
    // and serves as the fallback; a position of 0 comes out the same either way.
    int32_t position = Message.LParam ? int32_t(Message.LParam) : int32_t(HIWORD(Message.WParam));
    int32_t view = ViewStyle();
    if ((vertical && view != 3) || (!vertical && view != 2)) {
        Message.LParam = 0;
        TacEditWnd::HandleMessage(Message);
        return;
    }
    // The first message of a drag takes the scroll bar's own position as its starting point.
    // tracking_ is cleared again when the drag ends, so the next drag starts fresh.
    if (!tracking_) {
        lastTrackPos_ = GetScrollPos(CtrlHandle, vertical ? SB_VERT : SB_HORZ);
        tracking_ = true;
    }
    int32_t delta = position - lastTrackPos_;
    lastTrackPos_ = position;
    if (delta == 0)
        return;
    // Positions count rows or columns, but the scroll macro takes pixels, so the change is
    // multiplied by the size of item 0. Moving from 10 to 13 with rows 17 high scrolls 3 * 17 = 51
    // pixels.
    RECT item{};
    item.left = LVIR_BOUNDS;
    SendMessageA(CtrlHandle, LVM_GETITEMRECT, 0, LPARAM(&item));
    if (vertical)
        ListView_Scroll(CtrlHandle, 0, delta * (item.bottom - item.top));
    else
        ListView_Scroll(CtrlHandle, delta * (item.right - item.left), 0);
    if (!Scrolling)
        RefreshScrollBars(true);
}

void TacListViewWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::HandleMessage(Message);
        return;
    }
    if (IsSkinCommand(Message)) {
        switch (CommandOf(Message)) {
        case SCMD_LOCKREDRAW:
            Message.Result = 1;
            return;
        case SCMD_UNLOCKREDRAW:
            return;
        }
        TacEditWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (LOWORD(Message.WParam) == SB_THUMBTRACK) {
            ScrollByTrack(Message);
            return;
        }
        if (LOWORD(Message.WParam) == SB_THUMBPOSITION || LOWORD(Message.WParam) == SB_ENDSCROLL)
            tracking_ = false;
        if (LOWORD(Message.WParam) == SB_THUMBPOSITION)
            return; // the thumb track scrolled already
        // Standard scroll bars send 0 in LParam, so the position that may have travelled there is
        // removed before the list view sees the message.
        Message.LParam = 0;
        break;
    case WM_PAINT:
        ApplySkinParams();
        break;
    case WM_LBUTTONUP:
        TacEditWnd::HandleMessage(Message);
        ReleaseCapture();
        return;
    case WM_PARENTNOTIFY:
        if (LOWORD(Message.WParam) == WM_CREATE && IsHeaderClass(HWND(Message.LParam))) {
            if (HeaderInstance)
                UnhookHeader();
            else
                HookHeader(HWND(Message.LParam));
        }
        break;
    case WM_PRINT:
        TacEditWnd::HandleMessage(Message);
        // The header is a separate child window, so its skinned picture is added after the list
        // itself has been printed. Result 2 is the value at which PrintWindow stops, so then
        // nothing is added. Origin and clip are set as in PrintClient.
        if (ViewStyle() == 3 && HeaderHandle && Message.Result != 2) {
            HDC dc = HDC(Message.WParam);
            vcl::TPoint size = ClientSizeInCache();
            int saved = SaveDC(dc);
            OffsetViewportOrgEx(dc, EdgeLeft, EdgeLeft, nullptr);
            IntersectClipRect(dc, 0, 0, size.x, size.y);
            PaintHeader(dc);
            RestoreDC(dc, saved);
        }
        return;
    }
    TacEditWnd::HandleMessage(Message);
    if (Destroyed)
        return;
    switch (Message.Msg) {
    case WM_STYLECHANGED:
    case LVM_ARRANGE:
    case LVM_INSERTITEMA:
        if (!SkinData->IsUpdating())
            RefreshScrollBars(true);
        break;
    }
}

} // namespace skin

namespace skin {

// ---------------------------------------------------------------------------------------------------------
// TacGridWnd

namespace {

// One colour property of a grid: where it sits (the control or a sub-object) and its name.
struct TacGridProp {
    const char* Owner; // nullptr: the control itself
    const char* Name;
    vcl::TColor TacGridColors::*Field;
    bool Gradient;
};

// One table drives saving, applying and restoring, so a property listed here takes part in all
// three. Grid types differ in what they publish; a missing sub-object or property reads as 0 when
// saved.
constexpr TacGridProp GridProps[] = {
    {nullptr, "FixedColor", &TacGridColors::FixedColor, false},
    {"TitleFont", "Color", &TacGridColors::TitleFontColor, false},
    {"FixedFont", "Color", &TacGridColors::FixedFontColor, false},
    {"ControlLook", "GridFixedLineColor", &TacGridColors::FixedLineColor, false},
    {"ControlLook", "GridLineColor", &TacGridColors::GridLineColor, false},
    {"ControlLook", "FixedGradientFrom", &TacGridColors::GradientFrom, true},
    {"ControlLook", "FixedGradientTo", &TacGridColors::GradientTo, true},
    {"ControlLook", "FixedGradientMirrorFrom", &TacGridColors::GradientMirrorFrom, true},
    {"ControlLook", "FixedGradientMirrorTo", &TacGridColors::GradientMirrorTo, true},
    {nullptr, "SelectionColor", &TacGridColors::SelectionColor, false},
    {nullptr, "SelectionTextColor", &TacGridColors::SelectionTextColor, false},
    {nullptr, "FooterColor", &TacGridColors::FooterColor, false},
    {nullptr, "FooterCellColor", &TacGridColors::FooterCellColor, false},
    {nullptr, "TitleColor", &TacGridColors::TitleColor, false},
    {nullptr, "IndicatorIconColor", &TacGridColors::IndicatorIconColor, false},
};

// A gradient colour that was never set reads as this value; it comes back as clBtnFace.
constexpr int64_t UnsetGradientColor = 0x1FFFFFFF;

// Finds the object that holds the property. The result is null when the grid lacks the named
// sub-object, so code using it must cope with null.
vcl::TObject* GridPropOwner(vcl::TObject* Control, const TacGridProp& Prop) {
    return Prop.Owner ? SubObject(Control, Prop.Owner) : Control;
}

} // namespace

void TacGridWnd::RememberControlParams() {
    TacEditWnd::RememberControlParams();
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    if (!control)
        return;
    for (const TacGridProp& prop : GridProps) {
        vcl::TObject* owner = GridPropOwner(control, prop);
        int64_t value = OrdOr(owner, prop.Name, 0);
        if (prop.Gradient && value == UnsetGradientColor)
            value = vcl::clBtnFace;
        // The table stores a pointer to member, so the loop fills the right field of Saved without
        // a case for each property.
        Saved.*prop.Field = vcl::TColor(int32_t(value));
    }
}

void TacGridWnd::RestoreControlParams() {
    TacEditWnd::RestoreControlParams();
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    if (!control || control->ComponentState().Contains(vcl::csDestroying))
        return;
    for (const TacGridProp& prop : GridProps)
        SetIntPropByName(GridPropOwner(control, prop), prop.Name, int32_t(Saved.*prop.Field));
}

// Builds a full colour set from the skin's global colours and writes it through the table. A row
// added to GridProps also needs a value in c here, as the loop writes all of its fields to the
// grid.
void TacGridWnd::ApplySkinParams() {
    TacEditWnd::ApplySkinParams();
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    if (Destroyed || !control || !SkinManager)
        return;
    const TsGeneralData* section = SectionData();
    vcl::TColor fixed = SkinManager->GetGlobalColor();
    vcl::TColor alt = SkinManager->GetGlobalAltColor();
    TacGridColors c;
    c.FixedColor = fixed;
    c.TitleFontColor = c.FixedFontColor = SkinManager->GetGlobalFontColor();
    c.FixedLineColor = vcl::TColor(SkinManager->Tables().SkinData.BorderColor);
    c.GridLineColor = BlendTwoColors(alt, SkinManager->GetEditFontColor(), 0.7);
    c.GradientFrom = BlendTwoColors(fixed, alt, 0.5);
    c.GradientTo = fixed;
    c.GradientMirrorFrom = BlendTwoColors(fixed, vcl::clBlack, 0.95);
    c.GradientMirrorTo = BlendTwoColors(fixed, vcl::clWhite, 0.9);
    c.SelectionColor = SkinManager->GetSelectionColor(true);
    c.SelectionTextColor = SkinManager->GetSelectionFontColor(true);
    c.FooterColor = c.FooterCellColor = c.TitleColor = fixed;
    // The indicator icon takes the section's hot font colour, or the system text colour if the
    // section is not found.
    c.IndicatorIconColor = section ? vcl::TColor(section->Props[1].FontColor) : vcl::clWindowText;
    for (const TacGridProp& prop : GridProps)
        SetIntPropByName(GridPropOwner(control, prop), prop.Name, int32_t(c.*prop.Field));
}

void TacGridWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::HandleMessage(Message);
        return;
    }
    vcl::TControl* control = SkinData->HostControl();
    // Grids that publish DataSource are treated as data-bound. Their vertical thumb needs special
    // care in the WM_VSCROLL branch; other grids use the normal handling.
    bool dataGrid = control && vcl::IsPublishedProp(control, "DataSource");
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        SkinData->SetUpdating(SkinData->IsUpdating());
        return;
    case WM_VSCROLL: {
        if (!dataGrid)
            break;
        WORD code = LOWORD(Message.WParam);
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
            // The position is kept for the end of the drag and written to the scroll bar without a
            // redraw, so a grid that reads the bar finds the full value. A position of 70000 would
            // arrive as 70000 - 65536 = 4464 in the high word of WParam.
            trackedPos_ = Message.LParam ? int32_t(Message.LParam) : int32_t(HIWORD(Message.WParam));
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_POS;
            info.nPos = trackedPos_;
            SetScrollInfo(CtrlHandle, SB_VERT, &info, FALSE);
        } else if (code == SB_ENDSCROLL) {
            // At the end of the drag, the last position is sent once more as SB_THUMBPOSITION,
            // except for one grid class. The message has room for 16 bits, so the value is capped:
            // 70000 is sent as 65535. The message comes back through this handler with LParam 0.
            TacEditWnd::HandleMessage(Message);
            if (!Destroyed && control->ClassName() != "TwwDBGrid")
                SendMessageA(CtrlHandle, WM_VSCROLL,
                             MAKEWPARAM(SB_THUMBPOSITION, std::min(trackedPos_, 0xFFFF)), 0);
            return;
        }
        break;
    }
    }
    TacEditWnd::HandleMessage(Message);
}

void TacGridEhWnd::HandleMessage(vcl::TMessage& Message) {
    TacGridWnd::HandleMessage(Message);
}

// ---------------------------------------------------------------------------------------------------------
// TacTreeViewWnd

void TacTreeViewWnd::ApplySkinParams() {
    TacEditWnd::ApplySkinParams();
    if (Destroyed || !SkinData)
        return;
    const TsGeneralData* section = SectionData();
    bool hot = SkinData->IsHotState() && section && section->States > 1;
    vcl::TColor back = DialogMode || !section ? vcl::clWindow : vcl::TColor(section->Color);
    vcl::TColor text = DialogMode || !section ? vcl::clWindowText : FontColorOf(*section, hot);
    TreeView_SetBkColor(CtrlHandle, COLORREF(vcl::ColorToRGB(back)));
    TreeView_SetTextColor(CtrlHandle, COLORREF(vcl::ColorToRGB(text)));
}

void TacTreeViewWnd::RestoreControlParams() {
    TacEditWnd::RestoreControlParams();
    if (IsWindow(CtrlHandle))
        TreeView_SetBkColor(CtrlHandle, COLORREF(vcl::ColorToRGB(vcl::clWindow)));
}

void TacTreeViewWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    // Fills the client area with the section's colour. When the message brings no DC, one is
    // fetched and released here, while a supplied DC stays with its sender. Result 1 tells Windows
    // that no further erasing is needed.
    case WM_ERASEBKGND: {
        PaintBorderCache(SkinData, CtrlHandle, DialogMode);
        const TsGeneralData* section = SectionData();
        RECT client{};
        GetClientRect(CtrlHandle, &client);
        HDC dc = HDC(Message.WParam);
        bool own = !dc;
        if (own)
            dc = GetDC(CtrlHandle);
        FillRectDC(dc, client, DialogMode || !section ? vcl::clWindow : vcl::TColor(section->Color));
        if (own)
            ReleaseDC(CtrlHandle, dc);
        Message.Result = 1;
        return;
    }
    case WM_LBUTTONUP:
        TacEditWnd::HandleMessage(Message);
        ReleaseCapture();
        return;
    }
    TacEditWnd::HandleMessage(Message);
}

} // namespace skin

namespace skin {

// ---------------------------------------------------------------------------------------------------------
// TacVirtualTreeViewWnd

namespace {

constexpr const char* VetColorNames[3] = {"CompressedTextColor", "FileTextColor", "FolderTextColor"};
// The header elements the adapter draws itself: background, drag image, header overlay and the rest.
constexpr int32_t OwnHeaderElements = 27;

// True when the object publishes the event and a handler is attached. A null object gives false.
bool MethodAssigned(vcl::TObject* Object, const char* Name) {
    return Object && vcl::IsPublishedProp(Object, Name) && vcl::GetMethodProp(Object, Name).Assigned();
}

} // namespace

// Saves the text colours and the owner-draw option, which ApplySkinParams overwrites. Without the
// VETColors object the colours are saved as 0.
void TacVirtualTreeViewWnd::RememberControlParams() {
    TacEditWnd::RememberControlParams();
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    vcl::TObject* colours = SubObject(control, "VETColors");
    vcl::TColor* saved[3] = {&SavedCompressedColor, &SavedFileColor, &SavedFolderColor};
    for (int i = 0; i < 3; ++i)
        *saved[i] = vcl::TColor(int32_t(OrdOr(colours, VetColorNames[i], 0)));
    SavedOwnerDraw = SetHasElement(SubObject(control, "Header"), "Options", "hoOwnerDraw");
}

// Skins the tree through its published properties, because its exact class is not known here.
// Header drawing is moved to this adapter by attaching two event handlers and switching on
// hoOwnerDraw.
void TacVirtualTreeViewWnd::ApplySkinParams() {
    TacEditWnd::ApplySkinParams();
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    if (Destroyed || !control || !SkinManager)
        return;
    const TsGeneralData* section = SectionData();
    vcl::TObject* colours = SubObject(control, "VETColors");
    for (const char* name : VetColorNames)
        SetIntPropByName(colours, name, section ? section->Props[0].FontColor : int32_t(vcl::clWindowText));
    // A handler set by the application is left in place. On a second call our own handler counts
    // as assigned, so it is not set again, and the flag from the first call stays true for
    // RestoreControlParams.
    if (vcl::IsPublishedProp(control, "OnHeaderDrawQueryElements") &&
        !MethodAssigned(control, "OnHeaderDrawQueryElements")) {
        TacHeaderQueryEvent handler(this, &TacVirtualTreeViewWnd::HeaderDrawQueryElements);
        vcl::SetMethodProp(control, "OnHeaderDrawQueryElements", handler.Method());
        ownQueryHandler_ = true;
    }
    if (vcl::IsPublishedProp(control, "OnAdvancedHeaderDraw") &&
        !MethodAssigned(control, "OnAdvancedHeaderDraw")) {
        TacHeaderDrawEvent handler(this, &TacVirtualTreeViewWnd::AdvancedHeaderDraw);
        vcl::SetMethodProp(control, "OnAdvancedHeaderDraw", handler.Method());
        ownDrawHandler_ = true;
    }
    vcl::TObject* header = SubObject(control, "Header");
    SetElement(header, "Options", "hoOwnerDraw", true);
    vcl::TObject* paintColumn = SubObject(control, "PaintInfoColumn");
    SetIntPropByName(paintColumn, "Color", SkinManager->GetGlobalColor());
    SetIntPropByName(paintColumn, "Style", 1);
    SetIntPropByName(header, "Color", SkinManager->GetGlobalAltColor());
    SetIntPropByName(SubObject(header, "Font"), "Color", SkinManager->GetGlobalFontColor());
    SetIntPropByName(control, "Themed", 0);
    if (IsWindow(CtrlHandle))
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// Undoes ApplySkinParams. Events are cleared only where this adapter had set them, as the flags
// tell; clearing them without that test would remove the application's own handlers. Header and
// column colours go back to the standard button colours, not to saved values.
void TacVirtualTreeViewWnd::RestoreControlParams() {
    TacEditWnd::RestoreControlParams();
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    if (!control || control->ComponentState().Contains(vcl::csDestroying))
        return;
    vcl::TObject* colours = SubObject(control, "VETColors");
    const vcl::TColor saved[3] = {SavedCompressedColor, SavedFileColor, SavedFolderColor};
    for (int i = 0; i < 3; ++i)
        SetIntPropByName(colours, VetColorNames[i], saved[i]);
    if (ownQueryHandler_)
        vcl::SetMethodProp(control, "OnHeaderDrawQueryElements", vcl::TMethod{});
    if (ownDrawHandler_)
        vcl::SetMethodProp(control, "OnAdvancedHeaderDraw", vcl::TMethod{});
    ownQueryHandler_ = ownDrawHandler_ = false;
    vcl::TObject* header = SubObject(control, "Header");
    SetElement(header, "Options", "hoOwnerDraw", SavedOwnerDraw);
    SetIntPropByName(control, "Themed", 1);
    SetIntPropByName(SubObject(control, "PaintInfoColumn"), "Color", vcl::clBtnFace);
    SetIntPropByName(header, "Color", vcl::clBtnFace);
    SetIntPropByName(SubObject(header, "Font"), "Color", vcl::clBtnText);
}

// Called by the tree before it draws a header cell. The answer tells it which elements it should
// leave to AdvancedHeaderDraw.
void TacVirtualTreeViewWnd::HeaderDrawQueryElements(vcl::TObject*, TacHeaderPaintInfo&, int32_t& Elements) {
    Elements = OwnHeaderElements;
}

// Draws one header cell off screen, in the same order as the list view's PaintColumn: background,
// text, sort arrow, copy. Without a DC, a size or a skin manager it returns before a bitmap is
// made.
void TacVirtualTreeViewWnd::AdvancedHeaderDraw(vcl::TObject* Sender, TacHeaderPaintInfo& PaintInfo, int32_t) {
    const vcl::TRect& r = PaintInfo.Rect;
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (!PaintInfo.DC || w <= 0 || h <= 0 || !SkinManager)
        return;
    int32_t state = PaintInfo.IsDown ? 2 : PaintInfo.IsHot ? 1 : 0;
    auto bmp = NewBitmap32(w, h);
    int32_t section = SkinManager->FindSectionIndex("COLHEADER");
    TBgCacheInfo bg;
    bg.FillColor = SkinManager->GetGlobalColor();
    PaintSectionItem(section, "COLHEADER", bg, -1, -1, SkinManager, bmp.get(), {0, 0}, vcl::TRect(0, 0, w, h),
                     state, 0);
    std::string text;
    if (PaintInfo.Column && vcl::IsPublishedProp(PaintInfo.Column, "Text"))
        text = vcl::GetStrProp(PaintInfo.Column, "Text");
    bool wrap = SetHasElement(PaintInfo.Column, "Options", "coWrapCaption");
    HDC dc = bmp->Canvas()->Handle();
    SetBkMode(dc, TRANSPARENT);
    if (SkinManager->IsValidSectionIndex(section))
        SetTextColor(dc, COLORREF(vcl::ColorToRGB(
                             FontColorOf(SkinManager->Tables().Sections[size_t(section)], state > 0))));
    vcl::TObject* header = SubObject(Sender, "Header");
    vcl::TObject* font = SubObject(header, "Font");
    HGDIOBJ oldFont = nullptr;
    if (auto* f = dynamic_cast<vcl::TFont*>(font))
        oldFont = SelectObject(dc, HGDIOBJ(f->Handle()));
    // DT_VCENTER works only together with DT_SINGLELINE, so the two are left out together when the
    // column wraps its caption. Wrapped text starts at the top of the cell.
    UINT flags = DT_NOPREFIX | DT_END_ELLIPSIS | (wrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    RECT inner{4, 1, w - 4, h - 1};
    RECT measure = inner;
    DrawTextA(dc, text.c_str(), int(text.size()), &measure, flags | DT_CALCRECT);
    DrawTextA(dc, text.c_str(), int(text.size()), &inner, flags);
    // The tree's font belongs to its header, so it is taken out of the DC before the bitmap goes
    // away. Without a font object nothing was selected, and there is nothing to undo.
    if (oldFont)
        SelectObject(dc, oldFont);
    if (PaintInfo.ShowSortGlyph) {
        // 0 ascending, 1 descending.
        const char* arrow = OrdOr(header, "SortDirection", 0) ? "SCROLLBTNBOTTOM" : "SCROLLBTNTOP";
        // The measured rectangle starts at inner.left, so its right edge is already the end of the
        // text. Text ending at 34 puts the arrow at 40.
        int32_t textRight = std::min<int32_t>(measure.right, inner.right);
        int32_t gw = GlyphWidth(SkinManager, arrow);
        DrawSectionGlyph(SkinManager, arrow, bmp.get(), vcl::TRect(textRight + 6, 0, textRight + 6 + gw, h),
                         0);
    }
    BitBlt(PaintInfo.DC, r.left, r.top, w, h, dc, 0, 0, SRCCOPY);
}

void TacVirtualTreeViewWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    // Draws the frame directly from the cache and does not go on to TacEditWnd, so the colours are
    // not applied again for a frame paint. The cache is rebuilt only when it is stale.
    case WM_NCPAINT: {
        if (!Visible(CtrlHandle) || SkinData->IsUpdating())
            return;
        RefreshGeometry();
        if (SkinData->LookStale) {
            PaintBorderCache(SkinData, CtrlHandle, DialogMode);
            FillTransparentCorners(*SkinData, 0, *this);
        }
        TacWindowDC dc(CtrlHandle);
        PaintFrameTo(dc.Get());
        return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (LOWORD(Message.WParam) == SB_THUMBTRACK) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_POS;
            info.nPos = Message.LParam ? int32_t(Message.LParam) : int32_t(HIWORD(Message.WParam));
            // The position is stored in the scroll bar before the tree handles the drag, without a
            // redraw. The bar can hold a 32-bit value, whereas the message itself has just 16 bits
            // for it.
            SetScrollInfo(CtrlHandle, Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &info, FALSE);
        }
        break;
    case WM_PRINT: {
        HDC dc = HDC(Message.WParam);
        RefreshGeometry();
        vcl::TObject* header = SubObject(SkinData->HostControl(), "Header");
        int32_t top = EdgeLeft;
        // The tree's content is printed below the header when the header is visible. With EdgeLeft
        // 2 and a header 20 high, top becomes 22; without a header it stays 2.
        if (SetHasElement(header, "Options", "hoVisible"))
            top += int32_t(OrdOr(header, "Height", 0));
        int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, EdgeLeft, top, nullptr);
        SendMessageA(CtrlHandle, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT_OWNED);
        RestoreDC(dc, saved);
        PassOn(Message);
        SkinData->LookStale = true;
        PaintBorderCache(SkinData, CtrlHandle, DialogMode);
        FillTransparentCorners(*SkinData, 0, *this);
        // The frame is drawn last, so the content printed before it, and what PassOn draws, cannot
        // cover the border.
        PaintFrameTo(dc);
        return;
    }
    }
    TacEditWnd::HandleMessage(Message);
}

} // namespace skin

namespace skin {

// ---------------------------------------------------------------------------------------------------------
// TacMDIWnd

TacMDIWnd::TacMDIWnd(HWND ClientHandle, TsSkinProvider* Provider, TsSkinManager* Manager)
    : TacBaseWnd(ClientHandle, "MDIAREA",
                 Manager ? Manager : (Provider ? Provider->SkinData()->SkinManager() : nullptr), nullptr),
      MDIForm(Provider ? Provider->Form() : nullptr), FormProvider(Provider),
      ProviderData(Provider ? Provider->SkinData() : nullptr) {}

// WM_MDIGETACTIVE reports through LParam whether the active child is maximized. The flag starts as
// FALSE, so it holds that value if the message does not write it.
bool TacMDIWnd::ChildMaximized() const {
    BOOL maximized = FALSE;
    SendMessageA(CtrlHandle, WM_MDIGETACTIVE, 0, LPARAM(&maximized));
    return maximized;
}

// The form's own cached look includes what surrounds the client window, so changes here mark the
// form's data stale and not this adapter's.
void TacMDIWnd::MarkFrameChanged() {
    if (ProviderData)
        ProviderData->LookStale = true;
}

// Paints the empty area behind the child windows. A maximized child covers it, so the work is
// skipped then. A skin without the MDIAREA section gets the system's workspace colour.
void TacMDIWnd::PaintClientArea(HDC DC) {
    if (AnimationRunning || ChildMaximized() || !SkinManager)
        return;
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    int32_t section = SkinManager->FindSectionIndex("MDIAREA");
    if (section < 0) {
        FillRectDC(DC, client, vcl::clAppWorkSpace);
        return;
    }
    auto bmp = NewBitmap32(client.right, client.bottom);
    TBgCacheInfo bg;
    vcl::TPoint offset(0, 0);
    if (FormProvider && FormProvider->FrameCache()) {
        bg = FormProvider->CacheAsBackground();
        // The client's place in the form's client area.
        POINT origin{0, 0};
        // The form's cache is laid out from the form, so the client window's position is mapped
        // into its parent. That offset makes the background continue without a seam under toolbars
        // or panels beside the client.
        MapWindowPoints(CtrlHandle, GetParent(CtrlHandle), &origin, 1);
        offset = vcl::TPoint(origin.x, origin.y);
    }
    PaintSectionBg(section, "MDIAREA", bg, -1, -1, -1, SkinManager, bmp.get(), offset,
                   vcl::TRect(0, 0, client.right, client.bottom), 0);
    BitBlt(DC, 0, 0, client.right, client.bottom, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Paints over the native sunken edge, if the window has one. A border colour of 0xFF00FF counts as
// not set and is replaced by the system shadow colour.
void TacMDIWnd::PaintClientEdge() {
    if (!(GetWindowLongA(CtrlHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
        return;
    vcl::TRect box = WindowBox(CtrlHandle);
    TacWindowDC dc(CtrlHandle);
    int32_t border = SkinManager ? int32_t(SkinManager->Tables().SkinData.BorderColor) : 0xFF00FF;
    vcl::TColor colour = border != 0xFF00FF ? vcl::TColor(border) : vcl::clBtnShadow;
    FillFrameDC(dc.Get(), box, 2, colour, 2, 2, 2);
}

// Moves the child windows when the thumb is released. The bar counts steps of ScrollStep pixels,
// and the content moves against the thumb: going from 2 to 5 gives steps = 3 and shifts it by -3 *
// ScrollStep. Without a change nothing moves.
void TacMDIWnd::ScrollClient(vcl::TMessage& Message) {
    int bar = Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
    int32_t position = Message.LParam ? int32_t(Message.LParam) : int32_t(HIWORD(Message.WParam));
    int32_t old = GetScrollPos(CtrlHandle, bar);
    int32_t steps = position - old;
    if (steps == 0)
        return;
    SetScrollPos(CtrlHandle, bar, position, FALSE);
    if (bar == SB_HORZ)
        ScrollWindow(CtrlHandle, -steps * ScrollStep, 0, nullptr, nullptr);
    else
        ScrollWindow(CtrlHandle, 0, -steps * ScrollStep, nullptr, nullptr);
}

// Follow-up work after tiling or cascading, which may change the active child and whether it is
// maximized. The form's frame and menu band are marked first and then redrawn together with the
// client.
void TacMDIWnd::AfterArrange() {
    MarkFrameChanged();
    if (!FormProvider)
        return;
    HWND active = HWND(SendMessageA(CtrlHandle, WM_MDIGETACTIVE, 0, 0));
    if (active && MDIForm && MDIForm->HandleAllocated()) {
        HWND form = MDIForm->Handle();
        LONG style = GetWindowLongA(form, GWL_STYLE);
        LONG childSys = GetWindowLongA(active, GWL_STYLE) & WS_SYSMENU;
        // Copies the WS_SYSMENU bit of the active child to the main form and leaves the form's
        // other style bits unchanged.
        SetWindowLongA(form, GWL_STYLE, (style & ~WS_SYSMENU) | childSys);
    }
    FormProvider->InvalidateMenuBand();
    RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
    if (MDIForm && MDIForm->HandleAllocated())
        RedrawWindow(MDIForm->Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
    FormProvider->RefreshSysMenu(false);
}

// Handles the commands that surround a scroll or concern the child windows. Locking turns
// redrawing off and unlocking turns it on again, so the two must come in pairs or the client stays
// frozen.
bool TacMDIWnd::HandleCommand(vcl::TMessage& Message) {
    switch (CommandOf(Message)) {
    case SCMD_LOCKREDRAW: {
        WORD code = LOWORD(Message.LParam);
        SendMessageA(CtrlHandle, WM_SETREDRAW, FALSE, 0);
        Message.Result = code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? 1 : 0;
        return true;
    }
    case SCMD_UNLOCKREDRAW:
        SendMessageA(CtrlHandle, WM_SETREDRAW, TRUE, 0);
        // Turning redraw back on does not repaint what was missed, so the whole client, frame and
        // children included, is invalidated here.
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
        RefreshScrollBars(true);
        return true;
    case SCMD_CHILDUPDATED:
        if (MDIForm && MDIForm->HandleAllocated())
            Message.Result = SendMessageA(MDIForm->Handle(), Message.Msg, Message.WParam, Message.LParam);
        return true;
    }
    return false;
}

void TacMDIWnd::HandleMessage(vcl::TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacBaseWnd::HandleMessage(Message);
        return;
    }
    if (IsSkinCommand(Message)) {
        if (!HandleCommand(Message))
            TacBaseWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        switch (LOWORD(Message.WParam)) {
        case SB_THUMBPOSITION:
            ScrollClient(Message);
            return;
        case SB_THUMBTRACK:
            // The client does not follow the thumb while it is being dragged; ScrollClient does
            // the move when SB_THUMBPOSITION arrives.
            return;
        }
        break;
    case WM_ERASEBKGND:
        if (Message.WParam)
            PaintClientArea(HDC(Message.WParam));
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        // The base class paints its frame first, so the skinned edge ends up on top.
        TacBaseWnd::HandleMessage(Message);
        PaintClientEdge();
        return;
    case WM_MDITILE:
    case WM_MDICASCADE:
        PassOn(Message);
        AfterArrange();
        return;
    case WM_MDISETMENU:
        PassOn(Message);
        MarkFrameChanged();
        if (FormProvider)
            FormProvider->MenuRows = -1;
        return;
    case WM_MDIREFRESHMENU:
        PassOn(Message);
        if (FormProvider)
            FormProvider->InvalidateMenuBand();
        return;
    case WM_WINDOWPOSCHANGING:
        // Marked before the message goes on, so that painting during the move already finds the
        // form's look stale.
        MarkFrameChanged();
        break;
    // Children coming and going can add or remove the window's scroll bars. The style is read
    // after the base handling, the bar flags are set to match it, and then the bars are refreshed.
    case WM_PARENTNOTIFY: {
        TacBaseWnd::HandleMessage(Message);
        LONG style = GetWindowLongA(CtrlHandle, GWL_STYLE);
        if (HorzBar)
            HorzBar->BarFlags = (style & WS_HSCROLL) ? 8 : 0;
        if (VertBar)
            VertBar->BarFlags = (style & WS_VSCROLL) ? 8 : 0;
        RefreshScrollBars(true);
        return;
    }
    }
    TacBaseWnd::HandleMessage(Message);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up: the kind rows of these adapters

namespace {

// Returns a function that builds an adapter of type T. The adapter is complete before Create runs,
// so the virtual methods called from there reach T's versions, which a call from the constructor
// would not. The caller owns the result.
template <class T> TacAdapterCreator CreatorOf() {
    return [](const TacAdapterRequest& Request) -> TacAdapterPtr<TacMainWnd> {
        TacAdapterPtr<TacMainWnd> adapter(
            new T(Request.Handle, Request.Section, Request.Manager, Request.SkinData));
        adapter->Create(Request.Repaint);
        return adapter;
    };
}

// Must list the same kinds that acSBUtils_EditStartup registers. A kind missing here would stay
// registered after acSBUtils_EditFinalize.
constexpr int OwnKinds[] = {akEdit, akComboBox, akGrid, akListView, akTreeView, akGridEh, akVirtualTree};

} // namespace

// Has to run before adapters of these kinds are requested. The combo list adapter is not
// registered, because the combo box creates it itself with other arguments.
void acSBUtils_EditStartup() {
    RegisterAdapterCreator(akEdit, CreatorOf<TacEditWnd>());
    RegisterAdapterCreator(akComboBox, CreatorOf<TacComboBoxWnd>());
    RegisterAdapterCreator(akGrid, CreatorOf<TacGridWnd>());
    RegisterAdapterCreator(akListView, CreatorOf<TacListViewWnd>());
    RegisterAdapterCreator(akTreeView, CreatorOf<TacTreeViewWnd>());
    RegisterAdapterCreator(akGridEh, CreatorOf<TacGridEhWnd>());
    RegisterAdapterCreator(akVirtualTree, CreatorOf<TacVirtualTreeViewWnd>());
}

void acSBUtils_EditFinalize() {
    for (int kind : OwnKinds)
        UnregisterAdapterCreator(kind);
}

} // namespace skin
