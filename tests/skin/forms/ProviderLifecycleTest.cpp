// The provider's life on its form: one hook per form, kept until the form's window is gone and given back
// after; a run-time provider giving way to a real one, a second one staying out; the skin applied once
// and again to the same effect; the writers and the published sub-objects.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/testing/Spy.h"
#include "platform/vcl/FormStream.h"
#include "skin/adapters/acSBUtils_Scroll.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"
#include "tests/skin/forms/ProviderFixture.h"
#include "tests/skin/kit/ManagerKit.h"

namespace {

using namespace providertest;
using skin::TsSkinProvider;

// Counts instead of searching, so a form registered twice shows up as 2 and not merely as present.
int Registrations(vcl::TCustomForm* Form) {
    return int(std::count(skin::HookedForms.begin(), skin::HookedForms.end(), Form));
}

// Counts inert and passive providers too, since it asks for the class only and not for the one
// that holds the hook.
int ProvidersOn(vcl::TCustomForm* Form) {
    int n = 0;
    for (int i = 0; i < Form->ComponentCount(); ++i)
        n += dynamic_cast<TsSkinProvider*>(Form->Components(i)) != nullptr;
    return n;
}

LONG Style(HWND Wnd) {
    return GetWindowLongA(Wnd, GWL_STYLE);
}

// The window's region as rectangles, empty without one.
std::vector<RECT> RegionRects(HWND Wnd) {
    // GetWindowRgn copies into a region that must already exist, hence the empty one. The copy
    // belongs to this function and is deleted at the end; the window keeps its own.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    std::vector<RECT> rects;
    // ERROR is the answer for a window without a region, and the list then stays empty.
    if (GetWindowRgn(Wnd, region) != ERROR) {
        // The first call, without a buffer, returns the number of bytes needed; the second fills
        // them in. A size of 0 means failure and skips the reading.
        DWORD size = GetRegionData(region, 0, nullptr);
        std::vector<char> bytes(size);
        auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
        if (size && GetRegionData(region, size, data)) {
            // The rectangles follow the header in Buffer, and the header's nCount says how many
            // there are.
            const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
            rects.assign(r, r + data->rdh.nCount);
        }
    }
    DeleteObject(region);
    return rects;
}

// The sizes are compared first because this form of std::equal trusts B to be at least as long as
// A. EqualRect stands in because RECT has no comparison operator. Order counts as well.
bool SameRects(const std::vector<RECT>& A, const std::vector<RECT>& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                              [](const RECT& a, const RECT& b) { return EqualRect(&a, &b); });
}

class ProviderLifecycle : public ProviderTest {};

TEST_F(ProviderLifecycle, StreamedProviderHooksOnceAndStaysHookedUntilTheWindowIsGone) {
    MakeForm({.Show = false});
    ASSERT_NE(provider, nullptr);
    // Messages reach the provider first, and the procedure it saved leads to the form. Together
    // the two checks show a chain with exactly one hook in it.
    EXPECT_EQ(form->WindowProc.Object(), provider);
    EXPECT_EQ(provider->SavedWindowProc.Object(), form) << "the form's own procedure, not another hook";
    EXPECT_EQ(Registrations(form), 1);
    EXPECT_EQ(provider->ActiveLook, 1);
    EXPECT_EQ(provider->MenuRows, -1);
    EXPECT_FALSE(form->DoubleBuffered());
    EXPECT_EQ(provider->UserButtonMask, skin->GlobalMask("TITLEBUTTON")) << "Loaded ran InitSkinning";

    // The window goes first, with the provider still in place; then the provider gives everything back.
    bool hookedAtNcDestroy = false, registeredAtNcDestroy = false;
    // A local copy, so the lambda does not depend on the fixture's form member while FreeForm is
    // running.
    vcl::TForm* f = form;
    form->OnOwnMessage = [&](vcl::TMessage& m) {
        // WM_NCDESTROY is the last message a window receives, so a hook still in place here has
        // seen the whole life of the window.
        if (m.Msg == WM_NCDESTROY) {
            hookedAtNcDestroy = f->WindowProc.Object() == provider;
            registeredAtNcDestroy = Registrations(f) == 1;
        }
    };
    FreeForm();
    // Both flags start out false, so these checks also fail if the message never arrived.
    EXPECT_TRUE(hookedAtNcDestroy);
    EXPECT_TRUE(registeredAtNcDestroy);
    EXPECT_TRUE(skin::HookedForms.empty());
}

