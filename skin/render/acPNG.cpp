#include "skin/render/acPNG.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Classes.h"

namespace skin {

// ---------------------------------------------------------------------------------------------------------
// Row converters

namespace {

// One sample of `bits` bits (1, 2, 4 or 8) at index i of a packed row, most significant first.
inline uint32_t PackedSample(const uint8_t* row, uint32_t i, uint32_t bits) {
    const uint32_t bit = i * bits;
    return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

inline void StorePackedSample(uint8_t* row, uint32_t i, uint32_t bits, uint32_t v) {
    const uint32_t bit = i * bits;
    const uint32_t shift = 8 - bits - (bit & 7);
    const uint32_t field = ((1u << bits) - 1) << shift;
    row[bit >> 3] = uint8_t((row[bit >> 3] & ~field) | ((v << shift) & field));
}

inline bool MaskHas(uint8_t mask, uint32_t pixel) {
    return (mask & (0x80u >> (pixel & 7))) != 0;
}

// Indexed or grey samples of up to 8 bits into bit fields of up to 8 bits.
void ConvertPacked(const TColorManager& m, const uint8_t* s, uint8_t* t, uint32_t count, uint8_t mask) {
    const uint32_t sb = m.SourceBitsPerSample(), tb = m.TargetBitsPerSample();
    if (sb == tb && mask == 0xFF) {
        std::memcpy(t, s, (size_t(count) * sb + 7) / 8);
        return;
    }
    const uint32_t smax = (1u << sb) - 1, tmax = (1u << tb) - 1;
    uint32_t j = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!MaskHas(mask, i))
            continue;
        const uint32_t v = PackedSample(s, j++, sb);
        StorePackedSample(t, i, tb, sb == tb ? v : v * tmax / smax);
    }
}

// Grey (with or without alpha), 8 or 16 bits, into 8-bit indexes of the grey table; alpha is dropped.
void ConvertGrey(const TColorManager& m, const uint8_t* s, uint8_t* t, uint32_t count, uint8_t mask) {
    const uint32_t bytes = m.SourceBitsPerSample() / 8;
    const uint32_t step = bytes * (m.SourceColorScheme() == csGA ? 2 : 1);
    for (uint32_t i = 0; i < count; ++i) {
        if (!MaskHas(mask, i))
            continue;
        t[i] = bytes == 2 ? uint8_t(((uint32_t(s[0]) << 8) | s[1]) * 255 / 65535) : s[0];
        s += step;
    }
}

// 8-bit RGB(A) into BGR(A).
template <bool Alpha, bool Gamma>
void ConvertRGB8(const TColorManager& m, const uint8_t* s, uint8_t* t, uint32_t count, uint8_t mask) {
    constexpr uint32_t n = Alpha ? 4 : 3;
    const uint8_t* g = Gamma ? m.GammaTable() : nullptr;
    if (mask == 0xFF && !Gamma) {
        if constexpr (Alpha) {
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v;
                std::memcpy(&v, s + 4 * i, 4);
                v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
                std::memcpy(t + 4 * i, &v, 4);
            }
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                t[3 * i] = s[3 * i + 2];
                t[3 * i + 1] = s[3 * i + 1];
                t[3 * i + 2] = s[3 * i];
            }
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i, t += n) {
        if (!MaskHas(mask, i))
            continue;
        t[0] = Gamma ? g[s[2]] : s[2];
        t[1] = Gamma ? g[s[1]] : s[1];
        t[2] = Gamma ? g[s[0]] : s[0];
        if constexpr (Alpha)
            t[3] = s[3];
        s += n;
    }
}

// 16-bit RGB(A) into 8-bit BGR(A); alpha is scaled, never through gamma.
void ConvertRGB16(const TColorManager& m, const uint8_t* s, uint8_t* t, uint32_t count, uint8_t mask) {
    const bool alpha = m.SourceColorScheme() == csRGBA;
    const uint32_t n = alpha ? 4 : 3;
    auto sample = [](const uint8_t* p) { return uint8_t(((uint32_t(p[0]) << 8) | p[1]) * 255 / 65535); };
    for (uint32_t i = 0; i < count; ++i, t += n) {
        if (!MaskHas(mask, i))
            continue;
        t[0] = m.Gamma(sample(s + 4));
        t[1] = m.Gamma(sample(s + 2));
        t[2] = m.Gamma(sample(s));
        if (alpha)
            t[3] = sample(s + 6);
        s += 2 * n;
    }
}

