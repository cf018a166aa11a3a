/*
 * Draws a progress gauge as text, bar, pie or needle, either in its own colours or from the
 * sections of a skin. Property setters store a value and ask for a repaint; Paint then goes to
 * PaintPlain, or to PaintSkinnedToCanvas, which builds the look in LookCache, copies it out and
 * drops it. For a bar, PaintSkinnedBar picks an upright or a lying painter, and the lying one
 * keeps its bare fill in progressCache_ between paints. While animated, a timer moves
 * lightPosition_ and repaints directly, so a strip of light runs over the fill. Skin messages
 * arrive through WndProc, drop that cache where the skin changes, and stop or restart the timer.
 */
#include "skin/forms/sGauge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acPNG.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

constexpr int kGaugeKindCode = 161;
constexpr UINT kSkinTextFlags = DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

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

HDC DCOf(vcl::TBitmap* Bitmap) {
    return Bitmap->Canvas()->Handle();
}

// The arguments follow the byte order of a 32-bit pixel in memory. The weights add up to 1000, so
// the result stays within 0 to 255 and a grey keeps its own value.
int Luma(uint8_t B, uint8_t G, uint8_t R) {
    return (R * 299 + G * 587 + B * 114) / 1000;
}

// The text over Image: each covered pixel (Text's coverage in its red byte) takes the inverse of what
// lies under it, or black or white where the inverse would look too much like it (mid tones).
void DrawLegibleText(vcl::TBitmap* Image, vcl::TBitmap* Text) {
    // Grey 79 has the inverse 176, a distance of 97, so the text there becomes 176. Grey 80 has
    // the inverse 175, a distance of 95, so the text turns white (255) instead.
    constexpr int kLeastContrast = 96;
    // Both images must be 32-bit, and Text at least as large as Image, since one x and y index the
    // rows of both.
    for (int y = 0; y < Image->Height(); ++y) {
        auto* row = static_cast<uint8_t*>(Image->ScanLine(y));
        const auto* cover = static_cast<const uint8_t*>(Text->ScanLine(y));
        for (int x = 0; x < Image->Width(); ++x) {
            uint8_t* p = row + x * 4;
            const int c = cover[x * 4 + 2];
            if (c == 0)
                continue;
            // Both brightness values are taken before the loop below changes the pixel, so the
            // three channels share one decision. The fourth byte is left alone.
            const int under = Luma(p[0], p[1], p[2]);
            const int inverse = Luma(uint8_t(~p[0]), uint8_t(~p[1]), uint8_t(~p[2]));
            for (int k = 0; k < 3; ++k) {
                int target = 255 - p[k];
                if (std::abs(inverse - under) < kLeastContrast)
                    target = under > 127 ? 0 : 255;
                p[k] = uint8_t(p[k] + (target - p[k]) * c / 255);
            }
        }
    }
}

TBgCacheInfo NoBackground(vcl::TColor Fill) {
    TBgCacheInfo info;
    info.FillColor = int32_t(Fill);
    return info;
}

} // namespace

// The sums are done in 64 bits, because the span of two 32-bit limits, and that times 100, can
// overflow an int. Progress 5 in -5 to 15 gives 10 * 100 / 20 = 50. The division truncates, so 2
// of 3 gives 66, and an empty range gives 0 instead of dividing by zero.
int GaugePercent(int32_t Progress, int32_t MinValue, int32_t MaxValue) {
    if (MaxValue == MinValue)
        return 0;
    return int((int64_t(Progress) - MinValue) * 100 / (int64_t(MaxValue) - MinValue));
}

// Part pixels are cut off: a length of 121 at 50 percent is 60.5 and gives 60. The result is
// capped at Length.
int GaugeFilledLength(int Length, int Percent) {
    return std::min(int(std::trunc(Length * Percent * 0.01)), Length);
}

// The point moves clockwise from the top: 0 percent is the top centre, 25 the middle of the right
// edge, 50 the bottom and 75 the left. GDI draws a pie counterclockwise from start to end, so this
// point is the start and the top centre the end, which fills the part already passed.
vcl::TPoint GaugePieStart(const vcl::TRect& Content, int Percent) {
    const double hw = Content.Width() / 2.0, hh = Content.Height() / 2.0;
    const double a = (Percent / 50.0 + 0.5) * std::numbers::pi;
    return vcl::TPoint(Content.left + int(vcl::Round((1 - std::cos(a)) * hw)),
                       Content.top + int(vcl::Round((1 - std::sin(a)) * hh)));
}

