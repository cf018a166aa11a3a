#pragma once
// The activity animation shown while the printer works: data packets run from a computer to a printer,
// answers run back, and the receipt scrolls. Drawn in palette indexes, written as an RLE8 AVI.

#include <array>
#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kAnimWidth = 137, kAnimHeight = 28;
inline constexpr int kAnimFrames = 20;
inline constexpr uint32_t kAnimMicrosPerFrame = 60000;

struct PaletteEntry {
    uint8_t r, g, b;
};
const std::vector<PaletteEntry>& animation_palette();

// One frame as palette indexes, kAnimWidth x kAnimHeight, top row first. Frame kAnimFrames equals frame 0,
// so the loop has no seam.
std::vector<uint8_t> animation_frame(int index);

// BI_RLE8 data of an 8-bit image given top row first (the encoding runs bottom-up, as DIBs do). Every row
// ends with an end-of-line code, the last with end-of-bitmap instead; no deltas, so each frame stands alone.
std::vector<uint8_t> rle8_encode(const std::vector<uint8_t>& pixels, int width, int height);

// A complete RIFF AVI: one video stream, 8-bit RLE8 frames, all key frames, with an idx1 index.
std::vector<uint8_t> build_avi();

} // namespace assetgen
