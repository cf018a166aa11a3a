// Image files of the platform: .bmp files and packed DIBs, .ico and .cur files. Used by LoadImage,
// CopyImage and CreateIconFromResourceEx, and by the forms library for TBitmap and TIcon streams.
// The readers take outside bytes: bad input gives nullptr, never a crash.
#pragma once

#include "platform/win32/gdi/gdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gdi {

// A .bmp file (from its BITMAPFILEHEADER) or, with fileHeader false, a packed DIB (BITMAPINFOHEADER or
// BITMAPCOREHEADER, colour table, pixels). The result is a DIB section with the file's orientation in the
// file's format: 1, 4 and 8 bits with its colour table (RLE8 and RLE4 expanded), 24 bits, 32 bits with
// the alpha bytes as stored; 16-bit and bit-field pixels become 32 bits, alpha 0 unless the file has an
// alpha mask.
HBITMAP ReadBmp(const uint8_t* data, size_t size, bool fileHeader = true);

// A .bmp file of a bitmap, bottom-up, uncompressed, in its own format (1, 4, 8 bits with the colour
// table, 16 bits as 5-5-5, 24, 32 with the alpha bytes). Empty when `bitmap` is no bitmap.
std::vector<uint8_t> WriteBmp(HBITMAP bitmap);

// The sizes of the images of an .ico or .cur file, in directory order; empty when it is none.
std::vector<SIZE> IconSizes(const uint8_t* data, size_t size);

// An icon or cursor from an .ico or .cur file: the image whose size is nearest cx x cy (a tie goes to
// more colours); with cx and cy 0 the first image, at its own size. An image of another size is scaled
// to cx x cy. nullptr on bad data.
HICON ReadIconFile(const uint8_t* data, size_t size, int cx, int cy);

// One image of an icon or cursor resource: a DIB with its AND mask below the colour rows (height
// doubled), or a PNG; for a cursor (icon false) the bytes start with the hot spot's two WORDs.
// Scaled to cx x cy when they are not 0. nullptr on bad data.
HICON ReadIconImage(const uint8_t* data, size_t size, bool icon, int cx, int cy);

// A copy of `icon` at cx x cy: colours averaged over the covered area (alpha icons) or taken nearest
// (others), the mask nearest.
HICON ScaleIcon(HICON icon, int cx, int cy);

} // namespace platform::gdi
