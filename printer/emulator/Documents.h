// Texts the printer produces: readings as they are printed or sent through the serial port.
#pragma once

#include "printer/emulator/Clock.h"
#include "printer/emulator/State.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolv {

constexpr size_t kPaperColumns = 48;

// Cents as the printer prints money: "1.234,56".
std::string FormatMoney(int64_t cents);
// A rate value "1800" as "18,00%".
std::string FormatRate(const std::string& value);
// The free share of the journal: "dd,dd" ("07,25"; "100,00").
std::string FreePercent(const PrinterState& state);

// A full-width rule and a text centred on the paper.
std::string RuleLine();
std::string CentreLine(const std::string& text);
// The mark the cutter leaves on the roll.
std::string CutMark(bool total);
// Text cut into lines of at most `columns` bytes; line ends in the text start new lines.
std::vector<std::string> Wrap(std::string_view text, size_t columns);

// What every document starts with: model, serial, date and time, COO and the title.
std::vector<std::string> HeaderLines(const PrinterState& state, const DateTime& now, int64_t coo,
                                     const std::string& title);
// The counters and tables of an X reading or a Z reduction, ending with "Memória Restante: NNNN".
std::vector<std::string> XReadingBody(const PrinterState& state);
// The X reading as sent through the serial port. It holds the line "Memória Restante: NNNN" with the
// reductions left.
std::vector<std::string> XReadingLines(const PrinterState& state, const DateTime& now);
// The Z reduction's own lines after its header: the record it wrote and the day it closed.
std::vector<std::string> ZReductionBody(const PrinterState& state, const FiscalRecord& record,
                                        const std::string& movementDate);
// A fiscal-memory reading of the records selected; `range` describes what was asked for.
std::vector<std::string> FiscalMemoryBody(const PrinterState& state, const std::vector<FiscalRecord>& records,
                                          const std::string& range, bool simplified);

} // namespace kolv
