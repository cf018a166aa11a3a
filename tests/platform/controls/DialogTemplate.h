// Builds dialog templates in memory, classic or extended, as a resource compiler lays them out.
#pragma once

#include "platform/win32/win32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ctltest {

// Collects a dialog's header, font and items, then serialises them on demand. The setters return
// the builder so calls can be chained, and Bytes() changes nothing, so one template can be written
// more than once. Items are written in the order they were added, which becomes the dialog's tab
// order.
class DialogTemplate {
public:
    // Predefined classes, as templates name them by ordinal.
    static constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83,
                              kScrollBar = 0x84, kComboBox = 0x85;

    DialogTemplate(DWORD style, int x, int y, int cx, int cy, std::string title, bool extended = false)
        : style_(style), x_(x), y_(y), cx_(cx), cy_(cy), title_(std::move(title)), extended_(extended) {}

    // Adds DS_SETFONT with this font.
    DialogTemplate& Font(int pointSize, std::string face) {
        // The style bit and the font block must agree, because a reader looks for the block only
        // when the bit is set.
        style_ |= DS_SETFONT;
        point_ = pointSize;
        face_ = std::move(face);
        return *this;
    }
    // A control of a predefined class (kButton...) or of a class named by `className`.
    DialogTemplate& Item(uint16_t atom, std::string title, int id, DWORD style, int x, int y, int cx, int cy,
                         DWORD exStyle = 0) {
        // WS_CHILD and WS_VISIBLE are added here, so callers pass only the styles particular to
        // the control.
        items_.push_back(
            {atom, {}, std::move(title), id, DWORD(style | WS_CHILD | WS_VISIBLE), exStyle, x, y, cx, cy});
        return *this;
    }
    DialogTemplate& Item(std::string className, std::string title, int id, DWORD style, int x, int y, int cx,
                         int cy, DWORD exStyle = 0) {
        // Atom 0 makes Bytes() write the class name instead of an ordinal.
        items_.push_back({0, std::move(className), std::move(title), id, DWORD(style | WS_CHILD | WS_VISIBLE),
                          exStyle, x, y, cx, cy});
        return *this;
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        // Writes the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
        auto u16 = [&](uint32_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        // Windows-1252 text as UTF-16 (the tests use Latin-1 letters only).
        auto text = [&](const std::string& s) {
            // Reading through unsigned char keeps \xE7 as 0x00E7; a signed char would extend it to
            // 0xFFE7.
            for (unsigned char c : s) {
                u16(c);
            }
            u16(0);
        };
        // The words 1 and 0xFFFF mark an extended template, where a classic one begins with its
        // style. The extended form also puts the extended style before the style, the reverse of
        // the classic order, both here and in the items.
        if (extended_) {
            u16(1);
            u16(0xFFFF);
            u32(0); // help id
            u32(0); // extended style
            u32(style_);
        } else {
            u32(style_);
            u32(0);
        }
        u16(uint32_t(items_.size()));
        for (int v : {x_, y_, cx_, cy_}) {
            // Coordinates are signed 16-bit fields: -1 is written as 0xFFFF.
            u16(uint32_t(uint16_t(v)));
        }
        u16(0); // no menu
        u16(0); // the dialog class
        text(title_);
        if (style_ & DS_SETFONT) {
            u16(uint32_t(point_));
            if (extended_) {
                u16(400);
                b.push_back(0); // italic
                b.push_back(1); // character set
            }
            text(face_);
        }
        for (const ItemSpec& it : items_) {
            // Each item starts on a four-byte boundary counted from the start of the template: at
            // size 70 two zero bytes are added. Nothing is padded after the last item.
            while (b.size() % 4) {
                b.push_back(0);
            }
            if (extended_) {
                u32(0); // help id
                u32(it.exStyle);
                u32(it.style);
            } else {
                u32(it.style);
                u32(it.exStyle);
            }
            for (int v : {it.x, it.y, it.cx, it.cy}) {
                u16(uint32_t(uint16_t(v)));
            }
            // The id takes 32 bits in an extended item but 16 in a classic one, so a wrong width
            // would shift every field after it.
            if (extended_) {
                u32(uint32_t(it.id));
            } else {
                u16(uint32_t(uint16_t(it.id)));
            }
            // 0xFFFF announces an ordinal class; otherwise the field is a zero-terminated name.
            if (it.atom) {
                u16(0xFFFF);
                u16(it.atom);
            } else {
                text(it.className);
            }
            text(it.title);
            u16(0); // no creation data
        }
        return b;
    }

private:
    // One control as Bytes() writes it. A nonzero atom decides the class and className is then
    // empty.
    struct ItemSpec {
        uint16_t atom;
        std::string className;
        std::string title;
        int id;
        DWORD style, exStyle;
        int x, y, cx, cy;
    };
    DWORD style_;
    int x_, y_, cx_, cy_;
    std::string title_;
    bool extended_;
    int point_ = 8;
    std::string face_;
    std::vector<ItemSpec> items_;
};

} // namespace ctltest
