// The caption buttons: which skin image each takes, hover and press looks, what a release does (only on
// the button pressed), the user buttons and the system menu on both of its paths.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/win32/user/host.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acGlow.h"
#include "tests/skin/forms/ProviderFrameKit.h"

namespace {

using frametest::ButtonPixel;
using platform::testing::PixelAt;
using platform::testing::RunUntilIdle;
using providertest::FormSpec;
using providertest::ProviderFormTest;
using skin::TacTitleButtonData;

// Fields other than style and icons keep the defaults of FormSpec.
FormSpec Kind(vcl::TFormBorderStyle Style, vcl::TBorderIcons Icons) {
    FormSpec spec;
    spec.Style = Style;
    spec.Icons = Icons;
    return spec;
}

// The help icon is left out, so the tests that need it name their own set.
const vcl::TBorderIcons AllButtons{vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize};

// ---- Images ----

struct ImageCase {
    const char* What;
    frametest::FrameSkinOptions Options;
    FormSpec Form;
    // The name of the skin mask whose index the close button must hold.
    const char* Close;
    const char* Help; // nullptr: not looked at
    // The expected BigIcon of both the close and the minimize button.
    bool Big;
};

// The cases with empty options expect the single close image to be present and the small help
// image to be missing, so only departures from that need this function.
frametest::FrameSkinOptions Options(bool CloseAlone, bool SmallHelp) {
    frametest::FrameSkinOptions o;
    o.CloseAlone = CloseAlone;
    o.SmallHelp = SmallHelp;
    return o;
}

class ProviderButtonImages : public ProviderFormTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ProviderButtonImages, ComeFromTheSkinsSetForTheForm) {
    const ImageCase& c = GetParam();
    // The skin has to be in place before the form is shown, because the buttons take their images
    // from it.
    UseSkin(c.Options);
    ShowForm(c.Form);
    skin::TsSkinProvider* p = Provider();
    // The test compares image indexes and not pixels, so two images that happen to look alike
    // cannot hide a wrong choice.
    EXPECT_EQ(p->CloseButton.ImageIndex, Skin().GlobalMask(c.Close));
    if (c.Help) {
        EXPECT_EQ(p->HelpButton.ImageIndex, Skin().GlobalMask(c.Help));
    }
    EXPECT_EQ(p->CloseButton.BigIcon, c.Big);
    EXPECT_EQ(p->MinButton.BigIcon, c.Big);
    // The button height follows from the close image just chosen, so a wrong choice would also
    // change the layout.
    EXPECT_EQ(p->ButtonHeight(), Skin().Mask(p->CloseButton.ImageIndex).R.Height());
}

// The test framework finds this by argument lookup, so it stays in the same namespace as
// ImageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ImageCase& Case, std::ostream* Out) {
    *Out << Case.What;
}

// Each fallback has a pair of cases. A single form with the system menu alone takes BICLOSEALONE,
// or BICONCLOSE when the skin lacks it. A tool window takes SICONHELP, or BICONHELP when there is
// no small one. Dialogs and tool windows use the small set, the others the big one.
const ImageCase ImageCases[] = {
    {"sizeable", {}, Kind(vcl::bsSizeable, AllButtons), "BICONCLOSE", nullptr, true},
    {"single without maximize and minimize",
     {},
     Kind(vcl::bsSingle, {vcl::biSystemMenu}),
     "BICLOSEALONE",
     nullptr,
     true},
    {"close alone missing", Options(false, false), Kind(vcl::bsSingle, {vcl::biSystemMenu}), "BICONCLOSE",
     nullptr, true},
    {"dialog", {}, Kind(vcl::bsDialog, {vcl::biSystemMenu}), "SICONCLOSE", nullptr, false},
    {"tool window without small help",
     {},
     Kind(vcl::bsToolWindow, {vcl::biSystemMenu, vcl::biHelp}),
     "SICONCLOSE",
     "BICONHELP",
     false},
    {"tool window with small help", Options(true, true),
     Kind(vcl::bsToolWindow, {vcl::biSystemMenu, vcl::biHelp}), "SICONCLOSE", "SICONHELP", false},
};

