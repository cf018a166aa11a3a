// The alpha image list: items streamed as "ImgData", the platform list built from PNG and ICO items,
// 32-bit images (same size, resampled, alpha repaired), drawing, the change notification (no image
// lost), assignment, and the frame glyph routines. Pixels are written as 0xAARRGGBB.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AlphaImageListKit.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/FormStream.h"
#include "platform/win32/win32.h"
#include "skin/render/acAlphaImageList.h"

using namespace alphakit;
using skin::ifICO;
using skin::ifPNG;
using skin::TsAlphaImageList;

namespace {

constexpr uint32_t Red = 0xFFE01020;
constexpr uint32_t Blue = 0xFF2030D0;
constexpr uint32_t Green = 0xFF10C040;
constexpr uint32_t Clear = 0x00000000;

// The loop variable is unsigned for bytes from 0x80 up: a signed 0x89 would print as FFFFFF89, and
// the three-byte buffer would keep only FF.
std::string Hex(const std::string& bytes) {
    std::string s;
    char b[3];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X", c);
        s += b;
    }
    return s;
}

// Keeps what an object gives a filer to write its "ImgData" with.
class WritingFiler : public vcl::TFiler {
public:
    void DefineProperty(const vcl::AnsiString&, TReaderProc, TWriterProc, bool) override {}
    // Stores the callback instead of calling it, so a test can run it later on a stream of its own
    // and compare what was written.
    void DefineBinaryProperty(const vcl::AnsiString& Name, TStreamProc, TStreamProc WriteData,
                              bool HasData) override {
        if (Name == "ImgData") {
            write = WriteData;
            hasData = HasData;
        }
    }
    vcl::TComponent* Root() const override { return nullptr; }
    TStreamProc write;
    bool hasData = false;
};

// A 4 x 4 image: Colour everywhere but a see-through bottom-left pixel.
std::vector<uint32_t> WithClearCorner(uint32_t colour, int size = 4) {
    std::vector<uint32_t> p(size_t(size * size), colour);
    // First pixel of the last row; for size 4 that is index 12, x 0 and y 3.
    p[size_t((size - 1) * size)] = Clear;
    return p;
}

class AlphaImageList : public platform::testing::PlatformTest {
protected:
    // A list made in code (built in AfterConstruction), 4 x 4.
    TsAlphaImageList* NewList(int width = 4, int height = 4) {
        // vcl::New also runs AfterConstruction, which a plain constructor call leaves out. owned_
        // frees the lists with the fixture, so the tests can work with bare pointers.
        auto* list = vcl::New<TsAlphaImageList>(nullptr);
        owned_.emplace_back(list);
        list->SetWidth(width);
        list->SetHeight(height);
        return list;
    }
    std::vector<std::unique_ptr<TsAlphaImageList>> owned_;
};

} // namespace

TEST_F(AlphaImageList, ItemsRoundTripThroughImgDataInAFormStream) {
    const std::string png = Png(4, 4, WithClearCorner(Red));
    const std::string ico = Ico(4, 4, std::vector<uint32_t>(16, Blue));
    auto* list = NewList();
    vcl::ReadComponentFromText("object Glyphs: TsAlphaImageList\n"
                               "  Height = 4\n"
                               "  Width = 4\n"
                               "  Items = <\n"
                               "    item\n"
                               "      ImgData = {" +
                                   Hex(png) +
                                   "}\n"
                                   "    end\n"
                                   "    item\n"
                                   "      ImageFormat = ifICO\n"
                                   "      PixelFormat = pf24bit\n"
                                   "      ImgData = {" +
                                   Hex(ico) +
                                   "}\n"
                                   "    end>\n"
                                   "end\n",
                               list);
    ASSERT_EQ(list->Items()->Count(), 2);
    // The first item names neither format in the text, so these two are the defaults; the second
    // item sets both and shows that they are read.
    EXPECT_EQ(list->Items()->Items(0)->ImageFormat, ifPNG);
    EXPECT_EQ(list->Items()->Items(0)->PixelFormat, vcl::pf32bit);
    EXPECT_EQ(list->Items()->Items(1)->ImageFormat, ifICO);
    EXPECT_EQ(list->Items()->Items(1)->PixelFormat, vcl::pf24bit);
    EXPECT_EQ(Content(*list->Items()->Items(0)->ImgData()), png);
    EXPECT_EQ(Content(*list->Items()->Items(1)->ImgData()), ico);
    // Loaded built the platform list from them.
    EXPECT_TRUE(list->Generated());
    EXPECT_EQ(list->Count(), 2);

    // The way back: each item offers its data to a filer, and the callback must write the very
    // bytes that were read.
    for (int i = 0; i < 2; ++i) {
        WritingFiler filer;
        list->Items()->Items(i)->DefineProperties(&filer);
        ASSERT_TRUE(filer.write);
        EXPECT_TRUE(filer.hasData);
        vcl::TMemoryStream written;
        filer.write(written);
        EXPECT_EQ(Content(written), i == 0 ? png : ico);
    }
}

