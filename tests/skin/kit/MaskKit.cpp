/*
 * Makes coded masks, pictures in which each of a frame's nine pieces has its own colour, and
 * translates bitmaps to and from rows of letters so that a test can compare them as text.
 * PieceColour and PieceLetter number the pieces alike, and CodedLegend ties the two together.
 * CodedPicture paints the frames, and MakeCodedMask wraps them in a mask that either owns its
 * image or points into a master bitmap loaded by a manager.
 */
#include "tests/skin/kit/MaskKit.h"

#include <filesystem>
#include <unistd.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

namespace masktest {

namespace {

uint32_t Rgb(uint32_t Pixel) {
    return Pixel & 0xFFFFFFu;
}

void Put(vcl::TBitmap* Bitmap, int X, int Y, uint32_t Pixel) {
    static_cast<uint32_t*>(Bitmap->ScanLine(Y))[X] = Pixel;
}

uint32_t Get(vcl::TBitmap* Bitmap, int X, int Y) {
    return static_cast<uint32_t*>(Bitmap->ScanLine(Y))[X];
}

std::unique_ptr<vcl::TBitmap> Blank(int Width, int Height, uint32_t Pixel) {
    auto b = std::make_unique<vcl::TBitmap>();
    b->SetPixelFormat(vcl::pf32bit);
    b->SetSize(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            Put(b.get(), x, y, Pixel);
    return b;
}

// The piece of a frame pixel (x, y) lies in, by the border widths.
int PieceAt(const CodedMaskLayout& S, int X, int Y) {
    const int col = X < S.WL ? 0 : X >= S.FrameWidth - S.WR ? 2 : 1;
    const int row = Y < S.WT ? 0 : Y >= S.FrameHeight - S.WB ? 2 : 1;
    return row * 3 + col;
}

// A folder of its own for each master bitmap written.
std::string FreshFolder() {
    static int counter = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("maskkit-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

} // namespace

// The first row sets the width, so the others must be at least as long. A letter missing from the
// legend makes at() throw, and no rows give a 0 x 0 bitmap.
std::unique_ptr<vcl::TBitmap> Surface(const std::vector<std::string>& Rows, const Legend& Colours) {
    const int h = int(Rows.size()), w = h ? int(Rows[0].size()) : 0;
    auto b = Blank(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(b.get(), x, y, Colours.at(Rows[size_t(y)][size_t(x)]));
    return b;
}

std::vector<std::string> Rows(vcl::TBitmap* Bitmap, const Legend& Colours) {
    std::vector<std::string> rows;
    for (int y = 0; y < Bitmap->Height(); ++y) {
        std::string row;
        for (int x = 0; x < Bitmap->Width(); ++x) {
            char letter = '?';
            // Alpha is ignored, and a colour without a letter stays '?'. The loop doesn't stop at
            // a match, so when two letters share a colour the one visited last wins.
            for (const auto& [c, v] : Colours)
                if (Rgb(v) == Rgb(Get(Bitmap, x, y)))
                    letter = c;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// Where both legends hold a letter, Second's colour replaces First's.
Legend Merge(Legend First, const Legend& Second) {
    for (const auto& [c, v] : Second)
        First[c] = v;
    return First;
}

uint32_t PieceColour(int Frame, int P) {
    static const uint32_t firstFrame[9] = {0x1034C8, 0x2E8B57, 0xC0392B, 0xD4A017, 0x6A5ACD,
                                           0x8B4513, 0x17A2B8, 0xE67E22, 0x5D2E8C};
    // One frame's colours are all changed by the same XOR value, so its nine pieces stay distinct.
    // Frame 0 keeps the table's colours; frame 1 turns piece 0 from 0x1034C8 into 0x207CD0.
    return 0xFF000000u | (firstFrame[P] ^ (uint32_t(Frame) * 0x304818u & 0xFFFFFFu));
}

char PieceLetter(int Frame, int P) {
    static const char* letters = "abcdefghijklmnopqrABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Frames 0 to 3 use indexes 0..35, so their letters are unique. The 44 letters run out at
    // frame 4, piece 8, where 44 % 44 = 0 gives 'a' again.
    return letters[(Frame * 9 + P) % 44];
}

// Opacity greys and the lightened pixels of a textured picture get no letter of their own here; a
// test can add them with Merge.
Legend CodedLegend(int Frames) {
    Legend l{{'#', KeyPixel}, {'.', MasterGround}};
    for (int f = 0; f < Frames; ++f)
        for (int p = 0; p < 9; ++p)
            l[PieceLetter(f, p)] = PieceColour(f, p);
    return l;
}

std::unique_ptr<vcl::TBitmap> CodedPicture(const CodedMaskLayout& S) {
    // A positive MaskType adds that many rows of opacity frames below the colour frames.
    const int rows = S.MaskType > 0 ? S.MaskType + 1 : 1;
    auto b = Blank(S.FrameWidth * S.Frames, S.FrameHeight * rows, 0);
    for (int f = 0; f < S.Frames; ++f)
        for (int y = 0; y < S.FrameHeight; ++y)
            for (int x = 0; x < S.FrameWidth; ++x) {
                uint32_t colour = PieceColour(f, PieceAt(S, x, y));
                if (S.Textured && (x + y) % 4 == 0)
                    colour = 0xFF000000u | (((colour & 0xFEFEFEu) >> 1) + 0x7F7F7Fu); // halfway to white
                Put(b.get(), f * S.FrameWidth + x, y, colour);
                for (int r = 1; r < rows; ++r)
                    Put(b.get(), f * S.FrameWidth + x, y + r * S.FrameHeight,
                        0xFF000000u | S.Opacity * 0x010101u);
            }
    // Keys go on last so that they replace piece and texture colours; the opacity rows keep their
    // grey under them.
    for (int f = 0; f < S.Frames; ++f)
        for (const vcl::TPoint& k : S.Keys)
            Put(b.get(), f * S.FrameWidth + k.x, k.y, KeyPixel);
    return b;
}

CodedMask MakeCodedMask(const CodedMaskLayout& S) {
    CodedMask m;
    m.Manager = std::make_unique<skin::TsSkinManager>(nullptr);
    std::unique_ptr<vcl::TBitmap> picture = CodedPicture(S);
    const int pw = picture->Width(), ph = picture->Height();
    vcl::TRect r(0, 0, pw, ph);
    if (S.OwnImage) {
        m.Mask.Bmp = std::shared_ptr<vcl::TBitmap>(picture.release());
    } else {
        // The picture inside a larger master bitmap, so reads past the rectangle show the ground.
        const int ox = 3, oy = 1;
        // Leaves ground on all sides: 3 columns left and 2 right, 1 row above and 2 below.
        auto master = Blank(pw + 5, ph + 3, MasterGround);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                Put(master.get(), ox + x, oy + y, Get(picture.get(), x, y));
        master->SetPixelFormat(vcl::pf24bit);
        const std::string folder = FreshFolder();
        master->SaveToFile((folder + "master.bmp").c_str());
        vcl::TMemIniFile ini;
        ini.WriteString("GLOBALINFO", "MASTERBITMAP", "master.bmp");
        // The layout text has room for a single border width, so only equal, positive widths can
        // be listed. Otherwise the mask exists only in the fields filled in below and Index keeps
        // its default.
        const bool listed = S.WL == S.WT && S.WL == S.WR && S.WL == S.WB && S.WL > 0;
        if (listed) {
            // Two 6 x 6 frames with borders of 2, MaskType 0 and DrawMode 1 give "#CODED
            // (3,1,15,7) (2,0,2,1)".
            const std::string layout = "#CODED (" + std::to_string(ox) + "," + std::to_string(oy) + "," +
                                       std::to_string(ox + pw) + "," + std::to_string(oy + ph) + ") (" +
                                       std::to_string(S.Frames) + "," + std::to_string(S.MaskType) + "," +
                                       std::to_string(S.WL) + "," + std::to_string(S.DrawMode) + ")";
            ini.WriteString("CODED", "MASK", layout.c_str());
        }
        skin::TacSkinSource source;
        source.SkinPath = folder.c_str();
        m.Manager->LoadSkinTables(ini, source);
        std::filesystem::remove_all(folder);
        if (listed)
            m.Index = m.Manager->FindOwnMaskIndex("CODED", "MASK");
        r = vcl::TRect(ox, oy, ox + pw, oy + ph);
    }
    m.Mask.R = r;
    m.Mask.ImageCount = int16_t(S.Frames);
    m.Mask.MaskType = int16_t(S.MaskType);
    m.Mask.DrawMode = int16_t(S.DrawMode);
    m.Mask.WL = int16_t(S.WL);
    m.Mask.WT = int16_t(S.WT);
    m.Mask.WR = int16_t(S.WR);
    m.Mask.WB = int16_t(S.WB);
    // A plain pointer to the manager that m owns. Moving m keeps it valid, but a copy of Mask must
    // not outlive that manager.
    m.Mask.Manager = m.Manager.get();
    return m;
}

} // namespace masktest
