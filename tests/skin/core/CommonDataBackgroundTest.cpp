// Backgrounds through a tree of skinned controls, and the glow list.
#include <gtest/gtest.h>

#include <memory>

#include "CommonDataFixture.h"
#include "platform/vcl/Forms.h"
#include "skin/render/acBackground.h"
#include "skin/render/acFast32.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

namespace commondata_test {
namespace {

using skin::TacFast32;

// A pixel that tells where it came from: blue the column, green the row.
uint32_t Marked(int X, int Y) {
    // Marked(8, 9) is 0xFF080980. Both coordinates must stay below 256, or they would run into the
    // next channel. The alpha of 0xFF keeps every marked pixel apart from a cleared one, which is
    // 0.
    return 0xFF000000u | 0x80u | uint32_t(Y) << 8 | uint32_t(X) << 16;
}

// Replaces the painted look with marked pixels. PrepareCache has to come first, since it makes the
// bitmap, and LookStale is cleared last so that the cache counts as fresh and is handed out with
// the marks in it.
void MarkCache(skin::TsCommonData& Data) {
    Data.PrepareCache();
    TacFast32 f;
    ASSERT_TRUE(f.Attach(Data.LookCache.get()));
    for (int y = 0; y < f.Height; ++y)
        for (int x = 0; x < f.Width; ++x)
            f.WritePixel(x, y, Marked(x, y));
    Data.LookStale = false;
}

// Three nested panels: top, 60 by 50, with a marked cache; middle, see-through and without a
// cache, at 5,7 in top; and requester at 3,2 in middle. The requester's origin is therefore 8,9 in
// the top cache. The target bitmap has the requester's size, 8 by 6, so target pixel x,y should
// show Marked(x + 8, y + 9).
class CommonDataBackground : public CommonDataTest {
protected:
    void SetUp() override {
        CommonDataTest::SetUp();
        top = Panel("MIXED", nullptr, 51, vcl::TRect(10, 10, 70, 60));
        middle = Panel("SEE", top, 51, vcl::TRect(5, 7, 35, 27));
        requester = Panel("PANEL", middle, 51, vcl::TRect(3, 2, 11, 8));
        MarkCache(top->Data);
        target.reset(skin::CreateBitmap32(8, 6));
        ClearTarget();
    }
    // 0 cannot come from Marked, so a pixel that is still 0 was not painted.
    void ClearTarget() {
        TacFast32 f;
        f.Attach(target.get());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                f.WritePixel(x, y, 0);
    }
    uint32_t TargetPixel(int X, int Y) {
        TacFast32 f;
        f.Attach(target.get());
        return f.ReadPixel(X, Y);
    }
    // The requester asks its parent to paint its background into the target, at its own place.
    skin::TParentBgRequest PaintRequest(vcl::TRect Clip = vcl::TRect(0, 0, 8, 6)) {
        skin::TParentBgRequest request;
        // The offset starts as the requester's place in middle. When middle hands the question on,
        // its own place in top is added: 3 + 5 and 2 + 7 give 8,9.
        request.OffsetX = requester->Left();
        request.OffsetY = requester->Top();
        request.ClipRect = Clip;
        request.DC = target->Canvas()->Handle();
        request.PaintIfUnanswered = true;
        skin::RequestCtrlBackground(request, middle, true);
        // Returned by value so that a test can read how it was answered: AnswerKind is 2 for a
        // cache and 1 for a colour.
        return request;
    }

