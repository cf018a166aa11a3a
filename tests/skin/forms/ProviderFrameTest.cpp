// The frame cache and its copies to the window: what the skin paints where, the caption text, and that the
// screen shows the cache and never the system's own caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "skin/forms/sSkinProvider_Frame.h"
#include "tests/skin/forms/ProviderFrameKit.h"

namespace {

using platform::testing::Image;
using platform::testing::RunUntilIdle;
using providertest::FormSpec;
using providertest::ProviderFormTest;

// Keeps the low 24 bits, so a skin colour constant can be compared with a COLORREF read from the
// screen.
constexpr COLORREF Rgb(int32_t Color) {
    return COLORREF(Color) & 0xFFFFFF;
}

// The rectangle of pixels where two images differ (empty when none).
vcl::TRect Differences(const Image& A, const Image& B) {
    // Starts inside out, so the first differing pixel sets all four edges and a run without one
    // leaves an empty rectangle. Right and bottom are exclusive: a lone difference at (5, 7) gives
    // (5, 7, 6, 8). Only the area both images share is compared.
    vcl::TRect r(A.width, A.height, 0, 0);
    for (int y = 0; y < std::min(A.height, B.height); ++y)
        for (int x = 0; x < std::min(A.width, B.width); ++x)
            if (A.Pixel(x, y) != B.Pixel(x, y)) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r.IsEmpty() ? vcl::TRect() : r;
}

FormSpec Spec(vcl::TFormBorderStyle Style, vcl::TBorderIcons Icons, int Width, int Height,
              const char* Caption) {
    FormSpec spec;
    spec.Style = Style;
    spec.Icons = Icons;
    spec.Width = Width;
    spec.Height = Height;
    spec.Caption = Caption;
    return spec;
}

// Adds window-against-cache checks to the form fixture. They work in window coordinates, whose
// origin is the outer top-left corner of the form, the same as the cache's.
class ProviderFrame : public ProviderFormTest {
protected:
    HWND Wnd() const { return Form()->Handle(); }

