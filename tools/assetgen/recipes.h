#pragma once

#include <string>
#include <vector>

namespace assetgen {

enum class Family { Thermal, Matrix };

struct Model {
    std::string name;
    Family family;
};

// Reads the model list: one "name family" pair a line, family "termica" or "matricial"; '#' starts a
// comment. Throws std::runtime_error on a line it cannot use, so a typo never drops a model silently.
std::vector<Model> load_models(const std::string& path);

} // namespace assetgen
