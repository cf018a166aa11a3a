#pragma once
// The model sounds: a short chime per printer family, synthesised and written as 16-bit mono PCM WAV.

#include <cstdint>
#include <vector>

#include "tools/assetgen/recipes.h"

namespace assetgen {

inline constexpr uint32_t kSampleRate = 22050;

std::vector<int16_t> synthesise_chime(Family family);
std::vector<uint8_t> build_wav(const std::vector<int16_t>& samples);

} // namespace assetgen
