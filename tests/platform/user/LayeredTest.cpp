// Layered windows among the others: what covers them in the composed screen (as hit testing sees it),
// their image kept across showing, the record of their updates, and owned windows placed below their
// owner.
#include "UserTest.h"
#include "platform/testing/LayeredRecorder.h"

#include <thread>

using namespace usertest;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// A premultiplied 32-bit image of one colour, selected into a memory DC.
class Image {
public:
    Image(int width, int height, uint32_t argb) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        std::fill_n(static_cast<uint32_t*>(bits), width * height, argb);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bmp_);
    }
    ~Image() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bmp_);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    HDC dc() const { return dc_; }

private:
    HBITMAP bmp_;
    HDC dc_;
    HGDIOBJ old_;
};

BOOL Update(HWND hwnd, const Image& image, POINT at, SIZE size, BYTE alpha) {
    POINT src = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    return UpdateLayeredWindow(hwnd, nullptr, &at, &size, image.dc(), &src, 0, &blend, ULW_ALPHA);
}

class Layered : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        for (auto [name, colour] :
             {std::pair<const char*, COLORREF>{"LRed", RGB(255, 0, 0)}, {"LBlue", RGB(0, 0, 255)}}) {
            WNDCLASSEXA wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = SpyWndProc;
            wc.lpszClassName = name;
            wc.hbrBackground = CreateSolidBrush(colour);
            brushes_.push_back(wc.hbrBackground);
            RegisterClassExA(&wc);
        }
    }
    void TearDown() override {
        UserTest::TearDown();
        for (HBRUSH b : brushes_) {
            DeleteObject(b);
        }
    }
    static void Settle() { platform::user::PumpMessages(); }
    static void Raise(HWND hwnd) {
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Settle();
    }
    static uint32_t Desktop() {
        COLORREF c = GetSysColor(COLOR_BACKGROUND);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    // Half red over `below` (0x00RRGGBB), as a layered window at alpha 128 shows.
    static uint32_t HalfRedOver(uint32_t below) {
        auto mix = [](uint32_t a, uint32_t b) { return (a * 128 + b * 127 + 127) / 255; };
        return (mix(0xFF, below >> 16) << 16) | (mix(0, (below >> 8) & 0xFF) << 8) | mix(0, below & 0xFF);
    }

private:
    std::vector<HBRUSH> brushes_;
};

// Layered windows are made two ways: painted and shown at a constant alpha, or given an image.
enum class Made { Attributes, Image };

class LayeredZOrder : public Layered, public ::testing::WithParamInterface<Made> {
protected:
    // A layered window showing half red (alpha 128).
    HWND MakeHalfRed(int x, int y, int cx, int cy) {
        HWND w = Create(WS_POPUP, x, y, cx, cy, nullptr, WS_EX_LAYERED, "LRed");
        if (GetParam() == Made::Attributes) {
            SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA);
        } else {
            Image red(cx, cy, 0xFFFF0000u);
            Update(w, red, POINT{x, y}, SIZE{cx, cy}, 128);
        }
        ShowWindow(w, SW_SHOWNA);
        return w;
    }
};

TEST_P(LayeredZOrder, OrdinaryWindowsAboveCoverItAsHitTestingSeesIt) {
    HWND layered = MakeHalfRed(0, 0, 100, 100);
    HWND blue = Create(WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, nullptr, 0, "LBlue");
    Settle();
    const POINT overlap = {75, 75}, layeredOnly = {25, 25};
    EXPECT_EQ(ScreenPixel(overlap.x, overlap.y), kBlue);
    EXPECT_EQ(WindowFromPoint(overlap), blue);
    EXPECT_EQ(ScreenPixel(layeredOnly.x, layeredOnly.y), HalfRedOver(Desktop()));
    EXPECT_EQ(WindowFromPoint(layeredOnly), layered);

    // Raised above, the layered window blends over the ordinary one, and takes the mouse there.
    Raise(layered);
    EXPECT_EQ(ScreenPixel(overlap.x, overlap.y), HalfRedOver(kBlue));
    EXPECT_EQ(WindowFromPoint(overlap), layered);

    // Below again, a region of the window above covers only what the region holds.
    Raise(blue);
    HRGN leftHalf = CreateRectRgn(0, 0, 40, 100);
    SetWindowRgn(blue, leftHalf, TRUE);
    Settle();
    const POINT inRegion = {60, 75}, outsideRegion = {95, 75};
    EXPECT_EQ(ScreenPixel(inRegion.x, inRegion.y), kBlue);
    EXPECT_EQ(WindowFromPoint(inRegion), blue);
    EXPECT_EQ(ScreenPixel(outsideRegion.x, outsideRegion.y), HalfRedOver(Desktop()));
    EXPECT_EQ(WindowFromPoint(outsideRegion), layered);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, LayeredZOrder, ::testing::Values(Made::Attributes, Made::Image),
                         [](const auto& info) {
                             return info.param == Made::Attributes ? "Attributes" : "Image";
                         });