TEST_F(ProviderLifecycle, FormDeletedOutrightLeavesNoRegistrationBehind) {
    // Without Free the form's control part is gone before its components are; the provider must not
    // reach into it then.
    MakeForm();
    delete form;
    // Both pointers dangle after the delete; the form owned the provider and took it along. They
    // are cleared so that nothing later uses them.
    form = nullptr;
    provider = nullptr;
    EXPECT_TRUE(skin::HookedForms.empty());
}

TEST_F(ProviderLifecycle, FreeingAProviderGivesTheFormItsOwnProcedureBack) {
    MakeForm({.Provider = ProviderKind::None});
    // Taken while no provider exists, so this is the form's own procedure and can be compared with
    // what is left after the provider is freed.
    const vcl::TWndMethod original = form->WindowProc;
    auto* p = vcl::New<TsSkinProvider>(form);
    EXPECT_EQ(form->WindowProc.Object(), p);
    // No other hook was placed on top in between, so the saved procedure can simply be put back.
    p->Free();
    EXPECT_TRUE(form->WindowProc == original);
    EXPECT_EQ(Registrations(form), 0);
    EXPECT_EQ(CurrentProvider(), nullptr);
}

TEST_F(ProviderLifecycle, RunTimeProviderIsPassiveAndGivesWayToARealOne) {
    MakeForm({.Provider = ProviderKind::RunTime, .Show = false});
    ASSERT_NE(provider, nullptr);
    // While MadeAtRunTime is 1 the provider is hooked but passive: the explicit ApplySkinToForm
    // below must change neither style nor colour.
    EXPECT_EQ(provider->MadeAtRunTime, 1);
    EXPECT_TRUE(Style(Wnd()) & WS_SYSMENU) << "nothing applied while passive";
    const vcl::TColor color = form->Color();
    provider->ApplySkinToForm();
    EXPECT_TRUE(Style(Wnd()) & WS_SYSMENU);
    EXPECT_EQ(form->Color(), color);

    // The constructor frees the run-time provider, so the fixture's provider pointer is stale from
    // here on and only real may be used.
    auto* real = vcl::New<TsSkinProvider>(form);
    EXPECT_EQ(ProvidersOn(form), 1) << "the run-time provider was freed";
    EXPECT_EQ(CurrentProvider(), real);
    EXPECT_FALSE(real->Inert);
    // The old hook must be undone before the new one saves the procedure. In the other order the
    // saved procedure would point into the freed provider.
    EXPECT_EQ(real->SavedWindowProc.Object(), form);
    EXPECT_EQ(Registrations(form), 1);
}

TEST_F(ProviderLifecycle, StreamedProviderReadIntoAFormReplacesItsRunTimeOne) {
    MakeForm({.Provider = ProviderKind::RunTime, .Show = false});
    ASSERT_NE(provider, nullptr);
    // The form already exists and serves as the root, so the text only adds a component to it. The
    // run-time provider is gone afterwards, and the new one is looked up by name.
    vcl::ReadComponentFromText("object ProvidedForm: TProvidedForm\n"
                               "  object sSkinProvider2: TsSkinProvider\n"
                               "    SnapBuffer = 4\n"
                               "  end\n"
                               "end\n",
                               form);
    auto* streamed = static_cast<TsSkinProvider*>(form->FindComponent("sSkinProvider2"));
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(ProvidersOn(form), 1);
    EXPECT_EQ(CurrentProvider(), streamed);
    EXPECT_FALSE(streamed->Inert);
    // The streamed property reached the provider that survived, so the real one was kept and not
    // the one made at run time.
    EXPECT_EQ(streamed->SnapBuffer, 4);
    EXPECT_EQ(streamed->SavedWindowProc.Object(), form);
    EXPECT_EQ(Registrations(form), 1);
    EXPECT_EQ(streamed->UserButtonMask, skin->GlobalMask("TITLEBUTTON")) << "Loaded ran InitSkinning";
    form->Show();
    platform::testing::RunUntilIdle();
    // Removing the system menu style is checked only after Show, once the queued messages have
    // run.
    EXPECT_FALSE(Style(Wnd()) & WS_SYSMENU);
}

