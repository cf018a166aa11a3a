#pragma once
// Little-endian byte building for the RIFF files (AVI, WAV).

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

class ByteWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void i16(int16_t v) { u16(uint16_t(v)); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void fourcc(std::string_view id) {
        for (size_t i = 0; i < 4; ++i) {
            u8(i < id.size() ? uint8_t(id[i]) : uint8_t(' '));
        }
    }
    void append(const std::vector<uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

    // Starts a chunk (or a LIST/RIFF with a form type) and returns the position of its size field.
    size_t begin_chunk(std::string_view id) {
        fourcc(id);
        const size_t at = bytes_.size();
        u32(0);
        return at;
    }
    size_t begin_list(std::string_view list, std::string_view type) {
        const size_t at = begin_chunk(list);
        fourcc(type);
        return at;
    }
    // Fills in the size and pads the chunk to an even length, as RIFF requires.
    void end_chunk(size_t size_at) {
        patch_u32(size_at, uint32_t(bytes_.size() - size_at - 4));
        if (bytes_.size() % 2) {
            u8(0);
        }
    }
    void patch_u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes_[at + size_t(i)] = uint8_t(v >> (8 * i));
        }
    }

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace assetgen
