// Painting: graphic controls drawn in their parent's WM_PAINT, PaintTo into a bitmap, print requests to
// WM_ERASEBKGND, double buffering, the border width band, and the look of panels, bevels and images.
#include <memory>
#include <string>

#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::VclTest;

namespace {

// A graphic control that fills itself and notes whether it was painted for a copy.
class TSwatch : public TGraphicControl {
    VCL_CLASS(TSwatch, TGraphicControl)
public:
    // The flag tells the parent that this control covers its whole rectangle, and Paint keeps that
    // promise by filling from 0,0 to Width,Height. A Paint that left gaps would have to drop the
    // flag.
    explicit TSwatch(TComponent* owner) : TGraphicControl(owner) { controlStyle_ << csOpaque; }
    TColor fill = clRed;
    int paints = 0;
    int copies = 0;

protected:
    // Copies are a subset of paints, because both counters move in the same call. The flag has to
    // be read here, while the paint is running: after PaintTo returns, the form no longer carries
    // it.
    void Paint() override {
        ++paints;
        if (ControlState().Contains(csPaintCopy))
            ++copies;
        Canvas()->Brush()->SetColor(fill);
        Canvas()->FillRect(TRect(0, 0, Width(), Height()));
    }
};

// Theme colours such as clBtnShadow are indexes into the system palette, not RGB values.
// ColorToRGB resolves them, so that they can be compared with a pixel read from the screen.
COLORREF Rgb(TColor c) {
    return COLORREF(ColorToRGB(c));
}

class Painting : public VclTest {
protected:
    // Without a border, and with its corner at 0,0, the form's client coordinates are also screen
    // coordinates, so the tests use one set of numbers for both. The form stays hidden, which lets
    // a test finish its layout before the first paint.
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(Application, 0);
        form->SetBorderStyle(bsNone);
        form->SetColor(clWhite);
        form->SetBounds(0, 0, 200, 120);
    }
    // The form owns the control even when a panel is its parent. The parent decides where it is
    // drawn: x and y count from the parent's client area, so a child at 5,5 in a panel at 100,10
    // lies at 105,15 on the form.
    template <class T> T* Add(int x, int y, int w, int h, TWinControl* parent = nullptr) {
        T* c = new T(form);
        c->SetParent(parent ? parent : form);
        c->SetBounds(x, y, w, h);
        return c;
    }
    TForm* form = nullptr;
};

} // namespace

TEST_F(Painting, GraphicChildrenArePaintedInTheirParentsPaintInZOrder) {
    auto* low = Add<TSwatch>(10, 10, 30, 30);
    // The two swatches cover 10 to 40 and 20 to 50 on both axes. Pixel 12,12 therefore belongs to
    // the first alone, 25,25 to both, and 45,45 to the second alone.
    auto* high = Add<TSwatch>(20, 20, 30, 30);
    high->fill = clLime;
    auto* panel = Add<TPanel>(100, 10, 60, 60);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clBlue);
    auto* inPanel = Add<TSwatch>(5, 5, 10, 10, panel);
    inPanel->fill = clYellow;
    form->Show();
    Pump();
    EXPECT_EQ(ScreenPixel(5, 5), Rgb(clWhite));
    EXPECT_EQ(ScreenPixel(12, 12), Rgb(clRed));
    EXPECT_EQ(ScreenPixel(25, 25), Rgb(clLime)) << "the later control lies above";
    EXPECT_EQ(ScreenPixel(130, 50), Rgb(clBlue));
    EXPECT_EQ(ScreenPixel(107, 17), Rgb(clYellow));
    EXPECT_EQ(low->copies + high->copies, 0);

    // Changing the order must itself cause a repaint, since the test asks for none before it reads
    // the shared pixel again.
    low->BringToFront();
    Pump();
    EXPECT_EQ(ScreenPixel(25, 25), Rgb(clRed));

    // Invalidating a graphic control repaints it with the next paint.
    high->fill = clFuchsia;
    // The fill is a plain field, so assigning it does not tell the window anything. Without this
    // call the next Pump would have no reason to paint the new colour.
    high->Invalidate();
    Pump();
    // This pixel lies beyond the other swatch, which is in front by now and ends at 40.
    EXPECT_EQ(ScreenPixel(45, 45), Rgb(clFuchsia));
}

