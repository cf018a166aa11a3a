/*
 * Gives small standard windows a skinned look: check boxes and radio buttons, group boxes, spin
 * windows, see-through panels, links, static icons and bitmaps, and glyph buttons. While the skin
 * is active, a message handler takes over the paint, erase or frame messages and leaves the others
 * to its base class. Painting refreshes the window's geometry, builds the picture off screen in
 * SkinData->LookCache on top of the parent's background, and then copies it to the given DC or to
 * the window's own. WndSize, WndPos and WndText therefore have to be current before the cache is
 * built. LookStale says that the cache no longer matches the window. The start-up function
 * registers creators for three of the adapters, and the finalizer removes the same three.
 */
#include "skin/adapters/acSBUtils_Small.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/Buttons.h"
#include "skin/adapters/acAdapterRegistry.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sConst.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/core/sVclUtils_PaintControls.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acPNG.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

constexpr UINT CM_TEXTCHANGED_ = 0xB012;
constexpr DWORD BS_LEFTTEXT_ = 0x20;
constexpr DWORD BS_MULTILINE_ = 0x2000;
constexpr DWORD UDS_HORZ_ = 0x40;
constexpr uint32_t KeyPixel = 0x00FF00FFu; // the key with alpha 0, as skin images hold it

bool IsCommand(const vcl::TMessage& M) {
    return M.Msg == SM_ALPHACMD;
}
// The command number travels in the high word of WParam.
uint16_t CommandCode(const vcl::TMessage& M) {
    return uint16_t(HIWORD(M.WParam));
}

DWORD StyleOf(HWND Wnd) {
    return DWORD(GetWindowLongA(Wnd, GWL_STYLE));
}
DWORD ExStyleOf(HWND Wnd) {
    return DWORD(GetWindowLongA(Wnd, GWL_EXSTYLE));
}
bool IsVisible(HWND Wnd) {
    return (StyleOf(Wnd) & WS_VISIBLE) != 0;
}

// The cache made ready at the window's size.
vcl::TBitmap* SizedCache(TacMainWnd& A) {
    // This has to come first: LookCache is used right below without a test, so the bitmap must
    // exist by then.
    A.SkinData->PrepareCache();
    vcl::TBitmap* cache = A.SkinData->LookCache.get();
    // Resized only when the window's size has changed, so repeated paints reuse the same bitmap.
    if (cache->Width() != A.WndSize.cx || cache->Height() != A.WndSize.cy)
        cache->SetSize(A.WndSize.cx, A.WndSize.cy);
    return cache;
}

// The result holds either a picture with its offset (Ready and Bitmap set) or just a fill colour;
// the helpers below handle both forms.
TBgCacheInfo ParentBackground(TacMainWnd& A) {
    TBgCacheInfo bg;
    A.SkinData->GetWindowParentBackground(A.CtrlHandle, bg);
    return bg;
}

// R of the cache from the parent's background behind it: its picture at the window's place, else its
// colour.
void FillFromParent(vcl::TBitmap* Cache, const TBgCacheInfo& Bg, vcl::TPoint WndPos, const vcl::TRect& R) {
    if (R.IsEmpty())
        return;
    if (Bg.Ready && Bg.Bitmap) {
        // The parent's picture is addressed in its own coordinates: with Bg.X 0, a window at x 10
        // and R.left 5, copying starts at column 15 of the parent's picture and lands at column 5
        // of the cache.
        BitBlt(Cache->Canvas()->Handle(), R.left, R.top, R.Width(), R.Height(), Bg.Bitmap->Canvas()->Handle(),
               Bg.X + WndPos.x + R.left, Bg.Y + WndPos.y + R.top, SRCCOPY);
        return;
    }
    // TransparentColor is a marker and not a paintable colour, so 0 is filled instead.
    FillRectOpaque(Cache, R, vcl::TColor(Bg.FillColor == int32_t(TransparentColor) ? 0 : Bg.FillColor));
}

// A disabled look: 40 % of the cache over the parent's picture, or tinted toward the parent's colour.
void BlendDisabled(vcl::TBitmap* Cache, const TBgCacheInfo& Bg, vcl::TPoint WndPos) {
    if (Bg.Ready && Bg.Bitmap) {
        const int32_t x = Bg.X + WndPos.x, y = Bg.Y + WndPos.y;
        // The rectangle names its last pixel, hence the - 1: a cache of 100 x 30 for a window at
        // (10, 20) is blended with (10, 20)-(109, 49) of the parent's picture.
        BlendBitmapKeyed(Cache, 0, 0, KeyPixel, 0.4,
                         vcl::TRect(x, y, x + Cache->Width() - 1, y + Cache->Height() - 1), Bg.Bitmap);
        return;
    }
    // With neither a picture nor a real colour behind the window there is nothing to blend with,
    // and the cache stays as painted.
    if (Bg.FillColor != int32_t(TransparentColor))
        TintBitmapToColor(Cache, vcl::TColor(Bg.FillColor), 0.4);
}

// WM_GETFONT answers null for a window that uses the system font; the canvas then keeps the font
// it has.
void SelectWindowFont(vcl::TCanvas* Canvas, HWND Wnd) {
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(Wnd, WM_GETFONT, 0, 0)))
        Canvas->Font()->SetHandle(font);
}

// The control's font when it is a forms-library control, else the window's.
void SelectCaptionFont(vcl::TCanvas* Canvas, TacMainWnd& A) {
    if (vcl::TControl* control = A.SkinData->HostControl())
        Canvas->SetFont(control->Font());
    else
        SelectWindowFont(Canvas, A.CtrlHandle);
}

// From skips columns on the left in source and target alike, so the copied part keeps its place in
// the window.
void CopyCacheTo(HDC DC, vcl::TBitmap* Cache, int32_t From = 0) {
    BitBlt(DC, From, 0, Cache->Width() - From, Cache->Height(), Cache->Canvas()->Handle(), From, 0, SRCCOPY);
}

// Paints into DC, or into the window's DC (GetDC, or GetWindowDC with Whole) released afterwards.
template <class F> void WithDC(HWND Wnd, HDC DC, bool Whole, F Paint) {
    // Only a DC fetched here is released at the end; one passed in stays the caller's.
    HDC own = DC ? nullptr : (Whole ? GetWindowDC(Wnd) : GetDC(Wnd));
    HDC dc = DC ? DC : own;
    if (!dc)
        return;
    // Clipping or object selections made by Paint are undone afterwards, which matters for a
    // caller's DC and lets the group box exclude areas freely.
    const int saved = SaveDC(dc);
    Paint(dc);
    RestoreDC(dc, saved);
    if (own)
        ReleaseDC(Wnd, own);
}