INSTANTIATE_TEST_SUITE_P(Forms, ProviderButtonImages, ::testing::ValuesIn(ImageCases));

// ---- Mouse ----

class ProviderButtons : public ProviderFormTest {
protected:
    HWND Wnd() const { return Form()->Handle(); }
    // The rectangle is in the form's window coordinates. Sides at 200 and 219 give 209, as the
    // division drops the half.
    static POINT Centre(const TacTitleButtonData& Button) {
        return POINT{(Button.Rect.left + Button.Rect.right) / 2, (Button.Rect.top + Button.Rect.bottom) / 2};
    }
    POINT ScreenOf(const TacTitleButtonData& Button) const {
        const POINT c = Centre(Button);
        return ScreenAt(c.x, c.y);
    }
    POINT ClientMiddle() const { return ScreenAt(Form()->Width() / 2, Form()->Height() / 2 + 10); }
    // The box is asked for at each call, because maximizing moves the caption. A point kept from
    // before would miss it on the second double-click.
    POINT CaptionPoint() const {
        const vcl::TRect box = Provider()->CaptionTextBox();
        return ScreenAt((box.left + box.right) / 2, box.top + 2);
    }
    // What the screen shows in the middle of a button.
    COLORREF Shown(const TacTitleButtonData& Button) const { return PixelAt(ScreenOf(Button)); }
    // Non-client messages carry screen coordinates, so the points given here must already be
    // converted by ScreenAt.
    static LPARAM At(POINT P) { return MAKELPARAM(P.x, P.y); }

    // The form must exist before this is called. The handler leaves the close action alone, so the
    // form still hides as it would without the counter.
    void CountCloses() {
        Form()->OnClose = [this](vcl::TObject*, vcl::TCloseAction&) { ++closes_; };
    }
    int closes_ = 0;
};

TEST_F(ProviderButtons, HoverMakesCloseHotAndLeavingMakesItNormal) {
    ShowForm(Kind(vcl::bsSizeable, AllButtons));
    const TacTitleButtonData& close = Provider()->CloseButton;
    // The second argument picks the state within the button's image: 0 is normal and 1 is hot, the
    // same numbers that State uses.
    const COLORREF normal = ProviderFormTest::Colour(ButtonPixel(frametest::BIconClose, 0));
    const COLORREF hot = ProviderFormTest::Colour(ButtonPixel(frametest::BIconClose, 1));
    ASSERT_EQ(Shown(close), normal);

    const struct {
        const char* What;
        // A function and not a point, so the position is worked out when the mouse leaves and not
        // when the table is built.
        std::function<POINT()> Away;
    } leaves[] = {
        {"to the client", [this] { return ClientMiddle(); }},
        {"to the caption", [this] { return CaptionPoint(); }},
        {"to the minimize button", [this] { return ScreenOf(Provider()->MinButton); }},
    };
    for (const auto& leave : leaves) {
        SCOPED_TRACE(leave.What);
        // Every round enters the button again, because the previous one left it normal. The ways
        // out differ: to the client area, to a part of the frame with no button, and to a button
        // that turns hot itself.
        platform::testing::MoveTo(ScreenOf(close));
        EXPECT_EQ(Provider()->HotHitCode, HTCLOSE);
        EXPECT_EQ(close.State, 1);
        EXPECT_EQ(Shown(close), hot);
        platform::testing::MoveTo(leave.Away());
        EXPECT_EQ(close.State, 0);
        EXPECT_EQ(Shown(close), normal);
    }
}

