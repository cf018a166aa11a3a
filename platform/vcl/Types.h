// Points, sizes and rectangles of the forms library. They are the Win32 structures with constructors and
// a few helpers, so `&R` goes straight to any Win32 function that takes a RECT*; the fields keep their
// Win32 names (left, top, right, bottom; x, y; cx, cy). Right and bottom edges are exclusive.
#pragma once

#include "platform/rtl/wintypes.h"

namespace vcl {

struct TPoint : POINT {
    constexpr TPoint() : POINT{0, 0} {}
    constexpr TPoint(LONG X, LONG Y) : POINT{X, Y} {}
    constexpr TPoint(const POINT& p) : POINT(p) {}
    friend constexpr bool operator==(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(const TPoint& a, const TPoint& b) { return !(a == b); }
};

struct TSize : SIZE {
    constexpr TSize() : SIZE{0, 0} {}
    constexpr TSize(LONG cx, LONG cy) : SIZE{cx, cy} {}
    constexpr TSize(const SIZE& s) : SIZE(s) {}
    friend constexpr bool operator==(const TSize& a, const TSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

struct TRect : RECT {
    constexpr TRect() : RECT{0, 0, 0, 0} {}
    constexpr TRect(LONG Left, LONG Top, LONG Right, LONG Bottom) : RECT{Left, Top, Right, Bottom} {}
    constexpr TRect(const RECT& r) : RECT(r) {}
    constexpr TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr TPoint TopLeft() const { return TPoint(left, top); }
    constexpr TPoint BottomRight() const { return TPoint(right, bottom); }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(const POINT& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr void Offset(LONG dx, LONG dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void Inflate(LONG dx, LONG dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    friend constexpr bool operator==(const TRect& a, const TRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend constexpr bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }
};

constexpr TPoint Point(LONG X, LONG Y) {
    return TPoint(X, Y);
}
constexpr TRect Rect(LONG Left, LONG Top, LONG Right, LONG Bottom) {
    return TRect(Left, Top, Right, Bottom);
}
constexpr TRect Bounds(LONG Left, LONG Top, LONG Width, LONG Height) {
    return TRect(Left, Top, Left + Width, Top + Height);
}

// Packs a point into the 16-bit halves of a message parameter, as mouse messages carry it.
constexpr LPARAM PointToLParam(const POINT& p) {
    return LPARAM(uint32_t(uint16_t(int16_t(p.x))) | (uint32_t(uint16_t(int16_t(p.y))) << 16));
}
constexpr TPoint LParamToPoint(LPARAM l) {
    return TPoint(int16_t(uint16_t(uintptr_t(l) & 0xFFFF)), int16_t(uint16_t((uintptr_t(l) >> 16) & 0xFFFF)));
}

} // namespace vcl
