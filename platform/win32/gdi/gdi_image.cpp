// .bmp, .ico and .cur files: reading (outside bytes, every length and offset checked) and writing.
#include "platform/win32/gdi/gdi_image.h"

#include "platform/win32/gdi/gdi_private.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

namespace {

// Pictures beyond this many pixels are refused: a header alone must not make us allocate gigabytes.
constexpr int64_t kMaxPixels = int64_t(1) << 24;

// Assembles a little-endian value byte by byte, so `p` may be unaligned. The caller has already
// checked that the bytes are there.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Writes the low 16 bits of `x`, low byte first, and drops the rest; Put32 relies on this order to
// write its low half before its high half.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// Bytes in one row, rounded up to a multiple of four as DIB rows need. 3 pixels at 24 bits are 72
// bits, giving (72 + 31) / 32 = 3 DWORDs or 12 bytes. The product is 64-bit so a wide row cannot
// overflow it.
int Stride(int w, int bpp) {
    return int(((int64_t(w) * bpp + 31) / 32) * 4);
}

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The length test comes first, so a short buffer is never compared past its end.
bool IsPng(const uint8_t* p, size_t n) {
    return n >= 8 && std::memcmp(p, kPngSignature, 8) == 0;
}

// A parsed DIB header.
struct Dib {
    int width = 0, height = 0; // height counts rows and is positive
    int bpp = 0;
    uint32_t compression = BI_RGB;
    bool topDown = false;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    // Filled for 1, 4 and 8 bits per pixel; stays empty for deeper pixels.
    std::vector<RGBQUAD> colours;
    size_t pixelsAt = 0; // where the pixels follow the header, masks and colour table
};

// Fills `d` from the header, masks and colour table at `p`, and fails on the first value out of
// range. On success `d.pixelsAt` is at most `n`, but nothing is known yet about how much pixel
// data follows; DecodePixels checks that.
bool ParseHeader(const uint8_t* p, size_t n, Dib& d) {
    if (n < 12)
        return false;
    uint32_t hs = U32(p);
    // Bytes per colour table entry: four, or three after a BITMAPCOREHEADER.
    size_t entry = 4;
    // 64 bits wide, so that the most negative 32-bit height can be held and negated without
    // overflow.
    int64_t rawHeight;
    uint32_t clrUsed = 0;
    if (hs == 12) { // BITMAPCOREHEADER
        d.width = U16(p + 4);
        rawHeight = U16(p + 6);
        d.bpp = U16(p + 10);
        entry = 3;
    } else if (hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124) {
        // The fields below lie within the first 40 bytes, and the masks read later from larger
        // headers lie within `hs`, so this one test covers them.
        if (n < hs)
            return false;
        int32_t w = int32_t(U32(p + 4));
        if (w <= 0 || w > 32768)
            return false;
        d.width = w;
        rawHeight = int32_t(U32(p + 8));
        d.bpp = U16(p + 14);
        d.compression = U32(p + 16);
        clrUsed = U32(p + 32);
    } else {
        return false;
    }
    if (d.width <= 0 || rawHeight == 0 || rawHeight < -65536 || rawHeight > 65536)
        return false;
    // A negative height marks rows stored top to bottom; the sign moves into `topDown` and
    // `height` keeps the count.
    d.topDown = rawHeight < 0;
    d.height = int(rawHeight < 0 ? -rawHeight : rawHeight);
    // Twice the limit is let through because an icon's height counts its mask rows too.
    // DecodePixels applies the exact limit to the rows it really decodes.
    if (int64_t(d.width) * d.height > kMaxPixels * 2)
        return false;
    switch (d.compression) {
    case BI_RGB:
        if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32)
            return false;
        break;
    case BI_RLE8:
    case BI_RLE4:
        // Run-length data must match its depth and be bottom-up; ExpandRle counts its rows from
        // the bottom.
        if (d.bpp != (d.compression == BI_RLE8 ? 8 : 4) || d.topDown)
            return false;
        break;
    case BI_BITFIELDS:
        if (d.bpp != 16 && d.bpp != 32)
            return false;
        break;
    default:
        return false;
    }
    size_t at = hs;
    // A 40-byte header is followed by three mask DWORDs, which pushes the colour table to offset
    // 52. Larger headers hold the masks inside themselves at the same offset 40, so the reads are
    // shared and only `at` differs.
    if (d.compression == BI_BITFIELDS) {
        if (hs == 40) {
            if (n < 52)
                return false;
            at = 52;
        }
        d.masks[0] = U32(p + 40);
        d.masks[1] = U32(p + 44);
        d.masks[2] = U32(p + 48);
        d.masks[3] = hs >= 56 ? U32(p + 52) : 0;
    } else if (d.bpp == 16) {
        // 16-bit pixels without masks of their own are 5-5-5, with the top bit unused. 24-bit and
        // 32-bit BI_RGB pixels need no masks, as DecodePixels copies them directly.
        d.masks[0] = 0x7C00;
        d.masks[1] = 0x03E0;
        d.masks[2] = 0x001F;
    }
    // A zero or oversized count in the header means a full table: at 8 bits, 0 or 300 gives 256
    // entries, while 16 gives 16. For deeper pixels the count is capped at 256 before it is
    // multiplied, so `at` stays small.
    size_t count = 0;
    if (d.bpp <= 8)
        count = clrUsed && clrUsed < (1u << d.bpp) ? clrUsed : (1u << d.bpp);
    else if (clrUsed <= 256)
        at += clrUsed * entry; // an optional table for palette devices: skipped
    else
        return false;
    if (at + count * entry > n)
        return false;
    for (size_t i = 0; i < count; ++i) {
        // The file stores blue, green, red, which is also the RGBQUAD field order. The fourth
        // byte, absent in three-byte entries, is set to 0.
        const uint8_t* c = p + at + i * entry;
        d.colours.push_back(RGBQUAD{c[0], c[1], c[2], 0});
    }
    d.pixelsAt = at + count * entry;
    return true;
}