// Runs Work with the window's redraw switched off.
template <class F> void RedrawOff(HWND Wnd, F Work) {
    // The default handling of WM_SETREDRAW clears WS_VISIBLE for 0 and sets it again for 1, so
    // IsVisible answers false while Work runs, and a hidden window would come out marked as
    // visible.
    SendMessageA(Wnd, WM_SETREDRAW, 0, 0);
    Work();
    SendMessageA(Wnd, WM_SETREDRAW, 1, 0);
}

// A manager in the form designer counts as unusable, so hover is not tracked at design time.
bool ManagerUsable(TsSkinManager* M) {
    return M && !M->ComponentState().Contains(vcl::csDesigning);
}

// The result points into the manager's own mask table: use it at once and do not keep it. A
// missing manager or an invalid index gives nullptr, which callers treat as "the skin has no such
// image".
const TsMaskData* MaskAt(TsSkinManager* M, int32_t Index) {
    return M && M->IsValidMaskIndex(Index) ? &M->Tables().Masks[size_t(Index)] : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Check boxes and radio buttons

int32_t CheckStateOf(LRESULT ButtonState) {
    // The third state is tested first and wins over the checked bit. The result 0, 1 or 2 serves
    // as the index into the name tables of CheckGlyphName.
    if (ButtonState & BST_INDETERMINATE)
        return 2;
    return (ButtonState & BST_CHECKED) ? 1 : 0;
}

// Works on the low four bits, the button type. BS_RADIOBUTTON (4) and BS_AUTORADIOBUTTON (9) fail
// all four tests and count as radio buttons. BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3) pass the
// first test, BS_3STATE (5) passes the last, and BS_AUTO3STATE (6) passes the one for bit 2.
bool IsCheckBoxStyle(DWORD Style) {
    return ((Style & 4) == 0 && (Style & 9) != 9) || (Style & 3) == 3 || (Style & 2) == 2 || (Style & 5) == 5;
}

const char* CheckGlyphName(DWORD Style, int32_t CheckState) {
    static constexpr const char* kBox[3] = {"BOXUNCHECKED", "BOXCHECKED", "BOXGRAYED"};
    // Radio buttons share the grayed box image for the third state.
    static constexpr const char* kRadio[3] = {"RADIOUNCHECKED", "RADIOCHECKED", "BOXGRAYED"};
    // Keeps a state outside 0..2 from reading past the three names.
    const int32_t state = std::clamp<int32_t>(CheckState, 0, 2);
    return IsCheckBoxStyle(Style) ? kBox[state] : kRadio[state];
}

// The size of one frame, not of the whole image. Without a mask 16 x 16 is assumed, so that the
// caption still leaves room for a glyph.
vcl::TSize CheckGlyphSize(const TsMaskData* Mask) {
    if (!Mask)
        return vcl::TSize(16, 16);
    // A mask with its own bitmap is cut into three columns and two rows: 48 x 32 pixels give a
    // glyph of 16 x 16.
    if (Mask->Bmp)
        return vcl::TSize(Mask->Bmp->Width() / 3, Mask->Bmp->Height() / 2);
    // At least one column, so a count of 0 cannot divide by zero. The rows are MaskType + 1: a
    // rectangle of 39 x 26 with ImageCount 3 and MaskType 1 gives 13 x 13.
    const int32_t count = std::max<int32_t>(Mask->ImageCount, 1);
    return vcl::TSize(Mask->R.Width() / count, Mask->R.Height() / (Mask->MaskType + 1));
}

TacCheckBoxWnd::TacCheckBoxWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                               TsCommonData* SkinData)
    : TacMainWnd(Handle, Section.empty() ? vcl::AnsiString("CHECKBOX") : Section, Manager, SkinData) {}

void TacCheckBoxWnd::Create(bool Repaint) {
    TacMainWnd::Create(Repaint);
    // 0x0B is BS_OWNERDRAW. The masked value must equal it in full, because the auto check box (3)
    // and the auto radio button (9) have some of the same bits.
    OwnerDraw = (StyleOf(CtrlHandle) & 0x0B) == 0x0B;
}

// Hover is not stored in the adapter: the manager knows one active window, and this button is
// hovered while it is that one. WM_NCHITTEST below makes it so.
bool TacCheckBoxWnd::Hovered() const {
    return SkinManager && SkinManager->ActiveControl() == CtrlHandle;
}

// Messages fall into three groups: those that change the look run with redraw off and are then
// painted here, the paint and erase messages are answered without the base class, and the rest go
// to the base class first, some of them followed by a repaint.
void TacCheckBoxWnd::HandleMessage(vcl::TMessage& Message) {
    if (!IsSkinActive()) {
        TacMainWnd::HandleMessage(Message);
        return;
    }
    const HWND h = CtrlHandle;
    if (IsCommand(Message) &&
        (CommandCode(Message) == SCMD_MOUSEACTIVE || CommandCode(Message) == SCMD_MOUSEINACTIVE)) {
        SkinData->SetUpdating(false);
        // The WM_PAINT is sent, not posted, so the new hover look is on screen before the base
        // class sees the command.
        SendMessageA(h, WM_PAINT, 0, 0);
        TacMainWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_ENABLE:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case CM_TEXTCHANGED_:
        // RedrawOff ends by switching redraw on, which would mark a hidden window as visible; a
        // hidden one therefore takes the plain route.
        if (!IsVisible(h))
            break;
        // The system button draws itself directly while handling these messages. With redraw off
        // its unskinned look does not flash up, and the WM_PAINT sent next shows the new state.
        RedrawOff(h, [&] { TacMainWnd::HandleMessage(Message); });
        SendMessageA(h, WM_PAINT, 0, 0);
        return;
    case WM_PAINT:
        // An owner-drawn button draws itself in its own WM_PAINT; swallowing it would lose that drawing.
        if (OwnerDraw)
            break;
        Paint(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
        // An owner-drawn button draws only its own content, so the parent's background has to be
        // laid under it here.
        if (OwnerDraw)
            EraseOwnerDrawn(reinterpret_cast<HDC>(Message.WParam));
        // Reports the background as erased, so that the system does not fill it before the skin is
        // painted.
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    default:
        break;
    }
    // The base class goes first, so that BM_GETSTATE already reports the new focus and pushed
    // state when the repaint below asks for it.
    TacMainWnd::HandleMessage(Message);
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_LBUTTONUP:
        SendMessageA(h, WM_PAINT, 0, 0);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The space bar presses and releases the button, so both its key-down and its key-up
        // change the glyph.
        if (Message.WParam == VK_SPACE)
            SendMessageA(h, WM_PAINT, 0, 0);
        break;
    case WM_NCHITTEST:
        // Hit tests arrive with the mouse movement over the window, which makes them the sign that
        // the cursor has entered. The Hovered test keeps further movement from setting the same
        // window again.
        if (IsWindowEnabled(h) && SkinManager && !Hovered())
            SkinManager->SetActiveControl(h);
        break;
    default:
        break;
    }
}