// The tip runs over a half circle from left to right. With Width 120 and Bottom 30 it is at (0,
// 29) for 0 percent, (60, 0) for 50 and (120, 29) for 100.
vcl::TPoint GaugeNeedleTip(int Width, int Bottom, int Percent) {
    const double a = Percent / 100.0 * std::numbers::pi;
    return vcl::TPoint(int(vcl::Round((1 - std::cos(a)) * (Width / 2))),
                       int(vcl::Round((1 - std::sin(a)) * (Bottom - 1))));
}

// The step grows with the length, so a long gauge is crossed in about as many ticks as a shorter
// one. The minimum keeps the light moving on very short ones.
int GaugeLightStep(int Length) {
    return std::max(GaugeLightMinStep, int(vcl::Round(Length / (GaugeLightPeriod / 44.0))));
}

TsGauge::TsGauge(vcl::TComponent* AOwner)
    : TGraphicControl(AOwner), skin_(this, std::make_unique<TsCommonData>(this, kGaugeKindCode)) {
    // The timer has no VCL owner, so timer_ alone frees it. It starts disabled and is switched on
    // by Loaded, SetAnimated or CmdRefresh.
    timer_.reset(vcl::New<vcl::TTimer>(nullptr));
    timer_->SetEnabled(false);
    timer_->SetInterval(GaugeLightInterval);
    timer_->SetOnTimer([this](vcl::TObject* Sender) { Tick(Sender); });
    // csOpaque promises the VCL that the control fills its whole rectangle, so nothing behind it
    // needs painting first. Both paint paths therefore have to cover every pixel.
    SetControlStyle(ControlStyle().Include(vcl::csOpaque));
    SetBounds(Left(), Top(), 120, 30);
}

TsGauge::~TsGauge() = default;

// The VCL calls Loaded only for components read from a form, so this call sets up the skin data of
// a gauge created in code.
void TsGauge::AfterConstruction() {
    TGraphicControl::AfterConstruction();
    skin_.Loaded(Font());
}

void TsGauge::Loaded() {
    TGraphicControl::Loaded();
    skin_.Loaded(Font());
    // The light runs only in the running program; in the form designer the timer stays off.
    if (!Designing() && animated_ && !timer_->Enabled())
        timer_->SetEnabled(true);
}

// ---- Properties ----

void TsGauge::SetKind(TsGaugeKind Value) {
    if (kind_ != Value) {
        kind_ = Value;
        Repaint();
    }
}

void TsGauge::SetCalcPercents(bool Value) {
    calcPercents_ = Value;
    SkinData()->Invalidate();
}

void TsGauge::SetBorderStyle(vcl::TBorderStyle Value) {
    if (borderStyle_ != Value) {
        borderStyle_ = Value;
        Repaint();
    }
}

void TsGauge::SetAnimated(bool Value) {
    if (animated_ == Value)
        return;
    animated_ = Value;
    // In the designer only the value is stored. At run time the timer may be started without a
    // skin in use; Tick then turns it off again.
    if (Designing())
        return;
    DropProgressCache();
    timer_->SetEnabled(Value);
    // With the timer stopped no further tick would repaint, so this removes a light left standing
    // on the bar.
    if (!Value)
        SkinData()->Invalidate();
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
    // While a form is loading, the properties arrive one at a time, so a minimum may briefly lie
    // above a maximum that has not been read yet. Outside loading that raises an exception. Equal
    // limits are accepted, and GaugePercent then gives 0.
    if (Value > maxValue_ && !ComponentState().Contains(vcl::csLoading))
        throw vcl::EInvalidOperation(
            vcl::Format("Value must be between %d and %d", {-2147483647, int64_t(maxValue_) - 1}));
    minValue_ = Value;
    // Progress is pulled up to the new minimum without raising OnChange; SetMaxValue pulls it down
    // in the same way.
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
    // std::clamp needs its upper limit to be no lower than its lower one. During loading the
    // maximum can still be below the minimum, so the upper limit is raised to the minimum in that
    // case.
    Value = std::clamp(Value, minValue_, std::max(minValue_, maxValue_));
    if (Value == progress_)
        return;
    // The old percentage has to be read before progress_ changes. In a range of 0 to 1000, going
    // from 500 to 505 stays at 50 percent and skips the repaint, but OnChange is still raised.
    const int before = PercentDone();
    progress_ = Value;
    if (PercentDone() != before) {
        if (!SkinBroadcasting)
            SkinData()->LookStale = true;
        Repaint();
    }
    if (OnChange)
        OnChange(this);
}

