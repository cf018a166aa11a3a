// How a control obtains the painted background of its parent: the request of skin command 34, the
// fallbacks for a parent that does not answer it, and the compact record the painters consume.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Types.h"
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

namespace vcl {
class TBitmap;
}

namespace skin {

class TsSkinManager;
class TsCommonData;

// ---- Section backgrounds ----
//
// A background is built in Rect of a 32-bit Bitmap from a section's state: its colour, texture and
// gradient, over what BgInfo says of the parent as far as the section's transparency T lets it through
// (the parent's weight is T / 100). Offset is Rect's origin in BgInfo's coordinates, so the parent pixel
// behind Rect's top-left is (BgInfo.X + Offset.x, BgInfo.Y + Offset.y). The state is lowered to the
// section's STATES - 1 and never below 0; T and the image and gradient percents are kept within 0..100.
// Nothing is painted for a nil bitmap, an invalid section, or a Rect that is empty or not inside the
// bitmap. Manager nullptr means the default manager. A colour of TransparentColor (0xFF00FF) is none.

// Texture indexes -1 look the section's "PATTERN" ("HOTPATTERN") up, then its JPEG pattern. With
// nothing known of the parent (not Ready, FillColor none) the section's colour is used as it is.
void PaintSectionBg(int32_t SectionIndex, const vcl::AnsiString& SectionName, const TBgCacheInfo& BgInfo,
                    int32_t CustomColor, int32_t HotPatternMask, int32_t PatternMask, TsSkinManager* Manager,
                    vcl::TBitmap* Bitmap, vcl::TPoint Offset, const vcl::TRect& Rect, int32_t State);
// The same for callers that give both texture indexes (no look-up, no JPEG pattern, no one-pass texture
// and gradient); layers adding up to more than 100 % leave the colour alone.
void PaintSectionBgEx(int32_t SectionIndex, int32_t PatternMask, int32_t HotPatternMask,
                      TsSkinManager* Manager, vcl::TBitmap* Bitmap, vcl::TPoint Offset,
                      const vcl::TRect& Rect, int32_t State, const TBgCacheInfo& BgInfo,
                      const vcl::AnsiString& SectionName);
// The background of a control's skin state; with its CustomColor the owner's (or provider form's) Color,
// opaque.
void PaintCtrlBg(TsCommonData& Data, const TBgCacheInfo& BgInfo, int32_t State, vcl::TBitmap* Bitmap,
                 vcl::TPoint Offset, const vcl::TRect& Rect);

// The background, then the section's four corner images at Rect's corners and its BORDERSMASK over Rect.
void PaintSectionItem(int32_t SectionIndex, const vcl::AnsiString& SectionName, const TBgCacheInfo& BgInfo,
                      int32_t HotPatternMask, int32_t PatternMask, TsSkinManager* Manager,
                      vcl::TBitmap* Bitmap, vcl::TPoint Offset, const vcl::TRect& Rect, int32_t State,
                      int32_t CornerMode);
// The Ex background, then the given border mask (no corner images).
void PaintSectionItemEx(int32_t SectionIndex, int32_t BorderMaskIndex, int32_t PatternMask,
                        TsSkinManager* Manager, vcl::TBitmap* Bitmap, vcl::TPoint Offset,
                        const vcl::TRect& Rect, int32_t State, int32_t CornerMode, const TBgCacheInfo& BgInfo,
                        const vcl::AnsiString& SectionName, int32_t HotPatternMask);
// The item painted in a temporary bitmap of Rect's size and copied to DC at Rect (Left and Top not
// negative, size positive).
void PaintSectionToDC(int32_t SectionIndex, const vcl::AnsiString& SectionName, const TBgCacheInfo& BgInfo,
                      TsSkinManager* Manager, HDC DC, vcl::TPoint Offset, const vcl::TRect& Rect,
                      int32_t State, int32_t CornerMode);
// The item of section Name (FallbackName when Name has none) over the whole bitmap, corners over the
// background; with a SourceDC the background is what SourceDC shows from Rect's top-left. Answers the
// section index (not valid: nothing painted). CustomColor is not read.
int32_t PaintSectionByName(vcl::TBitmap* Bitmap, const vcl::AnsiString& Name,
                           const vcl::AnsiString& FallbackName, HDC SourceDC, int32_t CustomColor,
                           const vcl::TRect& Rect, TsSkinManager* Manager, int32_t State);

// A skinned control's look: its background, corner images, border mask (not in state 0 when the mask's
// drawing mode has bit value 2), then the control's hue and saturation over the whole bitmap, unless no
// border was painted and the state is see-through. The two texture arguments are not read: the data's own
// indexes are used.
void PaintCtrlItem(TsCommonData& Data, const TBgCacheInfo& BgInfo, int32_t HotPatternMask,
                   int32_t PatternMask, uint8_t BorderMode, vcl::TBitmap* Bitmap, vcl::TPoint Offset,
                   const vcl::TRect& Rect, int32_t State);
// The same over the background Parent answers (not painting it), border before corners, no hue or
// saturation step; Offset is the control's place in Parent.
void PaintCtrlOverParent(TsCommonData& Data, vcl::TControl* Parent, int32_t HotPatternMask,
                         int32_t PatternMask, uint8_t BorderMode, vcl::TBitmap* Bitmap, vcl::TPoint Offset,
                         const vcl::TRect& Rect, int32_t State);

} // namespace skin
