/*
 * Paints a panel from its skin section and keeps that look current as messages arrive. WndProc
 * routes messages through three tables of handlers, and the skinned paths meet in PaintTo, which
 * either copies a cached picture (PaintCached, rebuilt by UpdateCache) or draws straight to the
 * device context (PaintDirect). Two flags in the skin data tie the handlers together: LookStale
 * asks for the cache to be rebuilt, and HoldPaint records that painting was put off during an
 * update, so that CmdEndUpdate can catch up. FollowBevel keeps the section in step with the outer
 * bevel.
 */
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

// A bevel without a default section gives nullptr, which makes SectionForBevel leave the section
// alone.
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
    // The device context belongs to the caller, so it is detached before the canvas is destroyed.
    ~TDCCanvas() { canvas_.SetHandle(nullptr); }
    vcl::TCanvas* Get() { return &canvas_; }

private:
    vcl::TCanvas canvas_;
};

} // namespace

// The section changes only while it is still the default of the old bevel. Going from raised to
// lowered turns "PANEL" into "PANEL_LOW", but a section chosen by hand, such as "MYPANEL", stays.
std::optional<vcl::AnsiString> SectionForBevel(vcl::TBevelCut OldBevel, const vcl::AnsiString& Section,
                                               vcl::TBevelCut NewBevel) {
    const char* oldDefault = DefaultSectionOfBevel(OldBevel);
    const char* newDefault = DefaultSectionOfBevel(NewBevel);
    // The null tests stand before the comparison with oldDefault, which needs a real string.
    if (OldBevel == NewBevel || !oldDefault || !newDefault || Section != oldDefault)
        return std::nullopt;
    return vcl::AnsiString(newDefault);
}

TsPanel::TsPanel(vcl::TComponent* AOwner)
    : TPanel(AOwner), skin_(this, std::make_unique<TsCommonData>(this, kPanelKindCode, true)) {}

TsPanel::~TsPanel() = default;

// A panel created in code is not read from a form and gets no Loaded call, so the skin data is set
// up here as well.
void TsPanel::AfterConstruction() {
    TPanel::AfterConstruction();
    skin_.Loaded(Font());
}

void TsPanel::Loaded() {
    TPanel::Loaded();
    skin_.Loaded(Font());
    // The bevel read from the form becomes the starting point, so FollowBevel does not take it for
    // a later change.
    oldBevel_ = BevelOuter();
}

// The inset is the border plus one bevel width for each bevel in use: BorderWidth 2, BevelWidth 1
// and both bevels give 4 pixels on each side.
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
    // The inherited painting goes first, so that whatever the event draws ends up on top.
    TPanel::Paint();
    if (OnPaint && Showing())
        OnPaint(this, Canvas());
}

void TsPanel::PaintWindow(HDC DC) {
    if (!SkinData()->Skinned())
        TPanel::PaintWindow(DC);
    // Returns at once when the panel is not skinned, so only one of the two ways of painting takes
    // effect.
    PaintTo(DC, true);
}

// Canvas wins when both are given; DC is used only without one, and with neither nothing is drawn.
void TsPanel::PaintCaption(const vcl::TRect& Rect, vcl::TCanvas* Canvas, HDC DC) {
    if (!Canvas && !DC)
        return;
    // Declared at method level because Canvas may point into it until the last line.
    std::optional<TDCCanvas> temporary;
    if (!Canvas) {
        temporary.emplace(DC, Font());
        Canvas = temporary->Get();
    }
    const UINT flags = AlignmentTextFlags(this, Alignment());
    Canvas->SetFont(Font());
    const vcl::AnsiString caption = Caption();
    vcl::TRect measured = Rect;
    // This pass only measures how high the caption becomes once wrapped to the width of Rect; the
    // height is then used to centre it.
    DrawTextStr(Canvas->Handle(), caption, measured, flags | DT_CALCRECT | DT_WORDBREAK);
    const int textHeight = measured.Height();
    vcl::TRect text = Rect;
    // With a Rect from 0 to 100, a caption 26 high and no border, the text runs from 37 to 63.
    text.top = Rect.top + (Rect.Height() - textHeight) / 2 + BorderWidth();
    text.bottom = text.top + textHeight;
    DrawCtrlText(Canvas, caption, Enabled(), false, skin_.Data(), flags | DT_WORDBREAK, text);
}

