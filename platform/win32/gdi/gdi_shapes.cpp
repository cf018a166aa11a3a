// Lines, shapes, rectangle painters, 3-D edges and frame controls.
#include "platform/win32/gdi/gdi_private.h"

#include <algorithm>
#include <cmath>

namespace platform::gdi {
namespace {

// Turns GDI line, shape, region, edge and frame-control calls into pixel fills on the surface
// behind a device context. An entry point typically builds a Target from the dc, returns FALSE if
// it has none, shifts the coordinates by t.offset and hands rectangles or regions to the fill
// helpers. Straight pen lines go through SurfaceLine, while curved outlines are an outer region
// minus an inner one. Pen, brush, mix mode and current position come from the state in t.dc.
// DrawFrameControl is layered on DrawEdge, which opens its own Target, so those calls finish
// before it opens one itself.
struct PenInfo {
    // Starts out true, so a default PenInfo draws nothing; code that fills one by hand has to
    // clear this first, as DrawEdge does.
    bool none = true;
    uint32_t colour = 0;
    int width = 1;
    UINT style = PS_SOLID;
};

// Reads the selected pen into plain values. A missing dc, a missing pen and a PS_NULL pen all come
// back with none set, so callers test that one flag.
PenInfo PenOfDC(Target& t) {
    PenInfo p;
    Pen* pen = t.dc ? PenOf(t.dc->state.pen) : nullptr;
    if (!pen || pen->style == PS_NULL)
        return p;
    p.none = false;
    // A pen marked dcPen has no fixed colour of its own: the colour is taken from the dc state at
    // the time of drawing.
    p.colour = Bgra(pen->dcPen ? t.dc->state.dcPenColour : pen->colour);
    // Width 0 becomes 1, so later code can inset by the width and still leave a visible outline.
    p.width = std::max(1, pen->width);
    p.style = pen->style;
    return p;
}

Paint SolidPaint(uint32_t c) {
    Paint p;
    p.none = false;
    p.solid = c;
    return p;
}

// Dash patterns of styled pens, in pixels: on, off, on, off...
const std::vector<int>& DashPattern(UINT style) {
    // Static storage, because the function returns references that callers keep while they draw.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3},
        solid{};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashdot;
    case PS_DASHDOTDOT:
        return dashdotdot;
    }
    // PS_SOLID and every style without a pattern give the empty vector, which callers test with
    // empty() to mean an unbroken line.
    return solid;
}

// Draws a line from (x0,y0) to (x1,y1) in surface coordinates, the last point excluded.
void SurfaceLine(Target& t, int x0, int y0, int x1, int y1, const PenInfo& pen, bool includeLast = false) {
    if (pen.none)
        return;
    // t.dc is read from here on, so a caller passing a visible pen must already have checked that
    // the Target has a dc.
    int rop2 = t.dc->state.rop2;
    const std::vector<int>& dashes = DashPattern(pen.style);
    Paint fg = SolidPaint(pen.colour);
    Paint bg = SolidPaint(Bgra(t.dc->state.bkColour));
    // With an OPAQUE background the gaps of a dashed line are painted in the background colour;
    // otherwise their pixels are left as they are.
    bool opaqueGaps = t.dc->state.bkMode == OPAQUE;
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Integer error stepping, with dy held as a negative number. From (0,0) to (4,2), dx is 4, dy
    // is -2 and err starts at 2, which plots (0,0), (1,1), (2,1) and (3,2), stopping before (4,2).
    int err = dx + dy;
    // One step per pixel along the longer axis. A line whose ends coincide has no steps and draws
    // nothing, unless includeLast adds the single pixel.
    int steps = std::max(dx, -dy) + (includeLast ? 1 : 0);
    int x = x0, y = y0;
    if (dashes.empty() && pen.width == 1 && (dx == 0 || dy == 0) && steps > 0) {
        // A solid horizontal or vertical line: its pixels as one rectangle.
        int xe = x0 + (dy == 0 ? sx * (steps - 1) : 0), ye = y0 + (dx == 0 ? sy * (steps - 1) : 0);
        // The last drawn pixel is steps - 1 away from the start, and min and max put the two ends
        // in order. From x = 10 to x = 4 there are 6 steps, so xe is 5 and the rectangle covers 5
        // to 10, leaving out 4.
        FillSurfaceRect(t,
                        RECT{std::min(x0, xe), std::min(y0, ye), std::max(x0, xe) + 1, std::max(y0, ye) + 1},
                        fg, rop2);
        return;
    }
    // Even entries of the pattern are drawn and odd ones are gaps. The pattern starts afresh on
    // each call, so every segment of a polyline begins with a full dash.
    int dashIndex = 0, dashLeft = dashes.empty() ? 0 : dashes[0];
    // A wide pen stamps a square at each step. Width 3 reaches one pixel to either side; width 4
    // also has half = 1, so its extra pixel falls to the right and below.
    int half = (pen.width - 1) / 2;
    for (int i = 0; i < steps; ++i) {
        bool on = dashes.empty() || dashIndex % 2 == 0;
        if (on || opaqueGaps) {
            const Paint& p = on ? fg : bg;
            if (pen.width == 1)
                FillSpan(t, y, x, x + 1, p, rop2);
            else
                FillSurfaceRect(t, RECT{x - half, y - half, x - half + pen.width, y - half + pen.width}, p,
                                rop2);
        }
        // Dashes are counted in steps, not in true length, so a diagonal dash looks longer than a
        // horizontal one with the same count.
        if (!dashes.empty() && --dashLeft == 0) {
            dashIndex = (dashIndex + 1) % int(dashes.size());
            dashLeft = dashes[size_t(dashIndex)];
        }
        // Both tests use the same e2, taken before err changes, so one step can move in x and y
        // together and give a diagonal move.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Draws a region-shaped outline and interior: `outer` is the whole shape, `inner` what the brush fills.
void DrawShape(Target& t, const Region& outer, const Region& inner, const PenInfo& pen) {
    Paint brush = PaintOf(t, t.dc->state.brush);
    // Interior and outline are disjoint, as the pen gets outer minus inner. Under a mix mode such
    // as XOR no pixel is therefore combined twice. Without a pen, outer is not used and callers
    // pass an empty region.
    FillRegion(t, inner, brush, t.dc->state.rop2);
    if (!pen.none)
        FillRegion(t, outer.Subtract(inner), SolidPaint(pen.colour), t.dc->state.rop2);
}

// Lets callers give the corners in any order; the shape code after it relies on left <= right and
// top <= bottom.
RECT Sorted(int l, int tp, int r, int b) {
    return RECT{std::min(l, r), std::min(tp, b), std::max(l, r), std::max(tp, b)};
}

RECT ToSurface(const Target& t, const RECT& r) {
    return RECT{r.left + t.offset.x, r.top + t.offset.y, r.right + t.offset.x, r.bottom + t.offset.y};
}

// Pixels of `shape` whose centre angle about the centre of box `b` lies on the counter-clockwise sweep
// from the radial through (x1,y1) to the radial through (x2,y2), both radials included. Equal radials
// sweep the whole turn.
Region Sector(const Region& shape, const RECT& b, double x1, double y1, double x2, double y2) {
    double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
    // Surface y grows downwards, so it is negated to make angles grow counter-clockwise as seen on
    // screen.
    double a0 = std::atan2(-(y1 - cy), x1 - cx), a1 = std::atan2(-(y2 - cy), x2 - cx);
    const double two = 2 * M_PI;
    // The difference of two atan2 results can be negative; adding two full turns before fmod
    // brings it into 0 up to, but not including, one turn. A start pointing right and an end
    // pointing up give a quarter turn; swapped, they give three quarters.
    double sweep = std::fmod(a1 - a0 + 2 * two, two);
    if (sweep == 0)
        return shape;
    std::vector<RECT> rects;
    for (const RECT& r : shape.Rects())
        for (int y = r.top; y < r.bottom; ++y) {
            int run = INT32_MIN;
            // Runs one column past the rectangle: there `in` stays false, which closes a run that
            // reaches the right edge. INT32_MIN marks that no run is open.
            for (int x = r.left; x <= r.right; ++x) {
                bool in = false;
                if (x < r.right) {
                    // The pixel is judged by its centre, hence the 0.5, and its angle is measured
                    // from the start radial in the same way as the sweep.
                    double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx);
                    in = std::fmod(a - a0 + 2 * two, two) <= sweep;
                }
                if (in && run == INT32_MIN)
                    run = x;
                else if (!in && run != INT32_MIN) {
                    rects.push_back(RECT{run, y, x, y + 1});
                    run = INT32_MIN;
                }
            }
        }
    return Region::FromRects(rects);
}

enum class ArcKind { Arc, Pie, Chord };

BOOL ArcShape(HDC dc, int l, int tp, int r, int b, int x1, int y1, int x2, int y2, ArcKind kind) {
    Target t(dc);
    if (!t.dc)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    PenInfo pen = PenOfDC(t);
    RECT box = ToSurface(t, Sorted(l, tp, r, b));
    // Without a pen, filled shapes lose their last column and row, as in Rectangle and Ellipse. An
    // Arc is left out because it has no interior and draws nothing without a pen.
    if (kind != ArcKind::Arc && pen.none) {
        box.right -= 1;
        box.bottom -= 1;
    }
    // Zero without a pen, which makes inner equal to outer, so the brush covers the whole shape.
    int n = pen.none ? 0 : pen.width;
    Region outer = EllipseRegion(box.left, box.top, box.right, box.bottom);
    Region inner = EllipseRegion(box.left + n, box.top + n, box.right - n, box.bottom - n);
    double sx1 = x1 + t.offset.x, sy1 = y1 + t.offset.y, sx2 = x2 + t.offset.x, sy2 = y2 + t.offset.y;
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    // The points where the radials meet the ellipse.
    auto onEllipse = [&](double px, double py) {
        double a = std::atan2(py - cy, px - cx);
        double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
        // Subtracting 0.5 turns a position on the continuous outline into the index of a pixel,
        // whose centre lies half a unit further on.
        return POINT{LONG(std::lround(cx + rx * std::cos(a) - 0.5)),
                     LONG(std::lround(cy + ry * std::sin(a) - 0.5))};
    };
    POINT p1 = onEllipse(sx1, sy1), p2 = onEllipse(sx2, sy2);
    if (kind == ArcKind::Pie) {
        Region area = Sector(inner, box, sx1, sy1, sx2, sy2);
        FillRegion(t, area, PaintOf(t, t.dc->state.brush), t.dc->state.rop2);
    } else if (kind == ArcKind::Chord) {
        // The segment cut off by the chord from p1 to p2, on the side the sweep runs.
        Region sector = Sector(inner, box, sx1, sy1, sx2, sy2);
        POINT tri[3] = {POINT{LONG(cx), LONG(cy)}, p1, p2};
        int three = 3;
        Region triangle = PolygonRegion(tri, &three, 1, ALTERNATE);
        double a0 = std::atan2(-(sy1 - cy), sx1 - cx), a1 = std::atan2(-(sy2 - cy), sx2 - cx);
        double sweep = std::fmod(a1 - a0 + 4 * M_PI, 2 * M_PI);
        // Up to half a turn, the triangle of centre, p1 and p2 is the part of the slice on the
        // wrong side of the chord, so it is removed. Beyond half a turn it lies outside the slice
        // and must be added. A 90 degree sweep subtracts it, a 270 degree sweep adds it.
        Region seg = sweep <= M_PI ? sector.Subtract(triangle) : sector.Union(triangle);
        FillRegion(t, seg, PaintOf(t, t.dc->state.brush), t.dc->state.rop2);
    }
    if (!pen.none) {
        // The curved part of the outline is the elliptical ring cut to the same sweep as the
        // interior. It is painted solid; the pen's dash style only reaches the straight edges
        // below.
        Region ring = Sector(outer.Subtract(inner), box, sx1, sy1, sx2, sy2);
        FillRegion(t, ring, SolidPaint(pen.colour), t.dc->state.rop2);
        if (kind == ArcKind::Pie) {
            // The last point is included here so that the straight edge meets the curve at p1.
            SurfaceLine(t, LONG(cx), LONG(cy), p1.x, p1.y, pen, true);
            SurfaceLine(t, LONG(cx), LONG(cy), p2.x, p2.y, pen, true);
        } else if (kind == ArcKind::Chord) {
            SurfaceLine(t, p1.x, p1.y, p2.x, p2.y, pen, true);
        }
    }
    return TRUE;
}

// ---- 3-D edges ----

void Line(Target& t, RECT r, uint32_t c) {
    FillSurfaceRect(t, r, SolidPaint(c), R2_COPYPEN);
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    Target t(dc);
    if (!t.dc)
        return FALSE;
    POINT from = t.dc->state.pos;
    // The position moves before the Ok() test, so it advances even when nothing can be drawn. It
    // is kept without the offset, which is added only for drawing.
    t.dc->state.pos = POINT{x, y};
    if (!t.Ok())
        return TRUE;
    // The end point is left undrawn. In a chain of LineTo calls the next one starts there, so a
    // shared corner is painted once, which matters under XOR.
    SurfaceLine(t, from.x + t.offset.x, from.y + t.offset.y, x + t.offset.x, y + t.offset.y, PenOfDC(t));
    return TRUE;
}

// Works from its own points and leaves the current position alone. Each segment omits its end, the
// next one draws it, and the very last point stays unpainted.
BOOL WINAPI Polyline(HDC dc, const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    Target t(dc);
    if (!t.dc)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    PenInfo pen = PenOfDC(t);
    for (int i = 0; i + 1 < count; ++i)
        SurfaceLine(t, points[i].x + t.offset.x, points[i].y + t.offset.y, points[i + 1].x + t.offset.x,
                    points[i + 1].y + t.offset.y, pen);
    return TRUE;
}

// Built on LineTo, so the current position starts the first segment and ends at the last point. A
// count of zero succeeds and changes nothing.
BOOL WINAPI PolylineTo(HDC dc, const POINT* points, DWORD count) {
    if (!points)
        return FALSE;
    for (DWORD i = 0; i < count; ++i)
        if (!LineTo(dc, points[i].x, points[i].y))
            return FALSE;
    return TRUE;
}

BOOL WINAPI PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
    if (!points || !counts || polygons <= 0)
        return FALSE;
    Target t(dc);
    if (!t.dc)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    int total = 0;
    for (int k = 0; k < polygons; ++k) {
        // All counts are checked before any drawing, so a polygon with fewer than two points
        // rejects the call with nothing painted.
        if (counts[k] < 2)
            return FALSE;
        total += counts[k];
    }
    // A copy, so the offset can be applied without changing the caller's array.
    std::vector<POINT> pts(points, points + total);
    for (POINT& p : pts) {
        p.x += t.offset.x;
        p.y += t.offset.y;
    }
    Region area = PolygonRegion(pts.data(), counts, polygons, t.dc->state.polyFillMode);
    // The interior goes first, so the outline drawn afterwards lies on top of it.
    FillRegion(t, area, PaintOf(t, t.dc->state.brush), t.dc->state.rop2);
    PenInfo pen = PenOfDC(t);
    const POINT* p = pts.data();
    for (int k = 0; k < polygons; ++k) {
        for (int i = 0; i < counts[k]; ++i) {
            const POINT& a = p[i];
            // The modulo closes the polygon: with 4 points, edge 3 runs from point 3 back to point
            // 0. As each edge omits its end, every vertex is drawn by the edge that starts there.
            const POINT& b = p[(i + 1) % counts[k]];
            SurfaceLine(t, a.x, a.y, b.x, b.y, pen);
        }
        // The points of all polygons lie end to end in one array, so the pointer moves on by the
        // size of the one just outlined.
        p += counts[k];
    }
    return TRUE;
}

BOOL WINAPI Polygon(HDC dc, const POINT* points, int count) {
    // The address of the parameter serves as a one-entry count array; null points and short counts
    // are rejected by PolyPolygon.
    return PolyPolygon(dc, points, &count, 1);
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Target t(dc);
    if (!t.dc)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    RECT b = ToSurface(t, Sorted(left, top, right, bottom));
    PenInfo pen = PenOfDC(t);
    Paint brush = PaintOf(t, t.dc->state.brush);
    int rop2 = t.dc->state.rop2;
    if (pen.none) {
        // With no outline the right and bottom edges are drawn one pixel short: a box from 0 to 10
        // fills pixels 0 to 8.
        FillSurfaceRect(t, RECT{b.left, b.top, b.right - 1, b.bottom - 1}, brush, rop2);
        return TRUE;
    }
    int n = pen.width;
    FillSurfaceRect(t, RECT{b.left + n, b.top + n, b.right - n, b.bottom - n}, brush, rop2);
    // A dashed outline has to be walked line by line, since a region fill cannot leave gaps. The
    // four sides run clockwise and each stops before its end, which is the next side's first
    // pixel, so no corner is painted twice.
    if (!DashPattern(pen.style).empty()) {
        SurfaceLine(t, b.left, b.top, b.right - 1, b.top, pen);
        SurfaceLine(t, b.right - 1, b.top, b.right - 1, b.bottom - 1, pen);
        SurfaceLine(t, b.right - 1, b.bottom - 1, b.left, b.bottom - 1, pen);
        SurfaceLine(t, b.left, b.bottom - 1, b.left, b.top, pen);
        return TRUE;
    }
    // A solid outline is the box minus its interior, so any pen width is drawn inwards and stays
    // within the given rectangle.
    Region frame = Region(b).Subtract(Region(RECT{b.left + n, b.top + n, b.right - n, b.bottom - n}));
    FillRegion(t, frame, SolidPaint(pen.colour), rop2);
    return TRUE;
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
    Target t(dc);
    if (!t.dc)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    RECT b = ToSurface(t, Sorted(left, top, right, bottom));
    PenInfo pen = PenOfDC(t);
    if (pen.none) {
        DrawShape(t, Region(), EllipseRegion(b.left, b.top, b.right - 1, b.bottom - 1), pen);
        return TRUE;
    }
    int n = pen.width;
    // The outline grows inwards: both regions share a centre, and the inner box is smaller by n on
    // each side.
    DrawShape(t, EllipseRegion(b.left, b.top, b.right, b.bottom),
              EllipseRegion(b.left + n, b.top + n, b.right - n, b.bottom - n), pen);
    return TRUE;
}

BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int w, int h) {
    Target t(dc);
    if (!t.dc)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    RECT b = ToSurface(t, Sorted(left, top, right, bottom));
    PenInfo pen = PenOfDC(t);
    if (pen.none) {
        DrawShape(t, Region(), RoundRectRegion(b.left, b.top, b.right - 1, b.bottom - 1, w, h), pen);
        return TRUE;
    }
    int n = pen.width;
    // The corner size shrinks by 2 * n along with the box, so inner and outer curves keep the same
    // centre. With w = 20 and n = 2, the inner corner is 16 wide.
    DrawShape(t, RoundRectRegion(b.left, b.top, b.right, b.bottom, w, h),
              RoundRectRegion(b.left + n, b.top + n, b.right - n, b.bottom - n, w - 2 * n, h - 2 * n), pen);
    return TRUE;
}

