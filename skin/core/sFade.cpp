/*
 * Runs each fade on a timer of its own that ticks every 10 ms. ChangeWithFade chooses between a
 * fade and a plain repaint; StartFade copies the old look before the control builds the new one.
 * Each tick then goes through Timer, Step and PaintFrame and advances FadeLevel. At the end
 * SCMD_STOPFADE is sent to the control, whose handler may call StopFade during that very tick, so
 * freeing is put off until the tick has unwound. All timers register in one shared list, which
 * RunningFadeTimers counts.
 */
#include "skin/core/sFade.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acSurface32.h"

namespace skin {

bool SessionEnding = false;

namespace {

std::vector<TsFadeTimer*>& LiveTimers() {
    static std::vector<TsFadeTimer*> timers;
    return timers;
}

bool ApplicationTerminating() {
    return vcl::Application != nullptr && vcl::Application->Terminated();
}

bool BeingDestroyed(const vcl::TComponent* Component) {
    return Component->ComponentState().Contains(vcl::csDestroying);
}

bool ControlShowing(vcl::TControl* Control) {
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(Control))
        return windowed->Showing();
    // A graphic control has no window of its own, so it shows only if it is visible and its parent
    // is showing.
    return Control->Visible() && Control->Parent() != nullptr && Control->Parent()->Showing();
}

std::unique_ptr<vcl::TBitmap> Copy32(vcl::TBitmap* Source) {
    std::unique_ptr<vcl::TBitmap> copy(CreateBitmap32(Source->Width(), Source->Height()));
    BitBlt(copy->Canvas()->Handle(), 0, 0, Source->Width(), Source->Height(), Source->Canvas()->Handle(), 0,
           0, SRCCOPY);
    return copy;
}

bool HasImage(const vcl::TBitmap* Bitmap) {
    return Bitmap != nullptr && Bitmap->Width() > 0 && Bitmap->Height() > 0;
}

// A windowed control's frame goes to its window DC; a graphic control's to its parent's, at its place.
void CopyToScreen(vcl::TControl* Control, vcl::TBitmap* Frame) {
    HWND wnd = nullptr;
    int32_t x = 0, y = 0;
    HDC dc = nullptr;
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(Control)) {
        wnd = windowed->Handle();
        // The window DC starts at the outer corner, so the frame covers the border too. The
        // parent's client DC is used below because Left and Top are client coordinates.
        dc = GetWindowDC(wnd);
    } else {
        wnd = Control->Parent()->Handle();
        dc = GetDC(wnd);
        x = Control->Left();
        y = Control->Top();
    }
    BitBlt(dc, x, y, Frame->Width(), Frame->Height(), Frame->Canvas()->Handle(), 0, 0, SRCCOPY);
    ReleaseDC(wnd, dc);
}

} // namespace

int RunningFadeTimers() {
    const auto& timers = LiveTimers();
    return int(
        std::count_if(timers.begin(), timers.end(), [](const TsFadeTimer* t) { return t->Enabled(); }));
}

// ---------------------------------------------------------------------------------------------------------
// TsFadeTimer

TsFadeTimer::TsFadeTimer(vcl::TComponent* AOwner) : vcl::TTimer(AOwner) {
    LiveTimers().push_back(this);
    SetInterval(10);
    SetOnTimer([this](vcl::TObject*) { Step(); });
}

