// The application's boxes are the system's message boxes, owned by the application window.
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"

using namespace vcl;

namespace {

// Calls DoneApplication before the base class's TearDown, so the application ends while the
// platform under the test is still up. The test gives its form to Application as owner and deletes
// nothing itself.
class ApplicationBox : public platform::testing::PlatformTest {
protected:
    void TearDown() override {
        DoneApplication();
        PlatformTest::TearDown();
    }
};

// A control whose handler for WM_USER raises.
class TFaulty : public TCustomControl {
    VCL_CLASS(TFaulty, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    // The text has no final stop; the box is expected to add one and read "JPEG error #53.".
    void WMUser(TMessage&) { throw Exception("JPEG error #53"); }

private:
    static void DescribeClass(TClassBuilder<TFaulty>& c) { c.Message(WM_USER, &TFaulty::WMUser); }
};

} // namespace

TEST_F(ApplicationBox, AnExceptionIsShownInTheSystemsBoxWithTheTitleAndTheProgramGoesOn) {
    Application->SetTitle("Ferrinax2");
    auto* form = new TForm(Application, 0);
    auto* faulty = new TFaulty(form);
    faulty->SetParent(form);
    form->Show();
    // Both start with values that fail the checks below, so a callback that did not run cannot
    // pass.
    HWND owner = nullptr;
    bool formEnabled = true;
    // The answer is set up before the message is sent, because SendMessageA returns only once the
    // box has closed. The owner and the disabled form can be read only inside the callback.
    auto& box = platform::testing::Dialogs()
                    .When("JPEG error #53.")
                    .Do([&](HWND dialog) {
                        owner = GetWindow(dialog, GW_OWNER);
                        formEnabled = IsWindowEnabled(form->Handle()) != FALSE;
                    })
                    .Press("OK");
    SendMessageA(faulty->Handle(), WM_USER, 0, 0);
    EXPECT_TRUE(box.Used());
    EXPECT_NE(box.SeenText().find("Ferrinax2"), std::string::npos) << box.SeenText();
    EXPECT_EQ(owner, Application->Handle());
    EXPECT_FALSE(formEnabled) << "the program's windows wait while the box is up";
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EXPECT_EQ(SendMessageA(faulty->Handle(), WM_NULL, 0, 0), 0) << "the control goes on working";
}
