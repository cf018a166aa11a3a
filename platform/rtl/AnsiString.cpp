/*
 * Converts text between Windows-1252 and UTF-8 one character at a time, going through the Unicode
 * code point in both directions.
 */
#include "platform/rtl/AnsiString.h"

namespace vcl {

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    for (char ch : ansi) {
        char32_t cp = detail::Cp1252ToUnicode(static_cast<unsigned char>(ch));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bytes are the longest case, since no Windows-1252 character lies above U+FFFF:
            // byte 0x80 is U+20AC and becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

AnsiString Utf8ToAnsi(std::string_view utf8, char replacement) {
    AnsiString out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 advances i even when it fails, so malformed input cannot stall the loop.
        long cp = detail::DecodeUtf8(utf8.data(), utf8.size(), i);
        int b = cp < 0 ? -1 : detail::UnicodeToCp1252(char32_t(cp));
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

} // namespace vcl
