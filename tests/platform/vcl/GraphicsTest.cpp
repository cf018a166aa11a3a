// Graphics: colours, fonts and canvas text, bitmaps (pixel formats, scan lines, BMP files), JPEG images
// made here with the library that reads them, and pictures loaded by extension.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/rtl/Resources.h"
#include "platform/vcl/Jpeg.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::VclTest;

namespace {

// Returns the whole stream wherever its position was, and leaves the position at the end. An empty
// stream gives an empty vector without a read.
std::vector<uint8_t> Bytes(TStream& s) {
    std::vector<uint8_t> out(size_t(s.Size()));
    s.SetPosition(0);
    if (!out.empty())
        s.ReadBuffer(out.data(), int32_t(out.size()));
    return out;
}

TMemoryStream StreamOf(const std::vector<uint8_t>& bytes) {
    TMemoryStream s;
    if (!bytes.empty())
        s.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    // Writing leaves the position at the end, and a loader reads from the current position, so
    // without this it would find nothing.
    s.SetPosition(0);
    return s;
}

// A JPEG of width x height whose pixels come from `colour(x, y)` (0x00BBGGRR).
std::vector<uint8_t> MakeJpeg(int width, int height, const std::function<uint32_t(int, int)>& colour,
                              int quality = 95) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before the compressor is created, since creation can
    // already report errors.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the memory itself and enlarges it as needed.
    // Pointer and size are final after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so they come after it. They would also
    // overwrite a quality set earlier, so that comes next.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = int(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y);
            // Red is the low byte of the colour and comes first in the row: 0x0000FF becomes 255,
            // 0, 0.
            row[size_t(x) * 3] = JSAMPLE(c & 0xFF);
            row[size_t(x) * 3 + 1] = JSAMPLE((c >> 8) & 0xFF);
            row[size_t(x) * 3 + 2] = JSAMPLE((c >> 16) & 0xFF);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied before the library's buffer is released. That buffer comes from malloc, so free is
    // its counterpart.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Compares red, green and blue separately and ignores the top byte. The tolerance is inclusive:
// with 8, a channel of 248 matches 256 - 8 and also 255, but 246 does not match 255.
bool Near(TColor a, TColor b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = int((uint32_t(a) >> shift) & 0xFF) - int((uint32_t(b) >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// Low byte first, as BMP and icon files store their numbers: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// A BMP file around a header and the pixel bytes that follow it.
std::vector<uint8_t> BmpFile(const std::vector<uint8_t>& infoAndPixels) {
    std::vector<uint8_t> f{'B', 'M'};
    // The file header takes 14 bytes: the two letters, then size, reserved field and offset of
    // four bytes each.
    Put32(f, uint32_t(14 + infoAndPixels.size()));
    Put32(f, 0);
    Put32(f, 0); // no offset: the pixels follow the header and colour table
    f.insert(f.end(), infoAndPixels.begin(), infoAndPixels.end());
    return f;
}

// Builds the 40-byte header in file order. A negative height, which means top-down rows, wraps in
// the cast and is stored as two's complement: -2 becomes FE FF FF FF. A colour count of 0 leaves
// the number to the bit depth.
std::vector<uint8_t> InfoHeader(int width, int height, int bits, uint32_t compression, uint32_t colours) {
    std::vector<uint8_t> h;
    Put32(h, 40);
    Put32(h, uint32_t(width));
    Put32(h, uint32_t(height));
    Put16(h, 1);
    Put16(h, unsigned(bits));
    Put32(h, compression);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, colours);
    Put32(h, 0);
    return h;
}

class Graphics : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown deletes with its contents.
        dir = std::filesystem::temp_directory_path() / ("vcl_graphics_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        VclTest::TearDown();
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }
    std::filesystem::path dir;
};

// A 4x2 bitmap of known colours in the given format.
std::unique_ptr<TBitmap> Sample(TPixelFormat format) {
    // The pixels are drawn in 24 bits, where these colours are exact, and converted last. A test
    // that asks for another format therefore also exercises the conversion.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(4, 2);
    const TColor colours[2][4] = {{clRed, clLime, clBlue, clWhite}, {clBlack, clYellow, clFuchsia, clGray}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            b->Canvas()->SetPixels(x, y, colours[y][x]);
    b->SetPixelFormat(format);
    return b;
}

} // namespace

TEST_F(Graphics, ColorToRGBResolvesSystemColoursOnly) {
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
    // clNone has high bits set but does not name a system colour, so it comes back unchanged.
    EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFF);
    EXPECT_EQ(uint32_t(ColorToRGB(clBtnFace)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(uint32_t(ColorToRGB(clWindowText)), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(StringToColor("clMoneyGreen"), clMoneyGreen);
    // The digits run blue, green, red, as in the stored value.
    EXPECT_EQ(StringToColor("$00C0DCC0"), clMoneyGreen);
    EXPECT_EQ(ColorToString(TColor(0x123456)), "$00123456");
    EXPECT_THROW(StringToColor("clNoSuch"), EConvertError);
}

TEST_F(Graphics, FontSizeAndHeightAreTwoViewsOfOneValue) {
    struct Case {
        int size, height;
    };
    // A height is the size in points times 96 / 72, rounded and negative. Size 8 gives 10.67, so
    // -11, and back again 8.25, so 8. Size 10 gives -13, and 9.75 on the way back rounds to 10.
    for (Case c : {Case{8, -11}, Case{10, -13}, Case{12, -16}, Case{9, -12}}) {
        TFont f;
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height) << c.size;
        f.SetHeight(c.height);
        EXPECT_EQ(f.Size(), c.size) << c.height;
    }
    TFont f;
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    EXPECT_EQ(f.Size(), 8);
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    HFONT before = f.Handle();
    f.SetStyle(TFontStyles{fsBold});
    f.SetStyle(TFontStyles{fsBold});
    EXPECT_EQ(changes, 1) << "setting the same value again changes nothing";
    // Reads the weight from the system's font object, so a handle still made for the old style
    // would be noticed.
    LOGFONTA lf{};
    GetObjectA(f.Handle(), sizeof lf, &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_NE(f.Handle(), nullptr);
    (void)before;
}

TEST_F(Graphics, CanvasTextUsesTheFontAndBrush) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(60, 20);
    TCanvas* c = b.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 60, 20));
    // At height 10 a character advances (10 + 1) / 2 = 5 pixels and fills 10 - 10 / 4 = 8 rows.
    // Three characters are thus 15 wide.
    c->Font()->SetHeight(-10);
    c->Font()->SetColor(clBlue);
    // The test font: every character advances (h + 1) / 2 and fills the ascent, h - h / 4.
    EXPECT_EQ(c->TextExtent("abc"), TSize(15, 10));
    // A clear brush keeps TextOut from filling the background behind the characters.
    c->Brush()->SetStyle(bsClear);
    c->TextOut(2, 2, "ab");
    // The pen ends behind the text: 2 + 2 * 5 = 12.
    EXPECT_EQ(c->PenPos(), TPoint(12, 2));
    EXPECT_EQ(c->Pixels(3, 4), clBlue);
    EXPECT_EQ(c->Pixels(30, 4), clWhite);
}

TEST_F(Graphics, CanvasShapesDrawWithThePenAndFillWithTheBrush) {
    struct Case {
        const char* what;
        std::function<void(TCanvas*)> draw;
        // The inside point must show the brush, the edge point the pen and the outside point the
        // untouched ground.
        TPoint inside, edge, outside;
    };
    // Right and bottom bounds are exclusive, so 12, 12 lies outside the rectangle. The round
    // shapes leave their corner 2, 2 white. The pie runs counterclockwise from the right to the
    // top around 7, 7: it fills the upper right quarter, and 4, 9 stays outside.
    const Case cases[] = {
        {"rectangle", [](TCanvas* c) { c->Rectangle(2, 2, 12, 12); }, {6, 6}, {2, 2}, {12, 12}},
        {"round rect", [](TCanvas* c) { c->RoundRect(2, 2, 12, 12, 4, 4); }, {6, 6}, {6, 2}, {2, 2}},
        {"ellipse", [](TCanvas* c) { c->Ellipse(2, 2, 12, 12); }, {6, 6}, {6, 2}, {2, 2}},
        {"pie", [](TCanvas* c) { c->Pie(2, 2, 12, 12, 12, 7, 7, 2); }, {9, 5}, {10, 7}, {4, 9}},
        {"polygon",
         [](TCanvas* c) {
             c->Polygon({TPoint(2, 2), TPoint(12, 2), TPoint(2, 12)});
         },
         {4, 4},
         {7, 2},
         {10, 10}},
    };
    for (const auto& c : cases) {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(16, 16);
        TCanvas* canvas = b.Canvas();
        canvas->Brush()->SetColor(clWhite);
        // The ground is painted white before the brush turns lime, so that pixels the shape leaves
        // alone can be told from its filling.
        canvas->FillRect(TRect(0, 0, 16, 16));
        canvas->Pen()->SetColor(clRed);
        canvas->Brush()->SetColor(clLime);
        c.draw(canvas);
        EXPECT_EQ(canvas->Pixels(c.inside.x, c.inside.y), clLime) << c.what;
        EXPECT_EQ(canvas->Pixels(c.edge.x, c.edge.y), clRed) << c.what;
        EXPECT_EQ(canvas->Pixels(c.outside.x, c.outside.y), clWhite) << c.what;
    }

    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(16, 16);
    TCanvas* c = b.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 16, 16));
    c->Pen()->SetColor(clBlue);
    c->MoveTo(0, 0);
    // Draws x from 0 to 4 and moves the pen to 5, where a following line would start without
    // drawing a pixel twice.
    c->LineTo(5, 0);
    EXPECT_EQ(c->Pixels(4, 0), clBlue);
    EXPECT_EQ(c->Pixels(5, 0), clWhite) << "the end point is not drawn";
    EXPECT_EQ(c->PenPos(), TPoint(5, 0));
    c->Brush()->SetColor(clNavy);
    // The frame takes its colour from the brush, not from the pen, which is still blue.
    c->FrameRect(TRect(0, 2, 6, 8));
    EXPECT_EQ(c->Pixels(0, 2), clNavy);
    EXPECT_EQ(c->Pixels(3, 5), clWhite) << "a frame is not filled";
    c->SetPixels(15, 15, clFuchsia);
    EXPECT_EQ(c->Pixels(15, 15), clFuchsia);
    c->DrawFocusRect(TRect(8, 8, 12, 12));
    EXPECT_NE(c->Pixels(8, 8), clWhite) << "a focus rectangle inverts";
    c->DrawFocusRect(TRect(8, 8, 12, 12));
    EXPECT_EQ(c->Pixels(8, 8), clWhite) << "and a second one takes it away";

    // CopyRect uses the copy mode; StretchDraw scales a graphic into the rectangle.
    TBitmap source;
    source.SetPixelFormat(pf24bit);
    source.SetSize(2, 2);
    source.Canvas()->Brush()->SetColor(clRed);
    source.Canvas()->FillRect(TRect(0, 0, 2, 2));
    c->CopyRect(TRect(0, 10, 2, 12), source.Canvas(), TRect(0, 0, 2, 2));
    EXPECT_EQ(c->Pixels(1, 11), clRed);
    // The inverted copy turns red, 0x0000FF, into 0xFFFF00.
    c->SetCopyMode(cmNotSrcCopy);
    c->CopyRect(TRect(2, 10, 4, 12), source.Canvas(), TRect(0, 0, 2, 2));
    EXPECT_EQ(c->Pixels(3, 11), clAqua) << "the inverse of red";
    c->SetCopyMode(cmSrcCopy);
    // The 2 x 2 source fills x from 10 to 15 and y from 0 to 5, so 15, 5 is its last pixel and 15,
    // 6 lies just below it.
    c->StretchDraw(TRect(10, 0, 16, 6), &source);
    EXPECT_EQ(c->Pixels(15, 5), clRed);
    EXPECT_EQ(c->Pixels(15, 6), clWhite);

    // The handle can be pointed at another device context, and a locked canvas says so.
    TBitmap other;
    other.SetPixelFormat(pf24bit);
    other.SetSize(4, 4);
    HDC otherDC = other.Canvas()->Handle();
    TCanvas plain;
    plain.SetHandle(otherDC);
    plain.Brush()->SetColor(clYellow);
    plain.FillRect(TRect(0, 0, 4, 4));
    // Takes the borrowed device context away again. The drawing stays in the other bitmap, and the
    // next call on this canvas has nothing to draw on.
    plain.SetHandle(nullptr);
    EXPECT_EQ(other.Canvas()->Pixels(1, 1), clYellow);
    EXPECT_THROW(plain.Pixels(0, 0), EInvalidOperation) << "a plain canvas without a handle cannot draw";
    // Locks nest and are counted, so two calls need two Unlock calls before the canvas is free
    // again.
    plain.Lock();
    plain.Lock();
    EXPECT_EQ(plain.LockCount(), 2);
    plain.Unlock();
    plain.Unlock();
    EXPECT_TRUE(plain.TryLock());
    plain.Unlock();
}