    // Every pixel of the window's non-client area inside its region shows the cache.
    // Every pixel of the window's non-client area inside its region and on the screen shows the cache.
    ::testing::AssertionResult FrameShowsCache() const {
        const Image screen = WindowImage(), cache = CacheImage();
        RECT window{};
        GetWindowRect(Wnd(), &window);
        // The screen shot is cut to the screen (a maximized window reaches past it).
        const int dx = std::max<int>(0, -window.left), dy = std::max<int>(0, -window.top);
        // A minimized form's strip may be a row higher than the system's minimized window.
        const int slack = IsIconic(Wnd()) ? 1 : 0;
        if (cache.width != window.right - window.left ||
            std::abs(cache.height - (window.bottom - window.top)) > slack)
            return ::testing::AssertionFailure()
                   << "window " << window.right - window.left << "x" << window.bottom - window.top
                   << ", cache " << cache.width << "x" << cache.height;
        const vcl::TRect client = ClientInWindow();
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // GetWindowRgn copies into a region that must already exist, and ERROR means the window
        // has none; then no pixel is left out for the region's sake.
        const bool hasRegion = GetWindowRgn(Wnd(), region) != ERROR;
        int differing = 0, compared = 0;
        std::string first;
        // x and y are window coordinates; the screenshot starts at (dx, dy). With the window's
        // left edge at -4, dx is 4 and cache column 4 is compared with screenshot column 0.
        for (int y = dy; y < std::min(screen.height + dy, cache.height); ++y)
            for (int x = dx; x < std::min(screen.width + dx, cache.width); ++x) {
                if (client.Contains(POINT{x, y}) || (hasRegion && !PtInRegion(region, x, y)))
                    continue;
                ++compared;
                if (screen.Pixel(x - dx, y - dy) != cache.Pixel(x, y) && differing++ == 0)
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        DeleteObject(region);
        // Without this a window wholly off the screen or covered by its client area would pass
        // with nothing checked.
        if (compared == 0)
            return ::testing::AssertionFailure() << "no frame pixel on the screen";
        if (differing == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << differing << " frame pixels differ from the cache, first " << first;
    }

    vcl::TRect ClientInWindow() const {
        RECT window{}, client{};
        GetWindowRect(Wnd(), &window);
        GetClientRect(Wnd(), &client);
        POINT origin{0, 0};
        ClientToScreen(Wnd(), &origin);
        const int x = origin.x - window.left, y = origin.y - window.top;
        return vcl::TRect(x, y, x + client.right, y + client.bottom);
    }

    // A pixel of the title band that nothing but the title section paints.
    POINT TitlePoint() const {
        const vcl::TRect box = Provider()->CaptionTextBox();
        // The right edge is exclusive, so this is the box's last column but one, in its second
        // row. The caption must be short enough not to reach it.
        return POINT{box.right - 2, box.top + 1};
    }
};

// ---- Copies to the window ----

TEST_F(ProviderFrame, NCPaintCopiesTheCacheAroundTheClientAndLeavesChildrenAlone) {
    MakeForm(
        Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 200, 120, "Strips"));
    auto* child = vcl::New<vcl::TPanel>(Form());
    child->SetParent(Form());
    child->SetBounds(10, 10, 30, 20);
    child->SetBevelOuter(vcl::bvNone);
    child->SetParentBackground(false);
    child->SetColor(vcl::clLime);
    Show();
    SendMessageA(Wnd(), WM_NCPAINT, 1, 0);
    RunUntilIdle();
    EXPECT_TRUE(FrameShowsCache());

    const Image screen = WindowImage(), cache = CacheImage();
    const vcl::TRect client = ClientInWindow();
    ASSERT_EQ(client.left, Provider()->ClientOffsetX());
    ASSERT_EQ(client.top, Provider()->ClientOffsetY());
    // The child's bounds (10, 10, 30, 20) moved into window coordinates: 10 to 40 across and 10 to
    // 30 down from the client corner.
    const vcl::TRect childArea(client.left + 10, client.top + 10, client.left + 40, client.top + 30);
    int compared = 0;
    for (int y = client.top; y < client.bottom; y += 3)
        for (int x = client.left; x < client.right; x += 3) {
            if (childArea.Contains(POINT{x, y}))
                continue;
            // The form has no paint handler, so outside the child its client area shows the
            // cache's background too. Every third column and row is sampled, and the count below
            // makes sure the loop really compared something.
            ASSERT_EQ(screen.Pixel(x, y), cache.Pixel(x, y)) << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(screen.Pixel(childArea.left + 15, childArea.top + 10), RGB(0, 255, 0))
        << "the child paints itself";
}

TEST_F(ProviderFrame, SecondNCPaintCopiesWithoutRebuilding) {
    ShowForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 200, 120, "Again"));
    SendMessageA(Wnd(), WM_NCPAINT, 1, 0);
    RunUntilIdle();
    // The test only means something with a valid cache here: a stale one would be rebuilt by the
    // next paint and wipe the mark.
    ASSERT_FALSE(Provider()->SkinData()->LookStale);
    // A mark that only the cache holds: a rebuild would paint over it.
    const POINT p = TitlePoint();
    static_cast<uint32_t*>(Provider()->SkinData()->LookCache->ScanLine(p.y))[p.x] = 0xFF123456;
    SendMessageA(Wnd(), WM_NCPAINT, 1, 0);
    RunUntilIdle();
    EXPECT_EQ(platform::testing::PixelAt(ScreenAt(p.x, p.y)), RGB(0x12, 0x34, 0x56));
    EXPECT_TRUE(FrameShowsCache());
}

// The default painters of activation, caption and icon changes would draw the system's caption; the screen
// keeps showing the cache of the new look.
TEST_F(ProviderFrame, SystemCaptionNeverShows) {
    ShowForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 200, 120, "Look"));
    const POINT title = TitlePoint();
    // Reads the screen anew at each call. The point stays valid through the test because the form
    // neither moves nor changes size.
    const auto titleShown = [&] { return platform::testing::PixelAt(ScreenAt(title.x, title.y)); };
    ASSERT_EQ(titleShown(), Rgb(frametest::TitleHotColor));

    vcl::TForm* other = new vcl::TForm(nullptr, 0);
    // Clear of the form under test, which covers (40, 30) to (240, 150), so its frame stays
    // visible while the other form is active.
    other->SetBounds(400, 300, 120, 80);
    other->Show();
    RunUntilIdle();
    EXPECT_TRUE(FrameShowsCache()) << "inactive";
    EXPECT_EQ(titleShown(), Rgb(frametest::TitleColor)) << "inactive";

    other->Free();
    Form()->SetFocus();
    RunUntilIdle();
    EXPECT_TRUE(FrameShowsCache()) << "active again";
    EXPECT_EQ(titleShown(), Rgb(frametest::TitleHotColor)) << "active again";

    // Taken before the rename: comparing the window with the cache alone would also pass if both
    // still showed the old caption.
    const Image before = CacheImage();
    Form()->SetCaption("Renamed");
    RunUntilIdle();
    EXPECT_FALSE(Differences(before, CacheImage()).IsEmpty()) << "the cache shows the new caption";
    EXPECT_TRUE(FrameShowsCache()) << "WM_SETTEXT";

    SendMessageA(Wnd(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadIconA(nullptr, IDI_APPLICATION)));
    RunUntilIdle();
    EXPECT_TRUE(FrameShowsCache()) << "WM_SETICON";
    EXPECT_EQ(titleShown(), Rgb(frametest::TitleHotColor));
}