    TSkinnedPanel* top = nullptr;
    TSkinnedPanel* middle = nullptr;
    TSkinnedPanel* requester = nullptr;
    std::unique_ptr<vcl::TBitmap> target;
};

TEST_F(CommonDataBackground, ASeeThroughParentWithoutACacheHandsOnItsParentsCache) {
    skin::TBgCacheInfo info;
    requester->Data.GetParentBackground(info);
    ASSERT_TRUE(info.Ready);
    EXPECT_EQ(info.Bitmap, top->Data.LookCache.get());
    EXPECT_EQ(info.X, 5) << "the middle level's origin in the top cache";
    EXPECT_EQ(info.Y, 7);
    TacFast32 f;
    f.Attach(info.Bitmap);
    // The requester adds its own place to the origin it was given, 5 + 3 and 7 + 2.
    EXPECT_EQ(f.ReadPixel(info.X + requester->Left(), info.Y + requester->Top()), Marked(8, 9));

    const skin::TParentBgRequest request = PaintRequest();
    EXPECT_EQ(request.AnswerKind, 2);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(TargetPixel(x, y), Marked(x + 8, y + 9)) << x << "," << y;
}

TEST_F(CommonDataBackground, PaintingFillsOnlyTheClipRectangle) {
    // Right and bottom are exclusive: column 5 and row 3 are the last ones painted, while column 6
    // and row 4 stay clear. The offset does not move with the clip, so 2,1 still shows Marked(2 +
    // 8, 1 + 9).
    PaintRequest(vcl::TRect(2, 1, 6, 4));
    EXPECT_EQ(TargetPixel(2, 1), Marked(10, 10));
    EXPECT_EQ(TargetPixel(5, 3), Marked(13, 12));
    EXPECT_EQ(TargetPixel(1, 1), 0u);
    EXPECT_EQ(TargetPixel(6, 3), 0u);
    EXPECT_EQ(TargetPixel(2, 4), 0u);
}

TEST_F(CommonDataBackground, ASeeThroughParentWithAFreshCacheAnswersItself) {
    MarkCache(middle->Data);
    // Without sbPlainLook the level has a picture to hand out. A plain one answers with a colour
    // instead, as the next test shows.
    ASSERT_EQ(middle->Data.StateBits & skin::sbPlainLook, 0);
    skin::TBgCacheInfo info;
    requester->Data.GetParentBackground(info);
    EXPECT_EQ(info.Bitmap, middle->Data.LookCache.get());
    EXPECT_EQ(info.X, 0);
    EXPECT_EQ(info.Y, 0);
    PaintRequest();
    // The middle level answers from its own cache, so only the requester's place in it counts: 0,0
    // shows 3,2 and 7,5 shows 10,7.
    EXPECT_EQ(TargetPixel(0, 0), Marked(3, 2));
    EXPECT_EQ(TargetPixel(7, 5), Marked(10, 7));

    middle->Data.LookStale = true;
    requester->Data.GetParentBackground(info);
    EXPECT_EQ(info.Bitmap, top->Data.LookCache.get()) << "a stale cache is not handed out";
}

TEST_F(CommonDataBackground, APlainTopAnswersItsColour) {
    // This section is one solid colour, so the top has no need to hand out its cache even though a
    // marked one is there.
    top->Data.SetSkinSection("PANEL");
    skin::TBgCacheInfo info;
    requester->Data.GetParentBackground(info);
    EXPECT_FALSE(info.Ready);
    EXPECT_EQ(info.Bitmap, nullptr);
    EXPECT_EQ(info.FillColor, 0x143250);
    const skin::TParentBgRequest request = PaintRequest(vcl::TRect(1, 1, 3, 3));
    EXPECT_EQ(request.AnswerKind, 1);
    // The mask leaves the alpha byte out, since only the colour matters here.
    EXPECT_EQ(TargetPixel(1, 1) & 0xFFFFFF, 0x143250u);
    EXPECT_EQ(TargetPixel(0, 0), 0u);
}

TEST_F(CommonDataBackground, AnUnskinnedTopGivesItsOwnColour) {
    // Its parent is the fixture's form, which has no skin state. The see-through panel passes the
    // question on, and the form's own colour, 0xC86400, comes back.
    auto* onForm = Panel("SEE", nullptr, 51, vcl::TRect(100, 100, 120, 120));
    auto* child = Panel("PANEL", onForm, 51, vcl::TRect(1, 1, 5, 5));
    skin::TBgCacheInfo info;
    child->Data.GetParentBackground(info);
    EXPECT_FALSE(info.Ready);
    EXPECT_EQ(info.FillColor, 0xC86400);
}

TEST_F(CommonDataBackground, ACacheWithoutPaintingComesBackAtItsOrigin) {
    skin::TParentBgRequest request;
    request.OffsetX = 3;
    request.OffsetY = 4;
    skin::RequestCtrlBackground(request, top, false);
    EXPECT_EQ(request.AnswerKind, 2);
    // The 3,4 that went in is replaced: the offset now gives the place in the returned cache, and
    // the top's own cache starts at 0,0.
    EXPECT_EQ(request.OffsetX, 0);
    EXPECT_EQ(request.OffsetY, 0);
    const skin::TBgCacheInfo info = skin::BgRequestToCacheInfo(request);
    EXPECT_TRUE(info.Ready);
    EXPECT_EQ(info.Bitmap, top->Data.LookCache.get());
    // With a bitmap there is no fill colour, and the field holds 0xFF00FF in its place.
    EXPECT_EQ(info.FillColor, 0xFF00FF);

    skin::TParentBgRequest colour;
    colour.AnswerKind = 1;
    colour.Color = vcl::clBtnFace;
    colour.OffsetX = 2;
    const skin::TBgCacheInfo fill = skin::BgRequestToCacheInfo(colour);
    EXPECT_FALSE(fill.Ready);
    EXPECT_EQ(fill.X, 2);
    // The request carries a system colour, and the conversion resolves it to RGB.
    EXPECT_EQ(fill.FillColor, vcl::ColorToRGB(vcl::clBtnFace));
}

// ---- The glow list ----

class GlowList : public CommonDataTest {
protected:
    // A glow shown in a window of its own whose procedure was replaced.
    std::unique_ptr<skin::TacGlowEffect> WindowedGlow(HWND& Wnd) {
        auto glow = std::make_unique<skin::TacGlowEffect>(nullptr);
        glow->HostForm = std::make_unique<vcl::TForm>(nullptr, 0);
        // The form's procedure is kept in PrevWindowProc and then taken off the form, so a test
        // can see whether releasing the glow puts it back. Wnd is handed out because the tests
        // move the glow into the list and still have to ask about its window.
        glow->PrevWindowProc = glow->HostForm->WindowProc;
        glow->HostForm->WindowProc = nullptr;
        Wnd = glow->HostForm->Handle();
        return glow;
    }
};

TEST_F(GlowList, SlotsStayWhenGlowsGo) {
    // An add that makes no glow answers -1 and takes no slot.
    EXPECT_EQ(skin::AddGlowEffect(vcl::TRect(0, 0, 10, 10), vcl::TRect(0, 0, 10, 10), "GLOWING", manager,
                                  nullptr, 255, 3, "GLOW"),
              -1);
    EXPECT_EQ(skin::GlowEffectCount(), 0);
    auto* first = new skin::TacGlowEffect(nullptr);
    // A glow made without a manager takes the default one, which the fixture has made sure is its
    // own.
    EXPECT_EQ(first->OwnerManager, manager);
    EXPECT_EQ(skin::AppendGlowEffect(std::unique_ptr<skin::TacGlowEffect>(first)), 0);
    EXPECT_EQ(skin::AppendGlowEffect(std::make_unique<skin::TacGlowEffect>(manager)), 1);
    EXPECT_EQ(skin::AppendGlowEffect(std::make_unique<skin::TacGlowEffect>(manager)), 2);
    // Controls remember their glow by index, so removing one empties its slot and must not shift
    // the ones after it: 2 still names the same glow and the count stays 3.
    skin::RemoveGlowEffect(1);
    EXPECT_EQ(skin::GlowEffectCount(), 3);
    EXPECT_EQ(skin::GlowEffectAt(1), nullptr);
    EXPECT_EQ(skin::GlowEffectAt(0), first);
    // A slot already empty, one below the range, one just past the end and one far beyond it: each
    // is ignored.
    for (int index : {1, -1, 3, 99})
        skin::RemoveGlowEffect(index);
    EXPECT_EQ(skin::GlowEffectCount(), 3);
    EXPECT_NE(skin::GlowEffectAt(2), nullptr);
    skin::ClearGlowEffects(false);
    EXPECT_EQ(skin::GlowEffectCount(), 0);
    // Clearing, unlike removing, drops the slots as well, so numbering starts again at 0.
    EXPECT_EQ(skin::AppendGlowEffect(std::make_unique<skin::TacGlowEffect>(manager)), 0);
    skin::acGlowFinalize();
    EXPECT_EQ(skin::GlowEffectCount(), 0);
}

TEST_F(GlowList, AGlowWindowIsReleasedAfterItsMessages) {
    HWND wnd = nullptr;
    auto glow = WindowedGlow(wnd);
    vcl::TForm* host = glow->HostForm.get();
    const int index = skin::AppendGlowEffect(std::move(glow));
    skin::RemoveGlowEffect(index);
    // The slot is given up at once but the window is not destroyed until the message queue has
    // been worked off. That is why host can still be read on the next line.
    EXPECT_TRUE(IsWindow(wnd)) << "freed once its messages are done";
    EXPECT_TRUE(bool(host->WindowProc)) << "its own procedure back";
    platform::testing::RunUntilIdle();
    EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(GlowList, GlowWindowsGoAtOnceWhenClearedWithTheirProceduresOrAtTheEnd) {
    HWND first = nullptr, second = nullptr;
    skin::AppendGlowEffect(WindowedGlow(first));
    skin::AppendGlowEffect(WindowedGlow(second));
    skin::ClearGlowEffects(true);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));

