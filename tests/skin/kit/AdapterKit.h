// The window adapters' test skin and the parents their tests put windows on.
//
// The skin holds every section the adapters paint from, each with a border mask of one 8 x 8 frame per
// state whose outer corners are cut by key pixels (0xFF00FF), and the GLOBALINFO images they draw (the
// check and radio boxes, the size grip). Every colour is distinct from every other and has three
// different channels, so one probe tells which section, state and piece a pixel came from.
//
// The parents answer the background request (skin command 34) with a bitmap whose pixels encode their own
// coordinates, which shows an offset error at once, or with a plain colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/win32.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"

namespace adaptertest {

// ---- Sections ----

enum AdSection {
    SButton,
    SEdit,
    SComboBox,
    SComboBtn,
    SCheckBox,
    SGroupBox,
    SPanel,
    SPanelLow,
    SColHeader,
    SSpeedButton,
    SDivider,
    SScrollBar1H,
    SScrollBar2H,
    SScrollBar1V,
    SScrollBar2V,
    SScrollSliderH,
    SScrollSliderV,
    SScrollBtnLeft,
    SScrollBtnRight,
    SScrollBtnTop,
    SScrollBtnBottom,
    SMdiArea,
    AdSectionCount
};

struct AdSectionInfo {
    const char* Name;
    int States;     // frames of the border mask; 0: no border mask
    bool GlyphMask; // has a GLYPHMASK of States frames
};
inline constexpr AdSectionInfo Sections[AdSectionCount] = {
    {"BUTTON", 3, false},        {"EDIT", 2, false},         {"COMBOBOX", 2, false},
    {"COMBOBTN", 3, false},      {"CHECKBOX", 0, false},     {"GROUPBOX", 1, false},
    {"PANEL", 1, false},         {"PANEL_LOW", 1, false},    {"COLHEADER", 3, false},
    {"SPEEDBUTTON", 3, false},   {"DIVIDER", 1, false},      {"SCROLLBAR1H", 3, false},
    {"SCROLLBAR2H", 3, false},   {"SCROLLBAR1V", 3, false},  {"SCROLLBAR2V", 3, false},
    {"SCROLLSLIDERH", 3, true},  {"SCROLLSLIDERV", 3, true}, {"SCROLLBTNLEFT", 3, true},
    {"SCROLLBTNRIGHT", 3, true}, {"SCROLLBTNTOP", 3, true},  {"SCROLLBTNBOTTOM", 3, true},
    {"MDIAREA", 0, false},
};

// ---- Colours (0x00BBGGRR) ----

// A distinct colour for every number below 512: blue and green carry the number, red differs from both.
constexpr int32_t KitColour(int N) {
    const int b = 0x40 + 2 * (N & 63), g = 0x20 + 24 * (N >> 6), r = 0x91 - 4 * (N & 15);
    return int32_t(b << 16 | g << 8 | r);
}
// The section's COLOR (Hot false) and HOTCOLOR (Hot true).
constexpr int32_t SectionColor(AdSection S, bool Hot) {
    return KitColour(S * 8 + (Hot ? 1 : 0));
}
// FONTCOLOR and HOTFONTCOLOR.
constexpr int32_t SectionFontColor(AdSection S, bool Hot) {
    return KitColour(S * 8 + (Hot ? 3 : 2));
}
// The border frame of a state (0 normal, 1 hot, 2 pressed).
constexpr int32_t BorderColor(AdSection S, int State) {
    return KitColour(S * 8 + 4 + State);
}
// The GLYPHMASK frame of a state.
constexpr int32_t GlyphColor(AdSection S, int State) {
    return KitColour(200 + S * 3 + State);
}

// GLOBALINFO COLOR and FONTCOLOR.
inline constexpr int32_t GlobalColor = KitColour(300);
inline constexpr int32_t GlobalFontColor = KitColour(301);

// GLOBALINFO images, one frame per state, each frame one colour but for its top-left pixel (the key).
enum AdImage { IBoxUnchecked, IBoxChecked, IBoxGrayed, IRadioUnchecked, IRadioChecked, IGrip, AdImageCount };
struct AdImageInfo {
    const char* Key;
    int Frames;
    int Size; // width and height of a frame
};
inline constexpr AdImageInfo Images[AdImageCount] = {
    {"BOXUNCHECKED", 3, 13},   {"BOXCHECKED", 3, 13},   {"BOXGRAYED", 3, 13},
    {"RADIOUNCHECKED", 3, 13}, {"RADIOCHECKED", 3, 13}, {"GRIPIMAGE", 1, 10},
};
constexpr int32_t ImageColor(AdImage I, int State) {
    return KitColour(320 + I * 3 + State);
}

// The transparent key of the masks.
inline constexpr int32_t KeyColor = 0xFF00FF;

// ---- Geometry ----

// Every border mask: frames of MaskFrame x MaskFrame, borders MaskBorder wide, centre not painted. Each
// outer corner is cut by key pixels: CornerKeys(row) of them in a row counted from the outer edge,
// starting at the outer side.
inline constexpr int MaskFrame = 8;
inline constexpr int MaskBorder = 2;
constexpr int CornerKeys(int RowFromEdge) {
    return RowFromEdge == 0 ? 2 : RowFromEdge == 1 ? 1 : 0;
}
// Whether (X, Y) of a W x H rectangle lies on a keyed corner pixel of the border mask.
bool IsCornerKey(int X, int Y, int W, int H);
// GLYPHMASK frames.
inline constexpr int GlyphFrame = 4;

// ---- The skin ----

struct AdapterSkinOptions {
    bool Divider = true;      // DIVIDER present
    bool Grip = true;         // GRIPIMAGE present
    bool RadioChecked = true; // RADIOCHECKED present
};

// The Options.dat text (its master bitmap is "master.bmp").
std::string AdapterSkinOptionsText(const AdapterSkinOptions& Options = {});

// A manager that loaded the skin as a folder skin and is active: the first manager alive becomes the
// default one. Make it inside a platform test's set-up and free it before the platform goes.
class AdapterSkin {
public:
    explicit AdapterSkin(const AdapterSkinOptions& Options = {});
    ~AdapterSkin();
    AdapterSkin(const AdapterSkin&) = delete;
    AdapterSkin& operator=(const AdapterSkin&) = delete;

