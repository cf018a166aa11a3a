// Cross-fades of a skinned control's look: when its state changes, a fade timer blends the previous look
// into the new one over a few frames, offered to the control first (SCMD_PAINTBITMAP) and otherwise copied
// straight to its window.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/ExtCtrls.h"
#include "skin/core/sConst.h"

namespace vcl {
class TBitmap;
class TControl;
} // namespace vcl

namespace skin {

class TsCommonData;
class TsSkinManager;

// Set by the provider when the main form closes or the session ends: no fade starts or goes on.
extern bool SessionEnding;
// The fade timers that are enabled: the provider's end-of-session wait ends when this is 0.
int RunningFadeTimers();

class TsFadeTimer : public vcl::TTimer {
    VCL_CLASS(TsFadeTimer, vcl::TTimer)
public:
    explicit TsFadeTimer(vcl::TComponent* AOwner);
    ~TsFadeTimer() override;

    uint8_t Direction = 0; // 0 none; 1 and 2 fading
    TsCommonData* SkinData = nullptr;
    int32_t Iterations = 0;
    int32_t FadeLevel = 0;
    std::unique_ptr<vcl::TBitmap> PreviousImage;

    // Frees the timer now, or, inside its own tick, once the tick is over.
    void Release();

protected:
    void Timer() override;

private:
    void Step();
    bool Finished() const;
    void PaintFrame(vcl::TControl* Control);

    bool inTick_ = false;
    bool released_ = false;
};

// Whether the control's animation events ask for a fade on Event: the event itself, or aeGlobalDef and
// the manager's (the default manager's when none) button events.
bool AnimatEventEnabled(TacAnimatEvent Event, TacAnimatEvents Events, TsSkinManager* Manager = nullptr);
// Starts (or restarts) a fade from the control's current look to the one SCMD_PREPARECACHE builds.
// Direction 2 starts as far from the end as direction 1 had got; Half halves the frames.
void StartFade(TsFadeTimer*& FadeTimer, TsCommonData* SkinData, bool Half, uint8_t Direction);
// A state change of the control: fades when allowed and possible, else repaints at once.
void ChangeWithFade(TsFadeTimer*& FadeTimer, TsCommonData* SkinData, bool Half, uint8_t Direction,
                    bool Allow);
// Stops and frees the control's fade timer and clears the reference.
void StopFade(TsFadeTimer*& FadeTimer, TsCommonData* SkinData);

} // namespace skin