// Extracts the bits under `mask` and stretches them to 0..255. With the 5-bit mask 0x7C00, a field
// of 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
uint32_t Channel(uint32_t v, uint32_t mask) {
    // An absent channel reads as 0. This must come first: counting the trailing zeros of 0 is
    // undefined, and `max` would be a zero divisor.
    if (!mask)
        return 0;
    int shift = __builtin_ctz(mask);
    uint64_t max = mask >> shift;
    return uint32_t(uint64_t((v & mask) >> shift) * 255 / max);
}

// Plays the run-length codes into `b`. Data that ends early just stops the expansion: what was
// drawn stays, and skipped pixels are not written. Rows are flipped using `d.height`, so the
// bitmap must have that many rows; ReadBmp passes the full height, and DecodeImage, which halves
// it, refuses compressed data.
void ExpandRle(const Dib& d, const uint8_t* p, size_t n, Bitmap* b) {
    bool four = d.compression == BI_RLE4;
    int x = 0, y = 0; // y counts from the bottom row
    // Pixels past the right edge are dropped but `x` still advances, so an overlong run neither
    // wraps to the next row nor writes outside the bitmap.
    auto put = [&](int index) {
        if (x >= 0 && x < d.width && y < d.height)
            b->WriteIndex(x, d.height - 1 - y, uint8_t(index));
        ++x;
    };
    size_t pos = 0;
    while (pos + 1 < n && y < d.height) {
        uint8_t count = p[pos], value = p[pos + 1];
        pos += 2;
        if (count) {
            // One value repeated; for RLE4 its two nibbles alternate, high first, so count 5 with
            // value 0x3A gives 3, 10, 3, 10, 3.
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // move
            if (pos + 1 >= n)
                break;
            // Both offsets are unsigned, so a move goes only right and up. Landing beyond the last
            // row ends the loop at its next test.
            x += p[pos];
            y += p[pos + 1];
            pos += 2;
        } else { // `value` pixels as they are, padded to a WORD
            // Five RLE4 pixels take (5 + 1) / 2 = 3 bytes, and one padding byte follows because 3
            // is odd. The padding is skipped below but not required to be present.
            size_t bytes = four ? (value + 1u) / 2 : value;
            if (pos + bytes > n)
                break;
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 ? p[pos + size_t(i / 2)] & 15 : p[pos + size_t(i / 2)] >> 4)
                         : p[pos + size_t(i)]);
            pos += bytes + (bytes & 1);
        }
    }
}