TEST_F(Graphics, BitmapPixelFormatsConvertTheirPixels) {
    struct Case {
        TPixelFormat format;
        int bits;
        bool exact;
    };
    // The sample's colours all have an entry in the standard 16-colour palette, so even 4 bits
    // reproduce them. 16 bits keep five or six bits per channel, so a grey of 128 may come back
    // slightly off.
    const Case cases[] = {{pf32bit, 32, true}, {pf24bit, 24, true},  {pf8bit, 8, true},
                          {pf4bit, 4, true},   {pf16bit, 16, false}, {pfDevice, 32, true}};
    const TColor expected[2][4] = {{clRed, clLime, clBlue, clWhite}, {clBlack, clYellow, clFuchsia, clGray}};
    for (const auto& c : cases) {
        auto b = Sample(c.format);
        EXPECT_EQ(b->PixelFormat(), c.format);
        EXPECT_EQ(b->HandleType(), c.format == pfDevice ? bmDDB : bmDIB);
        // Asks the system for the depth of the real bitmap instead of relying on the property that
        // was just set.
        BITMAP bm{};
        GetObjectA(b->Handle(), sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, c.bits) << c.format;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                TColor got = b->Canvas()->Pixels(x, y);
                if (c.exact)
                    EXPECT_EQ(got, expected[y][x]) << "format " << c.format << " at " << x << "," << y;
                else
                    EXPECT_TRUE(Near(got, expected[y][x], 8))
                        << "format " << c.format << " at " << x << "," << y;
            }
    }
    // Two colours: everything becomes black or white by nearness.
    auto mono = Sample(pf1bit);
    EXPECT_TRUE(mono->Monochrome());
    EXPECT_EQ(mono->Canvas()->Pixels(3, 0), clWhite);
    EXPECT_EQ(mono->Canvas()->Pixels(0, 1), clBlack);
    EXPECT_EQ(mono->Canvas()->Pixels(1, 1), clWhite) << "yellow is nearer to white";
    // pfCustom names no definite layout to convert to, so it is refused.
    EXPECT_THROW(mono->SetPixelFormat(pfCustom), EInvalidGraphic);
}