void TsGauge::SetProgressSkin(const vcl::AnsiString& Value) {
    // An empty name makes PaintSkinnedBar use the skin's standard progress sections.
    progressSkin_ = Value;
    SkinData()->LookStale = true;
    Repaint();
}

void TsGauge::SetShowText(bool Value) {
    if (showText_ != Value) {
        showText_ = Value;
        Repaint();
    }
}

void TsGauge::SetSuffix(const vcl::AnsiString& Value) {
    suffix_ = Value;
    SkinData()->Invalidate();
}

vcl::AnsiString TsGauge::DisplayText() const {
    // With progress 30 in 0 to 60 and the suffix "%", this gives "50%" when percentages are
    // calculated and "30%" when they are not.
    return vcl::IntToStr(calcPercents_ ? PercentDone() : progress_) + suffix_;
}

// ---- Messages and the light's timer ----

bool TsGauge::OwnManager(const vcl::TMessage& Message) const {
    // LParam carries the address of the skin manager the message is about. Messages about another
    // manager are handed on by the callers, so a gauge reacts only to its own skin.
    return Message.LParam == reinterpret_cast<LPARAM>(SkinData()->SkinManager());
}

const TsGauge::TRow TsGauge::kCommands[] = {
    {SCMD_SKINLOADED, &TsGauge::CmdSkinLoaded}, {SCMD_SKINREMOVED, &TsGauge::CmdSkinRemoved},
    {SCMD_REFRESH, &TsGauge::CmdRefresh},       {SCMD_ENDUPDATE, &TsGauge::CmdEndUpdate},
    {SCMD_ISSKINNED, &TsGauge::CmdIsSkinned},   {SCMD_QUERYAPP, &TsGauge::CmdQueryApp},
};

const TsGauge::TRow TsGauge::kSkinned[] = {
    {WM_ERASEBKGND, &TsGauge::SkippedErase},
};

void TsGauge::WndProc(vcl::TMessage& Message) {
    // The lambda names the base class's WndProc explicitly. A plain virtual call would come
    // straight back here and never end.
    skin_.Route<TsGauge>(*this, Message, kCommands, kSkinned, {},
                         [this](vcl::TMessage& M) { TGraphicControl::WndProc(M); });
}

void TsGauge::CmdSkinLoaded(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!OwnManager(Message)) {
        HandOn(Message);
        return;
    }
    HandleCommonMessage(Message, SkinData());
}

void TsGauge::CmdSkinRemoved(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!OwnManager(Message)) {
        HandOn(Message);
        return;
    }
    // The cached fill holds pixels of the skin that is going away, so it is dropped along with the
    // light. The repaint comes after the common handling, so that Paint sees the state it leaves
    // behind.
    if (animated_)
        timer_->SetEnabled(false);
    DropProgressCache();
    HandleCommonMessage(Message, SkinData());
    Repaint();
}

void TsGauge::CmdRefresh(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!OwnManager(Message)) {
        HandOn(Message);
        return;
    }
    // PaintFill compares only sizes, so without this a bar of unchanged size would keep the fill
    // of the previous skin.
    DropProgressCache();
    HandleCommonMessage(Message, SkinData());
    Repaint();
    // Removing a skin, or a tick without one, turns the timer off, so a refresh has to turn it on
    // again.
    if (!Designing() && animated_)
        timer_->SetEnabled(true);
}

void TsGauge::CmdEndUpdate(vcl::TMessage&, const TsHandOn&) {
    // Paint draws no look while HoldPaint is set, so clearing the flag must be followed by a
    // repaint.
    if (SkinData()->HoldPaint) {
        SkinData()->HoldPaint = false;
        Repaint();
    }
}

void TsGauge::CmdIsSkinned(vcl::TMessage& Message, const TsHandOn&) {
    // The answer is 1 whether or not a skin is in use at the moment.
    Message.Result = 1;
}

void TsGauge::CmdQueryApp(vcl::TMessage& Message, const TsHandOn&) {
    Message.Result = reinterpret_cast<LRESULT>(vcl::Application.Get());
}

