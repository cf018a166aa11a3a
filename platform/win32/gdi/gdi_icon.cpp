// Icons and cursors: creation, copies, drawing; LoadImage and CopyImage for bitmaps, icons and cursors
// from files, from the program's resources and from the system's own images.
//
// An icon holds a 32-bit colour bitmap (a DIB section) and a monochrome mask of the same size. A colour
// bitmap with any non-zero alpha byte is an alpha icon: drawn blended by its (straight) alpha, its mask
// unused. Others draw the classic way: the mask ANDed onto the destination, then the colour XORed.
#include "platform/win32/gdi/gdi_image.h"
#include "platform/win32/gdi/gdi_private.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace platform::gdi {

// Looks only at the top byte of each pixel and stops at the first one that is not zero. A null
// bitmap or a depth other than 32 bits answers false, so a caller that gets true may read the rows
// directly as 32-bit pixels, as DrawIconEx does. An image that is transparent all over also counts
// as having no alpha.
bool HasAlpha(Bitmap* b) {
    if (!b || b->bpp != 32)
        return false;
    for (int y = 0; y < b->height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(b->Row(y));
        for (int x = 0; x < b->width; ++x)
            if (row[x] >> 24)
                return true;
    }
    return false;
}

// Takes the two handles over instead of copying them, so callers pass bitmaps made for this icon
// alone. The mask is required: without one the colour bitmap is deleted here and null is returned,
// and the caller has nothing left to clean up. A null colour is allowed and means a monochrome
// icon.
HICON NewIcon(HBITMAP colour, HBITMAP mask, bool isIcon, DWORD hotX, DWORD hotY) {
    Bitmap* c = BitmapOf(colour);
    Bitmap* m = BitmapOf(mask);
    if (!m) {
        DeleteObject(colour);
        return nullptr;
    }
    auto icon = std::make_unique<Icon>();
    icon->isIcon = isIcon;
    icon->colour = colour;
    icon->mask = mask;
    icon->width = c ? c->width : m->width;
    // Without a colour bitmap the mask holds two pictures, one above the other, so the icon is
    // half as tall as the mask: a 32 x 64 mask gives a 32 x 32 icon.
    icon->height = c ? c->height : m->height / 2;
    // An icon's hot spot is its centre whatever the caller passed, (16, 16) at 32 x 32. Just
    // cursors keep the given point.
    icon->hotX = isIcon ? DWORD(icon->width / 2) : hotX;
    icon->hotY = isIcon ? DWORD(icon->height / 2) : hotY;
    return static_cast<HICON>(Register(std::move(icon)));
}

