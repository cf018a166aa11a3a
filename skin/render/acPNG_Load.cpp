// Loading a PNG: the chunks, the header pass, then the image data decoded row by row into the bitmap.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "skin/render/acPNG.h"

namespace skin {

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Lies above 0xFFFFFF, the largest colour built here, so no real transparent colour can equal it.
constexpr uint32_t kNoTransparentColor = 0x1FFFFFFF;

[[noreturn]] void InvalidFormat() {
    throw vcl::EInvalidGraphic("Cannot load image. Invalid or unexpected PNG image format.");
}

inline uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint32_t BigEndian16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

// Chunk types compared without regard to letter case.
inline bool IsType(const uint8_t* type, const char* name) {
    // Setting bit 0x20 on both sides folds the letter case, so "idat" matches "IDAT".
    for (int i = 0; i < 4; ++i)
        if ((type[i] | 0x20) != (uint8_t(name[i]) | 0x20))
            return false;
    return true;
}

// An unknown type is not refused here; SetupConverter raises for it when the image or palette is
// reached.
TColorScheme SchemeOf(uint8_t colourType) {
    switch (colourType) {
    case 0:
        return csG;
    case 2:
        return csRGB;
    case 3:
        return csIndexed;
    case 4:
        return csGA;
    case 6:
        return csRGBA;
    default:
        return csUnknown;
    }
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. With a = 10, b = 20, c = 12
// the distances are 8, 2 and 6, so the result is b, 20.
inline uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Undoes one row's filter in place; `Unit` bytes make a pixel, bytes before the row count as 0. The
// pixel to the left and the one above it stay in registers, so that each byte waits only on its own
// channel's previous result.
template <uint32_t Unit> void Unfilter(uint8_t type, uint8_t* x, const uint8_t* b, uint32_t n) {
    const uint32_t whole = n / Unit * Unit;
    // a holds the bytes of the pixel to the left, c those above it; zeros stand for the pixel
    // before the row.
    uint8_t a[Unit] = {}, c[Unit] = {};
    switch (type) {
    case 1:
        for (uint32_t i = 0; i < whole; i += Unit)
            for (uint32_t k = 0; k < Unit; ++k)
                x[i + k] = a[k] = uint8_t(x[i + k] + a[k]);
        break;
    case 2:
        for (uint32_t i = 0; i < n; ++i)
            x[i] = uint8_t(x[i] + b[i]);
        break;
    case 3:
        // The sum is formed as an int, so it keeps its ninth bit before halving: 200 and 100 give
        // 150.
        for (uint32_t i = 0; i < whole; i += Unit)
            for (uint32_t k = 0; k < Unit; ++k)
                x[i + k] = a[k] = uint8_t(x[i + k] + ((a[k] + b[i + k]) >> 1));
        break;
    case 4:
        for (uint32_t i = 0; i < whole; i += Unit)
            for (uint32_t k = 0; k < Unit; ++k) {
                // The byte above becomes the upper-left one of the next pixel, so it goes into c
                // only after the predictor has used the old value.
                const uint8_t up = b[i + k];
                x[i + k] = a[k] = uint8_t(x[i + k] + PaethPredictor(a[k], up, c[k]));
                c[k] = up;
            }
        break;
    // Type 0 means no filter; unknown types leave the row as it is too.
    default:
        break;
    }
}

// Turns the run-time unit into a template constant, so the inner loops have a fixed length.
// SetupConverter yields 1, 2, 3, 4, 6 or 8, the last being the default here. b must be the row
// above with its filter already undone.
void UnfilterRow(uint32_t unit, uint8_t type, uint8_t* x, const uint8_t* b, uint32_t n) {
    switch (unit) {
    case 1:
        return Unfilter<1>(type, x, b, n);
    case 2:
        return Unfilter<2>(type, x, b, n);
    case 3:
        return Unfilter<3>(type, x, b, n);
    case 4:
        return Unfilter<4>(type, x, b, n);
    case 6:
        return Unfilter<6>(type, x, b, n);
    default:
        return Unfilter<8>(type, x, b, n);
    }
}

// One interlace pass: its grid of pixels, and the same columns as a mask for ConvertRow.
struct Pass {
    uint32_t startColumn, columnStep, startRow, rowStep;
    uint8_t mask;
};
// The mask has to agree with the columns: the second pass starts at column 4 and steps by 8, so
// its one bit is 0x80 >> 4 = 0x08.
constexpr Pass kAdam7[7] = {{0, 8, 0, 8, 0x80}, {4, 8, 0, 8, 0x08}, {0, 4, 4, 8, 0x88}, {2, 4, 0, 4, 0x22},
                            {0, 2, 2, 4, 0xAA}, {1, 2, 0, 2, 0x55}, {0, 1, 1, 2, 0xFF}};

} // namespace

// One load of a PNG into a TPNGGraphic: chunk reading, the header pass, then the chunks in order with the
// image data decoded row by row straight into the bitmap.
class PNGLoader {
public:
    // The end of the stream is noted once; ReadHeader measures chunk lengths against it.
    PNGLoader(TPNGGraphic& Graphic, vcl::TStream& Stream)
        : g_(Graphic), s_(Stream), cm_(*Graphic.colorManager_), end_(Stream.Size()) {}

