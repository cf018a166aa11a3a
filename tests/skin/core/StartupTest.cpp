// The start-up and finalisation of the skin engine's units, and what each unit sets up.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/CommandLine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/OptionalApis.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"
#include "skin/core/acStartup.h"
#include "skin/core/acUtils.h"
#include "skin/core/sConst.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace {

using platform::testing::Dialogs;

// Runs the start and finish steps of the skin engine's units and checks the global state they
// leave behind. The first tests build small unit lists whose steps write to this shared log, so
// the order of calls can be compared as text. The later ones work on the engine's real globals,
// which the environment has already started. A test that changes such a global must therefore run
// the unit's startup again, or put the value back, before the next test reads it.
std::vector<std::string> g_log;

void StartA() {
    g_log.push_back("start A");
}
void EndA() {
    g_log.push_back("end A");
}
void StartB() {
    g_log.push_back("start B");
}
void EndB() {
    g_log.push_back("end B");
}
void StartC() {
    g_log.push_back("start C");
}
void EndC() {
    g_log.push_back("end C");
}
// The entry is written before the throw, so the log shows that the step was reached even though it
// failed.
void StartFails() {
    g_log.push_back("start fails");
    throw std::runtime_error("no");
}

class SkinUnitListTest : public ::testing::Test {
protected:
    // The log is global because the steps are plain functions without a fixture; without this,
    // entries of an earlier test would stay in the comparison.
    void SetUp() override { g_log.clear(); }
};

TEST_F(SkinUnitListTest, StartsOnceInOrderAndFinishesInReverse) {
    skin::TSkinUnitList list({{"A", StartA, EndA}, {"B", StartB, EndB}, {"C", StartC, EndC}});
    list.Initialize();
    // The repeated calls must add nothing: the expected log holds one start and one end for each
    // unit.
    list.Initialize();
    EXPECT_TRUE(list.Initialized());
    list.Finalize();
    list.Finalize();
    EXPECT_FALSE(list.Initialized());
    EXPECT_EQ(g_log, (std::vector<std::string>{"start A", "start B", "start C", "end C", "end B", "end A"}));
}

TEST_F(SkinUnitListTest, FinishingWithoutStartDoesNothingAndAStepMayBeMissing) {
    // A null step is skipped without disturbing its unit's other step: A has no finish and B no
    // start, which leaves "start A" and "end B".
    skin::TSkinUnitList list({{"A", StartA, nullptr}, {"B", nullptr, EndB}});
    list.Finalize();
    EXPECT_TRUE(g_log.empty());
    list.Initialize();
    list.Finalize();
    EXPECT_EQ(g_log, (std::vector<std::string>{"start A", "end B"}));
}

TEST_F(SkinUnitListTest, AFailedStartFinishesTheUnitsBeforeItAndRaises) {
    // The failing unit finishes with EndC, a step no other unit here uses, so an "end C" in the
    // log would reveal that a unit was finished although its start had failed.
    skin::TSkinUnitList list({{"A", StartA, EndA}, {"B", StartB, EndB}, {"F", StartFails, EndC}});
    EXPECT_THROW(list.Initialize(), std::runtime_error);
    EXPECT_FALSE(list.Initialized());
    EXPECT_EQ(g_log, (std::vector<std::string>{"start A", "start B", "start fails", "end B", "end A"}));
    // Nothing is left to finish, and a later start begins again from the first unit.
    g_log.clear();
    // The failed start has already finished B and A, so finishing again must not run their steps
    // twice.
    list.Finalize();
    EXPECT_TRUE(g_log.empty());
}