namespace {

// A 32-bit DIB section copy of any bitmap (alpha kept from 32-bit sources, 0 otherwise), w x h, the
// source's top-left part.
HBITMAP ColourCopy(Bitmap* src, int w, int h, int top = 0) {
    HBITMAP out = NewBitmap32(w, h);
    Bitmap* o = BitmapOf(out);
    if (!o || !src)
        return out;
    // The loops stop at the edge of whichever bitmap is smaller, so an area larger than the source
    // leaves the remaining pixels as NewBitmap32 made them. `top` shifts the reading down, which
    // lets a caller pick the lower half of a double-height mask.
    for (int y = 0; y < h && y + top < src->height; ++y)
        for (int x = 0; x < w && x < src->width; ++x) {
            uint32_t p = src->Read(x, y + top);
            // The top byte is cleared for shallower sources so that HasAlpha answers false for the
            // copy and the icon is drawn through its mask.
            reinterpret_cast<uint32_t*>(o->Row(y))[x] = src->bpp == 32 ? p : p & 0xFFFFFF;
        }
    return out;
}

// A monochrome copy: white (set) where the source is white, from row `top` on.
HBITMAP MaskCopy(Bitmap* src, int w, int h, int top = 0) {
    HBITMAP out = CreateBitmap(w, h, 1, 1, nullptr);
    Bitmap* o = BitmapOf(out);
    if (!o || !src)
        return out;
    // The comparison drops the top byte, so white in a 32-bit mask counts as white whatever its
    // alpha. Any other colour, even a light grey, becomes 0, the opaque value.
    for (int y = 0; y < h && y + top < src->height; ++y)
        for (int x = 0; x < w && x < src->width; ++x)
            o->WriteIndex(x, y, (src->Read(x, y + top) & 0xFFFFFF) == 0xFFFFFF);
    return out;
}

// Makes a deep copy: both bitmaps are new, so either icon can be destroyed without touching the
// other. The shared mark is not carried over.
HICON Duplicate(Icon* ic) {
    Bitmap* c = BitmapOf(ic->colour);
    Bitmap* m = BitmapOf(ic->mask);
    HICON copy =
        NewIcon(c ? ColourCopy(c, ic->width, ic->height) : nullptr,
                MaskCopy(m, ic->width, c ? ic->height : ic->height * 2), ic->isIcon, ic->hotX, ic->hotY);
    if (Icon* n = IconOf(copy))
        n->file = ic->file;
    return copy;
}

// Temporarily selects a bitmap into a memory DC of its own.
struct MemoryDC {
    // Declared before `old` because members are initialised in this order and selecting the bitmap
    // needs the DC.
    HDC dc;
    HGDIOBJ old;
    explicit MemoryDC(HBITMAP b) : dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, b)) {}
    ~MemoryDC() {
        // The bitmap has to leave the DC before the DC goes away. Callers delete or return the
        // bitmap afterwards, and GDI does not delete a bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // A copy would restore and delete the same DC twice.
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
};

// ---- the system's own images ----

// Pictures as rows of characters: 'X' black, '.' white, 'o' the accent colour, ' ' transparent.
struct Art {
    int id;
    DWORD hotX, hotY;
    uint32_t accent; // BGRA
    std::vector<const char*> rows;
};