// A skinned gauge paints every pixel of itself.
void TsGauge::SkippedErase(vcl::TMessage&, const TsHandOn&) {}

void TsGauge::Tick(vcl::TObject*) {
    if (!SkinData()->Skinned()) {
        timer_->SetEnabled(false);
        return;
    }
    // A new sweep begins with the light just outside the start of the bar. The elapsed time goes
    // on counting after the light has left the far end, which makes a pause until the period is
    // over.
    if (elapsed_ > GaugeLightPeriod) {
        lightPosition_ = -GaugeLightLength;
        elapsed_ = 0;
    }
    elapsed_ += GaugeLightInterval;
    const int length = kind_ == gkVerticalBar ? Height() : Width();
    if (lightPosition_ >= length)
        return;
    vcl::TWinControl* parent = Parent();
    // This paints outside the normal paint cycle on a canvas that needs the parent's window.
    // HandleAllocated is asked first because reading Handle would create the window, and
    // IsWindowVisible also notices a hidden ancestor. The light moves on even when nothing is
    // painted.
    if (Visible() && progress_ > 0 && parent && parent->HandleAllocated() &&
        IsWindowVisible(parent->Handle()))
        PaintSkinnedToCanvas();
    lightPosition_ += GaugeLightStep(length);
}

// ---- Painting ----

void TsGauge::Paint() {
    // An empty gauge has no pixels, and the images below cannot be made with a zero size.
    if (Width() <= 0 || Height() <= 0)
        return;
    if (!SkinData()->Skinned()) {
        PaintPlain();
        return;
    }
    if (SkinData()->HoldPaint) {
        // While painting is held, one fuchsia pixel in the corner is all that is drawn. The full
        // look follows when SCMD_ENDUPDATE clears the flag.
        SetPixel(Canvas()->Handle(), 0, 0, RGB(255, 0, 255));
        return;
    }
    PaintSkinnedToCanvas();
}

void TsGauge::PaintSkinnedToCanvas() {
    // The corners are worked into the cached image before it is copied, so the screen gets one
    // finished picture and does not flicker. The look is rebuilt on each paint; only the bar's
    // fill and the light picture are kept.
    BuildSkinImage();
    PaintBorderCorners(skin_.Data(), 0);
    BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), DCOf(SkinData()->LookCache.get()), 0, 0, SRCCOPY);
    SkinData()->LookCache.reset();
}

void TsGauge::PaintPlain() {
    const int width = Width(), height = Height();
    // The image and the kind's drawing start black, so XOR-ing one onto the other copies the drawing.
    auto image = BlackImage(width, height);
    vcl::TRect content(0, 0, width, height);
    // The frame is never drawn as such: shrinking the content leaves one pixel of the black image
    // showing on each side. A gauge of 120 by 30 then has its content from (1, 1) to (119, 29).
    if (borderStyle_ == vcl::bsSingle)
        content.Inflate(-1, -1);
    auto kind = BlackImage(width, height);
    {
        vcl::TCanvas* canvas = kind->Canvas();
        // The clip keeps the drawing off the frame, which matters because a full bar is one pixel
        // longer than the content. SelectClipRgn works with a copy, so the region can be deleted
        // at once.
        HRGN clip = CreateRectRgn(content.left, content.top, content.right, content.bottom);
        SelectClipRgn(canvas->Handle(), clip);
        DeleteObject(clip);
        PaintKind(canvas, content);
        SelectClipRgn(canvas->Handle(), nullptr);
    }
    BitBlt(DCOf(image.get()), 0, 0, width, height, DCOf(kind.get()), 0, 0, SRCINVERT);
    if (showText_) {
        auto text = BlackImage(width, height);
        vcl::TCanvas* canvas = text->Canvas();
        canvas->Font()->Assign(Font());
        // White text on black makes each colour byte a measure of coverage, from 0 to 255, as
        // DrawLegibleText expects. The clear brush keeps the text's background black.
        canvas->Font()->SetColor(vcl::clWhite);
        canvas->Brush()->SetStyle(vcl::bsClear);
        const vcl::AnsiString caption = DisplayText();
        const vcl::TSize size = canvas->TextExtent(caption);
        canvas->TextOut((width - size.cx) / 2, (height - size.cy) / 2, caption);
        // GDI may still hold drawing calls in a batch. They must be carried out before
        // DrawLegibleText reads and writes the pixels directly.
        GdiFlush();
        DrawLegibleText(image.get(), text.get());
    }
    Canvas()->Draw(0, 0, image.get());
}

