/*
 * Turns a bank's layout and a cheque's data into printed lines of text. ParseLayout and
 * ParseChequeValue turn texts into numbers; DrawCheque then checks the coordinates, writes one
 * field after another into a local Grid and frames the result. AmountInWords supplies the wording
 * through Words, which cuts the number into groups of three digits and spells each with Below1000.
 * Because fields go in one by one, a collision is reported with the code of the later field. No
 * state outlives a call.
 */
#include "printer/emulator/Cheque.h"

#include "printer/emulator/Documents.h"
#include "printer/emulator/Text.h"

#include "platform/rtl/AnsiString.h"

#include <map>

namespace kolv {

namespace {

const char* const kUnits[] = {"",         "UM",     "DOIS",      "TRÊS"_ansi, "QUATRO",  "CINCO",   "SEIS",
                              "SETE",     "OITO",   "NOVE",      "DEZ",       "ONZE",    "DOZE",    "TREZE",
                              "QUATORZE", "QUINZE", "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"};
const char* const kTens[] = {"",          "",         "VINTE",   "TRINTA",  "QUARENTA",
                             "CINQUENTA", "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
const char* const kHundreds[] = {"",           "CENTO",      "DUZENTOS",   "TREZENTOS",  "QUATROCENTOS",
                                 "QUINHENTOS", "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};
const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO"_ansi, "ABRIL",   "MAIO",     "JUNHO",
                               "JULHO",   "AGOSTO",    "SETEMBRO",   "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

// Takes 0 to 999; other numbers would index outside the tables. Zero gives an empty string, and
// 234 gives DUZENTOS E TRINTA E QUATRO.
std::string Below1000(int64_t n) {
    // Exactly 100 has its own word; 101 to 199 use CENTO from the table, as in CENTO E UM.
    if (n == 100)
        return "CEM";
    std::string s = kHundreds[n / 100];
    int64_t r = n % 100;
    if (r == 0)
        return s;
    if (!s.empty())
        s += " E ";
    // 1 to 19 are single words, so 15 is QUINZE and is not split into tens and units.
    if (r < 20)
        return s + kUnits[r];
    s += kTens[r / 10];
    if (r % 10)
        s += std::string(" E ") + kUnits[r % 10];
    return s;
}

// Zero gives an empty string. n must stay below 10^12: the billions are not reduced modulo 1000,
// and Below1000 takes three digits at most. The limit of 12 whole digits in ParseChequeValue keeps
// to this.
std::string Words(int64_t n) {
    struct Group {
        int64_t value;
        std::string words;
    };
    std::vector<Group> groups;
    int64_t billions = n / 1000000000, millions = n / 1000000 % 1000, thousands = n / 1000 % 1000,
            rest = n % 1000;
    if (billions)
        groups.push_back(
            {billions, Below1000(billions) + (billions == 1 ? " BILHÃO"_ansi : " BILHÕES"_ansi)});
    if (millions)
        groups.push_back(
            {millions, Below1000(millions) + (millions == 1 ? " MILHÃO"_ansi : " MILHÕES"_ansi)});
    // One thousand is plain MIL, without UM before it; 2000 is DOIS MIL.
    if (thousands)
        groups.push_back({thousands, thousands == 1 ? std::string("MIL") : Below1000(thousands) + " MIL"});
    if (rest)
        groups.push_back({rest, Below1000(rest)});
    std::string out;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            bool last = i + 1 == groups.size();
            // Only the last group can be joined with E, and only when it is below 100 or a round
            // hundred: 1200 is MIL E DUZENTOS, but 1234 is MIL DUZENTOS E TRINTA E QUATRO.
            out += last && (groups[i].value < 100 || groups[i].value % 100 == 0) ? " E " : " ";
        }
        out += groups[i].words;
    }
    return out;
}

struct Grid {
    std::map<int, std::string> lines;
    // Claimed cells are kept apart from the characters because a blank inside a placed text counts
    // as taken too.
    std::map<int, std::vector<bool>> used;

