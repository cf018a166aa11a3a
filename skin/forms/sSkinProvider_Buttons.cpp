// The caption buttons: their images, layout from the right edge, the hit test of the caption, hot and
// pressed states, the non-client mouse buttons and the system menu.
#include "skin/forms/sSkinProvider.h"

#include <algorithm>

#include "platform/vcl/Menus.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint.h"

namespace skin {

// True from the moment SetPressedButton puts a button into its pressed state until EndButtonPress
// runs on the release. It is one flag for all providers, so it tells that a press is under way but
// not on which form; PressedHitCode holds the button.
bool ButtonPressed = false;

namespace {

// Stands in for width and height alike when a button has no valid mask, so the layout still gets
// usable numbers without the skin image.
constexpr int32_t DefaultButtonSize = 21;

// The row is read as one 32-bit value per pixel, so the bitmap must already be pf32bit and Y must
// lie inside it.
uint32_t* PixelRow(vcl::TBitmap* Bitmap, int32_t Y) {
    return static_cast<uint32_t*>(Bitmap->ScanLine(Y));
}

// There is no upper bound here: a caller that turns the code into an index must still compare it
// with TitleButtons()->Count().
bool IsUserCode(int32_t Code) {
    return Code >= HTUSERBUTTON;
}

bool IsStandardCode(int32_t Code) {
    return Code == HTMINBUTTON || Code == HTMAXBUTTON || Code == HTCLOSE || Code == HTHELP;
}

bool IsMDICode(int32_t Code) {
    return Code == HTMDICLOSE || Code == HTMDIRESTORE || Code == HTMDIMIN;
}

// A glyph centred in Rect: 32-bit glyphs blended by their alpha, others keyed by their lower-left pixel.
void DrawCentredGlyph(vcl::TBitmap* Dest, vcl::TBitmap* Glyph, const vcl::TRect& Rect, int32_t Shift) {
    if (!Glyph || Glyph->Empty() || Glyph->Width() <= 0 || Glyph->Height() <= 0)
        return;
    // Taken from the glyph itself, because the working copy below is 32-bit in every case and
    // could no longer tell the two kinds apart.
    const bool alpha = Glyph->PixelFormat() == vcl::pf32bit;
    vcl::TBitmap src;
    src.SetPixelFormat(vcl::pf32bit);
    src.SetSize(Glyph->Width(), Glyph->Height());
    src.Canvas()->Draw(0, 0, Glyph);
    // The alpha byte is masked off here and in the comparison below, so only the colour decides
    // whether a pixel is transparent.
    const uint32_t key = PixelRow(&src, src.Height() - 1)[0] & 0xFFFFFF;
    // A 16 pixel glyph in a 21 pixel Rect starts (21 - 16) / 2 = 2 pixels in. A glyph larger than
    // Rect gets a negative offset and spills over its edges; the loops clip to Dest, not to Rect.
    const int32_t left = Rect.left + (Rect.Width() - src.Width()) / 2 + Shift;
    const int32_t top = Rect.top + (Rect.Height() - src.Height()) / 2 + Shift;
    for (int32_t y = 0; y < src.Height(); ++y) {
        const int32_t dy = top + y;
        if (dy < 0 || dy >= Dest->Height())
            continue;
        const uint32_t* in = PixelRow(&src, y);
        uint32_t* out = PixelRow(Dest, dy);
        for (int32_t x = 0; x < src.Width(); ++x) {
            const int32_t dx = left + x;
            if (dx < 0 || dx >= Dest->Width())
                continue;
            const uint32_t s = in[x];
            if (!alpha) {
                if ((s & 0xFFFFFF) != key)
                    out[dx] = s | 0xFF000000u;
                continue;
            }
            const uint32_t a = s >> 24, d = out[dx];
            uint32_t mixed = 0xFF000000u;
            // Each colour channel is weighted by the glyph's alpha: with a = 128, glyph 200 and
            // background 100 the result is (200 * 128 + 100 * 127) / 255 = 150. Alpha 0 keeps the
            // background colour and 255 takes the glyph's. The result is stored as opaque.
            for (int shift = 0; shift < 24; shift += 8)
                mixed |= (((s >> shift & 0xFF) * a + (d >> shift & 0xFF) * (255 - a)) / 255) << shift;
            out[dx] = mixed;
        }
    }
}

void SystemCommand(HWND Wnd, WPARAM Command) {
    SendMessageA(Wnd, WM_SYSCOMMAND, Command, 0);
}

} // namespace

// ---- Images and sizes ----

bool TsSkinProvider::UsesBigButtons() const {
    const vcl::TFormBorderStyle style = Form()->BorderStyle();
    return style == vcl::bsSingle || style == vcl::bsSizeable;
}

// Gives -1 without a manager. Callers needn't test for that, since MaskAt turns an invalid index
// into a null pointer.
int32_t TsSkinProvider::GlobalMaskIndex(const char* Key) const {
    TsSkinManager* manager = SkinData()->SkinManager();
    return manager ? manager->FindOwnMaskIndex("GLOBALINFO", Key) : -1;
}

// The pointer leads into the manager's own mask table, so use it at once and don't keep it across
// a change of the skin.
const TsMaskData* TsSkinProvider::MaskAt(int32_t Index) const {
    TsSkinManager* manager = SkinData()->SkinManager();
    if (!manager || !manager->IsValidMaskIndex(Index))
        return nullptr;
    return &manager->Tables().Masks[size_t(Index)];
}

// Chooses the image set by border style and must run before layout: ButtonHeight and ButtonSpacing
// read CloseButton, and PlaceButton tells user buttons from standard ones by HitCode. Without a
// GLOBALINFO section everything keeps its former values.
void TsSkinProvider::UpdateButtonImages() {
    TsSkinManager* manager = SkinData()->SkinManager();
    if (!manager || !manager->IsValidSectionIndex(manager->FindSectionIndex("GLOBALINFO")))
        return;
    MinButton.HitCode = HTMINBUTTON;
    MaxButton.HitCode = HTMAXBUTTON;
    CloseButton.HitCode = HTCLOSE;
    HelpButton.HitCode = HTHELP;
    MDIMinButton.HitCode = HTMDIMIN;
    MDIRestoreButton.HitCode = HTMDIRESTORE;
    MDICloseButton.HitCode = HTMDICLOSE;
    // Leaves the close image to the caller, because that one has variants, and sets BigIcon on
    // MinButton alone; the callers carry the flag over to the other buttons.
    const auto takeBigSet = [this] {
        MinButton.ImageIndex = GlobalMaskIndex("BICONMIN");
        MaxButton.ImageIndex = GlobalMaskIndex("BICONMAX");
        HelpButton.ImageIndex = GlobalMaskIndex("BICONHELP");
        MinButton.BigIcon = true;
    };
    if (UsesBigButtons()) {
        takeBigSet();
        CloseButton.ImageIndex = -1;
        // A close button with neither maximize nor minimize beside it, or without a SkinSysMenu,
        // may have an image of its own. If the skin lacks it, the next test falls back to the
        // ordinary big one.
        if (!SkinSysMenu || (!VisibleMax() && !VisibleMin()))
            CloseButton.ImageIndex = GlobalMaskIndex("BICLOSEALONE");
        if (!MaskAt(CloseButton.ImageIndex))
            CloseButton.ImageIndex = GlobalMaskIndex("BICONCLOSE");
    } else {
        CloseButton.ImageIndex = GlobalMaskIndex("SICONCLOSE");
        MinButton.ImageIndex = GlobalMaskIndex("SICONMIN");
        MaxButton.ImageIndex = GlobalMaskIndex("SICONMAX");
        HelpButton.ImageIndex = GlobalMaskIndex("SICONHELP");
        if (!MaskAt(HelpButton.ImageIndex))
            HelpButton.ImageIndex = GlobalMaskIndex("BICONHELP");
        MinButton.BigIcon = false;
    }
    // The help button stays out of the big layout even in the big set, so ButtonTop centres it
    // instead of following BIVAlign. The fallback below overrides this, which is why it has to
    // come after.
    MaxButton.BigIcon = CloseButton.BigIcon = MinButton.BigIcon;
    HelpButton.BigIcon = false;
    // Without a close image the whole chosen set is given up for the big one, so that the buttons
    // match again and ButtonHeight, which measures the close image, has a mask to read if the skin
    // offers one.
    if (!MaskAt(CloseButton.ImageIndex)) {
        takeBigSet();
        CloseButton.ImageIndex = GlobalMaskIndex("BICONCLOSE");
        MaxButton.BigIcon = CloseButton.BigIcon = HelpButton.BigIcon = true;
    }
    UserButtonMask = GlobalMaskIndex("TITLEBUTTON");
}

int32_t TsSkinProvider::ImageWidth(int32_t Image) const {
    const TsMaskData* mask = MaskAt(Image);
    if (!mask)
        return DefaultButtonSize;
    // A mask with its own bitmap keeps its frames side by side: 63 pixels with 3 images give 21
    // for each. The lower limit of 1 prevents a division by zero when ImageCount is 0.
    if (mask->Bmp)
        return mask->Bmp->Width() / std::max<int32_t>(1, mask->ImageCount);
    return MaskFrameWidth(*mask);
}

int32_t TsSkinProvider::ButtonWidth(const TacTitleButtonData& Button) const {
    return ImageWidth(Button.ImageIndex);
}

// The close image sets the height for every caption button, so the whole row is equally high
// whatever the other images measure.
int32_t TsSkinProvider::ButtonHeight() const {
    const TsMaskData* mask = MaskAt(CloseButton.ImageIndex);
    return mask ? MaskFrameHeight(*mask) : DefaultButtonSize;
}

// The wider of glyph and skin image wins, with 2 pixels added to the glyph: a 24 pixel glyph over
// a 21 pixel mask needs 26. An empty glyph counts as 0 and leaves the choice to the mask.
int32_t TsSkinProvider::UserButtonWidth(TsTitleButton* Button) const {
    const int32_t glyph = Button->Glyph()->Empty() ? 0 : Button->Glyph()->Width() + 2;
    const TsMaskData* mask = MaskAt(UserButtonMask);
    return std::max(glyph, mask ? MaskFrameWidth(*mask) : DefaultButtonSize);
}

// Only the big set is spaced out; small buttons touch each other. The flag is read from
// CloseButton, which UpdateButtonImages keeps in step with the set.
int32_t TsSkinProvider::ButtonSpacing() const {
    TsSkinManager* manager = SkinData()->SkinManager();
    return CloseButton.BigIcon && manager ? manager->Tables().SkinData.BISpace : 0;
}

// Adds up widths without placing anything. With BIRight 5, a close button of 30, a maximize button
// of 20 and a spacing of 1, the sum is 5 + 30 + 20 + 1 = 56. The right margin enters only along
// with a close button.
int32_t TsSkinProvider::ButtonsWidth() const {
    TsSkinManager* manager = SkinData()->SkinManager();
    const int32_t s = ButtonSpacing();
    int32_t result = 0;
    if (VisibleClose())
        result = (manager ? manager->Tables().SkinData.BIRight : 0) + ButtonWidth(CloseButton);
    if (VisibleMax())
        result += ButtonWidth(MaxButton) + s;
    if (VisibleMin())
        result += ButtonWidth(MinButton) + s;
    if (Form()->BorderIcons().Contains(vcl::biHelp))
        result += ButtonWidth(HelpButton) + s;
    if (TitleButtons()->Count() > 0) {
        result += 8;
        for (int i = 0; i < TitleButtons()->Count(); ++i)
            result += UserButtonWidth(TitleButtons()->Items(i)) + s;
    }
    return result;
}

int32_t TsSkinProvider::MDIButtonWidth() const {
    const TsMaskData* mask = MaskAt(MDIMinButton.ImageIndex);
    if (!mask)
        return 16;
    // The bitmap is taken as three frames across, and MDIButtonHeight takes it as two rows down:
    // 48 by 32 pixels make buttons of 16 by 16.
    if (mask->Bmp)
        return mask->Bmp->Width() / 3;
    return mask->R.Width() / std::max<int32_t>(1, mask->ImageCount);
}

int32_t TsSkinProvider::MDIButtonHeight() const {
    const TsMaskData* mask = MaskAt(MDIMinButton.ImageIndex);
    if (!mask)
        return 16;
    if (mask->Bmp)
        return mask->Bmp->Height() / 2;
    return mask->R.Height() / (mask->MaskType + 1);
}

// The platform has no MDI forms.
bool TsSkinProvider::ShowsMDIButtons() const {
    return false;
}

// ---- Layout and drawing ----

int32_t TsSkinProvider::RestoreImage() const {
    // The global image comes first, then the one of the form's own section. The result may still
    // be invalid, so callers pass it through MaskAt before drawing.
    int32_t image = GlobalMaskIndex("BICONNORM");
    if (!MaskAt(image)) {
        TsSkinManager* manager = SkinData()->SkinManager();
        image = manager
                    ? manager->FindMaskIndex(SkinData()->SectionIndex, SkinData()->SkinSection(), "BICONNORM")
                    : -1;
    }
    return image;
}

void TsSkinProvider::PaintCaptionButtons() {
    vcl::TBitmap* cache = SkinData()->LookCache.get();
    if (!IsFramed() || !cache)
        return;
    TsSkinManager* manager = SkinData()->SkinManager();
    const vcl::TRect m = GetShadowMargins();
    // Puts the bare caption back first, so that images from an earlier pass don't show through the
    // new ones. The target x must stay the same as stripLeft in RestoreButtonBackground, which
    // reads from this strip by the same offset.
    if (ButtonStripBmp && ButtonStripBmp->Width() > 0)
        BitBlt(cache->Canvas()->Handle(), FrameImageWidth() - ButtonStripBmp->Width() - 1, 0,
               ButtonStripBmp->Width(), ButtonStripBmp->Height(), ButtonStripBmp->Canvas()->Handle(), 0, 0,
               SRCCOPY);
    // A button that isn't placed in this pass is left with an empty Rect. ButtonIndexAt and
    // RepaintButton take that as "not there", so a hidden button can't be hit or painted at its
    // old place.
    for (TacTitleButtonData* button : {&CloseButton, &MaxButton, &MinButton, &HelpButton})
        button->Rect = vcl::TRect();
    const int32_t s = ButtonSpacing();
    // x is the right edge of the next button and moves left with each one. With a width of 400,
    // BIRight 6, a right margin of 10 and a frame of 4 it starts at 380; a 30 pixel close button
    // then covers 350 to 380, and with a spacing of 1 the next one ends at 349.
    int32_t x = FrameImageWidth() - manager->Tables().SkinData.BIRight - m.right - FrameWidthOf(true);
    const auto place = [&](TacTitleButtonData& Button, int32_t Image, bool Enabled) {
        // A button without an image doesn't move x, so its neighbours close up and no hole is left
        // in the row.
        if (!MaskAt(Image))
            return;
        PlaceButton(Button, x, Image, Enabled);
        x = Button.Rect.left - s;
    };
    if (VisibleClose())
        place(CloseButton, CloseButton.ImageIndex, true);
    if (VisibleMax()) {
        // On a maximized form the button restores, so both its image and its enabled state are
        // those of the restore command. RepaintButton makes the same choice and has to be kept in
        // line with this one.
        if (IsZoomed())
            place(MaxButton, RestoreImage(), EnabledRestore());
        else
            place(MaxButton, MaxButton.ImageIndex, EnabledMax());
    }
    if (VisibleMin()) {
        if (IsIconic())
            place(MinButton, RestoreImage(), EnabledRestore());
        else
            place(MinButton, MinButton.ImageIndex, EnabledMin());
    }
    if (Form()->BorderIcons().Contains(vcl::biHelp))
        place(HelpButton, HelpButton.ImageIndex, true);
    // The same gap of 8 between standard and user buttons is counted in ButtonsWidth; change both
    // together.
    if (TitleButtons()->Count() > 0)
        x -= 8;
    for (int i = 0; i < TitleButtons()->Count(); ++i) {
        TsTitleButton* button = TitleButtons()->Items(i);
        TacTitleButtonData& data = button->ButtonData;
        data.Rect = vcl::TRect();
        // The code comes from the index in the collection, not from the place on screen, so hidden
        // buttons use up codes too and UserButtonByCode can index the collection directly.
        data.HitCode = HTUSERBUTTON + i;
        if (!button->Visible())
            continue;
        // With -1 no background image is drawn and the button consists of its glyph alone;
        // PlaceButton still gives it a width through UserButtonWidth.
        data.ImageIndex = button->UseSkinData && MaskAt(UserButtonMask) ? UserButtonMask : -1;
        PlaceButton(data, x, data.ImageIndex, button->Enabled);
        x = data.Rect.left - s;
    }
}

int32_t TsSkinProvider::ButtonTop(const TacTitleButtonData& Button) const {
    TsSkinManager* manager = SkinData()->SkinManager();
    const TsSkinData& global = manager->Tables().SkinData;
    const vcl::TRect m = GetShadowMargins();
    // Big buttons can hang from the top edge instead of being centred; they then sit at 0, or 3
    // pixels down on a maximized form.
    if (Button.BigIcon && global.BIVAlign == 1)
        return IsZoomed() ? 3 : 0;
    // Centres the button in frame plus caption: with an inner frame of 4, a caption band of 26, a
    // height of 21 and a top margin of 8 this gives (4 + 26 - 21) / 2 + 8 = 12.
    int32_t top = (InnerFrameWidthOf(true) + CaptionBandHeight(true) - ButtonHeight()) / 2 + m.top;
    if (Button.BigIcon && ButtonHeight() < 16)
        top += 2;
    return top;
}

// Needs HitCode to be set already, because a user button takes its width from UserButtonWidth and
// the others from the image. Rect must be complete before the drawing call, which reads its
// position from there.
void TsSkinProvider::PlaceButton(TacTitleButtonData& Button, int32_t Right, int32_t Image, bool Enabled) {
    const bool user = IsUserCode(Button.HitCode);
    int32_t width = ImageWidth(Image);
    if (user) {
        const int index = Button.HitCode - HTUSERBUTTON;
        if (index < TitleButtons()->Count())
            width = UserButtonWidth(TitleButtons()->Items(index));
    }
    Button.Rect.right = Right;
    Button.Rect.left = Right - width;
    Button.Rect.top = ButtonTop(Button);
    Button.Rect.bottom = Button.Rect.top + ButtonHeight();
    DrawButtonImage(Button, Image, Enabled);
}

// The image of a button in its state into the cache, a user button's glyph over it.
void TsSkinProvider::DrawButtonImage(const TacTitleButtonData& Button, int32_t Image, bool Enabled) {
    vcl::TBitmap* cache = SkinData()->LookCache.get();
    // While Animation is set the normal image is drawn, whatever State says.
    const int32_t state = Button.Animation ? 0 : Button.State;
    TsTitleButton* user = nullptr;
    if (IsUserCode(Button.HitCode) && Button.HitCode - HTUSERBUTTON < TitleButtons()->Count())
        user = TitleButtons()->Items(Button.HitCode - HTUSERBUTTON);
    // Dimming applies to the normal state only, so a button under the mouse shows its full image
    // even on an inactive form. For user buttons that use the skin, Enabled is left out and just
    // the form's active look counts.
    bool dimmed = state == 0 && (!Enabled || !ActiveLook);
    if (user && user->UseSkinData)
        dimmed = state == 0 && !ActiveLook;
    if (const TsMaskData* mask = MaskAt(Image))
        DrawSkinMask(cache, Button.Rect.TopLeft(), state, dimmed ? 2 : 1, *mask,
                     InitBgCacheInfo(cache, 0, 0));
    // A pressed user button moves its glyph one pixel right and down, so the press shows even
    // where there is no skin image.
    if (user)
        DrawCentredGlyph(cache, user->Glyph(), Button.Rect, state == 2 ? 1 : 0);
}

// ---- Hit test ----

std::vector<TacTitleButtonData*> TsSkinProvider::CaptionButtonOrder() {
    std::vector<TacTitleButtonData*> order;
    // Without a close button the list stays empty, and then no caption button answers the hit
    // test, user buttons included.
    if (!VisibleClose())
        return order;
    order.push_back(&CloseButton);
    if (VisibleMax())
        order.push_back(&MaxButton);
    if (VisibleMin())
        order.push_back(&MinButton);
    if (Form()->BorderIcons().Contains(vcl::biHelp))
        order.push_back(&HelpButton);
    // A hidden button leaves a null entry instead of being skipped; whoever walks the list must
    // test for it.
    for (int i = 0; i < TitleButtons()->Count(); ++i)
        order.push_back(TitleButtons()->Items(i)->Visible() ? &TitleButtons()->Items(i)->ButtonData
                                                            : nullptr);
    return order;
}

// The position counts from 1, so that 0 can mean "no button". The cast is needed because the order
// hands out writable pointers; nothing is changed through them here.
int32_t TsSkinProvider::ButtonIndexAt(const vcl::TPoint& Point) const {
    if (BorderWindow)
        return 0;
    const auto order = const_cast<TsSkinProvider*>(this)->CaptionButtonOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] && !order[i]->Rect.IsEmpty() && order[i]->Rect.Contains(Point))
            return int32_t(i) + 1;
    return 0;
}