// A panel with a custom colour is painted directly even if its section depends on state. A running
// animation forces the cache in either case.
bool TsPanel::UsesCache() const {
    return (SkinData()->IsStateDependent() && !SkinData()->CustomColor()) || AnimationRunning;
}

// Builds the picture from the bottom up: the background over the parent, then the caption, then
// the OnPaint event. A panel that neither depends on state nor is being animated returns early,
// and its LookStale flag is left as it was.
void TsPanel::UpdateCache() {
    if (!SkinData()->IsStateDependent() && !AnimationRunning)
        return;
    // Has to come before the bitmap is fetched, as the pointer taken on the next line is used for
    // all the drawing that follows.
    SkinData()->PrepareCache();
    vcl::TBitmap* cache = SkinData()->LookCache.get();
    PaintCtrlOverParent(skin_.Data(), Parent(), SkinData()->HotPatternMask, SkinData()->PatternMask, 0, cache,
                        vcl::TPoint(Left(), Top()), vcl::TRect(0, 0, Width(), Height()), 0);
    PaintCaption(ContentRect(), cache->Canvas(), nullptr);
    if (OnPaint)
        OnPaint(this, cache->Canvas());
    // Cleared last, when the picture is complete.
    SkinData()->LookStale = false;
}

void TsPanel::PaintTo(HDC DC, bool RepaintChildren) {
    if (!Showing() || !SkinData()->Skinned())
        return;
    // A null DC means the panel's own canvas.
    HDC dc = DC ? DC : Canvas()->Handle();
    if (UsesCache())
        PaintCached(dc);
    else
        PaintDirect(dc);
    if (RepaintChildren)
        RefreshChildControls(this);
}

void TsPanel::PaintCached(HDC DC) {
    // During an update nothing is drawn and the flag stays set; CmdEndUpdate sees it and repaints.
    SkinData()->HoldPaint = SkinData()->IsUpdating();
    if (SkinData()->HoldPaint)
        return;
    const vcl::TBitmap* cache = SkinData()->LookCache.get();
    // A size that differs counts as stale too, so that the copy below covers the whole panel.
    if (SkinData()->LookStale || !cache || cache->Width() != Width() || cache->Height() != Height())
        UpdateCache();
    const vcl::TRect whole(0, 0, Width(), Height());
    CopyCacheExcludingControls(this, skin_.Data(), whole, 0, 0, false, DC, whole);
    PaintControlsTo(this, DC);
}

void TsPanel::PaintDirect(HDC DC) {
    SkinData()->HoldPaint = false;
    const int saved = SaveDC(DC);
    ExcludeGraphicChildren(DC, this, 0, 0);
    FillDirect(DC, SkinData()->MaxBorderWidth());
    PaintContent(DC);
    SkinData()->LookStale = false;
    // The clip and other settings come back before the controls are painted, so the exclusion made
    // above does not apply to them.
    RestoreDC(DC, saved);
    PaintControlsTo(this, DC);
}

