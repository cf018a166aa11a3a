// The skin engine's general helpers: rectangles and numbers, words, the INI reader, paths and files,
// system settings, and the helpers over the forms library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Clock.h"
#include "platform/testing/OptionalApis.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/core/acUtils.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace {

using skin::TacCharSet;
using vcl::TRect;

// ---- Rectangles and numbers ----

TEST(RectHelpers, ExtentsWithAndWithoutClipping) {
    // Extents are plain differences, so a reversed rectangle keeps its sign: 2 - 12 = -10 and 3 -
    // 8 = -5. Passing true as the last argument turns such negative results into 0.
    EXPECT_EQ(skin::RectWidth(TRect(2, 3, 12, 8)), 10);
    EXPECT_EQ(skin::RectHeight(TRect(2, 3, 12, 8)), 5);
    EXPECT_EQ(skin::RectWidth(TRect(12, 8, 2, 3)), -10);
    EXPECT_EQ(skin::RectHeight(TRect(12, 8, 2, 3)), -5);
    EXPECT_EQ(skin::RectWidth(TRect(12, 8, 2, 3), true), 0);
    EXPECT_EQ(skin::RectHeight(TRect(12, 8, 2, 3), true), 0);
}

// The result is the greater of the lefts and tops and the smaller of the rights and bottoms, with
// no check afterwards. Disjoint inputs therefore give a reversed rectangle: (20, 30, 10, 10) has
// its right edge left of its left edge. A caller that needs to know about emptiness has to compare
// the edges itself.
TEST(RectHelpers, IntersectionIsNotTestedForEmptiness) {
    EXPECT_EQ(skin::IntersectRects(TRect(0, 0, 10, 10), TRect(5, -5, 20, 7)), TRect(5, 0, 10, 7));
    EXPECT_EQ(skin::IntersectRects(TRect(0, 0, 10, 10), TRect(20, 30, 40, 50)), TRect(20, 30, 10, 10));
}

TEST(RectHelpers, OverlapAndContainment) {
    struct Case {
        TRect a, b;
        bool overlaps, contains;
    };
    // The two predicates treat borders differently: containment accepts equal edges, overlap needs
    // a shared area. The zero-width B at 4..4 shows why emptiness matters for overlap: comparing
    // edges alone would accept it, since 0 < 4 and 4 < 10.
    const Case cases[] = {
        {TRect(0, 0, 10, 10), TRect(2, 2, 5, 5), true, true},
        {TRect(0, 0, 10, 10), TRect(0, 0, 10, 10), true, true},    // edges of A count for containment
        {TRect(0, 0, 10, 10), TRect(10, 0, 20, 10), false, false}, // touching edges do not overlap
        {TRect(0, 0, 10, 10), TRect(0, 10, 10, 20), false, false},
        {TRect(0, 0, 10, 10), TRect(9, 9, 20, 20), true, false},
        {TRect(0, 0, 10, 10), TRect(4, 4, 4, 8), false, true}, // an empty B never overlaps
        {TRect(0, 0, 10, 10), TRect(-5, 2, 5, 3), true, false},
    };
    for (const Case& c : cases) {
        // B's corner goes into the failure text because the loop reports the same source line for
        // each row.
        EXPECT_EQ(skin::RectOverlaps(c.a, c.b), c.overlaps) << c.b.left << "," << c.b.top;
        EXPECT_EQ(skin::RectContains(c.a, c.b), c.contains) << c.b.left << "," << c.b.top;
    }
}

