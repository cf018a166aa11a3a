// The helpers the adapters share: geometry, the corners let through to the parent, the border painted
// into the cache, the hot-look test, properties by name, notifying the top window, frame refreshes, and
// the unit's start-up and shut-down.
#include "tests/skin/adapters/RootFixture.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acMaskPaint.h"

namespace roottest {
namespace {

using adaptertest::BgParent;
using adaptertest::ColourAt;
using adaptertest::IsCornerKey;

// A pixel still holding this fill was left alone by the code under test. It differs from 0x3C5A78,
// the plain parent's colour, so the two cannot be mistaken for each other.
constexpr int32_t Sentinel = 0x0A0B0C;

// WndRect is in screen coordinates while WndPos is relative to the parent: a child at (10, 20) in
// a parent at (100, 100) starts at (110, 120) and, being 40 x 30, ends at (150, 150). A window
// without a parent reports a null ParentWnd, and its WndPos is then its screen position.
TEST_F(RootTest, GeometryOfAChildAndOfATopLevelWindow) {
    BgParent parent(100, 100, 200, 150, 0x102030);
    HWND child = SpyWindow(parent.Handle(), 10, 20, 40, 30);
    const skin::TacWndGeometry g = skin::GetWndGeometry(child);
    EXPECT_EQ(g.WndRect, vcl::TRect(110, 120, 150, 150));
    EXPECT_EQ(g.WndSize.cx, 40);
    EXPECT_EQ(g.WndSize.cy, 30);
    EXPECT_EQ(g.WndPos, vcl::TPoint(10, 20));
    EXPECT_EQ(g.ParentWnd, parent.Handle());
    EXPECT_EQ(g.ParentRect, vcl::TRect(100, 100, 300, 250));

    const skin::TacWndGeometry top = skin::GetWndGeometry(parent.Handle());
    EXPECT_EQ(top.ParentWnd, nullptr);
    EXPECT_EQ(top.WndPos, vcl::TPoint(100, 100));
    EXPECT_EQ(top.WndSize.cx, 200);
}

// An adapter on a 40 x 30 child at (10, 20) of a parent, section BUTTON, its cache filled with Sentinel.
struct CornerCase {
    // Members are destroyed in reverse order, so the adapter is freed before the parent object;
    // keep the parent declared first.
    std::unique_ptr<BgParent> parent;
    skin::TacAdapterPtr<TCountingWnd> adapter;
    // Borrowed from adapter->SkinData, so it must not be used once the adapter is gone.
    skin::TsCommonData* data = nullptr;
};

class RootCorners : public RootTest {
protected:
    // The order matters: the section index is resolved before the cache is prepared, the cache is
    // sized to the child's 40 x 30 before it is filled, and the geometry is read last, so that the
    // adapter's stored size and position are those of the child in this parent.
    CornerCase Make(std::unique_ptr<BgParent> Parent) {
        CornerCase c;
        c.parent = std::move(Parent);
        HWND child = SpyWindow(c.parent->Handle(), 10, 20, 40, 30);
        c.adapter = Adapt(child);
        c.data = c.adapter->SkinData;
        c.data->UpdateIndexes();
        c.data->PrepareCache();
        c.data->LookCache->SetSize(40, 30);
        skin::FillRectOpaque(c.data->LookCache.get(), vcl::TRect(0, 0, 40, 30), vcl::TColor(Sentinel));
        c.adapter->RefreshGeometry();
        return c;
    }
};

// Goes over the whole 40 x 30 cache, so it catches a missing key pixel as well as one written
// where the mask has none. Cache pixel (x, y) lies over parent pixel (10 + x, 20 + y), because the
// child sits at (10, 20); cache (0, 0) must therefore show the coded parent's (10, 20).
TEST_F(RootCorners, KeyPixelsTakeTheParentsBitmapOrColour) {
    for (const bool coded : {true, false}) {
        SCOPED_TRACE(coded ? "coded parent" : "colour parent");
        // Built without a colour, the parent has a different expected value per position, which
        // shows up a wrong offset; the single-colour parent covers the other source of the corner
        // pixels.
        CornerCase c = Make(coded ? std::make_unique<BgParent>(100, 100, 120, 80)
                                  : std::make_unique<BgParent>(100, 100, 120, 80, 0x3C5A78));
        skin::FillTransparentCorners(*c.data, 0, *c.adapter);
        vcl::TBitmap* cache = c.data->LookCache.get();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                int32_t expected = Sentinel;
                if (IsCornerKey(x, y, 40, 30))
                    expected = coded ? adaptertest::CodedColour(10 + x, 20 + y) : 0x3C5A78;
                // An ASSERT stops at the first wrong pixel instead of reporting up to 1200 of
                // them.
                ASSERT_EQ(ColourAt(cache, x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(RootCorners, NothingChangesInDialogModeForAStateOutOfRangeOrATinyWindow) {
    CornerCase c = Make(std::make_unique<BgParent>(100, 100, 120, 80));
    c.adapter->DialogMode = true;
    skin::FillTransparentCorners(*c.data, 0, *c.adapter);
    EXPECT_EQ(ColourAt(c.data->LookCache.get(), 0, 0), Sentinel);
    // Dialog mode has to be off again, or the cases below would pass or fail because of it and not
    // because of the state or the size.
    c.adapter->DialogMode = false;
    // A state past the mask's images takes the last one (whose corners are keyed alike).
    skin::FillTransparentCorners(*c.data, 7, *c.adapter);
    EXPECT_EQ(ColourAt(c.data->LookCache.get(), 0, 0), adaptertest::CodedColour(10, 20));
    // The case before has painted the corner, so the fill is renewed; otherwise the last check
    // would read the old result.
    skin::FillRectOpaque(c.data->LookCache.get(), vcl::TRect(0, 0, 40, 30), vcl::TColor(Sentinel));
    // Just the adapter's stored width changes; the window and the cache stay 40 x 30. The function
    // must therefore judge the size by this field.
    c.adapter->WndSize.cx = 1;
    skin::FillTransparentCorners(*c.data, 0, *c.adapter);
    EXPECT_EQ(ColourAt(c.data->LookCache.get(), 0, 0), Sentinel);
}

class RootBorderCache : public RootTest {
protected:
    // The adapter starts out with the section BUTTON, so the name is replaced first and the index
    // looked up after it. LookStale is set because PaintBorderCache leaves a fresh look alone. A
    // null Parent gives a top-level window.
    skin::TacAdapterPtr<TCountingWnd> Make(HWND Parent, const char* Section) {
        HWND child = Parent ? SpyWindow(Parent, 10, 20, 40, 30) : SpyWindow(nullptr, 10, 20, 40, 30);
        auto a = Adapt(child);
        a->SkinData->SetSkinSection(Section);
        a->SkinData->UpdateIndexes();
        a->SkinData->LookStale = true;
        return a;
    }
};

// Each pass uses a new window and adapter, so nothing is carried over from the other state. Pixel
// (0, 15) is on the left edge at half height and shows the border; (20, 15) is the middle and
// shows the section's fill. Painting also creates the cache in the window's size and clears
// LookStale.
TEST_F(RootBorderCache, BorderOfTheStateOverTheParent) {
    BgParent parent(100, 100, 120, 80, 0x3C5A78);
    for (const bool hovered : {false, true}) {
        SCOPED_TRACE(hovered ? "hovered" : "normal");
        auto a = Make(parent.Handle(), "EDIT");
        a->SkinData->Hovered = hovered;
        skin::PaintBorderCache(a->SkinData, a->CtrlHandle, false);
        EXPECT_FALSE(a->SkinData->LookStale);
        vcl::TBitmap* cache = a->SkinData->LookCache.get();
        ASSERT_EQ(cache->Width(), 40);
        ASSERT_EQ(cache->Height(), 30);
        EXPECT_EQ(ColourAt(cache, 0, 15), adaptertest::BorderColor(adaptertest::SEdit, hovered ? 1 : 0));
        EXPECT_EQ(ColourAt(cache, 20, 15), adaptertest::SectionColor(adaptertest::SEdit, hovered));
    }
}

// Two opposite corners, (0, 0) and (39, 29), have the border colour, and (1, 1), one step inside,
// already has the window colour: the line is one pixel thick, and the inside is not the section's
// fill.
TEST_F(RootBorderCache, PlainBorderIsOnePixelOfTheSkinsBorderColour) {
    BgParent parent(100, 100, 120, 80, 0x3C5A78);
    auto a = Make(parent.Handle(), "EDIT");
    skin::PaintBorderCache(a->SkinData, a->CtrlHandle, true);
    vcl::TBitmap* cache = a->SkinData->LookCache.get();
    const int32_t border = skin->Manager()->Tables().SkinData.BorderColor;
    EXPECT_EQ(ColourAt(cache, 0, 0), border);
    EXPECT_EQ(ColourAt(cache, 39, 29), border);
    EXPECT_EQ(ColourAt(cache, 1, 1), int32_t(vcl::ColorToRGB(vcl::clWindow)));
}

// For a fresh look the cache is not even created. For a window without a parent LookStale stays
// set, so the look still counts as unpainted. Null data and a null window must both be accepted;
// those two calls have no check beyond returning.
TEST_F(RootBorderCache, NothingWhenFreshOrWithoutAPlaceInAParent) {
    BgParent parent(100, 100, 120, 80, 0x3C5A78);
    auto fresh = Make(parent.Handle(), "EDIT");
    fresh->SkinData->LookStale = false;
    skin::PaintBorderCache(fresh->SkinData, fresh->CtrlHandle, false);
    EXPECT_EQ(fresh->SkinData->LookCache, nullptr);

    auto top = Make(nullptr, "EDIT");
    skin::PaintBorderCache(top->SkinData, top->CtrlHandle, false);
    EXPECT_TRUE(top->SkinData->LookStale);
    skin::PaintBorderCache(nullptr, top->CtrlHandle, false);
    skin::PaintBorderCache(top->SkinData, nullptr, false);
}

// An edit that answers the disabled-look question with a kind of its own.
class TKindAnsweringEdit : public vcl::TEdit {
public:
    explicit TKindAnsweringEdit(vcl::TComponent* Owner) : vcl::TEdit(Owner) {}
    uint8_t Answer = 1;
    // Counts the questions, so that a test can tell a control that was not asked from one whose
    // answer had no effect.
    int Asked = 0;

protected:
    // LParam points to a single byte used both ways: it arrives holding 1 and goes back holding
    // Answer. Returning without the inherited WndProc keeps later handling from changing that
    // byte. Other messages go on to the edit as usual.
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == skin::SM_ALPHACMD &&
            skin::SkinCommandCode(Message.WParam) == skin::SCMD_BORDERCACHE) {
            ++Asked;
            EXPECT_EQ(*reinterpret_cast<uint8_t*>(Message.LParam), 1);
            *reinterpret_cast<uint8_t*>(Message.LParam) = Answer;
            return;
        }
        vcl::TEdit::WndProc(Message);
    }
};

// The enabled look is painted first as the reference, and an enabled control is not asked at all.
// The disabled looks are then told apart by their colour bytes.
TEST_F(RootBorderCache, DisabledControlTakesTheKindItAnswers) {
    auto* form = new vcl::TForm(nullptr, 0);
    form->SetBounds(0, 0, 200, 100);
    auto* edit = vcl::New<TKindAnsweringEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 60, 24);
    skin::TsCommonData data(edit, 0);
    data.SetSkinSection("EDIT");
    data.UpdateIndexes();
    // The enabled state and the answer are set before painting, since the control is asked while
    // the cache is painted. LookStale is set on each call, or the second and third paint would be
    // skipped and return the first colour. (30, 12) is the middle of the 60 x 24 edit.
    auto centreAfterPaint = [&](bool Enabled, uint8_t Answer) {
        edit->SetEnabled(Enabled);
        edit->Answer = Answer;
        data.LookStale = true;
        skin::PaintBorderCache(&data, edit->Handle(), false);
        return ColourAt(data.LookCache.get(), 30, 12);
    };
    const int32_t enabled = centreAfterPaint(true, 1);
    EXPECT_EQ(enabled, adaptertest::SectionColor(adaptertest::SEdit, false));
    EXPECT_EQ(edit->Asked, 0);
    const int32_t grey = centreAfterPaint(false, 2); // dkGrayed alone
    EXPECT_EQ(edit->Asked, 1);
    // The shift binds tighter than the mask, so this compares the lowest byte with the second one;
    // with the next line all three channels are equal, which makes the colour a grey.
    EXPECT_EQ(grey & 0xFF, grey >> 8 & 0xFF);
    EXPECT_EQ(grey & 0xFF, grey >> 16 & 0xFF);
    const int32_t blended = centreAfterPaint(false, 1); // dkBlended alone
    EXPECT_NE(blended, enabled);
    // Unequal lowest and third bytes show that the blended look kept some colour and was not
    // greyed as well.
    EXPECT_NE(blended & 0xFF, blended >> 16 & 0xFF);
    delete form;
}

// The data has no control, so the answer can depend on the section alone. The index is looked up
// after the name is set. A name that gives no hot look, NOSUCH included, must yield false rather
// than fail.
TEST_F(RootTest, HotStateNeedsAMaskWithImagesOrASectionWithStates) {
    struct Case {
        const char* section;
        bool hot;
    } cases[] = {{"BUTTON", true}, {"EDIT", true}, {"PANEL", false}, {"MDIAREA", false}, {"NOSUCH", false}};
    for (const Case& c : cases) {
        skin::TsCommonData data(nullptr, 0);
        data.SetSkinSection(c.section);
        data.UpdateIndexes();
        EXPECT_EQ(skin::HasHotState(data), c.hot) << c.section;
    }
}

// Reading resolves a system colour: after SetColor(clBtnFace) the getter returns its RGB value and
// not the constant. An unknown property or a null object is ignored on writing and read as 0, and
// the panel's colour is unchanged at the end.
TEST_F(RootTest, PropertiesByName) {
    auto* form = new vcl::TForm(nullptr, 0);
    auto* panel = vcl::New<vcl::TPanel>(form);
    skin::SetIntPropByName(panel, "Color", 0x123456);
    EXPECT_EQ(panel->Color(), vcl::TColor(0x123456));
    EXPECT_EQ(skin::GetColorPropByName(panel, "Color"), 0x123456);
    panel->SetColor(vcl::clBtnFace);
    EXPECT_EQ(skin::GetColorPropByName(panel, "Color"), int32_t(vcl::ColorToRGB(vcl::clBtnFace)));
    skin::SetIntPropByName(panel, "NoSuchColor", 1);
    skin::SetIntPropByName(nullptr, "Color", 1);
    EXPECT_EQ(skin::GetColorPropByName(panel, "NoSuchColor"), 0);
    EXPECT_EQ(skin::GetColorPropByName(nullptr, "Color"), 0);
    EXPECT_EQ(panel->Color(), vcl::clBtnFace);
    delete form;
}

// The windows are nested three deep to show that the message skips the middle one and goes to the
// outermost. Only the top window is set to answer 77, so getting 77 back proves that its answer is
// the one returned.
TEST_F(RootTest, TopWindowIsToldOfAChangedChild) {
    HWND top = SpyWindow();
    HWND middle = SpyWindow(top, 1, 1, 30, 20);
    HWND inner = SpyWindow(middle, 1, 1, 10, 10);
    WindowSpy::Get().Answer(skin::SM_ALPHACMD, 77, top);
    WindowSpy::Get().Clear();
    EXPECT_EQ(skin::NotifyTopWindow(inner), 77);
    const auto told = Reached(top, skin::SM_ALPHACMD);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].wParam, skin::SkinCommandParam(skin::SCMD_CHILDCHANGED));
    EXPECT_EQ(told[0].lParam, 0);
    EXPECT_TRUE(Reached(middle, skin::SM_ALPHACMD).empty());
}

// With true the window is made to recalculate its frame. With false there is no recalculation,
// just one WM_NCPAINT whose wParam 1 stands for the whole frame. The log is cleared in between so
// that the first call's messages do not count for the second.
TEST_F(RootTest, FrameRefreshRecalculatesOrRepaints) {
    HWND w = SpyWindow();
    WindowSpy::Get().Clear();
    skin::RefreshFrame(w, true);
    EXPECT_FALSE(Reached(w, WM_NCCALCSIZE).empty());
    WindowSpy::Get().Clear();
    skin::RefreshFrame(w, false);
    EXPECT_TRUE(Reached(w, WM_NCCALCSIZE).empty());
    const auto paints = Reached(w, WM_NCPAINT);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].wParam, 1u);
}

