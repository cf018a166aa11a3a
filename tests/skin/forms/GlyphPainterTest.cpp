// The shared glyph painter: one table of glyph kinds, states and options painted into a button's cached
// look or onto another canvas, probed at the glyph's middle, at its see-through corner and below it; the
// glyph positions of a standard button's adapter; the class skip list. Pixels are 0xAARRGGBB.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/IniFiles.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sGlyphPainter.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/render/AlphaImageListKit.h"

using namespace alphakit;
using skin::dgBlended;
using skin::dgGrayed;
using skin::TButtonGlyphContent;
using skin::TsDisabledGlyphKind;
using vcl::TRect;

namespace {

// A whole skin as text, parsed from memory in SetUp. The white COLOR of the button section
// matters: tinting a greyed glyph with white leaves it plain grey, so one expected value serves
// both ways of greying.
const char* const GlyphSkin = "[GLOBALINFO]\nVERSION=7.5\nCOLOR=0x4A2C1E\n"
                              "[BUTTON]\nSTATES=3\nCOLOR=0xFFFFFF\nFONTCOLOR=0x123456\n";

// The three frame colours use the same three channel values in a different order. They are easy to
// tell apart when drawn in colour, but greyed they would give the same 0x50.
constexpr uint32_t Bg = 0xFF806040;
constexpr uint32_t F0 = 0xFFC02010;
constexpr uint32_t F1 = 0xFF10C020;
constexpr uint32_t F2 = 0xFF2010C0;
constexpr uint32_t Key24 = 0xFF00FF00; // the 24-bit glyph's see-through colour
constexpr uint32_t ListBk = 0xFF30D0D0;
// F0 greyed: (0xC0 + 0x20 + 0x10) div 3 (tinted by the section's white, or plain grey).
constexpr uint32_t GreyF0 = 0xFF505050;

// Each colour channel d + (s - d) x Keep / 255.
uint32_t Mix(uint32_t s, uint32_t d, int keep) {
    // Starts opaque, as the expected looks are. For F0 over Bg with keep 127, red is 128 + 64 x
    // 127 / 255 = 159 and green is 96 - 31 = 65. The division cuts toward zero, and the tolerance
    // in the table takes up such small differences.
    uint32_t v = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int sc = int((s >> shift) & 0xFF), dc = int((d >> shift) & 0xFF);
        v |= uint32_t(dc + (sc - dc) * keep / 255) << shift;
    }
    return v;
}

// A button as the painter sees it: its content is set by the test.
class FakeButton : public vcl::TPanel, public skin::IButtonGlyphSource {
public:
    explicit FakeButton(vcl::TComponent* Owner) : vcl::TPanel(Owner) {}
    TButtonGlyphContent Content;
    // Called by the painter when it is given the button itself. It hands out a copy, while the
    // bitmaps and lists inside stay plain pointers that must outlive the painting.
    TButtonGlyphContent ButtonGlyphContent() override { return Content; }
};

// The order is tied to the names in KindName, which uses the value as an index. A new kind needs
// its name at the same place.
enum Kind { Glyph32, Glyph24, Glyph32NoOpaque, AlphaList, PlainListNone, PlainListColour };
enum Target { Cache, OtherCanvas };

const char* KindName(Kind k) {
    static const char* names[] = {"32-bit glyph", "24-bit glyph",        "32-bit glyph without opaque pixels",
                                  "alpha list",   "plain list (clNone)", "plain list (colour)"};
    return names[k];
}

// One line of the table: the settings copied into the painter's content, where to paint, and the
// pixels expected afterwards.
struct Row {
    Kind kind;
    int state;
    bool enabled;
    int blend;
    bool grayed;
    // Matters for disabled rows. Enabled rows carry a kind too and are still expected in full
    // colour.
    TsDisabledGlyphKind disabled;
    bool reflected;
    Target target;
    bool down;
    // At the glyph's middle; within Tolerance per channel.
    uint32_t middle;
    int tolerance;
    // The glyph's see-through corner shows the background.
    bool cornerClear;
};

constexpr TsDisabledGlyphKind Blended{dgBlended};
constexpr TsDisabledGlyphKind Grayed{dgGrayed};
// An empty set, with which a disabled glyph looks just like an enabled one. The set with both
// members first greys the glyph and then blends the grey with the background.
constexpr TsDisabledGlyphKind None{};
constexpr TsDisabledGlyphKind Both{dgBlended, dgGrayed};

