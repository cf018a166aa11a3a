// Graphic child controls painted into a device context that is not their parent's window, as a cached
// or printed parent needs it.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/win32/win32.h"

namespace skin {

// Every visible graphic child of Control that lies in DC's clip box gets WM_PAINT with DC moved to its
// place and clipped to its bounds (DC restored after each). A child that is not opaque first gets
// Control's painted background (or its colour) under it. The children of a skinned Control are told to
// take the background again before they paint.
void PaintControlsTo(vcl::TWinControl* Control, HDC DC);

} // namespace skin
