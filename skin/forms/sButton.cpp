#include "skin/forms/sButton.h"

namespace skin {

namespace {
constexpr int kButtonKindCode = 93;
}

TsButton::TsButton(vcl::TComponent* AOwner)
    : TButton(AOwner), skinData_(std::make_unique<TsCtrlSkinData>(this, kButtonKindCode)) {}

TsButton::~TsButton() = default;

void TsButton::AfterConstruction() {
    TButton::AfterConstruction();
    skinData_->Loaded();
}

void TsButton::Loaded() {
    TButton::Loaded();
    skinData_->Loaded();
}

void TsButton::SetShowFocus(bool Value) {
    if (showFocus_ != Value) {
        showFocus_ = Value;
        skinData_->Invalidate();
    }
}

void TsButton::SetDown(bool Value) {
    if (down_ != Value) {
        down_ = Value;
        skinData_->Invalidate();
    }
}

void TsButton::SetContentMargin(int32_t Value) {
    if (contentMargin_ != Value) {
        contentMargin_ = Value;
        skinData_->Invalidate();
    }
}

void TsButton::SetReflected(bool Value) {
    if (reflected_ != Value) {
        reflected_ = Value;
        skinData_->Invalidate();
    }
}

void TsButton::SetWordWrap(bool Value) {
    if (wordWrap_ != Value) {
        wordWrap_ = Value;
        skinData_->Invalidate();
    }
}

void TsButton::CMMouseEnter(vcl::TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TsButton::CMMouseLeave(vcl::TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TsButton::DescribeClass(vcl::TClassBuilder<TsButton>& c) {
    c.Prop("SkinData", &TsButton::SkinData)
        .Prop("ShowFocus", &TsButton::ShowFocus, &TsButton::SetShowFocus)
        .Prop("Down", &TsButton::Down, &TsButton::SetDown)
        .Prop("FocusMargin", &TsButton::FocusMargin, &TsButton::SetFocusMargin)
        .Prop("ContentMargin", &TsButton::ContentMargin, &TsButton::SetContentMargin)
        .Prop("Reflected", &TsButton::Reflected, &TsButton::SetReflected)
        .Prop("WordWrap", &TsButton::WordWrap, &TsButton::SetWordWrap)
        .Prop("OnMouseEnter", &TsButton::OnMouseEnter)
        .Prop("OnMouseLeave", &TsButton::OnMouseLeave)
        .Message(vcl::CM_MOUSEENTER, &TsButton::CMMouseEnter)
        .Message(vcl::CM_MOUSELEAVE, &TsButton::CMMouseLeave);
}

} // namespace skin
