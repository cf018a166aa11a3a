// A skin's options INI into its global values and section table; the lookups and colour getters that
// every skinned window answers from.
#include <algorithm>
#include <set>

#include "platform/rtl/SysUtils.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMaskData.h"

namespace skin {

namespace {

// Loading runs in one fixed order: the GLOBALINFO values, one table entry per INI section with its
// parents' keys folded in, the common sections merged over that table, then the mask indexes and
// the shift. Each entry holds flat normal and hot fields, from which its two Props states are
// built. The lookups and colour getters afterwards work on the finished tables alone; they match
// section names exactly and report a miss as -1, a null pointer or a fallback colour. The masks
// must already be in the tables when loading starts, because their indexes are stored in the
// sections.
const vcl::AnsiString kGlobalInfo = "GLOBALINFO";
// Passed as the default when reading a key, so that an absent key can be told from one with an
// empty value. A key whose text is literally "?" therefore also counts as absent.
const vcl::AnsiString kMissing = "?";

// Decimal, or hexadecimal after "0x", "0X" or "$"; Default when the text is no number.
int32_t IntegerOr(const vcl::AnsiString& Text, int32_t Default) {
    vcl::AnsiString text = vcl::Trim(Text);
    // The prefix becomes "$", the form handed to TryStrToInt: "0x1F" turns into "$1F" and gives
    // 31. The size test keeps the indexing in range and leaves a bare "0x" as it is.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    int32_t value = 0;
    return vcl::TryStrToInt(text, value) ? value : Default;
}

bool IsTrue(const vcl::AnsiString& Text) {
    const vcl::AnsiString upper = vcl::UpperCase(Text);
    return upper == "1" || upper == "TRUE";
}

// The readers every section key goes through: a key the section lacks comes from its PARENTCLASS chain.
// A section met again in the chain ends it, as if the key were absent there.
class TacInheritedReader {
public:
    explicit TacInheritedReader(vcl::TCustomIniFile& Ini) : ini_(Ini) {}

    vcl::AnsiString ReadString(const vcl::AnsiString& Section, const vcl::AnsiString& Key,
                               const vcl::AnsiString& Default) {
        std::set<vcl::AnsiString> visited;
        const vcl::AnsiString value = StringInChain(Section, Key, visited);
        return value == kMissing ? Default : value;
    }

    // -1 is the mark for "not here", so a key that is absent, is no number or is written as -1
    // moves on to the parent. The section's own value comes back raw.
    int32_t ReadInteger(const vcl::AnsiString& Section, const vcl::AnsiString& Key, int32_t Default) {
        const int32_t own = OwnInteger(Section, Key);
        if (own != -1)
            return own;
        // Seeding the set with the starting section stops a chain that leads back to it: with A
        // naming B and B naming A, only B is tried before Default is returned.
        std::set<vcl::AnsiString> visited{Section};
        for (vcl::AnsiString parent = Parent(Section); IsFollowable(parent, visited);
             parent = Parent(parent)) {
            visited.insert(parent);
            const int32_t value = OwnInteger(parent, Key);
            // An inherited value has any system colour resolved to RGB here, while ordinary
            // non-negative numbers pass unchanged. Callers that need RGB for the section's own
            // value too, such as COLOR, convert the result themselves.
            if (value != -1)
                return vcl::ColorToRGB(vcl::TColor(value));
        }
        return Default;
    }

private:
    vcl::AnsiString Parent(const vcl::AnsiString& Section) {
        return ini_.ReadString(Section, "PARENTCLASS", kMissing);
    }

    // An absent or empty PARENTCLASS ends the walk, and so does a name already visited, which
    // bounds it even when sections name each other.
    static bool IsFollowable(const vcl::AnsiString& Parent, const std::set<vcl::AnsiString>& Visited) {
        return !Parent.empty() && Parent != kMissing && !Visited.count(Parent);
    }

    int32_t OwnInteger(const vcl::AnsiString& Section, const vcl::AnsiString& Key) {
        return IntegerOr(ini_.ReadString(Section, Key, ""), -1);
    }

    // The caller owns Visited and the recursion shares it, so every level sees the sections tried
    // before it. An own value wins even when it is empty; kMissing comes back only when the chain
    // runs out.
    vcl::AnsiString StringInChain(const vcl::AnsiString& Section, const vcl::AnsiString& Key,
                                  std::set<vcl::AnsiString>& Visited) {
        Visited.insert(Section);
        const vcl::AnsiString own = ini_.ReadString(Section, Key, kMissing);
        if (own != kMissing)
            return own;
        const vcl::AnsiString parent = Parent(Section);
        return IsFollowable(parent, Visited) ? StringInChain(parent, Key, Visited) : kMissing;
    }

