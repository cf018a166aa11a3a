/*
 * Draws a small master picture, describes it in an in-memory ini and loads both into a skin
 * manager, which gives control tests known colours and masks. MakeControlSkin runs the whole
 * sequence; the picture passes through a temporary folder that exists only until the tables are
 * loaded. The drawing functions and the ini writers share the position constants, so a picture
 * moved through them moves in both. The ControlSkin lookups then read sections and masks from the
 * loaded tables.
 */
#include "tests/skin/kit/ControlKit.h"

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/rtl/IniFiles.h"

namespace controltest {

namespace {

// Fills the unused area and also the centres of the panel and gauge frames.
constexpr uint32_t Ground = 0xFF3B6A2C;
constexpr uint32_t Key = 0xFFFF00FF;

// Where each picture lies in the master bitmap.
constexpr int ButtonX = 0, ButtonY = 0;
// The four small frames start 8 columns apart and are 6 wide, so two columns of Ground lie between
// neighbours. They cover rows 10 to 15, and the last one ends at column 29 of 32.
constexpr int PanelX = 0, PanelLowX = 8, GaugeX = 16, LrgnX = 24, SmallY = 10;
constexpr int SmallFrame = 6;
constexpr int MasterWidth = 32, MasterHeight = 20;

void Put(vcl::TBitmap* Bitmap, int X, int Y, uint32_t Pixel) {
    static_cast<uint32_t*>(Bitmap->ScanLine(Y))[X] = Pixel;
}

// Whether (X, Y) of a Size x Size frame is one of the key pixels that round its corners.
bool IsCornerKey(int X, int Y, int Size) {
    // Folding X and Y onto the nearest edge gives all four corners the same cut.
    const int fromSide = std::min(X, Size - 1 - X);
    const int fromEdge = std::min(Y, Size - 1 - Y);
    return fromSide < ButtonCornerKeys(fromEdge);
}

void DrawButton(vcl::TBitmap* Master) {
    // The three frames must agree with STATES and with the frame count WriteButton puts into
    // BORDERSMASK.
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < ButtonFrame; ++y)
            for (int x = 0; x < ButtonFrame; ++x)
                Put(Master, ButtonX + f * ButtonFrame + x, ButtonY + y,
                    IsCornerKey(x, y, ButtonFrame) ? Key : PixelOf(ButtonBorder[f]));
}

// Border and Centre are pixels as the bitmap stores them, not colours, so a colour has to go
// through PixelOf first.
void DrawFlatFrame(vcl::TBitmap* Master, int Left, uint32_t Border, uint32_t Centre, int Width) {
    for (int y = 0; y < SmallFrame; ++y)
        for (int x = 0; x < SmallFrame; ++x) {
            // With a Width of 1 the centre covers x and y from 1 to 4, a 4 x 4 square in the 6 x 6
            // frame.
            const bool inside = x >= Width && y >= Width && x < SmallFrame - Width && y < SmallFrame - Width;
            Put(Master, Left + x, SmallY + y, inside ? Centre : Border);
        }
}

std::unique_ptr<vcl::TBitmap> MasterPicture() {
    auto master = std::make_unique<vcl::TBitmap>();
    master->SetPixelFormat(vcl::pf32bit);
    master->SetSize(MasterWidth, MasterHeight);
    for (int y = 0; y < MasterHeight; ++y)
        for (int x = 0; x < MasterWidth; ++x)
            Put(master.get(), x, y, Ground);
    DrawButton(master.get());
    DrawFlatFrame(master.get(), PanelX, PixelOf(PanelBorder), Ground, PanelBorderWidth);
    DrawFlatFrame(master.get(), PanelLowX, PixelOf(PanelLowBorder), Ground, PanelBorderWidth);
    DrawFlatFrame(master.get(), GaugeX, PixelOf(GaugeBorder), Ground, PanelBorderWidth);
    // The two LRGN values are passed unconverted because they are already in pixel order.
    DrawFlatFrame(master.get(), LrgnX, LrgnBarPixel, LrgnLightPixel, LrgnBorderWidth);
    return master;
}

std::string Box(int L, int T, int R, int B) {
    return "(" + std::to_string(L) + "," + std::to_string(T) + "," + std::to_string(R) + "," +
           std::to_string(B) + ")";
}

std::string Hex(int32_t Colour) {
    char text[16];
    snprintf(text, sizeof text, "0x%06X", unsigned(Colour));
    return text;
}

// "#NAME (rect) (frames, mask type, border width, drawing mode)".
std::string Piece(const char* Name, int Left, int Top, int Frames, int Size, int Border, int DrawMode) {
    // The LRGN picture starts at (24,10) and has one frame of 6, so its rectangle reads
    // (24,10,30,16), with right and bottom exclusive.
    return std::string("#") + Name + " " + Box(Left, Top, Left + Frames * Size, Top + Size) + " (" +
           std::to_string(Frames) + ",0," + std::to_string(Border) + "," + std::to_string(DrawMode) + ")";
}

class Writer {
public:
    // Only a reference is kept, so the ini must outlive the writer.
    explicit Writer(vcl::TMemIniFile& Ini) : ini_(Ini) {}
    void operator()(const char* Section, const char* Key, const std::string& Value) {
        ini_.WriteString(Section, Key, Value.c_str());
    }

private:
    vcl::TMemIniFile& ini_;
};

void WriteButton(Writer& w, const ControlSkinOptions& o) {
    w("BUTTON", "STATES", "3");
    w("BUTTON", "COLOR", Hex(ButtonColor));
    w("BUTTON", "HOTCOLOR", Hex(ButtonHotColor));
    w("BUTTON", "FONTCOLOR", Hex(ButtonFontColor));
    w("BUTTON", "HOTFONTCOLOR", Hex(ButtonHotFontColor));
    // One option sets both the normal and the hot transparency, so hovering changes the colour but
    // not how much shows through.
    w("BUTTON", "TRANSPARENCY", std::to_string(o.ButtonTransparency));
    w("BUTTON", "HOTTRANSPARENCY", std::to_string(o.ButtonTransparency));
    w("BUTTON", "SHOWFOCUS", o.ShowFocus ? "1" : "0");
    w("BUTTON", "FADINGENABLED", o.FadingEnabled ? "1" : "0");
    w("BUTTON", "FADINGITERATIONS", std::to_string(o.FadingIterations));
    w("BUTTON", "BORDERSMASK", Piece("BUTTON", ButtonX, ButtonY, 3, ButtonFrame, ButtonBorderWidth, 1));
}

void WritePanels(Writer& w, const ControlSkinOptions& o) {
    w("PANEL", "STATES", "1");
    w("PANEL", "COLOR", Hex(PanelColor));
    w("PANEL", "FONTCOLOR", Hex(PanelFontColor));
    w("PANEL", "TRANSPARENCY", std::to_string(o.PanelTransparency));
    w("PANEL", "BORDERSMASK", Piece("PANEL", PanelX, SmallY, 1, SmallFrame, PanelBorderWidth, 0));
    w("PANEL_LOW", "STATES", "1");
    w("PANEL_LOW", "COLOR", Hex(PanelLowColor));
    w("PANEL_LOW", "FONTCOLOR", Hex(PanelFontColor));
    w("PANEL_LOW", "TRANSPARENCY", std::to_string(o.PanelTransparency));
    // The section is PANEL_LOW, while the piece name inside the value has no underscore. Font
    // colour and transparency are shared with PANEL.
    w("PANEL_LOW", "BORDERSMASK", Piece("PANELLOW", PanelLowX, SmallY, 1, SmallFrame, PanelBorderWidth, 0));
    // CHECKBOX has two states but no border mask, and its hot values equal the normal ones, so its
    // colour and transparency stay the same when hot.
    w("CHECKBOX", "STATES", "2");
    w("CHECKBOX", "COLOR", Hex(CheckBoxColor));
    w("CHECKBOX", "HOTCOLOR", Hex(CheckBoxColor));
    w("CHECKBOX", "TRANSPARENCY", std::to_string(o.CheckBoxTransparency));
    w("CHECKBOX", "HOTTRANSPARENCY", std::to_string(o.CheckBoxTransparency));
}

void WriteGauge(Writer& w, const ControlSkinOptions& o) {
    w("GAUGE", "STATES", "1");
    w("GAUGE", "COLOR", Hex(GaugeColor));
    w("GAUGE", "FONTCOLOR", Hex(GaugeFontColor));
    w("GAUGE", "RESERVEDBOOLEAN", o.GaugeReservedBoolean ? "1" : "0");
    w("GAUGE", "BORDERSMASK", Piece("GAUGE", GaugeX, SmallY, 1, SmallFrame, PanelBorderWidth, 0));
    w("PROGRESSH", "STATES", "1");
    w("PROGRESSH", "COLOR", Hex(ProgressHColor));
    // Without the option only the key is missing; the picture is still drawn, so the master bitmap
    // is the same for all options.
    if (o.WithLrgn)
        w("PROGRESSH", "LRGN", Piece("LRGN", LrgnX, SmallY, 1, SmallFrame, LrgnBorderWidth, 5));
    if (o.WithProgressV) {
        w("PROGRESSV", "STATES", "1");
        w("PROGRESSV", "COLOR", Hex(ProgressVColor));
    }
}

std::string FreshFolder() {
    // Process id and counter keep the folders of parallel test processes and of repeated calls
    // apart. The returned path ends in a slash, so callers can append a file name directly.
    static int counter = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("controlkit-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

} // namespace

// Swaps red and blue and sets alpha to 255: 0x112233 becomes 0xFF332211.
uint32_t PixelOf(int32_t Colour) {
    const uint32_t c = uint32_t(Colour);
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

int ControlSkin::Section(const char* Name) const {
    return Manager->FindSectionIndex(Name);
}

const skin::TsGeneralData& ControlSkin::Data(const char* Name) const {
    // A negative index would turn into a huge size_t, which at() rejects.
    return Manager->Tables().Sections.at(size_t(Section(Name)));
}

const skin::TsMaskData& ControlSkin::Mask(int Index) const {
    return Manager->Tables().Masks.at(size_t(Index));
}

int ControlSkin::MaskIndex(const char* SectionName, const char* Key) const {
    return Manager->FindMaskIndex(Section(SectionName), SectionName, Key);
}

ControlSkin MakeControlSkin(const ControlSkinOptions& Options) {
    ControlSkin skin;
    // The manager gets no owner component, so the unique_ptr in the returned ControlSkin is the
    // only thing that frees it.
    skin.Manager = std::make_unique<skin::TsSkinManager>(nullptr);
    auto master = MasterPicture();
    // Converted only after drawing, since Put writes 32-bit pixels.
    master->SetPixelFormat(vcl::pf24bit);
    const std::string folder = FreshFolder();
    master->SaveToFile((folder + "master.bmp").c_str());
    vcl::TMemIniFile ini;
    Writer w(ini);
    w("GLOBALINFO", "MASTERBITMAP", "master.bmp");
    w("GLOBALINFO", "VERSION", "7.5");
    w("GLOBALINFO", "COLOR", Hex(GlobalColor));
    WriteButton(w, Options);
    WritePanels(w, Options);
    WriteGauge(w, Options);
    skin::TacSkinSource source;
    source.SkinPath = folder.c_str();
    // Needs the folder to be there, because the ini only names master.bmp and SkinPath says where
    // it lies. The folder is therefore removed after this call.
    skin.Manager->LoadSkinTables(ini, source);
    std::filesystem::remove_all(folder);
    return skin;
}

} // namespace controltest
