// The cache copies that leave out the children painting themselves, and graphic children painted into a
// device context over their parent's background.
#include <gtest/gtest.h>

#include <memory>

#include "CommonDataFixture.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sVclUtils_PaintControls.h"
#include "skin/render/acFast32.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/kit/PaintKit.h"

namespace {

using commondata_test::TSkinnedPanel;

// Checks pixel by pixel what the cache copies and the painting of graphic children leave in a
// target bitmap. The fixture overwrites the cache of a 60 by 40 skinned panel with pixels that
// encode their position, and fills a target of the same size with this sentinel. After a copy or
// paint through DC(), a pixel read with At() is either a mark, which names its place in the cache,
// a child's or the skin's colour, or still the sentinel, meaning nothing was drawn there. The
// cache has to be prepared before it is marked, and must not count as stale afterwards.
constexpr uint32_t Sentinel = 0xFF0A0B0C;

// A pixel that tells where it came from: red the column, green the row.
uint32_t Marked(int X, int Y) {
    // Column 15, row 13 gives 0xFF0F0D47. The fixed low byte 0x47 differs from the sentinel's
    // 0x0C, so no mark can be taken for an untouched pixel. Both coordinates must stay below 256
    // to fit their bytes.
    return 0xFF000000u | 0x47u | uint32_t(Y) << 8 | uint32_t(X) << 16;
}

// The pixel as 0xAABBGGRR.
uint32_t Pixel(vcl::TBitmap* Bitmap, int X, int Y) {
    skin::TacFast32 f;
    f.Attach(Bitmap);
    return f.ReadPixel(X, Y);
}

// Drops the alpha byte, which GDI fills do not set to a useful value, so that painted pixels can
// be compared with plain colours.
uint32_t Rgb(uint32_t Pixel) {
    return Pixel & 0xFFFFFFu;
}

// A graphic control that paints itself one colour, opaque or not.
class TSolid : public vcl::TGraphicControl {
public:
    TSolid(vcl::TComponent* Owner, vcl::TColor Colour, bool Opaque)
        : vcl::TGraphicControl(Owner), colour_(Colour) {
        // The flag decides two things in these tests: whether a cache copy leaves a hole for the
        // control, and whether the parent's background is put under it before it paints.
        vcl::TControlStyle style = ControlStyle();
        if (Opaque)
            style.Include(vcl::csOpaque);
        else
            style.Exclude(vcl::csOpaque);
        SetControlStyle(style);
    }
    // Tells a child that was skipped from one that painted without a visible trace.
    int Paints = 0;
    int Retakes = 0; // SCMD_SETCHILDBGFLAG received

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == skin::SM_ALPHACMD &&
            skin::SkinCommandCode(Message.WParam) == skin::SCMD_SETCHILDBGFLAG)
            ++Retakes;
        // Counted commands are passed on as well, so the control behaves as it would without the
        // counter.
        vcl::TGraphicControl::WndProc(Message);
    }
    void Paint() override {
        ++Paints;
        Canvas()->Brush()->SetColor(colour_);
        // Starts at (1, 1), so the top row and left column stay unpainted and show what was under
        // the control. For a child at (2, 2), pixel (2, 2) is the background and (3, 3) the
        // colour.
        Canvas()->FillRect(vcl::TRect(1, 1, Width(), Height()));
    }

private:
    vcl::TColor colour_;
};

