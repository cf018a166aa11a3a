// Text in real fonts, compared with reviewed pictures. Glyph pixels depend on the FreeType release and the
// font files, so each picture is pinned to the versions it was made with and the comparison is skipped
// elsewhere. FERRINAX_UPDATE_GOLDEN=1 rewrites the pictures (review them before committing).
#include "GdiTestUtil.h"

#include "platform/rtl/AnsiString.h"
#include "platform/win32/gdi/gdi_font.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace gditest;

namespace {

const char kFreeType[] = "2.12.1";
const uint32_t kPaper = Px(RGB(255, 255, 255));

struct Style {
    const char* name;
    const char* face;
    int weight;
    bool italic, underline, strike;
    const char* file; // the font file the picture was made with
    long long bytes;  // and its size, standing for its version
};

const Style kStyles[] = {
    {"regular", "Tahoma", FW_NORMAL, false, false, false, "DejaVuSans.ttf", 759720},
    {"bold", "Tahoma", FW_BOLD, false, false, false, "DejaVuSans-Bold.ttf", 708920},
    {"italic", "Arial", FW_NORMAL, true, false, false, "DejaVuSans-Oblique.ttf", 637648},
    {"underline", "MS Sans Serif", FW_NORMAL, false, true, false, "DejaVuSans.ttf", 759720},
    {"strikeout", "MS Sans Serif", FW_NORMAL, false, false, true, "DejaVuSans.ttf", 759720},
    {"fixed", "Courier New", FW_NORMAL, false, false, false, "DejaVuSansMono.ttf", 343140},
};

long long FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

} // namespace

class GoldenText : public testing::TestWithParam<Style> {};

TEST_P(GoldenText, MatchesTheReviewedPicture) {
    const Style& s = GetParam();
    Dib d(300, 22, kPaper);
    HFONT font = CreateFontA(-13, 0, 0, 0, s.weight, s.italic, s.underline, s.strike, ANSI_CHARSET, 0, 0, 0,
                             0, s.face);
    SelectObject(d.dc, font);
    platform::gdi::FontImpl* impl = platform::gdi::FontImplOf(font);
    ASSERT_NE(impl, nullptr);
    std::string file = std::filesystem::path(impl->file).filename().string();
    std::string path = std::string(GDI_GOLDEN_DIR) + "/text_" + s.name + ".png";
    SetBkMode(d.dc, TRANSPARENT);
    SetTextColor(d.dc, RGB(0, 0, 0));
    vcl::AnsiString text = "Memória Restante: 1234 ÁÉÇ ãõ (&Sim)"_ansi;
    RECT r{2, 2, 298, 20};
    DrawTextA(d.dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);

    // Grey anti-aliasing: edges are neither paper nor ink, and text writes alpha 0 everywhere it touches.
    int grey = 0, ink = 0;
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            uint32_t p = d.At(x, y);
            if (p == 0)
                ++ink;
            else if (p != kPaper)
                ++grey;
        }
    EXPECT_GT(ink, 50);
    EXPECT_GT(grey, 50);

    if (std::getenv("FERRINAX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(platform::gdi::WritePng(*platform::gdi::SurfaceOfDC(d.dc), path.c_str()));
        GTEST_SKIP() << "rewrote " << path;
    }
    if (platform::gdi::FreeTypeVersion() != kFreeType || file != s.file || FileSize(impl->file) != s.bytes)
        GTEST_SKIP() << "the picture was made with FreeType " << kFreeType << " and " << s.file << " ("
                     << s.bytes << " bytes); here FreeType " << platform::gdi::FreeTypeVersion() << " and "
                     << impl->file << " (" << FileSize(impl->file) << " bytes)";
    int w = 0, h = 0;
    std::vector<uint32_t> golden;
    ASSERT_TRUE(platform::gdi::ReadPngForTests(path.c_str(), w, h, golden)) << path;
    ASSERT_EQ(w, d.w);
    ASSERT_EQ(h, d.h);
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((golden[size_t(y * w + x)] & 0xFFFFFF) != (d.At(x, y) & 0xFFFFFF))
                ++differ;
    EXPECT_EQ(differ, 0) << "pixels differing from " << path;
}

INSTANTIATE_TEST_SUITE_P(Styles, GoldenText, testing::ValuesIn(kStyles),
                         [](const testing::TestParamInfo<Style>& info) {
                             return std::string(info.param.name);
                         });
