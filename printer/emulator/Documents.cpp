/*
 * Builds the printer's texts as lists of lines without line ends, laid out for a roll of
 * kPaperColumns bytes. A document is composed of HeaderLines followed by one of the body
 * functions; XReadingLines joins the two for the X reading, while the other bodies are returned
 * without a header. The functions only read the state and records passed to them, so counters such
 * as the COO or the reductions left print as they stand at the moment of the call. Widths are
 * counted in bytes, and text too wide for a line is left whole rather than cut, except by Wrap.
 */
#include "printer/emulator/Documents.h"

#include "printer/emulator/Text.h"

#include "platform/rtl/AnsiString.h"

namespace kolv {

namespace {

std::string Rule() {
    return RuleLine();
}

std::string Centre(const std::string& text) {
    return CentreLine(text);
}

// `left` and `right` on one line, `right` against the right margin.
std::string Spread(const std::string& left, const std::string& right) {
    // At least one blank must separate the two sides: 30 and 17 bytes just fit in 48, while 30 and
    // 18 do not and give an over-wide line of 49.
    if (left.size() + right.size() + 1 > kPaperColumns)
        return left + " " + right;
    return left + std::string(kPaperColumns - left.size() - right.size(), ' ') + right;
}

std::string DateDisplay(const DateTime& t) {
    return t.Display();
}

} // namespace

std::string RuleLine() {
    return std::string(kPaperColumns, '-');
}

// Pads on the left only: the 9 bytes of "LEITURA X" get (48 - 9) / 2 = 19 blanks. Text that fills
// the paper or exceeds it is returned as it is, which also keeps the unsigned subtraction from
// wrapping.
std::string CentreLine(const std::string& text) {
    if (text.size() >= kPaperColumns)
        return text;
    return std::string((kPaperColumns - text.size()) / 2, ' ') + text;
}

std::string CutMark(bool total) {
    std::string label = total ? " CORTE TOTAL " : " CORTE PARCIAL ";
    size_t left = (kPaperColumns - label.size()) / 2;
    // The right side takes what is left, so an odd remainder still fills the line: the 13-byte
    // total label gets 17 marks before it and 18 after.
    return std::string(left, '~') + label + std::string(kPaperColumns - left - label.size(), '~');
}

std::vector<std::string> Wrap(std::string_view text, size_t columns) {
    std::vector<std::string> out;
    // A width of zero would never advance the loop below.
    if (columns == 0)
        return out;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty()) {
            // An empty line yields no pieces in the loop below, so it is added here to keep blank
            // lines in the text.
            out.emplace_back();
            continue;
        }
        // Cuts at a fixed byte count, not at word ends: 100 bytes at 48 columns give pieces of 48,
        // 48 and 4.
        for (size_t pos = 0; pos < line.size(); pos += columns)
            out.push_back(line.substr(pos, columns));
    }
    return out;
}

std::vector<std::string> HeaderLines(const PrinterState& s, const DateTime& now, int64_t coo,
                                     const std::string& title) {
    return {Rule(),
            Spread(s.model, "ECF"),
            std::string("N. SÉRIE: "_ansi) + s.serial,
            Spread(DateDisplay(now), "COO:" + ZeroPad(coo, 6)),
            Rule(),
            Centre(title),
            Rule()};
}

// The CRZ and grand total come from the record, but the CRO and the reductions left come from the
// state. The day is passed in separately, so it need not match the state's current movement date.
std::vector<std::string> ZReductionBody(const PrinterState& s, const FiscalRecord& z,
                                        const std::string& movementDate) {
    std::vector<std::string> lines;
    lines.push_back(Spread("CRZ: " + ZeroPad(z.crz, 4), "CRO: " + ZeroPad(s.cro, 3)));
    // The date is cut into pieces only once it has parsed: "010224" prints as 01/02/24.
    if (ParseDdmmyy(movementDate))
        lines.push_back(Spread("MOVIMENTO DO DIA:", movementDate.substr(0, 2) + "/" +
                                                        movementDate.substr(2, 2) + "/" +
                                                        movementDate.substr(4, 2)));
    else
        lines.push_back(Spread("MOVIMENTO DO DIA:", "SEM MOVIMENTO"));
    lines.push_back(Spread("GRANDE TOTAL:", FormatMoney(z.grandTotal)));
    lines.push_back(Spread("VENDA BRUTA DIÁRIA:"_ansi, FormatMoney(0)));
    lines.push_back(Rule());
    lines.push_back(std::string("Memória Restante: "_ansi) + ZeroPad(s.reductionsLeft, 4));
    lines.push_back(Rule());
    return lines;
}

std::vector<std::string> FiscalMemoryBody(const PrinterState& s, const std::vector<FiscalRecord>& records,
                                          const std::string& range, bool simplified) {
    std::vector<std::string> lines;
    lines.push_back(range);
    lines.push_back(simplified ? "LEITURA SIMPLIFICADA" : "LEITURA COMPLETA");
    lines.push_back(Rule());
    // Must be tested first, because front() and back() below need at least one record.
    if (records.empty()) {
        lines.push_back(std::string("NENHUMA REDUÇÃO NO PERÍODO"_ansi));
    } else if (simplified) {
        // First and last mean position in the list, so the records must arrive in order. The total
        // shown is the last record's, not a sum.
        lines.push_back(Spread("REDUÇÕES:"_ansi, std::to_string(records.size())));
        lines.push_back(Spread("PRIMEIRA:", "CRZ " + ZeroPad(records.front().crz, 4) + " " +
                                                DateDisplay(records.front().when).substr(0, 10)));
        lines.push_back(Spread("ÚLTIMA:"_ansi, "CRZ " + ZeroPad(records.back().crz, 4) + " " +
                                                   DateDisplay(records.back().when).substr(0, 10)));
        lines.push_back(Spread("GRANDE TOTAL:", FormatMoney(records.back().grandTotal)));
    } else {
        for (const FiscalRecord& z : records) {
            lines.push_back(
                Spread("CRZ: " + ZeroPad(z.crz, 4) + "  COO: " + ZeroPad(z.coo, 6), DateDisplay(z.when)));
            lines.push_back(Spread("  GRANDE TOTAL:", FormatMoney(z.grandTotal)));
        }
    }
    lines.push_back(Rule());
    lines.push_back(std::string("Memória Restante: "_ansi) + ZeroPad(s.reductionsLeft, 4));
    lines.push_back(Rule());
    return lines;
}