TEST_F(ProviderLifecycle, RunTimeProviderSkinsTheFormWhenItStartsSkinning) {
    MakeForm({.Provider = ProviderKind::RunTime, .Show = false});
    ASSERT_NE(provider, nullptr);
    // Ends the passive state and applies the skin in the same call: no Show and no message loop
    // stands between it and the checks.
    provider->StartRunTimeSkinning();
    EXPECT_EQ(provider->MadeAtRunTime, 0);
    EXPECT_FALSE(Style(Wnd()) & WS_SYSMENU);
    EXPECT_EQ(provider->SysMenuStyleRemoved, 1);
    EXPECT_EQ(form->Color(), skin->Manager()->GetGlobalColor());
}

TEST_F(ProviderLifecycle, ProviderMadeAtFirstActivationSkinsTheShownForm) {
    MakeForm({.Style = vcl::bsDialog, .Provider = ProviderKind::AtActivate});
    ASSERT_NE(provider, nullptr) << "the window-creation hook made one";
    EXPECT_EQ(provider->MadeAtRunTime, 0) << "the first frame message started it";
    EXPECT_EQ(form->WindowProc.Object(), provider);
    EXPECT_FALSE(Style(Wnd()) & WS_SYSMENU);
    // A region and a painted frame show that the late start went through the whole skinning, not
    // just the style change.
    EXPECT_FALSE(RegionRects(Wnd()).empty());
    EXPECT_TRUE(provider->FramePainted);
    EXPECT_EQ(ProvidersOn(form), 1);

    // Activated again, the form keeps its one provider.
    form->Hide();
    // Hiding and showing brings a fresh activation, the same event that led to the first provider.
    form->Show();
    platform::testing::RunUntilIdle();
    EXPECT_EQ(ProvidersOn(form), 1);
    EXPECT_EQ(CurrentProvider(), provider);
}

TEST_F(ProviderLifecycle, SecondProviderOnAFormStaysInertAndTouchesNothing) {
    MakeForm();
    auto* second = vcl::New<TsSkinProvider>(form);
    EXPECT_TRUE(second->Inert);
    // The first provider's scroll adapter stands in front of its hook.
    ASSERT_NE(provider->ScrollAdapter, nullptr);
    // The cast picks the TacMainWnd part before the pointer loses its type. If that is not the
    // first base of the adapter, its address differs from the adapter's own and the comparison
    // below would fail.
    const void* front = static_cast<skin::TacMainWnd*>(provider->ScrollAdapter.get());
    EXPECT_EQ(form->WindowProc.Object(), front);
    EXPECT_EQ(CurrentProvider(), provider);
    // Taken after the first provider has done its work, so a difference later can only come from
    // the second one.
    const LONG style = Style(Wnd());
    second->ApplySkinToForm();
    second->InitSkinning();
    EXPECT_EQ(Style(Wnd()), style);
    // The second provider must not restore a procedure here. Doing so would cut the first provider
    // and its scroll adapter out of the chain.
    second->Free();
    EXPECT_EQ(form->WindowProc.Object(), front) << "an inert provider never hooked and gives nothing back";
    EXPECT_EQ(Registrations(form), 1);
}