BOOL WINAPI Arc(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ArcShape(dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Arc);
}
BOOL WINAPI Pie(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ArcShape(dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Pie);
}
BOOL WINAPI Chord(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ArcShape(dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Chord);
}

int WINAPI FillRect(HDC dc, const RECT* r, HBRUSH brush) {
    if (!r)
        return FALSE;
    Target t(dc, Target::Partial);
    if (!t.dc)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    // FillRect ignores the mix mode: the brush is copied.
    FillSurfaceRect(t, ToSurface(t, *r), PaintOf(t, brush), R2_COPYPEN);
    return TRUE;
}

int WINAPI FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
    if (!r)
        return FALSE;
    Target t(dc, Target::Partial);
    if (!t.dc)
        return FALSE;
    // An empty or inverted rectangle counts as success and draws nothing.
    if (!t.Ok() || r->left >= r->right || r->top >= r->bottom)
        return TRUE;
    RECT b = ToSurface(t, *r);
    Paint p = PaintOf(t, brush);
    // The frame is one pixel thick on each side and is painted with the brush; the pen plays no
    // part.
    FillRegion(t, Region(b).Subtract(Region(RECT{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1})), p);
    return TRUE;
}

BOOL WINAPI InvertRect(HDC dc, const RECT* r) {
    if (!r)
        return FALSE;
    Target t(dc, Target::Partial);
    if (!t.dc)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    // R2_NOT inverts the destination and ignores the source, so the colour passed is irrelevant. A
    // second call restores the pixels.
    FillSurfaceRect(t, ToSurface(t, *r), SolidPaint(0), R2_NOT);
    return TRUE;
}

