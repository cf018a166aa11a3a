// Builds small AVI files in memory for the reader and animation-control tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace avitest {

struct Rgb {
    uint8_t r, g, b;
};

class Bytes {
public:
    void u8(uint8_t v) { b.push_back(v); }
    // Low byte first whatever the host's byte order, as AVI files need: 0x1234 becomes 34 12. u32
    // builds on this with its low half first.
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    // Takes exactly four characters and no terminator, so s must hold at least four.
    void id(const char* s) {
        for (int i = 0; i < 4; ++i) {
            u8(uint8_t(s[i]));
        }
    }
    void add(const std::vector<uint8_t>& d) { b.insert(b.end(), d.begin(), d.end()); }
    std::vector<uint8_t> b;
};

// The size field leaves out the pad byte that keeps chunks on even offsets: 3 bytes of data give
// size 3 and 12 bytes in all.
inline std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& data) {
    Bytes w;
    w.id(id);
    w.u32(uint32_t(data.size()));
    w.add(data);
    if (data.size() % 2) {
        w.u8(0);
    }
    return w.b;
}

// The four-letter type counts as data, so a body of 10 bytes gets the size 14.
inline std::vector<uint8_t> List(const char* kind, const char* type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> d(type, type + 4);
    d.insert(d.end(), body.begin(), body.end());
    return Chunk(kind, d);
}

inline std::vector<Rgb> DefaultPalette() {
    static const uint8_t k[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<Rgb> p;
    for (const auto& c : k) {
        p.push_back(Rgb{c[0], c[1], c[2]});
    }
    return p;
}

// Frames hold bytes already encoded to fit width, height, bits and compression; Build copies them
// unchecked.
struct Spec {
    int width = 4;
    int height = 3; // negative: top-down rows
    int bits = 8;
    uint32_t compression = 1; // 0 uncompressed, 1 RLE8
    std::vector<Rgb> palette = DefaultPalette();
    std::vector<std::vector<uint8_t>> frames;
    uint32_t rate = 10; // frames per second (scale 1)
    bool audio = false;
};

// Works from the inside out, because each chunk's size precedes its data and must be known first.
// The headers go before the frames, and strh before strf within a stream.
inline std::vector<uint8_t> Build(const Spec& s) {
    // Only strf keeps the sign that marks top-down rows: a height of -3 is written as 3 in avih
    // and strh.
    const int h = s.height < 0 ? -s.height : s.height;
    Bytes avih;
    for (uint32_t v : {100000u, 0u, 0u, 0x10u, uint32_t(s.frames.size()), 0u, s.audio ? 2u : 1u, 0u,
                       uint32_t(s.width), uint32_t(h), 0u, 0u, 0u, 0u}) {
        avih.u32(v);
    }
    Bytes strh;
    strh.id("vids");
    for (uint32_t v : {0u, 0u}) {
        strh.u32(v);
    }
    strh.u16(0);
    strh.u16(0);
    for (uint32_t v : {0u, 1u, s.rate, 0u, uint32_t(s.frames.size()), 0u, 0xFFFFFFFFu, 0u}) {
        strh.u32(v);
    }
    for (int v : {0, 0, s.width, h}) {
        strh.u16(uint16_t(v));
    }
    Bytes strf;
    for (uint32_t v : {40u, uint32_t(s.width), uint32_t(s.height)}) {
        strf.u32(v);
    }
    strf.u16(1);
    strf.u16(uint16_t(s.bits));
    for (uint32_t v : {s.compression, 0u, 0u, 0u, uint32_t(s.palette.size()), 0u}) {
        strf.u32(v);
    }
    // Palette entries are stored blue first, with a zero fourth byte.
    for (const Rgb& c : s.palette) {
        strf.u8(c.b);
        strf.u8(c.g);
        strf.u8(c.r);
        strf.u8(0);
    }
    std::vector<uint8_t> strl = Chunk("strh", strh.b);
    std::vector<uint8_t> f = Chunk("strf", strf.b);
    strl.insert(strl.end(), f.begin(), f.end());
    std::vector<uint8_t> hdrl = Chunk("avih", avih.b);
    std::vector<uint8_t> l = List("LIST", "strl", strl);
    hdrl.insert(hdrl.end(), l.begin(), l.end());
    // Adds only a second stream header; no sound data goes into movi.
    if (s.audio) {
        Bytes ah;
        ah.id("auds");
        for (int i = 0; i < 12; ++i) {
            ah.u32(0);
        }
        std::vector<uint8_t> al = List("LIST", "strl", Chunk("strh", ah.b));
        hdrl.insert(hdrl.end(), al.begin(), al.end());
    }
    std::vector<uint8_t> movi;
    for (const auto& frame : s.frames) {
        std::vector<uint8_t> c = Chunk(s.compression ? "00dc" : "00db", frame);
        movi.insert(movi.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> body = List("LIST", "hdrl", hdrl);
    std::vector<uint8_t> m = List("LIST", "movi", movi);
    body.insert(body.end(), m.begin(), m.end());
    return List("RIFF", "AVI ", body);
}

// An RLE8 frame filling every row with one palette index.
inline std::vector<uint8_t> SolidRle(int width, int height, uint8_t index) {
    // Each row is a run of width pixels and the end-of-line pair 0 0; the pair 0 1 ends the
    // picture. A 4x3 frame takes 3 * 4 + 2 = 14 bytes. Width must be 1 to 255, as the run length
    // is one byte and 0 would start an escape.
    std::vector<uint8_t> d;
    for (int y = 0; y < height; ++y) {
        d.push_back(uint8_t(width));
        d.push_back(index);
        d.push_back(0);
        d.push_back(0);
    }
    d.push_back(0);
    d.push_back(1);
    return d;
}

// Pixel value the reader answers for a colour (B, G, R, 255 in memory).
inline uint32_t Px(Rgb c) {
    // Red gives 0xFFFF0000, which a little-endian machine stores as 00 00 FF FF.
    return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

} // namespace avitest