TEST_F(ProviderLifecycle, ConstructionRefusesNonFormsAndADesignTimeDuplicate) {
    // A plain component is enough to be a valid owner without being a form.
    vcl::TComponent owner(nullptr);
    try {
        new TsSkinProvider(&owner);
        // Reached only if the constructor returns, so a missing exception fails the test instead
        // of passing unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const vcl::EAbort& e) {
        EXPECT_STREQ(e.what(), "TsSkinProvider component may be used with forms only!");
    }
    // The component must have left its owner's list when the constructor threw, or the owner would
    // later free memory that is already gone.
    EXPECT_EQ(owner.ComponentCount(), 0);

    MakeForm({.Provider = ProviderKind::None, .Show = false});
    const vcl::TWndMethod original = form->WindowProc;
    // The form is put into design state before the provider is built, because the constructor
    // decides there and then whether to hook and whether to refuse a duplicate.
    form->IncludeState(vcl::csDesigning);
    auto* first = new TsSkinProvider(form);
    first->IncludeState(vcl::csDesigning);
    try {
        new TsSkinProvider(form);
        ADD_FAILURE() << "no exception";
    } catch (const vcl::EAbort& e) {
        EXPECT_STREQ(e.what(), "Only one instance of the TsSkinProvider component is allowed!");
    }
    // The first provider stays and the refused one leaves no trace among the form's components.
    EXPECT_EQ(ProvidersOn(form), 1);
    EXPECT_TRUE(form->WindowProc == original) << "nothing hooks at design time";
    // The design state is taken off again so that the form is torn down as an ordinary one.
    form->ExcludeState(vcl::csDesigning);
}

TEST_F(ProviderLifecycle, ApplyingTheSkinTwiceChangesNothing) {
    MakeForm({.MenuItems = 2});
    // The region is brought up to date along with the skin, so the first snapshot holds a finished
    // look and the second cannot differ merely because something was still pending.
    provider->ApplySkinToForm();
    provider->UpdateRgnRects();
    provider->UpdateFormRegion(false);
    // A snapshot by value of what skinning touches: window styles, colour, region, section indexes
    // and the number of cut rectangles.
    struct Look {
        LONG style, exStyle;
        vcl::TColor color;
        std::vector<RECT> region;
        int sysMenuRemoved, captionIndex, titleIndex;
        size_t cuts;
    };
    auto look = [&] {
        return Look{Style(Wnd()),
                    GetWindowLongA(Wnd(), GWL_EXSTYLE),
                    form->Color(),
                    RegionRects(Wnd()),
                    provider->SysMenuStyleRemoved,
                    provider->CaptionSectionIndex,
                    provider->SkinData()->SectionIndex,
                    provider->CutRects.size()};
    };
    const Look once = look();
    // These checks on the first snapshot keep the test from passing with two equal snapshots of a
    // form that was never skinned.
    EXPECT_FALSE(once.style & WS_SYSMENU);
    EXPECT_EQ(once.color, skin->Manager()->GetGlobalColor());
    EXPECT_EQ(once.captionIndex, skin->Section("CAPTION"));
    EXPECT_FALSE(once.region.empty());

    // The second call finds the system menu style already removed and must still leave
    // SysMenuStyleRemoved as it was.
    provider->ApplySkinToForm();
    const Look twice = look();
    EXPECT_EQ(twice.style, once.style);
    EXPECT_EQ(twice.exStyle, once.exStyle);
    EXPECT_EQ(twice.color, once.color);
    EXPECT_TRUE(SameRects(twice.region, once.region));
    EXPECT_EQ(twice.sysMenuRemoved, once.sysMenuRemoved);
    EXPECT_EQ(twice.captionIndex, once.captionIndex);
    EXPECT_EQ(twice.titleIndex, once.titleIndex);
    EXPECT_EQ(twice.cuts, once.cuts);
}

