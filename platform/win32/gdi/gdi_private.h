// GDI's own objects behind the handles, shared by the gdi_*.cpp files only.
#pragma once

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_internal.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::gdi {

enum class Kind { Pen, Brush, Font, Bitmap, Region, Palette, DC, Icon };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selections = 0; // DCs that hold it selected
    bool deletePending = false;
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0, height = 0;
    int bpp = 32;
    bool dib = false;     // DIB section (bits visible to the caller)
    bool topDown = true;  // row 0 first in memory
    bool monoDdb = false; // 1-bit device bitmap: colour conversions use text and background colours
    int stride = 0;
    // Storage (DIB sections and device bitmaps alike), cleared. Large blocks come cleared from the system,
    // so a picture about to be decoded into them is not written twice.
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> own;
    uint8_t* bits = nullptr;
    std::vector<RGBQUAD> colours;      // 1, 4, 8 bits
    Surface surface;                   // the pixels of a 32-bit bitmap, or the shadow of other formats
    std::unique_ptr<uint8_t[]> shadow; // not cleared: what is read of it is loaded first
    HDC selectedInto = nullptr;

    bool Direct() const { return bpp == 32; }
    uint8_t* Row(int y) const { return bits + size_t(topDown ? y : height - 1 - y) * size_t(stride); }
    // Pixel of any format as 0x00RRGGBB-style BGRA dword (alpha 0 except for 32-bit bitmaps).
    uint32_t Read(int x, int y);
    void Write(int x, int y, uint32_t bgra);
    void WriteIndex(int x, int y, uint8_t index); // palette formats
    // The 32-bit surface drawing works on; for other formats a shadow, refreshed from the bits when
    // `load` (else the caller loads the rectangles it uses).
    Surface* Prepare(bool load = true);
    // Refreshes a rectangle of the shadow from the bits (other formats).
    void Load(const RECT& r);
    // Pixels x0..x1-1 of row y as 32-bit pixels (alpha 0 below 32 bits).
    void ReadRow(int y, int x0, int x1, uint32_t* out) const;
    // Writes the shadow back into the bits (other formats) after drawing.
    void Commit(const RECT& r);
    uint8_t NearestIndex(uint32_t bgra) const;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    bool dcBrush = false;
    // Pattern brushes: a copy of the pattern as 32-bit pixels; 1-bit patterns keep their bits so that
    // they take the DC's text and background colours.
    int pw = 0, ph = 0;
    std::vector<uint32_t> pattern;
    std::vector<uint8_t> monoPattern; // 1 = background colour, 0 = text colour
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
    bool dcPen = false;
};

struct Font;
struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct RegionObject : Object {
    RegionObject() : Object(Kind::Region) {}
    Region region;
};

struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    bool isIcon = true;
    DWORD hotX = 0, hotY = 0;
    HBITMAP mask = nullptr;   // owned
    HBITMAP colour = nullptr; // owned, may be null (monochrome icon: mask holds AND over XOR)
    int width = 0, height = 0;
    bool shared = false; // loaded with LR_SHARED: DestroyIcon leaves it alone
    // The .ico/.cur file it came from, so a copy can pick another of its sizes.
    std::shared_ptr<const std::vector<uint8_t>> file;
};

struct DCState {
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT pos{0, 0};
    std::optional<Region> clip; // device coordinates
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    COLORREF dcBrushColour = 0xFFFFFF;
    COLORREF dcPenColour = 0x000000;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    UINT textAlign = 0;
    int charExtra = 0;
};

struct DC : Object {
    DC() : Object(Kind::DC) {}
    bool display = false;
    Surface* surface = nullptr; // display DCs
    POINT origin{0, 0};         // surface position of device (0,0)
    Region visible;             // surface coordinates (display DCs)
    HWND window = nullptr;
    DCState state;
    std::vector<DCState> saved;
    HBITMAP defaultBitmap = nullptr; // memory DCs: the 1x1 monochrome bitmap selected at creation
};