void TsGauge::PaintKind(vcl::TCanvas* Canvas, const vcl::TRect& Content) {
    const int percent = PercentDone();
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
            // The extra pixel offsets some of the truncation. At 100 percent a content 120 wide
            // gives 121, and the clip set by PaintPlain cuts off the last pixel.
            const int fill = GaugeFilledLength(Content.Width() + 1, percent);
            if (fill >= 1)
                Canvas->FillRect(vcl::TRect(Content.left, Content.top, Content.left + fill, Content.bottom));
        } else {
            const int fill = GaugeFilledLength(Content.Height() + 1, percent);
            if (fill >= 1)
                Canvas->FillRect(
                    vcl::TRect(Content.left, Content.bottom - fill, Content.right, Content.bottom));
        }
        break;
    }
    case gkPie: {
        // The corners outside the ellipse take the control's own colour, not the gauge's back
        // colour.
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(Content);
        Canvas->Brush()->SetColor(backColor_);
        Canvas->Pen()->SetColor(foreColor_);
        Canvas->Ellipse(Content);
        // At 0 percent the start and the end both point at the top, which GDI can take for a whole
        // ellipse, so the slice is left out.
        if (percent > 0) {
            const vcl::TPoint start = GaugePieStart(Content, percent);
            Canvas->Brush()->SetColor(foreColor_);
            Canvas->Pie(Content.left, Content.top, Content.right, Content.bottom, start.x, start.y,
                        Content.left + Content.Width() / 2, Content.top);
        }
        break;
    }
    case gkNeedle: {
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(Content);
        // GDI goes counterclockwise from the right end of the bottom edge to the left end, which
        // gives the upper half. Swapping the two points would give the lower half, outside the
        // content.
        Canvas->Pen()->SetColor(foreColor_);
        Canvas->Brush()->SetColor(backColor_);
        // The upper half of an ellipse as wide as the content and twice as high, on the bottom edge.
        Canvas->Pie(Content.left, Content.top, Content.right, Content.bottom + Content.Height(),
                    Content.right, Content.bottom, Content.left, Content.bottom);
        const vcl::TPoint tip = GaugeNeedleTip(Width(), Content.bottom, percent);
        Canvas->MoveTo(Width() / 2, Content.bottom - 1);
        Canvas->LineTo(tip.x, tip.y);
        break;
    }
    }
}

// The look in the SkinData's cache: the section (background and frame) under the kind's content.
void TsGauge::BuildSkinImage() {
    // LookCache was dropped after the last skinned paint, so its pointer may only be read once
    // PrepareCache has run.
    SkinData()->PrepareCache();
    vcl::TBitmap* cache = SkinData()->LookCache.get();
    TBgCacheInfo bg;
    SkinData()->GetParentBackground(bg);
    if (bg.Bitmap) {
        // The painters read the parent's pixels from the gauge's own top-left.
        bg.X += Left();
        bg.Y += Top();
    }
    const vcl::TRect content(0, 0, Width(), Height());
    const TsGeneralData* section = SkinData()->Section();
    TsSkinManager* manager = SkinData()->SkinManager();
    const bool bar = kind_ == gkHorizontalBar || kind_ == gkVerticalBar;
    // In this case the frame's mask goes on last and so lies over the bar's ends. Otherwise
    // background and frame are painted together first, and the content covers them.
    if (section->ReservedBoolean && bar) {
        PaintCtrlBg(skin_.Data(), bg, 0, cache, vcl::TPoint(0, 0), content);
        PaintSkinnedContent(cache, content);
        if (manager->IsValidMaskIndex(SkinData()->BorderMaskIndex))
            PaintSkinMask(cache, content, 0, bg, manager->Tables().Masks[size_t(SkinData()->BorderMaskIndex)],
                          0, 0);
    } else {
        PaintCtrlItem(skin_.Data(), bg, SkinData()->HotPatternMask, SkinData()->PatternMask, 0, cache,
                      vcl::TPoint(0, 0), content, 0);
        PaintSkinnedContent(cache, content);
    }
    SkinData()->LookStale = false;
}

