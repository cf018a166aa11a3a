// Skin formats against their references, in the same run: the PNG decoder against libpng (the same bytes
// from memory into a bitmap of the same layout, libpng giving B, G, R order through png_set_bgr, the same
// zlib), the inflating stream against zlib's inflate on one 4 MB entry, and a whole load of the program's
// skin against the least such a load does with the reference libraries. Each pair runs interleaved;
// the speed ratio (reference time / our time, above 1 when ours is faster) is printed at the end with the
// geometric means.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <png.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "platform/rtl/IniFiles.h"
#include "skin/core/acSkinPack.h"
#include "skin/core/acStartup.h"
#include "skin/core/acZLibEx.h"
#include "skin/core/sMaskData.h"
#include "skin/render/acPNG.h"

namespace {

// ---------------------------------------------------------------------------------------------------------
// Test images: smooth shading with edges and a little noise, as skin pieces look.

struct Kind {
    const char* name;
    // The PNG colour type as the file's header holds it: 0 grey, 2 RGB, 3 palette, 6 RGBA. MakePng
    // derives the number of samples a pixel from it.
    int colourType;
    int depth;
};
constexpr Kind kKinds[] = {
    {"rgba8", 6, 8}, {"rgb8", 2, 8}, {"grey8", 0, 8}, {"palette8", 3, 8}, {"rgba16", 6, 16}};

// The io pointer is the std::string given to png_set_write_fn, so the encoded file grows in memory
// and no disk time enters.
void WriteOut(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Given in place of null, because libpng would then use its own stdio flush, which takes the io
// pointer for a FILE*, while here it is a string.
void NoFlush(png_structp) {}

// Encodes one square test image and returns the file's bytes, or an empty string when libpng
// reports an error. Neither the interlacing nor the compression level enters the seed, so for one
// kind and size all six variants hold the same pixels and differ only in how they are stored.
std::string MakePng(int size, const Kind& kind, int interlace, int level) {
    const int samples = kind.colourType == 6 ? 4 : kind.colourType == 2 ? 3 : 1;
    const int bytes = kind.depth / 8;
    std::mt19937 rng(unsigned(size * 31 + kind.colourType));
    std::vector<uint8_t> pixels(size_t(size) * size * samples * bytes);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < samples; ++c) {
                // A sine around 128 whose swing is halved in every third diagonal band of 8 x 8
                // blocks, which makes the edges. At size 64, x = 8, y = 0, c = 0 the block number
                // is 1, so the full swing applies: 128 + 100 * sin(0.75) is about 196. With the
                // noise of -2 to 2 the value stays within 26 to 230.
                double v = 128 + 100 * std::sin((x * (c + 1) + y * (3 - c)) * 6.0 / size) *
                                     ((x / 8 + y / 8) % 3 ? 1 : 0.5);
                // Palette samples are indices, so they get flat areas of 7 columns by 6 rows and a
                // checker of two neighbouring indices instead of noise. At size 16, pixel (8, 8)
                // gives 3 * 36 + 3 * 6 + 0 = 126 and pixel (9, 8) gives 127; the largest possible
                // index is 216 + 30 + 1 = 247.
                if (kind.colourType == 3)
                    v = ((x * 7 / size) * 36 + (y * 6 / size) * 6 + (x + y) % 2) % 256;
                else
                    v += int(rng() % 5) - 2;
                const uint32_t s = uint32_t(std::clamp(v, 0.0, 255.0));
                uint8_t* p = pixels.data() + ((size_t(y) * size + x) * samples + c) * bytes;
                // PNG stores 16-bit samples high byte first, so the picture is in p[0] and the
                // random low byte only makes the data harder to compress. Stripping to 8 bits
                // brings back p[0].
                if (bytes == 2) {
                    p[0] = uint8_t(s);
                    p[1] = uint8_t(rng());
                } else {
                    p[0] = uint8_t(s);
                }
            }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The empty string returned then also means "not
    // made yet" to the lambda in RegisterPng, which would encode again on its next call.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, WriteOut, NoFlush);
    png_set_IHDR(png, info, size, size, kind.depth, kind.colourType, interlace, 0, 0);
    png_set_compression_level(png, level);
    std::vector<png_color> palette(256);
    // The blue value wraps at 256: entry 40 is red 40, green 215 and blue 280 - 256 = 24.
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    // A palette image must have its PLTE set before png_write_info, which writes the chunks that
    // precede the pixels.
    if (kind.colourType == 3)
        png_set_PLTE(png, info, palette.data(), 256);
    png_write_info(png, info);
    std::vector<png_bytep> rows(size);
    for (int y = 0; y < size; ++y)
        rows[y] = pixels.data() + size_t(y) * size * samples * bytes;
    // Takes the whole image through the row pointers and goes through the seven Adam7 passes
    // itself when the image is interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// The two decoders

// The bytes stand in a memory stream made once, as libpng's reads come from memory.
void DecodeOurs(vcl::TMemoryStream& s) {
    // Every decode shares the one stream, and the one before has moved its position.
    s.SetPosition(0);
    skin::TPNGGraphic g;
    g.LoadFromStream(s);
    benchmark::DoNotOptimize(g.ScanLine(0));
}

// A read cursor over bytes it does not own; pos never passes the size, because ReadIn checks
// before it moves.
struct Input {
    const std::string* bytes;
    size_t pos;
};
void ReadIn(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    // Comparing with what is left, rather than adding n to pos, cannot overflow. png_error does
    // not return: it jumps to the setjmp in DecodeLibpng, which then returns false.
    if (n > in->bytes->size() - in->pos)
        png_error(png, "truncated");
    std::memcpy(out, in->bytes->data() + in->pos, n);
    in->pos += n;
}

// libpng into a bitmap of the layout the skin decoder gives.
struct LibpngDecode {
    // These live in the caller's object, so the destructor frees them on both ways out of
    // DecodeLibpng, the jump from a libpng error included. One object serves one decode: a second
    // call would overwrite the pointers without freeing what they held.
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    ~LibpngDecode() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Decodes a PNG held in memory into a new section given to the bitmap; false means that libpng
// reported an error, and the bitmap may then be unset or partly filled. The transformations have
// to be asked for after png_read_info, which makes the header known, and before
// png_read_update_info, which puts them into effect.
bool DecodeLibpng(const std::string& bytes, vcl::TBitmap& bitmap, LibpngDecode& d) {
    Input in{&bytes, 0};
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    d.info = png_create_info_struct(d.png);
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &in, ReadIn);
    png_read_info(d.png, d.info);
    const int ct = png_get_color_type(d.png, d.info);
    if (png_get_bit_depth(d.png, d.info) == 16)
        png_set_strip_16(d.png);
    // The mask also matches palette images, but their indices have no channels to swap; their
    // colours get the B, G, R order when the colour table is filled below.
    if (ct & PNG_COLOR_MASK_COLOR)
        png_set_bgr(d.png);
    // Must be asked for before png_read_update_info. The number of passes it returns is not
    // needed, since png_read_image runs them all.
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const int w = int(png_get_image_width(d.png, d.info)), h = int(png_get_image_height(d.png, d.info));
    // The same kind of bitmap the skin decoder makes: a section with its colour table.
    const int bits = ct == 6 ? 32 : ct == 2 ? 24 : 8;
    // BITMAPINFO declares room for a single colour, so the buffer is sized by hand for the header
    // and a full table of 256.
    std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bi = reinterpret_cast<BITMAPINFO*>(header.data());
    // The positive height makes a bottom-up section, whose top row is last in memory. That is why
    // the row pointers below come from ScanLine and not from stepping through pixels.
    bi->bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
    if (bits == 8) {
        png_colorp plte = nullptr;
        int n = 0;
        if (ct == 3)
            png_get_PLTE(d.png, d.info, &plte, &n);
        // Entries beyond the palette's length become a grey ramp. For a grey image n stays 0, so
        // the whole table is the ramp and sample 77 shows as (77, 77, 77).
        for (int i = 0; i < 256; ++i)
            bi->bmiColors[i] = i < n ? RGBQUAD{plte[i].blue, plte[i].green, plte[i].red, 0}
                                     : RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
        bi->bmiHeader.biClrUsed = 256;
    }
    void* pixels = nullptr;
    bitmap.SetHandle(CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &pixels, nullptr, 0));
    d.rows.resize(size_t(h));
    for (int y = 0; y < h; ++y)
        d.rows[size_t(y)] = static_cast<png_bytep>(bitmap.ScanLine(y));
    png_read_image(d.png, d.rows.data());
    // Reads on to the end chunk, so the time covers the whole file and not only its pixel data.
    png_read_end(d.png, nullptr);
    return true;
}

// Both decoders must give the same pixels, or the comparison means nothing (16-bit images differ by
// libpng's rounding down to 8 bits).
bool SameResult(const std::string& png) {
    vcl::TMemoryStream s;
    s.WriteBuffer(png.data(), int32_t(png.size()));
    s.SetPosition(0);
    skin::TPNGGraphic ours;
    ours.LoadFromStream(s);
    vcl::TBitmap reference;
    LibpngDecode d;
    // Width and pixel format are compared first, because the memcmp below relies on both bitmaps
    // having rows of the same length.
    if (!DecodeLibpng(png, reference, d) || ours.Width() != reference.Width() ||
        ours.PixelFormat() != reference.PixelFormat())
        return false;
    for (int y = 0; y < ours.Height(); ++y)
        if (std::memcmp(ours.ScanLine(y), reference.ScanLine(y), size_t(ours.RowStride())) != 0)
            return false;
    return true;
}

void DecodeReference(const std::string& png) {
    vcl::TBitmap bitmap;
    LibpngDecode d;
    // Stops the program, since a decode that broke off early would otherwise be timed as a very
    // fast one.
    if (!DecodeLibpng(png, bitmap, d))
        std::abort();
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
}

// ---------------------------------------------------------------------------------------------------------
// The inflating stream

const std::string& Entry4MB() {
    static const std::string data = [] {
        std::string s(4 << 20, '\0');
        std::mt19937 rng(3);
        // Blocks of 64 bytes alternate between random values below 64 and a repeating run of 17
        // letters, so the decoder meets both literals and matches. Bytes 0 to 63 are random; byte
        // 64 is 'a' + 64 % 17 = 'n'.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = char((i / 64) % 2 ? 'a' + (i % 17) : int(rng() % 64));
        return s;
    }();
    return data;
}

const std::string& Deflated4MB() {
    static const std::string z = [] {
        const std::string& d = Entry4MB();
        // compressBound gives the worst case for the buffer; compress2 replaces n with the length
        // really written, and the resize below cuts the string to it.
        uLongf n = compressBound(uLong(d.size()));
        std::string out(n, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(d.data()),
                  uLong(d.size()), 6);
        out.resize(n);
        return out;
    }();
    return z;
}

void InflateStream(benchmark::State& state) {
    const std::string& z = Deflated4MB();
    vcl::TMemoryStream source;
    source.WriteBuffer(z.data(), int32_t(z.size()));
    std::string out(Entry4MB().size(), '\0');
    for (auto _ : state) {
        source.SetPosition(0);
        // A new stream for each pass, to match the inflateInit and inflateEnd that the reference
        // pays each time.
        skin::TZDecompressionStream s(source);
        int32_t done = 0;
        // Reads in pieces of at most 64 KB, the last one limited to the room left; 4 MB takes 64
        // reads if each comes back full. A read of 0 bytes ends the loop, so a stream that stops
        // early cannot keep it turning.
        while (done < int32_t(out.size())) {
            const int32_t got =
                s.Read(out.data() + done, std::min<int32_t>(65536, int32_t(out.size()) - done));
            if (got == 0)
                break;
            done += got;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void InflateZlib(benchmark::State& state) {
    const std::string& z = Deflated4MB();
    std::string out(Entry4MB().size(), '\0');
    for (auto _ : state) {
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
        zs.avail_in = uInt(z.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        // The output buffer has exactly the size of the entry, so one call with Z_FINISH can do
        // all the work, without the pieces that InflateStream reads.
        inflate(&zs, Z_FINISH);
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// ---------------------------------------------------------------------------------------------------------
// A whole skin load: "TheFrog" from its folder and from its pack, with and without a hue offset. The
// reference does the least any load must: read the same files (inflating the pack's entries with zlib),
// decode the PNGs with libpng and put each BMP's pixels into a section. The parts of our load are also
// timed alone.

std::string ReadFile(const std::string& name) {
    // A file that cannot be opened gives an empty string. InflatePack and DecodeBmp abort on it by
    // its size, and DecodeLibpng fails on its first read.
    std::string bytes;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Ignores the case of the name only, so ext must be given in capitals: "top.png" matches ".PNG",
// but nothing would match ".png". The cast is needed because toupper is undefined for negative
// char values.
bool EndsWith(const std::string& name, const char* ext) {
    const size_t n = std::strlen(ext);
    if (name.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(name[name.size() - n + i])) != ext[i])
            return false;
    return true;
}

// The pictures of a skin, as the files or pack entries hold them.
struct SkinFile {
    std::string name, bytes;
};

std::vector<std::string> FolderPictureNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(THEFROG_DIR)) {
        const std::string name = entry.path().filename().string();
        if (EndsWith(name, ".PNG") || EndsWith(name, ".BMP"))
            names.push_back(name);
    }
    return names;
}

// Every entry of the pack inflated with zlib, in one pass over the file's bytes.
std::vector<SkinFile> InflatePack(const std::string& pack) {
    // The pack is a 4-byte tag, a 32-bit entry count, and for each entry the name's length, the
    // name, the inflated size and a zlib stream. If the first name has 5 letters, it stands at 12,
    // the size at 17 and the stream at 21.
    std::vector<SkinFile> files;
    if (pack.size() < 8 || pack.compare(0, 4, "ASzf") != 0)
        std::abort();
    size_t at = 4;
    auto length = [&] {
        int32_t v = 0;
        // Copied rather than read through a pointer, because the names have any length and leave
        // the numbers that follow unaligned.
        std::memcpy(&v, pack.data() + at, 4);
        at += 4;
        return size_t(v);
    };
    const size_t count = length();
    z_stream zs{};
    inflateInit(&zs);
    for (size_t i = 0; i < count; ++i) {
        SkinFile f;
        const size_t n = length();
        f.name = pack.substr(at, n);
        at += n;
        f.bytes.resize(length());
        // Keeps the state allocated by inflateInit for the next entry and sets total_in back to 0,
        // on which the step to the next entry depends.
        inflateReset(&zs);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pack.data() + at));
        // The pack does not store the compressed length, so zlib is offered all the remaining
        // bytes and stops by itself at the end of the stream. total_in then tells how many it
        // used: a stream at 21 that takes 300 bytes puts the next entry at 321.
        zs.avail_in = uInt(pack.size() - at);
        zs.next_out = reinterpret_cast<Bytef*>(f.bytes.data());
        zs.avail_out = uInt(f.bytes.size());
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END)
            std::abort();
        at += zs.total_in;
        files.push_back(std::move(f));
    }
    inflateEnd(&zs);
    return files;
}

// A BMP's pixels put into a section of its own header.
void DecodeBmp(const std::string& bytes, vcl::TBitmap& bitmap) {
    uint32_t bits = 0;
    if (bytes.size() < 14 + sizeof(BITMAPINFOHEADER))
        std::abort();
    // Offset 10 of the 14-byte file header holds where the pixels start; the info header follows
    // at 14, with any colour table after it, so CreateDIBSection can read both in place.
    std::memcpy(&bits, bytes.data() + 10, 4);
    const auto* bi = reinterpret_cast<const BITMAPINFO*>(bytes.data() + 14);
    void* pixels = nullptr;
    bitmap.SetHandle(CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &pixels, nullptr, 0));
    const BITMAPINFOHEADER& h = bi->bmiHeader;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes. The section is made from the file's own header, so the row order is the same and
    // one copy is enough.
    const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const size_t size = std::min(stride * size_t(std::abs(h.biHeight)), bytes.size() - bits);
    if (pixels)
        std::memcpy(pixels, bytes.data() + bits, size);
}

void DecodePictures(const std::vector<SkinFile>& files) {
    // All the bitmaps live until the call ends, so both making and freeing them fall within the
    // reference's time. Files that are neither PNG nor BMP are passed over.
    std::vector<vcl::TBitmap> bitmaps(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (EndsWith(files[i].name, ".PNG")) {
            LibpngDecode d;
            if (!DecodeLibpng(files[i].bytes, bitmaps[i], d))
                std::abort();
        } else if (EndsWith(files[i].name, ".BMP")) {
            DecodeBmp(files[i].bytes, bitmaps[i]);
        }
    }
    benchmark::DoNotOptimize(bitmaps.data());
}

void ReferencePackLoad(benchmark::State& state) {
    for (auto _ : state) {
        DecodePictures(InflatePack(ReadFile(THEFROG_ASZ)));
    }
}

void ReferenceFolderLoad(benchmark::State& state) {
    // Listed once, before the timed loop, so reading the directory is not charged to the
    // reference.
    static const std::vector<std::string> names = FolderPictureNames();
    for (auto _ : state) {
        std::vector<SkinFile> files;
        // The options are read but not parsed, in keeping with a reference that does the least
        // possible.
        benchmark::DoNotOptimize(ReadFile(std::string(THEFROG_DIR) + "/Options.dat").size());
        for (const std::string& name : names)
            files.push_back({name, ReadFile(std::string(THEFROG_DIR) + "/" + name)});
        DecodePictures(files);
    }
}

const skin::TacSkinShift kHue{120, 0};

skin::TacSkinTables LoadPacked(const skin::TacSkinShift& shift) {
    std::unique_ptr<skin::TacSkinConvertor> convertor;
    // The convertor has to stay alive until LoadSkinTables returns, because the source handed over
    // holds only its raw pointer. A source is either a path with a null convertor, as in
    // LoadFolder, or an empty path with a convertor, as here.
    skin::LoadPackedSkinFile(THEFROG_ASZ, convertor, true);
    auto ini = skin::PackedSkinOptions(*convertor);
    return skin::LoadSkinTables(*ini, {"", convertor.get()}, vcl::TStringList(), nullptr, shift);
}

skin::TacSkinTables LoadFolder(const skin::TacSkinShift& shift) {
    const vcl::AnsiString path = std::string(THEFROG_DIR) + "/";
    auto ini = skin::FolderSkinOptions(path);
    return skin::LoadSkinTables(*ini, {path, nullptr}, vcl::TStringList(), nullptr, shift);
}

template <skin::TacSkinTables (*Load)(const skin::TacSkinShift&), bool Hue>
void OursLoad(benchmark::State& state) {
    // Load and Hue are template arguments so that each combination is a plain function of the one
    // type the table in RegisterSkinLoad holds.
    const skin::TacSkinShift shift = Hue ? kHue : skin::TacSkinShift{};
    // An untimed load first, which also shows whether there is a skin at all; after SkipWithError
    // the loop below runs no passes.
    if (!Load(shift).MasterBitmap)
        state.SkipWithError("the skin did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(Load(shift).Masks.data());
}

// The parts of a pack load, each alone.
void PartInflate(benchmark::State& state) {
    // The file is read once, before the loop, so only unpacking from memory is timed.
    const std::string pack = ReadFile(THEFROG_ASZ);
    vcl::TMemoryStream source;
    source.WriteBuffer(pack.data(), int32_t(pack.size()));
    for (auto _ : state) {
        skin::TacSkinConvertor c;
        c.SetSource(&source);
        skin::ReadPackedSkin(c);
        benchmark::DoNotOptimize(c.ImageItems.data());
    }
}

// The untimed preparation for the parts that need an unpacked skin. The convertor comes first,
// because the options are taken out of it.
struct ReadPack {
    std::unique_ptr<skin::TacSkinConvertor> convertor;
    std::unique_ptr<vcl::TMemIniFile> ini;
    ReadPack() {
        skin::LoadPackedSkinFile(THEFROG_ASZ, convertor, true);
        ini = skin::PackedSkinOptions(*convertor);
    }
};

void PartImages(benchmark::State& state) {
    ReadPack pack;
    const vcl::TStringList none;
    for (auto _ : state) {
        skin::TacSkinTables t;
        skin::LoadSkinImages(t, *pack.ini, {"", pack.convertor.get()}, none);
        skin::LoadSkinPatterns(t, *pack.ini, {"", pack.convertor.get()}, none);
        benchmark::DoNotOptimize(t.Masks.data());
    }
}

void PartSections(benchmark::State& state) {
    ReadPack pack;
    skin::TacSkinTables t;
    // The images are loaded once, outside the loop, so their decoding stays out of the time of the
    // sections.
    skin::LoadSkinImages(t, *pack.ini, {"", pack.convertor.get()}, vcl::TStringList());
    for (auto _ : state) {
        skin::LoadSkinSections(t, *pack.ini, vcl::TStringList(), nullptr);
        benchmark::DoNotOptimize(t.Sections.data());
    }
}

void PartHue(benchmark::State& state) {
    // One set of tables serves all passes, each shifting it again, so that loading does not enter
    // the time.
    skin::TacSkinTables t = LoadPacked({});
    for (auto _ : state) {
        skin::ApplySkinShift(t, kHue);
        benchmark::DoNotOptimize(t.Sections.data());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Pairs and the closing table

struct Pair {
    std::string name;
    bool target; // 8-bit, not interlaced
    // Time per iteration in microseconds, the unit each benchmark is registered with. 0 means not
    // measured, as when a filter leaves the benchmark out or the pair has no reference.
    double ours = 0, reference = 0;
};
std::vector<Pair>& Pairs() {
    static std::vector<Pair> pairs;
    return pairs;
}

// Prints the usual console output and also gathers the times: ReportRuns puts each result into its
// pair by name, and Finalize, called after the last run, prints the table from them. Pairs() must
// therefore be filled before the benchmarks run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions, the median stands for the pair.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            // run_name comes without the suffix of an aggregate, so a median matches its pair just
            // as a single run does.
            const std::string name = r.run_name.str();
            for (Pair& p : Pairs()) {
                if (name == "ours/" + p.name)
                    p.ours = r.GetAdjustedRealTime();
                else if (name == "reference/" + p.name)
                    p.reference = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // The lowest ratio starts above anything a real pair can reach, so the first target pair
        // replaces it.
        double logAll = 0, logTarget = 0, worstTarget = 1e9;
        int all = 0, target = 0;
        std::printf("\n%-34s %12s %12s %8s\n", "pair", "ours", "reference", "ratio");
        for (const Pair& p : Pairs()) {
            // A pair with only our time, such as the parts of a skin load, is listed with dashes
            // and stays out of the means.
            if (p.ours > 0 && p.reference <= 0)
                std::printf("%-34s %12.1f %12s %8s\n", p.name.c_str(), p.ours, "-", "-");
            if (p.ours <= 0 || p.reference <= 0)
                continue;
            const double ratio = p.reference / p.ours;
            std::printf("%-34s %12.1f %12.1f %7.2fx%s\n", p.name.c_str(), p.ours, p.reference, ratio,
                        p.target ? " *" : "");
            if (p.name.rfind("png/", 0) == 0) {
                // Summing logarithms gives the geometric mean, in which a gain and an equal loss
                // cancel: ratios of 2 and 0.5 give 1.00x, where a plain average would say 1.25x.
                logAll += std::log(ratio);
                ++all;
            }
            if (p.target) {
                logTarget += std::log(ratio);
                worstTarget = std::min(worstTarget, ratio);
                ++target;
            }
        }
        // Guards the division when a filter has left no PNG pair with both times.
        if (all)
            std::printf("\nPNG geometric mean %.2fx over %d images\n", std::exp(logAll / all), all);
        if (target)
            std::printf("8-bit non-interlaced (*): geometric mean %.2fx, lowest %.2fx over %d images\n",
                        std::exp(logTarget / target), worstTarget, target);
    }
};

void RegisterPng() {
    for (int size : {16, 64, 256, 1024})
        for (const Kind& kind : kKinds)
            for (int interlace : {0, 1})
                for (int level : {1, 6, 9}) {
                    // Made on first use, so that a filtered run makes only what it measures.
                    auto png = std::make_shared<std::string>();
                    // Captures by value, since the benchmarks run long after these loops have
                    // ended. The copies held by both benchmarks of a pair share one string through
                    // the shared_ptr, so both decode the same bytes and the image is encoded once.
                    auto bytes = [png, size, kind, interlace, level]() -> const std::string& {
                        if (png->empty())
                            *png = MakePng(size, kind, interlace, level);
                        return *png;
                    };
                    char name[96];
                    // Gives names such as "png/rgba8/64/adam7/z6". Finalize recognises the PNG
                    // pairs by the "png/" prefix, and ReportRuns needs the same name behind
                    // "ours/" and "reference/".
                    std::snprintf(name, sizeof name, "png/%s/%d/%s/z%d", kind.name, size,
                                  interlace ? "adam7" : "plain", level);
                    Pairs().push_back(Pair{name, kind.depth == 8 && !interlace});
                    benchmark::RegisterBenchmark((std::string("ours/") + name).c_str(),
                                                 [bytes, kind](benchmark::State& st) {
                                                     const std::string& png = bytes();
                                                     // Runs before the timed loop, so it costs no
                                                     // measured time. The 16-bit images are left out
                                                     // because their pixels may differ by rounding.
                                                     if (kind.depth == 8 && !SameResult(png))
                                                         st.SkipWithError("the decoders disagree");
                                                     vcl::TMemoryStream s;
                                                     s.WriteBuffer(png.data(), int32_t(png.size()));
                                                     for (auto _ : st)
                                                         DecodeOurs(s);
                                                 })
                        ->Unit(benchmark::kMicrosecond);
                    benchmark::RegisterBenchmark((std::string("reference/") + name).c_str(),
                                                 [bytes](benchmark::State& st) {
                                                     const std::string& png = bytes();
                                                     for (auto _ : st)
                                                         DecodeReference(png);
                                                 })
                        ->Unit(benchmark::kMicrosecond);
                }
    Pairs().push_back(Pair{"inflate/4MB", false});
    benchmark::RegisterBenchmark("ours/inflate/4MB", InflateStream)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reference/inflate/4MB", InflateZlib)->Unit(benchmark::kMicrosecond);
}

void RegisterSkinLoad() {
    using Fn = void (*)(benchmark::State&);
    // The hue rows use the same reference as the plain ones, which shifts no colours, so their
    // ratio sets the cost of the shift against our load. A null reference registers our side
    // alone.
    const struct {
        const char* name;
        Fn ours, reference;
    } pairs[] = {
        {"skin/TheFrog/pack", OursLoad<LoadPacked, false>, ReferencePackLoad},
        {"skin/TheFrog/pack+hue", OursLoad<LoadPacked, true>, ReferencePackLoad},
        {"skin/TheFrog/folder", OursLoad<LoadFolder, false>, ReferenceFolderLoad},
        {"skin/TheFrog/folder+hue", OursLoad<LoadFolder, true>, ReferenceFolderLoad},
        {"skin/TheFrog/part/inflate", PartInflate, nullptr},
        {"skin/TheFrog/part/pictures", PartImages, nullptr},
        {"skin/TheFrog/part/sections", PartSections, nullptr},
        {"skin/TheFrog/part/hue", PartHue, nullptr},
    };
    for (const auto& p : pairs) {
        Pairs().push_back(Pair{p.name, false});
        benchmark::RegisterBenchmark((std::string("ours/") + p.name).c_str(), p.ours)
            ->Unit(benchmark::kMicrosecond);
        if (p.reference)
            benchmark::RegisterBenchmark((std::string("reference/") + p.name).c_str(), p.reference)
                ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The skin units are set up before any benchmark touches a skin and closed after the last one.
    // Every pair is registered whatever the filter, which acts only when the benchmarks run; pairs
    // it leaves out keep their zeros and do not appear in the table.
    skin::InitializeSkinUnits();
    RegisterPng();
    RegisterSkinLoad();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    skin::FinalizeSkinUnits();
    return 0;
}
