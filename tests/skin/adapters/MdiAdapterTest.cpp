// The MDI client adapter on a test double of an MDI client window: thumb positions scroll the client by
// eight pixels a step inside a redraw bracket, thumb tracking is ignored, arranging passes on.
#include "tests/skin/adapters/EditFamilyFixture.h"

#include <algorithm>
#include <vector>

#include "skin/adapters/acSBUtils_Scroll.h"

namespace edittest {
namespace {

// An MDI client as far as the adapter asks: no active child, both bars with a range, and a log of what
// reaches its procedure.
struct MdiClientDouble {
    // Puts a logging window procedure in the place of an MDI client and checks what the adapter
    // does with scroll and arrange messages before they get there. The fixture gives the client
    // two scroll bars and a child at (30, 50), attaches the adapter and then sends messages.
    // Effects are read from the child's position, the bar's position and the log. The log is
    // static and shared by the tests, so it is cleared at set-up and again once the adapter is
    // attached.
    static std::vector<UINT>& Log() {
        static std::vector<UINT> log;
        return log;
    }
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        // Logged before it is answered, so a message missing from the log was stopped by the
        // adapter.
        Log().push_back(Msg);
        switch (Msg) {
        // Returning 0 means no active child; the maximised flag is cleared as well when the sender
        // passed a pointer for it.
        case WM_MDIGETACTIVE:
            if (LParam)
                *reinterpret_cast<BOOL*>(LParam) = FALSE;
            return 0;
        // TRUE rather than the default answer, so the test can tell that this procedure's result
        // came back through the adapter.
        case WM_MDITILE:
        case WM_MDICASCADE:
            return TRUE;
        }
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
    // Has to run before a window of this class is created. It is called for each test; registering
    // a name that is already taken leaves the first class in place.
    static void Register() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "TestMdiClient";
        RegisterClassA(&wc);
    }
};

class MdiClientTest : public EditFamilyTest {
protected:
    void SetUp() override {
        EditFamilyTest::SetUp();
        MdiClientDouble::Register();
        MdiClientDouble::Log().clear();
        Client = Child("TestMdiClient", WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN, 10, 10, 300, 200);
        for (int bar : {SB_HORZ, SB_VERT}) {
            // Range 0 to 40 with a page of 10 allows positions up to 31, so the small positions
            // used by the tests are not clipped.
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 40, 10, 0, 0};
            SetScrollInfo(Client, bar, &info, FALSE);
        }
        Document = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 30, 50, 80, 40, Client, nullptr,
                                   nullptr, nullptr);
        Adapter = skin::NewAdapter<skin::TacMDIWnd>(true, Client, nullptr, Manager());
        // Attaching sends messages of its own; the tests should see only what they cause.
        MdiClientDouble::Log().clear();
    }
    void TearDown() override {
        // The adapter goes first, while the client window and the skin's manager still exist; the
        // base class destroys both.
        Adapter.reset();
        EditFamilyTest::TearDown();
    }
    // Where the child stands in the client's coordinates, the same ones it was created with, so
    // (30, 50) means unscrolled.
    POINT DocumentAt() const {
        RECT r{};
        GetWindowRect(Document, &r);
        POINT p{r.left, r.top};
        ScreenToClient(Client, &p);
        return p;
    }

    HWND Client = nullptr;
    HWND Document = nullptr;
    skin::TacAdapterPtr<skin::TacMDIWnd> Adapter;
};

TEST_F(MdiClientTest, ThumbPositionScrollsEightPixelsAStep) {
    struct Step {
        UINT Msg;
        int Position;
        POINT At;
    };
    // Eight pixels for each step from the bar's last position: 3 down moves 50 to 26, back to 1
    // returns 16 for 42, and 2 across moves 30 to 14. Sending 2 again moves nothing, and neither
    // axis disturbs the other.
    for (Step s : {Step{WM_VSCROLL, 3, {30, 26}}, Step{WM_VSCROLL, 1, {30, 42}},
                   Step{WM_HSCROLL, 2, {14, 42}}, Step{WM_HSCROLL, 2, {14, 42}}}) {
        skin::SendScrollMessage(Client, s.Msg, SB_THUMBPOSITION, s.Position);
        POINT at = DocumentAt();
        EXPECT_EQ(at.x, s.At.x) << "to " << s.Position;
        EXPECT_EQ(at.y, s.At.y) << "to " << s.Position;
        EXPECT_EQ(GetScrollPos(Client, s.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT), s.Position);
    }
}

TEST_F(MdiClientTest, ThumbTrackIsIgnored) {
    // If tracking scrolled, position 4 would put the child at 18; it stays at 50 and the message
    // does not reach the procedure either.
    skin::SendScrollMessage(Client, WM_VSCROLL, SB_THUMBTRACK, 4);
    EXPECT_EQ(DocumentAt().y, 50);
    const auto& log = MdiClientDouble::Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), UINT(WM_VSCROLL)), 0);
}

TEST_F(MdiClientTest, LocksRedrawAroundScrollsAndAnswersOnlyForTheThumb) {
    struct Case {
        WORD Code;
        LRESULT Answer;
    };
    for (Case c :
         {Case{SB_THUMBPOSITION, 1}, Case{SB_THUMBTRACK, 1}, Case{SB_LINEDOWN, 0}, Case{SB_PAGEUP, 0}}) {
        EXPECT_EQ(SendMessageA(Client, skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_LOCKREDRAW),
                               MAKELONG(c.Code, WM_VSCROLL)),
                  c.Answer)
            << "code " << c.Code;
        // Each lock is paired with an unlock for the same code, so no redraw lock is left over for
        // the next case or the scroll below.
        SendMessageA(Client, skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_UNLOCKREDRAW),
                     MAKELONG(c.Code, WM_VSCROLL));
    }
    MdiClientDouble::Log().clear();
    skin::SendScrollMessage(Client, WM_VSCROLL, SB_LINEDOWN, 0);
    std::vector<UINT> seen;
    for (UINT m : MdiClientDouble::Log())
        if (m == WM_SETREDRAW || m == WM_VSCROLL)
            seen.push_back(m);
    // Redraw is switched before and after the scroll. The other messages are filtered out, since
    // only this order matters.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SETREDRAW, WM_VSCROLL, WM_SETREDRAW}));
}

TEST_F(MdiClientTest, ArrangingPassesOnWithoutAProvider) {
    // Each request must come back with the double's TRUE and be logged exactly once, so it is
    // neither swallowed nor sent on twice.
    EXPECT_EQ(SendMessageA(Client, WM_MDITILE, 0, 0), TRUE);
    EXPECT_EQ(SendMessageA(Client, WM_MDICASCADE, 0, 0), TRUE);
    const auto& log = MdiClientDouble::Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), UINT(WM_MDITILE)), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), UINT(WM_MDICASCADE)), 1);
}

} // namespace
} // namespace edittest
