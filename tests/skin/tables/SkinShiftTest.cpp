// A skin's hue offset and saturation: images and colours turned at load, the kept title buttons not.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/rtl/IniFiles.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMaskData.h"
#include "skin/render/acSurface32.h"

namespace {

using skin::TacSkinTables;

// The options are written in this test, but the pictures they name are real files of this folder.
const vcl::AnsiString kTestSkin = skin::WithTrailingBackslash(TESTSKIN_DIR);

// The minimize button is a piece of the master bitmap, the close button an own image with its glow.
const char* kSkin = "[GLOBALINFO]\nMASTERBITMAP=MASTER.BMP\nBIKEEPHUE=1\nSHADOW1COLOR=0x2040C0\n"
                    "BICONMIN=@0000,0040,0024,0064,1,0\nBICONCLOSE=!CLOSE.PNG!3!1!0!0!0!0!0!0\n"
                    "BICONCLOSEGLOW0=!GLOW.PNG!1!0!0!4!4!4!4!0\n"
                    "[BUTTON]\nCOLOR=0xC04020\nHOTCOLOR=0x40C020\n"
                    "BORDERSMASK=!BUTTON.BMP!3!1!0!2!2!2!2!4\n";

// Shift holds the hue offset and then the saturation; {} leaves both at zero, which gives the
// unchanged skin to compare with. No common lines are passed, so the only sections are those of
// Text.
TacSkinTables Load(const char* Text, skin::TacSkinShift Shift) {
    vcl::TStringList lines;
    lines.SetText(Text);
    vcl::TMemIniFile ini;
    ini.SetCaseSensitive(true);
    ini.SetStrings(&lines);
    return skin::LoadSkinTables(ini, {kTestSkin, nullptr}, vcl::TStringList(), nullptr, Shift);
}

// The bytes of a rectangle of a 32-bit bitmap.
std::string Pixels(vcl::TBitmap& Bitmap, const vcl::TRect& R) {
    // Rows are joined without padding, at 4 bytes a pixel, with right and bottom exclusive. The 24
    // by 24 minimize button gives 24 rows of 96 bytes, 2304 in all. A bitmap of another depth
    // would be read at wrong offsets.
    std::string bytes;
    for (int y = R.top; y < R.bottom; ++y)
        bytes.append(static_cast<const char*>(Bitmap.ScanLine(y)) + R.left * 4, size_t(R.right - R.left) * 4);
    return bytes;
}

std::string AllPixels(vcl::TBitmap& Bitmap) {
    return Pixels(Bitmap, vcl::TRect(0, 0, Bitmap.Width(), Bitmap.Height()));
}

// The bitmap belongs to the tables, so they must outlive the reference. A missing mask is reported
// and then at(-1) throws.
vcl::TBitmap& MaskImage(const TacSkinTables& t, const char* Section, const char* Key) {
    const int index = skin::FindOwnMaskIndex(t, Section, Key);
    EXPECT_GE(index, 0) << Key;
    return *t.Masks.at(size_t(index)).Bmp;
}

const skin::TsGeneralData& Section(const TacSkinTables& t, const char* Name) {
    return t.Sections.at(size_t(skin::FindSectionIndex(t, Name)));
}

TEST(SkinShift, HueOffsetKeepsTheTitleButtonsBIKeepHueNames) {
    const TacSkinTables plain = Load(kSkin, {});
    const TacSkinTables turned = Load(kSkin, {120, 0});
    // Both bitmaps are dereferenced below.
    ASSERT_TRUE(plain.MasterBitmap && turned.MasterBitmap);

    // The rectangle BICONMIN names in kSkin: left 0, top 40, right 24, bottom 64.
    const vcl::TRect minimize(0, 40, 24, 64);
    EXPECT_EQ(Pixels(*turned.MasterBitmap, minimize), Pixels(*plain.MasterBitmap, minimize));
    // The rest of the same bitmap does turn, so the button is kept as a region, not by leaving the
    // whole bitmap alone.
    EXPECT_NE(AllPixels(*turned.MasterBitmap), AllPixels(*plain.MasterBitmap));
    for (const char* key : {"BICONCLOSE", "BICONCLOSEGLOW0"})
        EXPECT_EQ(AllPixels(MaskImage(turned, "GLOBALINFO", key)),
                  AllPixels(MaskImage(plain, "GLOBALINFO", key)))
            << key;
    // This mask belongs to no title button and is not kept.
    EXPECT_NE(AllPixels(MaskImage(turned, "BUTTON", "BORDERSMASK")),
              AllPixels(MaskImage(plain, "BUTTON", "BORDERSMASK")));

    const skin::TsGeneralData& button = Section(turned, "BUTTON");
    // The expected value is the number from the options turned once, so a colour turned twice on
    // its way through the load would fail.
    EXPECT_EQ(button.Color, int32_t(skin::RotateBgrHue(120, vcl::TColor(0xC04020))));
    EXPECT_EQ(button.HotColor, int32_t(skin::RotateBgrHue(120, vcl::TColor(0x40C020))));
    // -1 means no colour here. Turned like a colour it would become a real one, and this check
    // makes sure the case occurs.
    ASSERT_EQ(Section(plain, "BUTTON").TCLeft, -1);
    EXPECT_EQ(button.TCLeft, -1); // none stays none
    EXPECT_EQ(turned.SkinData.Shadow1Color, int32_t(skin::RotateBgrHue(120, vcl::TColor(0x2040C0))));
}

TEST(SkinShift, WithoutBIKeepHueEveryImageTurns) {
    std::string text = kSkin;
    // 11 is the length of the replaced text. If kSkin no longer held it, find would return npos
    // and replace would throw.
    text.replace(text.find("BIKEEPHUE=1"), 11, "BIKEEPHUE=0");
    const TacSkinTables plain = Load(text.c_str(), {});
    const TacSkinTables turned = Load(text.c_str(), {120, 0});
    const vcl::TRect minimize(0, 40, 24, 64);
    EXPECT_NE(Pixels(*turned.MasterBitmap, minimize), Pixels(*plain.MasterBitmap, minimize));
    EXPECT_NE(AllPixels(MaskImage(turned, "GLOBALINFO", "BICONCLOSE")),
              AllPixels(MaskImage(plain, "GLOBALINFO", "BICONCLOSE")));
}

TEST(SkinShift, SaturationIsTakenModulo101) {
    const TacSkinTables plain = Load(kSkin, {});
    // 150 modulo 101 is 49, so this load must equal the one made with 49 in colours and pictures
    // alike.
    const TacSkinTables over = Load(kSkin, {0, 150});
    const TacSkinTables direct = Load(kSkin, {0, 49});
    EXPECT_EQ(Section(over, "BUTTON").Color, int32_t(skin::AdjustColorSaturation(49, vcl::TColor(0xC04020))));
    EXPECT_NE(Section(over, "BUTTON").Color, Section(plain, "BUTTON").Color);
    // Compares the whole section, so a field treated differently from COLOR would show too.
    EXPECT_TRUE(Section(over, "BUTTON") == Section(direct, "BUTTON"));
    EXPECT_EQ(AllPixels(*over.MasterBitmap), AllPixels(*direct.MasterBitmap));
    EXPECT_NE(AllPixels(*over.MasterBitmap), AllPixels(*plain.MasterBitmap));
    // No keep list for saturation.
    EXPECT_EQ(AllPixels(MaskImage(over, "GLOBALINFO", "BICONCLOSE")),
              AllPixels(MaskImage(direct, "GLOBALINFO", "BICONCLOSE")));
    EXPECT_NE(AllPixels(MaskImage(over, "BUTTON", "BORDERSMASK")),
              AllPixels(MaskImage(plain, "BUTTON", "BORDERSMASK")));
    // 101 is no change at all.
    EXPECT_EQ(AllPixels(*Load(kSkin, {0, 101}).MasterBitmap), AllPixels(*plain.MasterBitmap));
}

} // namespace
