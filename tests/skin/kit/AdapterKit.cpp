/*
 * Builds a throwaway skin folder, loads it into an active manager, and supplies parent windows
 * that answer background requests. The master picture and the Options.dat text take their
 * positions from the same helpers and constants, so each rectangle in the text falls on the pixels
 * drawn for it. AdapterSkin writes both files before it activates the manager, and frees the
 * manager before it deletes the folder. BgParent ties its window to the object through a window
 * property, which its window procedure uses to find the bitmap or colour to answer with.
 */
#include "tests/skin/kit/AdapterKit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "skin/core/sMessages.h"
#include "skin/render/sSectionBg.h"
#include "tests/skin/kit/ManagerKit.h"

namespace adaptertest {

namespace {

// Fills whatever no picture covers. Its red, 0x2F, lies below the lowest red KitColour gives (0x91
// - 4 * 15 = 0x55), so a read outside a picture cannot pass for a kit colour.
constexpr uint32_t Ground = 0xFF2F6A4B;
constexpr uint32_t Key = 0xFFFF00FF;

// Where each picture lies in the master bitmap: a row of MaskFrame per section (its border frames, then
// its glyph frames at GlyphX), then the GLOBALINFO images one below the other.
constexpr int GlyphX = 3 * MaskFrame + 2;
// With 22 sections of 8 rows each, the images start at row 176.
constexpr int ImagesY = AdSectionCount * MaskFrame;
// The tallest image is 13 rows, so at least one row of Ground separates two images.
constexpr int ImagePitch = 14;
// Three image frames of 13 make 39 columns. That also holds a section row, whose glyph frames end
// at 26 + 3 * 4 = 38. A larger frame or a fourth state needs a wider picture.
constexpr int MasterWidth = 3 * 13;
constexpr int MasterHeight = ImagesY + AdImageCount * ImagePitch;

// The bitmap must be pf32bit, as the row is addressed in four-byte pixels, and the caller keeps X
// and Y inside it.
void Put(vcl::TBitmap* Bitmap, int X, int Y, uint32_t Pixel) {
    static_cast<uint32_t*>(Bitmap->ScanLine(Y))[X] = Pixel;
}

int SectionY(int S) {
    return S * MaskFrame;
}

int ImageY(int I) {
    return ImagesY + I * ImagePitch;
}

// Draws the frames side by side, the centre filled with the border colour too. SScrollSliderH is
// section 15, so its row starts at y = 120 and its hot glyph covers x = 30 to 33. A section with 0
// States draws nothing.
void DrawSection(vcl::TBitmap* Master, AdSection S) {
    const AdSectionInfo& info = Sections[S];
    for (int f = 0; f < info.States; ++f)
        for (int y = 0; y < MaskFrame; ++y)
            for (int x = 0; x < MaskFrame; ++x)
                Put(Master, f * MaskFrame + x, SectionY(S) + y,
                    IsCornerKey(x, y, MaskFrame, MaskFrame) ? Key : PixelOf(BorderColor(S, f)));
    if (info.GlyphMask)
        for (int f = 0; f < info.States; ++f)
            for (int y = 0; y < GlyphFrame; ++y)
                for (int x = 0; x < GlyphFrame; ++x)
                    Put(Master, GlyphX + f * GlyphFrame + x, SectionY(S) + y,
                        x == 0 && y == 0 ? Key : PixelOf(GlyphColor(S, f)));
}

// BOXCHECKED is image 1, so it starts at y = 176 + 14 = 190 and its hot frame covers x = 13 to 25.
void DrawImage(vcl::TBitmap* Master, AdImage I) {
    const AdImageInfo& info = Images[I];
    for (int f = 0; f < info.Frames; ++f)
        for (int y = 0; y < info.Size; ++y)
            for (int x = 0; x < info.Size; ++x)
                Put(Master, f * info.Size + x, ImageY(I) + y,
                    x == 0 && y == 0 ? Key : PixelOf(ImageColor(I, f)));
}

std::unique_ptr<vcl::TBitmap> MasterPicture() {
    auto master = std::make_unique<vcl::TBitmap>();
    master->SetPixelFormat(vcl::pf32bit);
    master->SetSize(MasterWidth, MasterHeight);
    // Ground goes down first because the pictures overwrite it.
    for (int y = 0; y < MasterHeight; ++y)
        for (int x = 0; x < MasterWidth; ++x)
            Put(master.get(), x, y, Ground);
    for (int s = 0; s < AdSectionCount; ++s)
        DrawSection(master.get(), AdSection(s));
    for (int i = 0; i < AdImageCount; ++i)
        DrawImage(master.get(), AdImage(i));
    return master;
}

// Written as 0xBBGGRR, padded to six digits: BUTTON's COLOR, KitColour(0), becomes "0x402091".
std::string Hex(int32_t Colour) {
    char text[16];
    snprintf(text, sizeof text, "0x%06X", unsigned(Colour));
    return text;
}

std::string Box(int L, int T, int R, int B) {
    return "(" + std::to_string(L) + "," + std::to_string(T) + "," + std::to_string(R) + "," +
           std::to_string(B) + ")";
}

// "#NAME (rect) (frames, mask type, border width, drawing mode)".
std::string BorderValue(AdSection S) {
    // SEdit is section 1 with two frames, which gives "#B1 (0,8,16,16) (2,0,2,1)". Right and
    // bottom are exclusive.
    const int frames = Sections[S].States;
    return std::string("#B") + std::to_string(S) + " " +
           Box(0, SectionY(S), frames * MaskFrame, SectionY(S) + MaskFrame) + " (" + std::to_string(frames) +
           ",0," + std::to_string(MaskBorder) + ",1)";
}

// "#NAME (rect) (frames,0)".
std::string StripValue(const char* Name, int Left, int Top, int Frames, int Size) {
    // BOXCHECKED gives "#BOXCHECKED (0,190,39,203) (3,0)".
    return std::string("#") + Name + " " + Box(Left, Top, Left + Frames * Size, Top + Size) + " (" +
           std::to_string(Frames) + ",0)";
}

// Collects the text in call order. A key belongs to the last Section written before it, so Section
// must come first.
class Writer {
public:
    void Line(const std::string& Text) { text_ += Text + "\r\n"; }
    void Section(const char* Name) { Line(std::string("[") + Name + "]"); }
    void Key(const char* Name, const std::string& Value) { Line(std::string(Name) + "=" + Value); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

void WriteGlobalInfo(Writer& w, const AdapterSkinOptions& o) {
    w.Section("GLOBALINFO");
    w.Key("MASTERBITMAP", "master.bmp");
    w.Key("VERSION", "7.5");
    w.Key("COLOR", Hex(GlobalColor));
    w.Key("FONTCOLOR", Hex(GlobalFontColor));
    for (int i = 0; i < AdImageCount; ++i) {
        const auto image = AdImage(i);
        // A left-out image loses only its key. The picture still holds it and ImageY goes by
        // index, so the other rectangles stay where they are.
        if ((image == IGrip && !o.Grip) || (image == IRadioChecked && !o.RadioChecked))
            continue;
        const AdImageInfo& info = Images[i];
        w.Key(info.Key, StripValue(info.Key, 0, ImageY(i), info.Frames, info.Size));
    }
}

void WriteSection(Writer& w, AdSection S) {
    const AdSectionInfo& info = Sections[S];
    w.Section(info.Name);
    // CHECKBOX and MDIAREA have no border frames but still need a state count of at least 1.
    w.Key("STATES", std::to_string(std::max(info.States, 1)));
    w.Key("COLOR", Hex(SectionColor(S, false)));
    w.Key("HOTCOLOR", Hex(SectionColor(S, true)));
    w.Key("FONTCOLOR", Hex(SectionFontColor(S, false)));
    w.Key("HOTFONTCOLOR", Hex(SectionFontColor(S, true)));
    w.Key("TRANSPARENCY", "0");
    w.Key("HOTTRANSPARENCY", "0");
    if (info.States > 0)
        w.Key("BORDERSMASK", BorderValue(S));
    if (info.GlyphMask)
        w.Key("GLYPHMASK", StripValue("G", GlyphX, SectionY(S), info.States, GlyphFrame));
}

void WriteFile(const std::filesystem::path& File, const std::string& Bytes) {
    std::ofstream(File, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
}

constexpr const char* ParentClass = "AdapterKitParent";
constexpr const char* ParentProp = "ADAPTERKITPARENT";

} // namespace

// Measures from the nearest side and edge, so one rule serves all four corners. In an 8 x 8 frame,
// row 0 has keys at x = 0, 1, 6 and 7, row 1 at 0 and 7, and row 2 none. Other sizes work too, so
// a test can ask about a painted rectangle.
bool IsCornerKey(int X, int Y, int W, int H) {
    const int fromSide = std::min(X, W - 1 - X);
    const int fromEdge = std::min(Y, H - 1 - Y);
    return fromSide < CornerKeys(fromEdge);
}

std::string AdapterSkinOptionsText(const AdapterSkinOptions& Options) {
    Writer w;
    WriteGlobalInfo(w, Options);
    for (int s = 0; s < AdSectionCount; ++s) {
        // Without the divider its section is missing from the text, while its row in the picture
        // remains.
        if (s == SDivider && !Options.Divider)
            continue;
        WriteSection(w, AdSection(s));
    }
    return w.Text();
}

AdapterSkin::AdapterSkin(const AdapterSkinOptions& Options) {
    // Process id and counter together give each skin its own folder, also when test processes run
    // side by side.
    static int counter = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("adapterkit-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    // An earlier process with the same id may have left a folder of this name.
    std::filesystem::remove_all(dir);
    folder_ = dir.string() + "/";
    const std::string skinFolder = std::string(folder_) + "adapters/";
    std::filesystem::create_directories(skinFolder);
    auto master = MasterPicture();
    // Put needs 32-bit pixels, so the conversion to 24 bits waits until everything is drawn.
    master->SetPixelFormat(vcl::pf24bit);
    master->SaveToFile((skinFolder + "master.bmp").c_str());
    WriteFile(skinFolder + "Options.dat", AdapterSkinOptionsText(Options));
    // The manager starts inactive so that directory and name are in place before SetActive turns
    // the skin on.
    manager_ = skin::testkit::NewInactiveManager();
    manager_->SetSkinDirectory(folder_);
    manager_->SetSkinName("adapters");
    manager_->SetActive(true);
}

AdapterSkin::~AdapterSkin() {
    if (manager_)
        manager_->Free();
    // The overload with an error code reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(std::string(folder_), ignored);
}

int AdapterSkin::Section(AdSection S) const {
    return Section(Sections[S].Name);
}

int AdapterSkin::Section(const char* Name) const {
    return manager_->FindSectionIndex(Name);
}

int AdapterSkin::BorderMask(AdSection S) const {
    return manager_->FindMaskIndex(Section(S), Sections[S].Name, "BORDERSMASK");
}

int AdapterSkin::GlobalMask(AdImage I) const {
    return manager_->FindOwnMaskIndex("GLOBALINFO", Images[I].Key);
}

// An index of -1 from BorderMask or GlobalMask turns into a huge size_t, which at() rejects.
const skin::TsMaskData& AdapterSkin::Mask(int Index) const {
    return manager_->Tables().Masks.at(size_t(Index));
}

// Swaps red and blue and adds full alpha: 0x402091 becomes 0xFF912040. ColourAt reverses this.
uint32_t PixelOf(int32_t Colour) {
    const uint32_t c = uint32_t(Colour);
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

int32_t ColourAt(vcl::TBitmap* Bitmap, int X, int Y) {
    const uint32_t p = static_cast<const uint32_t*>(Bitmap->ScanLine(Y))[X];
    // Pixels are B, G, R: red and blue change places.
    return int32_t((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
}

// ---- BgParent ----

BgParent::BgParent(int Left, int Top, int Width, int Height) {
    bitmap_ = std::make_unique<vcl::TBitmap>();
    bitmap_->SetPixelFormat(vcl::pf32bit);
    bitmap_->SetSize(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            Put(bitmap_.get(), x, y, PixelOf(CodedColour(x, y)));
    // The window is created last, so the bitmap is complete before a request can reach it.
    Create(Left, Top, Width, Height);
}

// bitmap_ stays null here, and that is how Proc and Coded() tell the two kinds of parent apart.
BgParent::BgParent(int Left, int Top, int Width, int Height, int32_t Colour) : colour_(Colour) {
    Create(Left, Top, Width, Height);
}

BgParent::~BgParent() {
    // The window may already be gone. The property is removed before DestroyWindow, so messages
    // sent during destruction find no object and get default handling.
    if (IsWindow(wnd_)) {
        RemovePropA(wnd_, ParentProp);
        DestroyWindow(wnd_);
    }
}

void BgParent::Create(int Left, int Top, int Width, int Height) {
    WNDCLASSA wc{};
    // The window class is registered by the first parent and reused by later ones.
    if (!GetClassInfoA(nullptr, ParentClass, &wc)) {
        wc.lpfnWndProc = &BgParent::Proc;
        wc.lpszClassName = ParentClass;
        RegisterClassA(&wc);
    }
    wnd_ = CreateWindowExA(0, ParentClass, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, Left, Top, Width,
                           Height, nullptr, nullptr, nullptr, nullptr);
    // Messages sent while the window is being created arrive before this, so Proc finds no object
    // for them and passes them on.
    SetPropA(wnd_, ParentProp, this);
}

LRESULT CALLBACK BgParent::Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* self = static_cast<BgParent*>(GetPropA(Wnd, ParentProp));
    if (self && Msg == skin::SM_ALPHACMD && skin::SkinCommandCode(WParam) == skin::SCMD_GETPARENTBG &&
        LParam) {
        auto& request = *reinterpret_cast<skin::TParentBgRequest*>(LParam);
        ++self->requests_;
        // The bitmap is only lent: the parent keeps ownership, so the answer must not be used
        // after the parent is destroyed.
        if (self->bitmap_) {
            request.AnswerKind = 2;
            request.Bitmap = self->bitmap_.get();
        } else {
            request.AnswerKind = 1;
            request.Color = self->colour_;
        }
        return 0;
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

} // namespace adaptertest
