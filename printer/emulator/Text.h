// Small text helpers for the emulator: every text is Windows-1252 bytes, files are CRLF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolv {

std::string Trim(std::string_view s);
std::string TrimRight(std::string_view s);
// ASCII-only case folding: enough for section, key and file names.
std::string Upper(std::string_view s);
bool IEquals(std::string_view a, std::string_view b);
bool IStartsWith(std::string_view s, std::string_view prefix);

// Lines split at CRLF, LF or CR; a final line end does not add an empty line.
std::vector<std::string> SplitLines(std::string_view text);
std::vector<std::string> Split(std::string_view text, char sep);

// Whole-text decimal integer (optional sign), range-checked.
std::optional<int64_t> ParseInt(std::string_view s);
bool AllDigits(std::string_view s);

// Zero-padded decimal of exactly `width` digits; larger values keep their low digits.
std::string ZeroPad(int64_t value, int width);
// Text cut or filled with spaces on the right to exactly `width` bytes.
std::string PadRight(std::string_view s, size_t width);

// Windows-1252 -> UTF-8, for file names given to Linux.
std::string AnsiToUtf8(std::string_view ansi);

// "\xNN" and "\\" escapes, for raw bytes given in a configuration value.
std::string Unescape(std::string_view s);
// Bytes outside printable ASCII shown as \xNN, for the log.
std::string Escape(std::string_view s);

} // namespace kolv