// A one-pixel frame of alternate pixels, XORed, so a second call removes it. The dots follow a
// checkerboard over the surface: (x + y) even.
BOOL WINAPI DrawFocusRect(HDC dc, const RECT* r) {
    if (!r)
        return FALSE;
    Target t(dc);
    if (!t.dc)
        return FALSE;
    if (!t.Ok() || r->left >= r->right || r->top >= r->bottom)
        return TRUE;
    RECT b = ToSurface(t, *r);
    Region frame = Region(b).Subtract(Region(RECT{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}));
    // The dots are written straight through Px rather than by a fill helper, so the frame is cut
    // to the clip region here first.
    Region c = frame.Intersect(t.clip);
    for (const RECT& x : c.Rects()) {
        for (int y = x.top; y < x.bottom; ++y)
            for (int xx = x.left; xx < x.right; ++xx)
                if (((xx + y) & 1) == 0)
                    *t.Px(xx, y) ^= 0x00FFFFFF;
        // Called by hand for each changed rectangle, because the loop above bypasses the fill
        // helpers.
        t.Touch(x);
    }
    return TRUE;
}

BOOL WINAPI FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
    Target t(dc, Target::Partial);
    Region* r = RegionOf(rgn);
    if (!t.dc || !r)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    // Offsets a copy, so the caller's region object keeps its coordinates.
    Region s = *r;
    s.Offset(t.offset.x, t.offset.y);
    FillRegion(t, s, PaintOf(t, brush));
    return TRUE;
}

