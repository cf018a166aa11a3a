#include "skin/render/acGlow.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "skin/core/sSkinManager.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

std::vector<std::unique_ptr<TacGlowEffect>>& GlowList() {
    static std::vector<std::unique_ptr<TacGlowEffect>> list;
    return list;
}

// Set while the unit ends: nothing will handle a released window's messages any more.
bool unitEnding = false;

bool Closing(const TsSkinManager* Manager) {
    return unitEnding || (Manager && Manager->ComponentState().Contains(vcl::csDestroying)) ||
           (vcl::Application.Exists() && vcl::Application->Terminated());
}

// Every glow window takes its per-pixel alpha as it is.
constexpr BLENDFUNCTION GlowBlend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

// The glow window's size and the cuts that keep it inside the part of the control that shows.
struct TGlowGeometry {
    int32_t FullWidth = 0, FullHeight = 0; // before the cuts
    int32_t Width = 0, Height = 0;
    int32_t CutLeft = 0, CutTop = 0;
    int32_t BorderLeft = 0, BorderTop = 0;
};

// A cut from the near end (Near) and one from the far end (Far) of an extent, both kept within it.
void KeepCuts(int32_t Extent, int32_t& Near, int32_t& Far) {
    Near = std::clamp(Near, 0, std::max(Extent, 0));
    Far = std::clamp(Far, 0, std::max(Extent - Near, 0));
}

TGlowGeometry GlowGeometry(const TsSkinManager& Manager, const TsMaskData& Mask, int32_t Margin,
                           const vcl::TRect& Rect, const vcl::TRect& Clip) {
    TGlowGeometry g;
    g.BorderLeft = Manager.MaskBorderLeft(Mask);
    g.BorderTop = Manager.MaskBorderTop(Mask);
    const int32_t right = Manager.MaskBorderRight(Mask), bottom = Manager.MaskBorderBottom(Mask);
    g.Width = Rect.Width() + g.BorderLeft + right - 2 * Margin;
    g.Height = Rect.Height() + g.BorderTop + bottom - 2 * Margin;
    g.FullWidth = g.Width;
    g.FullHeight = g.Height;
    if (Clip.Width() == Rect.Width() && Clip.Height() == Rect.Height())
        return g;
    int32_t cutLeft = Clip.left != 0 ? g.BorderLeft + Clip.left - Margin : 0;
    int32_t cutTop = Clip.top != 0 ? g.BorderTop + Clip.top - Margin : 0;
    int32_t cutRight = Rect.Width() == Clip.right ? 0
                       : cutLeft != 0             ? g.Width - cutLeft - Clip.Width()
                                                  : Rect.Width() + right - Clip.Width() - Margin;
    int32_t cutBottom = Rect.Height() == Clip.bottom ? 0
                        : cutTop != 0                ? g.Height - cutTop - Clip.Height()
                                                     : Rect.Height() + bottom - Clip.Height() - Margin;
    KeepCuts(g.Width, cutLeft, cutRight);
    KeepCuts(g.Height, cutTop, cutBottom);
    g.Width -= cutLeft + cutRight;
    g.Height -= cutTop + cutBottom;
    g.CutLeft = cutLeft;
    g.CutTop = cutTop;
    return g;
}

// The image's area from (Left, Top) on, Width x Height, as a bitmap of its own.
std::unique_ptr<vcl::TBitmap> Cropped(vcl::TBitmap* Image, int32_t Left, int32_t Top, int32_t Width,
                                      int32_t Height) {
    std::unique_ptr<vcl::TBitmap> part(CreateBitmap32(Width, Height));
    const TacFast32 s = SurfaceOf(Image), d = SurfaceOf(part.get());
    for (int32_t y = 0; y < Height; ++y)
        std::copy_n(s.PixelAddress(Left, Top + y), size_t(Width) * 4, d.PixelAddress(0, y));
    return part;
}

// The window the glow goes right below, so that it lies directly above TopWindow: the one above it, the
// top when there is none (below TopWindow the glow would be hidden by it), the top of the topmost windows
// for a topmost TopWindow.
HWND GlowInsertAfter(HWND TopWindow) {
    if (GetWindowLongA(TopWindow, GWL_EXSTYLE) & WS_EX_TOPMOST)
        return HWND_TOPMOST;
    HWND above = GetWindow(TopWindow, GW_HWNDPREV);
    return above ? above : HWND_TOP;
}

// The image, with its per-pixel alpha, becomes what the layered window shows.
void PresentLayered(HWND Wnd, vcl::TBitmap* Image) {
    HDC screen = GetDC(nullptr);
    POINT origin{0, 0};
    SIZE size{Image->Width(), Image->Height()};
    BLENDFUNCTION blend = GlowBlend;
    UpdateLayeredWindowProc(Wnd, screen, nullptr, &size, Image->Canvas()->Handle(), &origin, 0, &blend,
                            ULW_ALPHA);
    ReleaseDC(nullptr, screen);
}

} // namespace

TacGlowEffect::TacGlowEffect(TsSkinManager* Manager) : OwnerManager(Manager ? Manager : DefaultManager) {}

TacGlowEffect::~TacGlowEffect() {
    if (!HostForm)
        return;
    RestoreHostProc();
    // The glow may go away from inside one of its window's messages: let the window finish it first.
    if (!Closing(OwnerManager) && HostForm->HandleAllocated())
        HostForm.release()->Release();
    else
        HostForm.reset();
}

void TacGlowEffect::RestoreHostProc() {
    if (HostForm && PrevWindowProc) {
        HostForm->WindowProc = PrevWindowProc;
        PrevWindowProc = nullptr;
    }
}