// The pixels of a parsed DIB (`rows` rows of it) as a DIB section; nullptr when the data is short.
HBITMAP DecodePixels(const Dib& d, int rows, const uint8_t* p, size_t n) {
    // Done before NewBitmap, so an oversized picture is refused before its pixels are allocated.
    if (int64_t(d.width) * rows > kMaxPixels)
        return nullptr;
    // Rows whose file format is also the bitmap's format are copied whole. 16-bit and bit-field
    // pixels are converted to 32 bits instead, while run-length data keeps its 4 or 8 bits and is
    // expanded by ExpandRle.
    bool direct = d.compression == BI_RGB && d.bpp != 16;
    int outBpp = direct || d.compression != BI_BITFIELDS ? (d.bpp == 16 ? 32 : d.bpp) : 32;
    HBITMAP h = NewBitmap(d.width, rows, outBpp, true, d.topDown, d.colours.data(), int(d.colours.size()));
    Bitmap* b = BitmapOf(h);
    if (!b)
        return nullptr;
    if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
        ExpandRle(d, p, n, b);
        return h;
    }
    int stride = Stride(d.width, d.bpp);
    size_t lastRow = size_t((int64_t(d.width) * d.bpp + 7) / 8); // the last row may lack its padding
    // All rows but the last need their full stride. For 3 x 2 pixels at 24 bits, 12 + 9 = 21 bytes
    // are enough instead of 24. The bitmap already exists here, so it is deleted on failure.
    if (uint64_t(stride) * uint64_t(rows - 1) + lastRow > n) {
        DeleteObject(h);
        return nullptr;
    }
    for (int k = 0; k < rows; ++k) {
        const uint8_t* in = p + size_t(k) * size_t(stride);
        // Less than a stride only when the last row lacks its padding. The subtraction cannot
        // wrap, because the test above proved that each row starts within the data.
        size_t avail = std::min<size_t>(size_t(stride), n - size_t(k) * size_t(stride));
        uint8_t* out = b->bits + size_t(k) * size_t(b->stride); // same memory order as the file
        if (direct) {
            std::memcpy(out, in, std::min<size_t>(avail, size_t(b->stride)));
            continue;
        }
        auto* px = reinterpret_cast<uint32_t*>(out);
        for (int x = 0; x < d.width; ++x) {
            uint32_t v = d.bpp == 16 ? U16(in + x * 2) : U32(in + x * 4);
            // Blue goes into the low byte and alpha into the high one, giving B, G, R, A in
            // memory. Without an alpha mask the alpha is 0.
            px[x] = Channel(v, d.masks[2]) | Channel(v, d.masks[1]) << 8 | Channel(v, d.masks[0]) << 16 |
                    Channel(v, d.masks[3]) << 24;
        }
    }
    return h;
}

} // namespace

// Finds the DIB, parses it and decodes all its rows. Offsets in the file header count from the
// start of the file, whereas `d.pixelsAt` counts from the DIB, hence the added `start`. For a
// 24-bit file with a 40-byte header and no colour table the pixels follow at 54, so a stored
// offset of 0 is ignored and 54 is used.
HBITMAP ReadBmp(const uint8_t* data, size_t size, bool fileHeader) {
    if (!data)
        return nullptr;
    size_t start = 0, pixels = 0;
    if (fileHeader) {
        if (size < 14 || data[0] != 'B' || data[1] != 'M')
            return nullptr;
        start = 14;
        pixels = U32(data + 10);
    }
    Dib d;
    if (!ParseHeader(data + start, size - start, d))
        return nullptr;
    // The file header's offset wins when it points past the colour table; otherwise the pixels follow it.
    size_t at = pixels >= start + d.pixelsAt && pixels < size ? pixels : start + d.pixelsAt;
    if (at > size)
        return nullptr;
    return DecodePixels(d, d.height, data + at, size - at);
}