TEST(NumberHelpers, ClampsChoicesAndRanges) {
    EXPECT_EQ(skin::ClampByte(-1), 0);
    EXPECT_EQ(skin::ClampByte(0), 0);
    EXPECT_EQ(skin::ClampByte(255), 255);
    EXPECT_EQ(skin::ClampByte(256), 255);
    // The low byte of 0x12345 is 0x45, so a plain cast would give 69. The value has to be limited
    // before it is narrowed.
    EXPECT_EQ(skin::ClampByte(0x12345), 255);
    EXPECT_EQ(skin::ClampInt(-3, 0, 10), 0);
    EXPECT_EQ(skin::ClampInt(13, 0, 10), 10);
    EXPECT_EQ(skin::ClampInt(7, 0, 10), 7);
    EXPECT_EQ(skin::IntMax(-2, 3), 3);
    EXPECT_EQ(skin::IntMin(-2, 3), -2);
    int32_t a = 1, b = 2;
    skin::SwapInts(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // The two bounds may come in either order and both belong to the range, so 5 lies between 10
    // and 5, and 10 lies between 5 and 10.
    EXPECT_TRUE(skin::IsBetween(5, 10, 5));
    EXPECT_TRUE(skin::IsBetween(10, 5, 10));
    EXPECT_TRUE(skin::IsBetween(7, 10, 5));
    EXPECT_FALSE(skin::IsBetween(11, 10, 5));
    EXPECT_FALSE(skin::IsBetween(4, 5, 10));
    EXPECT_EQ(skin::ChooseStr(true, "a", "b"), "a");
    EXPECT_EQ(skin::ChooseStr(false, "a", "b"), "b");
    EXPECT_EQ(skin::ChooseInt(false, 1, 2), 2);
}

class CursorTest : public platform::testing::PlatformTest {};

TEST_F(CursorTest, CursorPositionIsTheMousePositionOnTheScreen) {
    SetCursorPos(123, 45);
    EXPECT_EQ(skin::CursorPosition(), vcl::TPoint(123, 45));
}

// ---- Words ----

TEST(WordHelpers, RunsOfDelimitersCountAsOne) {
    const TacCharSet comma = skin::MakeCharSet(",");
    const TacCharSet blanks = skin::MakeCharSet(" ;");
    struct Case {
        const char* text;
        const TacCharSet* set;
        int n;
        int count;
        int start;
        const char* word;
    };
    // Words and character positions both count from 1. In ",,a,,b" the commas fill positions 1, 2,
    // 4 and 5, so word 1 starts at 3 and word 2 at 6. A word number of 0 or past the count gives
    // position 0 and an empty word, which is why 0 can serve as "not found".
    const Case cases[] = {
        {",,a,,b", &comma, 2, 2, 6, "b"},
        {",,a,,b", &comma, 1, 2, 3, "a"},
        {",,a,,b", &comma, 3, 2, 0, ""},
        {"", &comma, 1, 0, 0, ""},
        {",,,", &comma, 1, 0, 0, ""},
        {"one two;;three ", &blanks, 3, 3, 10, "three"},
        {"one two;;three ", &blanks, 0, 3, 0, ""},
        {"single", &comma, 1, 1, 1, "single"},
    };
    for (const Case& c : cases) {
        // The count does not depend on the word number, so rows with the same text expect the same
        // count even when the word they ask for does not exist.
        EXPECT_EQ(skin::WordCountBySet(c.text, *c.set), c.count) << c.text;
        EXPECT_EQ(skin::WordStartPos(c.n, c.text, *c.set), c.start) << c.text << " #" << c.n;
        EXPECT_EQ(skin::ExtractDelimitedWord(c.n, c.text, *c.set), c.word) << c.text << " #" << c.n;
    }
    EXPECT_TRUE(skin::CharInCharSet(';', blanks));
    EXPECT_FALSE(skin::CharInCharSet(',', blanks));
    // Characters above 127 are members like any other.
    EXPECT_TRUE(skin::CharInCharSet('\xE9', skin::MakeCharSet("\xE9")));
}

// Zero stands for both "x", which is no number, and word 4, which does not exist. A caller cannot
// tell these from a real 0 by the result alone.
TEST(WordHelpers, WordToIntGivesZeroForWhatIsNoNumber) {
    const TacCharSet set = skin::MakeCharSet(",");
    EXPECT_EQ(skin::WordToInt(2, "1,-42,x", set), -42);
    EXPECT_EQ(skin::WordToInt(3, "1,-42,x", set), 0);
    EXPECT_EQ(skin::WordToInt(4, "1,-42,x", set), 0);
}

TEST(StringHelpers, RemoveAndReplace) {
    EXPECT_EQ(skin::RemoveChar("a&b&&c", '&'), "abc");
    EXPECT_EQ(skin::RemoveChar("", '&'), "");
    EXPECT_EQ(skin::ReplaceAllSubstr("aXbXXc", "X", "YY"), "aYYbYYYYc");
    // Replaced text is not searched again.
    EXPECT_EQ(skin::ReplaceAllSubstr("aa", "a", "aa"), "aaaa");
    // The search runs from left to right and continues after the match: the first two letters
    // become "b" and the single "a" left over stays behind it, giving "ba" and not "ab".
    EXPECT_EQ(skin::ReplaceAllSubstr("aaa", "aa", "b"), "ba");
    // An empty search text leaves the string as it is. It could be found at any position, so a
    // plain search loop would have no natural end.
    EXPECT_EQ(skin::ReplaceAllSubstr("abc", "", "x"), "abc");
}

// ---- INI over lines ----

class IniHelpers : public ::testing::Test {
protected:
    // The lines hold one example of each thing the parser and the readers must cope with: an entry
    // before any section, a comment, a blank line, a key repeated in another case, malformed
    // numbers, an empty value, blanks around the equals sign and a section without a name.
    void SetUp() override {
        vcl::TStringList lines;
        for (const char* line :
             {"Orphan=1", "[FORM]", "; Color=999", "Color=0x1F", "", "color=2", "[BUTTON]", "Glow=12",
              "Hex=0x", "Bad=12a", "Neg=-7", "Empty=", "Spaced = 3", "[]", "x=1"})
            lines.Add(line);
        // The list is local to SetUp, so the tests can see only what the parser has put into the
        // sections.
        sections = skin::IniParseSections(lines);
    }
    skin::TacIniSections sections;
};

TEST_F(IniHelpers, SectionsSkipCommentsEmptyLinesAndWhatComesBeforeTheFirst) {
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].Name, "FORM");
    // Both spellings of the key are kept in their order. The parser does not merge duplicates;
    // which one counts is decided when a value is read, and there the first match wins.
    EXPECT_EQ(sections[0].Lines, (std::vector<vcl::AnsiString>{"Color=0x1F", "color=2"}));
    EXPECT_EQ(sections[1].Name, "BUTTON");
    EXPECT_EQ(sections[2].Name, "");
    // An entry before the first section header belongs to no section, so it cannot be reached
    // through a later one either.
    EXPECT_EQ(skin::IniReadString(sections, "FORM", "none", "Orphan"), "none");
}

