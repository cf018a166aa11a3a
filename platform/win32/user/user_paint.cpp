// The screen surface, visible and update regions, painting, device contexts and layered windows.
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/backend.h"
#include "platform/win32/user/host.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::user {
namespace {

// Pixels of the screen's size, cleared, in huge pages where the system offers them and with all their
// pages mapped in one call: the whole screen is painted at once anyway, and on some systems (virtual
// machines above all) taking its pages one fault at a time costs more than painting it.
class PixelBlock {
public:
    // Anonymous pages come zeroed, which is what makes the block start cleared. A failed mapping
    // throws, so an existing object always has its pixels.
    explicit PixelBlock(size_t bytes) : bytes_(bytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            throw std::bad_alloc();
        }
        // Both are hints: an older system maps small pages as they are touched.
        madvise(p, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
        data_ = static_cast<uint8_t*>(p);
    }
    ~PixelBlock() {
        munmap(data_, bytes_);
    }
    // The destructor unmaps the pages, so a copy would unmap them a second time.
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;
    uint8_t* data() const {
        return data_;
    }

private:
    size_t bytes_;
    uint8_t* data_ = nullptr;
};

// The state of the one screen. Drawing goes to `surface`, whose bits are `pixels`; presents
// compose it with the layered windows into `frame`, which does not exist until the first present.
struct Screen {
    gdi::Surface surface;
    std::unique_ptr<PixelBlock> pixels;
    // What the presents showed, composed; kept so that a present composes only what changed.
    std::unique_ptr<PixelBlock> frame;
    // Bounding rectangle, in screen coordinates, of everything changed since the last present;
    // empty means there is nothing to present.
    RECT damage = {0, 0, 0, 0};
    // When off, the layered window functions fail with ERROR_INVALID_FUNCTION.
    bool layeredPresent = true;
};

uint32_t* Frame(const Screen& s) {
    return reinterpret_cast<uint32_t*>(s.frame->data());
}

// The first call asks for the screen size and allocates the pixels; the size then stays as it is.
Screen& S() {
    static Screen s;
    if (!s.surface.bits) {
        int w, h;
        ScreenSize(w, h);
        // An odd number of cache lines per row: rows a whole number of pages apart would share a few
        // cache sets, and narrow columns (window frames) would evict themselves on every copy.
        const int stride = ((w * 4 + 63) / 64 | 1) * 64;
        // A width of 1024 needs 4096 bytes, or 64 cache lines; made odd that is 65, a stride of
        // 4160. Rows must therefore be addressed by the stride and not by width * 4.
        s.pixels = std::make_unique<PixelBlock>(static_cast<size_t>(stride) * h);
        s.surface.width = w;
        s.surface.height = h;
        s.surface.stride = stride;
        s.surface.bits = s.pixels->data();
        // Damage grows as one bounding rectangle, so two small changes in opposite corners make
        // the next present compose everything between them. `bits` is set before this can run, so
        // calling S() inside does not set up again.
        s.surface.damaged = [](const RECT& r) {
            RECT& d = S().damage;
            UnionRect(&d, &d, &r);
            NoteScreenDamage(r);
        };
    }
    return s;
}

// A DC handed out and not yet released, with the clipping it was asked for, so that RefreshLiveDCs
// can work out its region again when windows change.
struct LiveDC {
    HDC dc;
    HWND hwnd;
    bool windowDC;
    bool clipChildren;
    bool clipSiblings;
    bool hasExtra;
    bool exclude;
    gdi::Region extra; // screen coordinates
};

// AcquireDC adds entries; ReleaseLiveDC, ReleaseWindowDCs and ResetScreen destroy the DC and
// remove its entry together.
std::vector<LiveDC>& LiveDCs() {
    static std::vector<LiveDC> v;
    return v;
}

} // namespace

gdi::Surface& ScreenSurface() {
    return S().surface;
}

// A work area set in the profile wins. Otherwise it is the screen without a taskbar strip at the
// bottom: 768 rows with a taskbar of 28 give a bottom of 740.
RECT WorkArea() {
    const Profile& p = SystemProfile();
    if (!IsRectEmpty(&p.workArea)) {
        return p.workArea;
    }
    const gdi::Surface& s = ScreenSurface();
    return {0, 0, s.width, std::max(0, s.height - p.taskbarHeight)};
}

void SetLayeredCapability(bool present) {
    S().layeredPresent = present;
}
bool LayeredCapability() {
    return S().layeredPresent;
}