// The code of the placed button under Point: 0 none, 2 (HTCAPTION) for a standard button that is off.
int32_t TsSkinProvider::ButtonCodeAt(const vcl::TPoint& Point) {
    const int32_t position = ButtonIndexAt(Point);
    if (position == 0)
        return 0;
    // The list is built a second time and must come out as it did in ButtonIndexAt, so nothing
    // that shows or hides buttons may run between the two calls.
    const TacTitleButtonData* button = CaptionButtonOrder()[size_t(position - 1)];
    if (button == &CloseButton)
        return HTCLOSE;
    // The button counts as on when it can maximize, or when it can restore a form that isn't
    // minimized. Otherwise its area acts as caption.
    if (button == &MaxButton)
        return EnabledMax() || (EnabledRestore() && !IsIconic()) ? HTMAXBUTTON : HTCAPTION;
    // On a minimized form this button restores, so it stays live even when minimizing is disabled.
    if (button == &MinButton)
        return EnabledMin() || IsIconic() ? HTMINBUTTON : HTCAPTION;
    if (button == &HelpButton)
        return HTHELP;
    const int index = button->HitCode - HTUSERBUTTON;
    // A disabled user button gives 0, not HTCAPTION, so HitTestCaption goes on testing the point
    // against edges and caption.
    return index >= 0 && index < TitleButtons()->Count() && TitleButtons()->Items(index)->Enabled
               ? button->HitCode
               : 0;
}

