// Image lists of the forms library: adding strips and masked images, drawing them (enabled and embossed),
// reading them back, telling the controls that use them, and reading one from a form stream.
#include <string>
#include <vector>

#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::VclTest;

namespace {

// A strip of `count` 8 x 8 images on an olive background, image i with a square of colours[i] inside.
std::unique_ptr<TBitmap> Strip(const std::vector<TColor>& colours) {
    // Each cell is 8 pixels wide and FillRect leaves out the right and bottom edges, so image 1
    // has its square at x 10 to 13, y 2 to 5. The two-pixel olive border puts the mask colour in
    // every corner, including the strip's bottom-left pixel, which the clDefault case relies on.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(8 * int(colours.size()), 8);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clOlive);
    c->FillRect(TRect(0, 0, b->Width(), 8));
    for (size_t i = 0; i < colours.size(); ++i) {
        c->Brush()->SetColor(colours[i]);
        c->FillRect(TRect(int(i) * 8 + 2, 2, int(i) * 8 + 6, 6));
    }
    return b;
}

class ImageLists : public VclTest {};

TEST_F(ImageLists, MaskedStripsDrawTransparentlyAndReadBack) {
    auto* list = New<TImageList>(nullptr);
    list->SetWidth(8);
    list->SetHeight(8);
    auto strip = Strip({clRed, clBlue, clLime});
    // AddMasked cuts the strip by the list's width, 24 / 8 = 3 images, and returns the index of
    // the first one added. The size therefore has to be set beforehand.
    EXPECT_EQ(list->AddMasked(strip.get(), clOlive), 0);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->AddMasked(Strip({clYellow}).get(), clDefault), 3) << "the bottom-left colour is the mask";
    EXPECT_EQ(list->Count(), 4);

    TBitmap target;
    target.SetPixelFormat(pf24bit);
    // Four images at a step of 10 leave two white columns after each, so neighbours cannot
    // overlap.
    target.SetSize(40, 10);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect(0, 0, 40, 10));
    for (int i = 0; i < 4; ++i)
        list->Draw(target.Canvas(), i * 10, 1, i);
    TColor expected[] = {clRed, clBlue, clLime, clYellow};
    for (int i = 0; i < 4; ++i) {
        // With the image's origin at (i * 10, 1), this probe is its pixel (4, 4), inside the
        // square. The next one is its pixel (0, 0), in the olive border, where the white must
        // survive.
        EXPECT_EQ(target.Canvas()->Pixels(i * 10 + 4, 5), expected[i]) << i;
        EXPECT_EQ(target.Canvas()->Pixels(i * 10, 1), clWhite) << "masked part, image " << i;
    }

    TBitmap back;
    ASSERT_TRUE(list->GetBitmap(1, &back));
    EXPECT_EQ(back.Width(), 8);
    EXPECT_EQ(back.Canvas()->Pixels(3, 3), clBlue);
    EXPECT_EQ(back.Canvas()->Pixels(0, 0), clBlack) << "no background colour: masked parts are black";
    list->SetBkColor(clAqua);
    ASSERT_TRUE(list->GetBitmap(1, &back));
    EXPECT_EQ(back.Canvas()->Pixels(0, 0), clAqua);
    EXPECT_FALSE(list->GetBitmap(9, &back));

    list->Delete(0);
    EXPECT_EQ(list->Count(), 3);
    // Three images remain, at 0 to 2, so 3 is the first index out of range. Delete raises for it,
    // while GetBitmap returns false and Draw does nothing.
    EXPECT_THROW(list->Delete(3), EInvalidOperation);
    list->Draw(target.Canvas(), 0, 0, 7); // nothing for a bad index
    list->SetWidth(16);
    EXPECT_EQ(list->Count(), 0) << "a new size empties the list";
    list->Free();
}

TEST_F(ImageLists, ADisabledImageIsEmbossed) {
    auto* list = New<TImageList>(nullptr);
    list->SetWidth(8);
    list->SetHeight(8);
    list->AddMasked(Strip({clRed}).get(), clOlive);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(10, 10);
    target.Canvas()->Brush()->SetColor(clBtnFace);
    target.Canvas()->FillRect(TRect(0, 0, 10, 10));
    list->Draw(target.Canvas(), 0, 0, 0, false);
    // The square covers 2 to 5 and its highlight copy 3 to 6. Both cover (3, 3), so the shadow
    // must be painted last; only the highlight reaches (6, 6).
    EXPECT_EQ(target.Canvas()->Pixels(3, 3), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(target.Canvas()->Pixels(6, 6), TColor(ColorToRGB(clBtnHighlight)))
        << "the highlight, one pixel down";
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), TColor(ColorToRGB(clBtnFace)));
    list->Free();
}

TEST_F(ImageLists, ControlsUsingAListHearOfItsChanges) {
    auto* list = New<TImageList>(nullptr);
    int changes = 0;
    auto link = std::make_unique<TChangeLink>();
    link->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, list);
        ++changes;
    };
    list->RegisterChanges(link.get());
    EXPECT_EQ(link->Sender, list);
    // One call adding two images counts as one change.
    list->AddMasked(Strip({clRed, clBlue}).get(), clOlive);
    EXPECT_EQ(changes, 1);
    list->BeginUpdate();
    // Both changes fall inside the update, and EndUpdate reports them as a single notification.
    list->Delete(0);
    list->Clear();
    EXPECT_EQ(changes, 1) << "held back while updating";
    list->EndUpdate();
    EXPECT_EQ(changes, 2);

    // A link that goes first leaves the list; a list that goes first leaves the link alone.
    link.reset();
    // This would call through a dangling pointer if the destroyed link were still registered.
    list->Clear();
    auto second = std::make_unique<TChangeLink>();
    list->RegisterChanges(second.get());
    list->Free();
    // The link outlives the list here, so its Sender must be cleared before its own destructor
    // runs.
    EXPECT_EQ(second->Sender, nullptr);
}

TEST_F(ImageLists, AListIsReadFromAFormStream) {
    auto* form = new TForm(Application, 0);
    ReadComponentFromText("object Form1: TForm\n"
                          "  object ImageList1: TImageList\n"
                          "    Height = 24\n    Width = 32\n    BkColor = clWhite\n    Masked = False\n"
                          "    Left = 40\n    Top = 16\n"
                          "  end\n"
                          "end\n",
                          form);
    auto* list = dynamic_cast<TImageList*>(form->FindComponent("ImageList1"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Width(), 32);
    EXPECT_EQ(list->Height(), 24);
    EXPECT_EQ(list->BkColor(), clWhite);
    EXPECT_FALSE(list->Masked());
    // Left is kept in the low 16 bits and Top in the high ones: 40 + 16 * 65536 = 1048616.
    EXPECT_EQ(list->DesignInfo(), 40 | 16 << 16);
    int cx = 0, cy = 0;
    // Asking the handle itself shows that the streamed size reached the underlying image list, not
    // just the properties.
    ImageList_GetIconSize(list->Handle(), &cx, &cy);
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 24);
}

} // namespace
