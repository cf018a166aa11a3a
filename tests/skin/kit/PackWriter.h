// Packed skins written in memory for tests: well-formed ones, and malformed ones through the overrides of
// each field (magic, entry count, name length, stated size, the compressed bytes themselves).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace skin::testkit {

struct PackEntry {
    std::string Name;
    std::string Content;
    std::optional<int32_t> NameLength;     // default: the name's length
    std::optional<int32_t> StatedSize;     // default: the content's length
    std::optional<std::string> Compressed; // default: the content through zlib
};

struct Pack {
    std::string Magic = "ASzf";
    std::optional<int32_t> Count; // default: the number of entries
    std::vector<PackEntry> Entries;

    Pack& Add(std::string Name, std::string Content);
    std::string Bytes() const;
};

// One zlib stream of the data.
std::string Deflate(const std::string& Data, int Level = 6);
// A memory stream holding the bytes, positioned at 0.
std::unique_ptr<vcl::TMemoryStream> StreamOf(const std::string& Bytes);
// What a memory stream holds, whatever its position.
std::string ContentOf(vcl::TMemoryStream& Stream);

} // namespace skin::testkit