// The section's colour over what the parent shows by the section's transparency, inside the border.
void TsPanel::FillDirect(HDC DC, int32_t Border) {
    // The section is used without a null test, so this may be called only for a skinned panel, as
    // PaintTo makes sure.
    const TsGeneralData* section = SkinData()->Section();
    const int transparency = std::clamp(section->Props[0].Transparency, 0, 100);
    const vcl::TRect whole(0, 0, Width(), Height());
    TParentBgRequest answer;
    vcl::TColor parentColor = vcl::TColor(vcl::ColorToRGB(Color()));
    // With a custom colour the parent is not asked and parentColor stays the panel's own Color.
    // Both ends of the blend below are then the same colour.
    if (!SkinData()->CustomColor()) {
        RequestCtrlBackground(answer, Parent(), false);
        parentColor = answer.AnswerKind == 2 ? ControlBackgroundColor(Parent()) : vcl::TColor(answer.Color);
    }
    // Without a border this stays the whole panel.
    vcl::TRect inner = whole;
    if (Border > 0)
        PaintSkinBorder(DC, whole, Border, inner, 0, skin_.Data());
    // A fully transparent panel shows the parent's bitmap itself. The area is filled first, so
    // that any part the bitmap does not reach still has the parent's colour.
    if (transparency == 100 && answer.AnswerKind == 2 && answer.Bitmap) {
        FillRectDC(DC, inner, parentColor);
        // The source point is the parent's offset plus the panel's place plus the border: an
        // offset of 3, Left 10 and an inner left of 2 start the copy at 15.
        BitBlt(DC, inner.left, inner.top, inner.Width(), inner.Height(), answer.Bitmap->Canvas()->Handle(),
               answer.OffsetX + Left() + inner.left, answer.OffsetY + Top() + inner.top, SRCCOPY);
        return;
    }
    const vcl::TColor own = SkinData()->CustomColor() ? vcl::TColor(vcl::ColorToRGB(Color()))
                                                      : vcl::TColor(section->Props[0].Color);
    // Transparency 0 keeps the panel's own colour and 100 takes the parent's; between them the
    // percentage becomes a fraction, so 30 passes 0.3.
    vcl::TColor fill = own;
    if (transparency == 100)
        fill = parentColor;
    else if (transparency > 0)
        fill = BlendTwoColors(parentColor, own, transparency / 100.0);
    FillRectDC(DC, inner, fill);
}

