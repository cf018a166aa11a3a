/*
 * Exercises the bitmap, icon and cursor loaders with files assembled in memory by the ImageFiles
 * helpers. A test builds the bytes, hands them to the reader or to LoadImageA, then reads the
 * pixels back through GetDIBits or draws the icon on a Dib, so results are compared as 32-bit
 * values whatever format the bitmap has. Icons are inspected through GetIconInfo, which hands out
 * new bitmaps that the caller must delete, hence the paired DeleteObject calls throughout. The
 * LoadImage tests also use a temporary directory and register entries in the process-wide resource
 * table under names that must not clash.
 */
#include "GdiTestUtil.h"
#include "ImageFiles.h"

#include "platform/rtl/Resources.h"
#include "platform/win32/gdi/gdi_image.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace gditest;
using namespace imagefiles;
namespace gdi = platform::gdi;

namespace {

// Every pixel of a bitmap as 32-bit values, top row first (through GetDIBits).
std::vector<uint32_t> PixelsOf(HBITMAP b) {
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    BITMAPINFO bi{};
    // The negative height asks GetDIBits for the top row first. At 32 bits a row needs no padding,
    // so width times height values hold the picture exactly.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> px(size_t(bm.bmWidth) * size_t(bm.bmHeight));
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, b, 0, UINT(bm.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    return px;
}

int BitsPerPixel(HANDLE b) {
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    return bm.bmBitsPixel;
}

// Measures the colour bitmap, or the mask when the icon has no colour bitmap, and deletes both
// copies GetIconInfo made. A handle that is no icon gives 0x0, which fails the caller's size check
// instead of reading an unset structure.
SIZE IconSize(HICON icon) {
    ICONINFO ii{};
    if (!GetIconInfo(icon, &ii))
        return SIZE{0, 0};
    BITMAP bm{};
    GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// The colour pixel (x, y) of an icon.
uint32_t IconPixel(HICON icon, int x, int y) {
    // The icon must be valid and have a colour bitmap, and (x, y) must lie inside it: neither is
    // checked here. The width is read before the bitmap is deleted, since it is needed to index
    // the row-by-row pixels.
    ICONINFO ii{};
    GetIconInfo(icon, &ii);
    std::vector<uint32_t> px = PixelsOf(ii.hbmColor);
    BITMAP bm{};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return px[size_t(y * bm.bmWidth + x)];
}

// A directory that lives as long as the object. Its name holds the process id, so test processes
// running side by side do not share it; two objects alive in one process would, and the first
// destroyed would remove the other's files. Keep one per test.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() / ("gdi_images_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned to be loaded.
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return (path / name).string();
    }
};

// The two-image icon file the icon tests use: 16x16 in 8 bits, grey 0x40, no pixel masked; 32x32 in
// 32 bits, opaque green except a transparent top-left pixel.
Bytes TwoSizeIcon() {
    // The two pictures differ in colour on purpose: a pixel away from the corner tells which one a
    // loaded icon came from, even after scaling. Grey 0x40 reads back as 0x00404040, green as
    // 0xFF00FF00.
    Image small{16,
                16,
                IconDib(
                    16, 16, 8, [](int, int) { return 0x40u; }, [](int, int) { return false; }),
                0,
                0,
                8};
    Image large{32, 32,
                IconDib(
                    32, 32, 32, [](int x, int y) { return x + y == 0 ? 0u : 0xFF00FF00u; },
                    [](int x, int y) { return x + y == 0; })};
    return IconFile({small, large});
}

} // namespace