// Built on the first call and kept from then on. Rows may have different lengths, since what lies
// past the end of a row stays transparent. The accent is 0 throughout because no cursor row uses
// 'o'.
const std::vector<Art>& SystemCursors() {
    static const std::vector<Art> art = {
        {32512,
         0,
         0,
         0, // arrow
         {"X", "XX", "X.X", "X..X", "X...X", "X....X", "X.....X", "X......X", "X.......X", "X........X",
          "X.....XXXXX", "X..X..X", "X.X X..X", "XX  X..X", "X    X..X", "     X..X", "      X..X",
          "      X..X", "       XX"}},
        {32513,
         4,
         8,
         0, // I-beam
         {"XXX XXX", "   X", "   X", "   X", "   X", "   X", "   X", "   X", "   X", "   X", "   X", "   X",
          "   X", "   X", "   X", "   X", "XXX XXX"}},
        {32514,
         7,
         10,
         0, // hourglass
         {"XXXXXXXXXXXXXXX", "X.............X", "XXXXXXXXXXXXXXX", " X...........X",  " X...........X",
          " X...........X",  "  X.........X",   "   X.......X",    "    X.....X",     "     X...X",
          "      X.X",       "     X...X",      "    X.....X",     "   X.......X",    "  X.........X",
          " X...........X",  " X...........X",  " X...........X",  "XXXXXXXXXXXXXXX", "X.............X",
          "XXXXXXXXXXXXXXX"}},
        {32515,
         10,
         10,
         0, // cross
         {"          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "",
          "XXXXXXXXXX XXXXXXXXXX",
          "",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X",
          "          X"}},
        {32645,
         5,
         11,
         0, // north-south
         {"     X",     "    X.X",   "   X...X", "  X.....X", " X.......X", "XXXX...XXXX",
          "   X...X",   "   X...X",  "   X...X", "   X...X",  "   X...X",   "   X...X",
          "   X...X",   "   X...X",  "   X...X", "   X...X",  "   X...X",   "XXXX...XXXX",
          " X.......X", "  X.....X", "   X...X", "    X.X",   "     X"}},
        {32644,
         11,
         5,
         0, // west-east
         {"     X           X", "    XX           XX", "   X.X           X.X", "  X..XXXXXXXXXXXXX..X",
          " X.....................X", "X.......................X", " X.....................X",
          "  X..XXXXXXXXXXXXX..X", "   X.X           X.X", "    XX           XX", "     X           X"}},
        {32642,
         7,
         7,
         0, // north-west to south-east
         {"XXXXXX", "X....X", "X...X", "X....X", "X.X...X", "XX X...X", "    X...X", "     X...X XX",
          "      X...X.X", "       X....X", "        X...X", "       X....X", "       XXXXXX"}},
        {32643,
         6,
         6,
         0, // north-east to south-west
         {"       XXXXXX", "       X....X", "        X...X", "       X....X", "      X...X.X",
          "     X...X XX", "    X...X", "XX X...X", "X.X...X", "X....X", "X...X", "X....X", "XXXXXX"}},
        {32646,
         10,
         10,
         0, // all directions
         {"          X", "         X.X", "        X...X", "       X.....X", "      XXX...XXX",
          "    X   X...X   X", "   XX   X...X   XX", "  X.XXXXX...XXXXX.X", " X.................X",
          "X...................X", " X.................X", "  X.XXXXX...XXXXX.X", "   XX   X...X   XX",
          "    X   X...X   X", "      XXX...XXX", "       X.....X", "        X...X", "         X.X",
          "          X"}},
        {32648,
         10,
         10,
         0, // no
         {"     XXXXXX", "   XX......XX", "  X..........X", " X....XXXX....X", " X..XX    XX...X",
          " X..X       X..X", " X...X       X..X", " X..X.X      X..X", " X.. X.X     X..X",
          "X..X  X.X    X..X", "X..X   X.X   X..X", "X..X    X.X  X..X", " X..X     X.X...X",
          "  X..X     X...X", "  X..XX    XX..X", "  X...XXXX....X", "   X.........X", "   XX......XX",
          "     XXXXXX"}},
        {32649,
         5,
         0,
         0, // hand
         {"     XX",           "    X..X",          "    X..X",          "    X..X",
          "    X..X",          "    X..XXX",        "    X..X..XXX",     "    X..X..X..XX",
          "    X..X..X..X.X",  "XXX X..X..X..X..X", "X..XX........X..X", "X...X...........X",
          " X..............X", "  X.............X", "  X............X",  "   X...........X",
          "   X..........X",   "    X.........X",   "    X.........X",   "    XXXXXXXXXXX"}},
    };
    return art;
}

// The hot spots in this table are not used: SystemImage passes zeros and NewIcon puts an icon's
// hot spot at its centre.
const std::vector<Art>& SystemIcons() {
    static const std::vector<Art> art = {
        {32512,
         0,
         0,
         0xFF0A246A, // application: a window
         {"",
          "",
          "",
          "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
          "XoooooooooooooooooooooooooooooX",
          "XoooooooooooooooooooooooooooooX",
          "XoooooooooooooooooooooooooooooX",
          "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "X.............................X",
          "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"}},
    };
    return art;
}

// A disc of radius 14.5 about (15.5, 15.5) in `fill`, with a symbol in `ink`.
struct Emblem {
    int id;
    uint32_t fill, ink;
    bool triangle;
    std::vector<const char*> symbol; // 16 wide, drawn centred
};