void TacCheckBoxWnd::EraseOwnerDrawn(HDC DC) {
    RefreshGeometry();
    if (!DC || WndSize.cx <= 0 || WndSize.cy <= 0)
        return;
    const TBgCacheInfo bg = ParentBackground(*this);
    vcl::TBitmap* cache = SizedCache(*this);
    FillFromParent(cache, bg, WndPos, vcl::TRect(0, 0, WndSize.cx, WndSize.cy));
    CopyCacheTo(DC, cache);
}

void TacCheckBoxWnd::Paint(HDC DC) {
    RefreshGeometry();
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint only validate the update region. The drawing goes to the given DC or
    // to one from GetDC, so a WM_PAINT sent while nothing is invalid still paints the whole button
    // instead of being clipped to an empty region.
    BeginPaint(CtrlHandle, &ps);
    SkinData->SetUpdating(SkinData->IsUpdating());
    // A hidden window is painted only when the caller supplies a DC to draw into.
    if (!SkinData->HoldPaint && (IsVisible(CtrlHandle) || DC) && WndSize.cx > 0 && WndSize.cy > 0) {
        PrepareCache();
        WithDC(CtrlHandle, DC, false, [&](HDC dc) { CopyCacheTo(dc, SkinData->LookCache.get()); });
    }
    EndPaint(CtrlHandle, &ps);
}

// Layers the picture from back to front: the skinned background, the glyph, the caption, then the
// disabled look over all of them.
void TacCheckBoxWnd::PrepareCache() {
    RefreshGeometry();
    vcl::TBitmap* cache = SizedCache(*this);
    // An owner-drawn button needs only a cache of the right size here; EraseOwnerDrawn fills it.
    if (OwnerDraw)
        return;
    SelectWindowFont(cache->Canvas(), CtrlHandle);
    const TBgCacheInfo bg = ParentBackground(*this);
    PaintCtrlItem(*SkinData, bg, SkinData->HotPatternMask, SkinData->PatternMask, 0, cache, WndPos,
                  vcl::TRect(0, 0, WndSize.cx, WndSize.cy), Hovered() ? 1 : 0);
    const DWORD style = StyleOf(CtrlHandle);
    const LRESULT state = SendMessageA(CtrlHandle, BM_GETSTATE, 0, 0);
    vcl::TSize glyph(16, 16);
    // The glyph comes before the caption because it replaces glyph with the real size, and the
    // caption is placed from that size.
    PaintGlyph(style, state, glyph);
    PaintCaption(style, state, glyph);
    // Done last, so that background, glyph and caption fade together.
    if (!IsWindowEnabled(CtrlHandle))
        BlendDisabled(cache, bg, WndPos);
    SkinData->LookStale = false;
}

// Looks the image up by name in the skin's GLOBALINFO section. GlyphSize is set even when no image
// is found, so the caption keeps its distance though no glyph is drawn.
void TacCheckBoxWnd::PaintGlyph(DWORD Style, LRESULT ButtonState, vcl::TSize& GlyphSize) {
    TsSkinManager* manager = SkinManager;
    const int32_t global = manager ? manager->FindSectionIndex("GLOBALINFO") : -1;
    const int32_t index =
        global >= 0
            ? manager->FindMaskIndex(global, "GLOBALINFO", CheckGlyphName(Style, CheckStateOf(ButtonState)))
            : -1;
    const TsMaskData* mask = MaskAt(manager, index);
    GlyphSize = CheckGlyphSize(mask);
    if (!mask)
        return;
    int32_t state = 0;
    // Pushed wins over focus and hover: 2 is pressed, 1 is focused or hovered, 0 is normal.
    if (ButtonState & BST_PUSHED)
        state = 2;
    else if ((ButtonState & BST_FOCUS) || Hovered())
        state = 1;
    // A skin may have fewer frames than states: with two images the pressed state 2 becomes 1, and
    // with one image or a count of 0 it becomes 0.
    state = std::clamp<int32_t>(state, 0, std::max<int32_t>(mask->ImageCount, 1) - 1);
    // BS_LEFTTEXT puts the text on the left and so the glyph at the right edge.
    const int32_t x = (Style & BS_LEFTTEXT_) ? WndSize.cx - GlyphSize.cx : 0;
    const int32_t y = (WndSize.cy - GlyphSize.cy) / 2;
    vcl::TBitmap* cache = SkinData->LookCache.get();
    DrawSkinMask(cache, vcl::TPoint(x, y), state, 1, *mask, InitBgCacheInfo(cache, 0, 0));
}

void TacCheckBoxWnd::PaintCaption(DWORD Style, LRESULT ButtonState, vcl::TSize GlyphSize) {
    if (WndText.empty())
        return;
    vcl::TCanvas* canvas = SkinData->LookCache->Canvas();
    SelectCaptionFont(canvas, *this);
    const bool multiLine = (Style & BS_MULTILINE_) != 0;
    const UINT lines = multiLine ? DT_WORDBREAK : DT_SINGLELINE;
    // The height 0 is filled in by DT_CALCRECT. With DT_WORDBREAK the text wraps within this width
    // and the rectangle grows downwards; a single line widens the rectangle instead and may exceed
    // the room.
    vcl::TRect measured(0, 0, std::max<int32_t>(WndSize.cx - GlyphSize.cx - 2, 0), 0);
    DrawTextStr(canvas->Handle(), WndText, measured, DT_CALCRECT | lines);
    const int32_t tw = measured.Width(), th = measured.Height();
    // Centres the text vertically; text taller than the window starts at the top instead of above
    // it.
    const int32_t e = std::max<int32_t>((WndSize.cy - th) / 2, 0);
    UINT flags = lines;
    vcl::TRect r;
    if (!(Style & BS_LEFTTEXT_)) {
        // A glyph 13 pixels wide puts a single-line caption at x 17 and a multi-line one at x 16.
        const int32_t left = GlyphSize.cx + 4 - (multiLine ? 1 : 0);
        r = vcl::TRect(left, e - 1, left + tw, e - 1 + th);
    } else if (ExStyleOf(CtrlHandle) & WS_EX_RTLREADING) {
        // Right-to-left text is measured back from the glyph: a window of 100 with a glyph of 13
        // ends the text at x 81, and a text 40 wide starts at 41.
        const int32_t right = WndSize.cx - GlyphSize.cx - 6;
        r = vcl::TRect(right - tw, e, right, e + th);
        flags |= DT_RTLREADING | (multiLine ? 0 : DT_RIGHT);
    } else {
        r = vcl::TRect(2, e, 2 + tw, e + th);
    }
    // A clear brush keeps the text output from filling a box behind the letters.
    canvas->Brush()->SetStyle(vcl::bsClear);
    DrawCtrlText(canvas, WndText, IsWindowEnabled(CtrlHandle) != 0, Hovered(), *SkinData, flags, r);
    // The focus frame is one pixel wider than the text on the left and on the right, but has the
    // same top and bottom.
    if (ButtonState & BST_FOCUS)
        DrawDottedFrame(canvas, vcl::TRect(r.left - 1, r.top, r.right + 1, r.bottom), vcl::clBtnFace,
                        vcl::clBtnFace);
}

