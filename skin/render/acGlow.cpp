#include "skin/render/acGlow.h"

#include <utility>
#include <vector>

#include "skin/core/sSkinManager.h"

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

int32_t AddGlowEffect(const vcl::TRect&, const vcl::TRect&, const vcl::AnsiString&, TsSkinManager*, HWND,
                      uint8_t, int32_t, const vcl::AnsiString&) {
    // No glow window can be shown yet: as on a system without layered windows.
    return -1;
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
