// Mask geometry (image size, rectangle, frame count, opacity rows, border widths, drawing mode), a state
// and a target rectangle from the bytes, through every mask and texture painter onto small bitmaps: none
// may read or write outside a bitmap, raise or hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "skin/core/sConst.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"

namespace {

// Hands out the input one byte at a time through a shared reference, so each draw decides which
// byte the next one gets.
struct Bytes {
    const uint8_t* data;
    size_t size;
    // Maps a byte into Low to Low + Modulo - 1: Next(40, -6) on byte 45 gives -6 + 5 = -1. Once
    // the input is used up it answers Low, so a short input still describes a complete case.
    int Next(int Modulo, int Low = 0) {
        if (size == 0)
            return Low;
        --size;
        return Low + *data++ % Modulo;
    }
};

// Builds the whole picture from one seed byte, so the same input gives the same pixels. W and H
// come from draws with Low 1, so neither is zero.
std::unique_ptr<vcl::TBitmap> Picture(Bytes& in, int W, int H) {
    std::unique_ptr<vcl::TBitmap> b(skin::CreateBitmap32(W, H));
    const uint32_t seed = uint32_t(in.Next(256));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Every fourth pixel or so the key, so that key runs and holes are met.
            const uint32_t v = (seed * 2654435761u) ^ uint32_t(x * 73 + y * 151);
            // With seed 0 in row 0, x = 4 gives v = 292, whose low two bits are 0, so it becomes
            // the key with alpha 0; x = 1 gives 73 and an opaque pixel.
            static_cast<uint32_t*>(b->ScanLine(y))[x] =
                (v & 3) == 0 ? 0x00FF00FFu : 0xFF000000u | (v & 0xFFFFFF);
        }
    return b;
}

// The corner lies in -6..33 and each side in -4..43, so rectangles can be empty, inverted, or
// overhang a bitmap on either side. The painters must clip all of these.
vcl::TRect RectFrom(Bytes& in) {
    const int l = in.Next(40, -6), t = in.Next(40, -6);
    return vcl::TRect(l, t, l + in.Next(48, -4), t + in.Next(48, -4));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (skin::acSurface32Startup(), true);
    (void)started;
    // Made once and kept for the life of the process, so inputs share it.
    static skin::TsSkinManager* manager = new skin::TsSkinManager(nullptr);
    // Stored seeds depend on the sequence of draws below: a draw inserted in the middle changes
    // the meaning of every byte after it.
    Bytes in{data, size};
    // Shared, because the mask holds it while DrawNineSlice below also reads it directly.
    std::shared_ptr<vcl::TBitmap> image(Picture(in, in.Next(24, 1), in.Next(24, 1)).release());
    skin::TsMaskData mask;
    mask.Bmp = image;
    mask.R = RectFrom(in);
    // Runs from -1 to 6, so zero and negative frame counts reach the painters too.
    mask.ImageCount = int16_t(in.Next(8, -1));
    mask.MaskType = int16_t(in.Next(4, -1));
    mask.WL = int16_t(in.Next(14));
    mask.WT = int16_t(in.Next(14));
    mask.WR = int16_t(in.Next(14));
    mask.WB = int16_t(in.Next(14));
    mask.DrawMode = int16_t(in.Next(16));
    mask.Manager = in.Next(4) != 0 ? manager : nullptr;
    const int state = in.Next(8, -2), mode = in.Next(16);
    const vcl::TRect target = RectFrom(in);
    // At most 30 by 30, while a target's far edge can reach 33 + 43 = 76.
    auto dest = std::unique_ptr<vcl::TBitmap>(Picture(in, in.Next(30, 1), in.Next(30, 1)));
    auto parent = std::unique_ptr<vcl::TBitmap>(Picture(in, in.Next(30, 1), in.Next(30, 1)));
    const skin::TBgCacheInfo bg{parent.get(), in.Next(20, -6), in.Next(20, -6),
                                in.Next(2) ? 0xFF00FF : 0x563412, in.Next(2) != 0};

    // Results are not compared. An exception is not caught either, so one that escapes a painter
    // ends the run as a failure.
    skin::PaintSkinMask(dest.get(), target, 0, bg, mask, state, in.Next(2));
    skin::DrawSkinMask(dest.get(), target.TopLeft(), state, 1, mask, bg);
    skin::DrawSkinMask(dest.get(), target.TopLeft(), state, 2, mask, bg);
    // A copy, set back to target before the second call, so both painters start from the same
    // rectangle whatever the first does to it.
    vcl::TRect left = target;
    skin::DrawMaskPieceToBitmap(dest.get(), left, bg, in.Next(2) ? 10 : 0, mask);
    left = target;
    skin::DrawMaskPieceOnCanvas(dest->Canvas(), left, nullptr, mode, mask);
    skin::PaintMaskOver(target, RectFrom(in), dest.get(), bg, mask);
    // Covers the largest possible dest. Both border calls below work on this one region, which
    // stays owned here until DeleteObject.
    HRGN region = CreateRectRgn(0, 0, 30, 30);
    skin::PaintBorderStretched(dest.get(), region, in.Next(2) != 0, state, mask);
    const vcl::TRect src = RectFrom(in);
    skin::SkinBorderRegion(target.left, target.top, target.right, in.Next(2) != 0, mask, region, dest.get(),
                           src.bottom, src.right, src.top, src.left, target.bottom);
    DeleteObject(region);
    skin::TAOR rects;
    skin::CollectKeyColorRects(rects, in.Next(40, -5), mask, in.Next(2) != 0, in.Next(10));
    const vcl::TRect margins = RectFrom(in), margins2 = RectFrom(in);
    skin::DrawNineSlice(dest.get(), image.get(), target, in.Next(2) != 0, in.Next(3),
                        {in.Next(3), in.Next(3), in.Next(3), in.Next(3)}, margins2, margins, RectFrom(in));
    skin::CopyMaskRegion(dest.get(), parent.get(), target, vcl::TPoint(in.Next(20, -3), in.Next(20, -3)), -1,
                         nullptr, 13);
    skin::FillRectOpaque(dest.get(), RectFrom(in), vcl::TColor(0x563412));
    skin::FillFrameStrips(dest.get(), target, in.Next(8), in.Next(8), in.Next(8), in.Next(8),
                          vcl::TColor(0x563412));
    skin::SetRectAlpha(dest.get(), RectFrom(in), 0x40, in.Next(2) != 0);
    skin::ApplyColorToRect(dest.get(), RectFrom(in), in.Next(101), vcl::TColor(0x563412));
    return 0;
}