TEST_F(IniHelpers, StringsByExactSectionAndKeyWithoutCase) {
    EXPECT_EQ(skin::IniReadString(sections, "FORM", "d", "COLOR"), "0x1F"); // the first matching line
    EXPECT_EQ(skin::IniReadString(sections, "form", "d", "Color"), "d");    // section names are exact
    // A key that is present with nothing after the equals sign yields its empty value. The default
    // is for keys or sections that are not found.
    EXPECT_EQ(skin::IniReadString(sections, "BUTTON", "d", "Empty"), "");
    EXPECT_EQ(skin::IniReadString(sections, "BUTTON", "d", "Missing"), "d");
    EXPECT_EQ(skin::IniReadString(sections, "BUTTON", "d", "Spaced"), "d"); // the name is "Spaced "
    EXPECT_EQ(skin::IniReadString(sections, "NONE", "d", "Glow"), "d");
}

TEST_F(IniHelpers, IntegersDecimalOrHexadecimal) {
    struct Case {
        const char* section;
        const char* key;
        int32_t value;
    };
    // The default passed below is -1, so a row expecting -1 means the text was refused or the key
    // was missing. The whole value has to be a number: "12a" is not read as 12, and "0x" without
    // digits is no number. 0x1F gives 1 * 16 + 15 = 31, and -7 shows that a real negative passes.
    const Case cases[] = {
        {"FORM", "Color", 31}, {"BUTTON", "Glow", 12},  {"BUTTON", "Neg", -7},  {"BUTTON", "Hex", -1},
        {"BUTTON", "Bad", -1}, {"BUTTON", "Empty", -1}, {"BUTTON", "None", -1}, {"", "x", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin::IniReadInteger(sections, c.section, -1, c.key), c.value) << c.key;
}

// ---- Paths and files ----

TEST(PathHelpers, WithTrailingBackslash) {
    struct Case {
        const char* path;
        const char* result;
    };
    // A single letter is taken as a drive, so "c" becomes "c:\", while a lone digit or dot is an
    // ordinary name. A slash at the end is replaced rather than followed by a backslash, but one
    // inside the path stays, as in "a/b/". The empty path stays empty; adding a backslash would
    // turn it into the root.
    const Case cases[] = {
        {"", ""},          {"\\", "\\"},     {"/", "\\"},
        {"c", "c:\\"},     {"C", "C:\\"},    {".", ".\\"},
        {"7", "7\\"},      {"dir", "dir\\"}, {"c:\\Skins", "c:\\Skins\\"},
        {"a/b/", "a/b\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin::WithTrailingBackslash(c.path), c.result) << '"' << c.path << '"';
}

TEST(PathHelpers, AppDirectoryIsTheProgramsFolder) {
    const vcl::AnsiString dir = skin::AppDirectory();
    ASSERT_FALSE(dir.empty());
    // The result already ends in a separator, so a file name can be appended to it directly.
    EXPECT_TRUE(dir.back() == '\\' || dir.back() == '/');
    EXPECT_TRUE(skin::DirExists(dir));
}

// Gives each test a folder of its own with two files and a subfolder, and removes it afterwards,
// so the tests work on real directory entries.
class FileHelpers : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The fixture's address is part of the name, so two fixtures alive at the same time in one
        // process cannot share a folder.
        dir = std::filesystem::temp_directory_path() /
              ("skin_utils_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               std::to_string(reinterpret_cast<uintptr_t>(this)));
        // This creates the parent folder as well, so it has to run before the files are written.
        // The name "sub" does not match the *.asz mask used in the search.
        std::filesystem::create_directories(dir / "sub");
        // The stream is a temporary and closes at the end of the statement, so the content is on
        // disk before a test looks at the file.
        std::ofstream(dir / "one.asz") << "x";
        std::ofstream(dir / "two.asz") << "y";
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        PlatformTest::TearDown();
    }
    std::filesystem::path dir;
};

TEST_F(FileHelpers, FindingFiles) {
    vcl::TSearchRec rec;
    std::vector<std::string> names;
    // Zero means that the record holds a found entry, and another value ends the loop. The next
    // call goes on from the same record, so the record has to stay alive and be closed once after
    // the loop.
    for (int rc = skin::DirFindFirst((dir / "*.asz").string(), vcl::faAnyFile, rec); rc == 0;
         rc = skin::DirFindNext(rec))
        names.push_back(rec.Name);
    skin::DirFindClose(rec);
    // The order in which a search returns entries depends on the file system, so the names are
    // sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.asz", "two.asz"}));
    EXPECT_TRUE(skin::DirExists((dir / "sub").string()));
    EXPECT_FALSE(skin::DirExists((dir / "none").string()));
}

TEST_F(FileHelpers, ShellIconOfAFileSmallOrLargeAndNoneForAMissingFile) {
    EXPECT_EQ(skin::FileShellIcon((dir / "missing.asz").string(), 0), nullptr);
    struct Case {
        UINT flags;
        int size;
    };
    // No flags ask for the large icon of 32 pixels, SHGFI_SMALLICON for the one of 16.
    for (const Case& c : {Case{0, 32}, Case{SHGFI_SMALLICON, 16}}) {
        HICON icon = skin::FileShellIcon((dir / "one.asz").string(), c.flags);
        ASSERT_NE(icon, nullptr) << c.flags;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        // A monochrome icon has no colour bitmap. Its mask has the same width, so the width can be
        // read from there.
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.size) << c.flags;
        // GetIconInfo creates new bitmaps for the caller. They have to be deleted apart from the
        // icon, or each pass of the loop would leak them.
        for (HBITMAP b : {info.hbmColor, info.hbmMask})
            if (b)
                DeleteObject(b);
        // The icon belongs to the caller of FileShellIcon, so it is destroyed here.
        DestroyIcon(icon);
    }
}

// ---- System ----

TEST(SystemHelpers, WindowsXPOrLaterIsAVersionAbove5Point0) {
    struct Case {
        DWORD major, minor;
        bool xp;
    };
    // The minor version matters only while the major one is 5: 5.1 passes and 5.0 does not, but
    // 6.0 passes with a minor version of 0. Testing the two numbers separately would get 6.0
    // wrong.
    for (const Case& c :
         {Case{4, 0, false}, Case{5, 0, false}, Case{5, 1, true}, Case{6, 0, true}, Case{6, 1, true}}) {
        platform::kernel::ReportedVersion version;
        version.major = c.major;
        version.minor = c.minor;
        // The scope has to live until the check below has run, because IsWinXPOrLater takes no
        // argument and sees only the version reported at that moment.
        platform::testing::ReportedVersionScope scope(version);
        EXPECT_EQ(skin::IsWinXPOrLater(), c.xp) << c.major << "." << c.minor;
    }
}

TEST(SystemHelpers, MinimizeAnimationIsTheSystemSetting) {
    // The setting belongs to the whole system, so the first value is kept and written back. The
    // checks are EXPECT and not ASSERT, so a failure in between does not skip the restoring call.
    const bool saved = skin::GetMinimizeAnimation();
    skin::SetMinimizeAnimation(!saved);
    EXPECT_EQ(skin::GetMinimizeAnimation(), !saved);
    skin::SetMinimizeAnimation(saved);
    EXPECT_EQ(skin::GetMinimizeAnimation(), saved);
}

TEST(SystemHelpers, CaptionFontFromTheNonClientMetrics) {
    NONCLIENTMETRICSA metrics{};
    // SystemParametersInfo goes by the size in the structure, so it must be filled in before the
    // call.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(skin::ScreenCaptionFontHeight(), metrics.lfCaptionFont.lfHeight);
    EXPECT_NE(skin::ScreenCaptionFontHeight(), 0);
    HFONT font = skin::CreateCaptionFont();
    ASSERT_NE(font, nullptr);
    LOGFONTA lf{};
    // GetObject returns the number of bytes it stored, so a full LOGFONTA proves that the height
    // and the face name below were really filled in.
    ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, metrics.lfCaptionFont.lfHeight);
    EXPECT_STREQ(lf.lfFaceName, metrics.lfCaptionFont.lfFaceName);
    // CreateCaptionFont hands over a new font, and the caller has to delete it.
    DeleteObject(font);
}

