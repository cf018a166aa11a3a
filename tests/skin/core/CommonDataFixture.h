// What the per-control skin state tests share: a default manager holding a small skin read from memory,
// a form, and controls that hand their messages to their skin state first, as skinned controls do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"

namespace commondata_test {

// Sections with colours whose three channels all differ, so that a swap of red and blue shows.
inline constexpr const char* kSkinText = "[GLOBALINFO]\n"
                                         "VERSION=7.5\n"
                                         "COLOR=0x102030\n"
                                         "[PANEL]\n"
                                         "COLOR=0x143250\n"
                                         "STATES=1\n"
                                         "[PANEL_LOW]\n"
                                         "COLOR=0x3C2D1E\n"
                                         "[SEE]\n"
                                         "COLOR=0x445566\n"
                                         "TRANSPARENCY=100\n"
                                         "STATES=1\n"
                                         "[MIXED]\n"
                                         "COLOR=0x143250\n"
                                         "TRANSPARENCY=30\n"
                                         "STATES=2\n"
                                         "HOTCOLOR=0x0A7B2C\n"
                                         "HOTTRANSPARENCY=0\n"
                                         "[OVER]\n"
                                         "COLOR=0x143250\n"
                                         "TRANSPARENCY=150\n"
                                         "[TEXTURED]\n"
                                         "COLOR=0x5A6B7C\n"
                                         "IMAGEPERCENT=40\n"
                                         "[EDIT]\n"
                                         "COLOR=0x203040\n"
                                         "FONTCOLOR=0x405060\n"
                                         "STATES=3\n"
                                         "[GLOWING]\n"
                                         "COLOR=0x112233\n"
                                         "GLOW=2\n"
                                         "GLOWMARGIN=3\n";

// A control whose window procedure asks its skin state first and that logs the skin commands it gets.
template <class Base> class TSkinned : public Base {
public:
    TSkinned(vcl::TComponent* Owner, int32_t Kind) : Base(Owner), Data(this, Kind) {}

    skin::TsCommonData Data;
    struct Command {
        uint16_t Code;
        LPARAM LParam;
    };
    std::vector<Command> Commands;
    std::vector<uint16_t> Codes() const {
        std::vector<uint16_t> codes;
        for (const Command& c : Commands)
            codes.push_back(c.Code);
        return codes;
    }

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (skin::SM_ALPHACMD != 0 && Message.Msg == skin::SM_ALPHACMD)
            Commands.push_back({skin::SkinCommandCode(Message.WParam), Message.LParam});
        if (!skin::HandleCommonMessage(Message, &Data))
            Base::WndProc(Message);
    }
};

using TSkinnedPanel = TSkinned<vcl::TPanel>;
using TSkinnedWin = TSkinned<vcl::TWinControl>;
using TSkinnedGraphic = TSkinned<vcl::TGraphicControl>;

class CommonDataTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A skinned panel of that kind and section on Parent (the form when nullptr), its window made.
    TSkinnedPanel* Panel(const char* Section, vcl::TWinControl* Parent = nullptr, int32_t Kind = 51,
                         vcl::TRect Bounds = vcl::TRect(0, 0, 40, 30));
    int32_t SectionIndex(const char* Name) const { return manager->FindSectionIndex(Name); }

    skin::TsSkinManager* manager = nullptr;
    vcl::TForm* form = nullptr;
};

} // namespace commondata_test
