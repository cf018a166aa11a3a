// Forms with a skin provider for the provider's tests: a form of a chosen border style, icons, size,
// menu rows and BorderWidth, its provider read from a form stream as the program's forms get theirs, made
// at run time as the foreign-window hook makes one (right away, or by a window-creation hook when the form
// is first activated), or none at all; on the frame test skin, loaded before the form is made.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/kit/FrameKit.h"

namespace providertest {

enum class ProviderKind {
    None,      // no provider
    Streamed,  // read from the form's stream (construction, AfterConstruction, Loaded)
    RunTime,   // CreateAtRunTime right after the form's window exists
    AtActivate // CreateAtRunTime from a window-creation hook at the form's first activation
};

struct FormSpec {
    vcl::TFormBorderStyle Style = vcl::bsSizeable;
    vcl::TBorderIcons Icons{vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize};
    ProviderKind Provider = ProviderKind::Streamed;
    int Left = 40, Top = 30, Width = 320, Height = 240;
    int BorderWidth = 0;
    // Top items of a main menu ("Item1" ...); 0: no main menu.
    int MenuItems = 0;
    vcl::AnsiString Caption = "Provided form";
    bool Show = true;
};

// The form class the stream names; it records the messages its own procedure (behind the provider) gets.
class TProvidedForm : public vcl::TForm {
    VCL_CLASS(TProvidedForm, vcl::TForm)
public:
    explicit TProvidedForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner, 0) {}
    vcl::TMainMenu* MainMenu = nullptr;
    // Sees every message the form's own procedure gets, before it handles it.
    std::function<void(vcl::TMessage& Message)> OnOwnMessage;

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (OnOwnMessage)
            OnOwnMessage(Message);
        vcl::TForm::WndProc(Message);
    }

private:
    static void DescribeClass(vcl::TClassBuilder<TProvidedForm>& c);
};

class ProviderTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new form as Spec says (the previous one freed first), its provider in provider (nullptr for
    // None, and for AtActivate until the form was activated). Shown and idle when Spec.Show.
    TProvidedForm* MakeForm(const FormSpec& Spec = {});
    // The provider the form has now (after AtActivate's hook made one).
    skin::TsSkinProvider* CurrentProvider() const;
    void FreeForm();
    HWND Wnd() const { return form->Handle(); }

    // The skin, loaded in SetUp with SkinOptions (change them before calling SetUp of this class).
    frametest::FrameSkinOptions SkinOptions;
    std::unique_ptr<frametest::FrameSkin> skin;
    TProvidedForm* form = nullptr;
    skin::TsSkinProvider* provider = nullptr;
};

// The stream text of a form as Spec says, with a provider object when it is Streamed.
std::string FormStreamText(const FormSpec& Spec);

} // namespace providertest
