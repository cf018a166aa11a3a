/*
 * Turns a form specification into stream text and reads a live form from it, with a skin provider
 * attached in the way the specification asks. MakeForm frees the previous form, sets the hook
 * procedure, streams the form, creates its window and then asks the form for its provider by
 * message. The hook procedure is shared with the skin library, so MakeForm sets it for each form
 * and TearDown puts the pass-through back.
 */
#include "tests/skin/forms/ProviderFixture.h"

#include <sstream>

#include "platform/vcl/FormStream.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace providertest {

void TProvidedForm::DescribeClass(vcl::TClassBuilder<TProvidedForm>& c) {
    c.Field("MainMenu", &TProvidedForm::MainMenu);
}

namespace {

const char* StyleName(vcl::TFormBorderStyle Style) {
    static const char* const names[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                        "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    // The style's ordinal is the index, unchecked, so the table must follow the enum's order.
    return names[int(Style)];
}

std::string IconsText(vcl::TBorderIcons Icons) {
    static const char* const names[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
    std::string s = "[";
    for (int i = 0; i < 4; ++i) {
        if (!Icons.Contains(vcl::TBorderIcon(i)))
            continue;
        // More than the opening bracket means an icon is already there: biSystemMenu and
        // biMaximize give "[biSystemMenu, biMaximize]", an empty set gives "[]".
        if (s.size() > 1)
            s += ", ";
        s += names[i];
    }
    return s + "]";
}

// The window-creation hook of an AtActivate form: a run-time provider for a form that has none, as the
// foreign-window hook will make one.
LRESULT CALLBACK MakeProviderAtActivate(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HCBT_ACTIVATE) {
        auto* form = dynamic_cast<vcl::TCustomForm*>(vcl::FindControl(reinterpret_cast<HWND>(WParam)));
        if (form &&
            form->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_QUERYPROVIDER), 0) == 0)
            skin::TsSkinProvider::CreateAtRunTime(form);
    }
    // Windows takes a nonzero result from a CBT hook as a refusal of the activation, so the next
    // hook's answer is passed on unchanged.
    return CallNextHookEx(skin::CbtHookHandle, Code, WParam, LParam);
}

} // namespace

std::string FormStreamText(const FormSpec& Spec) {
    std::ostringstream s;
    s << "object ProvidedForm: TProvidedForm\n"
      << "  Left = " << Spec.Left << "\n  Top = " << Spec.Top << "\n  Width = " << Spec.Width
      << "\n  Height = " << Spec.Height << "\n  BorderStyle = " << StyleName(Spec.Style)
      << "\n  BorderIcons = " << IconsText(Spec.Icons) << "\n  BorderWidth = " << Spec.BorderWidth
      << "\n  Caption = '" << Spec.Caption.c_str() << "'\n";
    if (Spec.MenuItems > 0)
        s << "  Menu = MainMenu\n";
    if (Spec.MenuItems > 0) {
        s << "  object MainMenu: TMainMenu\n";
        for (int i = 1; i <= Spec.MenuItems; ++i)
            s << "    object Item" << i << ": TMenuItem\n      Caption = 'Item" << i << "'\n    end\n";
        s << "  end\n";
    }
    if (Spec.Provider == ProviderKind::Streamed)
        s << "  object sSkinProvider1: TsSkinProvider\n  end\n";
    s << "end\n";
    return s.str();
}

void ProviderTest::SetUp() {
    PlatformTest::SetUp();
    vcl::RegisterClasses({TProvidedForm::StaticClass(), skin::TsSkinProvider::StaticClass(),
                          vcl::TMainMenu::StaticClass(), vcl::TMenuItem::StaticClass()});
    skin = std::make_unique<frametest::FrameSkin>(SkinOptions);
}

void ProviderTest::TearDown() {
    // The form goes while its skin is still loaded, and the application is closed only after both.
    FreeForm();
    skin::CbtHookProcedure = skin::PassCbtHook;
    skin.reset();
    vcl::DoneApplication();
    PlatformTest::TearDown();
}

void ProviderTest::FreeForm() {
    if (form)
        form->Free();
    form = nullptr;
    provider = nullptr;
}

TProvidedForm* ProviderTest::MakeForm(const FormSpec& Spec) {
    FreeForm();
    // Set before the window exists, since showing the form is what activates it and runs the hook.
    skin::CbtHookProcedure =
        Spec.Provider == ProviderKind::AtActivate ? MakeProviderAtActivate : skin::PassCbtHook;
    form = new TProvidedForm(nullptr);
    vcl::ReadComponentFromText(FormStreamText(Spec), form);
    form->HandleNeeded();
    if (Spec.Provider == ProviderKind::RunTime)
        skin::TsSkinProvider::CreateAtRunTime(form);
    provider = CurrentProvider();
    if (Spec.Show) {
        form->Show();
        platform::testing::RunUntilIdle();
        // Asked again because the activation in Show may have made the provider only now.
        provider = CurrentProvider();
    }
    return form;
}

skin::TsSkinProvider* ProviderTest::CurrentProvider() const {
    if (!form)
        return nullptr;
    LRESULT answer = form->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_QUERYPROVIDER), 0);
    return reinterpret_cast<skin::TsSkinProvider*>(answer);
}

} // namespace providertest