TEST_F(Graphics, ThirtyTwoBitPixelsCarryAlphaThroughScanLines) {
    auto b = Sample(pf24bit);
    b->SetPixelFormat(pf32bit);
    auto* top = static_cast<uint8_t*>(b->ScanLine(0));
    auto* second = static_cast<uint8_t*>(b->ScanLine(1));
    // Row 1 lies before row 0 in memory. Four pixels of four bytes make a stride of 16, so the
    // difference is -16 and code that walks down the image has to subtract.
    EXPECT_EQ(second - top, -ptrdiff_t(b->RowStride())) << "rows run bottom-up in memory";
    EXPECT_EQ(b->RowStride(), 16);
    // Red at (0, 0): bytes B, G, R, A with the alpha a 24-bit source lacks left at 0.
    EXPECT_EQ((std::vector<uint8_t>{top[0], top[1], top[2], top[3]}), (std::vector<uint8_t>{0, 0, 255, 0}));
    // Byte 4 * 3 + 3 = 15 is the alpha of the last pixel in the bottom row. Canvas colours do not
    // show it, so it is checked through the scan line.
    second[4 * 3 + 3] = 0x80;
    TBitmap copy;
    copy.Assign(b.get());
    auto* copied = static_cast<uint8_t*>(copy.ScanLine(1));
    EXPECT_EQ(copied[4 * 3 + 3], 0x80) << "a copy keeps all four bytes";
    copied[0] = 1;
    EXPECT_NE(second[0], 1) << "and is a copy, not a share";
    // The valid rows are 0 and 1. Both neighbours of that range must raise instead of giving a
    // pointer outside the pixels.
    EXPECT_THROW(b->ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(b->ScanLine(-1), EInvalidGraphicOperation);
}

TEST_F(Graphics, ScanLineOfADeviceBitmapMakesItASection) {
    auto b = Sample(pfDevice);
    ASSERT_EQ(b->HandleType(), bmDDB);
    // A device bitmap has no pixel memory to point into, so asking for a row turns it into a
    // 32-bit section first. The sample's red is still there in byte 2.
    auto* row = static_cast<uint8_t*>(b->ScanLine(0));
    EXPECT_EQ(b->PixelFormat(), pf32bit);
    EXPECT_EQ(row[2], 255);
    row[0] = 255; // red becomes fuchsia, and the canvas sees it
    EXPECT_EQ(b->Canvas()->Pixels(0, 0), clFuchsia);
}

TEST_F(Graphics, ResizingKeepsWhatFitsAndFillsNewAreaWithWhite) {
    auto b = Sample(pf24bit);
    int changes = 0;
    b->OnChange = [&](TObject*) { ++changes; };
    // Growing from 4 x 2 keeps blue at 2, 0 where it was, while column 5 and row 2 are new.
    b->SetSize(6, 3);
    EXPECT_EQ(b->Canvas()->Pixels(2, 0), clBlue);
    EXPECT_EQ(b->Canvas()->Pixels(5, 2), clWhite);
    b->SetWidth(1);
    EXPECT_EQ(b->Width(), 1);
    EXPECT_EQ(b->Canvas()->Pixels(0, 1), clBlack);
    b->Canvas()->SetPixels(0, 0, clNavy);
    // Two size changes and one drawn pixel make at least three. The exact number is left open.
    EXPECT_GE(changes, 3) << "size changes and canvas drawing tell OnChange";
    b->SetHeight(0);
    EXPECT_TRUE(b->Empty());
    // The width of 1 survived the height of 0, so one height is enough to have a bitmap again.
    b->SetHeight(2);
    EXPECT_FALSE(b->Empty());
}

TEST_F(Graphics, BmpFilesRoundTripInEveryFormat) {
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
        auto b = Sample(format);
        TMemoryStream s;
        b->SaveToStream(s);
        s.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(s);
        EXPECT_EQ(back.Width(), 4);
        EXPECT_EQ(back.Height(), 2);
        // The file has no notion of a device bitmap, so that one is read back as 32 bits.
        EXPECT_EQ(back.PixelFormat(), format == pfDevice ? pf32bit : format);
        // Compared with the converted bitmap, not with the original colours, so losses from the
        // conversion to 1 or 16 bits do not count as errors of the file code.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(back.Canvas()->Pixels(x, y), b->Canvas()->Pixels(x, y))
                    << format << " " << x << "," << y;
    }
}

