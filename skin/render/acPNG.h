// The skin engine's PNG reader: a bitmap that loads PNG data (registered for "png"), keeping the image's
// own layout: 1, 4 or 8 bits with a colour table, 24 bits, or 32 bits with straight alpha for images with
// an alpha channel. Drawing a 32-bit one blends it over what the canvas shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <zlib.h>

#include "platform/vcl/Graphics.h"

namespace skin {

// The inflater's start or end failed.
class EGraphicCompression : public vcl::Exception {
public:
    using Exception::Exception;
};

enum TColorScheme : uint8_t {
    csUnknown,
    csIndexed,
    csG,
    csGA,
    csRGB,
    csRGBA,
    csBGR,
    csBGRA,
};

// Source options.
inline constexpr uint8_t coAlpha = 1;
inline constexpr uint8_t coNeedByteSwap = 4;
// Target options.
inline constexpr uint8_t coApplyGamma = 2;

// Converts rows of PNG samples (big-endian, packed most significant first) into bitmap scan lines.
class TColorManager {
public:
    TColorManager();

    uint8_t SourceBitsPerSample() const { return sourceBPS_; }
    void SetSourceBitsPerSample(uint8_t Value) { Set(sourceBPS_, Value); }
    uint8_t TargetBitsPerSample() const { return targetBPS_; }
    void SetTargetBitsPerSample(uint8_t Value) { Set(targetBPS_, Value); }
    uint8_t SourceSamplesPerPixel() const { return sourceSPP_; }
    void SetSourceSamplesPerPixel(uint8_t Value) { Set(sourceSPP_, Value); }
    uint8_t TargetSamplesPerPixel() const { return targetSPP_; }
    void SetTargetSamplesPerPixel(uint8_t Value) { Set(targetSPP_, Value); }
    TColorScheme SourceColorScheme() const { return sourceScheme_; }
    void SetSourceColorScheme(TColorScheme Value) { Set(sourceScheme_, Value); }
    TColorScheme TargetColorScheme() const { return targetScheme_; }
    void SetTargetColorScheme(TColorScheme Value) { Set(targetScheme_, Value); }
    uint8_t SourceOptions() const { return sourceOptions_; }
    void SetSourceOptions(uint8_t Value) { Set(sourceOptions_, Value); }
    uint8_t TargetOptions() const { return targetOptions_; }
    void SetTargetOptions(uint8_t Value) { Set(targetOptions_, Value); }

    // Entry i = round((i / 255) ^ (1 / (MainGamma * DisplayGamma)) * 255), halves to even.
    void SetGamma(float MainGamma, float DisplayGamma = 2.2f);
    float MainGamma() const { return mainGamma_; }
    float DisplayGamma() const { return displayGamma_; }
    const uint8_t* GammaTable() const;
    bool GammaApplies() const { return (targetOptions_ & coApplyGamma) != 0; }
    // A colour channel as shown: through the gamma table when gamma applies.
    uint8_t Gamma(uint8_t Value) const { return GammaApplies() ? GammaTable()[Value] : Value; }

    // Converts the next source pixels into the pixels 0..Count-1 of Target whose bit is set in Mask, which
    // starts at 0x80 for pixel 0 and rotates right once per pixel; other target pixels are left alone.
    void ConvertRow(const uint8_t* Source, uint8_t* Target, uint32_t Count, uint8_t Mask);

private:
    using RowConverter = void (*)(const TColorManager&, const uint8_t*, uint8_t*, uint32_t, uint8_t);
    template <class T> void Set(T& Field, T Value) {
        if (Field != Value) {
            Field = Value;
            changed_ = true;
        }
    }
    void SelectConverter();

    uint8_t sourceBPS_ = 8, targetBPS_ = 8;
    uint8_t sourceSPP_ = 3, targetSPP_ = 3;
    TColorScheme sourceScheme_ = csRGB, targetScheme_ = csBGR;
    uint8_t sourceOptions_ = 0, targetOptions_ = 0;
    float mainGamma_ = 1.0f, displayGamma_ = 2.2f;
    // Made on first use: most images have no gamma, and a converter is made for every load.
    mutable uint8_t gammaTable_[256];
    mutable bool gammaTableReady_ = false;
    RowConverter converter_ = nullptr;
    bool changed_ = true;
};

// zlib's inflate over caller-given blocks.
class TLZ77Decoder {
public:
    TLZ77Decoder(int32_t FlushMode, bool AutoReset);
    ~TLZ77Decoder();
    TLZ77Decoder(const TLZ77Decoder&) = delete;
    TLZ77Decoder& operator=(const TLZ77Decoder&) = delete;

