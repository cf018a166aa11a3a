/*
 * Checks that a control without a window handle of its own can still be clicked by name and listed
 * in the window tree. The fixture nests a shape in a panel in a form, shows the form and runs the
 * queue dry, so both tests start from the same layout. One test follows a click into the panel's
 * message log, and the other compares the whole formatted tree as text.
 */
#include "platform/display/Inspect.h"
#include "platform/rtl/AnsiString.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace platform::testing {
namespace {

using namespace vcl;

class FormTargets : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        form = new TForm(Application, 0);
        form->SetName("FDemo");
        form->SetCaption("Demonstração"_ansi);
        form->SetBounds(100, 100, 300, 200);
        panel = new TPanel(form);
        panel->SetName("PnTopo");
        panel->SetParent(form);
        panel->SetBounds(10, 10, 200, 80);
        panel->SetCaption("Topo");
        shape = new TShape(form);
        shape->SetName("ShMarca");
        shape->SetParent(panel);
        shape->SetBounds(20, 20, 40, 30);
        form->Show();
        RunUntilIdle();
    }
    void TearDown() override {
        // The form is owned by Application and itself owns the panel and the shape, so nothing
        // here deletes them.
        DoneApplication();
        PlatformTest::TearDown();
    }
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TShape* shape = nullptr;
};

TEST_F(FormTargets, ControlsAreFoundByNameEvenWithoutAWindow) {
    MessageSpy spy(panel->Handle());
    Click(Target::Name("ShMarca"));
    auto down = std::find_if(spy.Log().begin(), spy.Log().end(),
                             [](const MessageSpy::Entry& e) { return e.msg == WM_LBUTTONDOWN; });
    ASSERT_NE(down, spy.Log().end()) << "the click reached the shape's parent window";
    // The click lands in the middle of the shape, in the panel's coordinates: 20 + 40/2 = 40 and
    // 20 + 30/2 = 35.
    EXPECT_EQ(down->lParam, MAKELPARAM(40, 35));

    display::Node node;
    ASSERT_TRUE(FindControl("PnTopo", node));
    EXPECT_EQ(node.hwnd, panel->Handle());
    shape->SetVisible(false);
    EXPECT_NONFATAL_FAILURE(Click(Target::Name("ShMarca")), "the control named ShMarca is not visible");
}

// The forms library describes its controls, those without a window included, in tree order.
TEST_F(FormTargets, TheTreeDescribesEveryControl) {
    // Disabling the panel alone must also show as enabled=0 on the shape's line, since the shape
    // sits inside it.
    panel->SetEnabled(false);
    EXPECT_EQ(display::FormatTree(display::WindowTree()),
              "window \"TForm\" \"Demonstração\" (100,100)-(400,300) visible=1 enabled=1 Name=\"FDemo\" "
              "ClassName=\"TForm\" Color=0xFF00000F Font.Color=0xFF000008\n"
              "  window \"TPanel\" \"Topo\" (114,133)-(314,213) visible=1 enabled=0 Name=\"PnTopo\" "
              "ClassName=\"TPanel\" Color=0xFF00000F Font.Color=0xFF000008\n"
              "    control \"ShMarca\" (134,153)-(174,183) visible=1 enabled=0 Name=\"ShMarca\" "
              "ClassName=\"TShape\" Color=0xFF00000F Font.Color=0xFF000008\n"
              "window \"TApplication\" \"test_platform_testing\" (512,384)-(512,384) visible=0 enabled=1\n");
}

} // namespace
} // namespace platform::testing
