/*
 * Holds a picture as compressed JPEG bytes, as a decoded bitmap or as both, and uses libjpeg to
 * make one form from the other when it is asked for. Loading checks the header and keeps the
 * bytes; drawing goes through DIBNeeded, and saving goes through JPEGNeeded and Compress. Changing
 * a decoding option drops the bitmap, so the next use decodes afresh. Pictures loaded from regular
 * files also share a small process-wide cache behind a mutex, whose entries are replaced and not
 * altered once stored.
 */
#include "platform/vcl/Jpeg.h"

#include "platform/rtl/Paths.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace vcl {

namespace {

// The library reports fatal errors by calling error_exit, which must not return: it jumps back to the
// call that started the work, and the code is turned into an exception there, outside the library.
struct ErrorManager {
    // Must stay the first member: the library knows only the address of this part, and ErrorExit
    // casts it back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code;
};

void ErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    e->code = e->pub.msg_code;
    // The jump runs no destructors, so code between setjmp and a library call must not hold locals
    // that need one.
    std::longjmp(e->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}
void IgnoreLevel(j_common_ptr, int) {}

void InstallErrors(ErrorManager& err) {
    // Fills the whole table with defaults, so the replacements have to come after it.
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

} // namespace

// The decoding options, the file identity and the cache entry are named in Jpeg.h's member.
struct DecodeOptions {
    bool headerOnly = false;
    int scaleDenom = 1;
    bool grayscale = false;
    bool fast = false;
    bool smoothing = true;
    // DIBNeeded compares a cached decoding's options with the wanted ones; the defaulted
    // comparison takes in a new member by itself.
    bool operator==(const DecodeOptions&) const = default;
};

namespace {

// Where the decoded rows go: called once the output size is known, it gives the place of row y
// (width * 3 bytes, B, G, R), or null to stop.
using RowSink = std::function<uint8_t*(int width, int height, int y)>;

// The image size is the header's, unscaled; width and height belong to the decoded rows and stay 0
// when only the header is read.
struct Decoded {
    int imageWidth = 0, imageHeight = 0;
    int width = 0, height = 0;
};

// In place: row of w grey bytes, or of B, G, R bytes when `colour`, to B, G, R grey. Backwards, so
// the grey bytes are read before the wider output reaches them.
void GreyRow(uint8_t* row, int w, bool colour) {
    if (colour) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + x * 3;
            // The weights add up to 256, so the shift by 8 keeps white at 255; pure red gives 255
            // * 77 >> 8 = 76.
            auto v = uint8_t((p[2] * 77 + p[1] * 151 + p[0] * 28) >> 8);
            p[0] = p[1] = p[2] = v;
        }
        return;
    }
    for (int x = w - 1; x >= 0; --x)
        row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = row[x];
}

// Adobe writes CMYK inverted: each channel already holds 255 - ink.
void CmykRow(const JSAMPLE* s, uint8_t* d, int w, bool grey) {
    for (int x = 0; x < w; ++x, s += 4, d += 3) {
        // With both values inverted, red is just their product over 255: a stored C of 200 with a
        // K of 128 gives 200 * 128 / 255 = 100. A stored K of 0 gives black whatever the others
        // hold.
        int k = s[3];
        int r = s[0] * k / 255, g = s[1] * k / 255, b = s[2] * k / 255;
        if (grey)
            r = g = b = (r * 77 + g * 151 + b * 28) >> 8;
        d[0] = uint8_t(b);
        d[1] = uint8_t(g);
        d[2] = uint8_t(r);
    }
}

