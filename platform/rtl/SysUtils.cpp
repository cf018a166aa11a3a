/*
 * Provides the string, number, date and file routines of a Delphi-style runtime on top of the C++
 * standard library and POSIX calls. Conversions from text are layered: a Try function parses and
 * reports failure in its result, and the throwing and Def forms are built on it. Floats become
 * text through one decimal-digit form that is rounded as digits, and dates are split into whole
 * days and milliseconds before their fields are taken. Overloads without settings read the global
 * FormatSettings on each call. A directory search fills a record in FindFirst, which FindNext then
 * empties entry by entry.
 */
#include "platform/rtl/SysUtils.h"

#include <cctype>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Paths.h"

namespace vcl {

void Abort() {
    throw EAbort("Operation aborted");
}

// ---------------------------------------------------------------------------------------------- strings

AnsiString Copy(const AnsiString& s, int index, int count) {
    if (index < 1)
        index = 1;
    // A count larger than the rest is clipped by substr: Copy("abc", 2, 10) gives "bc". An index
    // below 1 has been moved to 1 without shortening the count, so Copy("abcd", -1, 2) gives "ab".
    if (count <= 0 || index > static_cast<int>(s.size()))
        return AnsiString();
    return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

int Pos(const AnsiString& sub, const AnsiString& s) {
    if (sub.empty())
        return 0;
    // Positions are 1-based, which leaves 0 free for "not found": for "b" in "abc" find returns 1
    // and the result is 2.
    auto at = s.find(sub);
    return at == AnsiString::npos ? 0 : static_cast<int>(at) + 1;
}

void Delete(AnsiString& s, int index, int count) {
    // An index outside the string leaves it unchanged, unlike Insert, which moves the index to the
    // nearest end.
    if (index < 1 || index > static_cast<int>(s.size()) || count <= 0)
        return;
    s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

void Insert(const AnsiString& source, AnsiString& s, int index) {
    if (index < 1)
        index = 1;
    // The last valid position is size + 1, which appends: for "abc" an index of 9 becomes 4, that
    // is offset 3.
    if (index > static_cast<int>(s.size()) + 1)
        index = static_cast<int>(s.size()) + 1;
    s.insert(static_cast<std::size_t>(index - 1), source);
}

AnsiString StringOfChar(char ch, int count) {
    return count > 0 ? AnsiString(std::size_t(count), ch) : AnsiString();
}

static bool IsBlank(char c) {
    // The unsigned cast keeps bytes from 0x80 up from turning negative and counting as blanks.
    // Control characters and NUL do count.
    return static_cast<unsigned char>(c) <= ' ';
}

AnsiString Trim(const AnsiString& s) {
    return TrimRight(TrimLeft(s));
}

AnsiString TrimLeft(const AnsiString& s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

AnsiString TrimRight(const AnsiString& s) {
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

AnsiString UpperCase(const AnsiString& s) {
    AnsiString r = s;
    // Only ASCII letters change here; accented Windows-1252 bytes pass through. AnsiUpperCase
    // handles those as well.
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

AnsiString LowerCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return r;
}

char AnsiUpperChar(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    // In this block a small letter lies 32 above its capital, so 0xE7 (ç) becomes 0xC7 (Ç). 0xF7
    // is the division sign and has no capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char>(c - 32);
    // The capitals of these letters do not lie 32 below. For ÿ the subtraction would give 0xDF,
    // which is ß.
    switch (c) {
    case 0x9A:
        return '\x8A'; // š
    case 0x9C:
        return '\x8C'; // œ
    case 0x9E:
        return '\x8E'; // ž
    case 0xFF:
        return '\x9F'; // ÿ
    default:
        return ch;
    }
}

char AnsiLowerChar(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c + 32);
    // Mirrors the range in AnsiUpperChar, leaving out the multiplication sign 0xD7. ß (0xDF) lies
    // past the end and stays as it is.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char>(c + 32);
    switch (c) {
    case 0x8A:
        return '\x9A';
    case 0x8C:
        return '\x9C';
    case 0x8E:
        return '\x9E';
    case 0x9F:
        return '\xFF';
    default:
        return ch;
    }
}

AnsiString AnsiUpperCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r)
        c = AnsiUpperChar(c);
    return r;
}

AnsiString AnsiLowerCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r)
        c = AnsiLowerChar(c);
    return r;
}

static int Sign(int v) {
    return (v > 0) - (v < 0);
}

int CompareStr(const AnsiString& a, const AnsiString& b) {
    return Sign(a.compare(b));
}

int CompareText(const AnsiString& a, const AnsiString& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The unsigned casts make bytes from 0x80 up sort after ASCII. Only a to z are folded, so
        // "ç" and "Ç" differ here.
        int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca -= 32;
        if (cb >= 'a' && cb <= 'z')
            cb -= 32;
        // The result is a byte difference, not just -1 or 1: "a" against "C" gives 65 - 67 = -2.
        // Callers may rely on its sign only.
        if (ca != cb)
            return ca - cb;
    }
    // The common part is equal, so the shorter text sorts first and equal lengths give 0.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const AnsiString& a, const AnsiString& b) {
    return CompareText(a, b) == 0;
}

namespace {

// The base letter of a Windows-1252 character, upper case ('ç' -> 'C'); other bytes stay as they are.
unsigned char BaseLetter(char ch) {
    // Holds one character for each byte from 0xC0 to 0xFF. '*' and '/' mark the places that have
    // no base letter.
    static const char kBase[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO/OUUUUYTY";
    // Upper-casing first lets small and capital letters share one result: 'ç' is 0xE7, becomes
    // 0xC7, and index 7 yields 'C'.
    unsigned char c = static_cast<unsigned char>(AnsiUpperChar(ch));
    if (c >= 0xC0) {
        unsigned char b = static_cast<unsigned char>(kBase[c - 0xC0]);
        // Bytes without a base letter, and 0xDE and 0xDF, stand for themselves and so sort after
        // the plain letters.
        if (b != '*' && b != '/' && c != 0xDE && c != 0xDF)
            return b;
        return c;
    }
    switch (c) {
    case 0x8A:
        return 'S';
    case 0x8E:
        return 'Z';
    case 0x9F:
        return 'Y';
    default:
        return c;
    }
}

// Words sort by letters first; accents, then case break ties.
int LinguisticCompare(const AnsiString& a, const AnsiString& b, bool ignoreCase) {
    // The first pass looks at base letters alone, over the whole common length. "ação" thus comes
    // before "acaso": A, C and A tie, then O is less than S, although the byte of ç is greater
    // than that of c.
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = int(BaseLetter(a[i])) - int(BaseLetter(b[i]));
        if (d != 0)
            return Sign(d);
    }
    // Length decides before accents do. Past this point both texts have n characters, so the later
    // passes cover them completely.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        // Base letters are equal by now, so a difference here is an accent: "avo" sorts before
        // "avô" because 0x4F is less than 0xD4.
        int d = int(static_cast<unsigned char>(AnsiUpperChar(a[i]))) -
                int(static_cast<unsigned char>(AnsiUpperChar(b[i])));
        if (d != 0)
            return Sign(d);
    }
    // Whatever still differs is case alone. AnsiCompareText therefore reports equality here, while
    // AnsiCompareStr goes on and puts "a" before "A".
    if (ignoreCase)
        return 0;
    // Lower case sorts before upper case, as the locale does.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] == AnsiLowerChar(a[i]) ? -1 : 1;
    return 0;
}

} // namespace

int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
    return LinguisticCompare(a, b, true);
}
int AnsiCompareStr(const AnsiString& a, const AnsiString& b) {
    return LinguisticCompare(a, b, false);
}
bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
    // Accents count, so "a" and "á" are not the same. The result is true exactly where
    // AnsiCompareText returns 0.
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags) {
    // An empty pattern would match at each position without moving `from`, and replacing all would
    // never end.
    if (oldPattern.empty())
        return s;
    const bool ignoreCase = (flags & rfIgnoreCase) != 0;
    // Case folding maps one byte to one byte, so an offset found in the folded text is also valid
    // in `s`. Output is copied from `s`, which keeps the case of the unmatched text.
    const AnsiString hay = ignoreCase ? AnsiUpperCase(s) : s;
    const AnsiString needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
    AnsiString out;
    std::size_t from = 0;
    while (true) {
        std::size_t at = hay.find(needle, from);
        if (at == AnsiString::npos)
            break;
        // With "aXbX", "X" and "--", the first match at 1 copies "a" and sets `from` to 2; the
        // second at 3 copies "b", giving "a--b--". The search runs over the source only, so
        // inserted text is not matched again.
        out.append(s, from, at - from);
        out += newPattern;
        from = at + needle.size();
        if ((flags & rfReplaceAll) == 0)
            break;
    }
    out.append(s, from, AnsiString::npos);
    return out;
}

AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
    // Quotes inside the text are doubled, so d'água becomes 'd''água'. An empty text becomes two
    // quotes.
    AnsiString r(1, quote);
    for (char c : s) {
        r += c;
        if (c == quote)
            r += c;
    }
    r += quote;
    return r;
}

AnsiString QuotedStr(const AnsiString& s) {
    return AnsiQuotedStr(s, '\'');
}

// ---------------------------------------------------------------------------------------------- integers

AnsiString IntToStr(int64_t value) {
    return std::to_string(value);
}

static AnsiString HexDigits(uint64_t value, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
    AnsiString r = buf;
    // `digits` is a minimum: shorter numbers get leading zeros, longer ones are not cut.
    if (static_cast<int>(r.size()) < digits)
        r.insert(0, std::size_t(digits) - r.size(), '0');
    return r;
}

AnsiString IntToHex(int32_t value, int digits) {
    // Going through the unsigned 32-bit type makes -1 print as FFFFFFFF instead of sixteen digits.
    return HexDigits(static_cast<uint32_t>(value), digits);
}
AnsiString IntToHex(int64_t value, int digits) {
    return HexDigits(static_cast<uint64_t>(value), digits);
}

namespace {

// Leading blanks, sign, '$'/"0x" hexadecimal, digits, nothing after. `limit` is the largest magnitude
// of a positive value; negatives may reach limit + 1.
bool ParseInteger(const AnsiString& s, uint64_t limit, int64_t& out) {
    // `out` is written only on success, which the Try functions and their Def forms depend on.
    // Only spaces are skipped in front; a blank after the digits makes the parse fail.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Rejects an empty text and a sign or prefix with no digits, such as "-" or "$".
    if (i >= s.size())
        return false;
    uint64_t value = 0;
    // Hexadecimal may spell the full bit pattern of the type ($FFFFFFFF is -1 for a 32-bit integer).
    const uint64_t max = base == 16 ? limit * 2 + 1 : limit + (negative ? 1 : 0);
    for (; i < s.size(); ++i) {
        char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return false;
        // Tests before multiplying, so `value` cannot wrap. With max 2147483647 and value
        // 214748364, digit 7 gives a bound of 214748364 and is accepted; digit 8 gives 214748363
        // and is refused.
        if (value > (max - d) / base)
            return false;
        value = value * base + d;
    }
    if (base == 16 && value > limit) {
        // Two's complement pattern of the type.
        int64_t v = limit == uint64_t(std::numeric_limits<int32_t>::max())
                        ? int64_t(static_cast<int32_t>(static_cast<uint32_t>(value)))
                        : static_cast<int64_t>(value);
        out = negative ? -v : v;
        return true;
    }
    // The subtraction is done unsigned, so a magnitude of 2^63 turns into the smallest int64_t
    // without signed overflow.
    out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return true;
}

[[noreturn]] void RaiseNotInteger(const AnsiString& s) {
    throw EConvertError("'" + s + "' is not a valid integer value");
}

} // namespace

bool TryStrToInt(const AnsiString& s, int32_t& value) {
    // Parsing goes into a local first, so `value` keeps its old content when the text is refused.
    int64_t v;
    if (!ParseInteger(s, uint64_t(std::numeric_limits<int32_t>::max()), v))
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool TryStrToInt64(const AnsiString& s, int64_t& value) {
    return ParseInteger(s, uint64_t(std::numeric_limits<int64_t>::max()), value);
}

int32_t StrToInt(const AnsiString& s) {
    int32_t v;
    if (!TryStrToInt(s, v))
        RaiseNotInteger(s);
    return v;
}

int64_t StrToInt64(const AnsiString& s) {
    int64_t v;
    if (!TryStrToInt64(s, v))
        RaiseNotInteger(s);
    return v;
}

int32_t StrToIntDef(const AnsiString& s, int32_t fallback) {
    int32_t v;
    // `v` has no initial value and may be read only after a successful parse.
    return TryStrToInt(s, v) ? v : fallback;
}

int64_t StrToInt64Def(const AnsiString& s, int64_t fallback) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : fallback;
}

// ---------------------------------------------------------------------------------------------- locale

TFormatSettings TFormatSettings::BrazilianPortuguese() {
    // Fills in the names only; the other members keep what a default TFormatSettings holds. Index
    // 0 is January in the month arrays and Sunday in the day arrays.
    TFormatSettings f;
    static const char* const shortMonths[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                "jul", "ago", "set", "out", "nov", "dez"};
    static const char* const longMonths[12] = {"janeiro",  "fevereiro", "março"_ansi, "abril",
                                               "maio",     "junho",     "julho",      "agosto",
                                               "setembro", "outubro",   "novembro",   "dezembro"};
    static const char* const shortDays[7] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"_ansi};
    static const char* const longDays[7] = {"domingo",      "segunda-feira", "terça-feira"_ansi,
                                            "quarta-feira", "quinta-feira",  "sexta-feira",
                                            "sábado"_ansi};
    for (int i = 0; i < 12; ++i) {
        f.ShortMonthNames[i] = shortMonths[i];
        f.LongMonthNames[i] = longMonths[i];
    }
    for (int i = 0; i < 7; ++i) {
        f.ShortDayNames[i] = shortDays[i];
        f.LongDayNames[i] = longDays[i];
    }
    return f;
}

// Shared and changeable: a new value affects later calls of all overloads that take no settings.
// It is filled during static initialisation, so initialisers in other files cannot count on it.
TFormatSettings FormatSettings = TFormatSettings::BrazilianPortuguese();

// ---------------------------------------------------------------------------------------------- floats

namespace {

// A finite value as decimal digits: value = 0.d1d2d3... * 10^exponent, at most 15 significant digits,
// trailing zeros removed. Zero has no digits.
struct Decimal {
    // Comes from the sign bit, so -0.0 and values rounded to nothing can have it set with no
    // digits left. Code that prints a minus must look at the digits too.
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal ToDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    double a = std::fabs(value);
    if (a == 0)
        return d;
    char buf[40];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 3.00000000000000e-01 and
    // ends up as digits "3" with exponent 0.
    std::snprintf(buf, sizeof buf, "%.14e", a); // d.dddddddddddddde±x
    std::string mant;
    const char* p = buf;
    // Takes digits only, so whatever decimal point the C locale prints is skipped.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mant += *p;
    int exp10 = std::atoi(p + 1);
    while (!mant.empty() && mant.back() == '0')
        mant.pop_back();
    d.digits = mant;
    // printf places one digit before the point and this form places none, hence the 1: 12.5 prints
    // as 1.25...e+01 and becomes "125" with exponent 2.
    d.exponent = exp10 + 1;
    return d;
}

// Rounds half away from zero so that at most `decimals` digits follow the point.
void RoundDecimal(Decimal& d, int decimals) {
    // Rounding looks at decimal digits, not at the binary value. For 2.345 and 2 decimals the
    // digits are "2345" and the exponent is 1, so 3 digits are kept, the next is '5', and the
    // result is "235".
    int keep = d.exponent + decimals; // digits to keep
    if (static_cast<int>(d.digits.size()) <= keep)
        return;
    // The first digit lies beyond the rounding digit, so the value becomes zero: 0.004 with 1
    // decimal has exponent -2 and keep -1. A keep of 0 must go on, since 0.05 with 1 decimal still
    // rounds up to 0.1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9') {
            d.digits[std::size_t(i)] = '0';
            --i;
        }
        // The carry ran through all kept digits. 9.96 with 1 decimal keeps "99", turns it into
        // "00", then gets a leading '1' and exponent 2, which is 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[std::size_t(i)];
        }
    }
    // Restores the rule that there are no trailing zeros. Callers recognise zero by empty digits.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Integer digits ("0" when none) and exactly `decimals` fraction digits.
void FixedParts(const Decimal& d, int decimals, std::string& intPart, std::string& fracPart) {
    intPart.clear();
    fracPart.clear();
    // Positions past the stored digits are zeros: "5" with exponent 3 yields "500".
    for (int i = 0; i < d.exponent; ++i)
        intPart += i < static_cast<int>(d.digits.size()) ? d.digits[std::size_t(i)] : '0';
    if (intPart.empty())
        intPart = "0";
    for (int i = 0; i < decimals; ++i) {
        // `k` is negative for the zeros right after the point. 0.05 is "5" with exponent -1, so
        // three decimals read k = -1, 0, 1 and give "050".
        int k = d.exponent + i;
        fracPart += k >= 0 && k < static_cast<int>(d.digits.size()) ? d.digits[std::size_t(k)] : '0';
    }
}