TEST_F(Painting, PaintToCopiesTheControlAndItsChildrenIntoADeviceContext) {
    auto* swatch = Add<TSwatch>(10, 10, 20, 20);
    auto* panel = Add<TPanel>(100, 10, 60, 60);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clBlue);
    auto* inPanel = Add<TSwatch>(5, 5, 10, 10, panel);
    inPanel->fill = clYellow;

    // The bitmap is larger than the 200 by 120 form and starts out black, so pixels that the copy
    // does not reach can be told from the form's white.
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(220, 140);
    bmp.Canvas()->Brush()->SetColor(clBlack);
    bmp.Canvas()->FillRect(TRect(0, 0, 220, 140));
    // The offset is added to the form's own coordinates: form pixel 15,15 in the swatch lands at
    // 25,20, and 107,17 in the nested swatch lands at 117,22. The form has not been shown, so the
    // picture has to come from painting and not from the screen.
    form->PaintTo(bmp.Canvas()->Handle(), 10, 5);
    TCanvas* c = bmp.Canvas();
    EXPECT_EQ(c->Pixels(5, 5), clBlack) << "outside the copy";
    EXPECT_EQ(c->Pixels(12, 7), clWhite) << "the form's background";
    EXPECT_EQ(c->Pixels(25, 20), clRed);
    EXPECT_EQ(c->Pixels(140, 50), clBlue);
    EXPECT_EQ(c->Pixels(117, 22), clYellow);
    EXPECT_EQ(swatch->copies, 1) << "graphic children know they paint for a copy";
    EXPECT_EQ(inPanel->copies, 1);
    // The state lasts only for the copy. If it stayed set, later ordinary paints would also be
    // taken for copies.
    EXPECT_FALSE(form->ControlState().Contains(csPaintCopy));
}

TEST_F(Painting, EraseWithTheSameDeviceContextInBothParametersIsAPrintRequest) {
    auto* panel = Add<TPanel>(0, 0, 40, 40);
    panel->SetColor(clGreen);
    panel->SetDoubleBuffered(true);
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(40, 40);
    bmp.Canvas()->Brush()->SetColor(clBlack);
    bmp.Canvas()->FillRect(TRect(0, 0, 40, 40));
    HDC dc = bmp.Canvas()->Handle();
    // The result 1 tells Windows that the background is dealt with, although nothing was drawn.
    // The centre pixel is used because this panel keeps its default bevel at the edges.
    EXPECT_EQ(panel->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(bmp.Canvas()->Pixels(20, 20), clBlack) << "a double-buffered control erases in its own paint";
    // The only difference from the call before is that the device context is repeated in the
    // second parameter. That makes the panel fill at once, even though it is double buffered.
    panel->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    EXPECT_EQ(bmp.Canvas()->Pixels(20, 20), clGreen);
}

TEST_F(Painting, DoubleBufferedControlsStillShowTheirGraphicChildren) {
    auto* panel = Add<TPanel>(10, 10, 80, 60);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clNavy);
    panel->SetDoubleBuffered(true);
    // The swatch covers 20 to 30 on the screen, inside the panel that starts at 10,10. It has to
    // be drawn into the buffer after the background, or the navy fill would hide it.
    Add<TSwatch>(10, 10, 10, 10, panel);
    form->Show();
    Pump();
    EXPECT_EQ(ScreenPixel(70, 60), Rgb(clNavy));
    EXPECT_EQ(ScreenPixel(25, 25), Rgb(clRed));
}

