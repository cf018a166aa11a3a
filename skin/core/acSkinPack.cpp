/*
 * Reads a packed skin from a stream into a convertor, inflating each entry into its own memory
 * stream. LoadPackedSkinFile hands a file's stream to the convertor, ReadPackedSkin empties the
 * old entries and guards the read, and ReadEntries walks the pack from its start. The entries do
 * not depend on the source once read, so it can be released afterwards.
 */
#include "skin/core/acSkinPack.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "skin/core/acZLibEx.h"

namespace skin {

namespace {

[[noreturn]] void NotAPack() {
    throw vcl::Exception("Loaded data is not a packed skin file");
}

// Reads fields of the pack, refusing any that would run past its end.
class PackReader {
public:
    explicit PackReader(vcl::TStream& Source) : source_(Source), size_(Source.Size()) {}

    int64_t Remaining() { return size_ - source_.Position(); }

    // Lengths are stored as signed 32-bit values; a negative one is refused here, so callers only
    // check upper limits.
    int32_t Length() {
        int32_t v = 0;
        Bytes(&v, sizeof v);
        if (v < 0)
            NotAPack();
        return v;
    }

    void Bytes(void* Buffer, int32_t Count) {
        if (Count > Remaining())
            NotAPack();
        source_.ReadBuffer(Buffer, Count);
    }

private:
    vcl::TStream& source_;
    int64_t size_;
};

// Reads in chunks of at most 65536 bytes: a size of 100000 takes up to 65536, then the 34464 left.
// ReadEntries goes on with the next entry from the same source, so it relies on the source
// standing right behind this zlib stream afterwards.
std::unique_ptr<vcl::TMemoryStream> Inflate(vcl::TStream& Source, const vcl::AnsiString& Name, int32_t Size) {
    auto out = std::make_unique<vcl::TMemoryStream>();
    TZDecompressionStream z(Source);
    uint8_t buffer[65536];
    int32_t left = Size;
    while (left > 0) {
        int32_t got = z.Read(buffer, std::min<int32_t>(left, sizeof buffer));
        if (got == 0)
            break;
        out->WriteBuffer(buffer, got);
        left -= got;
    }
    // Only a stream that ends, checksum verified, right after its stated size is the entry.
    if (left > 0 || z.Read(buffer, 1) != 0 || !z.StreamEnded())
        throw EZDecompressionError(Z_DATA_ERROR,
                                   "Packed skin entry \"" + Name + "\" does not match its size");
    out->SetPosition(0);
    return out;
}

void ReadEntries(TacSkinConvertor& c, vcl::TStream& source) {
    PackReader reader(source);
    source.SetPosition(0);
    char magic[4];
    reader.Bytes(magic, 4);
    if (vcl::AnsiString(magic, 4) != "ASzf")
        NotAPack();
    const int32_t count = reader.Length();
    const vcl::AnsiString optionsName = vcl::AnsiUpperCase("Options.dat");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t nameLength = reader.Length();
        vcl::AnsiString name;
        // Checked before the resize, so a damaged length raises the pack error instead of a huge
        // allocation.
        if (nameLength > reader.Remaining())
            NotAPack();
        name.resize(size_t(nameLength));
        reader.Bytes(name.data(), nameLength);
        const int32_t size = reader.Length();
        // This is the inflated size, which the bytes remaining cannot bound, hence the fixed
        // limit. Zero is accepted and gives an empty stream.
        if (size > MaxPackedEntrySize)
            NotAPack();
        auto data = Inflate(source, name, size);
        if (vcl::AnsiUpperCase(name) == optionsName) {
            // A later options entry replaces an earlier one, and it is not counted among the
            // images.
            c.Options = std::move(data);
        } else {
            TacImageItem item;
            item.FileName = name;
            item.IsBitmap = vcl::UpperCase(vcl::ExtractFileExt(name)) == ".BMP";
            item.Data = std::move(data);
            c.ImageItems.push_back(std::move(item));
        }
    }
    if (!c.Options)
        NotAPack();
    c.ImageCount = int32_t(c.ImageItems.size());
}

} // namespace

TacSkinConvertor::~TacSkinConvertor() {
    Clear();
}

void TacSkinConvertor::Clear() {
    while (!ImageItems.empty())
        ImageItems.pop_back();
    ImageCount = 0;
    Options.reset();
    source_ = nullptr;
    ownedSource_.reset();
}

void TacSkinConvertor::SetSource(vcl::TStream* Value) {
    // Frees any owned stream first, so Value must not be that stream; passing null simply lets the
    // source go.
    ownedSource_.reset();
    source_ = Value;
}

void TacSkinConvertor::TakeSource(std::unique_ptr<vcl::TMemoryStream> Value) {
    ownedSource_ = std::move(Value);
    source_ = ownedSource_.get();
}

void ReadPackedSkin(TacSkinConvertor& Convertor) {
    Convertor.ImageItems.clear();
    Convertor.ImageCount = 0;
    Convertor.Options.reset();
    if (!Convertor.Source())
        NotAPack();
    try {
        ReadEntries(Convertor, *Convertor.Source());
    } catch (...) {
        // Entries read before the failure are dropped too, so no half-read skin remains; the
        // source stays set.
        while (!Convertor.ImageItems.empty())
            Convertor.ImageItems.pop_back();
        Convertor.ImageCount = 0;
        Convertor.Options.reset();
        throw;
    }
}

void LoadPackedSkinFile(const vcl::AnsiString& FileName, std::unique_ptr<TacSkinConvertor>& Convertor,
                        bool FreeSource) {
    if (!vcl::FileExists(FileName))
        return;
    // An existing convertor is emptied and reused, so the caller's pointer stays the same, but its
    // old entries are gone even if the load then fails.
    if (Convertor)
        Convertor->Clear();
    else
        Convertor = std::make_unique<TacSkinConvertor>();
    auto source = std::make_unique<vcl::TMemoryStream>();
    source->LoadFromFile(FileName);
    Convertor->TakeSource(std::move(source));
    ReadPackedSkin(*Convertor);
    if (FreeSource)
        Convertor->SetSource(nullptr);
}

} // namespace skin