namespace detail {

// The style alone does not show the window: it also needs attributes or an image. Until then it is
// neither composed nor treated as covering the windows below.
bool IsLayeredShown(const Window* w) {
    return IsTopLevel(w) && (w->exStyle & WS_EX_LAYERED) && (w->layered.attributesSet || w->layered.imageSet);
}

namespace {

// For any window, the layered top-level window it belongs to, or null. The style is enough here,
// so drawing already goes to the window's own surface before it is shown.
Window* LayeredRoot(const Window* w) {
    Window* top = TopLevelOf(const_cast<Window*>(w));
    return top && top != Desktop() && (top->exStyle & WS_EX_LAYERED) ? top : nullptr;
}

// In screen coordinates. The window's region is kept relative to its corner, so it is moved there
// first; without a usable region the shape is the full rectangle.
gdi::Region WindowShape(const Window* w) {
    RECT r = ScreenWindowRect(w);
    gdi::Region rgn(r);
    if (w->region) {
        if (gdi::Region* shape = gdi::RegionOf(w->region)) {
            gdi::Region moved = *shape;
            moved.Offset(r.left, r.top);
            rgn = rgn.Intersect(moved);
        }
    }
    return rgn;
}

// Whether the window hides what lies behind it on the screen surface. Layered top-level windows
// draw elsewhere and are blended later, so the windows below them must stay fully painted.
bool CoversScreen(const Window* s) {
    return (s->style & WS_VISIBLE) && !(IsTopLevel(s) && (s->exStyle & WS_EX_LAYERED));
}

} // namespace

// Returns screen coordinates. Starts with the window's client or whole rectangle, cuts it by every
// ancestor on the way up, takes away the siblings in front, and finally the children if asked or
// if the style says so.
gdi::Region VisibleRegion(const Window* w, bool client, bool clipChildren) {
    // The desktop shows only where no ordinary window covers it.
    if (w == Desktop()) {
        gdi::Region rgn(w->rcWindow);
        for (Window* c : w->children) {
            if (CoversScreen(c)) {
                rgn = rgn.Subtract(WindowShape(c));
            }
        }
        return rgn;
    }
    if (!IsVisibleOnScreen(w)) {
        return gdi::Region();
    }
    Window* layeredRoot = LayeredRoot(w);
    gdi::Region rgn(client ? ScreenClientRect(w) : ScreenWindowRect(w));
    rgn = rgn.Intersect(WindowShape(w));
    for (const Window* a = w; a && a != Desktop(); a = a->parent) {
        const Window* p = a->parent;
        if (p && p != Desktop()) {
            rgn = rgn.Intersect(gdi::Region(ScreenClientRect(p))).Intersect(WindowShape(p));
        }
        bool top = p == Desktop();
        if (top && layeredRoot) {
            break; // a layered window has its own surface: nothing else covers it there
        }
        // Top-level windows are always cut by those in front. A child window is cut by its
        // siblings only with WS_CLIPSIBLINGS; without it, it may draw over them.
        if (!top && !(a->style & WS_CLIPSIBLINGS)) {
            continue;
        }
        // Children are listed top first, so those before `a` are in front of it, and the loop
        // stops at `a` itself.
        for (Window* s : p->children) {
            if (s == a) {
                break;
            }
            if (CoversScreen(s)) {
                rgn = rgn.Subtract(WindowShape(s));
            }
        }
    }
    if (clipChildren || (w->style & WS_CLIPCHILDREN)) {
        for (Window* c : w->children) {
            if (c->style & WS_VISIBLE) {
                rgn = rgn.Subtract(WindowShape(c));
            }
        }
    }
    // A layered window's surface holds the parts beyond the screen's edge too, so only windows
    // drawn on the screen surface are cut to it.
    if (!layeredRoot) {
        const gdi::Surface& s = ScreenSurface();
        rgn = rgn.Intersect(gdi::Region(RECT{0, 0, s.width, s.height}));
    }
    return rgn;
}

// A layered window given its image by UpdateLayeredWindow shows that image and gets no painting.
bool ShowsLayeredImage(Window* w) {
    // Asks the top-level window, so the children of a window that shows an image get no painting
    // either.
    Window* top = TopLevelOf(w);
    return top && IsTopLevel(top) && (top->exStyle & WS_EX_LAYERED) && top->layered.imageSet;
}

// Changes the pending state of `w` and, as the flags say, its children; it sends no messages.
// Regions are in window coordinates, and a null one means the whole window. A window that is not
// visible collects nothing.
void InvalidateWindowArea(Window* w, const gdi::Region* windowRegion, UINT flags) {
    if (!w || !IsVisibleOnScreen(w) || ShowsLayeredImage(w)) {
        return;
    }
    RECT full = {0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top};
    gdi::Region area = windowRegion ? windowRegion->Intersect(gdi::Region(full)) : gdi::Region(full);
    // Invalidation wins when both it and validation are asked for.
    if (flags & RDW_INVALIDATE) {
        if (!area.Empty()) {
            w->update = w->update.Union(area);
            if (flags & RDW_ERASE) {
                w->erasePending = true;
            }
            // The frame needs painting only when the area reaches beyond the client rectangle,
            // here moved into window coordinates.
            if (flags & RDW_FRAME) {
                RECT c = w->rcClient;
                OffsetRect(&c, -w->rcWindow.left, -w->rcWindow.top);
                if (!area.Subtract(gdi::Region(c)).Empty()) {
                    w->framePending = true;
                }
            }
        }
    } else if (flags & RDW_VALIDATE) {
        w->update = w->update.Subtract(area);
        if (flags & RDW_NOERASE) {
            w->erasePending = false;
        }
        if (flags & RDW_NOFRAME) {
            w->framePending = false;
        }
        // With nothing left to update, a pending erase or frame would have no area, so both are
        // dropped even without their flags.
        if (w->update.Empty()) {
            w->erasePending = false;
            w->framePending = false;
        }
    }
    // Makes the window get a WM_PAINT even while its update region is empty.
    if (flags & RDW_INTERNALPAINT) {
        w->internalPaint = true;
    }
    if (flags & RDW_NOINTERNALPAINT) {
        w->internalPaint = false;
    }
    if (flags & RDW_NOCHILDREN) {
        return;
    }
    // Without a flag about children, a parent that clips its children leaves them alone, and one
    // that does not passes the area on, because painting it would draw over them.
    if (!(flags & RDW_ALLCHILDREN) && (w->style & WS_CLIPCHILDREN)) {
        return;
    }
    // A child's rectangle is relative to its parent's client area, while `area` is relative to the
    // parent's window. With the client area at 4,23 and a child at 10,10, the point 20,40 becomes
    // 6,7 in the child.
    POINT co = {w->rcClient.left - w->rcWindow.left, w->rcClient.top - w->rcWindow.top};
    std::vector<HWND> kids;
    for (Window* c : w->children) {
        kids.push_back(c->hwnd);
    }
    for (HWND h : kids) {
        Window* c = FromHandle(h);
        if (!c || !(c->style & WS_VISIBLE)) {
            continue;
        }
        gdi::Region sub = area;
        sub.Offset(-(co.x + c->rcWindow.left), -(co.y + c->rcWindow.top));
        // The part of a child inside the area is all of its window, frame included.
        UINT childFlags = flags;
        if (flags & RDW_INVALIDATE) {
            childFlags |= RDW_FRAME;
        }
        if (!sub.Intersect(gdi::Region(RECT{0, 0, c->rcWindow.right - c->rcWindow.left,
                                            c->rcWindow.bottom - c->rcWindow.top}))
                 .Empty()) {
            // An internal paint request is for the window it was made on and is not handed down.
            InvalidateWindowArea(c, &sub, childFlags & ~RDW_INTERNALPAINT);
        }
    }
}

// Walks the window tree and gives every window just the part of the region where it is visible,
// for example when a window moved away and uncovered others. `except` is left out with all its
// descendants.
void InvalidateScreenRegion(const gdi::Region& screenRegion, const Window* except) {
    if (screenRegion.Empty()) {
        return;
    }
    std::vector<Window*> stack = {Desktop()};
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        if (except && (w == except || IsDescendant(except, w))) {
            continue;
        }
        // Skipping happens before the children are pushed, so the whole subtree is passed over. A
        // layered window's pixels are its own and are not lost when the screen changes.
        if (w != Desktop() && (!(w->style & WS_VISIBLE) || (IsTopLevel(w) && (w->exStyle & WS_EX_LAYERED)))) {
            continue;
        }
        gdi::Region part = screenRegion.Intersect(VisibleRegion(w, false, false));
        if (!part.Empty()) {
            POINT o = w == Desktop() ? POINT{0, 0} : WindowOrigin(w);
            part.Offset(-o.x, -o.y);
            // The walk reaches the children by itself, so the call must not go down as well, or
            // they would be invalidated beyond their visible part.
            InvalidateWindowArea(w, &part, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_NOCHILDREN);
        }
        for (Window* c : w->children) {
            stack.push_back(c);
        }
    }
}

// Depth first: a parent comes before its children, and front children before those behind. Nothing
// is marked as done, so the same window is returned until its update region is emptied and its
// internal paint flag cleared.
Window* NextWindowToPaint(Window* root) {
    if (!root) {
        return nullptr;
    }
    if ((root == Desktop() || IsVisibleOnScreen(root)) && (!root->update.Empty() || root->internalPaint)) {
        return root;
    }
    // Nothing below a hidden window can be visible, so its children are not searched.
    if (root != Desktop() && !(root->style & WS_VISIBLE)) {
        return nullptr;
    }
    for (Window* c : root->children) {
        if (Window* w = NextWindowToPaint(c)) {
            return w;
        }
    }
    return nullptr;
}

