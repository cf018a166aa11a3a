// The loaded skin's shared data: the program's own shell icons, and the tables one loaded skin is made of
// (global values, sections, masks, patterns, master bitmap), the parsers of image values and the lookups
// every skinned window answers from.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Types.h"
#include "platform/win32/win32.h"
#include "skin/render/acGradient.h"

namespace vcl {
class TCustomForm;
}

namespace skin {

class TsSkinManager;
class TacSkinConvertor;

// The program file's shell icons, small and large; nullptr before start-up or when the shell has none.
extern HICON AppSmallIcon;
extern HICON AppLargeIcon;

void sMaskDataStartup();
// Also empties HookedForms and clears the changed-section name.
void sMaskDataFinalize();

// The forms a skin provider hooked, in order of registration: skin changes reach them after the forms
// without a provider.
extern std::vector<vcl::TCustomForm*> HookedForms;
void RegisterSkinnedForm(vcl::TCustomForm* Form);
// Removes every occurrence of the form; the others keep their order.
void UnregisterSkinnedForm(vcl::TCustomForm* Form);

// ---- Records ----

// The skin's global values, from section GLOBALINFO.
struct TsSkinData {
    vcl::AnsiString SkinPath; // folder with a trailing backslash; empty for a stored skin
    bool Active = false;
    double Version = 0;
    vcl::AnsiString Author;
    vcl::AnsiString Description;
    int32_t Shadow1Color = 0;
    int16_t Shadow1Offset = 0;
    int16_t Shadow1Blur = -1;
    int16_t Shadow1Transparency = 0;
    int16_t BorderWidth = 4;
    int16_t TitleHeight = 30;
    int16_t MaxHeight = 0;
    int16_t FormOffset = 0;
    int16_t AlignOffset = 0;
    int16_t CenterOffset = 0;
    int16_t BorderMode = 0;
    int32_t Reserved = 0;
    int32_t BorderColor = 0;
    int16_t BISpace = 0;
    int16_t BIVAlign = 0;
    int16_t BIRight = 0;
    int16_t BILeft = 0;
    int16_t BITop = 0;
    int16_t BIKeepHue = 0;
    int16_t BIconCloseGlow = 0;
    int16_t BIconCloseGlowMargin = 0;
    int16_t BIconMaxGlow = 0;
    int16_t BIconMaxGlowMargin = 0;
    int16_t BIconMinGlow = 0;
    int16_t BIconMinGlowMargin = 0;

    bool operator==(const TsSkinData&) const = default;
};

inline bool operator==(const TsGradStep& A, const TsGradStep& B) {
    return A.Color1 == B.Color1 && A.Color2 == B.Color2 && A.Percent == B.Percent && A.Mode == B.Mode;
}

// The look of one state of a section.
struct TsGenState {
    int32_t Color = 0;
    int32_t FontColor = 0;
    int32_t TCLeft = 0;
    int32_t TCTop = 0;
    int32_t TCRight = 0;
    int32_t TCBottom = 0;
    int32_t GradientPercent = 0;
    vcl::AnsiString GradientData;
    TsGradArray GradientArray;
    int32_t ImagePercent = 0;
    int32_t GlowColor = 0;
    uint8_t GlowSize = 0;
    int32_t Transparency = 0;

    bool operator==(const TsGenState&) const = default;
};

// Normal, then hot.
using TsProps = std::array<TsGenState, 2>;

// One INI section (GLOBALINFO included). Index -1 of a mask means none.
struct TsGeneralData {
    vcl::AnsiString ParentClass;
    vcl::AnsiString ClassName;
    int32_t States = 4;
    TsProps Props{};
    bool GiveOwnFont = false;
    bool ReservedBoolean = false;
    bool ShowFocus = false;
    int32_t Glow = 0;
    int32_t GlowMargin = 0;
    int32_t BorderIndex = -1;
    int32_t ImgTL = -1;
    int32_t ImgTR = -1;
    int32_t ImgBL = -1;
    int32_t ImgBR = -1;
    int32_t Color = 0xFFFFFF;
    int32_t Transparency = 0;
    int32_t GradientPercent = 0;
    vcl::AnsiString GradientData = " ";
    TsGradArray GradientArray;
    int32_t ImagePercent = 0;
    int32_t FontColor = 0;
    int32_t TCLeft = -1;
    int32_t TCTop = -1;
    int32_t TCRight = -1;
    int32_t TCBottom = -1;
    int32_t HotColor = 0;
    int32_t HotTransparency = 0;
    int32_t HotGradientPercent = 0;
    vcl::AnsiString HotGradientData;
    TsGradArray HotGradientArray;
    int32_t HotImagePercent = 0;
    int32_t HotFontColor = 0;
    int32_t HotTCLeft = 0;
    int32_t HotTCTop = 0;
    int32_t HotTCRight = 0;
    int32_t HotTCBottom = 0;
    bool FadingEnabled = false;
    int32_t FadingIterations = 5;
    int32_t HGCol = 0;
    int32_t GCol = 0xFFFFFF;
    uint8_t HGSize = 0;
    uint8_t GSize = 0;

