/*
 * Paints static windows, push buttons and the size grip in the skin's look instead of the one
 * Windows gives them. Each HandleMessage either answers a message itself and returns, or breaks
 * out to TacMainWnd's handling. Statics and buttons build their whole look in SkinData->LookCache
 * and copy it to the screen in one go; the grip does the same with a temporary bitmap. State
 * changes set LookStale and then ask for a redraw, so the paint that follows rebuilds the cache. A
 * button's look follows from ButtonState, which draws on the window, the focus and the manager's
 * active control.
 */
#include "skin/adapters/acSBUtils_Static.h"

#include <algorithm>

#include "platform/vcl/Controls.h"
#include "skin/adapters/acAdapterRegistry.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

constexpr DWORD StyleBit10000 = 0x10000;
constexpr UINT RedrawErase = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
constexpr UINT RedrawNowFlags = RDW_INVALIDATE | RDW_UPDATENOW;
constexpr UINT RedrawAllFlags = RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE;
// One strength for both ways of fading a disabled button, over a parent's bitmap or over its plain
// colour.
constexpr double DisabledBlend = 0.4;
constexpr uint32_t KeyPixel = 0xFF00FF;

DWORD StyleOf(HWND Wnd) {
    return DWORD(GetWindowLongA(Wnd, GWL_STYLE));
}
DWORD ExStyleOf(HWND Wnd) {
    return DWORD(GetWindowLongA(Wnd, GWL_EXSTYLE));
}
bool IsSkinCommand(const vcl::TMessage& Message) {
    // While SM_ALPHACMD is 0 no message counts as a skin command; without this test message 0
    // (WM_NULL) would match.
    return SM_ALPHACMD != 0 && Message.Msg == SM_ALPHACMD;
}
bool CursorInside(HWND Wnd) {
    POINT p{};
    RECT r{};
    // Both the pointer and the rectangle are in screen coordinates. PtInRect leaves out the right
    // and bottom edges: in a window from x = 0 to 100, 99 is inside and 100 is not.
    return GetCursorPos(&p) && GetWindowRect(Wnd, &r) && PtInRect(&r, p);
}
bool Designing(const TsSkinManager* Manager) {
    return Manager && Manager->ComponentState().Contains(vcl::csDesigning);
}
void CopyToDC(HDC DC, vcl::TBitmap* Bitmap) {
    if (DC && Bitmap)
        BitBlt(DC, 0, 0, Bitmap->Width(), Bitmap->Height(), Bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Runs Work with the window's redraw switched off.
template <class F> void WithRedrawOff(HWND Wnd, F&& Work) {
    // With redraw off, the window's own procedure can't paint its unskinned look while it handles
    // a message. Switching redraw back on repaints nothing, so the caller has to ask for a redraw
    // afterwards.
    SendMessageA(Wnd, WM_SETREDRAW, 0, 0);
    Work();
    SendMessageA(Wnd, WM_SETREDRAW, 1, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TacStaticWnd

UINT TacStaticWnd::CaptionFlags(HWND Wnd) {
    // There is no vertical alignment flag, so the text starts at the top of its rectangle, and
    // DT_NOCLIP lets it run past the edges. Without DT_NOPREFIX an "&" is not shown but underlines
    // the letter after it.
    UINT flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP;
    if (StyleOf(Wnd) & SS_NOPREFIX)
        flags |= DT_NOPREFIX;
    if (ExStyleOf(Wnd) & WS_EX_RIGHT)
        flags |= DT_RIGHT;
    return flags;
}

// Root sends the message through TacMainWnd's handling, otherwise it goes to PassOn. The qualified
// call bypasses the override; a plain HandleMessage call would come back to this class and
// recurse. The look is marked stale only after the handling, so whatever that did to the cache is
// not kept.
void TacStaticWnd::RedrawAround(vcl::TMessage& Message, bool Root) {
    WithRedrawOff(CtrlHandle, [&] {
        if (Root)
            TacMainWnd::HandleMessage(Message);
        else
            PassOn(Message);
    });
    SkinData->LookStale = true;
}

void TacStaticWnd::HandleMessage(vcl::TMessage& Message) {
    // A sunken static keeps its own look.
    if (!IsSkinActive() || (StyleOf(CtrlHandle) & StyleBit10000) ||
        (ExStyleOf(CtrlHandle) & WS_EX_STATICEDGE)) {
        TacMainWnd::HandleMessage(Message);
        return;
    }
    // A hidden window leaves most cases below by break and gets the base handling, as there is
    // nothing on screen to bring up to date.
    const bool visible = IsWindowVisible(CtrlHandle);
    switch (Message.Msg) {
    case WM_MOVE:
    case WM_ENABLE:
        if (!visible)
            break;
        // The caption is drawn according to IsWindowEnabled, and a move changes what lies behind
        // the window, so neither event can reuse the old look. RDW_UPDATENOW makes the repaint
        // happen before RedrawWindow returns.
        SkinData->LookStale = true;
        PassOn(Message);
        RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawErase);
        return;
    case WM_SETTEXT:
        if (!visible)
            break;
        // Switching redraw back on also sets WS_VISIBLE, so this route is kept for windows that
        // are already visible.
        RedrawAround(Message, true);
        RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawErase);
        return;
    case WM_PAINT: {
        // BeginPaint and EndPaint are here to validate the update region; without them Windows
        // would keep sending WM_PAINT. The painting itself goes to the DC in WParam or, when that
        // is null, to the window DC, not to ps.hdc.
        PAINTSTRUCT ps{};
        BeginPaint(CtrlHandle, &ps);
        if (visible)
            PaintWindow(reinterpret_cast<HDC>(Message.WParam));
        EndPaint(CtrlHandle, &ps);
        return;
    }
    case WM_ERASEBKGND:
        if (!visible)
            break;
        // Claims the background as erased, which avoids a flash before PaintWindow covers the
        // whole area.
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        // Nothing to do: the border is painted into the cache and reaches the screen through the
        // window DC, which covers the frame as well.
        return;
    case WM_PRINT:
        PaintWindow(reinterpret_cast<HDC>(Message.WParam));
        return;
    default:
        break;
    }
    TacMainWnd::HandleMessage(Message);
}

// Rebuilds the look on every call and copies it to DC. A null DC stands for the window's own,
// which is fetched and released here; a DC passed in stays the caller's. Overrides of DrawCaption
// take part after the border is in the cache, and one that returns false keeps the cache from
// being copied.
void TacStaticWnd::PaintWindow(HDC DC) {
    RefreshGeometry();
    HDC dc = DC ? DC : GetWindowDC(CtrlHandle);
    if (!dc)
        return;
    const int saved = SaveDC(dc);
    SkinData->LookStale = true;
    SkinData->PrepareCache();
    SkinData->LookCache->SetSize(WndSize.cx, WndSize.cy);
    PaintBorderCache(SkinData, CtrlHandle, false);
    if (DrawCaption())
        CopyToDC(dc, SkinData->LookCache.get());
    RestoreDC(dc, saved);
    if (!DC)
        ReleaseDC(CtrlHandle, dc);
}

bool TacStaticWnd::DrawCaption() {
    // Still true for an empty text, so that the background and border are copied.
    if (WndText.empty())
        return true;
    vcl::TCanvas* canvas = SkinData->LookCache->Canvas();
    canvas->Brush()->SetStyle(vcl::bsClear);
    // WM_GETFONT answers null for a window using the system font; the canvas then keeps the font
    // it has.
    if (auto font = reinterpret_cast<HFONT>(SendMessageA(CtrlHandle, WM_GETFONT, 0, 0)))
        canvas->Font()->SetHandle(font);
    const vcl::TRect r(0, 0, WndSize.cx, WndSize.cy);
    DrawCtrlText(canvas, WndText, IsWindowEnabled(CtrlHandle), false, *SkinData, CaptionFlags(CtrlHandle), r);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// TacBtnWnd: messages

TacBtnWnd::TacBtnWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                     TsCommonData* SkinData)
    : TacMainWnd(Handle, Section, Manager, SkinData) {
    // "UNKNOWN" is how the skin state keeps an empty name: the giver named no section either.
    if (Section.empty() || Section == "UNKNOWN")
        this->SkinData->SetSkinSection("BUTTON");
}

bool TacBtnWnd::Visible() const {
    return IsWindowVisible(CtrlHandle);
}

void TacBtnWnd::RedrawNow(UINT Flags) {
    RedrawWindow(CtrlHandle, nullptr, nullptr, Flags);
}

// Button procedures paint straight away on messages such as BM_SETSTATE, so the message is handled
// with redraw off and the caller repaints afterwards. Root chooses between TacMainWnd's handling
// and PassOn, as in RedrawAround.
void TacBtnWnd::HandleWithRedrawOff(vcl::TMessage& Message, bool Root) {
    WithRedrawOff(CtrlHandle, [&] {
        if (Root)
            TacMainWnd::HandleMessage(Message);
        else
            PassOn(Message);
    });
    SkinData->LookStale = true;
}

void TacBtnWnd::MouseActive(vcl::TMessage& Message) {
    (void)Message;
    // Hover begins only once: the manager must already hold this button as its active control, and
    // the pointer must really be over it.
    if (SkinData->Hovered || !SkinManager || SkinManager->ActiveControl() != CtrlHandle ||
        !CursorInside(CtrlHandle))
        return;
    // These have to be set before RedrawNow, which paints at once. The glow comes last, over a
    // button that already shows its hot look.
    SkinData->Hovered = true;
    SkinData->LookStale = true;
    SkinData->HoldPaint = false;
    RedrawNow(RedrawNowFlags);
    SkinData->ShowGlow(false, CtrlHandle);
}

void TacBtnWnd::MouseInactive(vcl::TMessage& Message) {
    (void)Message;
    if (!SkinData->Hovered)
        return;
    // The glow goes before the button is repainted in its normal look. A button that was not
    // hovered has returned above, so repeated commands cost no repaint.
    ClearGlowEffects(false);
    SkinData->Hovered = false;
    SkinData->HoldPaint = false;
    SkinData->LookStale = true;
    RedrawNow(RedrawNowFlags);
}

// The pointer moving over an enabled button makes it the active control; leaving it under capture
// gives that up.
void TacBtnWnd::TrackActiveControl(UINT Msg) {
    TsSkinManager* manager = DefaultManager;
    // Design mode and disabled buttons are left out, so neither ever becomes the active control
    // from here.
    if (Msg != WM_MOUSEMOVE || !manager || Designing(manager) || !IsWindowEnabled(CtrlHandle))
        return;
    if (CursorInside(CtrlHandle)) {
        if (manager->ActiveControl() != CtrlHandle)
            manager->SetActiveControl(CtrlHandle);
    } else if (manager->ActiveControl() == CtrlHandle) {
        manager->SetActiveControl(nullptr);
    }
}

void TacBtnWnd::HandleMessage(vcl::TMessage& Message) {
    if (!IsSkinActive()) {
        TacMainWnd::HandleMessage(Message);
        return;
    }
    if (IsSkinCommand(Message)) {
        switch (SkinCommandCode(Message.WParam)) {
        case SCMD_ENDUPDATE:
            // HoldPaint is how PaintButton notes a paint it skipped during an update. The full
            // redraw here makes up for it, child windows and frame included.
            if (!SkinData->HoldPaint)
                break;
            SkinData->HoldPaint = false;
            if (!SkinData->IsUpdating())
                RedrawNow(RedrawAllFlags);
            return;
        case SCMD_MOUSEACTIVE:
            MouseActive(Message);
            break;
        case SCMD_MOUSEINACTIVE:
            MouseInactive(Message);
            break;
        default:
            break;
        }
        TacMainWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_MOVE: {
        // The second condition counts only while the button is hot or pressed: with Transparency 0
        // in Props[0] and 50 in Props[1], a move repaints in states 1 and 2 but not in state 0.
        const TsGeneralData* section = SkinData->Section();
        // A see-through button shows its parent, which moved under it.
        if (section && (section->Props[0].Transparency > 0 ||
                        (section->Props[1].Transparency > 0 && ButtonState() > 0))) {
            SkinData->LookStale = true;
            RedrawNow(RedrawNowFlags);
        }
        break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (!IsWindowEnabled(CtrlHandle))
            break;
        // HasFocus is set after the handling and before the repaint, because ButtonState reads it.
        // The redraw lacks RDW_UPDATENOW, so the painting waits for the next WM_PAINT.
        HandleWithRedrawOff(Message, true);
        SkinData->HasFocus = Message.Msg == WM_SETFOCUS;
        RedrawNow(RDW_FRAME | RDW_INVALIDATE);
        return;
    case WM_ENABLE:
    case WM_SETTEXT:
    case BM_SETSTATE:
        if (!Visible())
            break;
        // BM_SETSTATE goes to PassOn, the other two through the base class. All three change the
        // look: the caption, the fade of a disabled button, or the pressed state.
        HandleWithRedrawOff(Message, Message.Msg != BM_SETSTATE);
        RedrawNow(RedrawNowFlags);
        return;
    case WM_PAINT:
        // A hidden button is still painted when sbPrintToDC asks for its image in a DC.
        if (!Visible() && !(SkinData->StateBits & sbPrintToDC))
            break;
        if (!ParamsApplied)
            ApplySkinParams();
        PaintButton(Message);
        return;
    case WM_PRINT:
        PaintButton(Message);
        return;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
    case WM_UPDATEUISTATE:
        // PaintButton covers the button completely, so these messages are answered here before the
        // window's own procedure can draw over the skin.
        Message.Result = 1;
        return;
    case WM_MOUSEHOVER:
        // Sent through the window rather than calling MouseActive directly, so the hover command
        // also runs the base class's handling.
        SendMessageA(CtrlHandle, SM_ALPHACMD, SkinCommandParam(SCMD_MOUSEACTIVE),
                     reinterpret_cast<LPARAM>(SkinManager));
        break;
    case WM_MOUSELEAVE:
        // Another control may have become active by now; its place must not be cleared.
        if (SkinManager && SkinManager->ActiveControl() == CtrlHandle)
            SkinManager->SetActiveControl(nullptr);
        break;
    default:
        break;
    }
    TacMainWnd::HandleMessage(Message);
    TrackActiveControl(Message.Msg);
}

// ---------------------------------------------------------------------------------------------------------
// TacBtnWnd: painting

bool TacBtnWnd::Pressed() {
    return (SendMessageA(CtrlHandle, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

// Gives 2 for pressed, 1 for hot and 0 for normal, tested in that order: a pressed button is 2
// whatever else holds, and a disabled one is 0 even when it is the default button. Pressed also
// ends any glow, so the call is not a pure query.
int32_t TacBtnWnd::ButtonState() {
    if (Pressed()) {
        ClearGlowEffects(false);
        return 2;
    }
    if (!IsWindowEnabled(CtrlHandle))
        return 0;
    if (SkinData->HasFocus || GetFocus() == CtrlHandle ||
        (SkinManager && SkinManager->ActiveControl() == CtrlHandle))
        return 1;
    // The low four style bits hold the button type and have to be compared as a number.
    // BS_DEFPUSHBUTTON with BS_MULTILINE is 0x2001; masked it gives 1, so a default button looks
    // hot at rest.
    return (StyleOf(CtrlHandle) & 0xF) == BS_DEFPUSHBUTTON ? 1 : 0;
}

UINT TacBtnWnd::CaptionFlags() const {
    UINT flags = DT_CENTER | DT_EXPANDTABS;
    // Only a multi-line button wraps its caption; measuring and drawing share these flags.
    if (StyleOf(CtrlHandle) & BS_MULTILINE)
        flags |= DT_WORDBREAK;
    if (ExStyleOf(CtrlHandle) & WS_EX_RTLREADING)
        flags |= DT_RTLREADING;
    return flags;
}

// Serves WM_PAINT and WM_PRINT, but only WM_PAINT gets BeginPaint and EndPaint. These run even
// when nothing is drawn, so a skipped paint still validates the window. While an animation runs
// the button is left alone unless sbPrintToDC is set.
void TacBtnWnd::PaintButton(vcl::TMessage& Message) {
    RefreshGeometry();
    PAINTSTRUCT ps{};
    const bool painting = Message.Msg == WM_PAINT;
    if (painting)
        BeginPaint(CtrlHandle, &ps);
    const bool printing = (SkinData->StateBits & sbPrintToDC) != 0;
    if (!AnimationRunning || printing) {
        // An update in progress postpones the painting; SCMD_ENDUPDATE sees the flag and redraws.
        SkinData->HoldPaint = AnimationRunning ? false : SkinData->IsUpdating();
        if (!SkinData->HoldPaint) {
            HDC dc = reinterpret_cast<HDC>(Message.WParam);
            const bool own = !dc;
            if (own)
                dc = GetDC(CtrlHandle);
            SkinData->LookStale = true;
            PrepareButtonCache();
            CopyToDC(dc, SkinData->LookCache.get());
            if (own)
                ReleaseDC(CtrlHandle, dc);
        }
    }
    if (painting)
        EndPaint(CtrlHandle, &ps);
}

// Builds the button in layers: section over the parent's background, caption, glyph, and last the
// fade for a disabled button, which has to cover all of them. Without a section or with an empty
// size it stops early and LookStale stays as it was.
void TacBtnWnd::PrepareButtonCache() {
    RefreshGeometry();
    TBgCacheInfo bg;
    SkinData->GetWindowParentBackground(CtrlHandle, bg);
    SkinData->PrepareCache();
    vcl::TBitmap* cache = SkinData->LookCache.get();
    cache->SetSize(WndSize.cx, WndSize.cy);
    const TsGeneralData* section = SkinData->Section();
    if (!section || WndSize.cx <= 0 || WndSize.cy <= 0)
        return;
    // A section may have fewer images than there are states: with States 2, pressed (2) becomes 1.
    // The inner max keeps the upper bound at 0 for States 0, since std::clamp needs its bounds in
    // order.
    const int32_t state = std::clamp(ButtonState(), 0, std::max(0, section->States - 1));
    PaintCtrlItem(*SkinData, bg, SkinData->HotPatternMask, SkinData->PatternMask, 0, cache, WndPos,
                  vcl::TRect(0, 0, WndSize.cx, WndSize.cy), state);
    PaintContent();
    PaintGlyph();
    if (!IsWindowEnabled(CtrlHandle)) {
        if (bg.Bitmap) {
            // The button's place within the parent's bitmap, with the last column and row
            // included: bg.X 5, WndPos.x 10 and a width of 80 give columns 15 to 94.
            const int32_t x = bg.X + WndPos.x, y = bg.Y + WndPos.y;
            BlendBitmapKeyed(cache, 0, 0, KeyPixel, DisabledBlend,
                             vcl::TRect(x, y, x + WndSize.cx - 1, y + WndSize.cy - 1), bg.Bitmap);
        } else {
            TintBitmapToColor(cache, vcl::TColor(bg.FillColor), DisabledBlend);
        }
    }
    SkinData->LookStale = false;
}

// The font of a host control wins over the one the window reports. This must run before
// CaptionRect, because TextExtent measures on the same canvas.
void TacBtnWnd::TakeFont() {
    vcl::TCanvas* canvas = SkinData->LookCache->Canvas();
    if (vcl::TControl* control = SkinData->HostControl())
        canvas->Font()->Assign(control->Font());
    else if (auto font = reinterpret_cast<HFONT>(SendMessageA(CtrlHandle, WM_GETFONT, 0, 0)))
        canvas->Font()->SetHandle(font);
}

void TacBtnWnd::PaintContent() {
    TakeFont();
    vcl::TRect r = CaptionRect();
    DrawCaption(r, CaptionFlags());
    const TsGeneralData* section = SkinData->Section();
    const bool focused = (SendMessageA(CtrlHandle, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0;
    // The dotted frame needs real keyboard focus as the window reports it, a caption to surround
    // and a section that allows it. It lies one pixel outside the caption's rectangle and so moves
    // with it when pressed.
    if (IsWindowEnabled(CtrlHandle) && focused && !WndText.empty() && section && section->ShowFocus) {
        r.Inflate(1, 1);
        DrawDottedFrame(SkinData->LookCache->Canvas(), r, vcl::clBtnFace, vcl::clBtnFace);
    }
}

void TacBtnWnd::DrawCaption(const vcl::TRect& Rect, UINT Flags) {
    vcl::TCanvas* canvas = SkinData->LookCache->Canvas();
    canvas->Brush()->SetStyle(vcl::bsClear);
    // Drawn as enabled even on a disabled button, whose faded look PrepareButtonCache adds over
    // the whole picture.
    DrawCtrlText(canvas, WndText, true, ButtonState() > 0, *SkinData, Flags, Rect);
}

// Centres the measured text and shifts it by one pixel while pressed. In a 100 x 30 button a 40 x
// 14 text gives (30, 8, 71, 22), with one spare column on the right; pressed it is (31, 9, 72,
// 23).
vcl::TRect TacBtnWnd::CaptionRect() {
    const vcl::TSize text = TextExtent();
    const int32_t left = (WndSize.cx - text.cx) / 2, top = (WndSize.cy - text.cy) / 2;
    vcl::TRect r(left, top, left + text.cx + 1, top + text.cy);
    if (Pressed())
        r.Offset(1, 1);
    return r;
}

int32_t TacBtnWnd::MaxCaptionWidth() {
    if (WndText.empty())
        return 0;
    const vcl::TSize glyph = GlyphSize();
    // In a button 100 wide this gives 98 without a glyph and 76 beside a glyph of 24; a glyph of
    // 120 gives 0 rather than a negative width.
    return glyph.cx == 0 ? WndSize.cx - 2 : std::max(0, WndSize.cx - glyph.cx);
}

vcl::TSize TacBtnWnd::TextExtent() {
    RECT r{0, 0, MaxCaptionWidth(), 0};
    HDC dc = SkinData->LookCache->Canvas()->Handle();
    // DT_CALCRECT draws nothing and only adjusts the rectangle. The width passed in limits a
    // wrapping caption; a single line may come out wider than it.
    DrawTextA(dc, WndText.c_str(), int(WndText.size()), &r, CaptionFlags() | DT_CALCRECT);
    return vcl::TSize(r.right - r.left, r.bottom - r.top);
}

// ---------------------------------------------------------------------------------------------------------
// TacSizerWnd

void TacSizerWnd::HandleMessage(vcl::TMessage& Message) {
    if (!IsSkinActive()) {
        TacMainWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT:
        PaintGrip();
        return;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        return;
    default:
        break;
    }
    TacMainWnd::HandleMessage(Message);
    if (Message.Msg == WM_NCHITTEST) {
        if (IsWindowEnabled(CtrlHandle) && SkinManager)
            SkinManager->SetActiveControl(nullptr);
        // Set after the base handling so that it replaces that answer: Windows then treats the
        // whole grip as the bottom right corner of a sizable frame.
        Message.Result = HTBOTTOMRIGHT;
    }
}

void TacSizerWnd::PaintGrip() {
    RefreshGeometry();
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(CtrlHandle, &ps);
    // Without a manager or a grip image nothing is drawn, though BeginPaint and EndPaint still
    // validate the window.
    const int32_t index = SkinManager ? SkinManager->FindOwnMaskIndex("GLOBALINFO", "GRIPIMAGE") : -1;
    if (dc && SkinManager && SkinManager->IsValidMaskIndex(index)) {
        const TsMaskData& mask = SkinManager->Tables().Masks[size_t(index)];
        std::unique_ptr<vcl::TBitmap> bitmap(CreateBitmap32(WndSize.cx, WndSize.cy));
        TParentBgRequest request;
        request.ClipRect = vcl::TRect(0, 0, WndSize.cx, WndSize.cy);
        // The grip's position in its parent, so that the background joins up with what surrounds
        // it.
        request.OffsetX = WndPos.x;
        request.OffsetY = WndPos.y;
        request.DC = bitmap->Canvas()->Handle();
        RequestWndBackground(request, ParentWnd, true);
        // A parent that answers without painting leaves its bitmap or colour in the answer.
        if (request.AnswerKind == 2 && request.Bitmap)
            BitBlt(request.DC, 0, 0, WndSize.cx, WndSize.cy, request.Bitmap->Canvas()->Handle(),
                   request.OffsetX, request.OffsetY, SRCCOPY);
        else if (request.AnswerKind == 1)
            FillRectOpaque(bitmap.get(), request.ClipRect, vcl::TColor(request.Color));
        // Puts the image in the bottom right corner: a frame 13 wide in a window 20 wide starts at
        // x = 7. A frame larger than the window starts at 0 and loses its far edge.
        const vcl::TPoint at(std::max(0, WndSize.cx - MaskFrameWidth(mask)),
                             std::max(0, WndSize.cy - MaskFrameHeight(mask)));
        // The bitmap serves as its own background here, so the parent's picture has to be in it
        // before the grip is drawn.
        DrawSkinMask(bitmap.get(), at, 0, 1, mask, InitBgCacheInfo(bitmap.get(), 0, 0));
        CopyToDC(dc, bitmap.get());
    }
    EndPaint(CtrlHandle, &ps);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

void acSBUtils_StaticStartup() {
    // Only the push button gets a registry row here; acSBUtils_StaticFinalize removes the same
    // row.
    RegisterAdapterCreator(akButton, [](const TacAdapterRequest& R) -> TacAdapterPtr<TacMainWnd> {
        return NewAdapter<TacBtnWnd>(R.Repaint, R.Handle, R.Section, R.Manager, R.SkinData);
    });
}

void acSBUtils_StaticFinalize() {
    UnregisterAdapterCreator(akButton);
}

} // namespace skin
