// The skin manager: the component that owns the application's skin. The first one created is the default
// manager of every skinned control that names none.
//
// It chooses where the skin comes from (a folder, a packed ".asz" file, a skin stored in the form stream or
// one pushed by another program), has it read into one complete set of tables, tells every window about the
// change with the skin command, and keeps the two hooks: the thread's window-creation hook (default manager,
// while a skin is up) and the application window's hook (first manager).
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win32/win32.h"
#include "skin/core/sConst.h"
#include "skin/core/sMaskData.h"

namespace vcl {
class TMenuItem;
}

namespace skin {

class TsSkinManager;
class TsSkinableMenus;

// The first manager created, or the one whose IsDefault was last set; nullptr when none exists.
extern TsSkinManager* DefaultManager;

// Set while a skin is being read (by any manager); restored on every path.
extern bool SkinLoading;
// Set while a manager broadcasts a newly loaded skin; a control that takes SCMD_SKINLOADED clears it.
extern bool SkinBroadcasting;
// The section whose data changed, for SCMD_SECTIONCHANGED; empty otherwise.
extern vcl::AnsiString ChangedSectionName;
// Set for the rest of the run once another program pushed a skin by WM_COPYDATA.
extern bool PushedSkinIni;

// The thread's window-creation hook, installed by the default manager while it has a skin; 0 otherwise.
extern HHOOK CbtHookHandle;
// What the window-creation hook runs. Until foreign windows are skinned it only passes the call on.
extern HOOKPROC CbtHookProcedure;
LRESULT CALLBACK PassCbtHook(int Code, WPARAM WParam, LPARAM LParam);

// The option of iconic thumbnails for the task bar; nothing sets it, so SetIconicRepresentation is inert.
extern bool IconicThumbnails;
void SetIconicRepresentation(HWND FormWnd, bool Flag);

// The window recorded by the skin-preview hand-shake; 0 until one is recorded, and no push is taken then.
extern HWND PreviewWindow;

// The record another program pushes with WM_COPYDATA (wParam 7).
inline constexpr WPARAM SkinPushWParam = 7;
inline constexpr int32_t SkinPushMagic = 0xA400;
inline constexpr size_t SkinPushRecordSize = 30646;
struct TacSkinPush {
    vcl::AnsiString SkinName;
    vcl::AnsiString SkinDirectory;
    vcl::AnsiString IniText;
};
// The record of a WM_COPYDATA push; nothing for another wParam, a short or missing block or another magic.
// A text that fills its whole field takes the whole field.
std::optional<TacSkinPush> ReadSkinPush(WPARAM WParam, const COPYDATASTRUCT* Data);
// Loads the pushed skin into Manager; Message.Result becomes 1 when a push was taken.
void HandleSkinPushMessage(TsSkinManager* Manager, vcl::TMessage& Message);
// The provider's gate for WM_COPYDATA: only after its form's own handling left Result 0, only for the preview
// window and not while a push is being handled. True when the push was handed on.
bool SkinPushGate(TsSkinManager* Manager, HWND FormWnd, vcl::TMessage& Message);

// The skin directory setting made absolute against the program's folder (with its trailing separator),
// with a trailing backslash. A leading separator, a drive or a UNC name is absolute; ".." stops at a root.
vcl::AnsiString ResolveSkinDirectory(const vcl::AnsiString& Setting, const vcl::AnsiString& ProgramDir);
// The notices for a skin of a newer version than the engine, and (asked with "/actest") of an old one.
void CheckSkinVersion(const TsSkinData& SkinData, const vcl::AnsiString& SkinName);

// The built-in shadow templates "acSHDA" (active) and "acSHDI" (inactive), decoded at start-up; nullptr
// before start-up, after finalisation, or when the program lacks them.
vcl::TBitmap* BuiltInShadow(bool Active);

// The system is of the NT family (GetVersionEx's platform id 2), read at start-up; the manager hooks the
// application's main window only there.
extern bool IsNTPlatform;

// The notice a "/acver" parameter shows at start-up.
inline constexpr const char* SkinEngineVersionNotice = "Skin engine v7.34";

// Start-up: reads the platform and, when a parameter is "/acver" in any letter case, shows the engine's
// version.
void sSkinManagerStartup();
void sSkinManagerFinalize();

using TacGetExtraLineData =
    std::function<void(vcl::TMenuItem* FirstItem, vcl::AnsiString& SkinSection, vcl::AnsiString& Caption,
                       vcl::TBitmap*& Glyph, bool& LineVisible)>;

class TacSkinEffects : public vcl::TPersistent {
    VCL_CLASS(TacSkinEffects, vcl::TPersistent)
public:
    explicit TacSkinEffects(TsSkinManager* Manager) : manager_(Manager) {}
    TsSkinManager* Manager() const { return manager_; }
    bool AllowGlowing() const { return allowGlowing_; }
    void SetAllowGlowing(bool Value) { allowGlowing_ = Value; }

private:
    static void DescribeClass(vcl::TClassBuilder<TacSkinEffects>& c);
    TsSkinManager* manager_;
    bool allowGlowing_ = true;
};

class TacBtnEffects : public vcl::TPersistent {
    VCL_CLASS(TacBtnEffects, vcl::TPersistent)
public:
    TacBtnEffects() = default;
    TacBtnEvents Events() const { return events_; }
    void SetEvents(TacBtnEvents Value) { events_ = Value; }
    TsSkinManager* Manager = nullptr;

private:
    static void DescribeClass(vcl::TClassBuilder<TacBtnEffects>& c);
    TacBtnEvents events_{beMouseEnter, beMouseLeave, beMouseDown, beMouseUp};
};

class TacFormAnimation : public vcl::TPersistent {
    VCL_CLASS(TacFormAnimation, vcl::TPersistent)
public:
    TacFormAnimation() = default;
    bool Active() const { return active_; }
    void SetActive(bool Value) { active_ = Value; }
    uint16_t Time() const { return time_; }
    void SetTime(uint16_t Value) { time_ = Value; }
    TacAnimType Mode() const { return mode_; }
    void SetMode(TacAnimType Value) { mode_ = Value; }

private:
    static void DescribeClass(vcl::TClassBuilder<TacFormAnimation>& c);
    bool active_ = true;
    uint16_t time_ = 0;
    TacAnimType mode_ = atAero;
};

class TacFormShow : public TacFormAnimation {
    VCL_CLASS(TacFormShow, TacFormAnimation)
private:
    static void DescribeClass(vcl::TClassBuilder<TacFormShow>& c);
};

class TacFormHide : public TacFormAnimation {
    VCL_CLASS(TacFormHide, TacFormAnimation)
private:
    static void DescribeClass(vcl::TClassBuilder<TacFormHide>& c);
};

class TacPageChange : public TacFormAnimation {
    VCL_CLASS(TacPageChange, TacFormAnimation)
};

class TacDialogShow : public vcl::TPersistent {
    VCL_CLASS(TacDialogShow, vcl::TPersistent)
public:
    TacDialogShow() = default;
    uint16_t Time() const { return time_; }
    void SetTime(uint16_t Value) { time_ = Value; }
    TacAnimType Mode() const { return mode_; }
    void SetMode(TacAnimType Value) { mode_ = Value; }

private:
    static void DescribeClass(vcl::TClassBuilder<TacDialogShow>& c);
    uint16_t time_ = 0;
    TacAnimType mode_ = atAero;
};

class TacSkinChanging : public vcl::TPersistent {
    VCL_CLASS(TacSkinChanging, vcl::TPersistent)
public:
    TacSkinChanging() = default;
    uint16_t Time() const { return time_; }
    void SetTime(uint16_t Value) { time_ = Value; }
    TacAnimType Mode() const { return mode_; }
    void SetMode(TacAnimType Value) { mode_ = Value; }
    // Not published: switched off by EndNoAutoUpdate to reload without the animation.
    bool Active = true;

private:
    static void DescribeClass(vcl::TClassBuilder<TacSkinChanging>& c);
    uint16_t time_ = 100;
    TacAnimType mode_ = atFading;
};

class TacMinimizing : public vcl::TPersistent {
    VCL_CLASS(TacMinimizing, vcl::TPersistent)
public:
    TacMinimizing() = default;
    uint16_t Time() const { return time_; }
    void SetTime(uint16_t Value) { time_ = Value; }

private:
    static void DescribeClass(vcl::TClassBuilder<TacMinimizing>& c);
    uint16_t time_ = 200;
};

class TacBlendOnMoving : public vcl::TPersistent {
    VCL_CLASS(TacBlendOnMoving, vcl::TPersistent)
public:
    TacBlendOnMoving() = default;
    bool Active() const { return active_; }
    void SetActive(bool Value) { active_ = Value; }
    uint8_t BlendValue() const { return blendValue_; }
    void SetBlendValue(uint8_t Value) { blendValue_ = Value; }
    uint16_t Time() const { return time_; }
    void SetTime(uint16_t Value) { time_ = Value; }

private:
    static void DescribeClass(vcl::TClassBuilder<TacBlendOnMoving>& c);
    bool active_ = false;
    uint8_t blendValue_ = 170;
    uint16_t time_ = 1000;
};

class TacAnimEffects : public vcl::TPersistent {
    VCL_CLASS(TacAnimEffects, vcl::TPersistent)
public:
    explicit TacAnimEffects(TsSkinManager* Manager);
    ~TacAnimEffects() override;

