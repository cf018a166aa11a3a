// Desktop composition, bound by name so the program runs where the composition library is missing, and
// the hand-shake that lets an outside skin-design tool push skins into a program started for preview.
//
// Every composition call first asks the version (6 or later) and then the library, which is loaded on
// first use and kept until FreeDwmLibrary (the skin units' finalisation); a missing library or entry point
// answers "off", E_NOTIMPL or false, so the callers take the path without composition.
#include <cmath>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/win32/shell/shellapi.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/render/acResample.h"

namespace skin {

namespace {

using IsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);
using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using SetIconicThumbnailFn = HRESULT(WINAPI*)(HWND, HBITMAP, DWORD);
using SetIconicLivePreviewFn = HRESULT(WINAPI*)(HWND, HBITMAP, POINT*, DWORD);
using InvalidateIconicFn = HRESULT(WINAPI*)(HWND);

constexpr DWORD TransitionsForceDisabled = 3;
constexpr DWORD DisplayFrame = 1; // DWM_SIT_DISPLAYFRAME
constexpr int32_t TriangleFilter = 1;
constexpr UINT PreviewToolMessage = 0xA400;
constexpr int PreviewToolTries = 101;

enum Entry { IsCompositionEnabled, SetWindowAttribute, SetIconicThumbnail, SetIconicLivePreview, Invalidate };
constexpr const char* EntryNames[] = {"DwmIsCompositionEnabled", "DwmSetWindowAttribute",
                                      "DwmSetIconicThumbnail", "DwmSetIconicLivePreviewBitmap",
                                      "DwmInvalidateIconicBitmaps"};

struct DwmBinding {
    HMODULE Library = nullptr;
    FARPROC Entries[5] = {};
};

DwmBinding& Binding() {
    static DwmBinding binding;
    return binding;
}

bool Windows6OrLater() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwMajorVersion >= 6;
}

HMODULE Library() {
    DwmBinding& b = Binding();
    if (!b.Library)
        b.Library = LoadLibraryA("DWMAPI.DLL");
    return b.Library;
}

template <typename Fn> Fn Bound(Entry E) {
    DwmBinding& b = Binding();
    if (!b.Entries[E])
        if (HMODULE library = Library())
            b.Entries[E] = GetProcAddress(library, EntryNames[E]);
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(b.Entries[E]));
}

// FormStateBits 0x800 while a preview bitmap is composed, whatever way the composing ends.
class ComposingScope {
public:
    explicit ComposingScope(TsSkinProvider* Provider) : provider_(Provider) {
        provider_->FormStateBits |= fsbComposing;
    }
    ~ComposingScope() { provider_->FormStateBits &= ~fsbComposing; }
    ComposingScope(const ComposingScope&) = delete;
    ComposingScope& operator=(const ComposingScope&) = delete;

private:
    TsSkinProvider* provider_;
};

// The picture the task bar is given: the frame cache (no minimize timer holds one of its own here).
vcl::TBitmap* PreviewSource(TsSkinProvider* Provider) {
    vcl::TBitmap* cache = Provider && Provider->SkinData() ? Provider->SkinData()->LookCache.get() : nullptr;
    return cache && cache->Width() > 0 && cache->Height() > 0 ? cache : nullptr;
}

// The requested box shrunk to the source's aspect ratio.
vcl::TPoint FitInto(int32_t MaxWidth, int32_t MaxHeight, int32_t Width, int32_t Height) {
    if (double(MaxWidth) / MaxHeight > double(Width) / Height)
        MaxWidth = int32_t(std::lround(double(MaxHeight) * Width / Height));
    else
        MaxHeight = int32_t(std::lround(double(MaxWidth) * Height / Width));
    return vcl::TPoint(MaxWidth, MaxHeight);
}

// Source resampled to Size, or nullptr when it cannot be (a source under 2 x 2).
std::unique_ptr<vcl::TBitmap> Resampled(vcl::TBitmap* Source, const vcl::TPoint& Size) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetPixelFormat(vcl::pf32bit);
    bitmap->SetSize(Size.x, Size.y);
    try {
        ResampleBitmap(Source, bitmap.get(), Size.x, TriangleFilter, Size.y);
    } catch (const vcl::Exception&) {
        return nullptr;
    }
    return bitmap;
}