TsFadeTimer::~TsFadeTimer() {
    auto& timers = LiveTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TsFadeTimer::Release() {
    SetEnabled(false);
    Direction = 0;
    if (inTick_) {
        // Freeing here would destroy the object while its own Timer is still running, so the
        // request is only recorded and Timer carries it out.
        released_ = true;
        return;
    }
    Free();
}

// The control may free the timer from inside the step (its SCMD_STOPFADE handler does); the timer then
// goes once the step has unwound.
void TsFadeTimer::Timer() {
    inTick_ = true;
    vcl::TTimer::Timer();
    inTick_ = false;
    // Nothing may touch the object after this call.
    if (released_)
        Free();
}

// Checked before the weight is computed, so that no step divides by zero Iterations.
bool TsFadeTimer::Finished() const {
    return Iterations <= 0 || FadeLevel > Iterations || FadeLevel < 0;
}

void TsFadeTimer::Step() {
    if (Direction != 1 && Direction != 2)
        return;
    vcl::TControl* control = SkinData != nullptr ? SkinData->HostControl() : nullptr;
    if (control == nullptr || ApplicationTerminating()) {
        Direction = 0;
        return;
    }
    if (BeingDestroyed(control) || SessionEnding || Finished()) {
        PerformSkinCommand(control, SCMD_STOPFADE);
        // A control that does not stop its fade must not get the command again every 10 ms.
        if (!released_) {
            // Reading released_ after the command is possible because Release inside a tick only
            // sets the mark.
            SetEnabled(false);
            Direction = 0;
        }
        return;
    }
    if (!ControlShowing(control)) {
        SetEnabled(false);
        // Zero iterations make Finished true, so enabling this timer again without a new StartFade
        // ends the fade instead of resuming it.
        Iterations = 0;
        control->Invalidate();
        return;
    }
    PaintFrame(control);
    ++FadeLevel;
}

// The previous look keeps weight w, so the first frames show mostly the old look.
void TsFadeTimer::PaintFrame(vcl::TControl* Control) {
    vcl::TBitmap* look = SkinData->LookCache.get();
    if (!HasImage(look) || !HasImage(PreviousImage.get()))
        return;
    std::unique_ptr<vcl::TBitmap> frame;
    if (PreviousImage->Width() == look->Width() && PreviousImage->Height() == look->Height()) {
        // The blend writes into the frame, so it works on a copy and PreviousImage stays intact
        // for the next ticks.
        frame = Copy32(PreviousImage.get());
        // With 10 iterations, level 1 gives 255 - 25 = 230, level 5 gives 127, and level 10 gives
        // -1, which is clamped to 0, so only the new look is left.
        const int32_t w = std::clamp(255 - FadeLevel * 256 / Iterations, 0, 255);
        BlendEqualBitmaps(frame.get(), look, uint8_t(w));
    } else {
        // Resized while fading: nothing to blend with.
        frame = Copy32(look);
    }
    // An answer of 0 means the control did not take the frame. released_ is tested after the
    // command because its handler may have stopped the fade.
    if (PerformSkinCommand(Control, SCMD_PAINTBITMAP, reinterpret_cast<LPARAM>(frame.get())) == 0 &&
        !released_)
        CopyToScreen(Control, frame.get());
}

// ---------------------------------------------------------------------------------------------------------
// Starting and stopping

bool AnimatEventEnabled(TacAnimatEvent Event, TacAnimatEvents Events, TsSkinManager* Manager) {
    if (Events.Contains(Event))
        return true;
    if (!Events.Contains(aeGlobalDef) || Event == aeGlobalDef)
        return false;
    TsSkinManager* manager = Manager != nullptr ? Manager : DefaultManager;
    // The cast relies on the first four values of TacAnimatEvent and TacBtnEvent standing in the
    // same order. aeGlobalDef has no counterpart and was turned away above.
    return manager != nullptr && manager->AnimEffects()->Buttons()->Events().Contains(TacBtnEvent(Event));
}

void StartFade(TsFadeTimer*& FadeTimer, TsCommonData* SkinData, bool Half, uint8_t Direction) {
    const TsGeneralData* section = SkinData != nullptr ? SkinData->Section() : nullptr;
    auto* owner = SkinData != nullptr ? dynamic_cast<vcl::TComponent*>(SkinData->HostObject()) : nullptr;
    if (section == nullptr || !section->FadingEnabled || owner == nullptr)
        return;
    vcl::TControl* control = SkinData->HostControl();
    if (FadeTimer != nullptr) {
        FadeTimer->FadeLevel = section->FadingIterations;
    } else {
        // The host component owns the timer, so it is freed with the host at the latest.
        FadeTimer = new TsFadeTimer(owner);
        FadeTimer->SetEnabled(false);
        FadeTimer->FadeLevel = 1;
    }
    FadeTimer->SkinData = SkinData;
    // Without a cached image there would be no old look to copy, so the control is first asked to
    // build one.
    if (SkinData->LookStale && !HasImage(SkinData->LookCache.get()))
        PerformSkinCommand(control, SCMD_PREPARECACHE);
    // The copy must be taken before the SCMD_PREPARECACHE below, which replaces the cached look
    // with the new one.
    FadeTimer->PreviousImage.reset();
    if (HasImage(SkinData->LookCache.get()))
        FadeTimer->PreviousImage = Copy32(SkinData->LookCache.get());
    FadeTimer->Iterations = section->FadingIterations;
    if (Direction == 2)
        FadeTimer->FadeLevel = section->FadingIterations - FadeTimer->FadeLevel;
    if (Half)
        FadeTimer->Iterations /= 2;
    // With FadingIterations 10, a new timer starts at 1 for direction 1 and at 9 for direction 2.
    // An existing timer comes here with 10 or 0 and starts at 1. With Half, Iterations is 5, so 9
    // is out of range and becomes 1 too.
    if (FadeTimer->FadeLevel < 1 || FadeTimer->FadeLevel > FadeTimer->Iterations - 1)
        FadeTimer->FadeLevel = 1;
    PerformSkinCommand(control, SCMD_PREPARECACHE);
    FadeTimer->Direction = Direction;
    if (Direction != 0)
        FadeTimer->SetEnabled(true);
}

void ChangeWithFade(TsFadeTimer*& FadeTimer, TsCommonData* SkinData, bool Half, uint8_t Direction,
                    bool Allow) {
    if (SkinData == nullptr || !SkinData->Skinned())
        return;
    const TsGeneralData* section = SkinData->Section();
    // This is worked out before LookStale is set below, because a stale cache does not hold the
    // look to fade from.
    const bool canFade = Allow && !SkinLoading && section != nullptr && section->FadingEnabled &&
                         !SessionEnding && HasImage(SkinData->LookCache.get()) && !SkinData->LookStale;
    SkinData->LookStale = true;
    if (canFade) {
        StartFade(FadeTimer, SkinData, Half, Direction);
    } else {
        StopFade(FadeTimer, SkinData);
        if (vcl::TControl* control = SkinData->HostControl())
            control->Repaint();
    }
    SkinData->ShowGlow(false, nullptr);
}

void StopFade(TsFadeTimer*& FadeTimer, TsCommonData*) {
    TsFadeTimer* timer = FadeTimer;
    if (timer == nullptr)
        return;
    // The reference is cleared before the release, so the control never holds a pointer to a freed
    // timer and a nested call finds nothing to stop. A timer already being destroyed is not freed
    // a second time.
    FadeTimer = nullptr;
    if (!BeingDestroyed(timer))
        timer->Release();
}

} // namespace skin