int32_t TsSkinProvider::SizingEdgeAt(const vcl::TPoint& P) const {
    vcl::TCustomForm* form = Form();
    if (IsZoomed() || BorderWindow || !(GetWindowLongA(form->Handle(), GWL_STYLE) & WS_THICKFRAME))
        return 0;
    const int32_t b = FrameWidthOf(true);
    int32_t code = 0;
    // The vertical edge is found first and the horizontal test then turns it into a corner. On a
    // 300 by 200 form with b = 4, the point (2, 198) is below 196, which gives HTBOTTOM, and left
    // of 4, which makes it HTBOTTOMLEFT.
    if (P.y > form->Height() - b)
        code = HTBOTTOM;
    else if (P.y < InnerFrameWidthOf(false))
        code = HTTOP;
    if (P.x < b)
        code = code == HTTOP ? HTTOPLEFT : code == HTBOTTOM ? HTBOTTOMLEFT : HTLEFT;
    else if (P.x > form->Width() - b)
        code = code == HTTOP ? HTTOPRIGHT : code == HTBOTTOM ? HTBOTTOMRIGHT : HTRIGHT;
    return code;
}

bool TsSkinProvider::GripContains(const vcl::TPoint& P) const {
    if (!GripVisible())
        return false;
    const int32_t mask = GlobalMaskIndex("GRIPIMAGE");
    if (!MaskAt(mask))
        return false;
    const vcl::TPoint at = GripPosition(mask);
    // Only the upper left corner is tested: everything right of and below it counts as grip.
    // HitTestCaption asks for points below the caption and menu rows only.
    return P.x > at.x && P.y > at.y;
}