TEST_F(ProviderButtons, PressAndReleaseOnCloseCloses) {
    ShowForm(Kind(vcl::bsDialog, {vcl::biSystemMenu}));
    CountCloses();
    platform::testing::Click(ScreenOf(Provider()->CloseButton));
    EXPECT_EQ(closes_, 1);
    EXPECT_FALSE(Form()->Visible());
    // The flag belongs to the skin namespace and not to one provider, so a value left set would
    // outlive this form.
    EXPECT_FALSE(skin::ButtonPressed);
}

TEST_F(ProviderButtons, PressOnCloseAndReleaseElsewhereDoesNothing) {
    ShowForm(Kind(vcl::bsSizeable, AllButtons));
    CountCloses();
    const TacTitleButtonData& close = Provider()->CloseButton;
    // Maximize is among the places because a release there could be mistaken for a click on it.
    for (POINT away : {ClientMiddle(), CaptionPoint(), ScreenOf(Provider()->MaxButton)}) {
        platform::testing::Advance(1000); // separate presses, no double-click
        platform::testing::Drag(ScreenOf(close), away);
        EXPECT_EQ(Provider()->PressedHitCode, 0);
        EXPECT_EQ(closes_, 0);
        EXPECT_TRUE(Form()->Visible());
        EXPECT_FALSE(IsZoomed(Wnd())) << "the release over maximize does not maximize";
        // Only the pressed look is ruled out; normal and hot would both pass.
        EXPECT_NE(close.State, 2) << "the pressed look goes with the release";
        EXPECT_FALSE(skin::ButtonPressed);
    }
    // The form still acts on a whole click afterwards.
    platform::testing::Advance(1000);
    platform::testing::Click(ScreenOf(close));
    EXPECT_EQ(closes_, 1);
}

// A client release carries key flags: Ctrl is 8 (the minimize code), Shift with the middle button 20 (the
// close code). After a press on that very button, the release does nothing but end the press.
TEST_F(ProviderButtons, ClientReleaseFlagsAreNoHitCodes) {
    ShowForm(Kind(vcl::bsSizeable, AllButtons));
    CountCloses();
    const struct {
        int32_t Pressed;
        WPARAM Flags;
    } cases[] = {{HTMINBUTTON, MK_CONTROL}, {HTCLOSE, MK_SHIFT | MK_MBUTTON}};
    for (const auto& c : cases) {
        const TacTitleButtonData* button = Provider()->ButtonByCode(c.Pressed);
        // The messages are sent directly, so that the release can carry exactly the chosen flags.
        // The press has its hit code in wParam, the very place where the client release has its
        // key flags, and that is how the two could be confused.
        SendMessageA(Wnd(), WM_NCLBUTTONDOWN, WPARAM(c.Pressed), At(ScreenOf(*button)));
        // Unless the press took hold, the checks after the release would prove nothing.
        ASSERT_EQ(button->State, 2);
        // A client message takes client coordinates, so (20, 20) needs no conversion, unlike the
        // press above.
        SendMessageA(Wnd(), WM_LBUTTONUP, c.Flags, MAKELPARAM(20, 20));
        RunUntilIdle();
        EXPECT_FALSE(IsIconic(Wnd()));
        EXPECT_EQ(closes_, 0);
        EXPECT_NE(button->State, 2);
        EXPECT_FALSE(skin::ButtonPressed);
    }
    // Nor after a press that ended elsewhere earlier.
    platform::testing::Drag(ScreenOf(Provider()->MinButton), ClientMiddle());
    SendMessageA(Wnd(), WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(20, 20));
    RunUntilIdle();
    EXPECT_FALSE(IsIconic(Wnd()));
}