// What a display shows of drawing done while the user-interface thread is blocked keeps the layered
// windows above it, as last composed.
TEST_F(Layered, DrawingShownFromAnotherThreadStaysUnderTheLayeredWindows) {
    HWND w = Create(WS_POPUP, 0, 0, 50, 50, nullptr, WS_EX_LAYERED, "LRed");
    SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA);
    ShowWindow(w, SW_SHOWNA);
    Settle();
    int width, height;
    std::vector<uint32_t> frame = platform::user::ComposeScreen(width, height);
    // A DC taken here, drawn on there, as an animation's player does.
    HDC screen = GetDC(nullptr);
    std::thread painter([screen, &frame] {
        RECT r = {0, 0, 100, 100};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(screen, &r, blue);
        DeleteObject(blue);
        platform::user::ComposeShown(r, frame.data());
    });
    painter.join();
    ReleaseDC(nullptr, screen);
    auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; };
    EXPECT_EQ(at(10, 10), HalfRedOver(kBlue));
    EXPECT_EQ(at(75, 75), kBlue);
    EXPECT_EQ(at(150, 150), Desktop()); // outside the area: left as it was
}

TEST_F(Layered, AnImageGivenWhileHiddenIsWhatShowingShows) {
    struct Case {
        const char* name;
        std::function<void(HWND)> show;
    };
    const Case cases[] = {
        {"SW_SHOWNA", [](HWND h) { ShowWindow(h, SW_SHOWNA); }},
        {"SW_SHOW", [](HWND h) { ShowWindow(h, SW_SHOW); }},
        {"SW_SHOWNOACTIVATE", [](HWND h) { ShowWindow(h, SW_SHOWNOACTIVATE); }},
        {"SW_SHOWNORMAL", [](HWND h) { ShowWindow(h, SW_SHOWNORMAL); }},
        {"SWP_SHOWWINDOW",
         [](HWND h) { SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW); }},
    };
    Image blue(40, 40, 0xFF0000FFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A framed window with a white background: what painting it would leave is plain to see.
        HWND w = Create(WS_POPUP | WS_BORDER, 0, 0, 40, 40, nullptr, WS_EX_LAYERED, "SpyBrush");
        ASSERT_TRUE(Update(w, blue, POINT{10, 10}, SIZE{40, 40}, 255));
        Spy::Get().Clear();
        c.show(w);
        Settle();
        EXPECT_EQ(ScreenPixel(10, 10), kBlue);
        EXPECT_EQ(ScreenPixel(30, 30), kBlue);
        for (UINT msg : {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}) {
            EXPECT_TRUE(Spy::Get().For(w, msg).empty()) << msg;
        }
        DestroyWindow(w);
        Settle();
    }
}

