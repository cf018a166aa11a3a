// Texture painters, the nine-part border painter with its piece copier, the nine-slice painter and the
// key-colour runs of border corners.
#include "skin/render/acMaskTiles.h"

#include <algorithm>
#include <cstring>

#include "skin/core/acUtils.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acBackground.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskPaint_Rows.h"
#include "skin/render/acSurface32.h"

namespace skin {

using vcl::TBitmap;
using vcl::TRect;

namespace {

constexpr uint32_t KeyRgb = 0xFF00FFu; // the key's low 24 bits, the same in pixels and colours

bool IsKey(uint32_t Pixel) {
    return (Pixel & 0xFFFFFFu) == KeyRgb;
}

HDC DCOf(TBitmap* Bitmap) {
    return Bitmap->Canvas()->Handle();
}

// The canvas clipped to a rectangle for as long as the guard lives.
class ClipGuard {
public:
    ClipGuard(HDC DC, const TRect& R) : dc_(DC), saved_(SaveDC(DC)) {
        IntersectClipRect(dc_, R.left, R.top, R.right, R.bottom);
    }
    ~ClipGuard() { RestoreDC(dc_, saved_); }
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;

private:
    HDC dc_;
    int saved_;
};

// The rows of Dest's bitmap when Area of it can be written in memory with the same result as through the
// DC: a memory DC on a 32-bit DIB section, no mapping and no origins, a clip that is one rectangle holding
// all of Area. Returns nullptr otherwise; Stride is the distance from a row to the one below it.
uint8_t* DirectRows(HDC Dest, const TRect& Area, intptr_t& Stride) {
    if (GetObjectType(Dest) != OBJ_MEMDC || GetMapMode(Dest) != MM_TEXT)
        return nullptr;
    POINT viewport{}, window{};
    if (!GetViewportOrgEx(Dest, &viewport) || !GetWindowOrgEx(Dest, &window) || viewport.x || viewport.y ||
        window.x || window.y)
        return nullptr;
    DIBSECTION ds{};
    auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(Dest, OBJ_BITMAP));
    if (!bitmap || GetObject(bitmap, sizeof(ds), &ds) != int(sizeof(DIBSECTION)) ||
        ds.dsBm.bmBitsPixel != 32 || !ds.dsBm.bmBits)
        return nullptr;
    RECT box{};
    if (GetClipBox(Dest, &box) != SIMPLEREGION || box.left > Area.left || box.top > Area.top ||
        box.right < Area.right || box.bottom < Area.bottom || Area.left < 0 || Area.top < 0 ||
        Area.right > ds.dsBm.bmWidth || Area.bottom > ds.dsBm.bmHeight)
        return nullptr;
    auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
    const intptr_t width = ds.dsBm.bmWidthBytes;
    if (ds.dsBmih.biHeight < 0) {
        Stride = width;
        return bits;
    }
    Stride = -width;
    return bits + intptr_t(ds.dsBm.bmHeight - 1) * width;
}

// Every pixel of Area takes Piece's pixel at its offset from Area's corner modulo the piece size: the
// piece once through the DC, then in memory the first band of rows doubled across and every later row
// copied from the one a piece height above, which costs about a copy of the area. False when Dest is not
// plain memory (DirectRows).
bool TileInMemory(HDC Dest, HDC Src, const TRect& Piece, const TRect& Area) {
    intptr_t stride = 0;
    uint8_t* row0 = DirectRows(Dest, Area, stride);
    if (!row0)
        return false;
    const int32_t w = Area.Width(), h = Area.Height(), ph = Piece.Height();
    const int32_t bandH = std::min(ph, h), pieceW = std::min(Piece.Width(), w);
    BitBlt(Dest, Area.left, Area.top, pieceW, bandH, Src, Piece.left, Piece.top, SRCCOPY);
    auto row = [&](int32_t y) { return row0 + intptr_t(Area.top + y) * stride + intptr_t(Area.left) * 4; };
    for (int32_t y = 0; y < bandH; ++y) {
        uint8_t* r = row(y);
        for (int32_t done = pieceW; done < w;) {
            const int32_t n = std::min(done, w - done);
            std::memcpy(r + 4 * intptr_t(done), r, size_t(n) * 4);
            done += n;
        }
    }
    for (int32_t y = bandH; y < h; ++y)
        std::memcpy(row(y), row(y - ph), size_t(w) * 4);
    return true;
}

// Whole copies of Piece from (L, T): columns while x < R - piece width, each with rows while y < B - piece
// height and a last row cut at B when FinalRow is set; then the last column cut at R.
void TileArea(HDC Dest, HDC Src, const TRect& Piece, const TRect& Area, bool FinalRow) {
    const int32_t pw = Piece.Width(), ph = Piece.Height();
    if (FinalRow && pw > 0 && ph > 0 && !Area.IsEmpty() && Dest != Src &&
        TileInMemory(Dest, Src, Piece, Area))
        return;
    auto column = [&](int32_t x, int32_t w) {
        int32_t y = Area.top;
        for (; y < Area.bottom - ph; y += ph)
            BitBlt(Dest, x, y, w, ph, Src, Piece.left, Piece.top, SRCCOPY);
        if (FinalRow && Area.bottom > y)
            BitBlt(Dest, x, y, w, Area.bottom - y, Src, Piece.left, Piece.top, SRCCOPY);
    };
    int32_t x = Area.left;
    for (; x < Area.right - pw; x += pw)
        column(x, pw);
    if (Area.right > x)
        column(x, Area.right - x);
}

void TileRow(HDC Dest, HDC Src, const TRect& Piece, int32_t Left, int32_t Right, int32_t Y) {
    for (int32_t x = Left; x < Right; x += Piece.Width())
        BitBlt(Dest, x, Y, std::min(Piece.Width(), Right - x), Piece.Height(), Src, Piece.left, Piece.top,
               SRCCOPY);
}

void TileColumn(HDC Dest, HDC Src, const TRect& Piece, int32_t Top, int32_t Bottom, int32_t X) {
    for (int32_t y = Top; y < Bottom; y += Piece.Height())
        BitBlt(Dest, X, y, Piece.Width(), std::min(Piece.Height(), Bottom - y), Src, Piece.left, Piece.top,
               SRCCOPY);
}

void Stretch(HDC Dest, HDC Src, const TRect& Piece, int32_t X, int32_t Y, int32_t W, int32_t H) {
    StretchBlt(Dest, X, Y, W, H, Src, Piece.left, Piece.top, Piece.Width(), Piece.Height(), SRCCOPY);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Where a mask's pixels are

TBitmap* MaskImage(const TsMaskData& Mask) {
    if (Mask.Bmp)
        return Mask.Bmp.get();
    return Mask.Manager ? Mask.Manager->Tables().MasterBitmap.get() : nullptr;
}

TRect MaskImageRect(const TsMaskData& Mask) {
    return MaskImageRect(Mask, MaskImage(Mask));
}

TRect MaskImageRect(const TsMaskData& Mask, TBitmap* image) {
    if (!image || Mask.MaskType < 0)
        return TRect();
    TRect r = Mask.R;
    int32_t bottom = image->Height();
    if (Mask.MaskType > 0) {
        // Every image row needs its opacity row one frame height lower.
        const int32_t fh = MaskFrameHeight(Mask);
        r.bottom = r.top + fh;
        bottom -= fh;
    }
    return CommonRect(r, TRect(0, 0, image->Width(), bottom));
}

// ---------------------------------------------------------------------------------------------------------
// Textures on a canvas

void TileGraphic(vcl::TCanvas* Canvas, const TRect& Rect, vcl::TGraphic* Graphic) {
    if (!Canvas || !Graphic || Graphic->Empty() || Rect.IsEmpty())
        return;
    const int32_t w = Graphic->Width(), h = Graphic->Height();
    if (w <= 0 || h <= 0)
        return;
    if (auto* bitmap = dynamic_cast<TBitmap*>(Graphic)) {
        TileArea(Canvas->Handle(), DCOf(bitmap), TRect(0, 0, w, h), Rect, true);
        return;
    }
    ClipGuard clip(Canvas->Handle(), Rect);
    for (int32_t j = 0; j <= Rect.Height() / h; ++j)
        for (int32_t i = 0; i <= Rect.Width() / w; ++i)
            Canvas->Draw(Rect.left + i * w, Rect.top + j * h, Graphic);
}

void DrawMaskPieceOnCanvas(vcl::TCanvas* Canvas, TRect& Rect, vcl::TGraphic* Graphic, int32_t Mode,
                           const TsMaskData& Mask) {
    if (!Canvas || Rect.IsEmpty())
        return;
    if (Graphic && !Graphic->Empty() && Graphic->Width() > 0 && Graphic->Height() > 0) {
        TileGraphic(Canvas, Rect, Graphic);
        Rect.left = -1;
        return;
    }
    const TRect piece = MaskImageRect(Mask);
    if (piece.IsEmpty())
        return; // nothing painted: all of Rect is left for the caller's colour
    const int32_t pw = piece.Width(), ph = piece.Height();
    const TRect area = Rect;
    const HDC dc = Canvas->Handle(), src = DCOf(MaskImage(Mask));
    ClipGuard clip(dc, area);
    SetStretchBltMode(dc, COLORONCOLOR);
    switch (Mode) {
    case 0:
        TileArea(dc, src, piece, area, true);
        Rect.left = -1;
        break;
    case 1:
        Stretch(dc, src, piece, area.left, area.top, area.Width(), area.Height());
        Rect.left = -1;
        break;
    case 2:
        TileRow(dc, src, piece, area.left, area.right, area.top);
        Rect.top = area.top + ph;
        break;
    case 3:
        TileColumn(dc, src, piece, area.top, area.bottom, area.left);
        Rect.left = area.left + pw;
        break;
    case 4:
        Stretch(dc, src, piece, area.left, area.top, area.Width(), ph);
        Rect.top = area.top + ph;
        break;
    case 5:
        Stretch(dc, src, piece, area.left, area.top, pw, area.Height());
        Rect.left = area.left + pw;
        break;
    case 6:
        TileRow(dc, src, piece, area.left, area.right, area.bottom - ph);
        Rect.bottom = area.bottom - ph;
        break;
    case 7:
        TileColumn(dc, src, piece, area.top, area.bottom, area.right - pw);
        Rect.right = area.right - pw;
        break;
    case 10:
        TileArea(dc, src, piece, area, false);
        Rect.left = -1;
        break;
    default:
        TileColumn(dc, src, piece, area.top, area.bottom, area.right - pw);
        Rect.left = area.right - pw;
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Textures with an opacity row into a bitmap

namespace {

// The background behind Strip: the parent's pixels when Ready, else the fill colour.
void FillFromBackground(TBitmap* Bitmap, const TRect& Strip, const TBgCacheInfo& BgInfo) {
    if (Strip.IsEmpty())
        return;
    if (BgInfo.Ready && BgInfo.Bitmap) {
        BitBlt(DCOf(Bitmap), Strip.left, Strip.top, Strip.Width(), Strip.Height(), DCOf(BgInfo.Bitmap),
               Strip.left + BgInfo.X, Strip.top + BgInfo.Y, SRCCOPY);
    } else if (Bitmap->PixelFormat() == vcl::pf32bit) {
        FillRectOpaque(Bitmap, Strip, vcl::TColor(BgInfo.FillColor));
    } else {
        FillRectDC(DCOf(Bitmap), Strip, vcl::TColor(BgInfo.FillColor));
    }
}

} // namespace

void DrawMaskPieceToBitmap(TBitmap* Bitmap, TRect& Rect, const TBgCacheInfo& BgInfo, int32_t Mode,
                           const TsMaskData& Mask) {
    if (!Bitmap || Mask.MaskType <= 0 || (Mode != 0 && Mode != 10) || Rect.IsEmpty())
        return;
    const int32_t pw = MaskFrameWidth(Mask), ph = MaskFrameHeight(Mask);
    if (pw <= 0 || ph <= 0 || MaskImageRect(Mask).IsEmpty())
        return;
    const TRect area = Rect;
    auto piece = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        PaintMaskOver(TRect(x, y, x + w, y + h),
                      TRect(Mask.R.left, Mask.R.top, Mask.R.left + w, Mask.R.top + h), Bitmap, BgInfo, Mask);
    };
    // One column of whole rows; returns where the rows end.
    auto column = [&](int32_t x, int32_t w, bool finalRow) {
        int32_t y = area.top;
        for (; y < area.bottom - ph; y += ph)
            piece(x, y, w, ph);
        if (finalRow && area.bottom > y)
            piece(x, y, w, area.bottom - y);
        return y;
    };
    const bool tiled = Mode == 0;
    if (tiled && PaintMaskOverTiled(Bitmap, area, BgInfo, Mask)) {
        Rect.left = -1;
        return;
    }
    int32_t x = area.left, rowsEnd = area.top;
    for (; x < area.right - pw; x += pw)
        rowsEnd = column(x, pw, tiled);
    if (tiled) {
        if (area.right > x)
            column(x, area.right - x, true);
    } else {
        FillFromBackground(Bitmap, TRect(area.left, rowsEnd, area.right, area.bottom), BgInfo);
        FillFromBackground(Bitmap, TRect(x, area.top, area.right, area.bottom), BgInfo);
    }
    Rect.left = -1;
}

// ---------------------------------------------------------------------------------------------------------
// Nine-part borders

void SkinBorderRegion(int32_t DstX, int32_t DstY, int32_t DstRight, bool Transparent, const TsMaskData& Mask,
                      HRGN Region, TBitmap* Dest, int32_t SrcBottom, int32_t SrcRight, int32_t SrcTop,
                      int32_t SrcLeft, int32_t DstBottom) {
    if (DstX < 0 || DstY < 0 || !Mask.Manager)
        return;
    TacFast32 d;
    TacFast32 s = SurfaceOf(MaskImage(Mask));
    if (!d.Attach(Dest) || s.Width == 0)
        return;
    const TRect image = MaskImageRect(Mask);
    // Source columns and rows that have both a source pixel and room in the destination.
    const int64_t ox = int64_t(DstX) - SrcLeft, oy = int64_t(DstY) - SrcTop;
    const int64_t sx0 = std::max<int64_t>(SrcLeft, image.left);
    const int64_t sy0 = std::max<int64_t>(SrcTop, image.top);
    const int64_t sx1 = std::min<int64_t>({SrcRight, image.right - 1, DstRight - ox, d.Width - 1 - ox});
    const int64_t sy1 = std::min<int64_t>({SrcBottom, image.bottom - 1, DstBottom - oy, d.Height - 1 - oy});
    if (sx0 > sx1 || sy0 > sy1)
        return;
    const int32_t opacityRow = Mask.MaskType > 0 ? MaskFrameHeight(Mask) : 0;
    HRGN run = Region && Transparent ? CreateRectRgn(0, 0, 0, 0) : nullptr;
    auto cut = [&](int64_t from, int64_t to, int64_t y) {
        SetRectRgn(run, int(from), int(y), int(to), int(y + 1));
        CombineRgn(Region, Region, run, RGN_DIFF);
    };
    // Pixels copied, or mixed through their opacity pixels: a whole run at a time.
    auto paint = [&](int64_t x, int64_t y, int64_t count) {
        const uint8_t* sp = s.PixelAddress(int32_t(x), int32_t(y));
        uint8_t* dp = d.PixelAddress(int32_t(x + ox), int32_t(y + oy));
        if (opacityRow == 0)
            std::memcpy(dp, sp, size_t(count) * 4);
        else
            maskrows::MaskMixWide(dp, sp, s.PixelAddress(int32_t(x), int32_t(y) + opacityRow), int(count),
                                  false);
    };
    for (int64_t y = sy0; y <= sy1; ++y) {
        if (!Transparent) {
            paint(sx0, y, sx1 - sx0 + 1);
            continue;
        }
        // Runs of visible pixels painted; runs of key pixels skipped and cut from the region.
        for (int64_t x = sx0; x <= sx1;) {
            const bool key = IsKey(LoadPixelBytes(s.PixelAddress(int32_t(x), int32_t(y))));
            int64_t end = x + 1;
            while (end <= sx1 && IsKey(LoadPixelBytes(s.PixelAddress(int32_t(end), int32_t(y)))) == key)
                ++end;
            if (!key)
                paint(x, y, end - x);
            else if (run)
                cut(x + ox, end + ox, y + oy);
            x = end;
        }
    }
    if (run)
        DeleteObject(run);
}

namespace {

// One state frame's nine pieces, in source coordinates, and where the border widths put them.
struct NinePart {
    int32_t wl, wt, wr, wb; // border widths after shrinking
    int32_t x0, y0, fw, fh; // frame origin and size
    int32_t midW, midH;     // centre size in the source
    int32_t right() const { return x0 + fw - wr; }
    int32_t bottom() const { return y0 + fh - wb; }
};

// Copies the source block (SrcLeft, SrcTop, w x h) to (X, Y) of Dest, limited to the inclusive destination
// corner (MaxX, MaxY).
void CopyBlock(TBitmap* Dest, HRGN Region, const TsMaskData& Mask, bool Transparent, int32_t X, int32_t Y,
               int32_t SrcLeft, int32_t SrcTop, int32_t W, int32_t H, int32_t MaxX, int32_t MaxY) {
    if (W <= 0 || H <= 0)
        return;
    SkinBorderRegion(X, Y, MaxX, Transparent, Mask, Region, Dest, SrcTop + H - 1, SrcLeft + W - 1, SrcTop,
                     SrcLeft, MaxY);
}

// SrcRect stretched onto DestRect, its source cut to the mask's image.
void StretchPiece(TBitmap* Dest, const TsMaskData& Mask, TRect SrcRect, const TRect& DestRect) {
    SrcRect = CommonRect(SrcRect, MaskImageRect(Mask));
    if (SrcRect.IsEmpty() || DestRect.IsEmpty())
        return;
    const HDC dc = DCOf(Dest);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, DestRect.left, DestRect.top, DestRect.Width(), DestRect.Height(), DCOf(MaskImage(Mask)),
               SrcRect.left, SrcRect.top, SrcRect.Width(), SrcRect.Height(), SRCCOPY);
}

} // namespace

void PaintBorderStretched(TBitmap* Dest, HRGN Region, bool FillCentre, int32_t State,
                          const TsMaskData& Mask) {
    if (!Dest || Dest->Width() <= 1 || Dest->Height() <= 1 || !Mask.Manager || Mask.ImageCount <= 0)
        return;
    const int32_t W = Dest->Width(), H = Dest->Height();
    NinePart p{Mask.WL, Mask.WT, Mask.WR, Mask.WB, 0, Mask.R.top, MaskFrameWidth(Mask), MaskFrameHeight(Mask),
               0,       0};
    if (p.fw <= 0 || p.fh <= 0)
        return;
    ShrinkPair(p.wl, p.wr, W);
    ShrinkPair(p.wt, p.wb, H);
    const int32_t s = std::clamp<int32_t>(State, 0, Mask.ImageCount - 1);
    p.x0 = Mask.R.left + s * p.fw;
    p.midW = std::max(0, p.fw - p.wl - p.wr);
    p.midH = std::max(0, p.fh - p.wt - p.wb);
    const bool stretch = (Mask.DrawMode & 1) != 0 && Mask.MaskType == 0;
    const int32_t innerR = W - p.wr, innerB = H - p.wb;

    // An edge piece repeated from (X, Y) by (StepX, StepY) up to the inner edge, or stretched over it.
    auto edge = [&](int32_t X, int32_t Y, int32_t SrcX, int32_t SrcY, int32_t PieceW, int32_t PieceH,
                    bool Across) {
        const TRect strip = Across ? TRect(X, Y, innerR, Y + PieceH) : TRect(X, Y, X + PieceW, innerB);
        if (stretch) {
            StretchPiece(Dest, Mask, TRect(SrcX, SrcY, SrcX + PieceW, SrcY + PieceH), strip);
            return;
        }
        if (Across)
            for (int32_t x = X; x < innerR; x += PieceW)
                CopyBlock(Dest, Region, Mask, false, x, Y, SrcX, SrcY, PieceW, PieceH, innerR - 1, H - 1);
        else
            for (int32_t y = Y; y < innerB; y += PieceH)
                CopyBlock(Dest, Region, Mask, false, X, y, SrcX, SrcY, PieceW, PieceH, W - 1, innerB - 1);
    };

    CopyBlock(Dest, Region, Mask, true, 0, 0, p.x0, p.y0, p.wl, p.wt, W - 1, H - 1);
    CopyBlock(Dest, Region, Mask, true, 0, innerB, p.x0, p.bottom(), p.wl, p.wb, W - 1, H - 1);
    if (p.midH > 0)
        edge(0, p.wt, p.x0, p.y0 + p.wt, p.wl, p.midH, false);
    if (p.midW > 0) {
        edge(p.wl, 0, p.x0 + p.wl, p.y0, p.midW, p.wt, true);
        edge(p.wl, innerB, p.x0 + p.wl, p.bottom(), p.midW, p.wb, true);
    }
    if (p.midH > 0)
        edge(innerR, p.wt, p.right(), p.y0 + p.wt, p.wr, p.midH, false);
    CopyBlock(Dest, Region, Mask, true, innerR, innerB, p.right(), p.bottom(), p.wr, p.wb, W - 1, H - 1);
    CopyBlock(Dest, Region, Mask, true, innerR, 0, p.right(), p.y0, p.wr, p.wt, W - 1, H - 1);

    if (!FillCentre || (Mask.DrawMode & 4) == 0 || p.midW <= 0 || p.midH <= 0)
        return;
    const TRect centre(p.x0 + p.wl, p.y0 + p.wt, p.x0 + p.wl + p.midW, p.y0 + p.wt + p.midH);
    if (stretch) {
        StretchPiece(Dest, Mask, centre, TRect(p.wl, p.wt, innerR, innerB));
        return;
    }
    for (int32_t y = p.wt; y < innerB; y += p.midH)
        for (int32_t x = p.wl; x < innerR; x += p.midW)
            CopyBlock(Dest, Region, Mask, false, x, y, centre.left, centre.top, p.midW, p.midH, innerR - 1,
                      innerB - 1);
}

// ---------------------------------------------------------------------------------------------------------
// A control's border

void PaintSkinBorder(HDC DC, const TRect& Rect, int32_t BorderWidth, TRect& InnerRect, int32_t State,
                     TsCommonData& Data) {
    const vcl::TColor colour = Data.GetColor(State);
    vcl::TControl* owner = Data.HostControl();
    TParentBgRequest answer;
    if (owner && owner->Parent())
        RequestCtrlBackground(answer, owner->Parent(), false);
    TsSkinManager* manager = Data.SkinManager();
    if (!manager || !manager->IsValidMaskIndex(Data.BorderMaskIndex)) {
        if (BorderWidth != 0)
            FillFrameDC(DC, Rect, BorderWidth, colour, BorderWidth, BorderWidth, BorderWidth);
        return;
    }
    const TsMaskData& mask = manager->Tables().Masks[size_t(Data.BorderMaskIndex)];
    const TsGeneralData* section = Data.Section();
    State = std::clamp<int32_t>(State, 0, std::max<int32_t>(section ? section->States - 1 : 0, 0));
    Data.PrepareCache();
    TBitmap* cache = Data.LookCache.get();
    const HDC cacheDC = DCOf(cache);
    // The parent's pixels at the owner's place.
    TBgCacheInfo bg = BgRequestToCacheInfo(answer);
    if (answer.AnswerKind == 2 && owner) {
        bg.X += owner->Left();
        bg.Y += owner->Top();
    }
    if (mask.MaskType > 0) {
        // See-through pieces need what lies under them first.
        if (answer.AnswerKind == 2 && answer.Bitmap)
            BitBlt(cacheDC, Rect.left, Rect.top, Rect.Width(), Rect.Height(), DCOf(answer.Bitmap),
                   bg.X + Rect.left, bg.Y + Rect.top, SRCCOPY);
        else
            FillFrameDC(cacheDC, Rect, mask.WL, colour, mask.WB, mask.WR, mask.WT);
    }
    PaintSkinMask(cache, Rect, 0, bg, mask, State, 1);
    InnerRect = TRect(Rect.left + mask.WL, Rect.top + mask.WT, Rect.right - mask.WR, Rect.bottom - mask.WB);
    if (BorderWidth == 0)
        return;
    const int32_t w = Rect.Width(), h = Rect.Height();
    FillFrameStrips(cache, InnerRect, std::max(0, std::min(BorderWidth, w - mask.WR) - mask.WL),
                    std::max(0, std::min(BorderWidth, h - mask.WB) - mask.WT),
                    std::max(0, std::min(BorderWidth, w - mask.WL) - mask.WR),
                    std::max(0, std::min(BorderWidth, h - mask.WT) - mask.WB), colour);
    InnerRect = TRect(Rect.left + BorderWidth, Rect.top + BorderWidth, Rect.right - BorderWidth,
                      Rect.bottom - BorderWidth);
    InnerRect.right = std::max(InnerRect.right, InnerRect.left);
    InnerRect.bottom = std::max(InnerRect.bottom, InnerRect.top);
    if (DC != cacheDC)
        CopyFrameDC(DC, Rect.left, Rect.top, BorderWidth, Rect.top, Rect.left, cacheDC, h, w);
}

// ---------------------------------------------------------------------------------------------------------
// Nine slices of a bitmap

namespace {

// Src's block Piece over Strip: stretched (Mode 1) or tiled from its top-left corner, cut at its edges.
void FillStrip(HDC Dest, HDC Src, const TRect& Piece, const TRect& Strip, int32_t Mode) {
    if (Piece.IsEmpty() || Strip.IsEmpty())
        return;
    if (Mode == 1)
        Stretch(Dest, Src, Piece, Strip.left, Strip.top, Strip.Width(), Strip.Height());
    else
        TileArea(Dest, Src, Piece, Strip, true);
}

void CopyAt(HDC Dest, HDC Src, int32_t X, int32_t Y, const TRect& Piece) {
    if (!Piece.IsEmpty())
        BitBlt(Dest, X, Y, Piece.Width(), Piece.Height(), Src, Piece.left, Piece.top, SRCCOPY);
}

} // namespace

void DrawNineSlice(TBitmap* Dest, TBitmap* Src, const TRect& DestRect, bool FillCentre, int32_t CentreMode,
                   const TacEdgeModes& EdgeModes, const TRect& Margins2, const TRect& Margins,
                   const TRect& SrcRect) {
    if (!Dest || !Src || DestRect.IsEmpty())
        return;
    const TRect src = CommonRect(SrcRect, TRect(0, 0, Src->Width(), Src->Height()));
    if (src.IsEmpty())
        return;
    const HDC dc = DCOf(Dest), sdc = DCOf(Src);
    SetStretchBltMode(dc, COLORONCOLOR);
    const int32_t ml = std::max<int32_t>(0, Margins.left), mt = std::max<int32_t>(0, Margins.top);
    const int32_t mr = std::max<int32_t>(0, Margins.right), mb = std::max<int32_t>(0, Margins.bottom);
    const int32_t cl = std::min<int32_t>(ml, std::max<int32_t>(0, Margins2.left));
    const int32_t ct = std::min<int32_t>(mt, std::max<int32_t>(0, Margins2.top));
    const int32_t cr = std::min<int32_t>(mr, std::max<int32_t>(0, Margins2.right));
    const int32_t cb = std::min<int32_t>(mb, std::max<int32_t>(0, Margins2.bottom));
    const TRect& d = DestRect;

    // A corner: its block of the smaller margins, then the rest of each larger margin beside it.
    auto corner = [&](int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t cw, int32_t ch, int32_t mw,
                      int32_t mh, bool right, bool bottom) {
        const int32_t ox = right ? mw - cw : 0, oy = bottom ? mh - ch : 0; // corner block inside the margins
        CopyAt(dc, sdc, dx + ox, dy + oy, TRect(sx + ox, sy + oy, sx + ox + cw, sy + oy + ch));
        if (mw > cw) {
            const int32_t rx = right ? 0 : cw; // the strip of the wider margin next to the block
            CopyAt(dc, sdc, dx + rx, dy, TRect(sx + rx, sy, sx + rx + mw - cw, sy + mh));
        }
        if (mh > ch) {
            const int32_t ry = bottom ? 0 : ch;
            CopyAt(dc, sdc, dx + ox, dy + ry, TRect(sx + ox, sy + ry, sx + ox + cw, sy + ry + mh - ch));
        }
    };
    corner(src.left, src.top, d.left, d.top, cl, ct, ml, mt, false, false);
    corner(src.right - mr, src.top, d.right - mr, d.top, cr, ct, mr, mt, true, false);
    corner(src.left, src.bottom - mb, d.left, d.bottom - mb, cl, cb, ml, mb, false, true);
    corner(src.right - mr, src.bottom - mb, d.right - mr, d.bottom - mb, cr, cb, mr, mb, true, true);

    const int32_t midW = std::max(0, src.Width() - ml - mr), midH = std::max(0, src.Height() - mt - mb);
    const TRect inner(d.left + ml, d.top + mt, d.right - mr, d.bottom - mb);
    if (midH > 0) {
        FillStrip(dc, sdc, TRect(src.left, src.top + mt, src.left + ml, src.top + mt + midH),
                  TRect(d.left, inner.top, d.left + ml, inner.bottom), EdgeModes[0]);
        FillStrip(dc, sdc, TRect(src.right - mr, src.top + mt, src.right, src.top + mt + midH),
                  TRect(inner.right, inner.top, d.right, inner.bottom), EdgeModes[2]);
    }
    if (midW > 0) {
        FillStrip(dc, sdc, TRect(src.left + ml, src.top, src.left + ml + midW, src.top + mt),
                  TRect(inner.left, d.top, inner.right, d.top + mt), EdgeModes[1]);
        FillStrip(dc, sdc, TRect(src.left + ml, src.bottom - mb, src.left + ml + midW, src.bottom),
                  TRect(inner.left, inner.bottom, inner.right, d.bottom), EdgeModes[3]);
    }
    if (FillCentre && midW > 0 && midH > 0)
        FillStrip(dc, sdc, TRect(src.left + ml, src.top + mt, src.left + ml + midW, src.top + mt + midH),
                  inner, CentreMode);
}

// ---------------------------------------------------------------------------------------------------------
// Key-colour runs of border corners

void CollectKeyColorRects(TAOR& Rects, int32_t WindowWidth, const TsMaskData& Mask, bool Bottom, int32_t Y) {
    const TacFast32 s = SurfaceOf(MaskImage(Mask));
    const TRect image = MaskImageRect(Mask);
    const int32_t fw = MaskFrameWidth(Mask), fh = MaskFrameHeight(Mask);
    const int32_t rows = Bottom ? Mask.WB : Mask.WT;
    if (s.Width == 0 || image.IsEmpty() || fw <= 0 || rows <= 0)
        return;
    const int32_t firstRow = Mask.R.top + (Bottom ? fh - Mask.WB : 0);
    if (firstRow < image.top || firstRow + rows > image.bottom)
        return; // the image is too low for those rows
    // Columns [From, To) of the frame, placed with frame column From at window column At.
    auto runs = [&](int32_t From, int32_t To, int32_t At) {
        From = std::max(From, 0);
        for (int32_t r = 0; r < rows; ++r) {
            int32_t start = -1;
            for (int32_t c = From; c <= To; ++c) {
                const int32_t x = Mask.R.left + c;
                const bool key =
                    c < To && x >= image.left && x < image.right && IsKey(s.ReadPixel(x, firstRow + r));
                if (key && start < 0)
                    start = c;
                if (!key && start >= 0) {
                    Rects.emplace_back(At + start - From, Y + r, At + c - From, Y + r + 1);
                    start = -1;
                }
            }
        }
    };
    runs(0, std::min<int32_t>(Mask.WL, fw), 0);
    const int32_t rightFrom = std::max(0, fw - Mask.WR);
    runs(rightFrom, fw, WindowWidth - (fw - rightFrom));
}

void ShrinkPair(int32_t& Near, int32_t& Far, int32_t Size) {
    const int32_t excess = Near + Far - Size;
    if (excess <= 0)
        return;
    Near = std::max(0, Near - excess / 2);
    Far = std::max(0, Far - (excess - excess / 2));
}

} // namespace skin
