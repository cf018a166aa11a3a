// The glow shown around a hovered control in a window of its own, and the program's list of them. A
// glow's identifier is its index in the list; a removed glow leaves an empty slot.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Forms.h"

namespace skin {

class TsSkinManager;

class TacGlowEffect {
public:
    // Manager nullptr: the default manager.
    explicit TacGlowEffect(TsSkinManager* Manager);
    virtual ~TacGlowEffect();
    TacGlowEffect(const TacGlowEffect&) = delete;
    TacGlowEffect& operator=(const TacGlowEffect&) = delete;

    // The borderless window that shows the glow; freed at once while its manager or the application
    // goes away, else released (freed once its messages are done).
    std::unique_ptr<vcl::TForm> HostForm;
    // HostForm's own window procedure while it is replaced.
    vcl::TWndMethod PrevWindowProc;
    TsSkinManager* OwnerManager;
    int32_t GlowMaskIndex = -1;
    int32_t GlowMargin = 0;
    std::unique_ptr<vcl::TBitmap> GlowImage;

    // Gives HostForm its window procedure back.
    void RestoreHostProc();
};

// The glow around Rect (screen coordinates, cut to ClipRect) for the window TopWindow; its index, or -1
// when no glow can be shown: without a glow window yet, always.
int32_t AddGlowEffect(const vcl::TRect& Rect, const vcl::TRect& ClipRect, const vcl::AnsiString& Section,
                      TsSkinManager* Manager, HWND TopWindow, uint8_t Alpha, int32_t Margin,
                      const vcl::AnsiString& Name);
// Puts a made glow in the list; its index.
int32_t AppendGlowEffect(std::unique_ptr<TacGlowEffect> Glow);
// Frees the glow at Index and leaves its slot empty; any other index does nothing.
void RemoveGlowEffect(int32_t Index);
// Frees every glow (with RestoreProcs, each host form gets its procedure back and is freed at once) and
// empties the list.
void ClearGlowEffects(bool RestoreProcs);
// The list's length, empty slots included, and the glow at Index (nullptr for an empty slot or outside).
int32_t GlowEffectCount();
TacGlowEffect* GlowEffectAt(int32_t Index);

void acGlowStartup();
void acGlowFinalize();

} // namespace skin