    void Run();

private:
    // Chunks
    void ReadHeader();
    void ReadData();
    void SkipData();
    uint8_t* Data() { return buffer_.data(); }
    bool Is(const char* name) const { return IsType(type_, name); }
    // A capital first letter (bit 0x20 clear) marks a chunk that a reader may not ignore.
    bool Critical() const { return (type_[0] & 0x20) == 0; }

    void CheckHeader();
    void ParseHeader();
    void CheckPass();
    void ChunkLoop();

    void SetupConverter();
    void TakePalette();
    void TakeTransparency();
    void TakeBackground();
    vcl::TColor ShownGrey(uint32_t sample) const;

    void DecodeImage();
    void PrepareBitmap();
    void FillBackground(uint32_t First);
    bool ReadRow(uint8_t* Row, uint32_t Count);
    bool Inflate();
    uint32_t RowBytes(uint32_t Width) const;
    uint32_t DecodeRows(uint32_t Width, uint32_t FirstRow, uint32_t RowStep, uint8_t Mask);

    TPNGGraphic& g_;
    vcl::TStream& s_;
    TColorManager& cm_;
    // Initialized from g_, so it has to be declared after it.
    TPNGImageProperties& p_ = g_.properties_;
    int64_t end_;

    uint32_t length_ = 0;
    uint8_t type_[4] = {};
    uint32_t crc_ = 0;
    std::vector<uint8_t> buffer_;

