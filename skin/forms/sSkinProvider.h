// The skin provider of a form. Without an active skin it keeps its settings and leaves the form as the
// system paints it: it does not take over the form's window procedure.
#pragma once

#include <memory>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sConst.h"

namespace skin {

class TsSkinProvider;

VCL_ENUM(TsGripMode, gmNone, gmRightBottom)
VCL_ENUM(TsResizeMode, rmStandard, rmBorder)

using TacAfterAnimation = std::function<void(TacAnimEvent AnimType)>;
using TacNCHitTest = std::function<void(vcl::TWMNCHitTest& Msg)>;
using TAddItemEvent =
    std::function<void(vcl::TComponent* Item, bool& CanBeAdded, vcl::AnsiString& SkinSection)>;

// Extra text in the caption.
class TacAddedTitle : public vcl::TPersistent {
    VCL_CLASS(TacAddedTitle, vcl::TPersistent)
public:
    explicit TacAddedTitle(TsSkinProvider* AOwner);
    TsSkinProvider* Owner() const { return owner_; }
    ~TacAddedTitle() override;
    bool ShowMainCaption() const { return showMainCaption_; }
    void SetShowMainCaption(bool Value) { showMainCaption_ = Value; }
    const vcl::AnsiString& Text() const { return text_; }
    void SetText(const vcl::AnsiString& Value) { text_ = Value; }
    // Colour clNone: the caption's own font colour.
    vcl::TFont* Font() const { return font_.get(); }
    void SetFont(vcl::TFont* Value) { font_->Assign(Value); }

private:
    static void DescribeClass(vcl::TClassBuilder<TacAddedTitle>& c);
    TsSkinProvider* owner_;
    bool showMainCaption_ = true;
    vcl::AnsiString text_;
    std::unique_ptr<vcl::TFont> font_;
};

// Glyph and size of the caption icon; a size of 0 is automatic.
class TsTitleIcon : public vcl::TPersistent {
    VCL_CLASS(TsTitleIcon, vcl::TPersistent)
public:
    TsTitleIcon();
    ~TsTitleIcon() override;
    vcl::TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(vcl::TBitmap* Value) { glyph_->Assign(Value); }
    int32_t Height = 0;
    int32_t Width = 0;

private:
    static void DescribeClass(vcl::TClassBuilder<TsTitleIcon>& c);
    std::unique_ptr<vcl::TBitmap> glyph_;
};

// A caption button of the program's own.
class TsTitleButton : public vcl::TCollectionItem {
    VCL_CLASS(TsTitleButton, vcl::TCollectionItem)
public:
    explicit TsTitleButton(vcl::TCollection* Collection);
    ~TsTitleButton() override;
    vcl::AnsiString DisplayName() const override { return Name; }

    bool UseSkinData = true;
    vcl::AnsiString Name;
    vcl::TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(vcl::TBitmap* Value) { glyph_->Assign(Value); }
    vcl::TMouseEvent OnMouseUp;
    vcl::TMouseEvent OnMouseDown;
    bool Enabled = true;
    vcl::AnsiString Hint;
    bool Visible = true;

protected:
    void AssignTo(vcl::TPersistent* Dest) override;

private:
    static void DescribeClass(vcl::TClassBuilder<TsTitleButton>& c);
    std::unique_ptr<vcl::TBitmap> glyph_;
};

class TsTitleButtons : public vcl::TCollection {
    VCL_CLASS(TsTitleButtons, vcl::TCollection)
public:
    explicit TsTitleButtons(TsSkinProvider* AOwner);
    TsTitleButton* Items(int Index) const { return static_cast<TsTitleButton*>(TCollection::Items(Index)); }
    TsSkinProvider* Owner() const { return owner_; }

protected:
    vcl::TPersistent* GetOwner() const override;

private:
    TsSkinProvider* owner_;
};

class TsSkinProvider : public vcl::TComponent {
    VCL_CLASS(TsSkinProvider, vcl::TComponent)
public:
    explicit TsSkinProvider(vcl::TComponent* AOwner);
    ~TsSkinProvider() override;

    TacAddedTitle* AddedTitle() const { return addedTitle_.get(); }
    void SetAddedTitle(TacAddedTitle* Value);
    bool AllowExtBorders = true;
    bool AllowBlendOnMoving = true;
    vcl::TAlignment CaptionAlignment = vcl::taLeftJustify;
    bool DrawNonClientArea = true;
    TsCommonData* SkinData() const { return skinData_.get(); }
    TsGripMode GripMode = gmNone;
    bool MakeSkinMenu = false;
    vcl::AnsiString MenuLineSkin;
    TsResizeMode ResizeMode = rmStandard;
    bool ScreenSnap = false;
    int32_t SnapBuffer = 10;
    bool ShowAppIcon = true;
    TsTitleButtons* TitleButtons() const { return titleButtons_.get(); }
    void SetTitleButtons(TsTitleButtons* Value) { titleButtons_->Assign(Value); }
    TsTitleIcon* TitleIcon() const { return titleIcon_.get(); }
    void SetTitleIcon(TsTitleIcon* Value);
    vcl::AnsiString TitleSkin;
    bool UseGlobalColor = true;
    TacAfterAnimation OnAfterAnimation;
    TacNCHitTest OnExtHitTest;
    TAddItemEvent OnSkinItem;

    // The form served: the owner.
    vcl::TComponent* Form() const { return Owner(); }

private:
    static void DescribeClass(vcl::TClassBuilder<TsSkinProvider>& c);
    std::unique_ptr<TsCommonData> skinData_;
    std::unique_ptr<TacAddedTitle> addedTitle_;
    std::unique_ptr<TsTitleButtons> titleButtons_;
    std::unique_ptr<TsTitleIcon> titleIcon_;
};

} // namespace skin