void TsPanel::PaintContent(HDC DC) {
    // When DC is already the handle of the panel's canvas, as WMPaint arranges, that canvas is
    // used directly. For a foreign DC a temporary one is bound, so the panel's own canvas is left
    // untouched.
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

const TsPanel::TRow TsPanel::kCommands[] = {
    {SCMD_SKINLOADED, &TsPanel::CmdSkinLoaded}, {SCMD_SKINREMOVED, &TsPanel::CmdSkinRemoved},
    {SCMD_REFRESH, &TsPanel::CmdRefresh},       {SCMD_ISSKINNED, &TsPanel::CmdIsSkinned},
    {SCMD_QUERYAPP, &TsPanel::CmdQueryApp},     {SCMD_GETPARENTBG, &TsPanel::CmdParentBg},
    {SCMD_ENDUPDATE, &TsPanel::CmdEndUpdate},   {SCMD_ISUPDATING, &TsPanel::CmdIsUpdating},
};

// Rows whose handler receives HandOn decide themselves whether and when to pass the message on;
// the order differs between them and matters.
const TsPanel::TRow TsPanel::kSkinned[] = {
    {WM_PAINT, &TsPanel::WMPaint},
    {WM_ERASEBKGND, &TsPanel::WMEraseBkgnd},
    {WM_PRINT, &TsPanel::WMPrint},
    {WM_SIZE, &TsPanel::WMSize},
    {WM_WINDOWPOSCHANGING, &TsPanel::WMWindowPosChanging},
    {vcl::CM_COLORCHANGED, &TsPanel::CMColorChanged},
    {vcl::CM_VISIBLECHANGED, &TsPanel::CMVisibleChanged},
    {vcl::CM_TEXTCHANGED, &TsPanel::CMTextChanged},
    {WM_SETFOCUS, &TsPanel::InheritedOnly},
    {WM_KILLFOCUS, &TsPanel::InheritedOnly},
    {vcl::CM_INVALIDATE, &TsPanel::CMInvalidate},
    {WM_SETFONT, &TsPanel::WMSetFont},
    {vcl::CM_ENABLEDCHANGED, &TsPanel::CMEnabledChanged},
};

const TsPanel::TRow TsPanel::kUnskinned[] = {
    {WM_ERASEBKGND, &TsPanel::PlainEraseBkgnd},
};

// These commands carry the address of a skin manager in LParam, so a panel can tell whether its
// own manager is meant.
bool TsPanel::OwnManager(const vcl::TMessage& Message) const {
    return Message.LParam == reinterpret_cast<LPARAM>(SkinData()->SkinManager());
}

void TsPanel::WndProc(vcl::TMessage& Message) {
    skin_.Route<TsPanel>(*this, Message, kCommands, kSkinned, kUnskinned,
                         [this](vcl::TMessage& M) { Inherited(M); });
    // The mouse events fire after routing, whichever handler took the message and whether or not
    // the panel is skinned.
    if (Message.Msg == vcl::CM_MOUSEENTER && OnMouseEnter)
        OnMouseEnter(this);
    else if (Message.Msg == vcl::CM_MOUSELEAVE && OnMouseLeave)
        OnMouseLeave(this);
}

void TsPanel::CmdSkinLoaded(vcl::TMessage& Message, const TsHandOn&) {
    // csOpaque promises that the control covers its whole area, which a see-through section would
    // break.
    SetControlStyle(ControlStyle().Exclude(vcl::csOpaque));
    // Sent on whichever manager is meant, since the children may belong to another one than the
    // panel.
    BroadcastToControls(this, Message);
    if (OwnManager(Message))
        HandleCommonMessage(Message, SkinData());
}

void TsPanel::CmdSkinRemoved(vcl::TMessage& Message, const TsHandOn&) {
    SetControlStyle(ControlStyle().Exclude(vcl::csOpaque));
    // Here the panel drops its skin first and the children are told afterwards, the reverse of
    // CmdSkinLoaded.
    if (OwnManager(Message)) {
        HandleCommonMessage(Message, SkinData());
        Invalidate();
    }
    BroadcastToControls(this, Message);
}

void TsPanel::CmdRefresh(vcl::TMessage& Message, const TsHandOn&) {
    if (OwnManager(Message)) {
        HandleCommonMessage(Message, SkinData());
        // A panel that has no window, is hidden or is still being read takes over the new data but
        // is not redrawn now.
        if (HandleAllocated() && Visible() && !ComponentState().Contains(vcl::csLoading)) {
            InvalidateRect(Handle(), nullptr, TRUE);
            RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        }
    }
    BroadcastToControls(this, Message);
}

void TsPanel::CmdIsSkinned(vcl::TMessage& Message, const TsHandOn&) {
    Message.Result = 1;
}

void TsPanel::CmdQueryApp(vcl::TMessage& Message, const TsHandOn&) {
    Message.Result = reinterpret_cast<LRESULT>(vcl::Application.Get());
}

// The cache is the panel's whole window; a child's offset counts from the client area, which the border
// moves in.
void TsPanel::CmdParentBg(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!SkinData()->SkinManager() || !SkinData()->Section()) {
        HandOn(Message);
        return;
    }
    auto* request = reinterpret_cast<TParentBgRequest*>(Message.LParam);
    HandleSkinCommand(Message, SkinData());
    // The offset is added only to a bitmap answer, and only when the client area is narrower than
    // the window. With BorderWidth 2, BevelWidth 1 and both bevels, 4 is added each way.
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

void TsPanel::CmdEndUpdate(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!ControlCanPaint(this) || !skin_.Skinned()) {
        HandOn(Message);
        return;
    }
    TsCommonData& data = skin_.Data();
    if (data.HoldPaint) {
        // The flag is worked out afresh: if another update is still open it is set again and the
        // repaint waits for the next end of an update.
        data.HoldPaint = false;
        data.HoldPaint = data.IsUpdating();
        if (!data.HoldPaint)
            RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
    // Done whether or not the panel itself had to be redrawn.
    RefreshChildControls(this);
}

void TsPanel::CmdIsUpdating(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!ControlCanPaint(this) || !skin_.Skinned()) {
        HandOn(Message);
        return;
    }
    const TsCommonData& data = skin_.Data();
    const vcl::TBitmap* cache = data.LookCache.get();
    // A missing or zero-sized cache gives the same answer as an update in progress.
    Message.Result = data.IsUpdating() || !cache || cache->Width() == 0 || cache->Height() == 0;
}

