// The skin manager: where a skin comes from, what a failed load leaves, the default role, the skin list,
// the shadow templates and what it reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Inspect.h"
#include "platform/rtl/CommandLine.h"
#include "platform/testing/Hooks.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/kit/ManagerKit.h"

namespace {

using platform::testing::Dialogs;
using platform::testing::InstalledHooks;
using skin::TsSkinManager;
using namespace skin::testkit;

// Each row pairs a setting with a program folder in one of two path styles. A setting with a
// drive, a leading separator or a double backslash stands by itself; the others are joined to the
// program folder. "..\Skins" from "/opt/p/" drops "p" and gives "/opt/Skins\", while from the root
// "/" there is nothing to drop and the root stays. The result ends in a separator, and "/srv/s/",
// which already has one, gets no second.
TEST(ResolveSkinDirectory, RelativeAndAbsoluteForms) {
    struct Case {
        const char* setting;
        const char* program;
        const char* resolved;
    };
    const Case cases[] = {
        {"..\\Skins", "/opt/p/", "/opt/Skins\\"},
        {"..\\Skins", "C:\\P\\", "C:\\Skins\\"},
        {".\\Skins", "/opt/p/", "/opt/p/Skins\\"},
        {"./Skins", "C:\\P\\", "C:\\P\\Skins\\"},
        {"Skins", "/opt/p/", "/opt/p/Skins\\"},
        {"Skins", "C:\\P\\", "C:\\P\\Skins\\"},
        {"c:\\Skins", "/opt/p/", "c:\\Skins\\"},
        {"\\\\srv\\s", "C:\\P\\", "\\\\srv\\s\\"},
        {"/srv/s", "/opt/p/", "/srv/s\\"},
        {"/srv/s/", "/opt/p/", "/srv/s\\"},
        {"C:", "/opt/p/", "C:\\"},
        {"..", "/", "/"},
        {"..\\Skins", "/", "/Skins\\"},
        {"..\\Skins", "C:\\", "C:\\Skins\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin::ResolveSkinDirectory(c.setting, c.program), c.resolved)
            << c.setting << " from " << c.program;
}

// Holds one manager and one folder per test. A test that needs a second manager keeps it in a
// local pointer, which is freed before TearDown counts the hooks.
class ManagerTest : public platform::testing::PlatformTest {
protected:
    // The manager goes first, because the two checks after it are about what its destruction
    // leaves behind: a loading flag still set or a window creation hook still installed fails the
    // test. The application is taken down after the manager, and the base fixture last.
    void TearDown() override {
        manager.reset();
        EXPECT_FALSE(skin::SkinLoading);
        EXPECT_EQ(InstalledHooks(WH_CBT), 0);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

    // An inactive manager over the temporary folder.
    TsSkinManager& Make() {
        // The new manager is built before reset frees an earlier one, so for a moment both exist.
        manager.reset(NewInactiveManager());
        manager->SetSkinDirectory(folder.Path());
        return *manager;
    }
    // The name goes in before the switch, so that switching on finds a skin to load. Switching on
    // without a name loads nothing and leaves SkinInfo at "N/A".
    void Activate(const char* Name) {
        manager->SetSkinName(Name);
        manager->SetActive(true);
    }

    // The manager is released through its own Free instead of a plain delete. unique_ptr calls
    // this just for a pointer that is not null, so m needs no test.
    struct Free {
        void operator()(TsSkinManager* m) const { m->Free(); }
    };
    // Declared before manager, so that it is destroyed after it should a manager still be held at
    // that point.
    TempFolder folder;
    std::unique_ptr<TsSkinManager, Free> manager;
};

TEST_F(ManagerTest, ChoosesPackFolderOrStoredSkin) {
    // The places a skin can be put before the load. None matches no branch in the loop below and
    // so leaves the folder and the stored list empty.
    enum Source { None, Pack, Folder, StoredA, StoredS };
    struct Case {
        const char* what;
        std::vector<Source> present;
        const char* name;
        const char* storedName; // the name SkinName ends with
        bool loaded;
    };
    // The rows fix the search order. A stored skin with the wanted name wins over one stored
    // earlier, but when no name matches the first stored one is taken and SkinName follows it:
    // asking for "s" with just "A" stored ends with "A". The pack extension is cut from a name in
    // any case, so "s.AsZ" becomes "s", but a name that is nothing but the extension is kept
    // whole.
    const Case cases[] = {
        {"pack", {Pack}, "s", "s", true},
        {"folder", {Folder}, "s", "s", true},
        {"pack before folder", {Pack, Folder}, "s", "s", true},
        {"stored by name", {StoredA, StoredS}, "s", "s", true},
        {"first stored", {StoredA}, "s", "A", true},
        {"nothing", {None}, "s", "s", false},
        {"extension in any case", {Pack}, "s.AsZ", "s", true},
        {"extension alone", {None}, ".asz", ".asz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own folder, so that a pack from one row cannot be found by the next.
        // The folder object ends with the iteration while the manager lives on until the next
        // reset or TearDown.
        TempFolder here;
        manager.reset(NewInactiveManager());
        manager->SetSkinDirectory(here.Path());
        for (Source s : c.present) {
            if (s == Pack)
                PutTestSkinPack(here.Path(), "s.asz");
            if (s == Folder)
                PutTestSkinFolder(here.Path(), "s");
            if (s == StoredA)
                AddStoredSkin(*manager, "A");
            if (s == StoredS)
                AddStoredSkin(*manager, "s");
        }
        manager->SetSkinName(c.name);
        manager->SetActive(true);
        EXPECT_EQ(manager->SkinName(), c.storedName);
        // A name that leads to no skin switches the manager off again although SetActive(true) was
        // just called. That differs from having no name at all, where Active stays true.
        EXPECT_EQ(manager->Active(), c.loaded);
        EXPECT_EQ(manager->SkinInfo(), c.loaded ? TestSkinVersion : "N/A");
        EXPECT_EQ(manager->Tables().Sections.empty(), !c.loaded);
        // A loaded skin has its global section at an index of 0 or more; without one the index is
        // negative.
        EXPECT_EQ(manager->CommonIndexes().GlobalInfo >= 0, c.loaded);
    }
}

TEST_F(ManagerTest, FolderAndPackGiveTheSameTables) {
    PutTestSkinFolder(folder.Path(), "f");
    PutTestSkinPack(folder.Path(), "p.asz");
    Make();
    Activate("f");
    // A copy and not a reference, because the next SetSkinName replaces the manager's tables and
    // the comparison would otherwise be of the tables with themselves.
    const skin::TacSkinTables fromFolder = manager->Tables();
    // The manager is active, so the new name loads the pack at once, without another SetActive.
    manager->SetSkinName("p");
    EXPECT_EQ(manager->Tables().Sections, fromFolder.Sections);
    EXPECT_EQ(manager->Tables().Masks.size(), fromFolder.Masks.size());
}

// Two kinds of bad skin are tried over a good one: a pack whose data is refused, and a folder that
// opens but holds a value that cannot be read. Both must end in the same state as before the
// attempt.
TEST_F(ManagerTest, AFailedLoadKeepsNameTablesAndIndexesAndShowsOneBox) {
    PutTestSkinPack(folder.Path(), "good.asz");
    PutFile(folder.Path(), "bad.asz", "ASzf\x01\x00\x00\x00garbage");
    std::string options;
    {
        PutTestSkinFolder(folder.Path(), "badoffset");
        vcl::TStringList lines;
        lines.LoadFromFile(folder.Path() + "badoffset/Options.dat");
        // The line goes directly below the section header so that it belongs to that section. The
        // value is a word where a number is expected, and the same word is later used to recognise
        // the error box.
        lines.Insert(lines.IndexOf("[GLOBALINFO]") + 1, "SHADOW1OFFSET=muito");
        lines.SaveToFile(folder.Path() + "badoffset/Options.dat");
    }
    Make();
    Activate("good");
    // The state to return to is taken after the good load. The copy of the tables lets the loop
    // compare contents and not just counts.
    const skin::TacSkinTables before = manager->Tables();
    const int32_t globalInfo = manager->CommonIndexes().GlobalInfo;
    const auto checkBox = manager->CommonIndexes().GlobalMasks;

    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"bad", "Loaded data is not a packed skin file"}, Case{"badoffset", "muito"}}) {
        SCOPED_TRACE(c.name);
        int changes = 0;
        // A failed load still reports one change, so a handler cannot take the event as proof that
        // a new skin is in place.
        manager->OnAfterChange = [&](vcl::TObject*) { ++changes; };
        // The answer is prepared before the name is set, because the load runs and shows its box
        // inside SetSkinName, which does not return until the box is closed.
        platform::testing::Responder& box = Dialogs().When(c.message).Press("OK");
        manager->SetSkinName(c.name);
        EXPECT_TRUE(box.Used());
        EXPECT_EQ(changes, 1);
        // The name falls back to the last skin that loaded, so SkinName keeps describing the
        // tables in use.
        EXPECT_EQ(manager->SkinName(), "good");
        EXPECT_TRUE(manager->Active());
        EXPECT_EQ(manager->SkinInfo(), TestSkinVersion);
        EXPECT_EQ(manager->Tables().Sections, before.Sections);
        EXPECT_EQ(manager->Tables().MasterBitmap, before.MasterBitmap);
        EXPECT_EQ(manager->CommonIndexes().GlobalInfo, globalInfo);
        EXPECT_EQ(manager->CommonIndexes().GlobalMasks, checkBox);
        EXPECT_FALSE(skin::SkinLoading);
        // The handler holds a reference to changes, which ends with this iteration. Left in place,
        // it would write to a dead variable at the next change, for example while TearDown frees
        // the manager.
        manager->OnAfterChange = nullptr;
    }
}

// A setter that has to load the skin again lets the failure out as an exception, where SetSkinName
// shows a box. The loading flag must be put back on that way out too, and the skin loaded earlier
// stays in use.
TEST_F(ManagerTest, ReloadSettersRestoreSkinLoadingWhenTheLoadFails) {
    PutTestSkinPack(folder.Path(), "s.asz");
    Make();
    Activate("s");
    // The pack is spoiled after a successful load, so that the failure comes from the reload
    // inside SetHueOffset and not from the activation.
    PutFile(folder.Path(), "s.asz", "not a pack");
    EXPECT_ANY_THROW(manager->SetHueOffset(30));
    EXPECT_FALSE(skin::SkinLoading);
    EXPECT_EQ(manager->SkinInfo(), TestSkinVersion);
}

TEST_F(ManagerTest, DefaultRoleMovesWithTheWindowCreationHook) {
    PutTestSkinPack(folder.Path(), "s.asz");
    // The role is global to the process. A default left by an earlier test would keep this test's
    // first manager from getting it, so there is no point in going on.
    ASSERT_EQ(skin::DefaultManager, nullptr);
    Make();
    // The first manager created takes the vacant role, and the second finds it taken.
    EXPECT_TRUE(manager->IsDefault());
    std::unique_ptr<TsSkinManager, Free> second(NewInactiveManager());
    EXPECT_FALSE(second->IsDefault());
    second->SetSkinDirectory(folder.Path());

    Activate("s");
    EXPECT_TRUE(manager->HookInstalled());
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);
    // The second manager loads its skin and becomes active, yet the hook count stays at 1 because
    // the hook belongs to the default manager.
    second->SetSkinName("s");
    second->SetActive(true);
    EXPECT_FALSE(second->HookInstalled()) << "not the default";
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);

