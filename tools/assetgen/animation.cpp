/*
 * Draws a short looping animation in palette indexes and packs it as an AVI held in memory.
 * build_avi asks animation_frame for each frame, compresses it with rle8_encode, and then writes
 * headers, palette, frame data and index in the order RIFF needs. Each frame is drawn from its
 * number alone, so frames can be made in any order. The colour names are positions in the palette
 * table, which has to keep the same order.
 */
#include "tools/assetgen/animation.h"

#include <algorithm>

#include "tools/assetgen/riff.h"

namespace assetgen {

namespace {

// These values are written into the pixels and used by the player as positions in
// animation_palette. A colour added or moved here needs the same change there, at the same place.
enum : uint8_t {
    Bg,
    Outline,
    Screen,
    ScreenText,
    Casing,
    CasingShade,
    Paper,
    Packet,
    PacketTrail,
    Cable,
    Answer,
    PrintLine,
    Teal,
    PrinterBody,
    White,
    LedOff,
};

class IndexCanvas {
public:
    IndexCanvas() : px_(size_t(kAnimWidth) * kAnimHeight, Bg) {}
    // Points outside the frame are dropped, so shapes may run over the edge without checks of
    // their own.
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < kAnimWidth && y < kAnimHeight) {
            px_[size_t(y) * kAnimWidth + size_t(x)] = c;
        }
    }
    // Inclusive corners.
    void rect(int x0, int y0, int x1, int y1, uint8_t c) {
        // Both ends are included, so equal corners give one pixel, and an end before its start
        // draws nothing.
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                set(x, y, c);
            }
        }
    }
    void frame(int x0, int y0, int x1, int y1, uint8_t c) {
        rect(x0, y0, x1, y0, c);
        rect(x0, y1, x1, y1, c);
        rect(x0, y0, x0, y1, c);
        rect(x1, y0, x1, y1, c);
    }
    // Hands over the pixel buffer without a copy. The canvas has no pixels afterwards, so this
    // must be the last call on it.
    std::vector<uint8_t> take() { return std::move(px_); }

private:
    std::vector<uint8_t> px_;
};

// First and last pixel of the cable, both included: 27 to 106 is 80 pixels, room for exactly four
// packet spacings.
constexpr int kCableStart = 27, kCableEnd = 106;
constexpr int kDataLane = 17, kAnswerLane = 23;
// Both in pixels, the speed per frame. They are tied to the cable length and the frame count by
// the static_assert in animation_frame.
constexpr int kPacketSpacing = 20, kPacketSpeed = 2;

// Later shapes paint over earlier ones, so the order runs from the outline inwards to the screen
// text.
void computer(IndexCanvas& c, int frame) {
    c.rect(2, 1, 25, 19, Outline);
    c.rect(4, 3, 23, 16, Screen);
    c.rect(3, 18, 24, 18, CasingShade);
    static constexpr int lengths[] = {14, 9, 12, 6};
    for (int i = 0; i < 4; ++i) {
        // Starting at 6 and ending at 5 + length makes the line exactly that many pixels wide: 14
        // covers columns 6 to 19.
        c.rect(6, 5 + 3 * i, 5 + lengths[i], 5 + 3 * i, ScreenText);
    }
    // The cursor shows in frames 0 to 4 and 10 to 14. A full blink takes 10 frames, so 20 frames
    // hold two whole blinks.
    if ((frame / 5) % 2 == 0) {
        c.rect(13, 14, 14, 14, White);
    }
    c.rect(11, 20, 16, 21, CasingShade);
    c.rect(6, 22, 21, 23, Casing);
    c.rect(6, 24, 21, 24, CasingShade);
}

// The paper is drawn before the printer body, which then covers the bottom edge of the paper's
// frame so that the receipt seems to come out of it.
void printer(IndexCanvas& c, int frame, bool receiving) {
    // Receipt: the print lines move up one pixel a frame as if the paper were fed.
    c.rect(114, 1, 128, 12, Paper);
    c.frame(113, 0, 129, 12, Casing);
    for (int y = 2; y <= 11; ++y) {
        // A line is drawn on each fourth row, and the rows move up as the frame grows. In frame 2,
        // row 2 gives 4 and a short line to 122, while row 6 gives 8 and a long one to 126.
        if (((y + frame) % 4) == 0) {
            c.rect(116, y, ((y + frame) % 8 == 0) ? 126 : 122, y, PrintLine);
        }
    }
    c.rect(107, 12, 135, 25, Outline);
    c.rect(108, 13, 134, 24, PrinterBody);
    c.rect(111, 13, 131, 14, Outline);
    c.rect(110, 19, 118, 21, CasingShade);
    c.rect(130, 20, 131, 21, receiving ? Packet : LedOff);
    c.rect(105, 26, 136, 26, CasingShade);
}

} // namespace

