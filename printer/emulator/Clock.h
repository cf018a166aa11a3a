// The printer's clock: the PC's local time (or a fixed time set for tests) plus the printer's own
// offset. Times are plain local date-times counted in seconds; no time zones are involved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolv {

struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // Seconds since 2000-01-01 00:00:00 (negative before).
    int64_t Serial() const;
    static DateTime FromSerial(int64_t seconds);
    int64_t DayNumber() const { return Serial() / 86400; }

    std::string Ddmmyy() const;
    std::string Hhmmss() const;
    std::string DdmmyyHhmmss() const { return Ddmmyy() + Hhmmss(); }
    std::string Display() const; // dd/mm/yyyy hh:mm:ss
    std::string Iso() const;     // yyyy-mm-dd hh:mm:ss

    bool operator==(const DateTime&) const = default;
};

bool IsValidDate(int year, int month, int day);
// Two-digit years are 2000-2099 (the printers' range).
std::optional<DateTime> ParseDdmmyy(std::string_view s);       // "ddmmyy"
std::optional<DateTime> ParseDdmmyyHhmmss(std::string_view s); // "ddmmyyhhmmss"
std::optional<DateTime> ParseSlashedDate(std::string_view s);  // "dd/mm/yy"
std::optional<DateTime> ParseIso(std::string_view s);          // "yyyy-mm-dd hh:mm:ss"
std::optional<int> ParseHhmmss(std::string_view s);            // seconds of the day

// The PC's local time: from the time source when one is set, else the fixed time set by
// SetFixedPcTime, else the real clock.
DateTime PcNow();
void SetFixedPcTime(std::optional<DateTime> fixed);

// A harness's clock: local milliseconds since 1970-01-01 00:00:00. nullptr: back to the others.
using TimeSource = long long (*)(void);
void SetTimeSource(TimeSource source);
// How a harness with its own clock lets time pass; nullptr: it does not.
using SleepFunction = void (*)(unsigned ms);
void SetSleepFunction(SleepFunction sleep);
// The per-call latency: real sleep on the real or fixed clock; with a time source, the sleep
// function when one is set, else no wait at all (a test never waits in real time).
void Delay(int ms);

} // namespace kolv
