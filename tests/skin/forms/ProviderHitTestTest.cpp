// WM_NCHITTEST of a skinned form: points of each kind of form against the code answered and the caption
// button left hot. Where the caption test answers nowhere, client, caption or menu, the system's own answer
// stands.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/vcl/Menus.h"
#include "tests/skin/forms/ProviderFrameKit.h"

namespace {

using providertest::FormSpec;
using providertest::ProviderFormTest;
using skin::TsSkinProvider;

// The value only has to differ from the codes in the table; the test swaps it for what
// DefWindowProcA says about the same point.
constexpr LRESULT TheDefault = -100; // the system's own answer for the point

enum class FormKind { Sizeable, Maximized, Dialog, WithMenu, WithGrip, WithDisabledUserButton };

// Used both in printed probes and in generated test names. The switch has no default, so a
// compiler can warn when a new kind is left out.
const char* Name(FormKind Kind) {
    switch (Kind) {
    case FormKind::Sizeable:
        return "sizeable";
    case FormKind::Maximized:
        return "maximized";
    case FormKind::Dialog:
        return "dialog";
    case FormKind::WithMenu:
        return "with menu";
    case FormKind::WithGrip:
        return "with grip";
    case FormKind::WithDisabledUserButton:
        return "with disabled user button";
    }
    return "";
}

using PointOf = std::function<POINT(TsSkinProvider& P, int Width, int Height)>;

// One row of the table. Where gives a point relative to the window's top left corner, frame
// included, since the test adds it to the window rectangle. Hot is the HotHitCode expected
// afterwards: -1 on a sizing edge, 0 where nothing becomes hot, otherwise the code that was hit.
struct Probe {
    const char* What;
    FormKind Kind;
    PointOf Where;
    LRESULT Code;
    int32_t Hot;
};

POINT Centre(const vcl::TRect& R) {
    return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
}

// With W = 200, At(-1, 70) gives (199, 70), the last pixel column. Zero counts as the first column
// or row, so -1 is the nearest a point can come to the far edge.
PointOf At(int X, int Y) {
    // Negative coordinates count from the right and bottom edges.
    return [=](TsSkinProvider&, int W, int H) { return POINT{X < 0 ? W + X : X, Y < 0 ? H + Y : Y}; };
}

// Halfway across the text box but only two pixels below its top, so not the vertical middle.
POINT CaptionMiddle(TsSkinProvider& P, int, int) {
    const vcl::TRect box = P.CaptionTextBox();
    return POINT{(box.left + box.right) / 2, box.top + 2};
}

// Halfway between ClientOffsetY and the window's bottom. With an offset of 30 and H = 140 the row
// is 85, below whatever lies above the client area.
POINT Client(TsSkinProvider& P, int W, int H) {
    return POINT{W / 2, (P.ClientOffsetY() + H) / 2};
}

// Points that depend on the layout are functions rather than numbers: they run only after the form
// is shown, when the provider's rectangles can be read.
const Probe Probes[] = {
    {"left edge", FormKind::Sizeable, At(1, 70), HTLEFT, -1},
    {"right edge", FormKind::Sizeable, At(-1, 70), HTRIGHT, -1},
    {"top edge", FormKind::Sizeable, At(100, 1), HTTOP, -1},
    {"bottom edge", FormKind::Sizeable, At(100, -1), HTBOTTOM, -1},
    {"top left", FormKind::Sizeable, At(1, 1), HTTOPLEFT, -1},
    {"top right", FormKind::Sizeable, At(-1, 1), HTTOPRIGHT, -1},
    {"bottom left", FormKind::Sizeable, At(1, -1), HTBOTTOMLEFT, -1},
    {"bottom right", FormKind::Sizeable, At(-1, -1), HTBOTTOMRIGHT, -1},
    {"caption", FormKind::Sizeable, CaptionMiddle, TheDefault, 0},
    {"icon", FormKind::Sizeable, [](TsSkinProvider& P, int, int) { return Centre(P.IconRect()); }, HTSYSMENU,
     0},
    {"close", FormKind::Sizeable, [](TsSkinProvider& P, int, int) { return Centre(P.CloseButton.Rect); },
     HTCLOSE, HTCLOSE},
    {"maximize", FormKind::Sizeable, [](TsSkinProvider& P, int, int) { return Centre(P.MaxButton.Rect); },
     HTMAXBUTTON, HTMAXBUTTON},
    {"minimize", FormKind::Sizeable, [](TsSkinProvider& P, int, int) { return Centre(P.MinButton.Rect); },
     HTMINBUTTON, HTMINBUTTON},
    {"client", FormKind::Sizeable, Client, HTCLIENT, 0},
    {"maximized: no sizing edge", FormKind::Maximized,
     [](TsSkinProvider& P, int, int H) {
         // The last column inside the width FrameWidthOf reports, at half height. A maximized form
         // must not answer HTLEFT here.
         return POINT{P.FrameWidthOf(false) - 1, H / 2};
     },
     TheDefault, 0},
    {"maximized: caption", FormKind::Maximized, CaptionMiddle, TheDefault, 0},
    {"maximized: restore", FormKind::Maximized,
     [](TsSkinProvider& P, int, int) { return Centre(P.MaxButton.Rect); }, HTMAXBUTTON, HTMAXBUTTON},
    {"dialog: border", FormKind::Dialog, At(1, 40), TheDefault, 0},
    {"dialog: caption", FormKind::Dialog, CaptionMiddle, TheDefault, 0},
    {"dialog: close", FormKind::Dialog,
     [](TsSkinProvider& P, int, int) { return Centre(P.CloseButton.Rect); }, HTCLOSE, HTCLOSE},
    {"menu band", FormKind::WithMenu,
     [](TsSkinProvider& P, int W, int) {
         // Half a menu row above the client area, so the point lies in the band whatever the
         // height of the caption.
         return POINT{W / 2, P.ClientOffsetY() - P.MenuRowHeight() / 2};
     },
     HTMENU, 0},
    {"grip", FormKind::WithGrip, At(-7, -7), HTBOTTOMRIGHT, HTBOTTOMRIGHT},
    {"beside the grip", FormKind::WithGrip, At(-40, -7), HTCLIENT, 0},
    {"disabled user button", FormKind::WithDisabledUserButton,
     [](TsSkinProvider& P, int, int) { return Centre(P.TitleButtons()->Items(0)->ButtonData.Rect); },
     TheDefault, 0},
};

class ProviderHitTest : public ProviderFormTest, public ::testing::WithParamInterface<Probe> {
protected:
    // Menu, grip and user button are in place before Show, so the first layout already knows them.
    // Maximizing comes after Show.
    void MakeKind(FormKind Kind) {
        FormSpec spec;
        spec.Width = 200;
        spec.Height = 140;
        if (Kind == FormKind::Dialog) {
            spec.Style = vcl::bsDialog;
            spec.Icons = {vcl::biSystemMenu};
        }
        MakeForm(spec);
        if (Kind == FormKind::WithMenu) {
            auto* menu = vcl::New<vcl::TMainMenu>(Form());
            auto* item = new vcl::TMenuItem(menu);
            item->SetCaption("Arquivo");
            menu->Items()->Add(item);
            Form()->SetMenuComponent(menu);
        }
        if (Kind == FormKind::WithGrip)
            Provider()->GripMode = skin::gmRightBottom;
        if (Kind == FormKind::WithDisabledUserButton)
            static_cast<skin::TsTitleButton*>(Provider()->TitleButtons()->Add())->Enabled = false;
        Show();
        // The queued messages and the repaint must be through before a probe reads a button
        // rectangle, or it could aim at the place the button had at normal size.
        if (Kind == FormKind::Maximized) {
            Form()->SetWindowState(vcl::wsMaximized);
            platform::testing::RunUntilIdle();
            Repaint();
        }
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Probe's namespace.
// Without it a failure would print the raw bytes of the row.
void PrintTo(const Probe& P, std::ostream* Out) {
    *Out << Name(P.Kind) << ": " << P.What;
}

TEST_P(ProviderHitTest, AnswersTheCodeAndLeavesTheHotButton) {
    const Probe& probe = GetParam();
    MakeKind(probe.Kind);
    RECT window{};
    GetWindowRect(Form()->Handle(), &window);
    // The size is read back from the window, because a maximized form no longer has the 200 by 140
    // of the specification.
    const POINT p = probe.Where(*Provider(), window.right - window.left, window.bottom - window.top);
    // WM_NCHITTEST takes screen coordinates, packed as two 16-bit halves.
    const LPARAM screen = MAKELPARAM(window.left + p.x, window.top + p.y);
    // DefWindowProcA is called directly, past the form's window procedure, so the skin has no part
    // in the expected answer.
    const LRESULT expected =
        probe.Code == TheDefault ? DefWindowProcA(Form()->Handle(), WM_NCHITTEST, 0, screen) : probe.Code;
    // Cleared so that a code left over from building and showing the form cannot pass for the
    // result of this message.
    Provider()->HotHitCode = 0;
    EXPECT_EQ(SendMessageA(Form()->Handle(), WM_NCHITTEST, 0, screen), expected) << p.x << "," << p.y;
    EXPECT_EQ(Provider()->HotHitCode, probe.Hot);
    // Only caption buttons have a State to look at: -1 and 0 name no button, and the grip reports
    // HTBOTTOMRIGHT without being one.
    if (probe.Hot > 0 && probe.Hot != HTBOTTOMRIGHT) {
        EXPECT_EQ(Provider()->ButtonByCode(probe.Hot)->State, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, ProviderHitTest, ::testing::ValuesIn(Probes),
                         [](const ::testing::TestParamInfo<Probe>& Info) {
                             // The kind goes in front to keep names apart, and GoogleTest allows
                             // only letters, digits and underscores. "maximized: caption" of the
                             // maximized kind becomes "maximized_maximized__caption".
                             std::string name = std::string(Name(Info.param.Kind)) + "_" + Info.param.What;
                             std::string out;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             for (char c : name)
                                 out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return out;
                         });

// A hot button goes back to normal when the mouse reaches a frame edge.
TEST_F(ProviderFormTest, EdgeAfterAButtonLeavesNoButtonHot) {
    ShowForm();
    const HWND wnd = Form()->Handle();
    RECT window{};
    GetWindowRect(wnd, &window);
    const POINT close = Centre(Provider()->CloseButton.Rect);
    SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM(window.left + close.x, window.top + close.y));
    // The button must be hot first, or the normal state checked below would prove nothing.
    ASSERT_EQ(Provider()->CloseButton.State, 1);
    // The right side of a window rectangle is exclusive, so right - 1 is the last column; 60
    // pixels down keeps the point away from the corner.
    EXPECT_EQ(SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM(window.right - 1, window.top + 60)), HTRIGHT);
    EXPECT_EQ(Provider()->CloseButton.State, 0);
    EXPECT_EQ(Provider()->HotHitCode, -1);
}

} // namespace