BOOL WINAPI PaintRgn(HDC dc, HRGN rgn) {
    HBRUSH b;
    {
        // The inner scope ends this Target before FillRgn opens its own on the same dc.
        Target t(dc);
        if (!t.dc)
            return FALSE;
        b = t.dc->state.brush;
    }
    return FillRgn(dc, rgn, b);
}

BOOL WINAPI InvertRgn(HDC dc, HRGN rgn) {
    Target t(dc);
    Region* r = RegionOf(rgn);
    if (!t.dc || !r)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    Region s = *r;
    s.Offset(t.offset.x, t.offset.y);
    FillRegion(t, s, SolidPaint(0), R2_NOT);
    return TRUE;
}

// The frame is the region minus itself eroded by w horizontally and h vertically: a pixel stays inside
// when every pixel up to w columns and h rows away is in the region too.
BOOL WINAPI FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h) {
    Target t(dc);
    Region* r = RegionOf(rgn);
    if (!t.dc || !r || w <= 0 || h <= 0)
        return FALSE;
    if (!t.Ok())
        return TRUE;
    Region s = *r;
    s.Offset(t.offset.x, t.offset.y);
    Region eroded = s;
    // Each pass keeps only pixels whose neighbours k columns to the left and right are also in the
    // region. For columns 0 to 9 and w = 2, columns 2 to 7 survive and the frame is 0, 1, 8 and 9.
    // Every distance up to w is tested, since checking w alone would miss gaps narrower than that.
    // If nothing survives, the whole region becomes frame.
    for (int k = 1; k <= w && !eroded.Empty(); ++k)
        for (int dx : {-k, k}) {
            Region m = s;
            m.Offset(dx, 0);
            eroded = eroded.Intersect(m);
        }
    for (int k = 1; k <= h && !eroded.Empty(); ++k)
        for (int dy : {-k, k}) {
            Region m = s;
            m.Offset(0, dy);
            eroded = eroded.Intersect(m);
        }
    FillRegion(t, s.Subtract(eroded), PaintOf(t, brush));
    return TRUE;
}