// Makes the surface on first use and fits it to the window's size. A change of size clears the
// pixels, so the contents must be painted or copied again; the Surface object itself stays the
// same.
gdi::Surface* LayeredSurfaceFor(Window* w) {
    LayeredState& l = w->layered;
    int cw = std::max<int>(0, w->rcWindow.right - w->rcWindow.left);
    int ch = std::max<int>(0, w->rcWindow.bottom - w->rcWindow.top);
    if (!l.surface) {
        l.surface = std::make_unique<gdi::Surface>();
        // What the window paints shows on the screen where the window lies. The surface lives and dies
        // with the window.
        l.surface->damaged = [w](const RECT& r) {
            POINT o = WindowOrigin(w);
            RECT onScreen = r;
            OffsetRect(&onScreen, o.x, o.y);
            DamageScreen(onScreen);
        };
    }
    if (l.surface->width != cw || l.surface->height != ch || !l.surface->bits) {
        // At least one pixel is allocated even for an empty window, so `bits` is never null and
        // the test above does not allocate again every time.
        l.pixels.assign(static_cast<size_t>(std::max(cw, 1)) * std::max(ch, 1) * 4, 0);
        l.surface->width = cw;
        l.surface->height = ch;
        l.surface->stride = cw * 4;
        l.surface->bits = l.pixels.data();
    }
    return l.surface.get();
}

// The DCs go first, because they may draw on the surface that the reset destroys.
void DropLayeredState(Window* w) {
    ReleaseWindowDCs(w);
    w->layered = LayeredState();
}

// The display DCs handed out in this file come from here. `extra` is in screen coordinates and is
// either kept or, with `exclude`, cut out; a null window means the whole screen. The DC stays
// listed until ReleaseLiveDC or ReleaseWindowDCs.
HDC AcquireDC(Window* w, bool windowDC, bool clipChildren, bool clipSiblings, const gdi::Region* extra,
              bool exclude) {
    gdi::Surface* surface = &ScreenSurface();
    POINT origin = {0, 0};
    gdi::Region visible;
    HWND hwnd = w ? w->hwnd : nullptr;
    if (!w || w == Desktop()) {
        // The screen DC and the desktop's own DCs cover everything; painting the desktop itself (its
        // erase and WM_PAINT) stays under the windows.
        const gdi::Surface& s = ScreenSurface();
        visible =
            clipChildren && w ? VisibleRegion(w, false, false) : gdi::Region(RECT{0, 0, s.width, s.height});
        if (extra) {
            visible = exclude ? visible.Subtract(*extra) : visible.Intersect(*extra);
        }
        hwnd = w ? w->hwnd : nullptr;
    } else {
        Window* layeredRoot = LayeredRoot(w);
        origin = windowDC ? WindowOrigin(w) : ClientOrigin(w);
        visible = VisibleRegion(w, !windowDC, clipChildren);
        (void)clipSiblings;
        // The surface's 0,0 is the layered window's corner, so origin and region move there: with
        // the window at 100,50, a child's client area at 110,80 gets the origin 10,30.
        if (layeredRoot) {
            surface = LayeredSurfaceFor(layeredRoot);
            POINT ro = WindowOrigin(layeredRoot);
            origin.x -= ro.x;
            origin.y -= ro.y;
            visible.Offset(-ro.x, -ro.y);
        }
        if (extra) {
            gdi::Region e = *extra;
            if (layeredRoot) {
                POINT ro = WindowOrigin(layeredRoot);
                e.Offset(-ro.x, -ro.y);
            }
            visible = exclude ? visible.Subtract(e) : visible.Intersect(e);
        }
        if (ShowsLayeredImage(w)) {
            visible = gdi::Region(); // drawing cannot change the image shown
        }
    }
    HDC dc = gdi::CreateDisplayDC(surface, origin, visible, hwnd);
    LiveDC live = {dc, hwnd, windowDC, clipChildren, clipSiblings, extra != nullptr, exclude, {}};
    // Kept as a copy, still in screen coordinates, because the caller's region may be gone when
    // the clipping is next worked out.
    if (extra) {
        live.extra = *extra;
    }
    LiveDCs().push_back(live);
    return dc;
}

// Gives every outstanding window DC its current origin and visible region; needed whenever these
// change while a program holds a DC. DCs of the screen and the desktop keep the region they were
// made with.
void RefreshLiveDCs() {
    for (LiveDC& d : LiveDCs()) {
        Window* w = d.hwnd ? FromHandle(d.hwnd) : nullptr;
        if (!w || w == Desktop()) {
            continue;
        }
        Window* layeredRoot = LayeredRoot(w);
        POINT origin = d.windowDC ? WindowOrigin(w) : ClientOrigin(w);
        gdi::Region visible = VisibleRegion(w, !d.windowDC, d.clipChildren);
        // Applied before the shift to the layered surface, while both regions are still in screen
        // coordinates; AcquireDC shifts both first, with the same result.
        if (d.hasExtra) {
            visible = d.exclude ? visible.Subtract(d.extra) : visible.Intersect(d.extra);
        }
        if (layeredRoot) {
            POINT ro = WindowOrigin(layeredRoot);
            origin.x -= ro.x;
            origin.y -= ro.y;
            visible.Offset(-ro.x, -ro.y);
        }
        if (ShowsLayeredImage(w)) {
            visible = gdi::Region();
        }
        gdi::UpdateDisplayDC(d.dc, origin, visible);
    }
}

