// The skinned panel: its background comes from the skin section of its SkinData (default "PANEL"), its
// caption is written in the skin's text colours, OnPaint draws on top and its child controls are painted
// over it. Without an active skin it is the plain panel, with OnPaint called after its own painting.
//
// Two ways to the screen: a look that depends on state (see-through, textured, hot, animated) is built in
// the SkinData's cache and copied out; a plain look is painted straight into the device context.
#pragma once

#include <memory>
#include <optional>

#include "platform/vcl/ExtCtrls.h"
#include "skin/core/sCommonData.h"
#include "skin/forms/sSkinnedControl.h"

namespace skin {

using TPaintEvent = std::function<void(vcl::TObject* Sender, vcl::TCanvas* Canvas)>;

// The section a panel takes when its BevelOuter changes from OldBevel to NewBevel: only a section that is
// still the default one of OldBevel follows ("PANEL_LOW" lowered, "PANEL" raised, "CHECKBOX" none).
std::optional<vcl::AnsiString> SectionForBevel(vcl::TBevelCut OldBevel, const vcl::AnsiString& Section,
                                               vcl::TBevelCut NewBevel);

class TsPanel : public vcl::TPanel {
    VCL_CLASS(TsPanel, vcl::TPanel)
public:
    explicit TsPanel(vcl::TComponent* AOwner);
    ~TsPanel() override;
    void AfterConstruction() override;
    void Loaded() override;

    TsCommonData* SkinData() const { return &skin_.Data(); }
    TPaintEvent OnPaint;
    vcl::TNotifyEvent OnMouseEnter;
    vcl::TNotifyEvent OnMouseLeave;

    using vcl::TWinControl::PaintTo;
    // The skinned look into DC (nullptr: the panel's own canvas), children included; with RepaintChildren
    // the child controls are told to refresh afterwards. Nothing unless showing and skinned.
    virtual void PaintTo(HDC DC, bool RepaintChildren);
    // The caption centred vertically in Rect, in the skin's text colours, on Canvas or (without one) on a
    // temporary canvas over DC.
    virtual void PaintCaption(const vcl::TRect& Rect, vcl::TCanvas* Canvas, HDC DC);
    // The client rectangle without the bevels and BorderWidth: where the caption and OnPaint go.
    vcl::TRect ContentRect();
    // Rebuilds the cached look (only for a look that depends on state, or while a form animation runs).
    void UpdateCache();

protected:
    void WndProc(vcl::TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    void Paint() override;

private:
    using TRow = TsMessageRow<TsPanel>;
    static void DescribeClass(vcl::TClassBuilder<TsPanel>& c);
    void Inherited(vcl::TMessage& Message) { TPanel::WndProc(Message); }
    bool OwnManager(const vcl::TMessage& Message) const;
    bool UsesCache() const;
    void PaintCached(HDC DC);
    void PaintDirect(HDC DC);
    void FillDirect(HDC DC, int32_t Border);
    void PaintContent(HDC DC);
    void FollowBevel();

    // Skin commands.
    void CmdSkinLoaded(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdSkinRemoved(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdRefresh(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdIsSkinned(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdQueryApp(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdParentBg(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdEndUpdate(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CmdIsUpdating(vcl::TMessage& Message, const TsHandOn& HandOn);
    // Skinned.
    void WMPaint(vcl::TMessage& Message, const TsHandOn& HandOn);
    void WMEraseBkgnd(vcl::TMessage& Message, const TsHandOn& HandOn);
    void WMPrint(vcl::TMessage& Message, const TsHandOn& HandOn);
    void WMSize(vcl::TMessage& Message, const TsHandOn& HandOn);
    void WMWindowPosChanging(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CMColorChanged(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CMVisibleChanged(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CMTextChanged(vcl::TMessage& Message, const TsHandOn& HandOn);
    void InheritedOnly(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CMInvalidate(vcl::TMessage& Message, const TsHandOn& HandOn);
    void WMSetFont(vcl::TMessage& Message, const TsHandOn& HandOn);
    void CMEnabledChanged(vcl::TMessage& Message, const TsHandOn& HandOn);
    // Unskinned.
    void PlainEraseBkgnd(vcl::TMessage& Message, const TsHandOn& HandOn);

    static const TRow kCommands[];
    static const TRow kSkinned[];
    static const TRow kUnskinned[];

    TsSkinnedControl skin_;
    vcl::TBevelCut oldBevel_ = vcl::bvRaised;
};

} // namespace skin
