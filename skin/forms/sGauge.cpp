#include "skin/forms/sGauge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skin {

namespace {
constexpr int kGaugeKindCode = 161;

// A 32-bit image of the given size, filled black.
std::unique_ptr<vcl::TBitmap> BlackImage(int Width, int Height) {
    auto image = std::make_unique<vcl::TBitmap>();
    image->SetPixelFormat(vcl::pf32bit);
    image->SetSize(Width, Height);
    vcl::TCanvas* canvas = image->Canvas();
    canvas->Brush()->SetStyle(vcl::bsSolid);
    canvas->Brush()->SetColor(vcl::clBlack);
    canvas->FillRect(vcl::TRect(0, 0, Width, Height));
    return image;
}
} // namespace

TsGauge::TsGauge(vcl::TComponent* AOwner)
    : TGraphicControl(AOwner), skinData_(std::make_unique<TsCommonData>(this, kGaugeKindCode)) {
    SetControlStyle(ControlStyle().Include(vcl::csOpaque));
    SetBounds(Left(), Top(), 120, 30);
}

TsGauge::~TsGauge() = default;

void TsGauge::AfterConstruction() {
    TGraphicControl::AfterConstruction();
    skinData_->Loaded();
}

void TsGauge::Loaded() {
    TGraphicControl::Loaded();
    skinData_->Loaded();
}

void TsGauge::SetKind(TsGaugeKind Value) {
    if (kind_ != Value) {
        kind_ = Value;
        Repaint();
    }
}

void TsGauge::SetCalcPercents(bool Value) {
    if (calcPercents_ != Value) {
        calcPercents_ = Value;
        skinData_->Invalidate();
        Invalidate();
    }
}

void TsGauge::SetBorderStyle(vcl::TBorderStyle Value) {
    if (borderStyle_ != Value) {
        borderStyle_ = Value;
        Repaint();
    }
}

void TsGauge::SetAnimated(bool Value) {
    // The light only runs over a skinned bar.
    animated_ = Value;
}

void TsGauge::SetBackColor(vcl::TColor Value) {
    if (backColor_ != Value) {
        backColor_ = Value;
        Repaint();
    }
}

void TsGauge::SetForeColor(vcl::TColor Value) {
    foreColor_ = Value;
    Repaint();
}

void TsGauge::SetMinValue(int32_t Value) {
    if (Value == minValue_)
        return;
    if (Value > maxValue_ && !ComponentState().Contains(vcl::csLoading))
        throw vcl::EInvalidOperation(
            vcl::Format("Value must be between %d and %d", {-2147483647, int64_t(maxValue_) - 1}));
    minValue_ = Value;
    if (progress_ < Value)
        progress_ = Value;
    Repaint();
}

void TsGauge::SetMaxValue(int32_t Value) {
    if (Value == maxValue_)
        return;
    if (Value < minValue_ && !ComponentState().Contains(vcl::csLoading))
        throw vcl::EInvalidOperation(
            vcl::Format("Value must be between %d and %d", {int64_t(minValue_) + 1, 2147483647}));
    maxValue_ = Value;
    if (progress_ > Value)
        progress_ = Value;
    Repaint();
}

void TsGauge::SetProgress(int32_t Value) {
    Value = std::clamp(Value, minValue_, std::max(minValue_, maxValue_));
    if (Value == progress_)
        return;
    const int before = PercentDone();
    progress_ = Value;
    if (PercentDone() != before)
        Repaint();
    if (OnChange)
        OnChange(this);
}

void TsGauge::SetProgressSkin(const vcl::AnsiString& Value) {
    progressSkin_ = Value;
    Invalidate();
}

void TsGauge::SetShowText(bool Value) {
    if (showText_ != Value) {
        showText_ = Value;
        Repaint();
    }
}

void TsGauge::SetSuffix(const vcl::AnsiString& Value) {
    suffix_ = Value;
    skinData_->Invalidate();
    Invalidate();
}

int TsGauge::PercentDone() const {
    if (maxValue_ == minValue_)
        return 0;
    return int((int64_t(progress_) - minValue_) * 100 / (int64_t(maxValue_) - minValue_));
}

vcl::AnsiString TsGauge::DisplayText() const {
    return vcl::IntToStr(calcPercents_ ? PercentDone() : progress_) + suffix_;
}

