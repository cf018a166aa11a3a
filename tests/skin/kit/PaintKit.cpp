/*
 * Builds a skin whose pixels are all known: a 30 x 30 master bitmap and an ini whose sections
 * point at rectangles in it. MakePaintSkin saves the picture as a BMP in a fresh folder, fills the
 * ini in memory, lets a skin manager load both and then removes the folder. The drawing functions
 * and WriteSections share the position constants, so a picture that moves or grows has to stay in
 * step with the rectangle that names it. The pixel functions at the end serve both the drawing
 * here and the tests' expectations.
 */
#include "tests/skin/kit/PaintKit.h"

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/rtl/IniFiles.h"
#include "tests/skin/kit/MaskKit.h"

namespace painttest {

namespace {

// Fills whatever no picture covers, so a rectangle that is one pixel off picks up this colour.
constexpr uint32_t Ground = 0xFF3B6A2C;

// Four bytes per pixel and no bounds check: the bitmap must be pf32bit and X, Y inside it.
void Put(vcl::TBitmap* Bitmap, int X, int Y, uint32_t Pixel) {
    static_cast<uint32_t*>(Bitmap->ScanLine(Y))[X] = Pixel;
}

uint32_t Get(vcl::TBitmap* Bitmap, int X, int Y) {
    return static_cast<uint32_t*>(Bitmap->ScanLine(Y))[X];
}

std::string Box(int L, int T, int R, int B) {
    return "(" + std::to_string(L) + "," + std::to_string(T) + "," + std::to_string(R) + "," +
           std::to_string(B) + ")";
}

// Where each picture lies in the master bitmap.
constexpr int TexX = 0, TexY = 0;
// Two frames of 6 x 6 take x 0..11 and y 4..9, below the texture's rows 0..2.
constexpr int BorderX = 0, BorderY = 4;
// The glow's image and opacity row are 9 high each, so they fill y 12..29, down to the bitmap's
// last row.
constexpr int GlowX = 0, GlowY = 12;
// Four images of two 3-wide frames, in x 14..19. They start at y 0, 4, 8 and 12, which leaves a
// row of Ground between them.
constexpr int CornerX = 14;
constexpr int GroupX = 22, GroupY = 0;
constexpr int OverlayX = 22, OverlayY = 8;

void DrawTexture(vcl::TBitmap* Master) {
    for (int y = 0; y < TextureHeight; ++y)
        for (int x = 0; x < TextureWidth; ++x)
            Put(Master, TexX + x, TexY + y, TexturePixel(x, y));
}

void DrawBorder(vcl::TBitmap* Master) {
    // MaskType stays 0, so the picture has no opacity row and is 12 x 6. The key is set per frame
    // and lands at x 0 and x 6 of the picture's top row.
    masktest::CodedMaskLayout layout;
    layout.FrameWidth = layout.FrameHeight = BorderFrame;
    layout.Frames = 2;
    layout.WL = layout.WT = layout.WR = layout.WB = BorderWidth;
    layout.Keys = {vcl::TPoint(0, 0)};
    auto picture = masktest::CodedPicture(layout);
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x)
            Put(Master, BorderX + x, BorderY + y, Get(picture.get(), x, y));
}

// Rings from the outside in: opacity GlowOuterOpacity, 120, then 40 in the middle.
void DrawGlow(vcl::TBitmap* Master) {
    for (int y = 0; y < GlowSize; ++y)
        for (int x = 0; x < GlowSize; ++x) {
            // The distance to the nearest edge. Ring 0 gets 200, rings 1 and 2 get 120, and from
            // ring 3 on the opacity is 40; that is x and y 3..5, exactly the centre piece that
            // borders of 3 leave in a size of 9.
            const int ring = std::min(std::min(x, y), std::min(GlowSize - 1 - x, GlowSize - 1 - y));
            const uint32_t opacity = ring == 0 ? GlowOuterOpacity : ring < 3 ? 120 : 40;
            Put(Master, GlowX + x, GlowY + y, GlowPixel);
            // The product copies the opacity into all three colour channels: 120 is 0x78 and gives
            // 0xFF787878. It lies GlowSize rows below its image pixel.
            Put(Master, GlowX + x, GlowY + GlowSize + y, 0xFF000000u | opacity * 0x010101u);
        }
}

// The outer corner of each image is the key: top-left's (0, 0), top-right's (2, 0), and so on.
void DrawCorners(vcl::TBitmap* Master) {
    for (int c = 0; c < 4; ++c) {
        const int top = c * 4;
        // Even corners are left ones and the first two are top ones, so corner 1 has its key at
        // (2, 0), corner 2 at (0, 2) and corner 3 at (2, 2).
        const int keyX = c % 2 == 0 ? 0 : CornerSize - 1, keyY = c < 2 ? 0 : CornerSize - 1;
        for (int f = 0; f < 2; ++f)
            for (int y = 0; y < CornerSize; ++y)
                for (int x = 0; x < CornerSize; ++x)
                    Put(Master, CornerX + f * CornerSize + x, top + y,
                        x == keyX && y == keyY ? masktest::KeyPixel : CornerPixel(c, f));
    }
}

// The image row, then an opacity row of 0 (the image shows as it is).
void DrawOverlay(vcl::TBitmap* Master) {
    for (int y = 0; y < OverlayHeight; ++y)
        for (int x = 0; x < OverlayWidth; ++x) {
            Put(Master, OverlayX + x, OverlayY + y, OverlayPixel(x, y));
            Put(Master, OverlayX + x, OverlayY + OverlayHeight + y, 0xFF000000u);
        }
}

void DrawGroup(vcl::TBitmap* Master) {
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            Put(Master, GroupX + x, GroupY + y, 0xFF7B3F1D);
}

std::unique_ptr<vcl::TBitmap> MasterPicture() {
    auto master = std::make_unique<vcl::TBitmap>();
    master->SetPixelFormat(vcl::pf32bit);
    master->SetSize(30, 30);
    // The ground goes first, as it covers every pixel. The pictures after it do not overlap, so
    // their order among themselves is free.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            Put(master.get(), x, y, Ground);
    DrawTexture(master.get());
    DrawBorder(master.get());
    DrawGlow(master.get());
    DrawCorners(master.get());
    DrawGroup(master.get());
    DrawOverlay(master.get());
    return master;
}

std::string Hex(int32_t Colour) {
    char text[16];
    // At least six digits, zero-filled. Even eight digits with the prefix and the ending zero take
    // 11 of the 16 bytes.
    snprintf(text, sizeof text, "0x%06X", unsigned(Colour));
    return text;
}

void Write(vcl::TMemIniFile& Ini, const char* Section, const char* Key, const std::string& Value) {
    Ini.WriteString(Section, Key, Value.c_str());
}

void WriteSections(vcl::TMemIniFile& ini) {
    // Gives "#TEX (0,0,4,3) (1,0,0,0)": right and bottom lie one past the last pixel.
    const std::string texture =
        "#TEX " + Box(TexX, TexY, TexX + TextureWidth, TexY + TextureHeight) + " (1,0,0,0)";
    Write(ini, "GLOBALINFO", "MASTERBITMAP", "master.bmp");
    Write(ini, "GLOBALINFO", "VERSION", "7.5");

    Write(ini, "PLAIN", "COLOR", Hex(PlainColor));
    Write(ini, "PLAIN", "STATES", "2");
    Write(ini, "PLAIN", "HOTCOLOR", Hex(PlainHotColor));
    // ONESTATE and NOSTATES repeat PLAIN's two colours, hot colour included, so any difference in
    // painting comes from STATES alone.
    Write(ini, "ONESTATE", "COLOR", Hex(PlainColor));
    Write(ini, "ONESTATE", "STATES", "1");
    Write(ini, "ONESTATE", "HOTCOLOR", Hex(PlainHotColor));
    Write(ini, "NOSTATES", "COLOR", Hex(PlainColor));
    Write(ini, "NOSTATES", "STATES", "0");
    Write(ini, "NOSTATES", "HOTCOLOR", Hex(PlainHotColor));

    Write(ini, "TRANS50", "COLOR", Hex(HalfColor));
    Write(ini, "TRANS50", "TRANSPARENCY", "50");
    Write(ini, "TRANS50", "STATES", "1");
    Write(ini, "TRANS30", "COLOR", Hex(HalfColor));
    Write(ini, "TRANS30", "TRANSPARENCY", "30");
    Write(ini, "TRANS30", "STATES", "1");
    // The same colour as TRANS100 with a percentage above 100, so the results of the two can be
    // compared directly.
    Write(ini, "TRANS150", "COLOR", Hex(ClearColor));
    Write(ini, "TRANS150", "TRANSPARENCY", "150");
    Write(ini, "TRANS150", "STATES", "1");
    Write(ini, "TRANS100", "COLOR", Hex(ClearColor));
    Write(ini, "TRANS100", "TRANSPARENCY", "100");
    Write(ini, "TRANS100", "STATES", "1");

    Write(ini, "TEXTURE", "COLOR", Hex(TextureColor));
    Write(ini, "TEXTURE", "IMAGEPERCENT", "100");
    Write(ini, "TEXTURE", "STATES", "1");
    Write(ini, "TEXTURE", "PATTERN", texture);
    Write(ini, "TEXTURE30", "COLOR", Hex(TextureColor));
    Write(ini, "TEXTURE30", "IMAGEPERCENT", "30");
    Write(ini, "TEXTURE30", "STATES", "1");
    Write(ini, "TEXTURE30", "PATTERN", texture);

    Write(ini, "TEXHALF", "COLOR", Hex(TextureColor));
    Write(ini, "TEXHALF", "IMAGEPERCENT", "100");
    Write(ini, "TEXHALF", "TRANSPARENCY", "50");
    Write(ini, "TEXHALF", "STATES", "1");
    Write(ini, "TEXHALF", "PATTERN", texture);

    // The colours go in as decimal numbers here, not through Hex: "1989276;10238494;100;0;0".
    const std::string gradient =
        std::to_string(GradientTop) + ";" + std::to_string(GradientBottom) + ";100;0;0";
    Write(ini, "GRADIENT", "COLOR", Hex(GradientColor));
    Write(ini, "GRADIENT", "GRADIENTPERCENT", "100");
    Write(ini, "GRADIENT", "GRADIENTDATA", gradient);
    Write(ini, "GRADIENT", "STATES", "1");
    Write(ini, "TEXGRAD", "COLOR", Hex(GradientColor));
    Write(ini, "TEXGRAD", "IMAGEPERCENT", "60");
    Write(ini, "TEXGRAD", "GRADIENTPERCENT", "40");
    Write(ini, "TEXGRAD", "GRADIENTDATA", gradient);
    Write(ini, "TEXGRAD", "STATES", "1");
    Write(ini, "TEXGRAD", "PATTERN", texture);

    Write(ini, "BORDERED", "COLOR", Hex(BorderedColor));
    Write(ini, "BORDERED", "STATES", "2");
    Write(ini, "BORDERED", "HOTCOLOR", Hex(BorderedHotColor));
    Write(ini, "BORDERED", "FONTCOLOR", Hex(FontColor));
    Write(ini, "BORDERED", "HOTFONTCOLOR", Hex(HotFontColor));
    const char* sides[4] = {"TCLEFT", "TCTOP", "TCRIGHT", "TCBOTTOM"};
    // The order of sides must match the columns of Contour: left, top, right, bottom. Row 1 goes
    // under the same names with HOT in front, such as HOTTCLEFT.
    for (int s = 0; s < 4; ++s) {
        Write(ini, "BORDERED", sides[s], Hex(Contour[0][s]));
        Write(ini, "BORDERED", (std::string("HOT") + sides[s]).c_str(), Hex(Contour[1][s]));
    }
    Write(ini, "BORDERED", "GLOW", "1");
    Write(ini, "BORDERED", "GLOWMARGIN", "3");
    // In this "#" form the last brackets hold count, type, border width and drawing mode. The
    // rectangle covers both frames: "#BORDER (0,4,12,10) (2,0,2,0)".
    Write(ini, "BORDERED", "BORDERSMASK",
          "#BORDER " + Box(BorderX, BorderY, BorderX + 2 * BorderFrame, BorderY + BorderFrame) + " (2,0," +
              std::to_string(BorderWidth) + ",0)");
    const char* corners[4] = {"IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT", "IMGBTMRIGHT"};
    // Both frames lie in one rectangle and the top follows DrawCorners; corner 2 becomes "#CORNER
    // (14,8,20,11) (2,0)".
    for (int c = 0; c < 4; ++c)
        Write(ini, "BORDERED", corners[c],
              std::string("#CORNER ") + Box(CornerX, c * 4, CornerX + 2 * CornerSize, c * 4 + CornerSize) +
                  " (2,0)");
    // The height is doubled to take in the opacity row, which type 1 calls for: "#GLOW (0,12,9,30)
    // (1,1,3,4)".
    Write(ini, "BORDERED", "GLOW0",
          "#GLOW " + Box(GlowX, GlowY, GlowX + GlowSize, GlowY + 2 * GlowSize) + " (1,1,3,4)");

    Write(ini, "SEETHROUGH", "COLOR", Hex(HalfColor));
    Write(ini, "SEETHROUGH", "TRANSPARENCY", "40");
    Write(ini, "SEETHROUGH", "STATES", "1");
    Write(ini, "SEETHROUGH", "BORDERSMASK",
          "#BORDER " + Box(BorderX, BorderY, BorderX + 2 * BorderFrame, BorderY + BorderFrame) + " (2,0," +
              std::to_string(BorderWidth) + ",0)");
    for (int c = 0; c < 4; ++c)
        Write(ini, "SEETHROUGH", corners[c],
              std::string("#CORNER ") + Box(CornerX, c * 4, CornerX + 2 * CornerSize, c * 4 + CornerSize) +
                  " (2,0)");

    Write(ini, "PLAIN", "OVERLAY",
          "#OVERLAY " + Box(OverlayX, OverlayY, OverlayX + OverlayWidth, OverlayY + 2 * OverlayHeight) +
              " (1,1,0,10)");

    // "^" piece: rectangle, then the four widths, count, type, drawing mode, border width.
    char group[64];
    // Gives "^0022,0000,0028,0006,0003,0002,0004,0001,1,0,0,0", 48 characters, so the 64-byte
    // buffer holds it with room for the ending zero.
    snprintf(group, sizeof group, "^%04d,%04d,%04d,%04d,%04d,%04d,%04d,%04d,1,0,0,0", GroupX, GroupY,
             GroupX + 6, GroupY + 6, GroupLeft, GroupTop, GroupRight, GroupBottom);
    Write(ini, "GROUPBOX", "COLOR", Hex(PlainColor));
    Write(ini, "GROUPBOX", "BORDERSMASK", group);
}

std::string FreshFolder() {
    static int counter = 0;
    // The process id keeps test executables that run side by side apart, and the counter keeps
    // repeated calls in one process apart.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("paintkit-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir);
    // The caller appends the file name directly, so the path has to end in a slash.
    return dir.string() + "/";
}

} // namespace

