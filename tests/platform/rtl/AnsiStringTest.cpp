/*
 * Checks conversion between UTF-8 text and the single Windows-1252 bytes of an AnsiString, in both
 * directions and for input that has no counterpart.
 */
#include "platform/rtl/AnsiString.h"

#include <gtest/gtest.h>

using vcl::AnsiString;

TEST(AnsiLiteral, ConvertsAccentsToSingleBytes) {
    AnsiString s = "Memória Restante"_ansi;
    EXPECT_EQ(s.size(), 16u);
    EXPECT_EQ(static_cast<unsigned char>(s[3]), 0xF3);
    EXPECT_EQ(AnsiString("REDUÇÃO"_ansi), AnsiString("REDU\xC7\xC3O"));
}

TEST(AnsiLiteral, MapsTheWindows1252Range) {
    AnsiString s = "€–—“”…"_ansi;
    EXPECT_EQ(s, AnsiString("\x80\x96\x97\x93\x94\x85"));
}

TEST(AnsiConversion, RoundTripsEveryByte) {
    AnsiString all;
    // Includes bytes such as 0x81 that Windows-1252 leaves unassigned; they must survive the round
    // trip too.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(vcl::Utf8ToAnsi(vcl::AnsiToUtf8(all)), all);
}

TEST(AnsiConversion, ReplacesWhatTheCodePageCannotHold) {
    // The literal is split because a following b would be read as another hex digit of the escape.
    EXPECT_EQ(vcl::Utf8ToAnsi("a\xE2\x88\x9E"
                              "b"),
              "a?b"); // U+221E infinity
    EXPECT_EQ(vcl::Utf8ToAnsi("a\xC3"
                              "b",
                              '_'),
              "a_b"); // truncated sequence
    EXPECT_EQ(vcl::AnsiToUtf8("Comunica\xE7\xF5"
                              "es"),
              "Comunicações");
}
