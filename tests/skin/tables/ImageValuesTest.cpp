// Image values of a skin's options, each form's parser, and the frame and border arithmetic.
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "skin/core/sMaskData.h"

namespace {

using skin::TacImageValueForm;
using skin::TsMaskData;
using vcl::TRect;

// Filled by position in the cases below. BorderWidth stands before DrawMode here, while the "^"
// values write DrawMode first, so the last two numbers of such a value appear swapped.
struct Layout {
    TRect R;
    int ImageCount, MaskType, BorderWidth, DrawMode, ImgType;
    int WL, WT, WR, WB;
};

// EXPECT rather than ASSERT, so one run reports every field that differs. A failure is reported at
// a line in here, not at the caller, and has to be traced back by its values.
void ExpectLayout(const TsMaskData& m, const Layout& e) {
    EXPECT_EQ(m.R.left, e.R.left);
    EXPECT_EQ(m.R.top, e.R.top);
    EXPECT_EQ(m.R.right, e.R.right);
    EXPECT_EQ(m.R.bottom, e.R.bottom);
    EXPECT_EQ(m.ImageCount, e.ImageCount);
    EXPECT_EQ(m.MaskType, e.MaskType);
    EXPECT_EQ(m.BorderWidth, e.BorderWidth);
    EXPECT_EQ(m.DrawMode, e.DrawMode);
    EXPECT_EQ(m.ImgType, e.ImgType);
    EXPECT_EQ(m.WL, e.WL);
    EXPECT_EQ(m.WT, e.WT);
    EXPECT_EQ(m.WR, e.WR);
    EXPECT_EQ(m.WB, e.WB);
}

TEST(ImageValueForm, DecidedByFirstCharacterThenBmpOrHash) {
    // The leading sign decides first. After that a "#" outranks ".bmp", as "a.bmp#" is a free
    // layout, but a "#" standing alone is nothing. A JPEG name has no form here and gives None.
    const struct {
        const char* value;
        TacImageValueForm form;
    } cases[] = {
        {"!A.PNG!1", TacImageValueForm::OwnImage},
        {"@0000,0000,0001,0001,1,0", TacImageValueForm::MasterPiece},
        {"^x", TacImageValueForm::BorderedPiece},
        {"~x", TacImageValueForm::TexturePiece},
        {"box.bmp", TacImageValueForm::PlainImage},
        {"#A (1,2,3,4) (1,0)", TacImageValueForm::FreeLayout},
        {"#", TacImageValueForm::None},
        {"0xC0C0C0", TacImageValueForm::None},
        {"", TacImageValueForm::None},
        {"texture.jpg", TacImageValueForm::None},
        {"a.bmp#", TacImageValueForm::FreeLayout},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skin::ImageValueForm(c.value), c.form) << c.value;
}

TEST(ImageValueParsers, FixedPositionForms) {
    // A frame of the "@" piece: 100 / 3 wide, 40 / 2 high.
    const TsMaskData at = skin::ParseMasterPieceValue("@0010,0020,0110,0060,3,1");
    // The mask type counts extra rows: type 1 means two, hence 40 / 2 = 20. The width divides as
    // an integer, so 100 / 3 gives 33 and the last pixel column belongs to no frame.
    ExpectLayout(at, {TRect(10, 20, 110, 60), 3, 1, 0, 0, 2, 0, 0, 0, 0});
    EXPECT_EQ(skin::MaskFrameWidth(at), 33);
    EXPECT_EQ(skin::MaskFrameHeight(at), 20);

    // All four widths are zero, so the BorderWidth of 5, the last number, is used for every side.
    ExpectLayout(skin::ParseBorderedPieceValue("^0000,0000,0030,0020,0000,0000,0000,0000,1,0,2,5"),
                 {TRect(0, 0, 30, 20), 1, 0, 5, 2, 0, 5, 5, 5, 5});
    // Widths that are given, 4, 3, 2 and 1, are taken as they stand, in the order left, top,
    // right, bottom.
    ExpectLayout(skin::ParseBorderedPieceValue("^0000,0040,0024,0064,0004,0003,0002,0001,2,1,0,0"),
                 {TRect(0, 40, 24, 64), 2, 1, 0, 0, 0, 4, 3, 2, 1});
    // No widths and no BorderWidth: from the rectangle, 60 / (2 * 3) and 36 / ((1 + 1) * 3).
    ExpectLayout(skin::ParseBorderedPieceValue("^0000,0000,0060,0036,0000,0000,0000,0000,2,1,3,0"),
                 {TRect(0, 0, 60, 36), 2, 1, 0, 3, 0, 10, 6, 10, 6});

    // The mask type may be left out of a texture piece and then reads 0, while DrawMode always
    // takes two digits.
    ExpectLayout(skin::ParseTexturePieceValue("~0000,0000,0032,0032,00"),
                 {TRect(0, 0, 32, 32), 1, 0, 0, 0, 1, 0, 0, 0, 0});
    ExpectLayout(skin::ParseTexturePieceValue("~0001,0002,0033,0034,07,2"),
                 {TRect(1, 2, 33, 34), 1, 2, 0, 7, 1, 0, 0, 0, 0});
}

TEST(ImageValueParsers, FixedPositionFormsRefuseShortValuesAndNonDigits) {
    // Fields are read at fixed positions, so each value here breaks the width of a field, its
    // digits or the number of fields. Blanks and signs, which ordinary number parsing might
    // accept, are errors too.
    const char* bad[] = {
        "@0010,0020,0110,0060,3",                         // no MaskType
        "@0010,0020,0110,006",                            // cut in the rectangle
        "@0010,0020,01x0,0060,3,1",                       // a letter
        "@0010,0020, 110,0060,3,1",                       // a blank where a digit belongs
        "@-010,0020,0110,0060,3,1",                       // a sign
        "^0000,0040,0024,0064,0004,0004,0004,0004,2,1,0", // no BorderWidth
        "~0000,0000,0032,0032,0",                         // DrawMode of one digit
        "~0000,0000,0032,0032,00,x",                      // MaskType not a digit
    };
    for (const char* value : bad) {
        // Each form has a parser of its own, so the first character picks the one that has to
        // throw.
        EXPECT_THROW(
            {
                switch (value[0]) {
                case '@':
                    skin::ParseMasterPieceValue(value);
                    break;
                case '^':
                    skin::ParseBorderedPieceValue(value);
                    break;
                default:
                    skin::ParseTexturePieceValue(value);
                }
            },
            vcl::EConvertError)
            << value;
    }
}

// The count divides the width when borders are derived, so a stored 0 would lead to a division by
// zero. The four parsers that read a count each raise it to 1.
TEST(ImageValueParsers, ImageCountBelowOneIsStoredAsOne) {
    EXPECT_EQ(skin::ParseMasterPieceValue("@0000,0000,0030,0030,0,0").ImageCount, 1);
    EXPECT_EQ(skin::ParseBorderedPieceValue("^0000,0000,0030,0030,0000,0000,0000,0000,0,0,0,0").ImageCount,
              1);
    EXPECT_EQ(skin::ParseOwnImageValue("!A.BMP!0!0", 30, 30).ImageCount, 1);
    EXPECT_EQ(skin::ParseFreeLayoutValue("#A (0,0,30,30) (0,0)").ImageCount, 1);
}

TEST(ImageValueParsers, OwnImageForm) {
    // The name is the text between the first and the second "!", without the numbers after it.
    EXPECT_EQ(skin::OwnImageFileName("!CLOSE.PNG!3!1!0!0!0!0!0!0"), "CLOSE.PNG");
    // Fewer than five words: widths from the image, 90 / (3 * 3) and 40 / ((1 + 1) * 3); DrawMode 1.
    ExpectLayout(skin::ParseOwnImageValue("!A.PNG!3!1", 90, 40),
                 {TRect(0, 0, 90, 40), 3, 1, 0, 1, 0, 10, 6, 10, 6});
    // All nine words, counting the file name: 3 images, mask type 1, ImgType 0, widths 2, 3, 4 and
    // 5, and DrawMode 4 at the end.
    ExpectLayout(skin::ParseOwnImageValue("!BUTTON.BMP!3!1!0!2!3!4!5!4", 90, 40),
                 {TRect(0, 0, 90, 40), 3, 1, 0, 4, 0, 2, 3, 4, 5});
    // Fewer than nine: DrawMode 1; ImgType above 4 is 4; words that are no number read 0.
    ExpectLayout(skin::ParseOwnImageValue("!A.BMP!2!x!9!1!1!1!1", 20, 10),
                 {TRect(0, 0, 20, 10), 2, 0, 0, 1, 4, 1, 1, 1, 1});
    // A MaskType below 0 divides as 0, ImgType below 0 is 0.
    ExpectLayout(skin::ParseOwnImageValue("!A.BMP!1!-1!-3", 30, 30),
                 {TRect(0, 0, 30, 30), 1, -1, 0, 1, 0, 10, 10, 10, 10});
}

TEST(ImageValueParsers, PlainAndFreeLayoutForms) {
    // A plain file name carries no numbers, so three images and mask type 1 are assumed. The
    // widths are a third of a frame: 90 / (3 * 3) = 10 and 60 / (2 * 3) = 10.
    ExpectLayout(skin::PlainImageLayout(90, 60), {TRect(0, 0, 90, 60), 3, 1, 0, 0, 0, 10, 10, 10, 10});
    // Commas inside a word; blanks end words.
    const TsMaskData free = skin::ParseFreeLayoutValue("#GROUP (10,20,110,60) (2,0)");
    // Two images and one row without a border width: 100 / (2 * 3) = 16 across and 40 / (1 * 3) =
    // 13 down. DrawMode is not given and becomes 1.
    ExpectLayout(free, {TRect(10, 20, 110, 60), 2, 0, 0, 1, 0, 16, 13, 16, 13});
    EXPECT_EQ(skin::MaskFrameWidth(free), 50);
    EXPECT_EQ(skin::MaskFrameHeight(free), 40);
    // The third number, 4, is the border width and sets all four sides, so nothing is derived from
    // the rectangle. The fourth is DrawMode.
    ExpectLayout(skin::ParseFreeLayoutValue("#A (0,0,30,30) (1,0,4,7)"),
                 {TRect(0, 0, 30, 30), 1, 0, 4, 7, 0, 4, 4, 4, 4});
    // Counts below their minimums, and words that are no number.
    ExpectLayout(skin::ParseFreeLayoutValue("#A (0,0,x,30) (-2,-1,-5)"),
                 {TRect(0, 0, 0, 30), 1, 0, 0, 1, 0, 0, 10, 0, 10});
    // A name without brackets is still a valid value: an empty rectangle with the default count
    // and DrawMode.
    ExpectLayout(skin::ParseFreeLayoutValue("#A"), {TRect(), 1, 0, 0, 1, 0, 0, 0, 0, 0});
}

TEST(MaskArithmetic, FramesAndBordersDoNotDependOnCallOrder) {
    TsMaskData m;
    m.R = TRect(0, 0, 90, 60);
    // Frames are 90 / count by 60 / (type + 1), so count 4 and type 3 give 22 by 15. A count of 0
    // and a type of -1 would both divide by zero and must answer 0. A side takes its own width if
    // that is positive, else BorderWidth, else the whole frame, which is why -1 acts as not set.
    const struct {
        int imageCount, maskType, border, wl, wt;
        int frameW, frameH, left, top, right, bottom;
    } cases[] = {
        {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0},        {1, 0, 0, 0, 0, 90, 60, 90, 60, 90, 60},
        {3, 1, 0, 0, 0, 30, 30, 30, 30, 30, 30},   {3, 2, 0, 0, 0, 30, 20, 30, 20, 30, 20},
        {3, 2, 5, 0, 0, 30, 20, 5, 5, 5, 5},       {3, 2, 5, 7, 8, 30, 20, 7, 8, 5, 5},
        {4, 3, 0, -1, -1, 22, 15, 22, 15, 22, 15},
    };
    for (const auto& c : cases) {
        m.ImageCount = int16_t(c.imageCount);
        m.MaskType = int16_t(c.maskType);
        m.BorderWidth = int16_t(c.border);
        m.WL = int16_t(c.wl);
        m.WT = int16_t(c.wt);
        // Right and bottom have no width of their own in any case. With BorderWidth 5 and left and
        // top at 7 and 8, they must therefore fall back to 5.
        m.WR = m.WB = 0;
        // Right and bottom first, then left: the answers stay the same.
        EXPECT_EQ(skin::MaskBorderRight(m), c.right);
        EXPECT_EQ(skin::MaskBorderBottom(m), c.bottom);
        EXPECT_EQ(skin::MaskBorderLeft(m), c.left);
        EXPECT_EQ(skin::MaskBorderTop(m), c.top);
        // Right is asked again after left and top, so an answer cached in the mask by one of those
        // calls would show up here.
        EXPECT_EQ(skin::MaskBorderRight(m), c.right);
        EXPECT_EQ(skin::MaskFrameWidth(m), c.frameW);
        EXPECT_EQ(skin::MaskFrameHeight(m), c.frameH);
    }
}

} // namespace