AnsiString NonFinite(double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

AnsiString GroupThousands(const std::string& digits, char separator) {
    if (separator == 0)
        return digits;
    AnsiString r;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        r += digits[std::size_t(i)];
        // A separator follows a digit when a non-zero multiple of three digits remains. In
        // "1234567" that is after 1 (6 left) and after 4 (3 left).
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            r += separator;
    }
    return r;
}

// Fixed notation with `decimals` digits after the separator; "-" only when a digit is not zero.
AnsiString FixedText(double value, int decimals, char decimalSep, char thousandSep) {
    if (!std::isfinite(value))
        return NonFinite(value);
    Decimal d = ToDecimal(value);
    // Rounding comes before the split so that a carry reaches the integer part, and before the
    // sign test so that -0.004 with 2 decimals shows no minus.
    RoundDecimal(d, decimals);
    std::string ip, fp;
    FixedParts(d, decimals, ip, fp);
    AnsiString r = d.negative && !d.digits.empty() ? "-" : "";
    r += GroupThousands(ip, thousandSep);
    if (decimals > 0) {
        r += decimalSep;
        r += fp;
    }
    return r;
}

AnsiString ScientificText(double value, int precision, char decimalSep) {
    if (!std::isfinite(value))
        return NonFinite(value);
    Decimal d = ToDecimal(value);
    if (precision < 1)
        precision = 1;
    // Precision counts significant digits here. RoundDecimal adds the exponent back, so exactly
    // `precision` digits are kept at most.
    RoundDecimal(d, precision - d.exponent);
    AnsiString r = d.negative && !d.digits.empty() ? "-" : "";
    std::string digits = d.digits.empty() ? std::string("0") : d.digits;
    // Puts back the zeros that Decimal drops, so the mantissa has its full length: 1.5 with
    // precision 3 gives "150".
    digits.resize(std::size_t(precision), '0');
    r += digits[0];
    r += decimalSep;
    r += digits.substr(1);
    // Read after rounding, because a carry may have raised the exponent. 1234.5 with precision 3
    // keeps "123" with exponent 4 and ends in E+003.
    int e = d.digits.empty() ? 0 : d.exponent - 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%c%03d", e < 0 ? '-' : '+', std::abs(e));
    return r + buf;
}

AnsiString GeneralText(double value, int precision, char decimalSep) {
    if (!std::isfinite(value))
        return NonFinite(value);
    Decimal d = ToDecimal(value);
    RoundDecimal(d, precision - d.exponent);
    if (d.digits.empty())
        return "0";
    AnsiString r = d.negative ? "-" : "";
    // Plain notation covers moderate sizes only. With precision 15, 1e14 has exponent 15 and stays
    // plain while 1e15 becomes "1E15"; 0.00001 has exponent -4 and stays plain while 0.000001
    // becomes "1E-6".
    if (d.exponent > precision || d.exponent < -4) {
        r += d.digits[0];
        if (d.digits.size() > 1) {
            r += decimalSep;
            r += d.digits.substr(1);
        }
        r += "E" + std::to_string(d.exponent - 1);
        return r;
    }
    // Just enough decimals to show each stored digit: "125" with exponent 2 needs 1, and "5" with
    // exponent -1 needs 2, giving the fraction "05".
    int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    std::string ip, fp;
    FixedParts(d, decimals, ip, fp);
    r += ip;
    if (decimals > 0) {
        r += decimalSep;
        r += fp;
    }
    return r;
}

} // namespace

AnsiString FloatToStr(double value, const TFormatSettings& settings) {
    return GeneralText(value, 15, settings.DecimalSeparator);
}
AnsiString FloatToStr(double value) {
    return FloatToStr(value, FormatSettings);
}

bool TryStrToFloat(const AnsiString& s, double& value, const TFormatSettings& settings) {
    AnsiString t = Trim(s);
    // Collects a copy with '.' as decimal point, the only one from_chars knows. Thousand
    // separators are not accepted: with ',' as decimal separator "1.234,5" stops at the '.' and
    // fails.
    std::string c;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        c += t[i++];
    // Counts digits on both sides of the separator, so ",5" and "5," are numbers while "," alone
    // is not.
    int digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        c += t[i++];
        ++digits;
    }
    if (i < t.size() && t[i] == settings.DecimalSeparator) {
        c += '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            c += t[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            c += t[i++];
        int expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            c += t[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != t.size())
        return false;
    const char* first = c.data();
    // from_chars refuses a leading '+', though it takes one in the exponent.
    if (*first == '+')
        ++first;
    double v = 0;
    auto res = std::from_chars(first, c.data() + c.size(), v);
    // Numbers too large for a double, such as "1E999", are refused here, and `value` has not been
    // touched yet.
    if (res.ec != std::errc() || res.ptr != c.data() + c.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool TryStrToFloat(const AnsiString& s, double& value) {
    return TryStrToFloat(s, value, FormatSettings);
}

double StrToFloat(const AnsiString& s, const TFormatSettings& settings) {
    double v;
    if (!TryStrToFloat(s, v, settings))
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}
double StrToFloat(const AnsiString& s) {
    return StrToFloat(s, FormatSettings);
}

double StrToFloatDef(const AnsiString& s, double fallback) {
    double v;
    return TryStrToFloat(s, v) ? v : fallback;
}

namespace {

std::vector<AnsiString> SplitSections(const AnsiString& format) {
    // There is at least one section, even for an empty format, so callers may read sections[0].
    // Quotes stay in the text because ApplyPicture interprets them; a ';' between quotes does not
    // split.
    std::vector<AnsiString> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

AnsiString ApplyPicture(const AnsiString& format, double value, const TFormatSettings& settings) {
    // First pass: the shape of the number.
    int intPlaceholders = 0, minInt = 0, minDec = 0, maxDec = 0;
    bool thousands = false, seenPoint = false, seenZero = false;
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '.') {
            seenPoint = true;
        } else if (c == ',') {
            // The place of the comma does not matter: any comma before the point turns on grouping
            // for the whole integer part.
            if (!seenPoint)
                thousands = true;
        } else if (c == '0' || c == '#') {
            if (!seenPoint) {
                ++intPlaceholders;
                if (c == '0')
                    seenZero = true;
                // From the first '0' on, each integer placeholder is mandatory. "#,##0" asks for
                // at least 1 digit, "0##" for 3.
                if (seenZero)
                    ++minInt;
            } else {
                ++maxDec;
                // Ends up as the position of the last '0' after the point: "0.0#" keeps at least 1
                // decimal, "0.0#0" keeps 3.
                if (c == '0')
                    minDec = maxDec;
            }
        }
    }
    Decimal d = ToDecimal(value);
    RoundDecimal(d, maxDec);
    std::string ip, fp;
    FixedParts(d, maxDec, ip, fp);
    // A lone zero is dropped so that "#.##" shows 0.5 without a leading zero. The padding below
    // brings back as many zeros as the picture demands.
    if (ip == "0")
        ip.clear();
    if (static_cast<int>(ip.size()) < minInt)
        ip.insert(0, std::size_t(minInt) - ip.size(), '0');
    // Removes optional zeros: 1.5 in "0.00##" starts with the fraction "5000" and ends with "50".
    while (static_cast<int>(fp.size()) > minDec && fp.back() == '0')
        fp.pop_back();

    // Second pass: placeholders take digits, literals stay where they stand.
    AnsiString out;
    int intSeen = 0, decSeen = 0;
    // Digits for which the picture has no placeholder; they all come out at the first one. 1234567
    // in "#,##0" has 7 digits and 4 placeholders, so 3 are extra.
    const int extra = std::max(0, static_cast<int>(ip.size()) - intPlaceholders);
    auto emitIntDigit = [&](int k) { // k: index into ip
        out += ip[std::size_t(k)];
        int left = static_cast<int>(ip.size()) - 1 - k;
        if (thousands && left > 0 && left % 3 == 0)
            out += settings.ThousandSeparator;
    };
    seenPoint = false;
    quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '.') {
            // The separator appears only when fraction digits remain, so 3 in "0.##" prints as
            // "3".
            if (!seenPoint && !fp.empty())
                out += settings.DecimalSeparator;
            seenPoint = true;
        } else if (c == ',') {
            // Grouping is placed with the digits.
        } else if (c == '0' || c == '#') {
            if (!seenPoint) {
                if (intSeen == 0)
                    for (int k = 0; k < extra; ++k)
                        emitIntDigit(k);
                // Placeholder number intSeen maps to digit (extra + intSeen - (intPlaceholders - size)).
                int k = intSeen - (intPlaceholders - static_cast<int>(ip.size()));
                // With fewer digits than placeholders `k` starts negative and the leading
                // placeholders print nothing. 12 in "#,##0" runs through k = -2, -1, 0, 1 and
                // prints its digits at the last two.
                if (k >= extra && k < static_cast<int>(ip.size()))
                    emitIntDigit(k);
                ++intSeen;
            } else {
                // Placeholders beyond the kept fraction digits print nothing.
                if (decSeen < static_cast<int>(fp.size()))
                    out += fp[std::size_t(decSeen)];
                ++decSeen;
            }
        } else {
            out += c;
        }
    }
    if (intPlaceholders == 0 && !ip.empty() && intSeen == 0) {
        // A picture without integer placeholders still shows the integer part in front.
        out.insert(0, GroupThousands(ip, thousands ? settings.ThousandSeparator : 0));
    }
    return out;
}

} // namespace

