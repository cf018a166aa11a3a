// The manager's skin: where it comes from, loading it, and telling the windows.
#include <algorithm>

#include "platform/rtl/CommandLine.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "skin/core/acMessageBox.h"
#include "skin/core/acSkinPack.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/render/acGlow.h"
#include "skin/render/acPNG.h"

namespace skin {

namespace {

// Finds a skin by name, loads its tables and makes the windows follow. SetSkinName is the main
// path: it picks a packed file, a folder or an internal skin through LoadSkin, then UpdateSkin
// broadcasts the new state and repaints. Property setters such as hue and saturation reload the
// current skin instead and repaint directly. Indexes and shadow images derived from the tables are
// rebuilt after a load, so they must be refreshed whenever the tables change. The SkinLoading flag
// is held up during loads, and noAutoUpdate_ keeps a load from reaching the windows.
bool IsSeparator(char C) {
    return C == '\\' || C == '/';
}

// A leading separator (root or UNC) or a drive letter.
bool IsAbsolutePath(const vcl::AnsiString& Path) {
    if (!Path.empty() && IsSeparator(Path[0]))
        return true;
    return Path.size() >= 2 && Path[1] == ':';
}

// The folder above Dir (which ends with a separator); a root stays itself.
vcl::AnsiString ParentDirectory(const vcl::AnsiString& Dir) {
    // Dropping the final separator first lets the loop stop at the one before it: "C:\App\Bin\"
    // becomes "C:\App\Bin", then "C:\App\". For "C:\" the remainder is "C:", which counts as a
    // root, so Dir comes back unchanged.
    vcl::AnsiString parent = Dir.substr(0, Dir.empty() ? 0 : Dir.size() - 1);
    const bool root = parent.empty() || (parent.size() == 2 && parent[1] == ':');
    if (root)
        return Dir;
    while (!parent.empty() && !IsSeparator(parent.back()))
        parent.pop_back();
    return parent;
}

bool EndsWithAsz(const vcl::AnsiString& Name) {
    // The length must exceed 4, so a bare ".asz" with no skin name in front does not count.
    return Name.size() > 4 && vcl::LowerCase(Name.substr(Name.size() - 4)) == ".asz";
}

// Sets SkinLoading for a scope and puts back what it was on every path.
class TSkinLoadingScope {
public:
    // Scopes nest: SetSkinName opens one and LoadPackedSkin another. The inner one puts back true,
    // so the flag stays set until the outer scope ends.
    TSkinLoadingScope() : previous_(SkinLoading) { SkinLoading = true; }
    ~TSkinLoadingScope() { SkinLoading = previous_; }
    TSkinLoadingScope(const TSkinLoadingScope&) = delete;
    TSkinLoadingScope& operator=(const TSkinLoadingScope&) = delete;

private:
    bool previous_;
};

bool CommandLineAsksSkinTest() {
    // Starts at 1 because parameter 0 is the program's own path.
    for (int i = 1; i <= vcl::ParamCount(); ++i)
        if (vcl::LowerCase(vcl::ParamStr(i)) == "/actest")
            return true;
    return false;
}

// Takes out blanks inside the line as well as at its ends, so "A = B" becomes "A=B".
vcl::AnsiString StripBlanks(const vcl::AnsiString& Line) {
    vcl::AnsiString out;
    for (char c : Line)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

} // namespace

vcl::AnsiString ResolveSkinDirectory(const vcl::AnsiString& Setting, const vcl::AnsiString& ProgramDir) {
    vcl::AnsiString dir;
    // One leading ".." is resolved here by skipping three characters. With the program in
    // "C:\App\Bin\", "..\Skins" gives "C:\App\Skins\". The min keeps substr within range for a
    // plain "..", which gives the parent folder itself.
    if (Setting.substr(0, 2) == "..")
        dir = ParentDirectory(ProgramDir) + Setting.substr(std::min<size_t>(3, Setting.size()));
    else if (Setting.substr(0, 2) == ".\\" || Setting.substr(0, 2) == "./")
        dir = ProgramDir + Setting.substr(2);
    else if (IsAbsolutePath(Setting))
        dir = Setting;
    else
        dir = ProgramDir + Setting;
    // A bare root stays itself: "\\" is no root on this system.
    if (dir.size() == 1 && IsSeparator(dir[0]))
        return dir;
    return WithTrailingBackslash(dir);
}

void CheckSkinVersion(const TsSkinData& SkinData, const vcl::AnsiString& SkinName) {
    if (SkinData.Version > 7.99) {
        vcl::ShowMessage("This version of the skin have not complete support by used skin engine release.\r\n"
                         "Components must be updated up to latest version for using this skin.");
        return;
    }
    // Older skins are reported just when the test switch is on the command line: version 6.5 loads
    // silently without it.
    if (SkinData.Version < 7 && CommandLineAsksSkinTest())
        vcl::ShowMessage(
            "You are using an old version of the \"" + SkinName +
            "\" skin. Please, update a skins to latest or contact the skin engine support for "
            "upgrading of existing skin.\r\n\r\nThis notification occurs in design-time only for "
            "your information and will not occur in real-time.");
}

vcl::AnsiString TsSkinManager::ResolveSkinDirectory() const {
    return skin::ResolveSkinDirectory(skinDirectory_, AppDirectory());
}

void TsSkinManager::SetSkinDirectory(const vcl::AnsiString& Value) {
    if (skinDirectory_ == Value)
        return;
    skinDirectory_ = Value;
    // Changes the stored path without loading anything; the next load reads from the new folder.
    tables_.SkinData.SkinPath = ResolveSkinDirectory();
}

vcl::AnsiString TsSkinManager::SkinInfo() const {
    if (!SkinLoaded())
        return "N/A";
    // Works on a copy of the global settings, so the version is written with a point whatever the
    // user's locale, and other formatting is not affected.
    vcl::TFormatSettings settings = vcl::FormatSettings;
    settings.DecimalSeparator = '.';
    return vcl::FloatToStr(tables_.SkinData.Version, settings);
}

// There is no early exit for an unchanged name: SetActive and SetCommonSections pass the current
// name to force a fresh load. While the manager is inactive the name is just stored.
void TsSkinManager::SetSkinName(const vcl::AnsiString& Value) {
    const vcl::AnsiString oldName = skinName_;
    skinName_ = Value;
    if (!active_)
        return;
    if (OnBeforeChange)
        OnBeforeChange(this);
    bool captured = false;
    // The covers must be captured before the load, while the windows still show the old skin.
    if (ExtendedBorders() && !noAutoUpdate_ && animEffects_->SkinChanging()->Active &&
        FormAnimations().CaptureSkinChangeCovers) {
        FormAnimations().CaptureSkinChangeCovers(this);
        captured = true;
    }
    bool updated = false;
    {
        TSkinLoadingScope loading;
        tables_.SkinData.Active = false;
        // LoadPackedSkin adds the extension itself, so "Blue.asz" is stored as "Blue".
        if (EndsWithAsz(skinName_))
            skinName_ = skinName_.substr(0, skinName_.size() - 4);
        try {
            LoadSkin(skinName_);
        } catch (const vcl::Exception& e) {
            // The tables the loader refused were never swapped in: the old skin stays, under its old name.
            skinName_ = oldName;
            ShowErrorBox(e.Message());
        }
        // LoadDirectorySkin clears active_ when it finds no skin at all, and then the windows are
        // told to drop theirs. After a refused load active_ is still set, so UpdateSkin runs and
        // switches the old tables back on.
        if (!active_) {
            RemoveSkin();
        } else if (!noAutoUpdate_) {
            UpdateSkin(true);
            updated = true;
        }
    }
    // Handles a load that cleared active_: RemoveSkin ran in place of UpdateSkin, so no repaint
    // has ended the change that the capture began.
    if (captured && !updated && FormAnimations().FinishSkinChange)
        FormAnimations().FinishSkinChange(this, false);
    if (OnAfterChange)
        OnAfterChange(this);
}

// Name decides which loader runs, but both loaders build their paths from skinName_, so the two
// must agree. A folder is preferred to a packed file of the same name when PushedSkinIni is set.
void TsSkinManager::LoadSkin(const vcl::AnsiString& Name) {
    const vcl::AnsiString dir = ResolveSkinDirectory();
    bool packed = vcl::FileExists(dir + Name + ".asz");
    if (packed && PushedSkinIni && vcl::DirectoryExists(dir + Name))
        packed = false;
    if (packed)
        LoadPackedSkin();
    else
        LoadDirectorySkin();
}

void TsSkinManager::LoadConvertor(const TacSkinConvertor& Convertor, const vcl::AnsiString& SkinPath) {
    std::unique_ptr<vcl::TMemIniFile> ini = PackedSkinOptions(Convertor);
    // The source holds a pointer to Convertor, and the options are passed by reference, so both
    // must stay alive throughout this call.
    LoadSkinTables(*ini, TacSkinSource{SkinPath, &Convertor});
}

void TsSkinManager::LoadPackedSkin() {
    if (!active_)
        return;
    TSkinLoadingScope loading;
    const vcl::AnsiString dir = ResolveSkinDirectory();
    std::unique_ptr<TacSkinConvertor> convertor;
    LoadPackedSkinFile(dir + skinName_ + ".asz", convertor, true);
    // A missing convertor means the file could not be opened. SetSkinName catches this exception
    // and restores the old name; ReloadSkin lets it pass to its caller.
    if (!convertor)
        throw vcl::EFOpenError("Cannot open file \"" + dir + skinName_ + ".asz\"");
    LoadConvertor(*convertor, dir);
    CacheCommonIndexes();
}

// Tries three sources in order: pushed options, the folder's Options.dat, then the internal skins.
void TsSkinManager::LoadDirectorySkin() {
    if (!active_)
        return;
    TSkinLoadingScope loading;
    const vcl::AnsiString skinPath = ResolveSkinDirectory() + skinName_ + "\\";
    const vcl::AnsiString optionsFile = skinPath + "Options.dat";
    if (pushedIni_) {
        // The options come from pushedIni_, and the added underscore keeps the name apart from the
        // folder's real Options.dat.
        vcl::TMemIniFile ini(optionsFile + "_");
        ini.SetStrings(pushedIni_);
        LoadSkinTables(ini, TacSkinSource{skinPath, nullptr});
    } else if (vcl::FileExists(optionsFile)) {
        std::unique_ptr<vcl::TMemIniFile> ini = FolderSkinOptions(skinPath);
        LoadSkinTables(*ini, TacSkinSource{skinPath, nullptr});
    } else {
        int index = internalSkins_->IndexOf(skinName_);
        // An unknown name falls back to the first internal skin, and skinName_ changes with it so
        // that the property names what was really loaded.
        if (index < 0 && internalSkins_->Count() > 0) {
            index = 0;
            skinName_ = internalSkins_->Items(0)->Name();
        }
        // Nothing is left to load, so the manager switches itself off; SetSkinName sees this and
        // removes the skin.
        if (index < 0) {
            active_ = false;
            return;
        }
        vcl::TMemoryStream* data = internalSkins_->Items(index)->PackedData();
        // An internal skin with no data still loads, from empty options and an empty source.
        if (data->Size() == 0) {
            vcl::TMemIniFile empty;
            LoadSkinTables(empty, TacSkinSource{});
        } else {
            TacSkinConvertor convertor;
            // Reading must start at the beginning, because an earlier load may have left the
            // position elsewhere.
            data->SetPosition(0);
            convertor.SetSource(data);
            ReadPackedSkin(convertor);
            LoadConvertor(convertor, vcl::AnsiString());
        }
    }
    CacheCommonIndexes();
}

void TsSkinManager::ReloadSkin() {
    TSkinLoadingScope loading;
    if (vcl::FileExists(ResolveSkinDirectory() + skinName_ + ".asz"))
        LoadPackedSkin();
    else
        LoadDirectorySkin();
}

void TsSkinManager::SetHueOffset(int32_t Value) {
    if (hueOffset_ == Value)
        return;
    hueOffset_ = Value;
    // While components are being loaded or read the value is just stored. Otherwise the tables are
    // rebuilt, and RepaintForms gets true because no UpdateSkin call has put up the covers.
    if (active_ && !LoadingOrReading()) {
        ReloadSkin();
        if (!noAutoUpdate_)
            RepaintForms(true);
    }
}

void TsSkinManager::SetSaturation(int32_t Value) {
    if (saturation_ == Value)
        return;
    saturation_ = Value;
    if (active_ && !LoadingOrReading()) {
        ReloadSkin();
        if (!noAutoUpdate_)
            RepaintForms(true);
    }
}

void TsSkinManager::SetExtendedBorders(bool Value) {
    if (extendedBorders_ == Value)
        return;
    extendedBorders_ = Value;
    if (!SkinLoaded())
        return;
    {
        TSkinLoadingScope loading;
        UpdateShadowTemplates();
        ReloadSkin();
    }
    if (!LoadingOrReading() && !noAutoUpdate_)
        RepaintForms(true);
}

void TsSkinManager::SetCommonSections(vcl::TStringList* Value) {
    commonSections_->Assign(Value);
    for (int i = 0; i < commonSections_->Count(); ++i) {
        const vcl::AnsiString& line = commonSections_->Strings(i);
        // Lines starting with a semicolon are comments and keep their blanks.
        if (!line.empty() && line[0] != ';')
            commonSections_->Put(i, StripBlanks(line));
    }
    if (!skinName_.empty())
        SetSkinName(skinName_);
}

void TsSkinManager::SetActive(bool Value) {
    if (active_ == Value)
        return;
    active_ = Value;
    // active_ is set before this call, since SetSkinName returns early when it is false.
    if (Value) {
        SetSkinName(skinName_);
        return;
    }
    if (!LoadingOrReading())
        RemoveSkin();
    // The tables may just have been emptied, so the cached indexes are looked up again and the
    // shadow images are dropped.
    CacheCommonIndexes();
}

void TsSkinManager::RefreshIfActive(bool Animate) {
    if (active_)
        UpdateSkin(Animate);
}

void TsSkinManager::EndNoAutoUpdate(bool Animate, bool WithAnimation) {
    noAutoUpdate_ = false;
    TacSkinChanging* changing = animEffects_->SkinChanging();
    const bool was = changing->Active;
    // The animation switch is turned off for this one refresh and put back on both the normal and
    // the exception path, so the user's setting survives.
    if (!WithAnimation)
        changing->Active = false;
    try {
        RefreshIfActive(Animate);
    } catch (...) {
        changing->Active = was;
        throw;
    }
    changing->Active = was;
}

void TsSkinManager::BroadcastSkinCommand(uint16_t Code) {
    vcl::TMessage message =
        FillMessageRec(SM_ALPHACMD, SkinCommandParam(Code), reinterpret_cast<LPARAM>(this));
    BroadcastToForms(message);
}

void TsSkinManager::UpdateSkin(bool Animate) {
    if (LoadingOrReading())
        return;
    // A glow shows the old skin's colours.
    ClearGlowEffects(false);
    // Covers go up before the broadcast, so the forms change underneath them.
    if (Animate && FormAnimations().ShowSkinChangeCovers)
        FormAnimations().ShowSkinChangeCovers(this);
    skinableMenus_->BorderWidth = -1;
    // The skin counts as inactive while forms handle SCMD_SKINLOADED and becomes active once all
    // have been told.
    tables_.SkinData.Active = false;
    {
        const bool previous = SkinBroadcasting;
        SkinBroadcasting = true;
        try {
            CacheCommonIndexes();
            BroadcastSkinCommand(SCMD_SKINLOADED);
        } catch (...) {
            SkinBroadcasting = previous;
            throw;
        }
        SkinBroadcasting = false;
    }
    tables_.SkinData.Active = true;
    // RemoveSkin takes the hook away, so the next update of the default manager has to install it
    // again.
    if (IsDefault() && !hookInstalled_)
        InstallWindowHook();
    if (Animate)
        RepaintForms(false);
}

void TsSkinManager::ClearSkinTables() {
    TacSkinTables empty;
    // The path comes from the directory setting, not from the skin, so it survives the clearing.
    empty.SkinData.SkinPath = tables_.SkinData.SkinPath;
    tables_ = std::move(empty);
}

void TsSkinManager::RemoveSkin() {
    removing_ = true;
    ClearGlowEffects(false);
    RemoveWindowHook();
    tables_.SkinData.Active = false;
    try {
        // Forms are told before the tables are cleared, so they can still read them while handling
        // the command. If a handler throws, the tables stay and removing_ is reset.
        BroadcastSkinCommand(SCMD_SKINREMOVED);
    } catch (...) {
        removing_ = false;
        throw;
    }
    ClearSkinTables();
    removing_ = false;
}

void TsSkinManager::RepaintForms(bool Animate) {
    // Running fades are stopped first so that they do not draw over the refreshed windows.
    BroadcastSkinCommand(SCMD_STOPFADE);
    if (LoadingOrReading()) {
        BroadcastSkinCommand(SCMD_REFRESH);
    } else {
        if (Animate && FormAnimations().ShowSkinChangeCovers)
            FormAnimations().ShowSkinChangeCovers(this);
        BroadcastSkinCommand(SCMD_REFRESH);
        if (FormAnimations().FinishSkinChange)
            FormAnimations().FinishSkinChange(this, true);
    }
    // Windows in the provider list need not belong to VCL forms, so the broadcast may miss them.
    RedrawForeignWindows();
}

void TsSkinManager::CacheCommonIndexes() {
    TacCommonIndexes indexes;
    indexes.GlobalInfo = FindSectionIndex("GLOBALINFO");
    if (indexes.GlobalInfo >= 0) {
        // The order of these names fixes the slots: "EXBORDER" is at index 9, and ExBorderMaskSlot
        // must point to it.
        static constexpr const char* kGlobalMasks[10] = {
            "BOXCHECKED",  "BOXUNCHECKED", "BOXGRAYED",      "RADIOCHECKED", "RADIOUNCHECKED",
            "RADIOGRAYED", "SMALLCHECKED", "SMALLUNCHECKED", "SMALLGRAYED",  "EXBORDER"};
        for (size_t i = 0; i < 10; ++i)
            indexes.GlobalMasks[i] = FindMaskIndex(indexes.GlobalInfo, "GLOBALINFO", kGlobalMasks[i]);
    }
    indexes.ComboBtn = FindSectionIndex("COMBOBTN");
    if (indexes.ComboBtn >= 0) {
        indexes.ComboBtnBorder = FindMaskIndex(indexes.ComboBtn, "COMBOBTN", "BORDERSMASK");
        indexes.ComboBtnPattern = FindTextureIndex(indexes.ComboBtn, "COMBOBTN", "PATTERN");
        indexes.ComboBtnHotPattern = FindTextureIndex(indexes.ComboBtn, "COMBOBTN", "HOTPATTERN");
    }
    // The glyph comes from the COMBOBOX section, not from COMBOBTN, so it can exist when the
    // button section does not.
    if (const int32_t combo = FindSectionIndex("COMBOBOX"); combo >= 0)
        indexes.ComboGlyph = FindMaskIndex(combo, "COMBOBOX", "GLYPHMASK");
    static constexpr const char* kTabs[4] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
    // Slot 0 of each pair is the section and slot 1 its border mask, searched for if the section
    // exists.
    for (size_t i = 0; i < 4; ++i) {
        indexes.Tabs[i][0] = FindSectionIndex(kTabs[i]);
        if (indexes.Tabs[i][0] >= 0)
            indexes.Tabs[i][1] = FindMaskIndex(indexes.Tabs[i][0], kTabs[i], "BORDERSMASK");
    }
    auto scroll = [this](const char* Section, bool Glyph) {
        TacScrollIndexes s;
        s.Section = FindSectionIndex(Section);
        if (s.Section < 0)
            return s;
        s.BordersMask = FindMaskIndex(s.Section, Section, "BORDERSMASK");
        if (Glyph)
            s.GlyphMask = FindMaskIndex(s.Section, Section, "GLYPHMASK");
        s.Pattern = FindTextureIndex(s.Section, Section, "PATTERN");
        s.HotPattern = FindTextureIndex(s.Section, Section, "HOTPATTERN");
        return s;
    };
    static constexpr const char* kButtons[6] = {"SCROLLBTNTOP",   "SCROLLBTNBOTTOM", "SCROLLBTNLEFT",
                                                "SCROLLBTNRIGHT", "SCROLLSLIDERV",   "SCROLLSLIDERH"};
    for (size_t i = 0; i < 6; ++i)
        indexes.ScrollButtons[i] = scroll(kButtons[i], true);
    static constexpr const char* kBars[4] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"};
    for (size_t i = 0; i < 4; ++i)
        indexes.ScrollBars[i] = scroll(kBars[i], false);
    // The sections' border and corner masks were looked up by the load that built these tables.
    commonIndexes_ = indexes;
    // Must follow the assignment above, because it reads the EXBORDER index from commonIndexes_.
    UpdateShadowTemplates();
}

void TsSkinManager::UpdateShadowTemplates() {
    // Old images and sizes go first, so each early exit leaves no shadow behind.
    shadowActive_.reset();
    shadowInactive_.reset();
    shadowSize_ = vcl::TRect{0, 0, 0, 0};
    if (!active_ || !ExtendedBorders())
        return;
    const int32_t exBorder = commonIndexes_.GlobalMasks[ExBorderMaskSlot];
    const int32_t formOffset = tables_.SkinData.FormOffset;
    auto frameCopy = [](const TsMaskData& Mask, int Frame) {
        auto bmp = std::make_unique<vcl::TBitmap>();
        bmp->SetPixelFormat(vcl::pf32bit);
        const int32_t w = MaskFrameWidth(Mask), h = MaskFrameHeight(Mask);
        bmp->SetSize(w, h);
        // Frames lie side by side in the mask: with a frame width of 30, frame 1 is copied from x
        // 30 to 60.
        bmp->Canvas()->CopyRect(vcl::TRect{0, 0, w, h}, Mask.Bmp->Canvas(),
                                vcl::TRect{Frame * w, 0, Frame * w + w, h});
        return bmp;
    };
    if (IsValidMaskIndex(exBorder) && tables_.Masks[size_t(exBorder)].Bmp) {
        const TsMaskData& mask = tables_.Masks[size_t(exBorder)];
        // In the other mode the form offset is taken off each border: a left border of 20 with an
        // offset of 8 gives 12.
        if (tables_.SkinData.BorderMode != 0)
            shadowSize_ = vcl::TRect{formOffset, formOffset, formOffset, formOffset};
        else
            shadowSize_ = vcl::TRect{MaskBorderLeft(mask) - formOffset, MaskBorderTop(mask) - formOffset,
                                     MaskBorderRight(mask) - formOffset, MaskBorderBottom(mask) - formOffset};
        shadowInactive_ = frameCopy(mask, 0);
        // A mask with a single frame serves both states.
        shadowActive_ = frameCopy(mask, mask.ImageCount > 1 ? 1 : 0);
    } else if (exBorder < 0) {
        shadowSize_ = vcl::TRect{11, 10, 11, 12};
        for (auto [target, isActive] :
             {std::pair{&shadowActive_, true}, std::pair{&shadowInactive_, false}}) {
            if (vcl::TBitmap* builtIn = BuiltInShadow(isActive)) {
                *target = std::make_unique<vcl::TBitmap>();
                (*target)->Assign(builtIn);
            }
        }
    }
    // Sizes below 0 would move a window's frame image off its window.
    shadowSize_ = vcl::TRect(std::max<LONG>(0, shadowSize_.left), std::max<LONG>(0, shadowSize_.top),
                             std::max<LONG>(0, shadowSize_.right), std::max<LONG>(0, shadowSize_.bottom));
    for (vcl::TBitmap* bmp : {shadowActive_.get(), shadowInactive_.get()})
        if (bmp)
            ZeroWhiteTransparentPixels(bmp);
}

// Kinds 0 lists folders, 1 lists packed files and other values list both; internal skins are
// listed in each case. DefaultName is filled in if it arrives empty, with the first skin found,
// before sorting.
void TsSkinManager::ListSkins(vcl::TStrings* List, int Kinds, vcl::AnsiString& DefaultName) const {
    List->Clear();
    vcl::TStringList names;
    for (int i = 0; i < internalSkins_->Count(); ++i) {
        names.Add(internalSkins_->Items(i)->Name());
        if (DefaultName.empty())
            DefaultName = internalSkins_->Items(i)->Name();
    }
    const vcl::AnsiString dir = ResolveSkinDirectory();
    vcl::TSearchRec rec;
    if (DirFindFirst(dir + "*.*", vcl::faDirectory, rec) == 0) {
        do {
            // Skips "." and "..", along with other names that begin with a dot. In this loop
            // continue still runs DirFindNext, so the search moves on.
            if (rec.Name.empty() || rec.Name[0] == '.')
                continue;
            vcl::AnsiString name;
            // A search with faDirectory returns ordinary files too, so the attribute is tested for
            // each entry.
            const bool isDir = (rec.Attr & vcl::faDirectory) != 0;
            if (isDir && Kinds != 1 && vcl::FileExists(dir + rec.Name + "\\Options.dat"))
                name = rec.Name;
            else if (!isDir && Kinds != 0 && EndsWithAsz(rec.Name))
                name = rec.Name.substr(0, rec.Name.size() - 4);
            if (name.empty())
                continue;
            names.Add(name);
            if (DefaultName.empty())
                DefaultName = name;
        } while (DirFindNext(rec) == 0);
        DirFindClose(rec);
    }
    names.Sort();
    List->Assign(&names);
}

} // namespace skin