const std::vector<PaletteEntry>& animation_palette() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<PaletteEntry> palette{
        {0xE4, 0xEA, 0xF0}, {0x2E, 0x3A, 0x46}, {0x2C, 0x7D, 0xA0}, {0x9F, 0xD4, 0xEA},
        {0xB8, 0xC2, 0xCC}, {0x8A, 0x96, 0xA2}, {0xFC, 0xFD, 0xFB}, {0x2E, 0xCC, 0x71},
        {0xA6, 0xE3, 0xBD}, {0x9A, 0xA8, 0xB5}, {0xF0, 0xA8, 0x30}, {0x8C, 0x96, 0xA0},
        {0x3A, 0xA3, 0x9A}, {0x4A, 0x52, 0x5A}, {0xFF, 0xFF, 0xFF}, {0x6D, 0x72, 0x78},
    };
    return palette;
}

std::vector<uint8_t> animation_frame(int index) {
    // The second modulo handles negative numbers, since -1 % 20 is -1 in C++: index -1 becomes 19,
    // the last frame.
    const int frame = ((index % kAnimFrames) + kAnimFrames) % kAnimFrames;
    IndexCanvas c;
    // The cables go down first. They start at 26, just right of the computer's outline, and end at
    // 106, just left of the printer's.
    c.rect(kCableStart - 1, kDataLane, kCableEnd, kDataLane, Cable);
    c.rect(kCableStart - 1, kAnswerLane, kCableEnd, kAnswerLane, Cable);
    bool receiving = false;
    // The lane is a whole number of packet spacings long, so packets leave and enter without a jump.
    constexpr int lane = kCableEnd - kCableStart + 1;
    // With the present values the lane is 80 pixels, and a packet moves 40 in one loop, two full
    // spacings. Each packet thus ends where another one began, and the last frame leads into the
    // first.
    static_assert(lane % kPacketSpacing == 0 && (kAnimFrames * kPacketSpeed) % kPacketSpacing == 0);
    for (int k = 0; k < lane / kPacketSpacing; ++k) {
        const int x = kCableStart + (frame * kPacketSpeed + k * kPacketSpacing) % lane;
        // A packet that no longer fits whole before the printer is left out, not cut. This happens
        // only at x = 105.
        if (x + 3 > kCableEnd) {
            continue;
        }
        c.rect(x - 2, kDataLane, x - 1, kDataLane, PacketTrail);
        c.rect(x, kDataLane - 1, x + 3, kDataLane + 1, Packet);
        // The light is on while the front of a packet is within six pixels of the cable's end, x
        // from 97 to 103: frames 5 to 8 and 15 to 18.
        receiving = receiving || x + 3 >= kCableEnd - 6;
    }
    // One answer per loop travels back to the computer.
    const int ax = kCableEnd - 3 - frame * 4;
    // The answer starts at 103 and moves four pixels left per frame, reaching 27, the start of the
    // cable, in frame 19.
    if (ax >= kCableStart) {
        c.rect(ax, kAnswerLane - 1, ax + 2, kAnswerLane, Answer);
    }
    // Drawn after the traffic, so that a packet trail reaching past the cable's start is hidden
    // behind the computer.
    computer(c, frame);
    printer(c, frame, receiving);
    return c.take();
}

// The pixel buffer must hold at least width times height bytes; this is not checked. As an
// example, the row 5 5 5 5 1 2 3 becomes 04 05 for the run, 00 03 01 02 03 00 for the literal part
// with its padding, and then the code that ends the row.
std::vector<uint8_t> rle8_encode(const std::vector<uint8_t>& pixels, int width, int height) {
    std::vector<uint8_t> out;
    for (int row = height - 1; row >= 0; --row) {
        const uint8_t* line = pixels.data() + size_t(row) * size_t(width);
        int i = 0;
        // Length of the run of equal pixels at a position, from 1 to 255. It stops at the row's
        // end, because a run must not continue into the next row, and at 255, because the count is
        // one byte.
        const auto run_at = [&](int at) {
            int n = 1;
            while (at + n < width && n < 255 && line[at + n] == line[at]) {
                ++n;
            }
            return n;
        };
        while (i < width) {
            const int run = run_at(i);
            if (run >= 3) {
                out.push_back(uint8_t(run));
                out.push_back(line[i]);
                i += run;
                continue;
            }
            // Literal stretch until a run worth encoding starts.
            int end = i;
            // Moves on by whole runs of one or two pixels, so a pair is not split here. From 254 a
            // pair leads to 256, which the next step cuts back to 255; the pixel cut off starts
            // the next stretch.
            while (end < width && end - i < 255 && run_at(end) < 3) {
                end += run_at(end);
            }
            end = std::min(end, i + 255);
            const int n = end - i;
            // After a zero byte, the values 0, 1 and 2 mean end of line, end of bitmap and delta,
            // so a literal count can only start at 3.
            if (n >= 3) {
                out.push_back(0);
                out.push_back(uint8_t(n));
                out.insert(out.end(), line + i, line + end);
                // Literal data must fill whole 16-bit words. The extra byte is not part of the
                // count.
                if (n % 2) {
                    out.push_back(0);
                }
            } else {
                // Absolute mode needs at least three bytes; one or two go as short runs.
                for (int k = i; k < end; ++k) {
                    out.push_back(1);
                    out.push_back(line[k]);
                }
            }
            i = end;
        }
        out.push_back(0);
        out.push_back(row == 0 ? 1 : 0);
    }
    return out;
}

