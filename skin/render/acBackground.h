// How a control obtains the painted background of its parent: the request of skin command 34, the
// fallbacks for a parent that does not answer it, and the compact record the painters consume.
#pragma once

#include "platform/win32/win32.h"
#include "skin/render/sSectionBg.h"

namespace vcl {
class TControl;
}

namespace skin {

// Sends the request to Wnd; true when it was answered. Unanswered: with the request's own paint flag set
// Wnd erases and paints itself into the request's DC at the requester's place, else the answer is the
// skin's global colour (clBtnFace without a manager).
bool RequestWndBackground(TParentBgRequest& Request, HWND Wnd, bool PaintIfUnanswered);
// The same for a control; unanswered without painting, the control's background colour.
bool RequestCtrlBackground(TParentBgRequest& Request, vcl::TControl* Control, bool PaintIfUnanswered);
TBgCacheInfo BgRequestToCacheInfo(const TParentBgRequest& Request);

} // namespace skin