std::vector<uint8_t> WriteBmp(HBITMAP bitmap) {
    // Held until the return, since the pixels and colours are read straight from the bitmap's own
    // storage.
    std::lock_guard lock(TableLock());
    Bitmap* b = BitmapOf(bitmap);
    std::vector<uint8_t> out;
    if (!b)
        return out;
    int stride = Stride(b->width, b->bpp);
    // At most as many colours as the depth can index; deeper formats write no table. The same
    // count goes into the header and into `offset`, which must agree for the file to be readable.
    size_t colours = b->bpp <= 8 ? std::min<size_t>(b->colours.size(), size_t(1) << b->bpp) : 0;
    size_t offset = 14 + 40 + colours * 4;
    // For 3 x 2 pixels at 24 bits: offset 54 plus two rows of 12 bytes is 78.
    size_t total = offset + size_t(stride) * size_t(b->height);
    out.reserve(total);
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(total));
    Put32(out, 0);
    Put32(out, uint32_t(offset));
    Put32(out, 40);
    Put32(out, uint32_t(b->width));
    // A positive height announces bottom-up rows, which the loop at the end supplies by going from
    // the last row to the first.
    Put32(out, uint32_t(b->height));
    Put16(out, 1);
    Put16(out, uint32_t(b->bpp));
    Put32(out, BI_RGB);
    Put32(out, uint32_t(size_t(stride) * size_t(b->height)));
    Put32(out, 3780); // 96 dpi
    Put32(out, 3780);
    Put32(out, uint32_t(colours));
    Put32(out, 0);
    for (size_t i = 0; i < colours; ++i) {
        const RGBQUAD& q = b->colours[i];
        out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
    }
    for (int y = b->height - 1; y >= 0; --y) {
        const uint8_t* row = b->Row(y);
        out.insert(out.end(), row, row + stride);
    }
    return out;
}

// ---- icons ----

namespace {

struct IconEntry {
    int width = 0, height = 0, bpp = 0;
    // Stay 0 for icons; only cursor entries carry a hot spot.
    DWORD hotX = 0, hotY = 0;
    // `offset` counts from the start of the file; ParseDirectory has checked that the whole range
    // lies inside it.
    size_t offset = 0, bytes = 0;
};

// Reads the 6-byte header and the 16-byte entries after it. One entry pointing outside the data
// fails the whole directory, and `entries` may then hold the earlier ones, so callers must look at
// the result first.
bool ParseDirectory(const uint8_t* p, size_t n, bool& cursor, std::vector<IconEntry>& entries) {
    if (!p || n < 6 || U16(p) != 0)
        return false;
    uint16_t type = U16(p + 2), count = U16(p + 4);
    if ((type != 1 && type != 2) || count == 0 || 6 + size_t(count) * 16 > n)
        return false;
    cursor = type == 2;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + size_t(i) * 16;
        IconEntry ie;
        // A single byte cannot hold 256, so the format stores it as 0.
        ie.width = e[0] ? e[0] : 256;
        ie.height = e[1] ? e[1] : 256;
        int colours = e[2];
        // In a cursor these bytes hold the vertical hot spot, not a depth, so the depth is
        // inferred from the colour count: 2 gives 1 bit, 16 gives 4, another nonzero count 8, and
        // 0 gives 32.
        ie.bpp = cursor ? 0 : U16(e + 6);
        if (!ie.bpp)
            ie.bpp = colours == 2 ? 1 : colours == 16 ? 4 : colours ? 8 : 32;
        if (cursor) {
            ie.hotX = U16(e + 4);
            ie.hotY = U16(e + 6);
        }
        ie.bytes = U32(e + 8);
        ie.offset = U32(e + 12);
        // Compared by subtraction after the offset is known to fit, so that offset plus length
        // cannot overflow.
        if (ie.offset > n || ie.bytes > n - ie.offset)
            return false;
        entries.push_back(ie);
    }
    return true;
}