// Matches the window's own handle only; the DCs of its children stay. erase() returns the next
// entry, so the iterator advances only when nothing was removed.
void ReleaseWindowDCs(Window* w) {
    auto& v = LiveDCs();
    for (auto it = v.begin(); it != v.end();) {
        if (it->hwnd == w->hwnd) {
            gdi::DestroyDisplayDC(it->dc);
            it = v.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns false for a DC that is not listed, which makes a second release harmless: the DC is
// destroyed only while its entry exists.
bool ReleaseLiveDC(HDC dc) {
    auto& v = LiveDCs();
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->dc == dc) {
            gdi::DestroyDisplayDC(dc);
            v.erase(it);
            return true;
        }
    }
    return false;
}

// Back to a blank screen: every DC handed out is destroyed, the pixels are zeroed, and layered
// windows are allowed again. The surface keeps its memory and size.
void ResetScreen() {
    for (LiveDC& d : LiveDCs()) {
        gdi::DestroyDisplayDC(d.dc);
    }
    LiveDCs().clear();
    Screen& s = S();
    std::memset(s.surface.bits, 0, static_cast<size_t>(s.surface.stride) * s.surface.height);
    // Without a kept frame the next present composes the whole screen, so no old pixels survive in
    // it.
    s.frame.reset();
    s.layeredPresent = true;
    s.damage = {0, 0, 0, 0};
}

// For changes not drawn through the screen surface, such as those of layered windows. It uses the
// surface's own callback, so they are recorded just like drawing.
void DamageScreen(const RECT& r) {
    if (!IsRectEmpty(&r) && ScreenSurface().damaged) {
        ScreenSurface().damaged(r);
    }
}

// With a backend that does not present, the damage is left to accumulate.
void PresentNow() {
    if (DisplayBackend().Presents()) {
        PresentIfDamaged();
    }
}

namespace {

// The update region's client part, in client coordinates.
gdi::Region ClientUpdate(Window* w) {
    RECT c = w->rcClient;
    OffsetRect(&c, -w->rcWindow.left, -w->rcWindow.top);
    gdi::Region r = w->update.Intersect(gdi::Region(c));
    r.Offset(-c.left, -c.top);
    return r;
}

// The flag is cleared before sending, so a handler that invalidates the frame again leaves a new
// request. The handler may destroy the window; callers look the handle up again before using it.
void SendNcPaintIfPending(Window* w) {
    if (!w->framePending) {
        return;
    }
    w->framePending = false;
    Send(w, WM_NCPAINT, 1, 0);
}

// True when nothing was pending or the handler reported the background erased. The update region
// stays, so the WM_PAINT still follows.
bool EraseIfPending(Window* w) {
    if (!w->erasePending) {
        return true;
    }
    w->erasePending = false;
    gdi::Region clip = ClientUpdate(w);
    POINT o = ClientOrigin(w);
    clip.Offset(o.x, o.y);
    // The clip has been moved to screen coordinates, as AcquireDC expects. For the desktop the
    // windows in front are cut out as well, or its background would be drawn over them.
    HDC dc = AcquireDC(w, false, w == Desktop(), false, &clip, false);
    LRESULT r = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // If the handler destroyed the window and its DCs with it, the entry is already gone and this
    // does nothing.
    ReleaseLiveDC(dc);
    return r != 0;
}

// Sends the pending messages at once, parent before children. Any handler can destroy windows, so
// the handle is checked again after each one before `w` is used.
void UpdateNow(Window* w, bool eraseOnly, bool children) {
    HWND hwnd = w->hwnd;
    if (IsVisibleOnScreen(w)) {
        if (eraseOnly) {
            SendNcPaintIfPending(w);
            if (FromHandle(hwnd)) {
                EraseIfPending(w);
            }
        } else if (!w->update.Empty() || w->internalPaint) {
            Send(w, WM_PAINT, 0, 0);
            // Cleared here too, for a handler that never calls BeginPaint.
            if (Window* again = FromHandle(hwnd)) {
                again->internalPaint = false;
            }
        }
    }
    if (!children || !FromHandle(hwnd)) {
        return;
    }
    // Handles are collected first because the handlers may create, destroy or reorder children
    // while the loop runs.
    std::vector<HWND> kids;
    for (Window* c : w->children) {
        kids.push_back(c->hwnd);
    }
    for (HWND h : kids) {
        if (Window* c = FromHandle(h)) {
            UpdateNow(c, eraseOnly, true);
        }
    }
}

} // namespace

// Paints frames and backgrounds of the whole subtree, leaving each window's WM_PAINT pending.
void EraseNow(Window* root) {
    UpdateNow(root, true, true);
}

// Where a layered window shows nothing (its colour key, or alpha 0 in its image) the mouse goes through.
bool LayeredPixelTransparent(const Window* w, int x, int y) {
    const LayeredState& l = w->layered;
    // The point is relative to the window's corner. Outside the surface, or without one, the
    // window keeps the mouse.
    if (!l.surface || x < 0 || y < 0 || x >= l.surface->width || y >= l.surface->height) {
        return false;
    }
    const uint8_t* p = l.surface->bits + static_cast<size_t>(y) * l.surface->stride + x * 4;
    // Pixels are stored blue, green, red, alpha, while RGB() takes red first.
    COLORREF rgb = RGB(p[2], p[1], p[0]);
    if (l.imageSet) {
        return ((l.flags & ULW_COLORKEY) && rgb == l.key) || ((l.flags & ULW_ALPHA) && p[3] == 0);
    }
    // The constant alpha is not looked at: a window faded to 0 by its attributes still takes the
    // mouse, and only key-coloured pixels let it through.
    return l.attributesSet && (l.flags & LWA_COLORKEY) && rgb == l.key;
}

namespace {

// A layered window as composed: its pixels and how they blend, where they lie on the screen, and the
// part of the screen it shows on (clipped by the screen and by the ordinary windows above it). A copy:
// another thread composes with the last one made.
struct Plate {
    bool image = false; // an UpdateLayeredWindow image (premultiplied), else painted pixels
    COLORREF key = 0;
    BYTE alpha = 255;
    // Holds ULW_ flags for an image and LWA_ flags for painted pixels, so `image` has to be
    // checked before a bit is tested.
    DWORD flags = 0;
    RECT own = {0, 0, 0, 0}; // where the pixels lie (screen coordinates)
    std::vector<uint32_t> pixels;
    gdi::Region area;
};

// Makes `p` a copy of the window's look, reusing its pixel buffer.
void CopyPlate(const Window* w, gdi::Region area, Plate& p) {
    const LayeredState& l = w->layered;
    // The window must have a surface; PublishPlates picks only windows that do.
    const gdi::Surface& src = *l.surface;
    p.image = l.imageSet;
    p.key = l.key;
    p.alpha = l.alpha;
    p.flags = l.flags;
    POINT o = WindowOrigin(w);
    p.own = {o.x, o.y, o.x + src.width, o.y + src.height};
    // Rows are packed here, width pixels each, whatever the stride of the source.
    p.pixels.resize(static_cast<size_t>(src.width) * src.height);
    for (int y = 0; y < src.height; ++y) {
        std::memcpy(&p.pixels[static_cast<size_t>(y) * src.width],
                    src.bits + static_cast<size_t>(y) * src.stride, static_cast<size_t>(src.width) * 4);
    }
    // Keeping the area inside the pixels' own rectangle is what keeps ComposeArea's index into
    // `pixels` in bounds.
    p.area = area.Intersect(gdi::Region(p.own));
}

// The plates the last composition on the user-interface thread used, top first; guarded by the screen
// lock.
std::vector<Plate>& Published() {
    static std::vector<Plate> plates;
    return plates;
}

// Publishes the layered windows to compose, top first. Each is clipped by the ordinary top-level
// windows above it, so that what the screen shows agrees with hit testing, which follows the z-order.
void PublishPlates(int width, int height) {
    std::vector<Plate>& plates = Published();
    // A window can be shown as layered before its surface exists only if nothing made one; without
    // it there is nothing to copy.
    auto shown = [](const Window* w) {
        return (w->style & WS_VISIBLE) && IsLayeredShown(w) && w->layered.surface;
    };
    const auto& order = Desktop()->children; // top first
    // Counting first lets the loop end after the last layered window, since ordinary windows below
    // it cannot cover any of them.
    size_t left = static_cast<size_t>(std::count_if(order.begin(), order.end(), shown));
    size_t used = 0;
    const gdi::Region screen(RECT{0, 0, width, height});
    // Grows with the shape of each ordinary window passed on the way down, so at any point it
    // holds exactly what lies in front of the next window.
    gdi::Region above;
    for (auto it = order.begin(); it != order.end() && left > 0; ++it) {
        const Window* w = *it;
        if (!(w->style & WS_VISIBLE)) {
            continue;
        }
        if (shown(w)) {
            --left;
            gdi::Region area = WindowShape(w).Intersect(screen).Subtract(above);
            if (!area.Empty()) {
                // Entries of the last composition are reused with their pixel buffers, and the
                // list grows only when more windows show than before.
                if (used == plates.size()) {
                    plates.emplace_back();
                }
                CopyPlate(w, std::move(area), plates[used++]);
            }
        } else if (CoversScreen(w)) {
            above = above.Union(WindowShape(w));
        }
    }
    // Drops the entries of windows that no longer show.
    plates.resize(used);
}

// Blends `count` pixels of a layered window over the screen's.
void BlendSpan(const Plate& l, const uint8_t* src, uint8_t* dst, int count) {
    // The alpha byte of the destination is not touched, so it stays opaque as CopyOpaque left it.
    for (int i = 0; i < count; ++i, src += 4, dst += 4) {
        const uint8_t* p = src;
        uint8_t* d = dst;
        COLORREF rgb = RGB(p[2], p[1], p[0]);
        if (l.image) {
            if ((l.flags & ULW_COLORKEY) && rgb == l.key) {
                continue;
            }
            // An opaque image ignores both its own alpha and the constant one.
            if (l.flags & ULW_OPAQUE) {
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
                continue;
            }
            // The image is premultiplied: the constant alpha scales colour and alpha alike.
            unsigned ca = l.alpha;
            unsigned sa = (l.flags & ULW_ALPHA) ? p[3] : 255;
            // Adding 127 before dividing by 255 rounds to nearest. Pixel alpha 128 with constant
            // alpha 128 gives 64; a channel of 128 over 200 then becomes 64 + 150 = 214.
            unsigned a = (sa * ca + 127) / 255;
            for (int c = 0; c < 3; ++c) {
                unsigned v = (p[c] * ca + 127) / 255 + (d[c] * (255 - a) + 127) / 255;
                // An image whose colours exceed its alpha, so not truly premultiplied, can add up
                // to more than 255; the limit stops it from wrapping to a dark value.
                d[c] = static_cast<uint8_t>(std::min(255u, v));
            }
        } else {
            if ((l.flags & LWA_COLORKEY) && rgb == l.key) {
                continue;
            }
            // Without LWA_ALPHA the pixels replace the screen's. Here the two weights add up to
            // 255, so the sum cannot overflow and needs no limit: 255 at alpha 128 over 0 gives
            // 128.
            unsigned a = (l.flags & LWA_ALPHA) ? l.alpha : 255;
            for (int c = 0; c < 3; ++c) {
                d[c] = static_cast<uint8_t>((p[c] * a + d[c] * (255 - a) + 127) / 255);
            }
        }
    }
}

// Copies `count` screen pixels, alpha made opaque.
void CopyOpaque(const uint8_t* src, uint32_t* dst, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Four pixels at a time, with unaligned loads and stores because a damaged area may start at
    // any column. Ten pixels take two rounds, and the loop below does the last two.
    for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<size_t>(i) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(v, opaque));
    }
#endif
    // The remaining pixels, or all of them where SSE2 is not available.
    for (; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, src + static_cast<size_t>(i) * 4, 4);
        dst[i] = v | 0xFF000000u;
    }
}

