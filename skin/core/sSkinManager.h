// The skin manager: the component that owns the application's skin. The first one created is the default
// manager of every skinned control that names none.
//
// This is the manager without a skin engine behind it: it keeps every published setting, answers who the
// default manager is, and loads nothing, so no window is ever painted from a skin.
#pragma once

#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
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

class TsSkinManager : public vcl::TComponent {
    VCL_CLASS(TsSkinManager, vcl::TComponent)
public:
    explicit TsSkinManager(vcl::TComponent* AOwner);
    ~TsSkinManager() override;
    void Loaded() override;

    TacSkinEffects* Effects() const { return effects_.get(); }
    bool ExtendedBorders() const { return false; }
    void SetExtendedBorders(bool Value) { extendedBorders_ = Value; }
    bool SkinnedPopups() const { return skinnedPopups_; }
    void SetSkinnedPopups(bool Value) { skinnedPopups_ = Value; }
    TacAnimEffects* AnimEffects() const { return animEffects_.get(); }
    bool IsDefault() const { return DefaultManager == this; }
    void SetIsDefault(bool Value);
    bool Active() const { return active_; }
    void SetActive(bool Value) { active_ = Value; }
    vcl::TStringList* CommonSections() const { return commonSections_.get(); }
    void SetCommonSections(vcl::TStringList* Value) { commonSections_->Assign(Value); }
    int32_t Saturation() const { return saturation_; }
    void SetSaturation(int32_t Value) { saturation_ = Value; }
    int32_t HueOffset() const { return hueOffset_; }
    void SetHueOffset(int32_t Value) { hueOffset_ = Value; }
    TsStoredSkins* InternalSkins() const { return internalSkins_.get(); }
    void SetInternalSkins(TsStoredSkins* Value) { internalSkins_->Assign(Value); }
    TacMenuSupport* MenuSupport() const { return menuSupport_.get(); }
    const vcl::AnsiString& SkinDirectory() const { return skinDirectory_; }
    void SetSkinDirectory(const vcl::AnsiString& Value) { skinDirectory_ = Value; }
    const vcl::AnsiString& SkinName() const { return skinName_; }
    void SetSkinName(const vcl::AnsiString& Value) { skinName_ = Value; }
    // The loaded skin's version, "N/A" while none is loaded.
    vcl::AnsiString SkinInfo() const { return "N/A"; }
    TacSkinningRules SkinningRules() const { return skinningRules_; }
    void SetSkinningRules(TacSkinningRules Value) { skinningRules_ = Value; }
    ThirdPartyList* ThirdParty() const { return thirdParty_.get(); }
    vcl::AnsiString Version() const { return "7.34"; }

    // Whether a skin is loaded: never, since no skin is read.
    bool SkinLoaded() const { return false; }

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
    // Runs once GLOBALINFO is read, before the sections; raising refuses the skin.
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
    static void DescribeClass(vcl::TClassBuilder<TsSkinManager>& c);

    std::unique_ptr<TsSkinableMenus> skinableMenus_;
    HWND activeControl_ = nullptr;
    std::unique_ptr<TacSkinEffects> effects_;
    std::unique_ptr<ThirdPartyList> thirdParty_;
    std::unique_ptr<vcl::TStringList> commonSections_;
    std::unique_ptr<TsStoredSkins> internalSkins_;
    std::unique_ptr<TacMenuSupport> menuSupport_;
    std::unique_ptr<TacAnimEffects> animEffects_;
    bool extendedBorders_ = false;
    bool skinnedPopups_ = true;
    bool active_ = true;
    int32_t saturation_ = 0;
    int32_t hueOffset_ = 0;
    vcl::AnsiString skinDirectory_;
    vcl::AnsiString skinName_;
    TacSkinningRules skinningRules_{srStdForms, srStdDialogs, srThirdParty};
    TacSkinTables tables_;
};

} // namespace skin
