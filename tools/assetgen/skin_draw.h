#pragma once
// The drawers of a skin recipe: each draws one state frame of a picture from its recipe line's
// arguments (colours #RRGGBB, numbers; a comma list gives one value per state frame).

#include <map>
#include <string>

#include "tools/assetgen/skin_image.h"

namespace assetgen {

struct RecipeArgs {
    std::map<std::string, std::string> values;

    bool has(const std::string& key) const { return values.count(key) != 0; }
    std::string text(const std::string& key, const std::string& fallback = "") const;
    float number(const std::string& key, float fallback) const;
    // The entry of a comma list for a state frame; a shorter list repeats its last entry.
    std::string item(const std::string& key, int frame) const;
    // False when the entry is not a colour (missing, or "none").
    bool colour(const std::string& key, int frame, Rgb& out) const;
    float item_number(const std::string& key, int frame, float fallback) const;
};

using Drawer = void (*)(Sprite&, int frame, const RecipeArgs&);

// Throws std::runtime_error for an unknown name.
Drawer find_drawer(const std::string& name);

// Drawers whose pictures cover their whole area: no key colour where they draw nothing.
bool is_opaque_drawer(const std::string& name);

} // namespace assetgen