class PumpTest : public platform::testing::PlatformTest {};

// A timer procedure receives no user pointer, so the recorded ticks have to be kept outside the
// test. Each test that uses them clears them first.
std::vector<std::pair<UINT, DWORD>> g_ticks;

void CALLBACK RecordTimer(HWND, UINT, UINT_PTR id, DWORD) {
    g_ticks.push_back({UINT(id), GetTickCount()});
}

TEST_F(PumpTest, HandlesMessagesUntilTheDeadlineOnTheVirtualClock) {
    g_ticks.clear();
    const DWORD start = GetTickCount();
    // Without a window the requested timer id is ignored and SetTimer returns a new one. That
    // returned id is what the callback reports and what KillTimer needs.
    const UINT_PTR early = SetTimer(nullptr, 0, 30, RecordTimer);
    const UINT_PTR late = SetTimer(nullptr, 0, 500, RecordTimer);
    skin::PumpMessagesFor(100);
    // The time is taken right after the pump returns. The timer at 30 ms fires at 30, 60 and 90;
    // its next tick at 120 and the other timer at 500 lie past the deadline of 100.
    const DWORD elapsed = GetTickCount() - start;
    // Both timers would go on after the test, and a later message loop would call RecordTimer
    // again, so they are stopped before the checks that can leave the function.
    KillTimer(nullptr, early);
    KillTimer(nullptr, late);
    // Every 30 ms within the 100, none of the late one, and it returns at the deadline.
    EXPECT_EQ(elapsed, 100u);
    ASSERT_EQ(g_ticks.size(), 3u);
    for (const auto& [id, tick] : g_ticks)
        EXPECT_EQ(id, UINT(early));
}