// The data is the eight bytes that open every file from Png(), plus one more, so nothing can be
// decoded from it. The error must reach whoever loads the form, while later drawing from the same
// list stays quiet and leaves the target as it was.
TEST_F(AlphaImageList, APngItemThatDoesNotDecodeFailsTheFormStreamOnly) {
    auto* list = NewList();
    EXPECT_THROW(vcl::ReadComponentFromText("object Glyphs: TsAlphaImageList\n"
                                            "  Items = <\n"
                                            "    item\n"
                                            "      ImgData = {89504E470D0A1A0A00}\n"
                                            "    end>\n"
                                            "end\n",
                                            list),
                 vcl::Exception);
    // Drawing what there is never raises.
    auto b = Bitmap32(4, 4, Green);
    EXPECT_FALSE(list->GetBitmap32(0, b.get()));
    vcl::TSize size;
    EXPECT_NO_THROW(skin::DrawImageListGlyph(list, b.get(), 0, 0, 0, 0, vcl::clNone, 0, 1, false, size));
    EXPECT_EQ(At(b.get(), 1, 1), Green);
}

TEST_F(AlphaImageList, BuildsFromPngAndIcoItemsAndAnIcoThatDoesNotDecodeKeepsItsPlace) {
    auto* list = NewList();
    AddItem(*list, ifPNG, Png(4, 4, WithClearCorner(Red)));
    // Placed in the middle on purpose: if the failed icon were skipped, the blue one would move
    // from index 2 to index 1.
    AddItem(*list, ifICO, "not an icon");
    AddItem(*list, ifICO, Ico(4, 4, WithClearCorner(Blue)));
    list->GenerateStdList();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_TRUE(list->Generated());

    auto b = Bitmap32(4, 4, 0);
    ASSERT_TRUE(list->GetBitmap32(0, b.get()));
    EXPECT_EQ(At(b.get(), 2, 1), Red);
    // Only the alpha of the see-through corner counts here; its colour channels are left open.
    EXPECT_EQ(At(b.get(), 0, 3) >> 24, 0u);
    ASSERT_TRUE(list->GetBitmap32(1, b.get()));
    EXPECT_EQ(At(b.get(), 2, 1) >> 24, 0u) << "the broken icon is an empty image";
    ASSERT_TRUE(list->GetBitmap32(2, b.get()));
    EXPECT_EQ(At(b.get(), 2, 1), Blue);
    EXPECT_EQ(At(b.get(), 0, 3) >> 24, 0u);
}

