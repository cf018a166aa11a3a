// The manager's current tables: swapped in only by a load that completes; lookups answer from them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "skin/core/acUtils.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acSurface32.h"

namespace {

const vcl::AnsiString kTestSkin = skin::WithTrailingBackslash(TESTSKIN_DIR);

// The ini belongs to the caller, and the local line list is gone once this returns.
std::unique_ptr<vcl::TMemIniFile> Options(const char* Text) {
    vcl::TStringList lines;
    lines.SetText(Text);
    auto ini = std::make_unique<vcl::TMemIniFile>();
    ini->SetCaseSensitive(true);
    ini->SetStrings(&lines);
    return ini;
}

TEST(ManagerTables, AFailedLoadKeepsTheTablesThereWere) {
    skin::TsSkinManager manager(nullptr);
    // Before any load the manager answers from empty tables: no section is found, and the global
    // colour falls back to the system's button face.
    EXPECT_EQ(manager.FindSectionIndex("GLOBALINFO"), -1);
    EXPECT_EQ(manager.GetGlobalColor(), vcl::ColorToRGB(vcl::clBtnFace));

    auto folder = skin::FolderSkinOptions(kTestSkin);
    manager.LoadSkinTables(*folder, {kTestSkin, nullptr});
    const skin::TacSkinTables& loaded = manager.Tables();
    ASSERT_TRUE(loaded.MasterBitmap);
    // Taken by value, because loaded refers to the manager's current tables and would show the new
    // contents if a failed load replaced them.
    const auto master = loaded.MasterBitmap;
    const size_t masks = loaded.Masks.size();
    const int button = manager.FindSectionIndex("BUTTON");
    ASSERT_GE(button, 0);
    EXPECT_EQ(manager.GetGlobalColor(), 0xC0C0C0);
    const int border =
        manager.FindMaskIndex(manager.FindSectionIndex("SPEEDBUTTON"), "SPEEDBUTTON", "BORDERSMASK");
    ASSERT_TRUE(manager.IsValidMaskIndex(border));
    // The stored mask points back to its manager, so a manager must outlive any use of its masks.
    EXPECT_EQ(manager.Tables().Masks[size_t(border)].Manager, &manager);
    EXPECT_EQ(manager.MaskBorderLeft(manager.Tables().Masks[size_t(border)]), 2);

    // Both texts name a master bitmap and a NEW section before or beside the bad value. A load
    // that wrote into the live tables as it went would leave a different bitmap or the new section
    // behind.
    const char* bad[] = {
        "[GLOBALINFO]\nMASTERBITMAP=MASTER.BMP\nSHADOW1OFFSET=one\n[NEW]\n",
        "[GLOBALINFO]\nMASTERBITMAP=MASTER.BMP\n[NEW]\nX=^0000,0000,0010\n",
    };
    for (const char* text : bad) {
        auto ini = Options(text);
        EXPECT_THROW(manager.LoadSkinTables(*ini, {kTestSkin, nullptr}), vcl::EConvertError) << text;
        EXPECT_EQ(manager.Tables().MasterBitmap, master);
        EXPECT_EQ(manager.Tables().Masks.size(), masks);
        EXPECT_EQ(manager.FindSectionIndex("BUTTON"), button);
        EXPECT_EQ(manager.FindSectionIndex("NEW"), -1);
    }

    // The handler can veto a load by throwing. The text for 6.5 is well formed, so only this check
    // can refuse it, and the tables must survive that just as they survive a parse error.
    manager.OnCheckSkinVersion = [](const skin::TsSkinData& d) {
        if (d.Version < 7)
            throw vcl::Exception("old");
    };
    auto old = Options("[GLOBALINFO]\nVERSION=6.5\n");
    EXPECT_THROW(manager.LoadSkinTables(*old, {kTestSkin, nullptr}), vcl::Exception);
    EXPECT_EQ(manager.FindSectionIndex("BUTTON"), button);

    auto small = Options("[GLOBALINFO]\nVERSION=7.5\nCOLOR=0x010203\n");
    manager.LoadSkinTables(*small, {kTestSkin, nullptr});
    // A load that succeeds replaces everything and merges nothing: the old sections vanish, and
    // the master bitmap goes too, since the new text names none.
    EXPECT_EQ(manager.FindSectionIndex("BUTTON"), -1);
    EXPECT_FALSE(manager.Tables().MasterBitmap);
    EXPECT_EQ(manager.GetGlobalColor(), 0x010203);
}

TEST(ManagerTables, CommonSectionsComeFromTheManager) {
    skin::TsSkinManager manager(nullptr);
    // EXTRA exists only in the manager's common sections, while its parent is in the skin. The
    // colour can be inherited only if both are joined before parents are resolved.
    manager.CommonSections()->SetText("[EXTRA]\nPARENTCLASS=GLOBALINFO\n");
    auto ini = Options("[GLOBALINFO]\nCOLOR=0x0A0B0C\n");
    manager.LoadSkinTables(*ini, {kTestSkin, nullptr});
    const int extra = manager.FindSectionIndex("EXTRA");
    ASSERT_TRUE(manager.IsValidSectionIndex(extra));
    EXPECT_EQ(manager.Tables().Sections[size_t(extra)].Color, 0x0A0B0C);
}

} // namespace

namespace {

TEST(ManagerTables, LoadsTurnByTheManagersHueAndSaturation) {
    skin::TsSkinManager manager(nullptr);
    // Both values are set before the load, because the colours are turned while the tables are
    // being built.
    manager.SetHueOffset(120);
    manager.SetSaturation(150);
    auto ini = Options("[GLOBALINFO]\nCOLOR=0x2040C0\n");
    manager.LoadSkinTables(*ini, {kTestSkin, nullptr});
    const vcl::TColor turned = skin::RotateBgrHue(120, vcl::TColor(0x2040C0));
    // The hue reaches the colour unchanged as 120, but the saturation of 150 arrives as 49, so the
    // setter's number is not the one used for the adjustment. Hue comes first here as well.
    EXPECT_EQ(manager.GetGlobalColor(), skin::AdjustColorSaturation(49, turned));
}

} // namespace
