// JPEG images (libjpeg-turbo). The compressed bytes are kept as read and decoded into a bitmap when the
// image is drawn or its pixels are asked for; a bitmap assigned to the image is compressed when the image
// is saved. Errors of the library raise EJPEG "JPEG error #<the library's message number>"; its warnings
// (a file cut short, for one) are ignored and the image shows what could be decoded. The picture classes
// know the extensions jpg, jpeg, jpe and jfif from the start.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/Graphics.h"

namespace vcl {

VCL_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic);

struct JpegCacheEntry;

VCL_ENUM(TJPEGPerformance, jpBestQuality, jpBestSpeed)
VCL_ENUM(TJPEGScale, jsFullSize, jsHalf, jsQuarter, jsEighth)
VCL_ENUM(TJPEGPixelFormat, jf24Bit, jf8Bit)

class TJPEGImage : public TGraphic {
    VCL_CLASS(TJPEGImage, TGraphic)
public:
    TJPEGImage();
    ~TJPEGImage() override;
    TJPEGImage(const TJPEGImage&) = delete;
    TJPEGImage& operator=(const TJPEGImage&) = delete;

    bool Empty() const override { return data_.empty() && !bitmap_; }
    // The size of the decoded image, Scale applied.
    int Width() const override;
    int Height() const override;
    // The size comes from the image; setting it raises EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;

    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int Value);
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool Value);
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance Value);
    TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TJPEGPixelFormat Value);
    TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale Value);
    bool Smoothing() const { return smoothing_; }
    void SetSmoothing(bool Value);
    bool ProgressiveEncoding() const { return progressiveEncoding_; }
    void SetProgressiveEncoding(bool Value) { progressiveEncoding_ = Value; }
    bool ProgressiveDisplay() const { return progressiveDisplay_; }
    void SetProgressiveDisplay(bool Value) { progressiveDisplay_ = Value; }

    // Decodes the compressed bytes now (raises EJPEG for a corrupt image).
    void DIBNeeded();
    // Compresses an assigned bitmap now.
    void JPEGNeeded();
    // Compresses the image again with the current quality settings.
    void Compress();

    void Assign(TPersistent* Source) override;
    // Reads the rest of the stream; the header is checked at once.
    void LoadFromStream(TStream& Stream) override;
    // An unchanged file loaded again (same path, size and modification time) is answered from a small
    // cache of the bytes and the last decoding, without reading or decoding it again.
    void LoadFromFile(const AnsiString& FileName) override;
    void SaveToStream(TStream& Stream) override;
    void ReadData(TStream& Stream) override;
    void WriteData(TStream& Stream) override;

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void AssignTo(TPersistent* Dest) override;

private:
    static void DescribeClass(TClassBuilder<TJPEGImage>& c);
    void SetData(std::vector<uint8_t> Data);
    void FreeBitmap();
    int ScaleDenominator() const { return 1 << int(scale_); }

    std::vector<uint8_t> data_;
    std::unique_ptr<TBitmap> bitmap_;
    std::shared_ptr<const JpegCacheEntry> cached_; // data_ came from this unchanged file
    int imageWidth_ = 0;                           // of the compressed image, unscaled
    int imageHeight_ = 0;
    int quality_ = 90;
    bool grayscale_ = false;
    TJPEGPerformance performance_ = jpBestQuality;
    TJPEGPixelFormat pixelFormat_ = jf24Bit;
    TJPEGScale scale_ = jsFullSize;
    bool smoothing_ = true;
    bool progressiveEncoding_ = false;
    bool progressiveDisplay_ = false;
};

} // namespace vcl
