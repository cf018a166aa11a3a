// The arithmetic of the caption text, apart from the painting so that it can be checked by itself.
#pragma once

#include <cstdint>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Types.h"

namespace skin {

// The row of the main caption inside Box: Box centred vertically on TextHeight, then placed by the
// alignment (left and right exchanged for right-to-left alignment). The added text follows the main
// caption's measured right edge.
vcl::TRect LayoutCaptionText(const vcl::TRect& Box, int32_t TextHeight, int32_t CaptionWidth,
                             int32_t AddedWidth, vcl::TAlignment Alignment, bool RightToLeftAlignment);

} // namespace skin