// The glyph lies at (4, 3), 6 x 6; its see-through corner is its bottom-left pixel.
const TRect GlyphAt(4, 3, 10, 9);

// Supplies a skinned button with a ready cache, a second canvas of the same size, and one source
// for each glyph kind. The tests fill in a content, paint, and compare single pixels with the
// background colour.
class GlyphPainter : public platform::testing::PlatformTest {
protected:
    // The order follows the references: the manager and its tables first, then the form and
    // button, then the skin data that ties the two together.
    void SetUp() override {
        vcl::DoneApplication();
        PlatformTest::SetUp();
        manager = std::make_unique<skin::TsSkinManager>(nullptr);
        vcl::TStringList lines;
        lines.SetText(GlyphSkin);
        vcl::TMemIniFile ini;
        ini.SetCaseSensitive(true);
        ini.SetStrings(&lines);
        manager->LoadSkinTables(ini, {"", nullptr});
        form = std::make_unique<vcl::TForm>(nullptr, 0);
        form->SetBounds(10, 20, 200, 120);
        button = new FakeButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(4, 4, 20, 16);
        data = std::make_unique<skin::TsCommonData>(button, 0);
        data->SetSkinManager(manager.get());
        data->SetSkinSection("BUTTON");
        // The painter draws into a cache that already exists, so one is supplied here without
        // painting the button. The other canvas has the same size, and the same probe points serve
        // both.
        data->LookCache = Bitmap32(20, 16, Bg);
        canvasBitmap = Bitmap32(20, 16, Bg);
        MakeFixtures();
    }
    // The skin data refers to the button and the manager, so it goes before either. The form then
    // takes the button with it, and the application ends after the objects that use it.
    void TearDown() override {
        data.reset();
        form.reset();
        lists.clear();
        manager.reset();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

    void MakeFixtures() {
        // A 3-frame strip, each frame opaque in its colour but for a see-through bottom-left pixel.
        strip = Bitmap32(18, 6, 0);
        // The see-through pixel repeats at columns 0, 6 and 12 of the bottom row, so a frame cut
        // out at the wrong offset shows up in the corner probe too.
        for (int x = 0; x < 18; ++x)
            for (int y = 0; y < 6; ++y)
                SetAt(strip.get(), x, y, x % 6 == 0 && y == 5 ? 0u : (x < 6 ? F0 : x < 12 ? F1 : F2));
        // A 24-bit bitmap has no alpha, so its bottom-left pixel gets a colour of its own that
        // acts as the key. The constants keep red in the high byte and TColor keeps it in the low
        // one, hence the swap.
        glyph24 = std::make_unique<vcl::TBitmap>();
        glyph24->SetPixelFormat(vcl::pf24bit);
        glyph24->SetSize(6, 6);
        glyph24->Canvas()->Brush()->SetColor(vcl::TColor(skin::SwapRedBlue(F0 & 0xFFFFFF)));
        glyph24->Canvas()->FillRect(TRect(0, 0, 6, 6));
        glyph24->Canvas()->SetPixels(0, 5, vcl::TColor(skin::SwapRedBlue(Key24 & 0xFFFFFF)));
        // Each pixel has alpha 0x80 or 0, none 0xFF. The table expects such a glyph in full F0
        // rather than half blended, because its alpha is disregarded and its corner colour is the
        // key.
        noOpaque = Bitmap32(6, 6, (F0 & 0xFFFFFF) | 0x80000000u);
        SetAt(noOpaque.get(), 0, 5, Key24 & 0xFFFFFF);

        auto* alpha = vcl::New<skin::TsAlphaImageList>(nullptr);
        lists.emplace_back(alpha);
        // The item is as wide as the whole strip, so the list holds a single image and index 0 is
        // its only valid one. The frames are picked inside that image through FrameCount.
        alpha->SetWidth(18);
        alpha->SetHeight(6);
        std::vector<uint32_t> px;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 18; ++x)
                px.push_back(At(strip.get(), x, y));
        AddItem(*alpha, skin::ifPNG, Png(18, 6, px));
        alpha->GenerateStdList();
        alphaList = alpha;

        // Plain lists: F0 with a magenta see-through corner, added masked on magenta.
        vcl::TBitmap image;
        image.SetPixelFormat(vcl::pf24bit);
        image.SetSize(6, 6);
        image.Canvas()->Brush()->SetColor(vcl::TColor(skin::SwapRedBlue(F0 & 0xFFFFFF)));
        image.Canvas()->FillRect(TRect(0, 0, 6, 6));
        image.Canvas()->SetPixels(0, 5, vcl::clFuchsia);
        // Both lists get the same masked picture and differ in their background colour alone,
        // which shows how that colour affects what counts as see-through.
        for (bool coloured : {false, true}) {
            auto* list = new vcl::TImageList(nullptr);
            lists.emplace_back(list);
            list->SetWidth(6);
            list->SetHeight(6);
            list->AddMasked(&image, vcl::clFuchsia);
            if (coloured)
                list->SetBkColor(vcl::TColor(skin::SwapRedBlue(ListBk & 0xFFFFFF)));
            (coloured ? plainColour : plainNone) = list;
        }
    }

