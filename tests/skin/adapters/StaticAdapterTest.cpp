// The static adapter: a static text window painted as its section over the parent with its text on top;
// sunken statics left alone; the text's DrawText flags from the window's styles.
#include <gtest/gtest.h>

#include "StaticAdapterFixture.h"

namespace {

using namespace statictest;

using StaticAdapter = StaticAdapterTest;

constexpr int X = 30, Y = 40, W = 80, H = 30;

// Column 40 of row 0 lies on the top border. The second point lies just inside the lower right
// border, away from the left-aligned text. The text itself is found by counting pixels in the
// exact font colour, so its position and shape don't matter.
TEST_F(StaticAdapter, PaintsItsSectionWithTheTextOverTheParent) {
    HWND wnd = Child("Static", "Wm", SS_LEFT, X, Y, W, H);
    auto adapter = skin::NewAdapter<skin::TacStaticWnd>(true, wnd, "PANEL", skin->Manager(), nullptr);
    InvalidateRect(wnd, nullptr, TRUE);
    const auto shot = Shot(wnd);
    EXPECT_EQ(shot.Pixel(W / 2, 0), COLORREF(BorderColor(SPanel, 0)));
    EXPECT_EQ(shot.Pixel(W - MaskBorder - 2, H - MaskBorder - 2), COLORREF(SectionColor(SPanel, false)));
    int text = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            text += shot.Pixel(x, y) == COLORREF(SectionFontColor(SPanel, false));
    EXPECT_GT(text, 0);

    // A new text is painted at once.
    SetWindowTextA(wnd, "");
    // Read before Shot runs any messages, so the adapter must have taken the new text while
    // SetWindowTextA was still under way.
    EXPECT_EQ(adapter->WndText, "");
    const auto blank = Shot(wnd);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_NE(blank.Pixel(x, y), COLORREF(SectionFontColor(SPanel, false)));
}

TEST_F(StaticAdapter, SunkenStaticsKeepTheirOwnLook) {
    struct Case {
        DWORD Style, ExStyle;
    };
    for (const Case& c : {Case{0, WS_EX_STATICEDGE}, Case{0x10000, 0}}) {
        SCOPED_TRACE(c.ExStyle ? "WS_EX_STATICEDGE" : "0x10000");
        HWND wnd = Child("Static", "Wm", c.Style, X, Y, W, H, c.ExStyle);
        auto adapter = skin::NewAdapter<skin::TacStaticWnd>(true, wnd, "PANEL", skin->Manager(), nullptr);
        InvalidateRect(wnd, nullptr, TRUE);
        const auto shot = Shot(wnd);
        // Goes over the whole window, because a single pixel in the section's or the border's
        // colour would mean that the adapter had painted.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                ASSERT_NE(shot.Pixel(x, y), COLORREF(SectionColor(SPanel, false)));
                ASSERT_NE(shot.Pixel(x, y), COLORREF(BorderColor(SPanel, 0)));
            }
        // The adapter goes before its window, and both go before the next case puts a new pair in
        // the same place.
        adapter.reset();
        DestroyWindow(wnd);
    }
}

TEST_F(StaticAdapter, TextFlagsFromTheStyles) {
    struct Case {
        DWORD Style, ExStyle;
        UINT Flags;
    };
    // The three flags are 0x10, 0x40 and 0x100, together the 0x150 checked below. SS_NOPREFIX and
    // WS_EX_RIGHT each add one flag on top, and the last case shows that they combine.
    const UINT base = DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP;
    const Case cases[] = {
        {SS_LEFT, 0, base},
        {SS_NOPREFIX, 0, base | DT_NOPREFIX},
        {SS_LEFT, WS_EX_RIGHT, base | DT_RIGHT},
        {SS_NOPREFIX, WS_EX_RIGHT, base | DT_NOPREFIX | DT_RIGHT},
    };
    EXPECT_EQ(base, 0x150u);
    for (const Case& c : cases) {
        HWND wnd = Child("Static", "a&b", c.Style, X, Y, W, H, c.ExStyle);
        // CaptionFlags is static and works from the window alone, so no adapter is made here.
        EXPECT_EQ(skin::TacStaticWnd::CaptionFlags(wnd), c.Flags) << c.Style << " " << c.ExStyle;
        DestroyWindow(wnd);
    }
}

} // namespace
