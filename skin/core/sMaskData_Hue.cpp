// The skin's hue offset and saturation, applied to its images and colours once the sections are read.
#include <cstring>
#include <vector>

#include "skin/core/sMaskData.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

const vcl::AnsiString kGlobalInfo = "GLOBALINFO";

// The pixels of a master-bitmap piece, put back after the whole bitmap was turned.
struct SavedPiece {
    vcl::TRect R;
    // Row after row from the top, with no padding between rows.
    std::vector<uint32_t> Pixels;
};

// Right and bottom are exclusive: a piece (10,0,14,2) saves 4 pixels from each of 2 rows, 8 in
// all. The bitmap must be 32-bit and contain the rectangle, because rows are read as raw 32-bit
// values without a bounds check.
SavedPiece SavePiece(vcl::TBitmap& Master, const vcl::TRect& R) {
    SavedPiece piece{R, {}};
    for (int y = R.top; y < R.bottom; ++y) {
        const auto* row = static_cast<const uint32_t*>(Master.ScanLine(y));
        piece.Pixels.insert(piece.Pixels.end(), row + R.left, row + R.right);
    }
    return piece;
}

// Writes back to the same rectangle, so the bitmap must keep its size and pixel format between
// saving and restoring.
void RestorePiece(vcl::TBitmap& Master, const SavedPiece& Piece) {
    const size_t width = size_t(Piece.R.right - Piece.R.left);
    const uint32_t* from = Piece.Pixels.data();
    for (int y = Piece.R.top; y < Piece.R.bottom; ++y, from += width)
        std::memcpy(static_cast<uint32_t*>(Master.ScanLine(y)) + Piece.R.left, from, width * 4);
}

// The title buttons whose images keep their hue, by the skin's BIKEEPHUE.
std::vector<vcl::AnsiString> KeptButtons(int16_t KeepHue) {
    // 0 keeps no button and 1 keeps the whole list; any other value keeps just the two close
    // buttons.
    if (KeepHue == 0)
        return {};
    std::vector<vcl::AnsiString> names{"BICONCLOSE", "SICONCLOSE"};
    if (KeepHue == 1)
        names.insert(names.end(),
                     {"BICONMAX", "BICONMIN", "BICONNORM", "BICONHELP", "SICONMAX", "SICONMIN", "SICONNORM"});
    return names;
}

struct KeptImages {
    std::vector<SavedPiece> Pieces;
    // Indexes into Tables.Masks, valid as long as no mask is added or removed.
    std::vector<size_t> OwnMasks;
};

// Has to run before the hue is turned, since it copies the master bitmap's pixels as they are now.
// Own images need no copy: their mask index is enough to skip them later.
KeptImages KeepButtonImages(const TacSkinTables& Tables) {
    KeptImages kept;
    for (const vcl::AnsiString& name : KeptButtons(Tables.SkinData.BIKeepHue)) {
        const int32_t button = FindOwnMaskIndex(Tables, kGlobalInfo, name);
        if (button >= 0) {
            const TsMaskData& mask = Tables.Masks[size_t(button)];
            if (mask.Bmp)
                kept.OwnMasks.push_back(size_t(button));
            else if (Tables.MasterBitmap && !mask.R.IsEmpty())
                kept.Pieces.push_back(SavePiece(*Tables.MasterBitmap, mask.R));
        }
        // A glow is kept when it has its own image; one cut from the master bitmap turns with the
        // rest.
        const int32_t glow = FindOwnMaskIndex(Tables, kGlobalInfo, name + "GLOW0");
        if (glow >= 0 && Tables.Masks[size_t(glow)].Bmp)
            kept.OwnMasks.push_back(size_t(glow));
    }
    return kept;
}

bool IsKept(const KeptImages& Kept, size_t Mask) {
    for (size_t kept : Kept.OwnMasks)
        if (kept == Mask)
            return true;
    return false;
}

// Every colour the skin's look is made of; those that may be -1 (none) only when they are set.
template <typename Change> void ChangeSkinColours(TacSkinTables& Tables, Change&& change) {
    auto always = [&](int32_t& c) { c = int32_t(change(vcl::TColor(c))); };
    // -1 stands for no colour here, and passing it through the change could turn it into a real
    // one.
    auto ifSet = [&](int32_t& c) {
        if (c != -1)
            always(c);
    };
    for (TsGeneralData& s : Tables.Sections) {
        for (int32_t* c : {&s.Color, &s.HotColor, &s.GCol, &s.HGCol})
            always(*c);
        for (int32_t* c : {&s.FontColor, &s.TCLeft, &s.TCTop, &s.TCRight, &s.TCBottom, &s.HotFontColor,
                           &s.HotTCLeft, &s.HotTCTop, &s.HotTCRight, &s.HotTCBottom})
            ifSet(*c);
        for (TsGenState& state : s.Props)
            for (int32_t* c : {&state.Color, &state.FontColor, &state.TCLeft, &state.TCTop, &state.TCRight,
                               &state.TCBottom, &state.GlowColor})
                ifSet(*c);
        // Gradient steps have no "none" value, so both colours of each step are changed
        // unconditionally.
        for (TsGradArray* steps :
             {&s.GradientArray, &s.HotGradientArray, &s.Props[0].GradientArray, &s.Props[1].GradientArray})
            for (TsGradStep& step : *steps) {
                always(step.Color1);
                always(step.Color2);
            }
    }
    always(Tables.SkinData.Shadow1Color);
    always(Tables.SkinData.BorderColor);
}

void RotateSkinHue(TacSkinTables& Tables, int32_t Offset) {
    const KeptImages kept = KeepButtonImages(Tables);
    if (Tables.MasterBitmap) {
        // The whole master bitmap is turned in one pass and the kept pieces are then copied back
        // over it. Pixels that a kept piece shares with another mask therefore keep their hue for
        // both.
        BitmapRotateHue(Tables.MasterBitmap.get(), Offset);
        for (const SavedPiece& piece : kept.Pieces)
            RestorePiece(*Tables.MasterBitmap, piece);
    }
    // Bitmaps are changed in place, so a copy of the tables that shares them sees the new colours
    // too.
    for (size_t i = 0; i < Tables.Masks.size(); ++i)
        if (Tables.Masks[i].Bmp && !IsKept(kept, i))
            BitmapRotateHue(Tables.Masks[i].Bmp.get(), Offset);
    ChangeSkinColours(Tables, [&](vcl::TColor c) { return RotateBgrHue(Offset, c); });
}

// The buttons kept by BIKEEPHUE are not exempt here: they keep their hue but take the new
// saturation.
void AdjustSkinSaturation(TacSkinTables& Tables, int32_t Amount) {
    if (Tables.MasterBitmap)
        BitmapAdjustSaturation(Tables.MasterBitmap.get(), Amount);
    for (TsMaskData& mask : Tables.Masks)
        if (mask.Bmp)
            BitmapAdjustSaturation(mask.Bmp.get(), Amount);
    ChangeSkinColours(Tables, [&](vcl::TColor c) { return AdjustColorSaturation(Amount, c); });
}

} // namespace

void ApplySkinShift(TacSkinTables& Tables, const TacSkinShift& Shift) {
    if (Shift.HueOffset != 0)
        RotateSkinHue(Tables, Shift.HueOffset);
    // The remainder keeps the sign of the value: 150 gives 49, -30 stays -30, and 101 gives 0,
    // which leaves the skin as it is.
    const int32_t amount = Shift.Saturation % 101;
    if (amount != 0)
        AdjustSkinSaturation(Tables, amount);
}

} // namespace skin
