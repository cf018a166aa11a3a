// The skin commands and window messages a skinned owner hands to its state first: what each answers,
// whether the owner's own handling is skipped, and what changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CommonDataFixture.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acGlow.h"

namespace commondata_test {
namespace {

using skin::TsCommonData;

// The tests build a message and hand it straight to the state's handler rather than send it to the
// window. The return value and Result therefore come from the handler alone, without the control's
// inherited handling.
class CommonDataMessages : public CommonDataTest {
protected:
    vcl::TMessage Command(uint16_t Code, uint16_t Argument = 0, LPARAM LParam = 0) {
        // Result starts at -7, which stands for not answered. That keeps a handler that answers 0
        // apart from one that leaves the message alone.
        return vcl::TMessage{skin::SM_ALPHACMD, skin::SkinCommandParam(Code, Argument), LParam, -7};
    }
    // A state compares this with the manager it serves before it obeys commands 1 to 3.
    LPARAM Self() const { return reinterpret_cast<LPARAM>(manager); }
};

TEST_F(CommonDataMessages, NothingWithoutAState) {
    vcl::TMessage m = Command(skin::SCMD_ISSKINNED);
    EXPECT_FALSE(skin::HandleSkinCommand(m, nullptr));
    EXPECT_FALSE(skin::HandleCommonMessage(m, nullptr));
    EXPECT_EQ(m.Result, -7);
}

TEST_F(CommonDataMessages, EachSkinCommand) {
    skin::TacSectionInfo sectionInfo;
    // Given in small letters on purpose: the row for command 15 expects the section to be stored
    // as "MIXED".
    sectionInfo.Name = "mixed";
    // This and the request are filled in through the pointer in LParam. They are declared before
    // the rows because the rows keep their addresses.
    int32_t sectionIndex = -1;
    skin::TParentBgRequest request;

    // Handled and Result are separate facts. Many commands change the state and still return
    // false, so that the owner goes on with the message. Command 60 gives a result and returns
    // false, and command 38 returns true without giving one.
    struct Row {
        std::string Name;
        uint16_t Code;
        uint16_t Argument;
        LPARAM LParam;
        std::function<void(TsCommonData&)> Before;
        bool Handled;
        LRESULT Result; // -7: not answered
        std::function<void(TsCommonData&)> After;
    };
    auto none = [](TsCommonData&) {};
    const Row rows[] = {
        {"1 from the manager", skin::SCMD_SKINLOADED, 0, Self(),
         [](TsCommonData& d) {
             // With the index lost, the state has to find its section again by name. The same
             // command also ends the broadcast by clearing the global flag.
             d.SectionIndex = -1;
             skin::SkinBroadcasting = true;
         },
         false, -7,
         [this](TsCommonData& d) {
             EXPECT_EQ(d.SectionIndex, SectionIndex("PANEL"));
             EXPECT_FALSE(skin::SkinBroadcasting);
         }},
        {"2 from the manager", skin::SCMD_SKINREMOVED, 0, Self(), none, false, -7,
         [](TsCommonData& d) {
             EXPECT_EQ(d.SectionIndex, -1);
             EXPECT_EQ(d.BorderMaskIndex, -1);
             // Painting is held once the skin is gone. The row for command 3 shows a refresh
             // letting it go again.
             EXPECT_TRUE(d.HoldPaint);
             // The cache object stays but is emptied to width 0, so its pixels are not kept
             // without a skin.
             EXPECT_EQ(d.LookCache->Width(), 0);
         }},
        {"3 from the manager", skin::SCMD_REFRESH, 0, Self(),
         [](TsCommonData& d) {
             d.HoldPaint = true;
             d.LookStale = false;
         },
         false, -7,
         [](TsCommonData& d) {
             EXPECT_FALSE(d.HoldPaint);
             EXPECT_TRUE(d.LookStale);
         }},
        {"7", skin::SCMD_ISSKINNED, 0, 0, none, true, 1, none},
        {"8 on", skin::SCMD_SETUPDATING, 1, 0, none, false, -7,
         [](TsCommonData& d) { EXPECT_TRUE(d.HoldPaint); }},
        {"8 off", skin::SCMD_SETUPDATING, 2, 0, [](TsCommonData& d) { d.HoldPaint = true; }, false, -7,
         [](TsCommonData& d) { EXPECT_FALSE(d.HoldPaint); }},
        {"9 on", skin::SCMD_SETREPAINTFLAG, 1, 0, none, false, -7,
         [](TsCommonData& d) {
             EXPECT_TRUE(d.RepaintMark);
             // The mark alone is enough to make the state ask for its parent's painting.
             EXPECT_TRUE(d.NeedsParentPaint());
         }},
        {"10 idle", skin::SCMD_ISUPDATING, 0, 0, [](TsCommonData& d) { d.LookStale = false; }, true, 0, none},
        {"10 stale", skin::SCMD_ISUPDATING, 0, 0, none, true, 1, none},
        {"10 held", skin::SCMD_ISUPDATING, 0, 0,
         [](TsCommonData& d) {
             // A stale look or held painting is each enough for the answer 1. Staleness is cleared
             // here so that the hold is what answers; the row before it covers the stale look by
             // itself.
             d.LookStale = false;
             d.HoldPaint = true;
         },
         true, 1, none},
        {"11", skin::SCMD_GETCHILDBGFLAG, 0, 0, none, true, 1, none},
        {"11 clear", skin::SCMD_GETCHILDBGFLAG, 0, 0, [](TsCommonData& d) { d.ChildrenRetakeBg = false; },
         true, 0, none},
        {"13 own section", skin::SCMD_SECTIONCHANGED, 0, 0,
         [](TsCommonData& d) {
             // The changed section travels in a global, not in the message. A state whose own
             // section it is makes its look stale and ends the broadcast.
             skin::ChangedSectionName = "PANEL";
             skin::SkinBroadcasting = true;
             d.LookStale = false;
         },
         false, -7,
         [](TsCommonData& d) {
             EXPECT_FALSE(skin::SkinBroadcasting);
             EXPECT_TRUE(d.LookStale);
         }},
        {"13 other section", skin::SCMD_SECTIONCHANGED, 0, 0,
         [](TsCommonData& d) {
             skin::ChangedSectionName = "EDIT";
             skin::SkinBroadcasting = true;
             d.LookStale = false;
         },
         false, -7,
         [](TsCommonData& d) {
             // A state with another section leaves the flag set, so the broadcast can go on to the
             // control it is meant for.
             EXPECT_TRUE(skin::SkinBroadcasting);
             EXPECT_FALSE(d.LookStale);
         }},
        {"15", skin::SCMD_SETSECTION, 0, reinterpret_cast<LPARAM>(&sectionInfo), none, false, -7,
         [this](TsCommonData& d) {
             EXPECT_EQ(d.SkinSection(), "MIXED");
             EXPECT_EQ(d.SectionIndex, SectionIndex("MIXED"));
         }},
        {"17", skin::SCMD_BGCHANGED, 0, 0, [](TsCommonData& d) { d.LookStale = false; }, false, -7,
         [](TsCommonData& d) { EXPECT_TRUE(d.LookStale); }},
        {"19 opaque", skin::SCMD_GETTRANSPARENT, 0, 0, none, true, 0, none},
        {"19 no section", skin::SCMD_GETTRANSPARENT, 0, 0,
         [](TsCommonData& d) { d.SetSkinSection("NOSUCH"); }, false, -7, none},
        {"19 textured", skin::SCMD_GETTRANSPARENT, 0, 0,
         [](TsCommonData& d) { d.SetSkinSection("TEXTURED"); }, true, 1, none},
        {"21", skin::SCMD_GETBGCOLOR, 0, 0, none, true, 0x143250, none},
        {"22", skin::SCMD_SETCHILDBGFLAG, 0, 0, [](TsCommonData& d) { d.ChildrenRetakeBg = false; }, false,
         -7, [](TsCommonData& d) { EXPECT_TRUE(d.ChildrenRetakeBg); }},
        {"26", skin::SCMD_GETSECTIONINDEX, 0, reinterpret_cast<LPARAM>(&sectionIndex), none, true, 1,
         [&sectionIndex, this](TsCommonData&) { EXPECT_EQ(sectionIndex, SectionIndex("PANEL")); }},
        {"34", skin::SCMD_GETPARENTBG, 0, reinterpret_cast<LPARAM>(&request), none, true, 1,
         [&request](TsCommonData&) {
             // The solid panel answers a background request with kind 1, its colour, rather than
             // with its cache.
             EXPECT_EQ(request.AnswerKind, 1);
             EXPECT_EQ(request.Color, 0x143250);
         }},
        {"36 flags", skin::SCMD_GETSKINFLAGS, 0, 0, [](TsCommonData& d) { d.StateBits = 0x0801; }, true,
         0x0801, none},
        {"36 renew", skin::SCMD_GETSKINFLAGS, 0, 1, [](TsCommonData& d) { d.StateBits = 0; }, true, 1,
         [](TsCommonData& d) { EXPECT_EQ(d.StateBits, skin::sbPlainLook); }},
        {"38 on", skin::SCMD_SETPRINTDC, 0, 0x1234, none, true, -7,
         [](TsCommonData& d) {
             // The LParam is the target to print to. A non-zero value sets the bit and is stored.
             EXPECT_EQ(d.StateBits & skin::sbPrintToDC, skin::sbPrintToDC);
             EXPECT_EQ(d.PrintTarget, 0x1234);
         }},
        {"38 off", skin::SCMD_SETPRINTDC, 0, 0, [](TsCommonData& d) { d.StateBits = 0x0201; }, true, -7,
         [](TsCommonData& d) {
             // Of the 0x0201 set before, just the sbPlainLook bit is left, and the stored target
             // is 0 again.
             EXPECT_EQ(d.StateBits, skin::sbPlainLook);
             EXPECT_EQ(d.PrintTarget, 0);
         }},
        {"60", skin::SCMD_QUERYAPP, 0, 0, none, false, reinterpret_cast<LRESULT>(vcl::Application.Get()),
         none},
        {"unknown", 99, 0, 0, none, false, -7, none},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // A new panel for each row, so no row sees what an earlier one changed.
        auto* panel = Panel("PANEL");
        // Gives the state a real cache, which the row for command 2 needs to see emptied.
        panel->Data.PrepareCache();
        r.Before(panel->Data);
        vcl::TMessage m = Command(r.Code, r.Argument, r.LParam);
        EXPECT_EQ(skin::HandleCommonMessage(m, &panel->Data), r.Handled);
        EXPECT_EQ(m.Result, r.Result);
        r.After(panel->Data);
    }
    // These two are globals that the rows have changed. They would otherwise reach into the tests
    // that run after this one.
    skin::ChangedSectionName.clear();
    skin::SkinBroadcasting = false;
}

// Commands 1 to 3 carry their manager: a state served by another one ignores them.
TEST_F(CommonDataMessages, AnotherManagersSkinCommandsChangeNothing) {
    // The panels below still serve the fixture's manager, so a command that carries this one is
    // not for them.
    skin::TsSkinManager other(nullptr);
    for (uint16_t code : {skin::SCMD_SKINLOADED, skin::SCMD_SKINREMOVED, skin::SCMD_REFRESH}) {
        auto* panel = Panel("PANEL");
        panel->Data.PrepareCache();
        // Every value is the opposite of what one of the three commands would leave: a refresh
        // would make the look stale and lift the hold, a removal would empty the cache, and a load
        // would end the broadcast. Any command obeyed by mistake therefore shows.
        panel->Data.LookStale = false;
        panel->Data.HoldPaint = true;
        skin::SkinBroadcasting = true;
        vcl::TMessage m = Command(code, 0, reinterpret_cast<LPARAM>(&other));
        EXPECT_FALSE(skin::HandleCommonMessage(m, &panel->Data)) << code;
        EXPECT_EQ(panel->Data.SectionIndex, SectionIndex("PANEL")) << code;
        EXPECT_FALSE(panel->Data.LookStale) << code;
        EXPECT_TRUE(panel->Data.HoldPaint) << code;
        // 40 is the width that Panel gives by default, so the cache is still whole.
        EXPECT_EQ(panel->Data.LookCache->Width(), 40) << code;
        EXPECT_TRUE(skin::SkinBroadcasting) << code;
    }
    skin::SkinBroadcasting = false;
}

TEST_F(CommonDataMessages, ASeeThroughSectionAsksItsParentWhetherItIsTransparent) {
    auto* outer = Panel("TEXTURED");
    // This section is fully see-through, so its own look cannot settle the answer and the question
    // goes to the parent.
    auto* inner = Panel("SEE", outer, 51, vcl::TRect(2, 2, 12, 12));
    vcl::TMessage m = Command(skin::SCMD_GETTRANSPARENT);
    EXPECT_TRUE(skin::HandleCommonMessage(m, &inner->Data));
    EXPECT_EQ(m.Result, 1) << "the textured parent shows through";
    // Nothing about the inner panel changes, yet its answer becomes 0, because the parent is now
    // opaque.
    outer->Data.SetSkinSection("PANEL");
    m = Command(skin::SCMD_GETTRANSPARENT);
    skin::HandleCommonMessage(m, &inner->Data);
    EXPECT_EQ(m.Result, 0);
}

TEST_F(CommonDataMessages, ParentMovedTellsChildrenThatNeedTheirParent) {
    auto* outer = Panel("SEE");
    auto* inner = Panel("SEE", outer, 51, vcl::TRect(2, 2, 12, 12));
    outer->Show();
    // Both are shown so that the redraw request concerns windows that are really visible.
    form->Show();
    outer->Data.SetSkinSection("TEXTURED"); // the children see through to a textured look
    inner->Data.LookStale = false;
    // Changing the outer section may already have sent commands to the child, and these must not
    // be counted below.
    inner->Commands.clear();
    platform::testing::MessageSpy spy(outer->Handle());
    vcl::TMessage m = Command(skin::SCMD_PARENTMOVED, 1);
    outer->Data.RepaintMark = true;
    skin::HandleCommonMessage(m, &outer->Data);
    // One request that marks the window and its children for painting. There is no RDW_UPDATENOW
    // in it, so the painting waits for the normal paint messages.
    EXPECT_EQ(spy.Redraws(),
              std::vector<UINT>{RDW_ALLCHILDREN | RDW_NOERASE | RDW_NOINTERNALPAINT | RDW_INVALIDATE});
    EXPECT_EQ(inner->Codes(), std::vector<uint16_t>{skin::SCMD_PARENTMOVED});
    // The child's look contains its parent's pixels, so it has to be made again.
    EXPECT_TRUE(inner->Data.LookStale);
}

TEST_F(CommonDataMessages, WindowMessageTransitions) {
    // As in the table of skin commands, but a row also names the section, since several messages
    // act differently with and without a skin. NOSUCH is in no skin and gives a control that is
    // not skinned.
    struct Row {
        std::string Name;
        UINT Msg;
        WPARAM WParam;
        const char* Section;
        std::function<void(TSkinnedPanel&)> Before;
        bool Handled;
        std::function<void(TSkinnedPanel&)> After;
    };
    auto none = [](TSkinnedPanel&) {};
    // The usual start: a cache that exists and a look that counts as fresh, so any staleness found
    // later was caused by the message.
    auto settled = [](TSkinnedPanel& p) {
        p.Data.LookStale = false;
        p.Data.PrepareCache();
    };
    const Row rows[] = {
        {"move, opaque", WM_MOVE, 0, "PANEL", settled, false,
         [](TSkinnedPanel& p) {
             // An opaque look does not depend on where the control is, so a move costs nothing and
             // no child is told.
             EXPECT_FALSE(p.Data.LookStale);
             EXPECT_TRUE(p.Codes().empty());
         }},
        {"move, see-through", WM_MOVE, 0, "SEE",
         [](TSkinnedPanel& p) {
             p.Data.LookStale = false;
             p.Data.RepaintMark = true;
         },
         false,
         [](TSkinnedPanel& p) {
             // A see-through look holds the parent's pixels at the old place, so it is stale after
             // a move. The logged command is the one the panel sends to itself, which in turn
             // tells its children.
             EXPECT_TRUE(p.Data.LookStale);
             EXPECT_EQ(p.Codes(), std::vector<uint16_t>{skin::SCMD_PARENTMOVED});
         }},
        {"size, skinned", WM_SIZE, 0, "PANEL", settled, false,
         [](TSkinnedPanel& p) { EXPECT_TRUE(p.Data.LookStale); }},
        {"size, not skinned", WM_SIZE, 0, "NOSUCH", settled, false,
         [](TSkinnedPanel& p) { EXPECT_FALSE(p.Data.LookStale); }},
        {"focus", WM_SETFOCUS, 0, "PANEL",
         [](TSkinnedPanel& p) {
             // The focus counts only for a control that can be reached by the tab key. The row
             // after this one sends the same message without a tab stop and expects no change.
             p.SetTabStop(true);
             p.Data.LookStale = false;
         },
         false,
         [](TSkinnedPanel& p) {
             EXPECT_TRUE(p.Data.HasFocus);
             EXPECT_TRUE(p.Data.LookStale);
         }},
        {"focus without tab stop", WM_SETFOCUS, 0, "PANEL",
         [](TSkinnedPanel& p) {
             p.SetTabStop(false);
             p.Data.LookStale = false;
         },
         false,
         [](TSkinnedPanel& p) {
             EXPECT_FALSE(p.Data.HasFocus);
             EXPECT_FALSE(p.Data.LookStale);
         }},
        {"focus lost", WM_KILLFOCUS, 0, "PANEL",
         [](TSkinnedPanel& p) {
             p.SetTabStop(true);
             p.Data.HasFocus = true;
         },
         false, [](TSkinnedPanel& p) { EXPECT_FALSE(p.Data.HasFocus); }},
        {"font change", WM_FONTCHANGE, 0, "PANEL",
         [](TSkinnedPanel& p) {
             // Both flags are set so that the row shows the font message dropping focus and hover
             // together.
             p.Data.HasFocus = true;
             p.Data.Hovered = true;
         },
         false,
         [](TSkinnedPanel& p) {
             EXPECT_FALSE(p.Data.HasFocus);
             EXPECT_FALSE(p.Data.Hovered);
         }},
        {"ui state, skinned", WM_UPDATEUISTATE, 0, "PANEL", none, true, none},
        {"ui state, not skinned", WM_UPDATEUISTATE, 0, "NOSUCH", none, false, none},
        {"child created", WM_PARENTNOTIFY, WM_CREATE, "PANEL", none, false, none},
        {"shown", vcl::CM_VISIBLECHANGED, 1, "PANEL",
         [](TSkinnedPanel& p) {
             p.Data.PrepareCache();
             // Being shown must lift an earlier hold, or the control would stay unpainted. The
             // look is made stale as well, since what is behind the control may have changed while
             // it was hidden.
             p.Data.HoldPaint = true;
             p.Data.LookStale = false;
         },
         false,
         [](TSkinnedPanel& p) {
             EXPECT_FALSE(p.Data.HoldPaint);
             EXPECT_TRUE(p.Data.LookStale);
         }},
        {"hidden", vcl::CM_VISIBLECHANGED, 0, "PANEL", settled, false,
         [](TSkinnedPanel& p) { EXPECT_EQ(p.Data.LookCache->Width(), 0); }},
        {"hidden without a cache", vcl::CM_VISIBLECHANGED, 0, "PANEL", none, false,
         [](TSkinnedPanel& p) { EXPECT_FALSE(p.Data.LookCache); }},
        {"mouse enter, panel", vcl::CM_MOUSEENTER, 0, "PANEL", none, false,
         [this](TSkinnedPanel& p) {
             EXPECT_FALSE(p.Data.Hovered) << "panels show no hot state";
             // Even without a hot state, the panel becomes the manager's active control and is
             // told so by a command.
             EXPECT_EQ(manager->ActiveControl(), p.Handle());
             EXPECT_EQ(p.Codes(), std::vector<uint16_t>{skin::SCMD_MOUSEACTIVE});
         }},
        {"mouse enter, not skinned", vcl::CM_MOUSEENTER, 0, "NOSUCH", none, false,
         [this](TSkinnedPanel& p) { EXPECT_NE(manager->ActiveControl(), p.Handle()); }},
        {"mouse leave", vcl::CM_MOUSELEAVE, 0, "PANEL", [](TSkinnedPanel& p) { p.Data.Hovered = true; },
         false, [](TSkinnedPanel& p) { EXPECT_TRUE(p.Data.Hovered) << "a panel's hover is not its state"; }},
        {"shown on screen", vcl::CM_SHOWINGCHANGED, 0, "PANEL",
         [](TSkinnedPanel& p) { p.Data.SectionIndex = -1; }, false,
         [this](TSkinnedPanel& p) { EXPECT_EQ(p.Data.SectionIndex, SectionIndex("PANEL")); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        auto* panel = Panel(r.Section);
        r.Before(*panel);
        // Before may have caused commands of its own, by setting a tab stop for example, so the
        // log is emptied again just ahead of the message.
        panel->Commands.clear();
        vcl::TMessage m{r.Msg, r.WParam, 0, -7};
        EXPECT_EQ(skin::HandleCommonMessage(m, &panel->Data), r.Handled);
        r.After(*panel);
    }
}

TEST_F(CommonDataMessages, HoverOfAnEditLikeControl) {
    // Kind 2 is used here where the panels have 51, and with it the hover counts, as the earlier
    // rows show it does not for a panel.
    auto* edit = Panel("EDIT", nullptr, 2);
    // Control and form are both shown, because a hidden window would get no frame painting for the
    // spy to see.
    edit->Show();
    form->Show();
    platform::testing::MessageSpy spy(edit->Handle());
    edit->Data.LookStale = false;
    vcl::TMessage enter{vcl::CM_MOUSEENTER, 0, 0, 0};
    skin::HandleCommonMessage(enter, &edit->Data);
    EXPECT_TRUE(edit->Data.Hovered);
    EXPECT_TRUE(edit->Data.IsHotState());
    EXPECT_TRUE(edit->Data.IsStateDependent());
    EXPECT_TRUE(edit->Data.LookStale);
    // The frame lies outside the client area, so a stale look alone would not repaint it.
    EXPECT_TRUE(spy.Received(WM_NCPAINT)) << "the frame shows the hover";

    // Cleared so that the frame message found below can only come from the mouse leaving.
    spy.Clear();
    edit->Data.LookStale = false;
    vcl::TMessage leave{vcl::CM_MOUSELEAVE, 0, 0, 0};
    skin::HandleCommonMessage(leave, &edit->Data);
    EXPECT_FALSE(edit->Data.Hovered);
    EXPECT_FALSE(edit->Data.IsHotState());
    EXPECT_TRUE(edit->Data.LookStale);
    EXPECT_TRUE(spy.Received(WM_NCPAINT));

    edit->SetEnabled(false);
    // Set by hand, to show that the enabled state is checked when the question is asked and not
    // just when the mouse enters.
    edit->Data.Hovered = true;
    EXPECT_FALSE(edit->Data.IsHotState()) << "a disabled control is never hot";
}

TEST_F(CommonDataMessages, TheStateTest) {
    auto* panel = Panel("PANEL");
    // The checks below need a plain look to start from, because a look that is not plain depends
    // on the state anyway.
    ASSERT_EQ(panel->Data.StateBits & skin::sbPlainLook, skin::sbPlainLook);
    EXPECT_FALSE(panel->Data.IsStateDependent()) << "a plain look in the normal state";
    {
        // A running animation makes even a plain look count as dependent. The guard ends with this
        // block, so the focus check that follows stands by itself.
        skin::TAnimationRunningGuard animation;
        EXPECT_TRUE(panel->Data.IsStateDependent());
    }
    panel->Data.HasFocus = true;
    EXPECT_TRUE(panel->Data.IsStateDependent());
    panel->Data.HasFocus = false;
    // This section is partly see-through and has a hot colour of its own, so it is not plain and
    // depends on the state without focus or hover.
    panel->Data.SetSkinSection("MIXED");
    EXPECT_TRUE(panel->Data.IsStateDependent());

    // Updating: a plain look only by its own hold; otherwise the parent's too.
    panel->Data.SetSkinSection("PANEL");
    EXPECT_FALSE(panel->Data.IsUpdating());
    panel->Data.HoldPaint = true;
    EXPECT_TRUE(panel->Data.IsUpdating());
    auto* outer = Panel("MIXED");
    auto* inner = Panel("MIXED", outer, 51, vcl::TRect(1, 1, 9, 9));
    inner->Data.HoldPaint = false;
    // The inner panel has no hold of its own. It asks its parent, which answers 1 for a stale look
    // and 0 once the look is fresh, and takes over that answer.
    outer->Data.LookStale = true;
    EXPECT_TRUE(inner->Data.IsUpdating()) << "the parent answers command 10";
    outer->Data.LookStale = false;
    EXPECT_FALSE(inner->Data.IsUpdating());
}

} // namespace
} // namespace commondata_test
