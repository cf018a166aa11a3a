// The handle table and the graphic objects: bitmaps, brushes, pens, palettes; selection and deletion.
#include "platform/win32/gdi/gdi_private.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace platform::gdi {

// Keeps every graphic object behind a numeric handle, and builds, selects, converts and frees
// those objects. A creating call fills an object and hands it to Register; later calls turn the
// handle back into a pointer through Lookup, and Destroy alone takes an entry out. The table is
// shared state under one recursive lock, which the entry points hold while they use a looked-up
// pointer and may take again when they call one another. Deletion depends on selection: an object
// still held by a DC is only marked, and the call that deselects it finishes the job. Bitmaps of
// fewer than 32 bits are drawn through a 32-bit shadow, loaded by Prepare and written back by
// Commit. The DIB calls at the end translate between callers' packed pixels and these bitmaps.
HFONT StockFont(int index); // gdi_font.cpp

namespace {

struct Table {
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
    // Raw pointers to the DC objects owned by `objects`, kept apart so that Referenced can walk
    // the DCs without visiting the whole table. Register adds to the set and Destroy removes from
    // it; a pointer left behind here would be followed after its DC was freed.
    std::unordered_set<DC*> dcs;
    // The next handle to give out. It starts above zero and only grows, so a null handle never
    // names an object and a stale handle finds nothing rather than a newer object.
    uintptr_t next = 0x10000;
    // The objects looked up lately, by the low bits of the handle: drawing resolves the same few DCs,
    // bitmaps and brushes call after call. Handles are never given out twice, so an entry stays right
    // until its object is destroyed.
    struct Recent {
        uintptr_t handle = 0;
        Object* object = nullptr;
    };
    static constexpr size_t kRecent = 256;
    Recent recent[kRecent];
    // Handles step by 4, so the two low bits carry nothing and are shifted away. 0x10000 lands in
    // slot 0, 0x10004 in slot 1, and 0x10400 is back in slot 0, where the later lookup displaces
    // the earlier one.
    static size_t Slot(uintptr_t h) { return (h >> 2) & (kRecent - 1); }
};

Table& T() {
    static Table* t = new Table; // never destroyed: handles may be freed by static destructors
    return *t;
}

} // namespace

// Recursive because entry points call each other with the lock held: StretchDIBits, for one, goes
// through SelectObject and DeleteObject, which lock again. Like the table, the mutex is left
// undestroyed so that static destructors can still take it.
std::recursive_mutex& ScreenLock() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

// One lock for the screen and the handle table: the two are always used together, and a single lock
// cannot be taken in two orders.
std::recursive_mutex& TableLock() {
    return ScreenLock();
}

// Takes ownership and returns the new handle. From here on the object lives until Destroy, so the
// caller may keep the handle but must not free the pointer.
HGDIOBJ Register(std::unique_ptr<Object> obj) {
    std::lock_guard lock(TableLock());
    Table& t = T();
    uintptr_t h = t.next;
    t.next += 4;
    // The DC pointer has to be noted before the move below, which leaves `obj` empty.
    if (obj->kind == Kind::DC)
        t.dcs.insert(static_cast<DC*>(obj.get()));
    t.objects.emplace(h, std::move(obj));
    return reinterpret_cast<HGDIOBJ>(h);
}

// The lock is dropped on return, so the pointer stays good only as long as nobody destroys the
// object. Callers that go on to use it take TableLock themselves first and keep it for the whole
// operation.
Object* Lookup(HGDIOBJ h) {
    if (!h)
        return nullptr;
    std::lock_guard lock(TableLock());
    return LookupHeld(h);
}

// The caller must already hold TableLock, since this reads the map and also writes the recent
// slots. A hit costs one comparison; a miss searches the map and takes over the slot. A handle
// that is not found leaves the slot as it was, so failures are not cached.
Object* LookupHeld(HGDIOBJ h) {
    if (!h)
        return nullptr;
    Table& t = T();
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    Table::Recent& slot = t.recent[Table::Slot(v)];
    if (slot.handle == v)
        return slot.object;
    auto it = t.objects.find(v);
    if (it == t.objects.end())
        return nullptr;
    slot = Table::Recent{v, it->second.get()};
    return slot.object;
}

namespace {

// True when some DC uses the handle in its current state or in one of its saved states. The saved
// states count because restoring one would bring the handle back into use. The caller holds the
// lock; the cost grows with the number of DCs and their saved levels.
bool Referenced(HGDIOBJ h) {
    for (DC* dc : T().dcs) {
        auto uses = [&](const DCState& s) {
            return s.pen == h || s.brush == h || s.font == h || s.bitmap == h || s.palette == h;
        };
        if (uses(dc->state))
            return true;
        for (const DCState& s : dc->saved)
            if (uses(s))
                return true;
    }
    return false;
}

} // namespace

// Frees the object without asking whether it is stock or still selected; DeleteObject and
// ReleaseIfPending make those checks first. An unknown or null handle is ignored, so destroying
// twice does no harm.
void Destroy(HGDIOBJ h) {
    std::lock_guard lock(TableLock());
    auto& t = T();
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end())
        return;
    // The recent slot must be emptied along with the map entry, or LookupHeld would go on
    // answering with a pointer to freed memory. The slot is left alone if another handle has since
    // taken it.
    Table::Recent& slot = t.recent[Table::Slot(it->first)];
    if (slot.handle == it->first)
        slot = Table::Recent{};
    if (it->second->kind == Kind::DC)
        t.dcs.erase(static_cast<DC*>(it->second.get()));
    // The object is moved out and its entry erased before the icon's bitmaps are destroyed. The
    // nested calls change the same map, so no iterator into it is used after this point, while
    // `keep` holds the icon alive until its two handles have been read.
    std::unique_ptr<Object> keep = std::move(it->second);
    t.objects.erase(it);
    if (keep->kind == Kind::Icon) {
        auto* icon = static_cast<Icon*>(keep.get());
        Destroy(icon->mask);
        Destroy(icon->colour);
    }
}

// An object whose deletion waited for it to be deselected.
void ReleaseIfPending(HGDIOBJ h) {
    Object* o = Lookup(h);
    if (o && o->deletePending && !Referenced(h))
        Destroy(h);
}

// ---- bitmaps ----

