// Helpers of the skin engine over the forms library: message records, background records, control
// layout, published properties by name, text flags and the theme call of the window adapters.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Messages.h"
#include "skin/render/sSectionBg.h"

namespace vcl {
class TCustomForm;
}

namespace skin {

// SetWindowTheme of uxtheme, bound at start-up; nullptr when the system lacks it, and callers then skip
// the call.
using TSetWindowThemeProc = HRESULT(WINAPI*)(HWND Wnd, LPCWSTR SubAppName, LPCWSTR SubIdList);
extern TSetWindowThemeProc SetWindowThemeProc;

vcl::TMessage FillMessageRec(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT Result = 0);
// A background record over Bitmap at that offset, ready to read.
TBgCacheInfo InitBgCacheInfo(vcl::TBitmap* Bitmap, int32_t X, int32_t Y);

// The heights (alTop, alBottom) or widths (alLeft, alRight) of Parent's visible children aligned Align,
// summed; without All only windowed children count. 0 for any other alignment.
int32_t SumAlignedExtent(const vcl::TWinControl* Parent, vcl::TAlign Align, bool All);
// The client rectangle in the window's own coordinates (its frame's top-left is 0, 0).
vcl::TRect ClientRectInWindow(HWND Wnd);
// The topmost ancestor (GetParent until none); the window itself when it has no parent.
HWND RootWindow(HWND Wnd);

// Published properties by name. A missing property reads as nullptr, -1 or false and is not written.
bool HasPublishedProp(vcl::TObject* Object, std::string_view Name);
vcl::TObject* GetObjectPropByName(vcl::TObject* Object, std::string_view Name);
int64_t GetOrdPropByName(vcl::TObject* Object, std::string_view Name);
void SetOrdPropByName(vcl::TObject* Object, std::string_view Name, int64_t Value);
// Whether the set property holds the element named Element (elements 0 to 31).
bool SetPropHasElement(vcl::TObject* Object, std::string_view Property, std::string_view Element);
// Adds the element to the set property (Add) or removes it, and writes the set back.
void ToggleSetPropElement(vcl::TObject* Object, std::string_view Property, std::string_view Element,
                          bool Add);

// DrawText flags for the alignment, with DT_EXPANDTABS and DT_NOPREFIX, as the control's reading order
// wants them.
UINT AlignmentTextFlags(const vcl::TControl* Control, vcl::TAlignment Alignment);
// The control exists, has its window when it is windowed, is neither loading nor being destroyed, has a
// parent and is visible.
bool ControlCanPaint(vcl::TControl* Control);
// The first form in the owner chain, nullptr when none.
vcl::TCustomForm* OwnerForm(vcl::TComponent* Component);
// Moves the windowed control's window in its parent's child order to right after Sibling's window.
void ChildOrderAfter(vcl::TWinControl* Control, vcl::TWinControl* Sibling);
// Stores Value in the control's Field and recreates the control's window when it changed.
void SetBoolRecreateWnd(vcl::TWinControl* Control, bool& Field, bool Value);

// Skin commands. To send is SendMessage with SM_ALPHACMD and wParam SkinCommandParam(Code); a missing
// window or control answers 0 without sending.
LRESULT SendSkinCommand(HWND Wnd, uint16_t Code, LPARAM LParam = 0);
// A windowed control: sends to its window (0 while it is being destroyed or has none); any other control:
// its Perform.
LRESULT PerformSkinCommand(vcl::TControl* Control, uint16_t Code, LPARAM LParam = 0);
inline LRESULT QuerySkinCommand(vcl::TControl* Control, uint16_t Code) {
    return PerformSkinCommand(Control, Code, 0);
}
// True only for the answer 1.
bool SkinCommandIsTrue(HWND Wnd, uint16_t Code);
// The control's skinned background colour as RGB; its Color when it is not skinned; 0xFF00FF without one.
vcl::TColor ControlBackgroundColor(vcl::TControl* Control);
vcl::TColor WindowBackgroundColor(HWND Wnd);
// SCMD_CHILDCHANGED with the control to its parent form's window (not while the control is loading or
// designed).
void NotifyParentForm(vcl::TControl* Control);
// SCMD_ENDUPDATE to the control's children (nothing while AnimationRunning is set) or to the window's
// child windows.
void RefreshChildControls(vcl::TWinControl* Control);
void RefreshChildWindows(HWND Wnd);

// Broadcasts. Receivers may free forms and controls: every walk goes over a copy of its list, never
// touches again what a receiver freed, serves each survivor once and skips what is being destroyed.
// A skinned windowed child gets the message by SendMessage (it passes it on itself), another windowed
// child is walked into, any other child gets it by Perform.
void BroadcastToControls(vcl::TWinControl* Control, vcl::TMessage& Message);
// The window's direct child windows.
void BroadcastToChildWindows(HWND Wnd, vcl::TMessage& Message);
// The application's forms without a provider (the last made first) with their controls, then
// BroadcastToRegistered. A form without a window yet gets the message by Perform.
void BroadcastToForms(vcl::TMessage& Message);
// Registered (provider-hooked) forms still registered, in order, with their controls, then the visible
// foreign windows of ProviderList.
void BroadcastToRegistered(vcl::TMessage& Message);
// Resets the form's first provider that is not being destroyed (through FormAnimations().ResetProvider;
// nothing while that is empty). A provider is a component of the class named "TsSkinProvider" or one
// derived from it: the class lives above the core.
void ResetFormProvider(vcl::TCustomForm* Form);

// Set while a form or dialog animation or a skin change plays: RefreshChildControls sends nothing then, and
// the main-window hook waits for it to clear. Set it through TAnimationRunningGuard.
extern bool AnimationRunning;
class TAnimationRunningGuard {
public:
    TAnimationRunningGuard();
    ~TAnimationRunningGuard();
    TAnimationRunningGuard(const TAnimationRunningGuard&) = delete;
    TAnimationRunningGuard& operator=(const TAnimationRunningGuard&) = delete;

private:
    bool previous_;
};

class TsSkinManager;

// What the manager and its hooks ask of the form animations and of the providers' border windows. The
// animations are built above the core; until they fill these in, every member is empty and the callers
// take their "no animation" path: skin changes repaint at once, the main form hides, minimizes and
// restores the plain way, and there is no border window to drop or offset.
struct TFormAnimations {
    // The three steps around a skin change of the manager.
    std::function<void(TsSkinManager* Manager)> CaptureSkinChangeCovers;
    std::function<void(TsSkinManager* Manager)> ShowSkinChangeCovers;
    std::function<void(TsSkinManager* Manager, bool Animate)> FinishSkinChange;
    // The main form's animated hide through its provider; true when an animation was started.
    std::function<bool(vcl::TComponent* Provider)> HideMainForm;
    // The main form's minimize and restore through its provider; true when the message is consumed.
    std::function<bool(vcl::TComponent* Provider)> MinimizeMainForm;
    std::function<bool(vcl::TComponent* Provider)> RestoreMainForm;
    // Hides and frees the provider's extended-border window.
    std::function<void(vcl::TComponent* Provider)> DropBorderWindow;
    // Whether the provider has an extended-border window, and the offset of the form's client area in it.
    std::function<bool(vcl::TComponent* Provider)> HasBorderWindow;
    std::function<vcl::TPoint(vcl::TComponent* Provider)> BorderClientOffset;
    // ResetFormProvider's reset of a provider.
    std::function<void(vcl::TComponent* Provider)> ResetProvider;
};
TFormAnimations& FormAnimations();

void sVclUtilsStartup();
void sVclUtilsFinalize();

} // namespace skin
