#include "skin/forms/sPanel.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/core/sVclUtils_PaintControls.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

constexpr int kPanelKindCode = 51;

const char* DefaultSectionOfBevel(vcl::TBevelCut Bevel) {
    switch (Bevel) {
    case vcl::bvLowered:
        return "PANEL_LOW";
    case vcl::bvRaised:
        return "PANEL";
    case vcl::bvNone:
        return "CHECKBOX";
    default:
        return nullptr;
    }
}

// A canvas bound to a device context for the length of a scope, with the font and a clear brush.
class TDCCanvas {
public:
    TDCCanvas(HDC DC, vcl::TFont* Font) {
        canvas_.SetHandle(DC);
        canvas_.SetFont(Font);
        canvas_.Brush()->SetStyle(vcl::bsClear);
    }
    ~TDCCanvas() { canvas_.SetHandle(nullptr); }
    vcl::TCanvas* Get() { return &canvas_; }

private:
    vcl::TCanvas canvas_;
};

} // namespace

std::optional<vcl::AnsiString> SectionForBevel(vcl::TBevelCut OldBevel, const vcl::AnsiString& Section,
                                               vcl::TBevelCut NewBevel) {
    const char* oldDefault = DefaultSectionOfBevel(OldBevel);
    const char* newDefault = DefaultSectionOfBevel(NewBevel);
    if (OldBevel == NewBevel || !oldDefault || !newDefault || Section != oldDefault)
        return std::nullopt;
    return vcl::AnsiString(newDefault);
}

TsPanel::TsPanel(vcl::TComponent* AOwner)
    : TPanel(AOwner), skinData_(std::make_unique<TsCommonData>(this, kPanelKindCode, true)) {}

TsPanel::~TsPanel() {
    skinData_.reset();
}

void TsPanel::AfterConstruction() {
    TPanel::AfterConstruction();
    skinData_->Loaded();
}

void TsPanel::Loaded() {
    TPanel::Loaded();
    skinData_->Loaded();
    oldBevel_ = BevelOuter();
}

vcl::TRect TsPanel::ContentRect() {
    vcl::TRect r = ClientRect();
    int inset = BorderWidth();
    if (BevelOuter() != vcl::bvNone)
        inset += BevelWidth();
    if (BevelInner() != vcl::bvNone)
        inset += BevelWidth();
    r.Inflate(-inset, -inset);
    return r;
}

void TsPanel::Paint() {
    TPanel::Paint();
    if (OnPaint && Showing())
        OnPaint(this, Canvas());
}

void TsPanel::PaintWindow(HDC DC) {
    if (!skinData_->Skinned())
        TPanel::PaintWindow(DC);
    PaintTo(DC, true);
}

void TsPanel::PaintCaption(const vcl::TRect& Rect, vcl::TCanvas* Canvas, HDC DC) {
    if (!Canvas && !DC)
        return;
    std::optional<TDCCanvas> temporary;
    if (!Canvas) {
        temporary.emplace(DC, Font());
        Canvas = temporary->Get();
    }
    const UINT flags = AlignmentTextFlags(this, Alignment());
    Canvas->SetFont(Font());
    const vcl::AnsiString caption = Caption();
    vcl::TRect measured = Rect;
    DrawTextStr(Canvas->Handle(), caption, measured, flags | DT_CALCRECT | DT_WORDBREAK);
    const int textHeight = measured.Height();
    vcl::TRect text = Rect;
    text.top = Rect.top + (Rect.Height() - textHeight) / 2 + BorderWidth();
    text.bottom = text.top + textHeight;
    DrawCtrlText(Canvas, caption, Enabled(), false, *skinData_, flags | DT_WORDBREAK, text);
}

bool TsPanel::UsesCache() const {
    return (skinData_->IsStateDependent() && !skinData_->CustomColor()) || AnimationRunning;
}

void TsPanel::UpdateCache() {
    if (!skinData_->IsStateDependent() && !AnimationRunning)
        return;
    skinData_->PrepareCache();
    vcl::TBitmap* cache = skinData_->LookCache.get();
    PaintCtrlOverParent(*skinData_, Parent(), skinData_->HotPatternMask, skinData_->PatternMask, 0, cache,
                        vcl::TPoint(Left(), Top()), vcl::TRect(0, 0, Width(), Height()), 0);
    PaintCaption(ContentRect(), cache->Canvas(), nullptr);
    if (OnPaint)
        OnPaint(this, cache->Canvas());
    skinData_->LookStale = false;
}