void TsGauge::PaintSkinnedContent(vcl::TBitmap* Cache, const vcl::TRect& Content) {
    vcl::TCanvas* canvas = Cache->Canvas();
    // The text goes under the bar. The bar painters draw it again on the filled part in the
    // progress section's look, so the caption changes its look where the fill ends.
    if (showText_) {
        canvas->SetFont(Font());
        DrawCtrlTextImpl(canvas, DisplayText(), Enabled(), false, skin_.Data(), kSkinTextFlags, Content);
    }
    const int percent = PercentDone();
    canvas->Pen()->SetStyle(vcl::psSolid);
    canvas->Pen()->SetColor(foreColor_);
    switch (kind_) {
    case gkHorizontalBar:
    case gkVerticalBar:
        PaintSkinnedBar(Cache, Content);
        break;
    case gkPie:
        canvas->Brush()->SetStyle(vcl::bsClear);
        canvas->Ellipse(Content);
        if (percent > 0) {
            const vcl::TPoint start = GaugePieStart(Content, percent);
            canvas->Brush()->SetStyle(vcl::bsSolid);
            canvas->Brush()->SetColor(foreColor_);
            canvas->Pie(Content.left, Content.top, Content.right, Content.bottom, start.x, start.y,
                        Content.left + Content.Width() / 2, Content.top);
        }
        break;
    case gkNeedle: {
        // Arc draws only the curve, so the skin's background stays visible inside it and the base
        // line has to be drawn separately.
        canvas->Brush()->SetStyle(vcl::bsClear);
        canvas->Arc(Content.left, Content.top, Content.right, Content.bottom + Content.Height(),
                    Content.right, Content.bottom, Content.left, Content.bottom);
        canvas->MoveTo(Content.left, Content.bottom - 1);
        canvas->LineTo(Content.right, Content.bottom - 1);
        const vcl::TPoint tip = GaugeNeedleTip(Width(), Content.bottom, percent);
        canvas->MoveTo(Width() / 2, Content.bottom - 1);
        canvas->LineTo(tip.x, tip.y);
        break;
    }
    case gkText:
        break;
    }
}

void TsGauge::PaintSkinnedBar(vcl::TBitmap* Cache, const vcl::TRect& Content) {
    TsSkinManager* manager = SkinData()->SkinManager();
    // The light only exists for a lying bar, so an animated vertical gauge is painted lying down
    // and turned. The gauge's own section name, when set, replaces both standard names.
    const bool standing = kind_ == gkVerticalBar && !animated_;
    vcl::AnsiString name = !progressSkin_.empty() ? progressSkin_ : (standing ? "PROGRESSV" : "PROGRESSH");
    int32_t section = manager->FindSectionIndex(name);
    if (standing && manager->IsValidSectionIndex(section)) {
        PaintStandingBar(Cache, Content, section, name);
        return;
    }
    // A skin without an upright section still gets a vertical bar, made by turning the horizontal
    // one. A section named by the gauge itself is not replaced; if it is missing, PaintLyingBar
    // draws nothing.
    if (standing && progressSkin_.empty()) {
        name = "PROGRESSH";
        section = manager->FindSectionIndex(name);
    }
    PaintLyingBar(Cache, Content, section, name);
}

// A vertical bar painted upright from its section, from the bottom up.
void TsGauge::PaintStandingBar(vcl::TBitmap* Cache, const vcl::TRect& Content, int32_t Section,
                               const vcl::AnsiString& Name) {
    const int fill = GaugeFilledLength(Content.Height(), PercentDone());
    if (fill <= 0)
        return;
    // In a gauge 200 high at 25 percent the fill is 50 and the bar begins at 150. The bar's
    // background is read from the cache at that same place.
    const int top = Height() - fill;
    std::unique_ptr<vcl::TBitmap> bar(CreateBitmap32(Content.Width(), fill));
    TBgCacheInfo bg = InitBgCacheInfo(Cache, Content.left, top);
    PaintSectionItem(Section, Name, bg, -1, -1, SkinData()->SkinManager(), bar.get(), vcl::TPoint(0, 0),
                     vcl::TRect(0, 0, Content.Width(), fill), 0, 1);
    if (showText_) {
        bar->Canvas()->SetFont(Font());
        vcl::TRect text = Content;
        // The caption is centred on the whole gauge, so its rectangle is moved into the bar
        // image's coordinates: 0 to 200 becomes -150 to 50 when top is 150. This lines it up with
        // the text already in the cache.
        text.Offset(0, -top);
        DrawSectionTextImpl(bar->Canvas(), DisplayText(), Enabled(), SkinData()->SkinManager(), 0, Section,
                            kSkinTextFlags, text);
    }
    BitBlt(DCOf(Cache), Content.left, top, Content.Width(), fill, DCOf(bar.get()), 0, 0, SRCCOPY);
}

