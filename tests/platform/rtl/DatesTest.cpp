/*
 * Checks the TDateTime functions that encode, decode, step, format and parse dates and times. A
 * TDateTime is a double counting days from 30/12/1899 with the time of day as its fraction, so
 * expectations can be written as serials or as sums of EncodeDate and EncodeTime. Tests that
 * depend on today pin the platform clock through VirtualNow, which hands it back at the end of the
 * scope.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"

using namespace vcl;

namespace {

// Pins the wall clock to a local moment for the test's lifetime.
class VirtualNow {
public:
    // Turns days into the milliseconds since 1970 that the clock takes: 25570.5 is 1.5 days past
    // serial 25569, so 129600000. The product is rounded because a day fraction is seldom exact in
    // binary, and truncating could lose a millisecond.
    explicit VirtualNow(TDateTime moment) {
        platform::clock::UseVirtualClock(
            static_cast<int64_t>(std::llround((moment - UnixDateDelta) * MSecsPerDay)));
    }
    // The clock is shared by the process, so it must go back to real time even when a failed FAIL
    // leaves the test early.
    ~VirtualNow() { platform::clock::UseRealClock(); }
};

TEST(Dates, EncodeDecodeRoundTripsAcrossTheEpochs) {
    struct Case {
        Word y, m, d;
        double serial;
    } cases[] = {{1899, 12, 30, 0},    {1899, 12, 29, -1},    {1900, 1, 1, 2},    {1970, 1, 1, 25569},
                 {2000, 2, 29, 36585}, {2026, 12, 12, 46368}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}};
    // Each row runs both ways. Serial 0 is 30/12/1899, so the day before is -1 and 1/1/1900 is 2;
    // the last two rows are the ends of the range, years 1 and 9999.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        Word y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(Dates, InvalidPartsRaise) {
    // 2100 divides by 100 but not by 400, so it has no 29 February, while 2000 has one. Years 0
    // and 10000 lie just outside the range.
    const Word bad[][3] = {{2023, 2, 29}, {2100, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                           {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}};
    for (const auto& b : bad)
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError) << b[0] << "-" << b[1] << "-" << b[2];
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
}

TEST(Dates, TimeOfDayRoundsToTheMillisecondAndCarries) {
    Word h, n, s, ms;
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
    // A hair before midnight is the next day at 00:00:00.000.
    TDateTime almost = EncodeDate(2024, 12, 31) + 0.99999999999;
    // The gap to midnight is about a microsecond, far under half a millisecond, so the time rounds
    // up to zero. DecodeDate has to carry in the same way, or the pair would read 31/12/2024
    // 00:00, a day too early.
    DecodeTime(almost, h, n, s, ms);
    EXPECT_EQ(h + n + s + ms, 0);
    Word y, m, d;
    DecodeDate(almost, y, m, d);
    EXPECT_EQ(y, 2025);
    // Negative values: the time is the distance from the day (29/12/1899 06:00 is -1.25).
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(d, 29);
}

TEST(Dates, DayOfWeekStartsOnSunday) {
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7); // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1); // Sunday
    // Serial -5: the weekday must wrap for negative day numbers, where a plain C++ remainder would
    // be negative.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 25)), 2); // Monday, before the epoch
    EXPECT_DOUBLE_EQ(IncDay(EncodeDate(2024, 2, 28), 2), EncodeDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(IncHour(EncodeDate(2024, 1, 1) + EncodeTime(23, 0, 0, 0), 2),
                     EncodeDate(2024, 1, 2) + EncodeTime(1, 0, 0, 0));
}

TEST(Dates, FormatDateTimeSpecifiers) {
    TDateTime t = EncodeDate(2026, 3, 7) + EncodeTime(9, 5, 3, 45);
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "07/03/2026"},     {"d/m/yy", "7/3/26"},
        {"hh:nn:ss", "09:05:03"},         {"h:n:s.z", "9:5:3.45"},
        {"hh:nn:ss.zzz", "09:05:03.045"}, {"hh:mm", "09:05"}, // m after h is minutes
        {"DD-MM-YYYY", "07-03-2026"},     {"dd 'de' mmmm", "07 de março"},
        {"\"dd\" dd", "dd 07"},           {"ddd dddd", "sáb sábado"},
        {"h:nn am/pm", "9:05 am"},        {"ddddd", "07/03/2026"},
        {"c", "07/03/2026 09:05:03"},     {"yyyymmdd_hhnnss", "20260307_090503"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, t), Utf8ToAnsi(c.expected)) << c.format;

    // A copy, so the shared FormatSettings stay as they are for other tests. The / and : in a
    // format stand for the separators set here.
    TFormatSettings other = FormatSettings;
    other.DateSeparator = '-';
    other.TimeSeparator = '.';
    EXPECT_EQ(FormatDateTime("dd/mm hh:nn", t, other), "07-03 09.05");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(13, 0, 0, 0)), "1 pm");
    EXPECT_EQ(FormatDateTime("h AM/PM", EncodeTime(0, 30, 0, 0)), "12 AM");
}

TEST(Dates, ToStrFollowsTheLocale) {
    TDateTime d = EncodeDate(2024, 1, 2);
    EXPECT_EQ(DateToStr(d), "02/01/2024");
    EXPECT_EQ(TimeToStr(EncodeTime(7, 8, 9, 0)), "07:08:09");
    EXPECT_EQ(DateTimeToStr(d), "02/01/2024"); // midnight shows no time
    EXPECT_EQ(DateTimeToStr(d + EncodeTime(7, 8, 9, 0)), "02/01/2024 07:08:09");
}

TEST(Dates, StrToDateParsesDayMonthYear) {
    VirtualNow now(EncodeDate(2026, 6, 15) + EncodeTime(10, 0, 0, 0));
    struct Case {
        const char* s;
        int y, m, d; // 0: invalid
    } cases[] = {
        {"31/12/2024", 2024, 12, 31},
        {"1/2/2024", 2024, 2, 1},
        {"  05/06/2020  ", 2020, 6, 5},
        {"05/06", 2026, 6, 5},    // current year
        {"01/01/25", 2025, 1, 1}, // window: 1976..2075
        {"01/01/75", 2075, 1, 1},
        {"01/01/76", 1976, 1, 1},
        {"01/01/99", 1999, 1, 1},
        {"01/01/00", 2000, 1, 1},
        {"01/01/0025", 25, 1, 1}, // four digits are never windowed
        {"29/02/2024", 2024, 2, 29},
        {"29/02/2023", 0, 0, 0},
        {"31/04/2024", 0, 0, 0},
        {"00/01/2024", 0, 0, 0},
        {"12/13/2024", 0, 0, 0},
        {"2024-01-01", 0, 0, 0},
        {"01/01/2024 10:00", 0, 0, 0},
        {"01/01/2024x", 0, 0, 0},
        {"01//2024", 0, 0, 0},
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"1/1/123456", 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDateTime v = -1;
        bool ok = TryStrToDate(c.s, v);
        EXPECT_EQ(ok, c.y != 0) << '"' << c.s << '"';
        // Skips the comparison when an invalid text was accepted: EncodeDate would raise on year 0
        // and end the test before the remaining rows.
        if (ok && c.y != 0) {
            EXPECT_DOUBLE_EQ(v, EncodeDate(Word(c.y), Word(c.m), Word(c.d))) << c.s;
        }
    }
    try {
        StrToDate("31/02/2020");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'31/02/2020' is not a valid date");
    }
    EXPECT_DOUBLE_EQ(StrToDateDef("x", 7), 7);
}

TEST(Dates, TwoDigitYearWindowMovesWithTheCurrentYear) {
    // The window starts 50 years before the current year, so in 2090 it covers 2040 to 2139: 40 is
    // its first year and 39 its last.
    VirtualNow now(EncodeDate(2090, 1, 1));
    EXPECT_DOUBLE_EQ(StrToDate("01/01/40"), EncodeDate(2040, 1, 1));
    EXPECT_DOUBLE_EQ(StrToDate("01/01/39"), EncodeDate(2139, 1, 1));
}

TEST(Dates, StrToTimeAndDateTime) {
    EXPECT_DOUBLE_EQ(StrToTime("10:30"), EncodeTime(10, 30, 0, 0));
    // The digits after the seconds are a count of milliseconds: .5 is 5 ms, not half a second.
    EXPECT_DOUBLE_EQ(StrToTime(" 23:59:58.5"), EncodeTime(23, 59, 58, 5));
    EXPECT_DOUBLE_EQ(StrToTime("1:05 PM"), EncodeTime(13, 5, 0, 0));
    EXPECT_DOUBLE_EQ(StrToTime("12:00 am"), 0);
    for (const char* bad : {"24:00", "10", "10:60", "10:30x", "13:00 PM", ""})
        EXPECT_THROW(StrToTime(bad), EConvertError) << bad;
    EXPECT_DOUBLE_EQ(StrToDateTime("02/01/2024 07:08:09"), EncodeDate(2024, 1, 2) + EncodeTime(7, 8, 9, 0));
    EXPECT_THROW(StrToDateTime("02/01/2024 7"), EConvertError);
}

TEST(Dates, NowComesFromThePlatformClock) {
    TDateTime moment = EncodeDate(2025, 10, 19) + EncodeTime(23, 59, 59, 0);
    VirtualNow now(moment);
    EXPECT_NEAR(Now(), moment, 1.0 / MSecsPerDay);
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2025, 10, 19));
    // One second takes 23:59:59 to midnight, so Date moves to the next day and Time falls to zero.
    platform::clock::Advance(1000);
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2025, 10, 20));
    EXPECT_NEAR(Time(), 0, 1.0 / MSecsPerDay);
}

} // namespace