// A copy of the cache holding the whole window: frame and client.
std::unique_ptr<vcl::TBitmap> WindowImage(TsSkinProvider* Provider, vcl::TBitmap* Cache) {
    auto image = std::make_unique<vcl::TBitmap>();
    image->Assign(Cache);
    image->SetPixelFormat(vcl::pf32bit);
    Provider->CopyFrameImage(image.get());
    return image;
}

bool IsMainFormWindow(HWND Wnd) {
    vcl::TForm* main = vcl::Application ? vcl::Application->MainForm() : nullptr;
    return !main || (main->HandleAllocated() && main->Handle() == Wnd);
}

} // namespace

void FreeDwmLibrary() {
    DwmBinding& b = Binding();
    if (b.Library)
        FreeLibrary(b.Library);
    b = DwmBinding{};
}

bool DwmCompositionEnabled() {
    if (!Windows6OrLater())
        return false;
    auto enabled = Bound<IsCompositionEnabledFn>(IsCompositionEnabled);
    BOOL on = FALSE;
    return enabled && enabled(&on) == S_OK && on;
}

HRESULT SetDwmWindowAttribute(HWND Wnd, DWORD Attribute, const void* Value, DWORD Size) {
    auto set = Bound<SetWindowAttributeFn>(SetWindowAttribute);
    return set ? set(Wnd, Attribute, Value, Size) : E_NOTIMPL;
}

void SetDwmTransitions(HWND Wnd, bool Off) {
    if (!DwmCompositionEnabled())
        return;
    const DWORD value = Off ? 1 : 0;
    SetDwmWindowAttribute(Wnd, TransitionsForceDisabled, &value, sizeof value);
}

void InvalidateIconicBitmaps(HWND Wnd) {
    if (!Windows6OrLater() || !Binding().Library)
        return;
    if (auto invalidate = Bound<InvalidateIconicFn>(Invalidate))
        invalidate(Wnd);
}

bool SendIconicThumbnail(HWND Wnd, TsSkinProvider* Provider, int32_t MaxWidth, int32_t MaxHeight) {
    if (!Windows6OrLater() || MaxWidth <= 0 || MaxHeight <= 0)
        return false;
    auto set = Bound<SetIconicThumbnailFn>(SetIconicThumbnail);
    vcl::TBitmap* source = set ? PreviewSource(Provider) : nullptr;
    if (!source)
        return false;
    const vcl::TPoint size = FitInto(MaxWidth, MaxHeight, source->Width(), source->Height());
    if (size.x <= 0 || size.y <= 0)
        return false;
    ComposingScope composing(Provider);
    std::unique_ptr<vcl::TBitmap> thumbnail = Resampled(source, size);
    if (!thumbnail || set(Wnd, thumbnail->Handle(), 0) != S_OK)
        return false;
    // The cache holds only the frame; the whole window follows, its answer not needed.
    if (std::unique_ptr<vcl::TBitmap> whole = Resampled(WindowImage(Provider, source).get(), size))
        set(Wnd, whole->Handle(), 0);
    return true;
}

bool SendLivePreviewBitmap(HWND Wnd, TsSkinProvider* Provider) {
    if (!Windows6OrLater())
        return false;
    auto set = Bound<SetIconicLivePreviewFn>(SetIconicLivePreview);
    vcl::TBitmap* source = set ? PreviewSource(Provider) : nullptr;
    if (!source)
        return false;
    ComposingScope composing(Provider);
    std::unique_ptr<vcl::TBitmap> image = WindowImage(Provider, source);
    POINT origin{0, 0};
    return set(Wnd, image->Handle(), &origin, DisplayFrame) == S_OK;
}

void PreviewHandshake(HWND Wnd) {
    TacPreviewState& state = PreviewState();
    if (!state.PreviewRequested || PreviewWindow || !IsMainFormWindow(Wnd))
        return;
    PreviewWindow = Wnd;
    state.PreviewRequested = false;
    for (int i = 0; i < PreviewToolTries; ++i) {
        HWND tool = FindWindowA(nullptr, "Skin Editor");
        if (!tool || SendMessageA(tool, PreviewToolMessage, 3, LPARAM(Wnd)) == 1)
            return;
    }
}

TacPreviewState& PreviewState() {
    static TacPreviewState state;
    return state;
}

void ResetPreviewState() {
    PreviewState() = TacPreviewState{};
    PreviewWindow = nullptr;
}

} // namespace skin