    // Passing the role between two active managers removes the hook of one and installs that of
    // the other, so the count is 1 before and after.
    second->SetIsDefault(true);
    EXPECT_EQ(skin::DefaultManager, second.get());
    EXPECT_FALSE(manager->HookInstalled());
    EXPECT_TRUE(second->HookInstalled());
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);
    second->SetIsDefault(false);
    EXPECT_TRUE(second->IsDefault()) << "only another manager takes the role";

    // Freeing the default manager leaves the role vacant. It does not go back to the first
    // manager, which is still active but ends up without a hook.
    second.reset();
    EXPECT_EQ(InstalledHooks(WH_CBT), 0);
    EXPECT_EQ(skin::DefaultManager, nullptr);
    EXPECT_FALSE(manager->IsDefault());
}

// Here the second manager takes the role while inactive and is activated afterwards, the reverse
// of the order in the test before. The hook then arrives with the activation and not with the
// role.
TEST_F(ManagerTest, ANonDefaultManagerThatInstalledRemovesItsHookWhenFreed) {
    PutTestSkinPack(folder.Path(), "s.asz");
    Make();
    std::unique_ptr<TsSkinManager, Free> second(NewInactiveManager());
    second->SetSkinDirectory(folder.Path());
    second->SetSkinName("s");
    second->SetIsDefault(true); // inactive: removes, installs nothing
    EXPECT_EQ(InstalledHooks(WH_CBT), 0);
    second->SetActive(true);
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);
    // The first manager has lost the role, so activating it adds no hook, and freeing the second
    // one brings the count to 0.
    Activate("s");
    EXPECT_FALSE(manager->HookInstalled());
    second.reset();
    EXPECT_EQ(InstalledHooks(WH_CBT), 0);
}

