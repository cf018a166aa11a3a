#include "platform/vcl/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace vcl {

namespace {

// The library reports fatal errors by calling error_exit, which must not return: it jumps back to the
// call that started the work, and the code is turned into an exception there, outside the library.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code;
};

void ErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    e->code = e->pub.msg_code;
    std::longjmp(e->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}
void IgnoreLevel(j_common_ptr, int) {}

void InstallErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = IgnoreMessage;
    err.pub.emit_message = IgnoreLevel;
    err.code = 0;
}

[[noreturn]] void RaiseJpeg(int code) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "JPEG error #%d", code);
    throw EJPEG(buf);
}

// Images larger than this are refused rather than decoded into memory.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

struct DecodeOptions {
    bool headerOnly = false;
    int scaleDenom = 1;
    bool grayscale = false;
    bool fast = false;
    bool smoothing = true;
};

struct Decoded {
    int imageWidth = 0, imageHeight = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> bgr; // top-down rows of width*3 bytes
};

// 0 on success, else the library's message number.
int Decode(const uint8_t* data, size_t size, const DecodeOptions& opt, Decoded* out) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    InstallErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.code ? err.code : -1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    out->imageWidth = int(cinfo.image_width);
    out->imageHeight = int(cinfo.image_height);
    if (uint64_t(cinfo.image_width) * cinfo.image_height > kMaxPixels)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    if (opt.headerOnly) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(opt.scaleDenom);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    else
        cinfo.out_color_space = opt.grayscale ? JCS_GRAYSCALE : JCS_RGB;
    if (opt.fast) {
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
    }
    cinfo.do_block_smoothing = opt.smoothing ? TRUE : FALSE;
    jpeg_start_decompress(&cinfo);
    int w = int(cinfo.output_width), h = int(cinfo.output_height), n = cinfo.output_components;
    out->width = w;
    out->height = h;
    out->bgr.assign(size_t(w) * size_t(h) * 3, 0);
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, JDIMENSION(w * n), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = int(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        const JSAMPLE* s = row[0];
        uint8_t* d = out->bgr.data() + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x, d += 3) {
            int r, g, b;
            if (n == 1) {
                r = g = b = s[x];
            } else if (n == 4) {
                // Adobe writes CMYK inverted: each channel already holds 255 - ink.
                int k = s[x * 4 + 3];
                r = s[x * 4] * k / 255;
                g = s[x * 4 + 1] * k / 255;
                b = s[x * 4 + 2] * k / 255;
            } else {
                r = s[x * 3];
                g = s[x * 3 + 1];
                b = s[x * 3 + 2];
            }
            if (opt.grayscale && n != 1) {
                int v = (r * 77 + g * 151 + b * 28) >> 8;
                r = g = b = v;
            }
            d[0] = uint8_t(b);
            d[1] = uint8_t(g);
            d[2] = uint8_t(r);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

struct EncodeInput {
    int width = 0, height = 0;
    const uint8_t* rgb = nullptr; // top-down rows of width*3 bytes
    bool grayscale = false;
    int quality = 90;
    bool progressive = false;
};

int Encode(const EncodeInput& in, std::vector<uint8_t>* out) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    InstallErrors(err);
    cinfo.err = &err.pub;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return err.code ? err.code : -1;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(in.width);
    cinfo.image_height = JDIMENSION(in.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (in.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, in.quality, TRUE);
    if (in.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(in.rgb + size_t(cinfo.next_scanline) * size_t(in.width) * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out->assign(buffer, buffer + size);
    std::free(buffer);
    return 0;
}

} // namespace

void TJPEGImage::DescribeClass(TClassBuilder<TJPEGImage>& c) {
    c.Prop("CompressionQuality", &TJPEGImage::CompressionQuality, &TJPEGImage::SetCompressionQuality)
        .Prop("Grayscale", &TJPEGImage::Grayscale, &TJPEGImage::SetGrayscale)
        .Prop("Performance", &TJPEGImage::Performance, &TJPEGImage::SetPerformance)
        .Prop("PixelFormat", &TJPEGImage::PixelFormat, &TJPEGImage::SetPixelFormat)
        .Prop("ProgressiveDisplay", &TJPEGImage::ProgressiveDisplay, &TJPEGImage::SetProgressiveDisplay)
        .Prop("ProgressiveEncoding", &TJPEGImage::ProgressiveEncoding, &TJPEGImage::SetProgressiveEncoding)
        .Prop("Scale", &TJPEGImage::Scale, &TJPEGImage::SetScale)
        .Prop("Smoothing", &TJPEGImage::Smoothing, &TJPEGImage::SetSmoothing);
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const {
    if (bitmap_)
        return bitmap_->Width();
    int d = ScaleDenominator();
    return (imageWidth_ + d - 1) / d;
}

int TJPEGImage::Height() const {
    if (bitmap_)
        return bitmap_->Height();
    int d = ScaleDenominator();
    return (imageHeight_ + d - 1) / d;
}

void TJPEGImage::SetWidth(int) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetHeight(int) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::FreeBitmap() {
    // A bitmap that was assigned (no compressed bytes yet) is the image itself and stays.
    if (!data_.empty())
        bitmap_.reset();
}

void TJPEGImage::SetCompressionQuality(int Value) {
    quality_ = Value < 1 ? 1 : Value > 100 ? 100 : Value;
}

void TJPEGImage::SetGrayscale(bool Value) {
    if (Value == grayscale_)
        return;
    grayscale_ = Value;
    FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetPerformance(TJPEGPerformance Value) {
    if (Value == performance_)
        return;
    performance_ = Value;
    FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
    if (Value == pixelFormat_)
        return;
    pixelFormat_ = Value;
    FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetScale(TJPEGScale Value) {
    if (Value == scale_)
        return;
    scale_ = Value;
    FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetSmoothing(bool Value) {
    if (Value == smoothing_)
        return;
    smoothing_ = Value;
    FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetData(std::vector<uint8_t> Data) {
    Decoded header;
    DecodeOptions opt;
    opt.headerOnly = true;
    if (!Data.empty()) {
        int code = Decode(Data.data(), Data.size(), opt, &header);
        if (code != 0)
            RaiseJpeg(code);
    }
    data_ = std::move(Data);
    bitmap_.reset();
    imageWidth_ = header.imageWidth;
    imageHeight_ = header.imageHeight;
    Changed(this);
}

void TJPEGImage::DIBNeeded() {
    if (bitmap_ || data_.empty())
        return;
    DecodeOptions opt;
    opt.scaleDenom = ScaleDenominator();
    opt.grayscale = grayscale_;
    opt.fast = performance_ == jpBestSpeed;
    opt.smoothing = smoothing_;
    Decoded d;
    int code = Decode(data_.data(), data_.size(), opt, &d);
    if (code != 0)
        RaiseJpeg(code);
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(d.width, d.height);
    for (int y = 0; y < d.height; ++y)
        std::memcpy(bmp->ScanLine(y), d.bgr.data() + size_t(y) * size_t(d.width) * 3, size_t(d.width) * 3);
    if (pixelFormat_ == jf8Bit)
        bmp->SetPixelFormat(pf8bit);
    bitmap_ = std::move(bmp);
}

void TJPEGImage::Compress() {
    DIBNeeded();
    if (!bitmap_ || bitmap_->Empty())
        return;
    TBitmap rgb;
    rgb.Assign(bitmap_.get());
    rgb.SetPixelFormat(pf24bit);
    int w = rgb.Width(), h = rgb.Height();
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        const auto* s = static_cast<const uint8_t*>(rgb.ScanLine(y));
        uint8_t* d = pixels.data() + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            d[x * 3] = s[x * 3 + 2];
            d[x * 3 + 1] = s[x * 3 + 1];
            d[x * 3 + 2] = s[x * 3];
        }
    }
    EncodeInput in;
    in.width = w;
    in.height = h;
    in.rgb = pixels.data();
    in.grayscale = grayscale_;
    in.quality = quality_;
    in.progressive = progressiveEncoding_;
    std::vector<uint8_t> out;
    int code = Encode(in, &out);
    if (code != 0)
        RaiseJpeg(code);
    data_ = std::move(out);
    imageWidth_ = w;
    imageHeight_ = h;
}

void TJPEGImage::JPEGNeeded() {
    if (data_.empty() && bitmap_)
        Compress();
}

void TJPEGImage::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        data_.clear();
        bitmap_.reset();
        imageWidth_ = imageHeight_ = 0;
        Changed(this);
        return;
    }
    if (auto* j = dynamic_cast<TJPEGImage*>(Source)) {
        if (j == this)
            return;
        quality_ = j->quality_;
        grayscale_ = j->grayscale_;
        performance_ = j->performance_;
        pixelFormat_ = j->pixelFormat_;
        scale_ = j->scale_;
        smoothing_ = j->smoothing_;
        progressiveEncoding_ = j->progressiveEncoding_;
        progressiveDisplay_ = j->progressiveDisplay_;
        data_ = j->data_;
        imageWidth_ = j->imageWidth_;
        imageHeight_ = j->imageHeight_;
        bitmap_.reset();
        if (j->bitmap_) {
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(j->bitmap_.get());
        }
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(b);
        data_.clear();
        bitmap_ = std::move(copy);
        imageWidth_ = bitmap_->Width();
        imageHeight_ = bitmap_->Height();
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        DIBNeeded();
        b->Assign(bitmap_.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
    int64_t remaining = Stream.Size() - Stream.Position();
    if (remaining < 0 || remaining > (int64_t(1) << 30))
        RaiseJpeg(JERR_INPUT_EMPTY);
    std::vector<uint8_t> data(static_cast<size_t>(remaining));
    if (!data.empty())
        Stream.ReadBuffer(data.data(), int32_t(data.size()));
    if (data.empty())
        RaiseJpeg(JERR_INPUT_EMPTY);
    SetData(std::move(data));
}

void TJPEGImage::SaveToStream(TStream& Stream) {
    JPEGNeeded();
    if (!data_.empty())
        Stream.WriteBuffer(data_.data(), int32_t(data_.size()));
}

void TJPEGImage::ReadData(TStream& Stream) {
    uint32_t size = 0;
    Stream.ReadBuffer(&size, 4);
    if (int64_t(size) > Stream.Size() - Stream.Position())
        RaiseJpeg(JERR_INPUT_EOF);
    std::vector<uint8_t> data(size);
    if (size)
        Stream.ReadBuffer(data.data(), int32_t(size));
    SetData(std::move(data));
}

void TJPEGImage::WriteData(TStream& Stream) {
    JPEGNeeded();
    uint32_t size = uint32_t(data_.size());
    Stream.WriteBuffer(&size, 4);
    if (size)
        Stream.WriteBuffer(data_.data(), int32_t(size));
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    try {
        DIBNeeded();
    } catch (const Exception&) {
        return; // painting never raises; a corrupt image shows nothing
    }
    if (bitmap_ && ACanvas)
        ACanvas->StretchDraw(Rect, bitmap_.get());
}

} // namespace vcl