TEST(BmpFiles, RoundTripEveryFormat) {
    for (int bpp : {1, 4, 8, 24, 32})
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(testing::Message() << bpp << (topDown ? " top-down" : " bottom-up"));
            // BITMAPINFO declares room for one colour only, so this struct places 256 entries
            // right after the header, enough for the 8-bit case, and is passed by cast.
            struct {
                BITMAPINFOHEADER h;
                RGBQUAD colours[256];
            } info{};
            // Five pixels leave every format below 32 bits with padding at the row's end: at 24
            // bits, 15 bytes of pixels in a 16-byte row. A reader or writer that forgets the
            // padding shifts the later rows.
            info.h = {sizeof(BITMAPINFOHEADER), 5, topDown ? -3 : 3, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
            int n = bpp <= 8 ? 1 << bpp : 0;
            // Green falls by one from entry to entry, so no two table colours are equal and a
            // wrong index shows up as a wrong pixel. Formats above 8 bits have n = 0 and skip the
            // table.
            for (int i = 0; i < n; ++i)
                info.colours[i] = RGBQUAD{BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
            void* bits = nullptr;
            HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                         nullptr, 0);
            DIBSECTION ds{};
            GetObjectA(b, sizeof ds, &ds);
            auto* p = static_cast<uint8_t*>(bits);
            // Fills whole rows, padding included, but the comparison below goes through PixelsOf
            // and so looks at pixels only.
            for (int i = 0; i < ds.dsBm.bmWidthBytes * 3; ++i)
                p[i] = uint8_t(i * 37 + 11);
            Bytes file = gdi::WriteBmp(b);
            ASSERT_GT(file.size(), 54u);
            EXPECT_EQ(file[0], 'B');
            EXPECT_EQ(file[1], 'M');
            // The pixel offset is a little-endian number at byte 10. The file header takes 14
            // bytes and the info header 40, and a table entry 4, so 8 bits give 54 + 1024 = 1078,
            // which still fits the two bytes read here.
            EXPECT_EQ(file[10] | file[11] << 8, 54 + 4 * n) << "pixels right after the colour table";
            // The height at byte 22 is signed. It must be +3 even when the source section was made
            // with -3: the writer turns top-down pictures over, and PixelsOf below checks that the
            // rows still come out in the right order.
            EXPECT_EQ(int32_t(file[22] | file[23] << 8 | file[24] << 16 | file[25] << 24), 3) << "bottom-up";
            HBITMAP back = gdi::ReadBmp(file.data(), file.size());
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(BitsPerPixel(back), bpp);
            EXPECT_EQ(PixelsOf(back), PixelsOf(b));
            DeleteObject(b);
            DeleteObject(back);
        }
}

TEST(BmpFiles, ReadTheOtherEncodings) {
    const uint32_t v5Masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const uint32_t rgbaMasks[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
    // The three channel masks follow the 40-byte header as separate values, in the order red,
    // green, blue. The larger headers used below carry their masks inside.
    Bytes bitfields565 = InfoHeader(2, 1, 16, BI_BITFIELDS);
    U32(bitfields565, 0xF800);
    U32(bitfields565, 0x07E0);
    U32(bitfields565, 0x001F);
    // The old 12-byte header: its size, then 16-bit width 2, height 1, one plane and 8 bits. Its
    // colour table has three bytes per entry, blue first, with no fourth byte.
    Bytes core{12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 8, 0};
    // Entry 1 is blue 1, green 2, red 254, which reads as 0x00FE0201. Entry 255 has green 510, cut
    // to 254 by the byte, giving 0x0000FEFF.
    for (int i = 0; i < 256; ++i)
        core.insert(core.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(255 - i)});
    // The 16-bit and masked files are expected as 32-bit bitmaps, with 5- and 6-bit channels
    // widened so that full stays full: 0x7C00 becomes 0x00FF0000. An alpha byte survives only if a
    // mask names it: 0x80 is kept in the first 32-bit case, while 0x99 is dropped in the second,
    // whose alpha mask is 0. The gap case fails if the reader takes the pixels from right after
    // the header instead of from the offset in the file.
    struct Case {
        const char* name;
        Bytes file;
        int bpp;
        std::vector<uint32_t> pixels; // top row first
    } cases[] = {
        {"16-bit 5-5-5",
         BmpFile(InfoHeader(2, 1, 16, BI_RGB), {0x00, 0x7C, 0x1F, 0x00}),
         32,
         {0x00FF0000, 0x000000FF}},
        {"16-bit 5-6-5", BmpFile(bitfields565, {0xE0, 0x07, 0x00, 0xF8}), 32, {0x0000FF00, 0x00FF0000}},
        {"32-bit with an alpha mask",
         BmpFile(InfoHeader(1, 1, 32, BI_BITFIELDS, 0, 124, v5Masks), {0x33, 0x22, 0x11, 0x80}),
         32,
         {0x80112233}},
        {"32-bit bytes R, G, B",
         BmpFile(InfoHeader(1, 1, 32, BI_BITFIELDS, 0, 108, rgbaMasks), {0x11, 0x22, 0x33, 0x99}),
         32,
         {0x00112233}},
        {"core header", BmpFile(core, {1, 255, 0, 0}), 8, {0x00FE0201, 0x0000FEFF}},
        {"24-bit top-down after a gap",
         BmpFile(InfoHeader(1, -2, 24, BI_RGB), {1, 2, 3, 0, 4, 5, 6, 0}, 10),
         24,
         {0x00030201, 0x00060504}},
    };
    for (const Case& c : cases) {
        HBITMAP b = gdi::ReadBmp(c.file.data(), c.file.size());
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(BitsPerPixel(b), c.bpp) << c.name;
        EXPECT_EQ(PixelsOf(b), c.pixels) << c.name;
        DeleteObject(b);
    }
}

