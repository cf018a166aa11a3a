// Types shared across the skin engine.
#pragma once

#include "platform/vcl/TypInfo.h"

namespace skin {

VCL_ENUM(TacAnimType, atFading, atAero)
VCL_ENUM(TacBtnEvent, beMouseEnter, beMouseLeave, beMouseDown, beMouseUp)
VCL_SET(TacBtnEvents, TacBtnEvent)
VCL_ENUM(TacAnimatEvent, aeMouseEnter, aeMouseLeave, aeMouseDown, aeMouseUp, aeGlobalDef)
VCL_SET(TacAnimatEvents, TacAnimatEvent)
VCL_ENUM(TacSkinningRule, srStdForms, srStdDialogs, srThirdParty)
VCL_SET(TacSkinningRules, TacSkinningRule)
VCL_ENUM(TacAnimEvent, aeShowing, aeHiding, aeSkinChanging)
VCL_ENUM(TsDisabledKindElem, dkBlended, dkGrayed)
VCL_SET(TsDisabledKind, TsDisabledKindElem)
VCL_ENUM(TsDisabledGlyphKindElem, dgBlended, dgGrayed)
VCL_SET(TsDisabledGlyphKind, TsDisabledGlyphKindElem)

} // namespace skin