TEST_F(ManagerTest, SwitchingOffRemovesTheHookAndTheSkin) {
    PutTestSkinPack(folder.Path(), "s.asz");
    Make();
    Activate("s");
    manager->SetActive(true); // unchanged: nothing
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);
    // Switching off clears what the load had filled: the hook, the version text and the tables.
    // The global index goes to -1 so that it cannot point into the emptied sections.
    manager->SetActive(false);
    EXPECT_EQ(InstalledHooks(WH_CBT), 0);
    EXPECT_EQ(manager->SkinInfo(), "N/A");
    EXPECT_TRUE(manager->Tables().Sections.empty());
    EXPECT_EQ(manager->CommonIndexes().GlobalInfo, -1);
}

// The files cover both sides of each rule. A folder counts when it holds an Options.dat, and a
// pack counts by its name alone, since these packs are empty. "My.Skin.asz" loses just its last
// extension, while a name starting with a point and the longer extension "aszz" are left out.
TEST_F(ManagerTest, ListSkinsByKind) {
    PutTestSkinFolder(folder.Path(), "Folder");
    PutFile(folder.Path(), "NoOptions/readme.txt", "x");
    PutFile(folder.Path(), "P.asz", "");
    PutFile(folder.Path(), "Q.ASZ", "");
    PutFile(folder.Path(), "My.Skin.asz", "");
    PutFile(folder.Path(), ".hidden.asz", "");
    PutFile(folder.Path(), "x.aszz", "");
    PutFile(folder.Path(), "Options.dat", "");
    Make();
    AddStoredSkin(*manager, "Zeta", "");
    struct Case {
        int kinds;
        std::vector<std::string> names;
    };
    // Kind 0 lists folders, 1 lists packs and 2 lists both. The stored skin appears in each of
    // them.
    for (const Case& c : {Case{0, {"Folder", "Zeta"}}, Case{1, {"My.Skin", "P", "Q", "Zeta"}},
                          Case{2, {"Folder", "My.Skin", "P", "Q", "Zeta"}}}) {
        vcl::TStringList list;
        // An entry from before the call, absent from the expected names, shows that ListSkins
        // empties the list before filling it.
        list.Add("old");
        vcl::AnsiString defaultName;
        manager->ListSkins(&list, c.kinds, defaultName);
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i)
            names.push_back(list.Strings(i));
        EXPECT_EQ(names, c.names) << c.kinds;
        EXPECT_EQ(defaultName, "Zeta") << "stored skins come first";
    }
}

