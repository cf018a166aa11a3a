// Device contexts: memory and display DCs, their state, origins and clipping.
#include "platform/win32/gdi/gdi_private.h"

#include <algorithm>
#include <climits>

namespace platform::gdi {

namespace {

// "Everything" for clip operations on a DC without a clip region.
const RECT kAll{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};

// Logical and device units differ by a shift alone, with no scaling. With a viewport origin of
// (10, 5) and a window origin of (3, 0) this gives (7, 5), so logical (0, 0) lands on device (7,
// 5). The DC's own origin on the surface is not part of it; Target adds that separately.
POINT LogicalToDevice(const DCState& s) {
    return POINT{s.viewportOrg.x - s.windowOrg.x, s.viewportOrg.y - s.windowOrg.y};
}

void Retain(const DCState&) {}

// Callers copy a state out and overwrite or destroy the DC's own copy before handing it here, so
// the DC itself no longer names these objects when ReleaseIfPending looks at them.
void ReleaseState(HDC self, const DCState& s) {
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(s.pen), static_cast<HGDIOBJ>(s.brush),
                      static_cast<HGDIOBJ>(s.font), static_cast<HGDIOBJ>(s.palette)})
        ReleaseIfPending(h);
    if (Bitmap* b = BitmapOf(s.bitmap)) {
        // A saved state can name a bitmap that has since been selected into another DC. The link
        // is cleared only if it still points at this DC, so the other DC's selection survives.
        if (b->selectedInto == self)
            b->selectedInto = nullptr;
        ReleaseIfPending(s.bitmap);
    }
}

// Sets no bitmap: display DCs draw on their surface, and CreateCompatibleDC adds the stock bitmap
// itself.
void InitState(DCState& s) {
    s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// The surface rectangle of the device area a DC can reach, before any clip region.
Region DeviceArea(DC* d) {
    if (d->display) {
        // The visible region is kept in surface coordinates, so taking the origin away gives
        // device coordinates. With the origin at (100, 50), a visible rectangle of {100, 50, 300,
        // 200} becomes {0, 0, 200, 150}.
        Region v = d->visible;
        v.Offset(-d->origin.x, -d->origin.y);
        return v;
    }
    // A memory DC reaches its whole bitmap. Without a valid bitmap the area is empty, and the clip
    // functions then report NULLREGION.
    Bitmap* b = BitmapOf(d->state.bitmap);
    return b ? Region(RECT{0, 0, b->width, b->height}) : Region();
}

// The screen size GetDeviceCaps reports for DCs that have no display surface to measure.
// CreateDisplayDC raises it and nothing here lowers it; both functions touch it under the table
// lock.
int LastScreenWidth = 1024, LastScreenHeight = 768;

} // namespace

// The DC keeps the plain surface pointer and does not own it. A null surface is accepted: the DC
// then has state and clipping, but a Target on it stops before it has anything to draw on.
HDC CreateDisplayDC(Surface* surface, POINT origin, const Region& visible, HWND window) {
    std::lock_guard lock(TableLock());
    auto d = std::make_unique<DC>();
    d->display = true;
    d->surface = surface;
    d->origin = origin;
    d->visible = visible;
    d->window = window;
    InitState(d->state);
    if (surface) {
        LastScreenWidth = std::max(LastScreenWidth, surface->width);
        LastScreenHeight = std::max(LastScreenHeight, surface->height);
    }
    return static_cast<HDC>(Register(std::move(d)));
}

// Only the placement changes; pens, colours and saved states stay. The clip region is held in
// device coordinates, so it travels with the new origin without being touched.
void UpdateDisplayDC(HDC dc, POINT origin, const Region& visible) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d || !d->display)
        return;
    d->origin = origin;
    d->visible = visible;
}

void DestroyDisplayDC(HDC dc) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d || !d->display)
        return;
    // The states are taken out before Destroy, because d must not be used once the handle is gone.
    // The objects they name are released last, when this DC no longer refers to them.
    DCState s = d->state;
    std::vector<DCState> saved = std::move(d->saved);
    Destroy(dc);
    ReleaseState(dc, s);
    for (const DCState& st : saved)
        ReleaseState(dc, st);
}

