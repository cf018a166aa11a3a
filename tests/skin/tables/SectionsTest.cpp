// A skin's options INI into global values and sections: inheritance, CommonSections, lookups, colours.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"
#include "skin/core/sMaskData.h"

namespace {

using skin::TacSkinTables;
using skin::TsGeneralData;

// The callers use the list as a temporary inside one statement, which is long enough for
// SetStrings and LoadSkinSections to read it.
std::unique_ptr<vcl::TStringList> Lines(const char* Text) {
    auto lines = std::make_unique<vcl::TStringList>();
    lines->SetText(Text);
    return lines;
}

TacSkinTables LoadSections(const char* Options, const char* Common = "",
                           const skin::TacSkinVersionCheck& Check = nullptr) {
    // Runs the section step alone: no picture is loaded, so Masks and Patterns stay empty and the
    // mask indexes of the sections find nothing. Case sensitivity is set before the strings go in,
    // because some options hold both [BUTTON] and [button].
    vcl::TMemIniFile ini;
    ini.SetCaseSensitive(true);
    ini.SetStrings(Lines(Options).get());
    TacSkinTables tables;
    skin::LoadSkinSections(tables, ini, *Lines(Common), Check);
    return tables;
}

// EXPECT_GE only records the failure. For a missing section the index is -1, and at() then throws
// instead of reading outside the list. The reference points into Tables, which must outlive it.
const TsGeneralData& Section(const TacSkinTables& Tables, const char* Name) {
    const int index = skin::FindSectionIndex(Tables, Name);
    EXPECT_GE(index, 0) << Name;
    return Tables.Sections.at(size_t(index));
}

// Fifteen sections, each for one rule of inheritance: SELF names itself, A and B name each other,
// X, Y and Z form a ring of three. COLOR in GLOBALINFO is there to show that it is no fallback for
// other sections: PLAIN still reads 0xFFFFFF.
constexpr const char* kInheritance = R"(
[GLOBALINFO]
COLOR=0xC0C0C0
[EDIT]
COLOR=0x102030
FONTCOLOR=0x000010
GRADIENTDATA=abc
SHOWFOCUS=true
[BUTTON]
PARENTCLASS=EDIT
FONTCOLOR=-1
[PLAIN]
[SELF]
PARENTCLASS=SELF
[A]
PARENTCLASS=B
[B]
PARENTCLASS=A
COLOR=0x0000AA
[X]
PARENTCLASS=Y
[Y]
PARENTCLASS=Z
[Z]
PARENTCLASS=X
TCLEFT=0x000005
[MARKED]
PARENTCLASS=EDIT
GRADIENTDATA=?
COLOR=-1
[SYS]
PARENTCLASS=SYSPARENT
[SYSPARENT]
FONTCOLOR=$8000000F
[ONESTATE]
STATES=1
COLOR=0x112233
HOTCOLOR=0x445566
GRADIENTDATA=x
GRADIENTPERCENT=40
[button]
COLOR=0x000001
)";