void TacGlowEffect::CreateAlphaBitmap(int32_t Width, int32_t Height) {
    GlowImage.reset(CreateBitmap32(Width, Height));
    const TacFast32 image = SurfaceOf(GlowImage.get());
    for (int32_t y = 0; y < image.Height; ++y)
        std::fill_n(image.PixelAddress(0, y), size_t(image.Width) * 4, uint8_t(0));
    if (OwnerManager && OwnerManager->IsValidMaskIndex(GlowMaskIndex))
        PaintSkinMask(GlowImage.get(), vcl::TRect(0, 0, Width, Height), 0, EmptyBgCacheInfo,
                      OwnerManager->Tables().Masks[size_t(GlowMaskIndex)], 0, 0);
}

void TacGlowEffect::HostWndProc(vcl::TMessage& Message) {
    // The glow lies over other windows: the mouse goes to them.
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTTRANSPARENT;
        return;
    }
    PrevWindowProc(Message);
}

HWND TacGlowEffect::MakeHostForm(bool StayOnTop, int32_t Width, int32_t Height) {
    HostForm = std::make_unique<vcl::TForm>(nullptr, 0);
    HostForm->SetTag(-98);
    PrevWindowProc = HostForm->WindowProc;
    HostForm->WindowProc = vcl::MakeMethod(this, &TacGlowEffect::HostWndProc);
    HostForm->SetControlStyle(HostForm->ControlStyle().Exclude(vcl::csCaptureMouse));
    HostForm->SetBorderStyle(vcl::bsNone);
    HostForm->SetVisible(false);
    if (StayOnTop)
        HostForm->SetFormStyle(vcl::fsStayOnTop);
    HostForm->SetBounds(HostForm->Left(), HostForm->Top(), Width, Height);
    const HWND wnd = HostForm->Handle();
    SetWindowLongA(wnd, GWL_EXSTYLE,
                   GetWindowLongA(wnd, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW |
                       WS_EX_NOACTIVATE);
    return wnd;
}

void TacGlowEffect::ShowGlowAt(const vcl::TRect& Rect, const vcl::TRect& ClipRect, HWND TopWindow) {
    if (HostForm || !OwnerManager || !OwnerManager->IsValidMaskIndex(GlowMaskIndex) ||
        !UpdateLayeredWindowProc)
        return;
    const TsMaskData& mask = OwnerManager->Tables().Masks[size_t(GlowMaskIndex)];
    const TGlowGeometry g = GlowGeometry(*OwnerManager, mask, GlowMargin, Rect, ClipRect);
    if (g.Width <= 0 || g.Height <= 0)
        return;
    CreateAlphaBitmap(g.FullWidth, g.FullHeight);
    if (g.Width != g.FullWidth || g.Height != g.FullHeight)
        GlowImage = Cropped(GlowImage.get(), g.CutLeft, g.CutTop, g.Width, g.Height);

    const HWND insertAfter = TopWindow ? GlowInsertAfter(TopWindow) : HWND_TOP;
    const HWND wnd = MakeHostForm(insertAfter == HWND_TOPMOST, g.Width, g.Height);
    SetWindowPos(wnd, insertAfter, Rect.left + GlowMargin - g.BorderLeft + g.CutLeft,
                 Rect.top + GlowMargin - g.BorderTop + g.CutTop, 0, 0,
                 SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSIZE | SWP_NOSENDCHANGING);
    PresentLayered(wnd, GlowImage.get());
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    GlowImage.reset();
}

int32_t AddGlowEffect(const vcl::TRect& Rect, const vcl::TRect& ClipRect, const vcl::AnsiString& Section,
                      TsSkinManager* Manager, HWND TopWindow, uint8_t, int32_t Margin,
                      const vcl::AnsiString& Name) {
    if (!SkinLayeredAvailable())
        return -1;
    auto glow = std::make_unique<TacGlowEffect>(Manager);
    const int32_t maskIndex =
        glow->OwnerManager ? glow->OwnerManager->FindOwnMaskIndex(Section, Name + "0") : -1;
    if (maskIndex < 0)
        return -1;
    TacGlowEffect* shown = glow.get();
    const int32_t index = AppendGlowEffect(std::move(glow));
    shown->GlowMargin = Margin;
    shown->GlowMaskIndex = maskIndex;
    shown->ShowGlowAt(Rect, ClipRect, TopWindow);
    return index;
}

int32_t AppendGlowEffect(std::unique_ptr<TacGlowEffect> Glow) {
    auto& list = GlowList();
    list.push_back(std::move(Glow));
    return int32_t(list.size() - 1);
}

void RemoveGlowEffect(int32_t Index) {
    auto& list = GlowList();
    if (Index < 0 || size_t(Index) >= list.size())
        return;
    // Out of the list before it is freed, so that what the freeing does never meets it there.
    std::unique_ptr<TacGlowEffect> glow = std::move(list[size_t(Index)]);
}

void ClearGlowEffects(bool RestoreProcs) {
    std::vector<std::unique_ptr<TacGlowEffect>> glows = std::move(GlowList());
    GlowList().clear();
    for (auto& glow : glows) {
        if (glow && RestoreProcs && glow->HostForm) {
            glow->RestoreHostProc();
            glow->HostForm.reset();
        }
        glow.reset();
    }
}

int32_t GlowEffectCount() {
    return int32_t(GlowList().size());
}

TacGlowEffect* GlowEffectAt(int32_t Index) {
    auto& list = GlowList();
    return Index >= 0 && size_t(Index) < list.size() ? list[size_t(Index)].get() : nullptr;
}

void acGlowStartup() {}

void acGlowFinalize() {
    unitEnding = true;
    ClearGlowEffects(false);
    GlowList().shrink_to_fit();
    unitEnding = false;
}

} // namespace skin
