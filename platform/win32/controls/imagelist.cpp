// Image lists: images of one size with their masks, kept as 32-bit pixels, drawn by index.
#include "platform/win32/controls/imagelist.h"

#include "platform/win32/gdi/gdi_image.h"
#include "platform/win32/gdi/gdi_private.h"

#include <algorithm>
#include <cstring>
#include <set>

using namespace platform::gdi;

// Keeps image lists as arrays of 32-bit pixels with one mask byte per pixel, and serves the
// ImageList functions from them. A handle is the address of its _IMAGELIST; ListOf accepts it only
// while it is in the Lists set, and the functions that look a list up hold TableLock while they
// use it. Take and FromIcon convert bitmaps and icons into Image entries of exactly cx by cy
// pixels, the size the drawing code indexes by. ImageList_DrawEx composes one entry with the
// destination. Changing the images marks the strip bitmaps stale, and ImageList_GetImageInfo
// rebuilds them when next asked.
struct _IMAGELIST {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    struct Image {
        std::vector<uint32_t> pixels; // cx * cy, top row first
        std::vector<uint8_t> masked;  // 1 where the mask is set
        bool alpha = false;           // an alpha image: blended, its mask unused
    };
    std::vector<Image> images;
    HBITMAP strip = nullptr, maskStrip = nullptr; // for ImageList_GetImageInfo, made on demand
    bool stripsValid = false;

    bool Masked() const { return flags & ILC_MASK; }
    // The ILC_MASK bit is left out of the comparison: flags of 0x21 give 0x20, which is
    // ILC_COLOR32, so the list keeps alpha.
    bool KeepsAlpha() const { return (flags & 0xFE) == ILC_COLOR32; }
    // Only marks the strips as stale. The old bitmaps live on until the next
    // ImageList_GetImageInfo or the end of the list calls DropStrips. Code that alters the images
    // has to call this.
    void Changed() { stripsValid = false; }
    void DropStrips() {
        DeleteObject(strip);
        DeleteObject(maskStrip);
        strip = maskStrip = nullptr;
        stripsValid = false;
    }
};