namespace {
// Bytes per row, rounded up to a multiple of four as DIB rows require. A row of 10 pixels at 24
// bits is 240 bits: (240 + 31) / 32 is 8, giving 32 bytes, of which 30 hold pixels.
int StrideOf(int width, int bpp) {
    return ((width * bpp + 31) / 32) * 4;
}

// Colour tables of palette bitmaps made without one: black and white; the 16 VGA colours; those, a
// 6x6x6 colour cube and a grey ramp.
void DefaultColours(std::vector<RGBQUAD>& c, int bpp) {
    static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    c.clear();
    if (bpp == 1) {
        c = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        return;
    }
    // The VGA rows are written red, green, blue while RGBQUAD stores blue first, hence the
    // reversed indices.
    for (const auto& e : vga)
        c.push_back(RGBQUAD{e[2], e[1], e[0], 0});
    if (bpp == 4)
        return;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                c.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    // The 16 VGA colours and 216 cube entries make 232, so the ramp adds 24 greys, from 8 up to 8
    // + 23 * 10 = 238, which fits a byte. Black and white are already among the earlier entries.
    for (int i = 0; c.size() < 256; ++i) {
        BYTE v = BYTE(8 + i * 10);
        c.push_back(RGBQUAD{v, v, v, 0});
    }
}
} // namespace

// Returns a registered bitmap with all pixels zero, or null for a side outside 1 to 32768, an
// unsupported depth or failed memory. `colours` is copied over the start of the default table;
// entries past `nColours` keep their defaults, and those past the table's size for the depth are
// ignored.
HBITMAP NewBitmap(int width, int height, int bpp, bool dib, bool topDown, const RGBQUAD* colours,
                  int nColours) {
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    auto b = std::make_unique<Bitmap>();
    b->width = width;
    b->height = height;
    b->bpp = bpp;
    b->dib = dib;
    b->topDown = topDown;
    b->stride = StrideOf(width, bpp);
    // Sizes are multiplied as size_t, since the largest bitmap allowed at 32 bits exceeds what an
    // int can count. The memory comes from calloc, so rows nobody writes, and the padding at row
    // ends, read as zero.
    b->own.reset(static_cast<uint8_t*>(std::calloc(size_t(b->stride) * size_t(height), 1)));
    if (!b->own)
        return nullptr;
    b->bits = b->own.get();
    if (bpp <= 8) {
        DefaultColours(b->colours, bpp);
        for (int i = 0; i < nColours && i < int(b->colours.size()); ++i)
            b->colours[size_t(i)] = colours[i];
    }
    b->surface.width = width;
    b->surface.height = height;
    // A 32-bit bitmap is drawn on in place. If it is stored bottom-up, the surface starts at the
    // last row in memory and steps backwards: with 3 rows of 8 bytes it begins at byte 16 with a
    // stride of -8. Smaller depths get their surface bits from Prepare.
    if (bpp == 32) {
        b->surface.bits = topDown ? b->bits : b->bits + size_t(height - 1) * size_t(b->stride);
        b->surface.stride = topDown ? b->stride : -b->stride;
    }
    return static_cast<HBITMAP>(Register(std::move(b)));
}

HBITMAP NewBitmap32(int width, int height) {
    return NewBitmap(width, height, 32, true, true);
}

