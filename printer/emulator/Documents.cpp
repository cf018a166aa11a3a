#include "printer/emulator/Documents.h"

#include "printer/emulator/Text.h"

#include "platform/rtl/AnsiString.h"

namespace kolv {

namespace {

std::string Rule() {
    return std::string(kPaperColumns, '-');
}

std::string Centre(const std::string& text) {
    if (text.size() >= kPaperColumns)
        return text;
    return std::string((kPaperColumns - text.size()) / 2, ' ') + text;
}

// `left` and `right` on one line, `right` against the right margin.
std::string Spread(const std::string& left, const std::string& right) {
    if (left.size() + right.size() + 1 > kPaperColumns)
        return left + " " + right;
    return left + std::string(kPaperColumns - left.size() - right.size(), ' ') + right;
}

std::string DateDisplay(const DateTime& t) {
    return t.Display();
}

} // namespace

std::string FormatMoney(int64_t cents) {
    bool negative = cents < 0;
    uint64_t v = negative ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    std::string whole = std::to_string(v / 100);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += '.';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + "," + ZeroPad(int64_t(v % 100), 2);
}

std::string FormatRate(const std::string& value) {
    if (value.size() != 4)
        return value;
    return value.substr(0, 2) + "," + value.substr(2, 2) + "%";
}

std::string FreePercent(const PrinterState& state) {
    if (state.mfdFreePercent)
        return *state.mfdFreePercent;
    int64_t capacity = state.journalCapacity > 0 ? state.journalCapacity : 1;
    int64_t used = std::min(std::max<int64_t>(state.journalBytes, 0), capacity);
    // Hundredths of a percent, rounded down so that a nearly full journal never shows as free.
    int64_t free = (capacity - used) * 10000 / capacity;
    if (free >= 10000)
        return "100,00";
    return ZeroPad(free / 100, 2) + "," + ZeroPad(free % 100, 2);
}

std::vector<std::string> XReadingLines(const PrinterState& s, const DateTime& now) {
    std::vector<std::string> lines;
    lines.push_back(Rule());
    lines.push_back(Spread(s.model, "ECF"));
    lines.push_back(std::string("N. SÉRIE: "_ansi) + s.serial);
    lines.push_back(Spread(DateDisplay(now), "COO:" + ZeroPad(s.coo, 6)));
    lines.push_back(Rule());
    lines.push_back(Centre("LEITURA X"));
    lines.push_back(Rule());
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
    lines.push_back(std::string("Memória Restante: "_ansi) + ZeroPad(s.reductionsLeft, 4));
    lines.push_back(Rule());
    return lines;
}

} // namespace kolv