void ConvertNothing(const TColorManager&, const uint8_t*, uint8_t*, uint32_t, uint8_t) {}

} // namespace

TColorManager::TColorManager() = default;

void TColorManager::SetGamma(float MainGamma, float DisplayGamma) {
    mainGamma_ = MainGamma;
    displayGamma_ = DisplayGamma;
    gammaTableReady_ = false;
    changed_ = true;
}

const uint8_t* TColorManager::GammaTable() const {
    if (!gammaTableReady_) {
        const double exponent = 1.0 / (double(mainGamma_) * double(displayGamma_));
        for (int i = 0; i < 256; ++i) {
            const double v = std::pow(i / 255.0, exponent) * 255.0;
            gammaTable_[i] = uint8_t(std::clamp<int64_t>(vcl::Round(v), 0, 255));
        }
        gammaTableReady_ = true;
    }
    return gammaTable_;
}

void TColorManager::SelectConverter() {
    const bool gamma = GammaApplies();
    converter_ = &ConvertNothing;
    switch (sourceScheme_) {
    case csIndexed:
    case csG:
        if (sourceBPS_ <= 8 && targetBPS_ <= 8)
            converter_ = &ConvertPacked;
        else if (sourceScheme_ == csG && sourceBPS_ == 16 && targetBPS_ == 8)
            converter_ = &ConvertGrey;
        break;
    case csGA:
        if ((sourceBPS_ == 8 || sourceBPS_ == 16) && targetBPS_ == 8)
            converter_ = &ConvertGrey;
        break;
    case csRGB:
    case csRGBA: {
        const bool alpha = sourceScheme_ == csRGBA;
        if (targetBPS_ != 8)
            break;
        if (sourceBPS_ == 16)
            converter_ = &ConvertRGB16;
        else if (sourceBPS_ == 8)
            converter_ = alpha ? (gamma ? &ConvertRGB8<true, true> : &ConvertRGB8<true, false>)
                               : (gamma ? &ConvertRGB8<false, true> : &ConvertRGB8<false, false>);
        break;
    }
    default:
        break;
    }
    changed_ = false;
}

void TColorManager::ConvertRow(const uint8_t* Source, uint8_t* Target, uint32_t Count, uint8_t Mask) {
    if (changed_)
        SelectConverter();
    converter_(*this, Source, Target, Count, Mask);
}

// ---------------------------------------------------------------------------------------------------------
// Inflater

namespace {
[[noreturn]] void CompressionFailed() {
    throw EGraphicCompression("LZ77 decompression error.");
}
} // namespace

TLZ77Decoder::TLZ77Decoder(int32_t FlushMode, bool AutoReset)
    : flushMode_(FlushMode), autoReset_(AutoReset) {}

TLZ77Decoder::~TLZ77Decoder() {
    if (initialized_)
        inflateEnd(&stream_);
}

void TLZ77Decoder::DecodeInit() {
    if (inflateInit(&stream_) < 0)
        CompressionFailed();
    initialized_ = true;
    zlibResult_ = Z_OK;
}

void TLZ77Decoder::DecodeEnd() {
    if (!initialized_)
        return;
    initialized_ = false;
    if (inflateEnd(&stream_) < 0)
        CompressionFailed();
}

void TLZ77Decoder::Decode(const uint8_t*& Source, uint8_t*& Dest, uint32_t InputSize, uint32_t OutputSize) {
    stream_.next_in = const_cast<Bytef*>(Source);
    stream_.avail_in = InputSize;
    if (autoReset_)
        zlibResult_ = inflateReset(&stream_);
    if (zlibResult_ != Z_OK)
        return;
    stream_.next_out = Dest;
    stream_.avail_out = OutputSize;
    zlibResult_ = inflate(&stream_, flushMode_);
    Source = stream_.next_in;
    Dest = stream_.next_out;
}