// A nested pump that swallowed WM_QUIT would leave the outer loop running forever. The message
// must still be there afterwards, with its exit code 7 in wParam.
TEST_F(PumpTest, LeavesTheQuitForTheCallersLoop) {
    PostQuitMessage(7);
    skin::PumpMessagesFor(1000);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(7));
}

// ---- Over the forms library ----

TEST(VclHelpers, RecordsFilledFromTheirParts) {
    // The arguments follow the order of the record: message, wParam, lParam, result. All four
    // values differ, so a swapped pair would be noticed.
    const vcl::TMessage m = skin::FillMessageRec(WM_SIZE, 3, 0x00050006, 9);
    EXPECT_EQ(m.Msg, UINT(WM_SIZE));
    EXPECT_EQ(m.WParam, WPARAM(3));
    EXPECT_EQ(m.LParam, LPARAM(0x00050006));
    EXPECT_EQ(m.Result, LRESULT(9));
    vcl::TBitmap bitmap;
    const skin::TBgCacheInfo info = skin::InitBgCacheInfo(&bitmap, -4, 7);
    EXPECT_EQ(info.Bitmap, &bitmap);
    EXPECT_EQ(info.X, -4);
    EXPECT_EQ(info.Y, 7);
    // The fill colour and the ready flag are no arguments: a new record starts with 0xFF00FF and
    // counts as ready.
    EXPECT_EQ(info.FillColor, 0xFF00FF);
    EXPECT_TRUE(info.Ready);
}

