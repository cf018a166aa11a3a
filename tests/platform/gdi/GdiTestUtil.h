// A memory DC over a 32-bit DIB section, and pixel tables: a picture as rows of characters, one per
// pixel, so a test states exactly which pixels a call must touch.
#pragma once

#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gditest {

using Rows = std::vector<std::string>;

inline uint32_t Px(COLORREF c, uint8_t alpha = 0) {
    return uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 | uint32_t(GetRValue(c)) << 16 |
           uint32_t(alpha) << 24;
}

struct Dib {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int w = 0, h = 0;
    bool topDown = true;

    Dib(int width, int height, uint32_t fill = 0, bool top = true) : w(width), h(height), topDown(top) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = topDown ? -h : h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
        Fill(fill);
    }
    ~Dib() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    uint32_t& operator()(int x, int y) {
        return bits[size_t(topDown ? y : h - 1 - y) * size_t(w) + size_t(x)];
    }
    uint32_t At(int x, int y) const { return bits[size_t(topDown ? y : h - 1 - y) * size_t(w) + size_t(x)]; }
    void Fill(uint32_t v) {
        for (int i = 0; i < w * h; ++i)
            bits[i] = v;
    }
    // The picture with each pixel shown by its character in `legend` (whole 32-bit values), '?' for any
    // other value.
    Rows Map(const std::map<uint32_t, char>& legend) const {
        Rows out;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                auto it = legend.find(At(x, y));
                row += it == legend.end() ? '?' : it->second;
            }
            out.push_back(row);
        }
        return out;
    }
    // Pixels that differ from `background` shown as '#', the rest as '.'.
    Rows Ink(uint32_t background) const {
        Rows out;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x)
                row += At(x, y) == background ? '.' : '#';
            out.push_back(row);
        }
        return out;
    }
};

// Selects an object for the lifetime of the guard and deletes it afterwards.
struct Selected {
    HDC dc;
    HGDIOBJ obj, old;
    Selected(HDC d, HGDIOBJ o) : dc(d), obj(o), old(SelectObject(d, o)) {}
    ~Selected() {
        SelectObject(dc, old);
        DeleteObject(obj);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
};

} // namespace gditest
