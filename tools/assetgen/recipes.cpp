/*
 * Parses the model list line by line into name and family pairs, keeping the order of the file.
 */
#include "tools/assetgen/recipes.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

std::vector<Model> load_models(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<Model> models;
    std::string line;
    // The count advances for skipped lines too, so the number in an error matches the line in an
    // editor.
    for (int number = 1; std::getline(in, line); ++number) {
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string name, family, extra;
        // Blank lines and lines holding just a comment have no first word left and are passed
        // over.
        if (!(words >> name)) {
            continue;
        }
        // Reading a third word must fail: "X termica Y" is rejected.
        if (!(words >> family) || (words >> extra) || (family != "termica" && family != "matricial")) {
            throw std::runtime_error(path + ":" + std::to_string(number) +
                                     ": expected \"model termica|matricial\"");
        }
        models.push_back({name, family == "termica" ? Family::Thermal : Family::Matrix});
    }
    if (models.empty()) {
        throw std::runtime_error(path + ": no models");
    }
    return models;
}

} // namespace assetgen