AnsiString FormatFloat(const AnsiString& format, double value, const TFormatSettings& settings) {
    if (!std::isfinite(value))
        return NonFinite(value);
    std::vector<AnsiString> sections = SplitSections(format);
    if (format.empty())
        return FloatToStr(value, settings);
    AnsiString section = sections[0];
    bool addMinus = true;
    // A missing or empty second section falls back to the first one, and then a minus is put in
    // front of the whole result, literals included.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        addMinus = false;
    }
    // Decide by the rounded value whether it is zero.
    int maxDec = 0;
    {
        bool point = false;
        for (char c : section) {
            if (c == '.')
                point = true;
            else if (point && (c == '0' || c == '#'))
                ++maxDec;
        }
    }
    // -0.001 in "0.00;(0.00)" rounds to no digits, so it is shown through the zero section or the
    // first one, without parentheses or minus.
    Decimal probe = ToDecimal(value);
    RoundDecimal(probe, maxDec);
    if (probe.digits.empty()) {
        if (sections.size() >= 3 && !sections[2].empty())
            return ApplyPicture(sections[2], 0, settings);
        return ApplyPicture(sections[0], 0, settings);
    }
    // Gets the magnitude, since ApplyPicture writes no sign itself.
    AnsiString body = ApplyPicture(section, std::fabs(value), settings);
    return value < 0 && addMinus ? "-" + body : body;
}

AnsiString FormatFloat(const AnsiString& format, double value) {
    return FormatFloat(format, value, FormatSettings);
}

namespace {

int64_t ToInt64(double whole) {
    // 2^63 itself is out of range; -2^63 is not.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<int64_t>(whole);
}

} // namespace

int64_t Round(double value) {
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4. The text conversions round half away from zero instead.
    return ToInt64(std::nearbyint(value));
}
int64_t Trunc(double value) {
    return ToInt64(std::trunc(value));
}
double Frac(double value) {
    // The fraction keeps the sign of the value: -1.25 gives -0.25.
    return value - std::trunc(value);
}
double Int(double value) {
    return std::trunc(value);
}

// ---------------------------------------------------------------------------------------------- Format

namespace {

[[noreturn]] void RaiseBadFormat(const AnsiString& format) {
    throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

AnsiString Pad(AnsiString s, int width, bool left) {
    // Width is a minimum. Longer text stays whole, and the -1 for "no width" adds nothing.
    if (width > static_cast<int>(s.size())) {
        if (left)
            s.append(std::size_t(width) - s.size(), ' ');
        else
            s.insert(0, std::size_t(width) - s.size(), ' ');
    }
    return s;
}

} // namespace

AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args,
                  const TFormatSettings& settings) {
    const TVarRec* argv = args.begin();
    const int argc = static_cast<int>(args.size());
    int next = 0;
    AnsiString out;
    std::size_t i = 0;
    // Values and '*' numbers draw from the same sequence, so "%*d" takes the width first and then
    // the number.
    auto takeArg = [&]() -> const TVarRec& {
        if (next >= argc)
            throw EConvertError("No argument for format '" + format + "'");
        return argv[next++];
    };
    auto readNumber = [&](int& value) -> bool {
        if (i < format.size() && format[i] == '*') {
            const TVarRec& a = takeArg();
            if (a.kind() != TVarRec::Kind::Integer && a.kind() != TVarRec::Kind::Int64)
                RaiseBadFormat(format);
            value = static_cast<int>(a.AsInteger());
            ++i;
            return true;
        }
        bool any = false;
        value = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            // The cap stops a long run of digits from overflowing int and limits how much padding
            // a format can ask for.
            value = std::min(value * 10 + (format[i] - '0'), 1 << 20);
            ++i;
            any = true;
        }
        return any;
    };
    while (i < format.size()) {
        char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i >= format.size())
            RaiseBadFormat(format);
        if (format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        int number = 0;
        // Whether this number is an argument index or a width is known only once the next
        // character is seen. In "%1:5d" the 1 is the index and a second read gets the 5.
        bool haveNumber = readNumber(number);
        if (haveNumber && i < format.size() && format[i] == ':') {
            // The index is 0-based and also moves the sequence: in "%1:s %s" the second specifier
            // takes argument 2.
            next = number; // explicit argument index
            ++i;
            haveNumber = readNumber(number);
        }
        bool left = false;
        // The '-' must stand before the width. After a number it would reach the type switch and
        // be refused.
        if (!haveNumber && i < format.size() && format[i] == '-') {
            left = true;
            ++i;
            haveNumber = readNumber(number);
        }
        int width = haveNumber ? number : -1;
        // -1 means no precision was given, so each type can apply its own default; "%.f" sets 0
        // explicitly.
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!readNumber(precision))
                precision = 0;
        }
        if (i >= format.size())
            RaiseBadFormat(format);
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i++])));
        const TVarRec& a = takeArg();
        const bool isInt = a.kind() == TVarRec::Kind::Integer || a.kind() == TVarRec::Kind::Int64;
        AnsiString text;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (!isInt)
                RaiseBadFormat(format);
            int64_t v = a.AsInteger();
            bool negative = false;
            if (type == 'x') {
                // The argument's own kind sets the width of the unsigned view: a 32-bit -1 prints
                // 8 digits, an Int64 -1 prints 16.
                text = a.kind() == TVarRec::Kind::Integer ? HexDigits(static_cast<uint32_t>(v), 0)
                                                          : HexDigits(static_cast<uint64_t>(v), 0);
            } else if (type == 'u') {
                text = a.kind() == TVarRec::Kind::Integer ? std::to_string(static_cast<uint32_t>(v))
                                                          : std::to_string(static_cast<uint64_t>(v));
            } else {
                // The sign is taken off while zeros are added, so precision counts digits only:
                // "%.3d" of -5 goes from "5" to "005" to "-005".
                negative = v < 0;
                text = std::to_string(v);
                if (negative)
                    text.erase(0, 1);
            }
            if (precision > static_cast<int>(text.size()))
                text.insert(0, std::size_t(precision) - text.size(), '0');
            if (negative)
                text.insert(0, 1, '-');
            break;
        }
        case 's':
            if (a.kind() != TVarRec::Kind::String && a.kind() != TVarRec::Kind::Char)
                RaiseBadFormat(format);
            text = a.AsString();
            // For text, precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (precision >= 0 && precision < static_cast<int>(text.size()))
                text.resize(std::size_t(precision));
            break;
        case 'f':
        case 'n':
        case 'e':
        case 'g':
        case 'm': {
            // Integers are not converted here; passing one for a float type raises the error.
            if (a.kind() != TVarRec::Kind::Float)
                RaiseBadFormat(format);
            double v = a.AsFloat();
            if (type == 'f')
                text = FixedText(v, precision < 0 ? 2 : precision, settings.DecimalSeparator, 0);
            else if (type == 'n' || type == 'm')
                text = FixedText(v, precision < 0 ? 2 : precision, settings.DecimalSeparator,
                                 settings.ThousandSeparator);
            else if (type == 'e')
                text = ScientificText(v, precision < 0 ? 15 : precision, settings.DecimalSeparator);
            else
                text = GeneralText(v, precision < 1 ? 15 : precision, settings.DecimalSeparator);
            // The sign moves in front of the currency mark, so "-5,00" becomes "-R$ 5,00".
            if (type == 'm')
                text = text[0] == '-' ? "-R$ " + text.substr(1) : "R$ " + text;
            break;
        }
        case 'p':
            if (a.kind() != TVarRec::Kind::Pointer)
                RaiseBadFormat(format);
            // Pads to two hexadecimal digits per byte of a pointer.
            text = HexDigits(static_cast<uint64_t>(a.AsInteger()), int(sizeof(void*) * 2));
            break;
        default:
            RaiseBadFormat(format);
        }
        out += Pad(text, width, left);
    }
    return out;
}

AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args) {
    return Format(format, args, FormatSettings);
}

// ---------------------------------------------------------------------------------------------- dates

namespace {

// Days since 01/01/1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that the leap day comes last. January and February belong
    // to the year before.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 gives -400 / 400 = -1
    // rather than 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The expression with 153 gives the days before a month counted from March: April is month 1
    // and gives 155 / 5 = 31, May is month 2 and gives 308 / 5 = 61.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 01/03/0000 and 01/01/1970. That date
    // has era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365; otherwise late days of the
    // 400-year cycle would land in the wrong year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula of DaysFromCivil: day 31 gives 157 / 153 = 1, which is April.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// The day (counted like TDateTime) and the milliseconds of the day. The time of a negative value is
// its distance from the day, as in 29/12/1899 06:00 = -1.25.
void SplitDateTime(TDateTime value, int64_t& day, int64_t& ms) {
    // NaN, infinities and huge values become day 0 at midnight, so the conversion to an integer
    // below stays defined.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) {
        day = 0;
        ms = 0;
        return;
    }
    double whole = std::trunc(value);
    day = static_cast<int64_t>(whole);
    // Rounds to the nearest millisecond, because most times have no exact double; plain truncation
    // could show a time one millisecond early.
    ms = static_cast<int64_t>(std::floor(std::fabs(value - whole) * MSecsPerDay + 0.5));
    // Rounding can complete the day: 1.9999999999 gives 86400000 ms and becomes day 2 at 0 ms.
    // Negative values carry away from zero, in line with their time being a distance.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        day += value < 0 ? -1 : 1;
    }
}

int CurrentYear() {
    Word y, m, d;
    DecodeDate(Date(), y, m, d);
    return y;
}

} // namespace

TDateTime Now() {
    int64_t ms = platform::clock::WallMs();
    // Rounds down for moments before 1970 so that `rest` is not negative: -1 ms gives day -1 and a
    // rest of 86399999.
    int64_t days = ms >= 0 ? ms / MSecsPerDay : -((-ms + MSecsPerDay - 1) / MSecsPerDay);
    int64_t rest = ms - days * MSecsPerDay;
    return static_cast<double>(days) + UnixDateDelta + static_cast<double>(rest) / MSecsPerDay;
}

TDateTime Date() {
    // Date and Time each read the clock. Code that needs both parts of one moment should call Now
    // once and split the result.
    return std::floor(Now());
}
TDateTime Time() {
    return Frac(Now());
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
    // The month is checked before DaysInAMonth is asked, and `date` is not written when a check
    // fails.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    // Moves the count from 1970 to the base of TDateTime, where day 0 is 30/12/1899.
    date = static_cast<double>(DaysFromCivil(year, month, day)) + UnixDateDelta;
    return true;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
    // 24:00 and second 60 are refused, so the resulting fraction stays below 1.
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000)
        return false;
    time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError("Invalid argument to date encode");
    return d;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t))
        throw EConvertError("Invalid argument to time encode");
    return t;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
    int64_t d, ms;
    SplitDateTime(date, d, ms);
    int64_t y;
    unsigned m, dd;
    CivilFromDays(d - static_cast<int64_t>(UnixDateDelta), y, m, dd);
    // Years outside 1 to 9999 give 0 in all three fields. Code that uses the month as an index
    // must allow for that 0.
    if (y < 1 || y > 9999) {
        year = month = day = 0;
        return;
    }
    year = static_cast<Word>(y);
    month = static_cast<Word>(m);
    day = static_cast<Word>(dd);
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
    int64_t d, ms;
    // Uses the same split as DecodeDate, so a time that rounds up to midnight reads 00:00 here and
    // as the next day there.
    SplitDateTime(time, d, ms);
    hour = static_cast<Word>(ms / 3600000);
    min = static_cast<Word>(ms / 60000 % 60);
    sec = static_cast<Word>(ms / 1000 % 60);
    msec = static_cast<Word>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
    int64_t d, ms;
    // The result runs from 1 for Sunday to 7 for Saturday: day 0 gives 13 % 7 + 1 = 7, day 1 gives
    // 1. The added 7 keeps the remainder of negative days from going below zero.
    SplitDateTime(date, d, ms);
    // Day 0, 30/12/1899, was a Saturday.
    return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

TDateTime IncDay(TDateTime date, int days) {
    return date + days;
}
TDateTime IncHour(TDateTime date, int64_t hours) {
    // Whole hours in milliseconds keep the time of day exact.
    int64_t d, ms;
    SplitDateTime(date, d, ms);
    // SplitDateTime returns the time as an unsigned distance, so it takes the sign of the date
    // here: -1.25 is -86400000 - 21600000 = -108000000 ms.
    int64_t total = (date < 0 ? -1 : 1) * ms + d * int64_t(MSecsPerDay) + hours * 3600000;
    int64_t nd = total >= 0 ? total / MSecsPerDay : -((-total) / MSecsPerDay);
    int64_t rest = total - nd * MSecsPerDay;
    return static_cast<double>(nd) + static_cast<double>(rest) / MSecsPerDay;
}

namespace {

AnsiString Digits(int value, int width) {
    AnsiString s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), '0');
    return s;
}

bool StartsWithNoCase(const AnsiString& s, std::size_t at, const char* word) {
    std::size_t n = std::strlen(word);
    // Also answers false for a position at or past the end, so callers need no length check of
    // their own.
    if (at + n > s.size())
        return false;
    return CompareText(s.substr(at, n), word) == 0;
}