TEST(SkinUnits, TheEngineListsItsUnitsInDependencyOrder) {
    std::vector<std::string> names;
    for (const skin::TSkinUnit& unit : skin::SkinUnits().Units())
        names.push_back(unit.Name);
    // Later work inserts its units; these keep their order among them.
    const std::vector<std::string> expected = {"sConst",     "sMessages",    "sVclUtils", "sSkinManager",
                                               "sMaskData",  "acMessageBox", "acUtils",   "acSurface32",
                                               "acGradient", "acPNG"};
    auto at = names.begin();
    for (const std::string& name : expected) {
        // The search resumes at the previous match instead of the beginning. Units in between are
        // passed over, while a unit listed earlier than its predecessor is not found and fails the
        // assertion.
        at = std::find(at, names.end(), name);
        ASSERT_NE(at, names.end()) << name << " is missing or out of order";
    }
}

TEST(SkinUnits, AreStartedByTheEnvironmentAndASecondStartDoesNothing) {
    ASSERT_TRUE(skin::SkinUnits().Initialized());
    EXPECT_EQ(skin::SM_ALPHACMD, 0xA100u);
    // The zero serves as a marker: a start that really ran would set the value to 0xA100 again.
    // The test writes that value back at the end, because the variable is shared with the whole
    // process.
    skin::SM_ALPHACMD = 0;
    skin::InitializeSkinUnits();
    EXPECT_EQ(skin::SM_ALPHACMD, 0u);
    skin::SM_ALPHACMD = 0xA100;
}

// ---- sConst ----

struct StringCase {
    int id;
    const char* text;
};

constexpr StringCase kStrings[] = {
    {58910, "Create"},
    {58911, "Select directory"},
    {58924, "Preview of the future hint window"},
    {58925, "Gradient"},
    {58926, "Background"},
    {58927, "Shadow"},
    {58928, "Bottom border"},
    {58929, "Top border"},
    {58930, "Color"},
    {58931, "Save to file as..."},
    {58932, "Load from file"},
    {58933, "Texture"},
    {58934, "Font"},
    {58935, "No picture available"},
    {58936, "Transparency"},
    {58937, "Offset"},
    {58938, "Percent"},
    {58939, "Pause hide (ms)"},
    {58940, "Max width"},
    {58941, "Corners radius"},
    {58942, "Vert. margin"},
    {58943, "Horiz. margin"},
    {58944, "Arrow length"},
    {58945, "Blur"},
    {58946, "Bevel width"},
    {58947, "Style :"},
    {58948, "Preserved settings :"},
    {58949, "Hint Designer Form"},
    {58950, "TsFrameAdapter adapter must be placed on the handled frame"},
    {58951, "Hex - "},
    {58952, "Decimal - "},
    {58953, "Blue :"},
    {58954, "Green :"},
    {58955, "Red :"},
    {58956, "Color"},
    {58957, "Additional colors :"},
    {58958, "Main palette :"},
    {58959, "Define colors"},
    {58960, "Add to custom colors set"},
    {58961, "Listbox (%s) style must be virtual in order to set Count"},
    {58962, "Error setting %s.Count"},
    {58963, "(internal)"},
    {58964, "Available skins"},
    {58970, "File open"},
    {58976, "Close"},
    {58977, "Maximize"},
    {58978, "Minimize"},
    {58979, "Size"},
    {58980, "Move"},
    {58981, "Restore"},
    {58990, "&Help"},
    {58991, "Cancel"},
    {58992, "OK"},
};

TEST(SkinStrings, EveryIdentifierIsInTheProgramsStringTableAndLoadedAsItsCaption) {
    // Both counts are checked so that a string added to the engine or to this table alone makes
    // the test fail.
    ASSERT_EQ(std::size(kStrings), 53u);
    ASSERT_EQ(skin::SkinStringCount, 53);
    for (const StringCase& c : kStrings) {
        char buffer[256] = {};
        // LoadStringA returns the number of characters copied, or 0 when the identifier does not
        // exist. In that case the comparison below uses an empty string and fails for that
        // identifier.
        const int length = LoadStringA(GetModuleHandleA(nullptr), UINT(c.id), buffer, int(sizeof buffer));
        EXPECT_EQ(std::string(buffer, length > 0 ? size_t(length) : 0), c.text) << c.id;
        EXPECT_EQ(skin::SkinCaption(skin::TacStringId(c.id)), c.text) << c.id;
    }
    // Between the table's groups there are no strings of the engine.
    char buffer[16];
    // 58912 falls in the gap between 58911 and 58924, so the table has no text for it and
    // SkinCaption must give an empty caption instead of failing.
    EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 58912, buffer, int(sizeof buffer)), 0);
    EXPECT_EQ(skin::SkinCaption(skin::TacStringId(58912)), "");
}