// ---- DrawEdge ----

namespace {
// Colour indices passed to ClassicColour.
enum { C_LIGHT = 22, C_HILIGHT = 20, C_SHADOW = 16, C_DKSHADOW = 21, C_FACE = 15, C_WINDOW = 5, C_FRAME = 6 };

// Top-left and bottom-right colours of one border line.
void EdgeColours(UINT edge, UINT flags, bool outer, int& tl, int& br) {
    // -1 means this border has no line. Both values are always set together, so a caller may test
    // just one.
    tl = br = -1;
    UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    bool soft = flags & BF_SOFT;
    // BF_MONO is tested before BF_FLAT and wins when both are given; either one gives all sides of
    // the border a single colour.
    if (flags & BF_MONO) {
        if (edge & (raised | sunken))
            tl = br = outer ? C_FRAME : C_WINDOW;
        return;
    }
    if (flags & BF_FLAT) {
        if (edge & (raised | sunken))
            tl = br = outer ? C_SHADOW : C_FACE;
        return;
    }
    if (edge & raised) {
        // BF_SOFT swaps the two top-left shades between the outer and inner border and leaves the
        // bottom-right ones alone. A soft EDGE_RAISED gives 20 and 21 outside, then 22 and 16
        // inside.
        tl = outer ? (soft ? C_HILIGHT : C_LIGHT) : (soft ? C_LIGHT : C_HILIGHT);
        br = outer ? C_DKSHADOW : C_SHADOW;
    } else if (edge & sunken) {
        tl = outer ? (soft ? C_DKSHADOW : C_SHADOW) : (soft ? C_SHADOW : C_DKSHADOW);
        br = outer ? C_HILIGHT : C_LIGHT;
    }
}
} // namespace

