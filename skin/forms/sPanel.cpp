#include "skin/forms/sPanel.h"

namespace skin {

namespace {
constexpr int kPanelKindCode = 51;
}

TsPanel::TsPanel(vcl::TComponent* AOwner)
    : TPanel(AOwner), skinData_(std::make_unique<TsCommonData>(this, kPanelKindCode)) {}

TsPanel::~TsPanel() = default;

void TsPanel::AfterConstruction() {
    TPanel::AfterConstruction();
    skinData_->Loaded();
}

void TsPanel::Loaded() {
    TPanel::Loaded();
    skinData_->Loaded();
}

void TsPanel::Paint() {
    TPanel::Paint();
    if (OnPaint && Showing())
        OnPaint(this, Canvas());
}

void TsPanel::CMMouseEnter(vcl::TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TsPanel::CMMouseLeave(vcl::TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TsPanel::DescribeClass(vcl::TClassBuilder<TsPanel>& c) {
    c.Prop("SkinData", &TsPanel::SkinData)
        .Prop("OnPaint", &TsPanel::OnPaint)
        .Prop("OnMouseEnter", &TsPanel::OnMouseEnter)
        .Prop("OnMouseLeave", &TsPanel::OnMouseLeave)
        .Message(vcl::CM_MOUSEENTER, &TsPanel::CMMouseEnter)
        .Message(vcl::CM_MOUSELEAVE, &TsPanel::CMMouseLeave);
}

} // namespace skin
