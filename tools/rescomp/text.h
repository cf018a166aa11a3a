// Reading the compiler's text inputs: lines split into tokens, quoted strings with escapes, and the
// conversions of their text to Windows-1252 and UTF-16.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rescomp/rescomp.h"

namespace rescomp::text {

struct Token {
    enum Kind { Word, Quoted, Punct } kind;
    std::string text; // a quoted string's text without quotes, escapes resolved (UTF-8)
};

// One line of an input with its tokens. Blanks separate tokens; "//" after a blank or at the start of
// the line begins a comment; `punct` characters are tokens of their own.
struct Line {
    int number = 0;
    std::vector<Token> tokens;
};

// Splits a whole input into its non-empty lines. A UTF-8 byte-order mark at the start is skipped.
std::vector<Line> Tokenize(std::string_view source, const std::filesystem::path& file,
                           std::string_view punct);

// UTF-8 -> Windows-1252; a character the code page cannot hold is an error at `file:line`.
std::string ToAnsi(std::string_view utf8, const std::filesystem::path& file, int line);
// UTF-8 -> UTF-16 code units (the text must also fit Windows-1252, which the program's text is).
std::u16string ToUtf16(std::string_view utf8, const std::filesystem::path& file, int line);

// An unsigned decimal or 0x hexadecimal number; false when the text is not one or exceeds `max`.
bool ParseNumber(std::string_view text, uint64_t max, uint64_t& value);

std::string Upper(std::string_view s);

} // namespace rescomp::text
