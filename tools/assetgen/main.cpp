// assetgen: writes the files that lie beside the program.
//   assetgen files <models.txt> <program folder>   pictures, animation and sounds
//   assetgen normalize-chm <file.chm>               clears the help compiler's time stamps in place

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/assetgen/animation.h"
#include "tools/assetgen/chm.h"
#include "tools/assetgen/jpeg_writer.h"
#include "tools/assetgen/pictures.h"
#include "tools/assetgen/skin.h"
#include "tools/assetgen/skin_images.h"
#include "tools/assetgen/sound.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

constexpr int kQuality = 90;

// Loads the list and the fonts first, so a bad model list or an absent font throws before any
// folder or file is made. The model's name becomes the file name: X gives X.jpg and X.wav.
void write_files(const std::string& models_file, const fs::path& out) {
    const auto models = load_models(models_file);
    const Fonts fonts;
    fs::create_directories(out / "Arquivos");
    fs::create_directories(out / "Modelos");
    write_file((out / "Arquivos" / "BgPrincipal.jpg").string(),
               encode_jpeg(draw_main_background(fonts), kQuality));
    write_file((out / "Arquivos" / "BG.jpg").string(), encode_jpeg(draw_panel_background(), kQuality));
    write_file((out / "Arquivos" / "Ecfcom.avi").string(), build_avi());
    // The sound depends on the family alone, so each is built once and written again for every
    // model of that family.
    const auto thermal = build_wav(synthesise_chime(Family::Thermal));
    const auto matrix = build_wav(synthesise_chime(Family::Matrix));
    for (const Model& m : models) {
        write_file((out / "Modelos" / (m.name + ".jpg")).string(),
                   encode_jpeg(draw_model(m, fonts), kQuality));
        write_file((out / "Modelos" / (m.name + ".wav")).string(),
                   m.family == Family::Thermal ? thermal : matrix);
    }
}

// Holds the whole file in memory and writes to the same path only after normalize_chm returns, so
// a malformed file throws and stays as it was.
void normalize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and do not set its eof flag; a failed open
    // leaves fail set without eof and is caught here.
    if (!in.eof() && in.fail()) {
        throw std::runtime_error("cannot read " + path);
    }
    normalize_chm(bytes);
    write_file(path, bytes);
}

} // namespace

// Exit codes are 0 for success, 1 for an exception and 2 for arguments that fit no mode.
int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        // A match means argv[1] exists, so argc - 2 cannot be negative; the remaining arguments
        // and the exit code are left to skin_images_main.
        if (mode == "skin-images")
            return skin_images_main(argc - 2, argv + 2);
        if (mode == "files" && argc == 4) {
            write_files(argv[2], argv[3]);
        } else if (mode == "skin" && argc == 4) {
            write_skin(argv[2], argv[3]);
        } else if (mode == "normalize-chm" && argc == 3) {
            normalize(argv[2]);
        } else {
            std::cerr << "usage: assetgen files <models.txt> <program folder>\n"
                         "       assetgen normalize-chm <file.chm>\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