TEST(SkinSections, InheritedReadsFollowParentsAndStopAtCycles) {
    const TacSkinTables t = LoadSections(kInheritance);
    // A system colour, so the expected value is asked for at run time rather than written down.
    const int btnFace = vcl::ColorToRGB(vcl::clBtnFace);
    // Each row names a section, the field to read, its expected number and the rule. For example X
    // has no TCLEFT, Y has none, Z gives 5. TCTOP is in none of the three, so the search comes
    // back to X, stops there and gives the default -1.
    const struct {
        const char* section;
        // Turns whatever the field holds into an int, so texts are checked by length or by
        // comparison with " ", the value of an absent gradient.
        std::function<int(const TsGeneralData&)> field;
        int expected;
        const char* what;
    } cases[] = {
        {"BUTTON", [](auto& s) { return s.Color; }, 0x102030, "COLOR from the parent"},
        {"BUTTON", [](auto& s) { return s.FontColor; }, 0x000010, "-1 counts as missing"},
        {"BUTTON", [](auto& s) { return int(s.ShowFocus); }, 1, "string key from the parent"},
        {"BUTTON", [](auto& s) { return int(s.GradientData.size()); }, 3, "gradient text from the parent"},
        {"PLAIN", [](auto& s) { return s.Color; }, 0xFFFFFF, "COLOR default"},
        {"PLAIN", [](auto& s) { return s.TCLeft; }, -1, "text copy default"},
        {"PLAIN", [](auto& s) { return s.FadingIterations; }, 5, "fading default"},
        {"SELF", [](auto& s) { return s.Color; }, 0xFFFFFF, "a section naming itself"},
        {"A", [](auto& s) { return s.Color; }, 0x0000AA, "two-cycle, found"},
        {"A", [](auto& s) { return s.FontColor; }, 0, "two-cycle, absent"},
        {"B", [](auto& s) { return int(s.GradientData == " "); }, 1, "two-cycle, string absent"},
        {"X", [](auto& s) { return s.TCLeft; }, 5, "three-cycle, found"},
        {"X", [](auto& s) { return s.TCTop; }, -1, "three-cycle, absent"},
        {"MARKED", [](auto& s) { return int(s.GradientData.size()); }, 3, "\"?\" counts as missing"},
        {"MARKED", [](auto& s) { return s.Color; }, 0x102030, "-1 COLOR counts as missing"},
        {"SYS", [](auto& s) { return s.FontColor; }, btnFace, "inherited system colour resolved"},
        {"SYSPARENT", [](auto& s) { return s.FontColor; }, int(0x8000000F), "own value kept"},
        {"ONESTATE", [](auto& s) { return s.Props[1].Color; }, 0x112233, "one state: hot is normal"},
        {"ONESTATE", [](auto& s) { return s.HotColor; }, 0, "one state: hot fields zero"},
        {"ONESTATE", [](auto& s) { return s.Props[0].GradientPercent; }, 0, "one-character gradient"},
        {"EDIT", [](auto& s) { return s.Props[1].Color; }, 0xFFFFFF, "hot colour default"},
        {"EDIT", [](auto& s) { return s.Props[0].Color; }, 0x102030, "normal state"},
        {"button", [](auto& s) { return s.Color; }, 1, "names differing in case are two sections"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.field(Section(t, c.section)), c.expected) << c.section << ": " << c.what;
    // GLOBALINFO is read for the global values and also stays in the list as an ordinary section.
    EXPECT_EQ(t.Sections.front().ClassName, "GLOBALINFO");
    // [BUTTON] and [button] count separately; merged they would make 14.
    EXPECT_EQ(t.Sections.size(), 15u);
}

TEST(SkinSections, GlobalInfoDefaultsAndValues) {
    // The options have no GLOBALINFO at all, so what follows are the defaults.
    const TacSkinTables none = LoadSections("[EDIT]\nCOLOR=1\n");
    EXPECT_EQ(none.SkinData.Version, 0);
    EXPECT_EQ(none.SkinData.BorderWidth, 4);
    EXPECT_EQ(none.SkinData.TitleHeight, 30);
    EXPECT_EQ(none.SkinData.MaxHeight, 30);
    EXPECT_EQ(none.SkinData.Shadow1Blur, -1);
    // Taken from the system, since the default is the frame width of the machine the test runs on.
    EXPECT_EQ(none.SkinData.FormOffset, GetSystemMetrics(SM_CXFRAME));
    // Without global values the colour getters fall back to system colours resolved to RGB, while
    // the font colour gives 0xFF00FF, the value the selection getters treat as no colour.
    EXPECT_EQ(skin::GetGlobalColor(none), vcl::ColorToRGB(vcl::clBtnFace));
    EXPECT_EQ(skin::GetGlobalFontColor(none), 0xFF00FF);
    EXPECT_EQ(skin::GetGlobalAltColor(none), vcl::ColorToRGB(vcl::clWindow));

    // The program's locale writes ',' as the decimal separator; VERSION is read with '.'.
    const vcl::TFormatSettings saved = vcl::FormatSettings;
    // The format settings are shared by the whole program, so the saved ones go back right after
    // the load, before the checks.
    vcl::FormatSettings = vcl::TFormatSettings::BrazilianPortuguese();
    const TacSkinTables t = LoadSections("[GLOBALINFO]\nVERSION=7.34\nTITLEHEIGHT=22\nMAXHEIGHT=0\n"
                                         "SHADOW1BLUR=3\nBIKEEPHUE=1\nAUTHOR=Someone\nCOLOR=0x123456\n");
    vcl::FormatSettings = saved;
    EXPECT_EQ(t.SkinData.Version, 7.34);
    // MAXHEIGHT=0 is replaced by the title height, 22 here.
    EXPECT_EQ(t.SkinData.MaxHeight, 22);
    EXPECT_EQ(t.SkinData.Shadow1Blur, 3);
    EXPECT_EQ(t.SkinData.BIKeepHue, 1);
    EXPECT_EQ(t.SkinData.Author, "Someone");
    EXPECT_EQ(skin::GetGlobalColor(t), 0x123456);
}

// For these five keys a text like "2px" is not cut to 2 or replaced by a default: the conversion
// error leaves the load, and no tables come back.
TEST(SkinSections, IntegerTextKeysAreStrict) {
    for (const char* key :
         {"SHADOW1OFFSET", "SHADOW1BLUR", "SHADOW1TRANSPARENCY", "BICONCLOSEGLOW", "BICONMINGLOWMARGIN"}) {
        const vcl::AnsiString text = vcl::AnsiString("[GLOBALINFO]\n") + key + "=2px\n";
        EXPECT_THROW(LoadSections(text.c_str()), vcl::EConvertError) << key;
    }
}

TEST(SkinSections, VersionCheckSeesGlobalInfoBeforeSectionsAndMayRefuse) {
    // A start value no skin gives, so a check that is not called fails the comparison.
    double seen = -1;
    LoadSections("[GLOBALINFO]\nVERSION=5.5\n", "", [&](const skin::TsSkinData& d) { seen = d.Version; });
    EXPECT_EQ(seen, 5.5);
    // What the check throws passes through the load unchanged; this is how a caller refuses a
    // skin.
    EXPECT_THROW(LoadSections("[GLOBALINFO]\nVERSION=1\n", "",
                              [](const skin::TsSkinData&) { throw vcl::Exception("too old"); }),
                 vcl::Exception);
}

// The first text is the skin's options, the second the CommonSections lines. BUTTON is in both and
// is replaced where it stands; EXTRA is new and goes to the end. The comment and the stray line
// before the first header add nothing.
TEST(SkinSections, CommonSectionsReplaceAppendAndTakeTheirDefaults) {
    const TacSkinTables t = LoadSections(R"(
[EDIT]
STATES=2
COLOR=0x111111
HOTCOLOR=0x222222
GLOW=3
GRADIENTDATA=grad
[BUTTON]
COLOR=0x333333
FONTCOLOR=0x444444
GLOW=7
)",
                                         R"(
; comment
stray=1
[BUTTON]
COLOR=0x0000FF
HOTCOLOR=-1
[EXTRA]
PARENTCLASS=edit
FONTCOLOR=0x00FF00
GLOW=-1
)");
    // Two sections from the options plus EXTRA.
    ASSERT_EQ(t.Sections.size(), 3u);
    const TsGeneralData& button = Section(t, "BUTTON");
    // Still at its old index, so the replacement does not move the sections after it.
    EXPECT_EQ(skin::FindSectionIndex(t, "BUTTON"), 1);
    EXPECT_EQ(button.Color, 0x0000FF);
    EXPECT_EQ(button.HotColor, 0xFFFFFF); // no parent: the file-section default
    EXPECT_EQ(button.FontColor, 0);       // replaced, not kept from the file
    EXPECT_EQ(button.Glow, 0);            // missing reads 0
    EXPECT_EQ(button.States, 0);
    // With States read as 0 the hot state takes the normal state's values, although the HotColor
    // field itself holds 0xFFFFFF.
    EXPECT_EQ(button.Props[1].Color, button.Props[0].Color);
    EXPECT_EQ(button.GradientData, " ");

    const TsGeneralData& extra = t.Sections[2];
    EXPECT_EQ(extra.ClassName, "EXTRA");
    // Written as "edit" in the lines and upper-cased on reading; lookups need the exact name, so
    // the parent would not be found otherwise.
    EXPECT_EQ(extra.ParentClass, "EDIT");
    EXPECT_EQ(extra.FontColor, 0x00FF00);
    // This and the next value are not in EXTRA and come from EDIT.
    EXPECT_EQ(extra.Color, 0x111111);
    EXPECT_EQ(extra.HotColor, 0x222222);
    EXPECT_EQ(extra.Glow, 3); // explicit -1 takes the parent's
    // States is not inherited here: EDIT has 2, EXTRA names none and gets 0.
    EXPECT_EQ(extra.States, 0);
    EXPECT_EQ(extra.GradientData, "grad");
}