    // 0, or the error number.
    int Place(int line, int column, const std::string& text, int overlapCode) {
        if (line < 1 || column < 1 || column > kChequeColumns)
            return 130;
        // Width is counted in bytes, one per column: from column 78 three bytes end on column 80
        // and fit, a fourth gives 127.
        if (size_t(column - 1) + text.size() > size_t(kChequeColumns))
            return 127;
        // try_emplace keeps a row that already exists, so several fields can share a line. Even an
        // empty text creates its row.
        std::string& row = lines.try_emplace(line, std::string(kChequeColumns, ' ')).first->second;
        std::vector<bool>& cells =
            used.try_emplace(line, std::vector<bool>(kChequeColumns, false)).first->second;
        // All cells are tested before the first is written, so a refused text leaves no partial
        // trace.
        for (size_t i = 0; i < text.size(); ++i)
            if (cells[size_t(column - 1) + i])
                return overlapCode;
        for (size_t i = 0; i < text.size(); ++i) {
            row[size_t(column - 1) + i] = text[i];
            cells[size_t(column - 1) + i] = true;
        }
        return 0;
    }
};

} // namespace

// Each number may have one or two digits. Zero passes here and is refused only by DrawCheque, with
// 130.
std::optional<ChequeLayout> ParseLayout(std::string_view value) {
    std::vector<std::string> parts = Split(Trim(value), ',');
    if (parts.size() != 13)
        return std::nullopt;
    ChequeLayout layout;
    for (size_t i = 0; i < 13; ++i) {
        std::string p = Trim(parts[i]);
        if (p.empty() || p.size() > 2 || !AllDigits(p))
            return std::nullopt;
        layout.fields[i] = int(*ParseInt(p));
    }
    return layout;
}

// The first comma or point starts the decimals, so thousands separators are refused: "1.234,56"
// leaves "234,56" as cents, which is too long. A separator with nothing after it is refused as
// well.
std::optional<int64_t> ParseChequeValue(std::string_view value) {
    std::string v = Trim(value);
    size_t sep = v.find_first_of(",.");
    std::string whole = v.substr(0, sep);
    std::string cents = sep == std::string::npos ? "" : v.substr(sep + 1);
    if (!AllDigits(whole) || whole.size() > 12 ||
        (sep != std::string::npos && (cents.empty() || cents.size() > 2)) ||
        (!cents.empty() && !AllDigits(cents)))
        return std::nullopt;
    // A single decimal means tenths: "12,5" gives 5 * 10 = 50 and a result of 1250 cents.
    int64_t c = cents.empty() ? 0 : *ParseInt(cents) * (cents.size() == 1 ? 10 : 1);
    return *ParseInt(whole) * 100 + c;
}

// A zero amount gives an empty string, and an amount below one unit names only the cents: 50 is
// CINQUENTA CENTAVOS.
std::string AmountInWords(int64_t cents, std::string_view singular, std::string_view plural) {
    int64_t whole = cents / 100, fraction = cents % 100;
    std::string out;
    if (whole > 0) {
        out = Words(whole) + " ";
        // Whole millions take DE before the currency, as in UM MILHÃO DE REAIS; 1500000 does not.
        if (whole % 1000000 == 0)
            out += "DE ";
        out += Upper(whole == 1 ? singular : plural);
    }
    if (fraction > 0) {
        if (!out.empty())
            out += " E ";
        out += Words(fraction) + (fraction == 1 ? " CENTAVO" : " CENTAVOS");
    }
    return out;
}

std::variant<std::vector<std::string>, int> DrawCheque(const ChequeLayout& layout, const ChequeText& t) {
    // These two enums index ChequeLayout::fields, so their order must match the order of the
    // numbers in the layout text.
    enum { ColValue, ColWords1, ColWords2, ColPayee, ColCity, ColDay, ColMonth, ColYear };
    enum { LineValue = 8, LineWords1, LineWords2, LinePayee, LineCityDate };
    Grid grid;
    auto place = [&](int lineField, int columnField, const std::string& text, int code) {
        return grid.Place(layout.Column(lineField), layout.Column(columnField), text, code);
    };
    // Checking every field first keeps the room computed below at 1 or more. Line numbers are held
    // to the same limit of 80 as columns.
    for (int f : layout.fields)
        if (f < 1 || (f > kChequeColumns))
            return 130;

    if (int e = place(LineValue, ColValue, "#" + FormatMoney(t.cents) + "#", 132))
        return e;

    // The amount in words fills the first line from its column to the edge, then the second.
    std::vector<std::string> words = Split(AmountInWords(t.cents, t.singular, t.plural), ' ');
    // Both ends count: starting at column 10 leaves 80 - 10 + 1 = 71 characters.
    size_t room1 = size_t(kChequeColumns - layout.Column(ColWords1) + 1);
    size_t room2 = size_t(kChequeColumns - layout.Column(ColWords2) + 1);
    std::string first, second;
    size_t i = 0;
    for (; i < words.size(); ++i) {
        std::string next = first.empty() ? words[i] : first + " " + words[i];
        // Words are never split. From the first one that does not fit, all the rest go to the
        // second line, even if a later one is short.
        if (next.size() > room1)
            break;
        first = next;
    }
    for (; i < words.size(); ++i)
        second += (second.empty() ? "" : " ") + words[i];
    if (second.size() > room2)
        return 127;
    if (int e = place(LineWords1, ColWords1, first, 133))
        return e;
    if (!second.empty())
        if (int e = place(LineWords2, ColWords2, second, 133))
            return e;
    if (int e = place(LinePayee, ColPayee, t.payee, 134))
        return e;
    if (int e = place(LineCityDate, ColCity, t.city, 135))
        return e;
    if (int e = place(LineCityDate, ColDay, ZeroPad(t.date.day, 2), 137))
        return e;
    // The month must be 1 to 12, as it indexes the table directly.
    if (int e = place(LineCityDate, ColMonth, kMonths[t.date.month - 1], 138))
        return e;
    if (int e = place(LineCityDate, ColYear, ZeroPad(t.date.year, 4), 139))
        return e;
    // The message has no coordinates of its own: it goes two lines below city and date, starting
    // at the city's column.
    int messageLine = layout.Column(LineCityDate) + 2;
    int messageColumn = layout.Column(ColCity);
    if (!t.messageOnBack && !t.message.empty()) {
        // Tested before Place, which would report the same excess as 127 instead of 189.
        if (t.message.size() > size_t(kChequeColumns - messageColumn + 1))
            return 189;
        if (int e = grid.Place(messageLine, messageColumn, t.message, 136))
            return e;
    }
    // On the back the message starts at the first column, so it may use the full width.
    if (t.messageOnBack && t.message.size() > size_t(kChequeColumns))
        return 189;

    // The map is sorted by line, so its last key is the lowest line in use; lines without a field
    // are drawn blank.
    int last = grid.lines.empty() ? 1 : grid.lines.rbegin()->first;
    std::string border = "+" + std::string(kChequeColumns, '-') + "+";
    std::vector<std::string> out;
    out.push_back("CHEQUE - BANCO " + t.bank);
    out.push_back(border);
    for (int line = 1; line <= last; ++line) {
        auto it = grid.lines.find(line);
        out.push_back("|" + (it == grid.lines.end() ? std::string(kChequeColumns, ' ') : it->second) + "|");
    }
    out.push_back(border);
    if (t.messageOnBack) {
        out.push_back("VERSO:");
        out.push_back(border);
        out.push_back("|" + PadRight(t.message, size_t(kChequeColumns)) + "|");
        out.push_back(border);
    }
    return out;
}

} // namespace kolv