int g_cleanups = 0;
void CountCleanup() {
    ++g_cleanups;
}

// The unit is started by the test environment; it is taken down and up again here.
TEST_F(RootTest, ShutDownRunsRegisteredCleanupsAndStartUpBindsWhatIsThere) {
    EXPECT_NE(skin::AdapterState().Bindings.GetScrollBarInfo, nullptr);
    EXPECT_NE(skin::AdapterState().Bindings.InitializeFlatSB, nullptr);
    EXPECT_NE(skin::AdapterState().Bindings.UninitializeFlatSB, nullptr);
    g_cleanups = 0;
    // Registered twice on purpose: a single shut-down must still run it once, so g_cleanups goes
    // to 1 and not 2.
    skin::RegisterAdapterCleanup(&CountCleanup);
    skin::RegisterAdapterCleanup(&CountCleanup);
    skin::AdapterState().DialogMode = true;
    // The start-up by the test environment is the only one counted so far, so this call really
    // takes the unit down: cleanups run, and flags and bindings are reset.
    skin::acSBUtilsFinalize();
    EXPECT_EQ(g_cleanups, 1);
    EXPECT_FALSE(skin::AdapterState().DialogMode);
    EXPECT_EQ(skin::AdapterState().Bindings.GetScrollBarInfo, nullptr);

    // The address is fetched before the entry is overridden, because it is needed below to put the
    // entry back.
    const FARPROC real = GetProcAddress(LoadLibraryA("user32.dll"), "GetScrollBarInfo");
    // With a null entry the start-up finds no GetScrollBarInfo. It must leave that binding null
    // and still bind the others.
    platform::kernel::RegisterOptionalEntry("user32", "GetScrollBarInfo", nullptr);
    skin::acSBUtilsStartup();
    EXPECT_EQ(skin::AdapterState().Bindings.GetScrollBarInfo, nullptr);
    EXPECT_NE(skin::AdapterState().Bindings.InitializeFlatSB, nullptr);
    // A second start-up is counted, not run.
    platform::kernel::RegisterOptionalEntry("user32", "GetScrollBarInfo", real);
    // The function is available again, yet the binding stays null, which shows that this start-up
    // did no binding. The count is now 2.
    skin::acSBUtilsStartup();
    EXPECT_EQ(skin::AdapterState().Bindings.GetScrollBarInfo, nullptr);
    // Count 2 to 1: nothing is taken down and g_cleanups stays at 1. The next call brings it to 0
    // and runs the cleanup again without a new registration, so the list outlives a shut-down.
    skin::acSBUtilsFinalize();
    EXPECT_EQ(g_cleanups, 1);
    skin::acSBUtilsFinalize();
    EXPECT_EQ(g_cleanups, 2);
    // Leaves the unit started once, as the test found it, with the real entry bound; later tests
    // depend on that.
    skin::acSBUtilsStartup();
    EXPECT_NE(skin::AdapterState().Bindings.GetScrollBarInfo, nullptr);
}

// RootTest resets the state before and after each test, so a reset that dropped the bindings would
// leave the following tests without them. The idle value of PressedPart is -1, not 0.
TEST_F(RootTest, ResetKeepsTheBindings) {
    auto& state = skin::AdapterState();
    const auto bound = state.Bindings.GetScrollBarInfo;
    state.Scroll.PressedPart = 3;
    state.ComboDroppedDown = state.CtrlWalking = state.CtrlDestroying = state.DialogMode = true;
    skin::ResetAdapterState();
    EXPECT_EQ(state.Scroll.PressedPart, -1);
    EXPECT_FALSE(state.ComboDroppedDown || state.CtrlWalking || state.CtrlDestroying || state.DialogMode);
    EXPECT_EQ(state.Bindings.GetScrollBarInfo, bound);
}

} // namespace
} // namespace roottest