TEST_F(ProviderFrame, WhatTheFormPaintsItselfLandsInTheCacheAtTheClient) {
    MakeForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 160, 100, "Paint"));
    Form()->OnPaint = [this](vcl::TObject*) {
        Form()->Canvas()->Brush()->SetColor(vcl::clBlue);
        Form()->Canvas()->FillRect(vcl::TRect(0, 0, 10, 6));
    };
    Show();
    // PaintFrameCache is called directly with a stale cache, so the blue pixels below come from
    // that rebuild and not from a paint message.
    Provider()->SkinData()->LookStale = true;
    Provider()->PaintFrameCache();
    const Image cache = CacheImage();
    const int x = Provider()->ClientOffsetX(), y = Provider()->ClientOffsetY();
    EXPECT_EQ(cache.Pixel(x, y), RGB(0, 0, 255));
    // FillRect leaves out the right and bottom edges: (9, 5) is the last blue pixel and (10, 6)
    // lies just outside.
    EXPECT_EQ(cache.Pixel(x + 9, y + 5), RGB(0, 0, 255));
    EXPECT_NE(cache.Pixel(x + 10, y + 6), RGB(0, 0, 255));
    EXPECT_NE(cache.Pixel(x - 1, y - 1), RGB(0, 0, 255)) << "the frame stays the skin's";
}

TEST_F(ProviderFrame, MaximizedAndRestoredFormsShowTheirCache) {
    ShowForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 200, 120, "Zoom"));
    Form()->SetWindowState(vcl::wsMaximized);
    RunUntilIdle();
    ASSERT_TRUE(IsZoomed(Wnd()));
    EXPECT_TRUE(FrameShowsCache()) << "maximized";
    EXPECT_EQ(CacheImage().width, Form()->Width());
    Form()->SetWindowState(vcl::wsNormal);
    RunUntilIdle();
    EXPECT_EQ(Form()->Width(), 200);
    EXPECT_TRUE(FrameShowsCache()) << "restored";
}

TEST_F(ProviderFrame, RedrawFrameNowShowsANewLookAtOnceAndNothingWhileHidden) {
    ShowForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 200, 120, "Now"));
    const POINT title = TitlePoint();
    // Set directly, with no activation message, so that only the RedrawFrameNow call can bring the
    // new look to the screen.
    Provider()->ActiveLook = 0;
    Provider()->RedrawFrameNow();
    // No message loop runs before this reading: the pixel has to be there when RedrawFrameNow
    // returns.
    EXPECT_EQ(platform::testing::PixelAt(ScreenAt(title.x, title.y)), Rgb(frametest::TitleColor));
    EXPECT_TRUE(FrameShowsCache());

    Form()->Hide();
    RunUntilIdle();
    // Cleared by hand, so a flag found set afterwards can only come from RedrawFrameNow.
    Provider()->SkinData()->LookStale = false;
    Provider()->ActiveLook = 1;
    Provider()->RedrawFrameNow();
    EXPECT_FALSE(Provider()->SkinData()->LookStale) << "a hidden form is left alone";
}

// ---- Menu line ----

