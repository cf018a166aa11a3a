// The per-control skin state: kinds and default sections, the section and manager properties, the
// update lock and the one background colour.
#include <gtest/gtest.h>

#include "CommonDataFixture.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/core/sVclUtils.h"

namespace commondata_test {
namespace {

using skin::TsCommonData;

TEST(CommonDataKinds, SetsAndDefaultSections) {
    // Rows share one set of checks, so each kind is tested against the three kind sets and the
    // default section together. An empty Section means the kind has no default of its own.
    struct Row {
        int32_t Kind;
        bool NoHot, NoGlow, EditLike;
        const char* Section;
    };
    // The last two rows guard the range. 256 + 51 is 307, whose low byte is 51, yet it must not
    // count as the panel kind 51, so a kind may not be cut to a byte before the lookup. -1 must
    // likewise fall in no set and give an empty section.
    const Row rows[] = {
        {2, false, false, true, "EDIT"},
        {9, false, false, true, ""},
        {11, false, false, true, "COMBOBOX"},
        {19, true, false, false, "BAR"},
        {20, false, false, false, "BARTITLE"},
        {32, false, false, false, "CHECKBOX"},
        {51, true, true, false, "PANEL"},
        {52, true, true, false, "PANEL_LOW"},
        {53, true, false, false, "TOOLBAR"},
        {55, true, false, false, ""},
        {74, true, true, false, "GROUPBOX"},
        {75, false, false, false, "SPLITTER"},
        {77, false, false, true, ""},
        {85, false, false, false, "EDIT"},
        {93, false, false, false, "BUTTON"},
        {110, true, true, false, ""},
        {140, false, false, true, "EDIT"},
        {142, true, false, false, ""},
        {143, true, true, false, "PAGECONTROL"},
        {152, true, false, false, "CHECKBOX"},
        {161, true, true, false, "GAUGE"},
        {162, false, false, false, ""},
        {165, false, false, false, "TRACKBAR"},
        {226, false, true, false, "GROUPBOX"},
        {227, false, false, false, "EDIT"},
        {256 + 51, false, false, false, ""},
        {-1, false, false, false, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(skin::IsNoHotKind(r.Kind), r.NoHot) << r.Kind;
        EXPECT_EQ(skin::IsNoGlowKind(r.Kind), r.NoGlow) << r.Kind;
        EXPECT_EQ(skin::IsEditLikeKind(r.Kind), r.EditLike) << r.Kind;
        EXPECT_EQ(skin::DefaultSectionOfKind(r.Kind), r.Section) << r.Kind;
    }
}

TEST_F(CommonDataTest, ANewStateWaitsForItsSection) {
    // Kind 51 has the default section PANEL, but the constructor does not apply it: the name stays
    // empty and the indexes stay -1 until Loaded or SetSkinSection runs.
    TsCommonData data(form, 51, true);
    EXPECT_EQ(data.SkinSection(), "");
    EXPECT_EQ(data.SectionIndex, -1);
    EXPECT_EQ(data.BorderMaskIndex, -1);
    EXPECT_EQ(data.GlowSlot, -1);
    // The cache made here is still zero pixels wide, and LookStale marks it as holding no look
    // yet.
    EXPECT_TRUE(data.LookStale);
    EXPECT_TRUE(data.ChildrenRetakeBg);
    EXPECT_FALSE(data.HoldPaint);
    EXPECT_EQ(data.HostControl(), form);
    EXPECT_EQ(data.HostObject(), form);
    ASSERT_TRUE(data.LookCache);
    EXPECT_EQ(data.LookCache->PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(data.LookCache->Width(), 0);
    EXPECT_FALSE(data.IsSkinned());

    // A provider: no control, owned by its form.
    auto* provider = new vcl::TComponent(form);
    // A plain component has no window or size, so HostControl is null and no cache is made. The
    // form is reached through the component's owner instead.
    TsCommonData other(provider, 224);
    EXPECT_EQ(other.HostControl(), nullptr);
    EXPECT_EQ(other.HostObject(), provider);
    EXPECT_EQ(other.ProviderForm(), form);
    EXPECT_FALSE(other.LookCache);
}

TEST_F(CommonDataTest, SectionNamesAndWhatTheOwnerIsTold) {
    auto* panel = Panel("PANEL");
    EXPECT_EQ(panel->Data.SectionIndex, SectionIndex("PANEL"));
    EXPECT_TRUE(panel->Data.IsSkinned());

    struct Row {
        const char* Assigned;
        const char* Stored;
        std::vector<uint16_t> Sent;
    };
    // The rows run in order on one panel, so each starts from the name the row before left. Names
    // are put in upper case before they are compared, which is why "edit" after "EDIT" sends
    // nothing. An empty name is stored as UNKNOWN and reported as a removal once; repeating it is
    // no change.
    const Row rows[] = {
        {"Edit", "EDIT", {skin::SCMD_REFRESH}},
        {"EDIT", "EDIT", {}},
        {"edit", "EDIT", {}},
        {"", "UNKNOWN", {skin::SCMD_SKINREMOVED}},
        {"", "UNKNOWN", {}},
        {"mixed", "MIXED", {skin::SCMD_REFRESH}},
    };
    for (const Row& r : rows) {
        // The log is emptied first, so the codes compared below belong to this assignment alone.
        panel->Commands.clear();
        panel->Data.SetSkinSection(r.Assigned);
        EXPECT_EQ(panel->Data.SkinSection(), r.Stored) << r.Assigned;
        EXPECT_EQ(panel->Codes(), r.Sent) << r.Assigned;
        // Both the refresh and the removal carry the manager in LParam, which tells the receiver
        // whose skin the command is about.
        for (const auto& c : panel->Commands)
            EXPECT_EQ(c.LParam, reinterpret_cast<LPARAM>(manager));
    }
    EXPECT_EQ(panel->Data.SectionIndex, SectionIndex("MIXED"));
    EXPECT_FALSE(panel->Data.HoldPaint) << "command 3 lets the control paint";
}

TEST_F(CommonDataTest, TheDefaultManagerIsStoredAsNone) {
    TsCommonData data(form, 51);
    // Assigning the default manager and never assigning one read back the same, so this check
    // alone cannot tell which was stored. The swap of DefaultManager at the end does that.
    data.SetSkinManager(manager);
    EXPECT_EQ(data.SkinManager(), manager);
    skin::TsSkinManager other(nullptr);
    data.SetSkinManager(&other);
    EXPECT_EQ(data.SkinManager(), &other);
    data.SetSkinManager(manager);
    EXPECT_EQ(data.SkinManager(), manager);
    // Stored as none: a new default is followed.
    skin::TsSkinManager* previous = skin::DefaultManager;
    // If the pointer itself had been stored, the state would still answer with the old manager
    // here.
    skin::DefaultManager = &other;
    EXPECT_EQ(data.SkinManager(), &other);
    // The global must be put back before this local manager goes out of scope, or it would point
    // to a destroyed object.
    skin::DefaultManager = previous;
}

TEST_F(CommonDataTest, AnotherManagerTakesTheOwnerOutOfTheSkin) {
    auto* panel = Panel("PANEL");
    skin::TsSkinManager empty(nullptr);
    // This manager has no skin tables loaded, so PANEL cannot be found in it. The owner gets a
    // removal instead of a refresh, and painting is held.
    panel->Data.SetSkinManager(&empty);
    EXPECT_EQ(panel->Codes(), std::vector<uint16_t>{skin::SCMD_SKINREMOVED});
    EXPECT_EQ(panel->Commands[0].LParam, reinterpret_cast<LPARAM>(&empty));
    EXPECT_EQ(panel->Data.SectionIndex, -1);
    EXPECT_TRUE(panel->Data.HoldPaint);
    EXPECT_FALSE(panel->Data.IsSkinned());

    panel->Commands.clear();
    // Null means the default manager again. The section name survived the removal, so PANEL is
    // found without being assigned a second time. It also drops the pointer to the local manager,
    // which dies before the panel.
    panel->Data.SetSkinManager(nullptr);
    EXPECT_EQ(panel->Codes(), std::vector<uint16_t>{skin::SCMD_REFRESH});
    EXPECT_EQ(panel->Data.SectionIndex, SectionIndex("PANEL"));
    EXPECT_TRUE(panel->Data.IsSkinned());
}

TEST_F(CommonDataTest, DefaultSectionsByKindAndByClassName) {
    struct Row {
        int32_t Kind;
        const char* Section;
    };
    // Kinds 52 and 51 have a default section. Kind 200 has none, so Loaded falls back on the
    // owner's class name in upper case, and TBevel gives TBEVEL.
    for (const Row& r : {Row{52, "PANEL_LOW"}, Row{51, "PANEL"}, Row{200, "TBEVEL"}}) {
        auto* owner = new vcl::TBevel(form);
        owner->SetParent(form);
        TsCommonData data(owner, r.Kind);
        data.Loaded();
        EXPECT_EQ(data.SkinSection(), r.Section) << r.Kind;
        EXPECT_EQ(data.SectionIndex, SectionIndex(r.Section)) << r.Kind;
    }
    // A section set stays; its indexes are looked up again.
    auto* panel = Panel("MIXED");
    // The index is spoiled by hand so that only a fresh lookup in Loaded can bring it back. The
    // name must stay MIXED and not become the default of the kind.
    panel->Data.SectionIndex = -1;
    panel->Data.Loaded();
    EXPECT_EQ(panel->Data.SkinSection(), "MIXED");
    EXPECT_EQ(panel->Data.SectionIndex, SectionIndex("MIXED"));
}

TEST_F(CommonDataTest, IndexesAreLookedUpAgainAndClearedWithoutASection) {
    auto* panel = Panel("PANEL");
    // These stand for indexes left from an earlier section. An unknown section has to reset them
    // to -1, otherwise the control would go on using masks that belong to another section.
    panel->Data.BorderMaskIndex = 7;
    panel->Data.PatternMask = 3;
    panel->Data.SetSkinSection("NOSUCH");
    EXPECT_EQ(panel->Data.SectionIndex, -1);
    EXPECT_EQ(panel->Data.BorderMaskIndex, -1);
    EXPECT_EQ(panel->Data.PatternMask, -1);
    EXPECT_EQ(panel->Data.HotPatternMask, -1);
    EXPECT_FALSE(panel->Data.IsSkinned());

    // FillBits goes to 4 and back to 0, which shows that it is worked out anew for each section
    // and not only added to.
    panel->Data.SetSkinSection("TEXTURED");
    EXPECT_EQ(panel->Data.FillBits, 4);
    panel->Data.SetSkinSection("PANEL");
    EXPECT_EQ(panel->Data.FillBits, 0);
    // A panel that needs nothing of its parent has the plain look.
    EXPECT_EQ(panel->Data.StateBits & skin::sbPlainLook, skin::sbPlainLook);
    // MIXED is 30 percent transparent, so its look depends on the parent and the plain look bit
    // must be cleared again.
    panel->Data.SetSkinSection("MIXED");
    EXPECT_EQ(panel->Data.StateBits & skin::sbPlainLook, 0);

    // An inactive manager counts as having no sections: the same lookup now gives -1 although the
    // name is still assigned.
    manager->SetActive(false);
    panel->Data.UpdateIndexes();
    EXPECT_EQ(panel->Data.SectionIndex, -1);
    manager->SetActive(true);
}

TEST_F(CommonDataTest, NestedUpdatesHoldPaintUntilTheLastEnds) {
    auto* panel = Panel("PANEL");
    TsCommonData& data = panel->Data;
    data.BeginUpdate();
    data.BeginUpdate();
    EXPECT_EQ(data.LockDepth, 2);
    EXPECT_TRUE(data.HoldPaint);
    EXPECT_TRUE(data.StateBits & skin::sbUpdateLock);
    data.EndUpdate();
    EXPECT_EQ(data.LockDepth, 1);
    EXPECT_TRUE(data.HoldPaint) << "an inner end leaves the outer lock held";
    EXPECT_TRUE(data.StateBits & skin::sbUpdateLock);
    // UpdateIndexes recalculates bits in StateBits, the word that also holds the lock bit.
    // Overwriting the whole word here would lose a lock that is still held.
    data.UpdateIndexes();
    EXPECT_TRUE(data.StateBits & skin::sbUpdateLock) << "a skin reload keeps the lock";
    data.EndUpdate();
    EXPECT_EQ(data.LockDepth, 0);
    EXPECT_FALSE(data.HoldPaint);
    EXPECT_FALSE(data.StateBits & skin::sbUpdateLock);
    // An end without a begin still tells the owner, and the depth stays at 0.
    data.EndUpdate();
    // If the depth could reach -1, the next BeginUpdate would only bring it back to 0 and painting
    // would not be held.
    EXPECT_EQ(data.LockDepth, 0);
    // Two begins and three ends give four commands: each begin sends a lock, the inner end sends
    // nothing, and the outer and the surplus end each send an unlock.
    EXPECT_EQ(panel->Codes(), (std::vector<uint16_t>{skin::SCMD_LOCKUPDATE, skin::SCMD_LOCKUPDATE,
                                                     skin::SCMD_UNLOCKUPDATE, skin::SCMD_UNLOCKUPDATE}));
    data.BeginUpdate();
    EXPECT_EQ(data.LockDepth, 1);
    EXPECT_TRUE(data.HoldPaint);
}

TEST_F(CommonDataTest, EndUpdateWithRepaintRedrawsTheOwner) {
    auto* panel = Panel("PANEL");
    panel->Show();
    form->Show();
    platform::testing::MessageSpy spy(panel->Handle());
    panel->Data.BeginUpdate();
    // Cleared inside the lock, so that a true value afterwards can only come from EndUpdate.
    panel->Data.LookStale = false;
    panel->Data.EndUpdate(true);
    EXPECT_TRUE(panel->Data.LookStale);
    EXPECT_EQ(spy.Redraws(), std::vector<UINT>{RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE});
}

// The background colour for every transparency: the parent's colour (0xC86400) and the section's
// (0x143250) mixed by T percent, T cut to 0..100.
TEST_F(CommonDataTest, OneBackgroundColourForGetColorAndCommand21) {
    struct Row {
        const char* Section;
        int32_t State;
        uint32_t Expected;
    };
    // Each byte is mixed by itself. For MIXED at T 30 the high byte is 20 * 0.7 + 200 * 0.3 = 74
    // (0x4A), the middle one 50 * 0.7 + 100 * 0.3 = 65 (0x41) and the low one 80 * 0.7 + 0 * 0.3 =
    // 56 (0x38).
    const Row rows[] = {
        {"PANEL", 0, 0x143250},  // T 0
        {"MIXED", 0, 0x4A4138},  // T 30
        {"MIXED", 1, 0x0A7B2C},  // the hot group, T 0
        {"SEE", 0, 0xC86400},    // T 100
        {"OVER", 0, 0xC86400},   // T 150 counts as 100
        {"NOSUCH", 0, 0x00FF00}, // not skinned: the owner's own colour
    };
    for (const Row& r : rows) {
        auto* panel = Panel(r.Section);
        // Green is neither the parent's nor a section's colour, so it shows up only where the
        // owner's own colour is used.
        panel->SetColor(vcl::TColor(0x00FF00));
        EXPECT_EQ(uint32_t(panel->Data.GetColor(r.State)), r.Expected) << r.Section << " " << r.State;
        // The command is sent without a state, so it can be compared with GetColor for the normal
        // state only.
        if (r.State == 0) {
            EXPECT_EQ(uint32_t(skin::PerformSkinCommand(panel, skin::SCMD_GETBGCOLOR)), r.Expected)
                << r.Section;
        }
    }
    auto* custom = Panel("MIXED");
    custom->SetColor(vcl::clBtnFace);
    custom->Data.SetCustomColor(true);
    // A custom colour bypasses the 30 percent mix. GetColor hands back the system colour constant
    // as it was set, while the command answers with the real RGB value.
    EXPECT_EQ(custom->Data.GetColor(0), vcl::clBtnFace);
    EXPECT_EQ(uint32_t(skin::PerformSkinCommand(custom, skin::SCMD_GETBGCOLOR)),
              uint32_t(vcl::ColorToRGB(vcl::clBtnFace)));
}

TEST_F(CommonDataTest, EditLikeOwnersTakeTheSkinColours) {
    auto* edit = new TSkinned<vcl::TEdit>(form, 2);
    edit->SetParent(form);
    edit->HandleNeeded();
    // With no hue shift the checks below can name exact colours.
    edit->Data.SetHUEOffset(0);
    edit->Data.SetSkinSection("EDIT");
    edit->Data.ApplySkinColors(false);
    EXPECT_EQ(uint32_t(edit->Color()), 0x203040u);
    EXPECT_EQ(uint32_t(edit->Font()->Color()), 0x405060u);

    edit->SetColor(vcl::TColor(0x010203));
    edit->Data.SetCustomColor(true);
    edit->Data.ApplySkinColors(false);
    EXPECT_EQ(uint32_t(edit->Color()), 0x010203u) << "a custom colour stays";

    // The skin removed: an edit goes back to the window colours, unless its own are kept.
    edit->Data.SetCustomColor(false);
    // The command is sent to the control as a message, so this covers the path through its window
    // procedure and not just the call on Data.
    edit->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_SKINREMOVED), LPARAM(manager));
    EXPECT_EQ(edit->Color(), vcl::clWindow);
    EXPECT_EQ(edit->Font()->Color(), vcl::clWindowText);
    EXPECT_EQ(edit->Data.SectionIndex, -1);
}

} // namespace
} // namespace commondata_test