const std::vector<Emblem>& Emblems() {
    static const std::vector<Emblem> e = {
        {32513,
         0xFFD01818,
         0xFFFFFFFF,
         false, // hand / error: a red disc with a white X
         {"XX          XX", "XXX        XXX", " XXX      XXX", "  XXX    XXX", "   XXX  XXX", "    XXXXXX",
          "     XXXX", "     XXXX", "    XXXXXX", "   XXX  XXX", "  XXX    XXX", " XXX      XXX",
          "XXX        XXX", "XX          XX"}},
        {32514,
         0xFF3060D0,
         0xFFFFFFFF,
         false, // question
         {"   XXXXXX", "  XXXXXXXX", " XXX    XXX", " XXX    XXX", "        XXX", "       XXX", "      XXX",
          "     XXX", "     XXX", "     XXX", "", "", "     XXX", "     XXX"}},
        {32515,
         0xFFFFD800,
         0xFF000000,
         true, // exclamation: a yellow triangle with a black !
         {"XXX", "XXX", "XXX", "XXX", "XXX", "XXX", "XXX", "", "", "XXX", "XXX"}},
        {32516,
         0xFF3060D0,
         0xFFFFFFFF,
         false, // information
         {"XXX", "XXX", "", "", "XXXX", " XXX", " XXX", " XXX", " XXX", " XXX", " XXX", "XXXXX"}},
    };
    return e;
}

// Paints onto a square picture of side `w`, which is why both coordinates are checked against the
// same limit. Characters other than 'X', '.' and 'o' leave the pixel alone, so a symbol drawn over
// an emblem lets the fill show through its gaps.
void Plot(std::vector<uint32_t>& px, int w, const std::vector<const char*>& rows, int ox, int oy,
          uint32_t accent, uint32_t ink) {
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; rows[y][x]; ++x) {
            int X = ox + int(x), Y = oy + int(y);
            if (X < 0 || Y < 0 || X >= w || Y >= w)
                continue;
            char c = rows[y][x];
            if (c == 'X')
                px[size_t(Y * w + X)] = ink;
            else if (c == '.')
                px[size_t(Y * w + X)] = 0xFFFFFFFF;
            else if (c == 'o')
                px[size_t(Y * w + X)] = accent;
        }
}

// Expects w * w pixels with the top row first. The colour bitmap is filled in one block, which
// relies on 32-bit rows having no padding between them.
HICON FromPixels(const std::vector<uint32_t>& px, int w, bool icon, DWORD hx, DWORD hy) {
    HBITMAP colour = NewBitmap32(w, w);
    HBITMAP mask = CreateBitmap(w, w, 1, 1, nullptr);
    std::memcpy(BitmapOf(colour)->bits, px.data(), px.size() * 4);
    Bitmap* m = BitmapOf(mask);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
            m->WriteIndex(x, y, (px[size_t(y * w + x)] >> 24) == 0);
    return NewIcon(colour, mask, icon, hx, hy);
}