    // Raise EGraphicCompression "LZ77 decompression error." when zlib fails.
    void DecodeInit();
    void DecodeEnd();
    // Inflates from Source into Dest, advancing both; does nothing once the stream has ended or failed.
    void Decode(const uint8_t*& Source, uint8_t*& Dest, uint32_t InputSize, uint32_t OutputSize);
    uint32_t AvailableInput() const { return stream_.avail_in; }
    uint32_t AvailableOutput() const { return stream_.avail_out; }
    int32_t ZLibResult() const { return zlibResult_; }

private:
    z_stream stream_{};
    int32_t flushMode_;
    bool autoReset_;
    bool initialized_ = false;
    int32_t zlibResult_ = Z_OK;
};

// What the header and the validity pass found.
struct TPNGImageProperties {
    static constexpr uint8_t ioValid = 1;
    static constexpr uint8_t ioGamma = 2;

    uint8_t Options = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    TColorScheme ColorScheme = csUnknown;
    uint8_t BitsPerSample = 0;
    uint8_t SamplesPerPixel = 0;
    uint8_t BitsPerPixel = 0;
    uint8_t Compression = 0; // 2: deflate
    float FileGamma = 1.0f;
    bool Interlaced = false;
    bool HasAlpha = false;
    uint8_t FilterMethod = 0;
};

// Limits on the images read, checked before anything is allocated.
inline constexpr uint32_t MaxPNGSide = 16384;
inline constexpr uint64_t MaxPNGPixels = uint64_t(64) << 20;

class TPNGGraphic : public vcl::TBitmap {
    VCL_CLASS(TPNGGraphic, vcl::TBitmap)
public:
    TPNGGraphic();
    ~TPNGGraphic() override;

    // Decodes one PNG starting at the stream's position; raises vcl::EInvalidGraphic with the reason.
    void LoadFromStream(vcl::TStream& Stream) override;
    // A PNG kept as an RCDATA resource.
    void LoadFromResourceName(HINSTANCE Instance, const vcl::AnsiString& ResName);
    void Assign(vcl::TPersistent* Source) override;
    // An icon whose colour bitmap is this image. A key mask (the colour of pixel (0, 0) transparent) is
    // made when asked or when the image has no alpha, which then turns it into 32 bits.
    HICON CreateIconHandle(bool ForceKeyMask);

    const TPNGImageProperties& ImageProperties() const { return properties_; }
    TColorManager& ColorManager() { return *colorManager_; }
    // 256 entries of an indexed image's tRNS (255 beyond them).
    const uint8_t* TransparencyTable() const { return transparency_; }
    vcl::TColor BackgroundColor() const { return background_; }

    // Draw adds a fading reflection below the image.
    bool Reflected = false;

protected:
    void Draw(vcl::TCanvas* ACanvas, const vcl::TRect& Rect) override;

private:
    friend class PNGLoader;
    std::unique_ptr<TColorManager> colorManager_;
    TPNGImageProperties properties_;
    uint8_t transparency_[256];
    vcl::TColor background_ = vcl::clWhite;
};

// An icon of the bitmap drawn over Color: the bitmap's alpha (or, without one, the key colour 0xFF00FF)
// makes the mask. A bitmap that is not 32-bit is turned into one.
HICON BitmapToIcon(vcl::TBitmap* Bitmap, vcl::TColor Color);
// Pixels of a 32-bit bitmap that are white with alpha 0 become black with alpha 0.
void ZeroWhiteTransparentPixels(vcl::TBitmap* Bitmap);
// The PNG chunk CRC (reflected 0xEDB88320), continuing Previous; a null Data gives 0.
uint32_t CRC(uint32_t Previous, const void* Data, uint32_t Count);

// Registers TPNGGraphic for "png" and takes it away again.
void acPNGStartup();
void acPNGFinalize();

} // namespace skin