namespace commondata_test {
namespace {

TEST_F(CommonDataTest, AProviderLocksAndRepaintsItsForm) {
    auto* provider = new vcl::TComponent(form);
    skin::TsCommonData data(provider, 224);
    data.SetSkinSection("PANEL");
    EXPECT_EQ(data.SectionIndex, SectionIndex("PANEL"));
    form->Show();
    platform::testing::MessageSpy spy(form->Handle());
    // The component cannot receive messages, so the lock and unlock commands have to arrive at the
    // form's window, where the spy sees them.
    data.BeginUpdate();
    data.LookStale = false;
    data.EndUpdate(true);
    std::vector<WPARAM> commands;
    // The window gets other messages as well; only the skin commands are compared, in the order
    // they came.
    for (const auto& e : spy.Log())
        if (e.msg == skin::SM_ALPHACMD)
            commands.push_back(e.wParam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{skin::SkinCommandParam(skin::SCMD_LOCKUPDATE),
                                             skin::SkinCommandParam(skin::SCMD_UNLOCKUPDATE)}));
    EXPECT_EQ(spy.Redraws(), std::vector<UINT>{RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE});
    EXPECT_TRUE(data.LookStale);

    // A plain look only for a form that is not sized by its border.
    data.UpdateTransparency(false);
    EXPECT_EQ(data.StateBits & skin::sbPlainLook, 0);
    // Only the border style changes between the two calls, so it alone decides the bit.
    form->SetBorderStyle(vcl::bsSingle);
    data.UpdateTransparency(false);
    EXPECT_EQ(data.StateBits & skin::sbPlainLook, skin::sbPlainLook);
}

} // namespace
} // namespace commondata_test
