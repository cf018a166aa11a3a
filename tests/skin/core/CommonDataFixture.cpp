/*
 * Builds and takes down what each skin state test runs on: a default manager loaded from the skin
 * text in memory, then a plain form with its window, then panels on demand, which the form owns
 * and deletes with itself.
 */
#include "CommonDataFixture.h"

#include "platform/rtl/IniFiles.h"
#include "skin/render/acGlow.h"

namespace commondata_test {

void CommonDataTest::SetUp() {
    PlatformTest::SetUp();
    manager = new skin::TsSkinManager(nullptr);
    ASSERT_EQ(skin::DefaultManager, manager);
    vcl::TStringList lines;
    lines.SetText(kSkinText);
    vcl::TMemIniFile ini;
    ini.SetCaseSensitive(true);
    ini.SetStrings(&lines);
    manager->LoadSkinTables(ini, {"", nullptr});
    ASSERT_GE(SectionIndex("MIXED"), 0);
    form = new vcl::TForm(nullptr, 0);
    form->SetBounds(10, 20, 300, 200);
    form->SetColor(vcl::TColor(0xC86400));
    form->HandleNeeded();
}

void CommonDataTest::TearDown() {
    // The form goes first, while the manager that its panels' states use still exists.
    delete form;
    delete manager;
    skin::ClearGlowEffects(true);
    vcl::DoneApplication();
    PlatformTest::TearDown();
}

TSkinnedPanel* CommonDataTest::Panel(const char* Section, vcl::TWinControl* Parent, int32_t Kind,
                                     vcl::TRect Bounds) {
    auto* panel = new TSkinnedPanel(form, Kind);
    panel->SetParent(Parent ? Parent : form);
    panel->SetBoundsRect(Bounds);
    panel->HandleNeeded();
    panel->Data.SetSkinSection(Section);
    // Drops what the setup itself caused, so a test sees just its own commands.
    panel->Commands.clear();
    return panel;
}

} // namespace commondata_test