// One pixel as 0x00RRGGBB, with y counted as Row counts it. A 32-bit pixel comes back whole, top
// byte included; the other depths leave that byte zero. A palette index beyond the table reads as
// black.
uint32_t Bitmap::Read(int x, int y) {
    const uint8_t* row = Row(y);
    auto pal = [&](unsigned i) -> uint32_t {
        if (i >= colours.size())
            return 0;
        const RGBQUAD& q = colours[i];
        return uint32_t(q.rgbBlue) | uint32_t(q.rgbGreen) << 8 | uint32_t(q.rgbRed) << 16;
    };
    switch (bpp) {
    case 32:
        return reinterpret_cast<const uint32_t*>(row)[x];
    case 24:
        return uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
    case 16: {
        unsigned v = unsigned(row[x * 2]) | unsigned(row[x * 2 + 1]) << 8;
        // Five-bit channels are widened by repeating their top bits in the low ones, so the ends
        // of the range are kept: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. Shifting
        // alone would turn white into 248.
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return ((b << 3) | (b >> 2)) | ((g << 3) | (g >> 2)) << 8 | ((r << 3) | (r >> 2)) << 16;
    }
    case 8:
        return pal(row[x]);
    case 4:
        // The left pixel of a pair sits in the high four bits; in the 1-bit case the leftmost
        // pixel is the top bit. For x = 5 that gives the low half of byte 2 here, and bit 2 of
        // byte 0 below.
        return pal((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 1:
        return pal((row[x / 8] >> (7 - x % 8)) & 1);
    }
    return 0;
}

// Linear search for the smallest squared distance in red, green and blue. On a tie the lowest
// index wins: in the default 256-colour table white is both entry 15 and entry 231, and 15 is
// returned. An empty table gives 0. The search costs a pass over the table, so bulk callers
// remember its answers.
uint8_t Bitmap::NearestIndex(uint32_t p) const {
    int best = 0;
    long bestD = -1;
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    for (size_t i = 0; i < colours.size(); ++i) {
        const RGBQUAD& q = colours[i];
        long d = long(q.rgbRed - r) * (q.rgbRed - r) + long(q.rgbGreen - g) * (q.rgbGreen - g) +
                 long(q.rgbBlue - b) * (q.rgbBlue - b);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = int(i);
            if (d == 0)
                break;
        }
    }
    return uint8_t(best);
}

void Bitmap::Write(int x, int y, uint32_t p) {
    uint8_t* row = Row(y);
    switch (bpp) {
    case 32:
        reinterpret_cast<uint32_t*>(row)[x] = p;
        break;
    case 24:
        row[x * 3] = uint8_t(p);
        row[x * 3 + 1] = uint8_t(p >> 8);
        row[x * 3 + 2] = uint8_t(p >> 16);
        break;
    case 16: {
        // Keeps the top five bits of each channel and drops the rest, without rounding. This
        // undoes the widening in Read exactly: 132 >> 3 is 16 again, so reading and rewriting a
        // pixel does not make it drift.
        unsigned v = ((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 | ((p >> 3) & 31);
        row[x * 2] = uint8_t(v);
        row[x * 2 + 1] = uint8_t(v >> 8);
        break;
    }
    case 8:
    case 4:
    case 1:
        WriteIndex(x, y, NearestIndex(p));
        break;
    }
}

// Gives the 32-bit surface to draw on. For a bitmap that is not direct this is a shadow copy, so
// what is drawn reaches the real pixels only through Commit on the touched area. Loading rereads
// the whole bitmap and overwrites any drawing not yet committed.
Surface* Bitmap::Prepare(bool load) {
    if (Direct())
        return &surface;
    // The new shadow is not cleared. A caller passing `load` as false must itself write every
    // pixel it later commits, or load that area first.
    if (!shadow)
        shadow.reset(new uint8_t[size_t(width) * size_t(height) * 4]);
    surface.bits = shadow.get();
    surface.stride = width * 4;
    if (load)
        Load(RECT{0, 0, width, height});
    return &surface;
}

namespace {
inline uint32_t Expand555(unsigned v) {
    unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    return ((b << 3) | (b >> 2)) | ((g << 3) | (g >> 2)) << 8 | ((r << 3) | (r >> 2)) << 16;
}
inline uint32_t Quad(const RGBQUAD& q) {
    return uint32_t(q.rgbBlue) | uint32_t(q.rgbGreen) << 8 | uint32_t(q.rgbRed) << 16;
}
} // namespace

// Whole rows per format: this runs for every transfer out of a bitmap of fewer than 32 bits.
void Bitmap::ReadRow(int y, int x0, int x1, uint32_t* __restrict out) const {
    const uint8_t* __restrict row = Row(y);
    int n = x1 - x0;
    if (n <= 0)
        return;
    auto pal = [&](unsigned i) -> uint32_t { return i < colours.size() ? Quad(colours[i]) : 0; };
    switch (bpp) {
    case 32:
        std::memcpy(out, row + size_t(x0) * 4, size_t(n) * 4);
        return;
    case 24: {
        RowFrom24(out, row + size_t(x0) * 3, n);
        return;
    }
    case 16: {
        const uint8_t* s = row + size_t(x0) * 2;
        for (int i = 0; i < n; ++i, s += 2)
            out[i] = Expand555(unsigned(s[0]) | unsigned(s[1]) << 8);
        return;
    }
    case 8:
        for (int i = 0; i < n; ++i)
            out[i] = pal(row[x0 + i]);
        return;
    case 4:
        for (int x = x0; x < x1; ++x)
            out[x - x0] = pal((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
        return;
    case 1:
        for (int x = x0; x < x1; ++x)
            out[x - x0] = pal((row[x / 8] >> (7 - x % 8)) & 1);
        return;
    }
    std::memset(out, 0, size_t(n) * 4);
}

// Refreshes part of the shadow from the real pixels, the opposite direction to Commit. The
// rectangle is clipped to the bitmap, and nothing happens for a direct bitmap or before Prepare
// has made a shadow.
void Bitmap::Load(const RECT& r) {
    if (Direct() || !shadow)
        return;
    int x0 = std::max<int>(0, r.left), x1 = std::min<int>(width, r.right);
    int y0 = std::max<int>(0, r.top), y1 = std::min<int>(height, r.bottom);
    auto* px = reinterpret_cast<uint32_t*>(shadow.get());
    for (int y = y0; y < y1 && x0 < x1; ++y)
        ReadRow(y, x0, x1, px + size_t(y) * size_t(width) + size_t(x0));
}

// Writes the shadow back to the real pixels inside the clipped rectangle. Formats below 32 bits
// lose precision here, so committing more than was drawn is only harmless where the shadow was
// loaded first.
void Bitmap::Commit(const RECT& r) {
    if (Direct() || !shadow)
        return;
    const auto* px = reinterpret_cast<const uint32_t*>(shadow.get());
    int x0 = std::max<int>(0, r.left), x1 = std::min<int>(width, r.right);
    int y0 = std::max<int>(0, r.top), y1 = std::min<int>(height, r.bottom);
    if (bpp == 24) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t* s = px + size_t(y) * size_t(width);
            uint8_t* d = Row(y) + size_t(x0) * 3;
            for (int x = x0; x < x1; ++x, d += 3) {
                d[0] = uint8_t(s[x]);
                d[1] = uint8_t(s[x] >> 8);
                d[2] = uint8_t(s[x] >> 16);
            }
        }
        return;
    }
    if (bpp > 8) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Write(x, y, px[size_t(y) * size_t(width) + size_t(x)]);
        return;
    }
    // Palette formats: each colour is matched against the table once.
    std::unordered_map<uint32_t, uint8_t> nearest;
    // Pixels are masked to 24 bits before the comparison, so this starting value matches none of
    // them and the first pixel goes through the map. After that, a run of one colour costs a
    // comparison per pixel instead of a hash lookup.
    uint32_t last = 0xFFFFFFFF;
    uint8_t lastIndex = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t p = px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
            if (p != last) {
                auto it = nearest.find(p);
                if (it == nearest.end())
                    it = nearest.emplace(p, NearestIndex(p)).first;
                last = p;
                lastIndex = it->second;
            }
            WriteIndex(x, y, lastIndex);
        }
}

// Stores a palette index directly, leaving the neighbouring pixels that share the byte untouched.
// Only the low 4 bits or the low bit of `i` count at the smaller depths; other depths are ignored.
// Writing 0xA at x = 1 over the byte 0x37 gives 0x3A.
void Bitmap::WriteIndex(int x, int y, uint8_t i) {
    uint8_t* row = Row(y);
    switch (bpp) {
    case 8:
        row[x] = i;
        break;
    case 4: {
        uint8_t& byte = row[x / 2];
        byte = x % 2 ? uint8_t((byte & 0xF0) | (i & 15)) : uint8_t((byte & 0x0F) | (i << 4));
        break;
    }
    case 1: {
        uint8_t bit = uint8_t(0x80 >> (x % 8));
        row[x / 8] = i & 1 ? uint8_t(row[x / 8] | bit) : uint8_t(row[x / 8] & ~bit);
        break;
    }
    }
}

// ---- system colours ----

// The fixed classic system colours: GetSysColor, (HBRUSH)(COLOR_x + 1) brushes and the 3-D painters.
COLORREF ClassicColour(int index) {
    // COLORREF holds red in the lowest byte, the reverse of the pixels in a bitmap. 0xC8D0D4 is
    // therefore red D4, green D0, blue C8, and must have its red and blue swapped before it is
    // stored as a pixel.
    static const COLORREF table[31] = {
        0xC8D0D4, // COLOR_SCROLLBAR
        0xA56E3A, // COLOR_BACKGROUND
        0x6A240A, // COLOR_ACTIVECAPTION
        0x808080, // COLOR_INACTIVECAPTION
        0xC8D0D4, // COLOR_MENU
        0xFFFFFF, // COLOR_WINDOW
        0x000000, // COLOR_WINDOWFRAME
        0x000000, // COLOR_MENUTEXT
        0x000000, // COLOR_WINDOWTEXT
        0xFFFFFF, // COLOR_CAPTIONTEXT
        0xC8D0D4, // COLOR_ACTIVEBORDER
        0xC8D0D4, // COLOR_INACTIVEBORDER
        0x808080, // COLOR_APPWORKSPACE
        0x6A240A, // COLOR_HIGHLIGHT
        0xFFFFFF, // COLOR_HIGHLIGHTTEXT
        0xC8D0D4, // COLOR_BTNFACE
        0x808080, // COLOR_BTNSHADOW
        0x808080, // COLOR_GRAYTEXT
        0x000000, // COLOR_BTNTEXT
        0xC8D0D4, // COLOR_INACTIVECAPTIONTEXT
        0xFFFFFF, // COLOR_BTNHIGHLIGHT
        0x404040, // COLOR_3DDKSHADOW
        0xC8D0D4, // COLOR_3DLIGHT
        0x000000, // COLOR_INFOTEXT
        0xE1FFFF, // COLOR_INFOBK
        0xB5B5B5, // 25
        0x800000, // COLOR_HOTLIGHT
        0xF0CAA6, // COLOR_GRADIENTACTIVECAPTION
        0xC0C0C0, // COLOR_GRADIENTINACTIVECAPTION
        0x6A240A, // COLOR_MENUHILIGHT
        0xC8D0D4, // COLOR_MENUBAR
    };
    // An index outside the table gives 0, which cannot be told apart from the entries that really
    // are black.
    return index >= 0 && index < 31 ? table[index] : 0;
}

// One brush per system colour (GetSysColorBrush), as undeletable as the stock objects.
HBRUSH ClassicColourBrush(int index) {
    if (index < 0 || index >= 31)
        return nullptr;
    std::lock_guard lock(TableLock());
    // Brushes are made on first use and their handles kept for good. Marking them stock is what
    // keeps these handles valid, as DeleteObject then reports success without freeing anything.
    static HBRUSH brushes[31] = {};
    if (!brushes[index]) {
        auto b = std::make_unique<Brush>();
        b->colour = ClassicColour(index);
        b->stock = true;
        brushes[index] = static_cast<HBRUSH>(Register(std::move(b)));
    }
    return brushes[index];
}

} // namespace platform::gdi