TEST(SkinSections, MaskLookupsFollowParentsAndStopAtCycles) {
    TacSkinTables t =
        LoadSections("[EDIT]\n[COMBO]\nPARENTCLASS=EDIT\n[P]\nPARENTCLASS=Q\n[Q]\nPARENTCLASS=P\n");
    // Masks are numbered in the order they are added: BORDERSMASK 0, PATTERN 1, GLYPH 2. The
    // lookups below are checked against these numbers.
    auto addMask = [&](const char* section, const char* key, uint8_t type) {
        skin::TsMaskData m;
        m.ClassName = section;
        m.PropertyName = key;
        m.ImgType = type;
        t.Masks.push_back(m);
    };
    addMask("EDIT", "BORDERSMASK", 0);
    addMask("EDIT", "PATTERN", 1);
    addMask("COMBO", "GLYPH", 2);
    // The image may be null because the lookups go by section and key alone.
    t.Patterns.push_back({nullptr, "EDIT", "BIG"});
    const int edit = skin::FindSectionIndex(t, "EDIT");
    const int combo = skin::FindSectionIndex(t, "COMBO");
    const int p = skin::FindSectionIndex(t, "P");
    EXPECT_EQ(skin::FindSectionIndex(t, "edit"), -1);
    // The "own" lookup looks at the named section only; the same key is found through the parent
    // by FindMaskIndex below.
    EXPECT_EQ(skin::FindOwnMaskIndex(t, "COMBO", "BORDERSMASK"), -1);
    EXPECT_EQ(skin::FindOwnMaskIndex(t, "", "BORDERSMASK"), -1);
    EXPECT_EQ(skin::FindMaskIndex(t, combo, "COMBO", "BORDERSMASK"), 0);
    EXPECT_EQ(skin::FindMaskIndex(t, combo, "COMBO", "GLYPH"), 2);
    // The search goes from child to parent, not back: GLYPH belongs to COMBO and EDIT does not see
    // it.
    EXPECT_EQ(skin::FindMaskIndex(t, edit, "EDIT", "GLYPH"), -1);
    // An invalid section index gives -1 at once, even though a mask with this class and key
    // exists. An empty class name does the same on the next line.
    EXPECT_EQ(skin::FindMaskIndex(t, -1, "COMBO", "GLYPH"), -1);
    EXPECT_EQ(skin::FindMaskIndex(t, combo, "", "GLYPH"), -1);
    // P and Q name each other, so this ends only because the search stops at a section it has
    // already visited.
    EXPECT_EQ(skin::FindMaskIndex(t, p, "P", "BORDERSMASK"), -1);
    // Texture lookups accept the mask of ImgType 1 and pass over BORDERSMASK, whose type is 0,
    // although both lie in the parent.
    EXPECT_EQ(skin::FindTextureIndex(t, combo, "COMBO", "PATTERN"), 1);
    EXPECT_EQ(skin::FindTextureIndex(t, combo, "COMBO", "BORDERSMASK"), -1);
    EXPECT_EQ(skin::FindPatternIndex(t, combo, "COMBO", "BIG"), 0);
    EXPECT_EQ(skin::FindPatternIndex(t, p, "P", "BIG"), -1);
    EXPECT_TRUE(skin::IsValidMaskIndex(t, 2));
    EXPECT_FALSE(skin::IsValidMaskIndex(t, 3));
    EXPECT_FALSE(skin::IsValidSectionIndex(t, -1));
}