BOOL WINAPI DrawEdge(HDC dc, LPRECT rc, UINT edge, UINT flags) {
    if (!rc)
        return FALSE;
    Target t(dc);
    if (!t.dc)
        return FALSE;
    RECT r = ToSurface(t, *rc);
    // Kept as a flag rather than an early return, because BF_ADJUST must still update *rc when
    // nothing can be drawn.
    bool draw = t.Ok();
    if (flags & BF_DIAGONAL) {
        // A diagonal line from one corner to the other in each border's colour, outer then inner.
        for (int pass = 0; pass < 2; ++pass) {
            int tl, br;
            EdgeColours(edge, flags, pass == 0, tl, br);
            // Both top and left, or no bottom flag at all, select the top-left colour; otherwise
            // the bottom-right one is used.
            int c = (flags & (BF_TOP | BF_LEFT)) == (BF_TOP | BF_LEFT) || (flags & BF_BOTTOM) == 0 ? tl : br;
            if (c < 0 || !draw)
                continue;
            PenInfo pen;
            pen.none = false;
            pen.colour = Bgra(ClassicColour(c));
            int o = pass;
            bool rising = (flags & (BF_TOP | BF_RIGHT)) == (BF_TOP | BF_RIGHT) ||
                          (flags & (BF_BOTTOM | BF_LEFT)) == (BF_BOTTOM | BF_LEFT);
            // The end lies one step beyond the corner because SurfaceLine omits it. For a 10x10
            // box at the origin the rising line runs from (0,9) towards (10,-1) and last paints
            // (9,0).
            if (rising)
                SurfaceLine(t, r.left + o, r.bottom - 1 - o, r.right - o, r.top - 1 + o, pen);
            else
                SurfaceLine(t, r.left + o, r.top + o, r.right - o, r.bottom - o, pen);
        }
        // The diagonal form returns here, so BF_MIDDLE and BF_ADJUST have no effect on it and *rc
        // is unchanged.
        return TRUE;
    }
    RECT in = r;
    for (int pass = 0; pass < 2; ++pass) {
        int tl, br;
        EdgeColours(edge, flags, pass == 0, tl, br);
        if (tl < 0)
            continue;
        uint32_t ctl = Bgra(ClassicColour(tl)), cbr = Bgra(ClassicColour(br));
        if (draw && in.left < in.right && in.top < in.bottom) {
            // Bottom and right lines run the full length; top and left stop short of them.
            int endX = in.right - ((flags & BF_RIGHT) ? 1 : 0);
            int endY = in.bottom - ((flags & BF_BOTTOM) ? 1 : 0);
            if (flags & BF_TOP)
                Line(t, RECT{in.left, in.top, endX, in.top + 1}, ctl);
            if (flags & BF_LEFT)
                Line(t, RECT{in.left, in.top, in.left + 1, endY}, ctl);
            if (flags & BF_BOTTOM)
                Line(t, RECT{in.left, in.bottom - 1, in.right, in.bottom}, cbr);
            if (flags & BF_RIGHT)
                Line(t, RECT{in.right - 1, in.top, in.right, in.bottom}, cbr);
        }
        // Each side that has a border moves in by one, so the inner pass draws just inside the
        // outer one. This happens even when nothing is painted.
        if (flags & BF_LEFT)
            ++in.left;
        if (flags & BF_TOP)
            ++in.top;
        if (flags & BF_RIGHT)
            --in.right;
        if (flags & BF_BOTTOM)
            --in.bottom;
    }
    // Fills what the borders left over, so it has to come after both passes.
    if ((flags & BF_MIDDLE) && draw)
        Line(t, in, Bgra(ClassicColour((flags & BF_MONO) ? C_WINDOW : C_FACE)));
    // Gives the interior back in the caller's coordinates. EDGE_RAISED with BF_RECT turns
    // 0,0,100,20 into 2,2,98,18.
    if (flags & BF_ADJUST) {
        rc->left = in.left - t.offset.x;
        rc->top = in.top - t.offset.y;
        rc->right = in.right - t.offset.x;
        rc->bottom = in.bottom - t.offset.y;
    }
    return TRUE;
}

// ---- DrawFrameControl ----