TEST_F(Graphics, BmpReaderTakesTheOtherLayoutsOfTheFormat) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        TColor topLeft, bottomRight;
        TPixelFormat format;
    };
    std::vector<Case> cases;
    {
        // 24 bits, top-down (negative height): the first row in the file is the top.
        auto h = InfoHeader(1, -2, 24, BI_RGB, 0);
        // A row of one pixel has three bytes and one of padding: red first, then blue. Read
        // bottom-up, the two expected corners would be swapped.
        std::vector<uint8_t> px = {0, 0, 255, 0, 255, 0, 0, 0};
        h.insert(h.end(), px.begin(), px.end());
        cases.push_back({"top-down", BmpFile(h), clRed, clBlue, pf24bit});
    }
    {
        // 8 bits run-length encoded: a run of 3 of colour 1, end of line, 1 absolute pixel, end.
        auto h = InfoHeader(3, 2, 8, BI_RLE8, 2);
        // The table holds red and blue. The pair 3, 1 makes the bottom row blue, and 0, 0 ends it.
        // Then 0, 3 opens three literal indexes, 0, 1, 1, with a padding byte to keep the count
        // even, so the top row starts red. 0, 1 ends the image.
        std::vector<uint8_t> rest = {0, 0, 255, 0, 255, 0, 0, 0, 3, 1, 0, 0, 0, 3, 0, 1, 1, 0, 0, 1};
        h.insert(h.end(), rest.begin(), rest.end());
        cases.push_back({"rle8", BmpFile(h), clRed, clBlue, pf8bit});
    }
    {
        // 4 bits run-length encoded: bottom row red then green pixels, top row all green.
        auto h = InfoHeader(2, 2, 4, BI_RLE4, 2);
        // A run alternates between the two halves of its byte: 2, 0x01 gives index 0 then 1, so
        // red then green, and 2, 0x11 gives green twice.
        std::vector<uint8_t> rest = {0, 0, 255, 0, 0, 255, 0, 0, 2, 0x01, 0, 0, 2, 0x11, 0, 1};
        h.insert(h.end(), rest.begin(), rest.end());
        cases.push_back({"rle4", BmpFile(h), clLime, clLime, pf4bit});
    }
    {
        // 16 bits 5-6-5 bit fields: white top-left, red bottom-right.
        auto h = InfoHeader(1, 2, 16, BI_BITFIELDS, 0);
        // The three masks follow the header in the order red, green, blue.
        for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu})
            Put32(h, m);
        // The bottom row comes first: 0xF800 has just the red bits set and 0xFFFF all of them. Two
        // bytes of padding fill each row. The reader widens these pixels to 24 bits.
        std::vector<uint8_t> px = {0x00, 0xF8, 0, 0, 0xFF, 0xFF, 0, 0};
        h.insert(h.end(), px.begin(), px.end());
        cases.push_back({"bitfields 565", BmpFile(h), clWhite, clRed, pf24bit});
    }
    {
        // An OS/2 header with a three-byte colour table.
        std::vector<uint8_t> h;
        // This header is 12 bytes long and has 16-bit fields for width, height, planes and bits.
        Put32(h, 12);
        Put16(h, 2);
        Put16(h, 1);
        Put16(h, 1);
        Put16(h, 1);
        // The table is black, then yellow as 0, 255, 255. In 0x40 the first bit is 0 and the
        // second is 1, so the pixels are black and yellow.
        std::vector<uint8_t> rest = {0, 0, 0, 0, 255, 255, 0x40, 0, 0, 0};
        h.insert(h.end(), rest.begin(), rest.end());
        cases.push_back({"os2", BmpFile(h), clBlack, clYellow, pf1bit});
    }
    for (auto& c : cases) {
        TBitmap b;
        TMemoryStream s = StreamOf(c.file);
        b.LoadFromStream(s);
        EXPECT_EQ(b.PixelFormat(), c.format) << c.what;
        EXPECT_EQ(b.Canvas()->Pixels(0, 0), c.topLeft) << c.what;
        // Also checks the size, since a wrong width or height would look at another pixel.
        EXPECT_EQ(b.Canvas()->Pixels(b.Width() - 1, b.Height() - 1), c.bottomRight) << c.what;
    }
}