void TsPanel::WMPaint(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!ControlCanPaint(this)) {
        HandOn(Message);
        return;
    }
    Message.Result = 0;
    if (!skin_.VisibleOrDesigning())
        return;
    TsCommonData& data = skin_.Data();
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint run even when nothing is drawn. They mark the window as painted;
    // without them Windows would go on sending WM_PAINT.
    HDC paintDC = BeginPaint(Handle(), &ps);
    data.HoldPaint = data.IsUpdating();
    if (data.IsStateDependent() && !data.HoldPaint) {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        // The message may bring its own DC. Only one fetched here is released at the end.
        const bool fetched = dc == nullptr;
        if (fetched)
            dc = GetDC(Handle());
        const int saved = SaveDC(dc);
        controlState_.Include(vcl::csCustomPaint);
        Canvas()->Lock();
        // Binding the canvas to this DC lets PaintContent, and an OnPaint handler it calls, draw
        // through the panel's own Canvas.
        Canvas()->SetHandle(dc);
        PaintTo(dc, true);
        // The canvas lets go of the DC before its state is restored and it is released, so it
        // never holds a dead handle.
        Canvas()->SetHandle(nullptr);
        Canvas()->Unlock();
        controlState_.Exclude(vcl::csCustomPaint);
        RestoreDC(dc, saved);
        if (fetched)
            ReleaseDC(Handle(), dc);
    } else if (!ParentBackground()) {
        // With ParentBackground on, nothing is drawn here; a panel that does not depend on state
        // is then painted by WMEraseBkgnd.
        PaintTo(paintDC, true);
    }
    EndPaint(Handle(), &ps);
}

void TsPanel::WMEraseBkgnd(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!ControlCanPaint(this)) {
        HandOn(Message);
        return;
    }
    TsCommonData& data = skin_.Data();
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (Message.WParam == WPARAM(Message.LParam)) {
        // A request to draw the background into that DC.
        if (dc) {
            // The copy below takes the cache as it is, so a stale one is rebuilt first.
            if (data.LookStale)
                UpdateCache();
            if (data.IsStateDependent() && data.LookCache)
                BitBlt(dc, 0, 0, Width(), Height(), data.LookCache->Canvas()->Handle(), 0, 0, SRCCOPY);
            else
                FillRectDC(dc, vcl::TRect(0, 0, Width(), Height()), WindowBackgroundColor(Handle()));
        }
    } else {
        data.HoldPaint = data.IsUpdating();
        // State-dependent panels are left to WM_PAINT, which draws them in one go from the cache
        // or directly.
        if (!data.IsStateDependent() && !data.HoldPaint)
            PaintTo(dc, true);
    }
    // Tells Windows that the background is done, even when painting was put off, so nothing else
    // fills it and causes a flash.
    Message.Result = 1;
}

void TsPanel::WMPrint(vcl::TMessage& Message, const TsHandOn&) {
    TsCommonData& data = skin_.Data();
    // A print request is answered at once, even if an update had put painting off.
    data.HoldPaint = false;
    if (!ControlCanPaint(this))
        return;
    if (!data.IsStateDependent() && !data.LookCache)
        data.LookCache.reset(CreateBitmap32(0, 0));
    UpdateCache();
    // The children are not refreshed, as this picture goes to the caller's DC and not to the
    // screen.
    PaintTo(reinterpret_cast<HDC>(Message.WParam), false);
}