    // The result points into the fixture, so it is valid until the next call for a 32-bit kind
    // replaces the glyph member.
    TButtonGlyphContent ContentFor(const Row& r) {
        TButtonGlyphContent c;
        c.Control = button;
        c.GlyphRect = GlyphAt;
        c.State = r.state;
        c.Enabled = r.enabled;
        c.Blend = r.blend;
        c.Grayed = r.grayed;
        c.DisabledKind = r.disabled;
        c.Reflected = r.reflected;
        c.Down = r.down;
        c.SkinData = data.get();
        c.ImageIndex = 0;
        switch (r.kind) {
        case Glyph32:
            // The painter may convert a glyph in place. Painting a copy keeps the source strip
            // intact for the rows that follow.
            glyph = Bitmap32(18, 6, 0);
            glyph->Assign(strip.get());
            c.Glyph = glyph.get();
            c.FrameCount = 3;
            break;
        case Glyph24:
            c.Glyph = glyph24.get();
            break;
        case Glyph32NoOpaque:
            glyph = Bitmap32(6, 6, 0);
            glyph->Assign(noOpaque.get());
            c.Glyph = glyph.get();
            break;
        case AlphaList:
            c.Images = alphaList;
            c.FrameCount = 3;
            break;
        case PlainListNone:
            c.Images = plainNone;
            break;
        case PlainListColour:
            c.Images = plainColour;
            break;
        }
        return c;
    }

    std::unique_ptr<skin::TsSkinManager> manager;
    std::unique_ptr<vcl::TForm> form;
    // Owned by the form, as are the button's child relations, so it is never deleted here
    // directly.
    FakeButton* button = nullptr;
    std::unique_ptr<skin::TsCommonData> data;
    std::unique_ptr<vcl::TBitmap> canvasBitmap;
    std::unique_ptr<vcl::TBitmap> strip, glyph24, noOpaque, glyph;
    // Owns the image lists. The three pointers below refer into it and are no longer valid once
    // TearDown has cleared it.
    std::vector<std::unique_ptr<vcl::TComponent>> lists;
    skin::TsAlphaImageList* alphaList = nullptr;
    vcl::TImageList* plainNone = nullptr;
    vcl::TImageList* plainColour = nullptr;
};

} // namespace

// Guards the table below: if the skin failed to load, its rows would run through the unskinned
// path and mislead.
TEST_F(GlyphPainter, TheTestSkinSkinsTheButton) {
    EXPECT_TRUE(data->Skinned());
}