void FormatDateTimeInto(AnsiString& out, const AnsiString& format, TDateTime value, const TFormatSettings& fs,
                        int depth) {
    // Some letters expand to patterns from the settings, which may contain such letters again. The
    // limit ends a pattern that refers to itself; deeper levels write nothing.
    if (depth > 2)
        return;
    Word year, month, day, hour, min, sec, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
    // DayOfWeek counts from 1, the name arrays from 0.
    const int dow = DayOfWeek(value) - 1;

    // A 12-hour clock when the format shows am/pm anywhere.
    bool twelve = false;
    {
        // The whole format is searched in advance, because the hour is usually written before the
        // am/pm mark is reached. Quoted text does not count.
        char quote = 0;
        for (std::size_t i = 0; i < format.size(); ++i) {
            char c = format[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p") ||
                       StartsWithNoCase(format, i, "ampm")) {
                twelve = true;
            }
        }
    }

    // Makes "m" mean minutes when the last field written was an hour: "hh:mm" gives minutes, while
    // in "hh:nn mm" the "nn" resets it and "mm" is the month.
    bool afterHour = false;
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The number of equal letters, in either case, selects the form of a field. Most fields
        // cap it, so surplus letters start a new field: seven d's are read as six and one.
        std::size_t run = 1;
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == lower)
            ++run;
        bool wasHour = false;
        switch (lower) {
        case '"':
        case '\'': {
            // An unclosed quote takes the rest of the format. Quoted text leaves `afterHour`
            // alone, so "h 'h' m" still ends in minutes.
            std::size_t end = format.find(c, i + 1);
            if (end == AnsiString::npos)
                end = format.size();
            out.append(format, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        case 'c':
            FormatDateTimeInto(out, fs.ShortDateFormat, value, fs, depth + 1);
            // At exact midnight the time is left out, so a plain date prints without "00:00:00".
            if (hour || min || sec || msec) {
                out += ' ';
                FormatDateTimeInto(out, fs.LongTimeFormat, value, fs, depth + 1);
            }
            run = 1;
            break;
        case 'd':
            if (run == 1)
                out += std::to_string(day);
            else if (run == 2)
                out += Digits(day, 2);
            else if (run == 3)
                out += fs.ShortDayNames[dow];
            else if (run == 4)
                out += fs.LongDayNames[dow];
            else if (run == 5)
                FormatDateTimeInto(out, fs.ShortDateFormat, value, fs, depth + 1);
            else
                FormatDateTimeInto(out, fs.LongDateFormat, value, fs, depth + 1);
            run = std::min<std::size_t>(run, 6);
            break;
        case 'm':
            if (afterHour && run <= 2) {
                out += run == 1 ? std::to_string(min) : Digits(min, 2);
            } else if (run == 1) {
                out += std::to_string(month);
            } else if (run == 2) {
                out += Digits(month, 2);
            } else if (month >= 1) {
                // The month is 0 for dates that DecodeDate cannot express, and then no name is
                // written.
                out += run == 3 ? fs.ShortMonthNames[month - 1] : fs.LongMonthNames[month - 1];
            }
            run = std::min<std::size_t>(run, 4);
            break;
        case 'y':
            // One or two letters give two digits, so 2005 prints as "05"; longer runs give four.
            out += run <= 2 ? Digits(year % 100, 2) : Digits(year, 4);
            break;
        case 'h': {
            int h = hour;
            if (twelve) {
                // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            run = std::min<std::size_t>(run, 2);
            out += run == 1 ? std::to_string(h) : Digits(h, 2);
            wasHour = true;
            break;
        }
        case 'n':
            run = std::min<std::size_t>(run, 2);
            out += run == 1 ? std::to_string(min) : Digits(min, 2);
            break;
        case 's':
            run = std::min<std::size_t>(run, 2);
            out += run == 1 ? std::to_string(sec) : Digits(sec, 2);
            break;
        case 'z':
            run = std::min<std::size_t>(run, 3);
            // Fewer than three letters print the plain number: 7 ms gives "7" with "z" and "007"
            // with "zzz".
            out += run < 3 ? std::to_string(msec) : Digits(msec, 3);
            break;
        case 't':
            run = std::min<std::size_t>(run, 2);
            FormatDateTimeInto(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
            break;
        case 'a':
            // The first letter of the mark sets the case of AM or PM, while "ampm" takes its texts
            // from the settings. `run` becomes the length of the mark, since the count above saw
            // only the repeated a's.
            if (StartsWithNoCase(format, i, "am/pm")) {
                bool upper = format[i] == 'A';
                out += hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
                run = 5;
            } else if (StartsWithNoCase(format, i, "a/p")) {
                bool upper = format[i] == 'A';
                out += hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
                run = 3;
            } else if (StartsWithNoCase(format, i, "ampm")) {
                out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
                run = 4;
            } else {
                out += c;
                run = 1;
            }
            break;
        default:
            // Separators and literals between an hour and "mm" keep it minutes.
            out += lower == '/' ? fs.DateSeparator : lower == ':' ? fs.TimeSeparator : c;
            i += 1;
            continue;
        }
        afterHour = wasHour;
        i += run;
    }
}

// One unsigned number of at most four digits.
bool ScanNumber(const AnsiString& s, std::size_t& i, int& value, int& digits) {
    digits = 0;
    value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // A fifth digit fails with `i` already moved, so a caller that wants to try another
        // reading must reset its position.
        if (digits == 4)
            return false;
        value = value * 10 + (s[i] - '0');
        ++digits;
        ++i;
    }
    return digits > 0;
}

void SkipBlanks(const AnsiString& s, std::size_t& i) {
    while (i < s.size() && s[i] == ' ')
        ++i;
}

bool ScanDate(const AnsiString& s, std::size_t& i, TDateTime& value, const TFormatSettings& fs) {
    SkipBlanks(s, i);
    // Numbers stay in the order written until the field order is known. The digit counts tell a
    // short year such as "05" from "0005".
    int n[3] = {0, 0, 0}, len[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        if (!ScanNumber(s, i, n[count], len[count]))
            return false;
        ++count;
        // Stops after the third number or at a character that is not the separator. Whatever
        // follows is left for the caller to judge.
        if (count == 3 || i >= s.size() || s[i] != fs.DateSeparator)
            break;
        ++i;
    }
    if (count < 2)
        return false;
    // Field order from the short date format.
    char order[3] = {'d', 'm', 'y'};
    {
        int k = 0;
        AnsiString f = LowerCase(fs.ShortDateFormat);
        // Records the first appearance of each letter: "dd/mm/yyyy" gives d, m, y and "yyyy-mm-dd"
        // gives y, m, d. Searching only the first k places skips repeated letters. A format
        // lacking one of them falls back to d, m, y.
        for (char c : f)
            if ((c == 'd' || c == 'm' || c == 'y') && k < 3 && std::find(order, order + k, c) == order + k)
                order[k++] = c;
        if (k != 3) {
            order[0] = 'd';
            order[1] = 'm';
            order[2] = 'y';
        }
    }
    int day = 0, month = 0, year = -1, yearDigits = 0;
    if (count == 3) {
        for (int k = 0; k < 3; ++k) {
            if (order[k] == 'd')
                day = n[k];
            else if (order[k] == 'm')
                month = n[k];
            else {
                year = n[k];
                yearDigits = len[k];
            }
        }
    } else {
        // Day and month in their order; the year is the current one.
        int k = 0;
        for (char o : order) {
            if (o == 'y')
                continue;
            (o == 'd' ? day : month) = n[k++];
        }
    }
    if (year < 0) {
        year = CurrentYear();
    } else if (year <= 99 && yearDigits <= 2) {
        // Places a short year in the hundred years starting at `base`. With current year 2024 and
        // a window of 50, base is 1974: 80 becomes 1980, and 30 becomes 1930, then 2030. A window
        // of 0 keeps the current century.
        int base = CurrentYear() - fs.TwoDigitYearCenturyWindow;
        year += base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < base)
            year += 100;
    }
    // Impossible fields such as month 13 or 31/02 are refused here. No number has more than four
    // digits, so the casts lose nothing.
    return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), value);
}

bool ScanTime(const AnsiString& s, std::size_t& i, TDateTime& value, const TFormatSettings& fs) {
    SkipBlanks(s, i);
    int h = 0, m = 0, sec = 0, ms = 0, digits = 0;
    // Hour and minute are both required, so a bare number is not taken for a time.
    if (!ScanNumber(s, i, h, digits) || i >= s.size() || s[i] != fs.TimeSeparator)
        return false;
    ++i;
    if (!ScanNumber(s, i, m, digits))
        return false;
    if (i < s.size() && s[i] == fs.TimeSeparator) {
        ++i;
        if (!ScanNumber(s, i, sec, digits))
            return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            // The number after the '.' is a count of milliseconds, not a decimal fraction: ".5"
            // means 5 ms.
            if (!ScanNumber(s, i, ms, digits))
                return false;
        }
    }
    // Remembers the position before the blanks, so it can be restored when no am/pm mark follows.
    std::size_t save = i;
    SkipBlanks(s, i);
    int half = -1; // 0 am, 1 pm
    // The fixed marks are tried before those of the settings, so AM and PM are understood under
    // any locale.
    if (StartsWithNoCase(s, i, "AM")) {
        half = 0;
        i += 2;
    } else if (StartsWithNoCase(s, i, "PM")) {
        half = 1;
        i += 2;
    } else if (!fs.TimeAMString.empty() && StartsWithNoCase(s, i, fs.TimeAMString.c_str())) {
        half = 0;
        i += fs.TimeAMString.size();
    } else if (!fs.TimePMString.empty() && StartsWithNoCase(s, i, fs.TimePMString.c_str())) {
        half = 1;
        i += fs.TimePMString.size();
    } else {
        i = save;
    }
    if (half >= 0) {
        // With a mark the hour must be 1 to 12. The line after the check turns 12 AM into 0, 12 PM
        // into 12 and 3 PM into 15.
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + half * 12;
    }
    return TryEncodeTime(static_cast<Word>(h), static_cast<Word>(m), static_cast<Word>(sec),
                         static_cast<Word>(ms), value);
}

bool AtEnd(const AnsiString& s, std::size_t i) {
    // Works on its own copy of the position, so asking does not move the caller's.
    SkipBlanks(s, i);
    return i >= s.size();
}

} // namespace

AnsiString FormatDateTime(const AnsiString& format, TDateTime value, const TFormatSettings& settings) {
    AnsiString out;
    FormatDateTimeInto(out, format.empty() ? AnsiString("c") : format, value, settings, 0);
    return out;
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
    return FormatDateTime(format, value, FormatSettings);
}

AnsiString DateToStr(TDateTime date) {
    return FormatDateTime("ddddd", date);
}
AnsiString TimeToStr(TDateTime time) {
    return FormatDateTime("tt", time);
}
AnsiString DateTimeToStr(TDateTime value) {
    return FormatDateTime("c", value);
}

bool TryStrToDate(const AnsiString& s, TDateTime& value, const TFormatSettings& settings) {
    std::size_t i = 0;
    TDateTime v;
    // The scan stops where the date ends; anything but blanks after it makes the text invalid.
    // `value` is assigned only once both checks pass.
    if (!ScanDate(s, i, v, settings) || !AtEnd(s, i))
        return false;
    value = v;
    return true;
}

