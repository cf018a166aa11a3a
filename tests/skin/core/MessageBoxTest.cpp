// The skin engine's message box (the system's buttons speak Portuguese): the system's box owned by the
// application window, its style from the buttons and type, and its position visible only while it is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/core/acMessageBox.h"

namespace {

using platform::testing::Dialogs;
using vcl::TMsgDlgButtons;

// The system offers fixed sets of buttons, so a request has to be mapped to the nearest one. A
// lone No becomes Yes and No, and a lone Cancel or an empty set becomes OK. Ignore wins over Yes,
// and Help is added to whatever set was chosen.
TEST(MessageBoxStyle, ButtonSetsAndTypes) {
    struct Case {
        TMsgDlgButtons buttons;
        UINT style;
    };
    const Case buttons[] = {
        {TMsgDlgButtons{vcl::mbYes, vcl::mbNo, vcl::mbCancel}, MB_YESNOCANCEL},
        {TMsgDlgButtons{vcl::mbYes, vcl::mbNo}, MB_YESNO},
        {TMsgDlgButtons{vcl::mbNo}, MB_YESNO},
        {TMsgDlgButtons{vcl::mbOK, vcl::mbCancel}, MB_OKCANCEL},
        {TMsgDlgButtons{vcl::mbOK}, MB_OK},
        {TMsgDlgButtons{vcl::mbOK, vcl::mbYes, vcl::mbAbort}, MB_OK}, // OK decides first
        {TMsgDlgButtons{vcl::mbAbort}, MB_ABORTRETRYIGNORE},
        {TMsgDlgButtons{vcl::mbIgnore, vcl::mbYes}, MB_ABORTRETRYIGNORE},
        {TMsgDlgButtons{vcl::mbRetry, vcl::mbCancel}, MB_RETRYCANCEL},
        {TMsgDlgButtons{vcl::mbCancel}, MB_OK},
        {TMsgDlgButtons{}, MB_OK},
        {TMsgDlgButtons{vcl::mbOK, vcl::mbHelp}, MB_OK | MB_HELP},
        {TMsgDlgButtons{vcl::mbYes, vcl::mbNo, vcl::mbHelp}, MB_YESNO | MB_HELP},
    };
    const std::pair<vcl::TMsgDlgType, UINT> types[] = {
        {vcl::mtWarning, MB_ICONWARNING},
        {vcl::mtError, MB_ICONERROR},
        {vcl::mtInformation, MB_ICONINFORMATION},
        {vcl::mtConfirmation, MB_ICONQUESTION},
        {vcl::mtCustom, 0},
    };
    // Each of the 13 button sets is tried with each of the 5 types, 65 pairs in all, which shows
    // that the icon does not depend on the buttons.
    for (const Case& b : buttons)
        for (const auto& [type, icon] : types)
            EXPECT_EQ(skin::MessageBoxStyle(type, b.buttons), b.style | icon) << int(type) << " " << b.style;
}

TEST(MessageBoxStyle, DefaultCaptionsByType) {
    EXPECT_EQ(skin::DefaultBoxCaption(vcl::mtWarning), "Warning");
    EXPECT_EQ(skin::DefaultBoxCaption(vcl::mtError), "Error");
    EXPECT_EQ(skin::DefaultBoxCaption(vcl::mtInformation), "Information");
    EXPECT_EQ(skin::DefaultBoxCaption(vcl::mtConfirmation), "Confirm");
    EXPECT_EQ(skin::DefaultBoxCaption(vcl::mtCustom), "");
}

// What the box showed while it was up.
struct Seen {
    std::string caption;
    std::vector<std::string> buttons;
    HWND owner = nullptr;
    int32_t x = 0, y = 0;
    // Read while the box is up, to be compared with the level before and after the call.
    int modalLevel = 0;
};

std::string TextOf(HWND wnd) {
    // The buffer starts zeroed, so a window without text gives an empty string; longer texts are
    // cut at 255 characters.
    char text[256] = {};
    GetWindowTextA(wnd, text, int(sizeof text));
    return text;
}

// Must run while the box is up, because the position variables go back to -1 when it closes.
void Look(HWND box, Seen& seen) {
    seen.caption = TextOf(box);
    seen.owner = GetWindow(box, GW_OWNER);
    seen.x = skin::MessageBoxX;
    seen.y = skin::MessageBoxY;
    seen.modalLevel = vcl::Application->ModalLevel();
    // Walks the direct children in their stacking order, which gives the order of the buttons in
    // the result. The class check passes over the icon and the text.
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = {};
        GetClassNameA(c, cls, int(sizeof cls));
        if (std::string(cls) == "Button")
            seen.buttons.push_back(TextOf(c));
    }
}

