// AnsiString: 8-bit Windows-1252 text, as the program's strings are. Positions in the ported code are
// 1-based byte positions ("Memória Restante" is 16 bytes).
//
// Source files are UTF-8. Write a literal naturally and give it the `_ansi` suffix: it is converted to
// Windows-1252 at compile time, and a character that Windows-1252 cannot hold does not compile.
//     vcl::AnsiString s = "Memória Restante"_ansi;
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

using AnsiString = std::string;

namespace detail {

// Unicode code points of the bytes 0x80..0x9F in Windows-1252. 0 marks the five unassigned bytes,
// which map to the C1 control of the same value (as Windows does on conversion).
inline constexpr char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code point of a Windows-1252 byte.
constexpr char32_t Cp1252ToUnicode(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        char32_t cp = kCp1252High[b - 0x80];
        return cp != 0 ? cp : char32_t(b);
    }
    return char32_t(b);
}

// Windows-1252 byte of a code point, or -1 when the code page cannot hold it.
constexpr int UnicodeToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp)
            return 0x80 + i;
    if (cp >= 0x80 && cp <= 0x9F && kCp1252High[cp - 0x80] == 0)
        return int(cp);
    return -1;
}

// Decodes one UTF-8 sequence starting at s[i]; advances i. Returns -1 on malformed input.
constexpr long DecodeUtf8(const char* s, std::size_t n, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = 0;
    long cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= n || (byte(i + k) & 0xC0) != 0x80) {
            i += k;
            return -1;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

template <std::size_t N> struct Utf8Literal {
    char text[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
    consteval std::size_t AnsiLength() const {
        std::size_t count = 0;
        for (std::size_t i = 0; i + 1 < N;) {
            DecodeUtf8(text, N - 1, i);
            ++count;
        }
        return count;
    }
};

template <std::size_t M> struct AnsiBytes { char text[M + 1]{}; };

template <Utf8Literal S> consteval auto ConvertLiteral() {
    AnsiBytes<S.AnsiLength()> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.text);) {
        long cp = DecodeUtf8(S.text, sizeof(S.text) - 1, i);
        if (cp < 0)
            throw "malformed UTF-8 in an _ansi literal";
        int b = UnicodeToCp1252(char32_t(cp));
        if (b < 0)
            throw "character not representable in Windows-1252";
        out.text[o++] = static_cast<char>(b);
    }
    out.text[o] = '\0';
    return out;
}

template <Utf8Literal S> inline constexpr auto kAnsiLiteral = ConvertLiteral<S>();

} // namespace detail

// Windows-1252 -> UTF-8, for text that meets the outside (fonts, file names, the desktop).
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 -> Windows-1252; a character the code page cannot hold (or a malformed sequence) becomes
// `replacement`.
AnsiString Utf8ToAnsi(std::string_view utf8, char replacement = '?');

} // namespace vcl

// The literal suffix, usable everywhere without a using-declaration.
template <vcl::detail::Utf8Literal S> constexpr const char* operator""_ansi() {
    return vcl::detail::kAnsiLiteral<S>.text;
}