TEST_F(ProviderLifecycle, DrawNonClientAreaOffGivesTheSystemFrameBackAndOnTakesItAgain) {
    MakeForm();
    provider->ApplySkinToForm();
    provider->UpdateRgnRects();
    provider->UpdateFormRegion(false);
    // Region and removed style are preconditions: without them, switching off would have nothing
    // to give back.
    ASSERT_FALSE(RegionRects(Wnd()).empty());
    ASSERT_FALSE(Style(Wnd()) & WS_SYSMENU);

    provider->SetDrawNonClientArea(false);
    EXPECT_TRUE(Style(Wnd()) & WS_SYSMENU);
    EXPECT_TRUE(RegionRects(Wnd()).empty()) << "the region went with the skinned frame";
    EXPECT_EQ(provider->SysMenuStyleRemoved, 0);

    // The spy starts after the frame was switched off, so it records only what switching on
    // causes.
    platform::testing::MessageSpy spy(Wnd());
    provider->SetDrawNonClientArea(true);
    EXPECT_FALSE(Style(Wnd()) & WS_SYSMENU);
    EXPECT_EQ(provider->SysMenuStyleRemoved, 1);
    EXPECT_FALSE(RegionRects(Wnd()).empty()) << "the frame painted at once cut the corners again";
    const std::vector<UINT> redraws = spy.Redraws();
    // The count is asserted before the first entry is read. One redraw is expected, with exactly
    // these flags and no others.
    ASSERT_EQ(redraws.size(), 1u);
    EXPECT_EQ(redraws[0], UINT(RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE));
}

TEST_F(ProviderLifecycle, ASystemMenuGivenBackStillCountsAsTaken) {
    // The style given back while DrawNonClientArea is off keeps the flag: the close button still means
    // "the form has a system menu".
    MakeForm();
    provider->ApplySkinToForm();
    provider->SetDrawNonClientArea(false);
    // SetDrawNonClientArea(false) alone leaves the flag at 0, as the test above shows. This call
    // puts it back to 1 while the style bit stays set, so flag and style must not be taken for
    // each other's opposite.
    provider->AdjustSysMenuStyle();
    EXPECT_TRUE(Style(Wnd()) & WS_SYSMENU);
    EXPECT_EQ(provider->SysMenuStyleRemoved, 1);

    // A form without a system menu has nothing taken.
    MakeForm({.Icons = {}});
    provider->ApplySkinToForm();
    EXPECT_FALSE(Style(Wnd()) & WS_SYSMENU);
    // The style bit is missing here too, yet the flag is 0, because it records a style that was
    // taken and not one that was never there.
    EXPECT_EQ(provider->SysMenuStyleRemoved, 0);
}

