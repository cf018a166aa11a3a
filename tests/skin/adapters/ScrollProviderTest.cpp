// The scroll adapter of a skinned form stands in front of the form's provider and lets go before the
// provider gives the form its WindowProc back.
#include <gtest/gtest.h>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/adapters/acSBUtils_Scroll.h"
#include "skin/core/sMessages.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/kit/FrameKit.h"

namespace {

class ScrollProvider : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        skin::ResetAdapterState();
        skin_ = std::make_unique<frametest::FrameSkin>();
        form_ = new vcl::TForm(nullptr, 0);
        form_->SetBorderStyle(vcl::bsSizeable);
        form_->SetBounds(30, 30, 320, 240);
        ownProc_ = form_->WindowProc;
    }
    void TearDown() override {
        form_->Free();
        skin_.reset();
        vcl::DoneApplication();
        skin::ResetAdapterState();
        PlatformTest::TearDown();
    }
    std::unique_ptr<frametest::FrameSkin> skin_;
    vcl::TForm* form_ = nullptr;
    vcl::TWndMethod ownProc_;
};

TEST_F(ScrollProvider, AdapterInFrontWhileSkinnedAndGoneBeforeTheProviderLetsGo) {
    auto* provider = vcl::New<skin::TsSkinProvider>(form_);
    form_->Show();
    platform::testing::RunUntilIdle();
    ASSERT_TRUE(provider->Skinned());
    ASSERT_NE(provider->ScrollAdapter, nullptr);
    skin::TacScrollWnd* adapter = provider->ScrollAdapter.get();
    EXPECT_EQ(skin::FindAdapter(form_->Handle()), adapter);
    // The adapter calls on to the provider's hook, which calls on to the form's own procedure.
    EXPECT_TRUE(provider->SavedWindowProc == ownProc_);
    EXPECT_FALSE(adapter->OldWndMethod == ownProc_);
    EXPECT_FALSE(form_->WindowProc == ownProc_);
    // The form still answers as a skinned form through both.
    EXPECT_EQ(
        SendMessageA(form_->Handle(), skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_ISSKINNED), 0), 1);

    provider->Free();
    EXPECT_TRUE(form_->WindowProc == ownProc_);
    EXPECT_EQ(skin::FindAdapter(form_->Handle()), nullptr);
    // Messages still reach the form's own procedure.
    EXPECT_EQ(form_->Perform(WM_USER + 9, 0, 0), 0);
}

TEST_F(ScrollProvider, SkinRemovedFreesTheAdapterAndTheFormKeepsItsProvider) {
    auto* provider = vcl::New<skin::TsSkinProvider>(form_);
    form_->Show();
    platform::testing::RunUntilIdle();
    ASSERT_NE(provider->ScrollAdapter, nullptr);
    skin_->Manager()->SetActive(false);
    platform::testing::RunUntilIdle();
    EXPECT_EQ(provider->ScrollAdapter, nullptr);
    EXPECT_EQ(skin::FindAdapter(form_->Handle()), nullptr);
    EXPECT_FALSE(form_->WindowProc == ownProc_);
    provider->Free();
    EXPECT_TRUE(form_->WindowProc == ownProc_);
}

} // namespace
