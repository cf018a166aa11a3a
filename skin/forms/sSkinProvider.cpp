#include "skin/forms/sSkinProvider.h"

namespace skin {

TacAddedTitle::TacAddedTitle(TsSkinProvider* AOwner) : owner_(AOwner), font_(std::make_unique<vcl::TFont>()) {
    font_->SetColor(vcl::clNone);
}

TacAddedTitle::~TacAddedTitle() = default;

void TacAddedTitle::DescribeClass(vcl::TClassBuilder<TacAddedTitle>& c) {
    c.Prop("ShowMainCaption", &TacAddedTitle::ShowMainCaption, &TacAddedTitle::SetShowMainCaption)
        .Prop("Text", &TacAddedTitle::Text, &TacAddedTitle::SetText)
        .Prop("Font", &TacAddedTitle::Font, &TacAddedTitle::SetFont);
}

TsTitleIcon::TsTitleIcon() : glyph_(std::make_unique<vcl::TBitmap>()) {}
TsTitleIcon::~TsTitleIcon() = default;

void TsTitleIcon::DescribeClass(vcl::TClassBuilder<TsTitleIcon>& c) {
    c.Prop("Glyph", &TsTitleIcon::Glyph, &TsTitleIcon::SetGlyph)
        .Prop("Height", &TsTitleIcon::Height)
        .Prop("Width", &TsTitleIcon::Width);
}

TsTitleButton::TsTitleButton(vcl::TCollection* Collection)
    : TCollectionItem(Collection), glyph_(std::make_unique<vcl::TBitmap>()) {
    if (Name.empty())
        Name = "TsTitleButton";
}

TsTitleButton::~TsTitleButton() = default;

void TsTitleButton::AssignTo(vcl::TPersistent* Dest) {
    auto* target = dynamic_cast<TsTitleButton*>(Dest);
    if (!target) {
        TCollectionItem::AssignTo(Dest);
        return;
    }
    // Visibility stays the target's own.
    target->Enabled = Enabled;
    target->glyph_->Assign(glyph_.get());
    target->Hint = Hint;
    target->Name = Name;
    target->UseSkinData = UseSkinData;
    target->OnMouseDown = OnMouseDown;
    target->OnMouseUp = OnMouseUp;
}

void TsTitleButton::DescribeClass(vcl::TClassBuilder<TsTitleButton>& c) {
    c.Prop("UseSkinData", &TsTitleButton::UseSkinData)
        .Prop("Name", &TsTitleButton::Name)
        .Prop("Glyph", &TsTitleButton::Glyph, &TsTitleButton::SetGlyph)
        .Prop("OnMouseUp", &TsTitleButton::OnMouseUp)
        .Prop("OnMouseDown", &TsTitleButton::OnMouseDown)
        .Prop("Enabled", &TsTitleButton::Enabled)
        .Prop("Hint", &TsTitleButton::Hint)
        .Prop("Visible", &TsTitleButton::Visible);
}

TsTitleButtons::TsTitleButtons(TsSkinProvider* AOwner)
    : TCollection(TsTitleButton::StaticClass()), owner_(AOwner) {}

vcl::TPersistent* TsTitleButtons::GetOwner() const {
    return owner_;
}

TsSkinProvider::TsSkinProvider(vcl::TComponent* AOwner)
    : TComponent(AOwner), skinData_(std::make_unique<TsCommonData>(this, 224)),
      addedTitle_(std::make_unique<TacAddedTitle>(this)),
      titleButtons_(std::make_unique<TsTitleButtons>(this)), titleIcon_(std::make_unique<TsTitleIcon>()) {
    skinData_->SetSkinSection("FORM");
}

TsSkinProvider::~TsSkinProvider() = default;

void TsSkinProvider::SetAddedTitle(TacAddedTitle* Value) {
    addedTitle_->SetShowMainCaption(Value->ShowMainCaption());
    addedTitle_->SetText(Value->Text());
    addedTitle_->SetFont(Value->Font());
}

void TsSkinProvider::SetTitleIcon(TsTitleIcon* Value) {
    titleIcon_->SetGlyph(Value->Glyph());
    titleIcon_->Height = Value->Height;
    titleIcon_->Width = Value->Width;
}

void TsSkinProvider::DescribeClass(vcl::TClassBuilder<TsSkinProvider>& c) {
    c.Prop("AddedTitle", &TsSkinProvider::AddedTitle, &TsSkinProvider::SetAddedTitle)
        .Prop("AllowExtBorders", &TsSkinProvider::AllowExtBorders)
        .Prop("AllowBlendOnMoving", &TsSkinProvider::AllowBlendOnMoving)
        .Prop("CaptionAlignment", &TsSkinProvider::CaptionAlignment)
        .Prop("DrawNonClientArea", &TsSkinProvider::DrawNonClientArea)
        .Prop("SkinData", &TsSkinProvider::SkinData)
        .Prop("GripMode", &TsSkinProvider::GripMode)
        .Prop("MakeSkinMenu", &TsSkinProvider::MakeSkinMenu)
        .Prop("MenuLineSkin", &TsSkinProvider::MenuLineSkin)
        .Prop("ResizeMode", &TsSkinProvider::ResizeMode)
        .Prop("ScreenSnap", &TsSkinProvider::ScreenSnap)
        .Prop("SnapBuffer", &TsSkinProvider::SnapBuffer)
        .Prop("ShowAppIcon", &TsSkinProvider::ShowAppIcon)
        .Prop("TitleButtons", &TsSkinProvider::TitleButtons, &TsSkinProvider::SetTitleButtons)
        .Prop("TitleIcon", &TsSkinProvider::TitleIcon, &TsSkinProvider::SetTitleIcon)
        .Prop("TitleSkin", &TsSkinProvider::TitleSkin)
        .Prop("UseGlobalColor", &TsSkinProvider::UseGlobalColor)
        .Prop("OnAfterAnimation", &TsSkinProvider::OnAfterAnimation)
        .Prop("OnExtHitTest", &TsSkinProvider::OnExtHitTest)
        .Prop("OnSkinItem", &TsSkinProvider::OnSkinItem);
}

} // namespace skin
