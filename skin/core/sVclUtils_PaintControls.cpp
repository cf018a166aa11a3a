/*
 * Does a parent window's paint pass for its windowless children on a DC that may belong to a cache
 * or a printout. The children are taken in index order; for each one the DC is shifted and clipped
 * to its place, the parent's background is laid under it unless it is opaque, and WM_PAINT makes
 * it draw itself. SaveDC and RestoreDC bracket each child, so one child's shift and clip do not
 * reach the next.
 */
#include "skin/core/sVclUtils_PaintControls.h"

#include "skin/core/sConst.h"
#include "skin/core/sMessages.h"
#include "skin/render/acBackground.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

bool IsSkinnedControl(vcl::TControl* Control) {
    return Control->Perform(SM_ALPHACMD, SkinCommandParam(SCMD_ISSKINNED), 0) == 1;
}

// Control's background under Child, into DC already moved to Child's place and clipped to it.
void PutParentBackground(vcl::TWinControl* Control, vcl::TControl* Child, HDC DC) {
    TParentBgRequest request;
    request.OffsetX = Child->Left();
    request.OffsetY = Child->Top();
    request.ClipRect = vcl::TRect(0, 0, Child->Width(), Child->Height());
    request.DC = DC;
    request.PaintIfUnanswered = true;
    // An answer of kind 1 carries a plain colour, which is filled in here. The top byte is masked
    // off before the comparison, so the key colour is recognised whatever that byte holds.
    RequestCtrlBackground(request, Control, true);
    if (request.AnswerKind == 1 && (request.Color & 0xFFFFFF) != TransparentColor)
        FillRectDC(DC, request.ClipRect, vcl::TColor(request.Color));
}

} // namespace

void PaintControlsTo(vcl::TWinControl* Control, HDC DC) {
    if (!Control || !DC)
        return;
    const bool skinned = IsSkinnedControl(Control);
    for (int i = 0; i < Control->ControlCount(); ++i) {
        vcl::TControl* child = Control->Controls(i);
        if (!child || dynamic_cast<vcl::TWinControl*>(child) || !child->Visible())
            continue;
        // The bounds are in the parent's coordinates, so the visibility test has to come before
        // the origin is moved to the child.
        const RECT bounds = child->BoundsRect();
        if (!RectVisible(DC, &bounds))
            continue;
        if (skinned)
            child->Perform(SM_ALPHACMD, SkinCommandParam(SCMD_SETCHILDBGFLAG), 0);
        const int saved = SaveDC(DC);
        OffsetViewportOrgEx(DC, child->Left(), child->Top(), nullptr);
        IntersectClipRect(DC, 0, 0, child->Width(), child->Height());
        if (!child->ControlStyle().Contains(vcl::csOpaque))
            PutParentBackground(Control, child, DC);
        child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, saved);
    }
}

} // namespace skin
