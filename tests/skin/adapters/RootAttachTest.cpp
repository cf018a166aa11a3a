// Attaching and detaching an adapter: a raw window through a thunk, a control through its WindowProc, a
// provider's form in front of the provider; one detach whatever comes first; a later subclasser's chain
// kept whole.
#include "tests/skin/adapters/RootFixture.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/forms/sSkinProvider.h"

namespace roottest {
namespace {

using skin::AdapterState;
using skin::FindAdapter;

WNDPROC ProcOf(HWND Wnd) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Wnd, GWLP_WNDPROC));
}

// A subclasser that comes after the adapter and chains to what it found.
WNDPROC g_beforeLater = nullptr;
int g_laterCalls = 0;
LRESULT CALLBACK LaterProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    ++g_laterCalls;
    return CallWindowProcA(g_beforeLater, Wnd, Msg, WParam, LParam);
}

void SubclassLater(HWND Wnd) {
    g_laterCalls = 0;
    g_beforeLater = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterProc)));
}

TEST_F(RootTest, RawWindowGoesThroughTheThunkUntilDetachedOnce) {
    HWND w = SpyWindow();
    const WNDPROC original = ProcOf(w);
    auto a = Adapt(w);
    EXPECT_EQ(FindAdapter(w), a.get());
    EXPECT_EQ(calls.Remembered, 1);
    EXPECT_FALSE(a->ParamsApplied);
    EXPECT_EQ(a->WndText, "text");
    EXPECT_EQ(a->OldWndProc, original);
    EXPECT_EQ(ProcOf(w), a->ObjectInstance);
    EXPECT_FALSE(a->OldWndMethod);

    // A message passes once, with its values, and the class procedure's answer comes back.
    WindowSpy::Get().Answer(WM_USER + 5, 42, w);
    WindowSpy::Get().Clear();
    EXPECT_EQ(SendMessageA(w, WM_USER + 5, 7, 9), 42);
    const auto reached = Reached(w, WM_USER + 5);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0].wParam, 7u);
    EXPECT_EQ(reached[0].lParam, 9);

    skin::DetachAdapter(w, false, false, a);
    EXPECT_EQ(ProcOf(w), original);
    EXPECT_EQ(FindAdapter(w), nullptr);
    EXPECT_TRUE(a->Destroyed);
    EXPECT_EQ(a->ObjectInstance, nullptr);
    EXPECT_EQ(calls.Restored, 1);
    // Neither a second detach nor freeing touch the window again.
    skin::DetachAdapter(w, true, false, a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(calls.Restored, 1);
    EXPECT_EQ(ProcOf(w), original);
}

TEST_F(RootTest, DestroyingTheWindowDetachesOnceAndFreeingLaterChangesNothing) {
    HWND w = SpyWindow();
    auto a = Adapt(w);
    WindowSpy::Get().Clear();
    DestroyWindow(w);
    EXPECT_TRUE(a->Destroyed);
    EXPECT_EQ(calls.Restored, 1);
    EXPECT_EQ(Reached(w, WM_DESTROY).size(), 1u);
    EXPECT_EQ(Reached(w, WM_NCDESTROY).size(), 1u);
    a.reset();
    EXPECT_EQ(calls.Restored, 1);
}

TEST_F(RootTest, FreeingAnAttachedAdapterGivesTheWindowBack) {
    HWND w = SpyWindow();
    const WNDPROC original = ProcOf(w);
    auto a = Adapt(w);
    a.reset();
    EXPECT_EQ(ProcOf(w), original);
    EXPECT_EQ(FindAdapter(w), nullptr);
    EXPECT_EQ(calls.Restored, 1);
    WindowSpy::Get().Clear();
    SendMessageA(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(Reached(w, WM_USER + 1).size(), 1u);
}

// Whichever way the adapter goes, a window subclassed after it keeps its chain down to the class
// procedure, and the adapter is never called again once freed.
TEST_F(RootTest, LaterSubclasserKeepsItsChainAfterTheAdapterIsFreed) {
    for (const bool detachFirst : {true, false}) {
        SCOPED_TRACE(detachFirst ? "DetachAdapter, then free" : "free only");
        HWND w = SpyWindow();
        auto a = Adapt(w);
        SubclassLater(w);
        if (detachFirst) {
            EXPECT_FALSE(skin::DetachAdapterOnce(a.get(), w, false));
            EXPECT_FALSE(a->Destroyed);
            EXPECT_EQ(FindAdapter(w), nullptr);
            EXPECT_EQ(ProcOf(w), &LaterProc);
        }
        a.reset();
        EXPECT_EQ(ProcOf(w), &LaterProc);
        WindowSpy::Get().Clear();
        g_laterCalls = 0;
        EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 4);
        SendMessageA(w, WM_USER + 2, 3, 4);
        EXPECT_EQ(Reached(w, WM_USER + 2).size(), 1u);
        EXPECT_EQ(g_laterCalls, 2);
        DestroyWindow(w);
        EXPECT_EQ(Reached(w, WM_DESTROY).size(), 1u);
    }
}

