/*
 * Turns rows of unpacked PNG samples into bitmap scan lines, drives zlib's inflate, and holds the
 * smaller members of the graphic and its format registration. Changing a colour setting only marks
 * the converter stale; the next ConvertRow picks a row function from the source scheme, the two
 * depths and the gamma option, then calls it. The gamma table is likewise built on first use. The
 * decoder keeps zlib's state between calls, so one compressed stream can be fed in several blocks,
 * but DecodeInit must run before the first of them.
 */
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
    // The depths allowed divide 8, so a sample never crosses a byte. Sample 5 of a 2-bit row
    // starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4.
    const uint32_t bit = i * bits;
    return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

// Rewrites one field and keeps the rest of the byte, because interlaced passes fill pixels of the
// same byte at different times.
inline void StorePackedSample(uint8_t* row, uint32_t i, uint32_t bits, uint32_t v) {
    const uint32_t bit = i * bits;
    const uint32_t shift = 8 - bits - (bit & 7);
    const uint32_t field = ((1u << bits) - 1) << shift;
    row[bit >> 3] = uint8_t((row[bit >> 3] & ~field) | ((v << shift) & field));
}

// The mask repeats every 8 pixels: 0x88 selects pixels 0, 4, 8, 12 and so on.
inline bool MaskHas(uint8_t mask, uint32_t pixel) {
    return (mask & (0x80u >> (pixel & 7))) != 0;
}

// Indexed or grey samples of up to 8 bits into bit fields of up to 8 bits.
void ConvertPacked(const TColorManager& m, const uint8_t* s, uint8_t* t, uint32_t count, uint8_t mask) {
    const uint32_t sb = m.SourceBitsPerSample(), tb = m.TargetBitsPerSample();
    // With equal depths and no pixel left out, both rows have the same layout. The size is rounded
    // up to whole bytes: 10 samples of 1 bit take (10 + 7) / 8 = 2.
    if (sb == tb && mask == 0xFF) {
        std::memcpy(t, s, (size_t(count) * sb + 7) / 8);
        return;
    }
    const uint32_t smax = (1u << sb) - 1, tmax = (1u << tb) - 1;
    // Counts source samples apart from target pixels: a pass row holds just its own pixels, packed
    // without gaps, so j moves only when a pixel is taken.
    uint32_t j = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!MaskHas(mask, i))
            continue;
        const uint32_t v = PackedSample(s, j++, sb);
        // Going from 2 to 4 bits, v * 15 / 3 gives 0, 5, 10 and 15. The loader's palette and grey
        // table are laid out for these indexes.
        StorePackedSample(t, i, tb, sb == tb ? v : v * tmax / smax);
    }
}

// Grey (with or without alpha), 8 or 16 bits, into 8-bit indexes of the grey table; alpha is dropped.
void ConvertGrey(const TColorManager& m, const uint8_t* s, uint8_t* t, uint32_t count, uint8_t mask) {
    // No gamma here: the result is an index, and the loader has already put gamma into the grey
    // table's entries.
    const uint32_t bytes = m.SourceBitsPerSample() / 8;
    const uint32_t step = bytes * (m.SourceColorScheme() == csGA ? 2 : 1);
    for (uint32_t i = 0; i < count; ++i) {
        if (!MaskHas(mask, i))
            continue;
        // The whole 16-bit range maps onto 0..255, rounded down: 0x8000 gives 32768 * 255 / 65535
        // = 127. The product stays well inside 32 bits.
        t[i] = bytes == 2 ? uint8_t(((uint32_t(s[0]) << 8) | s[1]) * 255 / 65535) : s[0];
        s += step;
    }
}

