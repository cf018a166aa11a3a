/*
 * Gives an owner-drawn push button its skinned or plain look, its fades and its window shape, and
 * builds an image button with command-link support on top. Messages enter TsButtonSkin::WndProc
 * and are routed through three tables to small handlers, which decide whether and when the
 * inherited handling runs. Handlers start a fade, mark the look stale or repaint; Paint then
 * builds the cache, shapes the window and copies the cache out. While a fade timer exists, Paint
 * leaves the cache as it is and just copies it. Hover, press, hold and region state is carried
 * from one message to the next.
 */
#include "skin/forms/sButton.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acAlphaImageList.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"

namespace skin {

// Shared by all buttons: while it is set, CurrentState takes whichever button asks as pushed. It
// may therefore stay set just for the length of one synchronous redraw, as in PressFlash.
bool ButtonShowPressed = false;
// While set, Paint hands the window its region again even when the size is unchanged, and without
// asking for a redraw.
bool ButtonForceRegion = false;

namespace {

constexpr int32_t kButtonKindCode = 93;
// How long a click quicker than its fade keeps showing the pressed look.
constexpr DWORD kPressedFlashMs = 30;

// Gives nullptr without a manager, for a negative index and for one past the table's end, so
// callers test just the pointer. It points into the manager's table and must not be kept across a
// skin change.
const TsMaskData* ValidMask(const TsCommonData& Data) {
    TsSkinManager* manager = Data.SkinManager();
    if (!manager || Data.BorderMaskIndex < 0)
        return nullptr;
    const auto& masks = manager->Tables().Masks;
    return size_t(Data.BorderMaskIndex) < masks.size() ? &masks[size_t(Data.BorderMaskIndex)] : nullptr;
}

// The section's border is painted in every state but the normal one of a mask that leaves it out.
bool BorderShows(const TsMaskData& Mask, int32_t State) {
    return State != 0 || (Mask.DrawMode & 2) == 0;
}

// Source and target share the same coordinates. Empty or inverted rectangles are skipped, which is
// what a mask side of width 0 produces.
void Blit(HDC DC, const vcl::TRect& R, HDC Source) {
    if (R.Width() > 0 && R.Height() > 0)
        BitBlt(DC, R.left, R.top, R.Width(), R.Height(), Source, R.left, R.top, SRCCOPY);
}

bool LeftButtonHeld() {
    // The high bit tells whether the button is down at this moment, independent of which messages
    // have been handled yet.
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

// The application's hint is off while a press changes the look (a hint popping up would be painted
// over the fade).
class THintsOff {
public:
    // The earlier setting is remembered instead of assuming true, so an application that runs with
    // hints off keeps them off afterwards.
    THintsOff() : previous_(vcl::Application && vcl::Application->ShowHint()) {
        if (vcl::Application)
            vcl::Application->SetShowHint(false);
    }
    ~THintsOff() {
        if (vcl::Application)
            vcl::Application->SetShowHint(previous_);
    }
    // A copy would write the remembered setting back a second time when it goes out of scope.
    THintsOff(const THintsOff&) = delete;
    THintsOff& operator=(const THintsOff&) = delete;

private:
    bool previous_;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TImageMargins

void TImageMargins::DescribeClass(vcl::TClassBuilder<TImageMargins>& c) {
    c.Prop("Left", &TImageMargins::Left, &TImageMargins::SetLeft)
        .Prop("Top", &TImageMargins::Top, &TImageMargins::SetTop)
        .Prop("Right", &TImageMargins::Right, &TImageMargins::SetRight)
        .Prop("Bottom", &TImageMargins::Bottom, &TImageMargins::SetBottom);
}

// An index outside 0..3 or an unchanged value does nothing, so OnChange fires for real changes
// alone and the button is not redrawn needlessly.
void TImageMargins::SetMargin(int Index, int32_t Value) {
    if (Index < 0 || Index > 3 || values_[Index] == Value)
        return;
    values_[Index] = Value;
    Changed();
}

void TImageMargins::Assign(vcl::TPersistent* Source) {
    auto* other = dynamic_cast<TImageMargins*>(Source);
    if (!other) {
        vcl::TPersistent::Assign(Source);
        return;
    }
    // The four values are copied in one go and reported once, which costs the owner one redraw
    // instead of four. OnChange is not copied, so the target stays tied to its own owner.
    std::copy(std::begin(other->values_), std::end(other->values_), std::begin(values_));
    Changed();
}

void TImageMargins::Changed() {
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------------------------------------
// TsPendingRegion

void TsPendingRegion::Want() {
    // A marker takes the place of the handle, so a region is either wanted or made, not both. Drop
    // comes first because a made region would leak if it were overwritten.
    Drop();
    handle_ = kWanted;
}

// Just a made region is a real GDI object; the wanted marker must not reach DeleteObject.
void TsPendingRegion::Drop() {
    if (Made())
        DeleteObject(handle_);
    handle_ = nullptr;
}

// Takes over ownership of Region. It must not be the region already held, since that one is
// deleted before the new handle is stored.
void TsPendingRegion::Replace(HRGN Region) {
    Drop();
    handle_ = Region;
}

// Ownership passes to the caller, so the handle is cleared without being deleted. GiveRegion needs
// this, as the system owns a region once SetWindowRgn has accepted it.
HRGN TsPendingRegion::Take() {
    HRGN region = Handle();
    handle_ = nullptr;
    return region;
}

// ---------------------------------------------------------------------------------------------------------
// Plain helpers

vcl::TSize MeasureButtonText(vcl::TFont* Font, const vcl::AnsiString& Text, UINT Flags, int32_t Limit) {
    if (Text.empty())
        return vcl::TSize(0, 0);
    // A 1 x 1 bitmap supplies a device context, so text can be measured before the button has a
    // window. DT_CALCRECT makes DrawText compute the rectangle without drawing.
    vcl::TBitmap scratch;
    scratch.SetSize(1, 1);
    vcl::TCanvas* canvas = scratch.Canvas();
    if (Font)
        canvas->Font()->Assign(Font);
    // A negative limit, from a button narrower than its margins, counts as 0. With DT_WORDBREAK
    // the limit sets where lines break and the height grows; for a single line the width grows to
    // fit the text instead.
    RECT r = {0, 0, std::max(Limit, 0), 0};
    DrawTextA(canvas->Handle(), Text.c_str(), int(Text.size()), &r, Flags | DT_CALCRECT);
    return vcl::TSize(r.right - r.left, r.bottom - r.top);
}

// Returns the area left inside the frame. A pressed default button of 75 x 25 at the origin goes
// from (0, 0, 75, 25) to (1, 1, 74, 24) after the outer frame, (2, 2, 73, 23) after the shadow
// line and (3, 3, 74, 24) after the pressed shift.
vcl::TRect DrawPlainButtonFrame(vcl::TCanvas* Canvas, vcl::TRect Rect, bool Pressed, bool Disabled,
                                bool DefaultLook, bool Focused) {
    HDC dc = Canvas->Handle();
    const vcl::TRect client = Rect;
    if (DefaultLook || Focused) {
        Canvas->Brush()->SetStyle(vcl::bsSolid);
        Canvas->Brush()->SetColor(vcl::clWindowFrame);
        Canvas->FrameRect(Rect);
        InflateRect(&Rect, -1, -1);
    }
    if (Pressed) {
        Canvas->Brush()->SetColor(vcl::clBtnFace);
        Canvas->FillRect(Rect);
        Canvas->Brush()->SetColor(vcl::clBtnShadow);
        Canvas->FrameRect(Rect);
        InflateRect(&Rect, -1, -1);
        OffsetRect(&Rect, 1, 1);
    } else {
        // DFCS_ADJUSTRECT makes DrawFrameControl shrink r to the inside of the frame it drew, and
        // that becomes the result.
        UINT state = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (Disabled ? DFCS_INACTIVE : 0);
        RECT r = Rect;
        DrawFrameControl(dc, &r, DFC_BUTTON, state);
        Rect = r;
    }
    if (DefaultLook && Focused) {
        // Measured from the untouched outer rectangle, so the focus frame stays where it is when
        // the button goes down.
        vcl::TRect focus = client;
        InflateRect(&focus, -4, -4);
        Canvas->Pen()->SetColor(vcl::clWindowFrame);
        Canvas->Brush()->SetColor(vcl::clBtnFace);
        DrawFocusRect(dc, &focus);
    }
    // The canvas is left with a clear brush, so text drawn on it next does not fill its
    // background.
    Canvas->Brush()->SetStyle(vcl::bsClear);
    return Rect;
}

// ---------------------------------------------------------------------------------------------------------
// TsButtonSkin: state

TsButtonSkin::TsButtonSkin(vcl::TButton* Button, IButtonFace* Face, int32_t KindCode,
                           const TsButtonTraits& Traits)
    : button_(Button), face_(Face), traits_(Traits),
      skin_(Button, std::make_unique<TsCtrlSkinData>(Button, KindCode)) {}

// A fade must not outlive the core whose cache and button it works with.
TsButtonSkin::~TsButtonSkin() {
    StopFade();
}

bool TsButtonSkin::Destroying() const {
    return button_->ComponentState().Contains(vcl::csDestroying);
}

HWND TsButtonSkin::Wnd() const {
    // Asking for Handle would create the window if there is none, so its existence is tested first
    // and nullptr stands for a button without a window.
    return button_->HandleAllocated() ? const_cast<vcl::TButton*>(button_)->Handle() : nullptr;
}

bool TsButtonSkin::FromOwnManager(const vcl::TMessage& Message) const {
    // The skin commands carry the sending manager's pointer in LParam. A program may have several
    // managers, and this tells whether the message concerns this button's one.
    return Message.LParam == reinterpret_cast<LPARAM>(Manager());
}

// Answers 2 pressed, 1 hot or default, 0 normal. Down wins over everything else, and without a
// window the system's pushed state counts as not set.
int32_t TsButtonSkin::CurrentState() const {
    HWND wnd = Wnd();
    const LRESULT buttonState = wnd ? SendMessageA(wnd, BM_GETSTATE, 0, 0) : 0;
    const bool pushed = (buttonState & BST_PUSHED) != 0 || ButtonShowPressed;
    // A pushed button looks pressed while the mouse is over it or the left button is up. Dragging
    // off with the button held thus takes the pressed look away, while a press by the space bar
    // shows it wherever the mouse is.
    if ((pushed && (Data()->Hovered || !LeftButtonHeld())) || Down)
        return 2;
    const DWORD style = wnd ? DWORD(GetWindowLongA(wnd, GWL_STYLE)) : 0;
    // The window is owner-drawn, so the style test never holds; the default look comes from the flag.
    if (defaultLook_ || (style & 0xF) == BS_DEFPUSHBUTTON || Data()->IsHotState() ||
        (Designing() && button_->Default()))
        return 1;
    return 0;
}

void TsButtonSkin::SetDefaultLook(bool Value) {
    if (defaultLook_ == Value)
        return;
    defaultLook_ = Value;
    InvalidateLook();
}

// Whether the change fades or happens at once is settled by AnimatEventEnabled from the event, the
// button's own choice and the manager. The handlers here pass Direction 1 for entering, pressing
// and releasing and 2 for leaving, and Half for pressing alone.
void TsButtonSkin::ChangeLook(TacAnimatEvent Event, bool Half, uint8_t Direction) {
    ChangeWithFade(fadeTimer_, Data(), Half, Direction, AnimatEventEnabled(Event, AnimatEvents, Manager()));
}

void TsButtonSkin::AfterConstruction() {
    // A button created in code does not get Loaded, which belongs to streaming, so the skin data
    // is set up here as well. A streamed button passes through both.
    skin_.Loaded(button_->Font());
}

void TsButtonSkin::Loaded() {
    skin_.Loaded(button_->Font());
}

// ---------------------------------------------------------------------------------------------------------
// TsButtonSkin: painting

void TsButtonSkin::PaintBorder(vcl::TBitmap* Cache, int32_t State, HRGN Region) {
    // Without a valid mask the button simply has no border. The region goes along to the border
    // painting, which may cut the corners out of it.
    const TsMaskData* mask = ValidMask(*Data());
    if (mask && BorderShows(*mask, State))
        PaintBorderStretched(Cache, Region, true, State, *mask);
}

// Bg, region, border, hue and saturation, face, disabled look: one pass over the cache per paint.
void TsButtonSkin::BuildCache() {
    TsCtrlSkinData& data = *Data();
    const TsGeneralData* section = data.Section();
    // The parent's background is fetched first because both the button's background and the
    // disabled look are painted from lastBg_.
    data.GetParentBackground(lastBg_);
    data.PrepareCache();
    vcl::TBitmap* cache = data.LookCache.get();
    // Without a section or with an empty size the build ends here and LookStale keeps its value,
    // so the look is not taken as finished.
    if (!section || cache->Width() <= 0 || cache->Height() <= 0)
        return;
    cache->Canvas()->Font()->Assign(button_->Font());
    // The state is fitted to what the section offers: with 2 states a pressed button (2) is
    // painted as 1, with a single state the result is 0. A States value of 0 also ends at 0,
    // because the lower limit is applied last.
    const int32_t state = std::max(0, std::min(CurrentState(), section->States - 1));
    const vcl::TPoint offset(button_->Left(), button_->Top());
    const vcl::TRect bounds(0, 0, cache->Width(), cache->Height());
    PaintCtrlBg(data, lastBg_, state, cache, offset, bounds);
    // The region starts as the full rectangle. During a fade or a running animation it is left
    // alone, so the window's shape does not change in the middle of one.
    if (!AnimationRunning && !fadeTimer_)
        region_.Replace(CreateRectRgn(0, 0, bounds.right, bounds.bottom));
    if (face_->BorderUnderFace())
        PaintBorder(cache, state, region_.Handle());
    // Hue and saturation change the pixels that are in the cache by now. The caption and glyph are
    // painted after them and keep their own colours.
    if (data.HUEOffset() != 0)
        BitmapRotateHue(cache, data.HUEOffset());
    if (data.Saturation() != 0)
        BitmapAdjustSaturation(cache, data.Saturation());
    face_->PaintFace(cache->Canvas());
    if (!face_->BorderUnderFace())
        PaintBorder(cache, state, region_.Handle());
    // The disabled look comes after border and face because it works on the finished picture.
    // CacheBuilt follows it, so an owner's additions are not greyed.
    if (!button_->Enabled())
        ApplyDisabledKind(cache, DisabledKind, button_, lastBg_, offset);
    face_->CacheBuilt(cache);
    data.LookStale = false;
}

// The corners first, so that the parent shows through them before the region cuts them away.
void TsButtonSkin::CopyCorners(HDC DC) {
    const TsMaskData* mask = ValidMask(*Data());
    vcl::TBitmap* cache = Data()->LookCache.get();
    if (!mask || !cache)
        return;
    const int32_t w = cache->Width(), h = cache->Height();
    HDC source = cache->Canvas()->Handle();
    Blit(DC, vcl::TRect(0, 0, mask->WL, mask->WT), source);
    Blit(DC, vcl::TRect(0, h - mask->WB, w, h), source);
    Blit(DC, vcl::TRect(w - mask->WR, h - mask->WB, w, h), source);
    Blit(DC, vcl::TRect(w - mask->WR, 0, w, mask->WT), source);
}

// A region is given when one was wanted or the button's size changed since the last one; an unchanged
// button keeps the region its window has.
void TsButtonSkin::GiveRegion(bool WasPending, bool Redraw) {
    const vcl::TRect bounds = button_->BoundsRect();
    const bool resized = bounds.Width() != lastBounds_.Width() || bounds.Height() != lastBounds_.Height();
    // Nobody takes the new region here, so it is deleted; otherwise an unchanged button would lose
    // a GDI object with its paints.
    if (!WasPending && !resized) {
        region_.Drop();
        return;
    }
    // The window takes over the region, hence Take and not Handle. With Redraw set the system
    // repaints the window after the change, which Paint avoids for a forced region.
    SetWindowRgn(Wnd(), region_.Take(), Redraw ? TRUE : FALSE);
    // Shrinking either side uncovers parent pixels. The comparison and the strips need the old
    // rectangle, so lastBounds_ is replaced last.
    const bool shrank = bounds.Width() < lastBounds_.Width() || bounds.Height() < lastBounds_.Height();
    if (shrank && !lastBg_.Ready)
        InvalidateParentStrips(lastBounds_);
    lastBounds_ = bounds;
}

// The parent's pixels the old corners covered come back: the right edge's top and bottom, the bottom left.
void TsButtonSkin::InvalidateParentStrips(const vcl::TRect& Old) {
    const TsMaskData* mask = ValidMask(*Data());
    vcl::TWinControl* parent = button_->Parent();
    // An empty Old means that no region was given yet, so there are no old corners to clear.
    if (!mask || !parent || !parent->HandleAllocated() || Old.IsEmpty())
        return;
    // BoundsRect is in the parent's coordinates, so the strips can go straight to the parent's
    // window. For Old (10, 10, 110, 40) with WR 5 and WT 4 the first strip is (105, 10, 110, 14).
    const vcl::TRect strips[3] = {
        vcl::TRect(Old.right - mask->WR, Old.top, Old.right, Old.top + mask->WT),
        vcl::TRect(Old.right - mask->WR, Old.bottom - mask->WB, Old.right, Old.bottom),
        vcl::TRect(Old.left, Old.bottom - mask->WB, Old.left + mask->WL, Old.bottom)};
    for (const vcl::TRect& strip : strips)
        InvalidateRect(parent->Handle(), &strip, TRUE);
}

void TsButtonSkin::Paint(HDC GivenDC) {
    // During an animation the screen belongs to it, so the button paints just into the device
    // context it is being printed to.
    if (AnimationRunning && !skin_.IsPrintTarget(GivenDC))
        return;
    HWND wnd = Wnd();
    if (!wnd)
        return;
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint belong to a paint of the window itself. A DC that was handed in is
    // the caller's and is used as it stands.
    const bool begin = !AnimationRunning && !GivenDC;
    HDC dc = GivenDC;
    if (begin)
        dc = BeginPaint(wnd, &ps);
    TsCtrlSkinData& data = *Data();
    // During an update the paint request is used up without drawing anything. HoldPaint records
    // that, and OnEndUpdate repaints because of it.
    data.HoldPaint = data.IsUpdating();
    if (!data.HoldPaint) {
        if (!fadeTimer_) {
            // A forced region is given without a redraw: the redraw would paint, and force it, again.
            const bool wanted = region_.Wanted();
            const bool wasPending = wanted || ButtonForceRegion;
            // The wish is noted in wasPending before the marker goes, so that the build can put a
            // real region in its place.
            if (wanted)
                region_.Drop();
            BuildCache();
            const TsGeneralData* section = data.Section();
            // The same clamping as in BuildCache, so the corners are painted for the state the
            // cache shows.
            const int32_t state = section ? std::max(0, std::min(CurrentState(), section->States - 1)) : 0;
            PaintBorderCorners(data, state);
            CopyCorners(dc);
            // Just a window on the screen gets a region: a printed button shares a foreign DC, and
            // in the designer the button stays a full rectangle.
            if (!skin_.IsPrintTarget(dc) && !Designing() && region_.Made())
                GiveRegion(wasPending, wanted);
        }
        if (vcl::TBitmap* cache = data.LookCache.get()) {
            const int saved = SaveDC(dc);
            // The copy is done for both cases: it shows the cache just built, or the step a
            // running fade has left there.
            BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
            RestoreDC(dc, saved);
        }
    }
    if (begin)
        EndPaint(wnd, &ps);
}

void TsButtonSkin::DrawUnskinned(const DRAWITEMSTRUCT& Item) {
    vcl::TCanvas canvas;
    // The canvas borrows the system's DC. The handle is cleared at the end so that the canvas does
    // not keep hold of a DC it does not own.
    canvas.SetHandle(Item.hDC);
    const bool pressed = (Item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (Item.itemState & ODS_DISABLED) != 0;
    const bool focused = (Item.itemState & ODS_FOCUS) != 0;
    DrawPlainButtonFrame(&canvas, Item.rcItem, pressed, disabled, defaultLook_, focused);
    face_->PaintFace(&canvas);
    canvas.SetHandle(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// TsButtonSkin: mouse

// A click quicker than the fade it started: the pressed look is shown for a moment before the release's
// fade, or the user would never see it.
void TsButtonSkin::PressFlash() {
    // The flash is needed just while the press fade is unfinished, for example at level 3 of 8. A
    // finished fade has shown the pressed look in full.
    if (!fadeTimer_ || fadeTimer_->FadeLevel >= fadeTimer_->Iterations)
        return;
    // With a fade running, Paint would copy the fade's cache instead of building the pressed one.
    StopFade();
    skin_.MarkBgChanged();
    ButtonShowPressed = true;
    // The redraw has to happen inside this call, because the flag is cleared on the next line and
    // a later WM_PAINT would no longer see it.
    skin_.RedrawNow();
    ButtonShowPressed = false;
    // The thread waits here, so the release's fade starts after the pressed look has been visible
    // for that time.
    Sleep(kPressedFlashMs);
}

// The inherited handling runs first, so that the system's pushed state is set when CurrentState is
// asked for the new look. Double clicks come here too, so a quick second press looks like the
// first.
void TsButtonSkin::OnLButtonDown(vcl::TMessage& M, const TsHandOn& HandOn) {
    HandOn(M);
    if (!button_->Enabled() || Designing())
        return;
    Data()->HoldPaint = false;
    THintsOff hints;
    // Marks a press that began on this enabled button; OnLButtonUp ignores a release without it.
    mousePressed_ = true;
    // A button held down already shows the pressed look, so there is nothing to fade to.
    if (!Down)
        ChangeLook(aeMouseDown, true, 1);
}

// The inherited handling may run the click handler, which can close the form or change the skin.
// Whether the button is being destroyed or has lost its skin is therefore asked afterwards, before
// anything is painted.
void TsButtonSkin::OnLButtonUp(vcl::TMessage& M, const TsHandOn& HandOn) {
    HandOn(M);
    if (!mousePressed_)
        return;
    mousePressed_ = false;
    if (Destroying() || !Skinned())
        return;
    PressFlash();
    Data()->HoldPaint = false;
    ChangeLook(aeMouseUp, false, 1);
}

// Releasing the space bar ends a press without a mouse message. The repaint comes after the
// inherited handling, when the system no longer reports the button as pushed.
void TsButtonSkin::OnKeyUp(vcl::TMessage& M, const TsHandOn& HandOn) {
    HandOn(M);
    if (M.WParam == VK_SPACE)
        skin_.Repaint();
}

// ---------------------------------------------------------------------------------------------------------
// TsButtonSkin: skin commands

void TsButtonSkin::OnSkinLoaded(vcl::TMessage& M, const TsHandOn& HandOn) {
    // A skin loaded by another manager stops the fade if the traits ask for it, but does not ask
    // for a new region, as this button's mask has not changed.
    const bool own = FromOwnManager(M);
    if (own || traits_.StopFadeOnAnyLoad)
        StopFade();
    // A new skin may have other corners at the same size, and without the wish GiveRegion would
    // keep the old shape. It is noted before the message goes on, in case that leads to a paint.
    if (own)
        region_.Want();
    HandOn(M);
}

void TsButtonSkin::OnSkinRemoved(vcl::TMessage& M, const TsHandOn& HandOn) {
    if (!FromOwnManager(M) || Destroying()) {
        HandOn(M);
        return;
    }
    StopFade();
    // The inherited handling gets the message before the skin's shape is taken from the window.
    HandOn(M);
    region_.Drop();
    // A null region gives the window back its full rectangle; without it the plain button would
    // still be cut to the skin's corners.
    if (HWND wnd = Wnd())
        SetWindowRgn(wnd, nullptr, TRUE);
    // Empty bounds make the next skinned paint see a changed size, so a region is given again.
    lastBounds_ = vcl::TRect();
    button_->Invalidate();
}

void TsButtonSkin::OnRefresh(vcl::TMessage& M, const TsHandOn& HandOn) {
    if (!FromOwnManager(M)) {
        HandOn(M);
        return;
    }
    StopFade();
    region_.Want();
    HandOn(M);
    // When the button is being printed into a DC, a repaint on the screen is left out.
    if ((Data()->StateBits & sbPrintToDC) == 0)
        skin_.Repaint();
}

void TsButtonSkin::OnIsSkinned(vcl::TMessage& M, const TsHandOn&) {
    // The value PaintControlsTo compares with when it asks whether a control is skinned.
    M.Result = 1;
}

void TsButtonSkin::OnStopFade(vcl::TMessage&, const TsHandOn&) {
    StopFade();
}

void TsButtonSkin::OnPrepareCache(vcl::TMessage& M, const TsHandOn& HandOn) {
    BuildCache();
    HandOn(M);
}

void TsButtonSkin::OnPaintBitmap(vcl::TMessage& M, const TsHandOn& HandOn) {
    // A region made for the window is of no use to a bitmap. A mere wish is kept, so the next
    // paint on the screen still gives the shape.
    if (region_.Made())
        region_.Drop();
    HandOn(M);
}

void TsButtonSkin::OnQueryApp(vcl::TMessage& M, const TsHandOn&) {
    M.Result = reinterpret_cast<LRESULT>(vcl::Application.Get());
}

void TsButtonSkin::OnEndUpdate(vcl::TMessage&, const TsHandOn&) {
    // Repaints just when a paint was swallowed during the update; otherwise the screen is already
    // current.
    if (!Data()->HoldPaint)
        return;
    Data()->HoldPaint = false;
    skin_.Repaint();
}

void TsButtonSkin::OnSetRepaintFlag(vcl::TMessage& M, const TsHandOn& HandOn) {
    // With argument 1 the cache is rebuilt at once, before the inherited handling sees the
    // command.
    if (SkinCommandArgument(M.WParam) == 1)
        BuildCache();
    HandOn(M);
}

// ---------------------------------------------------------------------------------------------------------
// TsButtonSkin: window messages while skinned

void TsButtonSkin::OnMove(vcl::TMessage& M, const TsHandOn& HandOn) {
    // A transparent look contains the parent's pixels from the old place, so it has to be rebuilt
    // after a move. Props[0] is the normal look and Props[1] the active one, which counts just
    // while the state is above 0.
    const TsGeneralData* section = Data()->Section();
    if (section &&
        (section->Props[0].Transparency > 0 || (CurrentState() > 0 && section->Props[1].Transparency > 0)))
        skin_.Repaint();
    HandOn(M);
}

void TsButtonSkin::OnSize(vcl::TMessage& M, const TsHandOn& HandOn) {
    if (traits_.ClearGlowsOnSize)
        ClearGlowEffects(false);
    HandOn(M);
}

// Serves both WM_SETFOCUS and CM_ENTER, which can arrive nested for one change of focus.
// inFocusChange_ lets the inner one pass straight through, so redrawing is switched off and on
// once.
void TsButtonSkin::OnSetFocus(vcl::TMessage& M, const TsHandOn& HandOn) {
    if (!button_->Visible() || Designing() || !button_->Enabled() || Destroying() || inFocusChange_) {
        HandOn(M);
        return;
    }
    inFocusChange_ = true;
    // With redraw off the system's button cannot draw its own focus look over the skin; the
    // skinned look follows by InvalidateLook.
    skin_.WithRedrawOff([&] { HandOn(M); });
    inFocusChange_ = false;
    // A running fade paints the new look on its next step.
    if (!fadeTimer_)
        InvalidateLook();
}

// The fade goes first, since with it running Paint would go on copying its cache and not show the
// look without focus.
void TsButtonSkin::OnKillFocus(vcl::TMessage& M, const TsHandOn& HandOn) {
    StopFade();
    skin_.WithRedrawOff([&] { HandOn(M); });
    Data()->HasFocus = false;
    InvalidateLook();
    Data()->RemoveGlow();
}

// Used for WM_ENABLE: the system's button would redraw itself on it, while the skinned look is
// refreshed by OnEnabledChanged.
void TsButtonSkin::Swallow(vcl::TMessage&, const TsHandOn&) {}

void TsButtonSkin::OnPaint(vcl::TMessage& M, const TsHandOn&) {
    // WParam is 0 for a paint of the window and a DC when another painter wants the button drawn
    // into its own.
    Paint(reinterpret_cast<HDC>(M.WParam));
    M.Result = 0;
}

// Erasing is skipped while the button is shown, because the cache covers its whole rectangle and a
// wiped background would flicker before it.
void TsButtonSkin::OnErase(vcl::TMessage& M, const TsHandOn& HandOn) {
    if (skin_.VisibleOrDesigning())
        M.Result = traits_.EraseAnswer;
    else
        HandOn(M);
}

void TsButtonSkin::OnPosChanged(vcl::TMessage& M, const TsHandOn& HandOn) {
    // Marked before the inherited handling, which sends WM_MOVE and WM_SIZE on and may already
    // lead to a paint with the old background.
    skin_.MarkBgChanged();
    HandOn(M);
}

void TsButtonSkin::OnPrint(vcl::TMessage& M, const TsHandOn&) {
    Data()->HoldPaint = false;
    // Without a DC nothing is done; Paint would take a null DC as a paint of the window and call
    // BeginPaint.
    if (M.WParam)
        Paint(reinterpret_cast<HDC>(M.WParam));
}

void TsButtonSkin::OnDialogChar(vcl::TMessage& M, const TsHandOn& HandOn) {
    // Space on the focused button presses it, so a running hover fade and glow are ended and the
    // look is redrawn without waiting for them.
    if (M.WParam == VK_SPACE && button_->Enabled() && button_->Focused()) {
        StopFade();
        skin_.MarkBgChanged();
        Data()->RemoveGlow();
        skin_.Repaint();
    }
    HandOn(M);
}

void TsButtonSkin::OnFocusChanged(vcl::TMessage& M, const TsHandOn& HandOn) {
    if (button_->Visible())
        skin_.WithRedrawOff([&] { HandOn(M); });
    else
        HandOn(M);
}

void TsButtonSkin::OnTextChanged(vcl::TMessage& M, const TsHandOn& HandOn) {
    // With the trait set a hidden button keeps its look on a text change; without it the look is
    // invalidated in either case.
    if (!traits_.TextChangeNeedsShowing || skin_.VisibleOrDesigning())
        InvalidateLook();
    HandOn(M);
}

void TsButtonSkin::OnMouseEnterMsg(vcl::TMessage& M, const TsHandOn& HandOn) {
    // A repeated enter message while Hovered is set neither fires the event again nor restarts the
    // fade. It is still handed on.
    if (button_->Enabled() && !Designing() && !Data()->Hovered) {
        if (OnMouseEnter)
            OnMouseEnter(button_);
        // Set before ChangeLook, so that the state asked for the fade's target already counts the
        // mouse as over the button.
        Data()->Hovered = true;
        ChangeLook(aeMouseEnter, false, 1);
    }
    HandOn(M);
}

// Has no test for Enabled, unlike entering: a button disabled under the mouse must still lose its
// hovered state, or it would look hot when enabled again.
void TsButtonSkin::OnMouseLeaveMsg(vcl::TMessage& M, const TsHandOn& HandOn) {
    if (OnMouseLeave)
        OnMouseLeave(button_);
    Data()->Hovered = false;
    ChangeLook(aeMouseLeave, false, 2);
    HandOn(M);
}

void TsButtonSkin::OnUIActivate(vcl::TMessage& M, const TsHandOn& HandOn) {
    Data()->HoldPaint = false;
    HandOn(M);
}

void TsButtonSkin::OnSetFont(vcl::TMessage& M, const TsHandOn& HandOn) {
    // The font goes in first, because the caption is measured and painted with it when the look is
    // rebuilt.
    HandOn(M);
    Data()->HoldPaint = false;
    InvalidateLook();
}

void TsButtonSkin::OnCancelMode(vcl::TMessage& M, const TsHandOn& HandOn) {
    HandOn(M);
    Data()->RemoveGlow();
}

void TsButtonSkin::OnVisibleChanged(vcl::TMessage& M, const TsHandOn& HandOn) {
    HandOn(M);
    // With the trait a hidden button leaves its background mark alone. Without it hiding marks the
    // background as changed, but the repaint still waits until the button is visible.
    if (traits_.VisibleChangeWhenShown && !button_->Visible())
        return;
    skin_.MarkBgChanged();
    Data()->HoldPaint = false;
    if (button_->Visible())
        skin_.Repaint();
}

void TsButtonSkin::OnEnabledChanged(vcl::TMessage& M, const TsHandOn& HandOn) {
    // The inherited handling comes first, so the look is chosen by the new Enabled value.
    // Disabling also ends the fade, whose steps would show the enabled look.
    HandOn(M);
    if (!button_->Enabled())
        StopFade();
    Data()->HoldPaint = false;
    InvalidateLook();
}

void TsButtonSkin::OnSetText(vcl::TMessage& M, const TsHandOn& HandOn) {
    auto* windowed = static_cast<vcl::TWinControl*>(button_);
    if (!traits_.RedrawOffOnSetText || !windowed->Showing()) {
        HandOn(M);
        return;
    }
    // Setting the text makes the system's button draw at once. Redraw is off for that moment, and
    // the fade is stopped because its pictures hold the old caption.
    StopFade();
    skin_.WithRedrawOff([&] { HandOn(M); });
}

void TsButtonSkin::OnDrawItemSkinned(vcl::TMessage& M, const TsHandOn&) {
    // WM_PAINT draws the whole skinned button, so the owner-draw request is answered as done. The
    // cleared parameters leave no item for later code to draw from.
    M.WParam = 0;
    M.LParam = 0;
    M.Result = 1;
}

// ---------------------------------------------------------------------------------------------------------
// TsButtonSkin: unskinned

void TsButtonSkin::OnHoverUnskinned(vcl::TMessage& M, const TsHandOn& HandOn) {
    const bool enter = M.Msg == vcl::CM_MOUSEENTER;
    Data()->Hovered = enter;
    if (traits_.HoverRepaintsUnskinned)
        button_->Invalidate();
    const vcl::TNotifyEvent& event = enter ? OnMouseEnter : OnMouseLeave;
    if (event)
        event(button_);
    HandOn(M);
}

void TsButtonSkin::OnDrawItemUnskinned(vcl::TMessage& M, const TsHandOn&) {
    // The request counts as answered even when no item came with it, in which case nothing is
    // drawn.
    if (auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(M.LParam))
        DrawUnskinned(*item);
    M.Result = 1;
}

// ---------------------------------------------------------------------------------------------------------
// TsButtonSkin: the message table

struct TsButtonRows {
    using S = TsButtonSkin;
    // The skin commands this button answers itself. A new command needs a row here to reach its
    // handler.
    static constexpr TsMessageRow<S> Commands[] = {
        {SCMD_SKINLOADED, &S::OnSkinLoaded},   {SCMD_SKINREMOVED, &S::OnSkinRemoved},
        {SCMD_REFRESH, &S::OnRefresh},         {SCMD_ISSKINNED, &S::OnIsSkinned},
        {SCMD_STOPFADE, &S::OnStopFade},       {SCMD_PREPARECACHE, &S::OnPrepareCache},
        {SCMD_PAINTBITMAP, &S::OnPaintBitmap}, {SCMD_QUERYAPP, &S::OnQueryApp},
        {SCMD_ENDUPDATE, &S::OnEndUpdate},     {SCMD_SETREPAINTFLAG, &S::OnSetRepaintFlag},
    };
    // Used while a skin is active. Some handlers serve two messages: focus and enter, kill focus
    // and exit, erasing and the UI state update, press and double click.
    static constexpr TsMessageRow<S> Skinned[] = {
        {WM_MOVE, &S::OnMove},
        {WM_SIZE, &S::OnSize},
        {WM_SETFOCUS, &S::OnSetFocus},
        {vcl::CM_ENTER, &S::OnSetFocus},
        {WM_KILLFOCUS, &S::OnKillFocus},
        {vcl::CM_EXIT, &S::OnKillFocus},
        {WM_ENABLE, &S::Swallow},
        {WM_PAINT, &S::OnPaint},
        {WM_ERASEBKGND, &S::OnErase},
        {WM_UPDATEUISTATE, &S::OnErase},
        {WM_WINDOWPOSCHANGED, &S::OnPosChanged},
        {WM_PRINT, &S::OnPrint},
        {vcl::CM_DIALOGCHAR, &S::OnDialogChar},
        {vcl::CM_FOCUSCHANGED, &S::OnFocusChanged},
        {vcl::CM_TEXTCHANGED, &S::OnTextChanged},
        {vcl::CM_MOUSEENTER, &S::OnMouseEnterMsg},
        {vcl::CM_MOUSELEAVE, &S::OnMouseLeaveMsg},
        {vcl::CM_UIACTIVATE, &S::OnUIActivate},
        {WM_SETFONT, &S::OnSetFont},
        {vcl::CM_CANCELMODE, &S::OnCancelMode},
        {vcl::CM_VISIBLECHANGED, &S::OnVisibleChanged},
        {vcl::CM_ENABLEDCHANGED, &S::OnEnabledChanged},
        {WM_SETTEXT, &S::OnSetText},
        {vcl::CN_DRAWITEM, &S::OnDrawItemSkinned},
        {WM_LBUTTONDOWN, &S::OnLButtonDown},
        {WM_LBUTTONDBLCLK, &S::OnLButtonDown},
        {WM_LBUTTONUP, &S::OnLButtonUp},
        {WM_KEYUP, &S::OnKeyUp},
    };
    // Without a skin the system's owner drawing is used, so just hovering and the drawing request
    // are handled here.
    static constexpr TsMessageRow<S> Unskinned[] = {
        {vcl::CM_MOUSEENTER, &S::OnHoverUnskinned},
        {vcl::CM_MOUSELEAVE, &S::OnHoverUnskinned},
        {vcl::CN_DRAWITEM, &S::OnDrawItemUnskinned},
    };
};

void TsButtonSkin::WndProc(vcl::TMessage& Message, const TsHandOn& Inherited) {
    // Answered before the routing because it does not depend on a skin: an owner-drawn button is
    // asked for its size, which is the control's own.
    if (Message.Msg == vcl::CN_MEASUREITEM) {
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam)) {
            item->itemWidth = UINT(button_->Width());
            item->itemHeight = UINT(button_->Height());
        }
        Message.Result = 1;
        return;
    }
    skin_.Route<TsButtonSkin>(*this, Message, TsButtonRows::Commands, TsButtonRows::Skinned,
                              TsButtonRows::Unskinned, Inherited);
}

// ---------------------------------------------------------------------------------------------------------
// TsButton

namespace {
constexpr TsButtonTraits kButtonTraits{};
} // namespace

void TsButton::DescribeClass(vcl::TClassBuilder<TsButton>& c) {
    c.Prop("SkinData", &TsButton::SkinData)
        .Prop("OnMouseEnter", &TsButton::GetOnMouseEnter, &TsButton::SetOnMouseEnter)
        .Prop("OnMouseLeave", &TsButton::GetOnMouseLeave, &TsButton::SetOnMouseLeave)
        .Prop("AnimatEvents", &TsButton::AnimatEvents, &TsButton::SetAnimatEvents)
        .Prop("ShowFocus", &TsButton::ShowFocus, &TsButton::SetShowFocus)
        .Prop("DisabledKind", &TsButton::DisabledKind, &TsButton::SetDisabledKind)
        .Prop("Down", &TsButton::Down, &TsButton::SetDown)
        .Prop("FocusMargin", &TsButton::FocusMargin, &TsButton::SetFocusMargin)
        .Prop("CommandLinkHint", &TsButton::CommandLinkHint, &TsButton::SetCommandLinkHint)
        .Prop("DisabledImageIndex", &TsButton::DisabledImageIndex, &TsButton::SetDisabledImageIndex)
        .Prop("HotImageIndex", &TsButton::HotImageIndex, &TsButton::SetHotImageIndex)
        .Prop("Images", &TsButton::Images, &TsButton::SetImages)
        .Prop("ImageAlignment", &TsButton::ImageAlignment, &TsButton::SetImageAlignment)
        .Prop("ImageIndex", &TsButton::ImageIndex, &TsButton::SetImageIndex)
        .Prop("ImageMargins", &TsButton::ImageMargins, &TsButton::SetImageMargins)
        .Prop("PressedImageIndex", &TsButton::PressedImageIndex, &TsButton::SetPressedImageIndex)
        .Prop("SelectedImageIndex", &TsButton::SelectedImageIndex, &TsButton::SetSelectedImageIndex)
        .Prop("ContentMargin", &TsButton::ContentMargin, &TsButton::SetContentMargin)
        .Prop("Style", &TsButton::Style, &TsButton::SetStyle)
        .Prop("Reflected", &TsButton::Reflected, &TsButton::SetReflected);
}

TsButton::TsButton(vcl::TComponent* AOwner)
    : TButton(AOwner), core_(std::make_unique<TsButtonSkin>(this, this, kButtonKindCode, kButtonTraits)),
      imageChangeLink_(std::make_unique<vcl::TChangeLink>()),
      imageMargins_(std::make_unique<TImageMargins>()) {
    controlStyle_ -= vcl::TControlStyle{vcl::csOpaque};
    // Without this style the second click of a fast pair counts as an ordinary click, so quick
    // repeated clicking is not lost.
    controlStyle_ -= vcl::TControlStyle{vcl::csDoubleClicks};
    imageChangeLink_->OnChange = [this](vcl::TObject*) { ImagesChanged(); };
    // The margins report their changes the same way the image list does, so both lead to one
    // redraw path.
    imageMargins_->OnChange = [this](vcl::TObject*) { ImagesChanged(); };
    SetWordWrap(true);
}

TsButton::~TsButton() {
    // The list does not own the link and would be left with a pointer to a freed one.
    if (images_)
        images_->UnRegisterChanges(imageChangeLink_.get());
    core_->StopFade();
}

void TsButton::AfterConstruction() {
    TButton::AfterConstruction();
    core_->AfterConstruction();
}

void TsButton::Loaded() {
    TButton::Loaded();
    core_->Loaded();
}

void TsButton::CreateParams(vcl::TCreateParams& Params) {
    TButton::CreateParams(Params);
    // The type bits are replaced as a whole, because the button types are values and not flags.
    // This also removes the default-button type, which is why CurrentState relies on defaultLook_.
    Params.Style = (Params.Style & ~DWORD(BS_TYPEMASK)) | BS_OWNERDRAW;
}

void TsButton::SetButtonStyle(bool ADefault) {
    // Noted in the core first, so that a redraw caused by the inherited call already shows the new
    // default look.
    core_->SetDefaultLook(ADefault);
    TButton::SetButtonStyle(ADefault);
}

void TsButton::WndProc(vcl::TMessage& Message) {
    core_->WndProc(Message, [this](vcl::TMessage& M) { TButton::WndProc(M); });
}

void TsButton::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    TButton::Notification(AComponent, Operation);
    // Reached through FreeNotification when the list is destroyed before the button.
    if (Operation == vcl::opRemove && AComponent == images_)
        SetImages(nullptr);
}

void TsButton::ImagesChanged() {
    if (images_)
        core_->Data()->Invalidate();
}

void TsButton::SetDown(bool Value) {
    core_->Skin().Store(core_->Down, Value);
}

void TsButton::SetDisabledKind(TsDisabledKind Value) {
    core_->Skin().Store(core_->DisabledKind, Value);
}

void TsButton::SetAnimatEvents(TacAnimatEvents Value) {
    core_->Skin().Store(core_->AnimatEvents, Value);
}

void TsButton::SetShowFocus(bool Value) {
    core_->Skin().Store(core_->ShowFocus, Value);
}

void TsButton::SetReflected(bool Value) {
    core_->Skin().Store(core_->Reflected, Value);
}

void TsButton::SetStyle(TButtonStyle Value) {
    core_->Skin().Store(style_, Value);
}

void TsButton::SetContentMargin(int32_t Value) {
    core_->Skin().Store(contentMargin_, Value);
}

void TsButton::SetCommandLinkHint(const vcl::AnsiString& Value) {
    core_->Skin().Store(commandLinkHint_, Value);
}

void TsButton::SetImages(vcl::TCustomImageList* Value) {
    if (images_ == Value)
        return;
    // The same order as in the bit button: leave the old list completely, then store and join the
    // new one. Either of the two may be nullptr.
    if (images_) {
        images_->UnRegisterChanges(imageChangeLink_.get());
        images_->RemoveFreeNotification(this);
    }
    images_ = Value;
    if (images_) {
        images_->RegisterChanges(imageChangeLink_.get());
        images_->FreeNotification(this);
    }
    core_->Data()->Invalidate();
}

void TsButton::SetImageAlignment(TImageAlignment Value) {
    if (imageAlignment_ == Value)
        return;
    imageAlignment_ = Value;
    ImagesChanged();
}

// Shared by the index properties, with Field referring to the member to change. Any value is
// stored; ValidIndex judges it at the time of use.
void TsButton::SetIndex(int32_t& Field, int32_t Value) {
    if (Field == Value)
        return;
    Field = Value;
    ImagesChanged();
}

bool TsButton::ValidIndex(int32_t Index) const {
    return images_ && Index >= 0 && Index < images_->Count();
}

// ---- Geometry ----

int32_t TsButton::ImageIndexByState() const {
    const int32_t current = CurrentState();
    // Disabled comes before pressed, pressed before focused, and focused before hot, so a focused
    // button under the mouse shows the selected image.
    const int32_t state = !Enabled()                               ? 4
                          : current == 2                           ? 2
                          : const_cast<TsButton*>(this)->Focused() ? 3
                                                                   : current;
    const int32_t byState[5] = {imageIndex_, hotImageIndex_, pressedImageIndex_, selectedImageIndex_,
                                disabledImageIndex_};
    // A state without a usable image falls back to the normal one: with ImageIndex 3 and
    // HotImageIndex -1 the hot button shows image 3. ImageIndex itself is not checked here;
    // PaintGlyph and ButtonGlyphContent do that first.
    return ValidIndex(byState[state]) ? byState[state] : imageIndex_;
}

vcl::TSize TsButton::ImageSize(bool WithMargins) const {
    // Without an image 32 x 32 is assumed, so a command link's text keeps its place. With margins
    // of 2 on all sides this gives 36 x 36.
    vcl::TSize size =
        ValidIndex(imageIndex_) ? vcl::TSize(images_->Width(), images_->Height()) : vcl::TSize(32, 32);
    if (WithMargins) {
        size.cx += imageMargins_->Left() + imageMargins_->Right();
        size.cy += imageMargins_->Top() + imageMargins_->Bottom();
    }
    return size;
}

vcl::TSize TsButton::CaptionSize() const {
    const UINT flags =
        DT_CALCRECT | DT_EXPANDTABS | DT_CENTER | (WordWrap() ? UINT(DT_WORDBREAK) : UINT(DT_SINGLELINE));
    if (!IsCommandLink())
        return MeasureButtonText(Font(), Caption(), flags, Width());
    vcl::TFont font;
    font.Assign(Font());
    // The same bold, 2 points larger font as in PaintCaption; if the two differed, the text would
    // not fit its rectangle.
    font.SetStyle(font.Style() + vcl::TFontStyles{vcl::fsBold});
    font.SetSize(font.Size() + 2);
    // The width must agree with CaptionRect. For a width of 200, content margin 5 and an image of
    // 32 it is 200 - 10 - 32 - 6 = 152, and the rectangle there runs from 43 to 195.
    return MeasureButtonText(&font, Caption(), flags, Width() - 2 * contentMargin_ - ImageSize(true).cx - 6);
}

vcl::TSize TsButton::HintSize() const {
    return MeasureButtonText(Font(), commandLinkHint_, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER,
                             Width() - 2 * contentMargin_ - ImageSize(true).cx);
}

vcl::TRect TsButton::GlyphRect() const {
    if (!ValidIndex(imageIndex_))
        return vcl::TRect();
    // Each side adds its own image margin to the content margin; the other axis is centred. At the
    // right with width 100, margin 2, content margin 4 and a 16 wide image the glyph spans 78 to
    // 94.
    const int32_t w = Width(), h = Height(), cm = contentMargin_;
    const int32_t iw = images_->Width(), ih = images_->Height();
    const TImageMargins& m = *imageMargins_;
    vcl::TPoint at;
    if (IsCommandLink())
        at = vcl::TPoint(m.Left() + cm, cm);
    else
        switch (imageAlignment_) {
        case iaLeft:
            at = vcl::TPoint(m.Left() + cm, (h - ih) / 2);
            break;
        case iaRight:
            at = vcl::TPoint(w - m.Right() - cm - iw, (h - ih) / 2);
            break;
        case iaTop:
            at = vcl::TPoint((w - iw) / 2, m.Top() + cm);
            break;
        case iaBottom:
            at = vcl::TPoint((w - iw) / 2, h - m.Bottom() - cm - ih);
            break;
        case iaCenter:
            at = vcl::TPoint((w - iw) / 2, (h - ih) / 2);
            break;
        }
    vcl::TRect r(at.x, at.y, at.x + iw, at.y + ih);
    if (CurrentState() == 2)
        OffsetRect(&r, 1, 1);
    return r;
}

vcl::TRect TsButton::CaptionRect() const {
    const int32_t w = Width(), h = Height(), cm = contentMargin_;
    const vcl::TSize text = CaptionSize();
    const TImageMargins& m = *imageMargins_;
    vcl::TRect r;
    if (IsCommandLink()) {
        r = vcl::TRect(ImageSize(true).cx + cm + 6, cm, w - cm, cm + text.cy);
    } else if (!ValidIndex(imageIndex_) || imageAlignment_ == iaCenter) {
        // The centred text gets one spare pixel at either side: a text 40 wide on a button 100
        // wide spans 29 to 71. An image in the centre takes no room from it.
        r.left = (w - text.cx) / 2 - 1;
        r.right = r.left + text.cx + 2;
        r.top = (h - text.cy) / 2;
        r.bottom = h - r.top;
    } else {
        const int32_t iw = images_->Width(), ih = images_->Height();
        switch (imageAlignment_) {
        case iaLeft:
        case iaRight:
            // Both horizontal margins flank the image. With margins 2, content margin 4 and a 16
            // wide image at the left of a 100 wide button the text runs from 24 to 96.
            r.left = imageAlignment_ == iaLeft ? m.Left() + cm + iw + m.Right() : cm;
            r.right = imageAlignment_ == iaLeft ? w - cm : w - (m.Right() + cm + iw + m.Left());
            r.top = (h - text.cy) / 2;
            r.bottom = h - r.top;
            break;
        case iaTop: {
            // t0 is where the space below the image begins, and the text is centred from there
            // down. With margin 2, content margin 4, image height 16, button height 60 and text
            // height 13 it is 26, and the text spans 34 to 47.
            const int32_t t0 = m.Top() + 2 * cm + ih;
            r = vcl::TRect(cm, t0 + (h - cm - t0 - text.cy) / 2, w - cm, 0);
            r.bottom = r.top + text.cy;
            break;
        }
        default: {
            // The mirrored case for an image at the bottom, as the centred one was handled above.
            // With the same numbers and 2 for both margins b0 is 36, and the text spans 12 to 25.
            const int32_t b0 = h - (m.Bottom() + cm + ih + m.Top());
            r = vcl::TRect(cm, m.Top() + (b0 - m.Top() - text.cy) / 2, w - cm, 0);
            r.bottom = r.top + text.cy;
            break;
        }
        }
    }
    if (CurrentState() == 2)
        OffsetRect(&r, 1, 1);
    return r;
}

// ---- Face ----

void TsButton::PaintFace(vcl::TCanvas* Canvas) {
    // With a skin the glyph is painted first and the caption over it. The plain path draws the
    // caption first and leaves the glyph to the shared content painter.
    if (core_->Skinned()) {
        PaintGlyph(Canvas);
        PaintCaption(Canvas);
    } else {
        PaintCaption(Canvas);
        PaintButtonContent(this, Canvas);
    }
}

void TsButton::PaintGlyph(vcl::TCanvas* Canvas) {
    if (!ValidIndex(imageIndex_))
        return;
    const vcl::TRect r = GlyphRect();
    vcl::TBitmap* cache = SkinData()->LookCache.get();
    // An alpha list draws straight into a bitmap, which works just when the canvas is the cache's
    // own. Any other canvas or list goes through the list's ordinary Draw.
    if (dynamic_cast<TsAlphaImageList*>(images_) && cache && Canvas == cache->Canvas()) {
        vcl::TSize size;
        DrawImageListGlyph(images_, cache, r.left, r.top, ImageIndexByState(), 0, vcl::clNone, 0, 1,
                           Reflected(), size);
        return;
    }
    images_->Draw(Canvas, r.left, r.top, ImageIndexByState(), true);
}

void TsButton::PaintCaption(vcl::TCanvas* Canvas) {
    Canvas->Font()->Assign(Font());
    Canvas->Brush()->SetStyle(vcl::bsClear);
    UINT flags = DT_EXPANDTABS;
    if (IsCommandLink()) {
        Canvas->Font()->SetStyle(Canvas->Font()->Style() + vcl::TFontStyles{vcl::fsBold});
        Canvas->Font()->SetSize(Canvas->Font()->Size() + 2);
        flags |= DT_WORDBREAK;
    } else {
        flags |= DT_VCENTER | DT_CENTER | (WordWrap() ? UINT(DT_WORDBREAK) : 0u);
    }
    if (UseRightToLeftReading())
        flags |= DT_RTLREADING;
    TsCtrlSkinData& data = *SkinData();
    const bool skinned = core_->Skinned();
    const bool hot = CurrentState() != 0;
    const vcl::TRect captionRect = CaptionRect();
    // A skinned caption is drawn as enabled even on a disabled button, because BuildCache applies
    // the disabled look to the finished cache and would otherwise dim it twice.
    DrawCtrlText(Canvas, Caption(), Enabled() || skinned, hot, data, flags, captionRect);
    if (IsCommandLink()) {
        // Back to the plain font, which HintSize measures the hint with. The hint starts 6 pixels
        // below the caption and may use the height down to the content margin.
        Canvas->Font()->Assign(Font());
        const vcl::TRect hintRect(captionRect.left, captionRect.bottom + 6, captionRect.right,
                                  Height() - contentMargin_);
        DrawCtrlText(Canvas, commandLinkHint_, Enabled() || skinned, hot, data, flags, hintRect);
    }
    const TsGeneralData* section = data.Section();
    if (Focused() && Enabled() && !Caption().empty() && ShowFocus() && skinned && section &&
        section->ShowFocus) {
        vcl::TRect focus = captionRect;
        InflateRect(&focus, FocusMargin(), FocusMargin());
        DrawDottedFrame(Canvas, focus, vcl::clBtnFace, vcl::clBtnFace);
    }
}

TButtonGlyphContent TsButton::ButtonGlyphContent() {
    TButtonGlyphContent content;
    content.Control = this;
    content.Images = images_;
    // The -1 tells that there is no image to draw; in that case GlyphRect is empty as well. The
    // bitmap glyph and its frame count are not set, since this button takes its images from a
    // list.
    content.ImageIndex = ValidIndex(imageIndex_) ? ImageIndexByState() : -1;
    content.GlyphRect = GlyphRect();
    content.Enabled = Enabled();
    content.Down = Down();
    content.State = CurrentState();
    content.Reflected = Reflected();
    content.SkinData = SkinData();
    return content;
}

} // namespace skin