TEST_F(RootTest, ControlIsHookedThroughItsWindowProcAndGetsItBack) {
    auto* form = new vcl::TForm(nullptr, 0);
    auto* edit = vcl::New<vcl::TEdit>(form);
    edit->SetParent(form);
    edit->SetText("abc");
    skin::TsCommonData data(edit, 0);
    const vcl::TWndMethod original = edit->WindowProc;
    const WNDPROC rawProc = ProcOf(edit->Handle());
    const vcl::TControlStyle style = edit->ControlStyle();
    {
        auto a = Adapt(edit->Handle(), &data);
        EXPECT_EQ(edit->WindowProc, vcl::TWndMethod(a.get(), &skin::TacMainWnd::HandleMessage));
        EXPECT_EQ(a->OldWndMethod, original);
        EXPECT_EQ(a->OldWndProc, nullptr);
        EXPECT_EQ(a->ObjectInstance, nullptr);
        EXPECT_EQ(ProcOf(edit->Handle()), rawProc);
        EXPECT_TRUE(edit->ControlStyle().Contains(vcl::csOpaque));
        EXPECT_EQ(a->WndText, "abc");
        edit->SetText("xyz");
        EXPECT_EQ(a->WndText, "xyz");
        EXPECT_EQ(edit->Text(), "xyz");
    }
    EXPECT_EQ(edit->WindowProc, original);
    EXPECT_TRUE(edit->ControlStyle() == style);
    EXPECT_EQ(calls.Restored, 1);
    delete form;
}

TEST_F(RootTest, ProviderFormAdapterStandsInFrontOfTheProvider) {
    auto* form = new vcl::TForm(nullptr, 0);
    auto* provider = skin::TsSkinProvider::CreateAtRunTime(form);
    const vcl::TWndMethod providerHook = form->WindowProc;
    auto a = Adapt(form->Handle(), provider->SkinData());
    EXPECT_EQ(form->WindowProc, vcl::TWndMethod(a.get(), &skin::TacMainWnd::HandleMessage));
    EXPECT_EQ(a->OldWndMethod, providerHook);
    EXPECT_EQ(a->OldWndProc, nullptr);
    skin::DetachAdapter(form->Handle(), true, false, a);
    EXPECT_EQ(form->WindowProc, providerHook);
    delete form;
}

// A child-control adapter clearing its items while the skin stays: the windows go with their form and
// nothing is unhooked; a raw window that still gets a message reaches its own procedure.
TEST_F(RootTest, ClearingChildAdaptersUnhooksNothing) {
    HWND w = SpyWindow();
    auto a = Adapt(w);
    const WNDPROC thunk = ProcOf(w);
    AdapterState().CtrlDestroying = true;
    a.reset();
    AdapterState().CtrlDestroying = false;
    EXPECT_EQ(ProcOf(w), thunk);
    EXPECT_NE(GetPropA(w, skin::AdapterPropName), nullptr);
    EXPECT_EQ(calls.Restored, 0);
    WindowSpy::Get().Clear();
    SendMessageA(w, WM_USER + 3, 0, 0);
    EXPECT_EQ(Reached(w, WM_USER + 3).size(), 1u);
    RemovePropA(w, skin::AdapterPropName);

    auto* form = new vcl::TForm(nullptr, 0);
    auto* edit = vcl::New<vcl::TEdit>(form);
    edit->SetParent(form);
    edit->HandleNeeded();
    skin::TsCommonData data(edit, 0);
    const vcl::TWndMethod original = edit->WindowProc;
    auto b = Adapt(edit->Handle(), &data);
    const vcl::TWndMethod hooked = edit->WindowProc;
    AdapterState().CtrlDestroying = true;
    b.reset();
    AdapterState().CtrlDestroying = false;
    EXPECT_EQ(edit->WindowProc, hooked);
    // The test gives the control back itself before the form goes.
    edit->WindowProc = original;
    RemovePropA(edit->Handle(), skin::AdapterPropName);
    delete form;
}

} // namespace
} // namespace roottest