TEST_F(GlyphPainter, GlyphKindsStatesAndOptions) {
    // Keep 127 is half of 255, cut. It serves both a blend of 50 and the blended look of a
    // disabled glyph. A blend of 30 keeps 70 %, and 255 x 70 / 100 gives the 178 used in one row.
    const uint32_t half = Mix(F0, Bg, 127);
    // Some rows pin down which setting wins. Blend and grayed act on state 0: in state 1 a glyph
    // with blend 50 keeps its full colour. An alpha list that is down shows frame 1 even in state
    // 0, while a plain list has one picture for its states.
    const Row rows[] = {
        // kind, state, enabled, blend, grayed, disabled kind, reflected, target, down -> middle, corner
        {Glyph32, 0, true, 0, false, Blended, false, Cache, false, F0, 1, true},
        {Glyph32, 1, true, 0, false, Blended, false, Cache, false, F1, 1, true},
        {Glyph32, 2, true, 0, false, Blended, false, Cache, false, F2, 1, true},
        {Glyph32, 0, true, 50, false, Blended, false, Cache, false, half, 3, true},
        {Glyph32, 1, true, 50, false, Blended, false, Cache, false, F1, 1, true},
        {Glyph32, 0, true, 0, true, Blended, false, Cache, false, GreyF0, 2, true},
        {Glyph32, 0, false, 0, false, Grayed, false, Cache, false, GreyF0, 2, true},
        {Glyph32, 0, true, 0, false, Blended, true, Cache, false, F0, 1, true},
        {Glyph32, 0, true, 0, false, Blended, false, OtherCanvas, false, F0, 1, true},
        {Glyph32, 2, true, 0, false, Blended, false, OtherCanvas, false, F2, 1, true},
        {Glyph32, 0, false, 0, false, Blended, false, OtherCanvas, false, half, 3, true},
        {Glyph32, 0, true, 30, false, Blended, false, OtherCanvas, false, Mix(F0, Bg, 178), 3, true},
        {Glyph32, 0, true, 0, true, Blended, false, OtherCanvas, false, GreyF0, 2, true},
        {Glyph32, 0, true, 0, false, Blended, true, OtherCanvas, false, F0, 1, true},
        {Glyph24, 0, true, 0, false, Blended, false, Cache, false, F0, 0, true},
        {Glyph24, 0, true, 50, false, Blended, false, Cache, false, half, 2, true},
        {Glyph24, 0, false, 0, false, Blended, false, Cache, false, half, 2, true},
        {Glyph24, 0, false, 0, false, Grayed, false, Cache, false, GreyF0, 0, true},
        {Glyph24, 0, true, 0, false, Blended, false, OtherCanvas, false, F0, 0, true},
        {Glyph32NoOpaque, 0, true, 0, false, Blended, false, Cache, false, F0, 0, true},
        {Glyph32NoOpaque, 0, true, 0, false, Blended, false, OtherCanvas, false, F0, 0, true},
        {AlphaList, 0, true, 0, false, Blended, false, Cache, false, F0, 1, true},
        {AlphaList, 1, true, 0, false, Blended, false, Cache, false, F1, 1, true},
        {AlphaList, 0, true, 0, false, Blended, false, Cache, true, F1, 1, true},
        {AlphaList, 2, true, 0, false, Blended, false, Cache, false, F2, 1, true},
        {AlphaList, 0, false, 0, false, Blended, false, Cache, false, half, 3, true},
        {AlphaList, 0, true, 0, true, Blended, false, Cache, false, GreyF0, 2, true},
        {AlphaList, 0, true, 0, false, Blended, false, OtherCanvas, false, F0, 1, true},
        {AlphaList, 0, false, 0, false, Blended, true, OtherCanvas, false, half, 3, true},
        {PlainListNone, 0, true, 0, false, Blended, false, Cache, false, F0, 0, true},
        {PlainListNone, 0, true, 50, false, Blended, false, Cache, false, half, 2, true},
        {PlainListNone, 1, true, 50, false, Blended, false, Cache, false, F0, 0, true},
        {PlainListNone, 0, true, 0, true, Blended, false, Cache, false, GreyF0, 0, true},
        {PlainListNone, 1, true, 0, true, Blended, false, Cache, false, F0, 0, true},
        {PlainListNone, 0, false, 0, false, Blended, false, Cache, false, half, 2, true},
        {PlainListNone, 0, false, 0, false, Grayed, false, Cache, false, GreyF0, 0, true},
        {PlainListNone, 0, false, 0, false, Both, false, Cache, false, Mix(GreyF0, Bg, 127), 2, true},
        {PlainListNone, 0, false, 0, false, None, false, Cache, false, F0, 0, true},
        {PlainListColour, 0, true, 0, false, Blended, false, Cache, false, F0, 0, true},
        {PlainListColour, 1, true, 0, false, Blended, false, Cache, false, F0, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << KindName(r.kind) << ", state " << r.state << (r.enabled ? "" : ", disabled")
                     << ", blend " << r.blend << (r.grayed ? ", grayed" : "")
                     << (r.reflected ? ", reflected" : "") << (r.down ? ", down" : "")
                     << (r.target == Cache ? ", cache" : ", other canvas"));
        vcl::TBitmap* shown = r.target == Cache ? data->LookCache.get() : canvasBitmap.get();
        // Both bitmaps are wiped for each row, so nothing left from the row before can pass for a
        // result, and the one not painted can be checked for being untouched.
        for (vcl::TBitmap* b : {data->LookCache.get(), canvasBitmap.get()})
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 20; ++x)
                    SetAt(b, x, y, Bg);
        const TButtonGlyphContent c = ContentFor(r);
        // The cache through the button itself; another canvas with the content as given.
        if (r.target == Cache) {
            button->Content = c;
            // A null canvas makes the painter draw into the cache of the control's skin data.
            skin::PaintButtonContent(button, nullptr);
        } else {
            skin::PaintButtonContent(c, canvasBitmap->Canvas());
        }
        // With the glyph at (4, 3), this is its column 3 and row 2, clear of the corner. The
        // corner pixel below is (4, 8), the last row of a glyph that is 6 high.
        const uint32_t middle = At(shown, 7, 5);
        EXPECT_TRUE(Near(middle, r.middle, r.tolerance)) << std::hex << middle << " expected " << r.middle;
        if (r.cornerClear) {
            EXPECT_EQ(Rgb(At(shown, 4, 8)), Rgb(Bg)) << std::hex << At(shown, 4, 8);
        }
        EXPECT_EQ(Rgb(At(shown, 3, 5)), Rgb(Bg)) << "left of the glyph";
        // A reflection shows one row below the glyph.
        EXPECT_EQ(Rgb(At(shown, 7, 10)) != Rgb(Bg), r.reflected) << std::hex << At(shown, 7, 10);
        EXPECT_EQ(At(shown, 7, 5) >> 24, 0xFFu) << "the look stays opaque";
        // Painting one target never touches the other.
        vcl::TBitmap* other = r.target == Cache ? canvasBitmap.get() : data->LookCache.get();
        EXPECT_EQ(At(other, 7, 5), Bg);
    }
}