HWND WindowOfDC(HDC dc) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    return d ? d->window : nullptr;
}

// Gives direct access to 32 bit pixels only. A memory DC holding a bitmap of any other depth
// yields null, so callers have to handle that case.
Surface* SurfaceOfDC(HDC dc) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return nullptr;
    if (d->display)
        return d->surface;
    Bitmap* b = BitmapOf(d->state.bitmap);
    return b && b->bpp == 32 ? &b->surface : nullptr;
}

// Takes no lock itself, so the caller must hold the table lock for as long as it uses d. The
// region is stored whole, in device coordinates, while the result describes just the part inside
// the device area.
int SelectClipRegionCopy(DC* d, const Region& region) {
    d->state.clip = region;
    Region vis = DeviceArea(d).Intersect(region);
    return vis.Empty() ? NULLREGION : vis.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- drawing targets ----

Target::Target(HDC h, Scope scope) {
    // The table lock is taken here and given back in the destructor, so it covers the whole life
    // of the target. The early returns below keep it too, because the destructor still runs for
    // them.
    TableLock().lock();
    dc = AsHeld<DC>(h, Kind::DC);
    if (!dc)
        return;
    Region area;
    if (dc->display) {
        surface = dc->surface;
        // Leaving with a null surface also tells the destructor that there is nothing to commit or
        // report.
        if (!surface)
            return;
        // Target works in surface coordinates throughout. Cutting the visible region to the
        // surface bounds keeps drawing inside the pixel buffer even when a window hangs over the
        // edge.
        area = dc->visible.Intersect(Region(RECT{0, 0, surface->width, surface->height}));
    } else {
        bitmap = AsHeld<Bitmap>(dc->state.bitmap, Kind::Bitmap);
        if (!bitmap)
            return;
        // Partial loading needs both a caller that asked for it and a bitmap that is not Direct.
        // Such a caller must announce each rectangle through Need before using its pixels; for
        // other targets Need does nothing.
        partial = scope == Partial && !bitmap->Direct();
        surface = bitmap->Prepare(!partial);
        area = Region(RECT{0, 0, surface->width, surface->height});
    }
    POINT l2d = LogicalToDevice(dc->state);
    // Takes logical coordinates straight to the surface. A logical shift of (7, 5) and a DC origin
    // of (100, 50) give (107, 55).
    offset = POINT{l2d.x + dc->origin.x, l2d.y + dc->origin.y};
    if (dc->state.clip) {
        // The stored clip is in device coordinates and must stay so, which is why a copy is
        // shifted to the surface.
        Region c = *dc->state.clip;
        c.Offset(dc->origin.x, dc->origin.y);
        clip = area.Intersect(c);
    } else {
        clip = std::move(area);
    }
}

// Drawn pixels go back to the bitmap first, then the surface's listener hears of the damage, and
// the lock is released last since both steps still use the surface. If Touch recorded nothing,
// only the unlock happens.
Target::~Target() {
    if (surface && dirty.left < dirty.right && dirty.top < dirty.bottom) {
        if (bitmap)
            bitmap->Commit(dirty);
        if (surface->damaged)
            surface->damaged(dirty);
    }
    TableLock().unlock();
}

namespace {
bool EmptyRect(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}
} // namespace

// Makes sure the pixels of r are loaded in a partial target. The rectangle is in surface
// coordinates and is cut to the surface first, so callers may pass one that reaches outside.
void Target::Need(RECT r) {
    if (!partial)
        return;
    r = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, surface->width),
             std::min<LONG>(r.bottom, surface->height)};
    if (EmptyRect(r))
        return;
    if (EmptyRect(loaded)) {
        bitmap->Load(r);
        loaded = r;
        return;
    }
    if (r.left >= loaded.left && r.top >= loaded.top && r.right <= loaded.right && r.bottom <= loaded.bottom)
        return;
    // The loaded part grows to the bounding box; only what it did not hold yet is refreshed, so pixels
    // already drawn on stay as they are.
    RECT box{std::min(r.left, loaded.left), std::min(r.top, loaded.top), std::max(r.right, loaded.right),
             std::max(r.bottom, loaded.bottom)};
    // The four strips lie above, below, left and right of the loaded part and do not overlap. With
    // {0, 0, 10, 10} loaded and {5, 5, 20, 20} asked for, the box is {0, 0, 20, 20}: the strip
    // below is {0, 10, 20, 20}, the right one {10, 0, 20, 10}, and the other two are empty. Load
    // is called for empty strips as well.
    bitmap->Load(RECT{box.left, box.top, box.right, loaded.top});
    bitmap->Load(RECT{box.left, loaded.bottom, box.right, box.bottom});
    bitmap->Load(RECT{box.left, loaded.top, loaded.left, loaded.bottom});
    bitmap->Load(RECT{loaded.right, loaded.top, box.right, loaded.bottom});
    loaded = box;
}

