/*
 * Checks the conversions between numbers and text, the rounding functions and MulDiv, mostly
 * through tables of inputs with their exact results. Text follows the locale, with a comma for
 * decimals and a point for thousands, unless other format settings are passed in. Rounding differs
 * by function: FormatFloat and MulDiv take halves away from zero, while Round takes them to the
 * even neighbour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WinRtl.h"

using namespace vcl;

namespace {

TEST(Numbers, IntToStrAndHex) {
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(int64_t(1) << 40), "1099511627776");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The second argument is a minimum number of digits, so a longer value is not cut. A negative
    // number shows the full width of its type: 8 digits for 32 bits, 16 for 64.
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t(-1), 2), "FFFFFFFFFFFFFFFF");
}

TEST(Numbers, StrToIntAcceptsLeadingBlanksSignAndHex) {
    struct Case {
        const char* s;
        bool ok;
        int32_t value;
    } cases[] = {
        {"123", true, 123},
        {"  -7", true, -7},
        {"+7", true, 7},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"12 ", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"\t12", false, 0},
        {"1.5", false, 0},
    };
    // Hex may fill all 32 bits, so $FFFFFFFF is -1, while decimal text must fit the signed range
    // and 2147483648 fails. Blanks are accepted in front but not behind, and a tab is not a blank
    // here.
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.s, v), c.ok) << '"' << c.s << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.s;
        }
        // No row has the value -99, so getting it back proves that the default was used.
        EXPECT_EQ(StrToIntDef(c.s, -99), c.ok ? c.value : -99) << c.s;
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(Numbers, StrToIntErrorMessage) {
    try {
        StrToInt("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(Numbers, FloatToStrUsesCommaAndFifteenDigits) {
    struct Case {
        double v;
        const char* expected;
    } cases[] = {
        {1.5, "1,5"},
        {-0.25, "-0,25"},
        {0, "0"},
        {100, "100"},
        {0.1 + 0.2, "0,3"},
        {1e15, "1E15"},
        {1e14, "100000000000000"},
        {0.0001, "0,0001"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1,5E-7"},
        {2.0 / 3, "0,666666666666667"},
    };
    // 0.1 + 0.2 is 0.30000000000000004 in binary, and fifteen digits bring it back to 0,3. In
    // these rows plain notation runs from 0,00001 up to 1e14; 1e15 and 0.000001 go over to an
    // exponent.
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.v), c.expected) << c.v;
}

TEST(Numbers, StrToFloatAcceptsOnlyTheLocaleSeparator) {
    struct Case {
        const char* s;
        bool ok;
        double value;
    } cases[] = {
        {"1,5", true, 1.5},  {" -2,25 ", true, -2.25}, {"3", true, 3},      {",5", true, 0.5},
        {"1E3", true, 1000}, {"1,5e-1", true, 0.15},   {"1.5", false, 0},   {"", false, 0},
        {",", false, 0},     {"1e", false, 0},         {"1,2,3", false, 0}, {"inf", false, 0},
        {"1e999", false, 0},
    };
    // Unlike StrToInt, blanks are accepted on both sides. A point is refused, not taken as a
    // thousands mark, and 1e999 fails because it does not fit a double.
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloat(c.s, v), c.ok) << c.s;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.s;
        }
    }
    EXPECT_THROW(StrToFloat("x"), EConvertError);
    TFormatSettings dot = FormatSettings;
    dot.DecimalSeparator = '.';
    EXPECT_DOUBLE_EQ(StrToFloat("4.25", dot), 4.25);
}

TEST(Numbers, FormatFloatPictures) {
    struct Case {
        const char* format;
        double v;
        const char* expected;
    } cases[] = {
        {"0.00", 1.005, "1,01"}, // halves away from zero on the decimal digits
        {"0.00", 2.675, "2,68"},
        {"0.00", -1.5, "-1,50"},
        {"0.00", -0.001, "0,00"},
        {"0", 2.5, "3"},
        {"0", 0.4, "0"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0", 999, "999"},
        {"#.##", 0.5, ",5"},
        {"#.##", 1.0, "1"},
        {"000", 7, "007"},
        {"0.0#", 1.25, "1,25"},
        {"0.0#", 1.2, "1,2"},
        {"R$ #,##0.00", 10, "R$ 10,00"},
        {"0.00 'kg'", 3, "3,00 kg"},
        {"0.00;(0.00);zero", -2, "(2,00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"", 1.5, "1,5"},
    };
    // The stored 1.005 is slightly below the half, yet gives 1,01 because its decimal digits are
    // rounded. A result that rounds to zero loses its minus sign. With sections, the second one
    // formats negative values without the sign, so -2 becomes (2,00), and the third one takes
    // zero.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.v), c.expected) << c.format << " " << c.v;
}

TEST(Numbers, RoundIsHalfToEven) {
    struct Case {
        double v;
        int64_t expected;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},    {-0.5, 0},
                 {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e12 + 0.5, 1000000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.v), c.expected) << c.v;
    // Trunc and Int cut toward zero, not down to -3, and Frac keeps the sign, so the parts still
    // add up: -2 + -0.75 = -2.75.
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Int(-2.75), -2);
}

TEST(Numbers, RoundAndTruncRaiseWhereNoIntegerExists) {
    const double inf = std::numeric_limits<double>::infinity();
    // The last value is 2^63, one more than the largest int64_t. The range has to be tested before
    // the cast, since converting a double out of range is undefined in C++. -2^63 itself fits and
    // is accepted below.
    for (double v : {std::nan(""), inf, -inf, 9.3e18, -9.3e18, 9223372036854775808.0}) {
        EXPECT_THROW(Round(v), EInvalidOp) << v;
        EXPECT_THROW(Trunc(v), EInvalidOp) << v;
    }
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Round(9.2e18), int64_t(9200000000000000000));
    try {
        Round(std::nan(""));
    } catch (const EMathError& e) {
        // Caught through EMathError, so EInvalidOp must stay derived from it.
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
    }
}

TEST(Numbers, MulDivRoundsHalvesAwayFromZeroAndAnswersMinusOneWhenItCannot) {
    struct Case {
        int number, numerator, denominator, expected;
    } cases[] = {
        {10, 3, 4, 8},   // 7.5
        {-10, 3, 4, -8}, // -7.5
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, -4, -8},
        {7, 1, 3, 2}, // 2.33
        {8, 1, 3, 3}, // 2.67
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {0, 5, 7, 0},
        {100000, 100000, 100000, 100000}, // the product needs 64 bits
        {2147483647, 2, 2, 2147483647},
        {2147483647, 2, 1, -1}, // overflow
        {-2147483647, 2, 1, -1},
        {5, 5, 0, -1}, // division by zero
        {96, 72, 96, 72},
    };
    // The sign is that of the exact quotient: 10 * -3 / 4 is -7.5 and gives -8. Overflow is judged
    // on the final result, so 2147483647 * 2 / 2 is fine although the product passes 32 bits.
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << "*" << c.numerator << "/" << c.denominator;
}

} // namespace