// Supplies a parentless, ownerless form for the tests below, along with a way to put controls on
// it.
class FormHelpers : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        form = new vcl::TForm(nullptr, 0);
        form->SetBounds(10, 20, 400, 300);
    }
    void TearDown() override {
        // The form goes first, and the controls it owns go with it. Only then are the application
        // and the platform shut down, since destroying controls still needs both.
        delete form;
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // The form is always the owner, even when another control is the parent, so deleting the form
    // frees whatever was made here. The square bounds let one number serve as the height for top
    // and bottom alignment and as the width for left alignment. The parent defaults to null
    // because a member cannot be a default argument.
    template <class T> T* Child(vcl::TAlign align, int size, vcl::TWinControl* parent = nullptr) {
        auto* c = vcl::New<T>(form);
        c->SetParent(parent ? parent : form);
        c->SetBounds(0, 0, size, size);
        c->SetAlign(align);
        return c;
    }
    vcl::TForm* form = nullptr;
};

// The last argument decides whether controls without a window of their own count. For alTop the
// panel gives 20 and the bevel adds 7, making 27, while the hidden panel of 30 is left out both
// times. Top and bottom add heights, left adds widths, and alClient gives 0 although a child has
// that alignment.
TEST_F(FormHelpers, SumAlignedExtentOfVisibleChildren) {
    Child<vcl::TPanel>(vcl::alTop, 20);
    Child<vcl::TPanel>(vcl::alTop, 30)->SetVisible(false);
    Child<vcl::TBevel>(vcl::alTop, 7);
    Child<vcl::TPanel>(vcl::alLeft, 40);
    Child<vcl::TBevel>(vcl::alLeft, 5);
    Child<vcl::TPanel>(vcl::alBottom, 11);
    Child<vcl::TPanel>(vcl::alClient, 50);
    EXPECT_EQ(skin::SumAlignedExtent(form, vcl::alTop, false), 20);
    EXPECT_EQ(skin::SumAlignedExtent(form, vcl::alTop, true), 27);
    EXPECT_EQ(skin::SumAlignedExtent(form, vcl::alLeft, false), 40);
    EXPECT_EQ(skin::SumAlignedExtent(form, vcl::alLeft, true), 45);
    EXPECT_EQ(skin::SumAlignedExtent(form, vcl::alBottom, true), 11);
    EXPECT_EQ(skin::SumAlignedExtent(form, vcl::alRight, true), 0);
    EXPECT_EQ(skin::SumAlignedExtent(form, vcl::alClient, true), 0);
}

TEST_F(FormHelpers, ClientRectInWindowAndRootWindow) {
    auto* panel = Child<vcl::TPanel>(vcl::alNone, 50);
    // This panel sits two levels below the form, so RootWindow has to climb past the outer panel's
    // window to reach the form's.
    auto* inner = Child<vcl::TPanel>(vcl::alNone, 20, panel);
    HWND wnd = form->Handle();
    RECT window{}, client{};
    GetWindowRect(wnd, &window);
    GetClientRect(wnd, &client);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    const TRect r = skin::ClientRectInWindow(wnd);
    // A client rectangle starts at 0, 0, so its right and bottom are sizes. Moving it by the
    // distance between the client origin and the window's corner, both in screen coordinates,
    // gives the expected rectangle.
    EXPECT_EQ(r, TRect(origin.x - window.left, origin.y - window.top, origin.x - window.left + client.right,
                       origin.y - window.top + client.bottom));
    EXPECT_GT(r.top, r.left) << "a captioned window's client area starts below the caption";
    EXPECT_EQ(skin::RootWindow(inner->Handle()), wnd);
    EXPECT_EQ(skin::RootWindow(wnd), wnd);
    EXPECT_EQ(skin::RootWindow(nullptr), nullptr);
}