using namespace platform::gdi;

// ---- stock objects ----

HGDIOBJ WINAPI GetStockObject(int index) {
    std::lock_guard lock(TableLock());
    static HGDIOBJ stock[20] = {};
    if (index < 0 || index >= 20 || index == 9)
        return nullptr;
    if (stock[index])
        return stock[index];
    std::unique_ptr<Object> obj;
    auto brush = [&](UINT style, COLORREF c) {
        auto b = std::make_unique<Brush>();
        b->style = style;
        b->colour = c;
        obj = std::move(b);
    };
    auto pen = [&](UINT style, COLORREF c) {
        auto p = std::make_unique<Pen>();
        p->style = style;
        p->colour = c;
        obj = std::move(p);
    };
    switch (index) {
    case WHITE_BRUSH:
        brush(BS_SOLID, 0xFFFFFF);
        break;
    case LTGRAY_BRUSH:
        brush(BS_SOLID, 0xC0C0C0);
        break;
    case GRAY_BRUSH:
        brush(BS_SOLID, 0x808080);
        break;
    case DKGRAY_BRUSH:
        brush(BS_SOLID, 0x404040);
        break;
    case BLACK_BRUSH:
        brush(BS_SOLID, 0x000000);
        break;
    case NULL_BRUSH:
        brush(BS_NULL, 0);
        break;
    case WHITE_PEN:
        pen(PS_SOLID, 0xFFFFFF);
        break;
    case BLACK_PEN:
        pen(PS_SOLID, 0x000000);
        break;
    case NULL_PEN:
        pen(PS_NULL, 0);
        break;
    case DC_BRUSH:
        brush(BS_SOLID, 0xFFFFFF);
        static_cast<Brush*>(obj.get())->dcBrush = true;
        break;
    case DC_PEN:
        pen(PS_SOLID, 0);
        static_cast<Pen*>(obj.get())->dcPen = true;
        break;
    case DEFAULT_PALETTE: {
        auto p = std::make_unique<Palette>();
        // Red, green, blue order, which is also the order of PALETTEENTRY, so these rows are
        // copied straight across, unlike the RGBQUAD tables above.
        static const BYTE vga[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                        {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                        {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (auto& e : vga)
            p->entries.push_back(PALETTEENTRY{e[0], e[1], e[2], 0});
        obj = std::move(p);
        break;
    }
    default: {
        // The remaining indices are fonts, if anything. A null answer is not stored, so a later
        // call asks again. The font is already registered, so it is only marked stock here and
        // does not go through Register below.
        HFONT f = StockFont(index);
        if (!f)
            return nullptr;
        Lookup(f)->stock = true;
        stock[index] = f;
        return f;
    }
    }
    obj->stock = true;
    stock[index] = Register(std::move(obj));
    return stock[index];
}

namespace platform::gdi {
// The 1x1 monochrome bitmap every new memory DC starts with.
HBITMAP StockBitmap() {
    std::lock_guard lock(TableLock());
    static HBITMAP b = nullptr;
    if (!b) {
        b = NewBitmap(1, 1, 1, false, true);
        auto* bm = BitmapOf(b);
        bm->monoDdb = true;
        // The stock mark does two jobs: it stops DeleteObject from freeing the bitmap, and it lets
        // SelectObject put the same bitmap into many DCs at once.
        bm->stock = true;
        bm->colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    return b;
}
} // namespace platform::gdi

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    auto b = std::make_unique<Brush>();
    // The high byte of a COLORREF flags palette-relative forms; only the red, green and blue bytes
    // are kept.
    b->colour = colour & 0xFFFFFF;
    return static_cast<HBRUSH>(Register(std::move(b)));
}

// The pixels are copied into the brush, so the bitmap may be changed or deleted afterwards without
// affecting it. Null if the handle is not a bitmap.
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
    std::lock_guard lock(TableLock());
    Bitmap* bm = BitmapOf(bitmap);
    if (!bm)
        return nullptr;
    auto b = std::make_unique<Brush>();
    b->style = BS_PATTERN;
    b->pw = bm->width;
    b->ph = bm->height;
    // A monochrome device bitmap has no colours of its own, so its raw bits are kept, one byte per
    // pixel, apart from the coloured patterns. A 1-bit DIB has a colour table and goes the other
    // way, as finished colours.
    if (bm->bpp == 1 && !bm->dib) {
        b->monoPattern.resize(size_t(bm->width) * size_t(bm->height));
        for (int y = 0; y < bm->height; ++y)
            for (int x = 0; x < bm->width; ++x)
                b->monoPattern[size_t(y) * size_t(bm->width) + size_t(x)] =
                    (bm->Row(y)[x / 8] >> (7 - x % 8)) & 1;
    } else {
        b->pattern.resize(size_t(bm->width) * size_t(bm->height));
        for (int y = 0; y < bm->height; ++y)
            for (int x = 0; x < bm->width; ++x)
                b->pattern[size_t(y) * size_t(bm->width) + size_t(x)] = bm->Read(x, y) & 0xFFFFFF;
    }
    return static_cast<HBRUSH>(Register(std::move(b)));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_HATCHED: {
        // Hatches are drawn as an 8x8 pattern in the brush colour over the background colour.
        static const uint8_t hatches[6][8] = {
            {0, 0, 0, 0xFF, 0, 0, 0, 0},                       // HS_HORIZONTAL
            {8, 8, 8, 8, 8, 8, 8, 8},                          // HS_VERTICAL
            {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
            {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
            {8, 8, 8, 0xFF, 8, 8, 8, 8},                       // HS_CROSS
            {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}}; // HS_DIAGCROSS
        if (lb->lbHatch > 5)
            return nullptr;
        auto b = std::make_unique<Brush>();
        b->style = BS_HATCHED;
        b->colour = lb->lbColor & 0xFFFFFF;
        b->pw = b->ph = 8;
        b->monoPattern.resize(64);
        // A set hatch bit is stored as 0 and a clear one as 1: in a monochrome pattern 0 stands
        // for the brush colour and 1 for the background. Row 3 of the horizontal hatch, 0xFF, thus
        // becomes eight zeros, and its other rows become ones.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                b->monoPattern[size_t(y * 8 + x)] = (hatches[lb->lbHatch][y] >> (7 - x)) & 1 ? 0 : 1;
        return static_cast<HBRUSH>(Register(std::move(b)));
    }
    }
    return nullptr;
}

// Accepts any style and width and corrects them: bits outside the style mask are dropped, styles
// past PS_INSIDEFRAME become solid, and a width of zero or less becomes 1.
HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    auto p = std::make_unique<Pen>();
    p->style = UINT(style) & PS_STYLE_MASK;
    if (p->style > PS_INSIDEFRAME)
        p->style = PS_SOLID;
    p->width = std::max(1, width);
    // Styled pens are one pixel wide.
    if (p->style >= PS_DASH && p->style <= PS_DASHDOTDOT)
        p->width = 1;
    p->colour = colour & 0xFFFFFF;
    return static_cast<HPEN>(Register(std::move(p)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palNumEntries == 0)
        return nullptr;
    auto p = std::make_unique<Palette>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return static_cast<HPALETTE>(Register(std::move(p)));
}

// With a null buffer this answers the number of entries; otherwise it returns how many were
// copied. The copy stops at the end of the palette: from 20 entries, start 18 and count 5 give 2,
// and a start past the end gives 0.
UINT WINAPI GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries) {
    std::lock_guard lock(TableLock());
    auto* p = As<Palette>(pal, Kind::Palette);
    if (!p)
        return 0;
    if (!entries)
        return UINT(p->entries.size());
    UINT n = 0;
    for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n)
        entries[n] = p->entries[i];
    return n;
}

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE pal, BOOL) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d || !As<Palette>(pal, Kind::Palette))
        return nullptr;
    // A null palette in the state stands for the default one, so the caller gets a real handle
    // that can be selected back later.
    HPALETTE old =
        d->state.palette ? d->state.palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    d->state.palette = pal;
    ReleaseIfPending(old);
    return old;
}