    TacBlendOnMoving* BlendOnMoving() const { return blendOnMoving_.get(); }
    TacBtnEffects* Buttons() const { return buttons_.get(); }
    TacDialogShow* DialogShow() const { return dialogShow_.get(); }
    TacFormShow* FormShow() const { return formShow_.get(); }
    TacFormHide* FormHide() const { return formHide_.get(); }
    TacFormHide* DialogHide() const { return dialogHide_.get(); }
    TacMinimizing* Minimizing() const { return minimizing_.get(); }
    TacPageChange* PageChange() const { return pageChange_.get(); }
    TacSkinChanging* SkinChanging() const { return skinChanging_.get(); }
    TsSkinManager* Manager;

private:
    static void DescribeClass(vcl::TClassBuilder<TacAnimEffects>& c);
    std::unique_ptr<TacBlendOnMoving> blendOnMoving_;
    std::unique_ptr<TacBtnEffects> buttons_;
    std::unique_ptr<TacDialogShow> dialogShow_;
    std::unique_ptr<TacFormShow> formShow_;
    std::unique_ptr<TacFormHide> formHide_;
    std::unique_ptr<TacFormHide> dialogHide_;
    std::unique_ptr<TacMinimizing> minimizing_;
    std::unique_ptr<TacPageChange> pageChange_;
    std::unique_ptr<TacSkinChanging> skinChanging_;
};

// The class names, one list per kind of window adapter, that the adapters take over.
class ThirdPartyList : public vcl::TPersistent {
    VCL_CLASS(ThirdPartyList, vcl::TPersistent)
public:
    static constexpr int Count = 18;
    ThirdPartyList();
    // The list of adapter kind `Index`, one class name per line; " " stands for "no class".
    const vcl::AnsiString& Item(int Index) const { return items_[Index]; }
    void SetItem(int Index, const vcl::AnsiString& Value) { items_[Index] = Value; }

private:
    static void DescribeClass(vcl::TClassBuilder<ThirdPartyList>& c);
    vcl::AnsiString items_[Count];
};

class TacMenuSupport : public vcl::TPersistent {
    VCL_CLASS(TacMenuSupport, vcl::TPersistent)
public:
    TacMenuSupport();
    ~TacMenuSupport() override;
    const vcl::AnsiString& IcoLineSkin() const { return icoLineSkin_; }
    void SetIcoLineSkin(const vcl::AnsiString& Value) { icoLineSkin_ = Value; }
    bool UseExtraLine() const { return useExtraLine_; }
    void SetUseExtraLine(bool Value) { useExtraLine_ = Value; }
    int32_t ExtraLineWidth() const { return extraLineWidth_; }
    void SetExtraLineWidth(int32_t Value) { extraLineWidth_ = Value; }
    vcl::TFont* ExtraLineFont() const { return extraLineFont_.get(); }
    void SetExtraLineFont(vcl::TFont* Value) { extraLineFont_->Assign(Value); }

private:
    static void DescribeClass(vcl::TClassBuilder<TacMenuSupport>& c);
    vcl::AnsiString icoLineSkin_;
    bool useExtraLine_ = false;
    int32_t extraLineWidth_ = 32;
    std::unique_ptr<vcl::TFont> extraLineFont_;
};

// A skin kept in the form stream: its packed data and what describes it.
class TsStoredSkin : public vcl::TCollectionItem {
    VCL_CLASS(TsStoredSkin, vcl::TCollectionItem)
public:
    explicit TsStoredSkin(vcl::TCollection* Collection);
    ~TsStoredSkin() override;
    void Assign(vcl::TPersistent* Source) override;
    void DefineProperties(vcl::TFiler* Filer) override;
    vcl::AnsiString DisplayName() const override { return name_.empty() ? ClassName() : name_; }

