// The seam between the window manager and GDI.
//
// GDI owns pixel surfaces, regions and device contexts; the window manager owns the screen and the
// windows. The window manager makes device contexts onto the screen (or a layered window's own surface)
// through this header, and uses GDI's region algebra for visible and update regions.
#pragma once

#include "platform/rtl/wintypes.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::gdi {

// A 32-bit pixel surface, rows of B, G, R, A bytes. Row y starts at bits + y * stride; the stride is
// negative for a bottom-up bitmap (bits then points at the top row, the last in memory).
struct Surface {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
    uint8_t* bits = nullptr;
    // Called after GDI drew into `rect` (surface coordinates) of this surface; the display backend uses
    // it to present only what changed. May be empty.
    std::function<void(const RECT&)> damaged;
};

// The rectangles of a region. Most regions are one rectangle (a window, a clip box), kept inline so that
// making, copying and clipping them allocates nothing; two or more live in the vector.
class RectList {
public:
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const RECT* data() const { return n_ > 1 ? many_.data() : &one_; }
    RECT* data() { return n_ > 1 ? many_.data() : &one_; }
    const RECT* begin() const { return data(); }
    const RECT* end() const { return data() + n_; }
    RECT* begin() { return data(); }
    RECT* end() { return data() + n_; }
    const RECT& operator[](size_t i) const { return data()[i]; }
    RECT& operator[](size_t i) { return data()[i]; }
    const RECT& front() const { return data()[0]; }
    const RECT& back() const { return data()[n_ - 1]; }
    void clear() {
        n_ = 0;
        many_.clear();
    }
    void push_back(const RECT& r) {
        if (n_ == 0) {
            one_ = r;
        } else {
            if (n_ == 1)
                many_.assign(1, one_);
            many_.push_back(r);
        }
        ++n_;
    }

private:
    RECT one_{0, 0, 0, 0};
    std::vector<RECT> many_;
    size_t n_ = 0;
};

// A region: a y-banded list of rectangles (bands sorted top to bottom, rectangles within a band sorted
// left to right, no overlaps, adjacent rectangles of a band merged, identical neighbouring bands merged).
// Right and bottom edges are exclusive.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    static Region FromRects(const std::vector<RECT>& rects); // any rectangles, normalised

    bool Empty() const { return rects_.empty(); }
    RECT Bounds() const; // {0,0,0,0} when empty
    const RectList& Rects() const { return rects_; }
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& r) const;
    bool operator==(const Region& other) const;

    Region Union(const Region& other) const;
    Region Intersect(const Region& other) const;
    Region Subtract(const Region& other) const;
    Region Xor(const Region& other) const;
    void Offset(int dx, int dy);

private:
    RectList rects_;
};

// The fixed classic system colours (COLOR_* index; 0 outside the table): GetSysColor answers from them,
// and so do GDI's (HBRUSH)(COLOR_x + 1) brushes and 3-D painters.
COLORREF ClassicColour(int index);
// The brush of a system colour (nullptr outside the table): one per colour, never deleted.
HBRUSH ClassicColourBrush(int index);

// The region behind a region handle, or nullptr when `rgn` is not a live region.
Region* RegionOf(HRGN rgn);
// A new region handle owning a copy of `region` (DeleteObject frees it).
HRGN NewRegion(const Region& region);

// A device context drawing onto `surface`. `origin` is where the DC's device point (0,0) lies on the
// surface; `visible` (surface coordinates) clips everything drawn, before any clip region the caller
// selects. `window` is what WindowFromDC answers. Freed with DestroyDisplayDC (ReleaseDC/EndPaint).
HDC CreateDisplayDC(Surface* surface, POINT origin, const Region& visible, HWND window);
// Moves or re-clips a display DC (when the window moves or the screen changes under it).
void UpdateDisplayDC(HDC dc, POINT origin, const Region& visible);
void DestroyDisplayDC(HDC dc);
HWND WindowOfDC(HDC dc);
// The surface a DC draws on (a memory DC's selected 32-bit bitmap included), or nullptr.
Surface* SurfaceOfDC(HDC dc);

// Held while anything draws on the screen surface or the display backend reads it: the UI thread and
// the animation control's player thread both paint on the screen.
std::recursive_mutex& ScreenLock();

// While on, every font resolves to the built-in test font, whatever face it asks for (the face
// "Ferrinax Test" selects it at any time). Its metrics for a cell height h (|lfHeight|, 13 when 0):
// tmHeight h, tmAscent h - h/4, tmDescent h/4, no leading; every character advances by (h+1)/2 (lfWidth
// when given); all but the space and control characters draw a solid box over the ascent, one pixel
// narrower than the advance (as wide as the advance when bold); no anti-aliasing.
void UseTestFont(bool on);
bool TestFontInUse();

// Screenshots: writes a surface as an 8-bit RGB PNG (alpha is dropped: the screen's alpha means nothing).
// Returns false on failure.
bool WritePng(const Surface& surface, const char* path);
// Reads a PNG into `pixels` (BGRA, top-down; alpha 0 unless the file has alpha), for tests comparing
// with golden images.
bool ReadPngForTests(const char* path, int& width, int& height, std::vector<uint32_t>& pixels);

} // namespace platform::gdi