UINT WINAPI RealizePalette(HDC) {
    return 0;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    // Cleared first, so that every failure below leaves the caller with a null pointer rather than
    // an old value.
    if (bits)
        *bits = nullptr;
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 32)))
        return nullptr;
    // INT32_MIN is refused because its absolute value does not fit an int, and std::abs is taken
    // of the height below.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return nullptr;
    int bpp = h.biBitCount;
    int nColours = 0;
    const RGBQUAD* table = nullptr;
    if (bpp <= 8) {
        // Zero colours used means a full table for the depth, and larger counts are cut to it: at
        // 8 bits both 0 and 300 give 256. This bounds how much is read behind the header.
        nColours = h.biClrUsed ? int(std::min<DWORD>(h.biClrUsed, 1u << bpp)) : 1 << bpp;
        table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
        if (usage != DIB_RGB_COLORS)
            table = nullptr;
    }
    HBITMAP b = NewBitmap(h.biWidth, std::abs(h.biHeight), bpp, true, h.biHeight < 0, table, nColours);
    // The caller gets a pointer into the bitmap's own memory, which is good only until the bitmap
    // is destroyed.
    if (b && bits)
        *bits = BitmapOf(b)->bits;
    return b;
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1)
        return nullptr;
    if (width == 0 || height == 0) {
        // A zero-sized bitmap is the stock 1x1 monochrome one.
        return StockBitmap();
    }
    int bpp = int(bitsPerPixel);
    // Other depths are rounded up to the next supported one, so 2 becomes 4 and 15 becomes 16. The
    // source rows below are measured with the rounded depth.
    if (bpp != 1)
        bpp = bpp <= 4 ? 4 : bpp <= 8 ? 8 : bpp <= 16 ? 16 : bpp <= 24 ? 24 : 32;
    HBITMAP h = NewBitmap(std::abs(width), std::abs(height), bpp, false, true);
    Bitmap* b = BitmapOf(h);
    if (!b)
        return nullptr;
    if (bpp == 1) {
        b->monoDdb = true;
        b->colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    if (bits) {
        // Device bitmap rows are WORD aligned.
        int src = ((b->width * bpp + 15) / 16) * 2;
        for (int y = 0; y < b->height; ++y)
            std::memcpy(b->Row(y), static_cast<const uint8_t*>(bits) + size_t(y) * size_t(src),
                        size_t(std::min(src, b->stride)));
    }
    return h;
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm) {
    return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : nullptr;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    // No DC at all is allowed and gives a 32-bit bitmap, but a handle that is not a DC fails.
    if (dc && !d)
        return nullptr;
    if (width <= 0 || height <= 0)
        return StockBitmap();
    // Compatible with what the DC draws on: a memory DC still holding its initial bitmap is monochrome.
    if (d && !d->display) {
        Bitmap* sel = BitmapOf(d->state.bitmap);
        if (sel && sel->bpp == 1)
            return CreateBitmap(width, height, 1, 1, nullptr);
    }
    return NewBitmap(width, height, 32, false, true);
}

