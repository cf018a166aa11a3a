// Size constraints honoured whenever a control is sized, the drag kind, and the creating state while a
// windowed control makes its window.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;

namespace {

// Gives each test a form of 400 by 300 that Application owns. The controls under test are made on
// it, so their limits work against a known size, and the one test that deletes its controls does
// so to start each case afresh.
class Constraints : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(Application, 0);
        form->SetBounds(0, 0, 400, 300);
    }
    TForm* form = nullptr;
};

// Zero stands for no limit on that side: the first case asks for 10 by 500 with four zeros and
// gets it.
struct Limits {
    int minW, maxW, minH, maxH;
};

// Each setter may resize the control at once, so the control can already have changed size here.
// Callers set the bounds again before they measure.
void Apply(TControl* c, const Limits& l) {
    c->Constraints()->SetMinWidth(l.minW);
    c->Constraints()->SetMaxWidth(l.maxW);
    c->Constraints()->SetMinHeight(l.minH);
    c->Constraints()->SetMaxHeight(l.maxH);
}

TEST_F(Constraints, EverySizeChangeIsClampedForWindowedAndGraphicControls) {
    struct Case {
        Limits limits;
        int w, h;
        int expectW, expectH;
    };
    // In the crossed case a width of 100 meets maximum 80 and minimum 90 and ends at 90, as if cut
    // to the maximum first and then raised to the minimum.
    const Case cases[] = {
        {{0, 0, 0, 0}, 10, 500, 10, 500},   // no limits
        {{50, 0, 20, 0}, 10, 5, 50, 20},    // minimums
        {{0, 80, 0, 40}, 200, 100, 80, 40}, // maximums
        {{50, 80, 20, 40}, 60, 30, 60, 30}, // inside
        {{90, 80, 0, 0}, 100, 10, 90, 10},  // crossed limits: the minimum wins
    };
    for (int windowed = 0; windowed < 2; ++windowed) {
        for (const Case& c : cases) {
            TControl* control = windowed ? static_cast<TControl*>(new TPanel(form)) : new TBevel(form);
            control->SetParent(form);
            // No case expects a width of 30, so a second SetBounds that did nothing would be
            // noticed.
            control->SetBounds(5, 5, 30, 30);
            Apply(control, c.limits);
            control->SetBounds(7, 9, c.w, c.h);
            // Clamping touches the size only; the new position must be taken as given.
            EXPECT_EQ(control->Left(), 7);
            EXPECT_EQ(control->Top(), 9);
            EXPECT_EQ(control->Width(), c.expectW) << (windowed ? "panel " : "bevel ") << c.w << "x" << c.h;
            EXPECT_EQ(control->Height(), c.expectH) << (windowed ? "panel " : "bevel ") << c.w << "x" << c.h;
            delete control;
        }
    }
}

TEST_F(Constraints, NewLimitsApplyAtOnceAndAlignmentObeysThem) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 50);
    // No SetBounds follows: the setter itself has to shrink the panel from 100 to 80.
    panel->Constraints()->SetMaxWidth(80);
    EXPECT_EQ(panel->Width(), 80);
    RECT r{};
    GetWindowRect(panel->Handle(), &r);
    EXPECT_EQ(r.right - r.left, 80) << "the window follows";

    auto* client = new TPanel(form);
    client->SetParent(form);
    client->Constraints()->SetMaxHeight(60);
    // Client alignment would fill the form's height, yet the panel must stop at 60.
    client->SetAlign(alClient);
    EXPECT_EQ(client->Height(), 60);

    // Published: reachable by name as a form stream sets it.
    TObject* byName = GetObjectProp(panel, "Constraints");
    ASSERT_EQ(byName, panel->Constraints());
    SetOrdProp(byName, "MinHeight", 70);
    EXPECT_EQ(panel->Height(), 70);
    panel->Constraints()->SetMinHeight(-5);
    EXPECT_EQ(panel->Constraints()->MinHeight(), 0) << "no negative limits";
}

TEST_F(Constraints, AFormReportsItsLimitsAsTrackingSizes) {
    form->Constraints()->SetMinWidth(250);
    form->Constraints()->SetMinHeight(150);
    form->Constraints()->SetMaxWidth(600);
    MINMAXINFO info{};
    // Stands in for the sizes the system proposes, with values that the form has to replace.
    info.ptMinTrackSize = {10, 10};
    info.ptMaxTrackSize = {5000, 5000};
    SendMessageA(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 250);
    EXPECT_EQ(info.ptMinTrackSize.y, 150);
    EXPECT_EQ(info.ptMaxTrackSize.x, 600);
    // The maximum height was left at zero. Copied as it is, that zero would allow the window no
    // height.
    EXPECT_NE(info.ptMaxTrackSize.y, 0) << "a free side keeps the system's limit";

    // A size asked of the window directly is held to the limits too.
    SetWindowPos(form->Handle(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(form->Width(), 250);
    EXPECT_EQ(form->Height(), 150);
}

TEST_F(Constraints, DragKindIsDragUnlessSetToDock) {
    auto* panel = new TPanel(form);
    EXPECT_EQ(panel->DragKind(), dkDrag);
    SetEnumProp(panel, "DragKind", "dkDock");
    EXPECT_EQ(panel->DragKind(), dkDock);
}

// Notes whether csCreating is set while its window is made and when the window's first messages come.
class TCreationProbe : public TCustomControl {
    VCL_CLASS(TCreationProbe, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    // Both flags start false, so a hook that never ran fails the test.
    bool inCreateWnd = false;
    bool inWmCreate = false;

protected:
    void CreateWnd() override {
        // Read before the inherited call makes the window, so the state must be set by whoever
        // calls CreateWnd.
        inCreateWnd = ControlState().Contains(csCreating);
        TCustomControl::CreateWnd();
    }
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_CREATE)
            inWmCreate = ControlState().Contains(csCreating);
        TCustomControl::WndProc(Message);
    }
};

TEST_F(Constraints, CreatingIsInTheControlStateOnlyWhileTheWindowIsMade) {
    auto* probe = new TCreationProbe(form);
    probe->SetParent(form);
    EXPECT_FALSE(probe->ControlState().Contains(csCreating));
    // Makes the window before it returns, so both notes are filled in by the next line.
    probe->HandleNeeded();
    EXPECT_TRUE(probe->inCreateWnd);
    EXPECT_TRUE(probe->inWmCreate);
    EXPECT_FALSE(probe->ControlState().Contains(csCreating));
}

} // namespace