TEST(SkinStrings, TheFourCaptionsOutsideTheTable) {
    EXPECT_EQ(skin::s_Root, "Root :");
    EXPECT_EQ(skin::s_DirWithSkins, "Directory with skins :");
    EXPECT_EQ(skin::s_SelectSkin, "Select skin");
    EXPECT_EQ(skin::s_SkinPreview, "Skin preview");
}

TEST(SkinStrings, FinalisationClearsTheCaptions) {
    skin::sConstFinalize();
    EXPECT_EQ(skin::SkinCaption(skin::s_OK), "");
    EXPECT_EQ(skin::s_Root, "");
    // The captions are global, so they are loaded again here for the tests that follow; the check
    // after it shows that a start after finalisation restores them.
    skin::sConstStartup();
    EXPECT_EQ(skin::SkinCaption(skin::s_OK), "OK");
}

TEST(SkinConstants, SharedValues) {
    EXPECT_EQ(skin::EmptyBgCacheInfo.Bitmap, nullptr);
    EXPECT_EQ(skin::EmptyBgCacheInfo.X, -99);
    EXPECT_EQ(skin::EmptyBgCacheInfo.Y, 0);
    EXPECT_EQ(skin::EmptyBgCacheInfo.FillColor, 0xFF00FF);
    EXPECT_FALSE(skin::EmptyBgCacheInfo.Ready);
    EXPECT_EQ(skin::TransparentColor, 0xFF00FF);
    EXPECT_EQ(skin::HScrollBarHeight, GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(skin::HScrollBarHeight, 16);
}

TEST(SkinConstants, ThirdPartyListsTakeTheirDefaultsFromTheKindTable) {
    skin::ThirdPartyList lists;
    // A new list must match the defaults index by index, since the same index also selects the
    // kind's name in ThirdPartyKindNames.
    for (int i = 0; i < skin::ThirdPartyList::Count; ++i)
        EXPECT_EQ(lists.Item(i), skin::ThirdPartyDefaults[i]) << i;
    EXPECT_EQ(lists.Item(1), "TButton");
    EXPECT_STREQ(skin::ThirdPartyKindNames[0], "Edit");
    EXPECT_STREQ(skin::ThirdPartyKindNames[17], "SpeedButton");
}

TEST(SkinConstants, TheDateFlagFollowsTheShortDateFormat) {
    const vcl::AnsiString saved = vcl::FormatSettings.ShortDateFormat;
    struct Case {
        const char* format;
        bool fourDigits;
    };
    // The upper-case format shows that the letter case of the year does not matter, and its
    // leading position shows that the year need not come last.
    for (const Case& c : {Case{"dd/mm/yyyy", true}, Case{"dd/mm/yy", false}, Case{"YYYY-MM-DD", true}}) {
        vcl::FormatSettings.ShortDateFormat = c.format;
        // The flag is worked out during startup, so a changed format has no effect on it until
        // this call.
        skin::sConstStartup();
        EXPECT_EQ(skin::ShortDateHasFourDigitYear, c.fourDigits) << c.format;
    }
    vcl::FormatSettings.ShortDateFormat = saved;
    // Restoring the format is not enough; the flag must be computed again from it, or it would
    // keep the value of the last case.
    skin::sConstStartup();
}

// ---- sSkinManager ----

class ManagerStartupTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The tests replace the command line of the whole process, so the arguments are kept here
        // for TearDown.
        savedArgs_ = platform::rtl::CommandLineArgs();
    }
    void TearDown() override {
        // The arguments go back before the startup runs, because the startup reads them: with a
        // test's "/AcVer" still in place it would show the version notice again, with no dialog
        // handler to close it. The same call also sets IsNTPlatform anew after the platform test.
        platform::rtl::SetCommandLineArgs(savedArgs_);
        skin::sSkinManagerStartup();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

private:
    std::vector<std::string> savedArgs_;
};