TEST_F(ProviderFrame, MenuLineShowsItsSectionAndTheItemsDrawThemselvesThere) {
    MakeForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 200, 120, "Menu"));
    auto* menu = vcl::New<vcl::TMainMenu>(Form());
    struct Drawn {
        vcl::TRect Rect;
        vcl::TOwnerDrawState State;
    };
    std::vector<std::pair<std::string, Drawn>> drawn;
    for (const char* caption : {"Arquivo", "Hidden", "Ajuda"}) {
        auto* item = new vcl::TMenuItem(menu);
        item->SetCaption(caption);
        item->SetVisible(std::string(caption) != "Hidden");
        item->OnAdvancedDrawItem = [&drawn, caption](vcl::TObject*, vcl::TCanvas* Canvas, vcl::TRect Rect,
                                                     vcl::TOwnerDrawState State) {
            drawn.push_back({caption, {Rect, State}});
            Canvas->Brush()->SetColor(vcl::clBlue);
            Canvas->FillRect(Rect);
        };
        menu->Items()->Add(item);
    }
    Form()->SetMenuComponent(menu);
    Show();
    ASSERT_GT(Provider()->MenuRowHeight(), 0);

    // Showing the form may have painted the menu several times; emptied here so that the list
    // holds the draws of one rebuild only.
    drawn.clear();
    Repaint();
    ASSERT_EQ(drawn.size(), 2u) << "the visible items, each once per rebuild";
    RECT window{};
    GetWindowRect(Wnd(), &window);
    // Positions follow the visible items: with "Hidden" left out, "Ajuda" is at position 1.
    for (UINT position = 0; position < 2; ++position) {
        const auto& [caption, item] = drawn[position];
        RECT bar{};
        ASSERT_TRUE(GetMenuItemRect(Wnd(), menu->Handle(), position, &bar));
        vcl::TRect expected(bar);
        // GetMenuItemRect answers in screen coordinates, while the item was given a rectangle
        // within the window image.
        expected.Offset(-window.left, -window.top);
        EXPECT_EQ(item.Rect, expected) << caption;
        EXPECT_TRUE(item.State.Contains(vcl::odNoAccel));
        EXPECT_TRUE(item.State.Contains(vcl::odReserved1));
        EXPECT_EQ(platform::testing::PixelAt(ScreenAt(item.Rect.left + 2, item.Rect.top + 2)),
                  RGB(0, 0, 255));
    }
    EXPECT_EQ(drawn[0].first, "Arquivo");
    EXPECT_EQ(drawn[1].first, "Ajuda");

    // The band right of the items shows the menu line's section, and its copy holds the same.
    const int y = Provider()->ClientOffsetY() - Provider()->MenuRowHeight() / 2;
    // The menu row ends where the client area starts, so half a row above that is its middle; 20
    // pixels from the right edge is past the two short items.
    EXPECT_EQ(platform::testing::PixelAt(ScreenAt(Form()->Width() - 20, y)), Rgb(frametest::MenuLineColor));
    vcl::TBitmap* band = Provider()->MenuBandBmp.get();
    ASSERT_TRUE(band);
    EXPECT_EQ(band->Width(), Provider()->FrameImageWidth());
    EXPECT_EQ(band->Height(), Provider()->MenuRowCount() * Provider()->MenuRowHeight() + 1);
    EXPECT_TRUE(FrameShowsCache());
}

TEST_F(ProviderFrame, InvalidateMenuBandMeasuresTheRowsAgainAndRepaints) {
    MakeForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 200, 120, "Band"));
    auto* menu = vcl::New<vcl::TMainMenu>(Form());
    auto* item = new vcl::TMenuItem(menu);
    item->SetCaption("Arquivo");
    menu->Items()->Add(item);
    Form()->SetMenuComponent(menu);
    Show();
    // A wrong count for a single item, so finding 1 afterwards proves the rows were measured and
    // not just repainted.
    Provider()->MenuRows = 3;
    Provider()->InvalidateMenuBand();
    RunUntilIdle();
    EXPECT_EQ(Provider()->MenuRows, 1);
    EXPECT_EQ(Provider()->MenuDirty, 0);
    EXPECT_FALSE(Provider()->SkinData()->LookStale);
    EXPECT_TRUE(FrameShowsCache());
}

// ---- The whole window image ----

TEST_F(ProviderFrame, CopyFrameImageHoldsFrameClientAndChildrenOpaque) {
    MakeForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 160, 100, "Copy"));
    auto* child = vcl::New<vcl::TPanel>(Form());
    child->SetParent(Form());
    child->SetBounds(10, 10, 30, 20);
    child->SetBevelOuter(vcl::bvNone);
    child->SetParentBackground(false);
    child->SetColor(vcl::clLime);
    Show();
    vcl::TBitmap target;
    Provider()->CopyFrameImage(&target);
    const Image cache = CacheImage();
    ASSERT_EQ(target.Width(), cache.width);
    ASSERT_EQ(target.Height(), cache.height);
    const int cx = Provider()->ClientOffsetX(), cy = Provider()->ClientOffsetY();
    int lime = 0;
    for (int y = 0; y < target.Height(); ++y) {
        const auto* row = static_cast<const uint32_t*>(target.ScanLine(y));
        for (int x = 0; x < target.Width(); ++x) {
            // The top byte is the alpha. Painting by GDI can leave it at 0, so each pixel is
            // checked, the child's included.
            ASSERT_EQ(row[x] >> 24, 255u) << x << "," << y;
            const bool inChild = x >= cx + 10 && x < cx + 40 && y >= cy + 10 && y < cy + 30;
            if (inChild) {
                // Adds 1 for each lime pixel; the whole 30 by 20 area has to come to 600.
                lime += (row[x] & 0xFFFFFF) == 0x00FF00;
            } else if (y < cy) {
                // Rows above the client area are compared with the cache, leaving the alpha out of
                // both sides.
                ASSERT_EQ(row[x] & 0xFFFFFF, cache.pixels[size_t(y * cache.width + x)] & 0xFFFFFF)
                    << x << "," << y;
            }
        }
    }
    EXPECT_EQ(lime, 30 * 20) << "the child painted at its place";
}