TEST_F(ProviderLifecycle, WritersStoreAndMarkTheLookChanged) {
    // Hidden, so that no repaint takes the changed look at once.
    MakeForm({.Show = false});
    provider->ApplySkinToForm();
    const vcl::TColor skinColor = skin->Manager()->GetGlobalColor();

    // With the global colour off the form falls back to clBtnFace; switching it on again brings
    // the skin's colour without another ApplySkinToForm.
    provider->SetUseGlobalColor(false);
    EXPECT_EQ(form->Color(), vcl::clBtnFace);
    provider->SetUseGlobalColor(true);
    EXPECT_EQ(form->Color(), skinColor);
    // A custom colour is the program's own: the writer leaves it.
    provider->SkinData()->SetCustomColor(true);
    form->SetColor(vcl::clRed);
    provider->SetUseGlobalColor(false);
    EXPECT_EQ(form->Color(), vcl::clRed);
    provider->SetUseGlobalColor(true);
    EXPECT_EQ(form->Color(), vcl::clRed);

    // Filled in by hand, so the -1 below can only come from SetTitleSkin dropping the cached
    // index.
    provider->TitleSectionIndex = skin->Section("FORMTITLE");
    // LookStale is lowered by hand before a writer is tried, so a mark left by an earlier one
    // cannot count for it.
    provider->SkinData()->LookStale = false;
    provider->SetTitleSkin("CAPTION");
    EXPECT_EQ(provider->TitleSectionIndex, -1) << "the cached index named the old title";
    EXPECT_TRUE(provider->SkinData()->LookStale);
    EXPECT_EQ(provider->TitleSectionName(), "CAPTION");
    // An empty name means the default section, not a title without a skin.
    provider->SetTitleSkin("");
    EXPECT_EQ(provider->TitleSectionName(), "FORMTITLE");

    provider->SkinData()->LookStale = false;
    provider->SetCaptionAlignment(vcl::taCenter);
    EXPECT_TRUE(provider->SkinData()->LookStale);
    provider->SkinData()->LookStale = false;
    provider->SetCaptionAlignment(vcl::taCenter);
    EXPECT_FALSE(provider->SkinData()->LookStale) << "an unchanged value does nothing";
    provider->SetShowAppIcon(false);
    EXPECT_TRUE(provider->SkinData()->LookStale);

    // The name is accepted, but a section the skin does not have resolves to MENULINE; the next
    // call shows that an existing one is used as given.
    provider->SetMenuLineSkin("NOSUCHSECTION");
    EXPECT_EQ(provider->MenuLineSectionName(), "MENULINE");
    provider->SetMenuLineSkin("CAPTION");
    EXPECT_EQ(provider->MenuLineSectionName(), "CAPTION");
}

TEST_F(ProviderLifecycle, WritersRepaintAShownFrameAtOnce) {
    MakeForm();
    platform::testing::MessageSpy spy(Wnd());
    provider->SetShowAppIcon(false);
    EXPECT_TRUE(spy.Received(WM_NCPAINT));
    // On a hidden form the same writer leaves the mark standing. Here the repaint has already used
    // it up.
    EXPECT_FALSE(provider->SkinData()->LookStale) << "the frame was rebuilt";

    // Without clearing, the WM_NCPAINT caused by the previous writer would satisfy the next check.
    spy.Clear();
    provider->SetTitleSkin("CAPTION");
    EXPECT_TRUE(spy.Received(WM_NCPAINT));
    // The hidden form of the previous test is left with -1 after this writer. Here the paint has
    // resolved the new name to an index at once.
    EXPECT_EQ(provider->TitleSectionIndex, skin->Section("CAPTION")) << "the title looked up afresh";

    provider->SkinData()->LookStale = false;
    provider->SetCaptionAlignment(vcl::taRightJustify);
    EXPECT_FALSE(provider->SkinData()->LookStale) << "painted at once";
    EXPECT_TRUE(provider->FramePainted);
}

TEST_F(ProviderLifecycle, SizeToolWindowNeverBlendsAndFollowsTheSkinColour) {
    MakeForm({.Style = vcl::bsSizeToolWin, .Show = false});
    // Both settings are deliberately given the values a sizeable tool window must not keep, so the
    // checks show InitSkinning overriding them.
    provider->AllowBlendOnMoving = true;
    provider->SetUseGlobalColor(false);
    provider->InitSkinning();
    EXPECT_FALSE(provider->AllowBlendOnMoving);
    EXPECT_TRUE(provider->UseGlobalColor());
    EXPECT_EQ(form->Color(), skin->Manager()->GetGlobalColor());
}

TEST_F(ProviderLifecycle, UserButtonsTakeTheSkinImageOnlyWhenTheyUseSkinData) {
    MakeForm({.Show = false});
    auto* skinned = static_cast<skin::TsTitleButton*>(provider->TitleButtons()->Add());
    auto* own = static_cast<skin::TsTitleButton*>(provider->TitleButtons()->Add());
    own->UseSkinData = false;
    provider->InitSkinning();
    // Checked first because -1 is also the value of a button without a skin image; with a negative
    // mask the two comparisons below could not tell the buttons apart.
    EXPECT_GE(provider->UserButtonMask, 0);
    EXPECT_EQ(skinned->ButtonData.ImageIndex, provider->UserButtonMask);
    EXPECT_EQ(own->ButtonData.ImageIndex, -1);
    // The hit code follows the position in the collection, starting at HTUSERBUTTON for item 0,
    // whether or not the button uses the skin's image.
    EXPECT_EQ(skinned->ButtonData.HitCode, skin::HTUSERBUTTON);
    EXPECT_EQ(own->ButtonData.HitCode, skin::HTUSERBUTTON + 1);
}