// ---------------------------------------------------------------------------------------------------------
// Group boxes

vcl::TRect GroupBoxCaptionRect(HWND Wnd, int32_t Width) {
    char text[1024] = {};
    const int length = Wnd ? GetWindowTextA(Wnd, text, int(sizeof text)) : 0;
    int32_t textWidth = 0;
    if (HDC dc = Wnd ? GetDC(Wnd) : nullptr) {
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(Wnd, WM_GETFONT, 0, 0));
        // A window without a font of its own is measured with the default GUI font. The previous
        // object goes back into the DC before it is released.
        HGDIOBJ previous = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
        RECT r{0, 0, 0, 0};
        DrawTextA(dc, text, length, &r, DT_CALCRECT | DT_CENTER);
        textWidth = r.right - r.left;
        SelectObject(dc, previous);
        ReleaseDC(Wnd, dc);
    }
    const bool rtl = Wnd && (ExStyleOf(Wnd) & WS_EX_RTLREADING);
    // With a width of 200 and a text of 50 the caption spans 6..64, or 136..194 for right-to-left
    // reading. A longer text is cut off at Width - 1.
    const int32_t left = rtl ? Width - textWidth - 14 : 6;
    return vcl::TRect(left, 0, std::min(left + textWidth + 8, Width - 1), GroupBoxCaptionBand(Wnd));
}

TacGroupBoxWnd::TacGroupBoxWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                               TsCommonData* SkinData)
    : TacMainWnd(Handle, Section.empty() ? vcl::AnsiString("GROUPBOX") : Section, Manager, SkinData) {}

// The frame starts halfway down the caption, so that its top line meets the middle of the text.
// The order matters: the parent's background for the top band, the frame, the background again
// under the caption, then the text.
void TacGroupBoxWnd::PrepareCache() {
    RefreshGeometry();
    vcl::TBitmap* cache = SizedCache(*this);
    if (WndSize.cx <= 0 || WndSize.cy <= 0)
        return;
    const TBgCacheInfo bg = ParentBackground(*this);
    const vcl::TRect caption = GroupBoxCaptionRect(CtrlHandle, WndSize.cx);
    // A window lower than its caption limits the band to its own height.
    const int32_t band = std::min<int32_t>(caption.bottom, WndSize.cy);
    FillFromParent(cache, bg, WndPos, vcl::TRect(0, 0, WndSize.cx, band));
    // A caption 16 pixels high starts the frame at y 8; the position passed on is moved by the
    // same 8, so the background behind the frame still lines up with the parent.
    const int32_t top = caption.Height() / 2;
    PaintCtrlItem(*SkinData, bg, SkinData->HotPatternMask, SkinData->PatternMask, 0, cache,
                  vcl::TPoint(WndPos.x, WndPos.y + top), vcl::TRect(0, top, WndSize.cx, WndSize.cy), 0);
    vcl::TRect text = caption;
    text.bottom = band;
    // Wipes the piece of frame line that runs behind the caption; without it the line would cross
    // the text.
    FillFromParent(cache, bg, WndPos, text);
    vcl::TCanvas* canvas = cache->Canvas();
    SelectCaptionFont(canvas, *this);
    canvas->Brush()->SetStyle(vcl::bsClear);
    UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (ExStyleOf(CtrlHandle) & WS_EX_RTLREADING)
        flags |= DT_RTLREADING;
    DrawCtrlText(canvas, WndText, IsWindowEnabled(CtrlHandle) != 0, false, *SkinData, flags, text);
    SkinData->LookStale = false;
}

// Clips away the interior and leaves the caption band and the borders paintable. In a dialog the
// controls seen inside the box are its siblings, not its children, so copying the full cache would
// paint over them.
void TacGroupBoxWnd::ExcludeInside(HDC DC) {
    int32_t left = 0, right = 0, bottom = 0;
    if (const TsMaskData* mask = MaskAt(SkinManager, SkinData->BorderMaskIndex)) {
        left = MaskBorderLeft(*mask);
        right = MaskBorderRight(*mask);
        bottom = MaskBorderBottom(*mask);
    }
    const int32_t top = GroupBoxCaptionRect(CtrlHandle, WndSize.cx).bottom;
    // For a box of 200 x 100 with borders of 2 and a caption 16 high, (2, 16)-(198, 98) is
    // excluded. Without a border mask the borders count as 0, and all below the caption is left
    // out.
    ExcludeClipRect(DC, left, top, WndSize.cx - right, WndSize.cy - bottom);
}

void TacGroupBoxWnd::Paint(HDC DC) {
    PAINTSTRUCT ps{};
    BeginPaint(CtrlHandle, &ps);
    SkinData->SetUpdating(SkinData->IsUpdating());
    if (!SkinData->HoldPaint) {
        SkinData->LookStale = true;
        PrepareCache();
        if (WndSize.cx > 0 && WndSize.cy > 0)
            WithDC(CtrlHandle, DC, true, [&](HDC dc) {
                if (DialogMode)
                    ExcludeInside(dc);
                CopyCacheTo(dc, SkinData->LookCache.get());
                // A forms-library control may hold controls without windows of their own. They
                // have to be painted into the same DC after the copy, which would otherwise cover
                // them.
                auto* control = dynamic_cast<vcl::TWinControl*>(SkinData->HostControl());
                if (control)
                    PaintControlsTo(control, dc);
            });
        // Children may show this box's picture as their background, so they are refreshed once the
        // new picture exists.
        if (auto* control = dynamic_cast<vcl::TWinControl*>(SkinData->HostControl()))
            RefreshChildControls(control);
        else
            RefreshChildWindows(CtrlHandle);
    }
    EndPaint(CtrlHandle, &ps);
}