TEST_F(GlyphPainter, UnskinnedPlainListsAreKeyedOnMagentaOnly) {
    // The data lets go of the section and the manager before the manager is destroyed, so it is
    // not left pointing at a deleted object.
    data->SetSkinSection("");
    data->SetSkinManager(nullptr);
    manager.reset();
    ASSERT_FALSE(data->Skinned());
    // Greying still works without a skin, but the blended kind leaves a disabled glyph in full
    // colour. The last case differs in its corner, where the list's background colour is drawn
    // instead of being left out.
    struct Case {
        vcl::TImageList* list;
        bool enabled;
        TsDisabledGlyphKind disabled;
        uint32_t middle, corner;
    } cases[] = {
        {plainNone, true, Blended, F0, Bg},
        {plainNone, false, Grayed, GreyF0, Bg},
        {plainNone, false, Blended, F0, Bg},
        // The list's own background colour is not a key here.
        {plainColour, true, Blended, F0, ListBk},
    };
    for (const Case& k : cases) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                SetAt(canvasBitmap.get(), x, y, Bg);
        TButtonGlyphContent c;
        c.Control = button;
        c.GlyphRect = GlyphAt;
        c.Images = k.list;
        c.ImageIndex = 0;
        c.Enabled = k.enabled;
        c.DisabledKind = k.disabled;
        c.SkinData = data.get();
        skin::PaintButtonContent(c, canvasBitmap->Canvas());
        EXPECT_EQ(Rgb(At(canvasBitmap.get(), 7, 5)), Rgb(k.middle));
        EXPECT_EQ(Rgb(At(canvasBitmap.get(), 4, 8)), Rgb(k.corner));
    }
}

