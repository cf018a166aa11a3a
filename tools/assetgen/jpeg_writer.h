#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace assetgen {

// Baseline JPEG, 4:4:4, integer DCT: the same bytes on every run.
std::vector<uint8_t> encode_jpeg(const Canvas& canvas, int quality);

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace assetgen
