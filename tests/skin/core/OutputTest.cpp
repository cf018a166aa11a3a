// The animations' output window, and a window tree painted into an animation image: skinned windows
// print themselves inside SCMD_SETPRINTDC, others paint through PaintTo, children land at their places,
// a hidden embedded form shows its parent's background, a border window lifts the clip and makes the
// client area opaque.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/testing/Spy.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "skin/core/sMessages.h"
#include "skin/core/sVclUtils_Output.h"
#include "skin/render/acSurface32.h"
#include "skin/render/sSectionBg.h"

namespace {

using platform::testing::MessageSpy;
using skin::FormAnimations;
using skin::PaintChildFormsTo;
using skin::SM_ALPHACMD;
using skin::TOutputWindow;
using vcl::TColor;

// BGRA of a pixel; colours written by GDI fills have alpha 0.
uint32_t Pixel(vcl::TBitmap* Bitmap, int X, int Y) {
    // The row is read as 32-bit values, so the bitmap must have 32 bits per pixel, as those from
    // CreateBitmap32 do.
    return static_cast<const uint32_t*>(Bitmap->ScanLine(Y))[X];
}
// Drops the alpha byte, so that a colour can be compared whether or not the pixel was made opaque.
uint32_t Rgb(uint32_t Pixel) {
    return Pixel & 0xFFFFFF;
}
// A 0x00BBGGRR colour as a pixel's low 24 bits (red and blue exchanged).
uint32_t AsPixel(TColor Colour) {
    // For example 0x203040 becomes 0x403020: the low byte 40 moves to the top, 30 stays in the
    // middle and 20 moves to the bottom.
    const uint32_t c = uint32_t(Colour);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

void FillDC(HDC DC, const RECT& R, TColor Colour) {
    // The brush is created for one fill and deleted right after it, since nothing else would
    // release it.
    HBRUSH brush = CreateSolidBrush(COLORREF(Colour));
    FillRect(DC, &R, brush);
    DeleteObject(brush);
}

// A control that says it is skinned and prints its colour into the DC it was given, spilling Spill
// pixels beyond its own rectangle on every side.
class TPrintedControl : public vcl::TCustomControl {
public:
    explicit TPrintedControl(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {}
    TColor Look = TColor(0x0000C0);
    int Spill = 0;
    bool Skinned = true;
    // The DC announced by SCMD_SETPRINTDC, or 0 outside a print. A control that was never asked to
    // print still has 0 here.
    LPARAM PrintDC = 0;

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == SM_ALPHACMD && skin::SkinCommandCode(Message.WParam) == skin::SCMD_ISSKINNED) {
            Message.Result = Skinned ? 1 : 0;
            return;
        }
        if (Message.Msg == SM_ALPHACMD && skin::SkinCommandCode(Message.WParam) == skin::SCMD_SETPRINTDC) {
            PrintDC = Message.LParam;
            return;
        }
        // Prints just into the DC announced beforehand. A WM_PRINT without that announcement goes
        // on to the inherited handling, so a painter that skipped the step would miss the colour.
        if (Message.Msg == WM_PRINT && PrintDC == LPARAM(Message.WParam)) {
            FillDC(HDC(Message.WParam), RECT{-Spill, -Spill, Width() + Spill, Height() + Spill}, Look);
            return;
        }
        vcl::TCustomControl::WndProc(Message);
    }
};

class Output : public platform::testing::PlatformTest {
protected:
    void TearDown() override {
        // The hooks are global and may hold references to a test's local variables, so they are
        // put back to empty before the next test runs.
        FormAnimations() = skin::TFormAnimations{};
        // Takes along the controls made by Child, which the form owns. It must happen while the
        // application still exists.
        delete form;
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    vcl::TForm* MakeForm(int W, int H) {
        form = new vcl::TForm(nullptr, 0);
        // Without a border the client area begins at the form's corner, so a child's position can
        // be added directly to the place the form is painted at.
        form->SetBorderStyle(vcl::bsNone);
        form->SetColor(TColor(0x203040));
        form->SetBounds(100, 100, W, H);
        return form;
    }
    template <class T> T* Child(vcl::TWinControl* Parent, int L, int T_, int W, int H) {
        // The form is the owner and decides the lifetime, while Parent decides the place. MakeForm
        // therefore has to be called first.
        auto* c = vcl::New<T>(form);
        c->SetParent(Parent);
        c->SetBounds(L, T_, W, H);
        return c;
    }
    // A 32-bit image filled with a colour no painter uses.
    std::unique_ptr<vcl::TBitmap> Image(int W, int H) {
        std::unique_ptr<vcl::TBitmap> image(skin::CreateBitmap32(W, H));
        FillDC(image->Canvas()->Handle(), RECT{0, 0, W, H}, kUntouched);
        return image;
    }
    static constexpr TColor kUntouched = TColor(0x0A0B0C);
    vcl::TForm* form = nullptr;
};

TEST_F(Output, SkinnedWindowsPrintInsideSetPrintDCOthersPaintThemselvesEachAtItsPlace) {
    MakeForm(120, 90);
    auto* panel = Child<vcl::TPanel>(form, 10, 10, 60, 50);
    panel->SetBevelOuter(vcl::bvNone);
    panel->SetColor(TColor(0x00C000));
    panel->SetBorderWidth(3);
    auto* inner = Child<TPrintedControl>(panel, 5, 6, 20, 10);
    auto* spilling = Child<TPrintedControl>(form, 80, 10, 20, 20);
    spilling->Look = TColor(0xC00000);
    spilling->Spill = 6;
    auto* hidden = Child<TPrintedControl>(form, 80, 60, 20, 20);
    hidden->SetVisible(false);
    // Showing the form creates the windows, which the spies below need handles for.
    form->Show();
    MessageSpy innerSpy(inner->Handle());
    MessageSpy panelSpy(panel->Handle());

    auto image = Image(140, 110);
    PaintChildFormsTo(image.get(), form, 4, 6, nullptr);
    HDC dc = image->Canvas()->Handle();

    // Into the panel's band of 3 and at the inner control's place: (4 + 10 + 3 + 5, 6 + 10 + 3 + 6).
    EXPECT_EQ(Rgb(Pixel(image.get(), 22, 25)), AsPixel(inner->Look));
    // The last pixel of the inner control: 22 + 20 - 1 = 41 and 25 + 10 - 1 = 34. The next checks
    // lie one pixel outside either corner and must show the panel.
    EXPECT_EQ(Rgb(Pixel(image.get(), 41, 34)), AsPixel(inner->Look));
    EXPECT_EQ(Rgb(Pixel(image.get(), 21, 25)), AsPixel(TColor(0x00C000)));
    EXPECT_EQ(Rgb(Pixel(image.get(), 42, 34)), AsPixel(TColor(0x00C000)));
    EXPECT_EQ(Rgb(Pixel(image.get(), 4, 6)), AsPixel(TColor(0x203040)));
    // Each window is clipped to its own rectangle.
    EXPECT_EQ(Rgb(Pixel(image.get(), 84, 16)), AsPixel(spilling->Look));
    EXPECT_EQ(Rgb(Pixel(image.get(), 83, 16)), AsPixel(TColor(0x203040)));
    EXPECT_EQ(Rgb(Pixel(image.get(), 103, 35)), AsPixel(spilling->Look));
    EXPECT_EQ(Rgb(Pixel(image.get(), 104, 36)), AsPixel(TColor(0x203040)));
    // Nothing outside the form, and nothing of the hidden control.
    EXPECT_EQ(Rgb(Pixel(image.get(), 3, 5)), AsPixel(kUntouched));
    // The form covers 120 by 90 from (4, 6), so (124, 96) is the first pixel past its far corner.
    EXPECT_EQ(Rgb(Pixel(image.get(), 124, 96)), AsPixel(kUntouched));
    EXPECT_EQ(Rgb(Pixel(image.get(), 90, 75)), AsPixel(TColor(0x203040)));

    const UINT cmd = SM_ALPHACMD;
    // The order matters: the window is asked whether it is skinned, is given the DC, prints, and
    // is then told to forget the DC, which must not be used once the image is finished.
    EXPECT_EQ(innerSpy.Messages({cmd, WM_PRINT}), (std::vector<UINT>{cmd, cmd, WM_PRINT, cmd}));
    std::vector<std::pair<WPARAM, LPARAM>> frame;
    for (const MessageSpy::Entry& e : innerSpy.Log())
        if (e.msg == cmd || e.msg == WM_PRINT)
            frame.emplace_back(e.wParam, e.lParam);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[1], std::make_pair(skin::SkinCommandParam(skin::SCMD_SETPRINTDC), LPARAM(dc)));
    EXPECT_EQ(frame[2].first, WPARAM(dc));
    EXPECT_EQ(frame[3], std::make_pair(skin::SkinCommandParam(skin::SCMD_SETPRINTDC), LPARAM(0)));
    EXPECT_FALSE(panelSpy.Received(WM_PRINT)) << "an unskinned window paints through PaintTo";
    EXPECT_FALSE(hidden->PrintDC) << "hidden windows are not painted";
}

// A parent that answers the background request with its own bitmap.
class TBackgroundParent : public vcl::TCustomControl {
public:
    explicit TBackgroundParent(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {}
    vcl::TBitmap* Background = nullptr;

protected:
    void WndProc(vcl::TMessage& Message) override {
        // Without a bitmap the request goes to the inherited handling and stays unanswered here,
        // which leaves the painter with the parent's colour.
        if (Message.Msg == SM_ALPHACMD && skin::SkinCommandCode(Message.WParam) == skin::SCMD_GETPARENTBG &&
            Background != nullptr) {
            auto* request = reinterpret_cast<skin::TParentBgRequest*>(Message.LParam);
            request->Bitmap = Background;
            request->AnswerKind = 2;
            return;
        }
        vcl::TCustomControl::WndProc(Message);
    }
};

TEST_F(Output, AHiddenEmbeddedFormShowsItsParentsBackground) {
    MakeForm(200, 100);
    std::unique_ptr<vcl::TBitmap> background(skin::CreateBitmap32(100, 80));
    HDC bg = background->Canvas()->Handle();
    FillDC(bg, RECT{0, 0, 100, 80}, TColor(0x111111));
    FillDC(bg, RECT{30, 20, 31, 21}, TColor(0x0000FF)); // the pixel at the embedded form's origin
    struct Case {
        const char* name;
        bool answers;
        TColor expected; // at the form's origin in the image
    };
    // The bitmap is dark apart from the one pixel at (30, 20), the form's place in its parent.
    // Finding that pixel at (5, 7) in the image proves that the background is shifted by the
    // form's position and not copied from its corner.
    for (const Case& c :
         {Case{"bitmap answer", true, TColor(0x0000FF)}, Case{"colour only", false, TColor(0x7F00AA)}}) {
        SCOPED_TRACE(c.name);
        auto* parent = Child<TBackgroundParent>(form, 0, 0, 100, 80);
        parent->SetColor(TColor(0x7F00AA));
        parent->Background = c.answers ? background.get() : nullptr;
        auto* embedded = new vcl::TForm(form, 0);
        embedded->SetBorderStyle(vcl::bsNone);
        embedded->SetParent(parent);
        embedded->SetBounds(30, 20, 40, 30);
        embedded->SetVisible(false);
        auto image = Image(60, 50);
        PaintChildFormsTo(image.get(), embedded, 5, 7, nullptr);
        EXPECT_EQ(Rgb(Pixel(image.get(), 5, 7)), AsPixel(c.expected));
        // The form's last pixel, 5 + 40 - 1 and 7 + 30 - 1. With a colour answer the whole area
        // has that colour.
        EXPECT_EQ(Rgb(Pixel(image.get(), 44, 36)), AsPixel(c.answers ? TColor(0x111111) : c.expected));
        EXPECT_EQ(Rgb(Pixel(image.get(), 45, 37)), AsPixel(kUntouched));
        EXPECT_EQ(Rgb(Pixel(image.get(), 4, 6)), AsPixel(kUntouched));
        // With a provider the form is painted as it is.
        auto printed = Image(60, 50);
        PaintChildFormsTo(printed.get(), embedded, 5, 7, form);
        EXPECT_EQ(Rgb(Pixel(printed.get(), 5, 7)), AsPixel(TColor(vcl::ColorToRGB(embedded->Color()))));
        // The embedded form goes before the parent it sits in, and both go before the next case
        // puts its own parent at the same place.
        delete embedded;
        delete parent;
    }
}

TEST_F(Output, ABorderWindowLiftsTheClipAndMakesTheClientAreaOpaque) {
    auto* provider = new vcl::TComponent(nullptr);
    std::vector<vcl::TComponent*> asked;
    FormAnimations().HasBorderWindow = [&](vcl::TComponent* p) {
        asked.push_back(p);
        return true;
    };
    // The offset equals the place the control is painted at below, so the client area starts
    // exactly at the control's corner.
    FormAnimations().BorderClientOffset = [](vcl::TComponent*) { return vcl::TPoint(8, 10); };
    MakeForm(100, 100);
    auto* framed = Child<TPrintedControl>(form, 0, 0, 30, 20);
    framed->Spill = 4;
    auto image = Image(50, 40);
    // The control is 30 by 20 at (8, 10) and spills by 4, so with the clip lifted it paints from
    // (4, 6) up to, but not including, (42, 34).
    PaintChildFormsTo(image.get(), framed, 8, 10, provider);
    EXPECT_EQ(asked, std::vector<vcl::TComponent*>{provider});
    // The shadow margin the control paints into stays.
    EXPECT_EQ(Rgb(Pixel(image.get(), 4, 6)), AsPixel(framed->Look));
    EXPECT_EQ(Pixel(image.get(), 4, 6) >> 24, 0u);
    EXPECT_EQ(Pixel(image.get(), 8, 10) >> 24, 255u);
    // The last opaque pixel is (8 + 30 - 1, 10 + 20 - 1). Beyond it the spilled colour keeps the
    // alpha of 0 that a GDI fill leaves.
    EXPECT_EQ(Pixel(image.get(), 37, 29) >> 24, 255u);
    EXPECT_EQ(Pixel(image.get(), 38, 30) >> 24, 0u);
    EXPECT_EQ(Rgb(Pixel(image.get(), 37, 29)), AsPixel(framed->Look));
    delete provider;
}

// The same control and place as in the test before, but with the hooks left empty. The spill is
// cut off at (8, 10) again and the alpha of the client area is not raised, even though a provider
// is passed.
TEST_F(Output, WithoutABorderWindowTheSeamsAnswerNone) {
    MakeForm(100, 100);
    auto* framed = Child<TPrintedControl>(form, 0, 0, 30, 20);
    framed->Spill = 4;
    auto* provider = new vcl::TComponent(nullptr);
    auto image = Image(50, 40);
    PaintChildFormsTo(image.get(), framed, 8, 10, provider);
    EXPECT_EQ(Rgb(Pixel(image.get(), 7, 9)), AsPixel(kUntouched));
    EXPECT_EQ(Rgb(Pixel(image.get(), 8, 10)), AsPixel(framed->Look));
    EXPECT_EQ(Pixel(image.get(), 8, 10) >> 24, 0u);
    delete provider;
}

TEST_F(Output, TheOutputWindow) {
    MakeForm(100, 100);
    // Set before the output window's handle is created, because that window takes its topmost
    // style from the form that owns it.
    form->SetFormStyle(vcl::fsStayOnTop);
    form->HandleNeeded();
    auto* onTop = new TOutputWindow(form);
    EXPECT_FALSE(onTop->Visible());
    EXPECT_EQ(onTop->Caption(), "acOutputWindow");
    EXPECT_EQ(onTop->Color(), TColor(0xFF00FF));
    EXPECT_EQ(onTop->Tag(), -98);
    HWND wnd = onTop->Handle();
    EXPECT_EQ(DWORD(GetWindowLongA(wnd, GWL_STYLE)) & (WS_POPUP | WS_CHILD), DWORD(WS_POPUP));
    EXPECT_NE(GetWindowLongA(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetWindow(wnd, GW_OWNER), vcl::Application->Handle());

    // An owner that is no form has no stay-on-top style to pass on, so the window is an ordinary
    // one.
    auto* plainOwner = new vcl::TComponent(nullptr);
    auto* plain = new TOutputWindow(plainOwner);
    EXPECT_EQ(GetWindowLongA(plain->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    auto* inside = new TOutputWindow(form);
    // With a parent the window becomes a child of it instead of a popup owned by the application.
    inside->SetParent(form);
    EXPECT_NE(GetWindowLongA(inside->Handle(), GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(GetParent(inside->Handle()), form->Handle());

    // Erasing answers 1 and leaves the pixels as they were.
    auto image = Image(10, 10);
    // The answer 1 tells the system that the background is dealt with, so nothing is painted over
    // the picture the window holds.
    EXPECT_EQ(SendMessageA(wnd, WM_ERASEBKGND, WPARAM(image->Canvas()->Handle()), 0), 1);
    EXPECT_EQ(Rgb(Pixel(image.get(), 5, 5)), AsPixel(kUntouched));
    // Frees plain along with its owner; the other two windows go with the form in TearDown.
    delete plainOwner;
}

} // namespace
