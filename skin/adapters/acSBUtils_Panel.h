// The panel adapter: a forms-library panel (or a panel window of a foreign dialog) painted from its
// section, its caption centred as the panel centres it, its frame strips from the same cache.
#pragma once

#include "platform/vcl/ExtCtrls.h"
#include "skin/adapters/acSBUtils.h"

namespace skin {

// The section a panel with these bevels and border takes when none is given.
vcl::AnsiString PanelSectionForBevels(vcl::TPanelBevel Outer, vcl::TPanelBevel Inner,
                                      vcl::TBorderStyle Border);

class TacPanelWnd : public TacMainWnd {
public:
    // No section: by the panel's bevels ("PANEL" without a panel).
    TacPanelWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager, TsCommonData* SkinData);
    void HandleMessage(vcl::TMessage& Message) override;

    // The panel that owns the window, or nullptr.
    vcl::TCustomPanel* Panel = nullptr;
    // The last client paint was clipped to less than the whole panel, so the next one rebuilds the cache.
    bool PartialClip = false;

    // The whole look, caption included, into the cache.
    virtual void PrepareCache();
    // The client part of the cache into DC (the window's client DC when null), then the child controls.
    virtual void PaintClient(HDC DC);
    // The frame strips from the cache into DC (the window DC when null); WM_PRINT's DC holds the window.
    void PaintBorder(HDC DC);

private:
    bool Works() const;
    void HandleCommand(vcl::TMessage& Message);
    vcl::TRect CaptionRect() const;
    void PaintCaption(vcl::TCanvas* Canvas);
    void PaintClientAt(HDC DC, bool WindowOrigin);
    void RelayToChildren(uint16_t Code);
};

// The unit's start-up fills its row of the adapter registry (panels); its shut-down empties it.
void acSBUtils_PanelStartup();
void acSBUtils_PanelFinalize();

} // namespace skin