class CacheCopy : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The skin comes first, because the panel made below takes its look from the default
        // manager.
        skin = painttest::MakePaintSkin();
        ASSERT_EQ(skin::DefaultManager, skin.Manager.get());
        form = new vcl::TForm(nullptr, 0);
        form->SetBounds(10, 20, 200, 150);
        form->HandleNeeded();
        host = new TSkinnedPanel(form, 51);
        host->SetParent(form);
        // 64 - 4 by 46 - 6 gives the 60 by 40 of the target, so without a shift host and target
        // coordinates are the same.
        host->SetBoundsRect(vcl::TRect(4, 6, 64, 46));
        host->HandleNeeded();
        host->Data.SetSkinSection("PLAIN");
        // Gives LookCache its bitmap; the marks are written over what the skin painted into it.
        host->Data.PrepareCache();
        skin::TacFast32 f;
        ASSERT_TRUE(f.Attach(host->Data.LookCache.get()));
        for (int y = 0; y < f.Height; ++y)
            for (int x = 0; x < f.Width; ++x)
                f.WritePixel(x, y, Marked(x, y));
        // A stale cache could be painted again, which would wipe out the marks.
        host->Data.LookStale = false;
        target.reset(skin::CreateBitmap32(60, 40));
        skin::TacFast32 t;
        t.Attach(target.get());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                t.WritePixel(x, y, Sentinel);
    }
    void TearDown() override {
        // The form goes first, taking the skinned panel with it, while the skin manager is still
        // there. It has no owner, so nothing else would free it.
        delete form;
        skin.Manager.reset();
        skin::ClearGlowEffects(true);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // Bounds are in the host's client coordinates. The host is just the parent; the control is
    // freed by the owner given to its constructor, the form.
    template <class T> T* Child(T* Control, vcl::TRect Bounds) {
        Control->SetParent(host);
        Control->SetBoundsRect(Bounds);
        return Control;
    }
    HDC DC() { return target->Canvas()->Handle(); }
    uint32_t At(int X, int Y) { return Pixel(target.get(), X, Y); }

    painttest::PaintSkin skin;
    vcl::TForm* form = nullptr;
    TSkinnedPanel* host = nullptr;
    std::unique_ptr<vcl::TBitmap> target;
};

TEST_F(CacheCopy, ControlsThatPaintThemselvesAreLeftOut) {
    Child(new TSolid(form, vcl::TColor(0x123456), true), vcl::TRect(2, 2, 10, 8));
    Child(new TSolid(form, vcl::TColor(0x123456), false), vcl::TRect(20, 2, 28, 8));
    auto* windowed = Child(new vcl::TPanel(form), vcl::TRect(40, 2, 50, 8));
    windowed->HandleNeeded();
    // Opaque like the first child, so its being hidden is the one reason for the cache to show at
    // (5, 25).
    auto* hidden = Child(new TSolid(form, vcl::TColor(0x123456), true), vcl::TRect(2, 20, 10, 28));
    hidden->SetVisible(false);

    skin::CopyCacheExcludingControls(host, host->Data, vcl::TRect(0, 0, 60, 40), 0, 0, false, DC(),
                                     vcl::TRect(0, 0, 60, 40));
    EXPECT_EQ(At(5, 5), Sentinel) << "opaque graphic child";
    EXPECT_EQ(At(45, 5), Sentinel) << "windowed child";
    EXPECT_EQ(At(22, 5), Marked(22, 5)) << "a see-through child shows the cache";
    EXPECT_EQ(At(5, 25), Marked(5, 25)) << "a hidden child is no hole";
    EXPECT_EQ(At(10, 5), Marked(10, 5)) << "right edge exclusive";
}

TEST_F(CacheCopy, ChildBoundsMoveByTheShiftAndTheCopyStaysInDestRect) {
    // Of the two numbers after the cache rectangle, the vertical shift comes first: 12, 10 moves
    // the child's (2, 2)..(10, 8) to (12, 14)..(20, 20). This shift is separate from the way the
    // cache itself moves, which is 5 across and 7 down.
    Child(new TSolid(form, vcl::TColor(0x123456), true), vcl::TRect(2, 2, 10, 8));
    // The cache from (5, 3) to DestRect (10, 10, 40, 30); children shifted by DX 10, DY 12.
    skin::CopyCacheExcludingControls(host, host->Data, vcl::TRect(5, 3, 35, 23), 12, 10, false, DC(),
                                     vcl::TRect(10, 10, 40, 30));
    EXPECT_EQ(At(12, 14), Sentinel) << "the child at (12, 14)..(20, 20)";
    EXPECT_EQ(At(19, 19), Sentinel);
    // The first pixel past the child's corner. Its source is 20 - 10 + 5 = 15 across and 20 - 10 +
    // 3 = 13 down.
    EXPECT_EQ(At(20, 20), Marked(15, 13));
    EXPECT_EQ(At(10, 10), Marked(5, 3));
    EXPECT_EQ(At(39, 29), Marked(34, 22));
    EXPECT_EQ(At(9, 15), Sentinel) << "outside DestRect";
    EXPECT_EQ(At(40, 15), Sentinel);
    EXPECT_EQ(At(25, 30), Sentinel);
}