// A bar painted lying down (a vertical one on the turned background), with the light over its fill.
void TsGauge::PaintLyingBar(vcl::TBitmap* Cache, const vcl::TRect& Content, int32_t Section,
                            const vcl::AnsiString& Name) {
    TsSkinManager* manager = SkinData()->SkinManager();
    const bool vertical = kind_ == gkVerticalBar;
    const int length = vertical ? Content.Height() : Content.Width();
    const int thickness = vertical ? Content.Width() : Content.Height();
    const int fill = GaugeFilledLength(length, PercentDone());
    // A zero-width bitmap cannot be painted, and without a valid section there is nothing to fill
    // it with.
    if (fill <= 0 || !manager->IsValidSectionIndex(Section))
        return;
    std::unique_ptr<vcl::TBitmap> turned;
    TBgCacheInfo bg = InitBgCacheInfo(Cache, Content.left, Content.top);
    // The section is painted lying down, so the background it is laid over has to be turned the
    // same way first.
    if (vertical) {
        vcl::TBitmap* area = CreateBitmap32(Content.Width(), Content.Height());
        BitBlt(DCOf(area), 0, 0, Content.Width(), Content.Height(), DCOf(Cache), Content.left, Content.top,
               SRCCOPY);
        turned.reset(RotateBitmap90(area, true, true));
        bg = InitBgCacheInfo(turned.get(), 0, 0);
    }
    std::unique_ptr<vcl::TBitmap> bar(CreateBitmap32(fill, thickness));
    const bool lit = animated_ && lightPosition_ < GaugeLightLength + fill;
    std::unique_ptr<vcl::TBitmap> region;
    vcl::TRect litArea;
    if (lit) {
        PrepareLightBitmap(thickness);
        const vcl::TRect light(lightPosition_, 0, lightPosition_ + GaugeLightLength, thickness);
        const vcl::TRect whole(0, 0, fill, thickness);
        // Only the part of the light that lies on the fill is used. Before the light enters and
        // after it passes the end of the fill, this rectangle is empty.
        IntersectRect(&litArea, &light, &whole);
        const TsGeneralData& own = *SkinData()->Section();
        const int32_t mask = own.ReservedBoolean ? -1 : manager->FindMaskIndex(Section, Name, "LRGN");
        if (manager->IsValidMaskIndex(mask)) {
            // The mask says where the light may shine: red 0 lets it through, 255 keeps the bar.
            FillRectOpaque(bar.get(), vcl::TRect(0, 0, fill, thickness), vcl::clWhite);
            PaintSkinMask(bar.get(), vcl::TRect(0, 0, fill, thickness), 0, NoBackground(vcl::clWhite),
                          manager->Tables().Masks[size_t(mask)], 0, 1);
            region.reset(CreateBitmap32(fill, thickness));
            BitBlt(DCOf(region.get()), 0, 0, fill, thickness, DCOf(bar.get()), 0, 0, SRCCOPY);
        }
    }
    PaintFill(bar.get(), Section, Name, bg);
    if (lit && light_ && !litArea.IsEmpty()) {
        // If the light starts at -10, the lit area starts at 0, so the picture's first 10 columns
        // are skipped.
        const int sourceLeft = litArea.left - lightPosition_;
        if (region) {
            // The light is first placed in an image of the bar's size, so that bar, light and mask
            // share the same coordinates while blending.
            std::unique_ptr<vcl::TBitmap> placed(CreateBitmap32(fill, thickness));
            BitBlt(DCOf(placed.get()), litArea.left, 0, litArea.Width(), thickness, DCOf(light_.get()),
                   sourceLeft, 0, SRCCOPY);
            BlendAlphaByMask(bar.get(), placed.get(), region.get(), litArea);
        } else {
            CopyByMaskImage(litArea, vcl::TRect(sourceLeft, 0, sourceLeft + litArea.Width(), thickness),
                            bar.get(), false, 0, vcl::clNone, false, TBgCacheInfo{}, light_.get());
        }
    }
    vcl::TCanvas* canvas = nullptr;
    vcl::TRect text = Content;
    if (vertical) {
        // release gives up bar's hold on the lying image, and ownership goes with the pointer into
        // the rotation. The upright result takes its place.
        vcl::TBitmap* lying = bar.release();
        bar.reset(RotateBitmap90(lying, false, true));
        // This is the same shift as in PaintStandingBar: with a height of 200 and a fill of 50 the
        // text moves up by 150. A horizontal bar needs none, since it starts at the left edge.
        text.Offset(0, fill - Height());
    }
    canvas = bar->Canvas();
    if (showText_) {
        canvas->SetFont(Font());
        DrawSectionTextImpl(canvas, DisplayText(), Enabled(), manager, 0, Section, kSkinTextFlags, text);
    }
    if (vertical)
        BitBlt(DCOf(Cache), Content.left, Height() - fill, bar->Width(), fill, DCOf(bar.get()), 0, 0,
               SRCCOPY);
    else
        BitBlt(DCOf(Cache), Content.left, Content.top, fill, thickness, DCOf(bar.get()), 0, 0, SRCCOPY);
}