TEST_F(Graphics, BadBmpDataIsRefusedWithOneMessage) {
    auto good = [] {
        auto h = InfoHeader(2, 2, 24, BI_RGB, 0);
        // A row of two pixels has 6 bytes, padded to 8, so two rows need exactly 16 and losing a
        // single byte already makes the file too short.
        h.resize(h.size() + 16, 0x7F);
        return BmpFile(h);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Offsets count from the start of the file, where the info header begins at 14: width at 18,
    // height at 22, planes at 26, bits at 28, compression at 30. Bytes 21 and 25 are the top bytes
    // of width and height, so 0x7F there makes both about two thousand million.
    const Case cases[] = {
        {"not BM", [](auto& f) { f[0] = 'X'; }},
        {"cut in the header", [](auto& f) { f.resize(30); }},
        {"cut in the pixels", [](auto& f) { f.pop_back(); }},
        {"zero width", [](auto& f) { f[18] = 0; }},
        {"huge",
         [](auto& f) {
             f[21] = 0x7F;
             f[25] = 0x7F;
         }},
        {"bits per pixel 7", [](auto& f) { f[28] = 7; }},
        {"two planes", [](auto& f) { f[26] = 2; }},
        {"compression 9", [](auto& f) { f[30] = 9; }},
        {"header size 20", [](auto& f) { f[14] = 20; }},
        {"empty", [](auto& f) { f.clear(); }},
    };
    for (const auto& c : cases) {
        // A fresh file for each case, so that just one thing is wrong with it.
        auto file = good();
        c.spoil(file);
        TBitmap b;
        TMemoryStream s = StreamOf(file);
        try {
            b.LoadFromStream(s);
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << c.what;
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Bitmap image is not valid") << c.what;
        }
        // A refused file must not leave half an image behind.
        EXPECT_TRUE(b.Empty()) << c.what;
    }
}

TEST_F(Graphics, JpegImagesDecodeAtFullAndReducedScale) {
    // Left half red, right half blue. The points checked lie well away from the seam, and the
    // tolerance of 12 allows for what the lossy compression changes.
    auto data = MakeJpeg(32, 16, [](int x, int) { return x < 16 ? 0x0000FF : 0xFF0000; });
    TJPEGImage jpeg;
    TMemoryStream s = StreamOf(data);
    jpeg.LoadFromStream(s);
    EXPECT_EQ(jpeg.Width(), 32);
    EXPECT_EQ(jpeg.Height(), 16);
    TBitmap b;
    b.Assign(&jpeg);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_TRUE(Near(b.Canvas()->Pixels(4, 8), clRed, 12));
    EXPECT_TRUE(Near(b.Canvas()->Pixels(28, 8), clBlue, 12));

    // A quarter of 32 x 16 is 8 x 4, reported without loading again.
    jpeg.SetScale(jsQuarter);
    EXPECT_EQ(jpeg.Width(), 8);
    EXPECT_EQ(jpeg.Height(), 4);
    jpeg.SetGrayscale(true);
    b.Assign(&jpeg);
    EXPECT_EQ(b.Width(), 8);
    TColor grey = b.Canvas()->Pixels(1, 1);
    // Grey means that red, green and blue are equal, whatever the brightness.
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);

    // Drawn on a canvas through the generic path.
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(32, 16);
    // Undoes the scale and the grey, so the same image object can still give its full size and its
    // colours.
    jpeg.SetScale(jsFullSize);
    jpeg.SetGrayscale(false);
    target.Canvas()->Draw(0, 0, &jpeg);
    EXPECT_TRUE(Near(target.Canvas()->Pixels(30, 2), clBlue, 12));
}

