// The skinned push button's state and geometry: which state it shows, which image each state takes, and
// where the image and the caption go for every alignment, with and without margins, pressed or not.
#include <gtest/gtest.h>

#include <string>

#include "ButtonFixture.h"
#include "skin/forms/sButton.h"

namespace {

using namespace buttontest;
using skin::TsButton;
using vcl::TRect;

class ButtonState : public ButtonTest {
protected:
    // The default 100 x 60 is the size the rectangle table is worked out for, and the empty
    // caption measures 0 x 0 there. The focus taker is added first, so the button does not start
    // out focused and hot.
    TsButton* Shown(int Width = 100, int Height = 60, const char* Caption = "") {
        AddFocusTaker();
        TsButton* b = Add<TsButton>(20, 30, Width, Height, Caption);
        ShowForm();
        return b;
    }
};

// Pushed, the process-wide flag and Down each give 2, and they come before Hovered and the default
// look, which give 1. Every row writes all five inputs, so nothing is left over from the row
// before.
TEST_F(ButtonState, CurrentStateFollowsPushHoverDownAndTheDefaultLook) {
    struct Row {
        const char* Name;
        bool Pushed, ShowPressed, Hovered, Down, DefaultLook;
        int Expected;
    } rows[] = {
        {"nothing", false, false, false, false, false, 0},
        {"pushed, mouse released elsewhere", true, false, false, false, false, 2},
        {"pushed under the mouse", true, false, true, false, false, 2},
        {"the process shows pressed", false, true, false, false, false, 2},
        {"down", false, false, false, true, false, 2},
        {"hovered", false, false, true, false, false, 1},
        {"default look", false, false, false, false, true, 1},
        {"down wins over hover", false, false, true, true, false, 2},
    };
    TsButton* b = Shown();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Sets the push state without any mouse message, which is how a button can be pushed while
        // the mouse is not over it.
        SendMessageA(b->Handle(), BM_SETSTATE, r.Pushed, 0);
        // This flag is shared by all buttons of the process. The last row sets it to false, so
        // later tests do not start with a pressed look.
        skin::ButtonShowPressed = r.ShowPressed;
        b->SkinData()->Hovered = r.Hovered;
        b->SetDown(r.Down);
        b->SetButtonStyle(r.DefaultLook);
        EXPECT_EQ(b->CurrentState(), r.Expected);
        EXPECT_EQ(b->Core().DefaultLook(), r.DefaultLook);
        // The default look has to be kept outside the window style: BS_DEFPUSHBUTTON lies in the
        // same type bits as BS_OWNERDRAW and would replace it.
        EXPECT_EQ(DWORD(GetWindowLongA(b->Handle(), GWL_STYLE)) & BS_TYPEMASK, DWORD(BS_OWNERDRAW))
            << "the window stays owner-drawn";
    }
}

