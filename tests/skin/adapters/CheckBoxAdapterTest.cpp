// Check boxes and radio buttons under their adapter: which GLOBALINFO image in which frame, where it and
// the caption go, the disabled look over the parent, and an owner-drawn button keeping its own drawing.
#include <gtest/gtest.h>

#include "SmallFixture.h"
#include "platform/testing/Screen.h"
#include "skin/adapters/acSBUtils_Small.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"

namespace {

using namespace smalltest;
using adaptertest::AdImage;
using adaptertest::ImageColor;
using adaptertest::SCheckBox;
using adaptertest::SectionColor;
using skin::TacCheckBoxWnd;

constexpr int BoxW = 100, BoxH = 20, BoxX = 17, BoxY = 23;
// The test skin's check images are 13 x 13; centred vertically at the left edge.
constexpr int GlyphSize = 13;
// Integer division: (20 - 13) / 2 = 3, so the image covers rows 3 to 15, with 3 rows free above it
// and 4 below.
constexpr int GlyphTop = (BoxH - GlyphSize) / 2;

// The button type in the style picks box or radio, and extra bits such as BS_LEFTTEXT or
// BS_MULTILINE must not change the choice. State 2 gives BOXGRAYED even for a radio button.
TEST(CheckGlyphName, FollowsStyleAndCheckState) {
    struct Case {
        DWORD style;
        int state;
        const char* image;
    };
    const Case cases[] = {
        {BS_CHECKBOX, 0, "BOXUNCHECKED"},
        {BS_AUTOCHECKBOX, 1, "BOXCHECKED"},
        {BS_3STATE, 2, "BOXGRAYED"},
        {BS_AUTO3STATE, 1, "BOXCHECKED"},
        {BS_RADIOBUTTON, 0, "RADIOUNCHECKED"},
        {BS_AUTORADIOBUTTON, 1, "RADIOCHECKED"},
        {BS_AUTORADIOBUTTON, 2, "BOXGRAYED"},
        {BS_RADIOBUTTON | BS_LEFTTEXT, 1, "RADIOCHECKED"},
        {BS_AUTOCHECKBOX | BS_MULTILINE, 0, "BOXUNCHECKED"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(skin::CheckGlyphName(c.style, c.state), c.image)
            << std::hex << c.style << " " << c.state;
    // Indeterminate wins when both check bits are set, and the pushed and focus bits do not count
    // as a check.
    EXPECT_EQ(skin::CheckStateOf(BST_INDETERMINATE | BST_CHECKED), 2);
    EXPECT_EQ(skin::CheckStateOf(BST_CHECKED | BST_FOCUS), 1);
    EXPECT_EQ(skin::CheckStateOf(BST_PUSHED), 0);
    // With no image the size falls back to 16 x 16, which also decides where the caption goes when
    // the skin lacks an image.
    EXPECT_EQ(skin::CheckGlyphSize(nullptr), vcl::TSize(16, 16));
}

// Fixture whose helpers paint one button into a bitmap and read single pixels from it, so most
// tests need no screen capture.
class CheckBoxAdapter : public SmallTest {
protected:
    HWND Box(DWORD Style, const char* Text = "Gaveta") {
        return Child("Button", Text, Style, BoxX, BoxY, BoxW, BoxH);
    }
    // The look as the adapter paints it into a DC of its own.
    std::unique_ptr<vcl::TBitmap> Paint(HWND W) {
        // The bitmap has the size of the button, so its coordinates are the button's client
        // coordinates. The DC travels in WParam of WM_PAINT.
        auto shot = Canvas32(BoxW, BoxH);
        SendMessageA(W, WM_PAINT, reinterpret_cast<WPARAM>(DcOf(shot.get())), 0);
        return shot;
    }
    // The colour at the middle of the glyph box at X.
    static int32_t GlyphAt(vcl::TBitmap* B, int X = 0) {
        // With X = 0 this reads pixel (6, 9): 13 / 2 = 6 across and 3 + 6 = 9 down.
        return ColourAt(B, X + GlyphSize / 2, GlyphTop + GlyphSize / 2);
    }
    // The first column, from the left, with a pixel other than the section's colour right of From.
    static int FirstInk(vcl::TBitmap* B, int From) {
        // The image counts as ink too, so a caller looking for the caption beside a left-hand
        // image starts at GlyphSize. The column From itself is included.
        for (int x = From; x < B->Width(); ++x)
            for (int y = 0; y < B->Height(); ++y)
                if (ColourAt(B, x, y) != SectionColor(SCheckBox, false))
                    return x;
        // No ink at all gives -1, which is below every valid column.
        return -1;
    }
};

TEST_F(CheckBoxAdapter, ShowsTheImageOfItsStyleAndCheckState) {
    struct Case {
        DWORD style;
        WPARAM check;
        AdImage image;
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, BST_UNCHECKED, adaptertest::IBoxUnchecked},
        {BS_AUTOCHECKBOX, BST_CHECKED, adaptertest::IBoxChecked},
        {BS_AUTO3STATE, BST_INDETERMINATE, adaptertest::IBoxGrayed},
        {BS_AUTORADIOBUTTON, BST_UNCHECKED, adaptertest::IRadioUnchecked},
        {BS_RADIOBUTTON, BST_CHECKED, adaptertest::IRadioChecked},
    };
    for (const Case& c : cases) {
        HWND w = Box(c.style);
        auto a = Adapt<TacCheckBoxWnd>(w);
        SendMessageA(w, BM_SETCHECK, c.check, 0);
        auto shot = Paint(w);
        EXPECT_EQ(GlyphAt(shot.get()), ImageColor(c.image, 0)) << std::hex << c.style << " " << c.check;
        // Around the glyph: the section, not the parent.
        EXPECT_EQ(ColourAt(shot.get(), BoxW - 2, 1), SectionColor(SCheckBox, false));
        // The window goes first and the adapter only at the end of the loop body, so the adapter
        // has to outlive its window here.
        DestroyWindow(w);
    }
}

TEST_F(CheckBoxAdapter, ImageFrameFollowsFocusPressAndHover) {
    HWND w = Box(BS_AUTOCHECKBOX);
    auto a = Adapt<TacCheckBoxWnd>(w);
    EXPECT_EQ(GlyphAt(Paint(w).get()), ImageColor(adaptertest::IBoxUnchecked, 0));
    SetFocus(w);
    EXPECT_EQ(GlyphAt(Paint(w).get()), ImageColor(adaptertest::IBoxUnchecked, 1)) << "focused";
    // The focus is still on the button, so frame 2 shows that pressed takes precedence over
    // focused.
    SendMessageA(w, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(GlyphAt(Paint(w).get()), ImageColor(adaptertest::IBoxUnchecked, 2)) << "pressed";
    SendMessageA(w, BM_SETSTATE, FALSE, 0);
    // Press and focus are both taken away first, so frame 1 below can come only from the active
    // control.
    SetFocus(parent->Handle());
    skin->Manager()->SetActiveControl(w);
    EXPECT_EQ(GlyphAt(Paint(w).get()), ImageColor(adaptertest::IBoxUnchecked, 1)) << "hovered";
    skin->Manager()->SetActiveControl(nullptr);
}

TEST_F(CheckBoxAdapter, LeftTextPutsTheImageAtTheRightEdge) {
    HWND w = Box(BS_AUTOCHECKBOX | BS_LEFTTEXT);
    auto a = Adapt<TacCheckBoxWnd>(w);
    SendMessageA(w, BM_SETCHECK, BST_CHECKED, 0);
    auto shot = Paint(w);
    // The image starts at column 100 - 13 = 87, so the sample is taken at column 93.
    EXPECT_EQ(GlyphAt(shot.get(), BoxW - GlyphSize), ImageColor(adaptertest::IBoxChecked, 0));
    EXPECT_NE(GlyphAt(shot.get(), 0), ImageColor(adaptertest::IBoxChecked, 0));
    // The caption starts 2 pixels in.
    EXPECT_GE(FirstInk(shot.get(), 0), 2);
    // The upper bound leaves room for the blank columns a font may put before the first letter.
    EXPECT_LT(FirstInk(shot.get(), 0), 6);
}

TEST_F(CheckBoxAdapter, DisabledLaysFortyPercentOverTheParentsPicture) {
    HWND w = Box(BS_AUTOCHECKBOX);
    auto a = Adapt<TacCheckBoxWnd>(w);
    EnableWindow(w, FALSE);
    auto shot = Paint(w);
    // The points avoid the image. The parent's picture has a colour coded by position, so the
    // blend must use the pixel right behind: (98, 1) in the button is (115, 24) in the parent.
    for (POINT p : {POINT{BoxW - 2, 1}, POINT{60, BoxH - 1}, POINT{BoxW - 1, BoxH - 1}})
        EXPECT_EQ(ColourAt(shot.get(), p.x, p.y),
                  Blend40(SectionColor(SCheckBox, false), CodedColour(BoxX + p.x, BoxY + p.y)))
            << p.x << "," << p.y;
}

TEST_F(CheckBoxAdapter, CaptionGoesRightOfTheImage) {
    HWND w = Box(BS_AUTOCHECKBOX, "Wg");
    auto a = Adapt<TacCheckBoxWnd>(w);
    auto shot = Paint(w);
    // The scan starts at column 13, just past the image, and the caption must begin in columns 17
    // to 20.
    const int ink = FirstInk(shot.get(), GlyphSize);
    EXPECT_GE(ink, GlyphSize + 4);
    EXPECT_LT(ink, GlyphSize + 8);
}

TEST_F(CheckBoxAdapter, RedrawsItselfWhenChecked) {
    HWND w = Box(BS_AUTOCHECKBOX);
    auto a = Adapt<TacCheckBoxWnd>(w);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    platform::testing::RunUntilIdle();
    const POINT middle{GlyphSize / 2, GlyphTop + GlyphSize / 2};
    EXPECT_EQ(platform::testing::PixelAt(w, middle), COLORREF(ImageColor(adaptertest::IBoxUnchecked, 0)));
    // Nothing asks for a redraw or runs the message loop after this, so the new image must be on
    // screen by the time the call returns.
    SendMessageA(w, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(platform::testing::PixelAt(w, middle), COLORREF(ImageColor(adaptertest::IBoxChecked, 0)));
}

TEST_F(CheckBoxAdapter, CheckAndRadioPairGolden) {
    HWND check = Child("Button", "Gaveta", BS_AUTOCHECKBOX, 8, 8, 90, 20);
    HWND radio = Child("Button", "Cheque", BS_AUTORADIOBUTTON, 8, 32, 90, 20);
    auto a = Adapt<TacCheckBoxWnd>(check);
    auto b = Adapt<TacCheckBoxWnd>(radio);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    RedrawWindow(parent->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    platform::testing::RunUntilIdle();
    // The crop leaves 4 pixels around the pair: the buttons span 8 to 98 across and 8 to 52 down.
    const auto shot = platform::testing::Screenshot(parent->Handle()).Crop(RECT{4, 4, 102, 56});
    EXPECT_MATCHES_GOLDEN(shot, "CheckRadioPair.png");
}

// The same fixture on a skin that has no image for a checked radio button; the other options keep
// their defaults.
class CheckBoxWithoutRadioImage : public CheckBoxAdapter {
protected:
    adaptertest::AdapterSkinOptions Options() const override {
        adaptertest::AdapterSkinOptions o;
        o.RadioChecked = false;
        return o;
    }
};

TEST_F(CheckBoxWithoutRadioImage, CheckedRadioKeepsASixteenPixelBoxAndNoImage) {
    // Both buttons have the same caption, so the letter's own left margin cancels out when the two
    // positions are subtracted.
    HWND radio = Box(BS_AUTORADIOBUTTON, "W");
    HWND check = Child("Button", "W", BS_AUTOCHECKBOX, BoxX, BoxY + 30, BoxW, BoxH);
    auto a = Adapt<TacCheckBoxWnd>(radio);
    auto b = Adapt<TacCheckBoxWnd>(check);
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    auto withoutImage = Paint(radio);
    auto withImage = Paint(check);
    // Nothing drawn where the image would be.
    EXPECT_EQ(FirstInk(withoutImage.get(), 0), FirstInk(withoutImage.get(), 16));
    // The caption sits as far right as a 16-pixel image puts it: 3 pixels further than after a 13-pixel one.
    EXPECT_EQ(FirstInk(withoutImage.get(), 0) - FirstInk(withImage.get(), GlyphSize), 16 - GlyphSize);
}

// A parent answering the background request with a colour and drawing its owner-drawn children.
class OwnerParent {
public:
    // Two different colours, so a pixel tells whether it came from the background answer or from
    // the parent's own drawing.
    static constexpr int32_t Background = 0x2B4C6D;
    static constexpr int32_t Drawn = 0x7A1C3E;
    OwnerParent() {
        WNDCLASSA wc{};
        // A window class stays registered after its windows are gone, so a later instance finds it
        // and skips the registration.
        if (!GetClassInfoA(nullptr, "SmallOwnerParent", &wc)) {
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = "SmallOwnerParent";
            RegisterClassA(&wc);
        }
        wnd = CreateWindowExA(0, "SmallOwnerParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 160, 60, nullptr,
                              nullptr, nullptr, nullptr);
    }
    ~OwnerParent() { DestroyWindow(wnd); }
    HWND wnd;

private:
    static LRESULT CALLBACK Proc(HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) {
        // The answer is written through LParam, so a request without a record falls through to the
        // default handling.
        if (Msg == skin::SM_ALPHACMD && skin::SkinCommandCode(WParam) == skin::SCMD_GETPARENTBG && LParam) {
            auto& request = *reinterpret_cast<skin::TParentBgRequest*>(LParam);
            request.AnswerKind = 1;
            request.Color = Background;
            return 0;
        }
        if (Msg == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(LParam);
            RECT r = item->rcItem;
            // Leaves a 4-pixel rim undrawn. In the 60 x 24 button below, the fill covers columns 4
            // to 55 and rows 4 to 19, so (30, 12) is inside it and (1, 1) is not.
            InflateRect(&r, -4, -4);
            HBRUSH brush = CreateSolidBrush(COLORREF(Drawn));
            FillRect(item->hDC, &r, brush);
            DeleteObject(brush);
            return TRUE;
        }
        return DefWindowProcA(W, Msg, WParam, LParam);
    }
};

TEST_F(CheckBoxAdapter, OwnerDrawnKeepsItsDrawingOverTheParentsBackground) {
    OwnerParent owner;
    // The button must be a child of this window, since Windows sends WM_DRAWITEM to the parent of
    // an owner-drawn button.
    HWND w = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 24, owner.wnd,
                             nullptr, nullptr, nullptr);
    auto a = Adapt<TacCheckBoxWnd>(w);
    EXPECT_TRUE(a->OwnerDraw);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    platform::testing::RunUntilIdle();
    EXPECT_EQ(platform::testing::PixelAt(w, POINT{30, 12}), COLORREF(OwnerParent::Drawn));
    // The erase shows the parent's background.
    auto erased = Canvas32(60, 24);
    // Only the erase is requested, so no item is drawn and even the middle pixel must show the
    // background.
    SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DcOf(erased.get())), 0);
    EXPECT_EQ(ColourAt(erased.get(), 1, 1), OwnerParent::Background);
    EXPECT_EQ(ColourAt(erased.get(), 30, 12), OwnerParent::Background);
    // The adapter is released while its window still exists, and the parent window goes last, at
    // the end of the scope.
    a.reset();
    DestroyWindow(w);
}

} // namespace
