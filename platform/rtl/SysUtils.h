// The run-time library's utilities: the exception tree, strings, numbers, dates and files.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vcl {

// Root of every exception the platform and the program raise.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : message_(std::move(message)) {}
    const AnsiString& Message() const noexcept { return message_; }
    void SetMessage(AnsiString message) { message_ = std::move(message); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    AnsiString message_;
};

#define VCL_DECLARE_EXCEPTION(Name, Base)                                                                    \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
    }

VCL_DECLARE_EXCEPTION(EAbort, Exception);
VCL_DECLARE_EXCEPTION(EConvertError, Exception);
VCL_DECLARE_EXCEPTION(EOutOfMemory, Exception);
VCL_DECLARE_EXCEPTION(EInOutError, Exception);
VCL_DECLARE_EXCEPTION(EStreamError, Exception);
VCL_DECLARE_EXCEPTION(EFOpenError, EStreamError);
VCL_DECLARE_EXCEPTION(EFCreateError, EStreamError);
VCL_DECLARE_EXCEPTION(EReadError, EStreamError);
VCL_DECLARE_EXCEPTION(EWriteError, EStreamError);
VCL_DECLARE_EXCEPTION(EStringListError, Exception);
VCL_DECLARE_EXCEPTION(EListError, Exception);
VCL_DECLARE_EXCEPTION(EIniFileException, Exception);
VCL_DECLARE_EXCEPTION(EOSError, Exception);
VCL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
VCL_DECLARE_EXCEPTION(EInvalidCast, Exception);
VCL_DECLARE_EXCEPTION(EThread, Exception);
VCL_DECLARE_EXCEPTION(EResNotFound, Exception);
VCL_DECLARE_EXCEPTION(EMathError, Exception);
VCL_DECLARE_EXCEPTION(EInvalidOp, EMathError);

// Raises the silent exception: the application's handler ignores it.
[[noreturn]] void Abort();

// ---- Strings. Positions are 1-based byte positions; out-of-range arguments clamp instead of failing.

AnsiString Copy(const AnsiString& s, int index, int count);
// Position of the first `sub` in `s`, 0 when absent (or when `sub` is empty).
int Pos(const AnsiString& sub, const AnsiString& s);
void Delete(AnsiString& s, int index, int count);
void Insert(const AnsiString& source, AnsiString& s, int index);
AnsiString StringOfChar(char ch, int count);
// Trimming removes spaces and control characters (every byte up to ' ').
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
// ASCII letters only.
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
// Every Windows-1252 letter, accents included ("ção" -> "ÇÃO").
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
// ASCII case-insensitive byte comparison: <0, 0, >0.
int CompareText(const AnsiString& a, const AnsiString& b);
int CompareStr(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
// Comparison as the locale sorts words: accents and case count only when the letters are equal.
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags);
// 'text' with inner quotes doubled.
AnsiString QuotedStr(const AnsiString& s);
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);

// ---- Integers.

AnsiString IntToStr(int64_t value);
// Upper-case hexadecimal, at least `digits` digits; negative 32-bit values show their 32-bit pattern.
AnsiString IntToHex(int32_t value, int digits);
AnsiString IntToHex(int64_t value, int digits);
// Leading blanks, a sign and a '$' or "0x" hexadecimal prefix are accepted; anything after the digits
// is refused. Raises EConvertError "'abc' is not a valid integer value".
int32_t StrToInt(const AnsiString& s);
int64_t StrToInt64(const AnsiString& s);
int32_t StrToIntDef(const AnsiString& s, int32_t fallback);
int64_t StrToInt64Def(const AnsiString& s, int64_t fallback);
bool TryStrToInt(const AnsiString& s, int32_t& value);
bool TryStrToInt64(const AnsiString& s, int64_t& value);

// ---- Locale.