bool TryStrToDate(const AnsiString& s, TDateTime& value) {
    return TryStrToDate(s, value, FormatSettings);
}

TDateTime StrToDate(const AnsiString& s) {
    TDateTime v;
    if (!TryStrToDate(s, v))
        throw EConvertError("'" + s + "' is not a valid date");
    return v;
}

TDateTime StrToDateDef(const AnsiString& s, TDateTime fallback) {
    TDateTime v;
    return TryStrToDate(s, v) ? v : fallback;
}

bool TryStrToTime(const AnsiString& s, TDateTime& value) {
    std::size_t i = 0;
    TDateTime v;
    if (!ScanTime(s, i, v, FormatSettings) || !AtEnd(s, i))
        return false;
    value = v;
    return true;
}

TDateTime StrToTime(const AnsiString& s) {
    TDateTime v;
    if (!TryStrToTime(s, v))
        throw EConvertError("'" + s + "' is not a valid time");
    return v;
}

bool TryStrToDateTime(const AnsiString& s, TDateTime& value) {
    std::size_t i = 0;
    TDateTime d = 0, t = 0;
    if (!ScanDate(s, i, d, FormatSettings)) {
        // The failed date scan has moved the position, so the time scan starts over. "10:30" comes
        // this way, because ':' is not the date separator.
        i = 0;
        if (!ScanTime(s, i, t, FormatSettings) || !AtEnd(s, i))
            return false;
        value = t;
        return true;
    }
    // The time is optional: a date alone leaves `t` at 0.
    if (!AtEnd(s, i) && !ScanTime(s, i, t, FormatSettings))
        return false;
    if (!AtEnd(s, i))
        return false;
    // Before day 0 the time is a distance from the day and must be subtracted: 29/12/1899 06:00 is
    // -1 - 0.25 = -1.25.
    value = d < 0 ? d - t : d + t;
    return true;
}

TDateTime StrToDateTime(const AnsiString& s) {
    TDateTime v;
    if (!TryStrToDateTime(s, v))
        throw EConvertError("'" + s + "' is not a valid date and time");
    return v;
}

// ---------------------------------------------------------------------------------------------- files