// One image as an icon at its own size.
HICON DecodeImage(const uint8_t* p, size_t n, bool icon, DWORD hotX, DWORD hotY) {
    if (IsPng(p, n)) {
        int w = 0, h = 0;
        std::vector<uint32_t> px;
        if (!DecodePng(p, n, 1024, w, h, px))
            return nullptr;
        HBITMAP colour = NewBitmap32(w, h);
        HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
        Bitmap* c = BitmapOf(colour);
        Bitmap* m = BitmapOf(mask);
        std::memcpy(c->bits, px.data(), px.size() * 4);
        // Derives the mask from the alpha: a 1 bit, meaning transparent, only where alpha is
        // exactly 0. Partly transparent pixels count as covered.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m->WriteIndex(x, y, (px[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0);
        return NewIcon(colour, mask, icon, hotX, hotY);
    }
    Dib d;
    if (!ParseHeader(p, n, d) || d.topDown || (d.compression != BI_RGB && d.compression != BI_BITFIELDS))
        return nullptr;
    // The height counts the colour rows and the mask rows below them.
    int rows = d.height >= 2 && d.height % 2 == 0 ? d.height / 2 : d.height;
    if (d.pixelsAt > n)
        return nullptr;
    const uint8_t* bits = p + d.pixelsAt;
    size_t avail = n - d.pixelsAt;
    // Decodes only the colour rows, which come first in the data. For a stored height of 64 that
    // is 32 rows, and the mask bits follow them.
    HBITMAP image = DecodePixels(d, rows, bits, avail);
    if (!image)
        return nullptr;
    Bitmap* src = BitmapOf(image);
    HBITMAP colour = NewBitmap32(d.width, rows);
    Bitmap* c = BitmapOf(colour);
    // Widens the picture to 32 bits. The top byte survives only from a 32-bit source; for
    // shallower ones it is cleared, so that no stray value passes for alpha.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < d.width; ++x)
            reinterpret_cast<uint32_t*>(c->Row(y))[x] =
                src->Read(x, y) & (src->bpp == 32 ? 0xFFFFFFFF : 0xFFFFFF);
    DeleteObject(image);
    HBITMAP mask = CreateBitmap(d.width, rows, 1, 1, nullptr);
    Bitmap* m = BitmapOf(mask);
    // Measured in the file's own depth, not that of the converted bitmap, since it locates the
    // mask in the file. A 32 x 32 image at 4 bits has 16 * 32 = 512 colour bytes, then 4 * 32 =
    // 128 mask bytes.
    size_t xorBytes = size_t(Stride(d.width, d.bpp)) * size_t(rows);
    int andStride = Stride(d.width, 1);
    // The mask is read only when the height was doubled and all its rows are present; a missing or
    // cut-off mask does not fail the image.
    if (rows * 2 == d.height && xorBytes + size_t(andStride) * size_t(rows) <= avail) {
        const uint8_t* andBits = bits + xorBytes;
        for (int y = 0; y < rows; ++y) {
            // Mask rows are stored bottom-up as well, so row 0 of the icon is the last one. Within
            // a byte the leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            const uint8_t* row = andBits + size_t(rows - 1 - y) * size_t(andStride);
            for (int x = 0; x < d.width; ++x)
                m->WriteIndex(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
        }
    }
    return NewIcon(colour, mask, icon, hotX, hotY);
}

// Resamples w x h pixels to cw x ch: the average of the covered area (premultiplied, so transparent
// pixels lend no colour) or the nearest pixel.
std::vector<uint32_t> Resample(const uint32_t* src, int w, int h, int cw, int ch, bool average) {
    Axis ax, ay;
    ax.Build(0, cw, 0, w, false, w, 0, cw, average);
    ay.Build(0, ch, 0, h, false, h, 0, ch, average);
    std::vector<uint32_t> out(size_t(cw) * size_t(ch));
    // Gives the half-open range of source taps for destination position `d`. An axis that is not
    // averaged has exactly one, which `tap` then looks up with weight 1, so the loops below handle
    // mixed axes alike.
    auto single = [](const Axis& a, int d, int& first, int& last) {
        if (a.halftone) {
            first = a.tapStart[size_t(d)];
            last = a.tapStart[size_t(d) + 1];
        } else {
            first = 0;
            last = 1;
        }
    };
    auto tap = [](const Axis& a, int d, int k, int& index, uint64_t& weight) {
        if (a.halftone) {
            index = a.tapIndex[size_t(k)];
            weight = a.tapWeight[size_t(k)];
        } else {
            index = a.identity ? d : a.map[size_t(d)];
            weight = 1;
        }
    };
    // Copies whole values without arithmetic, which keeps a mask of 0s and 1s exact.
    if (!average) {
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                int sx = ax.identity ? x : ax.map[size_t(x)], sy = ay.identity ? y : ay.map[size_t(y)];
                out[size_t(y) * size_t(cw) + size_t(x)] = src[size_t(sy) * size_t(w) + size_t(sx)];
            }
        return out;
    }
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // Colours are summed times weight and alpha, alpha times weight alone. An opaque red
            // pixel and a transparent green one of equal weight give red 255, green 0 and alpha
            // (255 + 1) / 2 = 128: half transparent, with no green tint.
            uint64_t acc[4] = {0, 0, 0, 0}, total = 0;
            int fy, ly, fx, lx;
            single(ay, y, fy, ly);
            single(ax, x, fx, lx);
            for (int ky = fy; ky < ly; ++ky)
                for (int kx = fx; kx < lx; ++kx) {
                    int sy, sx;
                    uint64_t wy, wx;
                    tap(ay, y, ky, sy, wy);
                    tap(ax, x, kx, sx, wx);
                    uint32_t p = src[size_t(sy) * size_t(w) + size_t(sx)];
                    uint64_t a = p >> 24, wgt = wx * wy;
                    acc[0] += wgt * (p & 255) * a;
                    acc[1] += wgt * ((p >> 8) & 255) * a;
                    acc[2] += wgt * ((p >> 16) & 255) * a;
                    acc[3] += wgt * a;
                    total += wgt;
                }
            uint32_t p = 0;
            // With no alpha in the area there is no colour to recover and the divisor would be 0,
            // so the pixel stays 0. The added halves round to nearest.
            if (acc[3]) {
                for (int c = 0; c < 3; ++c)
                    p |= uint32_t((acc[c] + acc[3] / 2) / acc[3]) << (8 * c);
                p |= uint32_t((acc[3] + total / 2) / total) << 24;
            }
            out[size_t(y) * size_t(cw) + size_t(x)] = p;
        }
    return out;
}

} // namespace