void TsPanel::WMSize(vcl::TMessage& Message, const TsHandOn& HandOn) {
    // Marked before the message goes on, so that a repaint caused by the resize already finds the
    // look out of date.
    skin_.MarkBgChanged();
    HandOn(Message);
}

void TsPanel::WMWindowPosChanging(vcl::TMessage& Message, const TsHandOn& HandOn) {
    // A see-through panel shows another part of its parent after a move; an opaque one looks the
    // same anywhere.
    if (SkinData()->Section()->Props[0].Transparency != 0)
        skin_.MarkBgChanged();
    HandOn(Message);
}

void TsPanel::CMColorChanged(vcl::TMessage& Message, const TsHandOn& HandOn) {
    // Color shows in the skinned look only when it replaces the section's colour.
    if (SkinData()->CustomColor())
        skin_.MarkBgChanged();
    HandOn(Message);
}

void TsPanel::CMVisibleChanged(vcl::TMessage& Message, const TsHandOn&) {
    skin_.MarkBgChanged();
    // A hold left from before the change is dropped, so CmdEndUpdate will not repaint on its
    // account.
    SkinData()->HoldPaint = false;
    Inherited(Message);
}

void TsPanel::CMTextChanged(vcl::TMessage& Message, const TsHandOn& HandOn) {
    // Without a parent the panel has no window, so there is nothing to redraw.
    if (Parent())
        SkinData()->Invalidate();
    HandOn(Message);
}

void TsPanel::InheritedOnly(vcl::TMessage& Message, const TsHandOn&) {
    Inherited(Message);
}

void TsPanel::CMInvalidate(vcl::TMessage& Message, const TsHandOn& HandOn) {
    // Changing a bevel makes the panel invalidate itself, and that message is the cue used here.
    // The section is switched before the message goes on, so the coming repaint uses the new one.
    FollowBevel();
    HandOn(Message);
}

void TsPanel::WMSetFont(vcl::TMessage& Message, const TsHandOn& HandOn) {
    // The new font must be in place before the look is rebuilt, because the caption is measured
    // and drawn with it. An empty caption needs no rebuild.
    HandOn(Message);
    if (!Caption().empty()) {
        skin_.MarkBgChanged();
        Repaint();
    }
}

void TsPanel::CMEnabledChanged(vcl::TMessage& Message, const TsHandOn& HandOn) {
    // The caption is drawn according to Enabled(), so the look is renewed once the inherited
    // handling is done.
    HandOn(Message);
    SkinData()->Invalidate();
}

void TsPanel::PlainEraseBkgnd(vcl::TMessage& Message, const TsHandOn& HandOn) {
    if (!OnPaint) {
        HandOn(Message);
        return;
    }
    // The event paints the whole panel; an erase first would only flicker.
    Message.Result = 1;
}

void TsPanel::FollowBevel() {
    if (BevelOuter() == oldBevel_)
        return;
    // Going from raised to none turns "PANEL" into "CHECKBOX"; a section set by hand gives no
    // value and stays.
    if (auto section = SectionForBevel(oldBevel_, SkinData()->SkinSection(), BevelOuter()))
        SkinData()->SetSkinSection(*section);
    // Stored even when the section was kept, so the next change is compared with the bevel now in
    // use.
    oldBevel_ = BevelOuter();
}

void TsPanel::DescribeClass(vcl::TClassBuilder<TsPanel>& c) {
    c.Prop("SkinData", &TsPanel::SkinData)
        .Prop("OnPaint", &TsPanel::OnPaint)
        .Prop("OnMouseEnter", &TsPanel::OnMouseEnter)
        .Prop("OnMouseLeave", &TsPanel::OnMouseLeave);
}

} // namespace skin