// All frames are compressed before anything is written, because the headers need the size of the
// largest one. Chunks are closed innermost first, since each one lies inside the list opened
// before it.
std::vector<uint8_t> build_avi() {
    std::vector<std::vector<uint8_t>> frames;
    size_t largest = 0;
    for (int f = 0; f < kAnimFrames; ++f) {
        frames.push_back(rle8_encode(animation_frame(f), kAnimWidth, kAnimHeight));
        largest = std::max(largest, frames.back().size());
    }
    const auto& palette = animation_palette();
    // Integer division, so 1000000 / 60000 gives 16.
    const uint32_t rate = 1000000 / kAnimMicrosPerFrame;

    ByteWriter w;
    const size_t riff = w.begin_list("RIFF", "AVI ");
    const size_t hdrl = w.begin_list("LIST", "hdrl");
    const size_t avih = w.begin_chunk("avih");
    w.u32(kAnimMicrosPerFrame);
    w.u32(uint32_t(largest * rate));
    w.u32(0);    // padding granularity
    w.u32(0x10); // AVIF_HASINDEX
    w.u32(kAnimFrames);
    w.u32(0);
    w.u32(1); // streams
    // Suggested buffer size: the largest frame plus the 8 bytes of its chunk's name and length.
    w.u32(uint32_t(largest + 8));
    w.u32(kAnimWidth);
    w.u32(kAnimHeight);
    for (int i = 0; i < 4; ++i) {
        w.u32(0);
    }
    w.end_chunk(avih);

    const size_t strl = w.begin_list("LIST", "strl");
    const size_t strh = w.begin_chunk("strh");
    w.fourcc("vids");
    w.u32(0); // handler: none; readers go by the format's compression
    w.u32(0); // flags
    w.u16(0); // priority
    w.u16(0); // language
    w.u32(0); // initial frames
    w.u32(1); // scale
    w.u32(rate);
    w.u32(0); // start
    w.u32(kAnimFrames);
    w.u32(uint32_t(largest));
    w.i32(-1); // quality: default
    w.u32(0);  // sample size: frames vary
    w.i16(0);
    w.i16(0);
    w.i16(kAnimWidth);
    w.i16(kAnimHeight);
    w.end_chunk(strh);

    const size_t strf = w.begin_chunk("strf");
    // Size of the BITMAPINFOHEADER that follows; the colour table starts right after these 40
    // bytes.
    w.u32(40);
    w.i32(kAnimWidth);
    w.i32(kAnimHeight); // positive: bottom-up rows
    w.u16(1);
    w.u16(8);
    w.u32(1); // BI_RLE8
    w.u32(uint32_t(largest));
    w.i32(2835); // 72 dpi
    w.i32(2835);
    // Stating the number of colours keeps the table at 16 entries. A zero here would mean all 256
    // for an 8-bit image.
    w.u32(uint32_t(palette.size()));
    w.u32(uint32_t(palette.size()));
    for (const PaletteEntry& p : palette) {
        // The table stores blue first and a reserved zero last, the reverse of the order in
        // PaletteEntry.
        w.u8(p.b);
        w.u8(p.g);
        w.u8(p.r);
        w.u8(0);
    }
    w.end_chunk(strf);
    w.end_chunk(strl);
    w.end_chunk(hdrl);

    const size_t movi = w.begin_list("LIST", "movi");
    const size_t movi_type = movi + 4; // index offsets count from the "movi" form type
    std::vector<std::pair<uint32_t, uint32_t>> index;
    for (const auto& data : frames) {
        // Taken before the chunk is opened, so that the offset points at the chunk's name and not
        // at its data.
        index.emplace_back(uint32_t(w.size() - movi_type), uint32_t(data.size()));
        const size_t chunk = w.begin_chunk("00dc");
        w.append(data);
        w.end_chunk(chunk);
    }
    w.end_chunk(movi);

    const size_t idx1 = w.begin_chunk("idx1");
    for (const auto& [offset, length] : index) {
        w.fourcc("00dc");
        // Each frame is coded without reference to another, so all of them can be marked as key
        // frames and playback can start anywhere.
        w.u32(0x10); // AVIIF_KEYFRAME
        w.u32(offset);
        w.u32(length);
    }
    w.end_chunk(idx1);
    w.end_chunk(riff);
    return w.bytes();
}

} // namespace assetgen
