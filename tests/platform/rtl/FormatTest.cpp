/*
 * Checks Format: how width, precision, argument index and type letter shape the text, and that an
 * argument of the wrong type, a missing one or a malformed specifier raises EConvertError.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

using namespace vcl;

namespace {

TEST(Format, Specifiers) {
    AnsiString s = "abc";
    EXPECT_EQ(Format("%s %d", {s, 5}), "abc 5");
    // %u reads the 32 bits of -1 as unsigned, which gives 4294967295. Both %x and %X print
    // capitals.
    EXPECT_EQ(Format("%d|%u|%x|%X", {-5, -1, 255, 255}), "-5|4294967295|FF|FF");
    EXPECT_EQ(Format("%x", {int64_t(-1)}), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%.2d/%.2d", {3, 12}), "03/12");
    EXPECT_EQ(Format("%.3d", {-7}), "-007");
    EXPECT_EQ(Format("[%5d][%-5d]", {42, 42}), "[   42][42   ]");
    EXPECT_EQ(Format("[%-5s][%5s]", {"ab", "ab"}), "[ab   ][   ab]");
    EXPECT_EQ(Format("[%*d]", {4, 7}), "[   7]");
    EXPECT_EQ(Format("[%.2s]", {"abcdef"}), "[ab]");
    // The decimal separator is the locale's comma, and the half in 2.5 goes away from zero, to 3.
    EXPECT_EQ(Format("%f %.2f %.0f", {1.5, 3.14159, 2.5}), "1,50 3,14 3");
    EXPECT_EQ(Format("%n", {1234567.5}), "1.234.567,50");
    EXPECT_EQ(Format("100%%", {}), "100%");
    EXPECT_EQ(Format("%s%s", {'a', "b"}), "ab");
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    EXPECT_EQ(Format("%s", {"Memória"_ansi}), "Memória"_ansi);
}

TEST(Format, MismatchAndMissingArgumentsRaise) {
    EXPECT_THROW(Format("%d", {"x"}), EConvertError);
    EXPECT_THROW(Format("%d", {1.5}), EConvertError);
    // Numbers are not converted to fit the letter: %s refuses 5, and %f refuses an integer.
    EXPECT_THROW(Format("%s", {5}), EConvertError);
    EXPECT_THROW(Format("%f", {5}), EConvertError);
    EXPECT_THROW(Format("%d %d", {5}), EConvertError);
    EXPECT_THROW(Format("%", {5}), EConvertError);
    EXPECT_THROW(Format("%q", {5}), EConvertError);
    try {
        Format("%d", {"x"});
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
    }
}

} // namespace