    // Held by reference and not owned; the INI must outlive the reader.
    vcl::TCustomIniFile& ini_;
};

// GLOBALINFO keys written as integer text: a value that is no number refuses the skin.
int16_t StrictInteger(vcl::TCustomIniFile& Ini, const char* Key, const char* Default) {
    // Default stands in for an absent key only. Text that StrToInt rejects raises an exception,
    // which leaves through ReadGlobalInfo and LoadSkinSections before the old section table is
    // cleared.
    return int16_t(vcl::StrToInt(Ini.ReadString(kGlobalInfo, Key, Default)));
}

// The lenient counterpart of StrictInteger: text that is no number quietly takes Default. The
// result is narrowed to 16 bits, so values must stay within -32768 to 32767; 40000 would become
// -25536.
int16_t GlobalInteger(vcl::TCustomIniFile& Ini, const char* Key, int32_t Default) {
    return int16_t(IntegerOr(Ini.ReadString(kGlobalInfo, Key, ""), Default));
}

// VERSION is written with '.' whatever the locale says.
double ReadVersion(vcl::TCustomIniFile& Ini) {
    vcl::TFormatSettings dot;
    dot.DecimalSeparator = '.';
    double version = 0;
    // An absent or unreadable VERSION gives 0, which is what the version check then sees.
    return vcl::TryStrToFloat(vcl::Trim(Ini.ReadString(kGlobalInfo, "VERSION", "")), version, dot) ? version
                                                                                                   : 0;
}

// Builds a fresh record, so of the previous skin's values only SkinPath is carried over.
TsSkinData ReadGlobalInfo(vcl::TCustomIniFile& Ini, const vcl::AnsiString& SkinPath) {
    TsSkinData d;
    d.SkinPath = SkinPath;
    d.Version = ReadVersion(Ini);
    d.Author = Ini.ReadString(kGlobalInfo, "AUTHOR", "");
    d.Description = Ini.ReadString(kGlobalInfo, "DESCRIPTION", "");
    d.BorderWidth = GlobalInteger(Ini, "BORDERWIDTH", 4);
    d.TitleHeight = GlobalInteger(Ini, "TITLEHEIGHT", 30);
    d.MaxHeight = GlobalInteger(Ini, "MAXHEIGHT", 0);
    // Zero means "same as the title": with neither key present, TitleHeight is 30 and MaxHeight
    // becomes 30 as well. TitleHeight has to be read first.
    if (d.MaxHeight == 0)
        d.MaxHeight = d.TitleHeight;
    // Without the key the offset follows the system's window frame width, so it can differ between
    // machines.
    d.FormOffset = GlobalInteger(Ini, "FORMOFFSET", GetSystemMetrics(SM_CXFRAME));
    d.AlignOffset = GlobalInteger(Ini, "ALIGNOFFSET", 0);
    d.CenterOffset = GlobalInteger(Ini, "CENTEROFFSET", 0);
    d.BorderMode = GlobalInteger(Ini, "BORDERMODE", 0);
    d.Shadow1Color = IntegerOr(Ini.ReadString(kGlobalInfo, "SHADOW1COLOR", ""), 0);
    d.Shadow1Offset = StrictInteger(Ini, "SHADOW1OFFSET", "0");
    d.Shadow1Blur = StrictInteger(Ini, "SHADOW1BLUR", "-1");
    d.Shadow1Transparency = StrictInteger(Ini, "SHADOW1TRANSPARENCY", "0");
    d.BISpace = GlobalInteger(Ini, "BISPACE", 0);
    d.BIVAlign = GlobalInteger(Ini, "BIVALIGN", 0);
    d.BIRight = GlobalInteger(Ini, "BIRIGHT", 0);
    d.BILeft = GlobalInteger(Ini, "BILEFT", 0);
    d.BITop = GlobalInteger(Ini, "BITOP", 0);
    d.BorderColor = IntegerOr(Ini.ReadString(kGlobalInfo, "BORDERCOLOR", ""), 0);
    d.BIKeepHue = GlobalInteger(Ini, "BIKEEPHUE", 0);
    d.BIconCloseGlow = StrictInteger(Ini, "BICONCLOSEGLOW", "0");
    d.BIconCloseGlowMargin = StrictInteger(Ini, "BICONCLOSEGLOWMARGIN", "0");
    d.BIconMaxGlow = StrictInteger(Ini, "BICONMAXGLOW", "0");
    d.BIconMaxGlowMargin = StrictInteger(Ini, "BICONMAXGLOWMARGIN", "0");
    d.BIconMinGlow = StrictInteger(Ini, "BICONMINGLOW", "0");
    d.BIconMinGlowMargin = StrictInteger(Ini, "BICONMINGLOWMARGIN", "0");
    return d;
}

// Gradient text shorter than two characters draws no gradient; longer text is parsed once here, so a bad
// one fails the load.
void ParseGradients(TsGeneralData& s) {
    // A merged section arrives with the arrays of the file section it was copied from, so both are
    // emptied before the new text is looked at.
    s.GradientArray.clear();
    s.HotGradientArray.clear();
    // The percent is forced to 0 here whatever the INI says. The default text " " has one
    // character and so lands in this branch.
    if (s.GradientData.size() < 2)
        s.GradientPercent = 0;
    else
        ParseGradientSpec(s.GradientData, s.GradientArray);
    if (s.HotGradientData.size() < 2)
        s.HotGradientPercent = 0;
    else
        ParseGradientSpec(s.HotGradientData, s.HotGradientArray);
}

// Copies the flat fields into the per-state records that drawing code and the getters can index.
// It must follow ParseGradients, which settles the percents and arrays copied here; a flat field
// changed later does not reach Props by itself.
void BuildStates(TsGeneralData& s) {
    TsGenState& normal = s.Props[0];
    normal.Color = s.Color;
    normal.FontColor = s.FontColor;
    normal.TCLeft = s.TCLeft;
    normal.TCTop = s.TCTop;
    normal.TCRight = s.TCRight;
    normal.TCBottom = s.TCBottom;
    normal.GlowColor = s.GCol;
    normal.GlowSize = s.GSize;
    normal.GradientPercent = s.GradientPercent;
    normal.GradientData = s.GradientData;
    normal.GradientArray = s.GradientArray;
    normal.ImagePercent = s.ImagePercent;
    normal.Transparency = s.Transparency;
    // A section with a single state shows its normal look when hot, so Props[1] is valid to read
    // for any value of States.
    if (s.States < 2) {
        s.Props[1] = normal;
        return;
    }
    TsGenState& hot = s.Props[1];
    hot.Color = s.HotColor;
    hot.FontColor = s.HotFontColor;
    hot.TCLeft = s.HotTCLeft;
    hot.TCTop = s.HotTCTop;
    hot.TCRight = s.HotTCRight;
    hot.TCBottom = s.HotTCBottom;
    hot.GlowColor = s.HGCol;
    hot.GlowSize = s.HGSize;
    hot.GradientPercent = s.HotGradientPercent;
    hot.GradientData = s.HotGradientData;
    hot.GradientArray = s.HotGradientArray;
    hot.ImagePercent = s.HotImagePercent;
    hot.Transparency = s.HotTransparency;
}

// The hot fields keep zero values when the section has fewer than two states.
void ClearHotFields(TsGeneralData& s) {
    s.HotColor = s.HotTransparency = s.HotGradientPercent = s.HotImagePercent = s.HotFontColor = 0;
    s.HotTCLeft = s.HotTCTop = s.HotTCRight = s.HotTCBottom = 0;
    s.HGCol = 0;
    s.HGSize = 0;
    s.HotGradientData.clear();
    s.HotGradientArray.clear();
}

// Inheritance goes through the INI text and not through the table, so sections may be read in any
// order and a parent may stand after its child.
TsGeneralData ReadFileSection(TacInheritedReader& r, vcl::TCustomIniFile& Ini, const vcl::AnsiString& Name) {
    TsGeneralData s;
    s.ClassName = Name;
    // Read from the section itself and never inherited; an empty text marks the top of a chain for
    // the later mask lookups.
    s.ParentClass = Ini.ReadString(Name, "PARENTCLASS", "");
    s.Color = vcl::ColorToRGB(vcl::TColor(r.ReadInteger(Name, "COLOR", 0xFFFFFF)));
    s.ReservedBoolean = IsTrue(r.ReadString(Name, "RESERVEDBOOLEAN", "0"));
    s.GiveOwnFont = IsTrue(r.ReadString(Name, "GIVEOWNFONT", "0"));
    s.Glow = r.ReadInteger(Name, "GLOW", 0);
    s.GlowMargin = r.ReadInteger(Name, "GLOWMARGIN", 0);
    s.FontColor = r.ReadInteger(Name, "FONTCOLOR", 0);
    // -1 is both the mark for a missing key and the default here, so a TCLEFT found nowhere in the
    // chain stays -1.
    s.TCLeft = r.ReadInteger(Name, "TCLEFT", -1);
    s.TCTop = r.ReadInteger(Name, "TCTOP", -1);
    s.TCRight = r.ReadInteger(Name, "TCRIGHT", -1);
    s.TCBottom = r.ReadInteger(Name, "TCBOTTOM", -1);
    s.Transparency = r.ReadInteger(Name, "TRANSPARENCY", 0);
    s.GradientPercent = r.ReadInteger(Name, "GRADIENTPERCENT", 0);
    s.ImagePercent = r.ReadInteger(Name, "IMAGEPERCENT", 0);
    s.GradientData = r.ReadString(Name, "GRADIENTDATA", " ");
    s.ShowFocus = IsTrue(r.ReadString(Name, "SHOWFOCUS", "0"));
    s.FadingEnabled = IsTrue(r.ReadString(Name, "FADINGENABLED", "0"));
    s.FadingIterations = r.ReadInteger(Name, "FADINGITERATIONS", 5);
    s.GCol = vcl::ColorToRGB(vcl::TColor(r.ReadInteger(Name, "GCOL", 0xFFFFFF)));
    // Stored in one byte, so sizes must lie within 0 to 255; 300 would be kept as 44.
    s.GSize = uint8_t(r.ReadInteger(Name, "GSIZE", 0));
    // States decides whether the hot keys are read at all, so it comes before them. A section
    // whose chain lacks STATES counts as having 4 and therefore reads them.
    s.States = r.ReadInteger(Name, "STATES", 4);
    ClearHotFields(s);
    if (s.States >= 2) {
        s.HotFontColor = r.ReadInteger(Name, "HOTFONTCOLOR", 0);
        s.HotTCLeft = r.ReadInteger(Name, "HOTTCLEFT", -1);
        s.HotTCTop = r.ReadInteger(Name, "HOTTCTOP", -1);
        s.HotTCRight = r.ReadInteger(Name, "HOTTCRIGHT", -1);
        s.HotTCBottom = r.ReadInteger(Name, "HOTTCBOTTOM", -1);
        s.HGCol = vcl::ColorToRGB(vcl::TColor(r.ReadInteger(Name, "HGCOL", 0xFFFFFF)));
        s.HGSize = uint8_t(r.ReadInteger(Name, "HGSIZE", 0));
        s.HotColor = r.ReadInteger(Name, "HOTCOLOR", 0xFFFFFF);
        s.HotTransparency = r.ReadInteger(Name, "HOTTRANSPARENCY", 0);
        s.HotGradientPercent = r.ReadInteger(Name, "HOTGRADIENTPERCENT", 0);
        s.HotGradientData = r.ReadString(Name, "HOTGRADIENTDATA", "");
        s.HotImagePercent = r.ReadInteger(Name, "HOTIMAGEPERCENT", 0);
    }
    ParseGradients(s);
    BuildStates(s);
    return s;
}

// ---- CommonSections ----

class TacCommonReader {
public:
    // Keeps references to the sections and the name and a plain pointer to the parent, so all
    // three must outlive the reader. Parent may be null.
    TacCommonReader(const TacIniSections& Ini, const vcl::AnsiString& Section, const TsGeneralData* Parent)
        : ini_(Ini), section_(Section), parent_(Parent) {}