// Composes `area` (inside the screen) of the screen surface and the published plates into `out`, a
// frame of the screen's size; the screen lock is held.
void ComposeArea(const RECT& area, uint32_t* out) {
    const gdi::Surface& s = ScreenSurface();
    const int width = s.width;
    const int columns = area.right - area.left;
    if (columns <= 0) {
        return;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        // The surface's rows are a padded stride apart, the frame's exactly `width` pixels, so the
        // two offsets are worked out differently.
        CopyOpaque(s.bits + static_cast<size_t>(y) * s.stride + area.left * 4,
                   &out[static_cast<size_t>(y) * width + area.left], columns);
    }
    const std::vector<Plate>& plates = Published();
    // The plates are listed top first, so going backwards blends the lowest window first and the
    // front one last.
    for (auto it = plates.rbegin(); it != plates.rend(); ++it) {
        const Plate& plate = *it;
        const int stride = plate.own.right - plate.own.left;
        for (const RECT& whole : plate.area.Rects()) {
            RECT r;
            if (!IntersectRect(&r, &whole, &area)) {
                continue;
            }
            for (int y = r.top; y < r.bottom; ++y) {
                // From screen position to the plate's own pixels: for a plate 40 wide at 100,50,
                // the screen pixel 110,52 is index 2 * 40 + 10 = 90.
                const uint32_t* sp =
                    &plate
                         .pixels[static_cast<size_t>(y - plate.own.top) * stride + (r.left - plate.own.left)];
                uint32_t* dp = &out[static_cast<size_t>(y) * width + r.left];
                BlendSpan(plate, reinterpret_cast<const uint8_t*>(sp), reinterpret_cast<uint8_t*>(dp),
                          r.right - r.left);
            }
        }
    }
}

// Publishes the layered windows as they are now, then composes `area` of the screen into `frame`.
void ComposeInto(const RECT& area, uint32_t* frame) {
    // Held over publishing and composing together, so that another thread in ComposeShown never
    // sees half-copied plates or pixels.
    std::lock_guard<std::recursive_mutex> lock(gdi::ScreenLock());
    const gdi::Surface& s = ScreenSurface();
    // The plates are published for the whole screen even when the area is small, because
    // ComposeShown may use them later for any other area.
    PublishPlates(s.width, s.height);
    RECT screen = {0, 0, s.width, s.height};
    RECT r;
    if (IntersectRect(&r, &area, &screen)) {
        ComposeArea(r, frame);
    }
}

} // namespace

void PresentIfDamaged() {
    Screen& s = S();
    if (IsRectEmpty(&s.damage)) {
        return;
    }
    RECT d = s.damage;
    // Cleared before composing, so that damage arriving from now on belongs to the next present.
    s.damage = {0, 0, 0, 0};
    const int w = s.surface.width;
    const int h = s.surface.height;
    // A new frame holds no picture yet, so the first time the whole screen is composed, however
    // small the damage; afterwards the damaged rectangle is enough.
    if (!s.frame) {
        s.frame = std::make_unique<PixelBlock>(static_cast<size_t>(w) * h * 4);
        ComposeInto(RECT{0, 0, w, h}, Frame(s));
    } else {
        ComposeInto(d, Frame(s));
    }
    DisplayBackend().Present(Frame(s), w, h, d);
}

} // namespace detail

