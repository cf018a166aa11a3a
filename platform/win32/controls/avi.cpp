// The AVI reader behind the animation control: silent clips with uncompressed 8-bit or 24-bit frames or
// RLE8 frames. Every read is bounds-checked; a damaged file is refused with a reason.
#include "platform/win32/controls/commctrl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::avi {
namespace {

// Limits that keep a damaged header from asking for absurd amounts of memory.
constexpr int kMaxSide = 4096;
constexpr size_t kMaxFrames = 100000;
// The limit covers the whole clip, since every frame is kept decoded: 67,108,864 pixels at four
// bytes each are 256 MiB. A 320 by 240 clip has 76,800 pixels a frame and may hold 873 frames.
constexpr uint64_t kMaxTotalPixels = uint64_t(1) << 26;
// The movi list itself is depth 0, so lists nested up to depth 8 are read and the next level is
// refused before recursion can exhaust the stack.
constexpr int kMaxDepth = 8;

// Assembling single bytes makes the result independent of the host's byte order and of alignment.
// The caller must have checked that four bytes are present.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
bool Is(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// A view into the caller's buffer: nothing is copied, so chunks are valid as long as the file's
// bytes are.
struct Chunk {
    const uint8_t* id;
    const uint8_t* data;
    size_t size;
    // Null for a plain chunk, which is how the callers tell the two apart. For a list, `data` and
    // `size` already exclude these four bytes.
    const uint8_t* listType; // LIST/RIFF only
};

// Splits [data, data + size) into chunks; false when a chunk runs past the end.
bool Chunks(const uint8_t* data, size_t size, std::vector<Chunk>& out, std::string& error) {
    size_t at = 0;
    while (at < size) {
        if (size - at < 8) {
            // A stray pad byte or junk shorter than a header ends the list.
            return true;
        }
        const uint8_t* id = data + at;
        size_t len = U32(data + at + 4);
        at += 8;
        // Comparing with the remaining bytes, instead of adding len to at, keeps a huge length
        // from wrapping past the check.
        if (len > size - at) {
            error = "truncated chunk";
            return false;
        }
        Chunk c{id, data + at, len, nullptr};
        if ((Is(id, "LIST") || Is(id, "RIFF")) && len >= 4) {
            c.listType = data + at;
            c.data = data + at + 4;
            c.size = len - 4;
        }
        out.push_back(c);
        // Chunks start at even offsets, so a 5-byte body takes 6. If the last pad byte is missing,
        // `at` becomes size + 1 and the loop test stops before size - at could wrap.
        at += len + (len & 1);
    }
    return true;
}

struct Format {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bits = 0;
    uint32_t compression = 0;
    // Holds 256 entries for 8-bit formats and stays empty for 24-bit ones.
    std::vector<uint32_t> palette;
};

struct Stream {
    bool video = false;
    bool audio = false;
    uint32_t scale = 0, rate = 0;
    const Chunk* strf = nullptr;
};

// Opaque alpha goes in the top byte, then red, green and blue: (255, 128, 0) gives 0xFFFF8000.
uint32_t Pixel(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

bool ReadFormat(const Chunk& strf, Format& f, std::string& error) {
    // The header's own size must lie between 40 and the chunk's size. This covers the fixed fields
    // read below and keeps strf.size - header from wrapping when the palette is located.
    if (strf.size < 40 || U32(strf.data) < 40 || U32(strf.data) > strf.size) {
        error = "bad video format";
        return false;
    }
    const uint8_t* p = strf.data;
    int32_t w = int32_t(U32(p + 4));
    int32_t h = int32_t(U32(p + 8));
    f.bits = U16(p + 14);
    f.compression = U32(p + 16);
    uint32_t used = U32(p + 32);
    // INT32_MIN is tested before -h is evaluated, because its negation does not fit in an int32_t.
    if (w <= 0 || h == 0 || h == INT32_MIN || w > kMaxSide || h > kMaxSide || -h > kMaxSide) {
        error = "bad frame size";
        return false;
    }
    f.width = w;
    // A positive height means the bottom row is stored first; a negative one means top first, and
    // its magnitude is the height.
    f.bottomUp = h > 0;
    f.height = h > 0 ? h : -h;
    const bool rgb8 = f.compression == 0 && f.bits == 8;
    const bool rgb24 = f.compression == 0 && f.bits == 24;
    const bool rle8 = f.compression == 1 && f.bits == 8;
    if (!rgb8 && !rgb24 && !rle8) {
        error = "unsupported compression";
        return false;
    }
    if (f.bits == 8) {
        size_t count = used == 0 || used > 256 ? 256 : used;
        size_t header = U32(p);
        size_t available = (strf.size - header) / 4;
        // A declared count of 0 means 256, but the bytes present decide: a 104-byte chunk with a
        // 40-byte header yields (104 - 40) / 4 = 16 colours.
        count = std::min(count, available);
        if (count == 0) {
            error = "missing palette";
            return false;
        }
        // Entries the file does not supply stay black. With the full 256 present, any index byte
        // can be looked up without a range check.
        f.palette.resize(256, Pixel(0, 0, 0));
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* q = p + header + 4 * i;
            f.palette[i] = Pixel(q[2], q[1], q[0]);
        }
    }
    return true;
}

// Row `y` of the picture (top first) as stored in the frame.
size_t StoredRow(const Format& f, int y) {
    // With a height of 3 stored bottom-up, picture row 0 is stored row 2.
    return f.bottomUp ? size_t(f.height - 1 - y) : size_t(y);
}

bool DecodeUncompressed(const Format& f, const uint8_t* d, size_t n, std::vector<uint8_t>& indexes,
                        std::vector<uint32_t>& out, std::string& error) {
    // Stored rows are padded to four bytes. A width of 5 at 24 bits is 120 bits, which rounds up
    // to 16 bytes with the last one unused.
    const size_t stride = ((size_t(f.width) * size_t(f.bits) + 31) / 32) * 4;
    if (n < stride * size_t(f.height)) {
        error = "short frame";
        return false;
    }
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* row = d + StoredRow(f, y) * stride;
        uint32_t* dst = out.data() + size_t(y) * size_t(f.width);
        for (int x = 0; x < f.width; ++x) {
            if (f.bits == 8) {
                indexes[size_t(y) * size_t(f.width) + size_t(x)] = row[x];
                dst[x] = f.palette[row[x]];
            } else {
                const uint8_t* q = row + 3 * size_t(x);
                dst[x] = Pixel(q[2], q[1], q[0]);
            }
        }
    }
    return true;
}

// RLE8 paints over the previous frame's pixels: skipped ones (delta, early end of line) keep them.
bool DecodeRle8(const Format& f, const uint8_t* d, size_t n, std::vector<uint8_t>& indexes,
                std::vector<uint32_t>& out, std::string& error) {
    int x = 0, y = 0; // y counts stored rows
    auto put = [&](uint8_t v) {
        // A full line leaves x equal to f.width, which is accepted; it is the next pixel that
        // fails, since a run does not wrap to the following line.
        if (x >= f.width || y >= f.height) {
            return false;
        }
        int row = f.bottomUp ? f.height - 1 - y : y;
        indexes[size_t(row) * size_t(f.width) + size_t(x++)] = v;
        return true;
    };
    size_t i = 0;
    bool ended = false;
    while (!ended) {
        if (i + 2 > n) {
            // Frames may stop without an end-of-bitmap marker; the rest keeps the previous pixels.
            break;
        }
        uint8_t a = d[i], b = d[i + 1];
        i += 2;
        // A nonzero first byte is a run length: 3, 7 paints index 7 three times. A zero introduces
        // an escape chosen by the second byte.
        if (a > 0) {
            for (int k = 0; k < a; ++k) {
                if (!put(b)) {
                    error = "RLE run outside the frame";
                    return false;
                }
            }
        } else if (b == 0) {
            // y may move past the last row here, as it does when the final line has its own end
            // marker. `put` refuses any pixel painted after that.
            x = 0;
            ++y;
        } else if (b == 1) {
            ended = true;
        } else if (b == 2) {
            if (i + 2 > n) {
                error = "truncated RLE delta";
                return false;
            }
            x += d[i];
            y += d[i + 1];
            i += 2;
            // Landing exactly on the right or bottom edge is allowed because nothing has been
            // painted there yet.
            if (x > f.width || y > f.height) {
                error = "RLE delta outside the frame";
                return false;
            }
        } else {
            if (i + b > n) {
                error = "truncated RLE literal";
                return false;
            }
            for (int k = 0; k < b; ++k) {
                if (!put(d[i + size_t(k)])) {
                    error = "RLE literal outside the frame";
                    return false;
                }
            }
            // Literals are padded to an even length, so 3 indexes consume 4 bytes. A missing final
            // pad byte leaves i at n + 1, which the check at the top of the loop treats as the
            // end.
            i += size_t(b) + (b & 1);
        }
    }
    // Colours are looked up for the whole picture after decoding, so skipped pixels get theirs
    // from the indexes kept from earlier frames.
    for (size_t k = 0; k < out.size(); ++k) {
        out[k] = f.palette[indexes[k]];
    }
    return true;
}

// Collects the frame chunks of stream `number` from a movi list, descending into "rec " lists.
bool CollectFrames(const uint8_t* data, size_t size, int number, std::vector<const Chunk*>& frames,
                   std::vector<std::vector<Chunk>>& storage, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = "lists nested too deeply";
        return false;
    }
    storage.emplace_back();
    // The position is kept instead of a reference because recursion appends to `storage` and may
    // move its elements. The inner vectors keep their buffers when moved, so the chunk pointers in
    // `frames` stay valid.
    const size_t mine = storage.size() - 1;
    if (!Chunks(data, size, storage[mine], error)) {
        return false;
    }
    // Frame identifiers begin with the stream number as two decimal digits, "03" for stream 3.
    // Read admits numbers up to 99.
    const char tens = char('0' + number / 10), ones = char('0' + number % 10);
    for (size_t k = 0; k < storage[mine].size(); ++k) {
        const Chunk& c = storage[mine][k];
        if (c.listType) {
            if (!CollectFrames(c.data, c.size, number, frames, storage, depth + 1, error)) {
                return false;
            }
            continue;
        }
        // Both data kinds, "db" and "dc", are taken; the format read from the header, not this
        // letter, selects the decoder. Other chunks are passed over.
        if (c.id[0] == tens && c.id[1] == ones && (c.id[2] == 'd' && (c.id[3] == 'b' || c.id[3] == 'c'))) {
            if (frames.size() >= kMaxFrames) {
                error = "too many frames";
                return false;
            }
            frames.push_back(&storage[mine][k]);
        }
    }
    return true;
}

} // namespace