namespace {

bool IsSep(char c) {
    return c == '\\' || c == '/';
}

// 1-based position of the last byte of `s` that is one of `chars`, 0 when none is.
int LastDelimiter(const char* chars, const AnsiString& s) {
    // strchr also finds the terminator of `chars`, so a NUL byte in `s` has to be ruled out
    // separately.
    for (int i = static_cast<int>(s.size()); i >= 1; --i)
        if (std::strchr(chars, s[std::size_t(i - 1)]) && s[std::size_t(i - 1)] != '\0')
            return i;
    return 0;
}

bool NativeStat(const AnsiString& name, struct stat& st) {
    if (name.empty())
        return false;
    return ::stat(platform::paths::ToNative(name).c_str(), &st) == 0;
}

int32_t DosTime(time_t t) {
    struct tm lt;
    if (!localtime_r(&t, &lt))
        return -1;
    int year = lt.tm_year + 1900;
    // The packed form has seven bits for the year, counted from 1980, which ends at 1980 + 127 =
    // 2107.
    if (year < 1980 || year > 2107)
        return -1;
    // Year, month and day take 7, 4 and 5 bits: 15/03/2000 packs to 10240 + 96 + 15 = 10351. Hour,
    // minute and half seconds take 5, 6 and 5, so odd seconds are lost.
    uint32_t date = uint32_t(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
    uint32_t tod = uint32_t((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
    return static_cast<int32_t>((date << 16) | tod);
}

} // namespace

bool IsPathDelimiter(const AnsiString& s, int index) {
    return index >= 1 && index <= static_cast<int>(s.size()) && IsSep(s[std::size_t(index - 1)]);
}

AnsiString ExtractFilePath(const AnsiString& fileName) {
    // Keeps the delimiter at the end. Without one the count is 0 and the result is empty; "C:file"
    // gives "C:".
    return Copy(fileName, 1, LastDelimiter("\\/:", fileName));
}

AnsiString ExtractFileDir(const AnsiString& fileName) {
    int i = LastDelimiter("\\/:", fileName);
    // Drops the separator except where it marks a root: "C:\dir\a.txt" gives "C:\dir", but
    // "C:\a.txt" keeps "C:\".
    if (i > 1 && IsSep(fileName[std::size_t(i - 1)]) && !std::strchr("\\/:", fileName[std::size_t(i - 2)]))
        --i;
    return Copy(fileName, 1, i);
}

AnsiString ExtractFileName(const AnsiString& fileName) {
    // The 1-based position of the delimiter is also the 0-based offset of the character after it,
    // and 0 keeps the whole name.
    return fileName.substr(std::size_t(LastDelimiter("\\/:", fileName)));
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
    // Separators are searched along with the dot, so a dot in a directory name such as
    // "dir.x\file" is not taken for an extension.
    int i = LastDelimiter(".\\/:", fileName);
    if (i > 0 && fileName[std::size_t(i - 1)] == '.')
        return fileName.substr(std::size_t(i - 1));
    return AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension) {
    int i = LastDelimiter(".\\/:", fileName);
    // Without an extension the cut moves past the end, so the new one is simply appended. For
    // "a.txt" i is 2 and "a" remains.
    if (i == 0 || fileName[std::size_t(i - 1)] != '.')
        i = static_cast<int>(fileName.size()) + 1;
    return Copy(fileName, 1, i - 1) + extension;
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
    if (!path.empty() && IsSep(path.back()))
        return path;
    int i = LastDelimiter("\\/", path);
    // Repeats the last separator used in the path, so "a/b" becomes "a/b/". A path without one
    // gets PathDelim.
    return path + (i > 0 ? path[std::size_t(i - 1)] : PathDelim);
}

AnsiString IncludeTrailingBackslash(const AnsiString& path) {
    return IncludeTrailingPathDelimiter(path);
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path) {
    // Takes off one separator only. A lone "\" becomes empty, which ForceDirectories expects.
    if (!path.empty() && IsSep(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

AnsiString ExcludeTrailingBackslash(const AnsiString& path) {
    return ExcludeTrailingPathDelimiter(path);
}

AnsiString GetCurrentDir() {
    std::string buf(4096, '\0');
    while (!::getcwd(buf.data(), buf.size())) {
        // ERANGE means the buffer is too small and is the only error worth another try with twice
        // the size.
        if (errno != ERANGE)
            return AnsiString();
        buf.resize(buf.size() * 2);
    }
    return platform::paths::FromNative(buf.c_str());
}

bool SetCurrentDir(const AnsiString& dir) {
    return !dir.empty() && ::chdir(platform::paths::ToNative(dir).c_str()) == 0;
}

AnsiString ExpandFileName(const AnsiString& fileName) {
    if (fileName.empty())
        return GetCurrentDir();
    AnsiString full = fileName;
    const bool drive =
        full.size() >= 2 && full[1] == ':' && std::isalpha(static_cast<unsigned char>(full[0]));
    if (!IsSep(full[0]) && !drive)
        full = IncludeTrailingPathDelimiter(GetCurrentDir()) + full;
    // Resolve "." and ".." component by component; separators keep the spelling they had.
    std::size_t rootLen = drive ? 2 : 0;
    // The root, "C:\" or a leading separator, is kept out of the component list, so ".." cannot
    // climb above it.
    if (rootLen < full.size() && IsSep(full[rootLen]))
        ++rootLen;
    AnsiString root = full.substr(0, rootLen);
    std::vector<std::pair<AnsiString, char>> parts; // component, separator after it (0: none)
    for (std::size_t i = rootLen; i < full.size();) {
        std::size_t j = i;
        while (j < full.size() && !IsSep(full[j]))
            ++j;
        AnsiString part = full.substr(i, j - i);
        char sep = j < full.size() ? full[j] : 0;
        // For "C:\a\b\..\c.txt" the list holds a and b, loses b at "..", then gains c.txt, giving
        // "C:\a\c.txt". A ".." with nothing left to remove is ignored.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (part != "." && !(part.empty() && sep)) {
            parts.emplace_back(part, sep);
        }
        i = j + 1;
    }
    AnsiString out = root;
    for (const auto& [part, sep] : parts) {
        out += part;
        if (sep)
            out += sep;
    }
    return out;
}

bool FileExists(const AnsiString& fileName) {
    struct stat st;
    // Anything that is not a directory counts as a file. stat follows symbolic links, so the
    // target decides.
    return NativeStat(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& dir) {
    struct stat st;
    return NativeStat(dir, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const AnsiString& dir) {
    // The process umask reduces these permissions. An existing directory makes the call fail.
    return !dir.empty() && ::mkdir(platform::paths::ToNative(dir).c_str(), 0777) == 0;
}

bool ForceDirectories(const AnsiString& dir) {
    if (dir.empty())
        throw EInOutError("Unable to create directory");
    AnsiString d = ExcludeTrailingPathDelimiter(dir);
    if (d.empty() || DirectoryExists(d))
        return true;
    AnsiString parent = ExtractFilePath(d);
    // A path that is its own parent, or a bare drive, cannot be created, only looked for. This
    // also ends the recursion.
    if (parent == d || (d.size() == 2 && d[1] == ':'))
        return DirectoryExists(d);
    // Creates from the top down: "a\b\c" first calls itself for "a\b\", which calls itself for
    // "a\".
    if (!parent.empty() && !ForceDirectories(parent))
        return false;
    // The second test accepts a directory that another process created after the check above.
    return CreateDir(d) || DirectoryExists(d);
}

bool RemoveDir(const AnsiString& dir) {
    return !dir.empty() && ::rmdir(platform::paths::ToNative(dir).c_str()) == 0;
}

bool DeleteFile(const AnsiString& fileName) {
    if (fileName.empty() || DirectoryExists(fileName))
        return false;
    return ::unlink(platform::paths::ToNative(fileName).c_str()) == 0;
}

bool RenameFile(const AnsiString& oldName, const AnsiString& newName) {
    if (oldName.empty() || newName.empty())
        return false;
    std::string from = platform::paths::ToNative(oldName), to = platform::paths::ToNative(newName);
    // Renaming never replaces an existing file, as on Windows.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors mean that the kernel or file system does not support the flag, and the
    // fallback below is tried. Others, such as an existing target, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st;
    // lstat does not follow links, so a symbolic link without a target also counts as an existing
    // name.
    if (::lstat(to.c_str(), &st) == 0)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

int32_t FileAge(const AnsiString& fileName) {
    struct stat st;
    if (!NativeStat(fileName, st) || S_ISDIR(st.st_mode))
        return -1;
    // The packed time is local time. -1 stands for a missing file, a directory or a year that
    // cannot be packed.
    return DosTime(st.st_mtime);
}

int64_t FileSize(const AnsiString& fileName) {
    struct stat st;
    if (!NativeStat(fileName, st) || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

TDateTime FileDateToDateTime(int32_t fileDate) {
    uint32_t v = static_cast<uint32_t>(fileDate);
    uint32_t date = v >> 16, tod = v & 0xFFFF;
    TDateTime d = 0, t = 0;
    // Unpacks the fields that DosTime packs. Bits that form no date throw, as with 0, whose month
    // and day are 0.
    if (!TryEncodeDate(Word((date >> 9) + 1980), Word((date >> 5) & 15), Word(date & 31), d) ||
        !TryEncodeTime(Word(tod >> 11), Word((tod >> 5) & 63), Word((tod & 31) * 2), 0, t))
        throw EConvertError("Invalid argument to date encode");
    return d + t;
}

int32_t DateTimeToFileDate(TDateTime value) {
    Word y, m, d, h, n, s, ms;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, ms);
    // Also catches the year 0 that DecodeDate gives for dates it cannot express. The failure value
    // is 0 here, not the -1 of FileAge.
    if (y < 1980 || y > 2107)
        return 0;
    uint32_t date = uint32_t(((y - 1980) << 9) | (m << 5) | d);
    uint32_t tod = uint32_t((h << 11) | (n << 5) | (s / 2));
    return static_cast<int32_t>((date << 16) | tod);
}

namespace {

bool MatchFrom(const char* name, const char* mask) {
    // Iterative wildcard match with one back-tracking point.
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*mask == '*') {
            // Notes where the star stands and lets it match nothing at first.
            starMask = ++mask;
            starName = name;
        } else if (*mask == '?' || (*mask && AnsiUpperChar(*mask) == AnsiUpperChar(*name))) {
            ++mask;
            ++name;
        } else if (starMask) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // Earlier stars need no memory. "a*c" on "abcbc" first ends at the inner c, then goes
            // back and matches the last one.
            mask = starMask;
            name = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty rest.
    while (*mask == '*')
        ++mask;
    return *mask == '\0';
}

// Win32 error codes, the results of FindFirst and FindNext; 0 means an entry was delivered.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorNoMoreFiles = 18;

void TakeNext(TSearchRec& rec) {
    // Refers to the front element, so its fields must be copied before the erase. The list must
    // not be empty, which both callers check.
    const TSearchRec::Found& f = rec.pending.front();
    rec.Name = f.name;
    rec.Size = f.size;
    rec.Attr = f.attr;
    rec.Time = f.time;
    rec.pending.erase(rec.pending.begin());
}

} // namespace

bool MatchesMask(const AnsiString& name, const AnsiString& mask) {
    // "*.*" stands for all names, including those without a dot, which the matcher alone would
    // refuse.
    if (mask == "*" || mask == "*.*")
        return true;
    if (MatchFrom(name.c_str(), mask.c_str()))
        return true;
    // "name.*" also finds "name" without an extension.
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == AnsiString::npos)
        return MatchFrom(name.c_str(), mask.substr(0, mask.size() - 2).c_str());
    return false;
}

int FindFirst(const AnsiString& path, int attr, TSearchRec& rec) {
    rec = TSearchRec();
    // Entries with one of these attributes appear only when asked for. Asking for faDirectory adds
    // directories to the ordinary files; it does not leave the files out.
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    AnsiString dir = ExtractFilePath(path);
    AnsiString mask = ExtractFileName(path);
    std::string native = dir.empty() ? std::string(".") : platform::paths::ToNative(dir);
    DIR* d = ::opendir(native.c_str());
    if (!d)
        return kErrorPathNotFound;
    if (!native.empty() && native.back() != '/')
        native += '/';
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        AnsiString name = platform::paths::FromNative(entry);
        // A name that does not survive the trip to the ANSI code page and back is skipped, because
        // callers could not reach the file by it.
        if (AnsiToUtf8(name) != entry || !MatchesMask(name, mask))
            continue;
        struct stat st;
        // Follows symbolic links, so an entry whose target is gone is left out.
        if (::stat((native + entry).c_str(), &st) != 0)
            continue;
        int a = 0;
        if (S_ISDIR(st.st_mode))
            a |= faDirectory;
        else
            a |= faArchive;
        // Names with a leading dot are reported as hidden, apart from the directory itself and its
        // parent.
        if (entry[0] == '.' && entry != "." && entry != "..")
            a |= faHidden;
        if ((st.st_mode & S_IWUSR) == 0)
            a |= faReadOnly;
        if ((a & rec.ExcludeAttr) != 0)
            continue;
        rec.pending.push_back({name, S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size), a, DosTime(st.st_mtime)});
    }
    ::closedir(d);
    // readdir gives no useful order, so entries are sorted without regard to case. The whole
    // result is collected here, and FindNext sees no later change in the directory.
    std::sort(rec.pending.begin(), rec.pending.end(),
              [](const TSearchRec::Found& x, const TSearchRec::Found& y) {
                  return AnsiUpperCase(x.name) < AnsiUpperCase(y.name);
              });
    // An existing directory without a match gives code 2, one that cannot be opened gives 3.
    if (rec.pending.empty())
        return kErrorFileNotFound;
    TakeNext(rec);
    return 0;
}

int FindNext(TSearchRec& rec) {
    if (rec.pending.empty())
        return kErrorNoMoreFiles;
    TakeNext(rec);
    return 0;
}

void FindClose(TSearchRec& rec) {
    // The directory was closed in FindFirst, so only the remaining entries are released; FindNext
    // then reports that there are no more files.
    rec.pending.clear();
}

AnsiString SysErrorMessage(int error) {
    // Expects errno values, not the codes that FindFirst returns. Common errors get fixed English
    // texts, the rest come from strerror.
    switch (error) {
    case ENOENT:
        return "The system cannot find the file specified";
    case ENOTDIR:
        return "The system cannot find the path specified";
    case EACCES:
    case EPERM:
        return "Access is denied";
    case EEXIST:
        return "The file exists";
    case ENOSPC:
        return "There is not enough space on the disk";
    case EROFS:
        return "The media is write protected";
    case EISDIR:
        return "Access is denied";
    default:
        return Utf8ToAnsi(std::strerror(error));
    }
}

} // namespace vcl