TEST(BmpFiles, ExpandRunLengthEncoding) {
    // RLE8, 4x2, bottom row first: two 7s, a move right by one, one 9, end of line; three pixels as they
    // are (padded to a WORD), end of bitmap.
    Bytes palette;
    // Entry i is the colour i, so the expected pixels below are simply the palette indices.
    for (int i = 0; i < 16; ++i)
        U32(palette, uint32_t(i));
    Bytes dib8 = InfoHeader(4, 2, 8, BI_RLE8, 16);
    dib8.insert(dib8.end(), palette.begin(), palette.end());
    // Pixels the stream never writes stay at index 0: the one stepped over in the bottom row and
    // the last one of the top row. That gives 7, 7, 0, 9 below 1, 2, 3, 0.
    Bytes rle8{2, 7, 0, 2, 1, 0, 1, 9, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    Bytes file = BmpFile(dib8, rle8);
    HBITMAP b = gdi::ReadBmp(file.data(), file.size());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BitsPerPixel(b), 8);
    EXPECT_EQ(PixelsOf(b), (std::vector<uint32_t>{1, 2, 3, 0, 7, 7, 0, 9}));
    DeleteObject(b);
    // RLE4, 5x1: a run of four alternating 10, 11, then one pixel 3 as it is.
    Bytes dib4 = InfoHeader(5, 1, 4, BI_RLE4, 16);
    dib4.insert(dib4.end(), palette.begin(), palette.end());
    // In the run, the two halves of 0xAB take turns: 10, 11, 10, 11. The literal block that
    // follows announces three pixels, 3, 0, 0, but only column 4 is left in a row of five, so the
    // reader must drop the other two without writing past the row.
    Bytes rle4{4, 0xAB, 0, 3, 0x30, 0x00, 0, 1};
    file = BmpFile(dib4, rle4);
    b = gdi::ReadBmp(file.data(), file.size());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(b), (std::vector<uint32_t>{10, 11, 10, 11, 3}));
    DeleteObject(b);
}