TEST_F(CacheCopy, NothingWithoutACache) {
    // With the bitmap gone, both copies must return without drawing, so the sentinel stays.
    host->Data.LookCache.reset();
    skin::CopyCacheExcludingControls(host, host->Data, vcl::TRect(0, 0, 60, 40), 0, 0, false, DC(),
                                     vcl::TRect(0, 0, 60, 40));
    skin::CopyCacheExcludingWindows(host->Handle(), host->Data, vcl::TRect(0, 0, 60, 40), 0, 0, true, DC(),
                                    vcl::TRect(0, 0, 60, 40));
    EXPECT_EQ(At(30, 20), Sentinel);
}

// A bare window with no component behind it, so the test that makes it destroys it. It sets
// WS_VISIBLE itself and does not depend on the form being shown.
HWND GroupBox(HWND Parent, const char* Caption, vcl::TRect R) {
    return CreateWindowExA(0, "BUTTON", Caption, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, R.left, R.top,
                           R.Width(), R.Height(), Parent, nullptr, nullptr, nullptr);
}

TEST_F(CacheCopy, WindowsAreLeftOutAndAGroupBoxOnlyByItsFrame) {
    auto* windowed = Child(new vcl::TPanel(form), vcl::TRect(2, 2, 10, 8));
    windowed->HandleNeeded();
    form->Show(); // child windows carry WS_VISIBLE once their form shows
    HWND box = GroupBox(host->Handle(), "Grupo", vcl::TRect(20, 4, 56, 36));
    ASSERT_NE(box, nullptr);
    const int band = skin::GroupBoxCaptionBand(box);
    // The caption band is the caption's text height plus 2, in the box's font.
    HDC dc = GetDC(box);
    // WM_GETFONT answers 0 for a control that was given no font; the measurement then uses the
    // default GUI font.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0))
                                       ? HGDIOBJ(reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)))
                                       : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    // The text height counts as at least 4: a height of 13 gives a band of 15, a height of 2 would
    // give 6.
    EXPECT_EQ(band, std::max<int>(4, tm.tmHeight) + 2);

    skin::CopyCacheExcludingWindows(host->Handle(), host->Data, vcl::TRect(0, 0, 60, 40), 0, 0, false, DC(),
                                    vcl::TRect(0, 0, 60, 40));
    EXPECT_EQ(At(5, 5), Sentinel) << "a child window";
    // The box starts at row 4, so the band covers rows 4 to 4 + band - 1. This is its last row,
    // and the next one already shows the cache.
    EXPECT_EQ(At(30, 4 + band - 1), Sentinel) << "the caption band";
    EXPECT_EQ(At(30, 4 + band), Marked(30, 4 + band)) << "inside the box, below the band";
    EXPECT_EQ(At(20 + painttest::GroupLeft - 1, 25), Sentinel) << "left strip";
    EXPECT_EQ(At(20 + painttest::GroupLeft, 25), Marked(20 + painttest::GroupLeft, 25));
    // The box ends before column 56, which makes this the leftmost column of the right strip; the
    // column before it is inside the box.
    EXPECT_EQ(At(56 - painttest::GroupRight, 25), Sentinel) << "right strip";
    EXPECT_EQ(At(56 - painttest::GroupRight - 1, 25), Marked(56 - painttest::GroupRight - 1, 25));
    EXPECT_EQ(At(30, 36 - painttest::GroupBottom), Sentinel) << "bottom strip";
    EXPECT_EQ(At(30, 36 - painttest::GroupBottom - 1), Marked(30, 36 - painttest::GroupBottom - 1));
    DestroyWindow(box);
}

