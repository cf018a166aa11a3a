// General helpers of the skin engine that need no forms library: rectangles and numbers, words split by
// character sets, an INI reader over lines, paths, files and system settings.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Types.h"
#include "platform/win32/win32.h"

namespace vcl {
class TStrings;
}

namespace skin {

// ---- Rectangles and numbers ----

// Right - Left and Bottom - Top; with Clip a negative extent gives 0.
int32_t RectWidth(const vcl::TRect& R, bool Clip = false);
int32_t RectHeight(const vcl::TRect& R, bool Clip = false);
// The larger Left and Top with the smaller Right and Bottom; the result may be empty or inverted.
vcl::TRect IntersectRects(const vcl::TRect& A, const vcl::TRect& B);
// The part the two have in common; an empty TRect when they do not overlap.
vcl::TRect CommonRect(const vcl::TRect& A, const vcl::TRect& B);
// False when B is empty or the two do not overlap; edges that only touch do not overlap.
bool RectOverlaps(const vcl::TRect& A, const vcl::TRect& B);
// Both corners of B lie in A, A's edges included.
bool RectContains(const vcl::TRect& A, const vcl::TRect& B);

uint8_t ClampByte(int32_t N);
inline int32_t IntMax(int32_t A, int32_t B) {
    return A > B ? A : B;
}
inline int32_t IntMin(int32_t A, int32_t B) {
    return A < B ? A : B;
}
inline int32_t ClampInt(int32_t Value, int32_t Minimum, int32_t Maximum) {
    return Value < Minimum ? Minimum : (Value > Maximum ? Maximum : Value);
}
inline void SwapInts(int32_t& A, int32_t& B) {
    std::swap(A, B);
}
// Value lies between A and B in either order, bounds included.
inline bool IsBetween(int32_t Value, int32_t A, int32_t B) {
    return A <= B ? (Value >= A && Value <= B) : (Value >= B && Value <= A);
}
inline vcl::AnsiString ChooseStr(bool Flag, const vcl::AnsiString& A, const vcl::AnsiString& B) {
    return Flag ? A : B;
}
inline int32_t ChooseInt(bool Flag, int32_t A, int32_t B) {
    return Flag ? A : B;
}

// The mouse position on the screen.
vcl::TPoint CursorPosition();

// ---- Words and strings (positions are 1-based) ----

// A set of the 256 characters.
using TacCharSet = std::bitset<256>;
// The set of the given characters.
TacCharSet MakeCharSet(std::string_view Chars);
inline bool CharInCharSet(char C, const TacCharSet& Set) {
    return Set.test(static_cast<unsigned char>(C));
}

// Words are runs of characters not in the set; several delimiters in a row count as one, and leading
// delimiters are skipped.
int32_t WordCountBySet(const vcl::AnsiString& Text, const TacCharSet& Delims);
// Position of the first character of word N (1-based), 0 when there are fewer words.
int32_t WordStartPos(int32_t N, const vcl::AnsiString& Text, const TacCharSet& Delims);
// Word N, empty when there are fewer.
vcl::AnsiString ExtractDelimitedWord(int32_t N, const vcl::AnsiString& Text, const TacCharSet& Delims);
// Word N as an integer, 0 when it is missing or not a number.
int32_t WordToInt(int32_t N, const vcl::AnsiString& Text, const TacCharSet& Delims);
vcl::AnsiString RemoveChar(const vcl::AnsiString& Text, char C);
// Every occurrence replaced left to right; replaced text is not searched again. An empty OldPattern
// changes nothing.
vcl::AnsiString ReplaceAllSubstr(const vcl::AnsiString& Text, const vcl::AnsiString& OldPattern,
                                 const vcl::AnsiString& NewPattern);

// ---- INI over lines ----

struct TacIniSection {
    vcl::AnsiString Name;
    std::vector<vcl::AnsiString> Lines;
};
using TacIniSections = std::vector<TacIniSection>;

// Empty lines and lines beginning with ';' are skipped; "[name]" opens a section; other lines belong to
// the open section, and those before the first section are dropped.
TacIniSections IniParseSections(const vcl::TStrings& Lines);
// The section is found by its exact name, then the first line whose name (before '=') equals Key without
// regard to case; its value is the text after the '='. Default when the section or key is missing.
vcl::AnsiString IniReadString(const TacIniSections& Sections, const vcl::AnsiString& Section,
                              const vcl::AnsiString& Default, const vcl::AnsiString& Key);
// The value as a number: hexadecimal after "0x" or "0X" (with at least one digit), else decimal; Default
// when the key is missing or the value is not a number.
int32_t IniReadInteger(const TacIniSections& Sections, const vcl::AnsiString& Section, int32_t Default,
                       const vcl::AnsiString& Key);

// ---- Paths and files ----

// "" stays ""; a trailing '\' stays; a trailing '/' becomes '\'; a drive letter "c" becomes "c:\";
// anything else gets '\' appended.
vcl::AnsiString WithTrailingBackslash(const vcl::AnsiString& Path);
// The running program's folder, with its trailing backslash.
vcl::AnsiString AppDirectory();
bool DirExists(const vcl::AnsiString& Path);
int DirFindFirst(const vcl::AnsiString& Path, int Attr, vcl::TSearchRec& Rec);
int DirFindNext(vcl::TSearchRec& Rec);
void DirFindClose(vcl::TSearchRec& Rec);
// The shell's icon of a file (SHGFI_SMALLICON in Flags for the small one); nullptr when the file does not
// exist or has no icon. The caller destroys it.
HICON FileShellIcon(const vcl::AnsiString& FileName, UINT Flags);

// ---- System ----

// Set at start-up when the process runs under WOW64 without desktop composition: layered effects (glow,
// extended borders) are then left out.
extern bool NoLayeredEffects;

// Windows version above 5.0.
bool IsWinXPOrLater();
// The current process runs under WOW64; false when the system lacks IsWow64Process.
bool IsWow64();
// The minimize and restore animation of windows (SPI_GETANIMATION / SPI_SETANIMATION).
bool GetMinimizeAnimation();
void SetMinimizeAnimation(bool On);
// The caption font's height from the non-client metrics, 0 when they cannot be read.
int32_t ScreenCaptionFontHeight();
// A font made from the caption font of the non-client metrics, nullptr when they cannot be read. The
// caller deletes it.
HFONT CreateCaptionFont();
// Handles the thread's messages for that many milliseconds, sleeping while there are none.
void PumpMessagesFor(uint32_t Ms);

void acUtilsStartup();
void acUtilsFinalize();

} // namespace skin