TEST_F(Painting, BorderWidthIsABandOfTheControlsColourOutsideTheClientArea) {
    auto* panel = Add<TPanel>(20, 20, 60, 40);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clMaroon);
    // The band is taken from all four sides: 60 less 2 times 5 leaves a width of 50, 40 less 10
    // leaves a height of 30, and the client origin moves from 20,20 to 25,25.
    panel->SetBorderWidth(5);
    auto* child = Add<TSwatch>(0, 0, 10, 10, panel);
    child->fill = clLime;
    form->Show();
    Pump();
    EXPECT_EQ(panel->ClientRect(), TRect(0, 0, 50, 30));
    EXPECT_EQ(panel->ClientOrigin(), TPoint(25, 25));
    EXPECT_EQ(ScreenPixel(22, 22), Rgb(clMaroon)) << "the band";
    EXPECT_EQ(ScreenPixel(27, 27), Rgb(clLime)) << "the client area starts inside it";
    // Alignment works within the reduced client area, so the child gets 50 by 30 and leaves the
    // band free.
    child->SetAlign(alClient);
    EXPECT_EQ(child->BoundsRect(), TRect(0, 0, 50, 30));
}

TEST_F(Painting, PanelAndBevelDrawTheirBevels) {
    auto* panel = Add<TPanel>(10, 10, 60, 40);
    panel->SetColor(clSilver);
    Add<TBevel>(100, 10, 40, 30);
    auto* raised = Add<TBevel>(150, 10, 40, 30);
    raised->SetStyle(bsRaised);
    form->Show();
    Pump();
    // The sampled pixels are the first and last corners of each control. The panel at 10,10 with
    // size 60 by 40 ends at 69,49. A raised edge is light at the top left and dark at the bottom
    // right, and a bevel left at its default style is the reverse.
    EXPECT_EQ(ScreenPixel(10, 10), Rgb(clBtnHighlight)) << "raised outer bevel";
    EXPECT_EQ(ScreenPixel(69, 49), Rgb(clBtnShadow));
    EXPECT_EQ(ScreenPixel(15, 15), Rgb(clSilver));
    EXPECT_EQ(ScreenPixel(100, 10), Rgb(clBtnShadow));
    EXPECT_EQ(ScreenPixel(139, 39), Rgb(clBtnHighlight));
    EXPECT_EQ(ScreenPixel(150, 10), Rgb(clBtnHighlight));
    EXPECT_EQ(ScreenPixel(189, 39), Rgb(clBtnShadow));
}

TEST_F(Painting, ImagePlacesItsPictureByCenterStretchAndProportional) {
    auto* image = Add<TImage>(0, 0, 100, 100);
    struct Case {
        int pw, ph;
        bool center, stretch, proportional;
        TRect expected;
    };
    // Centring halves the free space: (100-40)/2 is 30 and (100-20)/2 is 40. Proportional
    // stretching takes the smaller ratio, so 40x20 grows by 2.5 to 100x50, and 20x40 becomes
    // 50x100 with 25 free on the left. Proportional without stretch only shrinks: 200x100 is
    // halved, while 40x20 keeps its size.
    const Case cases[] = {
        {40, 20, false, false, false, TRect(0, 0, 40, 20)},
        {40, 20, true, false, false, TRect(30, 40, 70, 60)},
        {40, 20, false, true, false, TRect(0, 0, 100, 100)},
        {40, 20, false, true, true, TRect(0, 0, 100, 50)},
        {20, 40, true, true, true, TRect(25, 0, 75, 100)},
        {200, 100, false, false, true, TRect(0, 0, 100, 50)},
        {40, 20, true, false, true, TRect(30, 40, 70, 60)},
    };
    // One image serves all the cases, so each round sets the size and all three flags; a flag left
    // from the round before would change the result. DestRect needs no paint, and the form stays
    // hidden.
    for (const auto& c : cases) {
        image->Picture()->Bitmap()->SetSize(c.pw, c.ph);
        image->SetCenter(c.center);
        image->SetStretch(c.stretch);
        image->SetProportional(c.proportional);
        EXPECT_EQ(image->DestRect(), c.expected)
            << c.pw << "x" << c.ph << " c" << c.center << " s" << c.stretch << " p" << c.proportional;
    }
}