std::string FormatMoney(int64_t cents) {
    bool negative = cents < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, which has no positive
    // counterpart.
    uint64_t v = negative ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    std::string whole = std::to_string(v / 100);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A dot goes before a digit when the digits still to come, itself included, are a multiple
        // of three: 123456 cents have the whole part "1234", dotted at i = 1, giving "1.234,56".
        // The test on i keeps "123" from starting with a dot.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += '.';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + "," + ZeroPad(int64_t(v % 100), 2);
}

std::string FormatRate(const std::string& value) {
    // Only the length is checked; any other length is passed through unformatted.
    if (value.size() != 4)
        return value;
    return value.substr(0, 2) + "," + value.substr(2, 2) + "%";
}

std::string FreePercent(const PrinterState& state) {
    // A share fixed in the state wins over the one computed from the journal's size.
    if (state.mfdFreePercent)
        return *state.mfdFreePercent;
    // Avoids a division by zero; with the clamp below, the used share stays between nothing and
    // the whole capacity.
    int64_t capacity = state.journalCapacity > 0 ? state.journalCapacity : 1;
    int64_t used = std::min(std::max<int64_t>(state.journalBytes, 0), capacity);
    // Hundredths of a percent, rounded down so that a nearly full journal never shows as free.
    int64_t free = (capacity - used) * 10000 / capacity;
    // Reached only with nothing used: a single byte already rounds down to 9999, printed as
    // "99,99". With 928 of 1000 bytes used, free is 720 and prints as "07,20".
    if (free >= 10000)
        return "100,00";
    return ZeroPad(free / 100, 2) + "," + ZeroPad(free % 100, 2);
}

std::vector<std::string> XReadingLines(const PrinterState& s, const DateTime& now) {
    std::vector<std::string> lines = HeaderLines(s, now, s.coo, "LEITURA X");
    std::vector<std::string> body = XReadingBody(s);
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
}

std::vector<std::string> XReadingBody(const PrinterState& s) {
    std::vector<std::string> lines;
    lines.push_back(Spread("CRZ: " + ZeroPad(s.crz, 4), "CRO: " + ZeroPad(s.cro, 3)));
    lines.push_back(Spread("GRANDE TOTAL:", FormatMoney(s.grandTotal)));
    if (auto movement = ParseDdmmyy(s.movementDate))
        lines.push_back(Spread("MOVIMENTO DO DIA:", s.movementDate.substr(0, 2) + "/" +
                                                        s.movementDate.substr(2, 2) + "/" +
                                                        s.movementDate.substr(4, 2)));
    else
        lines.push_back(Spread("MOVIMENTO DO DIA:", "SEM MOVIMENTO"));
    lines.push_back(Spread("ÚLTIMA REDUÇÃO Z:"_ansi, s.lastZ ? DateDisplay(*s.lastZ) : "NENHUMA"));
    lines.push_back(Rule());
    lines.push_back("ALÍQUOTAS"_ansi);
    for (size_t i = 0; i < s.rates.size(); ++i) {
        const TaxRate& r = s.rates[i];
        if (r.value.empty())
            continue;
        // The number is the slot in the table, so skipped empty slots leave gaps: rates in slots 1
        // and 3 print as 01 and 03.
        lines.push_back(Spread((r.iss ? "S" : "T") + ZeroPad(int64_t(i + 1), 2) + " " +
                                   (r.iss ? "ISS " : "ICMS") + " " + FormatRate(r.value),
                               FormatMoney(0)));
    }
    lines.push_back(Rule());
    lines.push_back("TOTALIZADORES NÃO FISCAIS"_ansi);
    for (size_t i = 0; i < s.nonFiscal.size(); ++i) {
        const NonFiscalTotal& t = s.nonFiscal[i];
        if (t.name.empty())
            continue;
        lines.push_back(Spread(ZeroPad(int64_t(i + 1), 2) + " " + t.name + " " + ZeroPad(t.count, 4),
                               FormatMoney(t.value)));
    }
    lines.push_back(Rule());
    lines.push_back("MEIOS DE PAGAMENTO");
    for (size_t i = 0; i < s.payments.size(); ++i) {
        const PaymentMethod& p = s.payments[i];
        if (p.description.empty())
            continue;
        lines.push_back(Spread(ZeroPad(int64_t(i + 1), 2) + " " + p.description, FormatMoney(p.value)));
    }
    lines.push_back(Rule());
    // Emulator::WriteRetorno finds this line by its first 16 bytes, so a change of wording must be
    // made there too.
    lines.push_back(std::string("Memória Restante: "_ansi) + ZeroPad(s.reductionsLeft, 4));
    lines.push_back(Rule());
    return lines;
}

} // namespace kolv