    skin::TsSkinManager* Manager() const { return manager_; }
    int Section(AdSection S) const;
    int Section(const char* Name) const;
    // The section's BORDERSMASK index, -1 without one.
    int BorderMask(AdSection S) const;
    // A GLOBALINFO image's mask index, -1 when the skin lacks it.
    int GlobalMask(AdImage I) const;
    const skin::TsMaskData& Mask(int Index) const;

private:
    vcl::AnsiString folder_;
    skin::TsSkinManager* manager_ = nullptr;
};

// A colour as the pixel a 32-bit bitmap holds (0xAARRGGBB, alpha 255).
uint32_t PixelOf(int32_t Colour);
// The pixel at (X, Y) of a 32-bit bitmap, alpha dropped, as a colour (0x00BBGGRR).
int32_t ColourAt(vcl::TBitmap* Bitmap, int X, int Y);

// ---- Parents ----

// The colour a coded parent's bitmap holds at (X, Y) of its window: red X, green Y, blue 0x5A (both taken
// modulo 256).
constexpr int32_t CodedColour(int X, int Y) {
    return int32_t(0x5A << 16 | (Y & 0xFF) << 8 | (X & 0xFF));
}

// A visible top-level window of Width x Height at (Left, Top) that answers the background request: with
// its coded bitmap (Coded) or with Colour. Children are created on Handle().
class BgParent {
public:
    // Coded parent.
    BgParent(int Left, int Top, int Width, int Height);
    // Plain-colour parent.
    BgParent(int Left, int Top, int Width, int Height, int32_t Colour);
    ~BgParent();
    BgParent(const BgParent&) = delete;
    BgParent& operator=(const BgParent&) = delete;

    HWND Handle() const { return wnd_; }
    bool Coded() const { return bitmap_ != nullptr; }
    int32_t Colour() const { return colour_; }
    // How many background requests it answered.
    int Requests() const { return requests_; }

private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Create(int Left, int Top, int Width, int Height);

    HWND wnd_ = nullptr;
    std::unique_ptr<vcl::TBitmap> bitmap_;
    int32_t colour_ = 0;
    int requests_ = 0;
};

} // namespace adaptertest