std::vector<SIZE> IconSizes(const uint8_t* data, size_t size) {
    std::vector<IconEntry> entries;
    bool cursor = false;
    std::vector<SIZE> out;
    // Entries gathered before a failure are not reported: a bad directory gives an empty list.
    if (ParseDirectory(data, size, cursor, entries))
        for (const IconEntry& e : entries)
            out.push_back(SIZE{e.width, e.height});
    return out;
}

HICON ReadIconFile(const uint8_t* data, size_t size, int cx, int cy) {
    std::vector<IconEntry> entries;
    bool cursor = false;
    if (!ParseDirectory(data, size, cursor, entries) || cx < 0 || cy < 0)
        return nullptr;
    size_t best = 0;
    if (cx || cy) {
        // A single zero dimension takes the other's value, so 0 x 32 asks for 32 x 32.
        int want = cx ? cx : cy, wantH = cy ? cy : cx;
        auto distance = [&](const IconEntry& e) {
            // Uses the sizes the directory states, before any image is decoded. For 32 x 32,
            // images of 16 and 48 pixels square are both at distance 32; the deeper one wins, and
            // at equal depth the earlier.
            return std::abs(e.width - want) + std::abs(e.height - wantH);
        };
        for (size_t i = 1; i < entries.size(); ++i) {
            int a = distance(entries[i]), b = distance(entries[best]);
            if (a < b || (a == b && entries[i].bpp > entries[best].bpp))
                best = i;
        }
        cx = want;
        cy = wantH;
    }
    const IconEntry& e = entries[best];
    HICON icon = DecodeImage(data + e.offset, e.bytes, !cursor, e.hotX, e.hotY);
    // Testing `cx` alone is enough: by now both dimensions are zero or both are nonzero.
    if (!icon || !cx)
        return icon;
    HICON scaled = ScaleIcon(icon, cx, cy);
    // ScaleIcon makes a separate icon even when the size already matches, so the decoded one is
    // destroyed whether or not scaling succeeded.
    DestroyIcon(icon);
    return scaled;
}