// More than a query: it also moves the hot state. Buttons are tested before the sizing edges, so
// where a button reaches into the frame the button wins.
int32_t TsSkinProvider::HitTestCaption(const vcl::TPoint& ScreenPoint) {
    const vcl::TPoint p = ToWindowCoords(ScreenPoint.x, ScreenPoint.y);
    const int32_t button = ButtonCodeAt(p);
    if (button != 0) {
        // For a switched-off button the code is HTCAPTION, which belongs to no button.
        // SetHotButton then just cools the previous one.
        SetHotButton(button, true);
        return button;
    }
    if (const int32_t edge = SizingEdgeAt(p)) {
        LeaveHotButton();
        return edge;
    }
    const int32_t caption = CaptionMetric(Form());
    if (p.y >= 0 && p.y <= caption + InnerFrameWidthOf(true)) {
        const int32_t f = InnerFrameWidthOf(false);
        // The menu row may begin inside the band tested above, since the two are measured from
        // different frame widths; such points go to the menu before icon and caption are
        // considered.
        if (p.y >= f + caption && p.y <= f + CaptionBandHeight(false) + MenuRowHeight())
            return HTMENU;
        return IconRect().Contains(p) ? HTSYSMENU : HTCAPTION;
    }
    if (p.y > caption + InnerFrameWidthOf(true) + MenuRowCount() * MenuRowHeight()) {
        const int32_t code = GripContains(p) ? HTBOTTOMRIGHT : HTCLIENT;
        // The client area is passed on as 0, so the button the mouse has just left goes back to
        // normal.
        SetHotButton(code == HTCLIENT ? 0 : code, true);
        return code;
    }
    return HTMENU;
}