// ---------------------------------------------------------------------------------------------------------
// Loading

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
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
    for (int i = 0; i < 4; ++i)
        if ((type[i] | 0x20) != (uint8_t(name[i]) | 0x20))
            return false;
    return true;
}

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
        for (uint32_t i = 0; i < whole; i += Unit)
            for (uint32_t k = 0; k < Unit; ++k)
                x[i + k] = a[k] = uint8_t(x[i + k] + ((a[k] + b[i + k]) >> 1));
        break;
    case 4:
        for (uint32_t i = 0; i < whole; i += Unit)
            for (uint32_t k = 0; k < Unit; ++k) {
                const uint8_t up = b[i + k];
                x[i + k] = a[k] = uint8_t(x[i + k] + PaethPredictor(a[k], up, c[k]));
                c[k] = up;
            }
        break;
    default:
        break;
    }
}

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

struct Pass {
    uint32_t startColumn, columnStep, startRow, rowStep;
    uint8_t mask;
};
constexpr Pass kAdam7[7] = {{0, 8, 0, 8, 0x80}, {4, 8, 0, 8, 0x08}, {0, 4, 4, 8, 0x88}, {2, 4, 0, 4, 0x22},
                            {0, 2, 2, 4, 0xAA}, {1, 2, 0, 2, 0x55}, {0, 1, 1, 2, 0xFF}};

} // namespace

// One load of a PNG into a TPNGGraphic: chunk reading, the header pass, then the chunks in order with the
// image data decoded row by row straight into the bitmap.
class PNGLoader {
public:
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
    TPNGImageProperties& p_ = g_.properties_;
    int64_t end_;

    uint32_t length_ = 0;
    uint8_t type_[4] = {};
    uint32_t crc_ = 0;
    std::vector<uint8_t> buffer_;

    uint8_t colourType_ = 0, interlace_ = 0;
    bool converterReady_ = false, imageDone_ = false;
    uint32_t unit_ = 1;
    uint32_t targetBits_ = 0; // bits per pixel of the bitmap
    std::vector<RGBQUAD> table_;
    std::vector<uint8_t> trns_;
    std::unique_ptr<TLZ77Decoder> decoder_;
    const uint8_t* input_ = nullptr;
    uint32_t idatLeft_ = 0;
    std::vector<uint8_t> current_, prior_;
    std::unique_ptr<uint8_t[]> stage_; // inflated image data not yet taken by rows
    uint32_t stageSize_ = 0, stageAt_ = 0, stageEnd_ = 0;
    uint64_t imageBytesLeft_ = 0;
};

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
    if (p_.Width == 0 || p_.Height == 0 || p_.Width > MaxPNGSide || p_.Height > MaxPNGSide ||
        uint64_t(p_.Width) * p_.Height > MaxPNGPixels)
        InvalidFormat();
    p_.BitsPerSample = d[8];
    colourType_ = d[9];
    p_.ColorScheme = SchemeOf(colourType_);
    p_.Compression = d[10] == 0 ? 2 : 0;
    p_.FilterMethod = d[11];
    interlace_ = d[12];
    p_.Interlaced = interlace_ != 0;
    p_.SamplesPerPixel = colourType_ == 2 ? 3 : colourType_ == 6 ? 4 : 1;
    p_.BitsPerPixel = uint8_t(p_.SamplesPerPixel * p_.BitsPerSample);
    p_.HasAlpha = p_.ColorScheme == csGA || p_.ColorScheme == csRGBA;
    p_.Options |= TPNGImageProperties::ioValid;
}