uint32_t TexturePixel(int X, int Y) {
    // Twelve different colours, so one probe tells which texture pixel was painted. The indexes
    // are not checked: X must be 0..3 and Y 0..2.
    static const uint32_t colours[TextureHeight][TextureWidth] = {
        {0xFF1E6B9D, 0xFFB2472C, 0xFF4C8F21, 0xFF8A2BE1},
        {0xFFD1773A, 0xFF2F5C83, 0xFF6D1F48, 0xFF13A86E},
        {0xFF9E4B17, 0xFF3A7DC4, 0xFFC23E6A, 0xFF58B031},
    };
    return colours[Y][X];
}

uint32_t OverlayPixel(int X, int Y) {
    static const uint32_t colours[OverlayHeight][OverlayWidth] = {{0xFF8C1D5E, 0xFF1D8C5E, 0xFF5E1D8C},
                                                                  {0xFF8C5E1D, 0xFF5E8C1D, 0xFF1D5E8C}};
    return colours[Y][X];
}

uint32_t CornerPixel(int Corner, int Frame) {
    static const uint32_t colours[4][2] = {{0xFFA13B52, 0xFF52A13B},
                                           {0xFF3B52A1, 0xFFA1523B},
                                           {0xFF6C8E24, 0xFF248E6C},
                                           {0xFF8E246C, 0xFF246C8E}};
    return colours[Corner][Frame];
}