// 0 on success, else the library's message number. Colour images decode straight into the sink's rows;
// only CMYK needs a row of its own.
int Decode(const uint8_t* data, size_t size, const DecodeOptions& opt, Decoded* out, const RowSink& sink) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    InstallErrors(err);
    cinfo.err = &err.pub;
    // A fatal library error after this point lands here. Destroying the decompressor frees what
    // the library allocated, and -1 keeps a code of 0 from being read as success.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.code ? err.code : -1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    out->imageWidth = int(cinfo.image_width);
    out->imageHeight = int(cinfo.image_height);
    // Measured on the full size, before scaling; 8192 x 8192 is exactly the limit and passes.
    // ERREXIT jumps to the branch above, so no cleanup is needed here.
    if (uint64_t(cinfo.image_width) * cinfo.image_height > kMaxPixels)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    // SetData comes this way with a null sink, so the return must stay ahead of the first use of
    // sink.
    if (opt.headerOnly) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // These settings must lie between jpeg_read_header, which sets their defaults, and
    // jpeg_start_decompress, which acts on them.
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(opt.scaleDenom);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    bool grey = cinfo.num_components == 1;
    // The library turns YCCK into CMYK but not CMYK into RGB, so CmykRow does that step. Grey
    // comes out as one byte a pixel and is widened in place; colour comes out as B, G, R, the
    // order of a 24-bit DIB.
    cinfo.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    if (opt.fast) {
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
    }
    cinfo.do_block_smoothing = opt.smoothing ? TRUE : FALSE;
    jpeg_start_decompress(&cinfo);
    int w = int(cinfo.output_width), h = int(cinfo.output_height);
    out->width = w;
    out->height = h;
    // Taken from the library's image pool, so it is released with the decompressor on the error
    // path too.
    JSAMPARRAY cmykRow = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                           JPOOL_IMAGE, JDIMENSION(w * 4), 1)
                              : nullptr;
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = int(cinfo.output_scanline);
        uint8_t* d = sink(w, h, y);
        if (!d)
            break;
        JSAMPROW row = cmyk ? cmykRow[0] : d;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        // A one-component image needs GreyRow in any case, to fill three bytes a pixel; a colour
        // image needs it only when grey was asked for.
        if (cmyk)
            CmykRow(cmykRow[0], d, w, opt.grayscale);
        else if (grey || opt.grayscale)
            GreyRow(d, w, !grey);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

// ---- the cache of pictures loaded from files ----
// The program loads the same background every time a panel opens; an unchanged file (same path, size,
// modification time and file) is answered from here without reading or decoding it again.

} // namespace

// Device and inode expose a file put in place of another under the same path, and the nanoseconds
// separate two writes within one second.
struct FileKey {
    std::string path;
    uint64_t device = 0, inode = 0;
    int64_t size = 0, mtimeSec = 0, mtimeNsec = 0;
    bool operator==(const FileKey&) const = default;
};

// Shared as const between the cache and the images using it. LoadFromFile makes it with the bytes
// only, and DIBNeeded replaces it with a copy that has rows, so empty rows mean nothing was
// decoded yet.
struct JpegCacheEntry {
    FileKey key;
    std::vector<uint8_t> data; // the file's bytes
    int imageWidth = 0, imageHeight = 0;
    // The last decoding of it: bottom-up rows of `stride` bytes, as a 24-bit section holds them.
    DecodeOptions options;
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> rows;
    size_t Bytes() const { return data.size() + rows.size(); }
};

namespace {

// Recently used entries stand at the front, so trimming the back drops those unused longest. An
// evicted entry lives on while an image still holds its shared pointer.
class PictureCache {
public:
    static PictureCache& Instance() {
        static PictureCache cache;
        return cache;
    }
    std::shared_ptr<const JpegCacheEntry> Find(const FileKey& key) {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if ((*it)->key == key) {
                auto e = *it;
                entries_.erase(it);
                entries_.insert(entries_.begin(), e); // most recent first
                return e;
            }
        return nullptr;
    }
    void Put(std::shared_ptr<const JpegCacheEntry> e) {
        std::lock_guard lock(mutex_);
        // Keeps one entry per key, so a later decoding takes the place of the earlier. The old one
        // goes even when the new one is too big to keep.
        std::erase_if(entries_, [&](const auto& x) { return x->key == e->key; });
        // A 4000 x 3000 picture has 36,000,000 bytes of rows, above the limit of 33,554,432, and
        // is not kept.
        if (e->Bytes() > kMaxBytes)
            return;
        entries_.insert(entries_.begin(), std::move(e));
        size_t total = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            // Sizes are summed from the newest on, and the list is cut at the first entry over a
            // limit. With entries of 10 MB the fourth brings the total to 40 and goes, leaving
            // three. The newest stays, since it passed the check above.
            total += entries_[i]->Bytes();
            if (i >= kMaxEntries || total > kMaxBytes) {
                entries_.resize(i);
                break;
            }
        }
    }

private:
    static constexpr size_t kMaxEntries = 4;
    static constexpr size_t kMaxBytes = size_t(32) << 20;
    std::mutex mutex_;
    std::vector<std::shared_ptr<const JpegCacheEntry>> entries_;
};

// Asks the open handle and not the path, so the key describes the very file being read even if the
// path is reused meanwhile. Without a key, as for a pipe, the picture is not cached.
std::optional<FileKey> KeyOf(int fd, const std::string& native) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileKey{native,
                   uint64_t(st.st_dev),
                   uint64_t(st.st_ino),
                   int64_t(st.st_size),
                   int64_t(st.st_mtim.tv_sec),
                   int64_t(st.st_mtim.tv_nsec)};
}

