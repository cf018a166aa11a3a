/*
 * Builds a complete test skin on disk, a master bitmap plus an options text that refers to it, and
 * has a skin manager load it. The drawing helpers and the text helpers share the same position
 * constants, so the rectangles named in the text meet the pixels painted there. A FrameSkin
 * constructor turns its options into text, Load writes both files into a fresh temporary folder
 * and then switches the manager on, and the lookups read the manager's tables. The destructor
 * frees the manager before it deletes the folder.
 */
#include "tests/skin/kit/FrameKit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/vcl/Graphics.h"
#include "tests/skin/kit/ManagerKit.h"
#include "tests/skin/kit/MaskKit.h"

namespace frametest {

namespace {

constexpr uint32_t Ground = 0xFF31704A;

// Where each picture lies in the master bitmap.
constexpr int BorderX = 0, BorderY = 0;
// The border pictures are 12 rows high, so this one covers rows 14..25 and stays clear of the
// strips that start at row 28.
constexpr int TitleBorderX = 0, TitleBorderY = 14;
constexpr int StripX = 0, StripY = 28, StripPitch = 16;
// The widest strip, three frames of 24, takes 72 of the 80 columns, and the tallest frame, 15
// rows, fits the pitch of 16. A larger button needs these raised, because Put checks no bounds.
constexpr int MasterWidth = 80, MasterHeight = StripY + FrameButtonCount * StripPitch;

// Treats the row as 32-bit pixels, so the bitmap must still be pf32bit.
void Put(vcl::TBitmap* Bitmap, int X, int Y, uint32_t Pixel) {
    static_cast<uint32_t*>(Bitmap->ScanLine(Y))[X] = Pixel;
}

uint32_t Get(vcl::TBitmap* Bitmap, int X, int Y) {
    return static_cast<uint32_t*>(Bitmap->ScanLine(Y))[X];
}

// Key pixels of the four corners of a Size x Size frame: Runs[r] pixels in row r from each outer edge.
std::vector<vcl::TPoint> CornerKeys(int Size, const int* Runs, int Rows, bool Bottom) {
    // With Size 12 and Runs {3, 2, 1}, row 0 gets x 0..2 and 9..11, row 1 gets 0, 1, 10 and 11,
    // row 2 gets 0 and 11; Bottom repeats these in rows 11, 10 and 9.
    std::vector<vcl::TPoint> keys;
    for (int r = 0; r < Rows; ++r)
        for (int i = 0; i < Runs[r]; ++i) {
            keys.emplace_back(i, r);
            keys.emplace_back(Size - 1 - i, r);
            if (Bottom) {
                keys.emplace_back(i, Size - 1 - r);
                keys.emplace_back(Size - 1 - i, Size - 1 - r);
            }
        }
    return keys;
}

// Piece colours depend on the frame number, so the picture is made with FirstFrame + 2 frames and
// only its last two are copied. FirstFrame 2 gives four frames, of which columns 24..47 land at
// (X, Y) in the colours of frames 2 and 3.
void DrawCoded(vcl::TBitmap* Master, int X, int Y, int FirstFrame, std::vector<vcl::TPoint> Keys) {
    masktest::CodedMaskLayout layout;
    layout.FrameWidth = layout.FrameHeight = BorderFrame;
    layout.Frames = FirstFrame + 2;
    layout.WL = layout.WT = layout.WR = layout.WB = BorderWidth;
    layout.Keys = std::move(Keys);
    auto picture = masktest::CodedPicture(layout);
    const int skip = FirstFrame * BorderFrame;
    for (int y = 0; y < BorderFrame; ++y)
        for (int x = 0; x < 2 * BorderFrame; ++x)
            Put(Master, X + x, Y + y, Get(picture.get(), skip + x, y));
}

void DrawStrip(vcl::TBitmap* Master, FrameButton Button) {
    const FrameButtonInfo& b = Buttons[Button];
    // Must match the top that StripValue writes, or the skin would cut its frames from the wrong
    // rows.
    const int top = StripY + Button * StripPitch;
    for (int s = 0; s < b.States; ++s)
        for (int y = 0; y < b.Height; ++y)
            for (int x = 0; x < b.Width; ++x)
                Put(Master, StripX + s * b.Width + x, top + y,
                    x == 0 && y == 0 ? masktest::KeyPixel : ButtonPixel(Button, s));
}

// Paints every piece whatever the skin options say; an option that leaves a piece out only drops
// its key from the text.
std::unique_ptr<vcl::TBitmap> MasterPicture() {
    auto master = std::make_unique<vcl::TBitmap>();
    master->SetPixelFormat(vcl::pf32bit);
    master->SetSize(MasterWidth, MasterHeight);
    for (int y = 0; y < MasterHeight; ++y)
        for (int x = 0; x < MasterWidth; ++x)
            Put(master.get(), x, y, Ground);
    DrawCoded(master.get(), BorderX, BorderY, 0, CornerKeys(BorderFrame, CornerRun, CornerRows, true));
    const int titleRun[1] = {TitleCornerRun};
    DrawCoded(master.get(), TitleBorderX, TitleBorderY, 2, CornerKeys(BorderFrame, titleRun, 1, false));
    for (int b = 0; b < FrameButtonCount; ++b)
        DrawStrip(master.get(), FrameButton(b));
    return master;
}

std::string Hex(int32_t Colour) {
    char text[16];
    snprintf(text, sizeof text, "0x%06X", unsigned(Colour));
    return text;
}

// "^" piece: rectangle, the four widths, count, type, drawing mode, border width.
std::string BorderValue(int X, int Y) {
    char text[64];
    // Right and bottom are exclusive: the title border at (0, 14) gives
    // "^0000,0014,0024,0026,0004,0004,0004,0004,2,0,0,0".
    snprintf(text, sizeof text, "^%04d,%04d,%04d,%04d,%04d,%04d,%04d,%04d,2,0,0,0", X, Y, X + 2 * BorderFrame,
             Y + BorderFrame, BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    return text;
}

// BIconClose, three frames of 18 x 15 at the first strip position, gives "#STRIP (0,28,54,43)
// (3,0)".
std::string StripValue(FrameButton Button) {
    const FrameButtonInfo& b = Buttons[Button];
    const int top = StripY + Button * StripPitch;
    return std::string("#STRIP (") + std::to_string(StripX) + "," + std::to_string(top) + "," +
           std::to_string(StripX + b.States * b.Width) + "," + std::to_string(top + b.Height) + ") (" +
           std::to_string(b.States) + ",0)";
}

// Key lines belong to the section opened last, so a Section call has to come before its keys.
class Writer {
public:
    void Line(const std::string& Text) { text_ += Text + "\r\n"; }
    void Section(const char* Name) { Line(std::string("[") + Name + "]"); }
    void Key(const char* Name, const std::string& Value) { Line(std::string(Name) + "=" + Value); }
    void Key(const char* Name, int Value) { Key(Name, std::to_string(Value)); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

void WriteGlobalInfo(Writer& w, const FrameSkinOptions& o) {
    w.Section("GLOBALINFO");
    w.Key("MASTERBITMAP", "master.bmp");
    w.Key("VERSION", "7.5");
    w.Key("BORDERWIDTH", ExtBorderWidth);
    w.Key("TITLEHEIGHT", TitleHeight);
    w.Key("MAXHEIGHT", MaxHeight);
    w.Key("CENTEROFFSET", CenterOffset);
    w.Key("FORMOFFSET", FormOffset);
    w.Key("ALIGNOFFSET", AlignOffset);
    w.Key("BORDERMODE", BorderMode);
    w.Key("BILEFT", o.BILeft);
    w.Key("BIRIGHT", o.BIRight);
    w.Key("BITOP", o.BITop);
    w.Key("BISPACE", o.BISpace);
    w.Key("BIVALIGN", o.BIVAlign);
    for (int b = 0; b < FrameButtonCount; ++b) {
        const auto button = FrameButton(b);
        if ((button == BICloseAlone && !o.CloseAlone) || (button == SIconHelp && !o.SmallHelp) ||
            (button == GripImage && !o.Grip))
            continue;
        w.Key(Buttons[b].Key, StripValue(button));
    }
}

void WriteLooks(Writer& w, int32_t Color, int32_t HotColor) {
    w.Key("STATES", 2);
    w.Key("COLOR", Hex(Color));
    w.Key("HOTCOLOR", Hex(HotColor));
}

void WriteSections(Writer& w, const FrameSkinOptions& o) {
    WriteGlobalInfo(w, o);
    w.Section("FORM");
    WriteLooks(w, FormColor, FormHotColor);
    w.Key("BORDERSMASK", BorderValue(BorderX, BorderY));

    w.Section("FORMTITLE");
    WriteLooks(w, TitleColor, TitleHotColor);
    w.Key("FONTCOLOR", Hex(TitleFontColor));
    w.Key("HOTFONTCOLOR", Hex(TitleHotFontColor));
    if (o.TitleBorder)
        w.Key("BORDERSMASK", BorderValue(TitleBorderX, TitleBorderY));

    if (o.CaptionSection) {
        w.Section("CAPTION");
        WriteLooks(w, CaptionColor, CaptionHotColor);
        w.Key("FONTCOLOR", Hex(CaptionFontColor));
        w.Key("HOTFONTCOLOR", Hex(CaptionHotFontColor));
    }
    if (o.MenuLineSection) {
        w.Section("MENULINE");
        w.Key("STATES", 1);
        w.Key("COLOR", Hex(MenuLineColor));
    }
}

void WriteFile(const std::filesystem::path& File, const std::string& Bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // manager reads it. Binary mode keeps the CR LF pairs as written.
    std::ofstream(File, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
}

} // namespace

// Numbers the frames n = Button * 3 + State, so State must stay below 3. Since 37 and 200 share no
// factor, red alone already differs for each n in use. The moduli keep the channels at or below
// 223, 233 and 243, so none spills into its neighbour, and green is at least 44, so no frame takes
// the key colour. BIconClose in state 0 has n = 0 and gives 0xFF185593.
uint32_t ButtonPixel(FrameButton Button, int State) {
    const uint32_t n = uint32_t(Button) * 3 + uint32_t(State);
    const uint32_t r = 0x18 + n * 37 % 200, g = 0x2C + (n * 73 + 41) % 190, b = 0x40 + (n * 101 + 83) % 180;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

std::string FrameSkinOptionsText(const FrameSkinOptions& Options) {
    Writer w;
    WriteSections(w, Options);
    return w.Text();
}

void WriteFrameSkinFolder(const vcl::AnsiString& Folder, const std::string& OptionsText) {
    std::filesystem::create_directories(std::string(Folder));
    auto master = MasterPicture();
    // Converted only now, since the painting needs 32-bit rows.
    master->SetPixelFormat(vcl::pf24bit);
    master->SaveToFile((Folder + "master.bmp").c_str());
    WriteFile(std::string(Folder) + "Options.dat", OptionsText);
}

void WriteFrameSkinFolder(const vcl::AnsiString& Folder, const FrameSkinOptions& Options) {
    WriteFrameSkinFolder(Folder, FrameSkinOptionsText(Options));
}

FrameSkin::FrameSkin(const FrameSkinOptions& Options) {
    Load(FrameSkinOptionsText(Options));
}

FrameSkin::FrameSkin(const std::string& OptionsText) {
    Load(OptionsText);
}

// The process id and the counter keep folders apart between processes and between skins of one
// process; remove_all clears what an earlier process with the same id may have left.
void FrameSkin::Load(const std::string& OptionsText) {
    static int counter = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("framekit-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir);
    folder_ = dir.string() + "/";
    WriteFrameSkinFolder(folder_ + SkinName + "/", OptionsText);
    // The manager stays off while the files, directory and name are put in place, so that
    // SetActive(true) finds a complete skin.
    manager_ = skin::testkit::NewInactiveManager();
    manager_->SetSkinDirectory(folder_);
    manager_->SetSkinName(SkinName);
    manager_->SetActive(true);
}

FrameSkin::~FrameSkin() {
    if (manager_)
        manager_->Free();
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(std::string(folder_), ignored);
}

int FrameSkin::Section(const char* Name) const {
    return manager_->FindSectionIndex(Name);
}

const skin::TsGeneralData& FrameSkin::Data(const char* Name) const {
    // A negative index turns into a huge size_t, so at() throws instead of returning a wrong
    // section. The reference points into the manager's tables.
    return manager_->Tables().Sections.at(size_t(Section(Name)));
}

int FrameSkin::GlobalMask(const char* Key) const {
    return manager_->FindOwnMaskIndex("GLOBALINFO", Key);
}

const skin::TsMaskData& FrameSkin::Mask(int Index) const {
    return manager_->Tables().Masks.at(size_t(Index));
}

} // namespace frametest
