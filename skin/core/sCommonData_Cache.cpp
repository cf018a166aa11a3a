// Copies of a control's cached look to a device context that leave out the children painting themselves.
#include <algorithm>
#include <string>

#include "skin/core/sCommonData.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acMaskPaint.h"

namespace skin {

namespace {

bool Overlaps(const vcl::TRect& A, const vcl::TRect& B) {
    return A.left < B.right && B.left < A.right && A.top < B.bottom && B.top < A.bottom;
}

void Exclude(HDC DC, const vcl::TRect& R) {
    ExcludeClipRect(DC, R.left, R.top, R.right, R.bottom);
}

// Runs Exclude over DC clipped to DestRect, then copies the cache; DC restored after.
template <class F>
void CopyExcluding(TsCommonData& Data, const vcl::TRect& SrcRect, bool PaintCorners, HDC DC,
                   const vcl::TRect& DestRect, F ExcludeChildren) {
    if (!Data.LookCache || !DC)
        return;
    // This has to come before the BitBlt, so that the copy already shows the finished corners.
    if (PaintCorners)
        PaintBorderCorners(Data, Data.IsHotState() ? 1 : 0);
    // The clip region set below only ever shrinks, so the caller's own clipping comes back only
    // through the matching RestoreDC.
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, DestRect.left, DestRect.top, DestRect.right, DestRect.bottom);
    ExcludeChildren();
    // The size comes from DestRect and only the top-left of SrcRect counts, so nothing is scaled:
    // SrcRect starting at (5, 5) with a 100 by 20 DestRect copies cache columns 5 to 104 and rows
    // 5 to 24.
    BitBlt(DC, DestRect.left, DestRect.top, DestRect.Width(), DestRect.Height(),
           Data.LookCache->Canvas()->Handle(), SrcRect.left, SrcRect.top, SRCCOPY);
    RestoreDC(DC, saved);
}

bool IsGroupBoxFrame(HWND Wnd) {
    const LONG style = GetWindowLongA(Wnd, GWL_STYLE), exStyle = GetWindowLongA(Wnd, GWL_EXSTYLE);
    return (style & 7) == 7 && !(exStyle & WS_EX_CLIENTEDGE);
}

// The frame of a group box at R: caption band, left, right and bottom strips.
void ExcludeGroupBoxFrame(HDC DC, HWND Box, const vcl::TRect& R) {
    // Without a default manager or a valid mask these stay 0; the side and bottom strips are then
    // empty and only the caption band is left out.
    int32_t left = 0, right = 0, bottom = 0;
    if (DefaultManager) {
        const int32_t section = DefaultManager->FindSectionIndex("GROUPBOX");
        const int32_t mask = DefaultManager->FindMaskIndex(section, "GROUPBOX", "BORDERSMASK");
        if (DefaultManager->IsValidMaskIndex(mask)) {
            const TsMaskData& m = DefaultManager->Tables().Masks[size_t(mask)];
            left = MaskBorderLeft(m);
            right = MaskBorderRight(m);
            bottom = MaskBorderBottom(m);
        }
    }
    // The cap keeps the band inside the box: a band of 15 in a box 10 high becomes 10. The strips
    // below may overlap at the corners, which does no harm, and the interior stays in the clip
    // region, so the cache is still copied there.
    const int32_t band = std::min(GroupBoxCaptionBand(Box), R.Height());
    Exclude(DC, vcl::TRect(R.left, R.top, R.right, R.top + band));
    Exclude(DC, vcl::TRect(R.left, R.top, R.left + left, R.bottom));
    Exclude(DC, vcl::TRect(R.right - right, R.top, R.right, R.bottom));
    Exclude(DC, vcl::TRect(R.left, R.bottom - bottom, R.right, R.bottom));
}

} // namespace

int32_t GroupBoxCaptionBand(HWND Wnd) {
    char text[1024] = {};
    // For a null window the length and height stay 0, and the result is max(4, 0) + 2 = 6.
    const int length = Wnd ? GetWindowTextA(Wnd, text, int(sizeof text)) : 0;
    int32_t height = 0;
    if (HDC dc = Wnd ? GetDC(Wnd) : nullptr) {
        // WM_GETFONT gives null for a window that was set no font, hence the stock font as
        // fallback. The font belongs to the window, so it is only selected and put back, not
        // deleted.
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(Wnd, WM_GETFONT, 0, 0));
        HGDIOBJ previous = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT draws nothing; it only grows r to the size of the text. A height of 13 gives
        // a band of 15.
        DrawTextA(dc, text, length, &r, DT_CALCRECT | DT_CENTER);
        height = r.bottom - r.top;
        SelectObject(dc, previous);
        ReleaseDC(Wnd, dc);
    }
    return std::max(4, height) + 2;
}

void CopyCacheExcludingControls(vcl::TWinControl* Control, TsCommonData& Data, const vcl::TRect& SrcRect,
                                int32_t DY, int32_t DX, bool PaintCorners, HDC DC,
                                const vcl::TRect& DestRect) {
    CopyExcluding(Data, SrcRect, PaintCorners, DC, DestRect, [&] {
        if (!Control)
            return;
        for (int i = 0; i < Control->ControlCount(); ++i) {
            vcl::TControl* child = Control->Controls(i);
            if (!child || !child->Visible())
                continue;
            vcl::TRect r = child->BoundsRect();
            // BoundsRect is relative to Control, and the shift brings it into DC's coordinates. DY
            // precedes DX in the parameter list but OffsetRect takes x first; both are int32_t, so
            // a swap would still compile.
            OffsetRect(&r, DX, DY);
            // A visible child that meets none of these tests stays in the copied area, so the
            // cache is laid down beneath it.
            const bool paintsItself = child->ControlStyle().Contains(vcl::csOpaque) ||
                                      child->ComponentState().Contains(vcl::csDesigning) ||
                                      dynamic_cast<vcl::TWinControl*>(child) != nullptr;
            if (paintsItself && Overlaps(r, DestRect))
                Exclude(DC, r);
        }
    });
}

void CopyCacheExcludingWindows(HWND Wnd, TsCommonData& Data, const vcl::TRect& SrcRect, int32_t DY,
                               int32_t DX, bool PaintCorners, HDC DC, const vcl::TRect& DestRect) {
    CopyExcluding(Data, SrcRect, PaintCorners, DC, DestRect, [&] {
        if (!Wnd)
            return;
        for (HWND child = GetWindow(Wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // Its own flag: the copy may be for a window not on screen yet.
            if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
                continue;
            RECT screen{};
            GetWindowRect(child, &screen);
            // GetWindowRect answers in screen coordinates, so both corners are converted to Wnd's
            // client area before the shift by DX and DY.
            POINT corners[2] = {{screen.left, screen.top}, {screen.right, screen.bottom}};
            ScreenToClient(Wnd, &corners[0]);
            ScreenToClient(Wnd, &corners[1]);
            vcl::TRect r(corners[0].x + DX, corners[0].y + DY, corners[1].x + DX, corners[1].y + DY);
            // Testing this first spares children outside DestRect the caption measuring, which
            // sends a message and needs a device context.
            if (!Overlaps(r, DestRect))
                continue;
            if (IsGroupBoxFrame(child))
                ExcludeGroupBoxFrame(DC, child, r);
            else
                Exclude(DC, r);
        }
    });
}

} // namespace skin