TEST_F(AlphaImageList, GetBitmap32AnswersFalseForWhatItCannotGive) {
    auto* list = NewList();
    AddItem(*list, ifPNG, Png(4, 4, WithClearCorner(Red)));
    AddItem(*list, ifPNG, FilledPng(1, 1, Red));
    list->GenerateStdList();
    auto b = Bitmap32(4, 4, 0);
    // One index below the range and one just past it, as the list has two items.
    EXPECT_FALSE(list->GetBitmap32(-1, b.get()));
    EXPECT_FALSE(list->GetBitmap32(2, b.get()));
    EXPECT_FALSE(list->GetBitmap32(0, nullptr));
    // A 1 x 1 item cannot be resampled to 4 x 4.
    EXPECT_FALSE(list->GetBitmap32(1, b.get()));
    // An item whose data no longer decodes.
    list->Items()->Items(0)->ImgData()->SetSize(20);
    EXPECT_FALSE(list->GetBitmap32(0, b.get()));

    TsAlphaImageList bare(nullptr); // never constructed to the end: no handle
    AddItem(bare, ifPNG, Png(4, 4, WithClearCorner(Red)));
    EXPECT_FALSE(bare.GetBitmap32(0, b.get()));
}

// Cropping to 4 x 4 would keep columns 0..3, which are all red. Blue at x 3 can only come from
// scaling the whole image down.
TEST_F(AlphaImageList, GetBitmap32ResamplesAnItemOfAnotherSizeInsteadOfCroppingIt) {
    auto* list = NewList();
    // 8 x 8: left half red, right half blue.
    std::vector<uint32_t> halves;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            halves.push_back(x < 4 ? Red : Blue);
    AddItem(*list, ifPNG, Png(8, 8, halves));
    list->GenerateStdList();
    auto b = Bitmap32(4, 4, 0);
    ASSERT_TRUE(list->GetBitmap32(0, b.get()));
    ASSERT_EQ(b->Width(), 4);
    ASSERT_EQ(b->Height(), 4);
    EXPECT_EQ(b->PixelFormat(), vcl::pf32bit);
    // The outer columns are probed, with some tolerance, because resampling may mix colours near
    // the edge between the halves.
    EXPECT_TRUE(Near(At(b.get(), 0, 2), Red, 8));
    EXPECT_TRUE(Near(At(b.get(), 3, 2), Blue, 8)) << std::hex << At(b.get(), 3, 2);
    EXPECT_GE(At(b.get(), 3, 2) >> 24, 250u);
}

TEST_F(AlphaImageList, AnItemWithoutAlphaIsRepairedOnItsBottomLeftColour) {
    auto* list = NewList();
    std::vector<uint32_t> p(16, Red);
    // Indexes 12 and 13 are x 0 and 1 of the bottom row, so a repair that cleared only the corner
    // pixel itself would fail.
    p[12] = p[13] = 0xFF00FF00; // the bottom-left colour: two pixels of it
    AddItem(*list, ifPNG, Png(4, 4, p, /*alpha=*/false));
    list->GenerateStdList();
    auto b = Bitmap32(4, 4, 0);
    ASSERT_TRUE(list->GetBitmap32(0, b.get()));
    EXPECT_EQ(b->PixelFormat(), vcl::pf32bit);
    // Pixels of the corner's colour keep it and get alpha 0; the others become opaque, as the two
    // checks on Red show.
    EXPECT_EQ(At(b.get(), 0, 3), 0x0000FF00u);
    EXPECT_EQ(At(b.get(), 1, 3), 0x0000FF00u);
    EXPECT_EQ(At(b.get(), 2, 3), Red);
    EXPECT_EQ(At(b.get(), 0, 0), Red);

    // A bitmap with any alpha is left as it is.
    auto soft = Bitmap32(2, 2, 0x00102030);
    // Alpha 1 in a single pixel is enough: the bitmap counts as having alpha, and the other pixels
    // keep their 0.
    SetAt(soft.get(), 1, 0, 0x01102030);
    EXPECT_FALSE(skin::RepairAlpha(soft.get()));
    EXPECT_EQ(At(soft.get(), 0, 0), 0x00102030u);
}

