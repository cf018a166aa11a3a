// Pictures for the mask painters' tests: surfaces written and read as rows of letters, and coded masks
// whose nine pieces each have a colour of their own, so a painted pixel tells which piece it came from.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"

namespace masktest {

// Letter -> pixel value 0xAARRGGBB.
using Legend = std::map<char, uint32_t>;

// The key as skin images hold it.
inline constexpr uint32_t KeyPixel = 0x00FF00FF;

// A pf32bit bitmap from top-down rows of legend letters (all rows as long as the first).
std::unique_ptr<vcl::TBitmap> Surface(const std::vector<std::string>& Rows, const Legend& Colours);
// The bitmap as rows of letters, compared on R, G and B only; '?' where no letter has the colour.
std::vector<std::string> Rows(vcl::TBitmap* Bitmap, const Legend& Colours);
// Both legends in one (Second wins where a letter is in both).
Legend Merge(Legend First, const Legend& Second);

// Pieces of a frame, in reading order.
enum Piece { TL, T, TR, L, C, R, BL, B, BR };

// Frame F's piece P is painted in PieceColour(F, P) and read back as PieceLetter(F, P): 'a'.. for frame 0,
// 'j'.. for frame 1, 's'.. for frame 2 (lower case), 'A'.. and on for frame 3 and more.
uint32_t PieceColour(int Frame, int P);
char PieceLetter(int Frame, int P);
// The letters of Frames frames, '#' for the key, '.' for the master bitmap around the mask.
Legend CodedLegend(int Frames);
inline constexpr uint32_t MasterGround = 0xFF2A6B1C;

struct CodedMaskLayout {
    int FrameWidth = 6;
    int FrameHeight = 6;
    int Frames = 1;   // ImageCount
    int MaskType = 0; // 1 adds the opacity row below the image
    int WL = 2, WT = 2, WR = 2, WB = 2;
    int DrawMode = 0;
    bool OwnImage = false;         // else a piece of the manager's master bitmap, away from its corner
    std::vector<vcl::TPoint> Keys; // frame coordinates painted with the key, in every frame
    uint8_t Opacity = 0;           // the opacity row's value (0 shows the image)
    bool Textured = false;         // shades within each piece, so tiling and stretching differ
};

// A mask with its manager (kept alive here; the manager owns the master bitmap).
struct CodedMask {
    std::unique_ptr<skin::TsSkinManager> Manager;
    skin::TsMaskData Mask;
    // Its index in the manager's tables: a master-bitmap mask with four equal border widths is loaded
    // there as section CODED, key MASK; -1 otherwise.
    int Index = -1;
};

// The picture of the mask's rectangle: frames side by side, then the opacity row for MaskType 1.
std::unique_ptr<vcl::TBitmap> CodedPicture(const CodedMaskLayout& Layout);
CodedMask MakeCodedMask(const CodedMaskLayout& Layout);

} // namespace masktest
