// Image values of a skin's options and the frame and border arithmetic of every painter.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMaskData.h"

namespace skin {

namespace {

int32_t PositiveOr(int32_t Value, int32_t Fallback) {
    return Value > 0 ? Value : Fallback;
}

// A MaskType below 0 counts as 0 here, so no division by zero or a negative row count.
int32_t RowDivisor(int32_t MaskType) {
    // The factor 3 makes a border a third of one row: MaskType 1 means two rows, so a height of 60
    // is divided by 6 and gives 10.
    return (std::max(MaskType, 0) + 1) * 3;
}

void SetBorders(TsMaskData& Mask, int32_t Horizontal, int32_t Vertical) {
    Mask.WL = Mask.WR = int16_t(Horizontal);
    Mask.WT = Mask.WB = int16_t(Vertical);
}

void SetBordersFromSize(TsMaskData& Mask, int32_t Width, int32_t Height) {
    // A border defaults to a third of a frame: 90 pixels with 3 frames give 90 / 9 = 10.
    // ImageCount must already be set and at least 1, or this divides by zero; MaskType must be set
    // as well.
    SetBorders(Mask, Width / (Mask.ImageCount * 3), Height / RowDivisor(Mask.MaskType));
}

// Kept inside the 16-bit field: a larger count must not wrap to zero or below.
int16_t AtLeastOne(int32_t Count) {
    // The clamp comes before the cast: 65536 would become 0 if cast directly, but here gives
    // 32767.
    return int16_t(std::clamp<int32_t>(Count, 1, INT16_MAX));
}

// Digits at 1-based positions From..To, every one a digit; a missing or other character raises as
// StrToInt does.
int32_t FixedNumber(const vcl::AnsiString& Value, size_t From, size_t To) {
    // A start beyond the end gives an empty text, because substr would otherwise throw its own
    // exception type instead of EConvertError.
    const vcl::AnsiString text =
        From <= Value.size() ? Value.substr(From - 1, To - From + 1) : vcl::AnsiString();
    // Checked before StrToInt because that also takes signs and hexadecimal text, which a fixed
    // field must not hold. A field cut off by the end of the value fails on its length.
    const bool digits = text.size() == To - From + 1 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits)
        throw vcl::EConvertError("'" + text + "' is not a valid integer value");
    return vcl::StrToInt(text);
}

// Four fields of four digits with one character between them, which is not checked:
// "@0010,0020,0110,0040" gives left 10, top 20, right 110, bottom 40.
vcl::TRect FixedRect(const vcl::AnsiString& Value) {
    return vcl::TRect(FixedNumber(Value, 2, 5), FixedNumber(Value, 7, 10), FixedNumber(Value, 12, 15),
                      FixedNumber(Value, 17, 20));
}

bool Contains(const vcl::AnsiString& Text, const char* Part) {
    return Text.find(Part) != vcl::AnsiString::npos;
}

} // namespace

int32_t MaskFrameWidth(const TsMaskData& Mask) {
    if (Mask.ImageCount <= 0)
        return 0;
    // Whole pixels only: 100 pixels in 3 frames give 33, and the last pixel belongs to no frame.
    return Mask.R.Width() / Mask.ImageCount;
}

int32_t MaskFrameHeight(const TsMaskData& Mask) {
    // A negative MaskType is refused here because -1 would make the divisor zero.
    if (Mask.MaskType < 0)
        return 0;
    return Mask.R.Height() / (Mask.MaskType + 1);
}

int32_t MaskBorderLeft(const TsMaskData& Mask) {
    return PositiveOr(Mask.WL, PositiveOr(Mask.BorderWidth, MaskFrameWidth(Mask)));
}

int32_t MaskBorderTop(const TsMaskData& Mask) {
    return PositiveOr(Mask.WT, PositiveOr(Mask.BorderWidth, MaskFrameHeight(Mask)));
}

int32_t MaskBorderRight(const TsMaskData& Mask) {
    return PositiveOr(Mask.WR, PositiveOr(Mask.BorderWidth, MaskFrameWidth(Mask)));
}

int32_t MaskBorderBottom(const TsMaskData& Mask) {
    return PositiveOr(Mask.WB, PositiveOr(Mask.BorderWidth, MaskFrameHeight(Mask)));
}

TacImageValueForm ImageValueForm(const vcl::AnsiString& Value) {
    if (Value.empty())
        return TacImageValueForm::None;
    switch (Value[0]) {
    case '!':
        return TacImageValueForm::OwnImage;
    case '@':
        return TacImageValueForm::MasterPiece;
    case '^':
        return TacImageValueForm::BorderedPiece;
    case '~':
        return TacImageValueForm::TexturePiece;
    default:
        break;
    }
    // A '#' anywhere rules out the plain file form, even when the value also contains ".BMP".
    if (!Contains(Value, "#"))
        return Contains(vcl::AnsiUpperCase(Value), ".BMP") ? TacImageValueForm::PlainImage
                                                           : TacImageValueForm::None;
    return Value == "#" ? TacImageValueForm::None : TacImageValueForm::FreeLayout;
}

TsMaskData ParseMasterPieceValue(const vcl::AnsiString& Value) {
    TsMaskData mask;
    mask.R = FixedRect(Value);
    // One digit, so 0 to 9 frames can be written; 0 becomes 1 to keep later divisions valid.
    mask.ImageCount = AtLeastOne(FixedNumber(Value, 22, 22));
    mask.MaskType = int16_t(FixedNumber(Value, 24, 24));
    mask.ImgType = 2;
    return mask;
}