TEST_F(AlphaImageList, DrawBlendsPngItemsAndDrawsIcoItemsAsIcons) {
    auto* list = NewList();
    // Alpha 128 over Green gives about (255 + 16) / 2 = 135 for red, 192 / 2 = 96 for green and 64
    // / 2 = 32 for blue, the 0x876020 expected below.
    AddItem(*list, ifPNG, FilledPng(4, 4, 0x80FF0000)); // red at half alpha
    AddItem(*list, ifICO, Ico(4, 4, WithClearCorner(Blue)));
    AddItem(*list, ifPNG, Png(4, 4, WithClearCorner(Red)));
    list->GenerateStdList();
    auto canvas = Bitmap32(10, 6, Green);
    list->Draw(canvas->Canvas(), 1, 1, 0);
    // The icon covers x 5..8 and y 1..4, so its clear bottom-left pixel falls on (5, 4) of the
    // canvas.
    list->Draw(canvas->Canvas(), 5, 1, 1);
    // Half red over green.
    EXPECT_TRUE(Near(At(canvas.get(), 2, 2), 0x876020, 1)) << std::hex << At(canvas.get(), 2, 2);
    EXPECT_TRUE(Near(At(canvas.get(), 0, 0), Green, 0));
    EXPECT_TRUE(Near(At(canvas.get(), 6, 2), Blue, 0));
    EXPECT_TRUE(Near(At(canvas.get(), 5, 4), Green, 0)) << "the icon's clear corner";

    // A PNG item that stopped decoding draws nothing.
    list->Items()->Items(2)->ImgData()->SetSize(10);
    auto untouched = Bitmap32(6, 6, Green);
    EXPECT_NO_THROW(list->Draw(untouched->Canvas(), 1, 1, 2));
    EXPECT_EQ(At(untouched.get(), 2, 2), Green);
}

TEST_F(AlphaImageList, ImagesAddedThroughThePlainOperationsBecomeOpaqueIcoItemsThatSurviveARebuild) {
    auto* list = NewList();
    AddItem(*list, ifPNG, Png(4, 4, WithClearCorner(Red)));
    list->GenerateStdList();
    int changes = 0;
    // Set after the first build, so the count starts with the Add below.
    list->OnChange = [&](vcl::TObject*) { ++changes; };

    // No alpha at all, magenta in one pixel: opaque but for it.
    vcl::TBitmap plain;
    plain.SetPixelFormat(vcl::pf24bit);
    plain.SetSize(4, 4);
    plain.Canvas()->Brush()->SetColor(vcl::TColor(0x3070B0));
    plain.Canvas()->FillRect(vcl::TRect(0, 0, 4, 4));
    // The bitmap has no alpha of its own; this one pixel must come out see-through and the rest
    // opaque.
    plain.Canvas()->SetPixels(3, 0, vcl::clFuchsia);
    ASSERT_EQ(list->Add(&plain, nullptr), 1);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(list->Items()->Count(), 2) << "taken into the items";
    EXPECT_EQ(list->Items()->Items(1)->ImageFormat, ifICO);

    auto b = Bitmap32(4, 4, 0);
    ASSERT_TRUE(list->GetBitmap32(1, b.get()));
    // TColor holds blue in the high byte and red in the low one, so 0x3070B0 reads back as B0 70
    // 30 in a 0xAARRGGBB pixel.
    EXPECT_EQ(At(b.get(), 1, 1), 0xFFB07030u);
    EXPECT_EQ(At(b.get(), 3, 0) >> 24, 0u);

    // The rebuild works from the items, so the added image lasts only if Add stored it as an item
    // too.
    list->GenerateStdList();
    ASSERT_EQ(list->Count(), 2);
    ASSERT_TRUE(list->GetBitmap32(1, b.get()));
    EXPECT_EQ(At(b.get(), 1, 1), 0xFFB07030u);
}