int PaintSkin::Section(const char* Name) const {
    return Manager->FindSectionIndex(Name);
}

// A negative index would turn into a huge size_t, and at() then throws instead of reading outside
// the table. The reference points into the manager's tables and is good only as long as they are.
const skin::TsGeneralData& PaintSkin::Data(const char* Name) const {
    return Manager->Tables().Sections.at(size_t(Section(Name)));
}

const skin::TsMaskData& PaintSkin::Mask(int Index) const {
    return Manager->Tables().Masks.at(size_t(Index));
}

PaintSkin MakePaintSkin() {
    PaintSkin skin;
    skin.Manager = std::make_unique<skin::TsSkinManager>(nullptr);
    auto master = MasterPicture();
    // Only after all the drawing, since Put and Get work on 32-bit rows. The file then carries no
    // alpha, just the three colour channels.
    master->SetPixelFormat(vcl::pf24bit);
    const std::string folder = FreshFolder();
    master->SaveToFile((folder + "master.bmp").c_str());
    vcl::TMemIniFile ini;
    WriteSections(ini);
    skin::TacSkinSource source;
    source.SkinPath = folder.c_str();
    skin.Manager->LoadSkinTables(ini, source);
    // Not before the load, because MASTERBITMAP names a file in this folder.
    std::filesystem::remove_all(folder);
    return skin;
}

} // namespace painttest