TsMaskData ParseBorderedPieceValue(const vcl::AnsiString& Value) {
    TsMaskData mask;
    mask.R = FixedRect(Value);
    mask.WL = int16_t(FixedNumber(Value, 22, 25));
    mask.WT = int16_t(FixedNumber(Value, 27, 30));
    mask.WR = int16_t(FixedNumber(Value, 32, 35));
    mask.WB = int16_t(FixedNumber(Value, 37, 40));
    mask.ImageCount = AtLeastOne(FixedNumber(Value, 42, 42));
    mask.MaskType = int16_t(FixedNumber(Value, 44, 44));
    mask.DrawMode = int16_t(FixedNumber(Value, 46, 46));
    mask.BorderWidth = int16_t(FixedNumber(Value, 48, 48));
    mask.ImgType = 0;
    // The fields are unsigned digits, so a zero sum means that all four are zero. A single width
    // above zero keeps the four as written; otherwise BorderWidth fills them, or a third of the
    // frame when that is zero too.
    if (mask.WL + mask.WT + mask.WR + mask.WB == 0) {
        if (mask.BorderWidth != 0)
            SetBorders(mask, mask.BorderWidth, mask.BorderWidth);
        else
            SetBordersFromSize(mask, mask.R.Width(), mask.R.Height());
    }
    return mask;
}

TsMaskData ParseTexturePieceValue(const vcl::AnsiString& Value) {
    TsMaskData mask;
    mask.R = FixedRect(Value);
    mask.ImageCount = 1;
    mask.DrawMode = int16_t(FixedNumber(Value, 22, 23));
    // The row digit may be left out: a value that ends after the two digits of the draw mode has
    // one row.
    mask.MaskType = Value.size() >= 25 ? int16_t(FixedNumber(Value, 25, 25)) : int16_t(0);
    mask.ImgType = 1;
    return mask;
}

vcl::AnsiString OwnImageFileName(const vcl::AnsiString& Value) {
    return ExtractDelimitedWord(1, Value, MakeCharSet("!"));
}

TsMaskData ParseOwnImageValue(const vcl::AnsiString& Value, int32_t Width, int32_t Height) {
    const TacCharSet bang = MakeCharSet("!");
    // The word count decides what was given: with fewer than 5 words the borders come from the
    // image's size, and with fewer than 9 the draw mode is 1.
    const int32_t words = WordCountBySet(Value, bang);
    TsMaskData mask;
    mask.R = vcl::TRect(0, 0, Width, Height);
    mask.ImageCount = AtLeastOne(WordToInt(2, Value, bang));
    mask.MaskType = int16_t(WordToInt(3, Value, bang));
    // Clamped before the cast to 8 bits, so 300 gives 4 instead of wrapping to 44.
    mask.ImgType = uint8_t(std::clamp(WordToInt(4, Value, bang), 0, 4));
    if (words < 5)
        SetBordersFromSize(mask, Width, Height);
    else {
        mask.WL = int16_t(WordToInt(5, Value, bang));
        mask.WT = int16_t(WordToInt(6, Value, bang));
        mask.WR = int16_t(WordToInt(7, Value, bang));
        mask.WB = int16_t(WordToInt(8, Value, bang));
    }
    mask.DrawMode = words < 9 ? int16_t(1) : int16_t(WordToInt(9, Value, bang));
    return mask;
}

// Three frames in two rows are assumed: a 90 by 60 image gets borders of 90 / 9 = 10 and 60 / 6 =
// 10.
TsMaskData PlainImageLayout(int32_t Width, int32_t Height) {
    TsMaskData mask;
    mask.R = vcl::TRect(0, 0, Width, Height);
    mask.ImageCount = 3;
    mask.MaskType = 1;
    SetBordersFromSize(mask, Width, Height);
    return mask;
}

// "#X (0,0,90,40) (3,1)" splits into "#X", "0,0,90,40" and "3,1": 3 frames, two rows, borders 90 /
// 9 = 10 and 40 / 6 = 6. A space inside the brackets would split a list into two words, so the
// numbers are separated by commas alone.
TsMaskData ParseFreeLayoutValue(const vcl::AnsiString& Value) {
    const TacCharSet words = MakeCharSet(" ()");
    const TacCharSet numbers = MakeCharSet(", ");
    const vcl::AnsiString rect = ExtractDelimitedWord(2, Value, words);
    const vcl::AnsiString counts = ExtractDelimitedWord(3, Value, words);
    const int32_t countWords = WordCountBySet(counts, numbers);
    TsMaskData mask;
    mask.R = vcl::TRect(WordToInt(1, rect, numbers), WordToInt(2, rect, numbers), WordToInt(3, rect, numbers),
                        WordToInt(4, rect, numbers));
    mask.ImageCount = AtLeastOne(WordToInt(1, counts, numbers));
    mask.MaskType = int16_t(std::max(WordToInt(2, counts, numbers), 0));
    // A missing or negative border counts as 0, which selects the borders worked out from the
    // frame size below.
    mask.BorderWidth = countWords >= 3 ? int16_t(std::max(WordToInt(3, counts, numbers), 0)) : int16_t(0);
    mask.DrawMode = countWords >= 4 ? int16_t(WordToInt(4, counts, numbers)) : int16_t(1);
    if (mask.BorderWidth != 0)
        SetBorders(mask, mask.BorderWidth, mask.BorderWidth);
    else
        SetBordersFromSize(mask, mask.R.Width(), mask.R.Height());
    return mask;
}

} // namespace skin
