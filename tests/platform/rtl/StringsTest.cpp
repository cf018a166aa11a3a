/*
 * Pins down the string routines' results at their edges: arguments outside the string, bytes above
 * ASCII, empty input and replacement flags. Most tests run literals or small case tables through
 * one routine and compare the result, streaming the inputs so that a failing row can be told
 * apart. Accented literals carry the _ansi suffix, which makes them Windows-1252 with one byte per
 * character, so positions and case mapping work on single bytes. The last test covers class names
 * and freeing of objects.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

using namespace vcl;

namespace {

struct CopyCase {
    const char* s;
    int index, count;
    const char* expected;
};

TEST(Strings, CopyClampsOutOfRangeArguments) {
    // A start below 1 moves to 1 without shortening the count: index -5 with count 2 still gives
    // "ab".
    const CopyCase cases[] = {
        {"abcdef", 2, 3, "bcd"}, {"abcdef", 0, 2, "ab"}, {"abcdef", -5, 2, "ab"}, {"abcdef", 5, 100, "ef"},
        {"abcdef", 7, 1, ""},    {"abcdef", 3, 0, ""},   {"abcdef", 3, -1, ""},   {"", 1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Copy(c.s, c.index, c.count), c.expected) << c.s << " " << c.index << " " << c.count;
}

TEST(Strings, PosDeleteInsertAreOneBased) {
    EXPECT_EQ(Pos("c", "abcabc"), 3);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    // The accented letter takes one byte, so R is byte 9; as UTF-8 it would be byte 10.
    EXPECT_EQ(Pos("Restante", "Memória Restante"_ansi), 9); // byte positions

    struct DeleteCase {
        int index, count;
        // Unlike Copy, Delete does not clamp a low index: 0 removes nothing. A count past the end
        // stops at the end.
        const char* expected;
    } deletes[] = {{2, 2, "adef"}, {0, 2, "abcdef"}, {7, 1, "abcdef"}, {5, 100, "abcd"}, {1, 0, "abcdef"}};
    for (const auto& c : deletes) {
        AnsiString s = "abcdef";
        Delete(s, c.index, c.count);
        EXPECT_EQ(s, c.expected) << c.index << " " << c.count;
    }

    struct InsertCase {
        // Insert clamps at both ends, so 99 appends and -3 prepends.
        int index;
        const char* expected;
    } inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {99, "abcXY"}, {-3, "XYabc"}};
    for (const auto& c : inserts) {
        AnsiString s = "abc";
        Insert("XY", s, c.index);
        EXPECT_EQ(s, c.expected) << c.index;
    }
}

TEST(Strings, TrimRemovesBlanksAndControls) {
    EXPECT_EQ(Trim(" \t\r\n abc \x01\n"), "abc");
    EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
    EXPECT_EQ(TrimRight("  a b  "), "  a b");
    EXPECT_EQ(Trim("   "), "");
    // Byte 0xA0 is negative as a signed char, so a signed "not above space" comparison would strip
    // it.
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0"); // no-break space is text
    EXPECT_EQ(StringOfChar('-', 3), "---");
    EXPECT_EQ(StringOfChar('-', -1), "");
}

TEST(Strings, CaseConversion) {
    EXPECT_EQ(UpperCase("ação x"_ansi), "AçãO X"_ansi); // ASCII only
    EXPECT_EQ(LowerCase("AÇÃO X"_ansi), "aÇÃo x"_ansi);
    // A fixed offset of 0x20 is not enough: ÿ is 0xFF but Ÿ is 0x9F, and ÷ (0xF7) would turn into
    // × (0xD7).
    EXPECT_EQ(AnsiUpperCase("ção ÿ š œ ž éü ß ÷"_ansi), "ÇÃO Ÿ Š Œ Ž ÉÜ ß ÷"_ansi);
    EXPECT_EQ(AnsiLowerCase("ÇÃO Ÿ Š Œ Ž ÉÜ × ÀÞ"_ansi), "ção ÿ š œ ž éü × àþ"_ansi);
}

TEST(Strings, Comparisons) {
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "abd"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_NE(CompareText("ç"_ansi, "Ç"_ansi), 0); // ASCII only
    EXPECT_TRUE(SameText("Sistema", "SISTEMA"));
    EXPECT_EQ(AnsiCompareText("ç"_ansi, "Ç"_ansi), 0);
    EXPECT_TRUE(AnsiSameText("AÇÃO"_ansi, "ação"_ansi));
    // Accented letters sort with their base letter, not after 'z'.
    EXPECT_LT(AnsiCompareText("ábaco"_ansi, "bola"), 0);
    EXPECT_LT(AnsiCompareText("cafe", "café"_ansi), 0);
    // Accents only break ties between equal base letters, so the longer word still sorts last.
    EXPECT_LT(AnsiCompareText("café"_ansi, "cafeteira"), 0);
    // Lowercase sorts first here, the reverse of byte order.
    EXPECT_LT(AnsiCompareStr("a", "A"), 0);
    EXPECT_NE(AnsiCompareStr("a", "A"), 0);
}

TEST(Strings, StringReplaceFlags) {
    struct Case {
        const char* s;
        const char* from;
        const char* to;
        TReplaceFlags flags;
        const char* expected;
    } cases[] = {
        {"a-b-c", "-", "+", 0, "a+b-c"},        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"Xax", "x", "y", rfReplaceAll, "Xay"}, {"Xax", "x", "y", rfReplaceAll | rfIgnoreCase, "yay"},
        {"aaa", "aa", "a", rfReplaceAll, "aa"}, // no rescanning of the replacement
        {"abc", "", "z", rfReplaceAll, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected) << c.s;
    // Ignoring case covers accented letters too, so the match starts at the second byte and the
    // leading A stays.
    EXPECT_EQ(StringReplace("AÇÃO"_ansi, "ção"_ansi, "x", rfIgnoreCase), "Ax");
}

TEST(Strings, QuotedStrDoublesQuotes) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
}

namespace inner {
class TSample : public TObject {};
} // namespace inner

TEST(System, ClassNameDropsNamespaceAndFreeAndNilClears) {
    TObject* o = new inner::TSample;
    EXPECT_EQ(o->ClassName(), "TSample");
    FreeAndNil(o);
    EXPECT_EQ(o, nullptr);
}

} // namespace
