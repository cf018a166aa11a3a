/*
 * Finds out what lies behind a control by sending its parent a request record as the parameter of
 * a skin message. The receiver answers by writing into the record, and a nonzero AnswerKind means
 * it did. Otherwise the fallback either has the receiver erase and paint itself into the request's
 * DC or stores a plain colour as the answer. The record can then be turned into the cache info
 * that the section painters take.
 */
#include "skin/render/acBackground.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

// Arms the request for a receiver; answers the paint flag the request came with.
bool ArmRequest(TParentBgRequest& Request, bool PaintIfUnanswered) {
    // The caller's flag is read before it is overwritten: it selects the fallback, while the new
    // value travels to the receiver. Clearing AnswerKind keeps an earlier answer from counting as
    // this one.
    const bool previous = Request.PaintIfUnanswered;
    Request.AnswerKind = 0;
    Request.PaintIfUnanswered = PaintIfUnanswered;
    return previous;
}

WPARAM RequestParam() {
    return SkinCommandParam(SCMD_GETPARENTBG);
}

// Has Paint draw the receiver's erase and paint into the request's DC, moved so that the receiver's pixels
// under the requester land at the requester's place.
template <class F> void PaintIntoRequest(const TParentBgRequest& Request, F Paint) {
    HDC dc = Request.DC;
    if (!dc)
        return;
    const int saved = SaveDC(dc);
    // With an offset of (10, 20) the receiver's pixel (10, 20) lands at (0, 0). The clip box is in
    // logical coordinates, so it moves the other way: (0, 0, 50, 30) becomes (10, 20, 60, 50).
    OffsetViewportOrgEx(dc, -Request.OffsetX, -Request.OffsetY, nullptr);
    vcl::TRect clip = Request.ClipRect;
    OffsetRect(&clip, Request.OffsetX, Request.OffsetY);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    Paint(reinterpret_cast<WPARAM>(dc));
    RestoreDC(dc, saved);
}

vcl::TColor GlobalColor() {
    return DefaultManager ? DefaultManager->GetGlobalColor() : vcl::TColor(vcl::ColorToRGB(vcl::clBtnFace));
}

} // namespace

bool RequestWndBackground(TParentBgRequest& Request, HWND Wnd, bool PaintIfUnanswered) {
    const bool paint = ArmRequest(Request, PaintIfUnanswered);
    if (Wnd)
        SendMessageA(Wnd, SM_ALPHACMD, RequestParam(), reinterpret_cast<LPARAM>(&Request));
    if (Request.AnswerKind != 0)
        return true;
    if (paint) {
        PaintIntoRequest(Request, [Wnd](WPARAM DC) {
            SendMessageA(Wnd, WM_ERASEBKGND, DC, 0);
            SendMessageA(Wnd, WM_PAINT, DC, 0);
        });
    } else {
        Request.Color = GlobalColor();
        Request.AnswerKind = 1;
    }
    return false;
}

bool RequestCtrlBackground(TParentBgRequest& Request, vcl::TControl* Control, bool PaintIfUnanswered) {
    const bool paint = ArmRequest(Request, PaintIfUnanswered);
    if (!Control)
        return false;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(Control);
    // HandleAllocated is asked first because reading Handle would create the window.
    if (windowed && windowed->HandleAllocated())
        SendMessageA(windowed->Handle(), SM_ALPHACMD, RequestParam(), reinterpret_cast<LPARAM>(&Request));
    else
        Control->Perform(SM_ALPHACMD, RequestParam(), reinterpret_cast<LPARAM>(&Request));
    if (Request.AnswerKind != 0)
        return true;
    if (paint) {
        PaintIntoRequest(Request, [Control](WPARAM DC) {
            Control->Perform(WM_ERASEBKGND, DC, 0);
            Control->Perform(WM_PAINT, DC, 0);
        });
        return false;
    }
    // A zero result counts as no colour, and the control's own Color is used.
    const LRESULT colour = Control->Perform(SM_ALPHACMD, SkinCommandParam(SCMD_GETBGCOLOR), 0);
    Request.AnswerKind = 1;
    Request.Color = colour != 0 ? int32_t(colour) : vcl::ColorToRGB(Control->Color());
    if (PaintIfUnanswered && Request.Bitmap && Request.DC)
        FillRectDC(Request.DC, Request.ClipRect, vcl::TColor(Request.Color));
    return false;
}

TBgCacheInfo BgRequestToCacheInfo(const TParentBgRequest& Request) {
    // Kind 2 carries a bitmap; other kinds pass on as a colour with Ready false.
    if (Request.AnswerKind == 2)
        return InitBgCacheInfo(Request.Bitmap, Request.OffsetX, Request.OffsetY);
    return TBgCacheInfo{nullptr, Request.OffsetX, Request.OffsetY,
                        vcl::ColorToRGB(vcl::TColor(Request.Color)), false};
}

} // namespace skin