// Collects what was drawn as one bounding box for the destructor. The box can take in pixels
// nobody drew: {0, 0, 2, 2} and {8, 8, 10, 10} give {0, 0, 10, 10}. Empty rectangles are ignored
// so they cannot stretch it.
void Target::Touch(const RECT& r) {
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    if (dirty.left >= dirty.right || dirty.top >= dirty.bottom) {
        dirty = r;
        return;
    }
    dirty.left = std::min(dirty.left, r.left);
    dirty.top = std::min(dirty.top, r.top);
    dirty.right = std::max(dirty.right, r.right);
    dirty.bottom = std::max(dirty.bottom, r.bottom);
}

} // namespace platform::gdi

using namespace platform::gdi;

// The given DC is only checked, and nothing is copied from it. Null is fine, but a handle that is
// not a DC makes the call fail.
HDC WINAPI CreateCompatibleDC(HDC dc) {
    std::lock_guard lock(TableLock());
    if (dc && !DCOf(dc))
        return nullptr;
    auto d = std::make_unique<DC>();
    InitState(d->state);
    d->state.bitmap = StockBitmap();
    return static_cast<HDC>(Register(std::move(d)));
}

BOOL WINAPI DeleteDC(HDC dc) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return FALSE;
    if (d->display) {
        // DestroyDisplayDC takes the table lock again while it is held here, so the lock has to be
        // a recursive one.
        DestroyDisplayDC(dc);
        return TRUE;
    }
    DCState s = d->state;
    std::vector<DCState> saved = std::move(d->saved);
    Destroy(dc);
    ReleaseState(dc, s);
    for (const DCState& st : saved)
        ReleaseState(dc, st);
    return TRUE;
}

// The returned depth is also the level number RestoreDC accepts for this state; 0 is left to mean
// failure.
int WINAPI SaveDC(HDC dc) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return 0;
    d->saved.push_back(d->state);
    Retain(d->state);
    return int(d->saved.size());
}

BOOL WINAPI RestoreDC(HDC dc, int saved) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return FALSE;
    int n = int(d->saved.size());
    // Negative levels count back from the newest state. With three saved, -1 means level 3 and -3
    // means level 1, while -4 comes out as 0 and is refused, as is a plain 0.
    int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n)
        return FALSE;
    DCState old = d->state;
    d->state = d->saved[size_t(level - 1)];
    // States above the restored level are thrown away, and the restored one leaves the stack too.
    // With three saved and level 2, the third is dropped and one remains. They are copied before
    // the resize so their objects can still be released.
    std::vector<DCState> dropped(d->saved.begin() + level, d->saved.end());
    d->saved.resize(size_t(level - 1));
    // The restored bitmap is selected again; the one it replaces is let go.
    if (old.bitmap != d->state.bitmap) {
        if (Bitmap* b = BitmapOf(old.bitmap))
            if (b->selectedInto == dc)
                b->selectedInto = nullptr;
        if (Bitmap* b = BitmapOf(d->state.bitmap))
            b->selectedInto = dc;
    }
    ReleaseState(dc, old);
    for (const DCState& s : dropped)
        ReleaseState(dc, s);
    // ReleaseState clears the link of every bitmap it meets that points at this DC. If the old or
    // a dropped state named the bitmap now restored, its link has just been lost, so it is set
    // once more.
    if (Bitmap* b = BitmapOf(d->state.bitmap))
        b->selectedInto = dc;
    return TRUE;
}

