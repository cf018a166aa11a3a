// The progress gauge: a value between MinValue and MaxValue shown as text, a bar, a pie or a needle.
//
// With a skin it paints its background and frame from its section (default "GAUGE"), the filled part of
// a bar from a progress section ("PROGRESSH", or "PROGRESSV" for a vertical bar that is not animated),
// and, when Animated, sweeps a light across the filled part every 2.2 s. Without a skin it draws itself in
// BackColor and ForeColor, with its text in the colour that stands out from what lies under it.
#pragma once

#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sCommonData.h"
#include "skin/forms/sSkinnedControl.h"

namespace skin {

VCL_ENUM(TsGaugeKind, gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle)

// The light's length, the period of its sweeps, the tick of its timer and its least step a tick.
inline constexpr int GaugeLightLength = 300;
inline constexpr int GaugeLightPeriod = 2222;
inline constexpr int GaugeLightInterval = 22;
inline constexpr int GaugeLightMinStep = 15;

// trunc((Progress - MinValue) * 100 / (MaxValue - MinValue)) in 64 bits; 0 for an empty range.
int GaugePercent(int32_t Progress, int32_t MinValue, int32_t MaxValue);
// The filled part of a bar of length Length: min(trunc(Length * Percent / 100), Length).
int GaugeFilledLength(int Length, int Percent);
// Where the pie starts on the ellipse in Content (it runs counter-clockwise to the top centre).
vcl::TPoint GaugePieStart(const vcl::TRect& Content, int Percent);
// The needle's tip for a gauge Width wide whose content ends at Bottom: 0 % left, 50 % up, 100 % right.
vcl::TPoint GaugeNeedleTip(int Width, int Bottom, int Percent);
// How far the light moves a tick over a bar Length long.
int GaugeLightStep(int Length);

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
    // Starts or stops the light (outside design time).
    void SetAnimated(bool Value);
    TsCommonData* SkinData() const { return &skin_.Data(); }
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
    // Clamped to MinValue..MaxValue; a change fires OnChange, a change of the percentage also repaints.
    void SetProgress(int32_t Value);
    const vcl::AnsiString& ProgressSkin() const { return progressSkin_; }
    void SetProgressSkin(const vcl::AnsiString& Value);
    bool ShowText() const { return showText_; }
    void SetShowText(bool Value);
    const vcl::AnsiString& Suffix() const { return suffix_; }
    void SetSuffix(const vcl::AnsiString& Value);

    vcl::TNotifyEvent OnChange;

    int PercentDone() const { return GaugePercent(progress_, minValue_, maxValue_); }
    // What the gauge writes: the percentage (or Progress) followed by Suffix.
    vcl::AnsiString DisplayText() const;

    // The light: whether its timer runs, and where its left end is along the bar (9999 before the first
    // sweep, -300 when a sweep starts).
    bool LightRunning() const { return timer_->Enabled(); }
    int LightPosition() const { return lightPosition_; }

protected:
    void Paint() override;
    void WndProc(vcl::TMessage& Message) override;

private:
    using TRow = TsMessageRow<TsGauge>;
    static void DescribeClass(vcl::TClassBuilder<TsGauge>& c);
    bool OwnManager(const vcl::TMessage& Message) const;
    bool Designing() const { return skin_.Designing(); }
    // Skin commands and the skinned erase.
    void CmdSkinLoaded(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdSkinRemoved(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdRefresh(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdEndUpdate(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdIsSkinned(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdQueryApp(vcl::TMessage& Message, const TsHandOn& HandOn);
    void SkippedErase(vcl::TMessage& Message, const TsHandOn& HandOn);
    static const TRow kCommands[];
    static const TRow kSkinned[];
    void DropProgressCache() { progressCache_.reset(); }
    void Tick(vcl::TObject* Sender);
    void PaintSkinnedToCanvas();

    // Plain painting.
    void PaintPlain();
    void PaintKind(vcl::TCanvas* Canvas, const vcl::TRect& Content);

    // Skinned painting into the SkinData's cache.
    void BuildSkinImage();
    void PaintSkinnedContent(vcl::TBitmap* Cache, const vcl::TRect& Content);
    void PaintSkinnedBar(vcl::TBitmap* Cache, const vcl::TRect& Content);
    void PaintStandingBar(vcl::TBitmap* Cache, const vcl::TRect& Content, int32_t Section,
                          const vcl::AnsiString& Name);
    void PaintLyingBar(vcl::TBitmap* Cache, const vcl::TRect& Content, int32_t Section,
                       const vcl::AnsiString& Name);
    void PaintFill(vcl::TBitmap* Bar, int32_t Section, const vcl::AnsiString& Name, const TBgCacheInfo& Bg);
    void PrepareLightBitmap(int Thickness);

    TsSkinnedControl skin_;
    // Not a component of the gauge's: it must outlive the owned components freed before destruction.
    std::unique_ptr<vcl::TTimer> timer_;
    std::unique_ptr<vcl::TBitmap> light_;
    std::unique_ptr<vcl::TBitmap> progressCache_;
    int lightPosition_ = 9999;
    int elapsed_ = GaugeLightPeriod + 1;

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