// ---- Goldens ----

struct GoldenCase {
    // The golden image's file name. The suite below also cuts the test name from it, so it has to
    // begin with "frame_" and end in a four-character extension.
    const char* Name;
    FormSpec Spec;
    std::function<void(ProviderFrame&)> Before; // after the form is made, before it is shown
    std::function<void(ProviderFrame&)> After;  // after it is shown
    std::function<RECT(int Width, int Height)> Crop;
};

RECT Whole(int Width, int Height) {
    return RECT{0, 0, Width, Height};
}

// The sizes are copied into the returned function, which outlives this call. With (64, 28) a
// window 160 wide is cropped to (96, 0, 160, 28).
std::function<RECT(int, int)> RightOfCaption(int Width, int Height) {
    return [=](int W, int) { return RECT{W - Width, 0, W, Height}; };
}

std::function<RECT(int, int)> LeftOfCaption(int Width, int Height) {
    return [=](int, int) { return RECT{0, 0, Width, Height}; };
}

// The caller owns the bitmap. A red 6 by 6 square inside a white border one pixel wide makes a
// shift or a cut at the edge visible.
vcl::TBitmap* NewGlyph() {
    auto* glyph = new vcl::TBitmap();
    glyph->SetPixelFormat(vcl::pf24bit);
    glyph->SetSize(8, 8);
    glyph->Canvas()->Brush()->SetColor(vcl::clWhite);
    glyph->Canvas()->FillRect(vcl::TRect(0, 0, 8, 8));
    glyph->Canvas()->Brush()->SetColor(vcl::clRed);
    glyph->Canvas()->FillRect(vcl::TRect(1, 1, 7, 7));
    return glyph;
}

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const GoldenCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ProviderFrameGolden : public ProviderFrame, public ::testing::WithParamInterface<GoldenCase> {};

// Before runs while the form is still hidden, for what the first painting must already include;
// After changes the shown form. The cache check comes ahead of the golden, so a failed copy to the
// window is reported apart from a changed look.
TEST_P(ProviderFrameGolden, LooksAsReviewed) {
    const GoldenCase& c = GetParam();
    MakeForm(c.Spec);
    if (c.Before)
        c.Before(*this);
    Show();
    if (c.After)
        c.After(*this);
    EXPECT_TRUE(FrameShowsCache());
    const Image window = WindowImage();
    EXPECT_MATCHES_GOLDEN(window.Crop(c.Crop(window.width, window.height)), c.Name);
}

void Deactivate(ProviderFrame& T) {
    SendMessageA(T.Form()->Handle(), WM_NCACTIVATE, FALSE, 0);
    RunUntilIdle();
}

void AddUserButtonAndGrip(ProviderFrame& T) {
    auto* button = static_cast<skin::TsTitleButton*>(T.Provider()->TitleButtons()->Add());
    std::unique_ptr<vcl::TBitmap> glyph(NewGlyph());
    button->SetGlyph(glyph.get());
    T.Provider()->GripMode = skin::gmRightBottom;
}

void Minimize(ProviderFrame& T) {
    T.Form()->SetWindowState(vcl::wsMinimized);
    RunUntilIdle();
}