TEST_F(ManagerTest, SkinInfoShowsTheVersionWithAPoint) {
    Make();
    EXPECT_EQ(manager->SkinInfo(), "N/A");
    manager->SetActive(true);
    EXPECT_EQ(manager->SkinInfo(), "N/A") << "no skin named";
    // The tables are filled from text, so the version is known although no skin is named and no
    // file is read.
    LoadTablesFromText(*manager, "[GLOBALINFO]\nVERSION=7.5\n");
    manager->UpdateSkin(false);
    EXPECT_EQ(manager->SkinInfo(), "7.5");
    // Version is the manager's own number and does not follow the skin's 7.5.
    EXPECT_EQ(manager->Version(), "7.34");
}

TEST_F(ManagerTest, ANewerSkinBringsItsNoticeAndIsStillUsed) {
    Make();
    // The arguments are shared by the whole process, so they are kept here and put back at the end
    // for the tests that follow.
    const std::vector<std::string> savedArgs = platform::rtl::CommandLineArgs();
    vcl::SetCommandLineForTesting("Ferrinax2");
    std::string seen;
    Dialogs()
        .WhenWindow(vcl::Application->Title())
        .Do([&](HWND box) {
            // The notice is a form of the library and not a system box, so its text is gathered
            // from the captions of its controls. If no control is found for the window, seen stays
            // empty and the search below fails.
            if (vcl::TWinControl* form = vcl::FindControl(box))
                for (int i = 0; i < form->ControlCount(); ++i)
                    seen += form->Controls(i)->Caption() + "\n";
        })
        .Press("OK");
    LoadTablesFromText(*manager, "[GLOBALINFO]\nVERSION=8.5\n");
    EXPECT_NE(seen.find("This version of the skin have not complete support"), std::string::npos) << seen;
    // The notice does not stop the load. 8.5 has an exact binary form, so comparing for equality
    // is sound here.
    EXPECT_EQ(manager->Tables().SkinData.Version, 8.5);
    // Within 7 to 7.99, and below 7 without "/actest", nothing is shown (an unexpected box fails the test).
    LoadTablesFromText(*manager, "[GLOBALINFO]\nVERSION=7.99\n");
    LoadTablesFromText(*manager, "[GLOBALINFO]\nVERSION=6\n");
    platform::rtl::SetCommandLineArgs(savedArgs);
}