// 8-bit RGB(A) into BGR(A).
template <bool Alpha, bool Gamma>
void ConvertRGB8(const TColorManager& m, const uint8_t* s, uint8_t* t, uint32_t count, uint8_t mask) {
    constexpr uint32_t n = Alpha ? 4 : 3;
    const uint8_t* g = Gamma ? m.GammaTable() : nullptr;
    // The short way is taken only when nothing is masked out and no table is needed; the loop at
    // the end handles the rest pixel by pixel.
    if (mask == 0xFF && !Gamma) {
        if constexpr (Alpha) {
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v;
                std::memcpy(&v, s + 4 * i, 4);
                // Green and alpha stay in place while red and blue change ends: 0x80030201 becomes
                // 0x80010203.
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
    // The target moves on for each pixel, the source only for pixels in the mask.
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
        // Blue comes first in the target but third in the source, hence offset 4. Gamma returns
        // its argument unchanged when gamma does not apply, so one function serves both cases.
        t[0] = m.Gamma(sample(s + 4));
        t[1] = m.Gamma(sample(s + 2));
        t[2] = m.Gamma(sample(s));
        if (alpha)
            t[3] = sample(s + 6);
        s += 2 * n;
    }
}

// Stands in for combinations without a converter, so that ConvertRow can call through the pointer
// without a test; the target row stays as it was.
void ConvertNothing(const TColorManager&, const uint8_t*, uint8_t*, uint32_t, uint8_t) {}

} // namespace

TColorManager::TColorManager() = default;

// Only marks the table stale, so setting gamma costs nothing until a colour needs it.
void TColorManager::SetGamma(float MainGamma, float DisplayGamma) {
    mainGamma_ = MainGamma;
    displayGamma_ = DisplayGamma;
    gammaTableReady_ = false;
    changed_ = true;
}

const uint8_t* TColorManager::GammaTable() const {
    if (!gammaTableReady_) {
        // The two gammas must not multiply to 0. A file gamma of 0.45455 with a display gamma of
        // 2.2 gives an exponent of almost 1, so colours hardly change.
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
    // The fallback is set first; a case that finds no match just breaks and keeps it.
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

// Frees zlib's state when an exception kept DecodeEnd from being reached. The result is ignored,
// as a destructor should not throw.
TLZ77Decoder::~TLZ77Decoder() {
    if (initialized_)
        inflateEnd(&stream_);
}

// inflateInit reads the allocator and input fields of the stream, which the member's initializer
// has set to zero. The flag is set only after success, so a failed start is not ended later.
void TLZ77Decoder::DecodeInit() {
    if (inflateInit(&stream_) < 0)
        CompressionFailed();
    initialized_ = true;
    zlibResult_ = Z_OK;
}

void TLZ77Decoder::DecodeEnd() {
    if (!initialized_)
        return;
    // Cleared before inflateEnd, so that the destructor does not end the stream a second time if
    // the failure below throws.
    initialized_ = false;
    if (inflateEnd(&stream_) < 0)
        CompressionFailed();
}

void TLZ77Decoder::Decode(const uint8_t*& Source, uint8_t*& Dest, uint32_t InputSize, uint32_t OutputSize) {
    stream_.next_in = const_cast<Bytef*>(Source);
    stream_.avail_in = InputSize;
    // Without AutoReset the last result carries over, and anything but Z_OK, the end of the stream
    // included, makes later calls return with both pointers unmoved.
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
// TPNGGraphic

TPNGGraphic::TPNGGraphic() : colorManager_(std::make_unique<TColorManager>()) {
    // Entries count as opaque until a tRNS chunk lowers them.
    std::memset(transparency_, 255, sizeof transparency_);
}

TPNGGraphic::~TPNGGraphic() = default;

void TPNGGraphic::LoadFromResourceName(HINSTANCE Instance, const vcl::AnsiString& ResName) {
    vcl::TResourceStream stream(Instance, ResName, "RCDATA");
    LoadFromStream(stream);
}

void TPNGGraphic::Assign(vcl::TPersistent* Source) {
    if (auto* png = dynamic_cast<TPNGGraphic*>(Source))
        properties_ = png->properties_;
    TBitmap::Assign(Source);
}

// Calls can be chained: CRC(CRC(0, a, 4), b, n) equals one pass over a followed by b.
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