TEST(SkinSections, SectionMasksAreLookedUpAfterTheMerge) {
    vcl::TMemIniFile ini;
    ini.SetCaseSensitive(true);
    ini.SetStrings(Lines("[EDIT]\n[COMBO]\nPARENTCLASS=EDIT\n").get());
    TacSkinTables t;
    // The masks must be in the tables before LoadSkinSections runs, since it stores their indexes
    // in the sections. The order here gives indexes 0, 1 and 2.
    for (const char* key : {"BORDERSMASK", "IMGTOPLEFT", "IMGBTMRIGHT"}) {
        skin::TsMaskData m;
        m.ClassName = "EDIT";
        m.PropertyName = key;
        t.Masks.push_back(m);
    }
    // EXTRA comes from the common lines and reaches EDIT over COMBO. Had the indexes been looked
    // up before the merge, EXTRA would have none.
    skin::LoadSkinSections(t, ini, *Lines("[EXTRA]\nPARENTCLASS=COMBO\n"), nullptr);
    for (const char* name : {"EDIT", "COMBO", "EXTRA"}) {
        const TsGeneralData& s = Section(t, name);
        EXPECT_EQ(s.BorderIndex, 0) << name;
        EXPECT_EQ(s.ImgTL, 1) << name;
        // No mask has the top right key, so the index is -1 and not that of a neighbour.
        EXPECT_EQ(s.ImgTR, -1) << name;
        EXPECT_EQ(s.ImgBR, 2) << name;
    }
}