    uint8_t colourType_ = 0, interlace_ = 0;
    bool converterReady_ = false, imageDone_ = false;
    // Bytes of one source pixel, at least 1: the distance the row filters look back.
    uint32_t unit_ = 1;
    uint32_t targetBits_ = 0; // bits per pixel of the bitmap
    std::vector<RGBQUAD> table_;
    // Raw tRNS samples of a grey or RGB image, kept until PrepareBitmap turns them into a shown
    // colour.
    std::vector<uint8_t> trns_;
    std::unique_ptr<TLZ77Decoder> decoder_;
    // Points into buffer_. ReadHeader leaves that buffer alone, so the next header may be read
    // while this data is in use, but ReadData must wait until idatLeft_ is 0.
    const uint8_t* input_ = nullptr;
    uint32_t idatLeft_ = 0;
    // Rows with their filter type in byte 0 and the pixel bytes after it.
    std::vector<uint8_t> current_, prior_;
    std::unique_ptr<uint8_t[]> stage_; // inflated image data not yet taken by rows
    uint32_t stageSize_ = 0, stageAt_ = 0, stageEnd_ = 0;
    // Inflated bytes the image still needs, filter bytes included; this caps how far Inflate reads
    // ahead.
    uint64_t imageBytesLeft_ = 0;
};

// Leaves the stream at the chunk's data. ReadData or SkipData must run before the next header is
// read, or data would be taken for a header.
void PNGLoader::ReadHeader() {
    uint8_t h[8];
    if (end_ - s_.Position() < 8)
        InvalidFormat();
    s_.ReadBuffer(h, 8);
    length_ = BigEndian32(h);
    std::memcpy(type_, h + 4, 4);
    // The data and its CRC must be there before anything is sized from the length.
    if (length_ > 0x7FFFFFFFu || int64_t(length_) + 4 > end_ - s_.Position())
        InvalidFormat();
    // A chunk's CRC covers its type and data but not its length; ReadData carries on from this
    // value.
    crc_ = crc32(0, type_, 4);
}

void PNGLoader::ReadData() {
    buffer_.resize(length_);
    if (length_ > 0)
        s_.ReadBuffer(buffer_.data(), int32_t(length_));
    uint8_t stored[4];
    s_.ReadBuffer(stored, 4);
    if (crc32(crc_, buffer_.data(), length_) != BigEndian32(stored))
        throw vcl::EInvalidGraphic("Cannot load image. CRC error found in PNG file.");
}

// Passes over the data and the 4 CRC bytes, which are not checked.
void PNGLoader::SkipData() {
    s_.Seek(int64_t(length_) + 4, vcl::soFromCurrent);
}

void PNGLoader::CheckHeader() {
    uint8_t signature[8];
    if (end_ - s_.Position() < 8)
        InvalidFormat();
    s_.ReadBuffer(signature, 8);
    if (std::memcmp(signature, kSignature, 8) != 0)
        InvalidFormat();
    ReadHeader();
    if (!Is("IHDR") || length_ != 13)
        InvalidFormat();
    // A CRC error in the header chunk is reported as a wrong format, like the other faults of the
    // header.
    try {
        ReadData();
    } catch (const vcl::EInvalidGraphic&) {
        InvalidFormat();
    }
    ParseHeader();
}

void PNGLoader::ParseHeader() {
    const uint8_t* d = Data();
    p_.Width = BigEndian32(d);
    p_.Height = BigEndian32(d + 4);
    // Multiplied in 64 bits. 16384 x 4096 is exactly MaxPNGPixels and passes; one row more is
    // refused.
    if (p_.Width == 0 || p_.Height == 0 || p_.Width > MaxPNGSide || p_.Height > MaxPNGSide ||
        uint64_t(p_.Width) * p_.Height > MaxPNGPixels)
        InvalidFormat();
    p_.BitsPerSample = d[8];
    colourType_ = d[9];
    p_.ColorScheme = SchemeOf(colourType_);
    // The file's method 0 is kept as 2, the value Run asks for; other methods become 0 and are
    // refused there.
    p_.Compression = d[10] == 0 ? 2 : 0;
    p_.FilterMethod = d[11];
    interlace_ = d[12];
    p_.Interlaced = interlace_ != 0;
    // Grey with alpha counts as one sample here, which is why RowBytes works from unit_ instead.
    p_.SamplesPerPixel = colourType_ == 2 ? 3 : colourType_ == 6 ? 4 : 1;
    p_.BitsPerPixel = uint8_t(p_.SamplesPerPixel * p_.BitsPerSample);
    p_.HasAlpha = p_.ColorScheme == csGA || p_.ColorScheme == csRGBA;
    p_.Options |= TPNGImageProperties::ioValid;
}

// Looks ahead for the file's gamma and stops at gAMA or IEND. A file that breaks off before either
// raises here, before a decoder or bitmap is made.
void PNGLoader::CheckPass() {
    p_ = TPNGImageProperties{};
    CheckHeader();
    for (;;) {
        ReadHeader();
        if (Is("gAMA")) {
            if (length_ != 4)
                InvalidFormat();
            // The chunk holds gamma times 100000, so 45455 becomes 0.45455.
            ReadData();
            // A gamma of 0 would divide by zero.
            if (const uint32_t v = BigEndian32(Data()); v != 0)
                p_.FileGamma = float(v) / 100000.0f;
            return;
        }
        if (Is("IEND"))
            return;
        SkipData();
    }
}

void PNGLoader::Run() {
    const int64_t start = s_.Position();
    CheckPass();
    // Back to just after the signature, counted from where the PNG began, since the stream may
    // hold other data before it. The header chunk is read again only to get past it; its values
    // are already in p_.
    s_.SetPosition(start + 8);
    ReadHeader();
    ReadData();
    cm_.SetSourceOptions(coNeedByteSwap);
    if (p_.Compression != 2)
        throw vcl::EInvalidGraphic(
            "Cannot load image. The compression scheme is not supported for PNG files.");
    // All IDAT chunks together form one zlib stream, so the decoder must not reset itself between
    // blocks.
    decoder_ = std::make_unique<TLZ77Decoder>(Z_PARTIAL_FLUSH, false);
    decoder_->DecodeInit();
    ChunkLoop();
    decoder_->DecodeEnd();
}

void PNGLoader::ChunkLoop() {
    for (;;) {
        ReadHeader();
        if (Is("IDAT") && !imageDone_) {
            // Returns with the header of the chunk after the image data already read. That is why
            // this branch has no continue: the code below passes over that chunk and judges it.
            DecodeImage();
            imageDone_ = true;
        } else if (Is("PLTE")) {
            if (length_ % 3 != 0)
                throw vcl::EInvalidGraphic("Cannot load image. Palette in PNG file is invalid.");
            ReadData();
            // In other colour types a palette is just a suggestion, so it is read and dropped.
            if (colourType_ == 3)
                TakePalette();
            continue;
        } else if (Is("gAMA")) {
            if (length_ != 4)
                InvalidFormat();
            ReadData();
            if (const uint32_t v = BigEndian32(Data()); v != 0) {
                // From here on colours go through the gamma table; palette entries taken earlier
                // keep their values.
                cm_.SetGamma(float(v) / 100000.0f, 2.2f);
                cm_.SetTargetOptions(cm_.TargetOptions() | coApplyGamma);
                p_.Options |= TPNGImageProperties::ioGamma;
            }
            continue;
        } else if (Is("bKGD")) {
            ReadData();
            TakeBackground();
            continue;
        } else if (Is("tRNS")) {
            ReadData();
            TakeTransparency();
            continue;
        }
        // Whatever follows the image data, or any other chunk.
        SkipData();
        // Tested before the critical check, because IEND is a critical chunk itself.
        if (Is("IEND"))
            return;
        // IDAT chunks that turn up again after the image are passed over without an error.
        if (Critical() && !Is("IDAT"))
            throw vcl::EInvalidGraphic("Cannot load PNG image. Unexpected but critical chunk detected.");
    }
}

// Sets the converter and the bitmap's format for the image's colour type and depth.
void PNGLoader::SetupConverter() {
    // Three numbers are settled here: the source depth, the bits per target sample, and unit_, the
    // bytes per source pixel that the filters and RowBytes use.
    const uint8_t depth = p_.BitsPerSample;
    auto invalid = [] { throw vcl::EInvalidGraphic("Invalid color format in PNG file."); };
    uint8_t targetBits = depth;
    bool greyTable = false;
    switch (colourType_) {
    case 0:
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
            invalid();
        cm_.SetSourceColorScheme(csG);
        cm_.SetTargetColorScheme(csG);
        // 2-bit samples are widened to 4 and 16-bit ones cut to 8, since the bitmap formats used
        // here hold neither.
        targetBits = depth == 2 ? 4 : depth == 16 ? 8 : depth;
        cm_.SetSourceSamplesPerPixel(1);
        cm_.SetTargetSamplesPerPixel(1);
        unit_ = (depth + 7) / 8;
        greyTable = true;
        break;
    case 2:
    case 6: {
        if (depth != 8 && depth != 16)
            invalid();
        const bool alpha = colourType_ == 6;
        cm_.SetSourceColorScheme(alpha ? csRGBA : csRGB);
        cm_.SetTargetColorScheme(alpha ? csBGRA : csBGR);
        cm_.SetSourceSamplesPerPixel(alpha ? 4 : 3);
        cm_.SetTargetSamplesPerPixel(alpha ? 4 : 3);
        targetBits = 8;
        // 16-bit RGB gives 16 * 3 / 8 = 6 bytes, 16-bit RGBA gives 8.
        unit_ = depth * (alpha ? 4 : 3) / 8;
        break;
    }
    case 3:
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
            invalid();
        cm_.SetSourceColorScheme(csIndexed);
        cm_.SetTargetColorScheme(csIndexed);
        cm_.SetSourceSamplesPerPixel(1);
        cm_.SetTargetSamplesPerPixel(1);
        targetBits = depth == 2 ? 4 : depth;
        unit_ = 1;
        break;
    case 4:
        if (depth != 8 && depth != 16)
            invalid();
        cm_.SetSourceColorScheme(csGA);
        // The target is a plain index into the grey table, as the converter drops the alpha.
        cm_.SetTargetColorScheme(csIndexed);
        cm_.SetSourceSamplesPerPixel(1);
        cm_.SetTargetSamplesPerPixel(1);
        targetBits = 8;
        // Both samples count although one is dropped later: 2 bytes per pixel at depth 8, 4 at
        // depth 16.
        unit_ = depth * 2 / 8;
        greyTable = true;
        break;
    default:
        invalid();
    }
    cm_.SetSourceBitsPerSample(depth);
    cm_.SetTargetBitsPerSample(targetBits);
    vcl::TPixelFormat format = vcl::pf8bit;
    targetBits_ = 8;
    if (cm_.TargetSamplesPerPixel() == 3) {
        format = vcl::pf24bit;
        targetBits_ = 24;
    } else if (cm_.TargetSamplesPerPixel() == 4) {
        format = vcl::pf32bit;
        targetBits_ = 32;
    } else if (targetBits == 1) {
        format = vcl::pf1bit;
        targetBits_ = 1;
    } else if (targetBits <= 4) {
        format = vcl::pf4bit;
        targetBits_ = 4;
    }
    g_.SetPixelFormat(format);
    table_.clear();
    if (format <= vcl::pf8bit) {
        // Every index of the format has an entry: black unless the image gives one.
        table_.assign(size_t(1) << targetBits, RGBQUAD{0, 0, 0, 0});
        if (greyTable) {
            // Spreads the levels over 0..255: the step is 255 for 2 entries, 17 for 16 and 1 for
            // 256.
            const uint32_t step = 255 / uint32_t(table_.size() - 1);
            for (size_t i = 0; i < table_.size(); ++i) {
                // Gamma goes into the table once, so the rows can be stored as bare indexes.
                const uint8_t v = cm_.Gamma(uint8_t(i * step));
                table_[i] = RGBQUAD{v, v, v, 0};
            }
        }
    }
    // Tells PrepareBitmap not to set up again, which would wipe the palette TakePalette is about
    // to fill in.
    converterReady_ = true;
}

void PNGLoader::TakePalette() {
    SetupConverter();
    const uint32_t entries = length_ / 3;
    const uint8_t* d = Data();
    // RGBQUAD starts with blue, while the file's entries start with red.
    auto colour = [&](uint32_t i) {
        return RGBQUAD{cm_.Gamma(d[3 * i + 2]), cm_.Gamma(d[3 * i + 1]), cm_.Gamma(d[3 * i]), 0};
    };
    if (p_.BitsPerSample == 2) {
        // The 2-bit indexes are spread to 0, 5, 10, 15: entry i takes source entry i * 3 / 15.
        for (uint32_t i = 0; i < table_.size(); ++i)
            if (const uint32_t k = i * 3 / 15; k < entries)
                table_[i] = colour(k);
    } else {
        // Palette entries beyond the table are ignored; table entries the file does not give stay
        // black.
        for (uint32_t i = 0; i < entries && i < table_.size(); ++i)
            table_[i] = colour(i);
    }
}

void PNGLoader::TakeTransparency() {
    if (colourType_ == 3) {
        // A short tRNS covers just the first entries, so the others are set back to opaque first.
        std::memset(g_.transparency_, 255, 256);
        std::memcpy(g_.transparency_, Data(), std::min<uint32_t>(length_, 256));
    } else if (colourType_ == 0 || colourType_ == 2) {
        // Copied because the next ReadData overwrites buffer_.
        trns_.assign(buffer_.begin(), buffer_.end());
    }
}

// The grey a sample of the image is shown as: its level in the grey table.
vcl::TColor PNGLoader::ShownGrey(uint32_t sample) const {
    // Follows the same steps as a pixel, through converter and grey table, so that the result
    // equals what the bitmap shows. A 2-bit sample of 2 becomes 2 * 15 / 3 = 10, then 10 * 17 =
    // 170, before gamma.
    const uint32_t depth = p_.BitsPerSample;
    uint32_t v = depth == 16 ? sample * 255 / 65535 : sample & ((1u << depth) - 1);
    uint32_t targetBits = depth == 2 ? 4 : depth == 16 ? 8 : depth;
    if (depth == 2)
        v = v * 15 / 3;
    const uint8_t level = cm_.Gamma(uint8_t(v * (255 / ((1u << targetBits) - 1))));
    return vcl::TColor(level | level << 8 | level << 16);
}

void PNGLoader::TakeBackground() {
    const uint8_t* d = Data();
    // A chunk too short for its samples is ignored, and the background stays as it was.
    if ((colourType_ == 0 || colourType_ == 4) && length_ >= 2) {
        g_.background_ = ShownGrey(BigEndian16(d));
    } else if ((colourType_ == 2 || colourType_ == 6) && length_ >= 6) {
        auto c = [&](int i) {
            const uint32_t v = BigEndian16(d + 2 * i);
            return p_.BitsPerSample == 16 ? v * 255 / 65535 : v & 0xFF;
        };
        g_.background_ = vcl::TColor(c(0) | c(1) << 8 | c(2) << 16);
    }
}

// The bitmap of the image: a section of the target layout with its colour table, made directly, since
// the rows are written straight into it.
void PNGLoader::PrepareBitmap() {
    if (!converterReady_)
        SetupConverter();
    // Zero-filled, with room for the largest colour table; the layouts of 24 and 32 bits leave the
    // table empty.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = LONG(p_.Width);
    bi->bmiHeader.biHeight = LONG(p_.Height);
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = WORD(targetBits_);
    bi->bmiHeader.biCompression = BI_RGB;
    bi->bmiHeader.biClrUsed = DWORD(table_.size());
    if (!table_.empty())
        std::memcpy(bi->bmiColors, table_.data(), table_.size() * sizeof(RGBQUAD));
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!section)
        throw vcl::EOutOfResources("Out of system resources");
    g_.SetHandle(section);