TEST_F(ManagerTest, ShadowSizes) {
    if (!skin::UpdateLayeredWindowProc)
        GTEST_SKIP() << "no layered windows";
    PutTestSkinPack(folder.Path(), "s.asz");
    Make();
    // While the manager is inactive, asking for the templates leaves the margins at zero.
    manager->UpdateShadowTemplates();
    EXPECT_EQ(manager->ShadowSize(), vcl::TRect(0, 0, 0, 0)) << "not active";
    Activate("s");
    manager->SetExtendedBorders(true);
    ASSERT_TRUE(manager->ExtendedBorders());
    // Without an EXBORDER mask the built-in templates and their margins.
    EXPECT_EQ(manager->ShadowSize(), vcl::TRect(11, 10, 11, 12));
    ASSERT_NE(manager->ShadowActive(), nullptr);
    EXPECT_EQ(manager->ShadowActive()->Width(), 40);
    EXPECT_EQ(manager->ShadowInactive()->Height(), 40);
    manager->SetExtendedBorders(false);
    EXPECT_EQ(manager->ShadowSize(), vcl::TRect(0, 0, 0, 0));
}

TEST_F(ManagerTest, ShadowSizesFromTheSkinsOwnExtendedBorder) {
    if (!skin::UpdateLayeredWindowProc)
        GTEST_SKIP() << "no layered windows";
    struct Case {
        const char* what;
        const char* globals;
        int fixed; // -1: the mask's border widths minus the offset of 2
    };
    // With FORMOFFSET=2 each margin is the mask's border width less 2. An offset of 1000 would
    // make them negative, so they stop at 0. With BORDERMODE=1 the border widths no longer count
    // and the offset of 5 is the margin on each side.
    for (const Case& c :
         {Case{"borders minus the offset", "FORMOFFSET=2", -1}, Case{"never below 0", "FORMOFFSET=1000", 0},
          Case{"border mode: the offset all round", "FORMOFFSET=5\r\nBORDERMODE=1", 5}}) {
        SCOPED_TRACE(c.what);
        TempFolder here;
        PutTestSkinFolder(here.Path(), "x");
        vcl::TStringList lines;
        lines.LoadFromFile(here.Path() + "x/Options.dat");
        // The inserted text holds line breaks inside one list entry. Saving writes them out as
        // they are, so the file ends up with separate lines, all directly under the section
        // header.
        lines.Insert(lines.IndexOf("[GLOBALINFO]") + 1,
                     vcl::AnsiString("EXBORDER=!CLOSE.PNG!3!1!0!0!0!0!0!0\r\n") + c.globals);
        lines.SaveToFile(here.Path() + "x/Options.dat");
        manager.reset(NewInactiveManager());
        manager->SetSkinDirectory(here.Path());
        manager->SetSkinName("x");
        // Extended borders are asked for before activation here, while ShadowSizes does it
        // afterwards. Both orders must give margins.
        manager->SetExtendedBorders(true);
        manager->SetActive(true);
        const int32_t exBorder = manager->CommonIndexes().GlobalMasks[skin::ExBorderMaskSlot];
        // A failed check ends the test before the index is used. A negative one would turn into a
        // huge subscript in the cast below.
        ASSERT_TRUE(manager->IsValidMaskIndex(exBorder));
        const skin::TsMaskData& mask = manager->Tables().Masks[size_t(exBorder)];
        const vcl::TRect expected =
            c.fixed >= 0
                ? vcl::TRect(c.fixed, c.fixed, c.fixed, c.fixed)
                : vcl::TRect(manager->MaskBorderLeft(mask) - 2, manager->MaskBorderTop(mask) - 2,
                             manager->MaskBorderRight(mask) - 2, manager->MaskBorderBottom(mask) - 2);
        EXPECT_EQ(manager->ShadowSize(), expected);
        ASSERT_NE(manager->ShadowActive(), nullptr);
        // A template is as large as a single frame of the mask, not as the whole mask image.
        EXPECT_EQ(manager->ShadowInactive()->Width(), skin::MaskFrameWidth(mask));
        EXPECT_EQ(manager->ShadowActive()->Height(), skin::MaskFrameHeight(mask));
        // The active template is the second frame: it differs from the first.
        EXPECT_NE(manager->ShadowActive()->Canvas()->Pixels(2, 2),
                  manager->ShadowInactive()->Canvas()->Pixels(2, 2));
    }
}

