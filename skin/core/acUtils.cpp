/*
 * Helpers that mostly work on plain values, plus a little module state: the kernel32 handle, the
 * function pointer bound from it and NoLayeredEffects. acUtilsStartup fills that state and
 * acUtilsFinalize clears it; outside that span IsWow64 answers false. The functions that pick a
 * word by number share one scanner, FindWord, which yields 0-based half-open offsets for them to
 * turn into positions or substrings. INI text is first cut into sections by IniParseSections, then
 * searched by IniReadString, on which IniReadInteger builds.
 */
#include "skin/core/acUtils.h"

#include <cctype>

#include "platform/rtl/Classes.h"

namespace skin {

bool NoLayeredEffects = false;

namespace {

using TIsWow64Process = BOOL(WINAPI*)(HANDLE, BOOL*);
using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);

// Holds one library reference, given back in acUtilsFinalize. g_isWow64Process points into this
// module and must not outlive it.
HMODULE g_kernel32 = nullptr;
TIsWow64Process g_isWow64Process = nullptr;

// A null module and a missing export both give nullptr, so callers need to test only the resulting
// pointer.
template <class F> F BindProc(HMODULE Module, const char* Name) {
    return Module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(Module, Name))) : nullptr;
}

// Loads dwmapi.dll at run time, so a system without it answers false instead of failing to start
// the program. The query has to finish before FreeLibrary, because the pointer is dead once the
// module is gone.
bool DesktopCompositionOn() {
    HMODULE dwm = LoadLibraryA("dwmapi.dll");
    if (!dwm)
        return false;
    BOOL on = FALSE;
    auto query = BindProc<TDwmIsCompositionEnabled>(dwm, "DwmIsCompositionEnabled");
    const bool result = query && query(&on) == S_OK && on;
    FreeLibrary(dwm);
    return result;
}

// Start and end of word N (0-based offsets, end exclusive); false when there are fewer words.
bool FindWord(int32_t N, const vcl::AnsiString& Text, const TacCharSet& Delims, size_t& Start, size_t& End) {
    // Words are numbered from 1; a zero or negative N fails here and leaves Start and End
    // untouched.
    if (N < 1)
        return false;
    size_t i = 0;
    for (int32_t count = 0; i < Text.size();) {
        while (i < Text.size() && CharInCharSet(Text[i], Delims))
            ++i;
        // Reached when only delimiters were left: in "a,b,," split at ',' the third round skips
        // both trailing commas and finds no word.
        if (i >= Text.size())
            break;
        const size_t start = i;
        while (i < Text.size() && !CharInCharSet(Text[i], Delims))
            ++i;
        // For word 2 of ",,ab,c" the first round finds offsets 2 to 4 and the second 5 to 6, so
        // Start is 5 and End is 6.
        if (++count == N) {
            Start = start;
            End = i;
            return true;
        }
    }
    return false;
}

bool ReadNonClientMetrics(NONCLIENTMETRICSA& Metrics) {
    // The record without the padded border width, as the oldest systems know it.
    constexpr UINT kSize = sizeof(NONCLIENTMETRICSA) - sizeof(int);
    // Clearing the record first leaves the padded border width, which this size does not cover, at
    // 0. The same size has to go into cbSize and into the call.
    Metrics = NONCLIENTMETRICSA{};
    Metrics.cbSize = kSize;
    return SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kSize, &Metrics, 0) != FALSE;
}

} // namespace

// ---- Rectangles and numbers ----

int32_t RectWidth(const vcl::TRect& R, bool Clip) {
    const int32_t w = R.right - R.left;
    // An inverted rectangle keeps its sign unless clipped: left 10 and right 4 give -6, or 0 with
    // Clip.
    return Clip && w < 0 ? 0 : w;
}

int32_t RectHeight(const vcl::TRect& R, bool Clip) {
    const int32_t h = R.bottom - R.top;
    return Clip && h < 0 ? 0 : h;
}

// Nothing is normalised here: spans 0..10 and 20..30 give left 20 and right 10, so a caller has to
// test the result with IsEmpty, as CommonRect does.
vcl::TRect IntersectRects(const vcl::TRect& A, const vcl::TRect& B) {
    return vcl::TRect(IntMax(A.left, B.left), IntMax(A.top, B.top), IntMin(A.right, B.right),
                      IntMin(A.bottom, B.bottom));
}

vcl::TRect CommonRect(const vcl::TRect& A, const vcl::TRect& B) {
    const vcl::TRect r = IntersectRects(A, B);
    return r.IsEmpty() ? vcl::TRect() : r;
}

bool RectOverlaps(const vcl::TRect& A, const vcl::TRect& B) {
    // The comparisons below would let an empty B through: a zero-width B at 5 against 0..10 passes
    // both 0 < 5 and 5 < 10.
    if (B.IsEmpty())
        return false;
    return A.left < B.right && B.left < A.right && A.top < B.bottom && B.top < A.bottom;
}