TEST_F(GlyphPainter, AGlyphIsNormalisedInPlaceWithItsChangeEventDetached) {
    int changes = 0;
    glyph = Bitmap32(6, 6, 0);
    glyph->Assign(noOpaque.get());
    // Converting the bitmap would normally raise its change event, and in a real button that could
    // ask for another paint. The handler must therefore stay silent and yet be present afterwards.
    glyph->OnChange = [&](vcl::TObject*) { ++changes; };
    TButtonGlyphContent c;
    c.Control = button;
    c.GlyphRect = GlyphAt;
    c.Glyph = glyph.get();
    c.SkinData = data.get();
    skin::PaintButtonContent(c, nullptr);
    // No pixel had full alpha, so the bitmap itself was turned into a 24-bit one, not a copy of
    // it.
    EXPECT_EQ(glyph->PixelFormat(), vcl::pf24bit);
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(glyph->OnChange) << "attached again";

    // A glyph with an opaque pixel keeps its alpha.
    auto alpha = Bitmap32(6, 6, 0x80102030);
    // One pixel at 0xFF is enough for the alpha to count as real, although the other 35 are half
    // transparent.
    SetAt(alpha.get(), 1, 1, 0xFF102030);
    c.Glyph = alpha.get();
    skin::PaintButtonContent(c, nullptr);
    EXPECT_EQ(alpha->PixelFormat(), vcl::pf32bit);
}

TEST_F(GlyphPainter, NothingIsDrawnForOtherControlsMissingListsOrBadIndexes) {
    // Reads the cache at the moment it is called, not when it is defined.
    auto before = [&] { return At(data->LookCache.get(), 7, 5); };
    // An ordinary panel does not offer glyph content, so the painter has nothing to ask it for. A
    // null control must be accepted in the same way.
    vcl::TPanel plain(form.get());
    skin::PaintButtonContent(&plain, nullptr);
    skin::PaintButtonContent(static_cast<vcl::TControl*>(nullptr), nullptr);
    TButtonGlyphContent c;
    c.Control = button;
    c.GlyphRect = GlyphAt;
    c.SkinData = data.get();
    // The content names a control and a place but has neither a glyph nor a list.
    skin::PaintButtonContent(c, nullptr);
    c.Images = alphaList;
    // Each list holds one image, so 1 is the first index past the end.
    for (int index : {-1, 1, 99}) {
        c.ImageIndex = index;
        skin::PaintButtonContent(c, nullptr);
        c.Images = plainNone;
        skin::PaintButtonContent(c, nullptr);
    }
    // A bitmap without a size counts as no picture, even though the pointer is set.
    vcl::TBitmap empty;
    c.Glyph = &empty;
    skin::PaintButtonContent(c, nullptr);
    // One look at the cache is enough for the calls above, as nothing restores its background in
    // between.
    EXPECT_EQ(before(), Bg);
    // A control without a cache yet.
    data->LookCache.reset();
    // This glyph could be drawn, so the missing cache alone is what the painter has to cope with.
    c.Glyph = strip.get();
    EXPECT_NO_THROW(skin::PaintButtonContent(c, nullptr));
}

// ---- A standard button's image ----

namespace {

// The top-left corner of the pixels that are not Bg, or (-1, -1).
vcl::TPoint Found(vcl::TBitmap* b) {
    // Goes row by row, so it returns the leftmost pixel of the topmost row that was touched. That
    // is the glyph's corner as long as its top row is solid from the left.
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            if (Rgb(At(b, x, y)) != Rgb(Bg))
                return vcl::TPoint(x, y);
    return vcl::TPoint(-1, -1);
}

} // namespace