namespace {

// Glyphs of the frame controls on a 9x9 grid ('#' drawn), scaled to the control.
const char* const kGlyphClose[9] = {".........", "##.....##", ".##...##.", "..##.##..", "...###...",
                                    "..##.##..", ".##...##.", "##.....##", "........."};
const char* const kGlyphMin[9] = {".........", ".........", ".........", ".........", ".........",
                                  ".........", ".........", ".######..", ".######.."};
const char* const kGlyphMax[9] = {"#########", "#########", "#.......#", "#.......#", "#.......#",
                                  "#.......#", "#.......#", "#.......#", "#########"};
const char* const kGlyphRestore[9] = {"..######.", "..######.", "..#....#.", "######.#.", "######.#.",
                                      "#....####", "#....#...", "#....#...", "######..."};
const char* const kGlyphHelp[9] = {"...###...", "..#...#..", "......#..", ".....#...", "....#....",
                                   "....#....", ".........", "....#....", "....#...."};
const char* const kGlyphUp[9] = {".........", ".........", "....#....", "...###...", "..#####..",
                                 ".#######.", ".........", ".........", "........."};
const char* const kGlyphDown[9] = {".........", ".........", ".#######.", "..#####..", "...###...",
                                   "....#....", ".........", ".........", "........."};
const char* const kGlyphLeft[9] = {".........", ".....#...", "....##...", "...###...", "..####...",
                                   "...###...", "....##...", ".....#...", "........."};
const char* const kGlyphRight[9] = {".........", "...#.....", "...##....", "...###...", "...####..",
                                    "...###...", "...##....", "...#.....", "........."};
const char* const kGlyphCheck[9] = {".........", ".......#.", "......##.", ".#....##.", ".##..##..",
                                    ".#####...", "..###....", "...#.....", "........."};

void DrawGlyph(Target& t, const RECT& r, const char* const glyph[9], uint32_t colour) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // Whole-number scaling keeps the glyph's pixels square. A 16x14 control gives s = 1 and a 9x9
    // glyph placed 3 right and 2 down; a shorter side of 28 gives s = 2.
    int s = std::max(1, std::min(w, h) / 14);
    int gw = 9 * s, gh = 9 * s;
    int x0 = r.left + (w - gw) / 2, y0 = r.top + (h - gh) / 2;
    Paint p = SolidPaint(colour);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            if (glyph[y][x] == '#')
                FillSurfaceRect(t, RECT{x0 + x * s, y0 + y * s, x0 + (x + 1) * s, y0 + (y + 1) * s}, p);
}

} // namespace