TEST_F(ProviderButtons, MinimizeAndMaximizeButtonsAct) {
    ShowForm(Kind(vcl::bsSizeable, AllButtons));
    platform::testing::Click(ScreenOf(Provider()->MaxButton));
    EXPECT_TRUE(IsZoomed(Wnd()));
    // The button's position is read again here, since maximizing has moved it.
    platform::testing::Click(ScreenOf(Provider()->MaxButton));
    EXPECT_FALSE(IsZoomed(Wnd())) << "the restore image restores";
    platform::testing::Click(ScreenOf(Provider()->MinButton));
    EXPECT_TRUE(IsIconic(Wnd()));
    EXPECT_EQ(Provider()->NoHideAnimation, 0) << "set only while the command runs";
}

TEST_F(ProviderButtons, UserButtonsFireTheirEventsShowTheirHintAndAreSkippedWhenDisabled) {
    // The form is made but not shown yet, so the title buttons are there when the caption is first
    // laid out.
    MakeForm(Kind(vcl::bsSizeable, AllButtons));
    std::vector<std::string> events;
    auto* on = static_cast<skin::TsTitleButton*>(Provider()->TitleButtons()->Add());
    auto* off = static_cast<skin::TsTitleButton*>(Provider()->TitleButtons()->Add());
    on->Hint = "Pin";
    off->Enabled = false;
    for (auto* button : {on, off}) {
        // The name is copied into each handler, because it is gone when the loop turn ends, long
        // before the events fire. The list outlives the mouse steps and is held by reference.
        const std::string name = button == on ? "on" : "off";
        button->OnMouseDown = [&events, name](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
            events.push_back(name + " down");
        };
        button->OnMouseUp = [&events, name](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
            events.push_back(name + " up");
        };
    }
    Show();
    ASSERT_FALSE(on->ButtonData.Rect.IsEmpty());
    // A disabled button still takes its place in the caption; it is only passed over by the mouse.
    ASSERT_FALSE(off->ButtonData.Rect.IsEmpty());
    // The button added first stands furthest right, so the later one must end before it begins.
    EXPECT_LT(off->ButtonData.Rect.right, on->ButtonData.Rect.left) << "laid out from the right";

    platform::testing::MoveTo(ScreenOf(on->ButtonData));
    EXPECT_EQ(Provider()->HotHitCode, skin::HTUSERBUTTON);
    ASSERT_TRUE(on->HintWindow);
    EXPECT_TRUE(IsWindowVisible(on->HintWindow->Handle()));
    platform::testing::Click(ScreenOf(on->ButtonData));
    // One click gives exactly one down and one up, in that order, and nothing from the disabled
    // button.
    EXPECT_EQ(events, (std::vector<std::string>{"on down", "on up"}));
    EXPECT_FALSE(on->HintWindow) << "the release clears the hot state and its hint";

    events.clear();
    platform::testing::MoveTo(ScreenOf(off->ButtonData));
    EXPECT_EQ(Provider()->HotHitCode, 0);
    // Over a disabled button the hit test answers as for the bare caption, so the mouse finds
    // nothing there to make hot or press.
    EXPECT_EQ(SendMessageA(Wnd(), WM_NCHITTEST, 0, At(ScreenOf(off->ButtonData))), HTCAPTION);
    EXPECT_TRUE(events.empty());
}

TEST_F(ProviderButtons, CaptionDoubleClickMaximizesASizeableFormButNotADialog) {
    ShowForm(Kind(vcl::bsSizeable, AllButtons));
    platform::testing::DoubleClick(CaptionPoint());
    EXPECT_TRUE(IsZoomed(Wnd()));
    platform::testing::DoubleClick(CaptionPoint());
    EXPECT_FALSE(IsZoomed(Wnd()));
}

TEST_F(ProviderButtons, CaptionDoubleClickLeavesADialogAsItIs) {
    ShowForm(Kind(vcl::bsDialog, {vcl::biSystemMenu}));
    platform::testing::DoubleClick(CaptionPoint());
    // Besides not maximizing, the double-click must not close the dialog either.
    EXPECT_FALSE(IsZoomed(Wnd()));
    EXPECT_TRUE(Form()->Visible());
}

