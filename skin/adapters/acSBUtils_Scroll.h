// Skinned scroll bars. TacScrollWnd stands in front of a window that keeps its WS_HSCROLL and WS_VSCROLL
// styles and its own scroll information: it hides the bars from the window's own non-client calculation,
// takes their room itself, hit-tests and tracks the mouse, sends the window the WM_HSCROLL and WM_VSCROLL
// messages standard bars would send, and paints the bars, the corner square and the size grip from the
// skin. Every skinned form has one in front of its provider; the scrollable control adapters descend from
// it.
//
// One thumb geometry serves hit testing, dragging and painting (ThumbGeometry): the arrows it counts are
// the plain (system) ones; only the painted arrows take the skin's length.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32/win32.h"
#include "skin/adapters/acSBUtils.h"
#include "skin/core/sCommonData.h"

namespace skin {

class TacScrollWnd;

// Parts of a bar, numbered as the scroll codes they send.
inline constexpr int32_t sbpNone = -1;
inline constexpr int32_t sbpLineUp = SB_LINEUP;     // 0: first arrow
inline constexpr int32_t sbpLineDown = SB_LINEDOWN; // 1: last arrow
inline constexpr int32_t sbpPageUp = SB_PAGEUP;     // 2: track before the thumb
inline constexpr int32_t sbpPageDown = SB_PAGEDOWN; // 3: track after the thumb
inline constexpr int32_t sbpThumb = SB_THUMBTRACK;  // 5

// Timers on the adapted window.
inline constexpr UINT_PTR HoverTimerId = 0xFFF2;       // every 20 ms while the cursor is over a bar
inline constexpr UINT_PTR FirstRepeatTimerId = 0xFFFD; // 300 ms after a press
inline constexpr UINT_PTR RepeatTimerId = 0xFFFE;      // every 55 ms afterwards

inline constexpr uint16_t sbfHasBar = 8; // BarFlags: the window style has this bar

class TacScrollBar {
public:
    uint16_t BarFlags = 0;
    bool BarVisible = false; // the bar has room in the non-client area
    SCROLLINFO ScrollInfo{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    int32_t ArrowLength = -1;  // >= 0 pixels; -k: k times the system size
    int32_t BarThickness = -1; // likewise
    uint16_t BarType = SB_HORZ;
    uint16_t MinThumbSize = 10;
    TacScrollWnd* OwnerWnd = nullptr;

    bool Horizontal() const { return BarType == SB_HORZ; }
    // Re-reads ScrollInfo from Wnd.
    void ReadInfo(HWND Wnd);
};

// Which 0: the arrow length (the skin's when UseSkin and the skin makes arrows longer); else the bar's
// thickness. Manager may be nullptr.
int32_t ScrollBarMetric(const TacScrollBar& Bar, int32_t Which, bool UseSkin,
                        TsSkinManager* Manager = nullptr);

// Along a bar of BarLength pixels (arrows included): thumb Start counted from the bar's start, Length 0
// for no thumb.
struct TacThumb {
    int32_t Length = 0;
    int32_t Start = 0;
};
TacThumb ThumbGeometry(const TacScrollBar& Bar, int32_t BarLength);
// The part of Bar (screen rectangle BarRect) under the screen point; sbpNone outside.
int32_t ScrollPartAtPoint(const TacScrollBar& Bar, const vcl::TRect& BarRect, vcl::TPoint Point);
// The position a thumb drag gives with the thumb's near edge Offset pixels into a track of TrackLength
// pixels (arrows excluded), counted from nMin.
int32_t ThumbDragPosition(const TacScrollBar& Bar, int32_t Offset, int32_t TrackLength, int32_t ThumbLength);

// With GetScrollBarInfo bound: the system's own state of the bar; without: the style has the bar.
bool IsScrollBarEnabled(HWND Wnd, int32_t BarType);
// SCMD_LOCKREDRAW, the scroll message (a receiver that answered 1 scrolls itself and gets the position in
// LParam; otherwise a thumb-track position is stored first), SCMD_UNLOCKREDRAW.
void SendScrollMessage(HWND Wnd, UINT Msg, int32_t Code, int32_t Position);

class TacScrollWnd : public TacMainWnd {
public:
    TacScrollWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager, TsCommonData* SkinData);
    ~TacScrollWnd() override;

    void Create(bool Repaint) override;
    void HandleMessage(vcl::TMessage& Message) override;

    // Re-reads both bars' information when the window is visible and not updating; with Repaint and no
    // form animation running the frame is painted again.
    void RefreshScrollBars(bool Repaint);
    // Screen rectangles of the bars' areas (empty width or height for a bar without room).
    vcl::TRect HorzBarRect() const;
    vcl::TRect VertBarRect() const;
    vcl::TRect CornerRect() const;
    bool SizeGripShows() const;
    // Both bars and the corner. DC nullptr: the window's own. ThumbPos >= 0 places the painted thumbs there.
    void PaintScrollFrame(HDC DC, int32_t ThumbPos, HRGN Region);
    TacScrollBar* Bar(int32_t BarType) const;