// With no buffer, most kinds answer the size needed. With one, a structure is written whole or not
// at all: a buffer too small for it gives 0.
int WINAPI GetObjectA(HGDIOBJ obj, int size, LPVOID out) {
    std::lock_guard lock(TableLock());
    Object* o = Lookup(obj);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{0, b->width, b->height, b->stride, 1, WORD(b->bpp), b->dib ? b->bits : nullptr};
        // Device bitmaps report rows rounded to 2 bytes, matching the layout GetBitmapBits writes,
        // not the 4-byte stride used inside. A 1-pixel monochrome bitmap says 2 although its rows
        // take 4. Their bits pointer is reported as null.
        if (!b->dib)
            bm.bmWidthBytes = ((b->width * b->bpp + 15) / 16) * 2;
        if (!out)
            return b->dib ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
        // A DIB asked with a smaller buffer still gets the plain BITMAP below, so the returned
        // size tells the caller which of the two structures was filled in.
        if (b->dib && size >= int(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = b->width;
            ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = WORD(b->bpp);
            ds.dsBmih.biSizeImage = DWORD(b->stride * b->height);
            ds.dsBmih.biClrUsed = DWORD(b->colours.size());
            std::memcpy(out, &ds, sizeof ds);
            return sizeof(DIBSECTION);
        }
        if (size < int(sizeof(BITMAP)))
            return 0;
        std::memcpy(out, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(o);
        if (!out)
            return sizeof(LOGBRUSH);
        if (size < int(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH lb{b->style, b->colour, 0};
        std::memcpy(out, &lb, sizeof lb);
        return sizeof(LOGBRUSH);
    }
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(o);
        if (!out)
            return sizeof(LOGPEN);
        if (size < int(sizeof(LOGPEN)))
            return 0;
        LOGPEN lp{p->style, POINT{p->width, 0}, p->colour};
        std::memcpy(out, &lp, sizeof lp);
        return sizeof(LOGPEN);
    }
    case Kind::Palette: {
        auto* p = static_cast<Palette*>(o);
        // For a palette the answer is just its entry count in a WORD; the entries themselves come
        // from GetPaletteEntries.
        if (!out || size < 2)
            return 2;
        WORD n = WORD(p->entries.size());
        std::memcpy(out, &n, 2);
        return 2;
    }
    case Kind::Font:
        return FontObjectInfo(o, size, out);
    default:
        return 0;
    }
}

DWORD WINAPI GetObjectType(HGDIOBJ obj) {
    Object* o = Lookup(obj);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Region:
        return OBJ_REGION;
    case Kind::Palette:
        return OBJ_PAL;
    case Kind::DC:
        return static_cast<DC*>(o)->display ? OBJ_DC : OBJ_MEMDC;
    case Kind::Icon:
        return 0;
    }
    return 0;
}

// Puts the object into the DC's state and returns the one it replaces, or null with the state
// unchanged when either handle is wrong or the bitmap cannot go there. Regions differ: they are
// copied, and the result is a number cast to a handle, not an object to select back.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ obj) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    Object* o = Lookup(obj);
    if (!d || !o)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    case Kind::Pen:
        old = d->state.pen;
        d->state.pen = static_cast<HPEN>(obj);
        break;
    case Kind::Brush:
        old = d->state.brush;
        d->state.brush = static_cast<HBRUSH>(obj);
        break;
    case Kind::Font:
        old = d->state.font;
        d->state.font = static_cast<HFONT>(obj);
        break;
    case Kind::Bitmap: {
        if (d->display)
            return nullptr;
        auto* b = static_cast<Bitmap*>(o);
        // A bitmap can be selected into one DC at a time (the shared 1x1 default excepted).
        if (!b->stock && b->selectedInto && b->selectedInto != dc)
            return nullptr;
        old = d->state.bitmap;
        if (old == obj)
            return old;
        // The old bitmap is released from this DC before the new one is claimed; while
        // `selectedInto` named this DC, every other DC would refuse it.
        if (Bitmap* ob = BitmapOf(static_cast<HBITMAP>(old)))
            ob->selectedInto = nullptr;
        d->state.bitmap = static_cast<HBITMAP>(obj);
        b->selectedInto = dc;
        break;
    }
    case Kind::Region:
        // Selecting a region selects a copy of it as the clip region and answers its complexity.
        return reinterpret_cast<HGDIOBJ>(
            static_cast<intptr_t>(SelectClipRegionCopy(d, static_cast<RegionObject*>(o)->region)));
    default:
        return nullptr;
    }
    // Runs after the state has changed, so an old object whose deletion was waiting can now go.
    // The returned handle may then name nothing, which is harmless because handles are not reused.
    // Reselecting the current object frees nothing, as it is still referenced.
    ReleaseIfPending(old);
    return old;
}

HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return d->state.pen;
    case OBJ_BRUSH:
        return d->state.brush;
    case OBJ_FONT:
        return d->state.font;
    case OBJ_BITMAP:
        return d->state.bitmap;
    case OBJ_PAL:
        return d->state.palette ? d->state.palette : GetStockObject(DEFAULT_PALETTE);
    }
    return nullptr;
}

// Stock objects report success and stay. A pen deleted while selected also reports success, goes
// on drawing, and is freed when SelectObject replaces it and no other DC or saved state holds it.
// DCs and icons are refused.
BOOL WINAPI DeleteObject(HGDIOBJ obj) {
    std::lock_guard lock(TableLock());
    Object* o = Lookup(obj);
    if (!o || o->kind == Kind::DC || o->kind == Kind::Icon)
        return FALSE;
    if (o->stock)
        return TRUE;
    // Still selected: freed when the last DC lets go, so no DC is left pointing at freed memory.
    if (Referenced(obj)) {
        o->deletePending = true;
        return TRUE;
    }
    Destroy(obj);
    return TRUE;
}

BOOL WINAPI GdiFlush() {
    return TRUE;
}

// ---- DIB transfer ----

namespace {

// Reads pixel (x, row) of a packed DIB described by `info`.
struct DibReader {
    const BITMAPINFOHEADER* h = nullptr;
    const RGBQUAD* colours = nullptr;
    int nColours = 0;
    const uint8_t* bits = nullptr;
    int stride = 0;
    int width = 0, height = 0;
    bool topDown = false;
    uint32_t masks[3] = {0, 0, 0};

