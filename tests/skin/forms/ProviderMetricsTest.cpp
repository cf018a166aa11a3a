// The frame measures every painter and hit test shares, checked against the layout the system gave the
// window: a wrong term here misplaces the whole frame image against the client area.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/vcl/Menus.h"
#include "tests/skin/forms/ProviderFixture.h"

namespace {

using namespace providertest;
using skin::TsSkinProvider;

// Holds the provider's frame, caption, menu and client measures against what the system reports
// for the same window. The helpers derive the system's side from window rectangles, menu item
// positions and system metrics, and the fixture's Enter puts a form into the wanted show state.
// Each test builds a form with MakeForm, which sets the shared form and provider, and then reads
// them. The later tests cover the cached menu rows, the free width functions, the size grip, the
// form colour and the answer to WM_GETMINMAXINFO.
enum class Shown { Normal, Zoomed, Iconic };

// The table is indexed by the enum's value, so its entries must stay in the order of
// TFormBorderStyle; a style added there without a name here would read past the end.
const char* Name(vcl::TFormBorderStyle S) {
    static const char* const n[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                    "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    return n[int(S)];
}

// The window rectangle is in screen coordinates, while the client rectangle starts at 0,0, so
// client.right and client.bottom are the client's width and height.
struct Layout {
    RECT window{}, client{};
    POINT origin{}; // client origin in window coordinates
};

Layout LayoutOf(HWND Wnd) {
    Layout l;
    GetWindowRect(Wnd, &l.window);
    GetClientRect(Wnd, &l.client);
    // The client's own 0,0 is mapped to the screen and the window's corner subtracted. With the
    // window at x 100 and the client starting at 104, origin.x is 4: the width of everything left
    // of the client.
    POINT p{0, 0};
    ClientToScreen(Wnd, &p);
    l.origin = {p.x - l.window.left, p.y - l.window.top};
    return l;
}

// Rows the system laid the menu bar out in: the distinct tops of its items.
int SystemMenuRows(HWND Wnd) {
    HMENU menu = GetMenu(Wnd);
    if (!menu)
        return 0;
    // Items on one row share a top, so the set keeps one entry per row: 14 items wrapped at three
    // different tops give 3.
    std::set<LONG> tops;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        RECT r{};
        if (GetMenuItemRect(Wnd, menu, UINT(i), &r))
            tops.insert(r.top);
    }
    return int(tops.size());
}

// One horizontal metric stands for all four sides. The layout test adds it into the vertical
// offset as well, so it relies on the system's frame being equally thick both ways.
int SystemFrame(vcl::TFormBorderStyle S) {
    switch (S) {
    case vcl::bsNone:
        return 0;
    case vcl::bsSizeable:
    case vcl::bsSizeToolWin:
        return GetSystemMetrics(SM_CXFRAME);
    default:
        return GetSystemMetrics(SM_CXDLGFRAME);
    }
}

int SystemCaption(vcl::TFormBorderStyle S, Shown State) {
    // Tested before the border style on purpose: a minimized form is expected to have the full
    // caption height, even if it is borderless or a tool window.
    if (State == Shown::Iconic)
        return GetSystemMetrics(SM_CYCAPTION);
    if (S == vcl::bsNone)
        return 0;
    const bool tool = S == vcl::bsToolWindow || S == vcl::bsSizeToolWin;
    return GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
}

class ProviderMetrics : public ProviderTest {
protected:
    // Normal keeps the form as MakeForm left it. Pending messages run before the row cache is
    // reset, so the next MenuRowCount counts against the settled layout.
    void Enter(Shown State) {
        if (State == Shown::Zoomed)
            ShowWindow(Wnd(), SW_MAXIMIZE);
        else if (State == Shown::Iconic)
            ShowWindow(Wnd(), SW_MINIMIZE);
        platform::testing::RunUntilIdle();
        provider->MenuRows = -1; // the window procedure forgets the rows on every size change
    }
};

// Walks 6 styles, 3 icon sets, 3 states, 3 menu sizes and 2 border widths, 324 forms in all, and
// compares each measure both with the system's layout and with the sum of its parts.
TEST_F(ProviderMetrics, FrameMeasuresMatchTheSystemLayoutForEveryKindOfForm) {
    const vcl::TFormBorderStyle styles[] = {vcl::bsNone,   vcl::bsSingle,     vcl::bsSizeable,
                                            vcl::bsDialog, vcl::bsToolWindow, vcl::bsSizeToolWin};
    // The first two sets have a system menu and the last has none, so a sizeable form must show
    // its caption icon for the first two and lose it for the third.
    const vcl::TBorderIcons iconSets[] = {
        {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, {vcl::biSystemMenu, vcl::biHelp}, {}};
    int laidOut = 0;
    for (vcl::TFormBorderStyle style : styles)
        for (int iconSet = 0; iconSet < 3; ++iconSet)
            for (Shown state : {Shown::Normal, Shown::Zoomed, Shown::Iconic})
                for (int menuItems : {0, 2, 14})
                    for (int borderWidth : {0, 3}) {
                        const vcl::TBorderIcons& icons = iconSets[iconSet];
                        std::ostringstream what;
                        what << Name(style) << " icons " << iconSet << " state " << int(state) << " items "
                             << menuItems << " border " << borderWidth;
                        // Names the combination in the output of a failed check, which would
                        // otherwise give only a line shared by hundreds of forms.
                        SCOPED_TRACE(what.str());
                        MakeForm({.Style = style,
                                  .Icons = icons,
                                  .Width = 300,
                                  .Height = 200,
                                  .BorderWidth = borderWidth,
                                  .MenuItems = menuItems});
                        ASSERT_NE(provider, nullptr);
                        Enter(state);
                        const Layout l = LayoutOf(Wnd());
                        const int frame = SystemFrame(style);
                        const int caption = SystemCaption(style, state);

                        EXPECT_EQ(provider->FrameWidthOf(false), frame);
                        EXPECT_EQ(provider->FrameWidthOf(true), frame)
                            << "no border window: no extended frame";
                        EXPECT_EQ(provider->InnerFrameWidthOf(false), frame);
                        // BorderWidth is added on top of the frame: a 4 pixel frame with
                        // BorderWidth 3 gives 7.
                        EXPECT_EQ(provider->BorderSize(true), frame + borderWidth);
                        EXPECT_EQ(provider->InnerBorderSize(true), frame + borderWidth);
                        EXPECT_EQ(provider->CaptionBandHeight(true), caption);
                        EXPECT_EQ(provider->IsFramed(), style != vcl::bsNone);
                        EXPECT_EQ(provider->IsZoomed(), state == Shown::Zoomed);
                        EXPECT_EQ(provider->IsIconic(), state == Shown::Iconic);
                        EXPECT_EQ(provider->GetShadowMargins(), vcl::TRect());
                        EXPECT_EQ(provider->WindowOrigin(), vcl::TPoint(l.window.left, l.window.top));

                        // A bsDialog form is expected to have no menu line even when it was given
                        // menu items.
                        const bool menuLine = menuItems > 0 && style != vcl::bsDialog;
                        EXPECT_EQ(provider->HasMenuLine(), menuLine);
                        EXPECT_EQ(provider->MenuRowHeight(), menuLine ? GetSystemMetrics(SM_CYMENU) - 1 : 0);
                        // Enter left MenuRows at -1, so this call has to count; the next check
                        // then shows that the result was stored.
                        const int rows = provider->MenuRowCount();
                        EXPECT_EQ(provider->MenuRows, rows) << "cached";
                        // A minimized form has no client layout to compare. Its rows are 0 even
                        // with a menu, and its image width is checked against the real window
                        // rectangle instead of the form's Width. It leaves before laidOut is
                        // raised.
                        if (state == Shown::Iconic) {
                            EXPECT_EQ(rows, 0);
                            EXPECT_EQ(provider->FrameImageWidth(), l.window.right - l.window.left);
                            continue;
                        }
                        EXPECT_EQ(rows, SystemMenuRows(Wnd()));
                        EXPECT_EQ(provider->FrameImageWidth(), form->Width());

                        // The client sits where the frame, caption, menu rows and BorderWidth put it.
                        const int menuBand = rows > 0 ? rows * (GetSystemMetrics(SM_CYMENU) - 1) + 1 : 0;
                        // The menu band counts SM_CYMENU - 1 for each row and one more pixel for
                        // the whole band: at 20, two rows take 2 * 19 + 1 = 39. The offsets are
                        // checked against the window first and then against this sum, so a wrong
                        // term shows up as well as a wrong total.
                        EXPECT_EQ(provider->ClientOffsetX(), l.origin.x);
                        EXPECT_EQ(provider->ClientOffsetY(), l.origin.y);
                        EXPECT_EQ(provider->ClientOffsetX(), frame + borderWidth);
                        EXPECT_EQ(provider->ClientOffsetY(), frame + caption + menuBand + borderWidth);
                        // Window width less client width leaves the left and right borders
                        // together; half of that must be the left offset, which holds only while
                        // both sides are equal.
                        const int openX = (l.window.right - l.window.left) - l.client.right;
                        EXPECT_EQ(provider->ClientOffsetX(), openX / 2);
                        // For a framed form the title band ends where the client begins. For
                        // bsNone it counts BorderWidth twice: with 3 and no menu the band is 6,
                        // although the client starts at 3.
                        if (style != vcl::bsNone)
                            EXPECT_EQ(provider->TitleBandHeight(), provider->ClientOffsetY());
                        else
                            EXPECT_EQ(provider->TitleBandHeight(), menuBand + 2 * borderWidth);

                        ++laidOut;
                        // The icon needs both a bsSingle or bsSizeable border and biSystemMenu
                        // among the icons; otherwise IconRect must be empty in width.
                        const bool icon = (style == vcl::bsSingle || style == vcl::bsSizeable) &&
                                          icons.Contains(vcl::biSystemMenu);
                        EXPECT_EQ(provider->ShowsCaptionIcon(), icon);
                        if (icon) {
                            const vcl::TRect box = provider->IconRect();
                            EXPECT_EQ(box.Width(), 16);
                            EXPECT_EQ(box.Height(), 16);
                            // The horizontal place is exact, the frame plus the skin's default
                            // BILeft. Vertically the box only has to stay between the window's top
                            // and the caption's end.
                            EXPECT_EQ(box.left, frame + frametest::FrameSkinOptions{}.BILeft);
                            EXPECT_GE(box.top, 0);
                            EXPECT_LE(box.bottom, frame + caption);
                        } else {
                            EXPECT_EQ(provider->IconRect().Width(), 0);
                        }
                    }
    // Minimized forms leave early, so two of the three states count: 6 * 3 * 2 * 3 * 2 = 216. A
    // loop that skipped its checks would show up here.
    EXPECT_EQ(laidOut, 6 * 3 * 2 * 3 * 2) << "every kind reached the layout checks";
}

TEST_F(ProviderMetrics, MenuRowsAreCachedUntilForgotten) {
    MakeForm({.Width = 600, .MenuItems = 14});
    const int wide = provider->MenuRowCount();
    EXPECT_EQ(wide, SystemMenuRows(Wnd()));
    // A planted number that differs from the real count shows whether the cache is read; -1 is the
    // mark for "not counted".
    provider->MenuRows = 7;
    EXPECT_EQ(provider->MenuRowCount(), 7) << "the cached count";
    provider->MenuRows = -1;
    EXPECT_EQ(provider->MenuRowCount(), wide);

    // A size change makes the window procedure forget them; the next count has the new layout.
    SetWindowPos(Wnd(), nullptr, 0, 0, 180, 300, SWP_NOMOVE | SWP_NOZORDER);
    platform::testing::RunUntilIdle();
    EXPECT_EQ(provider->MenuRowCount(), SystemMenuRows(Wnd()));
    // At 180 pixels the same 14 items wrap onto more rows than at 600, so a stale count could not
    // pass.
    EXPECT_GT(provider->MenuRowCount(), wide);
}

// The tool window is asked first, so a single remembered height that ignored the style would fail
// the second check. Without a form the normal caption height is expected.
TEST_F(ProviderMetrics, CaptionHeightsAreReadOnceAndAToolWindowUsesTheSmallOne) {
    MakeForm({.Style = vcl::bsToolWindow, .Show = false});
    EXPECT_EQ(skin::CaptionMetric(form), GetSystemMetrics(SM_CYSMCAPTION));
    MakeForm({.Show = false});
    EXPECT_EQ(skin::CaptionMetric(form), GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(skin::CaptionMetric(nullptr), GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(ProviderMetrics, FreeFrameWidthsFollowTheWindowStyle) {
    // No provider is attached and the functions get nullptr for it, so the widths must come from
    // the window's style bits alone.
    MakeForm({.Provider = ProviderKind::None, .Show = false});
    HWND w = Wnd();
    // All frame bits are cleared first, so that each step below adds just the one under test.
    const LONG base =
        GetWindowLongA(w, GWL_STYLE) & ~LONG(WS_THICKFRAME | WS_CAPTION | WS_DLGFRAME | WS_BORDER);
    SetWindowLongA(w, GWL_STYLE, base | WS_THICKFRAME);
    EXPECT_EQ(skin::FrameWidthOf(w, nullptr, true), GetSystemMetrics(SM_CXFRAME));
    SetWindowLongA(w, GWL_STYLE, base | WS_BORDER);
    EXPECT_EQ(skin::FrameWidthOf(w, nullptr, true), GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(skin::InnerFrameWidthOf(w, nullptr, false), GetSystemMetrics(SM_CXDLGFRAME));
    SetWindowLongA(w, GWL_STYLE, base);
    EXPECT_EQ(skin::FrameWidthOf(w, nullptr, true), 0);
    // A null window or provider must give 0 and not fail.
    EXPECT_EQ(skin::FrameWidthOf(nullptr, nullptr, true), 0);
    EXPECT_EQ(skin::ExtFrameDelta(nullptr), 0);
    EXPECT_EQ(skin::ExtCaptionDelta(nullptr), 0);

    SetWindowPos(w, nullptr, 0, 0, 210, 110, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(skin::WindowWidthOf(w), 210);
    EXPECT_EQ(skin::WindowHeightOf(w), 110);
    RECT c{};
    GetClientRect(w, &c);
    EXPECT_EQ(skin::ClientWidthOf(w), c.right);
    EXPECT_EQ(skin::ClientHeightOf(w), c.bottom);
}

TEST_F(ProviderMetrics, GripShowsOnlyOnASizeableFormThatIsNotZoomed) {
    MakeForm();
    EXPECT_FALSE(provider->GripVisible()) << "GripMode gmNone";
    provider->GripMode = skin::gmRightBottom;
    EXPECT_TRUE(provider->GripVisible());
    ShowWindow(Wnd(), SW_MAXIMIZE);
    EXPECT_FALSE(provider->GripVisible());
    // The new form comes with a new provider, so GripMode has to be set again; now the border
    // style alone keeps the grip hidden.
    MakeForm({.Style = vcl::bsDialog});
    provider->GripMode = skin::gmRightBottom;
    EXPECT_FALSE(provider->GripVisible());
}

TEST_F(ProviderMetrics, GripSitsAtTheCacheCornerInsideTheBorder) {
    MakeForm({.BorderWidth = 2});
    const int grip = skin->GlobalMask("GRIPIMAGE");
    ASSERT_GE(grip, 0);
    auto& cache = provider->SkinData()->LookCache;
    // The position is worked out from the cached image's size, so without a cache the answer is
    // the zero point.
    cache.reset();
    EXPECT_EQ(provider->GripPosition(grip), vcl::TPoint()) << "no cache";
    cache = std::make_unique<vcl::TBitmap>();
    cache->SetPixelFormat(vcl::pf32bit);
    cache->SetSize(form->Width(), form->Height());
    // One pixel more than the border. With a 4 pixel frame and BorderWidth 2 the inset is 7, so a
    // 10 pixel wide grip in a 300 pixel wide cache starts at 300 - 10 - 7 = 283.
    const int inset = provider->BorderSize(true) + 1;
    const auto& g = frametest::Buttons[frametest::GripImage];
    EXPECT_EQ(provider->GripPosition(grip),
              vcl::TPoint(form->Width() - g.Width - inset, form->Height() - g.Height - inset));
}

TEST_F(ProviderMetrics, SkinnedFormColourFollowsTheLookUnlessCustom) {
    MakeForm();
    provider->ApplySkinToForm();
    provider->ActiveLook = 1;
    EXPECT_EQ(provider->SkinnedFormColor(), vcl::TColor(frametest::FormHotColor));
    provider->ActiveLook = 0;
    EXPECT_EQ(provider->SkinnedFormColor(), vcl::TColor(frametest::FormColor));
    // With a custom colour the form's own Color wins over the look. It is a system colour here, so
    // the expected value is the RGB it resolves to.
    provider->SkinData()->SetCustomColor(true);
    form->SetColor(vcl::clBtnFace);
    EXPECT_EQ(provider->SkinnedFormColor(), vcl::TColor(vcl::ColorToRGB(vcl::clBtnFace)));
}

// The maximized size: the work area plus the system frame on every side, at the work area's origin.
class ProviderMinMax : public ProviderTest {
protected:
    // Hands the provider a copy through LParam, as the system does, and the answer is written into
    // that copy; Before stays unchanged and can be used for several forms.
    MINMAXINFO Ask(const MINMAXINFO& Before) {
        MINMAXINFO info = Before;
        vcl::TMessage m{WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), 0};
        provider->AnswerMinMaxInfo(m);
        EXPECT_EQ(m.Result, 0);
        return info;
    }
};

TEST_F(ProviderMinMax, MaximizedFrameHangsOutsideTheWorkArea) {
    RECT work{0, 30, 1000, 700};
    SystemParametersInfoA(SPI_SETWORKAREA, 0, &work, 0);
    MINMAXINFO before{};
    // Values no real answer would give, so a field left untouched can be told from one filled in.
    before.ptMaxPosition = {-99, -99};
    before.ptMaxSize = {1, 1};

    MakeForm();
    form->Constraints()->SetMinWidth(150);
    // The work area is 1000 x 670 at 0,30. With a frame of 4 the window goes to -4,26 and measures
    // 1008 x 678, which puts the frame just outside the work area on all sides.
    const int f = GetSystemMetrics(SM_CXFRAME);
    MINMAXINFO info = Ask(before);
    EXPECT_EQ(info.ptMaxPosition.x, -f);
    EXPECT_EQ(info.ptMaxPosition.y, 30 - f) << "the work area's origin counts";
    EXPECT_EQ(info.ptMaxSize.x, 1000 + 2 * f);
    EXPECT_EQ(info.ptMaxSize.y, 670 + 2 * f);
    EXPECT_EQ(info.ptMinTrackSize.x, 150) << "the form's own procedure ran as well";

    MakeForm({.Style = vcl::bsDialog});
    info = Ask(before);
    EXPECT_EQ(info.ptMaxSize.x, 1000 + 2 * GetSystemMetrics(SM_CXDLGFRAME));

    // An unframed form and a form left to the system keep what the system says.
    MakeForm({.Style = vcl::bsNone});
    info = Ask(before);
    EXPECT_EQ(info.ptMaxPosition.x, -99);
    EXPECT_EQ(info.ptMaxSize.x, 1);
    MakeForm();
    provider->SetDrawNonClientArea(false);
    info = Ask(before);
    EXPECT_EQ(info.ptMaxPosition.x, -99);
}

} // namespace