// ---- Hot and pressed states ----

TacTitleButtonData* TsSkinProvider::ButtonByCode(int32_t Code) {
    switch (Code) {
    case HTMINBUTTON:
        return &MinButton;
    case HTMAXBUTTON:
        return &MaxButton;
    case HTCLOSE:
        return &CloseButton;
    case HTHELP:
        return &HelpButton;
    case HTMDIMIN:
        return &MDIMinButton;
    case HTMDIRESTORE:
        return &MDIRestoreButton;
    case HTMDICLOSE:
        return &MDICloseButton;
    default:
        break;
    }
    // For codes below HTUSERBUTTON the index is negative and would pass the comparison with Count,
    // so IsUserCode has to be tested too. Codes such as 0, -1 or HTCAPTION end in null, which lets
    // callers pass them as "no button".
    const int index = Code - HTUSERBUTTON;
    if (IsUserCode(Code) && index < TitleButtons()->Count())
        return &TitleButtons()->Items(index)->ButtonData;
    return nullptr;
}

TsTitleButton* TsSkinProvider::UserButtonByCode(int32_t Code) const {
    const int index = Code - HTUSERBUTTON;
    return IsUserCode(Code) && index < TitleButtons()->Count() ? TitleButtons()->Items(index) : nullptr;
}

// The hot button back to normal (the frame edge or no button is under the mouse).
void TsSkinProvider::LeaveHotButton() {
    if (TacTitleButtonData* old = ButtonByCode(HotHitCode)) {
        old->State = 0;
        if (TsTitleButton* user = UserButtonByCode(HotHitCode))
            HideButtonHint(user);
        RepaintButton(HotHitCode);
    }
    HotHitCode = -1;
}

void TsSkinProvider::SetHotButton(int32_t Code, bool Repaint) {
    if (!DrawNonClientArea())
        return;
    // The hit test calls this again and again while the mouse moves, so an unchanged code must end
    // here or the button would be repainted and its hint rebuilt each time. Both -1 and 0 mean
    // that no button is hot.
    if (Code == HotHitCode || (HotHitCode == -1 && Code == 0))
        return;
    const int32_t old = HotHitCode;
    if (TacTitleButtonData* button = ButtonByCode(old)) {
        // This also ends the look of a pressed button when the mouse slides off it. PressedHitCode
        // stays, so the later release still knows where the press began.
        button->State = 0;
        if (TsTitleButton* user = UserButtonByCode(old))
            HideButtonHint(user);
        // Repaint governs the old button only; the new hot button below is painted in any case.
        if (Repaint)
            RepaintButton(old);
    }
    HotHitCode = Code;
    if (TacTitleButtonData* button = ButtonByCode(Code)) {
        // State has to change before RepaintButton, which draws by it and lets UpdateButtonGlow
        // start a glow only for state 1.
        button->State = 1;
        if (TsTitleButton* user = UserButtonByCode(Code))
            ShowButtonHint(user);
        RepaintButton(Code);
    }
}

void TsSkinProvider::SetPressedButton(int32_t Code) {
    if (Code != HotHitCode && HotHitCode != 0) {
        if (TacTitleButtonData* old = ButtonByCode(HotHitCode)) {
            old->State = 0;
            RepaintButton(HotHitCode);
        }
    }
    HotHitCode = Code;
    // A button that is off takes no press: no state, no PressedHitCode, so the release finds
    // nothing to carry out. ReleaseOnButton repeats the maximize test.
    if ((Code == HTMAXBUTTON && !(EnabledMax() || (IsZoomed() && EnabledRestore()))) ||
        (Code == HTMDIRESTORE && !EnabledMax())) {
        HotHitCode = 0;
        return;
    }
    TacTitleButtonData* button = ButtonByCode(Code);
    if (!button)
        return;
    button->State = 2;
    PressedHitCode = Code;
    ButtonPressed = true;
    RepaintButton(Code);
}

// Every release ends a press: the pressed look goes, whatever the release then does.
int32_t TsSkinProvider::EndButtonPress() {
    const int32_t pressed = PressedHitCode;
    PressedHitCode = 0;
    ButtonPressed = false;
    if (TacTitleButtonData* button = ButtonByCode(pressed)) {
        // Only a button still in state 2 is changed; if the mouse has left it meanwhile,
        // SetHotButton has already reset it. Released on the same button, HotHitCode equals
        // pressed and it returns to the hot state.
        if (button->State == 2) {
            button->State = HotHitCode == pressed ? 1 : 0;
            RepaintButton(pressed);
        }
    }
    return pressed;
}

// ---- Repaint of one button ----