struct TFormatSettings {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    AnsiString ShortDateFormat = "dd/mm/yyyy";
    AnsiString LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    AnsiString ShortTimeFormat = "hh:nn";
    AnsiString LongTimeFormat = "hh:nn:ss";
    AnsiString TimeAMString;
    AnsiString TimePMString;
    AnsiString ShortMonthNames[12];
    AnsiString LongMonthNames[12];
    AnsiString ShortDayNames[7]; // Sunday first
    AnsiString LongDayNames[7];
    // Two-digit years fall within the 100 years that start this many years before the current year.
    int TwoDigitYearCenturyWindow = 50;

    // Brazilian Portuguese, the program's locale.
    static TFormatSettings BrazilianPortuguese();
};

// The settings every conversion without an explicit settings argument uses.
extern TFormatSettings FormatSettings;

// ---- Floating point.

// Shortest form with 15 significant digits ("1,5", "1E20").
AnsiString FloatToStr(double value);
AnsiString FloatToStr(double value, const TFormatSettings& settings);
// Raises EConvertError "'x' is not a valid floating point value". Only the settings' decimal separator
// is accepted; blanks around the number are.
double StrToFloat(const AnsiString& s);
double StrToFloat(const AnsiString& s, const TFormatSettings& settings);
double StrToFloatDef(const AnsiString& s, double fallback);
bool TryStrToFloat(const AnsiString& s, double& value);
bool TryStrToFloat(const AnsiString& s, double& value, const TFormatSettings& settings);
// Picture formats: '0' digit, '#' optional digit, '.' decimal point, ',' thousands, quoted literals;
// "positive;negative;zero" sections. Halves round away from zero.
AnsiString FormatFloat(const AnsiString& format, double value);
AnsiString FormatFloat(const AnsiString& format, double value, const TFormatSettings& settings);

// Half to even, as the program's language rounds. A value with no 64-bit integer (NaN, infinities,
// beyond +-2^63) raises EInvalidOp "Invalid floating point operation".
int64_t Round(double value);
// Toward zero; raises as Round does.
int64_t Trunc(double value);
double Frac(double value);
double Int(double value);

// ---- Format.

// One argument of Format.
class TVarRec {
public:
    enum class Kind { Integer, Int64, Float, String, Char, Pointer };
    TVarRec(int v) : kind_(Kind::Integer), int_(v) {}
    TVarRec(unsigned v) : kind_(Kind::Int64), int_(v) {}
    TVarRec(long v) : kind_(Kind::Int64), int_(v) {}
    TVarRec(unsigned long v) : kind_(Kind::Int64), int_(static_cast<int64_t>(v)) {}
    TVarRec(long long v) : kind_(Kind::Int64), int_(v) {}
    TVarRec(unsigned long long v) : kind_(Kind::Int64), int_(static_cast<int64_t>(v)) {}
    TVarRec(short v) : kind_(Kind::Integer), int_(v) {}
    TVarRec(unsigned short v) : kind_(Kind::Integer), int_(v) {}
    TVarRec(bool v) = delete;
    TVarRec(double v) : kind_(Kind::Float), float_(v) {}
    TVarRec(float v) : kind_(Kind::Float), float_(v) {}
    TVarRec(long double v) : kind_(Kind::Float), float_(static_cast<double>(v)) {}
    TVarRec(char v) : kind_(Kind::Char), string_(1, v) {}
    TVarRec(const char* v) : kind_(Kind::String), string_(v ? v : "") {}
    TVarRec(const AnsiString& v) : kind_(Kind::String), string_(v) {}
    TVarRec(const void* v)
        : kind_(Kind::Pointer), int_(static_cast<int64_t>(reinterpret_cast<uintptr_t>(v))) {}

    Kind kind() const { return kind_; }
    int64_t AsInteger() const { return int_; }
    double AsFloat() const { return float_; }
    const AnsiString& AsString() const { return string_; }

private:
    Kind kind_;
    int64_t int_ = 0;
    double float_ = 0;
    AnsiString string_;
};

// Specifiers: %[index:][-][width|*][.precision|*]type with the types d u x X s f e g n p and %%.
// A missing or mismatched argument raises EConvertError.
AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args);
AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args,
                  const TFormatSettings& settings);

// ---- Dates and times. A TDateTime counts days since 30/12/1899; the fraction is the time of day.