HICON ReadIconImage(const uint8_t* data, size_t size, bool icon, int cx, int cy) {
    if (!data || cx < 0 || cy < 0)
        return nullptr;
    DWORD hotX = 0, hotY = 0;
    // The hot spot's four bytes are stepped over so that DecodeImage sees the picture's header or
    // PNG signature first.
    if (!icon) {
        if (size < 4)
            return nullptr;
        hotX = U16(data);
        hotY = U16(data + 2);
        data += 4;
        size -= 4;
    }
    HICON h = DecodeImage(data, size, icon, hotX, hotY);
    if (!h || (!cx && !cy))
        return h;
    HICON scaled = ScaleIcon(h, cx ? cx : cy, cy ? cy : cx);
    DestroyIcon(h);
    return scaled;
}

HICON ScaleIcon(HICON icon, int cx, int cy) {
    // Held while the source icon's bitmaps are read and the new ones filled, because the pointers
    // come from handles.
    std::lock_guard lock(TableLock());
    Icon* ic = IconOf(icon);
    if (!ic || cx <= 0 || cy <= 0 || int64_t(cx) * cy > kMaxPixels)
        return nullptr;
    Bitmap* c = BitmapOf(ic->colour);
    Bitmap* m = BitmapOf(ic->mask);
    // The mask is required but the colour bitmap is not: without one the new icon gets no colour
    // bitmap either.
    if (!m)
        return nullptr;
    int w = ic->width, h = ic->height;
    std::vector<uint32_t> src(size_t(w) * size_t(h)), msk(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            src[size_t(y * w + x)] = c ? c->Read(x, y) : 0;
            // Reduces whatever colour the mask reads as to 0 or 1, the form in which it is
            // resampled and written back.
            msk[size_t(y * w + x)] = m->Read(x, y) & 0xFFFFFF ? 1 : 0;
        }
    bool alpha = c && HasAlpha(c);
    std::vector<uint32_t> pixels;
    if (alpha) {
        pixels = Resample(src.data(), w, h, cx, cy, true);
    } else {
        pixels = Resample(src.data(), w, h, cx, cy, false); // no alpha: the mask decides, so no blending
    }
    std::vector<uint32_t> maskOut = Resample(msk.data(), w, h, cx, cy, false);
    HBITMAP colour = c ? NewBitmap32(cx, cy) : nullptr;
    if (colour)
        std::memcpy(BitmapOf(colour)->bits, pixels.data(), pixels.size() * 4);
    HBITMAP mask = CreateBitmap(cx, cy, 1, 1, nullptr);
    Bitmap* mo = BitmapOf(mask);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            mo->WriteIndex(x, y, uint8_t(maskOut[size_t(y) * size_t(cx) + size_t(x)] & 1));
    // The hot spot moves in proportion, rounded down: 10 of 32 becomes 10 * 48 / 32 = 15 at 48
    // pixels.
    DWORD hx = DWORD(int64_t(ic->hotX) * cx / w), hy = DWORD(int64_t(ic->hotY) * cy / h);
    return NewIcon(colour, mask, ic->isIcon, hx, hy);
}

} // namespace platform::gdi