// A bottom-up 24-bit DIB section, the layout TBitmap keeps; its bits come cleared.
HBITMAP NewSection24(int w, int h, uint8_t** bits, int* stride) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    // Rows are padded to a multiple of four bytes: for w = 5, 15 bytes of pixels make a stride of
    // 16. A null result means failure, and callers test it before touching the bits.
    HBITMAP section = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<uint8_t*>(p);
    *stride = (w * 3 + 3) & ~3;
    return section;
}

struct EncodeInput {
    int width = 0, height = 0;
    const uint8_t* rgb = nullptr; // top-down rows of width*3 bytes
    bool grayscale = false;
    int quality = 90;
    bool progressive = false;
};

// Returns 0 or an error number as Decode does, and fills `out` only on success.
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
    // The library allocates the output and leaves it to the caller to free; `buffer` and `size`
    // are final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(in.width);
    cinfo.image_height = JDIMENSION(in.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults follow from in_color_space, so that is set first; the calls below adjust the
    // defaults and must come after.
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

// A bitmap gives its own size, so Scale does not affect an assigned one. Otherwise the header's
// size is divided without decoding, rounding up as the library does: 101 at a quarter gives (101 +
// 3) / 4 = 26.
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

// Takes effect at the next Compress. Loaded bytes are saved as they are, because JPEGNeeded
// compresses only when there are none.
void TJPEGImage::SetCompressionQuality(int Value) {
    quality_ = Value < 1 ? 1 : Value > 100 ? 100 : Value;
}

// The setters for decoding options share this pattern. An equal value keeps the decoded bitmap,
// and a new one drops it before Changed, so a listener that draws at once gets the new setting.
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

// The format is not part of DecodeOptions, so cached rows stay usable and DIBNeeded only converts
// the new bitmap.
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

// Reads the header before touching a member, so unreadable bytes throw and leave the current
// picture whole. Empty data is accepted and gives an empty image of size 0 x 0.
void TJPEGImage::SetData(std::vector<uint8_t> Data) {
    Decoded header;
    DecodeOptions opt;
    opt.headerOnly = true;
    if (!Data.empty()) {
        int code = Decode(Data.data(), Data.size(), opt, &header, nullptr);
        if (code != 0)
            RaiseJpeg(code);
    }
    data_ = std::move(Data);
    bitmap_.reset();
    cached_.reset();
    imageWidth_ = header.imageWidth;
    imageHeight_ = header.imageHeight;
    Changed(this);
}

// Cheap to call before each use, as it returns at once when a bitmap exists. The member is set
// last, so a failure leaves it null.
void TJPEGImage::DIBNeeded() {
    if (bitmap_ || data_.empty())
        return;
    DecodeOptions opt;
    opt.scaleDenom = ScaleDenominator();
    opt.grayscale = grayscale_;
    opt.fast = performance_ == jpBestSpeed;
    opt.smoothing = smoothing_;
    auto bmp = std::make_unique<TBitmap>();
    uint8_t* bits = nullptr;
    int stride = 0;
    HBITMAP section = nullptr;
    if (cached_ && cached_->options == opt && !cached_->rows.empty()) {
        section = NewSection24(cached_->width, cached_->height, &bits, &stride);
        if (!section)
            throw EOutOfResources("Out of system resources");
        // Equal width means equal stride, so the rows can be copied as one block.
        std::memcpy(bits, cached_->rows.data(), cached_->rows.size());
        bmp->SetHandle(section);
    } else {
        int height = 0;
        // The first call creates the section, because the scaled size is not known earlier. Rows
        // arrive top-down and are stored bottom-up: with a height of 100, row 0 goes to place 99.
        RowSink sink = [&](int w, int h, int y) -> uint8_t* {
            if (!section) {
                height = h;
                section = NewSection24(w, h, &bits, &stride);
                if (!section)
                    return nullptr;
            }
            return bits + size_t(height - 1 - y) * size_t(stride);
        };
        Decoded d;
        int code = Decode(data_.data(), data_.size(), opt, &d, sink);
        if (code != 0 || !section) {
            // The bitmap has not received the section yet, so a decoding that fails halfway must
            // delete it here.
            if (section)
                DeleteObject(section);
            if (code != 0)
                RaiseJpeg(code);
            throw EOutOfResources("Out of system resources");
        }
        bmp->SetHandle(section);
        // Only pictures from files are cached. The entry is copied and not changed, because other
        // images may hold the same one.
        if (cached_) {
            auto entry = std::make_shared<JpegCacheEntry>(*cached_);
            entry->options = opt;
            entry->width = d.width;
            entry->height = d.height;
            entry->stride = stride;
            entry->rows.assign(bits, bits + size_t(stride) * size_t(d.height));
            PictureCache::Instance().Put(entry);
            cached_ = entry;
        }
    }
    // Done after the rows were copied out, so the cache holds 24-bit rows whichever format is set.
    if (pixelFormat_ == jf8Bit)
        bmp->SetPixelFormat(pf8bit);
    bitmap_ = std::move(bmp);
}

void TJPEGImage::LoadFromFile(const AnsiString& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    std::optional<FileKey> key = KeyOf(stream.Handle(), platform::paths::ToNative(FileName));
    if (key) {
        if (auto hit = PictureCache::Instance().Find(*key)) {
            // These bytes passed the header check when they were first loaded, so SetData is not
            // needed.
            data_ = hit->data;
            bitmap_.reset();
            imageWidth_ = hit->imageWidth;
            imageHeight_ = hit->imageHeight;
            cached_ = std::move(hit);
            Changed(this);
            return;
        }
    }
    // This ends in SetData, which clears cached_, so the new entry can be attached only
    // afterwards. A bad header throws before anything is cached.
    LoadFromStream(stream);
    if (key) {
        auto entry = std::make_shared<JpegCacheEntry>();
        entry->key = *key;
        entry->data = data_;
        entry->imageWidth = imageWidth_;
        entry->imageHeight = imageHeight_;
        PictureCache::Instance().Put(entry);
        cached_ = std::move(entry);
    }
}

// Works from pixels: loaded bytes are decoded first, and compressing them again loses some detail.
// Without a bitmap, or with an empty one, the bytes stay as they are.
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
            // The bitmap holds B, G, R and Encode expects R, G, B, with no padding between rows.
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
    // The bytes are no longer the file's, so a later decoding must not pick up the rows cached for
    // it.
    cached_.reset();
    imageWidth_ = w;
    imageHeight_ = h;
}