TEST_F(ButtonState, EachStateTakesItsImageOrFallsBackToImageIndex) {
    // Five images, so 0 to 4 are valid indexes, and each state is given a different one.
    auto images = FlatImages(8, 8, {0x102030, 0x203040, 0x304050, 0x405060, 0x506070});
    TsButton* b = Shown();
    b->SetImages(images.get());
    b->SetImageIndex(0);
    // Disabled comes before hover, and pressed before both focus and hover. An index of -1 or one
    // past the list falls back to ImageIndex: with five images a pressed index of 9 gives 0.
    struct Row {
        const char* Name;
        int Hot, Pressed, Selected, Disabled;
        bool Hovered, Down, Focused, Enabled;
        int Expected;
    } rows[] = {
        {"normal", 1, 2, 3, 4, false, false, false, true, 0},
        {"hot", 1, 2, 3, 4, true, false, false, true, 1},
        {"hot without its own image", -1, 2, 3, 4, true, false, false, true, 0},
        {"pressed", 1, 2, 3, 4, true, true, false, true, 2},
        {"pressed, index past the list", 1, 9, 3, 4, false, true, false, true, 0},
        {"focused", 1, 2, 3, 4, false, false, true, true, 3},
        {"focused and pressed", 1, 2, 3, 4, false, true, true, true, 2},
        {"disabled", 1, 2, 3, 4, true, false, false, false, 4},
        {"disabled without its own image", 1, 2, 3, -1, false, false, false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        b->SetHotImageIndex(r.Hot);
        b->SetPressedImageIndex(r.Pressed);
        b->SetSelectedImageIndex(r.Selected);
        b->SetDisabledImageIndex(r.Disabled);
        // Before the focus is moved, since a disabled window cannot take it.
        b->SetEnabled(r.Enabled);
        // The focus stays where the last row left it, so rows without it must hand it back.
        if (r.Focused)
            b->SetFocus();
        else
            focusTaker->SetFocus();
        platform::testing::RunUntilIdle();
        // Hovered and Down are set last, after the focus change and its messages have been worked
        // off, so these cannot alter them before the index is read.
        b->SkinData()->Hovered = r.Hovered;
        b->SetDown(r.Down);
        EXPECT_EQ(b->ImageIndexByState(), r.Expected);
    }
    // The list is local and goes before the button does, so it is taken away first.
    b->SetImages(nullptr);
}

// Button 100 x 60, ContentMargin 6, images 16 x 12, no caption (0 x 0), margins none or (3, 10, 5, 2).
TEST_F(ButtonState, GlyphAndCaptionRectanglesForEveryAlignment) {
    auto images = FlatImages(16, 12, {0x102030});
    // Left with margins: the glyph starts at 6 + 3 = 9 and ends at 25, and the caption starts at
    // 25 + 5 = 30. Top with margins: the glyph runs from 6 + 10 = 16 to 28, the caption's room
    // from 28 + 6 = 34 to 54, and its middle is 44. Only margins along the line of glyph and
    // caption count. A command link ignores the alignment and puts ContentMargin before its text:
    // 25 + 5 + 6 = 36.
    struct Row {
        const char* Name;
        skin::TImageAlignment Alignment;
        bool Margins, CommandLink, WithImages;
        TRect Glyph, Caption;
    } rows[] = {
        {"left", skin::iaLeft, false, false, true, TRect(6, 24, 22, 36), TRect(22, 30, 94, 30)},
        {"left, margins", skin::iaLeft, true, false, true, TRect(9, 24, 25, 36), TRect(30, 30, 94, 30)},
        {"right", skin::iaRight, false, false, true, TRect(78, 24, 94, 36), TRect(6, 30, 78, 30)},
        {"right, margins", skin::iaRight, true, false, true, TRect(73, 24, 89, 36), TRect(6, 30, 70, 30)},
        {"top", skin::iaTop, false, false, true, TRect(42, 6, 58, 18), TRect(6, 39, 94, 39)},
        {"top, margins", skin::iaTop, true, false, true, TRect(42, 16, 58, 28), TRect(6, 44, 94, 44)},
        {"bottom", skin::iaBottom, false, false, true, TRect(42, 42, 58, 54), TRect(6, 21, 94, 21)},
        {"bottom, margins", skin::iaBottom, true, false, true, TRect(42, 40, 58, 52), TRect(6, 20, 94, 20)},
        {"centre", skin::iaCenter, false, false, true, TRect(42, 24, 58, 36), TRect(49, 30, 51, 30)},
        {"command link", skin::iaRight, false, true, true, TRect(6, 6, 22, 18), TRect(28, 6, 94, 6)},
        {"command link, margins", skin::iaLeft, true, true, true, TRect(9, 6, 25, 18), TRect(36, 6, 94, 6)},
        {"command link without images: 32 x 32", skin::iaLeft, false, true, false, TRect(),
         TRect(44, 6, 94, 6)},
        {"no images", skin::iaLeft, true, false, false, TRect(), TRect(49, 30, 51, 30)},
    };
    TsButton* b = Shown();
    // The whole table runs again pressed. For the left row the glyph becomes (7, 25, 23, 37) and
    // the caption (23, 31, 95, 31).
    for (bool pressed : {false, true})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.Name) + (pressed ? ", pressed" : ""));
            b->SetImages(r.WithImages ? images.get() : nullptr);
            b->SetImageIndex(0);
            b->SetImageAlignment(r.Alignment);
            b->ImageMargins()->SetLeft(r.Margins ? 3 : 0);
            b->ImageMargins()->SetTop(r.Margins ? 10 : 0);
            b->ImageMargins()->SetRight(r.Margins ? 5 : 0);
            b->ImageMargins()->SetBottom(r.Margins ? 2 : 0);
            b->SetStyle(r.CommandLink ? skin::bsCommandLink : skin::bsPushButton);
            b->SetDown(pressed);
            TRect glyph = r.Glyph, caption = r.Caption;
            if (pressed) {
                // Without images the glyph rectangle stays at zero and is not moved. The caption
                // is moved even though it has no height here.
                if (!glyph.IsEmpty())
                    OffsetRect(&glyph, 1, 1);
                OffsetRect(&caption, 1, 1);
            }
            EXPECT_EQ(b->GlyphRect(), glyph);
            EXPECT_EQ(b->CaptionRect(), caption);
        }
    b->SetImages(nullptr);
}