TEST_F(Graphics, CorruptJpegDataRaisesTheLibrarysMessageNumber) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int code;
    };
    // The expected numbers come from the library's own header, so they match the build in use. FF
    // D8 is the start marker: the first case lacks it, the second has it and then no image.
    const Case cases[] = {
        {"no start marker", {0x00, 0x01, 0x02, 0x03}, JERR_NO_SOI},
        {"no image after the start", {0xFF, 0xD8, 0x12, 0x34, 0x56}, JERR_NO_IMAGE},
        {"empty", {}, JERR_INPUT_EMPTY},
    };
    for (const auto& c : cases) {
        TJPEGImage jpeg;
        TMemoryStream s = StreamOf(c.data);
        try {
            jpeg.LoadFromStream(s);
            ADD_FAILURE() << c.what;
        } catch (const EJPEG& e) {
            EXPECT_EQ(e.Message(), "JPEG error #" + std::to_string(c.code)) << c.what;
        }
    }
    // A file cut short decodes what it has; the library's warning is not an error.
    auto data = MakeJpeg(64, 64, [](int x, int y) { return uint32_t((x * 37) ^ (y * 91)) * 0x010203u; });
    // Cuts off the last fifth, and the end marker with it.
    data.resize(data.size() * 4 / 5);
    TJPEGImage cut;
    TMemoryStream s = StreamOf(data);
    cut.LoadFromStream(s);
    TBitmap b;
    // The assignment needs the pixels, so the missing part has to be got over here. The bitmap
    // still has the full width.
    EXPECT_NO_THROW(b.Assign(&cut));
    EXPECT_EQ(b.Width(), 64);
}

TEST_F(Graphics, JpegImagesSaveWhatTheyReadAndCompressAssignedBitmaps) {
    auto data = MakeJpeg(8, 8, [](int, int) { return 0x808080; });
    TJPEGImage jpeg;
    TMemoryStream in = StreamOf(data);
    jpeg.LoadFromStream(in);
    TMemoryStream out;
    jpeg.SaveToStream(out);
    EXPECT_EQ(Bytes(out), data) << "the bytes read are kept as they were";

    auto b = Sample(pf24bit);
    TJPEGImage fromBitmap;
    fromBitmap.Assign(b.get());
    // Set after the assignment and before the save, which is where the bitmap's pixels become JPEG
    // data.
    fromBitmap.SetCompressionQuality(100);
    TMemoryStream saved;
    fromBitmap.SaveToStream(saved);
    auto bytes = Bytes(saved);
    // Stops the test here if there are fewer than two bytes, as the next lines index them. They
    // are the JPEG start marker.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    TJPEGImage again;
    TMemoryStream s = StreamOf(bytes);
    again.LoadFromStream(s);
    EXPECT_EQ(again.Width(), 4);
    EXPECT_EQ(again.Height(), 2);
}

TEST_F(Graphics, PicturesLoadFilesByTheirExtension) {
    // The upper-case extension checks that letter case does not matter in the lookup.
    std::string jpegPath = Write("Photo.JPG", MakeJpeg(10, 6, [](int, int) { return 0xFF; }));
    TMemoryStream bmpStream;
    Sample(pf24bit)->SaveToStream(bmpStream);
    std::string bmpPath = Write("sample.bmp", Bytes(bmpStream));
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromFile(jpegPath);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 10);
    picture.LoadFromFile(bmpPath);
    EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Height(), 2);
    // One notification for each successful load.
    EXPECT_EQ(changes, 2);
    try {
        // This file does not exist either, yet the error is about the extension: the class is
        // looked up before the file is opened. The missing .bmp file below passes that lookup and
        // fails on opening.
        picture.LoadFromFile((dir / "notes.xyz").string());
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
    }
    EXPECT_THROW(picture.LoadFromFile((dir / "missing.bmp").string()), EFOpenError);
    EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr) << "a failed load keeps the picture";
}