void TJPEGImage::JPEGNeeded() {
    if (data_.empty() && bitmap_)
        Compress();
}

void TJPEGImage::Assign(TPersistent* Source) {
    cached_.reset();
    if (Source == nullptr) {
        data_.clear();
        bitmap_.reset();
        imageWidth_ = imageHeight_ = 0;
        Changed(this);
        return;
    }
    if (auto* j = dynamic_cast<TJPEGImage*>(Source)) {
        // Going on would reset the bitmap before copying it from the same object, losing an image
        // that has no bytes.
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
        // The copy is finished before the old bytes go. Empty data_ then marks the bitmap as the
        // image itself, which FreeBitmap keeps and JPEGNeeded compresses.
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
    // The limit of 1 GB keeps the length within the int32_t passed to ReadBuffer.
    if (remaining < 0 || remaining > (int64_t(1) << 30))
        RaiseJpeg(JERR_INPUT_EMPTY);
    std::vector<uint8_t> data(static_cast<size_t>(remaining));
    if (!data.empty())
        Stream.ReadBuffer(data.data(), int32_t(data.size()));
    if (data.empty())
        RaiseJpeg(JERR_INPUT_EMPTY);
    SetData(std::move(data));
}

// Writes no length, so LoadFromStream takes everything that follows; WriteData puts a length first
// for use inside a larger stream.
void TJPEGImage::SaveToStream(TStream& Stream) {
    JPEGNeeded();
    if (!data_.empty())
        Stream.WriteBuffer(data_.data(), int32_t(data_.size()));
}

void TJPEGImage::ReadData(TStream& Stream) {
    uint32_t size = 0;
    Stream.ReadBuffer(&size, 4);
    // Checked before allocating, so a damaged length is refused without asking for its memory.
    if (int64_t(size) > Stream.Size() - Stream.Position())
        RaiseJpeg(JERR_INPUT_EOF);
    std::vector<uint8_t> data(size);
    if (size)
        Stream.ReadBuffer(data.data(), int32_t(size));
    SetData(std::move(data));
}

void TJPEGImage::WriteData(TStream& Stream) {
    JPEGNeeded();
    // An empty image writes a length of 0 and reads back as empty; 1000 bytes of JPEG take 1004.
    uint32_t size = uint32_t(data_.size());
    Stream.WriteBuffer(&size, 4);
    if (size)
        Stream.WriteBuffer(data_.data(), int32_t(size));
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    try {
        // A failed decoding leaves no bitmap, so each later paint tries again.
        DIBNeeded();
    } catch (const Exception&) {
        return; // painting never raises; a corrupt image shows nothing
    }
    if (bitmap_ && ACanvas)
        ACanvas->StretchDraw(Rect, bitmap_.get());
}

} // namespace vcl