// The system icon or cursor `id` at 32 x 32, or nullptr.
HICON SystemImage(int id, bool icon) {
    const int w = 32;
    std::vector<uint32_t> px(size_t(w * w), 0);
    if (!icon) {
        for (const Art& a : SystemCursors())
            if (a.id == id) {
                Plot(px, w, a.rows, 0, 0, a.accent, 0xFF000000);
                return FromPixels(px, w, false, a.hotX, a.hotY);
            }
        // Cursors without a picture of their own show the arrow.
        return id >= 32512 && id <= 32651 ? SystemImage(32512, false) : nullptr;
    }
    if (id == 32517)
        id = 32512; // the logo is the application icon
    for (const Art& a : SystemIcons())
        if (a.id == id) {
            Plot(px, w, a.rows, 0, 0, a.accent, 0xFF000000);
            return FromPixels(px, w, true, 0, 0);
        }
    for (const Emblem& e : Emblems())
        if (e.id == id) {
            for (int y = 0; y < w; ++y)
                for (int x = 0; x < w; ++x) {
                    // Distances are measured from pixel centres, so column 15 is at -0.5 and
                    // column 16 at +0.5, and the shape comes out symmetrical.
                    double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
                    // The triangle grows by 0.55 pixels on each side per row. At y = 2 the half
                    // width is 0.55, which takes in columns 15 and 16; at y = 29 it is 15.4, which
                    // takes in columns 1 to 30.
                    bool in = e.triangle ? (y >= 2 && y < 30 && std::abs(dx) <= (y - 1) * 0.55)
                                         : dx * dx + dy * dy <= 14.5 * 14.5;
                    // The outline is the outer 1.2 pixels: from 13.3 to 14.5 for the disc, and the
                    // same width measured along the row for the triangle. The triangle's last row,
                    // 29, is black all the way across to close its base.
                    bool edge = e.triangle
                                    ? (y >= 2 && y < 30 && std::abs(dx) > (y - 1) * 0.55 - 1.2) || y == 29
                                    : dx * dx + dy * dy > 13.3 * 13.3;
                    if (in)
                        px[size_t(y * w + x)] = edge ? 0xFF000000 : e.fill;
                }
            size_t sw = 0;
            for (const char* r : e.symbol)
                sw = std::max(sw, std::strlen(r));
            // The triangle is narrow at the top, so its symbol sits 3 rows lower. The exclamation
            // mark has 11 rows, at most 3 wide: (32 - 11) / 2 + 3 = 13 for the top and (32 - 3) /
            // 2 = 14 for the left.
            int oy = (w - int(e.symbol.size())) / 2 + (e.triangle ? 3 : 0);
            Plot(px, w, e.symbol, (w - int(sw)) / 2, oy, 0, e.ink);
            return FromPixels(px, w, true, 0, 0);
        }
    return nullptr;
}