    bool operator==(const TsGeneralData&) const = default;
};
using TsGeneralDataArray = std::vector<TsGeneralData>;

// One image piece: a rectangle of the master bitmap (Bmp null) or the whole of an own 32-bit image.
struct TsMaskData {
    std::shared_ptr<vcl::TBitmap> Bmp;
    vcl::AnsiString ClassName;    // section
    vcl::AnsiString PropertyName; // key
    vcl::TRect R;
    int16_t ImageCount = 1; // frames side by side, at least 1
    int16_t MaskType = 0;   // rows: 0 one, n gives n + 1
    int16_t BorderWidth = 0;
    int16_t DrawMode = 0;
    uint8_t ImgType = 0; // 0..4; 1 is a texture
    TsSkinManager* Manager = nullptr;
    int16_t WL = 0;
    int16_t WT = 0;
    int16_t WR = 0;
    int16_t WB = 0;
};
using TsMaskArray = std::vector<TsMaskData>;

// A large JPEG texture, names upper-cased.
struct TsPatternData {
    std::shared_ptr<vcl::TJPEGImage> Img;
    vcl::AnsiString ClassName;
    vcl::AnsiString PropertyName;
};
using TsPatternArray = std::vector<TsPatternData>;

// One loaded skin, complete. Images are shared with copies; a load builds a fresh set.
struct TacSkinTables {
    TsSkinData SkinData;
    TsGeneralDataArray Sections;
    TsMaskArray Masks;
    TsPatternArray Patterns;
    std::shared_ptr<vcl::TBitmap> MasterBitmap;
};

// ---- Frame and border arithmetic ----

int32_t MaskFrameWidth(const TsMaskData& Mask);
int32_t MaskFrameHeight(const TsMaskData& Mask);
// The mask's own width when above 0, else BorderWidth when above 0, else the frame width (left, right)
// or frame height (top, bottom).
int32_t MaskBorderLeft(const TsMaskData& Mask);
int32_t MaskBorderTop(const TsMaskData& Mask);
int32_t MaskBorderRight(const TsMaskData& Mask);
int32_t MaskBorderBottom(const TsMaskData& Mask);

// ---- Image values ----
// Each parser takes the whole value text (its form character first) and gives the mask's layout; names,
// image and manager are the caller's. Fixed-position forms raise EConvertError for a value too short or
// a non-digit where a digit belongs.

enum class TacImageValueForm {
    None,
    OwnImage,
    MasterPiece,
    BorderedPiece,
    TexturePiece,
    PlainImage,
    FreeLayout
};

// The form of a value as the loader decides it; None for values that name no image.
TacImageValueForm ImageValueForm(const vcl::AnsiString& Value);
// "@": a master-bitmap piece.
TsMaskData ParseMasterPieceValue(const vcl::AnsiString& Value);
// "^": a master-bitmap piece with borders.
TsMaskData ParseBorderedPieceValue(const vcl::AnsiString& Value);
// "~": a texture piece of the master bitmap.
TsMaskData ParseTexturePieceValue(const vcl::AnsiString& Value);
// "!": the file name, word 1, found before the image's size is known.
vcl::AnsiString OwnImageFileName(const vcl::AnsiString& Value);
// "!": the layout words after the file name; Width and Height are the image's, for widths not given.
TsMaskData ParseOwnImageValue(const vcl::AnsiString& Value, int32_t Width, int32_t Height);
// A plain ".BMP" file: the layout of the image of the given size.
TsMaskData PlainImageLayout(int32_t Width, int32_t Height);
// '#': "#NAME (left,top,right,bottom) (count,type[,border[,mode]])".
TsMaskData ParseFreeLayoutValue(const vcl::AnsiString& Value);

// ---- Sections ----

// Called once GLOBALINFO is read, before the sections; may raise to refuse the skin.
using TacSkinVersionCheck = std::function<void(const TsSkinData& SkinData)>;

// The manager's hue rotation (degrees) and saturation change (percent, taken modulo 101) of a skin.
struct TacSkinShift {
    int32_t HueOffset = 0;
    int32_t Saturation = 0;
};

// Fills SkinData from GLOBALINFO, rebuilds the sections from Ini in its order, merges the CommonSections
// lines, looks up every section's border and corner masks (Masks must be loaded), then applies Shift.
// Raises EConvertError for a non-numeric integer-text key.
void LoadSkinSections(TacSkinTables& Tables, vcl::TCustomIniFile& Ini, const vcl::TStrings& CommonSections,
                      const TacSkinVersionCheck& VersionCheck, const TacSkinShift& Shift = {});
// Turns the hue of the master bitmap, the own images and every skin colour, keeping the title buttons
// BIKEEPHUE names; then changes their saturation (own images and colours alike).
void ApplySkinShift(TacSkinTables& Tables, const TacSkinShift& Shift);

// ---- Lookups (every one answers -1 for an empty name or a negative index) ----

// First section whose name is byte-equal to Name.
int32_t FindSectionIndex(const TacSkinTables& Tables, const vcl::AnsiString& Name);
bool IsValidSectionIndex(const TacSkinTables& Tables, int32_t Index);
bool IsValidMaskIndex(const TacSkinTables& Tables, int32_t Index);
int32_t FindOwnMaskIndex(const TacSkinTables& Tables, const vcl::AnsiString& Section,
                         const vcl::AnsiString& Key);
// Own masks first, then up the PARENTCLASS chain; a section met again ends the search.
int32_t FindMaskIndex(const TacSkinTables& Tables, int32_t SectionIndex, const vcl::AnsiString& Section,
                      const vcl::AnsiString& Key);
int32_t FindTextureIndex(const TacSkinTables& Tables, int32_t SectionIndex, const vcl::AnsiString& Section,
                         const vcl::AnsiString& Key);
int32_t FindPatternIndex(const TacSkinTables& Tables, int32_t SectionIndex, const vcl::AnsiString& Section,
                         const vcl::AnsiString& Key);

// ---- Colours ----

vcl::TColor GetGlobalColor(const TacSkinTables& Tables);
vcl::TColor GetGlobalFontColor(const TacSkinTables& Tables);
vcl::TColor GetGlobalAltColor(const TacSkinTables& Tables);
vcl::TColor GetEditFontColor(const TacSkinTables& Tables);
vcl::TColor GetSelectionColor(const TacSkinTables& Tables, bool Hot);
vcl::TColor GetSelectionFontColor(const TacSkinTables& Tables, bool Hot);

// ---- Images and whole loads ----

// Where a skin's files come from: a folder (names are prefixed with SkinPath unless they hold ':') or,
// when Convertor is set, a read pack whose entry is the one whose upper-cased name equals the name asked.
struct TacSkinSource {
    vcl::AnsiString SkinPath;
    const TacSkinConvertor* Convertor = nullptr;
};

// The master bitmap and the masks of Ini, then of the CommonSections lines; the masks and master bitmap
// there were are dropped first. A picture that cannot be read raises; one that is not there is skipped.
void LoadSkinImages(TacSkinTables& Tables, vcl::TCustomIniFile& Ini, const TacSkinSource& Source,
                    const vcl::TStrings& CommonSections);
// JPEGs named by any key: large ones become patterns, smaller ones texture masks.
void LoadSkinPatterns(TacSkinTables& Tables, vcl::TCustomIniFile& Ini, const TacSkinSource& Source,
                      const vcl::TStrings& CommonSections);
void FreeSkinImages(TacSkinTables& Tables);
void FreeSkinPatterns(TacSkinTables& Tables);

// A fresh, complete set of tables: images, patterns, then sections. Raises on any failure, so a caller
// keeps what it had.
TacSkinTables LoadSkinTables(vcl::TCustomIniFile& Ini, const TacSkinSource& Source,
                             const vcl::TStrings& CommonSections, const TacSkinVersionCheck& VersionCheck,
                             const TacSkinShift& Shift = {});

// The options INI of a folder skin: SkinPath + "Options.dat", empty when there is none.
std::unique_ptr<vcl::TMemIniFile> FolderSkinOptions(const vcl::AnsiString& SkinPath);
// The options INI of a read pack, case-sensitive like every packed skin's.
std::unique_ptr<vcl::TMemIniFile> PackedSkinOptions(const TacSkinConvertor& Convertor);

} // namespace skin