// An unknown or null DC is not an error here; it gets the remembered screen size.
int WINAPI GetDeviceCaps(HDC dc, int index) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    int w = LastScreenWidth, h = LastScreenHeight;
    if (d && d->display && d->surface) {
        w = d->surface->width;
        h = d->surface->height;
    }
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return w;
    case VERTRES:
        return h;
    case HORZSIZE:
        // Millimetres at 96 dots per inch: 25.4 / 96 is written as 254 / 960 to stay in integers.
        // A width of 1024 gives 270, with the fraction cut off.
        return w * 254 / 960;
    case VERTSIZE:
        return h * 254 / 960;
    case BITSPIXEL: // the screen's depth, memory DCs included
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    }
    return 0;
}

// Left without a block of its own so that lock and d live on in the calling function, which keeps
// the table locked until it returns. It needs a parameter named dc and can be used once per scope.
#define DC_OR_FAIL(fail)                                                                                     \
    std::lock_guard lock(TableLock());                                                                       \
    DC* d = DCOf(dc);                                                                                        \
    if (!d)                                                                                                  \
        return fail;

// The window origin is subtracted in LogicalToDevice, so raising it moves later drawing left and
// up. The viewport origin works the other way round.
BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
    DC_OR_FAIL(FALSE)
    if (old)
        *old = d->state.windowOrg;
    d->state.windowOrg = POINT{x, y};
    return TRUE;
}
BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT out) {
    DC_OR_FAIL(FALSE)
    if (out)
        *out = d->state.windowOrg;
    return TRUE;
}
BOOL WINAPI OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
    DC_OR_FAIL(FALSE)
    if (old)
        *old = d->state.windowOrg;
    d->state.windowOrg.x += dx;
    d->state.windowOrg.y += dy;
    return TRUE;
}
BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
    DC_OR_FAIL(FALSE)
    if (old)
        *old = d->state.viewportOrg;
    d->state.viewportOrg = POINT{x, y};
    return TRUE;
}
BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT out) {
    DC_OR_FAIL(FALSE)
    if (out)
        *out = d->state.viewportOrg;
    return TRUE;
}
BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
    DC_OR_FAIL(FALSE)
    if (old)
        *old = d->state.viewportOrg;
    d->state.viewportOrg.x += dx;
    d->state.viewportOrg.y += dy;
    return TRUE;
}
BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) {
    DC_OR_FAIL(FALSE)
    if (old)
        *old = d->state.brushOrg;
    d->state.brushOrg = POINT{x, y};
    return TRUE;
}
BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT out) {
    DC_OR_FAIL(FALSE)
    if (out)
        *out = d->state.brushOrg;
    return TRUE;
}
// The results are relative to the DC, not to the surface. A null array or a count of zero or less
// converts nothing and still succeeds.
BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count) {
    DC_OR_FAIL(FALSE)
    POINT o = LogicalToDevice(d->state);
    for (int i = 0; points && i < count; ++i) {
        points[i].x += o.x;
        points[i].y += o.y;
    }
    return TRUE;
}
BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count) {
    DC_OR_FAIL(FALSE)
    POINT o = LogicalToDevice(d->state);
    for (int i = 0; points && i < count; ++i) {
        points[i].x -= o.x;
        points[i].y -= o.y;
    }
    return TRUE;
}
// The requested mode is ignored. MM_TEXT is what lets LogicalToDevice be a plain shift.
int WINAPI SetMapMode(HDC dc, int) {
    DC_OR_FAIL(0)
    return MM_TEXT;
}
int WINAPI GetMapMode(HDC dc) {
    DC_OR_FAIL(0)
    return MM_TEXT;
}
BOOL WINAPI GetDCOrgEx(HDC dc, LPPOINT out) {
    DC_OR_FAIL(FALSE)
    if (out)
        *out = d->origin;
    return TRUE;
}

