// Helpers of the skin engine over the forms library: message records, background records, control
// layout, published properties by name, text flags and the theme call of the window adapters.
#pragma once

#include <cstdint>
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

void sVclUtilsStartup();
void sVclUtilsFinalize();

} // namespace skin
