// The animation flag and seam of sVclUtils, the output window and the painting of a window tree into an
// image.
#include "skin/core/sVclUtils.h"

namespace skin {

bool AnimationRunning = false;

// Nested animations (a form shown inside a skin change) leave the flag as the outer one had it.
TAnimationRunningGuard::TAnimationRunningGuard() : previous_(AnimationRunning) {
    AnimationRunning = true;
}

TAnimationRunningGuard::~TAnimationRunningGuard() {
    AnimationRunning = previous_;
}

TFormAnimations& FormAnimations() {
    static TFormAnimations animations;
    return animations;
}

} // namespace skin
