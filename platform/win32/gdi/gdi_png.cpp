// PNG through libpng: writing surfaces (screenshots), reading back for tests, and the PNG images inside
// icon files.
#include "platform/win32/gdi/gdi_private.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>

namespace platform::gdi {

namespace {
// Closes the file on every return path. Both users declare it before their libpng structs, so it
// closes after those have been destroyed.
struct File {
    FILE* f;
    ~File() {
        if (f)
            std::fclose(f);
    }
};

// What a read produces, kept outside the function that calls setjmp so that a longjmp back into it
// leaves no local object half changed.
struct Decoded {
    int width = 0, height = 0;
    // One pointer per image row into `pixels`, so `pixels` must not be resized while libpng is
    // still writing through them.
    std::vector<png_bytep> rows;
    std::vector<uint32_t> pixels;
};

struct Memory {
    const uint8_t* data;
    size_t size, pos;
};

// libpng's read callback over a Memory. `pos` never passes `size`, so the subtraction cannot wrap:
// with size 100 and pos 90, a request for 20 exceeds the 10 left. png_error does not return; it
// jumps to the setjmp in Read.
void ReadMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(png));
    if (n > m->size - m->pos)
        png_error(png, "truncated");
    std::memcpy(out, m->data + m->pos, n);
    m->pos += n;
}

// Reads the PNG set up on `png` into BGRA pixels (straight alpha; 255 where the file has none when
// `opaque`, else 0). Images wider or higher than maxSide are refused.
bool Read(png_structp png, png_infop info, int maxSide, bool opaque, Decoded& out) {
    // Any libpng error below lands here. The png and info structs stay with the caller, which
    // destroys them whether this returns true or false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Checked before anything is allocated from the header's dimensions.
    if (w == 0 || h == 0 || w > png_uint_32(maxSide) || h > png_uint_32(maxSide))
        return false;
    // These transforms bring every colour type to 8-bit channels: palettes become RGB, low-depth
    // grey is widened, and tRNS becomes an alpha channel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // A palette image keeps its transparency in tRNS and has no alpha bit in its colour type, so
    // both are tested. Adding a filler is right only when neither is present.
    bool alpha =
        (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!alpha)
        png_set_add_alpha(png, opaque ? 0xFF : 0, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // The rows below have room for exactly four bytes per pixel; any other layout would overrun or
    // misplace them.
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
        return false;
    out.width = int(w);
    out.height = int(h);
    out.pixels.assign(size_t(w) * size_t(h), 0);
    // Interlaced images need every pass over the whole image: read into the RGBA rows in place.
    out.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        out.rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + size_t(y) * w);
    png_read_image(png, out.rows.data());
    // Reads on to the end of the PNG, so data cut short after the pixels fails too.
    png_read_end(png, nullptr);
    // Swaps red and blue in place; the whole value is computed before `p` is overwritten. Bytes 11
    // 22 33 FF (RGBA) become 0xFF112233.
    for (uint32_t& p : out.pixels) {
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&p);
        p = uint32_t(c[2]) | uint32_t(c[1]) << 8 | uint32_t(c[0]) << 16 | uint32_t(c[3]) << 24;
    }
    return true;
}
} // namespace

bool WritePng(const Surface& s, const char* path) {
    if (!path || !s.bits || s.width <= 0 || s.height <= 0)
        return false;
    File file{std::fopen(path, "wb")};
    if (!file.f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Allocated before the setjmp and held on the heap, so an error jump skips no destructor and
    // the buffer is freed on return.
    auto row = std::make_unique<std::vector<uint8_t>>(size_t(s.width) * 3);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    uint8_t* out = row->data();
    for (int y = 0; y < s.height; ++y) {
        // Rows are stepped by stride, which may differ from width * 4. The fourth byte of each
        // pixel is dropped, as the output is plain RGB.
        const uint8_t* in = s.bits + ptrdiff_t(y) * s.stride;
        for (int x = 0; x < s.width; ++x) {
            out[size_t(x) * 3] = in[x * 4 + 2];
            out[size_t(x) * 3 + 1] = in[x * 4 + 1];
            out[size_t(x) * 3 + 2] = in[x * 4];
        }
        png_write_row(png, out);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPngForTests(const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
    File file{path ? std::fopen(path, "rb") : nullptr};
    if (!file.f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_init_io(png, file.f);
    auto out = std::make_unique<Decoded>();
    // Accepts sides up to 32768, and gives alpha 0 to files without transparency.
    bool ok = Read(png, info, 1 << 15, false, *out);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return false;
    // The outputs are touched only on success.
    width = out->width;
    height = out->height;
    pixels = std::move(out->pixels);
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, int maxSide, int& width, int& height,
               std::vector<uint32_t>& pixels) {
    // Rejects other data before any libpng struct is created. This only peeks at the signature:
    // `pos` starts at 0, so libpng reads those eight bytes again itself.
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // libpng keeps a pointer to this, so it must stay alive until Read returns.
    Memory m{data, size, 0};
    png_set_read_fn(png, &m, ReadMemory);
    auto out = std::make_unique<Decoded>();
    bool ok = Read(png, info, maxSide, true, *out);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return false;
    width = out->width;
    height = out->height;
    pixels = std::move(out->pixels);
    return true;
}

} // namespace platform::gdi