namespace {

std::set<_IMAGELIST*>& Lists() {
    static auto* lists = new std::set<_IMAGELIST*>;
    return *lists;
}

// Looks the address up without dereferencing it, so a null, stale or foreign handle gives nullptr.
// Callers hold TableLock.
_IMAGELIST* ListOf(HIMAGELIST h) {
    return Lists().count(h) ? h : nullptr;
}

// Image `n` of a strip: the n-th cx-wide column of `image`, its mask from `mask` (white is masked) or
// from the pixels of `key` (which become black).
_IMAGELIST::Image Take(const _IMAGELIST& l, Bitmap* image, Bitmap* mask, int n, COLORREF key, bool byKey) {
    _IMAGELIST::Image out;
    out.pixels.assign(size_t(l.cx) * size_t(l.cy), 0);
    out.masked.assign(out.pixels.size(), 0);
    int x0 = n * l.cx;
    // The loops stop at the edge of the list's cell or of the bitmap, whichever comes first; what
    // the bitmap doesn't cover stays black and unmasked.
    for (int y = 0; y < std::min(l.cy, image->height); ++y)
        for (int x = 0; x < l.cx && x0 + x < image->width; ++x) {
            uint32_t p = image->Read(x0 + x, y);
            // The top byte counts as alpha only for a 32-bit source in a list that keeps it.
            // Clearing it otherwise stops stray bits from raising out.alpha below.
            if (image->bpp != 32 || !l.KeepsAlpha())
                p &= 0xFFFFFF;
            size_t i = size_t(y) * size_t(l.cx) + size_t(x);
            bool m = false;
            if (l.Masked()) {
                if (byKey)
                    m = (p & 0xFFFFFF) == Bgra(key);
                else if (mask && x0 + x < mask->width && y < mask->height)
                    m = (mask->Read(x0 + x, y) & 0xFFFFFF) == 0xFFFFFF;
            }
            // A masked pixel has to be black, because drawing XORs the image onto the destination
            // and only zero leaves that as it is.
            if (m && byKey)
                p = 0;
            out.pixels[i] = p;
            out.masked[i] = m;
        }
    for (uint32_t p : out.pixels)
        out.alpha = out.alpha || (p >> 24);
    return out;
}

// Expects a fresh `out`, since its alpha flag is only ever raised here. Returns false for an
// unknown icon or a failed scaling.
bool FromIcon(const _IMAGELIST& l, HICON icon, _IMAGELIST::Image& out) {
    Icon* ic = IconOf(icon);
    if (!ic)
        return false;
    HICON scaled = nullptr;
    if (ic->width != l.cx || ic->height != l.cy) {
        scaled = ScaleIcon(icon, l.cx, l.cy);
        ic = IconOf(scaled);
        if (!ic)
            return false;
    }
    Bitmap* c = BitmapOf(ic->colour);
    Bitmap* m = BitmapOf(ic->mask);
    out.pixels.assign(size_t(l.cx) * size_t(l.cy), 0);
    out.masked.assign(out.pixels.size(), 0);
    for (int y = 0; y < l.cy; ++y)
        for (int x = 0; x < l.cx; ++x) {
            size_t i = size_t(y) * size_t(l.cx) + size_t(x);
            // A monochrome icon keeps its XOR half below the AND half of its mask.
            uint32_t p = c ? c->Read(x, y) : (m ? m->Read(x, y + l.cy) : 0);
            out.pixels[i] = c && c->bpp == 32 && l.KeepsAlpha() ? p : p & 0xFFFFFF;
            out.masked[i] = m && (m->Read(x, y) & 0xFFFFFF) == 0xFFFFFF;
            out.alpha = out.alpha || (out.pixels[i] >> 24);
        }
    // `c` and `m` come from the scaled copy, so it can go only after the loops have read them.
    if (scaled)
        Destroy(scaled);
    return true;
}

// Moves each colour channel `percent` of the way to `colour`, rounding to nearest and keeping the
// top byte of `p`. From 0 towards 255 at 50: (0 * 50 + 255 * 50 + 50) / 100 = 128.
uint32_t Mix(uint32_t p, uint32_t colour, int percent) {
    uint32_t out = p & 0xFF000000;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t a = (p >> (8 * ch)) & 255, b = (colour >> (8 * ch)) & 255;
        out |= ((a * uint32_t(100 - percent) + b * uint32_t(percent) + 50) / 100) << (8 * ch);
    }
    return out;
}

} // namespace

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return nullptr;
    std::lock_guard lock(TableLock());
    auto* l = new _IMAGELIST;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    Lists().insert(l);
    return l;
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST list) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l)
        return FALSE;
    // The struct has no destructor that frees its GDI bitmaps, so they have to be dropped before
    // the delete. Handles given out by ImageList_GetImageInfo end here too.
    l->DropStrips();
    Lists().erase(l);
    delete l;
    return TRUE;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST list) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    return l ? int(l->images.size()) : 0;
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

BOOL WINAPI ImageList_SetIconSize(HIMAGELIST list, int cx, int cy) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l || cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return FALSE;
    l->cx = cx;
    l->cy = cy;
    // The stored arrays hold cx * cy entries of the old size; keeping them would make the drawing
    // code read the wrong pixels or run past the end.
    l->images.clear();
    l->Changed();
    return TRUE;
}

COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST list, COLORREF colour) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l)
        return CLR_NONE;
    COLORREF old = l->bk;
    // CLR_NONE must survive whole, as it marks a list without a background; other values lose
    // their top byte.
    l->bk = colour == CLR_NONE ? CLR_NONE : colour & 0xFFFFFF;
    return old;
}

COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST list) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    return l ? l->bk : CLR_NONE;
}

