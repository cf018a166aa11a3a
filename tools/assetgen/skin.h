#pragma once
// A skin folder drawn from its sources: the hand-written Options.dat, copied as it is, and a recipe that
// says how each picture the options name is drawn. Where a picture lies and how it is cut into state
// frames is read from the options themselves, so the two cannot disagree.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

// One image value of the options, as the skin engine will read it.
struct SkinPiece {
    std::string section, key, value;
    bool in_master = false; // a piece of the master bitmap ("@", "^", "~", "#")
    std::string file;       // the own file otherwise, upper case as the engine looks it up
    int left = 0, top = 0, right = 0, bottom = 0; // in the master bitmap
    int count = 1;                                // state frames side by side
    int mask_type = 0;                            // extra rows below the picture (1: an opacity row)
};

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};

// Sections and keys in file order; ';' lines and lines before the first section are skipped.
std::vector<IniSection> parse_ini(const std::string& text);

// Every key whose value names a picture, in file order, with its geometry. Throws on a value the engine
// would refuse (a bad number at a fixed position).
std::vector<SkinPiece> image_pieces(const std::vector<IniSection>& ini);

// Draws the skin whose sources are in `source` (Options.dat, recipe.txt) into the folder `out`.
void write_skin(const std::filesystem::path& source, const std::filesystem::path& out);

} // namespace assetgen