// Composes into a buffer of its own, so neither the kept frame nor the pending damage changes. It
// reads the window tree and replaces the published plates, unlike ComposeShown.
std::vector<uint32_t> ComposeScreen(int& width, int& height) {
    using namespace detail;
    const gdi::Surface& s = ScreenSurface();
    width = s.width;
    height = s.height;
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    ComposeInto(RECT{0, 0, width, height}, out.data());
    return out;
}

void ComposeShown(const RECT& area, uint32_t* frame) {
    using namespace detail;
    // Reads no windows, only the screen's pixels and the plates published last, which is why
    // another thread may call it. Pixels of `frame` outside the area are left as they are.
    std::lock_guard<std::recursive_mutex> lock(gdi::ScreenLock());
    const gdi::Surface& s = ScreenSurface();
    RECT r;
    RECT screen = {0, 0, s.width, s.height};
    if (IntersectRect(&r, &area, &screen)) {
        ComposeArea(r, frame);
    }
}

bool Screenshot(const char* path) {
    int w, h;
    std::vector<uint32_t> px = ComposeScreen(w, h);
    // Borrows the composed pixels, whose rows are packed, so `px` has to outlive the writing.
    gdi::Surface s;
    s.width = w;
    s.height = h;
    s.stride = w * 4;
    s.bits = reinterpret_cast<uint8_t*>(px.data());
    return gdi::WritePng(s, path);
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;
using namespace platform::user::detail;

// ---------------------------------------------------------------------------------------------------
// Update regions

namespace {
// Callers give areas relative to the client area, but update regions are kept relative to the
// window's corner.
gdi::Region ClientToWindowRegion(Window* w, const gdi::Region& clientRegion) {
    gdi::Region r = clientRegion;
    r.Offset(w->rcClient.left - w->rcWindow.left, w->rcClient.top - w->rcWindow.top);
    return r;
}

gdi::Region WholeClientInWindowCoords(Window* w) {
    RECT c = w->rcClient;
    OffsetRect(&c, -w->rcWindow.left, -w->rcWindow.top);
    return gdi::Region(c);
}
} // namespace

namespace {

RedrawObserver& TheRedrawObserver() {
    static RedrawObserver observer;
    return observer;
}

// The common body of the redraw, invalidate, validate and update calls: first it changes the
// pending state, then it sends messages if asked. A null handle means the desktop.
BOOL Redraw(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
    Window* w = hwnd ? FromHandle(hwnd) : Desktop();
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT)) {
        gdi::Region area;
        bool given = false;
        // A region takes precedence over the rectangle. A handle that is no region counts as no
        // area given, and so means everything.
        if (rgn) {
            if (gdi::Region* r = gdi::RegionOf(rgn)) {
                area = ClientToWindowRegion(w, *r);
                given = true;
            }
        } else if (rect) {
            area = ClientToWindowRegion(w, gdi::Region(*rect));
            given = true;
        }
        if (!given) {
            // Without an area, invalidation covers the client part, or the whole window when the
            // frame is wanted too.
            if (flags & RDW_FRAME) {
                area = gdi::Region(
                    RECT{0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top});
            } else {
                area = WholeClientInWindowCoords(w);
            }
            // Validating everything has to include the frame, or its part of the update region
            // would stay behind and cause another WM_PAINT.
            if (flags & RDW_VALIDATE) {
                area = gdi::Region(
                    RECT{0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top});
            }
        }
        // The desktop is marked here with the whole area, because the walk would give it only what
        // no window covers; the walk then hands every window its visible part.
        if (w == Desktop() && (flags & RDW_ALLCHILDREN) && (flags & RDW_INVALIDATE)) {
            w->update = w->update.Union(area);
            w->erasePending = w->erasePending || (flags & RDW_ERASE);
            InvalidateScreenRegion(area, nullptr);
        } else {
            InvalidateWindowArea(w, &area, flags);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        bool children = !(flags & RDW_NOCHILDREN);
        // RDW_UPDATENOW wins over RDW_ERASENOW: WM_PAINT is sent, and frame and background are
        // painted when its handler calls BeginPaint.
        UpdateNow(w, !(flags & RDW_UPDATENOW), children);
    }
    return TRUE;
}

} // namespace