namespace {
int AddImages(HIMAGELIST list, HBITMAP image, HBITMAP mask, COLORREF key, bool byKey) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    Bitmap* b = BitmapOf(image);
    if (!l || !b || b->width < l->cx)
        return -1;
    Bitmap* m = byKey ? nullptr : BitmapOf(mask);
    int first = int(l->images.size());
    // Only whole widths count: a bitmap 50 wide in a list of 16 gives 50 / 16 = 3 images, and the
    // last 2 columns are ignored.
    for (int n = 0; n < b->width / l->cx; ++n)
        l->images.push_back(Take(*l, b, m, n, key, byKey));
    l->Changed();
    return first;
}
} // namespace

int WINAPI ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    return AddImages(list, image, mask, 0, false);
}

int WINAPI ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour) {
    return AddImages(list, image, nullptr, maskColour, true);
}

BOOL WINAPI ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    Bitmap* b = BitmapOf(image);
    if (!l || !b || index < 0 || index >= int(l->images.size()) || b->width < l->cx)
        return FALSE;
    l->images[size_t(index)] = Take(*l, b, BitmapOf(mask), 0, 0, false);
    l->Changed();
    return TRUE;
}

int WINAPI ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l || index < -1 || index >= int(l->images.size()))
        return -1;
    _IMAGELIST::Image img;
    // The icon is converted before the list is touched, so a failure leaves the list unchanged.
    if (!FromIcon(*l, icon, img))
        return -1;
    if (index == -1) {
        l->images.push_back(std::move(img));
        index = int(l->images.size()) - 1;
    } else {
        l->images[size_t(index)] = std::move(img);
    }
    l->Changed();
    return index;
}

BOOL WINAPI ImageList_Remove(HIMAGELIST list, int index) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l || index < -1 || index >= int(l->images.size()))
        return FALSE;
    // Removing one image moves the later ones down: once 1 is gone, the former 2 is found at 1, so
    // indices held by callers shift.
    if (index == -1)
        l->images.clear();
    else
        l->images.erase(l->images.begin() + index);
    l->Changed();
    return TRUE;
}

HICON WINAPI ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l || index < 0 || index >= int(l->images.size()))
        return nullptr;
    const _IMAGELIST::Image& img = l->images[size_t(index)];
    HBITMAP colour = NewBitmap32(l->cx, l->cy);
    // A single copy is enough because the list stores its rows top first without gaps; it relies
    // on NewBitmap32 laying out its rows the same way.
    std::memcpy(BitmapOf(colour)->bits, img.pixels.data(), img.pixels.size() * 4);
    HBITMAP mask = CreateBitmap(l->cx, l->cy, 1, 1, nullptr);
    Bitmap* m = BitmapOf(mask);
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x)
            m->WriteIndex(x, y, img.masked[size_t(y) * size_t(l->cx) + size_t(x)]);
    return NewIcon(colour, mask, true, 0, 0);
}

BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l || !info || index < 0 || index >= int(l->images.size()))
        return FALSE;
    // Four images to a row.
    if (!l->stripsValid) {
        l->DropStrips();
        int n = int(l->images.size());
        // (n + 3) / 4 rounds the number of rows up. Six images of 16 by 16 need a strip of 64 by
        // 32, and image 5 lies in column 1 of row 1, so its rectangle is 16, 16, 32, 32.
        int w = l->cx * std::min(n, 4), h = l->cy * ((n + 3) / 4);
        l->strip = NewBitmap32(w, h);
        l->maskStrip = CreateBitmap(w, h, 1, 1, nullptr);
        Bitmap* s = BitmapOf(l->strip);
        Bitmap* m = BitmapOf(l->maskStrip);
        for (int i = 0; i < n; ++i) {
            const _IMAGELIST::Image& img = l->images[size_t(i)];
            int ox = (i % 4) * l->cx, oy = (i / 4) * l->cy;
            for (int y = 0; y < l->cy; ++y)
                for (int x = 0; x < l->cx; ++x) {
                    size_t k = size_t(y) * size_t(l->cx) + size_t(x);
                    reinterpret_cast<uint32_t*>(s->Row(oy + y))[ox + x] = img.pixels[k];
                    m->WriteIndex(ox + x, oy + y, img.masked[k]);
                }
        }
        l->stripsValid = true;
    }
    info->hbmImage = l->strip;
    info->hbmMask = l->Masked() ? l->maskStrip : nullptr;
    info->Unused1 = info->Unused2 = 0;
    int ox = (index % 4) * l->cx, oy = (index / 4) * l->cy;
    info->rcImage = RECT{ox, oy, ox + l->cx, oy + l->cy};
    return TRUE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL WINAPI ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk,
                             COLORREF fg, UINT style) {
    std::lock_guard lock(TableLock());
    _IMAGELIST* l = ListOf(list);
    if (!l || index < 0 || index >= int(l->images.size()) || !DCOf(dc))
        return FALSE;
    const _IMAGELIST::Image& img = l->images[size_t(index)];
    int w = dx > 0 ? std::min(dx, l->cx) : l->cx, h = dy > 0 ? std::min(dy, l->cy) : l->cy;
    if (bk == CLR_DEFAULT)
        bk = l->bk;
    // Comes after the default is resolved, so that ILD_TRANSPARENT wins over both the list's
    // background and one passed in.
    if (style & ILD_TRANSPARENT)
        bk = CLR_NONE;
    int blend = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
    if (fg == CLR_NONE)
        blend = 0;
    uint32_t fgPixel = Bgra(fg == CLR_DEFAULT ? ClassicColour(13 /* COLOR_HIGHLIGHT */) : fg);
    // The image is composed over what the destination shows and copied back.
    HBITMAP canvas = NewBitmap32(w, h);
    HDC cdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(cdc, canvas);
    BitBlt(cdc, 0, 0, w, h, dc, x, y, SRCCOPY);
    Bitmap* c = BitmapOf(canvas);
    for (int yy = 0; yy < h; ++yy) {
        auto* row = reinterpret_cast<uint32_t*>(c->Row(yy));
        for (int xx = 0; xx < w; ++xx) {
            // Rows are cx apart in the stored image even when only a narrower part, w, is drawn.
            size_t k = size_t(yy) * size_t(l->cx) + size_t(xx);
            uint32_t s = img.pixels[k], d = row[xx], out;
            // FromIcon fills in the mask even for a list without ILC_MASK, so the list's flag has
            // to be asked as well.
            bool masked = l->Masked() && img.masked[k];
            // Tells whether the highlight may tint this pixel. It is cleared for the mask picture
            // and for transparent pixels, so that blending colours the image and not its
            // surroundings.
            bool shows = true;
            if (style & ILD_MASK) {
                out = masked ? 0x00FFFFFF : 0;
                shows = false;
            } else if (style & ILD_IMAGE) {
                out = s;
            } else if (img.alpha) {
                uint32_t base = bk == CLR_NONE ? d : Bgra(bk), a = s >> 24;
                // Straight alpha over `base`, with 127 added for rounding. A channel of 200 at
                // alpha 128 over 100 gives (200 * 128 + 100 * 127 + 127) / 255 = 150.
                out = (a + ((base >> 24) * (255 - a) + 127) / 255) << 24;
                for (int ch = 0; ch < 3; ++ch)
                    out |=
                        ((((s >> (8 * ch)) & 255) * a + ((base >> (8 * ch)) & 255) * (255 - a) + 127) / 255)
                        << (8 * ch);
                shows = a != 0;
            } else if (l->Masked()) {
                // With no background, an unmasked pixel clears the destination and becomes `s`,
                // while a masked one XORs `s` onto it: black leaves the destination's colour,
                // white inverts it. With a background, masked pixels take that colour instead.
                out = bk == CLR_NONE ? (d & (masked ? 0x00FFFFFFu : 0u)) ^ s : masked ? Bgra(bk) : s;
                shows = !masked;
            } else {
                out = s;
            }
            if (blend && shows)
                out = Mix(out, fgPixel, blend);
            row[xx] = out;
        }
    }
    BitBlt(dc, x, y, w, h, cdc, 0, 0, SRCCOPY);
    // The canvas has to leave the DC before it can be deleted.
    SelectObject(cdc, old);
    DeleteDC(cdc);
    DeleteObject(canvas);
    return TRUE;
}
