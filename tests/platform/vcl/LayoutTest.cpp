// Placement of children: alignment to the edges of the client area and anchors that follow a resize.
#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::VclTest;

namespace {

// Children are placed in a borderless form of 300 by 200, so its client area matches its bounds
// and expected positions can be worked out by plain subtraction. The form is shown before children
// are added, and the tests read positions straight after a setter without pumping messages, so
// placement has to be finished when the setter returns.
class Layout : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(Application, 0);
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 300, 200);
        form->Show();
    }
    // The form owns each panel, even one nested in another panel; the parent decides what its
    // coordinates are relative to.
    TPanel* Add(int x, int y, int w, int h, TWinControl* parent = nullptr) {
        auto* p = new TPanel(form);
        p->SetParent(parent ? parent : form);
        p->SetBounds(x, y, w, h);
        return p;
    }
    TForm* form = nullptr;
};

} // namespace

TEST_F(Layout, AlignedChildrenShareTheClientAreaEdgeByEdge) {
    auto* top2 = Add(0, 50, 10, 20);
    auto* top1 = Add(0, 10, 10, 30);
    auto* bottom = Add(0, 0, 10, 25);
    auto* left = Add(0, 0, 40, 10);
    auto* right = Add(0, 0, 60, 10);
    auto* client = Add(0, 0, 10, 10);
    // Aligned together (as a form stream does), the top ones go in the order of their tops.
    form->DisableAlign();
    // The lower panel is aligned first on purpose: its top of 50 against 10 must still put it
    // second.
    top2->SetAlign(alTop);
    top1->SetAlign(alTop);
    bottom->SetAlign(alBottom);
    left->SetAlign(alLeft);
    right->SetAlign(alRight);
    client->SetAlign(alClient);
    form->EnableAlign();
    // The tops use 30 + 20 rows and the bottom 25, which leaves rows 50 to 175 for the sides. Left
    // takes 40 columns and right 60, so the client panel gets columns 40 to 240.
    EXPECT_EQ(top1->BoundsRect(), TRect(0, 0, 300, 30));
    EXPECT_EQ(top2->BoundsRect(), TRect(0, 30, 300, 50));
    EXPECT_EQ(bottom->BoundsRect(), TRect(0, 175, 300, 200));
    EXPECT_EQ(left->BoundsRect(), TRect(0, 50, 40, 175));
    EXPECT_EQ(right->BoundsRect(), TRect(240, 50, 300, 175));
    EXPECT_EQ(client->BoundsRect(), TRect(40, 50, 240, 175));

    form->SetBounds(0, 0, 400, 300);
    // The extra 100 in each direction goes to the client panel; the others keep their thickness.
    EXPECT_EQ(client->BoundsRect(), TRect(40, 50, 340, 275));
    EXPECT_EQ(bottom->BoundsRect(), TRect(0, 275, 400, 300));
    top1->SetVisible(false);
    EXPECT_EQ(top2->BoundsRect(), TRect(0, 0, 400, 20)) << "a hidden control gives up its place";
}

TEST_F(Layout, AnchoredChildrenFollowTheEdgesTheyAreAnchoredTo) {
    // No anchors are set here, so this one shows the default: it stays by the left and top edges.
    auto* fixed = Add(10, 10, 50, 20);
    // Its right edge is 50 from the form's and its bottom 30 from the form's. At 350 by 240 that
    // puts it at 350 - 50 - 50 = 250 and 240 - 30 - 20 = 190.
    auto* rightBottom = Add(200, 150, 50, 20);
    rightBottom->SetAnchors(TAnchors{akRight, akBottom});
    // Anchored on both sides, it keeps 10 free at each, so its width grows from 280 to 330.
    auto* stretched = Add(10, 50, 280, 20);
    stretched->SetAnchors(TAnchors{akLeft, akTop, akRight});
    auto* tall = Add(10, 80, 20, 100);
    tall->SetAnchors(TAnchors{akLeft, akTop, akBottom});
    form->SetBounds(0, 0, 350, 240);
    EXPECT_EQ(fixed->BoundsRect(), TRect(10, 10, 60, 30));
    EXPECT_EQ(rightBottom->BoundsRect(), TRect(250, 190, 300, 210));
    EXPECT_EQ(stretched->BoundsRect(), TRect(10, 50, 340, 70));
    EXPECT_EQ(tall->BoundsRect(), TRect(10, 80, 30, 220));
    form->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(rightBottom->BoundsRect(), TRect(200, 150, 250, 170)) << "back where it was";
    // The right edge is now at 150, which is 150 from the form's edge; at a width of 320 the left
    // edge becomes 320 - 150 - 50 = 120.
    rightBottom->SetLeft(100);
    form->SetBounds(0, 0, 320, 200);
    EXPECT_EQ(rightBottom->Left(), 120) << "a control moved by hand keeps its new distance";
}

TEST_F(Layout, PanelsPlaceAlignedChildrenInsideTheirBevels) {
    auto* panel = Add(0, 0, 100, 60);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    auto* child = Add(0, 0, 10, 10, panel);
    child->SetAlign(alClient);
    // Two bevels of width 2 take 4 pixels from each side.
    EXPECT_EQ(child->BoundsRect(), TRect(4, 4, 96, 56));
    child->SetAlign(alNone);
    child->SetBounds(70, 10, 20, 20);
    child->SetAnchors(TAnchors{akTop, akRight});
    panel->SetWidth(120);
    // The child's right edge was 10 from the panel's, so at a width of 120 it ends at 110. Aligned
    // children are inset by the bevels, anchored ones are not.
    EXPECT_EQ(child->BoundsRect(), TRect(90, 10, 110, 30))
        << "anchors measure from the client area, bevels or not";
}