void TacGroupBoxWnd::Erase(HDC DC) {
    if (!DC)
        return;
    // A cache that still matches is reused, so an erase following a paint does not build the
    // picture again.
    if (SkinData->LookStale || !SkinData->LookCache)
        PrepareCache();
    if (SkinData->LookCache && WndSize.cx > 0 && WndSize.cy > 0) {
        CopyCacheTo(DC, SkinData->LookCache.get());
        return;
    }
    const TBgCacheInfo bg = ParentBackground(*this);
    HBRUSH brush = CreateSolidBrush(COLORREF(bg.FillColor == int32_t(TransparentColor) ? 0 : bg.FillColor));
    RECT r{0, 0, WndSize.cx, WndSize.cy};
    FillRect(DC, &r, brush);
    DeleteObject(brush);
}

void TacGroupBoxWnd::HandleMessage(vcl::TMessage& Message) {
    if (!IsSkinActive()) {
        TacMainWnd::HandleMessage(Message);
        return;
    }
    const HWND h = CtrlHandle;
    if (IsCommand(Message)) {
        if (CommandCode(Message) == SCMD_SKINREMOVED)
            if (vcl::TControl* control = SkinData->HostControl()) {
                // csOpaque tells the forms library that the control fills its whole area by
                // itself. Without the skin that no longer holds, so the flag goes before the
                // command is passed on.
                vcl::TControlStyle style = control->ControlStyle();
                style.Exclude(vcl::csOpaque);
                control->SetControlStyle(style);
            }
        TacMainWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Redraw is off while the system handles the focus change, so its own caption drawing does
        // not show; the full invalidation after it brings the skinned look back.
        RedrawOff(h, [&] { TacMainWnd::HandleMessage(Message); });
        SkinData->LookStale = true;
        RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    case WM_SETTEXT:
        // The base class goes first because it reads the new text again, and the next paint draws
        // that stored text.
        TacMainWnd::HandleMessage(Message);
        SkinData->LookStale = true;
        RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    case WM_PAINT:
        // In dialog mode the skinned painting is done at WM_NCPAINT further down, and the ordinary
        // paint and erase go to the base class.
        if (DialogMode)
            break;
        Paint(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
        if (DialogMode)
            break;
        // The forms library erases its own painting with wParam = lParam = the DC; the system's erase
        // (lParam 0) would only paint over what the window is about to paint.
        if (Message.WParam == WPARAM(Message.LParam)) {
            RefreshGeometry();
            Erase(reinterpret_cast<HDC>(Message.WParam));
        }
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        if (!DialogMode)
            break;
        Paint(nullptr);
        Message.Result = 1;
        return;
    case WM_PARENTNOTIFY:
        // The low word names the event; only the creation of a child is reported to the parent
        // form.
        if (LOWORD(Message.WParam) == WM_CREATE)
            if (vcl::TControl* control = SkinData->HostControl())
                NotifyParentForm(control);
        break;
    case WM_PRINT:
        SkinData->LookStale = true;
        // WM_PRINT carries the target DC in WParam, so the picture goes there and not to the
        // screen.
        Paint(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 0;
        return;
    default:
        break;
    }
    TacMainWnd::HandleMessage(Message);
}

// ---------------------------------------------------------------------------------------------------------
// Spin windows

void TacSpinWnd::Create(bool Repaint) {
    TacMainWnd::Create(Repaint);
    // A skin without the adapter's section makes the spin window look like a button. The indexes
    // are refreshed after this, so that they belong to the section finally chosen.
    if (SkinManager && SkinManager->FindSectionIndex(SkinData->SkinSection()) < 0)
        SkinData->SetSkinSection("BUTTON");
    SkinData->UpdateIndexes();
}

bool TacSpinWnd::Horizontal() const {
    return (StyleOf(CtrlHandle) & UDS_HORZ_) != 0;
}

// Works the states out from the cursor instead of remembering them: 0 for a half without the
// cursor, 1 for the one under it, 2 for that half while the button is held. It needs a current
// WndSize.
void TacSpinWnd::UpdatePartStates() {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(CtrlHandle, &p);
    FirstPartState = SecondPartState = 0;
    const int32_t w = WndSize.cx, h = WndSize.cy;
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
        return;
    // The split equals the one in PrepareCache: at a height of 21 the first half covers y 0..9 and
    // the second 10..20, so the half that lights up is the half that was painted there.
    const bool first = Horizontal() ? p.x < w / 2 : p.y < h / 2;
    (first ? FirstPartState : SecondPartState) = Pressed + 1;
}

// Paints one half into the cache, first the background and then the arrow. R is in window
// coordinates and is added to WndPos, so the background of the second half is taken from its own
// place.
void TacSpinWnd::PaintHalf(const vcl::TRect& R, int32_t State, int32_t Arrow) {
    vcl::TBitmap* cache = SkinData->LookCache.get();
    const TBgCacheInfo bg = ParentBackground(*this);
    PaintCtrlItem(*SkinData, bg, SkinData->HotPatternMask, SkinData->PatternMask, 0, cache,
                  vcl::TPoint(WndPos.x + R.left, WndPos.y + R.top), R, State);
    // The arrows of the skin's scroll buttons (up, down, left, right).
    const int32_t glyph =
        SkinManager ? SkinManager->CommonIndexes().ScrollButtons[size_t(Arrow)].GlyphMask : -1;
    if (const TsMaskData* mask = MaskAt(SkinManager, glyph)) {
        const int32_t fw = MaskFrameWidth(*mask), fh = MaskFrameHeight(*mask);
        // The state is limited to the frames the arrow image has, so a skin with a single frame
        // shows it for all states.
        const int32_t state = std::clamp<int32_t>(State, 0, std::max<int32_t>(mask->ImageCount, 1) - 1);
        DrawSkinMask(cache, vcl::TPoint(R.left + (R.Width() - fw) / 2, R.top + (R.Height() - fh) / 2), state,
                     1, *mask, InitBgCacheInfo(cache, 0, 0));
        return;
    }
    // Without skin arrows: a small triangle in the section's font colour.
    const TsGeneralData* section = SkinData->Section();
    // Property set 0 holds the normal colour, and set 1 serves the hovered and the pressed half
    // alike.
    const vcl::TColor colour =
        section ? vcl::TColor(section->Props[State > 0 ? 1 : 0].FontColor) : vcl::clBlack;
    vcl::TCanvas* canvas = cache->Canvas();
    canvas->Pen()->SetColor(colour);
    const int32_t cx = R.left + R.Width() / 2, cy = R.top + R.Height() / 2;
    // Three lines of 1, 3 and 5 pixels form the triangle. LineTo leaves out its end point, hence
    // the + 1. For the up arrow with cy 10 the tip is at y 9 and the base at y 11.
    for (int32_t i = 0; i < 3; ++i) {
        switch (Arrow) {
        case 0:
            canvas->MoveTo(cx - i, cy - 1 + i);
            canvas->LineTo(cx + i + 1, cy - 1 + i);
            break;
        case 1:
            canvas->MoveTo(cx - i, cy + 1 - i);
            canvas->LineTo(cx + i + 1, cy + 1 - i);
            break;
        case 2:
            canvas->MoveTo(cx - 1 + i, cy - i);
            canvas->LineTo(cx - 1 + i, cy + i + 1);
            break;
        default:
            canvas->MoveTo(cx + 1 - i, cy - i);
            canvas->LineTo(cx + 1 - i, cy + i + 1);
            break;
        }
    }
}

void TacSpinWnd::PrepareCache() {
    // Called for its effect: PaintHalf draws into LookCache, which must exist at the window's
    // size. The part states are taken as UpdatePartStates last left them.
    SizedCache(*this);
    const int32_t w = WndSize.cx, h = WndSize.cy;
    if (Horizontal()) {
        PaintHalf(vcl::TRect(0, 0, w / 2, h), FirstPartState, 2);
        PaintHalf(vcl::TRect(w / 2, 0, w, h), SecondPartState, 3);
    } else {
        PaintHalf(vcl::TRect(0, 0, w, h / 2), FirstPartState, 0);
        PaintHalf(vcl::TRect(0, h / 2, w, h), SecondPartState, 1);
    }
    SkinData->LookStale = false;
}

void TacSpinWnd::PaintWindow(HDC DC) {
    RefreshGeometry();
    // Comes after RefreshGeometry, whose size it compares the cursor with, and before
    // PrepareCache, which paints the states it sets.
    UpdatePartStates();
    if (SkinData->IsUpdating() || WndSize.cx <= 0 || WndSize.cy <= 0)
        return;
    SkinData->LookStale = true;
    PrepareCache();
    WithDC(CtrlHandle, DC, false, [&](HDC dc) {
        // The columns left of LeftOffset are not copied. The clamp keeps the offset within the
        // window; at the full width nothing is copied.
        CopyCacheTo(dc, SkinData->LookCache.get(), std::clamp<int32_t>(LeftOffset, 0, WndSize.cx));
    });
}

// Runs after each WM_MOUSEMOVE and compares the cursor with the window rectangle, both in screen
// coordinates.
void TacSpinWnd::TrackHover() {
    const HWND h = CtrlHandle;
    if (!IsWindowEnabled(h) || !ManagerUsable(SkinManager))
        return;
    POINT p{};
    GetCursorPos(&p);
    RECT r{};
    GetWindowRect(h, &r);
    const bool inside = PtInRect(&r, p) != 0;
    if (inside) {
        // When the window is already active it is redrawn all the same, since the cursor may have
        // moved from one half to the other and only a paint works out the part states again.
        if (SkinManager->ActiveControl() != h)
            SkinManager->SetActiveControl(h);
        else
            RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
    } else if (SkinManager->ActiveControl() == h) {
        SkinManager->SetActiveControl(nullptr);
    }
}

void TacSpinWnd::HandleMessage(vcl::TMessage& Message) {
    if (!IsSkinActive()) {
        TacMainWnd::HandleMessage(Message);
        return;
    }
    const HWND h = CtrlHandle;
    switch (Message.Msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        // Validates the window only; PaintWindow draws through its own DC or the one in WParam.
        BeginPaint(h, &ps);
        PaintWindow(reinterpret_cast<HDC>(Message.WParam));
        EndPaint(h, &ps);
        Message.Result = 0;
        return;
    }
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    case WM_LBUTTONDOWN:
        // Set before the message is passed on, so a paint made while the base class handles it
        // already shows the pressed half. The redraw after the base call covers the case where
        // none was made.
        Pressed = 1;
        break;
    case WM_LBUTTONUP:
        Pressed = 0;
        break;
    case WM_MOUSELEAVE:
        // The next paint finds the cursor outside and resets both halves.
        InvalidateRect(h, nullptr, FALSE);
        break;
    default:
        break;
    }
    TacMainWnd::HandleMessage(Message);
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
        TrackHover();
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Windows showing their parent

void TacTransPanelWnd::PaintWindow(HDC DC) {
    RefreshGeometry();
    if (WndSize.cx <= 0 || WndSize.cy <= 0)
        return;
    SkinData->LookStale = true;
    // The cache is built by way of a message to the window itself, so it may still be missing
    // afterwards and is tested next.
    SendSkinCommand(CtrlHandle, SCMD_PREPARECACHE);
    if (!SkinData->LookCache)
        return;
    const vcl::TRect all(0, 0, WndSize.cx, WndSize.cy);
    WithDC(CtrlHandle, DC, true,
           [&](HDC dc) { CopyCacheExcludingWindows(CtrlHandle, *SkinData, all, 0, 0, false, dc, all); });
}

void TacTransPanelWnd::HandleMessage(vcl::TMessage& Message) {
    if (!IsSkinActive()) {
        TacMainWnd::HandleMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        PAINTSTRUCT ps{};
        // The whole picture is delivered during the erase; BeginPaint and EndPaint are here only
        // to validate the window.
        BeginPaint(CtrlHandle, &ps);
        PaintWindow(reinterpret_cast<HDC>(Message.WParam));
        EndPaint(CtrlHandle, &ps);
        Message.Result = 1;
        return;
    }
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    default:
        TacMainWnd::HandleMessage(Message);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Link windows

vcl::AnsiString StripLinkMarkers(const vcl::AnsiString& Text) {
    vcl::AnsiString out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        const bool open = Text[i] == '<' && i + 1 < Text.size();
        // The index of the tag's letter, one further on when a slash follows the bracket: in
        // "</a>" it is 2.
        const size_t at = open ? i + 1 + (Text[i + 1] == '/' ? 1 : 0) : 0;
        // The cast is needed because toupper is undefined for negative char values, which letters
        // beyond ASCII may have.
        if (open && at < Text.size() && std::toupper(static_cast<unsigned char>(Text[at])) == 'A' &&
            at + 1 < Text.size() && (Text[at + 1] == '>' || Text[at + 1] == ' ')) {
            const size_t close = Text.find('>', at);
            if (close != vcl::AnsiString::npos) {
                i = close + 1;
                continue;
            }
        }
        out += Text[i++];
    }
    return out;
}

// A link window with this extended style gets none of the link handling and is treated as an
// ordinary static.
bool TacLinkWnd::PlainStatic() const {
    return (ExStyleOf(CtrlHandle) & WS_EX_STATICEDGE) != 0;
}

void TacLinkWnd::PaintWindow(HDC DC) {
    RefreshGeometry();
    if (WndSize.cx <= 0 || WndSize.cy <= 0)
        return;
    SkinData->LookStale = true;
    vcl::TBitmap* cache = SizedCache(*this);
    PaintBorderCache(SkinData, CtrlHandle, false);
    // Read again because the call above works on SkinData itself and may have changed the cache
    // held there.
    cache = SkinData->LookCache.get();
    if (!cache || cache->Width() != WndSize.cx)
        return;
    if (DrawCaption())
        WithDC(CtrlHandle, DC, false, [&](HDC dc) { CopyCacheTo(dc, cache); });
}

bool TacLinkWnd::DrawCaption() {
    const vcl::AnsiString text = StripLinkMarkers(WndText);
    if (text.empty())
        return true;
    vcl::TCanvas* canvas = SkinData->LookCache->Canvas();
    NONCLIENTMETRICSA metrics{};
    // The system call requires the structure size to be filled in. If the call fails, the canvas
    // keeps its font, and the underline is still added through the style below.
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        LOGFONTA lf = metrics.lfMessageFont;
        lf.lfUnderline = 1;
        if (HFONT font = CreateFontIndirectA(&lf)) {
            canvas->Font()->SetHandle(font);
            DeleteObject(font);
        }
    }
    vcl::TFontStyles style = canvas->Font()->Style();
    style << vcl::fsUnderline;
    canvas->Font()->SetStyle(style);
    canvas->Brush()->SetStyle(vcl::bsClear);
    // The text may wrap 4 pixels beyond the window's width (104 for a window of 100), and
    // DT_NOCLIP keeps it from being cut at the rectangle.
    DrawCtrlText(canvas, text, IsWindowEnabled(CtrlHandle) != 0, false, *SkinData,
                 DT_NOCLIP | DT_WORDBREAK | DT_EXPANDTABS, vcl::TRect(0, 0, WndSize.cx + 4, WndSize.cy));
    return true;
}

void TacLinkWnd::HandleMessage(vcl::TMessage& Message) {
    if (!IsSkinActive() || PlainStatic()) {
        TacStaticWnd::HandleMessage(Message);
        return;
    }
    const HWND h = CtrlHandle;
    switch (Message.Msg) {
    case WM_MOVE:
        // The picture contains the parent's background at the old position, so a move makes it
        // wrong even though the size is unchanged.
        SkinData->LookStale = true;
        PassOn(Message);
        RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        return;
    case WM_SETTEXT:
        // The root reads the text again after passing the message on.
        TacMainWnd::HandleMessage(Message);
        SkinData->LookStale = true;
        RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        return;
    case WM_PAINT:
        // The link is painted in WM_ERASEBKGND, which is why the redraws above ask for RDW_ERASE.
        // Here the area only has to be validated, or the system would keep sending WM_PAINT.
        ValidateRect(h, nullptr);
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
        if (!IsVisible(h))
            break;
        PaintWindow(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    default:
        break;
    }
    TacStaticWnd::HandleMessage(Message);
}

// ---------------------------------------------------------------------------------------------------------
// Static icons and bitmaps

TacIconWnd::TacIconWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                       TsCommonData* SkinData)
    : TacStaticWnd(Handle, Section, Manager, SkinData),
      IsBitmap((GetWindowLongA(Handle, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {}

// Draws the image where the base class would put a caption. A control without an image leaves just
// the background.
bool TacIconWnd::DrawCaption() {
    vcl::TBitmap* cache = SkinData->LookCache.get();
    if (!cache)
        return true;
    HDC dc = cache->Canvas()->Handle();
    if (!IsBitmap) {
        HICON icon = reinterpret_cast<HICON>(SendMessageA(CtrlHandle, STM_GETICON, 0, 0));
        if (icon)
            DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        return true;
    }
    // The image is fetched once; as long as Bitmap is set, the control is not asked again.
    if (!Bitmap) {
        HBITMAP image = reinterpret_cast<HBITMAP>(SendMessageA(CtrlHandle, STM_GETIMAGE, IMAGE_BITMAP, 0));
        if (!image)
            return true;
        Bitmap = std::make_unique<vcl::TBitmap>();
        // Copied because the bitmap object owns and frees its handle, while the one from
        // STM_GETIMAGE still belongs to the control.
        Bitmap->SetHandle(HBITMAP(CopyImage(image, IMAGE_BITMAP, 0, 0, 0)));
    }
    // Copied without stretching and cut to the smaller of image and window.
    BitBlt(dc, 0, 0, std::min(Bitmap->Width(), WndSize.cx), std::min(Bitmap->Height(), WndSize.cy),
           Bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Glyph buttons

vcl::TBitBtn* TacBitBtnWnd::BitBtn() const {
    return dynamic_cast<vcl::TBitBtn*>(SkinData->HostControl());
}

HBITMAP TacBitBtnWnd::ImageBitmap() const {
    return reinterpret_cast<HBITMAP>(SendMessageA(CtrlHandle, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

// The size of a single glyph; (0, 0) means there is none. A forms-library glyph can be a strip of
// several states: 64 x 16 with four glyphs gives 16 x 16.
vcl::TSize TacBitBtnWnd::GlyphSize() const {
    if (vcl::TBitBtn* button = BitBtn()) {
        vcl::TBitmap* glyph = button->Glyph();
        if (!glyph || glyph->Empty())
            return vcl::TSize(0, 0);
        return vcl::TSize(glyph->Width() / std::max(button->NumGlyphs(), 1), glyph->Height());
    }
    if (HBITMAP image = ImageBitmap()) {
        BITMAP info{};
        if (GetObjectA(image, sizeof info, &info))
            return vcl::TSize(info.bmWidth, info.bmHeight);
    }
    return vcl::TSize(0, 0);
}

namespace {

int32_t LayoutCode(vcl::TButtonLayout Layout) {
    switch (Layout) {
    case vcl::blGlyphRight:
        return 1;
    case vcl::blGlyphTop:
        return 2;
    case vcl::blGlyphBottom:
        return 3;
    // Covers the glyph on the left, which is also the fallback.
    default:
        return 0;
    }
}

// A bit button has no alignment of its own: a given margin counts from the glyph's side, an automatic one
// centres glyph and caption.
int32_t AlignmentOf(const vcl::TBitBtn& Button) {
    if (Button.Margin() < 0)
        return 2;
    return Button.Layout() == vcl::blGlyphRight ? 1 : 0;
}

// Glyph position and caption rectangle of a bit button, unpressed.
void LayoutBitBtn(const vcl::TBitBtn& Button, vcl::TSize Size, vcl::TSize Glyph, vcl::TSize Text,
                  bool HasText, vcl::TRect& TextRect, vcl::TPoint& GlyphPos) {
    // Spacing counts only when there are both a glyph and a caption; otherwise it would push the
    // single item off centre.
    LayoutGlyphAndText(vcl::TRect(0, 0, Size.cx, Size.cy), vcl::TPoint(Glyph.cx, Glyph.cy),
                       vcl::TPoint(Text.cx, Text.cy), 0, TextRect, GlyphPos,
                       Glyph.cx > 0 && HasText ? Button.Spacing() : 0, Button.Margin(), AlignmentOf(Button),
                       LayoutCode(Button.Layout()));
}

} // namespace

vcl::TPoint TacBitBtnWnd::GlyphPos() {
    const vcl::TSize glyph = GlyphSize();
    // A pressed button moves its content by one pixel.
    const int32_t shift = Pressed() ? 1 : 0;
    if (vcl::TBitBtn* button = BitBtn()) {
        vcl::TRect text;
        vcl::TPoint pos;
        LayoutBitBtn(*button, WndSize, glyph, WndText.empty() ? vcl::TSize(0, 0) : TextExtent(),
                     !WndText.empty(), text, pos);
        return vcl::TPoint(pos.x + shift, pos.y + shift);
    }
    // Before the caption as this adapter moves it, so that glyph and caption are centred as a pair.
    const vcl::TRect caption = CaptionRect();
    // Two pixels are left between glyph and caption: with the caption at x 50, a glyph of 16 x 16
    // and a height of 25, the unpressed glyph stands at (32, 4).
    return vcl::TPoint(caption.left - glyph.cx - 2, (WndSize.cy - glyph.cy) / 2 + shift);
}

vcl::TRect TacBitBtnWnd::CaptionRect() {
    const vcl::TSize glyph = GlyphSize();
    if (vcl::TBitBtn* button = BitBtn()) {
        vcl::TRect text;
        vcl::TPoint pos;
        LayoutBitBtn(*button, WndSize, glyph, TextExtent(), !WndText.empty(), text, pos);
        if (Pressed())
            text.Offset(1, 1);
        return text;
    }
    vcl::TRect r = TacBtnWnd::CaptionRect();
    // Moves the caption right by half the glyph and half the gap of 2. A caption at 30..70 in a
    // window of 100 with a glyph of 16 goes to 39..79; the glyph then takes 21..37, and the pair
    // is centred on 50.
    r.Offset(glyph.cx / 2 + 1, 0);
    return r;
}

// Only a glyph beside the caption takes width from it; one above or below does not. A button of
// 100 with margin 4, glyph 16 and spacing 4 leaves 100 - 8 - 20 = 72. A negative margin means
// automatic and counts as 0.
int32_t TacBitBtnWnd::MaxCaptionWidth() {
    vcl::TBitBtn* button = BitBtn();
    if (!button || WndText.empty())
        return TacBtnWnd::MaxCaptionWidth();
    const int32_t margin = std::max(button->Margin(), 0);
    int32_t width = WndSize.cx - 2 * margin;
    if (button->Layout() == vcl::blGlyphLeft || button->Layout() == vcl::blGlyphRight)
        width -= GlyphSize().cx + button->Spacing();
    return std::max(width, 0);
}

void TacBitBtnWnd::PaintGlyph() {
    const vcl::TSize size = GlyphSize();
    vcl::TBitmap* cache = SkinData->LookCache.get();
    // GlyphSize answers (0, 0) for a missing or empty glyph, so past this test the glyph or image
    // used below exists.
    if (!cache || size.cx <= 0 || size.cy <= 0)
        return;
    const vcl::TPoint pos = GlyphPos();
    const bool enabled = IsWindowEnabled(CtrlHandle) != 0;
    const int32_t state = ButtonState();
    if (vcl::TBitBtn* button = BitBtn()) {
        vcl::TBitmap* glyph = button->Glyph();
        if (button->NumGlyphs() <= 1 && glyph->PixelFormat() == vcl::pf32bit) {
            // A single 32-bit glyph carries its own alpha.
            TPNGGraphic png;
            png.Assign(glyph);
            cache->Canvas()->Draw(pos.x, pos.y, &png);
            return;
        }
        DrawGlyphWithEffects(glyph, cache, vcl::TRect(pos.x, pos.y, pos.x + size.cx, pos.y + size.cy), 0, 0,
                             state, TsDisabledGlyphKind{dgBlended}, enabled, button->NumGlyphs());
        return;
    }
    vcl::TBitmap image;
    // The local bitmap frees its handle at the end of the method, so it gets a copy and the button
    // keeps its image.
    image.SetHandle(HBITMAP(CopyImage(ImageBitmap(), IMAGE_BITMAP, 0, 0, 0)));
    DrawGlyphWithEffects(&image, cache, vcl::TRect(pos.x, pos.y, pos.x + size.cx, pos.y + size.cy), 0, 0,
                         state, TsDisabledGlyphKind{dgBlended}, enabled, 1);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

namespace {

// Wraps NewAdapter for class T in the form the registry stores. The caller receives ownership
// through a pointer with the adapters' own deleter.
template <class T> TacAdapterCreator CreatorOf() {
    return [](const TacAdapterRequest& R) -> std::unique_ptr<TacMainWnd, TacAdapterDeleter> {
        return NewAdapter<T>(R.Repaint, R.Handle, R.Section, R.Manager, R.SkinData);
    };
}

} // namespace

// Keep this list in step with acSBUtils_SmallFinalize: a kind registered here and not removed
// there would leave its creator in the registry.
void acSBUtils_SmallStartup() {
    RegisterAdapterCreator(akBitBtn, CreatorOf<TacBitBtnWnd>());
    RegisterAdapterCreator(akCheckBox, CreatorOf<TacCheckBoxWnd>());
    RegisterAdapterCreator(akGroupBox, CreatorOf<TacGroupBoxWnd>());
}

void acSBUtils_SmallFinalize() {
    UnregisterAdapterCreator(akBitBtn);
    UnregisterAdapterCreator(akCheckBox);
    UnregisterAdapterCreator(akGroupBox);
}

} // namespace skin
