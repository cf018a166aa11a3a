/*
 * Byte-wise text helpers that use neither the locale nor shared state. Each takes a view and
 * returns a new value, so the input may be a temporary. Parsers answer nullopt or false for text
 * they do not accept, while the padding functions cut to the width without a sign of it.
 */
#include "printer/emulator/Text.h"

#include "platform/rtl/AnsiString.h"

#include <charconv>

namespace kolv {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
char UpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
} // namespace

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(0, e));
}

std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = UpperChar(c);
    return r;
}

// Folding keeps the length, so different sizes settle it at once. Only a to z are folded: accented
// letters in different case count as different.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i]))
            return false;
    return true;
}

bool IStartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && IEquals(s.substr(0, prefix.size()), prefix);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Steps over the LF of a CRLF, which would otherwise add an empty line. "a\r\n\r\nb"
            // gives "a", "" and "b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one past the end so that the last part is stored too. "a;;b" gives "a", "" and "b", and
    // an empty text gives one empty part.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == sep) {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::optional<int64_t> ParseInt(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars takes a minus sign but no plus, so the plus is skipped here.
    if (*b == '+')
        ++b;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // p != e refuses trailing characters, as in "12a"; ec reports overflow and a text without
    // digits.
    if (ec != std::errc() || p != e)
        return std::nullopt;
    return v;
}

bool AllDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string ZeroPad(int64_t value, int width) {
    bool negative = value < 0;
    // Negating as unsigned also works for the smallest int64_t, which has no positive counterpart.
    uint64_t v = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string digits(size_t(width), '0');
    for (int i = width - 1; i >= 0 && v > 0; --i) {
        digits[size_t(i)] = char('0' + v % 10);
        v /= 10;
    }
    // The sign takes the first position within the width: -5 at width 3 gives "-05", and -123
    // gives "-23".
    if (negative && width > 0)
        digits[0] = '-';
    return digits;
}

std::string PadRight(std::string_view s, size_t width) {
    std::string r(s.substr(0, width));
    r.resize(width, ' ');
    return r;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        char32_t cp = vcl::detail::Cp1252ToUnicode(static_cast<unsigned char>(ch));
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            // Three bytes are enough, since no Windows-1252 character lies above U+FFFF. The euro
            // sign, byte 0x80, is U+20AC and becomes E2 82 AC.
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            // Both hex digits must be there: "\x41" gives "A", while "\x4" or an unknown escape
            // stays as written.
            if ((s[i + 1] == 'x' || s[i + 1] == 'X') && i + 3 < s.size() + 0 && HexValue(s[i + 2]) >= 0 &&
                HexValue(s[i + 3]) >= 0) {
                out += char(HexValue(s[i + 2]) * 16 + HexValue(s[i + 3]));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::string Escape(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped as well, as \x5C, so that a literal "\x41" in the text cannot
        // be taken for an escaped byte and Unescape gives the input back.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace kolv