// A numeric resource name is a small integer stored in the pointer and must not be read as text.
// It becomes "#" and the number, so 32512 gives "#32512".
std::string ResourceName(LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

// LR_SHARED images, handed out again for the same request.
std::map<std::string, HANDLE>& Shared() {
    static auto* m = new std::map<std::string, HANDLE>;
    return *m;
}

// A device bitmap copy of `src` (screen depth, or monochrome), stretched to w x h.
HBITMAP Convert(HBITMAP src, int w, int h, bool dibSection, bool monochrome) {
    Bitmap* s = BitmapOf(src);
    if (!s || w <= 0 || h <= 0)
        return nullptr;
    HBITMAP out;
    if (monochrome)
        out = CreateBitmap(w, h, 1, 1, nullptr);
    else if (dibSection)
        out = NewBitmap(w, h, s->bpp, true, true, s->colours.data(), int(s->colours.size()));
    else
        out = NewBitmap(w, h, 32, false, true);
    MemoryDC from(src), to(out);
    // Drops surplus rows and columns when shrinking, where the default mode would combine them
    // with AND and darken the picture.
    SetStretchBltMode(to.dc, COLORONCOLOR);
    StretchBlt(to.dc, 0, 0, w, h, from.dc, 0, 0, s->width, s->height, SRCCOPY);
    return out;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

// The caller keeps its own bitmaps, because the icon is built from copies. A missing mask or a
// monochrome mask less than two rows high gives null.
HICON WINAPI CreateIconIndirect(PICONINFO info) {
    std::lock_guard lock(TableLock());
    if (!info)
        return nullptr;
    Bitmap* m = BitmapOf(info->hbmMask);
    Bitmap* c = BitmapOf(info->hbmColor);
    if (!m)
        return nullptr;
    HICON icon;
    if (c) {
        icon = NewIcon(ColourCopy(c, c->width, c->height), MaskCopy(m, c->width, c->height), info->fIcon,
                       info->xHotspot, info->yHotspot);
    } else {
        // A monochrome icon: the AND mask above the XOR mask.
        int h = m->height / 2;
        if (h <= 0)
            return nullptr;
        // For a 32 x 64 mask h is 32: rows 32 to 63 become the colour bitmap and rows 0 to 31 the
        // mask. From here on the icon is handled like a colour one.
        icon = NewIcon(ColourCopy(m, m->width, h, h), MaskCopy(m, m->width, h), info->fIcon, info->xHotspot,
                       info->yHotspot);
    }
    return icon;
}

// Both bitmaps handed out are new copies that the caller must delete; changing them does not
// affect the icon. A monochrome icon reports a null colour and the double-height mask.
BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info) {
    std::lock_guard lock(TableLock());
    Icon* ic = IconOf(icon);
    if (!ic || !info)
        return FALSE;
    info->fIcon = ic->isIcon;
    info->xHotspot = ic->hotX;
    info->yHotspot = ic->hotY;
    Bitmap* c = BitmapOf(ic->colour);
    info->hbmColor = c ? ColourCopy(c, ic->width, ic->height) : nullptr;
    info->hbmMask = MaskCopy(BitmapOf(ic->mask), ic->width, c ? ic->height : ic->height * 2);
    return TRUE;
}

// A shared icon is left alive but the call still reports success, because other callers may hold
// the same handle. FALSE means the handle is not an icon.
BOOL WINAPI DestroyIcon(HICON icon) {
    std::lock_guard lock(TableLock());
    Icon* ic = IconOf(icon);
    if (!ic)
        return FALSE;
    if (!ic->shared)
        Destroy(icon);
    return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR cursor) {
    return DestroyIcon(cursor);
}

HICON WINAPI CopyIcon(HICON icon) {
    std::lock_guard lock(TableLock());
    Icon* ic = IconOf(icon);
    return ic ? Duplicate(ic) : nullptr;
}

BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT, HBRUSH flicker, UINT flags) {
    std::lock_guard lock(TableLock());
    Icon* ic = IconOf(icon);
    if (!ic || !DCOf(dc))
        return FALSE;
    // Each size defaults on its own: a zero becomes 32 with DI_DEFAULTSIZE, otherwise the icon's
    // own size. The test must come before the background fill, which uses the final rectangle.
    if (w == 0)
        w = (flags & DI_DEFAULTSIZE) ? 32 : ic->width;
    if (h == 0)
        h = (flags & DI_DEFAULTSIZE) ? 32 : ic->height;
    if (flicker) {
        RECT r{x, y, x + w, y + h};
        FillRect(dc, &r, flicker);
    }
    Bitmap* c = BitmapOf(ic->colour);
    // This and the two colours are the caller's DC state. They are put back at the end, so a
    // return added in between would leave the DC changed.
    int stretch = SetStretchBltMode(dc, COLORONCOLOR);
    // Monochrome masks draw in black and white whatever the DC's colours.
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    // Alpha is used just when the image is asked for; a request for the mask alone takes the
    // classic path even for an alpha icon.
    if (c && (flags & DI_IMAGE) && HasAlpha(c)) {
        // Straight alpha: blended through a premultiplied copy.
        HBITMAP pre = NewBitmap32(ic->width, ic->height);
        Bitmap* p = BitmapOf(pre);
        for (int yy = 0; yy < ic->height; ++yy)
            for (int xx = 0; xx < ic->width; ++xx) {
                uint32_t s = reinterpret_cast<const uint32_t*>(c->Row(yy))[xx], a = s >> 24, out = a << 24;
                for (int ch = 0; ch < 3; ++ch)
                    out |= ((((s >> (8 * ch)) & 255) * a + 127) / 255) << (8 * ch);
                reinterpret_cast<uint32_t*>(p->Row(yy))[xx] = out;
            }
        {
            MemoryDC src(pre);
            BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, x, y, w, h, src.dc, 0, 0, ic->width, ic->height, bf);
        }
        DeleteObject(pre);
    } else {
        // The mask goes first: its white bits keep the destination and its black bits clear it to
        // black. The XOR that follows then puts the colour into the cleared area. When just one of
        // the two is asked for, it is copied plainly instead.
        if (flags & DI_MASK) {
            MemoryDC src(ic->mask);
            StretchBlt(dc, x, y, w, h, src.dc, 0, 0, ic->width, ic->height,
                       (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
        }
        if (flags & DI_IMAGE) {
            MemoryDC src(c ? ic->colour : ic->mask);
            // A monochrome icon keeps its XOR picture in the lower half of the mask, so reading
            // starts one icon height down.
            StretchBlt(dc, x, y, w, h, src.dc, 0, c ? 0 : ic->height, ic->width, ic->height,
                       (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
        }
    }
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SetStretchBltMode(dc, stretch);
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// Zero sizes are passed on as they are unless LR_DEFAULTSIZE turns them into 32. The other flags
// have no effect here.
HICON WINAPI CreateIconFromResourceEx(LPBYTE bits, DWORD size, BOOL icon, DWORD, int cx, int cy, UINT flags) {
    std::lock_guard lock(TableLock());
    if (flags & LR_DEFAULTSIZE) {
        cx = cx ? cx : 32;
        cy = cy ? cy : 32;
    }
    return ReadIconImage(bits, size, icon, cx, cy);
}

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    std::lock_guard lock(TableLock());
    if (!name || type > IMAGE_CURSOR || cx < 0 || cy < 0)
        return nullptr;
    // Done before the key is built, so a request for 0 x 0 with LR_DEFAULTSIZE and one for 32 x 32
    // with the same flags find the same shared image.
    if (type != IMAGE_BITMAP && (flags & LR_DEFAULTSIZE)) {
        cx = cx ? cx : 32;
        cy = cy ? cy : 32;
    }
    bool fromFile = flags & LR_LOADFROMFILE;
    // The sharing flag is left out of the key. Icon 32512 with LR_DEFAULTSIZE and LR_SHARED gives
    // "1|res|#32512|32x32|64".
    std::string key = std::to_string(type) + (fromFile ? "|file|" : "|res|") + ResourceName(name) + "|" +
                      std::to_string(cx) + "x" + std::to_string(cy) + "|" +
                      std::to_string(flags & ~LR_SHARED);
    if (flags & LR_SHARED) {
        auto it = Shared().find(key);
        // The entry is used only while its handle is still live. Bitmaps get no shared mark, so
        // DeleteObject may have ended one since; it is then loaded again and its entry replaced.
        if (it != Shared().end() && Lookup(it->second))
            return it->second;
    }
    // Held by shared pointer because the icon made from these bytes keeps them for later copies at
    // other sizes.
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    HANDLE result = nullptr;
    if (fromFile) {
        if (IS_INTRESOURCE(name))
            return nullptr;
        std::ifstream in(platform::paths::ToNative(name), std::ios::binary);
        if (!in)
            return nullptr;
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        const char* kind = type == IMAGE_BITMAP ? "BITMAP" : type == IMAGE_ICON ? "ICON" : "CURSOR";
        // The program's resources are searched first, even for a null instance, so a resource with
        // the same number hides a system image.
        if (const platform::res::Resource* r = platform::res::Find(kind, ResourceName(name)))
            bytes->assign(r->data, r->data + r->size);
        else if (!instance && IS_INTRESOURCE(name) && type != IMAGE_BITMAP) {
            // The system's own icons and cursors.
            HICON sys = SystemImage(int(reinterpret_cast<uintptr_t>(name)), type == IMAGE_ICON);
            if (sys && (cx || cy) && (cx != 32 || cy != 32)) {
                // A single given size is used for both sides: 16 x 0 gives 16 x 16. The unscaled
                // image is destroyed afterwards because it was made for this call.
                HICON scaled = ScaleIcon(sys, cx ? cx : cy, cy ? cy : cx);
                Destroy(sys);
                sys = scaled;
            }
            result = sys;
        } else {
            return nullptr;
        }
    }
    if (!result && !bytes->empty()) {
        if (type == IMAGE_BITMAP) {
            HBITMAP b = ReadBmp(bytes->data(), bytes->size());
            Bitmap* bm = BitmapOf(b);
            if (!bm)
                return nullptr;
            int w = cx ? cx : bm->width, h = cy ? cy : bm->height;
            // The bitmap read from the file is returned as it is only if a DIB section of its own
            // size is wanted and not a monochrome one. Any other request goes through Convert, and
            // the original is deleted.
            if ((flags & (LR_CREATEDIBSECTION | LR_MONOCHROME)) == LR_CREATEDIBSECTION && w == bm->width &&
                h == bm->height) {
                result = b;
            } else {
                result = Convert(b, w, h, flags & LR_CREATEDIBSECTION, flags & LR_MONOCHROME);
                DeleteObject(b);
            }
        } else {
            HICON icon = ReadIconFile(bytes->data(), bytes->size(), cx, cy);
            if (Icon* ic = IconOf(icon)) {
                ic->file = bytes;
                // The requested type decides between icon and cursor, whatever the file was read
                // as.
                ic->isIcon = type == IMAGE_ICON;
            }
            result = icon;
        }
    }
    // Failures are not remembered, so a later call tries again. The mark on icons is what makes
    // DestroyIcon leave them alone.
    if (result && (flags & LR_SHARED)) {
        if (Icon* ic = IconOf(static_cast<HICON>(result)))
            ic->shared = true;
        Shared()[key] = result;
    }
    return result;
}

HANDLE WINAPI CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
    // The lock is taken again by the same thread when DestroyIcon is called below, so it has to be
    // re-entrant.
    std::lock_guard lock(TableLock());
    if (cx < 0 || cy < 0)
        return nullptr;
    HANDLE result = nullptr;
    if (type == IMAGE_BITMAP) {
        Bitmap* b = BitmapOf(static_cast<HBITMAP>(image));
        if (!b)
            return nullptr;
        int w = cx ? cx : b->width, h = cy ? cy : b->height;
        // Returns the caller's own handle before the deletion step, so LR_COPYDELETEORG has no
        // effect in this case.
        if ((flags & LR_COPYRETURNORG) && w == b->width && h == b->height)
            return image;
        bool dib = flags & LR_CREATEDIBSECTION;
        result = Convert(static_cast<HBITMAP>(image), w, h, dib, flags & LR_MONOCHROME);
    } else if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        Icon* ic = IconOf(static_cast<HICON>(image));
        if (!ic)
            return nullptr;
        if (flags & LR_DEFAULTSIZE) {
            cx = cx ? cx : 32;
            cy = cy ? cy : 32;
        }
        int w = cx ? cx : ic->width, h = cy ? cy : ic->height;
        if ((flags & LR_COPYRETURNORG) && w == ic->width && h == ic->height)
            return image;
        // Works just for icons that still hold their file bytes; others fall through to a plain
        // copy or a scaled one.
        if ((flags & LR_COPYFROMRESOURCE) && ic->file) {
            // Another image of the same file may fit the new size better.
            result = ReadIconFile(ic->file->data(), ic->file->size(), w, h);
            if (Icon* n = IconOf(static_cast<HICON>(result))) {
                n->file = ic->file;
                n->isIcon = ic->isIcon;
            }
        } else if (w == ic->width && h == ic->height) {
            // At an unchanged size the pixels are copied exactly, with no scaling.
            result = Duplicate(ic);
        } else {
            result = ScaleIcon(static_cast<HICON>(image), w, h);
            if (Icon* n = IconOf(static_cast<HICON>(result)))
                n->file = ic->file;
        }
    } else {
        return nullptr;
    }
    // The original is deleted only after the copy succeeded, so a failed call leaves the caller's
    // image in place. A shared icon survives even then, because DestroyIcon skips it.
    if (result && (flags & LR_COPYDELETEORG)) {
        if (type == IMAGE_BITMAP)
            DeleteObject(image);
        else
            DestroyIcon(static_cast<HICON>(image));
    }
    return result;
}
