// Whole loads of a skin from its folder: master bitmap, masks of every form, patterns, sections.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMaskData.h"

namespace {

using skin::TacSkinTables;
using skin::TsMaskData;

const vcl::AnsiString kTestSkin = skin::WithTrailingBackslash(TESTSKIN_DIR);

// Reads the file afresh for each call. A caller may pass the dereferenced temporary straight to a
// load, as it lives until that full expression ends.
std::unique_ptr<vcl::TStringList> CommonLines() {
    auto lines = std::make_unique<vcl::TStringList>();
    lines->LoadFromFile(TESTSKIN_COMMON);
    return lines;
}

// Opaque everywhere but on the clear colour, which stays transparent.
void ExpectAlphaFromClearColour(vcl::TBitmap& Bitmap) {
    // Counted so that a bitmap made wholly of the clear colour cannot pass: the alpha check alone
    // would be satisfied by it.
    int opaque = 0;
    for (int y = 0; y < Bitmap.Height(); ++y) {
        // A row is read as 32-bit pixels, so the bitmap must already be pf32bit, or the reads
        // would run past the end of the row.
        const auto* row = static_cast<const uint32_t*>(Bitmap.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x) {
            // The alpha byte is masked off before the comparison, because a clear pixel has alpha
            // 0 here and an opaque one 255.
            const bool clear = (row[x] & 0xFFFFFF) == 0xFF00FF;
            EXPECT_EQ(row[x] >> 24, clear ? 0u : 255u) << x << "," << y;
            opaque += !clear;
        }
    }
    EXPECT_GT(opaque, 0);
}

// Finds the mask that the section itself owns, not one inherited from a parent. A miss is recorded
// first, and then at() throws on the index -1, which ends the test.
const TsMaskData& Mask(const TacSkinTables& t, const char* Section, const char* Key) {
    const int index = skin::FindOwnMaskIndex(t, Section, Key);
    EXPECT_GE(index, 0) << Section << "/" << Key;
    return t.Masks.at(size_t(index));
}

TEST(SkinLoad, TestSkinFromItsFolder) {
    skin::TacSkinSource source{kTestSkin, nullptr};
    auto ini = skin::FolderSkinOptions(kTestSkin);
    const TacSkinTables t = skin::LoadSkinTables(*ini, source, *CommonLines(), nullptr);

    // ASSERT, as the lines below dereference the bitmap and a null one would crash the whole run.
    ASSERT_TRUE(t.MasterBitmap);
    EXPECT_EQ(t.MasterBitmap->PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(t.MasterBitmap->Width(), 64);
    EXPECT_TRUE(t.MasterBitmap->Transparent());
    ExpectAlphaFromClearColour(*t.MasterBitmap);
    EXPECT_EQ(t.SkinData.Version, 7.34);
    EXPECT_EQ(t.SkinData.SkinPath, kTestSkin);

    // Plain file: names upper-cased, thirds and sixths of the picture.
    const TsMaskData& box = Mask(t, "GLOBALINFO", "BOXCHECKED");
    ASSERT_TRUE(box.Bmp);
    EXPECT_EQ(box.R.right, 39);
    // The picture is 39 by 26 and holds three images in two rows. A border is a third of a frame,
    // so 39 / 9 = 4 and 26 / 6 = 4, both rounded down.
    EXPECT_EQ(box.WL, 39 / 9);
    EXPECT_EQ(box.WT, 26 / 6);
    // Converted to 32 bits, opaque where not the clear colour.
    EXPECT_EQ(box.Bmp->PixelFormat(), vcl::pf32bit);
    ExpectAlphaFromClearColour(*box.Bmp);

    const TsMaskData& check = Mask(t, "GLOBALINFO", "CHECK");
    // A piece of the master bitmap has no bitmap of its own. Its rectangle is in the master's
    // coordinates, so left is 48 and not 0.
    EXPECT_EQ(check.R.left, 48);
    EXPECT_EQ(check.R.bottom, 16);
    EXPECT_FALSE(check.Bmp);
    const TsMaskData& close = Mask(t, "GLOBALINFO", "BICONCLOSE");
    EXPECT_EQ(close.R.right, 48); // three frames of 16
    // Decoded PNGs keep their alpha; white fully transparent pixels are cleared.
    int transparent = 0;
    for (auto [section, key] :
         {std::pair{"GLOBALINFO", "BICONCLOSE"}, {"GLOBALINFO", "BOXUNCHECKED"}, {"BUTTON", "GLOW0"}}) {
        const TsMaskData& own = Mask(t, section, key);
        ASSERT_TRUE(own.Bmp) << key;
        ASSERT_EQ(own.Bmp->PixelFormat(), vcl::pf32bit) << key;
        for (int y = 0; y < own.Bmp->Height(); ++y) {
            const auto* row = static_cast<const uint32_t*>(own.Bmp->ScanLine(y));
            for (int x = 0; x < own.Bmp->Width(); ++x) {
                // White with alpha 0 would still add its colour wherever the colour channels are
                // used without regard to alpha, so such a pixel must not survive loading.
                EXPECT_NE(row[x], 0x00FFFFFFu) << key << " " << x << "," << y;
                transparent += (row[x] >> 24) == 0;
            }
        }
    }
    // The loop above would also pass on pictures without a single transparent pixel, so at least
    // one has to be seen.
    EXPECT_GT(transparent, 0);
    EXPECT_EQ(close.ImageCount, 3);

    const TsMaskData& button = Mask(t, "BUTTON", "BORDERSMASK");
    EXPECT_EQ(button.R.right, 24);
    EXPECT_EQ(button.WL, 2);
    EXPECT_EQ(button.DrawMode, 4);
    EXPECT_EQ(Mask(t, "FORM", "BORDERSMASK").ImgType, 0);
    EXPECT_EQ(Mask(t, "PANEL", "HOTPATTERN").ImgType, 1);
    EXPECT_EQ(Mask(t, "GROUPBOX", "BORDERSMASK").R.left, 24);
    EXPECT_EQ(Mask(t, "EXTRA", "BORDERSMASK").ImageCount, 2); // from CommonSections

    // JPEGs: 32 x 32 a texture mask, 1000 x 900 a pattern.
    const TsMaskData& texture = Mask(t, "BUTTON", "PATTERN");
    EXPECT_EQ(texture.ImgType, 1);
    EXPECT_EQ(texture.R.right, 32);
    ASSERT_EQ(t.Patterns.size(), 1u);
    EXPECT_EQ(t.Patterns[0].ClassName, "PANEL");
    EXPECT_EQ(t.Patterns[0].PropertyName, "PATTERN");
    // The only pattern belongs to PANEL, so PANEL_LOW has none of its own. The search still has to
    // reach index 0 by way of the section's relations.
    EXPECT_EQ(skin::FindPatternIndex(t, skin::FindSectionIndex(t, "PANEL_LOW"), "PANEL_LOW", "PATTERN"), 0);

    // Section masks through the parents; the merged section's as well.
    const int buttonMask = skin::FindOwnMaskIndex(t, "BUTTON", "BORDERSMASK");
    // All three sections share one mask index rather than holding copies, so a change to that mask
    // reaches each of them.
    for (const char* name : {"BUTTON", "SPEEDBUTTON", "TOOLBUTTON"})
        EXPECT_EQ(t.Sections[size_t(skin::FindSectionIndex(t, name))].BorderIndex, buttonMask) << name;
    EXPECT_EQ(t.Sections[size_t(skin::FindSectionIndex(t, "COMBOBOX"))].BorderIndex,
              skin::FindOwnMaskIndex(t, "EDIT", "BORDERSMASK"));
    EXPECT_EQ(t.Sections[size_t(skin::FindSectionIndex(t, "BUTTON"))].Color, 0x0000FF);

    // Every master-bitmap piece lies inside the master bitmap.
    for (const TsMaskData& m : t.Masks)
        if (!m.Bmp) {
            EXPECT_GE(m.R.left, 0);
            // The master bitmap is 64 pixels wide, and a piece reaching beyond it would be drawn
            // from pixels that do not exist.
            EXPECT_LE(m.R.right, 64);
            EXPECT_LE(m.R.bottom, 64);
        }
}

TEST(SkinLoad, WithoutCommonSectionsTheirSectionsAreAbsent) {
    auto ini = skin::FolderSkinOptions(kTestSkin);
    // With an empty list the skin's own sections load as before, and only EXTRA, which the common
    // lines supply, is gone.
    const TacSkinTables t = skin::LoadSkinTables(*ini, {kTestSkin, nullptr}, vcl::TStringList(), nullptr);
    EXPECT_GE(skin::FindOwnMaskIndex(t, "BUTTON", "BORDERSMASK"), 0);
    EXPECT_EQ(skin::FindSectionIndex(t, "EXTRA"), -1);
}

// The caller owns the ini. Case sensitivity is set before the lines are handed over, so names are
// kept apart by case from the start.
std::unique_ptr<vcl::TMemIniFile> Options(const char* Text) {
    vcl::TStringList lines;
    lines.SetText(Text);
    auto ini = std::make_unique<vcl::TMemIniFile>();
    ini->SetCaseSensitive(true);
    ini->SetStrings(&lines);
    return ini;
}

TEST(SkinLoad, PiecesAreCutToTheMasterBitmapAndMissingPicturesSkipped) {
    // X begins inside the 64-pixel master and ends outside, Y lies wholly outside, and the other
    // three name files that are not there.
    auto ini = Options("[GLOBALINFO]\nMASTERBITMAP=MASTER.BMP\n[A]\nX=@0060,0000,0100,0010,1,0\n"
                       "Y=@0070,0000,0100,0010,1,0\nZ=missing.bmp\nW=!MISSING.BMP!1!0\nV=gone.jpg\n");
    const TacSkinTables t = skin::LoadSkinTables(*ini, {kTestSkin, nullptr}, vcl::TStringList(), nullptr);
    // Two masks from five values: a piece outside the master still gets its entry, whereas a
    // missing picture gets none and does not fail the load.
    ASSERT_EQ(t.Masks.size(), 2u);
    EXPECT_EQ(t.Masks[0].R.left, 60);
    // Cut from 100 to 64, which leaves a piece 4 pixels wide.
    EXPECT_EQ(t.Masks[0].R.right, 64);
    EXPECT_TRUE(t.Masks[1].R.IsEmpty());
    EXPECT_TRUE(t.Patterns.empty());

    auto noMaster = Options("[A]\nX=@0000,0000,0010,0010,1,0\n");
    const TacSkinTables bare =
        skin::LoadSkinTables(*noMaster, {kTestSkin, nullptr}, vcl::TStringList(), nullptr);
    // With no master bitmap to cut from, the piece keeps its place in the table but its rectangle
    // is empty, so index lookups go on working.
    EXPECT_TRUE(bare.Masks.at(0).R.IsEmpty());
}

TEST(SkinLoad, BadValuesRaise) {
    // A malformed number is an error, unlike a missing picture. It is tested once in a piece's
    // rectangle and once in a plain number of the global section.
    for (const char* text : {"[A]\nX=@0000,00x0,0010,0010,1,0\n", "[GLOBALINFO]\nSHADOW1OFFSET=x\n"}) {
        auto ini = Options(text);
        EXPECT_THROW(skin::LoadSkinTables(*ini, {kTestSkin, nullptr}, vcl::TStringList(), nullptr),
                     vcl::EConvertError)
            << text;
    }
}

TEST(SkinLoad, TheFrogFindsEveryImageValue) {
    const vcl::AnsiString path = skin::WithTrailingBackslash(THEFROG_DIR);
    auto ini = skin::FolderSkinOptions(path);
    const TacSkinTables t = skin::LoadSkinTables(*ini, {path, nullptr}, vcl::TStringList(), nullptr);
    ASSERT_TRUE(t.MasterBitmap);
    // Every value naming a picture gave a mask or a pattern.
    vcl::TStringList sections;
    ini->ReadSections(&sections);
    int named = 0;
    for (int s = 0; s < sections.Count(); ++s) {
        vcl::TStringList keys;
        const vcl::AnsiString section = sections[s];
        ini->ReadSection(section, &keys);
        for (int k = 0; k < keys.Count(); ++k) {
            const vcl::AnsiString key = keys[k];
            const vcl::AnsiString value = ini->ReadString(section, key, "");
            const vcl::AnsiString upper = vcl::AnsiUpperCase(value);
            // The master's file name fills MasterBitmap and no table entry, so counting it would
            // upset the total at the end.
            if (key == "MASTERBITMAP")
                continue;
            // ImageValueForm answers None for a JPEG name, so these are recognised by extension,
            // on upper-cased text to accept any spelling.
            const bool jpeg =
                upper.find(".JPG") != vcl::AnsiString::npos || upper.find(".JPEG") != vcl::AnsiString::npos;
            if (skin::ImageValueForm(value) != skin::TacImageValueForm::None || jpeg) {
                ++named;
                // Some entries are stored under upper-cased names, so the spelling in the ini is
                // tried first and the upper-cased one second.
                const bool found =
                    skin::FindOwnMaskIndex(t, section, key) >= 0 ||
                    skin::FindOwnMaskIndex(t, vcl::UpperCase(section), vcl::UpperCase(key)) >= 0;
                EXPECT_TRUE(found) << section << "/" << key << "=" << value;
            }
        }
    }
    // Guards against a skin folder that reads as empty, for which the loop would check nothing and
    // still pass.
    EXPECT_GT(named, 20);
    // Equality also rules out the opposite error: a value that gives two entries, or an entry that
    // no value asked for.
    EXPECT_EQ(int(t.Masks.size() + t.Patterns.size()), named);
}

} // namespace