    // Missing (-1) takes the parent's value, else the file-section default.
    int32_t Integer(const char* Key, int32_t TsGeneralData::*Field, int32_t Default) const {
        const int32_t value = IniReadInteger(ini_, section_, -1, Key);
        if (value != -1)
            return value;
        // One step up is enough, because the parent's table entry already holds its own inherited
        // values.
        return parent_ ? parent_->*Field : Default;
    }
    // Missing reads 0; only an explicit -1 takes the parent's value, else Default.
    int32_t Size(const char* Key, int32_t ParentValue, int32_t Default) const {
        const int32_t value = IniReadInteger(ini_, section_, 0, Key);
        if (value != -1)
            return value;
        return parent_ ? ParentValue : Default;
    }
    bool Flag(const char* Key, bool TsGeneralData::*Field) const {
        const vcl::AnsiString value = IniReadString(ini_, section_, kMissing, Key);
        if (value != kMissing)
            return IsTrue(value);
        return parent_ ? parent_->*Field : false;
    }
    vcl::AnsiString Text(const char* Key, vcl::AnsiString TsGeneralData::*Field,
                         const vcl::AnsiString& Default) const {
        const vcl::AnsiString value = IniReadString(ini_, section_, kMissing, Key);
        if (value != kMissing)
            return value;
        return parent_ ? parent_->*Field : Default;
    }

private:
    const TacIniSections& ini_;
    const vcl::AnsiString& section_;
    const TsGeneralData* parent_;
};

// Ignores case, unlike FindSectionIndex, and returns the first match or -1.
int32_t FindUpperCaseSection(const TsGeneralDataArray& Sections, const vcl::AnsiString& Name) {
    const vcl::AnsiString upper = vcl::UpperCase(Name);
    for (size_t i = 0; i < Sections.size(); ++i)
        if (vcl::UpperCase(Sections[i].ClassName) == upper)
            return int32_t(i);
    return -1;
}

// Base is a copy and supplies only the fields not assigned below. A key missing from the common
// section falls back to the parent or the default, not to Base: a file section's COLOR of 0x112233
// becomes 0xFFFFFF if the common section has neither COLOR nor a parent.
TsGeneralData MergeCommonSection(const TacIniSections& Ini, const vcl::AnsiString& Name, TsGeneralData Base,
                                 const TsGeneralData* Parent) {
    const TacCommonReader c(Ini, Name, Parent);
    TsGeneralData& s = Base;
    s.ClassName = Name;
    // Takes the spelling used in the table, so a PARENTCLASS of "button" that matched "BUTTON" can
    // be found by the exact lookups later. Without a known parent the chain ends here.
    s.ParentClass = Parent ? Parent->ClassName : vcl::AnsiString();
    s.Color = c.Integer("COLOR", &TsGeneralData::Color, 0xFFFFFF);
    s.FontColor = c.Integer("FONTCOLOR", &TsGeneralData::FontColor, 0);
    s.TCLeft = c.Integer("TCLEFT", &TsGeneralData::TCLeft, -1);
    s.TCTop = c.Integer("TCTOP", &TsGeneralData::TCTop, -1);
    s.TCRight = c.Integer("TCRIGHT", &TsGeneralData::TCRight, -1);
    s.TCBottom = c.Integer("TCBOTTOM", &TsGeneralData::TCBottom, -1);
    s.HotFontColor = c.Integer("HOTFONTCOLOR", &TsGeneralData::HotFontColor, 0);
    s.HotTCLeft = c.Integer("HOTTCLEFT", &TsGeneralData::HotTCLeft, -1);
    s.HotTCTop = c.Integer("HOTTCTOP", &TsGeneralData::HotTCTop, -1);
    s.HotTCRight = c.Integer("HOTTCRIGHT", &TsGeneralData::HotTCRight, -1);
    s.HotTCBottom = c.Integer("HOTTCBOTTOM", &TsGeneralData::HotTCBottom, -1);
    s.Transparency = c.Integer("TRANSPARENCY", &TsGeneralData::Transparency, 0);
    s.GradientPercent = c.Integer("GRADIENTPERCENT", &TsGeneralData::GradientPercent, 0);
    s.ImagePercent = c.Integer("IMAGEPERCENT", &TsGeneralData::ImagePercent, 0);
    s.FadingIterations = c.Integer("FADINGITERATIONS", &TsGeneralData::FadingIterations, 5);
    s.HotColor = c.Integer("HOTCOLOR", &TsGeneralData::HotColor, 0xFFFFFF);
    s.HotTransparency = c.Integer("HOTTRANSPARENCY", &TsGeneralData::HotTransparency, 0);
    s.HotGradientPercent = c.Integer("HOTGRADIENTPERCENT", &TsGeneralData::HotGradientPercent, 0);
    s.HotImagePercent = c.Integer("HOTIMAGEPERCENT", &TsGeneralData::HotImagePercent, 0);
    s.HGCol = c.Integer("HGCOL", &TsGeneralData::HGCol, 0xFFFFFF);
    s.GCol = c.Integer("GCOL", &TsGeneralData::GCol, 0xFFFFFF);
    // The argument is evaluated even when the parent's value is not needed, hence the null test at
    // each of these calls.
    s.Glow = c.Size("GLOW", Parent ? Parent->Glow : 0, 0);
    s.GlowMargin = c.Size("GLOWMARGIN", Parent ? Parent->GlowMargin : 0, 0);
    s.HGSize = uint8_t(c.Size("HGSIZE", Parent ? Parent->HGSize : 0, 0));
    s.GSize = uint8_t(c.Size("GSIZE", Parent ? Parent->GSize : 0, 0));
    // Without STATES the count is 0, so BuildStates makes the hot state a copy of the normal one,
    // although the hot fields above were still filled. The default of 3 needs an explicit -1 and
    // no parent.
    s.States = c.Size("STATES", Parent ? Parent->States : 0, 3);
    s.ReservedBoolean = c.Flag("RESERVEDBOOLEAN", &TsGeneralData::ReservedBoolean);
    s.GiveOwnFont = c.Flag("GIVEOWNFONT", &TsGeneralData::GiveOwnFont);
    s.ShowFocus = c.Flag("SHOWFOCUS", &TsGeneralData::ShowFocus);
    s.FadingEnabled = c.Flag("FADINGENABLED", &TsGeneralData::FadingEnabled);
    s.GradientData = c.Text("GRADIENTDATA", &TsGeneralData::GradientData, " ");
    s.HotGradientData = c.Text("HOTGRADIENTDATA", &TsGeneralData::HotGradientData, "");
    ParseGradients(s);
    BuildStates(s);
    return s;
}

void MergeCommonSections(TsGeneralDataArray& Sections, const vcl::TStrings& Lines) {
    const TacIniSections ini = IniParseSections(Lines);
    // Sections merge in the order listed, and each sees the results of those before it. A parent
    // that exists only among the common sections must therefore come before its children.
    for (const TacIniSection& common : ini) {
        const int32_t parentIndex =
            FindUpperCaseSection(Sections, IniReadString(ini, common.Name, "-1", "PARENTCLASS"));
        const TsGeneralData* parent = parentIndex >= 0 ? &Sections[size_t(parentIndex)] : nullptr;
        // Replacing an entry needs the exact name, while the parent search above ignores case.
        auto base = std::find_if(Sections.begin(), Sections.end(),
                                 [&](const TsGeneralData& s) { return s.ClassName == common.Name; });
        // The merge is finished before the table changes. That keeps the parent pointer usable,
        // since push_back may move the entries, and lets a section name itself as parent and read
        // its old values.
        TsGeneralData merged =
            MergeCommonSection(ini, common.Name, base != Sections.end() ? *base : TsGeneralData{}, parent);
        if (base != Sections.end())
            *base = std::move(merged);
        else
            Sections.push_back(std::move(merged));
    }
}

void LookUpSectionMasks(TacSkinTables& Tables) {
    // Needs the merged table, because FindMaskIndex climbs through ParentClass; a mask found
    // neither in the section nor in its parents is stored as -1.
    for (size_t i = 0; i < Tables.Sections.size(); ++i) {
        TsGeneralData& s = Tables.Sections[i];
        if (s.ClassName == kGlobalInfo)
            continue;
        const int32_t index = int32_t(i);
        s.BorderIndex = FindMaskIndex(Tables, index, s.ClassName, "BORDERSMASK");
        s.ImgTL = FindMaskIndex(Tables, index, s.ClassName, "IMGTOPLEFT");
        s.ImgTR = FindMaskIndex(Tables, index, s.ClassName, "IMGTOPRIGHT");
        s.ImgBL = FindMaskIndex(Tables, index, s.ClassName, "IMGBTMLEFT");
        s.ImgBR = FindMaskIndex(Tables, index, s.ClassName, "IMGBTMRIGHT");
    }
}

// Searches the section and then its parents; Match tells whether entry i belongs to a section and key.
template <typename Match>
int32_t FindInChain(const TacSkinTables& Tables, int32_t SectionIndex, vcl::AnsiString Section,
                    Match&& match) {
    std::set<vcl::AnsiString> visited;
    // Match receives a section name and returns the first index in its own list, or -1. For BUTTON
    // with parent PANEL, a miss on BUTTON moves on to PANEL, whose index is returned. A negative
    // SectionIndex gives -1 without a search, and a repeated name ends a loop of parents.
    while (SectionIndex >= 0 && !Section.empty() && visited.insert(Section).second) {
        const int32_t own = match(Section);
        // A positive index outside the table still lets the named section be searched, but there
        // is no entry to take a parent from, so its result is final.
        if (own >= 0 || !IsValidSectionIndex(Tables, SectionIndex))
            return own;
        const vcl::AnsiString parent = Tables.Sections[size_t(SectionIndex)].ParentClass;
        if (parent.empty() || parent == Section)
            return -1;
        Section = parent;
        // Section and SectionIndex must move together. A parent name without a table entry gives
        // -1 here and ends the loop before that name is searched.
        SectionIndex = FindSectionIndex(Tables, parent);
    }
    return -1;
}

// A linear scan in table order, so the earliest of several matching entries wins.
template <typename Array, typename Pred> int32_t FirstIndex(const Array& Items, Pred&& pred) {
    for (size_t i = 0; i < Items.size(); ++i)
        if (pred(Items[i]))
            return int32_t(i);
    return -1;
}

// The pointer leads into Tables.Sections and is valid only until that table is changed or
// reloaded; null means no such section.
const TsGeneralData* SectionNamed(const TacSkinTables& Tables, const char* Name) {
    const int32_t index = FindSectionIndex(Tables, Name);
    return index >= 0 ? &Tables.Sections[size_t(index)] : nullptr;
}

// Both -1 and 0xFF00FF stand for "no colour given", which sends the selection getters on to their
// next source.
bool IsUnset(int32_t Color) {
    return Color == -1 || Color == 0xFF00FF;
}

} // namespace

void LoadSkinSections(TacSkinTables& Tables, vcl::TCustomIniFile& Ini, const vcl::TStrings& CommonSections,
                      const TacSkinVersionCheck& VersionCheck, const TacSkinShift& Shift) {
    // The check sees the new global values before any section is read. If it throws, SkinData is
    // already the new skin's while Sections still holds the old entries.
    Tables.SkinData = ReadGlobalInfo(Ini, Tables.SkinData.SkinPath);
    if (VersionCheck)
        VersionCheck(Tables.SkinData);
    Tables.Sections.clear();
    vcl::TStringList names;
    Ini.ReadSections(&names);
    TacInheritedReader reader(Ini);
    // File sections keep the order of the INI, and GLOBALINFO gets an entry like the rest, which
    // the global colour getters rely on. Sections known only to CommonSections are appended behind
    // them.
    for (int i = 0; i < names.Count(); ++i)
        Tables.Sections.push_back(ReadFileSection(reader, Ini, names[i]));
    MergeCommonSections(Tables.Sections, CommonSections);
    // Runs after the merge, since merging can change ParentClass and add sections, and both affect
    // which mask is found.
    LookUpSectionMasks(Tables);
    ApplySkinShift(Tables, Shift);
}

int32_t FindSectionIndex(const TacSkinTables& Tables, const vcl::AnsiString& Name) {
    return FirstIndex(Tables.Sections, [&](const TsGeneralData& s) { return s.ClassName == Name; });
}

bool IsValidSectionIndex(const TacSkinTables& Tables, int32_t Index) {
    return Index >= 0 && size_t(Index) < Tables.Sections.size();
}

bool IsValidMaskIndex(const TacSkinTables& Tables, int32_t Index) {
    return Index >= 0 && size_t(Index) < Tables.Masks.size();
}

// Looks at this section alone, without its parents, and accepts masks of any ImgType.
int32_t FindOwnMaskIndex(const TacSkinTables& Tables, const vcl::AnsiString& Section,
                         const vcl::AnsiString& Key) {
    if (Section.empty())
        return -1;
    return FirstIndex(Tables.Masks,
                      [&](const TsMaskData& m) { return m.ClassName == Section && m.PropertyName == Key; });
}

int32_t FindMaskIndex(const TacSkinTables& Tables, int32_t SectionIndex, const vcl::AnsiString& Section,
                      const vcl::AnsiString& Key) {
    return FindInChain(Tables, SectionIndex, Section,
                       [&](const vcl::AnsiString& s) { return FindOwnMaskIndex(Tables, s, Key); });
}

// Differs from FindMaskIndex in that entries with another ImgType are passed over, so a parent's
// texture is found even if the section has a non-texture mask under the same key.
int32_t FindTextureIndex(const TacSkinTables& Tables, int32_t SectionIndex, const vcl::AnsiString& Section,
                         const vcl::AnsiString& Key) {
    return FindInChain(Tables, SectionIndex, Section, [&](const vcl::AnsiString& s) {
        return FirstIndex(Tables.Masks, [&](const TsMaskData& m) {
            return m.ImgType == 1 && m.ClassName == s && m.PropertyName == Key;
        });
    });
}

// The result indexes Tables.Patterns, not Tables.Masks, so IsValidMaskIndex does not apply to it.
int32_t FindPatternIndex(const TacSkinTables& Tables, int32_t SectionIndex, const vcl::AnsiString& Section,
                         const vcl::AnsiString& Key) {
    return FindInChain(Tables, SectionIndex, Section, [&](const vcl::AnsiString& s) {
        return FirstIndex(Tables.Patterns,
                          [&](const TsPatternData& p) { return p.ClassName == s && p.PropertyName == Key; });
    });
}

vcl::TColor GetGlobalColor(const TacSkinTables& Tables) {
    const TsGeneralData* g = SectionNamed(Tables, "GLOBALINFO");
    return vcl::TColor(vcl::ColorToRGB(g ? vcl::TColor(g->Color) : vcl::clBtnFace));
}

vcl::TColor GetGlobalFontColor(const TacSkinTables& Tables) {
    const TsGeneralData* g = SectionNamed(Tables, "GLOBALINFO");
    // Without a GLOBALINFO entry the result is 0xFF00FF, the value IsUnset treats as no colour.
    return vcl::TColor(vcl::ColorToRGB(vcl::TColor(g ? g->FontColor : 0xFF00FF)));
}

vcl::TColor GetGlobalAltColor(const TacSkinTables& Tables) {
    const TsGeneralData* g = SectionNamed(Tables, "GLOBALINFO");
    // clWindow is used only when the section is absent; a HotColor of 0 is returned as it stands.
    return vcl::TColor(vcl::ColorToRGB(g ? vcl::TColor(g->HotColor) : vcl::clWindow));
}

vcl::TColor GetEditFontColor(const TacSkinTables& Tables) {
    const TsGeneralData* e = SectionNamed(Tables, "EDIT");
    // The section's colour is returned as stored, and the fallback is the system colour constant
    // itself, not resolved to RGB as in the global getters.
    return e ? vcl::TColor(e->Props[0].FontColor) : vcl::clWindowText;
}

namespace {
const TsGenState* SelectionState(const TacSkinTables& Tables, bool Hot) {
    const TsGeneralData* s = SectionNamed(Tables, "SELECTION");
    if (!s)
        return nullptr;
    return &s->Props[Hot && s->States > 1 ? 1 : 0];
}
} // namespace

// Tries the SELECTION state, then the hot colour of MENUITEM, then the system highlight, and
// resolves whichever it takes to RGB.
vcl::TColor GetSelectionColor(const TacSkinTables& Tables, bool Hot) {
    const TsGenState* state = SelectionState(Tables, Hot);
    if (state && !IsUnset(state->Color))
        return vcl::TColor(vcl::ColorToRGB(vcl::TColor(state->Color)));
    const TsGeneralData* item = SectionNamed(Tables, "MENUITEM");
    // White is also the default for an absent HOTCOLOR, so here it counts as not given. In
    // SELECTION itself white is accepted.
    if (!item || IsUnset(item->HotColor) || item->HotColor == 0xFFFFFF)
        return vcl::TColor(vcl::ColorToRGB(vcl::clHighlight));
    return vcl::TColor(vcl::ColorToRGB(vcl::TColor(item->HotColor)));
}

vcl::TColor GetSelectionFontColor(const TacSkinTables& Tables, bool Hot) {
    const TsGenState* state = SelectionState(Tables, Hot);
    if (state && !IsUnset(state->FontColor))
        return vcl::TColor(state->FontColor);
    const TsGeneralData* item = SectionNamed(Tables, "MENUITEM");
    // A font colour of 0 counts as given, so a MENUITEM section without HOTFONTCOLOR yields black
    // text, not the system highlight text colour.
    if (item && !IsUnset(item->HotFontColor))
        return vcl::TColor(item->HotFontColor);
    return vcl::TColor(vcl::ColorToRGB(vcl::clHighlightText));
}

} // namespace skin
