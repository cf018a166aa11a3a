#include "skin/core/sCommonData.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/Controls.h"
#include "skin/core/sSkinManager.h"

namespace skin {

namespace {
// Every live skin state, so that a manager going away is forgotten by the states naming it.
std::vector<TsCommonData*>& LiveStates() {
    static std::vector<TsCommonData*> states;
    return states;
}
} // namespace

void TsCommonData::ForgetManager(TsSkinManager* Manager) {
    for (TsCommonData* data : LiveStates())
        if (data->ownManager_ == Manager)
            data->ownManager_ = nullptr;
}

TsCommonData::TsCommonData(vcl::TPersistent* AOwner, int32_t KindCode, bool)
    : kindCode_(KindCode), hostControl_(dynamic_cast<vcl::TControl*>(AOwner)), hostObject_(AOwner) {
    LiveStates().push_back(this);
}

TsCommonData::~TsCommonData() {
    auto& states = LiveStates();
    states.erase(std::remove(states.begin(), states.end(), this), states.end());
}

void TsCommonData::SetSkinSection(const vcl::AnsiString& Value) {
    skinSection_ = Value.empty() ? vcl::AnsiString("UNKNOWN") : vcl::UpperCase(Value);
}

TsSkinManager* TsCommonData::SkinManager() const {
    return ownManager_ ? ownManager_ : DefaultManager;
}

void TsCommonData::SetSkinManager(TsSkinManager* Value) {
    ownManager_ = Value == DefaultManager ? nullptr : Value;
}

bool TsCommonData::IsSkinned(bool) const {
    TsSkinManager* manager = SkinManager();
    return manager && manager->SkinLoaded();
}

void TsCommonData::SetCustomColor(bool Value) {
    customColor_ = Value;
}

void TsCommonData::SetCustomFont(bool Value) {
    customFont_ = Value;
}

void TsCommonData::Invalidate() {}
void TsCommonData::Loaded() {}

void TsCommonData::DescribeClass(vcl::TClassBuilder<TsCommonData>& c) {
    c.Prop("SkinSection", &TsCommonData::SkinSection, &TsCommonData::SetSkinSection)
        .Prop("SkinManager", &TsCommonData::SkinManager, &TsCommonData::SetSkinManager)
        .Prop("CustomColor", &TsCommonData::CustomColor, &TsCommonData::SetCustomColor)
        .Prop("CustomFont", &TsCommonData::CustomFont, &TsCommonData::SetCustomFont);
}

void TsCtrlSkinData::DescribeClass(vcl::TClassBuilder<TsCtrlSkinData>& c) {
    c.Prop("HUEOffset", &TsCommonData::HUEOffset, &TsCommonData::SetHUEOffset)
        .Prop("Saturation", &TsCommonData::Saturation, &TsCommonData::SetSaturation);
}

} // namespace skin