TEST(BmpFiles, RefuseWhatTheyCannotRead) {
    // A 24-bit row of two pixels is 6 bytes padded to 8, so the 16 bytes are exactly the two rows.
    Bytes good = BmpFile(InfoHeader(2, 2, 24, BI_RGB), Bytes(16, 0x55));
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"only a magic", {'B', 'M'}},
        {"another magic",
         [&] {
             Bytes b = good;
             b[0] = 'X';
             return b;
         }()},
        {"no pixels", BmpFile(InfoHeader(2, 2, 24, BI_RGB), {})},
        {"pixels cut short", BmpFile(InfoHeader(4, 4, 24, BI_RGB), Bytes(10, 0))},
        {"zero width", BmpFile(InfoHeader(0, 2, 24, BI_RGB), Bytes(16, 0))},
        {"zero height", BmpFile(InfoHeader(2, 0, 24, BI_RGB), Bytes(16, 0))},
        {"too wide", BmpFile(InfoHeader(70000, 1, 24, BI_RGB), Bytes(16, 0))},
        {"too many pixels", BmpFile(InfoHeader(30000, 30000, 1, BI_RGB, 2), Bytes(16, 0))},
        {"7 bits", BmpFile(InfoHeader(2, 2, 7, BI_RGB), Bytes(16, 0))},
        {"top-down RLE", BmpFile(InfoHeader(2, -2, 8, BI_RLE8, 2), Bytes(16, 0))},
        {"JPEG inside", BmpFile(InfoHeader(2, 2, 24, 4), Bytes(16, 0))},
        {"colour table past the end",
         [] {
             // The header promises 256 colours, 1024 bytes, but the file ends after its 54 bytes
             // of headers, which is also where it says the pixels start.
             Bytes b = InfoHeader(2, 2, 8, BI_RGB, 256);
             Bytes f{'B', 'M'};
             U32(f, 0);
             U32(f, 0);
             U32(f, 54);
             f.insert(f.end(), b.begin(), b.end());
             return f;
         }()},
        {"unknown header size",
         [&] {
             Bytes b = good;
             // Byte 14 is the first after the file header and holds the low byte of the info
             // header's own size, 40 in the unchanged file.
             b[14] = 20;
             return b;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gdi::ReadBmp(c.file.data(), c.file.size()), nullptr) << c.name;
    // The unchanged file must load; otherwise the refusals of its altered copies would prove
    // nothing.
    HBITMAP ok = gdi::ReadBmp(good.data(), good.size());
    EXPECT_NE(ok, nullptr);
    DeleteObject(ok);
    EXPECT_EQ(gdi::ReadBmp(nullptr, 100), nullptr);
    EXPECT_TRUE(gdi::WriteBmp(nullptr).empty());
}

TEST(Icons, CreateIconIndirectCopiesAndGetIconInfoHandsOutCopies) {
    Dib colour(4, 4, 0x00123456);
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    ICONINFO in{TRUE, 0, 0, mask, colour.bmp};
    HICON icon = CreateIconIndirect(&in);
    ASSERT_NE(icon, nullptr);
    DeleteObject(mask); // the icon keeps its own copies
    // Overwriting the source pixels, like deleting the mask, would show through if the icon still
    // referred to the caller's bitmaps.
    colour.Fill(0);
    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(icon, &out));
    EXPECT_TRUE(out.fIcon);
    // The hot spot passed in was (0, 0); for an icon it is ignored and half the width, 4 / 2,
    // comes back.
    EXPECT_EQ(out.xHotspot, 2u) << "an icon's hot spot is its centre";
    EXPECT_NE(out.hbmColor, colour.bmp);
    EXPECT_EQ(PixelsOf(out.hbmColor)[5], 0x00123456u);
    EXPECT_EQ(BitsPerPixel(out.hbmMask), 1);
    DeleteObject(out.hbmColor);
    DeleteObject(out.hbmMask);
    EXPECT_EQ(IconPixel(icon, 3, 3), 0x00123456u) << "still whole after its copies were deleted";
    HICON copy = CopyIcon(icon);
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is dead after the first call, so the second must report failure rather than free
    // anything again. The copy made before that is independent and still has its pixels.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(IconPixel(copy, 0, 0), 0x00123456u);
    Dib d(4, 4);
    EXPECT_FALSE(DrawIconEx(d.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL)) << "a destroyed icon";
    DestroyIcon(copy);
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
}