TEST_F(GlyphPainter, ButtonGlyphPositionsListsAndFrames) {
    // A hot list whose image is F1 everywhere.
    vcl::TImageList hot(nullptr);
    hot.SetWidth(6);
    hot.SetHeight(6);
    vcl::TBitmap f1;
    f1.SetPixelFormat(vcl::pf24bit);
    f1.SetSize(6, 6);
    f1.Canvas()->Brush()->SetColor(vcl::TColor(skin::SwapRedBlue(F1 & 0xFFFFFF)));
    f1.Canvas()->FillRect(TRect(0, 0, 6, 6));
    // Added without a mask, so the hot image has no see-through pixel. Its colour tells which of
    // the two lists was used.
    hot.Add(&f1, nullptr);

    auto probe = Bitmap32(40, 30, Bg);
    // The room a caption takes: one text line in the bitmap's own font and 3 pixels more.
    // Measuring it keeps the expected position right whatever font is present.
    const int captionLine = probe->Canvas()->TextHeight("A") + 3;
    // In a height of 30 a glyph of 6 starts at (30 - 6) / 2 = 12. With a caption both are centred
    // as one block, so the glyph moves up, except when it stands at the left. Selected and bit 8
    // shift it by one pixel each way and use the hot list. Focus uses the hot list without a
    // shift, and disabled does neither.
    struct Case {
        bool left;
        int style;
        bool caption;
        UINT state;
        vcl::TPoint at;
        uint32_t colour;
    } cases[] = {
        {true, 0, false, 0, {5, 12}, F0},
        {true, 0, true, 0, {5, 12}, F0},
        {false, 0, false, 0, {18, 12}, F0},
        {false, 2, false, 0, {10, 12}, F0},
        {false, 0, true, 0, {18, (30 - captionLine - 6) / 2}, F0},
        {false, 0, false, ODS_SELECTED, {19, 13}, F1},
        {false, 0, false, 8, {19, 13}, F1},
        {false, 0, false, ODS_DISABLED, {18, 12}, F0},
        {false, 0, false, ODS_FOCUS, {18, 12}, F1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "left " << k.left << ", style " << k.style << ", caption "
                                        << k.caption << ", state " << k.state);
        // A fresh bitmap for each case, since the search finds anything that differs from the
        // background.
        auto b = Bitmap32(40, 30, Bg);
        skin::TButtonGlyphAdapter adapter;
        adapter.Images = plainNone;
        adapter.HotImages = &hot;
        adapter.LeftGlyph = k.left;
        adapter.Style = k.style;
        adapter.ShowCaption = k.caption;
        skin::DrawButtonGlyph(adapter, k.state, b.get(), 0);
        // The plain image's see-through corner is its bottom-left: probe its top-left.
        EXPECT_EQ(Found(b.get()), k.at);
        EXPECT_EQ(Rgb(At(b.get(), k.at.x + 2, k.at.y + 2)), Rgb(k.colour));
    }

    // An alpha list shows frame 1 for bit 0x40, 2 for bit 8, else 0.
    struct Frame {
        UINT state;
        uint32_t colour;
    } frames[] = {{0, F0}, {0x40, F1}, {8, F2}, {0x40 | 8, F1}};
    for (const Frame& f : frames) {
        auto b = Bitmap32(40, 30, Bg);
        // No hot list is set, so the state has to show in the choice of frame.
        skin::TButtonGlyphAdapter adapter;
        adapter.Images = alphaList;
        adapter.FrameCount = 3;
        skin::DrawButtonGlyph(adapter, f.state, b.get(), 0);
        // The unshifted picture starts at (40 - 18) / 2 + 1 = 12 and row 12. The probe sits at its
        // first column, two rows down, and moves along with the shift.
        const int shift = (f.state & 8) ? 1 : 0;
        // Centred by the list's whole width (18), one frame (6) drawn.
        EXPECT_TRUE(Near(At(b.get(), 12 + shift, 14 + shift), f.colour, 1))
            << std::hex << f.state << ": " << At(b.get(), 12 + shift, 14 + shift);
    }
    auto b = Bitmap32(40, 30, Bg);
    // Three calls that must draw nothing: an adapter without a list, an index of 3 in a list of
    // one image, and no bitmap to draw on.
    skin::TButtonGlyphAdapter nothing;
    skin::DrawButtonGlyph(nothing, 0, b.get(), 0);
    nothing.Images = plainNone;
    skin::DrawButtonGlyph(nothing, 0, b.get(), 3);
    skin::DrawButtonGlyph(nothing, 0, nullptr, 0);
    EXPECT_EQ(Found(b.get()), vcl::TPoint(-1, -1));
}

TEST(GlyphPainterSkipList, HoldsTheTwoClassesSorted) {
    // The list belongs to the skin code, so it is looked at here and not freed.
    vcl::TStringList* list = skin::SkipClassList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Sorted());
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Strings(0), "TApplication");
    EXPECT_EQ(list->Strings(1), "TfcPopup");
    int index = -1;
    // Find searches a sorted list by halving it, so it relies on the order checked above. The
    // index it fills in is not needed here.
    EXPECT_TRUE(list->Find("TfcPopup", index));
    EXPECT_FALSE(list->Find("TForm", index));
}
