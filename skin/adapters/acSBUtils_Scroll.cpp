/*
 * Replaces a window's native scroll bars with bars painted from the skin. WM_NCCALCSIZE hides the
 * bar styles from the previous handler, measures the plain borders and cuts the bar strips off the
 * client itself; rectangles, hit tests and painting all build on those figures. Mouse and timer
 * messages write to one tracking record shared by all adapters, and scrolling goes out as ordinary
 * WM_HSCROLL and WM_VSCROLL messages. The range and position stay with the window and are read
 * anew before use. AttachScrollBars must have created both bar objects before anything can be
 * painted, and DetachScrollAdapterOnce frees them.
 */
#include "skin/adapters/acSBUtils_Scroll.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/WinRtl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acBackground.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

// Numbers of the forms library's own control messages, which the Windows headers don't define.
constexpr UINT CM_FOCUSCHANGED_MSG = 0xB007;
constexpr UINT CM_RECREATEWND_MSG = 0xB033;
constexpr UINT CM_MOUSEWHEEL_MSG = 0xB043;
constexpr LONG HiddenBarStyles = WS_HSCROLL | WS_VSCROLL;

// Indexes into the manager's cached scroll items.
enum ButtonSlot { btnTop, btnBottom, btnLeft, btnRight, sliderV, sliderH };
// The tracks numbered 1 are painted before the thumb's middle, those numbered 2 after it.
enum TrackSlot { bar1H, bar1V, bar2H, bar2V };
// Indexed by ButtonSlot, as TrackNames is by TrackSlot, so names and enumerators must keep the
// same order.
const char* const ButtonNames[] = {"SCROLLBTNTOP",   "SCROLLBTNBOTTOM", "SCROLLBTNLEFT",
                                   "SCROLLBTNRIGHT", "SCROLLSLIDERV",   "SCROLLSLIDERH"};
const char* const TrackNames[] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"};

// One record serves all adapters, so a handler has to compare Wnd with its own window before it
// trusts the other fields.
TacScrollTracking& Track() {
    return AdapterState().Scroll;
}

// The halves are signed: a screen left of or above the primary one gives negative coordinates, and
// 0xFFF6 must become -10, not 65526.
vcl::TPoint PointOf(LPARAM LParam) {
    return {int16_t(LOWORD(LParam)), int16_t(HIWORD(LParam))};
}

vcl::TPoint CursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

// The cursor position that belongs to the message being handled, whereas CursorPos gives where the
// cursor is now.
vcl::TPoint MessagePos() {
    const DWORD pos = GetMessagePos();
    return {int16_t(LOWORD(pos)), int16_t(HIWORD(pos))};
}