void TsSkinProvider::RepaintButton(int32_t Code) {
    if (Code == HTMDICLOSE && !ShowsMDIButtons())
        return;
    TacTitleButtonData* button = ButtonByCode(Code);
    vcl::TCustomForm* form = Form();
    vcl::TBitmap* cache = SkinData()->LookCache.get();
    // An empty Rect means that PaintCaptionButtons hasn't placed the button, so there is nowhere
    // to draw it.
    if (!button || !cache || cache->Width() == 0 || button->Rect.IsEmpty() || !form->HandleAllocated())
        return;
    TsTitleButton* user = UserButtonByCode(Code);
    int32_t image = button->ImageIndex;
    bool enabled = true;
    if (Code == HTMAXBUTTON) {
        if (IsZoomed()) {
            image = RestoreImage();
            enabled = EnabledRestore();
        } else {
            enabled = EnabledMax();
        }
    } else if (Code == HTMINBUTTON) {
        if (IsIconic()) {
            image = RestoreImage();
            enabled = EnabledRestore();
        } else {
            enabled = EnabledMin();
        }
    } else if (user) {
        enabled = user->Enabled;
    }
    // A user button may go on without a mask, because its glyph is still to be drawn.
    if (!MaskAt(image) && !user)
        return;
    // The bare caption has to come back first: glyphs are blended onto what is there, and each
    // change of state would otherwise pile up on the last.
    RestoreButtonBackground(*button);
    DrawButtonImage(*button, image, enabled);
    // A window DC has its origin at the window's upper left corner, frame included, so the same
    // rectangle serves for cache and screen. It must be given back with ReleaseDC.
    if (HDC dc = GetWindowDC(form->Handle())) {
        const vcl::TRect& r = button->Rect;
        BitBlt(dc, r.left, r.top, r.Width(), r.Height(), cache->Canvas()->Handle(), r.left, r.top, SRCCOPY);
        ReleaseDC(form->Handle(), dc);
    }
    UpdateButtonGlow(*button, image);
}

// Right of the icon the button strip saved before the buttons were painted holds the bare caption.
void TsSkinProvider::RestoreButtonBackground(const TacTitleButtonData& Button) {
    if (!ButtonStripBmp || ButtonStripBmp->Width() == 0)
        return;
    if (ShowsCaptionIcon() && Button.Rect.left <= IconRect().right)
        return;
    vcl::TBitmap* cache = SkinData()->LookCache.get();
    const int32_t stripLeft = FrameImageWidth() - ButtonStripBmp->Width() - 1;
    const vcl::TRect& r = Button.Rect;
    // The strip begins at stripLeft in the cache, so its x has to be reduced by that: with an
    // image width of 400 and a strip of 120, stripLeft is 279 and a button at 300 reads from 21.
    BitBlt(cache->Canvas()->Handle(), r.left, r.top, r.Width(), r.Height(),
           ButtonStripBmp->Canvas()->Handle(), r.left - stripLeft, r.top, SRCCOPY);
}

void TsSkinProvider::RemoveButtonGlow(TacTitleButtonData& Button) {
    // -1 marks "no glow"; 0 is a valid id, hence the comparison with >= 0.
    if (Button.GlowID >= 0) {
        RemoveGlowEffect(Button.GlowID);
        Button.GlowID = -1;
    }
}

void TsSkinProvider::UpdateButtonGlow(TacTitleButtonData& Button, int32_t Image) {
    TsSkinManager* manager = SkinData()->SkinManager();
    vcl::TCustomForm* form = Form();
    // The old glow goes first on every path, so a button never holds two, and repainting it in any
    // state but hot is enough to put the glow out.
    RemoveButtonGlow(Button);
    if (Button.State != 1 || !manager || !manager->Effects()->AllowGlowing() || form->Parent())
        return;
    const TsSkinData& global = manager->Tables().SkinData;
    // Stays 0 for the help button and user buttons, which therefore get no glow.
    int32_t glow = 0, margin = 0;
    if (&Button == &MinButton) {
        glow = global.BIconMinGlow;
        margin = global.BIconMinGlowMargin;
    } else if (&Button == &MaxButton) {
        glow = global.BIconMaxGlow;
        margin = global.BIconMaxGlowMargin;
    } else if (&Button == &CloseButton) {
        glow = global.BIconCloseGlow;
        margin = global.BIconCloseGlowMargin;
    }
    const TsMaskData* mask = MaskAt(Image);
    if (glow <= 0 || !mask)
        return;
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    // Rect is relative to the window while the glow is placed on the screen, so the window's
    // corner is added.
    vcl::TRect screen = Button.Rect;
    screen.Offset(window.left, window.top);
    Button.GlowID = AddGlowEffect(screen, vcl::TRect(0, 0, screen.Width(), screen.Height()), "GLOBALINFO",
                                  manager, form->Handle(), 255, margin, mask->PropertyName + "GLOW");
}

void TsSkinProvider::DropButtonAnimations() {}

// ---- User-button hints ----

void TsSkinProvider::ShowButtonHint(TsTitleButton* Button) {
    if (Button->Hint.empty())
        return;
    // The button owns its hint window: a new one replaces the old, and HideButtonHint destroys it.
    Button->HintWindow = std::make_unique<vcl::THintWindow>(nullptr);
    vcl::THintWindow* hint = Button->HintWindow.get();
    hint->SetColor(vcl::clInfoBk);
    vcl::TRect r = hint->CalcHintRect(800, Button->Hint);
    POINT cursor{};
    GetCursorPos(&cursor);
    r.Offset(cursor.x + 8, cursor.y + 16);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info)) {
        const RECT& work = info.rcWork;
        // Right and bottom are corrected before left and top, so a hint too large for the screen
        // keeps its beginning in view. In a work area of 0 to 1000, a hint from 500 to 1700 first
        // moves to -200 to 1000 and then to 0 to 1200.
        if (r.right > work.right)
            r.Offset(work.right - r.right, 0);
        if (r.bottom > work.bottom)
            r.Offset(0, work.bottom - r.bottom);
        if (r.left < work.left)
            r.Offset(work.left - r.left, 0);
        if (r.top < work.top)
            r.Offset(0, work.top - r.top);
    }
    hint->ActivateHint(r, Button->Hint);
}

void TsSkinProvider::HideButtonHint(TsTitleButton* Button) {
    Button->HintWindow.reset();
}

// ---- System menu ----