void PNGLoader::CheckPass() {
    p_ = TPNGImageProperties{};
    CheckHeader();
    for (;;) {
        ReadHeader();
        if (Is("gAMA")) {
            if (length_ != 4)
                InvalidFormat();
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
    s_.SetPosition(start + 8);
    ReadHeader();
    ReadData();
    cm_.SetSourceOptions(coNeedByteSwap);
    if (p_.Compression != 2)
        throw vcl::EInvalidGraphic(
            "Cannot load image. The compression scheme is not supported for PNG files.");
    decoder_ = std::make_unique<TLZ77Decoder>(Z_PARTIAL_FLUSH, false);
    decoder_->DecodeInit();
    ChunkLoop();
    decoder_->DecodeEnd();
}

void PNGLoader::ChunkLoop() {
    for (;;) {
        ReadHeader();
        if (Is("IDAT") && !imageDone_) {
            DecodeImage();
            imageDone_ = true;
        } else if (Is("PLTE")) {
            if (length_ % 3 != 0)
                throw vcl::EInvalidGraphic("Cannot load image. Palette in PNG file is invalid.");
            ReadData();
            if (colourType_ == 3)
                TakePalette();
            continue;
        } else if (Is("gAMA")) {
            if (length_ != 4)
                InvalidFormat();
            ReadData();
            if (const uint32_t v = BigEndian32(Data()); v != 0) {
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
        if (Is("IEND"))
            return;
        if (Critical() && !Is("IDAT"))
            throw vcl::EInvalidGraphic("Cannot load PNG image. Unexpected but critical chunk detected.");
    }
}

// Sets the converter and the bitmap's format for the image's colour type and depth.
void PNGLoader::SetupConverter() {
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
        cm_.SetTargetColorScheme(csIndexed);
        cm_.SetSourceSamplesPerPixel(1);
        cm_.SetTargetSamplesPerPixel(1);
        targetBits = 8;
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
            const uint32_t step = 255 / uint32_t(table_.size() - 1);
            for (size_t i = 0; i < table_.size(); ++i) {
                const uint8_t v = cm_.Gamma(uint8_t(i * step));
                table_[i] = RGBQUAD{v, v, v, 0};
            }
        }
    }
    converterReady_ = true;
}

void PNGLoader::TakePalette() {
    SetupConverter();
    const uint32_t entries = length_ / 3;
    const uint8_t* d = Data();
    auto colour = [&](uint32_t i) {
        return RGBQUAD{cm_.Gamma(d[3 * i + 2]), cm_.Gamma(d[3 * i + 1]), cm_.Gamma(d[3 * i]), 0};
    };
    if (p_.BitsPerSample == 2) {
        // The 2-bit indexes are spread to 0, 5, 10, 15: entry i takes source entry i * 3 / 15.
        for (uint32_t i = 0; i < table_.size(); ++i)
            if (const uint32_t k = i * 3 / 15; k < entries)
                table_[i] = colour(k);
    } else {
        for (uint32_t i = 0; i < entries && i < table_.size(); ++i)
            table_[i] = colour(i);
    }
}

void PNGLoader::TakeTransparency() {
    if (colourType_ == 3) {
        std::memset(g_.transparency_, 255, 256);
        std::memcpy(g_.transparency_, Data(), std::min<uint32_t>(length_, 256));
    } else if (colourType_ == 0 || colourType_ == 2) {
        trns_.assign(buffer_.begin(), buffer_.end());
    }
}

// The grey a sample of the image is shown as: its level in the grey table.
vcl::TColor PNGLoader::ShownGrey(uint32_t sample) const {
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
        uint32_t best = 0, bestDistance = UINT32_MAX;
        for (uint32_t i = 0; i < table_.size(); ++i) {
            const int dr = table_[i].rgbRed - r, dg = table_[i].rgbGreen - gr, db = table_[i].rgbBlue - b;
            const uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        pattern = targetBits_ == 1   ? (best ? 0xFF : 0)
                  : targetBits_ == 4 ? uint8_t(best * 0x11)
                                     : uint8_t(best);
    }
    const size_t stride = size_t(g_.RowStride());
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
            const uint32_t pixel = uint32_t(b) | uint32_t(gr) << 8 | uint32_t(r) << 16;
            std::fill_n(reinterpret_cast<uint32_t*>(row), p_.Width, pixel);
        }
    }
}