namespace {
// Judges the clip together with the device area, so a clip lying wholly outside the bitmap or
// window counts as NULLREGION even though it has rectangles of its own.
int ClipResult(DC* d) {
    Region vis = DeviceArea(d);
    if (d->state.clip)
        vis = vis.Intersect(*d->state.clip);
    return vis.Empty() ? NULLREGION : vis.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// Puts the corners in order before shifting, so callers may give them either way round: (10, 10,
// 2, 4) becomes {2, 4, 10, 10} plus the shift.
RECT DeviceRect(DC* d, int l, int t, int r, int b) {
    POINT o = LogicalToDevice(d->state);
    return RECT{std::min(l, r) + o.x, std::min(t, b) + o.y, std::max(l, r) + o.x, std::max(t, b) + o.y};
}
} // namespace

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    DC_OR_FAIL(ERROR)
    Region r(DeviceRect(d, left, top, right, bottom));
    // The clip is stored in device coordinates, so changing the origins later does not move it.
    // Without a clip the rectangle itself is the result.
    d->state.clip = d->state.clip ? d->state.clip->Intersect(r) : r;
    return ClipResult(d);
}

int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    DC_OR_FAIL(ERROR)
    Region r(DeviceRect(d, left, top, right, bottom));
    // Subtracting needs something to subtract from, so a missing clip is replaced by kAll. Its
    // edges at 2^27 leave room in 32 bits for later shifts by ordinary coordinates.
    d->state.clip = (d->state.clip ? *d->state.clip : Region(kAll)).Subtract(r);
    return ClipResult(d);
}

// The region is taken in device coordinates and not shifted by the origins, unlike the rectangles
// of IntersectClipRect and ExcludeClipRect.
int WINAPI ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
    DC_OR_FAIL(ERROR)
    Region* r = RegionOf(rgn);
    // Having no region means "remove the clip", which makes sense for RGN_COPY only; other modes
    // need an operand.
    if (!r) {
        if (mode != RGN_COPY)
            return ERROR;
        d->state.clip.reset();
        return ClipResult(d);
    }
    Region cur = d->state.clip ? *d->state.clip : Region(kAll);
    switch (mode) {
    case RGN_COPY:
        // The DC gets its own copy, so later changes to the caller's region do not reach it.
        d->state.clip = *r;
        break;
    case RGN_AND:
        d->state.clip = cur.Intersect(*r);
        break;
    case RGN_OR:
        d->state.clip = cur.Union(*r);
        break;
    case RGN_XOR:
        d->state.clip = cur.Xor(*r);
        break;
    case RGN_DIFF:
        d->state.clip = cur.Subtract(*r);
        break;
    default:
        return ERROR;
    }
    return ClipResult(d);
}

int WINAPI SelectClipRgn(HDC dc, HRGN rgn) {
    return ExtSelectClipRgn(dc, rgn, RGN_COPY);
}

int WINAPI OffsetClipRgn(HDC dc, int dx, int dy) {
    DC_OR_FAIL(ERROR)
    if (d->state.clip)
        d->state.clip->Offset(dx, dy);
    return ClipResult(d);
}