void TsPanel::PaintTo(HDC DC, bool RepaintChildren) {
    if (!Showing() || !skinData_->Skinned())
        return;
    HDC dc = DC ? DC : Canvas()->Handle();
    if (UsesCache())
        PaintCached(dc);
    else
        PaintDirect(dc);
    if (RepaintChildren)
        RefreshChildControls(this);
}

void TsPanel::PaintCached(HDC DC) {
    skinData_->HoldPaint = skinData_->IsUpdating();
    if (skinData_->HoldPaint)
        return;
    const vcl::TBitmap* cache = skinData_->LookCache.get();
    if (skinData_->LookStale || !cache || cache->Width() != Width() || cache->Height() != Height())
        UpdateCache();
    const vcl::TRect whole(0, 0, Width(), Height());
    CopyCacheExcludingControls(this, *skinData_, whole, 0, 0, false, DC, whole);
    PaintControlsTo(this, DC);
}

void TsPanel::PaintDirect(HDC DC) {
    skinData_->HoldPaint = false;
    const int saved = SaveDC(DC);
    ExcludeGraphicChildren(DC, this, 0, 0);
    FillDirect(DC, skinData_->MaxBorderWidth());
    PaintContent(DC);
    skinData_->LookStale = false;
    RestoreDC(DC, saved);
    PaintControlsTo(this, DC);
}

// The section's colour over what the parent shows by the section's transparency, inside the border.
void TsPanel::FillDirect(HDC DC, int32_t Border) {
    const TsGeneralData* section = skinData_->Section();
    const int transparency = std::clamp(section->Props[0].Transparency, 0, 100);
    const vcl::TRect whole(0, 0, Width(), Height());
    TParentBgRequest answer;
    vcl::TColor parentColor = vcl::TColor(vcl::ColorToRGB(Color()));
    if (!skinData_->CustomColor()) {
        RequestCtrlBackground(answer, Parent(), false);
        parentColor = answer.AnswerKind == 2 ? ControlBackgroundColor(Parent()) : vcl::TColor(answer.Color);
    }
    vcl::TRect inner = whole;
    if (Border > 0)
        PaintSkinBorder(DC, whole, Border, inner, 0, *skinData_);
    if (transparency == 100 && answer.AnswerKind == 2 && answer.Bitmap) {
        FillRectDC(DC, inner, parentColor);
        BitBlt(DC, inner.left, inner.top, inner.Width(), inner.Height(), answer.Bitmap->Canvas()->Handle(),
               answer.OffsetX + Left() + inner.left, answer.OffsetY + Top() + inner.top, SRCCOPY);
        return;
    }
    const vcl::TColor own = skinData_->CustomColor() ? vcl::TColor(vcl::ColorToRGB(Color()))
                                                     : vcl::TColor(section->Props[0].Color);
    vcl::TColor fill = own;
    if (transparency == 100)
        fill = parentColor;
    else if (transparency > 0)
        fill = BlendTwoColors(parentColor, own, transparency / 100.0);
    FillRectDC(DC, inner, fill);
}

void TsPanel::PaintContent(HDC DC) {
    if (DC != Canvas()->Handle()) {
        TDCCanvas canvas(DC, Font());
        PaintCaption(ContentRect(), canvas.Get(), nullptr);
        if (OnPaint)
            OnPaint(this, canvas.Get());
        return;
    }
    PaintCaption(ContentRect(), Canvas(), nullptr);
    if (OnPaint)
        OnPaint(this, Canvas());
}

// ---- Messages ----

bool TsPanel::OwnManager(const vcl::TMessage& Message) const {
    return Message.LParam == reinterpret_cast<LPARAM>(skinData_->SkinManager());
}

