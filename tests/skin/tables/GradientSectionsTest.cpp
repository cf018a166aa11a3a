// Sections' gradient texts parsed once at load into their steps; a bad text fails the load.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acSurface32.h"

namespace {

using skin::TacSkinTables;
using skin::TsGradArray;

// Tests join this folder straight to file names, so it has to end in a backslash, which the helper
// makes sure of.
const vcl::AnsiString kTestSkin = skin::WithTrailingBackslash(TESTSKIN_DIR);

// The caller owns the returned ini. The line list is local and dies on return, so the ini must not
// depend on it afterwards.
std::unique_ptr<vcl::TMemIniFile> Options(const char* Text) {
    vcl::TStringList lines;
    lines.SetText(Text);
    auto ini = std::make_unique<vcl::TMemIniFile>();
    ini->SetCaseSensitive(true);
    ini->SetStrings(&lines);
    return ini;
}

// The ini made by Options is a temporary that lives until LoadSkinTables has returned. The tables
// come back by value and are used after the ini is gone, so they must hold nothing that points
// into it.
TacSkinTables Load(const char* Text, const char* Common = "", skin::TacSkinShift Shift = {}) {
    vcl::TStringList common;
    common.SetText(Common);
    return skin::LoadSkinTables(*Options(Text), {kTestSkin, nullptr}, common, nullptr, Shift);
}

// EXPECT_GE only records the failure and goes on. For a missing section the index -1 then becomes
// a huge size_t, and at() throws instead of reading outside the vector. The reference points into
// t, so t must outlive it.
const skin::TsGeneralData& Section(const TacSkinTables& t, const char* Name) {
    const int index = skin::FindSectionIndex(t, Name);
    EXPECT_GE(index, 0) << Name;
    return t.Sections.at(size_t(index));
}

// The skin text writes colours in decimal: 255 is 0x0000FF, 65280 is 0x00FF00 and 16711680 is
// 0xFF0000. A step takes five numbers in the text but four fields here, as the fifth has no
// counterpart.
const TsGradArray kTwoSteps{{0x0000FF, 0x00FF00, 50, 1}, {0x00FF00, 0xFF0000, 50, 0}};
const TsGradArray kOneStep{{0x102030, 0x405060, 100, 0}};

// A has two states with different gradients, B has one state but still a hot text, and C has a
// text of a single character.
const char* kSkin = "[GLOBALINFO]\nCOLOR=0xC0C0C0\n"
                    "[A]\nSTATES=2\nGRADIENTPERCENT=60\nGRADIENTDATA=255;65280;50;1;0;65280;16711680;50;0;0\n"
                    "HOTGRADIENTPERCENT=40\nHOTGRADIENTDATA=1056816;4214880;100;0;0\n"
                    "[B]\nSTATES=1\nGRADIENTPERCENT=60\nGRADIENTDATA=1056816;4214880;100;0;0\n"
                    "HOTGRADIENTDATA=255;65280;50;1;0\n"
                    "[C]\nGRADIENTPERCENT=60\nGRADIENTDATA=x\n";

TEST(GradientSections, TextsAreParsedIntoBothStates) {
    const TacSkinTables t = Load(kSkin);
    const skin::TsGeneralData& a = Section(t, "A");
    EXPECT_EQ(a.GradientArray, kTwoSteps);
    EXPECT_EQ(a.HotGradientArray, kOneStep);
    // Props[0] is the normal state and Props[1] the hot one, so each must receive its own steps
    // and not a copy of the other's.
    EXPECT_EQ(a.Props[0].GradientArray, kTwoSteps);
    EXPECT_EQ(a.Props[1].GradientArray, kOneStep);

    // One state: the hot state is the normal one, the hot text is not kept.
    const skin::TsGeneralData& b = Section(t, "B");
    EXPECT_EQ(b.Props[1].GradientArray, kOneStep);
    EXPECT_TRUE(b.HotGradientArray.empty());

    // One character is no gradient at all.
    const skin::TsGeneralData& c = Section(t, "C");
    EXPECT_TRUE(c.GradientArray.empty());
    // C asks for 60 percent, yet without steps the percentage drops to 0. The lone "x" must not
    // reach number conversion, which would fail the whole load.
    EXPECT_EQ(c.GradientPercent, 0);
}

TEST(GradientSections, CommonSectionsParseTheirOwnAndInheritedTexts) {
    // D brings no gradient text and takes its steps from A, a section of the skin's own options. E
    // has no parent and relies on its own text.
    const TacSkinTables t = Load(kSkin, "[D]\nPARENTCLASS=A\n[E]\nGRADIENTDATA=1056816;4214880;100;0;0\n");
    EXPECT_EQ(Section(t, "D").GradientArray, kTwoSteps);
    EXPECT_EQ(Section(t, "D").Props[0].GradientArray, kTwoSteps);
    EXPECT_EQ(Section(t, "E").GradientArray, kOneStep);
}

TEST(GradientSections, HueAndSaturationTurnEveryStepColour) {
    const TacSkinTables t = Load(kSkin, "", {90, 30});
    // Hue is turned first and saturation adjusted second. The expected values keep to this order,
    // as swapping the two can round to other colours.
    auto turn = [](int32_t c) {
        return int32_t(skin::AdjustColorSaturation(30, skin::RotateBgrHue(90, vcl::TColor(c))));
    };
    // Starting from a copy leaves the percentages and the fourth field as they were, so the
    // comparison also proves that only colours change.
    TsGradArray expected = kTwoSteps;
    for (skin::TsGradStep& step : expected) {
        step.Color1 = turn(step.Color1);
        step.Color2 = turn(step.Color2);
    }
    const skin::TsGeneralData& a = Section(t, "A");
    EXPECT_EQ(a.GradientArray, expected);
    EXPECT_EQ(a.Props[0].GradientArray, expected);
    EXPECT_EQ(a.HotGradientArray[0].Color1, turn(0x102030));
    EXPECT_EQ(a.Props[1].GradientArray[0].Color2, turn(0x405060));
}

TEST(GradientSections, ABadTextFailsTheLoadAndKeepsTheTables) {
    skin::TsSkinManager manager(nullptr);
    manager.LoadSkinTables(*Options(kSkin), {kTestSkin, nullptr});
    ASSERT_EQ(manager.FindSectionIndex("NEW"), -1);
    const int a = manager.FindSectionIndex("A");
    // The first text has a word where the second colour belongs. The second is bad only in its hot
    // text, so the hot state must be parsed as strictly as the normal one.
    for (const char* text :
         {"[NEW]\nGRADIENTDATA=255;green;50;1;0\n", "[NEW]\nSTATES=2\nHOTGRADIENTDATA=1;2;3;x;0\n"}) {
        EXPECT_THROW(manager.LoadSkinTables(*Options(text), {kTestSkin, nullptr}), vcl::EConvertError)
            << text;
        EXPECT_EQ(manager.FindSectionIndex("NEW"), -1);
        EXPECT_EQ(manager.FindSectionIndex("A"), a);
        EXPECT_EQ(manager.Tables().Sections.at(size_t(a)).GradientArray, kTwoSteps);
    }
    // This time the skin is good and the error sits in the common sections, in the second step of
    // the text, after a first step that parses.
    manager.CommonSections()->SetText("[NEW]\nGRADIENTDATA=1;2;3;0;0;4;y;5;0;0\n");
    EXPECT_THROW(manager.LoadSkinTables(*Options(kSkin), {kTestSkin, nullptr}), vcl::EConvertError);
    EXPECT_EQ(manager.FindSectionIndex("NEW"), -1);
}

} // namespace