void TsSkinProvider::ShowSystemMenu(int32_t X, int32_t Y) {
    vcl::TCustomForm* form = Form();
    if (!form || !form->HandleAllocated())
        return;
    TsSkinManager* manager = SkinData()->SkinManager();
    if (manager && manager->SkinnedPopups() && SkinSysMenu) {
        PopupSkinnedSysMenu(X, Y);
        return;
    }
    const HWND wnd = form->Handle();
    const HMENU menu = GetSystemMenu(wnd, FALSE);
    if (!menu)
        return;
    const LONG style = GetWindowLongA(wnd, GWL_STYLE);
    // The system repaints its caption whenever items change on a visible window.
    SetWindowLongA(wnd, GWL_STYLE, style & ~WS_VISIBLE);
    const auto enable = [menu](UINT Command, bool On) {
        EnableMenuItem(menu, Command, MF_BYCOMMAND | (On ? MF_ENABLED : MF_GRAYED));
    };
    enable(SC_RESTORE, SkinSysMenu && EnabledRestore());
    enable(SC_MOVE, !IsZoomed() && !IsIconic());
    enable(SC_SIZE, (style & WS_THICKFRAME) && form->WindowState() == vcl::wsNormal);
    enable(SC_MINIMIZE, VisibleMin() && EnabledMin());
    enable(SC_MAXIMIZE, VisibleMax() && EnabledMax());
    enable(SC_CLOSE, VisibleClose());
    // The visible bit must be back before the menu opens, since the hidden style was meant only
    // for the item changes above.
    SetWindowLongA(wnd, GWL_STYLE, style);
    // With TPM_RETURNCMD the choice comes back as the return value instead of a message to the
    // window; 0 means the menu was dismissed.
    const int command = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, X, Y, 0, wnd, nullptr));
    // Posted, not sent, so the command runs after this handler has returned; SC_CLOSE would
    // otherwise act while the form's code is still on the stack.
    if (command != 0)
        PostMessageA(wnd, WM_SYSCOMMAND, WPARAM(command), 0);
}

void TsSkinProvider::PopupSkinnedSysMenu(int32_t X, int32_t Y) {
    RefreshSysMenu(false);
    vcl::TPopupMenu* menu = SkinSysMenu;
    if (TsSkinManager* manager = SkinData()->SkinManager())
        manager->SkinableMenus()->HookMenu(menu, true);
    menu->Popup(X, Y);
}

// ---- Non-client mouse buttons ----

vcl::TPoint TsSkinProvider::MessagePoint(const vcl::TMessage& Message) {
    // The halves are signed: on a screen left of the primary one, x arrives as 0xFFF6, which must
    // be read as -10 and not as 65526.
    return vcl::TPoint(int16_t(LOWORD(Message.LParam)), int16_t(HIWORD(Message.LParam)));
}

void TsSkinProvider::OpenSysMenuBelowIcon() {
    // A double click on the icon closes the form: give it the time to arrive before the menu takes over.
    if (SkinData()->SkinManager() && !SkinData()->SkinManager()->SkinnedPopups()) {
        // Waits about 200 ms, 20 rounds of 10 ms, and stops early once HoldPaint is set. Other
        // handlers run inside ProcessMessages, so the form may be on its way out afterwards; that
        // is why its state is checked again before the menu opens.
        for (int i = 0; i < 20 && !SkinData()->HoldPaint; ++i) {
            vcl::Application->ProcessMessages();
            Sleep(10);
        }
        if (SkinData()->HoldPaint || FormDestroying())
            return;
    }
    const vcl::TPoint origin = WindowOrigin();
    ShowSystemMenu(origin.x + FrameWidthOf(false),
                   origin.y + InnerBorderSize(true) + IconRect().Height() + InnerFrameWidthOf(false));
}

// With the frame left to the system, its messages go to the saved procedure; only the icon's menu is ours.
bool TsSkinProvider::LeftToSystem(vcl::TMessage& Message) {
    if (DrawNonClientArea())
        return false;
    if (Message.Msg == WM_NCLBUTTONDOWN && Message.WParam == HTSYSMENU)
        OpenSysMenuBelowIcon();
    else
        CallDefault(Message);
    return true;
}

void TsSkinProvider::WMNCLButtonDown(vcl::TMessage& Message) {
    if (LeftToSystem(Message))
        return;
    const int32_t code = int32_t(Message.WParam);
    vcl::TCustomForm* form = Form();
    if (code == HTSYSMENU) {
        // Cleared so that a non-zero Result after the default handling can be recognised; in that
        // case our own menu is not opened.
        Message.Result = 0;
        CallDefault(Message);
        if (Message.Result == 0) {
            SetHotButton(0);
            OpenSysMenuBelowIcon();
        }
        return;
    }
    if (code == HTMENU) {
        CallDefault(Message);
        return;
    }
    // The default handling is left out, since the system would start its own tracking of the
    // button. The press is only noted here, and the action follows in WMNCLButtonUp.
    if (IsStandardCode(code) || IsMDICode(code)) {
        SetPressedButton(code);
        return;
    }
    if (TsTitleButton* user = UserButtonByCode(code)) {
        SetPressedButton(code);
        const vcl::TPoint p = MessagePoint(Message);
        if (user->OnMouseDown)
            user->OnMouseDown(user, vcl::mbLeft, vcl::TShiftState(), p.x, p.y);
        return;
    }
    if (IsIconic()) {
        SystemCommand(form->Handle(), 0xF012);
        return;
    }
    SetHotButton(0);
    // A maximized form must not be dragged by its caption, so the message ends here and the form
    // just takes the focus.
    if (IsZoomed() && code == HTCAPTION) {
        if (form->CanFocus())
            form->SetFocus();
        return;
    }
    // Stays FALSE if the query fails, and then moving and sizing go to the default handling. The
    // sizing codes from HTLEFT to HTBOTTOMRIGHT are consecutive, so one range test covers all
    // edges and corners.
    BOOL fullDrag = FALSE;
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
    if (fullDrag && ResizeMode == rmBorder && form->Enabled() &&
        (code == HTCAPTION || (code >= HTLEFT && code <= HTBOTTOMRIGHT))) {
        BeginOutlineDrag(code);
        return;
    }
    CallDefault(Message);
}

