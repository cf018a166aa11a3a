#pragma once
// Text drawn into the pictures, rendered by FreeType from a font that fontconfig finds.

#include <memory>
#include <string>

#include "tools/assetgen/canvas.h"

namespace assetgen {

class Font {
public:
    // pattern: a fontconfig pattern such as "DejaVu Sans:bold". Throws std::runtime_error when no font
    // file of that family is installed (a substitute would change the pictures silently).
    explicit Font(const std::string& pattern);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Advance width of UTF-8 text at the given pixel size.
    float measure(const std::string& utf8, int size_px) const;
    // Draws UTF-8 text with its baseline at y.
    void draw(Canvas& canvas, float x, float baseline, const std::string& utf8, int size_px, Rgb c,
              float alpha = 1) const;
    void draw_centred(Canvas& canvas, float cx, float baseline, const std::string& utf8, int size_px, Rgb c,
                      float alpha = 1) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace assetgen