TEST_F(FormHelpers, ControlCanPaintOnlyWhenPlacedVisibleAndWithItsWindow) {
    auto* panel = Child<vcl::TPanel>(vcl::alNone, 20);
    auto* bevel = Child<vcl::TBevel>(vcl::alNone, 20);
    EXPECT_FALSE(skin::ControlCanPaint(nullptr));
    EXPECT_FALSE(skin::ControlCanPaint(panel)) << "no window yet";
    // Creating the panel's window also creates the form's, which has to be its parent. The bevel
    // has no window and draws on the form, so from here on it can paint as well.
    panel->HandleNeeded();
    EXPECT_TRUE(skin::ControlCanPaint(panel));
    EXPECT_TRUE(skin::ControlCanPaint(bevel));
    bevel->SetVisible(false);
    EXPECT_FALSE(skin::ControlCanPaint(bevel));
    // The form owns this bevel but is not its parent. Ownership settles only its lifetime; without
    // a parent there is nothing to draw on.
    auto* orphan = vcl::New<vcl::TBevel>(form);
    EXPECT_FALSE(skin::ControlCanPaint(orphan)) << "no parent";
}

TEST_F(FormHelpers, OwnerFormThroughTheOwnerChain) {
    auto* panel = Child<vcl::TPanel>(vcl::alNone, 20);
    // The owner here is the panel, not the form, so the search has to go two steps up the chain.
    // It starts at the owner and not at the component itself, which is why the form, having no
    // owner, gives null below.
    auto* owned = vcl::New<vcl::TBevel>(panel);
    EXPECT_EQ(skin::OwnerForm(panel), form);
    EXPECT_EQ(skin::OwnerForm(owned), form);
    EXPECT_EQ(skin::OwnerForm(form), nullptr);
    EXPECT_EQ(skin::OwnerForm(nullptr), nullptr);
}

