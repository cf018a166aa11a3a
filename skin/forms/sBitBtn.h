// The skinned bit button. Without an active skin it is the plain bit button; it keeps the skin
// settings its form stream gives it.
#pragma once

#include <memory>

#include "platform/vcl/Buttons.h"
#include "skin/core/sCommonData.h"

namespace skin {

class TsBitBtn : public vcl::TBitBtn {
    VCL_CLASS(TsBitBtn, vcl::TBitBtn)
public:
    explicit TsBitBtn(vcl::TComponent* AOwner);
    ~TsBitBtn() override;
    void AfterConstruction() override;
    void Loaded() override;

    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool Value);
    bool Down() const { return down_; }
    void SetDown(bool Value);
    int32_t FocusMargin() const { return focusMargin_; }
    void SetFocusMargin(int32_t Value) { focusMargin_ = Value; }
    int32_t TextOffset() const { return textOffset_; }
    void SetTextOffset(int32_t Value);
    bool Reflected() const { return reflected_; }
    void SetReflected(bool Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);

    vcl::TNotifyEvent OnMouseEnter;
    vcl::TNotifyEvent OnMouseLeave;

protected:
    void CMMouseEnter(vcl::TMessage& Message);
    void CMMouseLeave(vcl::TMessage& Message);

private:
    static void DescribeClass(vcl::TClassBuilder<TsBitBtn>& c);
    std::unique_ptr<TsCtrlSkinData> skinData_;
    bool showFocus_ = true;
    bool down_ = false;
    int32_t focusMargin_ = 1;
    int32_t textOffset_ = 0;
    bool reflected_ = false;
    bool wordWrap_ = true;
};

} // namespace skin