TEST(Icons, DrawTheMaskAndThenTheColours) {
    // Mask 0 + red: red. Mask 1 + black: the destination stays. Mask 1 + white: inverted. Mask 0 + black.
    Dib colour(4, 1);
    colour(0, 0) = 0x00FF0000;
    colour(2, 0) = 0x00FFFFFF;
    // The leftmost pixel is the highest bit: 0x60 is 0110 in its upper half, so pixels 1 and 2 are
    // masked. The second byte only fills the row up to the 16-bit boundary CreateBitmap expects.
    const BYTE maskBits[2] = {0x60, 0};
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskBits);
    ICONINFO ii{TRUE, 0, 0, mask, colour.bmp};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    // Normal drawing ANDs the mask into the destination and then XORs the colours. Pixel 2 starts
    // as 0xFF102030, becomes 0x00102030 under the white mask, and XOR with 0x00FFFFFF gives
    // 0x00EFDFCF. DI_MASK and DI_IMAGE show one of the two pictures alone, without regard to the
    // destination.
    struct Case {
        UINT flags;
        std::vector<uint32_t> expected;
    } cases[] = {
        // The monochrome mask is white with alpha 0, so even the kept pixels lose their alpha.
        {DI_NORMAL, {0x00FF0000, 0x00102030, 0x00EFDFCF, 0x00000000}},
        {DI_MASK, {0x00000000, 0x00FFFFFF, 0x00FFFFFF, 0x00000000}},
        {DI_IMAGE, {0x00FF0000, 0x00000000, 0x00FFFFFF, 0x00000000}},
    };
    for (const Case& c : cases) {
        Dib d(4, 1, 0xFF102030);
        SetTextColor(d.dc, RGB(255, 0, 0)); // the DC's colours do not tint the mask
        EXPECT_TRUE(DrawIconEx(d.dc, 0, 0, icon, 0, 0, 0, nullptr, c.flags));
        EXPECT_EQ(std::vector<uint32_t>(d.bits, d.bits + 4), c.expected) << c.flags;
        EXPECT_EQ(GetTextColor(d.dc), RGB(255, 0, 0));
    }
    Dib wide(8, 2, 0xFF102030);
    // At twice the size each icon pixel covers a 2x2 block, and mask and colours must be stretched
    // alike, or kept and inverted areas would not line up.
    DrawIconEx(wide.dc, 0, 0, icon, 8, 2, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(wide.Map({{0x00FF0000, 'r'}, {0x00102030, '.'}, {0x00EFDFCF, 'i'}, {0, '#'}}),
              (Rows{"rr..ii##", "rr..ii##"}));
    DestroyIcon(icon);
}

