// Cheques: the layout of a bank in [Formato] of KOLVFI32.ini, the amount in words, and the cheque
// drawn on a grid of lines and columns.
#pragma once

#include "printer/emulator/Clock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kolv {

constexpr int kChequeColumns = 80;

// 13 two-digit numbers joined by ",": the columns of value, words line 1, words line 2, payee, city,
// day, month and year, then the lines of value, words 1, words 2, payee and city-and-date.
struct ChequeLayout {
    std::array<int, 13> fields{};
    int Column(int i) const { return fields[size_t(i)]; }
};
std::optional<ChequeLayout> ParseLayout(std::string_view value);

// "1234567,89" (digits, optionally a comma or a point and up to two decimals) in cents.
std::optional<int64_t> ParseChequeValue(std::string_view value);
// The amount in Portuguese capitals: "UM MILHÃO ... REAIS E OITENTA E NOVE CENTAVOS".
std::string AmountInWords(int64_t cents, std::string_view singular, std::string_view plural);

struct ChequeText {
    std::string bank;
    int64_t cents = 0;
    std::string payee;
    std::string city;
    DateTime date;
    std::string message;
    bool messageOnBack = false;
    std::string singular = "Real", plural = "Reais";
};

// The cheque's lines, or the printer's error number: 127 text beyond the cheque, 130 a coordinate
// outside it, 131-139 a field over another, 189 the message too long.
std::variant<std::vector<std::string>, int> DrawCheque(const ChequeLayout& layout, const ChequeText& text);

} // namespace kolv