// With a caption the free room is shared around its measured size.
TEST_F(ButtonState, ACaptionIsCentredInTheRoomTheImageLeaves) {
    auto images = FlatImages(16, 12, {0x102030});
    TsButton* b = Shown(100, 60, "Localizar");
    b->SetImages(images.get());
    b->SetImageIndex(0);
    const vcl::TSize text = b->CaptionSize();
    // With an empty size the formulas below would hold without testing any centring.
    ASSERT_GT(text.cx, 0);
    ASSERT_GT(text.cy, 0);
    b->SetImageAlignment(skin::iaTop);
    // The text's size depends on the font, so the expected values are worked out from it. The
    // image ends at 18 and ContentMargin follows, so the room is 24 to 54. A text 14 high lies
    // from 24 + 8 = 32 to 46.
    EXPECT_EQ(b->CaptionRect(), TRect(6, 24 + (30 - text.cy) / 2, 94, 24 + (30 - text.cy) / 2 + text.cy));
    b->SetImageAlignment(skin::iaCenter);
    // The centred caption is one pixel wider than the text on each side: 50 wide gives 24 to 76.
    // Top and bottom are each measured from their own edge, so an odd height gains a pixel: 13
    // high gives 23 to 37.
    EXPECT_EQ(b->CaptionRect(), TRect((100 - text.cx) / 2 - 1, (60 - text.cy) / 2,
                                      (100 - text.cx) / 2 + 1 + text.cx, 60 - (60 - text.cy) / 2));
    b->SetImages(nullptr);
}

TEST_F(ButtonState, ImageMarginsAssignOnceAndIgnoreUnchangedValues) {
    skin::TImageMargins a, b;
    int changes = 0;
    a.OnChange = [&](vcl::TObject*) { ++changes; };
    a.SetTop(4);
    a.SetTop(4);
    EXPECT_EQ(changes, 1);
    // No OnChange is set on b, so the setters must also work without a handler.
    b.SetLeft(1);
    b.SetTop(2);
    b.SetRight(3);
    b.SetBottom(4);
    a.Assign(&b);
    // Assign changes all four sides but reports once, which makes 2 with the first SetTop.
    EXPECT_EQ(changes, 2);
    // Each side has its own decimal digit, 1 + 20 + 300 + 4000, so two sides swapped by Assign
    // would give another number.
    EXPECT_EQ(a.Left() + a.Top() * 10 + a.Right() * 100 + a.Bottom() * 1000, 4321);
}

} // namespace