// Each row gives name, form, Before, After and crop. The user button and grip rows share one form
// and setup and differ in the crop.
const GoldenCase GoldenCases[] = {
    {"frame_dialog_active.png", Spec(vcl::bsDialog, {vcl::biSystemMenu}, 64, 44, "Dialog"), nullptr, nullptr,
     Whole},
    {"frame_dialog_inactive.png", Spec(vcl::bsDialog, {vcl::biSystemMenu}, 64, 44, "Dialog"), nullptr,
     Deactivate, Whole},
    {"frame_sizeable_buttons.png",
     Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize, vcl::biHelp}, 160, 80,
          "Sizeable"),
     nullptr, nullptr, RightOfCaption(64, 28)},
    {"frame_sizeable_icon.png",
     Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize, vcl::biHelp}, 160, 80,
          "Sizeable"),
     nullptr, nullptr, LeftOfCaption(48, 28)},
    {"frame_user_button.png", Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize}, 160, 80, "User"),
     AddUserButtonAndGrip, nullptr, RightOfCaption(72, 28)},
    {"frame_grip.png", Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize}, 160, 80, "User"),
     AddUserButtonAndGrip, nullptr,
     [](int W, int H) {
         // The bottom right 20 by 20 pixels: (140, 60, 160, 80) for a 160 by 80 window.
         return RECT{W - 20, H - 20, W, H};
     }},
    {"frame_tool_window.png", Spec(vcl::bsToolWindow, {vcl::biSystemMenu, vcl::biHelp}, 64, 40, "Tool"),
     nullptr, nullptr, Whole},
    {"frame_close_alone.png", Spec(vcl::bsSingle, {vcl::biSystemMenu}, 120, 60, "Alone"), nullptr, nullptr,
     RightOfCaption(48, 28)},
    {"frame_iconic_strip.png", Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize}, 160, 80, "Iconic"),
     nullptr, Minimize,
     [](int W, int H) {
         // The right 64 columns over the full height; a strip of 64 or less is taken whole, which
         // keeps the left edge from going negative.
         return RECT{W > 64 ? W - 64 : 0, 0, W, H};
     }},
};

INSTANTIATE_TEST_SUITE_P(Forms, ProviderFrameGolden, ::testing::ValuesIn(GoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& Info) {
                             std::string name = Info.param.Name;
                             // Drops the six characters of "frame_" and the four of ".png":
                             // "frame_grip.png" has 14, so 4 are kept from index 6, giving "grip".
                             name = name.substr(6, name.size() - 10);
                             // GoogleTest wants no underscores in test names, so "dialog_active"
                             // becomes "dialogXactive".
                             for (char& c : name)
                                 if (c == '_')
                                     c = 'X';
                             return name;
                         });

} // namespace