    // A tRNS colour of a grey or RGB image: the colour its sample is shown as.
    uint32_t transparent = kNoTransparentColor;
    if (colourType_ == 0 && trns_.size() >= 2) {
        transparent = uint32_t(ShownGrey(BigEndian16(trns_.data())));
    } else if (colourType_ == 2 && trns_.size() >= 6) {
        // Scaled and gamma-corrected in the same order as the pixels, so that the key matches
        // their stored values. 16-bit samples that shrink to the same byte, such as 0x8000 and
        // 0x8001, can no longer be told apart.
        auto c = [&](int i) {
            const uint32_t v = BigEndian16(trns_.data() + 2 * i);
            return cm_.Gamma(uint8_t(p_.BitsPerSample == 16 ? v * 255 / 65535 : v & 0xFF));
        };
        transparent = uint32_t(c(0)) | uint32_t(c(1)) << 8 | uint32_t(c(2)) << 16;
    }
    if (transparent != kNoTransparentColor) {
        g_.SetTransparentColor(vcl::TColor(transparent));
        g_.SetTransparent(true);
    }
}

// Rows First..Height-1 in the background colour (for indexed layouts, its nearest table entry).
void PNGLoader::FillBackground(uint32_t First) {
    const uint32_t c = uint32_t(g_.background_);
    const uint8_t r = uint8_t(c), gr = uint8_t(c >> 8), b = uint8_t(c >> 16);
    uint8_t pattern = 0;
    if (targetBits_ <= 8) {
        // Squared distance in RGB; the first entry wins a tie.
        uint32_t best = 0, bestDistance = UINT32_MAX;
        for (uint32_t i = 0; i < table_.size(); ++i) {
            const int dr = table_[i].rgbRed - r, dg = table_[i].rgbGreen - gr, db = table_[i].rgbBlue - b;
            const uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        // One byte that repeats the index across its pixels: index 3 in 4 bits gives 0x33, index 1
        // in 1 bit gives 0xFF.
        pattern = targetBits_ == 1   ? (best ? 0xFF : 0)
                  : targetBits_ == 4 ? uint8_t(best * 0x11)
                                     : uint8_t(best);
    }
    const size_t stride = size_t(g_.RowStride());
    // With First equal to the height, as after a complete image, nothing is filled.
    for (uint32_t y = First; y < p_.Height; ++y) {
        auto* row = static_cast<uint8_t*>(g_.ScanLine(int(y)));
        if (targetBits_ <= 8) {
            std::memset(row, pattern, stride);
        } else if (targetBits_ == 24) {
            for (uint32_t x = 0; x < p_.Width; ++x) {
                row[3 * x] = b;
                row[3 * x + 1] = gr;
                row[3 * x + 2] = r;
            }
        } else {
            // The alpha byte stays 0, so pixels that never arrive are fully transparent in a
            // 32-bit image.
            const uint32_t pixel = uint32_t(b) | uint32_t(gr) << 8 | uint32_t(r) << 16;
            std::fill_n(reinterpret_cast<uint32_t*>(row), p_.Width, pixel);
        }
    }
}

// Inflates the next Count bytes of image data into Row; false when the image data ran out first. The
// data is inflated ahead in large blocks, never beyond the bytes the image needs.
bool PNGLoader::ReadRow(uint8_t* Row, uint32_t Count) {
    while (Count > 0) {
        // Inflate refills the stage from its start, so it may run only when everything in it has
        // been taken. On false the row may be partly filled and must be dropped.
        if (stageAt_ == stageEnd_ && !Inflate())
            return false;
        const uint32_t n = std::min(Count, stageEnd_ - stageAt_);
        std::memcpy(Row, stage_.get() + stageAt_, n);
        stageAt_ += n;
        Row += n;
        Count -= n;
    }
    return true;
}

// Refills the stage; false when no more image data comes.
bool PNGLoader::Inflate() {
    // Asks for no more than the image still needs; once that is 0 the loop is skipped and the
    // result is false.
    const uint32_t want = uint32_t(std::min<uint64_t>(stageSize_, imageBytesLeft_));
    uint8_t* out = stage_.get();
    uint8_t* const end = out + want;
    while (out < end) {
        if (idatLeft_ == 0) {
            // The IDAT chunks have run out. What was inflated so far still counts, and the rows
            // that are missing keep the background.
            if (!Is("IDAT"))
                break;
            ReadData();
            input_ = Data();
            idatLeft_ = length_;
            // The next header is read at once, so type_ already tells whether more image data
            // follows while this chunk is being inflated. An empty IDAT simply leads to the next
            // one.
            ReadHeader();
            continue;
        }
        decoder_->Decode(input_, out, idatLeft_, uint32_t(end - out));
        idatLeft_ = decoder_->AvailableInput();
        const int32_t result = decoder_->ZLibResult();
        if (result == Z_STREAM_END) {
            // If zlib reports the end of the stream, the wanted bytes must be complete and no
            // input left over in the chunk.
            if (out < end || idatLeft_ > 0)
                throw vcl::EInvalidGraphic("Cannot load image. Extra compressed data found in PNG file.");
            break;
        }
        if (result != Z_OK)
            throw vcl::EInvalidGraphic("Cannot load image. Compression error found in PNG file.");
    }
    stageAt_ = 0;
    stageEnd_ = uint32_t(out - stage_.get());
    imageBytesLeft_ -= stageEnd_;
    return stageEnd_ > 0;
}

uint32_t PNGLoader::RowBytes(uint32_t Width) const {
    // The header's bits per pixel count one sample of grey with alpha: the filter unit says the rest.
    const uint32_t depth = p_.BitsPerSample;
    // Samples are rounded up to bytes, then multiplied by the samples per pixel. Ten pixels of 1
    // bit take 2 bytes; ten of 16-bit RGBA take 20 * (8 / 2) = 80.
    return uint32_t((uint64_t(Width) * depth + 7) / 8 * (depth == 16 ? unit_ / 2 : unit_));
}

// The rows of one pass (the whole image when not interlaced); the number of rows decoded.
uint32_t PNGLoader::DecodeRows(uint32_t Width, uint32_t FirstRow, uint32_t RowStep, uint8_t Mask) {
    const uint32_t rowBytes = RowBytes(Width);
    current_.assign(rowBytes + 1, 0);
    // The first row of each pass has no row above, so its filter must see zeros and not the last
    // row of the pass before.
    prior_.assign(rowBytes + 1, 0);
    uint32_t done = 0;
    for (uint32_t y = FirstRow; y < p_.Height; y += RowStep, ++done) {
        if (!ReadRow(current_.data(), rowBytes + 1))
            break;
        UnfilterRow(unit_, current_[0], current_.data() + 1, prior_.data() + 1, rowBytes);
        // The count is the width of the whole bitmap, not of the pass: the mask picks the target
        // pixels, and the converter takes one source pixel for each.
        cm_.ConvertRow(current_.data() + 1, static_cast<uint8_t*>(g_.ScanLine(int(y))), p_.Width, Mask);
        // The next row's filter needs this row unfiltered, which it is by now; the older buffer is
        // fully overwritten by the next ReadRow.
        std::swap(current_, prior_);
    }
    return done;
}

void PNGLoader::DecodeImage() {
    PrepareBitmap();
    imageBytesLeft_ = 0;
    if (interlace_ != 1) {
        // The 1 added to each row is its filter byte.
        imageBytesLeft_ = uint64_t(RowBytes(p_.Width) + 1) * p_.Height;
    } else {
        // Counts are rounded up: at width 10 the second pass has (10 - 4 + 7) / 8 = 1 column. A
        // pass without columns or rows has no bytes at all, not even filter bytes, so the decoding
        // loop below must skip the same passes.
        for (const Pass& pass : kAdam7)
            if (pass.startColumn < p_.Width && pass.startRow < p_.Height)
                imageBytesLeft_ +=
                    uint64_t(RowBytes((p_.Width - pass.startColumn + pass.columnStep - 1) / pass.columnStep) +
                             1) *
                    ((p_.Height - pass.startRow + pass.rowStep - 1) / pass.rowStep);
    }
    stageSize_ = uint32_t(std::min<uint64_t>(imageBytesLeft_, 65536));
    stage_.reset(new uint8_t[stageSize_]);
    stageAt_ = stageEnd_ = 0;
    if (interlace_ != 1) {
        // Rows never reached keep the background.
        FillBackground(DecodeRows(p_.Width, 0, 1, 0xFF));
    } else {
        // Filled beforehand, because each pass scatters its pixels over rows that later passes
        // complete; filling afterwards would overwrite them.
        FillBackground(0);
        for (const Pass& pass : kAdam7) {
            if (pass.startColumn >= p_.Width || pass.startRow >= p_.Height)
                continue;
            const uint32_t width = (p_.Width - pass.startColumn + pass.columnStep - 1) / pass.columnStep;
            const uint32_t rows = (p_.Height - pass.startRow + pass.rowStep - 1) / pass.rowStep;
            // Fewer rows than the pass has means the data ran out, so later passes would find
            // nothing.
            if (DecodeRows(width, pass.startRow, pass.rowStep, pass.mask) < rows)
                break;
        }
    }
    current_ = {};
    prior_ = {};
    stage_.reset();
    // The rest of the image data is passed over.
    while (Is("IDAT")) {
        // Read rather than skipped, so the CRCs of these chunks are checked too. The loop ends
        // with the header of the first other chunk read, as ChunkLoop expects.
        ReadData();
        ReadHeader();
    }
}

void TPNGGraphic::LoadFromStream(vcl::TStream& Stream) {
    // The old image goes first, so a load that fails does not bring it back.
    FreeImage();
    SetPixelFormat(vcl::pfDevice);
    SetTransparentColor(vcl::clDefault);
    SetTransparent(false);
    // A fresh manager keeps gamma and options of an earlier load out of this one. It must be in
    // place before the loader is made, since the loader holds a reference to it.
    colorManager_ = std::make_unique<TColorManager>();
    std::memset(transparency_, 255, sizeof transparency_);
    background_ = vcl::clWhite;
    PNGLoader loader(*this, Stream);
    loader.Run();
    Changed(this);
}

} // namespace skin
