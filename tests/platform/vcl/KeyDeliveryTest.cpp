// Keys given through the test pump reach the forms library's key handling as in the program's own loop.
#include "platform/testing/Input.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace platform::testing;

namespace {

class KeyDelivery : public PlatformTest {
protected:
    void TearDown() override {
        DoneApplication();
        PlatformTest::TearDown();
    }
};

TEST_F(KeyDelivery, DialogKeysTypedThroughInputScriptsReachTheForm) {
    auto* form = new TForm(Application, 0);
    form->SetBounds(30, 30, 300, 200);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 120, 21);
    auto* second = new TEdit(form);
    second->SetParent(form);
    second->SetBounds(10, 40, 120, 21);
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetBounds(10, 80, 75, 25);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&clicks](TObject*) { ++clicks; };
    form->Show();
    RunUntilIdle();
    edit->SetFocus();
    RunUntilIdle();

    PressKeys("Tab");
    RunUntilIdle();
    EXPECT_TRUE(second->Focused());

    PressKeys("Enter");
    RunUntilIdle();
    EXPECT_EQ(clicks, 1);

    // The program's own hook on messages sees them first and may keep them.
    Application->OnMessage = [](MSG& Msg, bool& Handled) { Handled = Msg.message == WM_KEYDOWN; };
    PressKeys("Enter");
    RunUntilIdle();
    EXPECT_EQ(clicks, 1);
}

} // namespace