TEST_F(Painting, ImageShowsItsBitmapAndIsOpaqueOnlyWhenTheBitmapCoversIt) {
    auto* image = Add<TImage>(10, 10, 20, 20);
    // The test draws straight into the image's own bitmap. The image has to notice such changes by
    // itself, both to update its opaque flag and to repaint.
    TBitmap* bmp = image->Picture()->Bitmap();
    bmp->SetSize(20, 20);
    bmp->Canvas()->Brush()->SetColor(clTeal);
    bmp->Canvas()->FillRect(TRect(0, 0, 20, 20));
    EXPECT_TRUE(image->ControlStyle().Contains(csOpaque));
    form->Show();
    Pump();
    EXPECT_EQ(ScreenPixel(20, 20), Rgb(clTeal));
    // The bitmap now covers only the top left 5 by 5 of the 20 by 20 image. Were the flag still
    // set, the area behind the rest could be skipped when the form paints, and old teal would
    // remain.
    bmp->SetSize(5, 5);
    EXPECT_FALSE(image->ControlStyle().Contains(csOpaque));
    Pump();
    EXPECT_EQ(ScreenPixel(25, 25), Rgb(clWhite)) << "the uncovered part shows the form";
}

TEST_F(Painting, AGraphicControlsCanvasDrawsOnItsParentsWindowOutsidePainting) {
    auto* swatch = Add<TSwatch>(30, 40, 20, 20);
    form->Show();
    Pump();
    TCanvas* c = swatch->Canvas();
    c->Brush()->SetColor(clOlive);
    // The rectangle is far larger than the swatch, which ends at 50,60. Pixel 55,45 lies inside
    // the rectangle but outside the swatch, so it shows whether the clipping works.
    c->FillRect(TRect(0, 0, 100, 100));
    EXPECT_EQ(ScreenPixel(35, 45), Rgb(clOlive));
    EXPECT_EQ(ScreenPixel(55, 45), Rgb(clWhite)) << "clipped to the control";
    EXPECT_TRUE(c->HandleAllocated());
    // The canvas still holds its device context after drawing and gives it up here. Code that
    // draws outside a paint should therefore ask the canvas for its handle again and not keep an
    // old one.
    FreeDeviceContexts();
    EXPECT_FALSE(c->HandleAllocated()) << "the device context goes back after the message";
}