// The list compares its number of images with its number of items on each change. The steps below
// go through equal counts, too few images, and a change while loading.
TEST_F(AlphaImageList, ChangeNotificationByCountOfItemsAndImages) {
    auto* list = NewList();
    AddItem(*list, ifPNG, Png(4, 4, WithClearCorner(Red)));
    AddItem(*list, ifPNG, Png(4, 4, WithClearCorner(Blue)));
    list->GenerateStdList();
    int changes = 0;
    list->OnChange = [&](vcl::TObject*) { ++changes; };
    auto b = Bitmap32(4, 4, 0);

    // Equal counts: nothing to do, nobody told.
    list->SetBkColor(vcl::clRed);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list->Count(), 2);

    // Fewer images than items: the deleted one comes back from the items.
    list->Delete(0);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(list->Count(), 2);
    ASSERT_TRUE(list->GetBitmap32(0, b.get()));
    EXPECT_EQ(At(b.get(), 1, 1), Red);
    // The same rule with no images left at all: both come back.
    list->Clear();
    EXPECT_EQ(list->Count(), 2);

    // While loading nothing is done.
    list->IncludeState(vcl::csLoading);
    list->Delete(1);
    EXPECT_EQ(list->Count(), 1);
    list->ExcludeState(vcl::csLoading);
}

TEST_F(AlphaImageList, AssignCopiesSizeColoursAndItemsFromAnotherAlphaList) {
    auto* source = NewList(6, 5);
    source->SetBkColor(vcl::TColor(0x123456));
    source->SetBlendColor(vcl::clBlue);
    AddItem(*source, ifPNG, FilledPng(6, 5, Red));
    AddItem(*source, ifICO, Ico(6, 5, std::vector<uint32_t>(30, Blue)));
    source->GenerateStdList();

    // The target starts with another size and an item of its own, so anything Assign failed to
    // replace would show up as a wrong size or a third item.
    auto* dest = NewList(16, 16);
    AddItem(*dest, ifPNG, FilledPng(16, 16, Green));
    dest->GenerateStdList();
    dest->Assign(source);
    EXPECT_EQ(dest->Width(), 6);
    EXPECT_EQ(dest->Height(), 5);
    EXPECT_EQ(dest->BkColor(), vcl::TColor(0x123456));
    EXPECT_EQ(dest->BlendColor(), vcl::clBlue);
    ASSERT_EQ(dest->Items()->Count(), 2);
    EXPECT_EQ(dest->Items()->Items(1)->ImageFormat, ifICO);
    // The items' data is copied byte for byte, not encoded again from the images.
    EXPECT_EQ(Content(*dest->Items()->Items(0)->ImgData()), Content(*source->Items()->Items(0)->ImgData()));
    ASSERT_EQ(dest->Count(), 2);
    auto b = Bitmap32(6, 5, 0);
    // The images are there without a call to GenerateStdList on the target; Assign is enough.
    ASSERT_TRUE(dest->GetBitmap32(1, b.get()));
    EXPECT_EQ(At(b.get(), 2, 2), Blue);

    // Assigning nothing is a valid call and releases the platform list.
    dest->Assign(nullptr);
    EXPECT_FALSE(dest->HandleAllocated());
}

TEST_F(AlphaImageList, GlyphFramesAreClampedAndAFrameCountBelowOneIsOne) {
    auto* list = NewList(12, 4);
    // Three frames of 4 x 4 side by side, each in one colour, so the first and last column painted
    // tell which part of the strip was used.
    std::vector<uint32_t> strip;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x)
            strip.push_back(x < 4 ? Red : x < 8 ? Green : Blue);
    AddItem(*list, ifPNG, Png(12, 4, strip));
    list->GenerateStdList();

    // Frame 5 of 3 is drawn as the last one and frame -2 as the first. With a count of 0 or -1 the
    // strip is a single frame, 12 wide from red to blue, whatever frame was asked for.
    struct Case {
        int frame, count;
        vcl::TSize size;
        uint32_t first, last;
    } cases[] = {
        {5, 3, {4, 4}, Blue, Blue}, {1, 3, {4, 4}, Green, Green}, {-2, 3, {4, 4}, Red, Red},
        {0, 0, {12, 4}, Red, Blue}, {3, -1, {12, 4}, Red, Blue},
    };
    for (const Case& c : cases) {
        auto dest = Bitmap32(14, 6, 0xFF000000);
        vcl::TSize size;
        skin::DrawImageListGlyph(list, dest.get(), 1, 1, 0, 0, vcl::clNone, c.frame, c.count, false, size);
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " of " << c.count);
        EXPECT_EQ(size, c.size);
        // Opaque pixels blend as (s x 255 + d x 1) / 256: within one step of the source.
        EXPECT_TRUE(Near(At(dest.get(), 1, 2), c.first, 1));
        // Drawing starts at x 1, so the last column painted is x = cx, and the one after it must
        // still be black. For the whole strip these are x 12 and x 13 of the 14.
        EXPECT_TRUE(Near(At(dest.get(), c.size.cx, 2), c.last, 1));
        EXPECT_EQ(At(dest.get(), c.size.cx + 1, 2), 0xFF000000u);
    }
}

