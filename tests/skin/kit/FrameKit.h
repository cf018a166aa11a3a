// A small skin for the skinned frame's tests: the form's section with two looks and a coded border mask
// whose corners hold key-colour runs of known lengths, the title, caption and menu-line sections, a state
// strip for every caption button, the user buttons and the size grip, and the GLOBALINFO integers the
// frame reads. Every colour is different from every other, so one probe tells which piece and which state
// landed on a pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/AnsiString.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"

namespace frametest {

// Section colours (0x00BBGGRR). State 0 is the inactive look, state 1 the active one.
inline constexpr int32_t FormColor = 0x3A5C7E;
inline constexpr int32_t FormHotColor = 0x7E3A5C;
inline constexpr int32_t TitleColor = 0x2B6E4D; // FORMTITLE
inline constexpr int32_t TitleHotColor = 0x4D2B6E;
inline constexpr int32_t TitleFontColor = 0x1C3F62;
inline constexpr int32_t TitleHotFontColor = 0x623F1C;
inline constexpr int32_t CaptionColor = 0x5E2D8B; // CAPTION
inline constexpr int32_t CaptionHotColor = 0x8B5E2D;
inline constexpr int32_t CaptionFontColor = 0x0F4B7A;
inline constexpr int32_t CaptionHotFontColor = 0x7A4B0F;
inline constexpr int32_t MenuLineColor = 0x46792C; // MENULINE (one state)

// FORM's BORDERSMASK: two frames (inactive, active) of BorderFrame x BorderFrame, every border BorderWidth
// wide, pieces coloured masktest::PieceColour(frame, piece) (0xAARRGGBB). Each corner holds key pixels
// (0xFF00FF): row r from the outer edge has CornerRun[r] of them, starting at the outer side, so the top
// left corner's row 0 is keyed at x 0..2, the top right corner's at x Width-3..Width-1, and the bottom rows
// mirror the top ones. Rows CornerRows and below hold none.
inline constexpr int BorderFrame = 12;
inline constexpr int BorderWidth = 4;
inline constexpr int CornerRows = 3;
inline constexpr int CornerRun[CornerRows] = {3, 2, 1};

// FORMTITLE's BORDERSMASK, only with FrameSkinOptions::TitleBorder: the same layout in the colours of
// frames 2 and 3, keyed only in row 0 of its top corners, TitleCornerRun pixels long.
inline constexpr int TitleCornerRun = 5;

// Strips in GLOBALINFO, one frame per state (normal, hot, pressed; the grip: two). A frame is filled with
// ButtonPixel(button, state) but for its top-left pixel, which is the key.
enum FrameButton {
    BIconClose,
    BICloseAlone,
    BIconMax,
    BIconNorm,
    BIconMin,
    BIconHelp,
    SIconClose,
    SIconMax,
    SIconNorm,
    SIconMin,
    SIconHelp,
    TitleButton,
    GripImage,
    FrameButtonCount
};
struct FrameButtonInfo {
    const char* Key; // GLOBALINFO key
    int Width;       // of one frame
    int Height;
    int States;
};
inline constexpr FrameButtonInfo Buttons[FrameButtonCount] = {
    {"BICONCLOSE", 18, 15, 3}, {"BICLOSEALONE", 24, 15, 3}, {"BICONMAX", 16, 15, 3},
    {"BICONNORM", 17, 15, 3},  {"BICONMIN", 15, 15, 3},     {"BICONHELP", 14, 15, 3},
    {"SICONCLOSE", 13, 12, 3}, {"SICONMAX", 12, 12, 3},     {"SICONNORM", 11, 12, 3},
    {"SICONMIN", 10, 12, 3},   {"SICONHELP", 9, 12, 3},     {"TITLEBUTTON", 20, 15, 3},
    {"GRIPIMAGE", 8, 8, 2},
};
// Pixel of a button's state frame as 0xAARRGGBB (alpha 255); three different channels, no two alike.
uint32_t ButtonPixel(FrameButton Button, int State);

// GLOBALINFO integers. The extended-border ones only count with a border window.
inline constexpr int ExtBorderWidth = 6; // BORDERWIDTH
inline constexpr int TitleHeight = 28;   // TITLEHEIGHT
inline constexpr int MaxHeight = 24;     // MAXHEIGHT
inline constexpr int CenterOffset = 1;   // CENTEROFFSET
inline constexpr int FormOffset = 2;     // FORMOFFSET
inline constexpr int AlignOffset = 1;    // ALIGNOFFSET
inline constexpr int BorderMode = 0;     // BORDERMODE

// What a test can change; the defaults are the skin the constants above describe.
struct FrameSkinOptions {
    bool CloseAlone = true;      // BICLOSEALONE present
    bool SmallHelp = false;      // SICONHELP present (absent: tool windows take BICONHELP)
    bool CaptionSection = true;  // CAPTION present
    bool MenuLineSection = true; // MENULINE present
    bool TitleBorder = false;    // FORMTITLE has a BORDERSMASK
    bool Grip = true;            // GRIPIMAGE present
    int BILeft = 2;
    int BIRight = 3;
    int BITop = 1;
    int BISpace = 1;
    int BIVAlign = 0;
};

// The skin's Options.dat text (its master bitmap is "master.bmp").
std::string FrameSkinOptionsText(const FrameSkinOptions& Options = {});
// Options.dat (Options given, or the text OptionsText) and master.bmp into Folder (ending in '/').
void WriteFrameSkinFolder(const vcl::AnsiString& Folder, const FrameSkinOptions& Options = {});
void WriteFrameSkinFolder(const vcl::AnsiString& Folder, const std::string& OptionsText);

// A manager that loaded the skin as a folder skin named SkinName and is active: the first manager alive
// becomes the default one. Make it inside a platform test's set-up and free it (reset the object) before
// the platform goes.
inline constexpr const char* SkinName = "frame";
class FrameSkin {
public:
    explicit FrameSkin(const FrameSkinOptions& Options = {});
    explicit FrameSkin(const std::string& OptionsText);
    ~FrameSkin();
    FrameSkin(const FrameSkin&) = delete;
    FrameSkin& operator=(const FrameSkin&) = delete;

    skin::TsSkinManager* Manager() const { return manager_; }
    // The folder holding the skin's folder SkinName.
    const vcl::AnsiString& Folder() const { return folder_; }
    int Section(const char* Name) const;
    const skin::TsGeneralData& Data(const char* Name) const;
    // Index of a GLOBALINFO mask (-1 when the skin lacks it), and a mask by index.
    int GlobalMask(const char* Key) const;
    const skin::TsMaskData& Mask(int Index) const;

private:
    void Load(const std::string& OptionsText);

    vcl::AnsiString folder_;
    skin::TsSkinManager* manager_ = nullptr;
};

} // namespace frametest