TEST_F(ManagerTest, ThirdPartyListsBothWays) {
    Make();
    EXPECT_EQ(manager->ThirdLists(1).Text(), "TButton\r\n");
    // A list without a default holds a single blank entry instead of being empty.
    EXPECT_EQ(manager->ThirdLists(0).Strings(0), " ");
    EXPECT_TRUE(manager->ThirdLists(1).CaseSensitive());
    manager->ThirdParty()->SetItem(4, "TComboBox\r\nTMyCombo");
    manager->ThirdParty()->SetItem(5, "");
    // True copies from the properties to the lists, splitting the text into lines: "TComboBox" and
    // "TMyCombo" make 2 entries. False, used further down, copies the other way.
    manager->UpdateThirdPartyLists(true);
    EXPECT_EQ(manager->ThirdLists(4).Count(), 2);
    // The lists compare with case, so the lower-case spelling is not found.
    EXPECT_EQ(manager->ThirdLists(4).IndexOf("tcombobox"), -1);
    EXPECT_EQ(manager->ThirdLists(5).Strings(0), " ") << "an empty property takes its default";
    const_cast<vcl::TStringList&>(manager->ThirdLists(7)).Add("TListView");
    manager->UpdateThirdPartyLists(false);
    // The blank entry that list 7 began with is still its first line, so it comes back in the
    // property ahead of the added class.
    EXPECT_EQ(manager->ThirdParty()->Item(7), " \r\nTListView\r\n");
}