// Uses the platform's own image list instead of the alpha list, with two frames in one 6 x 2
// image, so each frame is 6 / 2 = 3 wide.
TEST_F(AlphaImageList, PlainListsDrawTheirFrameThemselves) {
    vcl::TImageList plain(nullptr);
    plain.SetWidth(6);
    plain.SetHeight(2);
    vcl::TBitmap strip;
    strip.SetPixelFormat(vcl::pf24bit);
    strip.SetSize(6, 2);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 2; ++y)
            strip.Canvas()->SetPixels(x, y, x < 3 ? vcl::TColor(0x0000C0) : vcl::TColor(0xC00000));
    plain.Add(&strip, nullptr);
    auto dest = Bitmap32(8, 4, 0xFF000000);
    vcl::TSize size;
    skin::DrawImageListGlyph(&plain, dest.get(), 2, 1, 0, 0, vcl::clNone, 1, 2, false, size);
    EXPECT_EQ(size, vcl::TSize(3, 2));
    EXPECT_EQ(Rgb(At(dest.get(), 2, 1)), 0x0000C0u) << "frame 1 is the right half";
    EXPECT_EQ(Rgb(At(dest.get(), 4, 2)), 0x0000C0u);
    // The frame fills x 2..4, so columns 1 and 5 on either side must keep the black ground.
    EXPECT_EQ(Rgb(At(dest.get(), 5, 1)), 0u);
    EXPECT_EQ(Rgb(At(dest.get(), 1, 1)), 0u);
}

// The image fills y 1..4. Row 5 is the gap and must stay green in both cases, row 6 may change
// only with a reflection, and by row 8 the ground is back.
TEST_F(AlphaImageList, TheDcVariantLeavesRoomForTheReflection) {
    auto* list = NewList(4, 4);
    AddItem(*list, ifPNG, FilledPng(4, 4, Red));
    list->GenerateStdList();
    for (bool reflected : {false, true}) {
        auto dest = Bitmap32(8, 10, Green);
        // Takes a device context instead of a bitmap and hands back no size, so the result is
        // checked by pixels alone.
        skin::DrawImageListGlyphDC(list, dest->Canvas()->Handle(), 2, 1, 0, 0, vcl::clNone, 0, 1, reflected);
        SCOPED_TRACE(reflected ? "reflected" : "plain");
        EXPECT_TRUE(Near(At(dest.get(), 3, 2), Red, 1));
        // The reflection starts one row below the image, inside the taller copy.
        EXPECT_EQ(Rgb(At(dest.get(), 3, 5)), Rgb(Green));
        EXPECT_EQ(Rgb(At(dest.get(), 3, 6)) != Rgb(Green), reflected) << std::hex << At(dest.get(), 3, 6);
        EXPECT_EQ(Rgb(At(dest.get(), 3, 8)), Rgb(Green));
    }
}

// Holds on the platform that the test environment starts; the bitmaps probed in these tests are
// 32-bit as well.
TEST_F(AlphaImageList, ScreenDepthIs32Bits) {
    EXPECT_EQ(skin::GetBpp(), 32);
}
