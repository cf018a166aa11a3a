// Labels: sizing to the text, painting with layout, colour and transparency, and the caption's hot key
// focusing another control.
#include <functional>
#include <string>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormStream.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::VclTest;

namespace {

// Each test here starts with a borderless white form at the origin holding one label at (10, 10),
// so a point in the label plus its Left and Top is also a screen point. Expected sizes are
// measured with the label's own font instead of being written as pixel counts, and painting is
// judged by reading the screen back. SetUp leaves the form hidden: tests that look at pixels or
// the focus must show it and pump messages before they check anything.
class Labels : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(Application, 0);
        form->SetBorderStyle(bsNone);
        form->SetColor(clWhite);
        form->SetBounds(0, 0, 300, 200);
        label = new TLabel(form);
        label->SetParent(form);
        label->SetBounds(10, 10, 100, 40);
    }
    // The size the label's font gives a text on one line.
    TSize Extent(const AnsiString& text) {
        // The bitmap serves just to get a canvas to measure on, so one pixel is enough. The font
        // is read at the time of the call, so a measure taken before a font change is out of date
        // after it.
        TBitmap b;
        b.SetSize(1, 1);
        b.Canvas()->SetFont(label->Font());
        return b.Canvas()->TextExtent(text);
    }
    // The rows of the label (in its own coordinates) that hold a pixel of the font's colour.
    std::pair<int, int> InkRows() {
        // Both stay -1 when no row has ink. The scan looks for pixel value 0, so it finds black
        // text and no other colour.
        int first = -1, last = -1;
        for (int y = 0; y < label->Height(); ++y)
            for (int x = 0; x < label->Width(); ++x)
                if (ScreenPixel(label->Left() + x, label->Top() + y) == 0) {
                    if (first < 0)
                        first = y;
                    // Overwritten on each inked row, so it ends as the lowest one even if blank
                    // rows lie between strokes.
                    last = y;
                    // One inked pixel settles the row; the rest of it need not be read.
                    break;
                }
        return {first, last};
    }
    TForm* form = nullptr;
    TLabel* label = nullptr;
};

} // namespace

TEST_F(Labels, AutoSizeFitsTheTextAndKeepsTheEdgeItIsAlignedTo) {
    // Expected bounds are functions because they must be worked out after the label has been
    // replaced and set up. They capture the fixture, not the label pointer, which changes with
    // each case.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        AnsiString caption;
        std::function<TRect()> expected;
    };
    // A label starts each case at 10 to 110 across. Right-justified text keeps the 110, so its
    // left edge becomes 110 minus the text width; the other sized cases keep the left edge at 10.
    const Case cases[] = {
        {"plain", [] {}, "Porta serial",
         [this] { return TRect(10, 10, 10 + Extent("Porta serial").cx, 10 + Extent("P").cy); }},
        {"hot key mark left out", [] {}, "&Porta",
         [this] { return TRect(10, 10, 10 + Extent("Porta").cx, 10 + Extent("P").cy); }},
        {"mark shown without ShowAccelChar", [this] { label->SetShowAccelChar(false); }, "&Porta",
         [this] { return TRect(10, 10, 10 + Extent("&Porta").cx, 10 + Extent("P").cy); }},
        {"empty caption keeps one line", [this] { label->SetCaption("x"); }, "",
         [this] { return TRect(10, 10, 10 + Extent(" ").cx, 10 + Extent(" ").cy); }},
        {"right-justified keeps its right edge", [this] { label->SetAlignment(taRightJustify); }, "Porta",
         [this] { return TRect(110 - Extent("Porta").cx, 10, 110, 10 + Extent("P").cy); }},
        {"word wrap breaks lines at the width",
         [this] {
             // Two pixels more than one word leaves no room for the second, so the text takes two
             // lines and the width then shrinks to the word itself.
             label->SetWordWrap(true);
             label->SetWidth(Extent("Modelo").cx + 2);
         },
         "Modelo Modelo",
         [this] { return TRect(10, 10, 10 + Extent("Modelo").cx, 10 + 2 * Extent("M").cy); }},
        {"no auto size", [this] { label->SetAutoSize(false); }, "Porta",
         [] { return TRect(10, 10, 110, 50); }},
    };
    for (const auto& c : cases) {
        // A fresh label for each case keeps one case's alignment, wrapping or accelerator setting
        // out of the next.
        label->Free();
        label = new TLabel(form);
        label->SetParent(form);
        label->SetBounds(10, 10, 100, 40);
        c.setUp();
        // The caption comes after the case's settings, so the sizing it sets off already works
        // under them.
        label->SetCaption(c.caption);
        EXPECT_EQ(label->BoundsRect(), c.expected()) << c.what;
    }

    // A bigger font makes the label bigger.
    label->SetAutoSize(true);
    label->SetCaption("Porta");
    int before = label->Height();
    // The change is made on the font object, not through the label, so the label has to be told of
    // it to resize. The width check below then measures with the doubled font.
    label->Font()->SetSize(label->Font()->Size() * 2);
    EXPECT_GT(label->Height(), before);
    EXPECT_EQ(label->Width(), Extent("Porta").cx);
}

