// The skin state every skinned control owns, published as its SkinData. Without an active skin it only
// keeps its settings: the section name, the manager, the colour and font switches.
#pragma once

#include "platform/vcl/Classes.h"

namespace skin {

class TsSkinManager;

class TsCommonData : public vcl::TPersistent {
    VCL_CLASS(TsCommonData, vcl::TPersistent)
public:
    // AOwner: the control, provider or adapter whose state this is; KindCode: its control-kind code.
    TsCommonData(vcl::TPersistent* AOwner, int KindCode);
    ~TsCommonData() override;

    // Upper case; an empty name is stored as "UNKNOWN".
    const vcl::AnsiString& SkinSection() const { return skinSection_; }
    void SetSkinSection(const vcl::AnsiString& Value);
    // The own manager, else the default manager (may be nullptr).
    TsSkinManager* SkinManager() const;
    // The default manager is stored as "none", so the state keeps following the default.
    void SetSkinManager(TsSkinManager* Value);
    bool CustomColor() const { return customColor_; }
    void SetCustomColor(bool Value) { customColor_ = Value; }
    bool CustomFont() const { return customFont_; }
    void SetCustomFont(bool Value) { customFont_ = Value; }
    int32_t HUEOffset() const { return hueOffset_; }
    void SetHUEOffset(int32_t Value) { hueOffset_ = Value; }
    int32_t Saturation() const { return saturation_; }
    void SetSaturation(int32_t Value) { saturation_ = Value; }

    int KindCode() const { return kindCode_; }
    vcl::TPersistent* HostObject() const { return hostObject_; }
    // Whether the owner is painted from a skin: never while no skin is loaded.
    bool Skinned() const;
    // The owner's cached look is out of date (nothing is cached without a skin).
    void Invalidate() {}
    void Loaded() {}

    // A manager going away: every state that names it falls back to the default manager.
    static void ForgetManager(TsSkinManager* Manager);

private:
    static void DescribeClass(vcl::TClassBuilder<TsCommonData>& c);
    vcl::AnsiString skinSection_;
    TsSkinManager* ownManager_ = nullptr;
    bool customColor_ = false;
    bool customFont_ = false;
    int32_t hueOffset_ = 0;
    int32_t saturation_ = 0;
    int kindCode_;
    vcl::TPersistent* hostObject_;
};

// The state published by the skinned buttons: the same, with the hue and saturation settings published.
class TsCtrlSkinData : public TsCommonData {
    VCL_CLASS(TsCtrlSkinData, TsCommonData)
public:
    using TsCommonData::TsCommonData;

private:
    static void DescribeClass(vcl::TClassBuilder<TsCtrlSkinData>& c);
};

} // namespace skin