TEST_F(Graphics, PictureClassesAreRegisteredAndUnregisteredByExtension) {
    TPicture::RegisterFileFormat("raw", "Raw pictures", TBitmap::StaticClass());
    // Found although the letter case differs and a dot comes first.
    EXPECT_EQ(TPicture::FileFormatClass(".RAW"), TBitmap::StaticClass());
    TPicture::RegisterFileFormat("jpg", "Pictures read as bitmaps", TBitmap::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), TBitmap::StaticClass()) << "the last registration wins";
    // Removes the registrations of the class under each of its extensions. That takes away raw,
    // bmp and the newer jpg entry, and the JPEG class registered earlier for jpg comes to light
    // again.
    TPicture::UnregisterGraphicClass(TBitmap::StaticClass());
    EXPECT_EQ(TPicture::FileFormatClass("raw"), nullptr);
    EXPECT_EQ(TPicture::FileFormatClass("bmp"), nullptr);
    EXPECT_EQ(TPicture::FileFormatClass("jpg"), TJPEGImage::StaticClass());
    // The registrations are shared by the whole process, so bmp is put back for the tests that run
    // later.
    TPicture::RegisterFileFormat("bmp", "Bitmaps", TBitmap::StaticClass());
    EXPECT_THROW(TPicture::RegisterFileFormat("x", "Not a graphic", TPicture::StaticClass()),
                 EInvalidGraphic);
}

TEST_F(Graphics, PictureBitmapReplacesAnotherKindOfGraphic) {
    TPicture picture;
    TJPEGImage jpeg;
    auto data = MakeJpeg(4, 4, [](int, int) { return 0; });
    TMemoryStream s = StreamOf(data);
    jpeg.LoadFromStream(s);
    picture.SetGraphic(&jpeg);
    ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_NE(picture.Graphic(), &jpeg) << "the picture keeps a copy";
    // Asking for the bitmap while the picture holds a JPEG drops that image and puts an empty
    // bitmap in its place. It does not convert, so code that wants the old image must copy it
    // first.
    TBitmap* b = picture.Bitmap();
    EXPECT_TRUE(b->Empty());
    EXPECT_EQ(picture.Graphic(), b);
}

TEST_F(Graphics, IconsReadTheirFileDrawThroughTheirMaskAndWriteTheFileBack) {
    // One 2x2 image of 8 bits: red over blue and blue; the top-right pixel masked out (black in the colour
    // image, so that it leaves what lies below unchanged).
    std::vector<uint8_t> image = InfoHeader(2, 4, 8, BI_RGB, 3);
    // Three table entries: red, blue and black.
    for (uint8_t b : {0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0})
        image.push_back(b);
    // The bottom row is blue twice and the top row red then black, each padded to four bytes.
    for (uint8_t b : {1, 1, 0, 0, 0, 2, 0, 0})
        image.push_back(b); // colour rows, bottom first
    // A set mask bit leaves the pixel out. 0x40 is the second pixel of the top row, and the bottom
    // row has none.
    for (uint8_t b : {0x00, 0, 0, 0, 0x40, 0, 0, 0})
        image.push_back(b); // mask rows, bottom first
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, 1);
    for (uint8_t b : {2, 2, 2, 0})
        file.push_back(b);
    Put16(file, 1);
    Put16(file, 8);
    // 40 + 12 + 8 + 8 = 68 bytes, starting at 22, behind the 6-byte directory and its one entry of
    // 16 bytes.
    Put32(file, uint32_t(image.size()));
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());

    TIcon icon;
    TMemoryStream s = StreamOf(file);
    icon.LoadFromStream(s);
    EXPECT_EQ(icon.Width(), 2);
    EXPECT_EQ(icon.Height(), 2);
    EXPECT_NE(icon.Handle(), nullptr);
    // An icon's size is fixed by its image, so setting it is refused.
    EXPECT_THROW(icon.SetWidth(4), EInvalidGraphicOperation);

    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(4, 4);
    // Drawn with an offset of 1, so image pixel 1, 0, the masked one, lands on 2, 1 and must leave
    // the new bitmap's white there.
    target.Canvas()->Draw(1, 1, &icon);
    EXPECT_EQ(target.Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(target.Canvas()->Pixels(2, 1), clWhite) << "masked out";
    EXPECT_EQ(target.Canvas()->Pixels(2, 2), clBlue);

    TMemoryStream out;
    icon.SaveToStream(out);
    EXPECT_EQ(Bytes(out), file);
    TIcon copy;
    copy.Assign(&icon);
    EXPECT_EQ(copy.Width(), 2);
    // The copy has a handle of its own, so freeing one icon does not take it from the other.
    EXPECT_NE(copy.Handle(), icon.Handle());

    // Byte 2 is the low byte of the type field, which was 1 for an icon.
    file[2] = 7; // neither an icon nor a cursor file
    TMemoryStream bad = StreamOf(file);
    try {
        TIcon broken;
        broken.LoadFromStream(bad);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Icon image is not valid");
    }
}