TEST_F(Painting, ShapesKeepTheirProportionsAndPanelsPlaceTheirCaptionOrLetTheParentShow) {
    auto* circle = Add<TShape>(0, 0, 40, 20);
    // The shape is 40 by 20, so the circle has a diameter of 20 and lies centred in columns 10 to
    // 30. Column 3 is inside the control but outside the circle.
    circle->SetShape(stCircle);
    circle->Brush()->SetColor(clLime);
    auto* rect = Add<TShape>(0, 30, 40, 20);
    rect->Brush()->SetColor(clLime);
    rect->Pen()->SetColor(clRed);
    auto* see = Add<TPanel>(50, 0, 40, 40);
    see->SetColor(clBlue);
    see->SetBevelOuter(bvNone);
    // The panel's own blue is hidden by this setting but not lost: turning it off later brings the
    // blue back without setting the colour again.
    see->SetParentBackground(true);
    struct Caption {
        TAlignment alignment;
        int inkFrom, inkTo; // where the text may be, in the panel's columns
    };
    // The ranges leave room for different font widths. Only the side of the 100 pixel panel where
    // the text falls matters, not its exact columns.
    const Caption captions[] = {{taLeftJustify, 0, 30}, {taCenter, 30, 70}, {taRightJustify, 70, 100}};
    std::vector<TPanel*> panels;
    for (size_t i = 0; i < std::size(captions); ++i) {
        auto* p = Add<TPanel>(100, int(i) * 30, 100, 20);
        p->SetBevelOuter(bvNone);
        p->SetColor(clWhite);
        p->Font()->SetColor(clBlack);
        p->SetAlignment(captions[i].alignment);
        p->SetCaption("MM");
        panels.push_back(p);
    }
    form->Show();
    Pump();
    EXPECT_EQ(ScreenPixel(20, 10), Rgb(clLime)) << "the circle is as wide as the shape is high";
    EXPECT_EQ(ScreenPixel(3, 10), Rgb(clWhite));
    EXPECT_EQ(ScreenPixel(3, 40), Rgb(clLime)) << "the rectangle fills the shape";
    EXPECT_EQ(ScreenPixel(0, 30), Rgb(clRed));
    EXPECT_EQ(ScreenPixel(70, 20), Rgb(clWhite)) << "a panel with ParentBackground shows its parent's colour";
    see->SetParentBackground(false);
    Pump();
    EXPECT_EQ(ScreenPixel(70, 20), Rgb(clBlue));
    for (size_t i = 0; i < panels.size(); ++i) {
        int first = -1, last = -1;
        // Columns run in the outer loop, so the first hit is the leftmost ink and the last hit is
        // the rightmost. Only pure black counts, so blended pixels at the edge of a letter are
        // ignored.
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 20; ++y)
                if (ScreenPixel(100 + x, int(i) * 30 + y) == Rgb(clBlack)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        // This must stop the test when no ink is found, because a last column of -1 would pass the
        // upper limit below.
        ASSERT_GE(first, 0) << i;
        EXPECT_GE(first, captions[i].inkFrom) << i;
        EXPECT_LT(last, captions[i].inkTo) << i;
    }
}

TEST_F(Painting, BevelShapesDrawTheirLines) {
    struct Case {
        TBevelShape shape;
        std::vector<std::pair<TPoint, TColor>> pixels;
    };
    const TColor dark = clBtnShadow, light = clBtnHighlight, none = clWhite;
    // Positions are relative to the bevel, which runs from 0 to 19. A frame is two outlines one
    // pixel apart, the dark one from 0 to 18 and the light one from 1 to 19, which is why 18,18 is
    // dark and 19,19 is light.
    const Case cases[] = {
        {bsBox, {{{0, 0}, dark}, {{19, 19}, light}, {{10, 10}, none}}},
        {bsFrame, {{{0, 0}, dark}, {{1, 1}, light}, {{18, 18}, dark}, {{19, 19}, light}, {{10, 10}, none}}},
        {bsTopLine, {{{5, 0}, dark}, {{5, 1}, light}, {{5, 10}, none}}},
        {bsBottomLine, {{{5, 18}, dark}, {{5, 19}, light}, {{5, 10}, none}}},
        {bsLeftLine, {{{0, 5}, dark}, {{1, 5}, light}, {{10, 5}, none}}},
        {bsRightLine, {{{18, 5}, dark}, {{19, 5}, light}, {{10, 5}, none}}},
        {bsSpacer, {{{0, 0}, none}, {{19, 19}, none}}},
    };
    auto* bevel = Add<TBevel>(20, 20, 20, 20);
    form->Show();
    for (const auto& c : cases) {
        // A single bevel goes through all the shapes, so each change has to erase the lines of the
        // shape before it. The spacer at the end shows this best, as it must leave nothing behind.
        bevel->SetShape(c.shape);
        Pump();
        for (const auto& [at, colour] : c.pixels)
            EXPECT_EQ(ScreenPixel(20 + at.x, 20 + at.y), Rgb(colour))
                << GetEnumName(VclTypeInfo((TBevelShape*)nullptr), c.shape) << " at " << at.x << "," << at.y;
    }
}