// ---- handle table ----
HGDIOBJ Register(std::unique_ptr<Object> obj);
Object* Lookup(HGDIOBJ h);
// The same, for callers already holding TableLock (the drawing targets): no second lock per handle.
Object* LookupHeld(HGDIOBJ h);
template <class T> T* As(HGDIOBJ h, Kind k) {
    Object* o = Lookup(h);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
template <class T> T* AsHeld(HGDIOBJ h, Kind k) {
    Object* o = LookupHeld(h);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
inline DC* DCOf(HDC h) {
    return As<DC>(h, Kind::DC);
}
inline Bitmap* BitmapOf(HBITMAP h) {
    return As<Bitmap>(h, Kind::Bitmap);
}
inline Brush* BrushOf(HBRUSH h) {
    return As<Brush>(h, Kind::Brush);
}
inline Pen* PenOf(HPEN h) {
    return As<Pen>(h, Kind::Pen);
}
inline Icon* IconOf(HICON h) {
    return As<Icon>(h, Kind::Icon);
}
void Destroy(HGDIOBJ h);
std::recursive_mutex& TableLock();

// ---- bitmaps ----
// A new bitmap of the given format, bits cleared (colour table: grey ramp or given).
HBITMAP NewBitmap(int width, int height, int bpp, bool dib, bool topDown, const RGBQUAD* colours = nullptr,
                  int nColours = 0);
// A top-down 32-bit DIB section (the common case).
HBITMAP NewBitmap32(int width, int height);

// ---- drawing targets ----
// The surface a DC draws onto, prepared for drawing, and the device-to-surface offset and clip.
// A bitmap of fewer than 32 bits is drawn on through its 32-bit shadow. `Whole` refreshes all of it;
// `Partial` refreshes only what `Need` names, so the cost follows the rectangle drawn, and a transfer
// reads such a source's rows straight from its bits. Every pixel a partial target reads or writes must
// be named by `Need` first (the fills, transfers and text runs do it).
struct Target {
    enum Scope { Whole, Partial };
    DC* dc = nullptr;
    Surface* surface = nullptr;
    Bitmap* bitmap = nullptr; // memory DCs
    POINT offset{0, 0};       // logical to surface: s = l - windowOrg + viewportOrg + origin
    Region clip;              // surface coordinates, never outside the surface
    RECT dirty{0, 0, 0, 0};
    bool partial = false;    // a shadow refreshed by rectangles
    RECT loaded{0, 0, 0, 0}; // the part of the shadow refreshed so far (partial targets)

    explicit Target(HDC h, Scope scope = Whole);
    // Makes the shadow current under r (surface coordinates) before it is read or drawn on.
    void Need(RECT r);
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    bool Ok() const { return surface && !clip.Empty(); }
    void Touch(const RECT& surfaceRect);
    uint32_t* Px(int x, int y) const {
        return reinterpret_cast<uint32_t*>(surface->bits + ptrdiff_t(y) * surface->stride) + x;
    }
};

// A brush resolved against a DC: solid colour or pattern, as BGRA pixels with alpha 0.
struct Paint {
    bool none = true;
    uint32_t solid = 0;
    const Brush* brush = nullptr;
    uint32_t fg = 0, bg = 0; // mono patterns
    POINT org{0, 0};         // surface position of the pattern origin
    uint32_t At(int x, int y) const;
    void Row(int x, int y, uint32_t* out, int n) const; // n pixels from surface point (x, y)
    bool Solid() const { return brush == nullptr || brush->style == BS_SOLID; }
};
Paint PaintOf(Target& t, HBRUSH brush);

inline uint32_t Bgra(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); // alpha 0
}
inline COLORREF Colorref(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// Spans in surface coordinates, clipped against the target's clip.
void FillSpan(Target& t, int y, int x0, int x1, const Paint& p, int rop2 = R2_COPYPEN);
void FillSurfaceRect(Target& t, RECT r, const Paint& p, int rop2 = R2_COPYPEN);
void FillRegion(Target& t, const Region& r, const Paint& p, int rop2 = R2_COPYPEN);
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dest);
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);

// Row kernels (vectorised; tested against plain loops).
void RowCopy(uint32_t* d, const uint32_t* s, int n);
void RowFill(uint32_t* d, uint32_t v, int n);
void RowRop3(uint8_t code, uint32_t* d, const uint32_t* s, const uint32_t* p, int n);
void RowAlphaPremul(uint32_t* d, const uint32_t* s, int n, int constAlpha);
void RowAlphaConst(uint32_t* d, const uint32_t* s, int n, int constAlpha);
// The plain loops the vector blends must match byte for byte.
void RowAlphaPremulScalar(uint32_t* d, const uint32_t* s, int n, int constAlpha);
void RowAlphaConstScalar(uint32_t* d, const uint32_t* s, int n, int constAlpha);
// Text colour over the destination by coverage (0 leaves a pixel alone, others get alpha 0); true when
// any pixel was drawn.
bool RowCover(uint32_t* d, const uint8_t* cov, int n, uint32_t colour);
bool RowCoverScalar(uint32_t* d, const uint8_t* cov, int n, uint32_t colour);
// 24-bit pixels (B, G, R) as 32-bit ones with alpha 0; the scalar twin is what the vector one must match.
void RowFrom24(uint32_t* d, const uint8_t* s, int n);
void RowFrom24Scalar(uint32_t* d, const uint8_t* s, int n);
void RowKeyed(uint32_t* d, const uint32_t* s, int n, uint32_t key); // copies pixels whose RGB is not key
// Whole rectangles; strides in pixels. The copy's rectangles must not overlap.
void RectFill(uint32_t* d, ptrdiff_t stride, int w, int h, uint32_t v);
void RectCopy(uint32_t* d, ptrdiff_t dstride, const uint32_t* s, ptrdiff_t sstride, int w, int h);
void RectCopyScalar(uint32_t* d, ptrdiff_t dstride, const uint32_t* s, ptrdiff_t sstride, int w, int h);