TEST_F(Graphics, IconsTakeTheImageNearestTheSystemSizeAtItsOwnSize) {
    // Three one-colour 32-bit images in one file; the system icon is 32 pixels.
    struct Image {
        int size;
        TColor colour;
    };
    auto fileOf = [](const std::vector<Image>& images) {
        std::vector<std::vector<uint8_t>> bodies;
        for (const Image& im : images) {
            // The header counts colour and mask rows together, hence twice the size.
            std::vector<uint8_t> body = InfoHeader(im.size, im.size * 2, 32, BI_RGB, 0);
            for (int i = 0; i < im.size * im.size; ++i)
                for (uint8_t b :
                     {uint8_t(im.colour >> 16), uint8_t(im.colour >> 8), uint8_t(im.colour), uint8_t(255)})
                    body.push_back(b);
            // Appends a mask of zeros, so no pixel is left out. Mask rows are padded to 32 bits:
            // sizes 16 and 32 take 4 bytes per row, and 48 takes ((48 + 31) / 32) * 4 = 8.
            body.resize(body.size() + size_t(((im.size + 31) / 32) * 4 * im.size), 0);
            bodies.push_back(body);
        }
        std::vector<uint8_t> file;
        Put16(file, 0);
        Put16(file, 1);
        Put16(file, unsigned(images.size()));
        // The first image follows the directory and all its entries: with three images that is 6 +
        // 48 = 54. The loop then moves the offset on by the size of each body.
        uint32_t offset = uint32_t(6 + 16 * images.size());
        for (size_t i = 0; i < images.size(); ++i) {
            for (uint8_t b : {uint8_t(images[i].size), uint8_t(images[i].size), uint8_t(0), uint8_t(0)})
                file.push_back(b);
            Put16(file, 1);
            Put16(file, 32);
            Put32(file, uint32_t(bodies[i].size()));
            Put32(file, offset);
            offset += uint32_t(bodies[i].size());
        }
        for (const auto& body : bodies)
            file.insert(file.end(), body.begin(), body.end());
        return file;
    };
    struct Case {
        std::vector<Image> images;
        int size;
        TColor colour;
    };
    // An exact match wins wherever it stands in the file. In the second case 48 and 16 are both 16
    // away from 32, and 48 is taken. A lone small image is used as it is, not scaled up.
    const Case cases[] = {
        {{{16, clRed}, {32, clBlue}, {48, clLime}}, 32, clBlue},
        {{{48, clLime}, {16, clRed}}, 48, clLime},
        {{{16, clRed}}, 16, clRed},
    };
    for (const auto& c : cases) {
        TMemoryStream s = StreamOf(fileOf(c.images));
        TIcon icon;
        icon.LoadFromStream(s);
        EXPECT_EQ(icon.Width(), c.size);
        EXPECT_EQ(icon.Height(), c.size);
        TBitmap target;
        target.SetPixelFormat(pf24bit);
        target.SetSize(64, 64);
        target.Canvas()->Draw(0, 0, &icon);
        // The last pixel inside has the image's colour and the next one along the diagonal is
        // untouched, so the drawn size is exact.
        EXPECT_EQ(target.Canvas()->Pixels(c.size - 1, c.size - 1), c.colour) << c.size;
        EXPECT_EQ(target.Canvas()->Pixels(c.size, c.size), clWhite) << "drawn at its own size";
    }

    // A damaged image (its header says 0 bits per pixel) gives way to the next nearest one.
    std::vector<uint8_t> file = fileOf({{32, clBlue}, {16, clRed}});
    // With two entries the first body starts at 6 + 2 * 16 = 38, and its bit count is at 14 within
    // the header. The 32-pixel image would otherwise be the exact match.
    file[6 + 2 * 16 + 14] = 0;
    TMemoryStream s = StreamOf(file);
    TIcon icon;
    icon.LoadFromStream(s);
    EXPECT_EQ(icon.Width(), 16);
}

TEST_F(Graphics, TransparentBitmapsLeaveTheirKeyColourOut) {
    auto b = Sample(pf24bit); // bottom-left is black: the automatic key
    b->SetTransparent(true);
    EXPECT_EQ(b->TransparentMode(), tmAuto);
    // The top byte is masked off, so just the colour itself is compared.
    EXPECT_EQ(b->TransparentColor() & 0xFFFFFF, clBlack);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(4, 2);
    target.Canvas()->Brush()->SetColor(clAqua);
    target.Canvas()->FillRect(TRect(0, 0, 4, 2));
    target.Canvas()->Draw(0, 0, b.get());
    EXPECT_EQ(target.Canvas()->Pixels(0, 1), clAqua) << "the key colour shows what lies below";
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clRed);

    // Naming a colour also switches from the automatic key to a fixed one.
    b->SetTransparentColor(clRed);
    EXPECT_EQ(b->TransparentMode(), tmFixed);
    // Paints over the first drawing. Otherwise its red at 0, 0 would remain where the new key
    // leaves the pixel out.
    target.Canvas()->FillRect(TRect(0, 0, 4, 2));
    target.Canvas()->Draw(0, 0, b.get());
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clAqua);
    EXPECT_EQ(target.Canvas()->Pixels(0, 1), clBlack);
}

TEST_F(Graphics, BitmapsLoadFromTheResourcesWithOrWithoutAFileHeader) {
    TMemoryStream s;
    Sample(pf8bit)->SaveToStream(s);
    auto file = Bytes(s);
    platform::res::Add("BITMAP", "WITHHEADER", std::vector<unsigned char>(file.begin(), file.end()));
    // Skips the 14-byte file header, so the data starts with the info header. A name of # and a
    // number is how a resource with a numeric identifier is looked up.
    platform::res::Add("BITMAP", "#101", std::vector<unsigned char>(file.begin() + 14, file.end()));
    TBitmap a, b;
    // Found although the letter case differs from the name it was added under.
    a.LoadFromResourceName(nullptr, "WithHeader");
    b.LoadFromResourceID(nullptr, 101);
    for (TBitmap* bmp : {&a, &b}) {
        EXPECT_EQ(bmp->Width(), 4);
        EXPECT_EQ(bmp->PixelFormat(), pf8bit);
        EXPECT_EQ(bmp->Canvas()->Pixels(2, 1), clFuchsia);
    }
    EXPECT_THROW(a.LoadFromResourceName(nullptr, "Missing"), EResNotFound);
}