namespace {

// Isolates the caption text by difference: the form is first painted with an empty caption, and
// what changes against that image is the text. It needs a title free of a caption section and a
// form that keeps its size between the two paintings.
class ProviderCaptionText : public ProviderFrame {
protected:
    void SetUp() override {
        ProviderFrame::SetUp();
        frametest::FrameSkinOptions options;
        options.CaptionSection = false;
        UseSkin(options);
        ShowForm(Spec(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, 200, 80, ""));
        bare_ = CacheImage();
    }
    // The cache painted again with this caption; the rectangle its text covers.
    vcl::TRect TextWith(const vcl::AnsiString& Caption) {
        Form()->SetCaption(Caption);
        RunUntilIdle();
        // RunUntilIdle lets the paints caused by the caption change finish; the cache is then
        // forced to be rebuilt, so the alignment set just before the call counts too.
        Provider()->SkinData()->LookStale = true;
        Provider()->PaintFrameCache();
        return Differences(bare_, CacheImage());
    }
    Image bare_;
};

// The rectangle of the pixels of one colour inside Area (empty when none).
vcl::TRect PixelsOf(const Image& I, COLORREF Colour, const vcl::TRect& Area) {
    // Starts inside out like Differences, but bounded by Area, so no match leaves it empty.
    vcl::TRect r(Area.right, Area.bottom, Area.left, Area.top);
    for (int y = Area.top; y < Area.bottom; ++y)
        for (int x = Area.left; x < Area.right; ++x)
            if (I.Pixel(x, y) == Colour) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r.IsEmpty() ? vcl::TRect() : r;
}

bool Inside(const vcl::TRect& Inner, const vcl::TRect& Outer) {
    return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
           Inner.bottom <= Outer.bottom;
}

TEST_F(ProviderCaptionText, AlignmentPlacesTheTextInsideItsBox) {
    const vcl::TRect box = Provider()->CaptionTextBox();
    const vcl::TRect left = TextWith("Caption");
    ASSERT_FALSE(left.IsEmpty());
    // Measured with the default left alignment; the other two only move the text, so they must
    // come out equally wide.
    const int width = left.Width();
    EXPECT_EQ(left.left, box.left);

    Provider()->SetCaptionAlignment(vcl::taRightJustify);
    const vcl::TRect right = TextWith("Caption");
    EXPECT_EQ(right.right, box.right - 4) << "the caption, then four pixels to the box's end";
    EXPECT_EQ(right.Width(), width);

    Provider()->SetCaptionAlignment(vcl::taCenter);
    const vcl::TRect centre = TextWith("Caption");
    // The four pixels after the caption count as part of it: in a box 100 wide a text of 40 starts
    // (100 - 40 - 4) / 2 = 28 pixels in.
    EXPECT_EQ(centre.left, box.left + (box.Width() - width - 4) / 2);
    EXPECT_EQ(centre.Width(), width);

    for (const vcl::TRect& r : {left, right, centre})
        EXPECT_TRUE(Inside(r, box));
}

TEST_F(ProviderCaptionText, CentredCaptionTooWideStartsAtTheBoxAndEndsInAnEllipsis) {
    Provider()->SetCaptionAlignment(vcl::taCenter);
    const vcl::TRect box = Provider()->CaptionTextBox();
    const std::string text = "A caption far too long for the little form it names";
    const vcl::TRect cut = TextWith(text);
    EXPECT_EQ(cut.left, box.left);
    EXPECT_TRUE(Inside(cut, box));
    const Image shown = CacheImage();

    // It is some beginning of the text followed by "...", drawn from the same place.
    Provider()->SetCaptionAlignment(vcl::taLeftJustify);
    bool matched = false;
    // Tries the longest beginning first and stops at the first whose whole cache image equals the
    // cut one, so the test needs no knowledge of where the cut falls.
    for (size_t n = text.size(); n > 0 && !matched; --n) {
        TextWith(text.substr(0, n) + "...");
        matched = Differences(shown, CacheImage()).IsEmpty();
    }
    EXPECT_TRUE(matched);
}

TEST_F(ProviderCaptionText, AddedTitleFollowsTheCaptionOrTakesItsPlace) {
    const vcl::TRect box = Provider()->CaptionTextBox();
    // Reaches 8 pixels past the box on both sides, so text that strays out is found and fails the
    // checks below.
    const vcl::TRect band(box.left - 8, 0, box.right + 8, box.bottom);
    const COLORREF mainColour = Rgb(frametest::TitleHotFontColor);
    skin::TacAddedTitle* added = Provider()->AddedTitle();
    vcl::TFont font;
    // Red tells the added text from the main caption, since PixelsOf matches one exact colour.
    font.SetColor(vcl::clRed);
    added->SetFont(&font);
    added->SetText("Plus");

    TextWith("Caption");
    const vcl::TRect main = PixelsOf(CacheImage(), mainColour, band);
    const vcl::TRect plus = PixelsOf(CacheImage(), RGB(255, 0, 0), band);
    ASSERT_FALSE(main.IsEmpty());
    ASSERT_FALSE(plus.IsEmpty());
    EXPECT_EQ(main.left, box.left);
    EXPECT_EQ(plus.left, main.right + 4);
    EXPECT_TRUE(Inside(plus, box));

    added->SetShowMainCaption(false);
    TextWith("Caption");
    EXPECT_TRUE(PixelsOf(CacheImage(), mainColour, band).IsEmpty()) << "no main caption";
    const vcl::TRect alone = PixelsOf(CacheImage(), RGB(255, 0, 0), band);
    EXPECT_EQ(alone.left, box.left);
    EXPECT_EQ(alone.Width(), plus.Width());
}

TEST_F(ProviderCaptionText, AddedTitleIsCutAtTheBox) {
    const vcl::TRect box = Provider()->CaptionTextBox();
    Provider()->AddedTitle()->SetText("and an added title that runs on well past the buttons");
    const vcl::TRect both = TextWith("Caption");
    EXPECT_TRUE(Inside(both, box));
    // Lying inside the box would also hold for text cut off far too early, so the end must be
    // within 8 pixels of the edge.
    EXPECT_GT(both.right, box.right - 8) << "the added text fills the box to its end";
}

// A title section with a glow size puts its glow colour around the caption text, and only there.
TEST(ProviderCaptionGlow, ActiveCaptionGlowsInTheHotGlowColour) {
    // Starts and ends the platform itself, having no fixture. The inner block makes sure the skin
    // is destroyed before EndPlatform.
    platform::testing::StartPlatform();
    {
        frametest::FrameSkinOptions options;
        options.CaptionSection = false;
        std::string text = frametest::FrameSkinOptionsText(options);
        const std::string title = "[FORMTITLE]\r\n";
        // Inserted right after the section's header, so the keys belong to that section; the
        // header has to be present in the text with exactly this line ending.
        text.insert(text.find(title) + title.size(), "HGSIZE=3\r\nHGCOL=0x00FFFF\r\nGSIZE=0\r\n");
        frametest::FrameSkin skin(text);
        auto* form = new vcl::TForm(nullptr, 0);
        form->SetBounds(20, 20, 200, 80);
        form->SetCaption("Glow");
        form->HandleNeeded();
        auto* provider = vcl::New<skin::TsSkinProvider>(form);
        form->Show();
        RunUntilIdle();
        provider->InitSkinning();
        provider->SkinData()->LookStale = true;
        provider->PaintFrameCache();
        const vcl::TRect box = provider->CaptionTextBox();
        vcl::TBitmap* cache = provider->SkinData()->LookCache.get();
        int tinted = 0, outside = 0;
        const COLORREF plain = Rgb(frametest::TitleHotColor);
        // Right of the icon, whose own colours are no glow.
        for (int y = 0; y < box.bottom + 4; ++y)
            for (int x = provider->IconRect().right; x < cache->Width(); ++x) {
                const uint32_t p = static_cast<const uint32_t*>(cache->ScanLine(y))[x];
                const COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                // Yellow pulls red and green up from the title's colour.
                const bool glow = c != plain && GetRValue(c) > GetRValue(plain) &&
                                  GetGValue(c) > GetGValue(plain) && GetBValue(c) <= GetBValue(plain);
                if (!glow)
                    continue;
                ++tinted;
                // Adds 1 when the tinted pixel lies outside the box. The scan goes four rows below
                // the box and to the cache's right edge, so such pixels can be found.
                outside += !box.Contains(POINT{x, y});
            }
        // Guards the next check, which would also hold if nothing glowed at all.
        EXPECT_GT(tinted, 20);
        EXPECT_EQ(outside, 0) << "the glow stays in the caption's box";
        form->Free();
        vcl::DoneApplication();
    }
    platform::testing::EndPlatform();
}

// Where the main caption's row goes: box (10, 0, 110, 20), text 10 high.
struct LayoutCase {
    vcl::TAlignment Alignment;
    // Swaps left and right: a left-aligned caption 40 wide starts at 66 here, just like a
    // right-aligned one read left to right.
    bool RightToLeft;
    int CaptionWidth;
    // Room kept for the added text behind the caption: 20 more moves a right-aligned start from 66
    // to 46.
    int AddedWidth;
    // Reaches the box's right edge, except for a centred caption that fits, which ends with its
    // text.
    vcl::TRect Expected;
};

TEST(CaptionTextLayout, AlignsByAlignmentAndReadingOrder) {
    // In the box 100 wide, right alignment starts at 110 - 40 - 4 = 66 and centring at 10 + (100 -
    // 40 - 4) / 2 = 38. A width of 96 plus 4 fills the box exactly, and 200 is held at its left
    // edge. The 10-high text sits at 5 to 15 in the 20-high box.
    const LayoutCase cases[] = {
        {vcl::taLeftJustify, false, 40, 0, {10, 5, 110, 15}},
        {vcl::taRightJustify, false, 40, 0, {66, 5, 110, 15}},
        {vcl::taRightJustify, false, 40, 20, {46, 5, 110, 15}},
        {vcl::taLeftJustify, true, 40, 0, {66, 5, 110, 15}},
        {vcl::taRightJustify, true, 40, 0, {10, 5, 110, 15}},
        {vcl::taCenter, false, 40, 0, {38, 5, 78, 15}},
        {vcl::taCenter, true, 40, 0, {38, 5, 78, 15}},
        {vcl::taCenter, false, 200, 0, {10, 5, 110, 15}},
        {vcl::taRightJustify, false, 96, 0, {10, 5, 110, 15}},
    };
    for (const LayoutCase& c : cases) {
        const vcl::TRect r = skin::LayoutCaptionText(vcl::TRect(10, 0, 110, 20), 10, c.CaptionWidth,
                                                     c.AddedWidth, c.Alignment, c.RightToLeft);
        EXPECT_EQ(r, c.Expected) << int(c.Alignment) << (c.RightToLeft ? " rtl " : " ltr ") << c.CaptionWidth
                                 << "+" << c.AddedWidth << ": " << r.left << "," << r.top << "," << r.right
                                 << "," << r.bottom;
    }
}

} // namespace