TEST_F(FormHelpers, ChildOrderAfterPutsTheWindowRightAfterItsSibling) {
    auto* a = Child<vcl::TPanel>(vcl::alNone, 10);
    auto* b = Child<vcl::TPanel>(vcl::alNone, 10);
    auto* c = Child<vcl::TPanel>(vcl::alNone, 10);
    for (auto* p : {a, b, c})
        p->HandleNeeded();
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the list runs from the
    // top of the z-order down.
    auto order = [&] {
        std::vector<HWND> children;
        for (HWND h = GetWindow(form->Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            children.push_back(h);
        return children;
    };
    // The window created last comes first. From c, b, a the first call moves a behind c and gives
    // c, a, b; the second moves c behind b and gives a, b, c.
    ASSERT_EQ(order(), (std::vector<HWND>{c->Handle(), b->Handle(), a->Handle()}));
    skin::ChildOrderAfter(a, c);
    EXPECT_EQ(order(), (std::vector<HWND>{c->Handle(), a->Handle(), b->Handle()}));
    skin::ChildOrderAfter(c, b);
    EXPECT_EQ(order(), (std::vector<HWND>{a->Handle(), b->Handle(), c->Handle()}));
}

TEST_F(FormHelpers, SetBoolRecreateWndRecreatesOnlyOnAChange) {
    auto* panel = Child<vcl::TPanel>(vcl::alNone, 10);
    panel->HandleNeeded();
    bool field = false;
    const HWND first = panel->Handle();
    skin::SetBoolRecreateWnd(panel, field, false);
    // Pending messages are run before looking, so a recreation that was merely queued would show
    // here too.
    platform::testing::RunUntilIdle();
    EXPECT_EQ(panel->Handle(), first);
    EXPECT_TRUE(IsWindow(first));
    // The helper takes the field by reference and compares before it stores. Only this call
    // changes the value, so only this one may cost the panel its window; the handle read earlier
    // is then stale and has to be fetched again.
    skin::SetBoolRecreateWnd(panel, field, true);
    platform::testing::RunUntilIdle();
    EXPECT_TRUE(field);
    EXPECT_FALSE(IsWindow(first)) << "the old window is gone";
    EXPECT_TRUE(IsWindow(panel->Handle()));
}

TEST(VclHelpers, AlignmentTextFlags) {
    // DT_LEFT is 0, so left alignment shows just the two flags shared by the three results. A null
    // control is accepted.
    EXPECT_EQ(skin::AlignmentTextFlags(nullptr, vcl::taLeftJustify),
              UINT(DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX));
    EXPECT_EQ(skin::AlignmentTextFlags(nullptr, vcl::taRightJustify),
              UINT(DT_RIGHT | DT_EXPANDTABS | DT_NOPREFIX));
    EXPECT_EQ(skin::AlignmentTextFlags(nullptr, vcl::taCenter),
              UINT(DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX));
}

class PropertyHelpers : public platform::testing::PlatformTest {
protected:
    void TearDown() override {
        delete manager;
        PlatformTest::TearDown();
    }
    // The manager exists as soon as the fixture is constructed, before SetUp runs. TearDown
    // deletes it before the platform goes away.
    skin::TsSkinManager* manager = new skin::TsSkinManager(nullptr);
};

TEST_F(PropertyHelpers, PublishedPropertiesByName) {
    EXPECT_TRUE(skin::HasPublishedProp(manager, "Saturation"));
    EXPECT_FALSE(skin::HasPublishedProp(manager, "NoSuchProperty"));
    EXPECT_FALSE(skin::HasPublishedProp(nullptr, "Saturation"));
    EXPECT_EQ(skin::GetObjectPropByName(manager, "Effects"), manager->Effects());
    EXPECT_EQ(skin::GetObjectPropByName(manager, "NoSuchProperty"), nullptr);
    skin::SetOrdPropByName(manager, "Saturation", 42);
    EXPECT_EQ(manager->Saturation(), 42);
    EXPECT_EQ(skin::GetOrdPropByName(manager, "Saturation"), 42);
    // A missing property reads as -1, which an existing property could also hold. HasPublishedProp
    // tells the two apart.
    EXPECT_EQ(skin::GetOrdPropByName(manager, "NoSuchProperty"), -1);
    skin::SetOrdPropByName(manager, "NoSuchProperty", 1); // nothing happens
}

TEST_F(PropertyHelpers, ASetPropertyToggledByElementName) {
    EXPECT_TRUE(skin::SetPropHasElement(manager, "SkinningRules", "srStdDialogs"));
    // The last argument is the state wanted and not a request to flip. Passing false twice
    // therefore leaves the element out, and the other two elements stay as they were.
    skin::ToggleSetPropElement(manager, "SkinningRules", "srStdDialogs", false);
    EXPECT_FALSE(skin::SetPropHasElement(manager, "SkinningRules", "srStdDialogs"));
    EXPECT_EQ(manager->SkinningRules(), (skin::TacSkinningRules{skin::srStdForms, skin::srThirdParty}));
    skin::ToggleSetPropElement(manager, "SkinningRules", "srStdDialogs", false); // already out
    EXPECT_EQ(manager->SkinningRules(), (skin::TacSkinningRules{skin::srStdForms, skin::srThirdParty}));
    skin::ToggleSetPropElement(manager, "SkinningRules", "srStdDialogs", true);
    EXPECT_EQ(manager->SkinningRules(),
              (skin::TacSkinningRules{skin::srStdForms, skin::srStdDialogs, skin::srThirdParty}));
    // Unknown elements, non-set properties and missing properties change nothing.
    skin::ToggleSetPropElement(manager, "SkinningRules", "srNone", false);
    skin::ToggleSetPropElement(manager, "Saturation", "srStdForms", true);
    EXPECT_FALSE(skin::SetPropHasElement(manager, "SkinningRules", "srNone"));
    EXPECT_FALSE(skin::SetPropHasElement(manager, "Missing", "srStdForms"));
    EXPECT_EQ(manager->SkinningRules(),
              (skin::TacSkinningRules{skin::srStdForms, skin::srStdDialogs, skin::srThirdParty}));
}

} // namespace