TEST_F(Labels, AnOpaqueLabelFillsItselfAndLayoutPlacesTheText) {
    // With automatic sizing the label would shrink to its text and leave the layout no spare
    // height to place it in.
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 100, 60);
    label->SetCaption("Mm");
    label->SetColor(clYellow);
    // Black is what InkRows looks for, and it stands apart from both the yellow label and the
    // white form.
    label->Font()->SetColor(clBlack);
    form->Show();
    Pump();
    // The label ends at 110 across and 70 down, so this point is two pixels inside its far corner,
    // away from the text at the left.
    EXPECT_EQ(ScreenPixel(108, 68), COLORREF(clYellow)) << "opaque: filled with its colour";
    int lineHeight = Extent("Mm").cy;
    // Glyphs don't fill their line exactly, so each edge of the ink gets a range: the two
    // "AtLeast" bounds are inclusive, the two "AtMost" ones exclusive. With a line height of 16,
    // centred text must lie within rows 22 to 37 and bottom text within rows 44 to 59.
    struct Case {
        TTextLayout layout;
        int firstAtMost, lastAtLeast, firstAtLeast, lastAtMost;
    };
    const Case cases[] = {
        {tlTop, lineHeight, 0, 0, lineHeight},
        {tlCenter, 60 / 2 + lineHeight / 2, 60 / 2 - lineHeight / 2, (60 - lineHeight) / 2,
         (60 + lineHeight) / 2},
        {tlBottom, 60, 60 - lineHeight, 60 - lineHeight, 60},
    };
    for (const auto& c : cases) {
        label->SetLayout(c.layout);
        Pump();
        auto [first, last] = InkRows();
        // Stops here when nothing was drawn, before -1 is compared with the ranges.
        ASSERT_GE(first, 0) << c.layout;
        EXPECT_GE(first, c.firstAtLeast) << c.layout;
        EXPECT_LT(last, c.lastAtMost) << c.layout;
        EXPECT_LT(first, c.firstAtMost) << c.layout;
        EXPECT_GE(last, c.lastAtLeast) << c.layout;
    }

    label->SetTransparent(true);
    Pump();
    EXPECT_FALSE(label->ControlStyle().Contains(csOpaque));
    EXPECT_EQ(ScreenPixel(108, 68), COLORREF(clWhite)) << "transparent: the form shows through";
}

TEST_F(Labels, TheCaptionsHotKeyFocusesTheFocusControl) {
    // This panel holds the focus at the start, so a focus change made by the hot key can be told
    // from no change.
    auto* first = new TPanel(form);
    first->SetParent(form);
    first->SetBounds(10, 100, 50, 30);
    auto* target = new TPanel(form);
    target->SetParent(form);
    target->SetBounds(100, 100, 50, 30);
    label->SetCaption("&Nome:");
    label->SetFocusControl(target);
    form->Show();
    first->SetFocus();
    auto press = [](char ch) {
        // The cast keeps a character above 0x7F from turning into a negative code.
        platform::user::InjectChar(static_cast<unsigned char>(ch));
        Application->ProcessMessages();
    };

    press('x');
    EXPECT_TRUE(first->Focused()) << "another key does nothing";
    // Each refused key leaves the focus on the first panel, so the next step starts from the same
    // state. The one key that is accepted has to come last.
    label->SetShowAccelChar(false);
    press('N');
    EXPECT_TRUE(first->Focused()) << "without ShowAccelChar there is no hot key";
    label->SetShowAccelChar(true);
    label->SetEnabled(false);
    press('n');
    EXPECT_TRUE(first->Focused()) << "a disabled label does not answer";
    label->SetEnabled(true);
    press('n');
    EXPECT_TRUE(target->Focused()) << "either case";

    target->Free();
    EXPECT_EQ(label->FocusControl(), nullptr) << "the label hears of its control's end";
}

TEST(HotKeys, TheMarkedCharacterIsTheHotKey) {
    struct Case {
        const char* caption;
        WORD key;
        bool accel;
    };
    // A doubled mark is a literal ampersand, so "A && B" has no hot key while "A && &B" has B. A
    // mark at the very end marks nothing. The last two rows pair the upper and lower case codes of
    // one accented letter, so case folding must reach beyond ASCII.
    const Case cases[] = {
        {"&Porta", 'P', true},    {"&Porta", 'p', true},    {"Po&rta", 'R', true}, {"Porta", 'P', false},
        {"A && B", 'B', false},   {"A && &B", 'B', true},   {"Fim&", 0, false},    {"&Sim", 'N', false},
        {"&\xC1rea", 0xC1, true}, {"&\xE1rea", 0xC1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAccel(c.key, c.caption), c.accel) << c.caption << " " << c.key;
}

TEST_F(Labels, AStreamedLabelIsSizedOnceLoadedAndFindsItsFocusControl) {
    ReadComponentFromText(R"(object F: TForm
  object Nome: TLabel
    Left = 8
    Top = 8
    Caption = '&Nome'
    FocusControl = Campo
    Layout = tlCenter
    Transparent = True
    WordWrap = True
  end
  object Campo: TPanel
    Left = 8
    Top = 40
  end
end
)",
                          form, "Label.dfm");
    auto* nome = dynamic_cast<TLabel*>(form->FindComponent("Nome"));
    ASSERT_NE(nome, nullptr);
    EXPECT_EQ(nome->FocusControl(), form->FindComponent("Campo")) << "a reference to a component read later";
    EXPECT_TRUE(nome->Transparent());
    EXPECT_EQ(nome->Layout(), tlCenter);
    // The stream gives no width or height, so the size comes from the caption, without its mark.
    // Word wrap has no effect on a single word, and the layout doesn't move the bounds.
    EXPECT_EQ(nome->BoundsRect(), TRect(8, 8, 8 + Extent("Nome").cx, 8 + Extent("N").cy));
}