// Inflates the next Count bytes of image data into Row; false when the image data ran out first. The
// data is inflated ahead in large blocks, never beyond the bytes the image needs.
bool PNGLoader::ReadRow(uint8_t* Row, uint32_t Count) {
    while (Count > 0) {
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
    const uint32_t want = uint32_t(std::min<uint64_t>(stageSize_, imageBytesLeft_));
    uint8_t* out = stage_.get();
    uint8_t* const end = out + want;
    while (out < end) {
        if (idatLeft_ == 0) {
            if (!Is("IDAT"))
                break;
            ReadData();
            input_ = Data();
            idatLeft_ = length_;
            ReadHeader();
            continue;
        }
        decoder_->Decode(input_, out, idatLeft_, uint32_t(end - out));
        idatLeft_ = decoder_->AvailableInput();
        const int32_t result = decoder_->ZLibResult();
        if (result == Z_STREAM_END) {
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
    return uint32_t((uint64_t(Width) * depth + 7) / 8 * (depth == 16 ? unit_ / 2 : unit_));
}

// The rows of one pass (the whole image when not interlaced); the number of rows decoded.
uint32_t PNGLoader::DecodeRows(uint32_t Width, uint32_t FirstRow, uint32_t RowStep, uint8_t Mask) {
    const uint32_t rowBytes = RowBytes(Width);
    current_.assign(rowBytes + 1, 0);
    prior_.assign(rowBytes + 1, 0);
    uint32_t done = 0;
    for (uint32_t y = FirstRow; y < p_.Height; y += RowStep, ++done) {
        if (!ReadRow(current_.data(), rowBytes + 1))
            break;
        UnfilterRow(unit_, current_[0], current_.data() + 1, prior_.data() + 1, rowBytes);
        cm_.ConvertRow(current_.data() + 1, static_cast<uint8_t*>(g_.ScanLine(int(y))), p_.Width, Mask);
        std::swap(current_, prior_);
    }
    return done;
}

void PNGLoader::DecodeImage() {
    PrepareBitmap();
    imageBytesLeft_ = 0;
    if (interlace_ != 1) {
        imageBytesLeft_ = uint64_t(RowBytes(p_.Width) + 1) * p_.Height;
    } else {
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
        FillBackground(0);
        for (const Pass& pass : kAdam7) {
            if (pass.startColumn >= p_.Width || pass.startRow >= p_.Height)
                continue;
            const uint32_t width = (p_.Width - pass.startColumn + pass.columnStep - 1) / pass.columnStep;
            const uint32_t rows = (p_.Height - pass.startRow + pass.rowStep - 1) / pass.rowStep;
            if (DecodeRows(width, pass.startRow, pass.rowStep, pass.mask) < rows)
                break;
        }
    }
    current_ = {};
    prior_ = {};
    stage_.reset();
    // The rest of the image data is passed over.
    while (Is("IDAT")) {
        ReadData();
        ReadHeader();
    }
}

// ---------------------------------------------------------------------------------------------------------
// TPNGGraphic

TPNGGraphic::TPNGGraphic() : colorManager_(std::make_unique<TColorManager>()) {
    std::memset(transparency_, 255, sizeof transparency_);
}

TPNGGraphic::~TPNGGraphic() = default;

void TPNGGraphic::LoadFromStream(vcl::TStream& Stream) {
    FreeImage();
    SetPixelFormat(vcl::pfDevice);
    SetTransparentColor(vcl::clDefault);
    SetTransparent(false);
    colorManager_ = std::make_unique<TColorManager>();
    std::memset(transparency_, 255, sizeof transparency_);
    background_ = vcl::clWhite;
    PNGLoader loader(*this, Stream);
    loader.Run();
    Changed(this);
}

void TPNGGraphic::LoadFromResourceName(HINSTANCE Instance, const vcl::AnsiString& ResName) {
    vcl::TResourceStream stream(Instance, ResName, "RCDATA");
    LoadFromStream(stream);
}

void TPNGGraphic::Assign(vcl::TPersistent* Source) {
    if (auto* png = dynamic_cast<TPNGGraphic*>(Source))
        properties_ = png->properties_;
    TBitmap::Assign(Source);
}

namespace {

// Pixel (x, y) of a 32-bit bitmap.
inline uint32_t* Pixel32(vcl::TBitmap& b, int x, int y) {
    return static_cast<uint32_t*>(b.ScanLine(y)) + x;
}

inline uint8_t Mix(uint8_t d, uint8_t s, int w) {
    return uint8_t(d + (((int(s) - int(d)) * w) >> 8));
}

inline void MixPixel(uint8_t* d, const uint8_t* s, int w) {
    d[0] = Mix(d[0], s[0], w);
    d[1] = Mix(d[1], s[1], w);
    d[2] = Mix(d[2], s[2], w);
}

constexpr uint32_t kKeyPixel = 0x00FF00FF;

// Puts a 32-bit image of the surface's width onto its top rows with the image's own alpha and, when asked,
// a fading mirror image below them, key pixels left out.
void BlendOnto(vcl::TBitmap& surface, vcl::TBitmap& image, bool reflect) {
    const int w = std::min(surface.Width(), image.Width());
    const int h = std::min(surface.Height(), image.Height());
    for (int y = 0; y < h; ++y) {
        auto* d = reinterpret_cast<uint8_t*>(Pixel32(surface, 0, y));
        const auto* s = reinterpret_cast<const uint8_t*>(Pixel32(image, 0, y));
        for (int x = 0; x < w; ++x)
            MixPixel(d + 4 * x, s + 4 * x, s[4 * x + 3]);
    }
    if (!reflect)
        return;
    const int half = image.Height() / 2;
    const int rows = std::min(half, surface.Height() - h - 1);
    int level = 255;
    for (int row = 1; row <= rows; ++row, level -= 255 / half) {
        auto* d = reinterpret_cast<uint8_t*>(Pixel32(surface, 0, h + row));
        const auto* s = reinterpret_cast<const uint8_t*>(Pixel32(image, 0, h - row - 1));
        for (int x = 0; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, s + 4 * x, 4);
            if (v != kKeyPixel)
                MixPixel(d + 4 * x, s + 4 * x, s[4 * x + 3] / 3 * level / 255);
        }
    }
}

// The image scaled to w x h: colours nearest-neighbour, alpha averaged.
std::unique_ptr<vcl::TBitmap> Scaled(vcl::TBitmap& image, int w, int h) {
    auto colours = std::make_unique<vcl::TBitmap>();
    colours->SetPixelFormat(vcl::pf32bit);
    colours->SetSize(w, h);
    HDC to = colours->Canvas()->Handle();
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, w, h, image.Canvas()->Handle(), 0, 0, image.Width(), image.Height(), SRCCOPY);

    // The alpha channel is stretched on its own as grey, then put back.
    vcl::TBitmap alpha, alphaScaled;
    alpha.SetPixelFormat(vcl::pf32bit);
    alpha.SetSize(image.Width(), image.Height());
    for (int y = 0; y < image.Height(); ++y) {
        const uint32_t* s = Pixel32(image, 0, y);
        uint32_t* d = Pixel32(alpha, 0, y);
        for (int x = 0; x < image.Width(); ++x)
            d[x] = (s[x] >> 24) * 0x010101u;
    }
    alphaScaled.SetPixelFormat(vcl::pf32bit);
    alphaScaled.SetSize(w, h);
    HDC a = alphaScaled.Canvas()->Handle();
    SetStretchBltMode(a, HALFTONE);
    StretchBlt(a, 0, 0, w, h, alpha.Canvas()->Handle(), 0, 0, alpha.Width(), alpha.Height(), SRCCOPY);
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = Pixel32(alphaScaled, 0, y);
        uint32_t* d = Pixel32(*colours, 0, y);
        for (int x = 0; x < w; ++x)
            d[x] = (d[x] & 0xFFFFFFu) | (s[x] & 0xFFu) << 24;
    }
    return colours;
}

// A 1-bit bitmap of the given size, black (opaque) everywhere.
std::unique_ptr<vcl::TBitmap> OpaqueMask(int w, int h) {
    auto mask = std::make_unique<vcl::TBitmap>();
    mask->SetPixelFormat(vcl::pf1bit);
    mask->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        std::memset(mask->ScanLine(y), 0, size_t(mask->RowStride()));
    return mask;
}

inline void SetMaskBit(vcl::TBitmap& mask, int x, int y) {
    static_cast<uint8_t*>(mask.ScanLine(y))[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

HICON IconOf(vcl::TBitmap& colour, vcl::TBitmap& mask) {
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.Handle();
    info.hbmColor = colour.Handle();
    return CreateIconIndirect(&info);
}

} // namespace

void TPNGGraphic::Draw(vcl::TCanvas* ACanvas, const vcl::TRect& Rect) {
    if (PixelFormat() != vcl::pf32bit) {
        TBitmap::Draw(ACanvas, Rect);
        return;
    }
    if (Empty() || ACanvas == nullptr || Rect.IsEmpty())
        return;
    const int w = Rect.Width(), h = Rect.Height();
    const int total = h + (Reflected ? h / 2 : 0);
    vcl::TBitmap surface;
    surface.SetPixelFormat(vcl::pf32bit);
    surface.SetSize(w, total);
    HDC canvas = ACanvas->Handle();
    BitBlt(surface.Canvas()->Handle(), 0, 0, w, total, canvas, Rect.left, Rect.top, SRCCOPY);
    if (w == Width() && h == Height()) {
        BlendOnto(surface, *this, Reflected);
    } else {
        auto scaled = Scaled(*this, w, h);
        BlendOnto(surface, *scaled, false);
    }
    BitBlt(canvas, Rect.left, Rect.top, w, total, surface.Canvas()->Handle(), 0, 0, SRCCOPY);
}

HICON TPNGGraphic::CreateIconHandle(bool ForceKeyMask) {
    if (Empty())
        return nullptr;
    const int w = Width(), h = Height();
    auto mask = OpaqueMask(w, h);
    if (ForceKeyMask || PixelFormat() != vcl::pf32bit) {
        SetPixelFormat(vcl::pf32bit);
        const uint32_t key = *Pixel32(*this, 0, 0);
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = Pixel32(*this, 0, y);
            for (int x = 0; x < w; ++x)
                if (row[x] == key)
                    SetMaskBit(*mask, x, y);
        }
    }
    return IconOf(*this, *mask);
}

HICON BitmapToIcon(vcl::TBitmap* Bitmap, vcl::TColor Color) {
    if (Bitmap == nullptr || Bitmap->Empty())
        return nullptr;
    const int w = Bitmap->Width(), h = Bitmap->Height();
    auto mask = OpaqueMask(w, h);
    vcl::TBitmap surface;
    surface.SetPixelFormat(vcl::pf32bit);
    surface.SetSize(w, h);
    surface.Canvas()->Brush()->SetColor(Color);
    surface.Canvas()->FillRect(vcl::TRect(0, 0, w, h));
    surface.Canvas()->Draw(0, 0, Bitmap);
    if (Bitmap->PixelFormat() != vcl::pf32bit) {
        Bitmap->SetPixelFormat(vcl::pf32bit);
        for (int y = 0; y < h; ++y) {
            uint32_t* row = Pixel32(*Bitmap, 0, y);
            for (int x = 0; x < w; ++x)
                row[x] = (row[x] & 0xFFFFFFu) == 0xFF00FFu ? (row[x] & 0xFFFFFFu) : (row[x] | 0xFF000000u);
        }
    }
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = Pixel32(*Bitmap, 0, y);
        uint32_t* d = Pixel32(surface, 0, y);
        for (int x = 0; x < w; ++x) {
            d[x] = s[x];
            if ((s[x] >> 24) == 0)
                SetMaskBit(*mask, x, y);
        }
    }
    return IconOf(surface, *mask);
}

void ZeroWhiteTransparentPixels(vcl::TBitmap* Bitmap) {
    if (Bitmap == nullptr || Bitmap->Empty() || Bitmap->PixelFormat() != vcl::pf32bit)
        return;
    for (int y = 0; y < Bitmap->Height(); ++y) {
        uint32_t* row = Pixel32(*Bitmap, 0, y);
        for (int x = 0; x < Bitmap->Width(); ++x)
            if (row[x] == 0x00FFFFFFu)
                row[x] = 0;
    }
}

uint32_t CRC(uint32_t Previous, const void* Data, uint32_t Count) {
    if (Data == nullptr)
        return 0;
    return uint32_t(crc32(Previous, static_cast<const Bytef*>(Data), Count));
}

void acPNGStartup() {
    vcl::TPicture::RegisterFileFormat("png", "Portable network graphics (skin engine)",
                                      TPNGGraphic::StaticClass());
}

void acPNGFinalize() {
    vcl::TPicture::UnregisterGraphicClass(TPNGGraphic::StaticClass());
}

} // namespace skin