    HWND last = nullptr;
    skin::AppendGlowEffect(WindowedGlow(last));
    vcl::Application->Terminate();
    // Terminate needs its message handled before Terminated() turns true, hence this call. After
    // that no message loop would come round to a delayed release, so even a clear with false has
    // to free the window at once.
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(vcl::Application->Terminated());
    skin::ClearGlowEffects(false);
    EXPECT_FALSE(IsWindow(last)) << "nothing is left to free it later";
}

TEST_F(GlowList, TheUnitsEndFreesGlowWindowsAtOnce) {
    HWND wnd = nullptr;
    skin::AppendGlowEffect(WindowedGlow(wnd));
    skin::acGlowFinalize();
    EXPECT_EQ(skin::GlowEffectCount(), 0);
    EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(GlowList, AControlsGlowGoesWithTheControlItsSizeAndItsHover) {
    auto* panel = Panel("GLOWING", nullptr, 2);
    panel->Data.GlowSlot = skin::AppendGlowEffect(std::make_unique<skin::TacGlowEffect>(manager));
    vcl::TMessage size{WM_SIZE, 0, 0, 0};
    // A glow is made for one size of its control, so a size message removes it and sets the
    // control's slot back to -1.
    skin::HandleCommonMessage(size, &panel->Data);
    EXPECT_EQ(panel->Data.GlowSlot, -1);
    EXPECT_EQ(skin::GlowEffectAt(0), nullptr);

    // Shown again: no glow window can be made yet, and the one there was goes.
    panel->Data.GlowSlot = skin::AppendGlowEffect(std::make_unique<skin::TacGlowEffect>(manager));
    panel->Data.Hovered = true;
    panel->Data.ShowGlow(false, nullptr);
    EXPECT_EQ(panel->Data.GlowSlot, -1);
    // Index 1, because the slot emptied by the size message is still counted.
    EXPECT_EQ(skin::GlowEffectAt(1), nullptr);

    panel->Data.GlowSlot = skin::AppendGlowEffect(std::make_unique<skin::TacGlowEffect>(manager));
    vcl::TMessage leave{vcl::CM_MOUSELEAVE, 0, 0, 0};
    skin::HandleCommonMessage(leave, &panel->Data);
    EXPECT_EQ(skin::GlowEffectCount(), 0) << "leaving clears every glow";
    EXPECT_EQ(panel->Data.GlowSlot, -1);

    // A graphic control's glow is placed through its parent; a window owner's through its window.
    auto* graphic = new TSkinnedGraphic(form, 2);
    graphic->SetParent(form);
    graphic->SetBounds(50, 40, 20, 10);
    graphic->Data.SetSkinSection("GLOWING");
    graphic->Data.Hovered = true;
    graphic->Data.ShowGlow(false, nullptr);
    EXPECT_EQ(graphic->Data.GlowSlot, -1);
    // The owner is no control, so there is nothing to take a position from except the window
    // passed to ShowGlow.
    skin::TsCommonData window(new vcl::TComponent(form), 227);
    window.SetSkinSection("GLOWING");
    window.ShowGlow(false, panel->Handle());
    EXPECT_EQ(window.GlowSlot, -1);

    {
        // The glow goes when the state is destroyed at the end of this block. Its slot is 0
        // because the mouse leaving cleared the list.
        skin::TsCommonData data(panel, 2);
        data.GlowSlot = skin::AppendGlowEffect(std::make_unique<skin::TacGlowEffect>(manager));
    }
    EXPECT_EQ(skin::GlowEffectAt(0), nullptr);
}

} // namespace
} // namespace commondata_test