TEST_F(CacheCopy, GroupBoxBandFollowsItsFontAndAClientEdgeMakesItWhole) {
    HWND box = GroupBox(host->Handle(), "Grupo", vcl::TRect(4, 4, 56, 36));
    const int small = skin::GroupBoxCaptionBand(box);
    // A positive height asks for the height of the whole character cell, not of the letters alone,
    // hence the lower limit of 30 + 2 below.
    HFONT big = CreateFontA(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(big), 0);
    const int large = skin::GroupBoxCaptionBand(box);
    EXPECT_GT(large, small);
    EXPECT_GE(large, 30 + 2);

    SetWindowLongA(box, GWL_EXSTYLE, GetWindowLongA(box, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    skin::CopyCacheExcludingWindows(host->Handle(), host->Data, vcl::TRect(0, 0, 60, 40), 0, 0, false, DC(),
                                    vcl::TRect(0, 0, 60, 40));
    EXPECT_EQ(At(30, 20), Sentinel) << "with a client edge the whole box is left out";
    EXPECT_EQ(At(2, 2), Marked(2, 2));
    DestroyWindow(box);
    // Deleted after the box, which uses the font until it is destroyed.
    DeleteObject(big);
}

TEST_F(CacheCopy, GraphicChildrenPaintOverTheirParentsBackground) {
    // The host is opaque PLAIN, so it answers with its colour; a see-through child gets it under itself.
    auto* opaque = Child(new TSolid(form, vcl::TColor(0x2E8B57), true), vcl::TRect(2, 2, 10, 8));
    auto* clear = Child(new TSolid(form, vcl::TColor(0x2E8B57), false), vcl::TRect(20, 2, 28, 8));
    auto* windowed = Child(new vcl::TPanel(form), vcl::TRect(40, 2, 50, 8));
    windowed->HandleNeeded();
    // Each solid child leaves its first row and column bare, so two pixels per child are enough:
    // the corner shows what lay under it, and one step in shows its paint.
    skin::PaintControlsTo(host, DC());
    EXPECT_EQ(opaque->Paints, 1);
    EXPECT_EQ(clear->Paints, 1);
    EXPECT_EQ(At(2, 2), Sentinel) << "an opaque child's own unpainted pixel keeps what was there";
    EXPECT_EQ(Rgb(At(3, 3)), 0x2E8B57u) << "its paint";
    EXPECT_EQ(Rgb(At(20, 2)), uint32_t(painttest::PlainColor)) << "the see-through child's unpainted pixel";
    EXPECT_EQ(Rgb(At(21, 3)), 0x2E8B57u);
    EXPECT_EQ(At(45, 5), Sentinel) << "windowed children are not painted";
    EXPECT_EQ(clear->Retakes, 1) << "a skinned parent's children take the background again";
    EXPECT_EQ(opaque->Retakes, 1);
}

TEST_F(CacheCopy, ParentCacheShowsUnderASeeThroughChildAndTheClipBoxLimitsThePaint) {
    host->Data.SetSkinSection("TRANS50");
    // Keeps the marked pixels as the parent's picture after the change of section, so they can be
    // recognised under the child.
    host->Data.LookStale = false;
    auto* clear = Child(new TSolid(form, vcl::TColor(0x2E8B57), false), vcl::TRect(20, 2, 28, 8));
    auto* away = Child(new TSolid(form, vcl::TColor(0x2E8B57), false), vcl::TRect(40, 30, 48, 38));
    const int saved = SaveDC(DC());
    // Leaves columns 0 to 29 and rows 0 to 19. The first child lies inside, while the second
    // starts at (40, 30) and must not be asked to paint at all.
    IntersectClipRect(DC(), 0, 0, 30, 20);
    skin::PaintControlsTo(host, DC());
    // Takes the clip off again, so the bitmap's device context is left as it was found.
    RestoreDC(DC(), saved);
    EXPECT_EQ(clear->Paints, 1);
    EXPECT_EQ(away->Paints, 0) << "outside the clip box";
    EXPECT_EQ(At(20, 2), Marked(20, 2)) << "from the parent's cache at the child's place";
    // The child's last column, since its right edge 28 is exclusive, in the row it leaves bare:
    // the background reaches across its full width.
    EXPECT_EQ(At(27, 2), Marked(27, 2));
    EXPECT_EQ(Rgb(At(21, 3)), 0x2E8B57u);
}

} // namespace
