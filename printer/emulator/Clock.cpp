/*
 * Converts between calendar dates, seconds since 2000 and fixed-format texts, and supplies the
 * current time. The conversions go through a day count, and the parsers cut out digits by position
 * and let Make validate the whole. PcNow and Delay share the installed time source: once one is
 * set, it decides the time and real sleeping stops. The fixed time is guarded by a mutex, while
 * the function pointers are atomics and need no lock.
 */
#include "printer/emulator/Clock.h"

#include "printer/emulator/Text.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace kolv {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last. For 1970-01-01 that gives year 1969, era 4, year of era 369, day of year 306
    // and day of era 135080; 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections for leap days keep the last day of a 4, 100 or 400 year cycle from spilling
    // into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

const int64_t kEpoch2000 = DaysFromCivil(2000, 1, 1);

std::string Two(int v) {
    return ZeroPad(v, 2);
}

// nullopt when the range runs past the end or holds anything but digits, so a sign or blank is
// refused.
std::optional<int> Digits(std::string_view s, size_t pos, size_t count) {
    if (pos + count > s.size())
        return std::nullopt;
    std::string_view part = s.substr(pos, count);
    if (!AllDigits(part))
        return std::nullopt;
    return int(*ParseInt(part));
}

// Guards g_fixed, which is too large to be read in one step.
std::mutex g_clockMutex;
std::optional<DateTime> g_fixed;
std::atomic<TimeSource> g_source{nullptr};
std::atomic<SleepFunction> g_sleep{nullptr};

} // namespace

int64_t DateTime::Serial() const {
    return (DaysFromCivil(year, month, day) - kEpoch2000) * 86400 + int64_t(hour) * 3600 + minute * 60 +
           second;
}

DateTime DateTime::FromSerial(int64_t seconds) {
    // Floor division, so that rest is never negative: -1 gives day -1 and 86399 seconds, which is
    // 1999-12-31 23:59:59.
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t rest = seconds - days * 86400;
    DateTime t;
    CivilFromDays(days + kEpoch2000, t.year, t.month, t.day);
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

std::string DateTime::Ddmmyy() const {
    return Two(day) + Two(month) + Two(year % 100);
}
std::string DateTime::Hhmmss() const {
    return Two(hour) + Two(minute) + Two(second);
}
std::string DateTime::Display() const {
    return Two(day) + "/" + Two(month) + "/" + ZeroPad(year, 4) + " " + Two(hour) + ":" + Two(minute) + ":" +
           Two(second);
}
std::string DateTime::Iso() const {
    return ZeroPad(year, 4) + "-" + Two(month) + "-" + Two(day) + " " + Two(hour) + ":" + Two(minute) + ":" +
           Two(second);
}

bool IsValidDate(int year, int month, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {
// Joins the parsers' pieces; one missing piece fails the whole. Without time arguments the result
// is midnight. Only upper limits are tested for the time, since Digits yields no negative numbers.
std::optional<DateTime> Make(std::optional<int> d, std::optional<int> m, std::optional<int> y,
                             std::optional<int> hh = 0, std::optional<int> mi = 0,
                             std::optional<int> ss = 0) {
    if (!d || !m || !y || !hh || !mi || !ss)
        return std::nullopt;
    if (!IsValidDate(*y, *m, *d) || *hh > 23 || *mi > 59 || *ss > 59)
        return std::nullopt;
    return DateTime{*y, *m, *d, *hh, *mi, *ss};
}
} // namespace

std::optional<DateTime> ParseDdmmyy(std::string_view s) {
    if (s.size() != 6)
        return std::nullopt;
    // The year is read apart so that a failed read stays nullopt instead of having 2000 added to
    // it. "290223" fails later, as 2023 has no 29 February.
    auto y = Digits(s, 4, 2);
    return Make(Digits(s, 0, 2), Digits(s, 2, 2), y ? std::optional<int>(2000 + *y) : std::nullopt);
}

std::optional<DateTime> ParseDdmmyyHhmmss(std::string_view s) {
    if (s.size() != 12)
        return std::nullopt;
    auto y = Digits(s, 4, 2);
    return Make(Digits(s, 0, 2), Digits(s, 2, 2), y ? std::optional<int>(2000 + *y) : std::nullopt,
                Digits(s, 6, 2), Digits(s, 8, 2), Digits(s, 10, 2));
}

std::optional<DateTime> ParseSlashedDate(std::string_view s) {
    if (s.size() != 8 || s[2] != '/' || s[5] != '/')
        return std::nullopt;
    auto y = Digits(s, 6, 2);
    return Make(Digits(s, 0, 2), Digits(s, 3, 2), y ? std::optional<int>(2000 + *y) : std::nullopt);
}

std::optional<DateTime> ParseIso(std::string_view s) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    // Make takes day, month, year, hence the positions out of text order.
    return Make(Digits(s, 8, 2), Digits(s, 5, 2), Digits(s, 0, 4), Digits(s, 11, 2), Digits(s, 14, 2),
                Digits(s, 17, 2));
}

std::optional<int> ParseHhmmss(std::string_view s) {
    if (s.size() != 6)
        return std::nullopt;
    auto h = Digits(s, 0, 2), m = Digits(s, 2, 2), sec = Digits(s, 4, 2);
    if (!h || !m || !sec || *h > 23 || *m > 59 || *sec > 59)
        return std::nullopt;
    return *h * 3600 + *m * 60 + *sec;
}

DateTime PcNow() {
    if (TimeSource source = g_source.load()) {
        long long ms = source();
        // Floor division: a moment before 1970 still lands in the right second.
        int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        // The source counts from 1970 and FromSerial from 2000, so the 10957 days between them are
        // taken off.
        return DateTime::FromSerial(seconds - (kEpoch2000 - DaysFromCivil(1970, 1, 1)) * 86400);
    }
    {
        // The lock covers only the fixed time and is released before the system clock is read.
        std::lock_guard lock(g_clockMutex);
        if (g_fixed)
            return *g_fixed;
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SetTimeSource(TimeSource source) {
    g_source = source;
}

void SetSleepFunction(SleepFunction sleep) {
    g_sleep = sleep;
}

void Delay(int ms) {
    if (ms <= 0)
        return;
    if (g_source.load()) {
        // The pointer is loaded once, so a concurrent reset cannot clear it between the test and
        // the call.
        if (SleepFunction sleep = g_sleep.load())
            sleep(unsigned(ms));
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// nullopt removes the fixed time. While a time source is set, the value is kept but PcNow does not
// use it.
void SetFixedPcTime(std::optional<DateTime> fixed) {
    std::lock_guard lock(g_clockMutex);
    g_fixed = fixed;
}

} // namespace kolv