// Two opposite corners are enough as long as B's edges are in order. Right and bottom count as
// inside, so a rectangle contains itself.
bool RectContains(const vcl::TRect& A, const vcl::TRect& B) {
    auto inside = [&A](LONG x, LONG y) { return x >= A.left && x <= A.right && y >= A.top && y <= A.bottom; };
    return inside(B.left, B.top) && inside(B.right, B.bottom);
}

uint8_t ClampByte(int32_t N) {
    return N < 0 ? 0 : (N > 255 ? 255 : uint8_t(N));
}

vcl::TPoint CursorPosition() {
    POINT p{0, 0};
    GetCursorPos(&p);
    return vcl::TPoint(p);
}

// ---- Words and strings ----

TacCharSet MakeCharSet(std::string_view Chars) {
    TacCharSet set;
    // The cast matters where char is signed: a character above 127 would otherwise become a huge
    // index, and bitset throws on that.
    for (char c : Chars)
        set.set(static_cast<unsigned char>(c));
    return set;
}

// Counts the steps from delimiter to word, so "a,,b" gives 2 and a text of delimiters alone gives
// 0.
int32_t WordCountBySet(const vcl::AnsiString& Text, const TacCharSet& Delims) {
    int32_t count = 0;
    bool inWord = false;
    for (char c : Text) {
        const bool delim = CharInCharSet(c, Delims);
        if (!delim && !inWord)
            ++count;
        inWord = !delim;
    }
    return count;
}

int32_t WordStartPos(int32_t N, const vcl::AnsiString& Text, const TacCharSet& Delims) {
    size_t start = 0, end = 0;
    // Adding 1 makes the offset a 1-based position and leaves 0 free to mean that there is no such
    // word.
    return FindWord(N, Text, Delims, start, end) ? int32_t(start) + 1 : 0;
}

vcl::AnsiString ExtractDelimitedWord(int32_t N, const vcl::AnsiString& Text, const TacCharSet& Delims) {
    size_t start = 0, end = 0;
    return FindWord(N, Text, Delims, start, end) ? Text.substr(start, end - start) : vcl::AnsiString();
}

int32_t WordToInt(int32_t N, const vcl::AnsiString& Text, const TacCharSet& Delims) {
    return vcl::StrToIntDef(ExtractDelimitedWord(N, Text, Delims), 0);
}

vcl::AnsiString RemoveChar(const vcl::AnsiString& Text, char C) {
    vcl::AnsiString out;
    out.reserve(Text.size());
    for (char c : Text)
        if (c != C)
            out += c;
    return out;
}

vcl::AnsiString ReplaceAllSubstr(const vcl::AnsiString& Text, const vcl::AnsiString& OldPattern,
                                 const vcl::AnsiString& NewPattern) {
    // An empty pattern matches at every position without moving forward, so the loop below would
    // never end.
    if (OldPattern.empty())
        return Text;
    vcl::AnsiString out;
    size_t from = 0;
    // The search goes on behind the match in the source text, so replacing "a" by "aa" in "aba"
    // ends with "aabaa".
    for (size_t at; (at = Text.find(OldPattern, from)) != vcl::AnsiString::npos;
         from = at + OldPattern.size())
        out.append(Text, from, at - from).append(NewPattern);
    out.append(Text, from, vcl::AnsiString::npos);
    return out;
}

// ---- INI over lines ----

TacIniSections IniParseSections(const vcl::TStrings& Lines) {
    TacIniSections sections;
    for (int i = 0; i < Lines.Count(); ++i) {
        const vcl::AnsiString line = Lines.Strings(i);
        // Lines are not trimmed: with a leading space, ";" starts no comment and "[A]" is no
        // header, and both land in the open section.
        if (line.empty() || line[0] == ';')
            continue;
        // The closing bracket has to be the last character. A repeated name opens another section
        // of its own instead of extending the first.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            sections.push_back({line.substr(1, line.size() - 2), {}});
        else if (!sections.empty())
            sections.back().Lines.push_back(line);
    }
    return sections;
}

vcl::AnsiString IniReadString(const TacIniSections& Sections, const vcl::AnsiString& Section,
                              const vcl::AnsiString& Default, const vcl::AnsiString& Key) {
    for (const TacIniSection& s : Sections) {
        if (s.Name != Section)
            continue;
        for (const vcl::AnsiString& line : s.Lines) {
            // The first '=' splits the line, so "A=b=c" gives "b=c" for key A. Spaces count as
            // part of the name, so "A =1" does not match key "A".
            const size_t eq = line.find('=');
            if (eq != vcl::AnsiString::npos && vcl::SameText(line.substr(0, eq), Key))
                return line.substr(eq + 1);
        }
        // The first section of that name decides; a later one with the same name is not searched.
        return Default;
    }
    return Default;
}

int32_t IniReadInteger(const TacIniSections& Sections, const vcl::AnsiString& Section, int32_t Default,
                       const vcl::AnsiString& Key) {
    const vcl::AnsiString value = IniReadString(Sections, Section, "", Key);
    // "0x1F" is handed on as "$1F", the Pascal notation for hexadecimal, and gives 31. A missing
    // key arrives as an empty string and ends in Default through the last line.
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        return vcl::StrToIntDef("$" + value.substr(2), Default);
    return vcl::StrToIntDef(value, Default);
}