TEST(Icons, AlphaIconsBlendByTheirStraightAlpha) {
    Dib colour(2, 1);
    colour(0, 0) = 0x80FF0000; // half-transparent red
    colour(1, 0) = 0x00FFFFFF; // fully transparent, whatever its colour
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
    ICONINFO ii{TRUE, 0, 0, mask, colour.bmp};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    Dib d(2, 1, 0xFF0000FF);
    EXPECT_TRUE(DrawIconEx(d.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // Alpha 0x80 is 128 of 255: red gives 128 (0x80), and the blue behind keeps 127 parts (0x7F).
    // The colour has to be multiplied by its alpha first; otherwise the white of pixel 1, whose
    // alpha is 0, would be added to the destination.
    EXPECT_EQ(d(0, 0), 0xFF80007Fu);
    EXPECT_EQ(d(1, 0), 0xFF0000FFu);
    // With a flicker-free brush the icon lands on the brush's colour.
    Dib f(2, 1, 0xFF0000FF);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    DrawIconEx(f.dc, 0, 0, icon, 0, 0, 0, green, DI_NORMAL);
    // The brush replaces the blue destination with green of alpha 0. The transparent pixel shows
    // just that, and the half-transparent one ends with alpha 0x80, since the background adds
    // none.
    EXPECT_EQ(f(1, 0), 0x0000FF00u);
    EXPECT_EQ(f(0, 0), 0x80807F00u);
    DeleteObject(green);
    DestroyIcon(icon);
}

TEST(IconFiles, PickTheNearestSizeAndScaleToTheSizeAskedFor) {
    Bytes file = TwoSizeIcon();
    std::vector<SIZE> sizes = gdi::IconSizes(file.data(), file.size());
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1].cx, 32);
    // Size 0 takes the 16x16 picture as it is. 24 is equally far from 16 and 32, and the larger
    // wins; 12 shrinks the small picture and 48 enlarges the large one. The pixel tells which
    // picture was used, the width that it was scaled.
    struct Case {
        int cx, cy;
        LONG w;
        uint32_t pixel; // at (4, 4)
    } cases[] = {{0, 0, 16, 0x00404040},   {16, 16, 16, 0x00404040}, {32, 32, 32, 0xFF00FF00},
                 {24, 24, 24, 0xFF00FF00}, {12, 12, 12, 0x00404040}, {48, 48, 48, 0xFF00FF00}};
    for (const Case& c : cases) {
        HICON icon = gdi::ReadIconFile(file.data(), file.size(), c.cx, c.cy);
        ASSERT_NE(icon, nullptr) << c.cx;
        EXPECT_EQ(IconSize(icon).cx, c.w) << c.cx;
        EXPECT_EQ(IconPixel(icon, 4, 4), c.pixel) << c.cx;
        DestroyIcon(icon);
    }
    HICON large = gdi::ReadIconFile(file.data(), file.size(), 32, 32);
    EXPECT_EQ(IconPixel(large, 0, 0), 0u);
    // The 32x32 icon is drawn at its own size and clipped to this 2x2 bitmap, so d(1, 0) is the
    // icon's own pixel (1, 0), not a scaled mixture.
    Dib d(2, 2, 0xFF0000FF);
    DrawIconEx(d.dc, 0, 0, large, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(d(0, 0), 0xFF0000FFu) << "transparent corner";
    EXPECT_EQ(d(1, 0), 0xFF00FF00u);
    DestroyIcon(large);
}

TEST(IconFiles, ReadPngImagesAndCursorHotSpots) {
    std::vector<uint32_t> px(64);
    // Alpha rises by 4 per pixel, from 0 to 252. Pixel (1, 1) is number 9, so its alpha is 36, or
    // 0x24.
    for (int i = 0; i < 64; ++i)
        px[size_t(i)] = uint32_t(i * 4) << 24 | 0x00FF0000;
    Bytes file = IconFile({Image{8, 8, Png(8, 8, px)}});
    HICON icon = gdi::ReadIconFile(file.data(), file.size(), 0, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(IconPixel(icon, 1, 1), 0x24FF0000u);
    ICONINFO ii{};
    GetIconInfo(icon, &ii);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetPixel needs the mask selected into a DC. It is taken out again before being deleted,
    // because a bitmap still selected cannot be. Pixel (1, 0) has alpha 4 and is not masked: only
    // alpha 0 counts as transparent.
    HGDIOBJ old = SelectObject(dc, ii.hbmMask);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "alpha 0 is masked";
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyIcon(icon);

    Image img{32, 32,
              IconDib(
                  32, 32, 32, [](int, int) { return 0xFF000000u; }, [](int, int) { return false; }),
              3, 5};
    Bytes cur = IconFile({img}, true);
    HICON cursor = gdi::ReadIconFile(cur.data(), cur.size(), 0, 0);
    ASSERT_TRUE(GetIconInfo(cursor, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 3u);
    EXPECT_EQ(ii.yHotspot, 5u);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyCursor(cursor);

    // One image of a cursor resource starts with its hot spot.
    Bytes res{7, 0, 9, 0};
    res.insert(res.end(), img.data.begin(), img.data.end());
    cursor = CreateIconFromResourceEx(res.data(), DWORD(res.size()), FALSE, 0x30000, 16, 16, 0);
    ASSERT_TRUE(GetIconInfo(cursor, &ii));
    EXPECT_EQ(ii.xHotspot, 3u) << "scaled with the picture";
    EXPECT_EQ(ii.yHotspot, 4u);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyCursor(cursor);
}

TEST(IconFiles, RefuseWhatTheyCannotRead) {
    Bytes good = TwoSizeIcon();
    // Copies the valid file and changes one byte, so a refusal comes from that byte alone. In the
    // file, byte 2 is the type, byte 4 the image count, and the 16-byte entries start at byte 6.
    auto broken = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    // Byte 15 of an entry is the top byte of its data offset, so 0x7F moves the picture far beyond
    // the file. The cut at 40 bytes keeps the whole directory, 6 + 2 * 16 = 38 bytes, but not the
    // pictures.
    const Bytes cases[] = {
        {},
        {0, 0, 1, 0},
        broken(2, 3),         // neither icon nor cursor
        broken(4, 0),         // no images
        broken(4, 9),         // more entries than the file holds
        broken(6 + 15, 0x7F), // an offset past the end
        Bytes(good.begin(), good.begin() + 40),
    };
    for (const Bytes& b : cases)
        EXPECT_EQ(gdi::ReadIconFile(b.data(), b.size(), 0, 0), nullptr) << b.size();
    // The eight signature bytes mark the picture as PNG, but nothing decodable follows; the whole
    // icon must then be refused.
    Bytes notPng = IconFile({Image{8, 8, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}}});
    EXPECT_EQ(gdi::ReadIconFile(notPng.data(), notPng.size(), 0, 0), nullptr);
}

TEST(LoadImage, LoadsIconsFromFilesAndResourcesAndSharesOnRequest) {
    TempDir dir;
    Bytes file = TwoSizeIcon();
    dir.Write("Icone.ico", file);
    std::string windowsName = dir.path.string() + "\\ICONE.ICO"; // Windows separators and letter case
    HICON small =
        static_cast<HICON>(LoadImageA(nullptr, windowsName.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(IconSize(small).cx, 16);
    // With LR_DEFAULTSIZE a size of 0 means the system's icon size, 32, not the size of the file's
    // first picture.
    HICON dflt = static_cast<HICON>(
        LoadImageA(nullptr, windowsName.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    EXPECT_EQ(IconSize(dflt).cx, 32);
    // Copying from the resource picks the file's own 16x16 image instead of shrinking the 32x32 one.
    HICON fromRes = static_cast<HICON>(CopyImage(dflt, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE));
    EXPECT_EQ(IconPixel(fromRes, 4, 4), 0x00404040u);
    HICON shrunk = static_cast<HICON>(CopyImage(dflt, IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(IconPixel(shrunk, 4, 4), 0xFF00FF00u);
    // With no change of size the same handle comes back, not a copy, so it must not be destroyed a
    // second time below.
    EXPECT_EQ(CopyImage(dflt, IMAGE_ICON, 0, 0, LR_COPYRETURNORG), dflt);
    for (HICON i : {small, dflt, fromRes, shrunk})
        DestroyIcon(i);
    EXPECT_EQ(LoadImageA(nullptr, (dir.path / "none.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE),
              nullptr);

    // A numeric resource is registered under its "#" spelling and found through MAKEINTRESOURCE
    // with the same number.
    platform::res::Add("ICON", "#77", file);
    HANDLE a = LoadImageA(nullptr, MAKEINTRESOURCE(77), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    HANDLE b = LoadImageA(nullptr, MAKEINTRESOURCE(77), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(a)));
    EXPECT_EQ(IconSize(static_cast<HICON>(a)).cx, 32) << "a shared icon outlives DestroyIcon";
    // Without LR_SHARED the caller gets an icon of its own, separate from the shared one, and has
    // to destroy it.
    HANDLE own = LoadImageA(nullptr, MAKEINTRESOURCE(77), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
    EXPECT_NE(own, a);
    DestroyIcon(static_cast<HICON>(own));
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCE(78), IMAGE_ICON, 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCE(77), IMAGE_CURSOR, 0, 0, 0), nullptr) << "another type";
}

TEST(LoadImage, LoadsBitmapsAsDeviceBitmapsOrDibSections) {
    Bytes dib = InfoHeader(4, 2, 8, BI_RGB, 2);
    U32(dib, 0x000000FF);                                // blue
    U32(dib, 0x00FF0000);                                // red
    // Index 0 is blue and 1 is red. Read from the top, the rows are red, red, blue, blue and then
    // blue, red, blue, red.
    Bytes file = BmpFile(dib, {0, 1, 0, 1, 1, 1, 0, 0}); // bottom row first
    TempDir dir;
    std::string path = dir.Write("Fundo.bmp", file);
    HBITMAP ddb =
        static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    BITMAP bm{};
    GetObjectA(ddb, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr) << "a device bitmap";
    EXPECT_EQ(PixelsOf(ddb),
              (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0xFF, 0xFF, 0xFF, 0xFF0000, 0xFF, 0xFF0000}));
    // As a DIB section the bitmap keeps the file's 8 bits and its pixels stay reachable in memory;
    // the plain load above converted them to 32 bits and gave no pointer.
    HBITMAP dibs = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    GetObjectA(dibs, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    EXPECT_NE(bm.bmBits, nullptr);
    HBITMAP wide =
        static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 8, 4, LR_LOADFROMFILE));
    GetObjectA(wide, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 4);
    HBITMAP mono = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_MONOCHROME));
    EXPECT_EQ(BitsPerPixel(mono), 1);
    platform::res::Add("BITMAP", "FUNDO", file);
    // The resource was added as "FUNDO", so finding it here depends on names being compared
    // without regard to letter case.
    HBITMAP res = static_cast<HBITMAP>(LoadImageA(nullptr, "fundo", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    EXPECT_EQ(PixelsOf(res), PixelsOf(ddb));

    // CopyImage of bitmaps.
    EXPECT_EQ(CopyImage(res, IMAGE_BITMAP, 0, 0, LR_COPYRETURNORG), res);
    // Once this returns, res is no longer a valid handle, which is why the clean-up loop below
    // leaves it out.
    HANDLE copy = CopyImage(res, IMAGE_BITMAP, 2, 1, LR_COPYDELETEORG | LR_CREATEDIBSECTION);
    EXPECT_EQ(GetObjectType(res), 0u) << "the original was deleted";
    EXPECT_EQ(PixelsOf(static_cast<HBITMAP>(copy)), (std::vector<uint32_t>{0xFF0000, 0xFF0000}))
        << "columns 1 and 3 of the bottom row";
    for (HGDIOBJ o : {HGDIOBJ(ddb), HGDIOBJ(dibs), HGDIOBJ(wide), HGDIOBJ(mono), HGDIOBJ(copy)})
        DeleteObject(o);
}

TEST(LoadImage, ProvidesTheSystemIconsAndCursors) {
    for (int id : {32512, 32513, 32514, 32515, 32516, 32517}) {
        HICON icon = static_cast<HICON>(
            LoadImageA(nullptr, MAKEINTRESOURCE(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_EQ(IconSize(icon).cx, 32);
        EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCE(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED),
                  icon);
        // A load without LR_SHARED may be destroyed here; the shared icon above belongs to the
        // system and is left alone.
        HICON small = static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCE(id), IMAGE_ICON, 16, 16, 0));
        EXPECT_EQ(IconSize(small).cx, 16);
        DestroyIcon(small);
    }
    // 32512 was also the first icon id in the loop: the type argument decides which of the two
    // pictures is meant.
    HICON arrow =
        static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCE(32512), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(arrow, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 0u);
    EXPECT_EQ(IconPixel(arrow, 0, 0), 0xFF000000u) << "the tip of the arrow";
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyCursor(arrow);
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCE(1), IMAGE_ICON, 0, 0, 0), nullptr);
    // The id exists as an icon and as a cursor, but asking for it as a bitmap must find nothing.
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCE(32512), IMAGE_BITMAP, 0, 0, 0), nullptr);
}
