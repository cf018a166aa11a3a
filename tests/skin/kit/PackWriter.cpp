/*
 * Serialises a pack in memory: the magic, an entry count, then for each entry a length-prefixed
 * name, a stated content size and the zlib data, with no padding between the fields. An override
 * replaces only the number or block it stands for, so a stated length can disagree with the bytes
 * that follow it. The stream helpers carry such bytes into a memory stream and back out.
 */
#include "tests/skin/kit/PackWriter.h"

#include <cstring>
#include <stdexcept>
#include <zlib.h>

namespace skin::testkit {

namespace {
void Put32(std::string& out, int32_t v) {
    char b[4];
    std::memcpy(b, &v, 4); // the pack is little-endian, as this machine
    out.append(b, 4);
}
} // namespace

Pack& Pack::Add(std::string Name, std::string Content) {
    Entries.push_back(PackEntry{std::move(Name), std::move(Content), {}, {}, {}});
    return *this;
}

std::string Pack::Bytes() const {
    std::string out = Magic;
    Put32(out, Count.value_or(int32_t(Entries.size())));
    for (const PackEntry& e : Entries) {
        Put32(out, e.NameLength.value_or(int32_t(e.Name.size())));
        out += e.Name;
        Put32(out, e.StatedSize.value_or(int32_t(e.Content.size())));
        // The number written before this block is the size before compression. The compressed
        // length is not written; only the zlib stream marks its own end.
        out += e.Compressed ? *e.Compressed : Deflate(e.Content);
    }
    return out;
}

std::string Deflate(const std::string& Data, int Level) {
    // The bound is the worst case; compress2 replaces size with the length it used, and the resize
    // below cuts off the rest.
    uLongf size = compressBound(uLong(Data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.data()),
                  uLong(Data.size()), Level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

std::unique_ptr<vcl::TMemoryStream> StreamOf(const std::string& Bytes) {
    auto s = std::make_unique<vcl::TMemoryStream>();
    if (!Bytes.empty())
        s->WriteBuffer(Bytes.data(), int32_t(Bytes.size()));
    s->SetPosition(0);
    return s;
}

std::string ContentOf(vcl::TMemoryStream& Stream) {
    return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

} // namespace skin::testkit