// Right and bottom edges lie outside, so bars that touch never both claim a point.
bool Contains(const vcl::TRect& R, vcl::TPoint P) {
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

int32_t Along(const TacScrollBar& Bar, vcl::TPoint P) {
    return Bar.Horizontal() ? P.x : P.y;
}
int32_t StartOf(const TacScrollBar& Bar, const vcl::TRect& R) {
    return Bar.Horizontal() ? R.left : R.top;
}
int32_t LengthOf(const TacScrollBar& Bar, const vcl::TRect& R) {
    return Bar.Horizontal() ? R.right - R.left : R.bottom - R.top;
}

// nMax - nMin + 1 in 32-bit arithmetic, as the window keeps it.
int32_t RangeCount(const SCROLLINFO& Info) {
    // Unsigned arithmetic keeps an extreme range from overflowing: 0 to 99 gives 100, while the
    // full 32-bit range wraps to 0, which ThumbGeometry treats as a case of its own.
    return int32_t(uint32_t(Info.nMax) - uint32_t(Info.nMin) + 1u);
}

// Returns the skin's arrow length, never less than the system's. The left button's section must
// exist and have ReservedBoolean set, for vertical bars too; a missing index falls back to the
// system size.
int32_t SkinArrowSize(const TacScrollBar& Bar, TsSkinManager* Manager, int32_t SystemSize) {
    if (!Manager)
        return SystemSize;
    const TacCommonIndexes& idx = Manager->CommonIndexes();
    const TacScrollIndexes& left = idx.ScrollButtons[btnLeft];
    if (!Manager->IsValidSectionIndex(left.Section) || !Manager->IsValidMaskIndex(left.BordersMask))
        return SystemSize;
    const TacSkinTables& tables = Manager->Tables();
    if (!tables.Sections[size_t(left.Section)].ReservedBoolean)
        return SystemSize;
    if (Bar.Horizontal())
        return std::max(SystemSize, MaskFrameWidth(tables.Masks[size_t(left.BordersMask)]));
    const TacScrollIndexes& top = idx.ScrollButtons[btnTop];
    if (Manager->IsValidSectionIndex(top.Section) && Manager->IsValidMaskIndex(top.BordersMask))
        return std::max(SystemSize, MaskFrameHeight(tables.Masks[size_t(top.BordersMask)]));
    return SystemSize;
}

// ---- Pixels ----

uint32_t* Row(vcl::TBitmap& B, int32_t Y) {
    // Callers index the row as 32-bit pixels, so the bitmap must already be pf32bit; EnsureSize
    // sees to that for the scratch bitmaps.
    return static_cast<uint32_t*>(B.ScanLine(Y));
}

// Swaps red and blue, because a colour value keeps red in its lowest byte and a bitmap pixel keeps
// blue there: 0x0000FF becomes 0xFFFF0000. System colours are resolved first and alpha is set to
// opaque.
uint32_t PixelOfColor(int32_t Color) {
    const uint32_t c = uint32_t(vcl::ColorToRGB(vcl::TColor(Color)));
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

void FillPixels(vcl::TBitmap& B, uint32_t Pixel) {
    for (int32_t y = 0; y < B.Height(); ++y)
        std::fill_n(Row(B, y), B.Width(), Pixel);
}

// Rect of Src (clipped) to Dest at (X, Y).
void CopyPixels(vcl::TBitmap& Dest, int32_t X, int32_t Y, vcl::TBitmap& Src, vcl::TRect From) {
    // Clipping the source doesn't move the target: with From.left at -5 the first real pixel still
    // lands at X. A caller that wants the gap kept must shift X and Y itself, as FillBackground
    // does.
    From.left = std::max(From.left, 0);
    From.top = std::max(From.top, 0);
    From.right = std::min(From.right, Src.Width());
    From.bottom = std::min(From.bottom, Src.Height());
    for (int32_t sy = From.top; sy < From.bottom; ++sy) {
        const int32_t dy = Y + sy - From.top;
        if (dy < 0 || dy >= Dest.Height())
            continue;
        int32_t sx = From.left, dx = X;
        // A negative target skips source columns instead: X = -3 starts three pixels further right
        // in the source and at column 0 of the target.
        if (dx < 0) {
            sx -= dx;
            dx = 0;
        }
        const int32_t n = std::min(From.right - sx, Dest.Width() - dx);
        if (n > 0)
            std::memcpy(Row(Dest, dy) + dx, Row(Src, sy) + sx, size_t(n) * 4);
    }
}

// Leaves a bitmap that already fits untouched, so the previous paint's pixels are still in it and
// callers must cover the whole area.
void EnsureSize(vcl::TBitmap& B, int32_t W, int32_t H) {
    if (B.PixelFormat() != vcl::pf32bit)
        B.SetPixelFormat(vcl::pf32bit);
    if (B.Width() != W || B.Height() != H)
        B.SetSize(W, H);
}

// Scratch bitmaps of the bar painter, kept between paints (user-interface thread only).
vcl::TBitmap& ScratchBitmap(int Slot) {
    // Slot 0 holds the bar, 1 a single item, 2 the corner and 3 the background kept for a disabled
    // bar. PaintItem fills slot 1 while slot 0 is in use, so these must stay different bitmaps.
    static vcl::TBitmap bitmaps[4];
    return bitmaps[Slot];
}

// What the window answers for its background, placed under a bitmap of the given window rectangle.
struct Background {
    TParentBgRequest Request;
    bool Answered = false;
};

Background WindowBackground(HWND Wnd) {
    Background bg;
    RequestWndBackground(bg.Request, Wnd, false);
    bg.Answered = true;
    return bg;
}

// The background behind the rectangle Place (window coordinates) into B; Origin is where the window's
// top-left lies in the answered bitmap.
void FillBackground(vcl::TBitmap& B, const Background& Bg, vcl::TPoint Origin, const vcl::TRect& Place) {
    if (Bg.Request.AnswerKind == 2 && Bg.Request.Bitmap && !Bg.Request.Bitmap->Empty() &&
        Bg.Request.Bitmap->PixelFormat() == vcl::pf32bit) {
        // The bitmap may not reach under the whole rectangle; the colour fills whatever it leaves
        // open.
        FillPixels(B, PixelOfColor(Bg.Request.Color));
        const vcl::TRect from{Origin.x + Place.left, Origin.y + Place.top, Origin.x + Place.right,
                              Origin.y + Place.bottom};
        // Makes up for CopyPixels, which does not shift its target: with the origin at -4 and
        // Place.left at 0 the copy starts at column 4.
        const int32_t dx = from.left < 0 ? -from.left : 0, dy = from.top < 0 ? -from.top : 0;
        CopyPixels(B, dx, dy, *Bg.Request.Bitmap, from);
        return;
    }
    FillPixels(B, PixelOfColor(Bg.Request.Color));
}

// An index of -1 means that the part is absent; track items always leave Glyph that way.
struct Item {
    int32_t Section = -1;
    int32_t Border = -1;
    int32_t Glyph = -1;
    int32_t Pattern = -1;
    int32_t HotPattern = -1;
    const char* Name = "";
};

Item ButtonItem(TsSkinManager* M, ButtonSlot Slot) {
    const TacScrollIndexes& i = M->CommonIndexes().ScrollButtons[Slot];
    return {i.Section, i.BordersMask, i.GlyphMask, i.Pattern, i.HotPattern, ButtonNames[Slot]};
}

Item TrackItem(TsSkinManager* M, TrackSlot Slot) {
    const TacScrollIndexes& i = M->CommonIndexes().ScrollBars[Slot];
    return {i.Section, i.BordersMask, -1, i.Pattern, i.HotPattern, TrackNames[Slot]};
}

// One item over Bar's pixels at R: painted in its own bitmap over them and copied back; the glyph
// centred on the square at the item's outer end (Outer) or on the item itself.
void PaintItem(vcl::TBitmap& Bar, TsSkinManager* M, const Item& It, vcl::TRect R, int32_t State,
               bool WithGlyph, vcl::TRect GlyphSquare) {
    // Empty rectangles and skins without the section are skipped, so whatever the bar already
    // shows there stays.
    const int32_t w = R.right - R.left, h = R.bottom - R.top;
    if (w <= 0 || h <= 0 || !M->IsValidSectionIndex(It.Section))
        return;
    vcl::TBitmap& scratch = ScratchBitmap(1);
    EnsureSize(scratch, w, h);
    TBgCacheInfo bg;
    // The bar itself, read at the item's place, serves as the background, so see-through parts of
    // the item show what was painted earlier. That makes the order of PaintItem calls matter.
    bg.Bitmap = &Bar;
    bg.X = R.left;
    bg.Y = R.top;
    bg.Ready = true;
    PaintSectionItemEx(It.Section, It.Border, It.Pattern, M, &scratch, {0, 0}, {0, 0, w, h}, State, 1, bg,
                       It.Name, It.HotPattern);
    CopyPixels(Bar, R.left, R.top, scratch, {0, 0, w, h});
    if (!WithGlyph || !M->IsValidMaskIndex(It.Glyph))
        return;
    const TsMaskData& glyph = M->Tables().Masks[size_t(It.Glyph)];
    const int32_t gw = MaskFrameWidth(glyph), gh = MaskFrameHeight(glyph);
    // A 7-pixel glyph in a 17-pixel square starts (17 - 7) / 2 = 5 pixels in.
    const vcl::TPoint at{GlyphSquare.left + (GlyphSquare.right - GlyphSquare.left - gw) / 2,
                         GlyphSquare.top + (GlyphSquare.bottom - GlyphSquare.top - gh) / 2};
    TBgCacheInfo self;
    self.Bitmap = &Bar;
    self.Ready = true;
    DrawSkinMask(&Bar, at, State, 1, glyph, self);
}

// Rectangle along the bar from A to B (pixels along), full thickness.
vcl::TRect Span(bool Horizontal, int32_t A, int32_t B, int32_t Thickness) {
    return Horizontal ? vcl::TRect{A, 0, B, Thickness} : vcl::TRect{0, A, Thickness, B};
}

// Returns 2 for pressed, 1 for hovered and 0 for normal. Pressed wins over hovered, and a disabled
// bar shows no hover.
int32_t ArrowState(bool Tracked, int32_t Part, int32_t Pressed, int32_t Hovered, bool Enabled) {
    if (!Tracked)
        return 0;
    if (Pressed == Part)
        return 2;
    return Hovered == Part && Enabled ? 1 : 0;
}

bool IsTopLevel(HWND Wnd) {
    return (GetWindowLongA(Wnd, GWL_STYLE) & WS_CHILD) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Geometry

void TacScrollBar::ReadInfo(HWND Wnd) {
    // GetScrollInfo needs both the size and the mask set beforehand. The result is only a
    // snapshot, which is why the handlers call this again before they calculate.
    ScrollInfo.cbSize = sizeof(SCROLLINFO);
    ScrollInfo.fMask = SIF_ALL;
    GetScrollInfo(Wnd, BarType, &ScrollInfo);
}

// Which 0 asks for the arrow length, another value for the thickness. A stored value of zero or
// more is in pixels; a negative one multiplies the system metric, so -1 with a 17-pixel system bar
// gives 17 and -2 gives 34. UseSkin affects the arrow length alone.
int32_t ScrollBarMetric(const TacScrollBar& Bar, int32_t Which, bool UseSkin, TsSkinManager* Manager) {
    if (Which != 0) {
        if (Bar.BarThickness >= 0)
            return Bar.BarThickness;
        return -Bar.BarThickness * GetSystemMetrics(Bar.Horizontal() ? SM_CYHSCROLL : SM_CXVSCROLL);
    }
    if (Bar.ArrowLength >= 0)
        return Bar.ArrowLength;
    const int32_t system = GetSystemMetrics(SM_CXHSCROLL);
    return -Bar.ArrowLength * (UseSkin ? SkinArrowSize(Bar, Manager, system) : system);
}

// For a bar of 234 with arrows of 17 the track is 200. A range of 0 to 99 with page 10 gives a
// thumb of 10 * 200 / 100 = 20 and leaves 180 to move in. Position 45 of 90 moves it 90 pixels, so
// it starts at 17 + 90 = 107; position 90 puts its end at 217, where the far arrow begins.
// Positions count from the bar's start, not the screen's.
TacThumb ThumbGeometry(const TacScrollBar& Bar, int32_t BarLength) {
    const SCROLLINFO& si = Bar.ScrollInfo;
    const int32_t a = ScrollBarMetric(Bar, 0, false);
    const int32_t track = BarLength - 2 * a;
    const int32_t n = RangeCount(si);
    TacThumb thumb;
    // Reached when the range wraps or is reversed. Without a page size the thumb is as long as an
    // arrow, otherwise there is none.
    if (n <= 0) {
        thumb.Length = si.nPage == 0 ? a : 0;
        thumb.Start = a;
        return thumb;
    }
    const int32_t length =
        si.nPage == 0 ? a : std::max(MulDiv(int32_t(si.nPage), track, n), int32_t(Bar.MinThumbSize));
    const int32_t room = track - length;
    // A page of 0 counts as 1 here, so the last position still brings the thumb to the end of the
    // track.
    const int32_t divisor = n - std::max<int32_t>(1, int32_t(si.nPage));
    // No thumb when the minimum size doesn't fit the track or when the page already covers the
    // whole range.
    if (room < 0 || divisor <= 0)
        return {0, a}; // no thumb
    // The clamp catches positions outside the range as well as the -1 that MulDiv returns on
    // overflow.
    const int32_t offset = std::clamp(MulDiv(si.nPos - si.nMin, room, divisor), 0, room);
    return {length, a + offset};
}

int32_t ScrollPartAtPoint(const TacScrollBar& Bar, const vcl::TRect& BarRect, vcl::TPoint Point) {
    if (!Contains(BarRect, Point))
        return sbpNone;
    const int32_t length = LengthOf(Bar, BarRect);
    const int32_t at = Along(Bar, Point) - StartOf(Bar, BarRect);
    const int32_t a = ScrollBarMetric(Bar, 0, false);
    // On a bar too short for both arrows each takes half: with a length of 30 and arrows of 17,
    // the first 15 pixels are line up and the rest line down.
    const int32_t d = 2 * a < length ? a : length / 2;
    if (at < d)
        return sbpLineUp;
    if (at >= length - d)
        return sbpLineDown;
    const TacThumb thumb = ThumbGeometry(Bar, length);
    // Without a thumb that can move, the track answers no part, so a click there does not page.
    if (thumb.Length == 0 || thumb.Length >= length - 2 * a)
        return sbpNone;
    if (at >= thumb.Start && at < thumb.Start + thumb.Length)
        return sbpThumb;
    if (at >= a && at < thumb.Start)
        return sbpPageUp;
    if (at >= thumb.Start + thumb.Length && at < length - a)
        return sbpPageDown;
    return sbpNone;
}

int32_t ThumbDragPosition(const TacScrollBar& Bar, int32_t Offset, int32_t TrackLength, int32_t ThumbLength) {
    const SCROLLINFO& si = Bar.ScrollInfo;
    const int32_t r = int32_t(uint32_t(si.nMax) - uint32_t(si.nMin));
    const int32_t room = TrackLength - ThumbLength;
    if (r < 1)
        return si.nMin + Offset;
    // A thumb that fills the track can't be moved, so the current position stands; this also keeps
    // the divisions below from a zero divisor.
    if (room <= 0)
        return si.nPos;
    const int32_t page = int32_t(si.nPage);
    // The reverse of ThumbGeometry: with a range of 0 to 99, page 10 and 180 pixels of room, an
    // offset of 90 gives 90 * 90 / 180 = 45.
    if (Bar.Horizontal())
        return si.nMin + MulDiv(Offset, r - page + 1, room);
    if (Offset == room)
        return si.nMin + r - page + 2;
    return si.nMin + MulDiv(Offset, r - page + 2, room);
}

bool IsScrollBarEnabled(HWND Wnd, int32_t BarType) {
    // The function is bound at run time and may be absent. Its rgstate[0] describes the bar as a
    // whole, and a failed call counts as disabled. The fallback can only tell from the style
    // whether the bar exists.
    const auto getInfo = AdapterState().Bindings.GetScrollBarInfo;
    if (getInfo) {
        SCROLLBARINFO info{};
        info.cbSize = sizeof(SCROLLBARINFO);
        if (!getInfo(Wnd, BarType == SB_HORZ ? OBJID_HSCROLL : OBJID_VSCROLL, &info))
            return false;
        return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
    }
    const LONG style = GetWindowLongA(Wnd, GWL_STYLE);
    return (style & (BarType == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

// Brackets the scroll message with a lock and an unlock command that carry the same parameter: the
// scroll code in the low word, the message in the high word. Messages are sent, not posted, so the
// control has scrolled by the time this returns.
void SendScrollMessage(HWND Wnd, UINT Msg, int32_t Code, int32_t Position) {
    const LPARAM lockParam = LPARAM(MAKELONG(uint16_t(Code), uint16_t(Msg)));
    const LRESULT locked = SendMessageA(Wnd, SM_ALPHACMD, SkinCommandParam(SCMD_LOCKREDRAW), lockParam);
    LPARAM lParam = 0;
    // An answer of 1 means that the full position travels in LParam. Otherwise a thumb drag stores
    // it in the window's scroll info, where a control can read it.
    if (locked == 1) {
        lParam = LPARAM(Position);
    } else if (Code == SB_THUMBTRACK) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        const int bar = Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
        GetScrollInfo(Wnd, bar, &si);
        si.fMask = SIF_POS;
        si.nPos = Position;
        SetScrollInfo(Wnd, bar, &si, FALSE);
    }
    // The message has only 16 bits for the position: 70000 goes out as 65535 and a negative value
    // as 0.
    const uint16_t high = uint16_t(std::clamp(Position, 0, 0xFFFF));
    SendMessageA(Wnd, Msg, MAKEWPARAM(uint16_t(Code), high), lParam);
    SendMessageA(Wnd, SM_ALPHACMD, SkinCommandParam(SCMD_UNLOCKREDRAW), lockParam);
}

// ---------------------------------------------------------------------------------------------------------
// The adapter

TacScrollWnd::TacScrollWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                           TsCommonData* SkinData)
    : TacMainWnd(Handle, Section, Manager, SkinData) {}

TacScrollWnd::~TacScrollWnd() {
    // The shared record must not go on naming a window whose adapter is gone.
    if (Track().Wnd == CtrlHandle) {
        Track().Wnd = nullptr;
        Track().PressedPart = Track().ShownPart = Track().BarType = -1;
    }
    HorzBar.reset();
    VertBar.reset();
}

void TacScrollWnd::Create(bool Repaint) {
    CreateWith([this, Repaint] { AttachScrollBars(this, CtrlHandle, Repaint); });
}

// Null for other values too, such as the -1 that BarType holds while nothing is pressed, so
// callers test the result.
TacScrollBar* TacScrollWnd::Bar(int32_t BarType) const {
    if (BarType == SB_HORZ)
        return HorzBar.get();
    if (BarType == SB_VERT)
        return VertBar.get();
    return nullptr;
}

// Doesn't ask whether the bar shows; BarRectOf does that, and OnNCCalcSize needs the figure before
// it can decide.
int32_t TacScrollWnd::Thickness(int32_t BarType) const {
    const TacScrollBar* bar = Bar(BarType);
    return bar ? ScrollBarMetric(*bar, 1, false) : 0;
}

// Screen coordinates, computed from the window rectangle inwards. For a window of 300 by 200 at
// the origin with borders of 2 and both bars 17 thick, the vertical bar takes 281 to 298 across
// and 2 to 181 down, the horizontal one 2 to 281 across and 181 to 198 down. A hidden bar yields
// an empty rectangle and leaves its room to the other.
vcl::TRect TacScrollWnd::BarRectOf(int32_t BarType) const {
    RECT w{};
    GetWindowRect(CtrlHandle, &w);
    const int32_t hThick = HorzBar && HorzBar->BarVisible ? Thickness(SB_HORZ) : 0;
    const int32_t vThick = VertBar && VertBar->BarVisible ? Thickness(SB_VERT) : 0;
    vcl::TRect r;
    if (BarType == SB_HORZ) {
        r.left = w.left + EdgeLeft + (LeftScrollBar ? vThick : 0);
        r.right = w.right - EdgeRight - (LeftScrollBar ? 0 : vThick);
        r.bottom = w.bottom - EdgeBottom;
        r.top = r.bottom - hThick;
        return r;
    }
    r.top = w.top + EdgeTop;
    r.bottom = w.bottom - (hThick + EdgeBottom);
    if (LeftScrollBar) {
        r.left = w.left + EdgeLeft;
        r.right = r.left + vThick;
    } else {
        r.right = w.right - EdgeRight;
        r.left = r.right - vThick;
    }
    return r;
}

vcl::TRect TacScrollWnd::HorzBarRect() const {
    return BarRectOf(SB_HORZ);
}
vcl::TRect TacScrollWnd::VertBarRect() const {
    return BarRectOf(SB_VERT);
}

// The square that both bars leave free. It makes sense only while both are visible: the columns
// come from the vertical bar, the height from the horizontal one's thickness.
vcl::TRect TacScrollWnd::CornerRect() const {
    RECT w{};
    GetWindowRect(CtrlHandle, &w);
    const vcl::TRect v = VertBarRect();
    const int32_t bottom = w.bottom - EdgeBottom;
    return {v.left, bottom - Thickness(SB_HORZ), v.right, bottom};
}

// The grip belongs to a window that can be sized by its corner: either this one has no parent, or
// it fills the corner of a top-level parent's client area. The borders are added back because the
// window's outer edge has to meet the parent's.
bool TacScrollWnd::SizeGripShows() const {
    const HWND parent = GetParent(CtrlHandle);
    if (!parent)
        return true;
    if (!IsTopLevel(parent))
        return false;
    RECT c{};
    GetClientRect(parent, &c);
    POINT tl{c.left, c.top}, br{c.right, c.bottom};
    ClientToScreen(parent, &tl);
    ClientToScreen(parent, &br);
    const vcl::TRect corner = CornerRect();
    if (corner.bottom + EdgeBottom != br.y)
        return false;
    return LeftScrollBar ? corner.left - EdgeLeft == tl.x : corner.right + EdgeRight == br.x;
}

// Reads the scroll info of both bars again and, if asked, repaints them. Hidden or updating
// windows keep their old figures.
void TacScrollWnd::RefreshScrollBars(bool Repaint) {
    if (!CtrlHandle || !IsWindowVisible(CtrlHandle) || !HorzBar || !VertBar)
        return;
    if (SkinData && SkinData->IsUpdating())
        return;
    HorzBar->ReadInfo(CtrlHandle);
    VertBar->ReadInfo(CtrlHandle);
    if (Repaint && !AnimationRunning)
        PaintScrollFrame(nullptr, -1, nullptr);
}

// ---- Painting ----

bool TacScrollWnd::PaintingHeld() const {
    if (!SkinData)
        return false;
    if (SkinData->IsUpdating())
        return true;
    vcl::TControl* owner = SkinData->HostControl();
    if (owner && owner->ControlState().Contains(vcl::csCreating))
        return true;
    // A window that isn't visible on the screen is still painted when its control reports that it
    // is showing.
    if (IsWindowVisible(CtrlHandle))
        return false;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(owner);
    return !(windowed && windowed->Showing());
}

// A negative ThumbPos lets the scroll info place the thumb. The region is not used: visible bars
// are painted whole.
void TacScrollWnd::PaintScrollFrame(HDC DC, int32_t ThumbPos, HRGN) {
    if (!CtrlHandle || !HorzBar || !VertBar || (!HorzBar->BarVisible && !VertBar->BarVisible) ||
        PaintingHeld())
        return;
    // The window is asked to renew its cache before the bars ask it for their background.
    if (SkinData && SkinData->LookStale)
        SendMessageA(CtrlHandle, SM_ALPHACMD, SkinCommandParam(SCMD_PREPARECACHE), 0);
    const bool ownDC = DC == nullptr;
    if (ownDC)
        DC = GetWindowDC(CtrlHandle);
    const TacScrollTracking& t = Track();
    const bool tracked = t.Wnd == CtrlHandle;
    // ShownPart is passed, not PressedPart: a button still held looks released once the cursor
    // leaves it.
    PaintBar(DC, *HorzBar, tracked && t.BarType == SB_HORZ ? t.ShownPart : sbpNone, ThumbPos);
    PaintBar(DC, *VertBar, tracked && t.BarType == SB_VERT ? t.ShownPart : sbpNone, ThumbPos);
    if (HorzBar->BarVisible && VertBar->BarVisible)
        PaintCorner(DC);
    if (ownDC)
        ReleaseDC(CtrlHandle, DC);
}

void TacScrollWnd::PaintCorner(HDC DC) {
    RECT w{};
    GetWindowRect(CtrlHandle, &w);
    vcl::TRect corner = CornerRect();
    corner.Offset(-w.left, -w.top);
    const int32_t cw = corner.right - corner.left, ch = corner.bottom - corner.top;
    if (cw <= 0 || ch <= 0)
        return;
    vcl::TBitmap& square = ScratchBitmap(2);
    EnsureSize(square, cw, ch);
    const Background bg = WindowBackground(CtrlHandle);
    FillBackground(square, bg, {bg.Request.OffsetX, bg.Request.OffsetY}, corner);
    TsSkinManager* m = SkinManager;
    // The square stays plain background unless the window sits in a sizing corner and the skin has
    // a grip image; the grip goes to the outer bottom corner.
    if (m && SizeGripShows()) {
        const int32_t global = m->FindSectionIndex("GLOBALINFO");
        const int32_t grip = m->FindMaskIndex(global, "GLOBALINFO", "GRIPIMAGE");
        if (m->IsValidMaskIndex(grip)) {
            const TsMaskData& mask = m->Tables().Masks[size_t(grip)];
            const int32_t gw = MaskFrameWidth(mask), gh = MaskFrameHeight(mask);
            const vcl::TPoint at = LeftScrollBar ? vcl::TPoint{0, ch - gh} : vcl::TPoint{cw - gw, ch - gh};
            TBgCacheInfo self;
            self.Bitmap = &square;
            self.Ready = true;
            DrawSkinMask(&square, at, 0, 1, mask, self);
        }
    }
    BitBlt(DC, corner.left, corner.top, cw, ch, square.Canvas()->Handle(), 0, 0, SRCCOPY);
}

bool TacScrollWnd::PaintBar(HDC DC, const TacScrollBar& B, int32_t PressedPart, int32_t ThumbPos) {
    // During a drag only calls that bring a thumb position get through. Other repaints would place
    // the thumb where the window reports its position and pull it away from the cursor.
    if (ThumbTracking && Track().Wnd == CtrlHandle && Track().BarType == B.BarType && ThumbPos < 0)
        return false;
    // Scroll handlers may trigger repaints of their own; the vertical bar ignores them until
    // Scrolling is cleared.
    if (!B.BarVisible || (!B.Horizontal() && Scrolling))
        return false;
    TsSkinManager* m = SkinManager;
    const bool h = B.Horizontal();
    if (!m || !m->IsValidSectionIndex(m->CommonIndexes().ScrollBars[h ? bar1H : bar1V].Section))
        return false;
    RECT w{};
    GetWindowRect(CtrlHandle, &w);
    vcl::TRect place = BarRectOf(B.BarType);
    place.Offset(-w.left, -w.top);
    const int32_t length = LengthOf(B, place);
    const int32_t thick = h ? place.bottom - place.top : place.right - place.left;
    if (length <= 1 || thick <= 0)
        return false;

    // The control may have changed its range since the last read. This overwrites the bar's
    // ScrollInfo, nTrackPos included, although the bar comes in as const.
    const_cast<TacScrollBar&>(B).ReadInfo(CtrlHandle);
    const int32_t arrow = ScrollBarMetric(B, 0, true, m);
    vcl::TControl* owner = SkinData ? SkinData->HostControl() : nullptr;
    const bool enabled = IsScrollBarEnabled(CtrlHandle, B.BarType) && (!owner || owner->Enabled());
    const TacScrollTracking& t = Track();
    const bool hoverHere = t.Wnd == CtrlHandle;
    // Taken without checking the window; it is used only together with hoverHere, because the
    // record may describe another window's bar.
    const int32_t hovered = t.HoverBar == B.BarType ? t.HoverPart : sbpNone;
    const int32_t firstState = ArrowState(hoverHere, sbpLineUp, PressedPart, hovered, enabled);
    const int32_t lastState = ArrowState(hoverHere, sbpLineDown, PressedPart, hovered, enabled);

    vcl::TBitmap& bmp = ScratchBitmap(0);
    if (h)
        EnsureSize(bmp, length, thick);
    else
        EnsureSize(bmp, thick, length);
    const Background bg = WindowBackground(CtrlHandle);
    const vcl::TPoint origin{bg.Request.OffsetX, bg.Request.OffsetY};
    FillBackground(bmp, bg, origin, place);
    vcl::TBitmap& under = ScratchBitmap(3);
    const bool keepUnder = !enabled;
    // The bare background has to be saved before the items cover it; a disabled bar is blended
    // with it at the end.
    if (keepUnder) {
        EnsureSize(under, bmp.Width(), bmp.Height());
        CopyPixels(under, 0, 0, bmp, {0, 0, bmp.Width(), bmp.Height()});
    }

    const Item first = ButtonItem(m, h ? btnLeft : btnTop);
    const Item last = ButtonItem(m, h ? btnRight : btnBottom);
    const Item before = TrackItem(m, h ? bar1H : bar1V);
    const Item after = TrackItem(m, h ? bar2H : bar2V);
    if (2 * arrow < length) {
        TacThumb thumb = ThumbGeometry(B, length);
        const int32_t plain = ScrollBarMetric(B, 0, false);
        const bool showThumb = enabled && thumb.Length > 0 && thumb.Length <= length - 2 * plain;
        if (ThumbPos >= 0)
            thumb.Start = ThumbPos;
        // The track halves meet under the thumb: one that starts at 107 and is 20 long puts the
        // seam at 117, where the slider covers it.
        const int32_t middle = thumb.Start + thumb.Length / 2;
        // Tracks run to the bar's very ends and come first, then the arrows, then the slider,
        // since each item uses what lies below it as its background.
        PaintItem(bmp, m, before, Span(h, 0, middle, thick), PressedPart == sbpPageUp ? 2 : 0, false, {});
        PaintItem(bmp, m, after, Span(h, middle, length, thick), PressedPart == sbpPageDown ? 2 : 0, false,
                  {});
        const vcl::TRect a1 = Span(h, 0, arrow, thick), a2 = Span(h, length - arrow, length, thick);
        // A skin's arrow may be longer than the bar is thick. Its glyph is centred in the square
        // at the outer end, not in the whole arrow.
        const vcl::TRect s1 = Span(h, 0, thick, thick), s2 = Span(h, length - thick, length, thick);
        PaintItem(bmp, m, first, a1, firstState, true, s1);
        PaintItem(bmp, m, last, a2, lastState, true, s2);
        if (showThumb) {
            const Item slider = ButtonItem(m, h ? sliderH : sliderV);
            const int32_t state = PressedPart == sbpThumb ? 2 : (hoverHere && hovered == sbpThumb ? 1 : 0);
            const vcl::TRect r = Span(h, thumb.Start, thumb.Start + thumb.Length, thick);
            PaintItem(bmp, m, slider, r, state, true, r);
        }
    } else {
        // Too short for two full arrows: they share the bar half and half and no thumb is drawn,
        // as ScrollPartAtPoint divides it.
        const int32_t half = length / 2;
        PaintItem(bmp, m, before, Span(h, 0, half, thick), 0, false, {});
        PaintItem(bmp, m, after, Span(h, half, length, thick), 0, false, {});
        PaintItem(bmp, m, first, Span(h, 0, half, thick), firstState, true, Span(h, 0, half, thick));
        PaintItem(bmp, m, last, Span(h, half, length, thick), lastState, true, Span(h, half, length, thick));
    }
    if (keepUnder)
        BlendBitmapKeyed(&bmp, 0, 0, 0xFF00FF, 0.4, {0, 0, under.Width() - 1, under.Height() - 1}, &under);
    // The finished bar reaches the screen in one copy, so the steps before it are never seen.
    BitBlt(DC, place.left, place.top, bmp.Width(), bmp.Height(), bmp.Canvas()->Handle(), 0, 0, SRCCOPY);
    return true;
}

void TacScrollWnd::PaintBarNow(int32_t BarType, int32_t PressedPart) {
    const TacScrollBar* bar = Bar(BarType);
    if (!bar || PaintingHeld())
        return;
    HDC dc = GetWindowDC(CtrlHandle);
    PaintBar(dc, *bar, PressedPart, -1);
    ReleaseDC(CtrlHandle, dc);
}

// The dragged bar painted at once: track halves around the thumb's middle, both arrows normal, the thumb
// pressed at Pos (pixels from the bar's start).
void TacScrollWnd::DrawDraggedBar(int32_t Pos) {
    const TacScrollBar* bar = Bar(Track().BarType);
    if (!bar || PaintingHeld())
        return;
    // The flag is dropped for this one call so that PaintBar's drag test can't refuse it, then put
    // back because the drag goes on.
    const bool saved = ThumbTracking;
    ThumbTracking = false;
    HDC dc = GetWindowDC(CtrlHandle);
    PaintBar(dc, *bar, sbpThumb, Pos);
    ReleaseDC(CtrlHandle, dc);
    ThumbTracking = saved;
}

// ---- Messages ----

void TacScrollWnd::OnNCCalcSize(vcl::TMessage& M) {
    // With WParam set, LParam points to a larger structure whose first rectangle is the one to
    // change; otherwise it is the rectangle itself.
    RECT* rect = M.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0]
                          : reinterpret_cast<RECT*>(M.LParam);
    if (!rect) {
        PassOn(M);
        return;
    }
    // The previous handler shrinks the rectangle in place, so the window's outline must be copied
    // first to measure the borders.
    const RECT window = *rect;
    const LONG style = GetWindowLongA(CtrlHandle, GWL_STYLE);
    if (style & HiddenBarStyles) {
        // SetWindowLongA sends WM_STYLECHANGED before it returns; the guard makes OnStyleChanged
        // swallow it. With the bar styles gone, the previous handler reserves no room for native
        // bars. The mask clears just WS_HSCROLL and WS_VSCROLL, and the old style is restored
        // straight after.
        StyleChangeGuard = true;
        SetWindowLongA(CtrlHandle, GWL_STYLE, style & LONG(0xFFCFFFFF));
        PassOn(M);
        SetWindowLongA(CtrlHandle, GWL_STYLE, style);
        StyleChangeGuard = false;
    } else {
        PassOn(M);
    }
    // Has to come before the strips are cut off below, so that the edges hold the borders alone: a
    // window starting at 0 whose client starts at 2 gives an EdgeLeft of 2.
    EdgeLeft = rect->left - window.left;
    EdgeRight = window.right - rect->right;
    EdgeTop = rect->top - window.top;
    EdgeBottom = window.bottom - rect->bottom;
    if (HorzBar) {
        // Uses the style read at the start. A bar also needs room: if the remaining rectangle is
        // thinner than the bar, it stays hidden and takes nothing.
        HorzBar->BarFlags = (style & WS_HSCROLL) ? sbfHasBar : 0;
        const int32_t thick = Thickness(SB_HORZ);
        HorzBar->BarVisible = HorzBar->BarFlags && rect->bottom - rect->top >= thick;
        if (HorzBar->BarVisible)
            rect->bottom -= thick;
    }
    if (VertBar) {
        VertBar->BarFlags = (style & WS_VSCROLL) ? sbfHasBar : 0;
        const int32_t thick = Thickness(SB_VERT);
        VertBar->BarVisible = VertBar->BarFlags && rect->right - rect->left >= thick;
        if (VertBar->BarVisible) {
            if (LeftScrollBar)
                rect->left += thick;
            else
                rect->right -= thick;
        }
    }
}

void TacScrollWnd::OnStyleChanged(vcl::TMessage& M) {
    // The change is the adapter's own, made in OnNCCalcSize, and the control must not react to it.
    if (StyleChangeGuard) {
        M.Result = 0;
        return;
    }
    // The side of the vertical bar is cached here and read whenever rectangles are worked out.
    if (LONG(M.WParam) == GWL_EXSTYLE && M.LParam)
        LeftScrollBar = (reinterpret_cast<const STYLESTRUCT*>(M.LParam)->styleNew & WS_EX_LEFTSCROLLBAR) != 0;
    PassOn(M);
}

// The codes answered here come back in WParam of the non-client mouse messages, which is how the
// move and press handlers recognise a bar. A disabled bar answers HTNOWHERE, so it gets neither
// hover nor press.
void TacScrollWnd::OnNCHitTest(vcl::TMessage& M) {
    const vcl::TPoint p = PointOf(M.LParam);
    if (HorzBar && HorzBar->BarVisible && Contains(HorzBarRect(), p)) {
        M.Result = IsScrollBarEnabled(CtrlHandle, SB_HORZ) ? HTHSCROLL : HTNOWHERE;
        return;
    }
    if (VertBar && VertBar->BarVisible && Contains(VertBarRect(), p)) {
        M.Result = IsScrollBarEnabled(CtrlHandle, SB_VERT) ? HTVSCROLL : HTNOWHERE;
        return;
    }
    // The corner acts as a sizing grip only on the right side and only where SizeGripShows agrees.
    if (HorzBar && VertBar && HorzBar->BarVisible && VertBar->BarVisible && !LeftScrollBar) {
        const vcl::TRect h = HorzBarRect(), v = VertBarRect();
        if (Contains({h.right, h.top, v.right, h.bottom}, p) && SizeGripShows()) {
            M.Result = HTBOTTOMRIGHT;
            return;
        }
    }
    PassOn(M);
}

void TacScrollWnd::OnNCMouseMove(vcl::TMessage& M) {
    if (M.WParam == HTHSCROLL || M.WParam == HTVSCROLL) {
        TacScrollTracking& t = Track();
        const int32_t bar = M.WParam == HTHSCROLL ? SB_HORZ : SB_VERT;
        const bool changed = t.Wnd != CtrlHandle || t.HoverBar != bar;
        // While a part is pressed the record stays with the window that owns the press, so moving
        // over another window's bar can't take it away.
        if (t.PressedPart == sbpNone)
            t.Wnd = CtrlHandle;
        if (changed && t.Wnd == CtrlHandle) {
            t.HoverPart = t.LastHoverPart = sbpNone;
            t.HoverRect = BarRectOf(bar);
            t.HoverBar = bar;
            // The timer polls the cursor: OnTimer finds the hovered part and notices when the
            // cursor has left the bar.
            t.HoverTimer = SetTimer(CtrlHandle, HoverTimerId, 20, nullptr);
            PaintScrollFrame(nullptr, -1, nullptr);
        }
    }
    PassOn(M);
}

void TacScrollWnd::OnNCButtonDown(vcl::TMessage& M) {
    if (M.WParam != HTHSCROLL && M.WParam != HTVSCROLL) {
        PassOn(M);
        return;
    }
    TacScrollTracking& t = Track();
    const int32_t type = M.WParam == HTHSCROLL ? SB_HORZ : SB_VERT;
    TacScrollBar* bar = Bar(type);
    if (!bar) {
        PassOn(M);
        return;
    }
    // The press is judged against fresh figures, since the control may have scrolled without
    // telling the adapter.
    bar->ReadInfo(CtrlHandle);
    const vcl::TRect rect = BarRectOf(type);
    const vcl::TPoint p = PointOf(M.LParam);
    const int32_t part = ScrollPartAtPoint(*bar, rect, p);
    // Track positions without a part, for example on a bar that can't scroll, are left to the
    // previous handler.
    if (part == sbpNone) {
        PassOn(M);
        return;
    }
    // From here on the press is never passed on, even for a disabled bar, so no native tracking
    // starts.
    M.Result = 0;
    if (!IsScrollBarEnabled(CtrlHandle, type))
        return;
    t.Wnd = CtrlHandle;
    t.ScrollMsg = type == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    t.BarType = type;
    t.PressedPart = part;
    if (part == sbpThumb) {
        const TacThumb thumb = ThumbGeometry(*bar, LengthOf(*bar, rect));
        t.ThumbLength = thumb.Length;
        t.ThumbStart = StartOf(*bar, rect) + thumb.Start;
        t.TrackRect = rect;
        ThumbTracking = true;
        bar->ScrollInfo.nTrackPos = bar->ScrollInfo.nPos;
        // The distance between the cursor and the thumb's start stays fixed for the whole drag: a
        // thumb at 107 grabbed at 112 keeps 5, so it doesn't jump to the cursor.
        t.GrabOffset = Along(*bar, p) - t.ThumbStart;
        t.LastPos = bar->ScrollInfo.nPos;
        t.ShownPart = sbpThumb;
        DrawDraggedBar(thumb.Start);
    } else {
        t.ShownPart = part;
        PaintBarNow(type, part);
        // The part number is sent directly as the scroll code. The first step happens at once;
        // repeats wait 300 milliseconds.
        SendScrollMessage(CtrlHandle, t.ScrollMsg, part, 0);
        t.ShownPart = t.PressedPart;
        t.RepeatTimer = SetTimer(CtrlHandle, FirstRepeatTimerId, 300, nullptr);
    }
    // With the capture, moves and the release arrive as WM_MOUSEMOVE and WM_LBUTTONUP even when
    // the cursor is outside the window.
    SetCapture(CtrlHandle);
}

void TacScrollWnd::ThumbDragStep(vcl::TPoint Cursor) {
    TacScrollTracking& t = Track();
    TacScrollBar* bar = Bar(t.BarType);
    if (!bar)
        return;
    const int32_t a = ScrollBarMetric(*bar, 0, false);
    const int32_t trackStart = StartOf(*bar, t.TrackRect) + a;
    const int32_t trackLength = LengthOf(*bar, t.TrackRect) - 2 * a;
    // Keeps the thumb's start within the track. The inner maximum stops the upper bound from
    // falling below the lower one, which std::clamp does not allow. With a track from 17 to 217, a
    // thumb of 20 and a grab offset of 5, a cursor at 122 gives 117, which is 100 pixels into the
    // track.
    const int32_t x = std::clamp(Along(*bar, Cursor) - t.GrabOffset, trackStart,
                                 std::max(trackStart, trackStart + trackLength - t.ThumbLength));
    // The thumb follows the cursor pixel by pixel, even when the scroll position it stands for
    // doesn't change.
    DrawDraggedBar(x - StartOf(*bar, t.TrackRect));
    bar->ReadInfo(CtrlHandle);
    const int32_t pos = ThumbDragPosition(*bar, x - trackStart, trackLength, t.ThumbLength);
    // Small moves within one position send nothing. Scrolling is set around the message to hold
    // back repaints that the control's handler provokes.
    if (pos != t.LastPos) {
        bar->ScrollInfo.nTrackPos = pos;
        Scrolling = true;
        SendScrollMessage(CtrlHandle, t.ScrollMsg, SB_THUMBTRACK, pos);
        Scrolling = false;
    }
    t.LastPos = pos;
}

void TacScrollWnd::ShowPartUnder(vcl::TPoint Cursor) {
    TacScrollTracking& t = Track();
    TacScrollBar* bar = Bar(t.BarType);
    if (!bar)
        return;
    const int32_t under = ScrollPartAtPoint(*bar, BarRectOf(t.BarType), Cursor);
    // Only the part that was first pressed can show as pressed. Sliding off it also pauses the
    // repeat, because OnTimer scrolls only while ShownPart is set.
    t.ShownPart = under == t.PressedPart ? t.PressedPart : sbpNone;
    PaintBarNow(t.BarType, t.ShownPart);
}

void TacScrollWnd::OnMouseMove(vcl::TMessage& M) {
    TacScrollTracking& t = Track();
    if (ThumbTracking && t.Wnd == CtrlHandle) {
        // Takes the message's screen position, since the drag calculates in screen coordinates;
        // the other branch converts LParam for the same reason.
        ThumbDragStep(MessagePos());
        M.Result = 0;
        return;
    }
    if (t.Wnd != CtrlHandle || t.PressedPart == sbpNone) {
        TacMainWnd::HandleMessage(M);
        return;
    }
    POINT p{int16_t(LOWORD(M.LParam)), int16_t(HIWORD(M.LParam))};
    ClientToScreen(CtrlHandle, &p);
    ShowPartUnder({p.x, p.y});
    M.Result = 0;
}

// For these two control classes the release ends in OnButtonUp and does not reach the previous
// handler.
bool TacScrollWnd::EndsButtonUpHere() const {
    vcl::TControl* owner = SkinData ? SkinData->HostControl() : nullptr;
    if (!owner)
        return false;
    const vcl::AnsiString name = owner->ClassName();
    return name == "TImageEnView" || name == "TImageEnVect";
}

void TacScrollWnd::OnButtonUp(vcl::TMessage& M) {
    TacScrollTracking& t = Track();
    if (t.Wnd != CtrlHandle || t.PressedPart == sbpNone) {
        TacMainWnd::HandleMessage(M);
        return;
    }
    ReleaseCapture();
    const int32_t pressed = t.PressedPart;
    // The arrow and page parts repeat, the thumb doesn't. Either timer may be running, depending
    // on how long the button was held.
    if (pressed <= sbpPageDown) {
        KillTimer(CtrlHandle, FirstRepeatTimerId);
        KillTimer(CtrlHandle, RepeatTimerId);
    }
    const bool dragged = ThumbTracking;
    if (dragged) {
        Scrolling = true;
        // A drag ends with the final position and then the end of scrolling; other parts send only
        // the latter.
        SendScrollMessage(CtrlHandle, t.ScrollMsg, SB_THUMBPOSITION, t.LastPos);
        // Must be cleared before the bar is painted below, or PaintBar would refuse the call as a
        // stray repaint during a drag.
        ThumbTracking = false;
    }
    Scrolling = true;
    SendScrollMessage(CtrlHandle, t.ScrollMsg, SB_ENDSCROLL, dragged ? t.LastPos : 0);
    Scrolling = false;
    const int32_t type = t.BarType;
    t.ShownPart = sbpNone;
    PaintBarNow(type, sbpNone);
    t.PressedPart = sbpNone;
    t.BarType = -1;
    t.ScrollMsg = 0;
    t.RepeatTimer = 0;
    if (EndsButtonUpHere()) {
        M.Result = 0;
        return;
    }
    PassOn(M);
}

void TacScrollWnd::OnTimer(vcl::TMessage& M) {
    TacScrollTracking& t = Track();
    const UINT_PTR id = M.WParam;
    const bool ours = id == HoverTimerId || id == FirstRepeatTimerId || id == RepeatTimerId;
    // A control may use the same timer numbers itself, so they count as the adapter's only while
    // one of its timers is noted as running.
    if (!ours || (t.RepeatTimer == 0 && t.HoverTimer == 0)) {
        PassOn(M);
    } else if (id == FirstRepeatTimerId) {
        // The long first wait gives way to the quick repeat at 55 milliseconds.
        KillTimer(CtrlHandle, FirstRepeatTimerId);
        t.RepeatTimer = SetTimer(CtrlHandle, RepeatTimerId, 55, nullptr);
        M.Result = 0;
    } else if (id == RepeatTimerId) {
        if (t.Wnd == CtrlHandle && t.PressedPart != sbpNone) {
            // Looks where the cursor is now, since a still mouse sends no moves while the content
            // scrolls on.
            ShowPartUnder(CursorPos());
            if (t.ShownPart != sbpNone) {
                Scrolling = true;
                SendScrollMessage(CtrlHandle, t.ScrollMsg, t.ShownPart, 0);
                Scrolling = false;
            }
        }
        M.Result = 0;
    } else {
        if (!ThumbTracking) {
            const vcl::TPoint cursor = CursorPos();
            TacScrollBar* bar = Bar(t.HoverBar);
            if (bar && t.Wnd == CtrlHandle && Contains(t.HoverRect, cursor)) {
                t.HoverPart = ScrollPartAtPoint(*bar, t.HoverRect, cursor);
                // Repaints only when the hovered part changes, not at every tick of 20
                // milliseconds.
                if (t.HoverPart != t.LastHoverPart)
                    PaintBarNow(t.HoverBar, t.BarType == t.HoverBar ? t.ShownPart : sbpNone);
                t.LastHoverPart = t.HoverPart;
            } else {
                // The cursor has left the bar or another window took the record; the hover look is
                // cleared by one last repaint.
                KillTimer(CtrlHandle, HoverTimerId);
                t.HoverTimer = 0;
                t.HoverBar = t.HoverPart = t.LastHoverPart = sbpNone;
                PaintScrollFrame(nullptr, -1, nullptr);
            }
        }
        M.Result = 0;
    }
    // Runs after the control's own timers too, since one of them may have scrolled the content.
    if (!Scrolling && !ThumbTracking)
        RefreshScrollBars(true);
}

void TacScrollWnd::HandleSkinCommand(vcl::TMessage& M) {
    const uint16_t code = SkinCommandCode(M.WParam);
    // Commands go to every window, so LParam tells whose skin changed; load, remove and refresh
    // act only for the adapter's own manager.
    const bool own = SkinData && M.LParam == reinterpret_cast<LPARAM>(SkinData->SkinManager());
    switch (code) {
    case SCMD_SKINLOADED:
        if (own) {
            SkinData->UpdateIndexes();
            RelaySkinCommand(dynamic_cast<vcl::TWinControl*>(SkinData->HostControl()), CtrlHandle, M);
        }
        break;
    case SCMD_SKINREMOVED:
        if (own)
            RestoreControlParams();
        break;
    case SCMD_REFRESH:
        if (own) {
            SkinData->UpdateIndexes();
            SkinData->LookStale = true;
        }
        break;
    case SCMD_ENDUPDATE:
        if (SkinData->HoldPaint) {
            // The flag is cleared first so that IsUpdating can answer from whatever else still
            // holds the update. Only when nothing does is the window redrawn, frame and children
            // included; otherwise the hold goes back on.
            SkinData->HoldPaint = false;
            SkinData->HoldPaint = SkinData->IsUpdating();
            if (!SkinData->HoldPaint)
                RedrawWindow(CtrlHandle, nullptr, nullptr,
                             RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
            return;
        }
        break;
    case SCMD_ISSKINNED:
        M.Result = 1;
        return;
    case SCMD_SETUPDATING:
        SkinData->SetUpdating(SkinCommandArgument(M.WParam) == 1);
        break;
    case SCMD_ISUPDATING:
        M.Result = SkinData->HoldPaint ? 1 : 0;
        return;
    case SCMD_SETSECTION:
        if (M.LParam)
            SkinData->SetSkinSection(reinterpret_cast<const TacSectionInfo*>(M.LParam)->Name);
        break;
    case SCMD_GETBGCOLOR:
        PassOn(M);
        // The previous handler answers first. Zero counts as no answer, so black from it is
        // replaced by the skin's colour.
        if (M.Result == 0)
            M.Result = LRESULT(SkinData->GetColor(0, CtrlHandle));
        return;
    case SCMD_GETPARENTBG: {
        PassOn(M);
        auto* request = reinterpret_cast<TParentBgRequest*>(M.LParam);
        // AnswerKind 0 means that nobody has filled in the request yet.
        if (request && request->AnswerKind == 0)
            SkinData->FillBackgroundInfo(*request, 0, CtrlHandle);
        return;
    }
    case SCMD_QUERYAPP:
        M.Result = reinterpret_cast<LRESULT>(vcl::Application.Get());
        return;
    default:
        break;
    }
    PassOn(M);
}

// Returns true when the message is finished here. WM_NCPAINT and WM_NOTIFY also count as finished,
// because they have already been passed on.
bool TacScrollWnd::HandleScrollMessage(vcl::TMessage& M) {
    switch (M.Msg) {
    case WM_STYLECHANGED:
        OnStyleChanged(M);
        return true;
    case WM_NCCALCSIZE:
        OnNCCalcSize(M);
        return true;
    case WM_NCHITTEST:
        OnNCHitTest(M);
        return true;
    case WM_NCMOUSEMOVE:
        OnNCMouseMove(M);
        return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        OnNCButtonDown(M);
        return true;
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
        // Native handling of these buttons over a bar could open the system's own scroll menu.
        if (M.WParam == HTHSCROLL || M.WParam == HTVSCROLL)
            M.Result = 0;
        else
            PassOn(M);
        return true;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, hence the mask. Letting these
        // commands through would start the native bar's tracking loop.
        if ((M.WParam & 0xFFF0) == SC_VSCROLL || (M.WParam & 0xFFF0) == SC_HSCROLL)
            M.Result = 0;
        else
            TacMainWnd::HandleMessage(M);
        return true;
    case WM_TIMER:
        OnTimer(M);
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(M);
        return true;
    case WM_LBUTTONUP:
        OnButtonUp(M);
        return true;
    case WM_NCPAINT:
        // The previous handler paints the frame first; the bars go on top of it.
        PassOn(M);
        // The bars are left out while a scroll message is being handled; the code that sent it
        // repaints them afterwards.
        if (IsWindowVisible(CtrlHandle) && !(SkinData && SkinData->IsUpdating()) && !Scrolling)
            PaintScrollFrame(nullptr, -1, HRGN(M.WParam));
        return true;
    case WM_NOTIFY:
        PassOn(M);
        return true;
    default:
        return false;
    }
}

void TacScrollWnd::HandleMessage(vcl::TMessage& M) {
    switch (M.Msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
        // Destruction is handled before any skin test, so the adapter lets go of the window even
        // without an active skin. Without a previous handler the system default takes over.
        if (OldWndProc || OldWndMethod) {
            PassOn(M);
        } else if (M.Msg == WM_DESTROY || !Destroyed) {
            M.Result = DefWindowProcA(CtrlHandle, M.Msg, M.WParam, M.LParam);
        }
        if (M.Result == 0 && !Destroyed) {
            // An exception must not escape into the window procedure while the window is being
            // destroyed. The object isn't released here, since its own handler is still running.
            try {
                DetachScrollAdapterOnce(this, CtrlHandle, false, false);
            } catch (...) {
            }
        }
        return;
    case WM_UPDATEUISTATE:
        return;
    case CM_RECREATEWND_MSG: {
        // A hidden combo box without an owner is not recreated.
        auto* combo = dynamic_cast<vcl::TCustomComboBox*>(SkinData ? SkinData->HostControl() : nullptr);
        if (combo && !combo->Owner() && !IsWindowVisible(CtrlHandle))
            return;
        break;
    }
    default:
        break;
    }
    // An inactive adapter still takes the indexes of a newly loaded skin, or it would go on with
    // those of the old one.
    if (Destroyed || !IsSkinActive()) {
        if (M.Msg == SM_ALPHACMD && SkinCommandCode(M.WParam) == SCMD_SKINLOADED && SkinData &&
            M.LParam == reinterpret_cast<LPARAM>(SkinData->SkinManager()))
            SkinData->UpdateIndexes();
        TacMainWnd::HandleMessage(M);
        return;
    }
    if (M.Msg == SM_ALPHACMD) {
        HandleSkinCommand(M);
        return;
    }
    if (HandleScrollMessage(M))
        return;
    // The control handles the wheel or focus change first; only then do the bars read where it has
    // scrolled to.
    TacMainWnd::HandleMessage(M);
    switch (M.Msg) {
    case WM_MOUSEWHEEL:
    case CM_MOUSEWHEEL_MSG:
        if (!Scrolling)
            RefreshScrollBars(true);
        break;
    case CM_FOCUSCHANGED_MSG:
        RefreshScrollBars(true);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Unit level

void AttachScrollBars(TacScrollWnd* Adapter, HWND Handle, bool Repaint) {
    // The order matters: both bars and the window property must exist before AttachAdapter, after
    // which messages may reach the adapter at any moment. BarVisible isn't set here; OnNCCalcSize
    // decides it.
    Adapter->Scrolling = false;
    Adapter->HorzBar = std::make_unique<TacScrollBar>();
    Adapter->VertBar = std::make_unique<TacScrollBar>();
    Adapter->HorzBar->OwnerWnd = Adapter->VertBar->OwnerWnd = Adapter;
    Adapter->HorzBar->BarType = SB_HORZ;
    Adapter->VertBar->BarType = SB_VERT;
    Adapter->HorzBar->ReadInfo(Handle);
    Adapter->VertBar->ReadInfo(Handle);
    Adapter->LeftScrollBar = (GetWindowLongA(Handle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    // The pointer is converted to the base class before it loses its type, so code that reads the
    // property must cast it back to TacMainWnd.
    SetPropA(Handle, AdapterPropName, reinterpret_cast<HANDLE>(static_cast<TacMainWnd*>(Adapter)));
    const LONG style = GetWindowLongA(Handle, GWL_STYLE);
    Adapter->HorzBar->BarFlags = (style & WS_HSCROLL) ? sbfHasBar : 0;
    Adapter->VertBar->BarFlags = (style & WS_VSCROLL) ? sbfHasBar : 0;
    Adapter->StyleChangeGuard = false;
    AttachAdapter(Adapter, Handle);
    // Looks the adapter up by its window, so it must come after the attachment. The 3 means both
    // bars.
    SetScrollBarMinSize(Handle, 3, DefaultScrollBarMinSize());
    if (Repaint)
        RefreshFrame(Handle, true);
}

// Takes the adapter off the window first and frees the bars afterwards. With Free false the object
// keeps its link to the previous handler, which the destroy handler relies on while a message is
// still running.
void DetachScrollAdapterOnce(TacScrollWnd* Adapter, HWND Handle, bool Free, bool Recalc) {
    if (!Adapter)
        return;
    DetachAdapterOnce(Adapter, Handle, Recalc);
    for (auto* bar : {&Adapter->HorzBar, &Adapter->VertBar}) {
        if (*bar)
            (*bar)->OwnerWnd = nullptr;
        bar->reset();
    }
    if (!Free)
        return;
    // A later subclasser holds the window: its chain still calls our thunk, which must keep forwarding.
    if (Adapter->ObjectInstance && !Adapter->Destroyed) {
        // Needs OldWndProc, so it must run before the old handlers are cleared below.
        ForwardObjectInstance(Adapter->ObjectInstance, Adapter->OldWndProc);
        Adapter->ObjectInstance = nullptr;
        Adapter->Destroyed = true;
    }
    Adapter->OldWndProc = nullptr;
    Adapter->OldWndMethod = {};
}

HWND SkinDataWindow(const TsCommonData& Data) {
    // Handle would create a missing window as a side effect, so HandleAllocated is asked first.
    if (auto* control = dynamic_cast<vcl::TWinControl*>(Data.HostControl()))
        return control->HandleAllocated() ? control->Handle() : nullptr;
    vcl::TCustomForm* form = Data.ProviderForm();
    return form && form->HandleAllocated() ? form->Handle() : nullptr;
}

// Owners that are loading, being destroyed or open in a designer should get no adapter change.
bool SkinDataOwnerBusy(const TsCommonData& Data) {
    vcl::TComponent* owner = Data.HostControl();
    if (!owner)
        owner = Data.ProviderForm();
    if (!owner)
        return false;
    const vcl::TComponentState state = owner->ComponentState();
    return state.Contains(vcl::csLoading) || state.Contains(vcl::csDestroying) ||
           state.Contains(vcl::csDesigning);
}

// Brings the adapter in line with the skin state and can be called repeatedly: a live adapter is
// kept and a missing one created. An adapter marked destroyed is dropped first, because it no
// longer serves the window. Flat scroll bars are switched off before the skin takes over and back
// on only after the adapter is detached, so the two never handle the same bars together.
void UpdateScrollWndAdapter(TsCommonData* Data, TacAdapterPtr<TacScrollWnd>& Adapter) {
    if (!Data || SkinDataOwnerBusy(*Data))
        return;
    const HWND wnd = SkinDataWindow(*Data);
    const TacAdapterBindings& bind = AdapterState().Bindings;
    if (Data->IsSkinned()) {
        if (bind.UninitializeFlatSB && wnd)
            bind.UninitializeFlatSB(wnd);
        if (Adapter && Adapter->Destroyed)
            Adapter.reset();
        if (!Adapter && wnd)
            Adapter = NewAdapter<TacScrollWnd>(true, wnd, Data->SkinSection(), Data->SkinManager(), Data);
        return;
    }
    DetachScrollAdapter(wnd, true, true, Adapter);
    if (bind.InitializeFlatSB && wnd)
        bind.InitializeFlatSB(wnd);
}

namespace {
// A window may carry an adapter that doesn't scroll; the cast turns that into null as well.
TacScrollWnd* ScrollAdapterOf(HWND Wnd) {
    return dynamic_cast<TacScrollWnd*>(FindAdapter(Wnd));
}
} // namespace

TacScrollBar* FindScrollBar(HWND Wnd, int32_t Which) {
    TacScrollWnd* adapter = ScrollAdapterOf(Wnd);
    return adapter ? adapter->Bar(Which) : nullptr;
}

// Which takes SB_HORZ, SB_VERT or SB_BOTH as 0, 1 and 3. The result tells whether the window has a
// scroll adapter, not whether a size was stored.
bool SetScrollBarMinSize(HWND Wnd, int32_t Which, int32_t Size) {
    TacScrollWnd* adapter = ScrollAdapterOf(Wnd);
    if (!adapter)
        return false;
    if ((Which == 0 || Which == 3) && adapter->HorzBar)
        adapter->HorzBar->MinThumbSize = uint16_t(Size);
    if ((Which == 1 || Which == 3) && adapter->VertBar)
        adapter->VertBar->MinThumbSize = uint16_t(Size);
    return true;
}

vcl::TRect HorzScrollBarRect(HWND Wnd) {
    TacScrollWnd* adapter = ScrollAdapterOf(Wnd);
    return adapter ? adapter->HorzBarRect() : vcl::TRect{};
}

vcl::TRect VertScrollBarRect(HWND Wnd) {
    TacScrollWnd* adapter = ScrollAdapterOf(Wnd);
    return adapter ? adapter->VertBarRect() : vcl::TRect{};
}

void PaintScrollFrame(HWND Wnd, HDC DC, int32_t ThumbPos, HRGN Region) {
    if (TacScrollWnd* adapter = ScrollAdapterOf(Wnd))
        adapter->PaintScrollFrame(DC, ThumbPos, Region);
}

} // namespace skin
