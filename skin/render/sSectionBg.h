// What a painter knows of the background behind the area it paints, and the request a control sends its
// parent (skin command 34) to obtain that background.
#pragma once

#include <cstdint>

#include "platform/vcl/Types.h"

namespace vcl {
class TBitmap;
}

namespace skin {

// The compact form the painters consume.
struct TBgCacheInfo {
    // The parent's painted 32-bit background, or nullptr.
    vcl::TBitmap* Bitmap = nullptr;
    // Origin of the painted area inside Bitmap.
    int32_t X = 0;
    int32_t Y = 0;
    // The colour behind the area when there is no bitmap; 0xFF00FF when a bitmap is given or nothing is
    // known.
    int32_t FillColor = 0xFF00FF;
    // Bitmap holds the background and may be read.
    bool Ready = false;
};

// The lParam of the parent-background skin command.
struct TParentBgRequest {
    // Answer: the parent's bitmap that holds the background.
    vcl::TBitmap* Bitmap = nullptr;
    // Answer: the background colour.
    int32_t Color = 0;
    // In: the child's offset inside the parent, grown by every level that passes the request up.
    // Answer: the column and row in Bitmap.
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    // The area of the requester's DC to fill, in the requester's coordinates.
    vcl::TRect ClipRect;
    // 0 not answered, 1 colour (Color valid), 2 bitmap (Bitmap, OffsetX, OffsetY valid).
    uint8_t AnswerKind = 0;
    // In: the receiver (or the fallback) paints the background straight into DC.
    bool PaintIfUnanswered = false;
    HDC DC = nullptr;
};

} // namespace skin