    bool Init(const BITMAPINFO* info, const void* data, size_t avail = SIZE_MAX) {
        if (!info || !data || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
            return false;
        h = &info->bmiHeader;
        int bpp = h->biBitCount;
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            return false;
        if (h->biCompression != BI_RGB && !(h->biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
            return false;
        // The limits on width and height also keep the stride arithmetic below within an int:
        // 65536 pixels of 32 bits are about 2.1 million bits.
        if (h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == INT32_MIN || h->biWidth > 65536 ||
            std::abs(h->biHeight) > 65536)
            return false;
        width = h->biWidth;
        height = std::abs(h->biHeight);
        topDown = h->biHeight < 0;
        stride = ((width * bpp + 31) / 32) * 4;
        // Checked in 64 bits so that the product cannot wrap. SIZE_MAX means that the caller does
        // not know the buffer's length, and then the pixels are taken on trust to be complete.
        if (avail != SIZE_MAX && uint64_t(stride) * uint64_t(height) > avail)
            return false;
        const uint8_t* after = reinterpret_cast<const uint8_t*>(info) + h->biSize;
        if (h->biCompression == BI_BITFIELDS) {
            // Three masks in the order red, green, blue follow the header where a colour table
            // would otherwise be.
            std::memcpy(masks, after, 12);
        } else if (bpp <= 8) {
            nColours = h->biClrUsed ? int(std::min<DWORD>(h->biClrUsed, 1u << bpp)) : 1 << bpp;
            colours = reinterpret_cast<const RGBQUAD*>(after);
        }
        bits = static_cast<const uint8_t*>(data);
        return true;
    }
    // Extracts one channel and scales it to 0..255 by the largest value its mask can hold. With
    // the mask 0x7C00 the shift is 10 and the maximum 31, so a field of 31 gives 255 and one of 16
    // gives 16 * 255 / 31 = 131. An empty mask gives 0, and returning early also avoids counting
    // the zeros of 0 and dividing by it.
    static uint32_t Mask(uint32_t v, uint32_t m) {
        if (!m)
            return 0;
        int shift = __builtin_ctz(m);
        uint32_t max = m >> shift;
        return uint32_t(((v & m) >> shift) * 255 / max);
    }
    // Pixel x of row y counted from the top.
    uint32_t Read(int x, int y) const { return ReadMem(x, topDown ? y : height - 1 - y); }
    // Pixel x of the row stored `memRow` rows after the first in memory.
    uint32_t ReadMem(int x, int memRow) const {
        const uint8_t* row = bits + size_t(memRow) * size_t(stride);
        auto pal = [&](int i) -> uint32_t {
            // The table may be shorter than the depth allows, so an index past its end reads as
            // black instead of memory behind the table.
            if (i >= nColours)
                return 0;
            const RGBQUAD& q = colours[i];
            return uint32_t(q.rgbBlue) | uint32_t(q.rgbGreen) << 8 | uint32_t(q.rgbRed) << 16;
        };
        switch (h->biBitCount) {
        case 32: {
            uint32_t v;
            // Copied rather than read through a pointer, because the caller's buffer need not be
            // aligned to 4 bytes.
            std::memcpy(&v, row + x * 4, 4);
            if (h->biCompression == BI_BITFIELDS)
                return Mask(v, masks[2]) | Mask(v, masks[1]) << 8 | Mask(v, masks[0]) << 16;
            return v;
        }
        case 24:
            return uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
        case 16: {
            uint32_t v = uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8;
            if (h->biCompression == BI_BITFIELDS)
                return Mask(v, masks[2]) | Mask(v, masks[1]) << 8 | Mask(v, masks[0]) << 16;
            uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            return ((b << 3) | (b >> 2)) | ((g << 3) | (g >> 2)) << 8 | ((r << 3) | (r >> 2)) << 16;
        }
        case 8:
            return pal(row[x]);
        case 4:
            return pal((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
        case 1:
            return pal((row[x / 8] >> (7 - x % 8)) & 1);
        }
        return 0;
    }
};

} // namespace

namespace platform::gdi {
// Builds a new bitmap from a packed DIB, or null if it is malformed or longer than `avail`.
// `wantBpp` 0 keeps palette depths with their colours, and 32 always gives a top-down 32-bit
// bitmap. Otherwise the result has 32 bits for a 32-bit source and 24 for the rest.
HBITMAP DibToBitmap(const BITMAPINFO* info, const void* bits, size_t avail, int wantBpp) {
    DibReader r;
    if (!r.Init(info, bits, avail))
        return nullptr;
    HBITMAP h;
    if (wantBpp == 0 && info->bmiHeader.biBitCount <= 8)
        h = NewBitmap(r.width, r.height, info->bmiHeader.biBitCount, true, r.topDown, r.colours, r.nColours);
    else if (wantBpp == 32)
        h = NewBitmap32(r.width, r.height);
    else
        h = NewBitmap(r.width, r.height, info->bmiHeader.biBitCount == 32 ? 32 : 24, true, r.topDown);
    Bitmap* b = BitmapOf(h);
    if (!b)
        return nullptr;
    // Equal depths without masks mean equal row sizes, so whole rows are copied and only their
    // order is adjusted. For palette images this also keeps the indices exactly as they were. All
    // else is converted pixel by pixel.
    if (b->bpp == int(info->bmiHeader.biBitCount) && info->bmiHeader.biCompression == BI_RGB) {
        for (int y = 0; y < r.height; ++y)
            std::memcpy(b->Row(y), r.bits + size_t(r.topDown ? y : r.height - 1 - y) * size_t(r.stride),
                        size_t(b->stride));
    } else {
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                b->Write(x, y, r.Read(x, y));
    }
    return h;
}
} // namespace platform::gdi

// `bits` holds `lines` scan lines of the DIB described by `info`, the first being scan line `start`;
// scan lines count from the bottom of a bottom-up DIB and from the top of a top-down one. DIB and bitmap
// are matched at their top-left corners.
int WINAPI SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                     UINT) {
    std::lock_guard lock(TableLock());
    Bitmap* b = BitmapOf(bitmap);
    DibReader r;
    if (!b || !r.Init(info, bits))
        return 0;
    int done = 0;
    for (UINT k = 0; k < lines; ++k) {
        // Added in 64 bits, since a large `start` would wrap in 32 and pass the test.
        if (uint64_t(start) + k >= uint64_t(r.height))
            break;
        int scan = int(start + k);
        int y = r.topDown ? scan : r.height - 1 - scan;
        if (y < b->height)
            for (int x = 0; x < std::min(r.width, b->width); ++x)
                b->Write(x, y, r.ReadMem(x, int(k)));
        ++done;
    }
    return done;
}

// Copies lines of the bitmap into the caller's buffer in the format the header asks for, and
// returns the number of lines handled. A bit count of zero only asks for the bitmap's format, and
// null `bits` only for the header fields and colour table.
int WINAPI GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT) {
    std::lock_guard lock(TableLock());
    Bitmap* b = BitmapOf(bitmap);
    if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // Fill in the format only.
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = WORD(b->bpp);
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(StrideOf(b->width, b->bpp) * b->height);
        h.biClrUsed = 0;
        return b->height;
    }
    int bpp = h.biBitCount;
    if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) || h.biWidth <= 0 ||
        h.biWidth > 65536 || h.biHeight == 0 || h.biHeight == INT32_MIN || std::abs(h.biHeight) > 65536)
        return 0;
    int height = std::abs(h.biHeight);
    bool topDown = h.biHeight < 0;
    int stride = StrideOf(h.biWidth, bpp);
    h.biSizeImage = DWORD(stride * height);
    h.biCompression = BI_RGB;
    // For palette depths the caller must leave room behind the header for the full table of 2, 16
    // or 256 entries, as all are written, even when only the format was wanted.
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(info) + h.biSize);
    int nColours = bpp <= 8 ? 1 << bpp : 0;
    if (bpp <= 8) {
        // The bitmap's own colours serve when their number fits the asked depth; otherwise the
        // default table is given and pixels are matched to it.
        if (int(b->colours.size()) == nColours) {
            std::copy(b->colours.begin(), b->colours.end(), table);
        } else {
            std::vector<RGBQUAD> c;
            DefaultColours(c, bpp);
            std::copy(c.begin(), c.end(), table);
        }
    }
    if (!bits)
        return b->height;
    // A bitmap over the caller's buffer writes the pixels in the asked format.
    Bitmap out;
    out.width = h.biWidth;
    out.height = int(lines);
    out.bpp = bpp;
    out.topDown = true; // rows in memory order
    out.stride = stride;
    // The buffer is only borrowed: `own` stays empty, so nothing of the caller's is freed when
    // `out` goes away. This object is never registered and has no handle.
    out.bits = static_cast<uint8_t*>(bits);
    if (bpp <= 8)
        out.colours.assign(table, table + nColours);
    std::unordered_map<uint32_t, uint8_t> nearest;
    int done = 0;
    for (UINT k = 0; k < lines; ++k) {
        if (uint64_t(start) + k >= uint64_t(height))
            break;
        int scan = int(start + k);
        int y = topDown ? scan : height - 1 - scan;
        if (y < b->height) {
            for (int x = 0; x < std::min(out.width, b->width); ++x) {
                uint32_t p = b->Read(x, y);
                if (b->bpp != 32)
                    p &= 0xFFFFFF;
                // The nearest colour is searched once per distinct colour in the call and then
                // taken from the map.
                if (bpp <= 8) {
                    auto it = nearest.find(p & 0xFFFFFF);
                    if (it == nearest.end())
                        it = nearest.emplace(p & 0xFFFFFF, out.NearestIndex(p)).first;
                    out.WriteIndex(x, int(k), it->second);
                } else {
                    out.Write(x, int(k), p);
                }
            }
        }
        ++done;
    }
    return done;
}

LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
    std::lock_guard lock(TableLock());
    Bitmap* b = BitmapOf(bitmap);
    if (!b || size <= 0 || !bits)
        return 0;
    // Rows go out packed to 2 bytes, the layout CreateBitmap reads at the same depth. The copy
    // ends when the buffer is full, in mid-row if need be: with 30-byte rows and a size of 45, one
    // row and half the next are written and 45 is returned.
    int src = ((b->width * b->bpp + 15) / 16) * 2;
    LONG n = 0;
    for (int y = 0; y < b->height && n < size; ++y) {
        LONG part = std::min<LONG>(src, size - n);
        std::memcpy(static_cast<uint8_t*>(bits) + n, b->Row(y), size_t(part));
        n += part;
    }
    return n;
}

// Works on the bitmap currently selected into the DC, and only if it is a DIB. Returns the number
// of entries copied, which is 0 for a start past the table's end.
UINT WINAPI GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    Bitmap* b = d ? BitmapOf(d->state.bitmap) : nullptr;
    if (!b || !colours || !b->dib)
        return 0;
    UINT n = 0;
    for (UINT i = start; i < b->colours.size() && n < count; ++i)
        colours[n++] = b->colours[i];
    return n;
}

UINT WINAPI SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    Bitmap* b = d ? BitmapOf(d->state.bitmap) : nullptr;
    if (!b || !colours || !b->dib)
        return 0;
    UINT n = 0;
    // Only the table changes; the stored indices stay, so pixels take on the new colours when next
    // read. The table does not grow: writing 4 entries from 254 into a table of 256 stores 2.
    for (UINT i = start; i < b->colours.size() && n < count; ++i)
        b->colours[i] = colours[n++];
    return n;
}

int WINAPI StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                         const BITMAPINFO* info, UINT, DWORD rop) {
    std::lock_guard lock(TableLock());
    // The DIB is first turned into a temporary 32-bit bitmap, so StretchBlt has one source format
    // to deal with. A null result also covers a null or malformed `info`, which is why it can be
    // read freely below.
    HBITMAP tmp = DibToBitmap(info, bits, SIZE_MAX, 32);
    if (!tmp)
        return 0;
    Bitmap* b = BitmapOf(tmp);
    int lines = b->height;
    // The source origin of a bottom-up DIB is its lower-left corner.
    int srcTop = info->bmiHeader.biHeight < 0 ? sy : b->height - sy - sh;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, tmp);
    BOOL ok = StretchBlt(dc, x, y, w, h, mem, sx, srcTop, sw, sh, rop);
    // The old bitmap goes back first, so that the temporary one is no longer referenced and
    // DeleteObject frees it at once instead of leaving it pending. `lines` was read earlier
    // because `b` dangles after that.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(tmp);
    return ok ? lines : 0;
}

int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT, UINT,
                             const void* bits, const BITMAPINFO* info, UINT usage) {
    // Source and destination have the same size, so the stretch copies one to one. The source
    // origin follows the same corner rule as in StretchDIBits, and success answers the height
    // asked for.
    return StretchDIBits(dc, x, y, int(w), int(h), sx, sy, int(w), int(h), bits, info, usage, SRCCOPY)
               ? int(h)
               : 0;
}