namespace commondata_test {
namespace {

// A parent without a skin paints itself into the request, or is replaced by the skin's global colour.
TEST_F(CommonDataBackground, AnUnansweredRequestPaintsTheParentAtTheRequestersPlace) {
    auto* plain = vcl::New<vcl::TPanel>(form);
    plain->SetParent(form);
    plain->SetBounds(100, 50, 40, 30);
    plain->SetColor(vcl::TColor(0x2030A0));
    // The raised bevel gives the panel an edge in another colour than its face, so that a shift of
    // one pixel shows.
    plain->SetBevelOuter(vcl::bvRaised);
    plain->HandleNeeded();
    const uint32_t face = 0x2030A0, edge = uint32_t(vcl::ColorToRGB(vcl::clBtnHighlight));
    ASSERT_NE(face, edge);

    // At offset 0 the target's corner is the panel's corner and shows the edge. At offset 1 it is
    // the panel's pixel 1,1, already the face. Pixel 4,4 is face in both cases.
    for (int offset : {0, 1}) {
        ClearTarget();
        skin::TParentBgRequest request;
        request.OffsetX = request.OffsetY = offset;
        request.ClipRect = vcl::TRect(0, 0, 8, 6);
        request.DC = target->Canvas()->Handle();
        request.PaintIfUnanswered = true;
        // False and AnswerKind 0 mean that no skin answered, although the parent has painted
        // itself into the DC.
        EXPECT_FALSE(skin::RequestWndBackground(request, plain->Handle(), false));
        EXPECT_EQ(request.AnswerKind, 0);
        EXPECT_EQ(TargetPixel(0, 0) & 0xFFFFFF, offset == 0 ? edge : face) << offset;
        EXPECT_EQ(TargetPixel(4, 4) & 0xFFFFFF, face) << offset;
    }

    // Without PaintIfUnanswered the parent does not paint. The request comes back with the colour
    // from the skin's GLOBALINFO section, but the result is still false.
    skin::TParentBgRequest colour;
    EXPECT_FALSE(skin::RequestWndBackground(colour, plain->Handle(), false));
    EXPECT_EQ(colour.AnswerKind, 1);
    EXPECT_EQ(colour.Color, 0x102030) << "the skin's global colour";
}

} // namespace
} // namespace commondata_test
