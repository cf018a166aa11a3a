#include "skin/forms/sBitBtn.h"

namespace skin {

namespace {
constexpr int kBitBtnKindCode = 94;
}

TsBitBtn::TsBitBtn(vcl::TComponent* AOwner)
    : TBitBtn(AOwner), skinData_(std::make_unique<TsCtrlSkinData>(this, kBitBtnKindCode)) {}

TsBitBtn::~TsBitBtn() = default;

void TsBitBtn::AfterConstruction() {
    TBitBtn::AfterConstruction();
    skinData_->Loaded();
}

void TsBitBtn::Loaded() {
    TBitBtn::Loaded();
    skinData_->Loaded();
}

void TsBitBtn::SetShowFocus(bool Value) {
    if (showFocus_ != Value) {
        showFocus_ = Value;
        skinData_->Invalidate();
    }
}

void TsBitBtn::SetDown(bool Value) {
    if (down_ != Value) {
        down_ = Value;
        skinData_->Invalidate();
    }
}

void TsBitBtn::SetTextOffset(int32_t Value) {
    if (textOffset_ != Value) {
        textOffset_ = Value;
        skinData_->Invalidate();
    }
}

void TsBitBtn::SetReflected(bool Value) {
    if (reflected_ != Value) {
        reflected_ = Value;
        skinData_->Invalidate();
    }
}

void TsBitBtn::SetWordWrap(bool Value) {
    if (wordWrap_ != Value) {
        wordWrap_ = Value;
        skinData_->Invalidate();
    }
}

void TsBitBtn::CMMouseEnter(vcl::TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TsBitBtn::CMMouseLeave(vcl::TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TsBitBtn::DescribeClass(vcl::TClassBuilder<TsBitBtn>& c) {
    c.Prop("SkinData", &TsBitBtn::SkinData)
        .Prop("ShowFocus", &TsBitBtn::ShowFocus, &TsBitBtn::SetShowFocus)
        .Prop("Down", &TsBitBtn::Down, &TsBitBtn::SetDown)
        .Prop("FocusMargin", &TsBitBtn::FocusMargin, &TsBitBtn::SetFocusMargin)
        .Prop("TextOffset", &TsBitBtn::TextOffset, &TsBitBtn::SetTextOffset)
        .Prop("Reflected", &TsBitBtn::Reflected, &TsBitBtn::SetReflected)
        .Prop("WordWrap", &TsBitBtn::WordWrap, &TsBitBtn::SetWordWrap)
        .Prop("OnMouseEnter", &TsBitBtn::OnMouseEnter)
        .Prop("OnMouseLeave", &TsBitBtn::OnMouseLeave)
        .Message(vcl::CM_MOUSEENTER, &TsBitBtn::CMMouseEnter)
        .Message(vcl::CM_MOUSELEAVE, &TsBitBtn::CMMouseLeave);
}

} // namespace skin
