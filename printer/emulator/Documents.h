// Texts the printer produces: readings as they are printed or sent through the serial port.
#pragma once

#include "printer/emulator/Clock.h"
#include "printer/emulator/State.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kolv {

constexpr size_t kPaperColumns = 48;

// Cents as the printer prints money: "1.234,56".
std::string FormatMoney(int64_t cents);
// A rate value "1800" as "18,00%".
std::string FormatRate(const std::string& value);
// The free share of the journal: "dd,dd" ("07,25"; "100,00").
std::string FreePercent(const PrinterState& state);

// The X reading. It holds the line "Memória Restante: NNNN" with the reductions left.
std::vector<std::string> XReadingLines(const PrinterState& state, const DateTime& now);

} // namespace kolv
