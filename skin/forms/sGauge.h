// The progress gauge: a value between MinValue and MaxValue shown as text, a bar, a pie or a needle.
// Without a skin it draws itself in BackColor and ForeColor.
#pragma once

#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sCommonData.h"

namespace skin {

VCL_ENUM(TsGaugeKind, gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle)

class TsGauge : public vcl::TGraphicControl {
    VCL_CLASS(TsGauge, vcl::TGraphicControl)
public:
    explicit TsGauge(vcl::TComponent* AOwner);
    ~TsGauge() override;
    void AfterConstruction() override;
    void Loaded() override;

    TsGaugeKind Kind() const { return kind_; }
    void SetKind(TsGaugeKind Value);
    bool CalcPercents() const { return calcPercents_; }
    void SetCalcPercents(bool Value);
    vcl::TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(vcl::TBorderStyle Value);
    bool Animated() const { return animated_; }
    void SetAnimated(bool Value);
    TsCommonData* SkinData() const { return skinData_.get(); }
    vcl::TColor BackColor() const { return backColor_; }
    void SetBackColor(vcl::TColor Value);
    vcl::TColor ForeColor() const { return foreColor_; }
    void SetForeColor(vcl::TColor Value);
    int32_t MinValue() const { return minValue_; }
    // Raises EInvalidOperation "Value must be between %d and %d" for a value above MaxValue (except
    // while the form is being read).
    void SetMinValue(int32_t Value);
    int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(int32_t Value);
    int32_t Progress() const { return progress_; }
    // Clamped to MinValue..MaxValue; a change fires OnChange.
    void SetProgress(int32_t Value);
    const vcl::AnsiString& ProgressSkin() const { return progressSkin_; }
    void SetProgressSkin(const vcl::AnsiString& Value);
    bool ShowText() const { return showText_; }
    void SetShowText(bool Value);
    const vcl::AnsiString& Suffix() const { return suffix_; }
    void SetSuffix(const vcl::AnsiString& Value);

    vcl::TNotifyEvent OnChange;

    // trunc((Progress - MinValue) * 100 / (MaxValue - MinValue)); 0 for an empty range.
    int PercentDone() const;
    // What the gauge writes: the percentage (or Progress) followed by Suffix.
    vcl::AnsiString DisplayText() const;

protected:
    void Paint() override;

private:
    static void DescribeClass(vcl::TClassBuilder<TsGauge>& c);
    void PaintKind(vcl::TCanvas* Canvas, const vcl::TRect& Content);

    std::unique_ptr<TsCommonData> skinData_;
    TsGaugeKind kind_ = gkHorizontalBar;
    bool calcPercents_ = true;
    vcl::TBorderStyle borderStyle_ = vcl::bsSingle;
    bool animated_ = true;
    vcl::TColor backColor_ = vcl::clWhite;
    vcl::TColor foreColor_ = vcl::clBlack;
    int32_t minValue_ = 0;
    int32_t maxValue_ = 100;
    int32_t progress_ = 47;
    vcl::AnsiString progressSkin_;
    bool showText_ = true;
    vcl::AnsiString suffix_ = "%";
};

} // namespace skin