    const vcl::AnsiString& Name() const { return name_; }
    void SetName(const vcl::AnsiString& Value) { name_ = Value; }
    vcl::TBitmap* MasterBitmap() const { return masterBitmap_.get(); }
    void SetMasterBitmap(vcl::TBitmap* Value) { masterBitmap_->Assign(Value); }
    vcl::TMemoryStream* PackedData() const { return packedData_.get(); }

    vcl::TColor Shadow1Color = vcl::clBlack;
    int32_t Shadow1Offset = 0;
    int32_t Shadow1Blur = -1;
    int32_t Shadow1Transparency = 0;
    vcl::TColor BorderColor = vcl::TColor(0xFF00FF);
    double Version = 0;
    // Not published: a value stored beside Version that only assignment carries.
    int32_t VersionExtra = 0;
    vcl::AnsiString Author;
    vcl::AnsiString Description;

private:
    static void DescribeClass(vcl::TClassBuilder<TsStoredSkin>& c);
    vcl::AnsiString name_;
    std::unique_ptr<vcl::TBitmap> masterBitmap_;
    std::unique_ptr<vcl::TMemoryStream> packedData_;
};

class TsStoredSkins : public vcl::TCollection {
    VCL_CLASS(TsStoredSkins, vcl::TCollection)
public:
    explicit TsStoredSkins(TsSkinManager* AOwner);
    TsStoredSkin* Items(int Index) const { return static_cast<TsStoredSkin*>(TCollection::Items(Index)); }
    // The first skin named exactly `Name`, -1 when none.
    int IndexOf(const vcl::AnsiString& Name) const;

protected:
    vcl::TPersistent* GetOwner() const override;

private:
    TsSkinManager* owner_;
};

// Indexes the adapters read often, taken after every load; -1 when absent.
struct TacScrollIndexes {
    int32_t Section = -1;
    int32_t BordersMask = -1;
    int32_t GlyphMask = -1;
    int32_t Pattern = -1;
    int32_t HotPattern = -1;
};
struct TacCommonIndexes {
    int32_t GlobalInfo = -1;
    // GLOBALINFO's BOXCHECKED ... SMALLGRAYED, then EXBORDER.
    std::array<int32_t, 10> GlobalMasks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t ComboBtn = -1;
    int32_t ComboBtnBorder = -1;
    int32_t ComboBtnPattern = -1;
    int32_t ComboBtnHotPattern = -1;
    int32_t ComboGlyph = -1;
    // TABTOP, TABBOTTOM, TABLEFT, TABRIGHT: section and BORDERSMASK.
    std::array<std::array<int32_t, 2>, 4> Tabs{{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
    // SCROLLBTNTOP, SCROLLBTNBOTTOM, SCROLLBTNLEFT, SCROLLBTNRIGHT, SCROLLSLIDERV, SCROLLSLIDERH.
    std::array<TacScrollIndexes, 6> ScrollButtons{};
    // SCROLLBAR1H, SCROLLBAR1V, SCROLLBAR2H, SCROLLBAR2V (no glyph).
    std::array<TacScrollIndexes, 4> ScrollBars{};
};
inline constexpr int ExBorderMaskSlot = 9;

enum class TacShowState { Ignore, Restore, Minimize };

class TsSkinManager : public vcl::TComponent {
    VCL_CLASS(TsSkinManager, vcl::TComponent)
public:
    explicit TsSkinManager(vcl::TComponent* AOwner);
    ~TsSkinManager() override;
    void AfterConstruction() override;
    void Loaded() override;

    TacSkinEffects* Effects() const { return effects_.get(); }
    // The stored flag, in force only where layered windows exist.
    bool ExtendedBorders() const;
    void SetExtendedBorders(bool Value);
    bool SkinnedPopups() const { return skinnedPopups_; }
    void SetSkinnedPopups(bool Value);
    TacAnimEffects* AnimEffects() const { return animEffects_.get(); }
    bool IsDefault() const { return DefaultManager == this; }
    // True (or any value while no default exists) makes this the default manager, moving the window-creation
    // hook to it, and reloads or removes its skin.
    void SetIsDefault(bool Value);
    bool Active() const { return active_; }
    void SetActive(bool Value);
    vcl::TStringList* CommonSections() const { return commonSections_.get(); }
    // Takes the lines without blanks (comments kept) and reloads when a skin is named.
    void SetCommonSections(vcl::TStringList* Value);
    int32_t Saturation() const { return saturation_; }
    void SetSaturation(int32_t Value);
    int32_t HueOffset() const { return hueOffset_; }
    void SetHueOffset(int32_t Value);
    TsStoredSkins* InternalSkins() const { return internalSkins_.get(); }
    void SetInternalSkins(TsStoredSkins* Value) { internalSkins_->Assign(Value); }
    TacMenuSupport* MenuSupport() const { return menuSupport_.get(); }
    const vcl::AnsiString& SkinDirectory() const { return skinDirectory_; }
    void SetSkinDirectory(const vcl::AnsiString& Value);
    const vcl::AnsiString& SkinName() const { return skinName_; }
    // Chooses the source of the named skin, loads it and tells every window; a load that fails shows its
    // message once and keeps the previous skin and name.
    void SetSkinName(const vcl::AnsiString& Value);
    // The loaded skin's VERSION with '.' as separator, "N/A" while none is loaded.
    vcl::AnsiString SkinInfo() const;
    TacSkinningRules SkinningRules() const { return skinningRules_; }
    void SetSkinningRules(TacSkinningRules Value) { skinningRules_ = Value; }
    ThirdPartyList* ThirdParty() const { return thirdParty_.get(); }
    vcl::AnsiString Version() const { return "7.34"; }

    // Whether a skin is loaded and told to the windows.
    bool SkinLoaded() const { return tables_.SkinData.Active; }
    // The case-sensitive class names of adapter kind Index, one per line.
    const vcl::TStringList& ThirdLists(int Index) const { return *thirdLists_[size_t(Index)]; }
    // Copies the ThirdParty properties into the lists (only empty properties get their defaults first), or
    // the lists back into the properties.
    void UpdateThirdPartyLists(bool FromProperties);

    // The skin directory as an absolute folder with a trailing backslash.
    vcl::AnsiString ResolveSkinDirectory() const;
    // The stored skins, then (kinds 0 folders, 1 packs, 2 both) the skins of the skin directory, sorted.
    void ListSkins(vcl::TStrings* List, int Kinds, vcl::AnsiString& DefaultName) const;

    void UpdateSkin(bool Animate);
    void RemoveSkin();
    // Set while RemoveSkin tells the windows, so that a receiver can tell a removal from a change.
    bool SkinRemoving() const { return removing_; }
    void RepaintForms(bool Animate);
    void RefreshIfActive(bool Animate);
    void BeginNoAutoUpdate() { noAutoUpdate_ = true; }
    void EndNoAutoUpdate(bool Animate, bool WithAnimation);
    bool NoAutoUpdate() const { return noAutoUpdate_; }
    void CacheCommonIndexes();
    const TacCommonIndexes& CommonIndexes() const { return commonIndexes_; }
    // Shadow templates of the extended borders and their four sizes (never below 0).
    void UpdateShadowTemplates();
    vcl::TBitmap* ShadowActive() const { return shadowActive_.get(); }
    vcl::TBitmap* ShadowInactive() const { return shadowInactive_.get(); }
    const vcl::TRect& ShadowSize() const { return shadowSize_; }

    // The window-creation hook: installed by the default manager only, at most one at a time.
    void InstallWindowHook();
    void RemoveWindowHook();
    bool HookInstalled() const { return hookInstalled_; }
    // The application window's hook of the first manager; true consumes the message.
    bool MainWindowHook(vcl::TMessage& Message);
    bool MainWindowHooked() const { return mainWindowHooked_; }
    TacShowState ShowState() const { return showState_; }

    // Marks Wnd as the control the mouse is over: SCMD_MOUSEINACTIVE to the previous one and
    // SCMD_MOUSEACTIVE to Wnd, each with this manager; a zero handle gets nothing.
    void SetActiveControl(HWND Wnd);
    HWND ActiveControl() const { return activeControl_; }
    // The manager's skinned menus; never null while the manager lives.
    TsSkinableMenus* SkinableMenus() const { return skinableMenus_.get(); }

    // The loaded skin's tables; empty before the first load.
    const TacSkinTables& Tables() const { return tables_; }
    // Builds a fresh set from the options, the source and CommonSections and swaps it in; a load that
    // raises leaves the current tables as they were.
    void LoadSkinTables(vcl::TCustomIniFile& Ini, const TacSkinSource& Source);
    // Runs once GLOBALINFO is read, before the sections; raising refuses the skin. Set to the two notices.
    TacSkinVersionCheck OnCheckSkinVersion;

    int32_t FindSectionIndex(const vcl::AnsiString& Name) const {
        return skin::FindSectionIndex(tables_, Name);
    }
    bool IsValidSectionIndex(int32_t Index) const { return skin::IsValidSectionIndex(tables_, Index); }
    bool IsValidMaskIndex(int32_t Index) const { return skin::IsValidMaskIndex(tables_, Index); }
    int32_t FindOwnMaskIndex(const vcl::AnsiString& Section, const vcl::AnsiString& Key) const {
        return skin::FindOwnMaskIndex(tables_, Section, Key);
    }
    int32_t FindMaskIndex(int32_t SectionIndex, const vcl::AnsiString& Section,
                          const vcl::AnsiString& Key) const {
        return skin::FindMaskIndex(tables_, SectionIndex, Section, Key);
    }
    int32_t FindTextureIndex(int32_t SectionIndex, const vcl::AnsiString& Section,
                             const vcl::AnsiString& Key) const {
        return skin::FindTextureIndex(tables_, SectionIndex, Section, Key);
    }
    int32_t FindPatternIndex(int32_t SectionIndex, const vcl::AnsiString& Section,
                             const vcl::AnsiString& Key) const {
        return skin::FindPatternIndex(tables_, SectionIndex, Section, Key);
    }
    int32_t MaskBorderLeft(const TsMaskData& Mask) const { return skin::MaskBorderLeft(Mask); }
    int32_t MaskBorderTop(const TsMaskData& Mask) const { return skin::MaskBorderTop(Mask); }
    int32_t MaskBorderRight(const TsMaskData& Mask) const { return skin::MaskBorderRight(Mask); }
    int32_t MaskBorderBottom(const TsMaskData& Mask) const { return skin::MaskBorderBottom(Mask); }
    vcl::TColor GetGlobalColor() const { return skin::GetGlobalColor(tables_); }
    vcl::TColor GetGlobalFontColor() const { return skin::GetGlobalFontColor(tables_); }
    vcl::TColor GetGlobalAltColor() const { return skin::GetGlobalAltColor(tables_); }
    vcl::TColor GetEditFontColor() const { return skin::GetEditFontColor(tables_); }
    vcl::TColor GetSelectionColor(bool Hot) const { return skin::GetSelectionColor(tables_, Hot); }
    vcl::TColor GetSelectionFontColor(bool Hot) const { return skin::GetSelectionFontColor(tables_, Hot); }

    vcl::TNotifyEvent OnAfterChange;
    vcl::TNotifyEvent OnBeforeChange;
    TacGetExtraLineData OnGetMenuExtraLineData;

private:
    friend void HandleSkinPushMessage(TsSkinManager* Manager, vcl::TMessage& Message);
    static void DescribeClass(vcl::TClassBuilder<TsSkinManager>& c);

    bool LoadingOrReading() const;
    void TakePushedSkin(const TacSkinPush& Push);
    // The four loaders of SetSkinName; each raises on a bad skin and keeps the current tables then.
    void LoadSkin(const vcl::AnsiString& Name);
    void LoadPackedSkin();
    void LoadDirectorySkin();
    void LoadConvertor(const TacSkinConvertor& Convertor, const vcl::AnsiString& SkinPath);
    void ReloadSkin();
    void ClearSkinTables();
    void BroadcastSkinCommand(uint16_t Code);
    void HookApplicationWindow(bool On);
    bool SystemCommand(vcl::TMessage& Message);
    // RedrawWindow 1413 on every visible window of ProviderList.
    void RedrawForeignWindows();

    std::unique_ptr<TsSkinableMenus> skinableMenus_;
    HWND activeControl_ = nullptr;
    bool hookInstalled_ = false;
    bool mainWindowHooked_ = false;
    std::unique_ptr<TacSkinEffects> effects_;
    std::unique_ptr<ThirdPartyList> thirdParty_;
    std::array<std::unique_ptr<vcl::TStringList>, ThirdPartyList::Count> thirdLists_;
    std::unique_ptr<vcl::TStringList> commonSections_;
    std::unique_ptr<TsStoredSkins> internalSkins_;
    std::unique_ptr<TacMenuSupport> menuSupport_;
    std::unique_ptr<TacAnimEffects> animEffects_;
    bool extendedBorders_ = false;
    bool noAutoUpdate_ = false;
    TacShowState showState_ = TacShowState::Ignore;
    bool skinnedPopups_ = true;
    bool active_ = true;
    bool removing_ = false;
    int32_t saturation_ = 0;
    int32_t hueOffset_ = 0;
    vcl::AnsiString skinDirectory_;
    vcl::AnsiString skinName_;
    TacSkinningRules skinningRules_{srStdForms, srStdDialogs, srThirdParty};
    TacSkinTables tables_;
    TacCommonIndexes commonIndexes_;
    std::unique_ptr<vcl::TBitmap> shadowActive_;
    std::unique_ptr<vcl::TBitmap> shadowInactive_;
    vcl::TRect shadowSize_{0, 0, 0, 0};
    // The options of a push, only while the push is being loaded.
    const vcl::TStringList* pushedIni_ = nullptr;
};

} // namespace skin