    std::unique_ptr<TacScrollBar> HorzBar;
    std::unique_ptr<TacScrollBar> VertBar;
    bool ThumbTracking = false;
    bool LeftScrollBar = false; // WS_EX_LEFTSCROLLBAR: the vertical bar on the left
    int32_t EdgeLeft = 0;
    int32_t EdgeRight = 0;
    int32_t EdgeTop = 0;
    int32_t EdgeBottom = 0;
    bool StyleChangeGuard = false; // the adapter itself changes the window style

protected:
    // The scroll adapter's own messages; false for the ones it leaves to HandleScrollCommon's caller.
    bool HandleScrollMessage(vcl::TMessage& Message);
    void HandleSkinCommand(vcl::TMessage& Message);

private:
    friend void AttachScrollBars(TacScrollWnd* Adapter, HWND Handle, bool Repaint);
    vcl::TRect BarRectOf(int32_t BarType) const;
    int32_t Thickness(int32_t BarType) const;
    bool PaintingHeld() const;
    // One bar into DC (window coordinates); false when nothing was painted.
    bool PaintBar(HDC DC, const TacScrollBar& Bar, int32_t PressedPart, int32_t ThumbPos);
    void PaintBarNow(int32_t BarType, int32_t PressedPart);
    void PaintCorner(HDC DC);
    void DrawDraggedBar(int32_t Pos);

    void OnNCCalcSize(vcl::TMessage& Message);
    void OnStyleChanged(vcl::TMessage& Message);
    void OnNCHitTest(vcl::TMessage& Message);
    void OnNCMouseMove(vcl::TMessage& Message);
    void OnNCButtonDown(vcl::TMessage& Message);
    void OnMouseMove(vcl::TMessage& Message);
    void OnButtonUp(vcl::TMessage& Message);
    void OnTimer(vcl::TMessage& Message);
    void ThumbDragStep(vcl::TPoint Cursor);
    void ShowPartUnder(vcl::TPoint Cursor);
    bool EndsButtonUpHere() const;
};

// ---- Unit-level operations ----

// The attaching step of a scroll adapter: both bars made and read, "ACSBSC" set, the adapter attached,
// the minimum thumb sizes set; with Repaint the window recomputes its frame through the adapter.
void AttachScrollBars(TacScrollWnd* Adapter, HWND Handle, bool Repaint);
// Detaches once and frees the bars. With Free the adapter is freed; a raw window taken over by a later
// subclasser keeps its chain: the adapter's thunk then forwards to the procedure it replaced.
void DetachScrollAdapterOnce(TacScrollWnd* Adapter, HWND Handle, bool Free, bool Recalc);
template <class T> void DetachScrollAdapter(HWND Handle, bool Free, bool Recalc, TacAdapterPtr<T>& Adapter) {
    if (!Adapter)
        return;
    DetachScrollAdapterOnce(Adapter.get(), Handle, Free, Recalc);
    if (Free)
        Adapter.reset();
}

// The window the data skins: its control's handle, or its provider form's; nullptr when none exists.
HWND SkinDataWindow(const TsCommonData& Data);
// The data's owner is loading, being destroyed or designed: adapters are left as they are.
bool SkinDataOwnerBusy(const TsCommonData& Data);

// Keeps Adapter in line with the data's skin: made on the data's window while skinned (a detached one
// freed first), freed while not; the flat-scroll-bar calls when bound.
void UpdateScrollWndAdapter(TsCommonData* Data, TacAdapterPtr<TacScrollWnd>& Adapter);
// The same for an edit-family adapter class T, without the owner-state test and the flat-scroll-bar calls.
template <class T> void UpdateEditAdapter(TsCommonData* Data, TacAdapterPtr<T>& Adapter) {
    if (!Data)
        return;
    if (!Data->IsSkinned()) {
        Adapter.reset();
        return;
    }
    if (Adapter && Adapter->Destroyed)
        Adapter.reset();
    HWND wnd = SkinDataWindow(*Data);
    if (!Adapter && wnd)
        Adapter = NewAdapter<T>(true, wnd, Data->SkinSection(), Data->SkinManager(), Data);
}

// The window's horizontal (0) or vertical (1) bar; nullptr for another value or no scroll adapter.
TacScrollBar* FindScrollBar(HWND Wnd, int32_t Which);
// Which: 0 horizontal, 1 vertical, 3 both; false without a scroll adapter.
bool SetScrollBarMinSize(HWND Wnd, int32_t Which, int32_t Size);
inline constexpr int32_t DefaultScrollBarMinSize() {
    return 10;
}
// Screen rectangles of the window's bars; empty without a scroll adapter.
vcl::TRect HorzScrollBarRect(HWND Wnd);
vcl::TRect VertScrollBarRect(HWND Wnd);
// PaintScrollFrame of the window's scroll adapter, if it has one.
void PaintScrollFrame(HWND Wnd, HDC DC, int32_t ThumbPos, HRGN Region);

} // namespace skin
