/*
 * Runs the start-up and finalisation routines of the engine's units from one ordered table. The
 * list counts how many units have started; Initialize moves that count up and Finalize moves it
 * back down, so both a normal shut-down and a failed start-up undo exactly what was done.
 * InitializeSkinUnits and FinalizeSkinUnits apply this to the single list that SkinUnits holds.
 */
#include "skin/core/acStartup.h"

#include "skin/adapters/acSBUtils.h"
#include "skin/adapters/acSBUtils_Edit.h"
#include "skin/adapters/acSBUtils_Panel.h"
#include "skin/adapters/acSBUtils_Small.h"
#include "skin/adapters/acSBUtils_Static.h"
#include "skin/core/acMessageBox.h"
#include "skin/core/acUtils.h"
#include "skin/core/sConst.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sGlyphPainter.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/render/acAlphaImageList.h"
#include "skin/render/acGlow.h"
#include "skin/render/acGradient.h"
#include "skin/render/acPNG.h"
#include "skin/render/acSurface32.h"

namespace skin {

void TSkinUnitList::Initialize() {
    if (initialized_)
        return;
    try {
        // The count rises only after a start-up returns. If the unit at index 3 raises, started_
        // is still 3 and Finalize handles indexes 2, 1 and 0. A unit with no start-up routine
        // counts as started, so its finaliser still runs.
        for (; started_ < units_.size(); ++started_)
            if (units_[started_].Startup)
                units_[started_].Startup();
    } catch (...) {
        Finalize();
        throw;
    }
    initialized_ = true;
}

// With started_ back at 0, a second call does nothing and Initialize can start the units again
// from the first.
void TSkinUnitList::Finalize() {
    // A unit whose start-up raised is not finished: only those before it started.
    for (; started_ > 0; --started_)
        if (units_[started_ - 1].Finalize)
            units_[started_ - 1].Finalize();
    initialized_ = false;
}

// The list is built on the first call and shared by later ones, so the started count survives
// between initialisation and finalisation. A new unit belongs after those its start-up uses, which
// also finishes it before them.
TSkinUnitList& SkinUnits() {
    // Later units rely on the earlier ones: the constants and captions first, the utilities that bind
    // system functions last.
    static TSkinUnitList list({
        {"sConst", sConstStartup, sConstFinalize},
        {"sMessages", sMessagesStartup, sMessagesFinalize},
        {"sVclUtils", sVclUtilsStartup, sVclUtilsFinalize},
        {"sSkinManager", sSkinManagerStartup, sSkinManagerFinalize},
        {"sMaskData", sMaskDataStartup, sMaskDataFinalize},
        {"acMessageBox", acMessageBoxStartup, acMessageBoxFinalize},
        {"acUtils", acUtilsStartup, acUtilsFinalize},
        {"acSurface32", acSurface32Startup, acSurface32Finalize},
        {"acGradient", acGradientStartup, acGradientFinalize},
        {"acPNG", acPNGStartup, acPNGFinalize},
        {"acGlow", acGlowStartup, acGlowFinalize},
        {"acAlphaImageList", acAlphaImageListStartup, acAlphaImageListFinalize},
        {"sGlyphPainter", sGlyphPainterStartup, sGlyphPainterFinalize},
        {"acSBUtils", acSBUtilsStartup, acSBUtilsFinalize},
        {"acSBUtils_Static", acSBUtils_StaticStartup, acSBUtils_StaticFinalize},
        {"acSBUtils_Edit", acSBUtils_EditStartup, acSBUtils_EditFinalize},
        {"acSBUtils_Small", acSBUtils_SmallStartup, acSBUtils_SmallFinalize},
        {"acSBUtils_Panel", acSBUtils_PanelStartup, acSBUtils_PanelFinalize},
        {"sSkinProvider", nullptr, FreeDwmLibrary},
    });
    return list;
}

void InitializeSkinUnits() {
    SkinUnits().Initialize();
}

void FinalizeSkinUnits() {
    SkinUnits().Finalize();
}

} // namespace skin