// The filled part: the last one painted when it has the bar's size, else the progress section.
void TsGauge::PaintFill(vcl::TBitmap* Bar, int32_t Section, const vcl::AnsiString& Name,
                        const TBgCacheInfo& Bg) {
    const int w = Bar->Width(), h = Bar->Height();
    // Size is the only test, so whatever changes the fill's look without changing its size has to
    // drop the cache. It spares the timer's repaints from painting the section again on each tick.
    if (progressCache_ && progressCache_->Width() == w && progressCache_->Height() == h) {
        BitBlt(DCOf(Bar), 0, 0, w, h, DCOf(progressCache_.get()), 0, 0, SRCCOPY);
        return;
    }
    TsSkinManager* manager = SkinData()->SkinManager();
    const vcl::TRect whole(0, 0, w, h);
    // The background alone is enough here, because BuildSkinImage puts the frame's mask over the
    // bar afterwards.
    if (SkinData()->Section()->ReservedBoolean)
        PaintSectionBg(Section, Name, Bg, 0xFF00FF, -1, -1, manager, Bar, vcl::TPoint(0, 0), whole, 0);
    else
        PaintSectionItem(Section, Name, Bg, -1, -1, manager, Bar, vcl::TPoint(0, 0), whole, 0, 1);
    // The copy is taken before PaintLyingBar adds light and text, so neither gets stuck in the
    // cached fill.
    progressCache_.reset(CreateBitmap32(w, h));
    BitBlt(DCOf(progressCache_.get()), 0, 0, w, h, DCOf(Bar), 0, 0, SRCCOPY);
}

// The program's light picture, stretched to the bar's thickness; none when the program lacks it.
void TsGauge::PrepareLightBitmap(int Thickness) {
    if (light_ && light_->Width() == GaugeLightLength && light_->Height() == Thickness)
        return;
    // The old picture goes first, so a failed load leaves light_ null. PaintLyingBar then leaves
    // out the light, and the next lit paint tries to load it again.
    light_.reset();
    TPNGGraphic png;
    try {
        png.LoadFromResourceName(nullptr, "ACGL");
    } catch (const vcl::Exception&) {
        return;
    }
    png.SetPixelFormat(vcl::pf32bit);
    int top = 0;
    // A picture that is too tall loses some rows at the top. With 40 rows for a thickness of 30,
    // top is 6 and the remaining 34 rows are squeezed into 30. With 60 rows for 20, top would be
    // 21, more than half the thickness, so the whole picture is used.
    if (png.Height() > Thickness) {
        top = (png.Height() - Thickness) / 2 + 1;
        if (top > Thickness / 2)
            top = 0;
    }
    light_.reset(CreateBitmap32(GaugeLightLength, Thickness));
    HDC dc = DCOf(light_.get());
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, GaugeLightLength, Thickness, DCOf(&png), 0, top, png.Width(), png.Height() - top,
               SRCCOPY);
}

void TsGauge::DescribeClass(vcl::TClassBuilder<TsGauge>& c) {
    // SkinData is given a getter only, so the object can be reached through this table but not
    // replaced.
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
