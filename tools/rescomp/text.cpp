/*
 * Splits UTF-8 source text into numbered lines of tokens and converts token text to the encodings
 * the resources need. Tokenize runs first and copies the text into its tokens, so they outlive the
 * source buffer. Quoted text stays in UTF-8 there, and a character outside Windows-1252 is found
 * only when ToAnsi or ToUtf16 is called on it. Those three throw Error with the file and line,
 * while ParseNumber just returns false and leaves the message to its caller.
 */
#include "tools/rescomp/text.h"

#include <cstdio>

#include "platform/rtl/AnsiString.h"

namespace rescomp::text {

namespace {

// Counting '\r' as a blank lets files with CRLF line ends read like those with LF, as lines are
// split at '\n' alone.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Each character in punct becomes a token of its own; with an empty punct, as the manifest and
// string tables use, there are only words and quoted texts. Lines that are blank or hold just a
// comment are left out, but still counted.
std::vector<Line> Tokenize(std::string_view source, const std::filesystem::path& file,
                           std::string_view punct) {
    if (source.substr(0, 3) == "\xEF\xBB\xBF")
        source.remove_prefix(3);
    std::vector<Line> lines;
    int number = 0;
    while (!source.empty() || number == 0) {
        ++number;
        std::size_t end = source.find('\n');
        std::string_view s = source.substr(0, end);
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        Line line;
        line.number = number;
        std::size_t i = 0;
        while (i < s.size()) {
            if (IsBlank(s[i])) {
                ++i;
                continue;
            }
            // Tested only where a token could start, so "art//logo.png" stays one word and a "//"
            // inside quotes is text.
            if (s.substr(i, 2) == "//")
                break;
            if (s[i] == '"') {
                std::string t;
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    char c = s[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c != '\\') {
                        t += c;
                        continue;
                    }
                    // A backslash at the end of the line leaves closed false, so it is reported as
                    // unclosed text. Quoted text cannot run on to the next line.
                    if (i >= s.size())
                        break;
                    char e = s[i++];
                    switch (e) {
                    case '"':
                    case '\\':
                        t += e;
                        break;
                    case 'n':
                        t += '\n';
                        break;
                    case 'r':
                        t += '\r';
                        break;
                    case 't':
                        t += '\t';
                        break;
                    default:
                        throw Error(file, number, std::string("unknown escape '\\") + e + "' in quoted text");
                    }
                }
                if (!closed)
                    throw Error(file, number, "quoted text is not closed");
                // Refuses "a""b" and "a"b, but allows "a", when the comma is in punct.
                if (i < s.size() && !IsBlank(s[i]) && punct.find(s[i]) == std::string_view::npos)
                    throw Error(file, number, "a blank is expected after quoted text");
                line.tokens.push_back({Token::Quoted, std::move(t)});
                continue;
            }
            if (punct.find(s[i]) != std::string_view::npos) {
                line.tokens.push_back({Token::Punct, std::string(1, s[i])});
                ++i;
                continue;
            }
            std::size_t start = i;
            // The character at start has passed the tests above, so the word has at least one
            // character and the outer loop moves on.
            while (i < s.size() && !IsBlank(s[i]) && s[i] != '"' &&
                   punct.find(s[i]) == std::string_view::npos)
                ++i;
            line.tokens.push_back({Token::Word, std::string(s.substr(start, i - start))});
        }
        if (!line.tokens.empty())
            lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
    }
    return lines;
}

std::string ToAnsi(std::string_view utf8, const std::filesystem::path& file, int line) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // The loop has no step of its own; it relies on DecodeUtf8 to advance i.
        long cp = vcl::detail::DecodeUtf8(utf8.data(), utf8.size(), i);
        if (cp < 0)
            throw Error(file, line, "malformed UTF-8");
        int b = vcl::detail::UnicodeToCp1252(char32_t(cp));
        if (b < 0) {
            char code[24];
            std::snprintf(code, sizeof code, "U+%04lX", cp);
            throw Error(file, line,
                        std::string("the character ") + code + " cannot be written in Windows-1252");
        }
        out += static_cast<char>(b);
    }
    return out;
}

// Goes through ToAnsi so that text stored as UTF-16 is held to the same Windows-1252 character
// set. Each byte gives one UTF-16 unit.
std::u16string ToUtf16(std::string_view utf8, const std::filesystem::path& file, int line) {
    std::u16string out;
    for (char b : ToAnsi(utf8, file, line))
        out += static_cast<char16_t>(vcl::detail::Cp1252ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

bool ParseNumber(std::string_view text, uint64_t max, uint64_t& value) {
    unsigned base = 10;
    // A bare "0x" is too short for this test and then fails as decimal at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return false;
        v = v * base + d;
        // Checked after each digit, so with a max of 0xFFFF v is at most 65535 before the next
        // multiplication and cannot wrap, however long the text. On failure value is left
        // untouched.
        if (v > max)
            return false;
    }
    value = v;
    return true;
}

// Changes ASCII letters only, whatever the locale; bytes of 0x80 and above stay as they are.
std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

} // namespace rescomp::text
