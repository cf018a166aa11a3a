// Printing a form through WM_PRINT: every control shows in the given device context, windowed ones
// through their client print and graphic ones through their parent's paint handler.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;

namespace {

// A gauge-like graphic control: the left `percent` of it lime, the rest grey.
class TLevel : public TGraphicControl {
    VCL_CLASS(TLevel, TGraphicControl)
public:
    explicit TLevel(TComponent* owner) : TGraphicControl(owner) {}
    int percent = 60;

protected:
    // Both fills meet at the split, so there is neither gap nor overlap. The product comes before
    // the division because whole numbers are used: 50 * 60 / 100 gives 30, while 60 / 100 would
    // already be 0.
    void Paint() override {
        int split = Width() * percent / 100;
        Canvas()->Brush()->SetColor(clLime);
        Canvas()->FillRect(TRect(0, 0, split, Height()));
        Canvas()->Brush()->SetColor(clGray);
        Canvas()->FillRect(TRect(split, 0, Width(), Height()));
    }
};

class Print : public vcltest::VclTest {
protected:
    // The level is owned by the form but sits in the panel, so on the form it covers 110 to 160 by
    // 30 to 40, with its colour split at 140. The label is a direct graphic child of the form,
    // which gives the tests one graphic control at each depth.
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(Application, 0);
        form->SetBorderStyle(bsNone);
        form->SetColor(clWhite);
        form->SetBounds(0, 0, 200, 120);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clBlue);
        panel->SetBounds(100, 10, 80, 60);
        level = new TLevel(form);
        level->SetParent(panel);
        level->SetBounds(10, 20, 50, 10);
        label = new TLabel(form);
        label->SetParent(form);
        label->SetBounds(10, 80, 60, 20);
        label->Font()->SetColor(clMaroon);
        label->SetCaption("Saldo");
        form->Show();
        Pump();
    }

    // The form printed with `flags` into a black 32-bit bitmap of its size.
    std::unique_ptr<TBitmap> Printed(LPARAM flags) {
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetPixelFormat(pf32bit);
        bmp->SetSize(200, 120);
        // None of the controls uses black, so a pixel that is still black was not printed.
        bmp->Canvas()->Brush()->SetColor(clBlack);
        bmp->Canvas()->FillRect(TRect(0, 0, 200, 120));
        // SendMessage returns only when the window has handled the request, so the bitmap is
        // complete without a Pump.
        SendMessageA(form->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), flags);
        return bmp;
    }

    // Right and bottom are outside the counted area, as usual for a TRect. Counting suits text,
    // where the exact place of a letter's pixels depends on the font.
    static int CountOf(TBitmap& bmp, const TRect& r, TColor colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += bmp.Canvas()->Pixels(x, y) == colour;
        return n;
    }

    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TLevel* level = nullptr;
    TLabel* label = nullptr;
};

TEST_F(Print, ClientAndChildrenPrintEveryControl) {
    auto bmp = Printed(PRF_CLIENT | PRF_CHILDREN);
    TCanvas* c = bmp->Canvas();
    EXPECT_EQ(c->Pixels(105, 15), clBlue) << "the panel";
    // The level is lime from 110 to 140 and grey from there to 160, so 112 and 155 fall on either
    // side of the split. Getting here takes two steps: the form prints its child window, and the
    // panel paints its graphic child.
    EXPECT_EQ(c->Pixels(112, 35), clLime) << "the graphic control inside the panel";
    EXPECT_EQ(c->Pixels(155, 35), clGray);
    EXPECT_EQ(c->Pixels(175, 65), clBlue);
    EXPECT_GT(CountOf(*bmp, TRect(10, 80, 70, 100), clMaroon), 10) << "the label's text";
    EXPECT_EQ(c->Pixels(5, 5), clBlack) << "no erase asked: the form's background is not printed";
}

TEST_F(Print, EraseAddsTheBackgroundAndTheWindowedChildPrintsOnlyWithChildren) {
    auto bmp = Printed(PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    EXPECT_EQ(bmp->Canvas()->Pixels(5, 5), clWhite);
    EXPECT_GT(CountOf(*bmp, TRect(10, 80, 70, 100), clMaroon), 10);
    EXPECT_EQ(bmp->Canvas()->Pixels(112, 35), clLime);

    // The level at 112,35 is graphic too, but it belongs to the panel and so disappears with it.
    // Only the form's own graphic children remain.
    auto clientOnly = Printed(PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_GT(CountOf(*clientOnly, TRect(10, 80, 70, 100), clMaroon), 10)
        << "graphic children are the client's";
    EXPECT_EQ(clientOnly->Canvas()->Pixels(112, 35), clWhite)
        << "the panel is a child window: the form's background";

    // A hidden form with PRF_CHECKVISIBLE prints nothing.
    form->Hide();
    Pump();
    // The form's window still exists while hidden, so the message reaches it; the visibility flag
    // is what makes it leave the bitmap alone.
    auto hidden = Printed(PRF_CLIENT | PRF_CHILDREN | PRF_CHECKVISIBLE);
    EXPECT_EQ(CountOf(*hidden, TRect(0, 0, 200, 120), clBlack), 200 * 120);
}

TEST_F(Print, PrintClientPaintsThroughThePaintHandler) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(80, 60);
    bmp.Canvas()->Brush()->SetColor(clBlack);
    bmp.Canvas()->FillRect(TRect(0, 0, 80, 60));
    // The field is changed without Invalidate, so the screen still shows the split at 30. The new
    // split is 50 * 20 / 100, which is 10. In panel coordinates the level starts at 10, so column
    // 30 is grey now but would be lime in a copy of the screen.
    level->percent = 20;
    SendMessageA(panel->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()),
                 PRF_CLIENT);
    EXPECT_EQ(bmp.Canvas()->Pixels(2, 2), clBlue);
    EXPECT_EQ(bmp.Canvas()->Pixels(12, 25), clLime);
    EXPECT_EQ(bmp.Canvas()->Pixels(30, 25), clGray) << "painted now, not copied from the screen";
}

} // namespace