TEST_F(ManagerTest, CommonSectionsLoseBlanksAndReloadOnlyANamedSkin) {
    PutTestSkinPack(folder.Path(), "s.asz");
    // Built directly and not through the helper, because this test needs a manager that is active
    // from the start.
    manager.reset(vcl::New<TsSkinManager>(nullptr));
    manager->SetSkinDirectory(folder.Path());
    vcl::TStringList lines;
    lines.SetText("[FORM]\nCOLOR = 0x0000FF\n; a comment stays as it is\n");
    manager->SetCommonSections(&lines);
    EXPECT_TRUE(manager->Active()) << "no skin named: nothing loaded, nothing switched off";
    EXPECT_EQ(manager->CommonSections()->Strings(1), "COLOR=0x0000FF");
    EXPECT_EQ(manager->CommonSections()->Strings(2), "; a comment stays as it is");
    // Naming the skin on an active manager loads it, and the colour from the common sections shows
    // up in the skin's own FORM section.
    manager->SetSkinName("s");
    const int32_t form = manager->FindSectionIndex("FORM");
    ASSERT_GE(form, 0);
    EXPECT_EQ(manager->Tables().Sections[size_t(form)].Color, 0x0000FF);
    lines.SetText("[FORM]\nCOLOR=0x00FF00\n");
    manager->SetCommonSections(&lines);
    // The section is looked up again, because the setter has reloaded the skin and the earlier
    // index belongs to the tables before it.
    EXPECT_EQ(manager->Tables().Sections[size_t(manager->FindSectionIndex("FORM"))].Color, 0x00FF00);
}

TEST_F(ManagerTest, TheAutomationChannelReadsTheManagersPublishedState) {
    PutTestSkinPack(folder.Path(), "s.asz");
    vcl::TForm* form = vcl::New<vcl::TForm>(vcl::Application, 0);
    // This manager belongs to the form and not to the fixture. Freeing the form at the end frees
    // it too, before TearDown counts the hooks.
    TsSkinManager* owned = NewInactiveManager(form);
    owned->SetName("sSkinManager1");
    owned->SetSkinDirectory(folder.Path());
    owned->SetSkinName("s");
    owned->SetActive(true);
    struct Case {
        const char* property;
        const char* value;
    };
    // Values come back as text, so a boolean reads "True", and a path with points reaches into
    // nested objects.
    for (const Case& c : {Case{"SkinInfo", TestSkinVersion}, Case{"SkinName", "s"}, Case{"Active", "True"},
                          Case{"AnimEffects.SkinChanging.Time", "100"}, Case{"Saturation", "0"}}) {
        std::string value, why;
        EXPECT_TRUE(platform::display::ReadComponentProperty("sSkinManager1", c.property, value, why)) << why;
        EXPECT_EQ(value, c.value) << c.property;
    }
    std::string value, why;
    // An unknown component and an unknown property both return false, and for the component the
    // reason names what was looked for.
    EXPECT_FALSE(platform::display::ReadComponentProperty("sSkinManager2", "SkinInfo", value, why));
    EXPECT_EQ(why, "no component named @sSkinManager2");
    EXPECT_FALSE(platform::display::ReadComponentProperty("sSkinManager1", "Nada", value, why));
    form->Free();
}

} // namespace