// A skin with a glow for the close button: the hot button gets it, the normal one loses it.
class ProviderButtonGlow : public ProviderButtons {
protected:
    // The glow settings are written into the text of the standard skin, so the rest of that skin
    // stays as the other tests know it. The text must hold the close line with a line break on
    // both sides.
    void SetUp() override {
        ProviderButtons::SetUp();
        std::string text = frametest::FrameSkinOptionsText();
        const std::string key = "BICONCLOSE=";
        // Searching with the line break in front keeps a longer key that ends in the same letters
        // from matching; the 2 then steps over the break. With CRLF, BICONCLOSE=V, CRLF as the
        // text, the find gives 0, the line starts at 2 and ends at 14, and the value is the 14 - 2
        // - 11 = 1 character at 13.
        const size_t at = text.find("\r\n" + key) + 2;
        const size_t end = text.find("\r\n", at);
        const std::string value = text.substr(at + key.size(), end - at - key.size());
        // The new lines go in front of the close line, which stays as it was. The glow borrows the
        // button's own image value, so the skin needs no further picture.
        text.insert(at, "BICONCLOSEGLOW=1\r\nBICONCLOSEGLOWMARGIN=2\r\nBICONCLOSEGLOW0=" + value + "\r\n");
        UseSkinText(text);
    }
};

TEST_F(ProviderButtonGlow, HotCloseGlowsAndLosesItWhenLeft) {
    ShowForm(Kind(vcl::bsSizeable, AllButtons));
    TacTitleButtonData& close = Provider()->CloseButton;
    // The glow list is shared by the whole program, so the test counts from what is already there.
    const int before = skin::GlowEffectCount();
    platform::testing::MoveTo(ScreenOf(close));
    // An id of 0 is a real glow; only -1 stands for none.
    ASSERT_GE(close.GlowID, 0);
    ASSERT_TRUE(skin::GlowEffectAt(close.GlowID));
    EXPECT_EQ(skin::GlowEffectCount(), before + 1);
    // Leaving the button resets its id to -1, so the old one is kept here to ask whether the
    // effect itself is gone.
    const int shown = close.GlowID;
    platform::testing::MoveTo(ClientMiddle());
    EXPECT_EQ(close.GlowID, -1);
    EXPECT_FALSE(skin::GlowEffectAt(shown));
    // Minimize has no glow in this skin.
    platform::testing::MoveTo(ScreenOf(Provider()->MinButton));
    EXPECT_EQ(Provider()->MinButton.GlowID, -1);

    // Closing by the button takes the glow away with the form.
    platform::testing::MoveTo(ScreenOf(close));
    // The second hover makes a new glow, so its id has to be read afresh.
    const int glowing = close.GlowID;
    ASSERT_GE(glowing, 0);
    platform::testing::Click(ScreenOf(close));
    EXPECT_FALSE(Form()->Visible());
    EXPECT_FALSE(skin::GlowEffectAt(glowing));
}

// ---- System menu ----

// While a popup menu runs: where it showed, and the keys that end it.
class MenuWatch {
public:
    // A menu runs its own message loop, and the call that opens it returns only when it has
    // closed. The keys therefore have to come from the idle handler, which runs inside that loop,
    // and the watch must exist before the menu is opened.
    explicit MenuWatch(std::vector<int> Keys) : keys_(std::move(Keys)) {
        platform::user::SetIdleHandler([this] { Step(); });
    }
    // The handler holds this object's address, so it has to be removed before the object goes.
    // Copying is barred for the same reason.
    ~MenuWatch() { platform::user::SetIdleHandler(nullptr); }
    MenuWatch(const MenuWatch&) = delete;
    MenuWatch& operator=(const MenuWatch&) = delete;
    bool Opened() const { return opened_; }
    // This stays at (0, 0) until a menu has been seen, so check Opened first.
    POINT Where() const { return where_; }

private:
    void Step() {
        // This is the window class the system gives to popup menus.
        HWND popup = FindWindowA("#32768", nullptr);
        // The handler also runs while no menu is up and after the last key, and then it has
        // nothing to do.
        if (!popup || !IsWindowVisible(popup) || next_ >= keys_.size())
            return;
        // The place is noted before the first key is sent, since that key may already close the
        // menu.
        if (!opened_) {
            RECT r{};
            GetWindowRect(popup, &r);
            where_ = POINT{r.left, r.top};
            opened_ = true;
        }
        // Each idle step sends one key, pressed and released, so the menu can act on it before the
        // next.
        platform::user::InjectKey(keys_[next_], true);
        platform::user::InjectKey(keys_[next_], false);
        ++next_;
        // The empty message wakes the loop, so that it falls idle again and the next key gets its
        // turn. Without it the loop could sit waiting with keys still unsent.
        PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    }
    std::vector<int> keys_;
    size_t next_ = 0;
    bool opened_ = false;
    POINT where_{};
};