// The box is worked out in device coordinates and handed back in logical ones. An empty box is not
// shifted.
int WINAPI GetClipBox(HDC dc, LPRECT out) {
    DC_OR_FAIL(ERROR)
    if (!out)
        return ERROR;
    Region vis = DeviceArea(d);
    if (d->state.clip)
        vis = vis.Intersect(*d->state.clip);
    RECT b = vis.Bounds();
    POINT o = LogicalToDevice(d->state);
    if (!vis.Empty()) {
        b.left -= o.x;
        b.right -= o.x;
        b.top -= o.y;
        b.bottom -= o.y;
    }
    *out = b;
    return vis.Empty() ? NULLREGION : vis.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Copies just the clip set by the program, in device coordinates and without the device area. With
// no clip it returns 0 and leaves the caller's region as it was.
int WINAPI GetClipRgn(HDC dc, HRGN rgn) {
    DC_OR_FAIL(-1)
    Region* r = RegionOf(rgn);
    if (!r)
        return -1;
    if (!d->state.clip)
        return 0;
    *r = *d->state.clip;
    return 1;
}

BOOL WINAPI PtVisible(HDC dc, int x, int y) {
    DC_OR_FAIL(FALSE)
    Region vis = DeviceArea(d);
    if (d->state.clip)
        vis = vis.Intersect(*d->state.clip);
    POINT o = LogicalToDevice(d->state);
    return vis.Contains(x + o.x, y + o.y);
}

BOOL WINAPI RectVisible(HDC dc, const RECT* r) {
    DC_OR_FAIL(FALSE)
    if (!r)
        return FALSE;
    Region vis = DeviceArea(d);
    if (d->state.clip)
        vis = vis.Intersect(*d->state.clip);
    return vis.Intersects(DeviceRect(d, r->left, r->top, r->right, r->bottom));
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    DC_OR_FAIL(CLR_INVALID)
    COLORREF old = d->state.textColour;
    // Keeps the three colour bytes and drops the top one, so 0x02123456 is stored as 0x00123456.
    // The other colour setters do the same.
    d->state.textColour = colour & 0xFFFFFF;
    return old;
}
COLORREF WINAPI GetTextColor(HDC dc) {
    DC_OR_FAIL(CLR_INVALID)
    return d->state.textColour;
}
COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    DC_OR_FAIL(CLR_INVALID)
    COLORREF old = d->state.bkColour;
    d->state.bkColour = colour & 0xFFFFFF;
    return old;
}
COLORREF WINAPI GetBkColor(HDC dc) {
    DC_OR_FAIL(CLR_INVALID)
    return d->state.bkColour;
}
// Valid modes are not zero, so a result of 0 can only mean failure, and a refused mode leaves the
// old one in force. The other mode setters follow the same pattern.
int WINAPI SetBkMode(HDC dc, int mode) {
    DC_OR_FAIL(0)
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    int old = d->state.bkMode;
    d->state.bkMode = mode;
    return old;
}
int WINAPI GetBkMode(HDC dc) {
    DC_OR_FAIL(0)
    return d->state.bkMode;
}
int WINAPI SetStretchBltMode(HDC dc, int mode) {
    DC_OR_FAIL(0)
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = d->state.stretchMode;
    d->state.stretchMode = mode;
    return old;
}
int WINAPI GetStretchBltMode(HDC dc) {
    DC_OR_FAIL(0)
    return d->state.stretchMode;
}
int WINAPI SetROP2(HDC dc, int rop2) {
    DC_OR_FAIL(0)
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    int old = d->state.rop2;
    d->state.rop2 = rop2;
    return old;
}
int WINAPI GetROP2(HDC dc) {
    DC_OR_FAIL(0)
    return d->state.rop2;
}
COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF colour) {
    DC_OR_FAIL(CLR_INVALID)
    COLORREF old = d->state.dcBrushColour;
    d->state.dcBrushColour = colour & 0xFFFFFF;
    return old;
}
COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF colour) {
    DC_OR_FAIL(CLR_INVALID)
    COLORREF old = d->state.dcPenColour;
    d->state.dcPenColour = colour & 0xFFFFFF;
    return old;
}
// With 32 bits per pixel each 24 bit colour can be shown exactly, so nothing has to be searched.
COLORREF WINAPI GetNearestColor(HDC dc, COLORREF colour) {
    DC_OR_FAIL(CLR_INVALID)
    return colour & 0xFFFFFF;
}
int WINAPI SetPolyFillMode(HDC dc, int mode) {
    DC_OR_FAIL(0)
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    int old = d->state.polyFillMode;
    d->state.polyFillMode = mode;
    return old;
}
int WINAPI GetPolyFillMode(HDC dc) {
    DC_OR_FAIL(0)
    return d->state.polyFillMode;
}
UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    DC_OR_FAIL(GDI_ERROR)
    UINT old = d->state.textAlign;
    d->state.textAlign = align;
    return old;
}
UINT WINAPI GetTextAlign(HDC dc) {
    DC_OR_FAIL(GDI_ERROR)
    return d->state.textAlign;
}
int WINAPI SetTextCharacterExtra(HDC dc, int extra) {
    // Zero is a valid spacing, so failure needs a value of its own.
    DC_OR_FAIL(0x80000000)
    int old = d->state.charExtra;
    d->state.charExtra = extra;
    return old;
}
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old) {
    DC_OR_FAIL(FALSE)
    if (old)
        *old = d->state.pos;
    // The position is kept in logical units as given, without applying the origins.
    d->state.pos = POINT{x, y};
    return TRUE;
}
BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT out) {
    DC_OR_FAIL(FALSE)
    if (out)
        *out = d->state.pos;
    return TRUE;
}