// ---- Paths and files ----

vcl::AnsiString WithTrailingBackslash(const vcl::AnsiString& Path) {
    // Emptiness is tested first because back() needs at least one character.
    if (Path.empty() || Path.back() == '\\')
        return Path;
    // Only the last slash is exchanged: "a/b/" becomes "a/b\".
    if (Path.back() == '/')
        return Path.substr(0, Path.size() - 1) + "\\";
    // Only a drive letter becomes a root: "." must stay a relative folder.
    if (Path.size() == 1 && std::isalpha(static_cast<unsigned char>(Path[0])))
        return Path + ":\\";
    return Path + "\\";
}

vcl::AnsiString AppDirectory() {
    char name[4096];
    const DWORD length = GetModuleFileNameA(nullptr, name, DWORD(sizeof name));
    // The returned length bounds the name; a failed call returns 0 and so gives an empty path.
    return vcl::ExtractFilePath(vcl::AnsiString(name, length));
}

bool DirExists(const vcl::AnsiString& Path) {
    return vcl::DirectoryExists(Path);
}

// A search begins here, goes on with DirFindNext over the same Rec and has to be ended by
// DirFindClose.
int DirFindFirst(const vcl::AnsiString& Path, int Attr, vcl::TSearchRec& Rec) {
    return vcl::FindFirst(Path, Attr, Rec);
}

int DirFindNext(vcl::TSearchRec& Rec) {
    return vcl::FindNext(Rec);
}

void DirFindClose(vcl::TSearchRec& Rec) {
    vcl::FindClose(Rec);
}

HICON FileShellIcon(const vcl::AnsiString& FileName, UINT Flags) {
    // Asked first because with flags such as SHGFI_USEFILEATTRIBUTES the shell answers for files
    // that do not exist.
    if (!vcl::FileExists(FileName))
        return nullptr;
    SHFILEINFOA info{};
    if (!SHGetFileInfoA(FileName.c_str(), 0, &info, sizeof info, Flags | SHGFI_ICON))
        return nullptr;
    return info.hIcon;
}

// ---- System ----

bool IsWinXPOrLater() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return false;
    // Version 5.0 fails, 5.1 passes by its minor number and 6.0 by its major number.
    return info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion > 0);
}

bool IsWow64() {
    BOOL wow64 = FALSE;
    return g_isWow64Process && g_isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool GetMinimizeAnimation() {
    ANIMATIONINFO info{sizeof(ANIMATIONINFO), 0};
    return SystemParametersInfoA(SPI_GETANIMATION, sizeof info, &info, 0) && info.iMinAnimate != 0;
}

void SetMinimizeAnimation(bool On) {
    ANIMATIONINFO info{sizeof(ANIMATIONINFO), On ? 1 : 0};
    // With 0 as the last argument the change is neither saved to the user profile nor broadcast.
    // It still applies to the whole session, so a caller that switches it off for a moment has to
    // restore the former value.
    SystemParametersInfoA(SPI_SETANIMATION, sizeof info, &info, 0);
}

int32_t ScreenCaptionFontHeight() {
    NONCLIENTMETRICSA metrics;
    // The height can be negative: GDI then takes it as the character height instead of the cell
    // height.
    return ReadNonClientMetrics(metrics) ? metrics.lfCaptionFont.lfHeight : 0;
}

HFONT CreateCaptionFont() {
    NONCLIENTMETRICSA metrics;
    return ReadNonClientMetrics(metrics) ? CreateFontIndirectA(&metrics.lfCaptionFont) : nullptr;
}

void PumpMessagesFor(uint32_t Ms) {
    const DWORD started = GetTickCount();
    for (;;) {
        MSG msg;
        // The queue is emptied before the time is looked at, so even a wait of 0 handles what is
        // already pending.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit belongs to the message loop that called us.
                PostQuitMessage(int(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32.
        const DWORD elapsed = GetTickCount() - started;
        if (elapsed >= Ms)
            return;
        // A timer of our own ends the wait at the deadline when nothing else comes.
        const UINT_PTR timer = SetTimer(nullptr, 0, UINT(Ms - elapsed), nullptr);
        WaitMessage();
        // Each round sets its own timer for what is left: with Ms 100 and 30 elapsed it is 70.
        // Without this call the old ones would keep firing.
        KillTimer(nullptr, timer);
    }
}

void acUtilsStartup() {
    g_kernel32 = LoadLibraryA("kernel32.dll");
    g_isWow64Process = BindProc<TIsWow64Process>(g_kernel32, "IsWow64Process");
    // The pointer has to be bound before IsWow64 is asked. Composition is queried only under
    // WOW64, so other processes do not load dwmapi.dll here.
    NoLayeredEffects = IsWow64() && !DesktopCompositionOn();
}

void acUtilsFinalize() {
    // Cleared before its module is released, so that IsWow64 cannot call into an unloaded library.
    g_isWow64Process = nullptr;
    if (g_kernel32)
        FreeLibrary(g_kernel32);
    g_kernel32 = nullptr;
    NoLayeredEffects = false;
}

} // namespace skin
