// The provider's window procedure: what it answers itself, what it passes on to the form's own procedure,
// and what the form looks like after showing, hiding and losing its skin.
#include "tests/skin/forms/ProviderWndProcKit.h"

#include <functional>
#include <string>

#include "platform/testing/Screen.h"
#include "platform/vcl/ExtCtrls.h"
#include "skin/core/sFade.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"

namespace {

using namespace wndproctest;
using platform::testing::RunUntilIdle;
using skin::SkinCommandParam;

// Sends window messages straight to a form that carries a skin provider and checks the returned
// value, whether the recorder saw the message on its way to the form's own procedure, and the
// state or screen pixels left behind. Most tests show the form, let the message loop run dry with
// RunUntilIdle, clear the recorder and then send, because the recorder keeps what it has seen
// until it is cleared. Pixel checks take the provider's frame image, SkinData()->LookCache, as
// their reference: it uses window coordinates, so adding the window's origin gives the matching
// screen point.
class ProviderWndProc : public ProviderForm {
protected:
    // SendMessageA runs the window procedure before it returns, so the caller can check state and
    // recorder on the next line. LParam carries the sending manager where a command has one.
    LRESULT Command(uint16_t Code, uint16_t Argument = 0, LPARAM LParam = 0) {
        return SendMessageA(Wnd(), skin::SM_ALPHACMD, SkinCommandParam(Code, Argument), LParam);
    }
    // The provider stops being skinned without anything else changing.
    void MakePassive() { provider->SkinData()->SectionIndex = -1; }
};

TEST_F(ProviderWndProc, ShownFormIsSkinnedAndItsFramePaintsWithoutTheSavedProcedure) {
    Show();
    ASSERT_TRUE(provider->Skinned());
    // A wParam of 1 asks for the whole frame instead of an update region.
    SendMessageA(Wnd(), WM_NCPAINT, 1, 0);
    EXPECT_FALSE(recorder.Saw(WM_NCPAINT));
    EXPECT_TRUE(IsWindowVisible(Wnd()));
}

// Each skin command in both states: its answer, whether the form's own procedure saw it, and what it did.
TEST_F(ProviderWndProc, SkinCommandsByState) {
    Show();
    // The provider answers SCMD_QUERYPROVIDER with its own address, so the pointer is compared as
    // an LRESULT.
    const LRESULT self = reinterpret_cast<LRESULT>(provider);
    struct Case {
        const char* what;
        uint16_t code, argument;
        bool passive;
        // A function, not a value, because some answers depend on state that the loop sets for
        // each case.
        std::function<LRESULT()> expected; // the answer
        bool saved;                        // the saved procedure saw it
        std::function<bool()> effect;      // true when the state afterwards is right
    };
    auto nothing = [] { return true; };
    auto* data = provider->SkinData();
    // The pattern to keep: queries are answered in both states and never handed on. Commands that
    // change something are taken only while skinned; a passive provider hands them to the saved
    // procedure and leaves its own flags alone. An unknown code follows the second rule, so a
    // skinned provider swallows it and answers 0.
    const Case cases[] = {
        {"query provider, passive", skin::SCMD_QUERYPROVIDER, 0, true, [&] { return self; }, false, nothing},
        {"query provider, skinned", skin::SCMD_QUERYPROVIDER, 0, false, [&] { return self; }, false, nothing},
        {"is skinned, passive", skin::SCMD_ISSKINNED, 0, true, [] { return LRESULT(1); }, false, nothing},
        {"is skinned, skinned", skin::SCMD_ISSKINNED, 0, false, [] { return LRESULT(1); }, false, nothing},
        {"skin flags, passive", skin::SCMD_GETSKINFLAGS, 0, true, [&] { return LRESULT(data->StateBits); },
         false, nothing},
        {"client offset, skinned", skin::SCMD_GETCLIENTOFFSET, 0, false,
         [&] { return LRESULT(MAKELONG(provider->ClientOffsetX(), provider->ClientOffsetY())); }, false,
         nothing},
        {"application, passive", skin::SCMD_QUERYAPP, 0, true,
         [] { return reinterpret_cast<LRESULT>(vcl::Application.Get()); }, false, nothing},
        {"background changed, passive", skin::SCMD_BGCHANGED, 0, true, [] { return LRESULT(0); }, true,
         [&] { return !data->LookStale; }},
        {"background changed, skinned", skin::SCMD_BGCHANGED, 0, false, [] { return LRESULT(0); }, false,
         [&] { return data->LookStale; }},
        {"set updating, passive", skin::SCMD_SETUPDATING, 1, true, [] { return LRESULT(0); }, true,
         [&] { return !data->HoldPaint; }},
        {"set updating, skinned", skin::SCMD_SETUPDATING, 1, false, [] { return LRESULT(0); }, false,
         [&] { return data->HoldPaint && data->LookStale; }},
        {"end update, skinned", skin::SCMD_ENDUPDATE, 0, false, [] { return LRESULT(0); }, false,
         [&] { return !data->HoldPaint; }},
        {"background colour, skinned", skin::SCMD_GETBGCOLOR, 0, false,
         [&] { return LRESULT(data->GetColor(0)); }, false, nothing},
        {"an unknown code, passive", 99, 0, true, [] { return LRESULT(0); }, true, nothing},
        {"an unknown code, skinned", 99, 0, false, [] { return LRESULT(0); }, false, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same state.
        data->SectionIndex = skin->Section("FORM");
        // Cleared so that a command which marks the look stale can be told from one that does not.
        data->LookStale = false;
        // Ending an update shows an effect only if painting was held before. With HoldPaint false
        // at the start, the check after SCMD_ENDUPDATE would pass even if the command did nothing.
        data->HoldPaint = c.code == skin::SCMD_ENDUPDATE;
        // Has to follow the assignment of SectionIndex above, which would make the provider
        // skinned again.
        if (c.passive)
            MakePassive();
        ASSERT_EQ(provider->Skinned(), !c.passive);
        recorder.Clear();
        // Taken before the command is sent, so answers such as StateBits or GetColor(0) are read
        // from the state the command meets.
        const LRESULT expected = c.expected();
        EXPECT_EQ(Command(c.code, c.argument), expected);
        EXPECT_EQ(recorder.Saw(skin::SM_ALPHACMD), c.saved);
        EXPECT_TRUE(c.effect());
    }
    // Puts the skinned state back whatever case ran last; a passive one at the end of the table
    // would leave SectionIndex at -1.
    data->SectionIndex = skin->Section("FORM");
    data->HoldPaint = false;
}

// A manager's command names its sender in lParam. When that is not the provider's manager, the
// command changes nothing and is not handed on to the form's procedure either.
TEST_F(ProviderWndProc, CommandsOfAnotherManagerAreIgnored) {
    Show();
    frametest::FrameSkin other;
    const LPARAM stranger = reinterpret_cast<LPARAM>(other.Manager());
    provider->SkinData()->LookStale = false;
    // A marker value: a command that rebuilt or reset the menu rows would be noticed by the 3
    // being gone.
    provider->MenuRows = 3;
    for (uint16_t code : {skin::SCMD_SKINLOADED, skin::SCMD_REFRESH, skin::SCMD_SKINREMOVED}) {
        SCOPED_TRACE(code);
        recorder.Clear();
        Command(code, 0, stranger);
        EXPECT_TRUE(provider->Skinned());
        EXPECT_FALSE(provider->SkinData()->LookStale);
        EXPECT_EQ(provider->MenuRows, 3);
        EXPECT_FALSE(recorder.Saw(skin::SM_ALPHACMD));
    }
    EXPECT_EQ(GetWindowLongA(Wnd(), GWL_STYLE) & WS_SYSMENU, 0) << "the skinned frame keeps its own menu";
}

TEST_F(ProviderWndProc, SkinRemovalGivesTheStandardLookBackAndALoadSkinsAgain) {
    // Make leaves the form hidden, so the label can be added before the skin is first applied to
    // the form and its controls.
    Make(vcl::bsSizeable);
    auto* label = vcl::New<vcl::TLabel>(form);
    label->SetParent(form);
    // The red is not brought back when the skin goes: the label is expected to end with
    // clWindowText, and the form with clBtnFace.
    label->Font()->SetColor(vcl::clRed);
    form->Show();
    RunUntilIdle();
    ASSERT_TRUE(provider->Skinned());
    ASSERT_EQ(GetWindowLongA(Wnd(), GWL_STYLE) & WS_SYSMENU, 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one. It returns
    // ERROR when the window has no region, which is how the test tells cut corners from a plain
    // rectangle.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(Wnd(), probe), ERROR) << "the skin's corners are cut";

    skin->Manager()->SetActive(false);
    RunUntilIdle();
    EXPECT_FALSE(provider->Skinned());
    EXPECT_NE(GetWindowLongA(Wnd(), GWL_STYLE) & WS_SYSMENU, 0);
    EXPECT_EQ(GetWindowRgn(Wnd(), probe), ERROR) << "no region";
    EXPECT_EQ(form->Color(), vcl::clBtnFace);
    EXPECT_EQ(label->Font()->Color(), vcl::clWindowText);
    // Passes both when the cache object is gone and when it is kept but empty.
    EXPECT_FALSE(provider->SkinData()->LookCache && provider->SkinData()->LookCache->Width() > 0);
    // The frame is the system's again: WM_NCPAINT reaches the form's own procedure.
    recorder.Clear();
    // RDW_UPDATENOW has the frame message delivered before the call returns, so the recorder can
    // be read without running the message loop.
    RedrawWindow(Wnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(recorder.Saw(WM_NCPAINT));

    // Repeats the first checks in reverse: system menu off, region set, frame message kept from
    // the form. This shows that removal left the provider able to skin the same window again.
    skin->Manager()->SetActive(true);
    RunUntilIdle();
    EXPECT_TRUE(provider->Skinned());
    EXPECT_EQ(GetWindowLongA(Wnd(), GWL_STYLE) & WS_SYSMENU, 0);
    EXPECT_NE(GetWindowRgn(Wnd(), probe), ERROR);
    recorder.Clear();
    RedrawWindow(Wnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_FALSE(recorder.Saw(WM_NCPAINT));
    // The window keeps its own region; the probe is only a copy and belongs to the test.
    DeleteObject(probe);
}

TEST_F(ProviderWndProc, RedrawLockCountsOffAndOnAndNeverGoesBelowZero) {
    Show();
    struct Step {
        WPARAM on;
        int32_t lock;
    };
    // Each 0 adds a lock and each 1 takes one off: 0, then 1, 2 after two offs, 1, 0 after two
    // ons. The first and last steps switch on with no lock held and must stay at 0, since a
    // negative count would make the next off look like no lock at all.
    const Step steps[] = {{1, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 0}, {1, 0}};
    for (const Step& s : steps) {
        SendMessageA(Wnd(), WM_SETREDRAW, s.on, 0);
        EXPECT_EQ(provider->RedrawLock, s.lock);
    }
    EXPECT_EQ(recorder.Count(WM_SETREDRAW), 6) << "the form's own procedure sees every one";
}

TEST_F(ProviderWndProc, MessagesOnlyTheProviderTakes) {
    Show();
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (UINT msg : {0xB04Cu, 0xBC4Du, UINT(WM_PRINTCLIENT), UINT(WM_ENTERIDLE)}) {
        SCOPED_TRACE(msg);
        recorder.Clear();
        EXPECT_EQ(SendMessageA(Wnd(), msg, 1, 1), 0);
        EXPECT_FALSE(recorder.Saw(msg));
    }
}

// Shown, the form is on the screen with the cache's pixels; hidden it is gone; never layered.
TEST_F(ProviderWndProc, ShowAndHideLeaveTheFormPaintedOrGone) {
    Make(vcl::bsDialog);
    // The second round shows a form whose frame image was dropped by the first hide, so it proves
    // that showing builds the image anew.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form->Show();
        RunUntilIdle();
        ASSERT_TRUE(IsWindowVisible(Wnd()));
        EXPECT_EQ(GetWindowLongA(Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        // Fetched again in each round, because hiding may free the bitmap and a pointer from the
        // round before would dangle.
        vcl::TBitmap* cache = provider->SkinData()->LookCache.get();
        ASSERT_TRUE(cache);
        RECT r = WindowRect();
        // Half the client offset is the middle of the band above the client area, so the point
        // lies in the caption and not on its edge.
        const POINT caption{40, provider->ClientOffsetY() / 2};
        EXPECT_EQ(platform::testing::PixelAt(POINT{r.left + caption.x, r.top + caption.y}),
                  vcl::ColorToRGB(cache->Canvas()->Pixels(caption.x, caption.y)));
        // The skin's form colour, not the system's face colour.
        EXPECT_EQ(platform::testing::PixelAt(form->Handle(), POINT{20, 20}),
                  vcl::ColorToRGB(provider->SkinnedFormColor()));
        form->Hide();
        RunUntilIdle();
        EXPECT_FALSE(IsWindowVisible(Wnd()));
        EXPECT_EQ(GetWindowLongA(Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        EXPECT_TRUE(!provider->SkinData()->LookCache || provider->SkinData()->LookCache->Width() == 0)
            << "a hidden form keeps no frame image";
    }
}

TEST_F(ProviderWndProc, PrintGivesTheWholeWindowAsTheScreenShowsIt) {
    Show(vcl::bsDialog);
    RECT r = WindowRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    vcl::TBitmap target;
    // With 32 bits a pixel the printed colours are stored exactly and can be compared for equality
    // with the screen.
    target.SetPixelFormat(vcl::pf32bit);
    target.SetSize(w, h);
    SendMessageA(Wnd(), WM_PRINT, WPARAM(target.Canvas()->Handle()), PRF_NONCLIENT | PRF_CLIENT);
    // One point near each of two opposite corners, one in the caption and one in the client area,
    // so both halves of the print are covered. 3 and w - 4 are equally far from their edges, as
    // the last column is w - 1.
    for (POINT p : {POINT{3, 3}, POINT{40, provider->ClientOffsetY() / 2},
                    POINT{provider->ClientOffsetX() + 5, provider->ClientOffsetY() + 5}, POINT{w - 4, h - 4}})
        EXPECT_EQ(vcl::ColorToRGB(target.Canvas()->Pixels(p.x, p.y)),
                  platform::testing::PixelAt(POINT{r.left + p.x, r.top + p.y}))
            << p.x << "," << p.y;
    EXPECT_FALSE(recorder.Saw(WM_PRINT));
}

// A DC in both wParam and lParam asks for the client background to be printed into it: the plain form
// colour here (the test skin's form is a plain look), and nothing while the frame image is stale.
TEST_F(ProviderWndProc, PrintRequestEraseGivesTheClientBackground) {
    Show(vcl::bsDialog);
    vcl::TBitmap target;
    target.SetPixelFormat(vcl::pf32bit);
    target.SetSize(form->ClientWidth(), form->ClientHeight());
    HDC dc = target.Canvas()->Handle();
    // Black is the untouched value: a pixel that still reads 0 was not printed on, while the form
    // colour shows that it was.
    target.Canvas()->Brush()->SetColor(vcl::clBlack);
    target.Canvas()->FillRect(vcl::TRect(0, 0, target.Width(), target.Height()));
    // The stale case runs first, while the bitmap is still black. After a successful print it
    // could not be told whether the second request had drawn anything.
    provider->SkinData()->LookStale = true;
    SendMessageA(Wnd(), WM_ERASEBKGND, WPARAM(dc), LPARAM(dc));
    EXPECT_EQ(vcl::ColorToRGB(target.Canvas()->Pixels(10, 7)), 0u) << "a stale frame image prints nothing";
    provider->SkinData()->LookStale = false;
    EXPECT_EQ(SendMessageA(Wnd(), WM_ERASEBKGND, WPARAM(dc), LPARAM(dc)), 1);
    // Two opposite corners and an inner point, so a fill that stops short of the client's last row
    // or column fails.
    for (POINT p : {POINT{0, 0}, POINT{10, 7}, POINT{form->ClientWidth() - 1, form->ClientHeight() - 1}})
        EXPECT_EQ(vcl::ColorToRGB(target.Canvas()->Pixels(p.x, p.y)), COLORREF(frametest::FormColor))
            << p.x << "," << p.y;
    EXPECT_FALSE(recorder.Saw(WM_ERASEBKGND));
}

TEST_F(ProviderWndProc, EndOfSessionStopsFadesAndReachesTheForm) {
    Show();
    // The flag belongs to the skin namespace and not to the form, so it outlives the test. It is
    // cleared before the message to prove that the message sets it, and again at the end so that
    // later tests do not start in a session that is ending.
    skin::SessionEnding = false;
    SendMessageA(Wnd(), WM_QUERYENDSESSION, 0, 0);
    EXPECT_TRUE(skin::SessionEnding);
    EXPECT_EQ(skin::RunningFadeTimers(), 0);
    EXPECT_TRUE(recorder.Saw(WM_QUERYENDSESSION));
    skin::SessionEnding = false;
}

// A push is taken only through the preview window recorded by the hand-shake.
TEST_F(ProviderWndProc, CopyDataGoesToThePushReceiverOnlyForThePreviewWindow) {
    Show();
    // An empty block, with no length and no data, is used for both sends. Only PreviewWindow
    // differs between them.
    COPYDATASTRUCT data{0, 0, nullptr};
    skin::PreviewWindow = nullptr;
    EXPECT_EQ(SendMessageA(Wnd(), WM_COPYDATA, skin::SkinPushWParam, LPARAM(&data)), 0);
    EXPECT_TRUE(recorder.Saw(WM_COPYDATA)) << "the form's own handling comes first";
    // The form's own window stands in for the preview window, so the message now gets past the
    // window condition and has to be turned down for its length.
    skin::PreviewWindow = Wnd();
    EXPECT_EQ(SendMessageA(Wnd(), WM_COPYDATA, skin::SkinPushWParam, LPARAM(&data)), 0)
        << "a short block is no push";
    skin::PreviewWindow = nullptr;
}

// A provider made at run time for a shown form stays passive until the form's first frame message.
TEST_F(ProviderWndProc, RunTimeProviderStartsAtTheFirstFrameMessage) {
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        bool starts;
    };
    // Frame messages and becoming visible start the provider. The same CM_VISIBLECHANGED with
    // wParam 0 does not, so the parameter counts as well as the message.
    const Case cases[] = {
        {"hit test", WM_NCHITTEST, 0, true},
        {"frame paint", WM_NCPAINT, 1, true},
        {"becoming visible", vcl::CM_VISIBLECHANGED, 1, true},
        {"becoming hidden", vcl::CM_VISIBLECHANGED, 0, false},
        {"a move", WM_MOVE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new form, since a started provider has MadeAtRunTime at 0 and cannot
        // serve as a passive one for the next case.
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(vcl::bsDialog);
        form->SetBounds(100, 100, 300, 200);
        // Shown before the provider exists, so the messages of the first showing cannot start it.
        form->Show();
        RunUntilIdle();
        recorder.Attach(form);
        provider = skin::TsSkinProvider::CreateAtRunTime(form);
        ASSERT_EQ(provider->MadeAtRunTime, 1);
        const auto sysMenu = [&] { return (GetWindowLongA(Wnd(), GWL_STYLE) & WS_SYSMENU) != 0; };
        EXPECT_TRUE(sysMenu()) << "nothing applied yet";
        RECT r = WindowRect();
        recorder.Clear();
        // Used as a probe before and after the message under test: only a passive provider hands
        // SCMD_BGCHANGED on to the form's procedure.
        SendMessageA(Wnd(), skin::SM_ALPHACMD, SkinCommandParam(skin::SCMD_BGCHANGED), 0);
        EXPECT_TRUE(recorder.Saw(skin::SM_ALPHACMD)) << "passive: skin commands reach the form's procedure";
        // A hit test carries a screen point in lParam, here 50 right and 10 down from the window's
        // corner; the other messages get 0.
        form->Perform(c.msg, c.wParam, c.msg == WM_NCHITTEST ? MAKELPARAM(r.left + 50, r.top + 10) : 0);
        EXPECT_EQ(provider->MadeAtRunTime, c.starts ? 0 : 1);
        EXPECT_EQ(sysMenu(), !c.starts) << "the skinned frame takes the system menu's place";
        recorder.Clear();
        SendMessageA(Wnd(), skin::SM_ALPHACMD, SkinCommandParam(skin::SCMD_BGCHANGED), 0);
        EXPECT_EQ(recorder.Saw(skin::SM_ALPHACMD), !c.starts);
        form->Free();
        // Free has destroyed the form, so the fixture's pointer must not keep its address.
        form = nullptr;
    }
}

// The default hit test runs for the client, caption and menu and its answer stands; a caption button is
// the provider's own answer.
TEST_F(ProviderWndProc, HitTestGoesToTheFormsOwnProcedureOnlyWhereItsAnswerStands) {
    Show(vcl::bsDialog);
    RECT r = WindowRect();
    recorder.Clear();
    EXPECT_EQ(SendMessageA(Wnd(), WM_NCHITTEST, 0, MAKELPARAM(r.left + 150, r.top + 120)), HTCLIENT);
    EXPECT_EQ(recorder.Count(WM_NCHITTEST), 1);
    EXPECT_EQ(SendMessageA(Wnd(), WM_NCHITTEST, 0, MAKELPARAM(CaptionPoint().x, CaptionPoint().y)),
              HTCAPTION);
    // The count goes from 1 to 2 because the recorder is not cleared between the two hit tests;
    // each reached the form's procedure once.
    EXPECT_EQ(recorder.Count(WM_NCHITTEST), 2);
    const vcl::TRect close = provider->CloseButton.Rect;
    // An empty rectangle would turn the middle computed below into some other point of the frame.
    ASSERT_GT(close.Width(), 0);
    // Drops the two hit tests above, which would otherwise make the check for the button fail.
    recorder.Clear();
    const LRESULT code = SendMessageA(
        Wnd(), WM_NCHITTEST, 0,
        MAKELPARAM(r.left + (close.left + close.right) / 2, r.top + (close.top + close.bottom) / 2));
    EXPECT_EQ(code, HTCLOSE);
    EXPECT_FALSE(recorder.Saw(WM_NCHITTEST));
}

// The system's caption never reaches the screen: after a new caption text and after losing and taking
// back the activation, the caption band on the screen is the frame image of the look shown.
TEST_F(ProviderWndProc, CaptionBandStaysSkinnedThroughTextAndActivationChanges) {
    Show(vcl::bsDialog);
    // Compares one row through the middle of the caption, every seventh pixel, leaving out 8
    // pixels at either end. In a window 300 wide that is x = 8, 15 and so on to 288. It reads the
    // screen, so it holds only while no other window lies over the band. A missing cache counts as
    // a mismatch.
    auto bandMatchesCache = [&] {
        vcl::TBitmap* cache = provider->SkinData()->LookCache.get();
        if (!cache)
            return false;
        RECT r = WindowRect();
        const int y = provider->ClientOffsetY() / 2;
        for (int x = 8; x < r.right - r.left - 8; x += 7)
            if (platform::testing::PixelAt(POINT{r.left + x, r.top + y}) !=
                COLORREF(vcl::ColorToRGB(cache->Canvas()->Pixels(x, y))))
                return false;
        return true;
    };
    // Checked before anything changes, so a later mismatch comes from the change and not from the
    // first painting.
    ASSERT_TRUE(bandMatchesCache());
    form->SetCaption("Another caption");
    RunUntilIdle();
    EXPECT_TRUE(bandMatchesCache()) << "after WM_SETTEXT";
    EXPECT_FALSE(provider->CaptionCover) << "the cover is gone";

    vcl::TForm other(nullptr, 0);
    // Kept well away from the upper left, because a form lying over the caption would be read in
    // its place.
    other.SetBounds(600, 500, 120, 90);
    other.Show();
    RunUntilIdle();
    EXPECT_EQ(provider->ActiveLook, 0);
    EXPECT_TRUE(bandMatchesCache()) << "inactive";
    // Hidden before the focus is given back, so that it no longer competes for the activation.
    other.Hide();
    form->SetFocus();
    RunUntilIdle();
    EXPECT_EQ(provider->ActiveLook, 1);
    EXPECT_TRUE(bandMatchesCache()) << "active again";
}

// Controls without a window of their own are painted with the skinned client: an opaque label shows.
TEST_F(ProviderWndProc, GraphicControlsShowOnTheSkinnedClient) {
    Make(vcl::bsDialog);
    auto* label = vcl::New<vcl::TLabel>(form);
    label->SetParent(form);
    label->SetAutoSize(false);
    // The label covers x 20 to 79 and y 20 to 39: the point (50, 30) below lies in its middle and
    // (120, 30) on the bare client.
    label->SetBounds(20, 20, 60, 20);
    label->SetTransparent(false);
    label->SetColor(vcl::clRed);
    label->SetCaption("");
    // Tagged so that the control adapter leaves it opaque.
    label->SetTag(-98);
    form->Show();
    RunUntilIdle();
    EXPECT_EQ(platform::testing::PixelAt(Wnd(), POINT{50, 30}), RGB(255, 0, 0));
    EXPECT_EQ(platform::testing::PixelAt(Wnd(), POINT{120, 30}),
              COLORREF(vcl::ColorToRGB(provider->SkinnedFormColor())));
    // Asks for erasing too, so the background is painted again and the label has to be drawn over
    // it once more.
    InvalidateRect(Wnd(), nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(platform::testing::PixelAt(Wnd(), POINT{50, 30}), RGB(255, 0, 0)) << "after a repaint";
}

// A size change leaves no piece of the old lower right behind: where the grip was and where it is now,
// the screen shows what the frame image holds, both when the form grows and when it shrinks.
TEST_F(ProviderWndProc, TheGripMovesWithTheLowerRightCorner) {
    Make(vcl::bsSizeable);
    provider->GripMode = skin::gmRightBottom;
    form->Show();
    RunUntilIdle();
    const int grip = skin->GlobalMask("GRIPIMAGE");
    // A negative index means that the skin has no such mask, and there would be no grip to look
    // for.
    ASSERT_GE(grip, 0);
    // Works out the position at each call, as it moves with the window's size. The 4 pixels lead
    // from the grip's corner into its image.
    auto gripMiddle = [&] {
        const vcl::TPoint at = provider->GripPosition(grip);
        return POINT{at.x + 4, at.y + 4};
    };
    auto screenMatchesCache = [&](POINT p) {
        // Read from the provider at each call, because a size change may replace the bitmap.
        vcl::TBitmap* cache = provider->SkinData()->LookCache.get();
        RECT r = WindowRect();
        return cache && platform::testing::PixelAt(POINT{r.left + p.x, r.top + p.y}) ==
                            COLORREF(vcl::ColorToRGB(cache->Canvas()->Pixels(p.x, p.y)));
    };
    // Kept by value: after the form grows, this is the place where a leftover of the old grip
    // would show.
    const POINT first = gripMiddle();
    ASSERT_TRUE(screenMatchesCache(first));
    form->SetBounds(100, 100, 360, 260);
    RunUntilIdle();
    const POINT grown = gripMiddle();
    EXPECT_TRUE(screenMatchesCache(first)) << "the old grip is gone";
    EXPECT_TRUE(screenMatchesCache(grown));
    // Takes 30 pixels off each side of the grown size, so the corner moves back over an area that
    // was painted as inside.
    form->SetBounds(100, 100, 330, 230);
    RunUntilIdle();
    EXPECT_TRUE(screenMatchesCache(gripMiddle())) << "after shrinking";
    EXPECT_TRUE(screenMatchesCache(POINT{first.x - 20, first.y - 20}));
}

} // namespace