void TsPanel::WndProc(vcl::TMessage& Message) {
    if (Message.Msg == SM_ALPHACMD && HandleOwnSkinCommand(Message))
        return;
    if (ControlCanPaint(this) && skinData_->Skinned())
        SkinnedWndProc(Message);
    else
        PlainWndProc(Message);
    if (Message.Msg == vcl::CM_MOUSEENTER && OnMouseEnter)
        OnMouseEnter(this);
    else if (Message.Msg == vcl::CM_MOUSELEAVE && OnMouseLeave)
        OnMouseLeave(this);
}

// The commands a panel answers whether or not it can paint; false for the others.
bool TsPanel::HandleOwnSkinCommand(vcl::TMessage& Message) {
    switch (SkinCommandCode(Message.WParam)) {
    case SCMD_SKINLOADED:
        SetControlStyle(ControlStyle().Exclude(vcl::csOpaque));
        BroadcastToControls(this, Message);
        if (OwnManager(Message))
            HandleCommonMessage(Message, skinData_.get());
        return true;
    case SCMD_SKINREMOVED:
        SetControlStyle(ControlStyle().Exclude(vcl::csOpaque));
        if (OwnManager(Message)) {
            HandleCommonMessage(Message, skinData_.get());
            Invalidate();
        }
        BroadcastToControls(this, Message);
        return true;
    case SCMD_REFRESH:
        if (OwnManager(Message)) {
            HandleCommonMessage(Message, skinData_.get());
            if (HandleAllocated() && Visible() && !ComponentState().Contains(vcl::csLoading)) {
                InvalidateRect(Handle(), nullptr, TRUE);
                RedrawWindow(Handle(), nullptr, nullptr,
                             RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
            }
        }
        BroadcastToControls(this, Message);
        return true;
    case SCMD_ISSKINNED:
        Message.Result = 1;
        return true;
    case SCMD_QUERYAPP:
        Message.Result = reinterpret_cast<LRESULT>(vcl::Application.Get());
        return true;
    case SCMD_GETPARENTBG:
        if (!skinData_->SkinManager() || !skinData_->Section())
            return false;
        AnswerBackgroundRequest(Message);
        return true;
    default:
        return false;
    }
}

// The cache is the panel's whole window; a child's offset counts from the client area, which the border
// moves in.
void TsPanel::AnswerBackgroundRequest(vcl::TMessage& Message) {
    auto* request = reinterpret_cast<TParentBgRequest*>(Message.LParam);
    HandleSkinCommand(Message, skinData_.get());
    if (!request || ClientWidth() == Width() || request->AnswerKind != 2 || request->PaintIfUnanswered)
        return;
    int offset = BorderWidth();
    if (BevelOuter() != vcl::bvNone)
        offset += BevelWidth();
    if (BevelInner() != vcl::bvNone)
        offset += BevelWidth();
    request->OffsetX += offset;
    request->OffsetY += offset;
}

void TsPanel::SkinnedWndProc(vcl::TMessage& Message) {
    if (Message.Msg == SM_ALPHACMD) {
        switch (SkinCommandCode(Message.WParam)) {
        case SCMD_ENDUPDATE:
            if (skinData_->HoldPaint) {
                skinData_->HoldPaint = false;
                skinData_->HoldPaint = skinData_->IsUpdating();
                if (!skinData_->HoldPaint)
                    RedrawWindow(Handle(), nullptr, nullptr,
                                 RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
            }
            RefreshChildControls(this);
            return;
        case SCMD_ISUPDATING:
            Message.Result = skinData_->IsUpdating() || !skinData_->LookCache ||
                             skinData_->LookCache->Width() == 0 || skinData_->LookCache->Height() == 0;
            return;
        default:
            if (HandleSkinCommand(Message, skinData_.get()))
                return;
            break;
        }
    }
    switch (Message.Msg) {
    case WM_PAINT:
        WMPaint(Message);
        return;
    case WM_ERASEBKGND:
        WMEraseBkgnd(Message);
        return;
    case WM_PRINT:
        WMPrint(Message);
        return;
    case WM_SIZE:
        skinData_->LookStale = true;
        break;
    case WM_WINDOWPOSCHANGING:
        if (skinData_->Section()->Props[0].Transparency != 0)
            skinData_->LookStale = true;
        break;
    case vcl::CM_COLORCHANGED:
        if (skinData_->CustomColor())
            skinData_->LookStale = true;
        break;
    case vcl::CM_VISIBLECHANGED:
        skinData_->LookStale = true;
        skinData_->HoldPaint = false;
        TPanel::WndProc(Message);
        return;
    case vcl::CM_TEXTCHANGED:
        if (Parent())
            skinData_->Invalidate();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TPanel::WndProc(Message);
        return;
    case vcl::CM_INVALIDATE:
        FollowBevel();
        break;
    default:
        break;
    }
    if (!HandleCommonMessage(Message, skinData_.get()))
        TPanel::WndProc(Message);
    if (Message.Msg == WM_SETFONT && !Caption().empty()) {
        skinData_->LookStale = true;
        Repaint();
    } else if (Message.Msg == vcl::CM_ENABLEDCHANGED) {
        skinData_->Invalidate();
    }
}

void TsPanel::PlainWndProc(vcl::TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND && OnPaint) {
        // The event paints the whole panel; an erase first would only flicker.
        Message.Result = 1;
        return;
    }
    TPanel::WndProc(Message);
}

void TsPanel::WMPaint(vcl::TMessage& Message) {
    if (!Visible() && !ComponentState().Contains(vcl::csDesigning)) {
        Message.Result = 0;
        return;
    }
    PAINTSTRUCT ps{};
    HDC paintDC = BeginPaint(Handle(), &ps);
    skinData_->HoldPaint = skinData_->IsUpdating();
    if (skinData_->IsStateDependent() && !skinData_->HoldPaint) {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        const bool fetched = dc == nullptr;
        if (fetched)
            dc = GetDC(Handle());
        const int saved = SaveDC(dc);
        controlState_.Include(vcl::csCustomPaint);
        Canvas()->Lock();
        Canvas()->SetHandle(dc);
        PaintTo(dc, true);
        Canvas()->SetHandle(nullptr);
        Canvas()->Unlock();
        controlState_.Exclude(vcl::csCustomPaint);
        RestoreDC(dc, saved);
        if (fetched)
            ReleaseDC(Handle(), dc);
    } else if (!ParentBackground()) {
        PaintTo(paintDC, true);
    }
    EndPaint(Handle(), &ps);
    Message.Result = 0;
}

void TsPanel::WMEraseBkgnd(vcl::TMessage& Message) {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (Message.WParam == WPARAM(Message.LParam)) {
        // A request to draw the background into that DC.
        if (dc) {
            if (skinData_->LookStale)
                UpdateCache();
            if (skinData_->IsStateDependent() && skinData_->LookCache)
                BitBlt(dc, 0, 0, Width(), Height(), skinData_->LookCache->Canvas()->Handle(), 0, 0, SRCCOPY);
            else
                FillRectDC(dc, vcl::TRect(0, 0, Width(), Height()), WindowBackgroundColor(Handle()));
        }
    } else {
        skinData_->HoldPaint = skinData_->IsUpdating();
        if (!skinData_->IsStateDependent() && !skinData_->HoldPaint)
            PaintTo(dc, true);
    }
    Message.Result = 1;
}

void TsPanel::WMPrint(vcl::TMessage& Message) {
    skinData_->HoldPaint = false;
    if (!ControlCanPaint(this))
        return;
    if (!skinData_->IsStateDependent() && !skinData_->LookCache)
        skinData_->LookCache.reset(CreateBitmap32(0, 0));
    UpdateCache();
    PaintTo(reinterpret_cast<HDC>(Message.WParam), false);
}

void TsPanel::FollowBevel() {
    if (BevelOuter() == oldBevel_)
        return;
    if (auto section = SectionForBevel(oldBevel_, skinData_->SkinSection(), BevelOuter()))
        skinData_->SetSkinSection(*section);
    oldBevel_ = BevelOuter();
}

void TsPanel::DescribeClass(vcl::TClassBuilder<TsPanel>& c) {
    c.Prop("SkinData", &TsPanel::SkinData)
        .Prop("OnPaint", &TsPanel::OnPaint)
        .Prop("OnMouseEnter", &TsPanel::OnMouseEnter)
        .Prop("OnMouseLeave", &TsPanel::OnMouseLeave);
}

} // namespace skin