// The texts of the controls of a form shown by the forms library, one a line.
std::string FormTexts(HWND wnd) {
    std::string texts;
    // A window that does not belong to the forms library has no control here and gives an empty
    // text.
    if (vcl::TWinControl* form = vcl::FindControl(wnd))
        for (int i = 0; i < form->ControlCount(); ++i)
            texts += form->Controls(i)->Caption() + "\n";
    return texts;
}

TEST_F(ManagerStartupTest, AcverInAnyLetterCaseShowsTheVersionOnce) {
    // The second line puts another parameter first, so the switch must be found at a later
    // position too.
    for (const char* line : {"Ferrinax2 /ACVER", "Ferrinax2 x /acver", "Ferrinax2 /AcVer"}) {
        vcl::SetCommandLineForTesting(line);
        std::vector<std::string> shown;
        // The notice is the forms library's message box, captioned with the application's title.
        Dialogs()
            .WhenWindow(vcl::Application->Title())
            .Do([&](HWND w) { shown.push_back(FormTexts(w)); })
            .Press("OK");
        skin::sSkinManagerStartup();
        ASSERT_EQ(shown.size(), 1u) << line;
        // The notice has two controls, the message and the button, and FormTexts ends each caption
        // with a line break.
        EXPECT_EQ(shown[0], "Skin engine v7.34\nOK\n") << line;
    }
}

TEST_F(ManagerStartupTest, OtherParametersShowNothing) {
    // A notice would begin a modal state; ending it there keeps a wrong notice from waiting forever.
    vcl::Application->OnModalBegin = [](vcl::TObject*) { throw std::runtime_error("a notice came up"); };
    // These are near misses: no parameter at all, the word without its slash, a longer word that
    // merely begins with the switch, and the switch standing where the program's name belongs,
    // which does not count as a parameter.
    for (const char* line : {"Ferrinax2", "Ferrinax2 acver", "Ferrinax2 /acver2", "/acver"}) {
        vcl::SetCommandLineForTesting(line);
        EXPECT_NO_THROW(skin::sSkinManagerStartup()) << line;
    }
    // The handler sits on the shared application object and would make later modal forms throw if
    // it stayed.
    vcl::Application->OnModalBegin = nullptr;
}

TEST_F(ManagerStartupTest, TheNTFlagFollowsThePlatformId) {
    vcl::SetCommandLineForTesting("Ferrinax2");
    for (DWORD id : {DWORD(1), DWORD(2)}) {
        platform::kernel::ReportedVersion version;
        version.platformId = id;
        // The scope must be alive during the startup call, which reads the reported platform id;
        // of the two ids, 2 alone sets the flag.
        platform::testing::ReportedVersionScope scope(version);
        skin::sSkinManagerStartup();
        EXPECT_EQ(skin::IsNTPlatform, id == 2) << id;
    }
}

// ---- sVclUtils, acUtils: what start-up binds ----

class BindingTest : public platform::testing::PlatformTest {
protected:
    void TearDown() override {
        // Back to the system the other tests see.
        platform::kernel::RegisterOptionalEntry("kernel32", "IsWow64Process", nullptr);
        skin::sVclUtilsFinalize();
        skin::sVclUtilsStartup();
        skin::acUtilsFinalize();
        skin::acUtilsStartup();
        PlatformTest::TearDown();
    }
};

TEST_F(BindingTest, WithoutUxthemeTheThemeCallIsUnset) {
    // The environment has already started this unit, so it is finished first and then started
    // under the conditions of the test. The other binding tests follow the same order.
    skin::sVclUtilsFinalize();
    skin::sVclUtilsStartup();
    EXPECT_EQ(skin::SetWindowThemeProc, nullptr);
}