void TsGauge::Paint() {
    const int width = Width(), height = Height();
    if (width <= 0 || height <= 0)
        return;
    // The image and the kind's drawing start black, so XOR-ing one onto the other copies the drawing
    // and XOR-ing the white text inverts whatever lies under it.
    auto image = BlackImage(width, height);
    vcl::TRect content(0, 0, width, height);
    if (borderStyle_ == vcl::bsSingle)
        content.Inflate(-1, -1);
    auto kind = BlackImage(width, height);
    {
        vcl::TCanvas* canvas = kind->Canvas();
        HRGN clip = CreateRectRgn(content.left, content.top, content.right, content.bottom);
        SelectClipRgn(canvas->Handle(), clip);
        DeleteObject(clip);
        PaintKind(canvas, content);
        SelectClipRgn(canvas->Handle(), nullptr);
    }
    BitBlt(image->Canvas()->Handle(), 0, 0, width, height, kind->Canvas()->Handle(), 0, 0, SRCINVERT);
    if (showText_) {
        auto text = BlackImage(width, height);
        vcl::TCanvas* canvas = text->Canvas();
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(vcl::clWhite);
        canvas->Brush()->SetStyle(vcl::bsClear);
        const vcl::AnsiString caption = DisplayText();
        const vcl::TSize size = canvas->TextExtent(caption);
        canvas->TextOut((width - size.cx) / 2, (height - size.cy) / 2, caption);
        BitBlt(image->Canvas()->Handle(), 0, 0, width, height, canvas->Handle(), 0, 0, SRCINVERT);
    }
    Canvas()->Draw(0, 0, image.get());
}

void TsGauge::PaintKind(vcl::TCanvas* Canvas, const vcl::TRect& Content) {
    const int percent = PercentDone();
    auto filled = [percent](int length) {
        return std::min(int(std::trunc(length * percent * 0.01)), length);
    };
    Canvas->Pen()->SetStyle(vcl::psSolid);
    Canvas->Brush()->SetStyle(vcl::bsSolid);
    switch (kind_) {
    case gkText:
        Canvas->Brush()->SetColor(backColor_);
        Canvas->FillRect(Content);
        break;
    case gkHorizontalBar:
    case gkVerticalBar: {
        Canvas->Brush()->SetColor(backColor_);
        Canvas->FillRect(Content);
        Canvas->Brush()->SetColor(foreColor_);
        if (kind_ == gkHorizontalBar) {
            const int fill = filled(Content.Width() + 1);
            if (fill >= 1)
                Canvas->FillRect(vcl::TRect(Content.left, Content.top, Content.left + fill, Content.bottom));
        } else {
            const int fill = filled(Content.Height() + 1);
            if (fill >= 1)
                Canvas->FillRect(
                    vcl::TRect(Content.left, Content.bottom - fill, Content.right, Content.bottom));
        }
        break;
    }
    case gkPie: {
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(Content);
        Canvas->Brush()->SetColor(backColor_);
        Canvas->Pen()->SetColor(foreColor_);
        Canvas->Ellipse(Content);
        if (percent > 0) {
            const double hw = Content.Width() / 2.0, hh = Content.Height() / 2.0;
            const double a = (percent / 50.0 + 0.5) * std::numbers::pi;
            const int x = Content.left + int(vcl::Round((1 - std::cos(a)) * hw));
            const int y = Content.top + int(vcl::Round((1 - std::sin(a)) * hh));
            Canvas->Brush()->SetColor(foreColor_);
            Canvas->Pie(Content.left, Content.top, Content.right, Content.bottom, x, y,
                        Content.left + int(hw), Content.top);
        }
        break;
    }
    case gkNeedle: {
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(Content);
        Canvas->Pen()->SetColor(foreColor_);
        Canvas->Brush()->SetColor(backColor_);
        const int halfWidth = Width() / 2;
        // The upper half of an ellipse as wide as the content and twice as high, on the bottom edge.
        Canvas->Pie(Content.left, Content.top, Content.right, Content.bottom + Content.Height(),
                    Content.right, Content.bottom, Content.left, Content.bottom);
        const double a = percent / 100.0 * std::numbers::pi;
        Canvas->MoveTo(halfWidth, Content.bottom - 1);
        Canvas->LineTo(int(vcl::Round((1 - std::cos(a)) * halfWidth)),
                       int(vcl::Round((1 - std::sin(a)) * (Content.bottom - 1))));
        break;
    }
    }
}

void TsGauge::DescribeClass(vcl::TClassBuilder<TsGauge>& c) {
    c.Prop("Kind", &TsGauge::Kind, &TsGauge::SetKind)
        .Prop("OnChange", &TsGauge::OnChange)
        .Prop("CalcPercents", &TsGauge::CalcPercents, &TsGauge::SetCalcPercents)
        .Prop("BorderStyle", &TsGauge::BorderStyle, &TsGauge::SetBorderStyle)
        .Prop("Animated", &TsGauge::Animated, &TsGauge::SetAnimated)
        .Prop("SkinData", &TsGauge::SkinData)
        .Prop("BackColor", &TsGauge::BackColor, &TsGauge::SetBackColor)
        .Prop("ForeColor", &TsGauge::ForeColor, &TsGauge::SetForeColor)
        .Prop("MinValue", &TsGauge::MinValue, &TsGauge::SetMinValue)
        .Prop("MaxValue", &TsGauge::MaxValue, &TsGauge::SetMaxValue)
        .Prop("Progress", &TsGauge::Progress, &TsGauge::SetProgress)
        .Prop("ProgressSkin", &TsGauge::ProgressSkin, &TsGauge::SetProgressSkin)
        .Prop("ShowText", &TsGauge::ShowText, &TsGauge::SetShowText)
        .Prop("Suffix", &TsGauge::Suffix, &TsGauge::SetSuffix);
}

} // namespace skin
