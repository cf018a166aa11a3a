// The main form's skinned buttons and gauges on the program's own skin: a rounded corner lets the parent
// show only outside its outline. Just inside it the control's own face shows, as it does a few pixels
// further along the same row.
#include "ConsoleFixture.h"

#include "platform/testing/Screen.h"

#include <cstdlib>
#include <string>

namespace console_test {
namespace {

int ChannelDistance(COLORREF A, COLORREF B) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)));
    return worst;
}

std::string Hex(COLORREF C) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(C & 0xFFFFFF));
    return text;
}

using ProgramSkinCorners = ConsoleTest;

TEST_F(ProgramSkinCorners, ButtonsAndGaugesShowTheirOwnFaceJustInsideEveryCorner) {
    ASSERT_TRUE(form->sSkinManager1->Active());
    ASSERT_EQ(form->sSkinManager1->SkinName(), "TheFrog");
    const platform::testing::Image screen = platform::testing::Screenshot();
    vcl::TControl* controls[] = {
        form->ImgLocalizar,    form->BtInstalaUSB, form->ImgSair,   form->ImgVerificaStatus,
        form->ImgRelFiscal,    form->ImgDadosMFD,  form->ImgConfig, form->ImgComandos,
        form->BtMenuPrincipal, form->GMFD,         form->GStatus};
    for (vcl::TControl* control : controls) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(control->Name());
        ASSERT_TRUE(control->Visible());
        ASSERT_NE(control->Parent(), nullptr);
        POINT origin{control->Left(), control->Top()};
        ClientToScreen(control->Parent()->Handle(), &origin);
        const int w = control->Width(), h = control->Height();
        const auto at = [&](int x, int y) { return screen.Pixel(origin.x + x, origin.y + y); };
        // Three pixels in from both edges of each corner, against the face five pixels further along.
        struct Probe {
            int x, y, alongX;
        };
        const Probe probes[] = {{3, 3, 8}, {w - 4, 3, w - 9}, {3, h - 4, 8}, {w - 4, h - 4, w - 9}};
        for (const Probe& p : probes) {
            const COLORREF corner = at(p.x, p.y), face = at(p.alongX, p.y);
            EXPECT_LE(ChannelDistance(corner, face), 6) << "at (" << p.x << "," << p.y << ") " << Hex(corner)
                                                        << ", the face along the row " << Hex(face);
        }
    }
}

} // namespace
} // namespace console_test