// The parameter says whether the skin draws the popups. Both paths must show the menu at the same
// place and act alike.
class ProviderSystemMenu : public ProviderButtons, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ProviderButtons::SetUp();
        // This comes after the base SetUp, which provides the skin, and before the test shows its
        // form.
        Skin().Manager()->SetSkinnedPopups(GetParam());
    }
};

TEST_P(ProviderSystemMenu, RightClickOnTheCaptionOpensItAtThePointAndCloseActs) {
    ShowForm(Kind(vcl::bsSizeable, AllButtons));
    CountCloses();
    const POINT at = CaptionPoint();
    {
        // The inner block ends this watch before the second one is made. There is just one idle
        // handler, and a late destructor would remove the new one.
        MenuWatch watch({VK_ESCAPE});
        platform::testing::RightClick(at);
        ASSERT_TRUE(watch.Opened());
        EXPECT_EQ(watch.Where().x, at.x);
        EXPECT_EQ(watch.Where().y, at.y);
    }
    // The menu may leave its command in the queue, so the queue is emptied before closes_ is read.
    // After Escape this shows that nothing was chosen.
    RunUntilIdle();
    EXPECT_EQ(closes_, 0);
    EXPECT_TRUE(Form()->Visible());
    {
        // The last item is Close.
        MenuWatch watch({VK_UP, VK_RETURN});
        // With no item selected yet, Up wraps round to the last one and Return picks it.
        platform::testing::RightClick(at);
        EXPECT_TRUE(watch.Opened());
    }
    RunUntilIdle();
    EXPECT_EQ(closes_, 1);
}

TEST_P(ProviderSystemMenu, IconPressOpensItBelowTheIcon) {
    ShowForm(Kind(vcl::bsSizeable, AllButtons));
    const vcl::TRect icon = Provider()->IconRect();
    const POINT origin = Provider()->WindowOrigin();
    MenuWatch watch({VK_ESCAPE});
    // The call comes back only after Escape has ended the menu, so the position is already
    // recorded in the next lines.
    SendMessageA(Wnd(), WM_NCLBUTTONDOWN, HTSYSMENU,
                 At(ScreenAt((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2)));
    ASSERT_TRUE(watch.Opened());
    // The origin is the window's corner on the screen. The menu lines up with the inner edge of
    // the left frame, and its top lies below the upper border by the icon's height and the inner
    // frame.
    EXPECT_EQ(watch.Where().x, origin.x + Provider()->FrameWidthOf(false));
    EXPECT_EQ(watch.Where().y, origin.y + Provider()->InnerBorderSize(true) + icon.Height() +
                                   Provider()->InnerFrameWidthOf(false));
}

INSTANTIATE_TEST_SUITE_P(Paths, ProviderSystemMenu, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             // The names become part of the test names, so they must differ and
                             // hold only letters, digits or underscores.
                             return Info.param ? "SkinnedPopups" : "SystemMenu";
                         });

} // namespace