BOOL WINAPI DrawFrameControl(HDC dc, LPRECT rc, UINT type, UINT state) {
    if (!rc)
        return FALSE;
    // A working copy: *rc is written back only for a push button with DFCS_ADJUSTRECT.
    RECT r = *rc;
    bool pushed = state & DFCS_PUSHED;
    bool inactive = state & DFCS_INACTIVE;
    // Buttons and caption and scroll buttons: a soft raised edge (white outside, face inside), sunken
    // when pushed.
    auto edge = [&](RECT& box, bool sunken) {
        // BF_ADJUST shrinks the caller's box to the interior, and BF_MIDDLE paints that interior
        // in the same call.
        UINT flags = BF_RECT | BF_MIDDLE | BF_ADJUST | BF_SOFT | ((state & DFCS_MONO) ? BF_MONO : 0) |
                     ((state & DFCS_FLAT) ? BF_FLAT : 0);
        DrawEdge(dc, &box, sunken ? EDGE_SUNKEN : EDGE_RAISED, flags);
    };
    switch (type) {
    case DFC_BUTTON: {
        // The low byte selects the kind of control; modifiers such as DFCS_PUSHED and DFCS_CHECKED
        // lie above it.
        if ((state & 0xFF) == DFCS_BUTTONPUSH) {
            RECT box = r;
            edge(box, pushed || (state & DFCS_CHECKED));
            if (state & DFCS_ADJUSTRECT)
                *rc = box;
            return TRUE;
        }
        // A button that is neither a push button nor one of the radio kinds is drawn as a check
        // box.
        bool radio = (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) != 0;
        // Check boxes and radio buttons are 13x13, centred.
        int size = std::min<int>(13, std::min(r.right - r.left, r.bottom - r.top));
        RECT box{r.left + (r.right - r.left - size) / 2, r.top + (r.bottom - r.top - size) / 2, 0, 0};
        box.right = box.left + size;
        box.bottom = box.top + size;
        uint32_t face = Bgra(ClassicColour((pushed || inactive) ? C_FACE : C_WINDOW));
        if (!radio) {
            RECT inner = box;
            // BF_MIDDLE is left out because the interior is filled below with `face`, which
            // depends on the pushed and inactive states.
            DrawEdge(dc, &inner, EDGE_SUNKEN,
                     BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0) |
                         ((state & DFCS_MONO) ? BF_MONO : 0));
            Target t(dc);
            if (!t.dc)
                return FALSE;
            FillSurfaceRect(t, ToSurface(t, inner), SolidPaint(face));
            // The two-pixel edge leaves 9x9 of a 13x13 box, exactly the size of the glyph grid at
            // scale 1.
            if (state & DFCS_CHECKED)
                DrawGlyph(t, ToSurface(t, inner), kGlyphCheck,
                          Bgra(ClassicColour((state & DFCS_BUTTON3STATE) || inactive ? C_SHADOW : 18)));
            return TRUE;
        }
        Target t(dc);
        if (!t.dc)
            return FALSE;
        RECT sb = ToSurface(t, box);
        // Three nested ellipses, each one pixel further in, give two one-pixel rings and a central
        // disc.
        Region outer = EllipseRegion(sb.left, sb.top, sb.right, sb.bottom);
        Region mid = EllipseRegion(sb.left + 1, sb.top + 1, sb.right - 1, sb.bottom - 1);
        Region inner = EllipseRegion(sb.left + 2, sb.top + 2, sb.right - 2, sb.bottom - 2);
        int cx = (sb.left + sb.right) / 2;
        int cy = (sb.top + sb.bottom) / 2;
        // The upper-left half of a ring takes the shadow colours, the lower-right half the light ones.
        auto half = [&](const Region& ring, bool upperLeft) {
            std::vector<RECT> parts;
            for (const RECT& q : ring.Rects())
                for (int y = q.top; y < q.bottom; ++y)
                    for (int x = q.left; x < q.right; ++x)
                        if (((x - cx) + (y - cy) < 0) == upperLeft)
                            parts.push_back(RECT{x, y, x + 1, y + 1});
            return Region::FromRects(parts);
        };
        Region ringOut = outer.Subtract(mid), ringIn = mid.Subtract(inner);
        FillRegion(t, half(ringOut, true), SolidPaint(Bgra(ClassicColour(C_SHADOW))));
        FillRegion(t, half(ringOut, false), SolidPaint(Bgra(ClassicColour(C_HILIGHT))));
        FillRegion(t, half(ringIn, true), SolidPaint(Bgra(ClassicColour(C_DKSHADOW))));
        FillRegion(t, half(ringIn, false), SolidPaint(Bgra(ClassicColour(C_LIGHT))));
        FillRegion(t, inner, SolidPaint(face));
        if (state & DFCS_CHECKED)
            FillRegion(t, EllipseRegion(cx - 2, cy - 2, cx + 2, cy + 2),
                       SolidPaint(Bgra(ClassicColour(inactive ? C_SHADOW : 18))));
        return TRUE;
    }
    case DFC_CAPTION:
    case DFC_SCROLL: {
        RECT box = r;
        // The size grip is handled before the edge call because it has no raised border, just a
        // face-coloured background with lines.
        if (type == DFC_SCROLL && (state & 0xFF) == DFCS_SCROLLSIZEGRIP) {
            Target t(dc);
            if (!t.dc)
                return FALSE;
            RECT sb = ToSurface(t, box);
            FillSurfaceRect(t, sb, SolidPaint(Bgra(ClassicColour(C_FACE))));
            // Three pairs of diagonal lines in the bottom-right corner.
            for (int k = 0; k < 3; ++k) {
                PenInfo hi{false, Bgra(ClassicColour(C_HILIGHT)), 1, PS_SOLID};
                PenInfo sh{false, Bgra(ClassicColour(C_SHADOW)), 1, PS_SOLID};
                // Groups repeat every 4 pixels: one highlight line, two shadow lines and an empty
                // one. For k = 0 they start at right - 5, right - 4 and right - 3 on the bottom
                // row, and each climbs at 45 degrees to the right edge.
                int o = 4 * k + 1;
                SurfaceLine(t, sb.right - 1 - o - 2, sb.bottom - 1, sb.right, sb.bottom - 1 - o - 3, sh);
                SurfaceLine(t, sb.right - 1 - o - 1, sb.bottom - 1, sb.right, sb.bottom - 1 - o - 2, sh);
                SurfaceLine(t, sb.right - 1 - o - 3, sb.bottom - 1, sb.right, sb.bottom - 1 - o - 4, hi);
            }
            return TRUE;
        }
        // Drawn before the Target below is opened, since DrawEdge makes its own. The shrunken box
        // is not used further: the glyph is centred in the full rectangle r.
        edge(box, pushed);
        Target t(dc);
        if (!t.dc)
            return FALSE;
        const char* const* glyph = nullptr;
        UINT which = state & 0xFF;
        // A code that matches none of those listed falls to the last choice: the help glyph for
        // captions, the right arrow for scroll buttons.
        if (type == DFC_CAPTION)
            glyph = which == DFCS_CAPTIONCLOSE     ? kGlyphClose
                    : which == DFCS_CAPTIONMIN     ? kGlyphMin
                    : which == DFCS_CAPTIONMAX     ? kGlyphMax
                    : which == DFCS_CAPTIONRESTORE ? kGlyphRestore
                                                   : kGlyphHelp;
        else
            glyph = which == DFCS_SCROLLUP                                     ? kGlyphUp
                    : which == DFCS_SCROLLDOWN || which == DFCS_SCROLLCOMBOBOX ? kGlyphDown
                    : which == DFCS_SCROLLLEFT                                 ? kGlyphLeft
                                                                               : kGlyphRight;
        RECT g = ToSurface(t, r);
        // A pushed button moves its glyph one pixel right and down, in step with the sunken edge.
        if (pushed) {
            g.left += 1;
            g.top += 1;
            g.right += 1;
            g.bottom += 1;
        }
        // The disabled look is a highlight copy one pixel down and right with the shadow glyph
        // over it. The order matters: reversed, the highlight would cover parts of the glyph.
        if (inactive) {
            RECT g2{g.left + 1, g.top + 1, g.right + 1, g.bottom + 1};
            DrawGlyph(t, g2, glyph, Bgra(ClassicColour(C_HILIGHT)));
            DrawGlyph(t, g, glyph, Bgra(ClassicColour(C_SHADOW)));
        } else {
            DrawGlyph(t, g, glyph, Bgra(ClassicColour(18)));
        }
        return TRUE;
    }
    }
    // Reached for control types other than button, caption and scroll; nothing has been drawn.
    return FALSE;
}