TEST(SkinSections, ColourGetters) {
    const int highlight = vcl::ColorToRGB(vcl::clHighlight);
    const int highlightText = vcl::ColorToRGB(vcl::clHighlightText);
    // The rows go down the fallbacks. SELECTION's own colours come first, and with STATES=1 the
    // hot ones equal the normal ones. A colour of 0xFF00FF counts as none and passes on to
    // MENUITEM's hot colours; there a HOTCOLOR of 0xFFFFFF or a HOTFONTCOLOR of 0xFF00FF passes on
    // to the system's highlight colours. Without both sections the system colours are used
    // directly.
    const struct {
        const char* options;
        int color, hotColor, fontColor, hotFontColor;
    } cases[] = {
        {"[SELECTION]\nSTATES=2\nCOLOR=0x010101\nHOTCOLOR=0x020202\nFONTCOLOR=0x030303\nHOTFONTCOLOR="
         "0x040404\n",
         0x010101, 0x020202, 0x030303, 0x040404},
        {"[SELECTION]\nSTATES=1\nCOLOR=0x010101\nHOTCOLOR=0x020202\n", 0x010101, 0x010101, 0, 0},
        {"[SELECTION]\nSTATES=1\nCOLOR=0xFF00FF\nFONTCOLOR=0xFF00FF\n[MENUITEM]\nHOTCOLOR="
         "0xFFFFFF\nHOTFONTCOLOR=0xFF00FF\n",
         highlight, highlight, highlightText, highlightText},
        {"[SELECTION]\nSTATES=1\nCOLOR=0xFF00FF\nFONTCOLOR=0xFF00FF\n[MENUITEM]\nHOTCOLOR="
         "0x0A0B0C\nHOTFONTCOLOR="
         "0x0D0E0F\n",
         0x0A0B0C, 0x0A0B0C, 0x0D0E0F, 0x0D0E0F},
        {"[EDIT]\n", highlight, highlight, highlightText, highlightText},
    };
    for (const auto& c : cases) {
        const TacSkinTables t = LoadSections(c.options);
        EXPECT_EQ(skin::GetSelectionColor(t, false), c.color) << c.options;
        EXPECT_EQ(skin::GetSelectionColor(t, true), c.hotColor) << c.options;
        EXPECT_EQ(skin::GetSelectionFontColor(t, false), c.fontColor) << c.options;
        EXPECT_EQ(skin::GetSelectionFontColor(t, true), c.hotFontColor) << c.options;
    }
    EXPECT_EQ(skin::GetEditFontColor(LoadSections("[EDIT]\nFONTCOLOR=0x123456\n")), 0x123456);
    // Without an EDIT section the system constant itself comes back, not resolved to RGB as the
    // selection colours are.
    EXPECT_EQ(skin::GetEditFontColor(LoadSections("[BUTTON]\n")), vcl::clWindowText);
}

} // namespace