TEST_F(BindingTest, WithUxthemeTheThemeCallIsBoundUntilFinalisation) {
    platform::testing::OptionalApis present;
    skin::sVclUtilsFinalize();
    skin::sVclUtilsStartup();
    ASSERT_NE(skin::SetWindowThemeProc, nullptr);
    EXPECT_EQ(skin::SetWindowThemeProc(nullptr, L"", L""), S_OK);
    const auto calls = platform::testing::OptionalApiCalls();
    // The recorded call proves that the bound pointer leads to the theme function, beyond merely
    // being set.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "SetWindowTheme");
    skin::sVclUtilsFinalize();
    EXPECT_EQ(skin::SetWindowThemeProc, nullptr);
}

// Stands in for the system function and reports a process under WOW64, whatever handle it is
// given.
BOOL WINAPI FakeWow64(HANDLE, BOOL* wow64) {
    *wow64 = TRUE;
    return TRUE;
}

TEST_F(BindingTest, NoLayeredEffectsOnlyUnderWow64WithoutComposition) {
    struct Case {
        bool wow64Function; // the system has IsWow64Process
        bool underWow64;
        bool composition;
        bool noLayered;
    };
    const Case cases[] = {
        {false, false, false, false}, // an older system without the function
        {true, false, false, false},  // a 32-bit system
        {true, true, false, true},    // WOW64, composition off
        {true, true, true, false},    // WOW64 with composition
    };
    // The flag is expected where underWow64 is true and composition is false. Of the four cases
    // that is the third; the fourth differs from it in composition alone and clears the flag.
    for (const Case& c : cases) {
        platform::testing::OptionalApis::Options options;
        options.isWow64Process = c.wow64Function;
        options.compositionEnabled = c.composition;
        platform::testing::OptionalApis apis(options);
        // The fake is registered after the optional functions are set up, so that it takes the
        // place of the entry they provide. A case with the function but outside WOW64 keeps the
        // provided one.
        if (c.underWow64)
            platform::kernel::RegisterOptionalEntry(
                "kernel32", "IsWow64Process",
                reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeWow64)));
        skin::acUtilsFinalize();
        skin::acUtilsStartup();
        EXPECT_EQ(skin::IsWow64(), c.underWow64) << c.wow64Function << c.underWow64 << c.composition;
        EXPECT_EQ(skin::NoLayeredEffects, c.noLayered) << c.wow64Function << c.underWow64 << c.composition;
        // The entry is cleared before the next case, so a fake from this one cannot answer there.
        platform::kernel::RegisterOptionalEntry("kernel32", "IsWow64Process", nullptr);
    }
}

// ---- sMaskData ----

TEST(SkinIcons, TheProgramsShellIconsSmallAndLargeUntilFinalisation) {
    ASSERT_NE(skin::AppSmallIcon, nullptr);
    ASSERT_NE(skin::AppLargeIcon, nullptr);
    ICONINFO small{}, large{};
    ASSERT_TRUE(GetIconInfo(skin::AppSmallIcon, &small));
    ASSERT_TRUE(GetIconInfo(skin::AppLargeIcon, &large));
    BITMAP bs{}, bl{};
    GetObjectA(small.hbmColor, sizeof bs, &bs);
    GetObjectA(large.hbmColor, sizeof bl, &bl);
    EXPECT_EQ(bs.bmWidth, 16);
    EXPECT_EQ(bl.bmWidth, 32);
    // GetIconInfo creates new bitmaps for the caller, which has to delete them; the icons
    // themselves stay with the engine. A bitmap handle may be null, as the colour bitmap is for a
    // monochrome icon.
    for (HBITMAP b : {small.hbmColor, small.hbmMask, large.hbmColor, large.hbmMask})
        if (b)
            DeleteObject(b);

    skin::sMaskDataFinalize();
    EXPECT_EQ(skin::AppSmallIcon, nullptr);
    EXPECT_EQ(skin::AppLargeIcon, nullptr);
    // The icons are shared globals, so they are loaded again for the tests that run later.
    skin::sMaskDataStartup();
}

} // namespace