TEST_F(Layered, TheRecorderKeepsEveryFrameOfAFade) {
    HWND cover = Create(WS_POPUP | WS_VISIBLE, 200, 200, 10, 10, nullptr, 0, "LBlue");
    HWND fading = Create(WS_POPUP, 0, 0, 30, 20, nullptr, WS_EX_LAYERED, "LRed");
    SetWindowPos(fading, cover, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Image red(30, 20, 0xFFFF0000u);
    {
        Image other(30, 20, 0xFF00FF00u);
        ASSERT_TRUE(Update(fading, other, POINT{0, 0}, SIZE{30, 20}, 255)); // before recording: not kept
    }
    platform::testing::LayeredRecorder recorder;
    DWORD start = GetTickCount();
    // Ten steps sliding right and growing more opaque, sleeping between them as an animation does.
    for (int step = 1; step <= 10; ++step) {
        ASSERT_TRUE(Update(fading, red, POINT{step * 5, 7}, SIZE{30, 20}, static_cast<BYTE>(step * 25)));
        Sleep(12);
    }
    const auto& frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 10u);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const platform::testing::LayeredFrame& f = frames[i];
        int step = static_cast<int>(i) + 1;
        EXPECT_EQ(f.hwnd, fading);
        EXPECT_TRUE(f.image);
        EXPECT_EQ(f.alpha, step * 25);
        EXPECT_EQ(f.flags, static_cast<DWORD>(ULW_ALPHA));
        RECT expected = {step * 5, 7, step * 5 + 30, 27};
        EXPECT_TRUE(EqualRect(&f.rect, &expected));
        EXPECT_EQ(f.insertAfter, cover);
        EXPECT_EQ(f.time - start, static_cast<DWORD>(12 * i));
        EXPECT_EQ(f.Pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(f.Pixel(29, 19), 0xFFFF0000u);
    }

    // The attributes form is recorded too, with what the window painted.
    HWND faded = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, WS_EX_LAYERED, "LBlue");
    recorder.Clear();
    ASSERT_TRUE(SetLayeredWindowAttributes(faded, 0, 99, LWA_ALPHA));
    Settle();
    ASSERT_TRUE(SetLayeredWindowAttributes(faded, 0, 100, LWA_ALPHA));
    const std::vector<platform::testing::LayeredFrame> ofFaded = recorder.FramesOf(faded);
    ASSERT_EQ(ofFaded.size(), 2u);
    const platform::testing::LayeredFrame& last = ofFaded.back();
    EXPECT_FALSE(last.image);
    EXPECT_EQ(last.alpha, 100);
    EXPECT_EQ(last.flags, static_cast<DWORD>(LWA_ALPHA));
    EXPECT_EQ(last.insertAfter, nullptr); // on top
    EXPECT_EQ(last.Pixel(5, 5) & 0xFFFFFFu, kBlue);
}

TEST_F(Layered, RecordersNestAndNoneLeavesNoObserver) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, WS_EX_LAYERED, "LRed");
    {
        platform::testing::LayeredRecorder outer;
        {
            platform::testing::LayeredRecorder inner;
            SetLayeredWindowAttributes(w, 0, 1, LWA_ALPHA);
            EXPECT_EQ(inner.Frames().size(), 1u);
        }
        SetLayeredWindowAttributes(w, 0, 2, LWA_ALPHA);
        ASSERT_EQ(outer.Frames().size(), 1u);
        EXPECT_EQ(outer.Frames()[0].alpha, 2);
    }
    EXPECT_FALSE(platform::user::SetLayeredObserver(nullptr));
}

// The z-order of the top-level windows, top first, among those given.
std::vector<HWND> Order(std::initializer_list<HWND> among) {
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (std::find(among.begin(), among.end(), h) != among.end()) {
            out.push_back(h);
        }
    }
    return out;
}

TEST_F(Layered, AnOwnedWindowGoesBelowItsOwnerOnlyWhenAsked) {
    struct Case {
        const char* name;
        bool namesOwner; // insert-after the owner, else HWND_BOTTOM
        UINT flags;
        bool below;
    };
    const Case cases[] = {
        {"after the owner", true, 0, true},
        {"bottom, no owner z-order", false, SWP_NOOWNERZORDER, true},
        {"bottom", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND other = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        HWND owner = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        HWND owned = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner);
        ASSERT_EQ(Order({other, owner, owned}), (std::vector<HWND>{owned, owner, other}));
        SetWindowPos(owned, c.namesOwner ? owner : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | c.flags);
        std::vector<HWND> expected =
            c.below ? std::vector<HWND>{owner, c.namesOwner ? owned : other, c.namesOwner ? other : owned}
                    : std::vector<HWND>{owned, owner, other};
        EXPECT_EQ(Order({other, owner, owned}), expected);
        // Raising the owner leaves a window placed below it there; otherwise the owned one comes along.
        SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(Order({owner, owned}),
                  c.below ? (std::vector<HWND>{owner, owned}) : (std::vector<HWND>{owned, owner}));
        // Placed again without asking, the default rule holds again.
        SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(Order({owner, owned}), (std::vector<HWND>{owned, owner}));
        for (HWND h : {owned, owner, other}) {
            DestroyWindow(h);
        }
    }
}

} // namespace