class MessageBoxTest : public platform::testing::PlatformTest {
protected:
    void TearDown() override {
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
};

TEST_F(MessageBoxTest, ShownAtItsPlaceOwnedByTheApplicationInsideTheModalState) {
    Seen seen;
    // The answer is set up first because the call below blocks until a button is pressed. The
    // accelerator mark is not part of the name to press: "Não" finds the button that reads "&Não".
    Dialogs().When("Apagar o arquivo?").Do([&](HWND box) { Look(box, seen); }).Press("Não"_ansi);
    const int levelBefore = vcl::Application->ModalLevel();
    const int result = skin::ShowMessageBoxAt("Arquivo", "Apagar o arquivo?", vcl::mtConfirmation, 120, 80, 0,
                                              TMsgDlgButtons{vcl::mbYes, vcl::mbNo, vcl::mbCancel});
    EXPECT_EQ(result, IDNO);
    EXPECT_EQ(seen.caption, "Arquivo");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&Sim", "&Não"_ansi, "Cancelar"}));
    EXPECT_EQ(seen.owner, vcl::Application->Handle());
    EXPECT_EQ(seen.x, 120);
    EXPECT_EQ(seen.y, 80);
    // The level rises by one for the time of the box and falls back afterwards, so nested boxes
    // keep their count.
    EXPECT_EQ(seen.modalLevel, levelBefore + 1);
    EXPECT_EQ(vcl::Application->ModalLevel(), levelBefore);
    // -1 in both variables means that no position is asked for.
    EXPECT_EQ(skin::MessageBoxX, -1);
    EXPECT_EQ(skin::MessageBoxY, -1);
}

// ShowMessageBoxEx takes neither caption nor position. The caption comes from the type, which
// leaves it empty for mtCustom, and the position reads -1 even while the box is up.
TEST_F(MessageBoxTest, WithoutACaptionTheTypeNamesTheBox) {
    struct Case {
        vcl::TMsgDlgType type;
        const char* caption;
    };
    for (const Case& c : {Case{vcl::mtWarning, "Warning"}, Case{vcl::mtInformation, "Information"},
                          Case{vcl::mtCustom, ""}}) {
        Seen seen;
        Dialogs().When("Texto").Do([&](HWND box) { Look(box, seen); }).Press("OK");
        EXPECT_EQ(skin::ShowMessageBoxEx("Texto", c.type, TMsgDlgButtons{vcl::mbOK, vcl::mbCancel}, 0), IDOK);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK", "Cancelar"}));
        EXPECT_EQ(seen.x, -1);
        EXPECT_EQ(seen.y, -1);
    }
}

TEST_F(MessageBoxTest, ErrorBoxHasOnlyOK) {
    Seen seen;
    Dialogs().When("Falhou").Do([&](HWND box) { Look(box, seen); }).Press("OK");
    // The error type supplies both the caption and the icon, and with a single button the result
    // can be checked as IDOK.
    EXPECT_EQ(skin::ShowErrorBox("Falhou"), IDOK);
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK"}));
}

// The handler throws while the box is up and the position is still 5 and 6. The exception must
// reach the caller, and the position must be cleared on the way, or the next box would open at
// this one's place.
TEST_F(MessageBoxTest, ThePositionIsClearedWhenTheBoxEndsByAnException) {
    Dialogs().When("Interrompido").Do([](HWND) { throw std::runtime_error("stop"); });
    EXPECT_ANY_THROW(
        skin::ShowMessageBoxAt("", "Interrompido", vcl::mtWarning, 5, 6, 0, TMsgDlgButtons{vcl::mbOK}));
    EXPECT_EQ(skin::MessageBoxX, -1);
    EXPECT_EQ(skin::MessageBoxY, -1);
}

TEST_F(MessageBoxTest, TheHelpButtonAsksTheApplicationAndLeavesTheBoxUp) {
    Seen seen;
    // The two presses go to the same box. If Help closed it, the second press would find nothing
    // and the result would not be IDOK.
    Dialogs().When("Ajuda").Do([&](HWND box) { Look(box, seen); }).Press("Ajuda").Press("OK");
    EXPECT_EQ(skin::ShowMessageBoxAt("", "Ajuda", vcl::mtInformation, -1, -1, 77,
                                     TMsgDlgButtons{vcl::mbOK, vcl::mbHelp}),
              IDOK);
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK", "Ajuda"}));
}

} // namespace
