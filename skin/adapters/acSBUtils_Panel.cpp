/*
 * Paints a panel window from one cached bitmap as large as the whole window, caption included.
 * WM_PAINT only provokes an erase; the erase rebuilds the cache when it is stale, copies the
 * client part out and then has the child controls painted. The frame strips come from the same
 * bitmap on WM_NCPAINT, so frame and client match as long as both go through the LookStale flag.
 * WM_PRINT does both into a foreign DC. Apart from WM_WINDOWPOSCHANGING, messages get this
 * treatment only while the skin is active and the control can hold children; otherwise the base
 * class handles them.
 */
#include "skin/adapters/acSBUtils_Panel.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "skin/adapters/acAdapterRegistry.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/core/sVclUtils_PaintControls.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

constexpr UINT CM_SHOWINGCHANGED_ = 0xB019;

// Tests the window's own WS_VISIBLE bit. Unlike IsWindowVisible, it stays true when a parent is
// hidden.
bool IsVisible(HWND Wnd) {
    return (GetWindowLongA(Wnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Runs inside the constructor's initialiser list, so it works from its arguments alone and accepts
// a null Data. A given section wins; otherwise the panel is sought first as the host control, then
// through the window handle.
vcl::AnsiString DefaultSection(HWND Handle, const vcl::AnsiString& Section, TsCommonData* Data) {
    if (!Section.empty())
        return Section;
    auto* panel = Data ? dynamic_cast<vcl::TCustomPanel*>(Data->HostControl()) : nullptr;
    if (!panel)
        panel = dynamic_cast<vcl::TCustomPanel*>(vcl::FindControl(Handle));
    if (!panel)
        return "PANEL";
    return PanelSectionForBevels(panel->BevelOuter(), panel->BevelInner(), panel->BorderStyle());
}

} // namespace

// The inner bevel counts only when it opposes the outer one: lowered outside and raised inside
// gives "GROUPBOX", lowered twice gives "PANEL_LOW". Without an outer bevel the border alone
// decides, and a panel with neither takes "CHECKBOX".
vcl::AnsiString PanelSectionForBevels(vcl::TPanelBevel Outer, vcl::TPanelBevel Inner,
                                      vcl::TBorderStyle Border) {
    switch (Outer) {
    case vcl::bvLowered:
        return Inner == vcl::bvRaised ? "GROUPBOX" : "PANEL_LOW";
    case vcl::bvRaised:
        return Inner == vcl::bvLowered ? "GROUPBOX" : "PANEL";
    default:
        return Border == vcl::bsNone ? "CHECKBOX" : "PANEL_LOW";
    }
}

TacPanelWnd::TacPanelWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                         TsCommonData* SkinData)
    : TacMainWnd(Handle, DefaultSection(Handle, Section, SkinData), Manager, SkinData) {
    // Reads the member, not the parameter of the same name, which may be null; the line relies on
    // the base constructor having set the member.
    Panel = dynamic_cast<vcl::TCustomPanel*>(this->SkinData->HostControl());
}

// A window without a host control belongs to a foreign dialog and is accepted. A host control must
// be able to hold child controls.
bool TacPanelWnd::Works() const {
    vcl::TControl* control = SkinData->HostControl();
    return !control || control->ControlStyle().Contains(vcl::csAcceptsControls);
}

// LParam carries the manager because receivers compare it with their own and skip much of the work
// for another one's commands.
void TacPanelWnd::RelayToChildren(uint16_t Code) {
    vcl::TMessage m =
        FillMessageRec(SM_ALPHACMD, SkinCommandParam(Code), reinterpret_cast<LPARAM>(SkinManager));
    RelaySkinCommand(dynamic_cast<vcl::TWinControl*>(SkinData->HostControl()), CtrlHandle, m);
}

void TacPanelWnd::HandleCommand(vcl::TMessage& Message) {
    switch (HIWORD(Message.WParam)) {
    case SCMD_REFRESH:
        TacMainWnd::HandleMessage(Message);
        // The root relays a loaded skin to the children itself; a refresh it does not.
        RelaySkinCommand(dynamic_cast<vcl::TWinControl*>(SkinData->HostControl()), CtrlHandle, Message);
        return;
    case SCMD_SKINREMOVED:
        SkinData->SectionIndex = -1;
        if (vcl::TControl* control = SkinData->HostControl()) {
            // ControlStyle is changed in a copy, so it has to be written back. Without the skin
            // the panel no longer promises to fill its whole area.
            vcl::TControlStyle style = control->ControlStyle();
            style.Exclude(vcl::csOpaque);
            control->SetControlStyle(style);
        }
        TacMainWnd::HandleMessage(Message);
        return;
    case SCMD_ENDUPDATE:
        // The flag must drop before the redraw, since PaintClientAt returns at once while the data
        // is updating.
        SkinData->SetUpdating(false);
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    case SCMD_ISSKINNED:
        Message.Result = 1;
        return;
    case SCMD_PREPARECACHE:
        if (SkinData->LookStale)
            PrepareCache();
        return;
    default:
        TacMainWnd::HandleMessage(Message);
    }
}

void TacPanelWnd::HandleMessage(vcl::TMessage& Message) {
    const HWND h = CtrlHandle;
    if (Message.Msg == WM_WINDOWPOSCHANGING) {
        TacMainWnd::HandleMessage(Message);
        SendMessageA(h, WM_NCPAINT, 0, 0);
        return;
    }
    if (!Works() || !IsSkinActive()) {
        TacMainWnd::HandleMessage(Message);
        return;
    }
    if (Message.Msg == SM_ALPHACMD) {
        HandleCommand(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_SETTEXT:
        // WM_SETREDRAW with 1 sets WS_VISIBLE by default, so a hidden panel going through the
        // steps below would appear on the screen.
        if (!IsVisible(h))
            break;
        SendMessageA(h, WM_SETREDRAW, 0, 0);
        TacMainWnd::HandleMessage(Message);
        SendMessageA(h, WM_SETREDRAW, 1, 0);
        // The caption is part of the cache; without this mark the paint below would copy the old
        // text again.
        SkinData->LookStale = true;
        SendMessageA(h, WM_PAINT, 0, 0);
        return;
    case WM_PAINT: {
        // The erase that follows does the painting.
        InvalidateRect(h, nullptr, TRUE);
        // BeginPaint sends the WM_ERASEBKGND that paints and also validates the window; without
        // the pair WM_PAINT would come back endlessly.
        PAINTSTRUCT ps{};
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        Message.Result = 0;
        return;
    }
    case WM_ERASEBKGND:
        PaintClient(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 1;
        return;
    case WM_UPDATEUISTATE:
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        PaintBorder(nullptr);
        Message.Result = 0;
        return;
    case WM_PARENTNOTIFY:
        TacMainWnd::HandleMessage(Message);
        if (LOWORD(Message.WParam) == WM_CREATE && Panel)
            NotifyParentForm(Panel);
        return;
    case WM_PRINT: {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        PaintClientAt(dc, true);
        PaintBorder(dc);
        Message.Result = 0;
        return;
    }
    case CM_SHOWINGCHANGED_:
        // The control's own handling shows or hides the window first.
        TacMainWnd::HandleMessage(Message);
        if (Panel && Panel->Visible()) {
            NotifyParentForm(Panel);
            RelayToChildren(SCMD_SKINLOADED);
            RelayToChildren(SCMD_REFRESH);
        }
        return;
    default:
        break;
    }
    TacMainWnd::HandleMessage(Message);
}

// In window coordinates, because the cache holds the whole window. With a border width of 2, a
// bevel width of 1 and both bevels set, the client shrinks by 2 + 1 + 1 = 4 pixels on each side.
vcl::TRect TacPanelWnd::CaptionRect() const {
    vcl::TRect r = ClientRectInWindow(CtrlHandle);
    if (!Panel)
        return r;
    int32_t inset = Panel->BorderWidth();
    if (Panel->BevelOuter() != vcl::bvNone)
        inset += Panel->BevelWidth();
    if (Panel->BevelInner() != vcl::bvNone)
        inset += Panel->BevelWidth();
    r.Inflate(-inset, -inset);
    return r;
}

void TacPanelWnd::PaintCaption(vcl::TCanvas* Canvas) {
    const vcl::AnsiString text = Panel ? Panel->Caption() : WndText;
    if (text.empty())
        return;
    if (Panel)
        Canvas->SetFont(Panel->Font());
    else if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(CtrlHandle, WM_GETFONT, 0, 0)))
        Canvas->Font()->SetHandle(font);
    Canvas->Brush()->SetStyle(vcl::bsClear);
    vcl::TRect r = CaptionRect();
    // Centred on the height of one line whatever the font, as the panel itself centres it.
    const int32_t line = Canvas->TextHeight("W");
    // In a rectangle from 4 to 36 a 16-pixel line moves down by (32 - 16) / 2 = 8 and takes 12 to
    // 28.
    r.top += (r.Height() - line) / 2;
    r.bottom = r.top + line;
    const UINT flags = Panel ? AlignmentTextFlags(Panel, Panel->Alignment()) | DT_VCENTER | DT_WORDBREAK
                             : DT_CENTER | DT_VCENTER;
    const bool enabled = Panel ? Panel->Enabled() : IsWindowEnabled(CtrlHandle) != 0;
    DrawCtrlText(Canvas, text, enabled, false, *SkinData, flags, r);
}

void TacPanelWnd::PrepareCache() {
    RefreshGeometry();
    SkinData->PrepareCache();
    vcl::TBitmap* cache = SkinData->LookCache.get();
    if (cache->Width() != WndSize.cx || cache->Height() != WndSize.cy)
        cache->SetSize(WndSize.cx, WndSize.cy);
    // An empty window has nothing to paint; the return comes before LookStale is cleared here.
    if (WndSize.cx <= 0 || WndSize.cy <= 0)
        return;
    TBgCacheInfo bg;
    SkinData->GetWindowParentBackground(CtrlHandle, bg);
    // The caption has to follow this call, which paints the section over the whole cache.
    PaintCtrlItem(*SkinData, bg, SkinData->HotPatternMask, SkinData->PatternMask, 0, cache, WndPos,
                  vcl::TRect(0, 0, WndSize.cx, WndSize.cy), 0);
    PaintCaption(cache->Canvas());
    SkinData->LookStale = false;
}

void TacPanelWnd::PaintClient(HDC DC) {
    PaintClientAt(DC, false);
}

void TacPanelWnd::PaintClientAt(HDC DC, bool WindowOrigin) {
    if ((Panel && Panel->ComponentState().Contains(vcl::csDestroying)) || SkinData->IsUpdating())
        return;
    RefreshGeometry();
    HDC own = DC ? nullptr : GetDC(CtrlHandle);
    HDC dc = DC ? DC : own;
    if (!dc)
        return;
    const int saved = SaveDC(dc);
    // A panel that shows its parent through compares the clip box with the window size; a
    // difference forces a rebuild in this same call.
    if (SkinData->NeedsParentPaint()) {
        RECT clip{};
        GetClipBox(dc, &clip);
        PartialClip = clip.right - clip.left != WndSize.cx || clip.bottom - clip.top != WndSize.cy;
    }
    if (SkinData->LookStale || PartialClip || !SkinData->LookCache)
        PrepareCache();
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    // Takes the frame to be equally wide on all sides: a window 200 wide with a client of 196
    // gives 2. The cache is read from (b, b); the target is (0, 0) in a client DC and (b, b) in a
    // DC that starts at the window's corner.
    const int32_t b = std::max<int32_t>((WndSize.cx - client.right) / 2, 0);
    if (vcl::TBitmap* cache = SkinData->LookCache.get()) {
        const int32_t at = WindowOrigin ? b : 0;
        BitBlt(dc, at, at, WndSize.cx - 2 * b, WndSize.cy - 2 * b, cache->Canvas()->Handle(), b, b, SRCCOPY);
    }
    if (Panel) {
        // Children are placed from the client's corner, so a window DC needs its origin moved;
        // RestoreDC undoes that.
        if (WindowOrigin)
            SetViewportOrgEx(dc, b, b, nullptr);
        PaintControlsTo(Panel, dc);
    }
    RestoreDC(dc, saved);
    if (own)
        ReleaseDC(CtrlHandle, own);
    if (Panel)
        RefreshChildControls(Panel);
    else
        RefreshChildWindows(CtrlHandle);
}

void TacPanelWnd::PaintBorder(HDC DC) {
    RECT window{}, client{};
    GetWindowRect(CtrlHandle, &window);
    GetClientRect(CtrlHandle, &client);
    const int32_t w = window.right - window.left, h = window.bottom - window.top;
    const int32_t c = (w - client.right) / 2;
    if (c <= 0)
        return;
    // Goes through the window's own command handler, which rebuilds the cache only when it is
    // stale.
    SendSkinCommand(CtrlHandle, SCMD_PREPARECACHE);
    vcl::TBitmap* cache = SkinData->LookCache.get();
    // The strips are read at window size, so a smaller cache has no pixels for some of them.
    if (!cache || cache->Width() < w || cache->Height() < h)
        return;
    HDC own = DC ? nullptr : GetWindowDC(CtrlHandle);
    HDC dc = DC ? DC : own;
    if (!dc)
        return;
    CopyFrameDC(dc, 0, 0, c, 0, 0, cache->Canvas()->Handle(), h, w);
    if (own)
        ReleaseDC(CtrlHandle, own);
}

void acSBUtils_PanelStartup() {
    RegisterAdapterCreator(
        akPanel, [](const TacAdapterRequest& R) -> std::unique_ptr<TacMainWnd, TacAdapterDeleter> {
            return NewAdapter<TacPanelWnd>(R.Repaint, R.Handle, R.Section, R.Manager, R.SkinData);
        });
}

void acSBUtils_PanelFinalize() {
    UnregisterAdapterCreator(akPanel);
}

} // namespace skin