void TsSkinProvider::WMNCLButtonUp(vcl::TMessage& Message) {
    if (LeftToSystem(Message))
        return;
    // Has to come before every branch, so that no early return leaves a button looking pressed.
    const int32_t pressed = EndButtonPress();
    if (Message.Msg == WM_LBUTTONUP) {
        // Its wParam holds key flags, not a hit code: the release only ends a drag or a press.
        if (OutlineDragActive())
            EndOutlineDrag();
        else
            CallDefault(Message);
        return;
    }
    const int32_t code = int32_t(Message.WParam);
    // The action needs press and release on the same button. Pressed on close and released on
    // maximize, neither acts; released away from all buttons, the message goes on to
    // ReleaseElsewhere.
    if (pressed != 0) {
        if (code == pressed)
            ReleaseOnButton(code, Message);
        else if (!ButtonByCode(code))
            ReleaseElsewhere(Message);
        return;
    }
    switch (code) {
    case HTMINBUTTON:
    case HTMAXBUTTON:
        SetHotButton(0);
        CallDefault(Message);
        return;
    // A release that had no press before it must not close anything, so it is swallowed.
    case HTCLOSE:
    case HTMDICLOSE:
        return;
    case HTHELP:
    case HTMDIRESTORE:
    case HTMDIMIN:
        SetHotButton(0);
        return;
    default:
        break;
    }
    if (UserButtonByCode(code)) {
        SetHotButton(0);
        return;
    }
    ReleaseElsewhere(Message);
}

void TsSkinProvider::ReleaseElsewhere(vcl::TMessage& Message) {
    if (OutlineDragActive())
        EndOutlineDrag();
    else
        CallDefault(Message);
}

void TsSkinProvider::ReleaseOnButton(int32_t Code, vcl::TMessage& Message) {
    vcl::TCustomForm* form = Form();
    const HWND wnd = form->Handle();
    switch (Code) {
    case HTMINBUTTON: {
        const vcl::TPoint p = MessagePoint(Message);
        if (!MinButton.Rect.Contains(ToWindowCoords(p.x, p.y))) {
            CallDefault(Message);
            return;
        }
        SetHotButton(0);
        if (IsIconic() && form != vcl::Application->MainForm()) {
            SystemCommand(wnd, SC_RESTORE);
        } else {
            // SendMessage returns only when the command has been handled, so the flag covers
            // exactly this minimizing and nothing after it.
            NoHideAnimation = 1;
            SystemCommand(wnd, SC_MINIMIZE);
            NoHideAnimation = 0;
        }
        SkinData()->LookStale = true;
        return;
    }
    case HTMAXBUTTON:
        if (!(EnabledMax() || (IsZoomed() && EnabledRestore())))
            return;
        SetHotButton(0);
        if (IsZoomed()) {
            form->SetWindowState(vcl::wsNormal);
            RedrawFrameNow();
        } else {
            SystemCommand(wnd, SC_MAXIMIZE);
        }
        RefreshSysMenu(false);
        return;
    case HTCLOSE:
        CloseButton.State = 0;
        // A hidden form keeps its hot state: its glow must not stay on the screen without it.
        RemoveButtonGlow(CloseButton);
        SystemCommand(wnd, SC_CLOSE);
        // The close command may have started destroying the form or merely hidden it, so both are
        // checked before its buttons are touched again.
        if (!FormDestroying()) {
            DropButtonAnimations();
            if (form->Visible())
                SetHotButton(0);
        }
        return;
    case HTHELP:
        SystemCommand(wnd, SC_CONTEXTHELP);
        SetHotButton(0);
        RefreshSysMenu(false);
        SendMessageA(wnd, WM_NCPAINT, 0, 0);
        return;
    default:
        break;
    }
    if (TsTitleButton* user = UserButtonByCode(Code)) {
        const vcl::TPoint p = MessagePoint(Message);
        if (user->OnMouseUp)
            user->OnMouseUp(user, vcl::mbLeft, vcl::TShiftState(), p.x, p.y);
        SetHotButton(0);
    }
}

void TsSkinProvider::WMNCLButtonDblClk(vcl::TMessage& Message) {
    if (LeftToSystem(Message))
        return;
    // The first click of the pair may have begun an outline drag, which has to end before the form
    // changes its size or closes.
    if (OutlineDragActive())
        EndOutlineDrag();
    vcl::TCustomForm* form = Form();
    const HWND wnd = form->Handle();
    const int32_t code = int32_t(Message.WParam);
    if (code == HTCAPTION) {
        if ((VisibleClose() && (EnabledMax() || EnabledRestore())) || (!IsFramed() && IsIconic())) {
            // A minimized or maximized form goes back to its former size; any other is maximized.
            SystemCommand(wnd, IsZoomed() || IsIconic() ? SC_RESTORE : SC_MAXIMIZE);
            RefreshSysMenu(false);
        } else if (IsIconic()) {
            SystemCommand(wnd, SC_RESTORE);
        }
    } else if (code == HTSYSMENU) {
        SkinData()->SetUpdating(true);
        form->Close();
    }
    Message.WParam = 0;
}

void TsSkinProvider::WMNCRButtonDown(vcl::TMessage& Message) {
    if (LeftToSystem(Message))
        return;
    const int32_t code = int32_t(Message.WParam);
    // Nothing happens on the press: the menu opens on the release, in WMNCRButtonUp.
    if (code == HTCAPTION || code == HTSYSMENU)
        return;
    CallDefault(Message);
}

void TsSkinProvider::WMNCRButtonUp(vcl::TMessage& Message) {
    if (LeftToSystem(Message))
        return;
    int32_t code = int32_t(Message.WParam);
    const vcl::TPoint p = MessagePoint(Message);
    // A framed form decides by its own hit test, not by the code in the message; this also updates
    // the hot button.
    if (IsFramed())
        code = HitTestCaption(p);
    if (code == HTCAPTION || code == HTSYSMENU) {
        SetHotButton(0);
        ShowSystemMenu(p.x, p.y);
        return;
    }
    CallDefault(Message);
}

void TsSkinProvider::WMTaskbarMenu(vcl::TMessage& Message) {
    (void)Message;
    POINT cursor{};
    GetCursorPos(&cursor);
    ShowSystemMenu(cursor.x, cursor.y);
}

} // namespace skin
