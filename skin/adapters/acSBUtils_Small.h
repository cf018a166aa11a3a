// Adapters of small standard windows, each painting into its skin state's cache and copying it out: check
// boxes and radio buttons, group boxes, link windows, static icons and bitmaps, up-down (spin) windows,
// glyph buttons, and windows that only show their parent's skin. Whatever an adapter does not handle goes
// to its parent class's handling.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Graphics.h"
#include "skin/adapters/acSBUtils.h"
#include "skin/adapters/acSBUtils_Static.h"

namespace vcl {
class TBitBtn;
}

namespace skin {

struct TsMaskData;

// ---- Check boxes and radio buttons ----

// 0 unchecked, 1 checked, 2 indeterminate, from a BM_GETSTATE answer.
int32_t CheckStateOf(LRESULT ButtonState);
// Whether a button of this style shows a check box (else a radio button).
bool IsCheckBoxStyle(DWORD Style);
// The GLOBALINFO image a button of this style shows in that check state.
const char* CheckGlyphName(DWORD Style, int32_t CheckState);
// The size of one frame of a check image; 16 x 16 without an image.
vcl::TSize CheckGlyphSize(const TsMaskData* Mask);

// A check box or radio button: section, glyph from GLOBALINFO and caption; 40 % of it over the parent
// when disabled. An owner-drawn button keeps its own drawing; only its background comes from the parent.
class TacCheckBoxWnd : public TacMainWnd {
public:
    // No section: "CHECKBOX".
    TacCheckBoxWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                   TsCommonData* SkinData);
    void Create(bool Repaint) override;
    void HandleMessage(vcl::TMessage& Message) override;

    // The window has the owner-draw button style.
    bool OwnerDraw = false;

    // The whole look of the button into the cache.
    void PrepareCache();

private:
    void Paint(HDC DC);
    void EraseOwnerDrawn(HDC DC);
    bool Hovered() const;
    // The glyph's box and the caption, in the cache.
    void PaintGlyph(DWORD Style, LRESULT ButtonState, vcl::TSize& GlyphSize);
    void PaintCaption(DWORD Style, LRESULT ButtonState, vcl::TSize GlyphSize);
};

// ---- Group boxes ----

// Where a group box of that width draws its caption: the band's height is the one the copy that leaves
// out a group box's frame measures (GroupBoxCaptionBand).
vcl::TRect GroupBoxCaptionRect(HWND Wnd, int32_t Width);

// A group box: the frame from its section below the middle of the caption band, the caption on the
// parent's background.
class TacGroupBoxWnd : public TacMainWnd {
public:
    // No section: "GROUPBOX".
    TacGroupBoxWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                   TsCommonData* SkinData);
    void HandleMessage(vcl::TMessage& Message) override;

    void PrepareCache();

private:
    void Paint(HDC DC);
    void Erase(HDC DC);
    void ExcludeInside(HDC DC);
};

// ---- Spin (up-down) windows ----

// Two arrow buttons of the section (of "BUTTON" when the skin lacks it), each hot or pressed on its own.
class TacSpinWnd : public TacMainWnd {
public:
    using TacMainWnd::TacMainWnd;
    void Create(bool Repaint) override;
    void HandleMessage(vcl::TMessage& Message) override;

    // The look into the window from this column on (the columns left of it are not painted).
    int32_t LeftOffset = 0;
    // 1 while the left mouse button is down.
    int32_t Pressed = 0;
    // Upper (left) and lower (right) halves: 0 normal, 1 hot, 2 pressed.
    int32_t FirstPartState = 0;
    int32_t SecondPartState = 0;

    // Paints the window into DC (the window's own when null).
    virtual void PaintWindow(HDC DC);
    bool Horizontal() const;

private:
    void UpdatePartStates();
    void PrepareCache();
    void PaintHalf(const vcl::TRect& R, int32_t State, int32_t Arrow);
    void TrackHover();
};

// ---- Windows showing their parent ----

// A window that shows only its parent's skinned background, its visible child windows left out.
class TacTransPanelWnd : public TacMainWnd {
public:
    using TacMainWnd::TacMainWnd;
    void HandleMessage(vcl::TMessage& Message) override;

    // The parent's background into DC (the window's own when null).
    virtual void PaintWindow(HDC DC);
};

// ---- Link windows ----

// The text without the link markers "<A>" and "</A>" (any letter case, with or without attributes).
vcl::AnsiString StripLinkMarkers(const vcl::AnsiString& Text);

// A link window's text underlined in the system's message font over its section.
class TacLinkWnd : public TacStaticWnd {
public:
    using TacStaticWnd::TacStaticWnd;
    void HandleMessage(vcl::TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    bool DrawCaption() override;

private:
    bool PlainStatic() const;
};

// ---- Static icons and bitmaps ----

// A static icon or bitmap over its section: the icon in its own size, the bitmap clipped to the window.
class TacIconWnd : public TacStaticWnd {
public:
    TacIconWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager, TsCommonData* SkinData);
    bool DrawCaption() override;

    // The static shows a bitmap (its type is not SS_ICON).
    bool IsBitmap = false;
    // The window's bitmap, taken on first use.
    std::unique_ptr<vcl::TBitmap> Bitmap;
};

// ---- Glyph buttons ----

// A push button with a glyph: a forms-library bit button's Glyph laid out as its Layout, Margin and
// Spacing say, or a raw button's BM_GETIMAGE bitmap right-aligned before its caption.
class TacBitBtnWnd : public TacBtnWnd {
public:
    using TacBtnWnd::TacBtnWnd;
    void PaintGlyph() override;
    vcl::TSize GlyphSize() const override;
    vcl::TRect CaptionRect() override;
    int32_t MaxCaptionWidth() override;

    // Where the glyph goes in the button, pressed state included.
    vcl::TPoint GlyphPos();

private:
    vcl::TBitBtn* BitBtn() const;
    HBITMAP ImageBitmap() const;
};

// The unit's start-up fills its rows of the adapter registry (bit buttons, check boxes, group boxes);
// its shut-down empties them.
void acSBUtils_SmallStartup();
void acSBUtils_SmallFinalize();

} // namespace skin
