// The main form's child-control adapter on the program's own skin: the command buttons of every panel get
// the push-button adapter once their panel is opened (the configuration, fiscal reports and commands panels),
// and the labels take the skin's font colour.
#include "ConsoleFixture.h"

#include <string>
#include <vector>

#include "skin/adapters/acSBUtils_Static.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProvider_CtrlAdapter.h"

namespace console_test {
namespace {

class PrincipalAdapters : public ConsoleTest {
protected:
    template <class T> std::vector<T*> All() const {
        std::vector<T*> found;
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<T*>(form->Components(i)))
                found.push_back(c);
        return found;
    }
};

TEST_F(PrincipalAdapters, EveryOpenedPanelsButtonsGetThePushButtonAdapter) {
    skin::TsSkinProvider* provider = form->sSkinProvider1;
    ASSERT_TRUE(provider->Skinned());
    ASSERT_NE(provider->ControlAdapter, nullptr);
    form->ImgConfigClick(form);
    RunUntilIdle();
    form->ImgRelFiscalClick(form);
    RunUntilIdle();
    form->ImgComandosClick(form);
    RunUntilIdle();
    // Plain push buttons only: the skinned bit-buttons descend from them and skin themselves.
    std::vector<vcl::TButton*> buttons;
    for (vcl::TButton* button : All<vcl::TButton>())
        if (button->ClassName() == "TButton")
            buttons.push_back(button);
    ASSERT_FALSE(buttons.empty());
    int adapted = 0;
    for (vcl::TButton* button : buttons) {
        // The journal panel stays closed until a printer with a journal is found.
        if (!button->HandleAllocated()) {
            EXPECT_FALSE(button->Showing()) << button->Name();
            continue;
        }
        ++adapted;
        EXPECT_NE(dynamic_cast<skin::TacBtnWnd*>(skin::FindAdapter(button->Handle())), nullptr)
            << button->Name();
        EXPECT_NE(provider->ControlAdapter->ItemOf(button), nullptr) << button->Name();
    }
    EXPECT_GE(adapted, 15);
    for (vcl::TButton* button : All<vcl::TButton>()) {
        if (button->ClassName() != "TButton" && button->HandleAllocated()) {
            EXPECT_EQ(skin::FindAdapter(button->Handle()), nullptr) << button->Name();
        }
    }
}

TEST_F(PrincipalAdapters, LabelsAreTransparentInTheSkinsFontColour) {
    const vcl::TColor fontColour = form->sSkinManager1->GetGlobalFontColor();
    int seen = 0;
    for (vcl::TLabel* label : All<vcl::TLabel>()) {
        if (label->Tag() == -98 || !label->Parent())
            continue;
        ++seen;
        EXPECT_TRUE(label->Transparent()) << label->Name();
        EXPECT_EQ(label->Font()->Color(), fontColour) << label->Name();
    }
    EXPECT_GT(seen, 0);
}

} // namespace
} // namespace console_test
