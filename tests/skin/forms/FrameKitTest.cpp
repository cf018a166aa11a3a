// The frame test skin loads as its constants say: a wrong rectangle or key there would mislead every
// frame test that probes by those constants.
#include <gtest/gtest.h>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "tests/skin/kit/FrameKit.h"
#include "tests/skin/kit/MaskKit.h"

namespace {

using namespace frametest;

// Holds the one skin a test works on. Each test builds it itself, because the options to build it
// with differ from test to test.
class FrameKit : public platform::testing::PlatformTest {
protected:
    // The skin is destroyed first, while the application and the platform beneath it still exist.
    // A test that stopped before building a skin also ends here, and resetting the empty pointer
    // does nothing.
    void TearDown() override {
        skin.reset();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    std::unique_ptr<FrameSkin> skin;
};

// X and Y count from the mask's own top-left corner, so the mask's place in the shared master
// bitmap is added: with R.left at 40, X 1 reads column 41. The top byte is cut off so that colours
// compare without alpha. Nothing checks the range, and an X past the mask reads its neighbour.
uint32_t MasterPixel(const skin::TsMaskData& Mask, int X, int Y) {
    vcl::TBitmap* master = Mask.Manager->Tables().MasterBitmap.get();
    return static_cast<uint32_t*>(master->ScanLine(Mask.R.top + Y))[Mask.R.left + X] & 0xFFFFFFu;
}

TEST_F(FrameKit, SectionsStripsAndCornerRunsAreWhereTheConstantsSay) {
    skin = std::make_unique<FrameSkin>();
    ASSERT_TRUE(skin->Manager()->SkinLoaded());
    EXPECT_EQ(skin->Data("FORM").Props[0].Color, FormColor);
    EXPECT_EQ(skin->Data("FORM").Props[1].Color, FormHotColor);
    EXPECT_EQ(skin->Data("FORMTITLE").Props[1].FontColor, TitleHotFontColor);
    EXPECT_EQ(skin->Data("CAPTION").Props[0].Color, CaptionColor);
    EXPECT_EQ(skin->Data("MENULINE").Props[0].Color, MenuLineColor);
    EXPECT_EQ(skin->Manager()->Tables().SkinData.BIRight, 3);
    // The default options leave the help button out, which is why the loop below skips it.
    EXPECT_EQ(skin->GlobalMask("SICONHELP"), -1);

    for (int b = 0; b < FrameButtonCount; ++b) {
        if (b == SIconHelp)
            continue;
        const int index = skin->GlobalMask(Buttons[b].Key);
        // Asserted rather than expected, since -1 must not reach the mask lookup on the next line.
        ASSERT_GE(index, 0) << Buttons[b].Key;
        const skin::TsMaskData& m = skin->Mask(index);
        EXPECT_EQ(skin::MaskFrameWidth(m), Buttons[b].Width) << Buttons[b].Key;
        EXPECT_EQ(skin::MaskFrameHeight(m), Buttons[b].Height) << Buttons[b].Key;
        // States lie side by side, so state s starts at column s times Width. One pixel in from
        // the corner shows the state's fill, while the corner itself is the key colour: at width
        // 20, state 2 is probed at columns 41 and 40.
        for (int s = 0; s < Buttons[b].States; ++s) {
            EXPECT_EQ(MasterPixel(m, s * Buttons[b].Width + 1, 1),
                      ButtonPixel(FrameButton(b), s) & 0xFFFFFFu);
            EXPECT_EQ(MasterPixel(m, s * Buttons[b].Width, 0), masktest::KeyPixel);
        }
    }

    const int border = skin->Data("FORM").BorderIndex;
    ASSERT_GE(border, 0);
    const skin::TsMaskData& m = skin->Mask(border);
    EXPECT_EQ(m.ImageCount, 2);
    EXPECT_EQ(m.WT, BorderWidth);
    for (int f = 0; f < 2; ++f)
        for (int r = 0; r < BorderFrame; ++r) {
            // The number of key pixels at either end of row r. The top rows read the table
            // forwards and the bottom rows backwards, so the last row, BorderFrame - 1, takes
            // CornerRun[0] just as the first does. Rows between have none.
            const int run = r < CornerRows                  ? CornerRun[r]
                            : r >= BorderFrame - CornerRows ? CornerRun[BorderFrame - 1 - r]
                                                            : 0;
            // x counts inward from both edges at once, over the border's width. Comparing truth
            // values also catches a key pixel beyond the run, not just a missing one inside it.
            for (int x = 0; x < BorderWidth; ++x) {
                const bool key = x < run;
                EXPECT_EQ(MasterPixel(m, f * BorderFrame + x, r) == masktest::KeyPixel, key) << r << "," << x;
                EXPECT_EQ(MasterPixel(m, f * BorderFrame + BorderFrame - 1 - x, r) == masktest::KeyPixel,
                          key);
            }
        }
}

// Here a dropped mask reads as -1 and a dropped section as a negative index, so the lookups alone
// tell which pieces were built.
TEST_F(FrameKit, OptionsDropOrAddPieces) {
    FrameSkinOptions o;
    o.CloseAlone = false;
    o.SmallHelp = true;
    o.CaptionSection = false;
    o.MenuLineSection = false;
    o.TitleBorder = true;
    o.Grip = false;
    skin = std::make_unique<FrameSkin>(o);
    EXPECT_EQ(skin->GlobalMask("BICLOSEALONE"), -1);
    EXPECT_EQ(skin->GlobalMask("GRIPIMAGE"), -1);
    EXPECT_GE(skin->GlobalMask("SICONHELP"), 0);
    EXPECT_LT(skin->Section("CAPTION"), 0);
    EXPECT_LT(skin->Section("MENULINE"), 0);
    const int title = skin->Data("FORMTITLE").BorderIndex;
    ASSERT_GE(title, 0);
    const skin::TsMaskData& m = skin->Mask(title);
    // The top row is key colour at both ends for TitleCornerRun pixels. The check after the loop
    // shows that the corner is one row deep at the left edge.
    for (int x = 0; x < BorderFrame; ++x)
        EXPECT_EQ(MasterPixel(m, x, 0) == masktest::KeyPixel,
                  x < TitleCornerRun || x >= BorderFrame - TitleCornerRun);
    EXPECT_NE(MasterPixel(m, 0, 1), masktest::KeyPixel);
}

} // namespace
