// Adapters that paint a whole small window themselves from the skin: static text windows, push buttons
// and size grips. The static and button adapters are bases: the edge, icon and link adapters override the
// static's two painting slots, the glyph button the button's.
#pragma once

#include <cstdint>

#include "skin/adapters/acSBUtils.h"

namespace skin {

// A static text window painted as its section over the parent's background, with its text on top.
// Windows with a sunken edge (WS_EX_STATICEDGE) or style bit 0x10000 are left to the root entirely.
class TacStaticWnd : public TacMainWnd {
public:
    using TacMainWnd::TacMainWnd;

    void HandleMessage(vcl::TMessage& Message) override;

    // Paints the look into DC, or into the window's own DC when DC is null.
    virtual void PaintWindow(HDC DC);
    // Draws the text into the cache; true when the cache is to be copied to the window.
    virtual bool DrawCaption();

    // The DrawText flags of the text: wrapped, tabs expanded, not clipped; SS_NOPREFIX and WS_EX_RIGHT
    // of the window added.
    static UINT CaptionFlags(HWND Wnd);

protected:
    // WM_SETREDRAW off around Work, the look marked stale, then the window redrawn and erased at once.
    void RedrawAround(vcl::TMessage& Message, bool Root);
};

// A push button painted from its section in the button's state: pressed, hot (focused, hovered, default),
// normal; its caption centred, a focus frame around it, 40 % of the look over the parent when disabled.
class TacBtnWnd : public TacMainWnd {
public:
    // No section (empty, or "UNKNOWN" as the skin state keeps an empty name): "BUTTON".
    TacBtnWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager, TsCommonData* SkinData);

    void RestoreControlParams() override { TacMainWnd::RestoreControlParams(); }
    void ApplySkinParams() override { TacMainWnd::ApplySkinParams(); }
    void HandleMessage(vcl::TMessage& Message) override;

    // Font, caption and focus frame into the cache.
    virtual void PaintContent();
    // Nothing for a plain button.
    virtual void PaintGlyph() {}
    virtual vcl::TSize GlyphSize() const { return vcl::TSize(0, 0); }
    virtual void DrawCaption(const vcl::TRect& Rect, UINT Flags);
    virtual vcl::TRect CaptionRect();
    virtual int32_t MaxCaptionWidth();
    virtual vcl::TSize TextExtent();
    // The whole look into the cache.
    virtual void PrepareButtonCache();

    // The skin state index the button shows now: 2 pressed, 1 hot or default, 0 normal or disabled.
    int32_t ButtonState();
    // The DrawText flags the caption is both measured and drawn with.
    UINT CaptionFlags() const;

protected:
    // WM_PAINT and WM_PRINT: the cache rebuilt and copied to the message's DC or the window's.
    void PaintButton(vcl::TMessage& Message);
    void MouseActive(vcl::TMessage& Message);
    void MouseInactive(vcl::TMessage& Message);
    void TrackActiveControl(UINT Msg);
    // WM_SETREDRAW off around the message's own handling, then the look marked stale.
    void HandleWithRedrawOff(vcl::TMessage& Message, bool Root);
    void RedrawNow(UINT Flags);
    bool Pressed();
    // The font the caption is drawn in goes to the cache's canvas.
    void TakeFont();
    bool Visible() const;
};

// A size grip: the skin's "GRIPIMAGE" over the parent's background in the window's lower right corner.
// The window always answers HTBOTTOMRIGHT to the hit test.
class TacSizerWnd : public TacMainWnd {
public:
    using TacMainWnd::TacMainWnd;

    void HandleMessage(vcl::TMessage& Message) override;

private:
    void PaintGrip();
};

// The unit's start-up fills its rows of the adapter registry (push buttons); its shut-down empties them.
void acSBUtils_StaticStartup();
void acSBUtils_StaticFinalize();

} // namespace skin