using TDateTime = double;
using Word = uint16_t;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;
// 01/01/1970 as a TDateTime.
inline constexpr double UnixDateDelta = 25569;

// Local time from the platform clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);
TDateTime IncDay(TDateTime date, int days = 1);
TDateTime IncHour(TDateTime date, int64_t hours = 1);

// d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm a/p ampm c t tt, '/' and ':'
// as the locale's separators, "quoted" or 'quoted' literals; everything else is copied. Letters match in
// either case; an m right after an h means minutes.
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
AnsiString FormatDateTime(const AnsiString& format, TDateTime value, const TFormatSettings& settings);
AnsiString DateToStr(TDateTime date);
AnsiString TimeToStr(TDateTime time);
// Date, then the time unless it is midnight.
AnsiString DateTimeToStr(TDateTime value);

// Reads a date in the order of the short date format (day, month, year), fields separated by the date
// separator; without a year the current year; two-digit years through the century window. Raise
// EConvertError "'x' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(const AnsiString& s);
TDateTime StrToDateDef(const AnsiString& s, TDateTime fallback);
bool TryStrToDate(const AnsiString& s, TDateTime& value);
bool TryStrToDate(const AnsiString& s, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToTime(const AnsiString& s);
bool TryStrToTime(const AnsiString& s, TDateTime& value);
TDateTime StrToDateTime(const AnsiString& s);
bool TryStrToDateTime(const AnsiString& s, TDateTime& value);

// ---- Files. Names are the program's Windows-style paths: both '\' and '/' separate, and a name that
// does not exist as written is matched without regard to case (see platform/rtl/Paths.h).

inline constexpr char PathDelim = '\\';
inline constexpr char DriveDelim = ':';

bool IsPathDelimiter(const AnsiString& s, int index);
// Everything up to and including the last separator.
AnsiString ExtractFilePath(const AnsiString& fileName);
// Everything up to the last separator, without it (a root keeps its separator).
AnsiString ExtractFileDir(const AnsiString& fileName);
AnsiString ExtractFileName(const AnsiString& fileName);
// ".jpg", including the dot; empty when the name has none.
AnsiString ExtractFileExt(const AnsiString& fileName);
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
// Adds the separator the path already uses (a backslash when it has none yet).
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);
AnsiString IncludeTrailingBackslash(const AnsiString& path);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path);
AnsiString ExcludeTrailingBackslash(const AnsiString& path);
// Absolute name: relative names start at the current directory; "." and ".." are resolved.
AnsiString ExpandFileName(const AnsiString& fileName);
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);

bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& dir);
bool ForceDirectories(const AnsiString& dir);
bool CreateDir(const AnsiString& dir);
bool RemoveDir(const AnsiString& dir);
bool DeleteFile(const AnsiString& fileName);
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
// Last write time as a DOS date-time, -1 when the file does not exist.
int32_t FileAge(const AnsiString& fileName);
// Size in bytes, -1 when the file does not exist.
int64_t FileSize(const AnsiString& fileName);
TDateTime FileDateToDateTime(int32_t fileDate);
int32_t DateTimeToFileDate(TDateTime value);

inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

struct TSearchRec {
    int32_t Time = 0; // DOS date-time
    int64_t Size = 0;
    int Attr = 0;
    AnsiString Name;
    int ExcludeAttr = 0;
    // The matches still to report, found when the search started.
    struct Found {
        AnsiString name;
        int64_t size;
        int attr;
        int32_t time;
    };
    std::vector<Found> pending;
};

// Searches the folder of `path` for names matching its last component (wildcards * and ?, matched
// without regard to case; "*.*" matches every name). Plain files always match; directories, hidden and
// system files only when `attr` asks for them. Returns 0 on success, else a Win32 error code
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_NO_MORE_FILES).
int FindFirst(const AnsiString& path, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
// `*` and `?` wildcards, case-insensitive; "*.*" matches names without a dot too.
bool MatchesMask(const AnsiString& name, const AnsiString& mask);

// Text of an operating-system error code (errno).
AnsiString SysErrorMessage(int error);

} // namespace vcl