// One axis of a block transfer: which destination pixels (surface coordinates) are drawn, and which
// source pixels each one takes: the nearest one, floor((2i+1)*sw/(2w)) for output index i, or with
// area averaging the source pixels it covers, weighted by the covered part.
struct Axis {
    int d0 = 0, d1 = 0;   // destination pixels drawn, cut to the clip bounds and to the source surface
    int base = 0;         // destination surface coordinate of output index 0
    int srcStart = 0;     // source surface coordinate of source index 0
    bool identity = true; // source pixel = srcStart + (d - base)
    bool halftone = false;
    uint32_t divisor = 1; // sum of the weights of one output pixel (the source extent)
    std::vector<int> map; // nearest source pixel of d0..d1-1 when neither identity nor halftone
    std::vector<int> tapStart, tapIndex;
    std::vector<uint32_t> tapWeight;
    // x, w: destination start and extent; sx, sw: source; both extents positive. False: nothing drawn.
    bool Build(int x, int w, int sx, int sw, bool mirror, int srcLimit, int clip0, int clip1,
               bool areaAverage);
};
// Called per destination run with the source pixels already mapped (and converted for monochrome
// bitmaps): d and s hold n pixels; (x, y) is the surface position of d.
// (A reference to the caller's callable, alive for the call: cheaper per row than std::function.)
class TransferRow {
public:
    template <class F>
    TransferRow(F&& f)
        : obj_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, uint32_t* d, const uint32_t* s, int n, int x, int y) {
              (*static_cast<std::remove_reference_t<F>*>(o))(d, s, n, x, y);
          }) {}
    void operator()(uint32_t* d, const uint32_t* s, int n, int x, int y) const { call_(obj_, d, s, n, x, y); }

private:
    void* obj_;
    void (*call_)(void*, uint32_t*, const uint32_t*, int, int, int);
};
void Transfer(Target& td, Target& ts, const Axis& ax, const Axis& ay, const TransferRow& fn);

// ---- regions of shapes ----
Region EllipseRegion(int l, int t, int r, int b);
Region RoundRectRegion(int l, int t, int r, int b, int w, int h);
Region PolygonRegion(const POINT* pts, const int* counts, int polys, int mode);

// ---- fonts ----
int FontObjectInfo(Object* font, int size, void* out); // GetObject of a font

// ---- DCs ----
int SelectClipRegionCopy(DC* dc, const Region& region);
void ReleaseIfPending(HGDIOBJ h);
HBITMAP StockBitmap();
// A new bitmap holding a packed DIB: wantBpp 32 makes a top-down 32-bit DIB section (alpha kept for
// 32-bit sources, 0 otherwise); 0 keeps the format. `avail` bounds the bytes at `bits`.
HBITMAP DibToBitmap(const BITMAPINFO* info, const void* bits, size_t avail, int wantBpp);

// ---- images ----
// A PNG in memory as BGRA pixels with straight alpha (255 where the file has none); false for bad data or
// a side above maxSide.
bool DecodePng(const uint8_t* data, size_t size, int maxSide, int& width, int& height,
               std::vector<uint32_t>& pixels);
// A new icon (or cursor) owning `colour` (a 32-bit DIB section, may be null) and `mask` (a monochrome
// bitmap; twice as high as the icon when there is no colour bitmap).
HICON NewIcon(HBITMAP colour, HBITMAP mask, bool isIcon, DWORD hotX, DWORD hotY);
// Whether any pixel of a 32-bit bitmap has a non-zero alpha byte.
bool HasAlpha(Bitmap* b);

} // namespace platform::gdi