// On false, `error` holds the reason and `clip` has no frames. On true, each frame is a complete
// picture, so frames can be shown in any order.
bool Read(const uint8_t* bytes, size_t size, Clip& clip, std::string& error) {
    clip = Clip{};
    error.clear();
    if (!bytes || size < 12 || !Is(bytes, "RIFF") || !Is(bytes + 8, "AVI ")) {
        error = "not an AVI file";
        return false;
    }
    size_t riffSize = U32(bytes + 4);
    // The RIFF size includes the four-byte form type, so a smaller value would wrap in the
    // subtraction that follows.
    if (riffSize < 4) {
        error = "not an AVI file";
        return false;
    }
    // A RIFF size larger than the file is tolerated as far as the bytes go; the chunks are checked anyway.
    size_t body = std::min(riffSize - 4, size - 12);
    std::vector<Chunk> top;
    if (!Chunks(bytes + 12, body, top, error)) {
        return false;
    }
    const Chunk* hdrl = nullptr;
    const Chunk* movi = nullptr;
    for (const Chunk& c : top) {
        if (c.listType && Is(c.listType, "hdrl") && !hdrl) {
            hdrl = &c;
        } else if (c.listType && Is(c.listType, "movi") && !movi) {
            movi = &c;
        }
    }
    if (!hdrl || !movi) {
        error = "missing header or frame list";
        return false;
    }
    std::vector<Chunk> headers;
    if (!Chunks(hdrl->data, hdrl->size, headers, error)) {
        return false;
    }
    uint32_t avihMicros = 0;
    std::vector<Stream> streams;
    // Owns the chunks that Stream::strf points to, so it must live as long as `streams` is used.
    std::vector<std::vector<Chunk>> strlChunks;
    strlChunks.reserve(headers.size());
    for (const Chunk& c : headers) {
        if (Is(c.id, "avih") && c.size >= 4) {
            avihMicros = U32(c.data);
        } else if (c.listType && Is(c.listType, "strl")) {
            strlChunks.emplace_back();
            if (!Chunks(c.data, c.size, strlChunks.back(), error)) {
                return false;
            }
            Stream s;
            for (const Chunk& k : strlChunks.back()) {
                // 28 bytes reach just to the end of the rate field at offset 24.
                if (Is(k.id, "strh") && k.size >= 28) {
                    s.video = Is(k.data, "vids");
                    s.audio = Is(k.data, "auds");
                    s.scale = U32(k.data + 20);
                    s.rate = U32(k.data + 24);
                } else if (Is(k.id, "strf") && !s.strf) {
                    s.strf = &k;
                }
            }
            // Streams of other kinds are recorded too, because a stream's position in this list is
            // the number its frame chunks carry.
            streams.push_back(s);
        }
    }
    int video = -1;
    for (size_t k = 0; k < streams.size(); ++k) {
        // Sound in any stream refuses the clip, even when a usable video stream came first.
        if (streams[k].audio) {
            error = "the clip has sound";
            return false;
        }
        if (streams[k].video && video < 0) {
            video = int(k);
        }
    }
    if (video < 0 || video > 99 || !streams[size_t(video)].strf) {
        error = "no video stream";
        return false;
    }
    Format f;
    if (!ReadFormat(*streams[size_t(video)].strf, f, error)) {
        return false;
    }
    const Stream& s = streams[size_t(video)];
    uint64_t micros = avihMicros;
    if (s.rate > 0 && s.scale > 0) {
        // Scale over rate is the length of a frame in seconds: scale 1 and rate 15 give 66,666
        // microseconds. The multiplication is done in 64 bits, where the largest 32-bit scale
        // still fits.
        micros = uint64_t(s.scale) * 1000000u / s.rate;
    }
    // The result is held between 1 millisecond and 60 seconds, so a file that gives no timing at
    // all gets 1000 instead of a zero delay.
    clip.microsPerFrame = uint32_t(std::min<uint64_t>(std::max<uint64_t>(micros, 1000), 60000000));

    std::vector<const Chunk*> frames;
    std::vector<std::vector<Chunk>> storage;
    if (!CollectFrames(movi->data, movi->size, video, frames, storage, 0, error)) {
        return false;
    }
    if (frames.empty()) {
        error = "no frames";
        return false;
    }
    const size_t pixels = size_t(f.width) * size_t(f.height);
    // Checked before the picture buffers are allocated, and multiplied in 64 bits so that the
    // product cannot wrap.
    if (uint64_t(pixels) * frames.size() > kMaxTotalPixels) {
        error = "clip too large";
        return false;
    }
    clip.width = f.width;
    clip.height = f.height;
    // Both buffers persist across the loop, which lets a frame change only part of the picture.
    // They start in agreement: index 0 everywhere, and its colour for 8-bit clips.
    std::vector<uint8_t> indexes(pixels, 0);
    std::vector<uint32_t> current(pixels, f.bits == 8 ? f.palette[0] : Pixel(0, 0, 0));
    for (const Chunk* c : frames) {
        if (c->size > 0) {
            bool ok = f.compression == 1 ? DecodeRle8(f, c->data, c->size, indexes, current, error)
                                         : DecodeUncompressed(f, c->data, c->size, indexes, current, error);
            if (!ok) {
                // Frames decoded before the damaged one are discarded as well, so the caller gets
                // a whole clip or none.
                clip = Clip{};
                return false;
            }
        }
        // An empty chunk repeats the previous frame.
        clip.frames.push_back(current);
    }
    return true;
}

} // namespace platform::avi