// Returns the observer set before, so that a caller can put it back.
RedrawObserver platform::user::SetRedrawObserver(RedrawObserver observer) {
    return std::exchange(TheRedrawObserver(), std::move(observer));
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
    // Called before anything changes, and even for a handle that then proves invalid.
    // InvalidateRect and the other calls below go straight to Redraw and are not reported.
    if (TheRedrawObserver()) {
        TheRedrawObserver()(hwnd, flags);
    }
    return Redraw(hwnd, rect, rgn, flags);
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // A null window means all windows on the screen, frames included.
    if (!hwnd) {
        return Redraw(nullptr, rect, nullptr,
                      RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME | (erase ? RDW_ERASE : 0));
    }
    return Redraw(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    return Redraw(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
    // Children keep their pending updates; only the window itself is validated.
    return Redraw(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL WINAPI ValidateRgn(HWND hwnd, HRGN rgn) {
    return Redraw(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return FALSE;
    }
    // Returns once the handlers have run. Children with something pending get their WM_PAINT after
    // the parent, since RDW_NOCHILDREN is not set.
    return Redraw(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return FALSE;
    }
    // Taken before any message is sent, so the result is the area found on entry, whatever the
    // handlers do. The update region is only read and not validated.
    gdi::Region r = ClientUpdate(w);
    if (erase && !r.Empty()) {
        SendNcPaintIfPending(w);
        if (FromHandle(hwnd)) {
            EraseIfPending(w);
        }
    }
    if (rect) {
        *rect = r.Bounds();
    }
    return r.Empty() ? FALSE : TRUE;
}

int WINAPI GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    Window* w = FromHandle(hwnd);
    gdi::Region* out = gdi::RegionOf(rgn);
    if (!w || !out) {
        // Unlike GetUpdateRect, the output is required: a handle that is no region is an error.
        return ERROR;
    }
    gdi::Region r = ClientUpdate(w);
    if (erase && !r.Empty()) {
        SendNcPaintIfPending(w);
        if (FromHandle(hwnd)) {
            EraseIfPending(w);
        }
    }
    *out = r;
    if (r.Empty()) {
        return NULLREGION;
    }
    // One rectangle makes a simple region and several a complex one.
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = FromHandle(hwnd);
    if (!w || !ps) {
        return nullptr;
    }
    // The frame comes first, while the update region is still in place; its handler may destroy
    // the window, hence the check that follows.
    SendNcPaintIfPending(w);
    if (!FromHandle(hwnd)) {
        return nullptr;
    }
    gdi::Region paint = ClientUpdate(w);
    bool erase = w->erasePending;
    // All pending state is cleared before WM_ERASEBKGND is sent, so whatever the handler
    // invalidates counts as new and brings another WM_PAINT.
    w->erasePending = false;
    w->update = gdi::Region();
    w->internalPaint = false;
    w->framePending = false;
    gdi::Region clip = paint;
    POINT o = ClientOrigin(w);
    clip.Offset(o.x, o.y);
    // The update region becomes the DC's clip, so the program can change only what needed
    // painting, even if it draws everything.
    HDC dc = AcquireDC(w, false, w == Desktop(), false, &clip, false);
    *ps = {};
    ps->hdc = dc;
    ps->rcPaint = paint.Bounds();
    if (erase) {
        // TRUE tells the program that the background is still to be erased, because the handler
        // returned 0. With no erase pending it stays FALSE.
        ps->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (!ps) {
        return FALSE;
    }
    // BeginPaint already validated the window, so only the DC is left to give back.
    ReleaseLiveDC(ps->hdc);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Device contexts

HDC WINAPI GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    Window* w = hwnd ? FromHandle(hwnd) : nullptr;
    if (hwnd && !w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    gdi::Region extra;
    bool hasExtra = false;
    bool exclude = false;
    if (w && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && clip) {
        if (gdi::Region* r = gdi::RegionOf(clip)) {
            // Screen coordinates, as WM_NCPAINT hands it over.
            extra = *r;
            hasExtra = true;
            exclude = (flags & DCX_EXCLUDERGN) != 0;
        }
    }
    if (w && (flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE))) {
        // The update region is relative to the window's corner and is moved to screen coordinates
        // to match the clip region.
        gdi::Region u = w->update;
        POINT o = WindowOrigin(w);
        u.Offset(o.x, o.y);
        if (hasExtra) {
            // Two limits combine by intersection; two regions to leave out combine by union, as
            // leaving out both is the same as leaving out their union.
            extra = (flags & DCX_INTERSECTUPDATE) ? extra.Intersect(u) : extra.Union(u);
        } else {
            extra = u;
            hasExtra = true;
            exclude = (flags & DCX_EXCLUDEUPDATE) != 0;
        }
        if (flags & DCX_VALIDATE) {
            w->update = gdi::Region();
        }
    }
    // A clip handle that is no region counts as an empty one for a client DC, so nothing can be
    // drawn through it.
    if (w && (flags & DCX_INTERSECTRGN) && clip && (flags & DCX_WINDOW) == 0 && !hasExtra) {
        hasExtra = true;
    }
    return AcquireDC(w, (flags & DCX_WINDOW) != 0, (flags & DCX_CLIPCHILDREN) != 0,
                     (flags & DCX_CLIPSIBLINGS) != 0, hasExtra ? &extra : nullptr, exclude);
}

HDC WINAPI GetDC(HWND hwnd) {
    Window* w = hwnd ? FromHandle(hwnd) : nullptr;
    if (hwnd && !w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A null window gives the whole screen. Children are cut out only if the window has
    // WS_CLIPCHILDREN, which VisibleRegion checks itself.
    return AcquireDC(w, false, false, false, nullptr, false);
}

HDC WINAPI GetWindowDC(HWND hwnd) {
    Window* w = hwnd ? FromHandle(hwnd) : nullptr;
    if (hwnd && !w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return AcquireDC(w, true, false, false, nullptr, false);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    // The DC alone identifies the entry. The result is 0 for one that was not handed out here or
    // has already been released.
    return ReleaseLiveDC(dc) ? 1 : 0;
}

HWND WINAPI WindowFromDC(HDC dc) {
    return gdi::WindowOfDC(dc);
}

int WINAPI ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                          LPRECT updateRect, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return ERROR;
    }
    // The area to scroll is the scroll rectangle, or all of the client area, cut by the clip
    // rectangle and the client area, in client coordinates.
    RECT client = {0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
    RECT area = scroll ? *scroll : client;
    if (clip) {
        IntersectRect(&area, &area, clip);
    }
    IntersectRect(&area, &area, &client);
    // Move what is visible of the area on the screen, then repaint what was uncovered.
    gdi::Region visible = VisibleRegion(w, true, false);
    POINT o = ClientOrigin(w);
    RECT screenArea = area;
    OffsetRect(&screenArea, o.x, o.y);
    // Only visible pixels can be moved: where something covers the window, the screen holds
    // another window's picture.
    gdi::Region src = visible.Intersect(gdi::Region(screenArea));
    gdi::Region dst = src;
    dst.Offset(dx, dy);
    // Pixels may land only where the window is visible and inside the area. Rows 0..100 scrolled
    // by -10 go to -10..90, cut to 0..90, which leaves 90..100 uncovered.
    dst = dst.Intersect(visible).Intersect(gdi::Region(screenArea));
    {
        std::lock_guard<std::recursive_mutex> lock(gdi::ScreenLock());
        gdi::Surface& s = ScreenSurface();
        if (!dst.Empty() && !IsLayeredShown(TopLevelOf(w))) {
            // Only the rows the moved pixels come from.
            RECT from = src.Bounds();
            from.top = std::clamp<LONG>(from.top, 0, s.height);
            from.bottom = std::clamp<LONG>(from.bottom, from.top, s.height);
            // Source and destination overlap, so the rows are copied aside first; reading the
            // surface in place would pick up pixels already moved.
            std::vector<uint8_t> copy(s.bits + static_cast<size_t>(from.top) * s.stride,
                                      s.bits + static_cast<size_t>(from.bottom) * s.stride);
            for (const RECT& r : dst.Rects()) {
                for (int y = r.top; y < r.bottom; ++y) {
                    int sy = y - dy;
                    if (sy < 0 || sy >= s.height) {
                        continue;
                    }
                    for (int x = r.left; x < r.right; ++x) {
                        int sx = x - dx;
                        if (sx < 0 || sx >= s.width || !src.Contains(sx, sy)) {
                            continue;
                        }
                        std::memcpy(s.bits + static_cast<size_t>(y) * s.stride + x * 4,
                                    copy.data() + static_cast<size_t>(sy - from.top) * s.stride + sx * 4, 4);
                    }
                }
                // The pixels are written past any DC, so the change has to be reported here to be
                // presented.
                if (s.damaged) {
                    s.damaged(r);
                }
            }
        }
    }
    gdi::Region uncovered = gdi::Region(screenArea).Subtract(dst);
    uncovered.Offset(-o.x, -o.y);
    if (flags & SW_SCROLLCHILDREN) {
        for (Window* c : w->children) {
            RECT cr = c->rcWindow;
            POINT tl = {cr.left, cr.top};
            // A child moves if its top left corner lies in the scrolled area; both are in client
            // coordinates. Its pixels have moved already, hence SWP_NOREDRAW.
            if (PtInRect(&area, tl)) {
                SetWindowPosInternal(c, nullptr, cr.left + dx, cr.top + dy, 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            }
        }
    }
    // Both outputs get the uncovered area in client coordinates, whether or not it is invalidated.
    if (update) {
        if (gdi::Region* u = gdi::RegionOf(update)) {
            *u = uncovered;
        }
    }
    if (updateRect) {
        *updateRect = uncovered.Bounds();
    }
    if (flags & SW_INVALIDATE) {
        gdi::Region wr = ClientToWindowRegion(w, uncovered);
        InvalidateWindowArea(w, &wr,
                             RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                                 ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    }
    if (uncovered.Empty()) {
        return NULLREGION;
    }
    return uncovered.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL WINAPI ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    // The children move along only when the whole client area scrolls, that is, without a scroll
    // rectangle.
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

BOOL WINAPI LockWindowUpdate(HWND) {
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Layered windows

namespace {

LayeredObserver& Observer() {
    static LayeredObserver observer;
    return observer;
}

// Gives the observer a snapshot: the pixels are copied, so it may keep them after the window
// changes or goes.
void Report(const Window* w) {
    const LayeredState& l = w->layered;
    LayeredUpdate u;
    u.hwnd = w->hwnd;
    u.image = l.imageSet;
    u.rect = ScreenWindowRect(w);
    u.alpha = l.alpha;
    u.flags = l.flags;
    u.key = l.key;
    const auto& order = w->parent->children;
    auto it = std::find(order.begin(), order.end(), w);
    // The neighbour in front, as the list is top first; null when the window is already at the
    // top.
    u.insertAfter = it == order.begin() || it == order.end() ? nullptr : (*(it - 1))->hwnd;
    if (const gdi::Surface* s = l.surface.get(); s && s->bits) {
        std::lock_guard<std::recursive_mutex> lock(gdi::ScreenLock());
        u.width = s->width;
        u.height = s->height;
        u.pixels.resize(static_cast<size_t>(s->width) * s->height);
        for (int y = 0; y < s->height; ++y) {
            std::memcpy(&u.pixels[static_cast<size_t>(y) * s->width],
                        s->bits + static_cast<size_t>(y) * s->stride, static_cast<size_t>(s->width) * 4);
        }
    }
    // The screen lock has been released by now, so the observer runs without holding up a thread
    // that composes.
    Observer()(u);
}

// The window's new look reaches the observer and the display at once: an animation that sleeps between
// its frames on this thread never lets the message loop present them.
void LayeredUpdated(Window* w) {
    // A change of key or alpha affects every pixel, so the whole window counts as damaged even if
    // none was redrawn.
    DamageScreen(ScreenWindowRect(w));
    if (Observer()) {
        Report(w);
    }
    PresentNow();
}

} // namespace

LayeredObserver platform::user::SetLayeredObserver(LayeredObserver observer) {
    return std::exchange(Observer(), std::move(observer));
}

BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    Window* w = FromHandle(hwnd);
    if (!LayeredCapability()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (!w || !IsTopLevel(w) || !(w->exStyle & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LayeredState& l = w->layered;
    bool first = !l.attributesSet;
    // The window goes back to showing what it paints: ShowsLayeredImage becomes false and drawing
    // reaches the surface again.
    l.imageSet = false;
    l.attributesSet = true;
    l.key = key;
    l.alpha = alpha;
    l.flags = flags;
    // Ensures the surface exists before the window is composed, since windows without one are left
    // out.
    LayeredSurfaceFor(w);
    // The first time there is nothing painted to show, so the window and all its children are
    // invalidated. Later calls change only how the existing pixels blend.
    if (first) {
        RefreshLiveDCs();
        InvalidateWindowArea(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    LayeredUpdated(w);
    return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    Window* w = FromHandle(hwnd);
    if (!LayeredCapability()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    // A window shown by UpdateLayeredWindow has no attributes to report and is refused.
    if (!w || !(w->exStyle & WS_EX_LAYERED) || !w->layered.attributesSet) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (key) {
        *key = w->layered.key;
    }
    if (alpha) {
        *alpha = w->layered.alpha;
    }
    if (flags) {
        *flags = w->layered.flags;
    }
    return TRUE;
}

BOOL WINAPI UpdateLayeredWindow(HWND hwnd, HDC, POINT* dstPt, SIZE* size, HDC src, POINT* srcPt, COLORREF key,
                                BLENDFUNCTION* blend, DWORD flags) {
    Window* w = FromHandle(hwnd);
    if (!LayeredCapability()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    // Once attributes are set, an image is refused until the layered state is reset, as
    // DropLayeredState does.
    if (!w || !IsTopLevel(w) || !(w->exStyle & WS_EX_LAYERED) || w->layered.attributesSet) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (size && (size->cx < 0 || size->cy < 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    int x = dstPt ? dstPt->x : w->rcWindow.left;
    int y = dstPt ? dstPt->y : w->rcWindow.top;
    int cx = size ? size->cx : w->rcWindow.right - w->rcWindow.left;
    int cy = size ? size->cy : w->rcWindow.bottom - w->rcWindow.top;
    if (!dstPt) {
        swp |= SWP_NOMOVE;
    }
    if (!size) {
        swp |= SWP_NOSIZE;
    }
    // The window is moved or sized only if the caller gave a position or a size. Handlers run
    // during the change may destroy it, hence the check after it.
    if ((swp & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        SetWindowPosInternal(w, nullptr, x, y, cx, cy, swp);
        if (!FromHandle(hwnd)) {
            return FALSE;
        }
    }
    LayeredState& l = w->layered;
    // Fetched after the change of size, so the surface already has the new dimensions when the
    // pixels are copied.
    gdi::Surface* dst = LayeredSurfaceFor(w);
    // Without a source the earlier pixels stay, and only position, key, alpha and flags change.
    if (src) {
        gdi::Surface* s = gdi::SurfaceOfDC(src);
        if (!s) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        POINT sp = srcPt ? *srcPt : POINT{0, 0};
        std::lock_guard<std::recursive_mutex> lock(gdi::ScreenLock());
        for (int yy = 0; yy < dst->height; ++yy) {
            uint8_t* d = dst->bits + static_cast<size_t>(yy) * dst->stride;
            int sy = sp.y + yy;
            for (int xx = 0; xx < dst->width; ++xx) {
                int sx = sp.x + xx;
                // What the source does not cover becomes zero, transparent under ULW_ALPHA. From
                // column 10 of a source 50 wide, a window 60 wide gets its columns 0..39 copied
                // and 40..59 cleared.
                if (sy < 0 || sy >= s->height || sx < 0 || sx >= s->width) {
                    std::memset(d + xx * 4, 0, 4);
                } else {
                    std::memcpy(d + xx * 4, s->bits + static_cast<size_t>(sy) * s->stride + sx * 4, 4);
                }
            }
        }
    }
    bool first = !l.imageSet;
    l.imageSet = true;
    l.key = key;
    // Without blend settings the image is not faded; only the constant alpha of the structure is
    // used.
    l.alpha = blend ? blend->SourceConstantAlpha : 255;
    l.flags = flags;
    // The image replaces painting: nothing of the window is pending any more.
    w->update = gdi::Region();
    w->erasePending = w->framePending = false;
    // DCs handed out before get an empty visible region now, so that later drawing cannot change
    // the image.
    if (first) {
        RefreshLiveDCs();
    }
    LayeredUpdated(w);
    return TRUE;
}