TEST_F(ProviderLifecycle, TitleButtonsNameThemselvesAndCopyAllButVisibility) {
    MakeForm({.Show = false});
    auto* a = static_cast<skin::TsTitleButton*>(provider->TitleButtons()->Add());
    auto* b = static_cast<skin::TsTitleButton*>(provider->TitleButtons()->Add());
    // Without a Name the class name is shown; once Name is filled in, DisplayName returns that.
    EXPECT_EQ(a->DisplayName(), "TsTitleButton");
    EXPECT_EQ(a->Provider(), provider);

    // Each value is set away from what b holds, so that a field Assign forgot would show.
    a->Name = "Pin";
    a->Hint = "Keep on top";
    a->Enabled = false;
    a->UseSkinData = false;
    a->SetVisible(false);
    a->Glyph()->SetSize(7, 5);
    b->Assign(a);
    EXPECT_EQ(b->DisplayName(), "Pin");
    EXPECT_EQ(b->Hint, "Keep on top");
    EXPECT_FALSE(b->Enabled);
    EXPECT_FALSE(b->UseSkinData);
    EXPECT_EQ(b->Glyph()->Width(), 7);
    // Assign copies the picture into the target's own glyph. Sharing one object would let a change
    // to one button alter the other.
    EXPECT_NE(b->Glyph(), a->Glyph());
    EXPECT_TRUE(b->Visible()) << "visibility stays the target's own";

    // The collection copied by the writer is a copy too.
    skin::TsTitleButtons other(nullptr);
    other.Add();
    provider->SetTitleButtons(&other);
    // The provider had two buttons and now has one, so the writer replaces the contents instead of
    // appending. The pointers a and b must not be used after it.
    EXPECT_EQ(provider->TitleButtons()->Count(), 1);
    // Only the items come from the other collection; the provider's own collection object keeps
    // its owner.
    EXPECT_EQ(provider->TitleButtons()->Owner(), provider);
}

TEST_F(ProviderLifecycle, AddedTitleStartsWithTheCaptionColourAndKeepsWhatIsWritten) {
    MakeForm({.Show = false});
    skin::TacAddedTitle* title = provider->AddedTitle();
    EXPECT_EQ(title->Owner(), provider);
    // The font starts with clNone instead of a real colour, and the main caption is shown until
    // someone turns it off.
    EXPECT_EQ(title->Font()->Color(), vcl::clNone);
    EXPECT_TRUE(title->ShowMainCaption());
    title->SetText("(copy)");
    title->SetShowMainCaption(false);
    EXPECT_EQ(title->Text(), "(copy)");
    EXPECT_FALSE(title->ShowMainCaption());
}

TEST_F(ProviderLifecycle, ManagerRemovedFromTheProviderIsForgotten) {
    MakeForm({.Show = false});
    // Made without an owner, so the test has to free it itself at the end.
    auto* own = skin::testkit::NewInactiveManager(nullptr);
    provider->SkinData()->SetSkinManager(own);
    ASSERT_EQ(provider->SkinData()->SkinManager(), own);
    // Called directly to play the notice a component gives when it goes away. The manager is still
    // alive at this point, so the check sees the effect of the notice alone.
    provider->Notification(own, vcl::opRemove);
    EXPECT_EQ(provider->SkinData()->SkinManager(), skin->Manager()) << "back to the default manager";
    // Freed only after the provider has let go of it, so no pointer to it is left in SkinData.
    own->Free();
}

} // namespace
