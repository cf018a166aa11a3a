/*
 * Drives real message boxes and checks what they show, whom they block and what they answer. A box
 * is modal, so a test first registers a scripted response through Dialogs(): When picks the box by
 * its text, Do inspects it while it is up, and Press closes it. Only then does the test call
 * MessageBoxA or MessageBoxIndirectA, and it compares the return value and the captured state
 * afterwards. The helpers of the fixture read a box from outside, by walking its child windows and
 * asking for their class and style.
 */
#include "tests/platform/controls/ControlsTest.h"

using namespace ctltest;
using platform::testing::Dialogs;

namespace {

class MessageBoxTest : public ControlsTest {
protected:
    static std::string ClassOf(HWND hwnd) {
        // Zeroed first, so a failed GetClassNameA yields an empty string, which matches no class a
        // caller compares with.
        char cls[32] = {};
        GetClassNameA(hwnd, cls, sizeof cls);
        return cls;
    }
    // The captions of a box's buttons, left to right.
    static std::vector<std::string> Buttons(HWND box) {
        std::vector<std::string> out;
        // This walks the direct children in Z order, not by coordinates. The result reads left to
        // right only as long as the box creates its buttons in that order.
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (ClassOf(c) == "Button") {
                out.push_back(Text(c));
            }
        }
        return out;
    }
    // The icon the box shows, or nullptr.
    static HICON IconOf(HWND box) {
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            // The static type is a number in the low bits, not a set of flags, so it is masked out
            // and compared whole. Other style bits on the control then do not matter.
            if (ClassOf(c) == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                return reinterpret_cast<HICON>(SendMessageA(c, STM_GETICON, 0, 0));
            }
        }
        return nullptr;
    }
    // The height of the box's text.
    static int TextHeight(HWND box) {
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (ClassOf(c) == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
                RECT r;
                GetClientRect(c, &r);
                // A client rectangle starts at 0,0, so its bottom is the height.
                return r.bottom;
            }
        }
        return 0;
    }
    static void QueueKey(int vk) {
        platform::user::InjectKey(vk, true);
        platform::user::InjectKey(vk, false);
    }
};

} // namespace

TEST_F(MessageBoxTest, EachButtonSetShowsItsCaptionsAndAnswersWithTheButtonPressed) {
    const std::vector<std::string> ok = {"OK"}, okCancel = {"OK", "Cancelar"},
                                   abort = {"&Anular", "&Repetir", "&Ignorar"},
                                   yesNoCancel = {"&Sim", "&N\xE3o", "Cancelar"}, yesNo = {"&Sim", "&N\xE3o"},
                                   retry = {"&Repetir", "Cancelar"};
    struct Case {
        UINT type;
        const std::vector<std::string>* captions;
        // Given without the ampersand, while the expected captions keep it: "Anular" presses the
        // button whose text is "&Anular".
        const char* press;
        int result;
    } cases[] = {
        {MB_OK, &ok, "OK", IDOK},
        {MB_OKCANCEL, &okCancel, "OK", IDOK},
        {MB_OKCANCEL, &okCancel, "Cancelar", IDCANCEL},
        {MB_ABORTRETRYIGNORE, &abort, "Anular", IDABORT},
        {MB_ABORTRETRYIGNORE, &abort, "Repetir", IDRETRY},
        {MB_ABORTRETRYIGNORE, &abort, "Ignorar", IDIGNORE},
        {MB_YESNOCANCEL, &yesNoCancel, "Sim", IDYES},
        {MB_YESNOCANCEL, &yesNoCancel, "N\xE3o", IDNO},
        {MB_YESNOCANCEL, &yesNoCancel, "Cancelar", IDCANCEL},
        {MB_YESNO, &yesNo, "Sim", IDYES},
        {MB_YESNO, &yesNo, "N\xE3o", IDNO},
        {MB_RETRYCANCEL, &retry, "Repetir", IDRETRY},
        {MB_RETRYCANCEL, &retry, "Cancelar", IDCANCEL},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        std::string cls;
        // The script has to be in place before MessageBoxA, which does not return until the box is
        // answered. The captures by reference are filled during that call and are read after it.
        Dialogs()
            .When("Papel acabou")
            .Do([&](HWND box) {
                shown = Buttons(box);
                cls = ClassOf(box);
            })
            .Press(c.press);
        EXPECT_EQ(MessageBoxA(nullptr, "Papel acabou", "Impressora", c.type), c.result) << c.press;
        EXPECT_EQ(shown, *c.captions) << "type " << c.type;
        EXPECT_EQ(cls, "#32770");
        Advance(1000);
    }
}

TEST_F(MessageBoxTest, OwnerIsDisabledWhileTheBoxIsUpAndAnUnownedBoxLeavesWindowsAlone) {
    HWND host = Host();
    struct Case {
        HWND owner;
        UINT type;
        HWND ownerSeen;
        bool hostEnabled;
        bool topmost;
    } cases[] = {
        {host, MB_OK, host, false, false},
        {nullptr, MB_OK, nullptr, true, false},
        {nullptr, MB_OK | MB_TASKMODAL, nullptr, false, false},
        {host, MB_OK | MB_TOPMOST, host, false, true},
        {nullptr, MB_OK | MB_SYSTEMMODAL, nullptr, true, true},
    };
    for (const Case& c : cases) {
        // A value no window has. Were the callback not to run, the cases that expect a null owner
        // would otherwise pass unnoticed.
        HWND ownerSeen = reinterpret_cast<HWND>(1);
        bool enabled = false, topmost = false;
        Dialogs()
            .When("Aguarde")
            .Do([&](HWND box) {
                ownerSeen = GetWindow(box, GW_OWNER);
                // Sampled while the box is up. With MB_TASKMODAL the host is disabled although the
                // box has no owner, whereas MB_SYSTEMMODAL leaves it enabled and makes the box
                // topmost.
                enabled = IsWindowEnabled(host) != FALSE;
                topmost = (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            })
            .Press("OK");
        EXPECT_EQ(MessageBoxA(c.owner, "Aguarde", "Aviso", c.type), IDOK);
        EXPECT_EQ(ownerSeen, c.ownerSeen) << "type " << c.type;
        EXPECT_EQ(enabled, c.hostEnabled) << "type " << c.type;
        EXPECT_EQ(topmost, c.topmost) << "type " << c.type;
        // Whatever the box disabled has to be enabled again by the time the call returns.
        EXPECT_TRUE(IsWindowEnabled(host)) << "type " << c.type;
        Advance(1000);
    }
    // No response is scripted here, because the call is expected to fail with 0 before any box
    // appears.
    EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(0x7777), "x", "y", MB_OK), 0) << "an owner that is gone";
}

TEST_F(MessageBoxTest, DefaultButtonTakesEnterAndEscapeNeedsACancelOrALoneOk) {
    struct Case {
        UINT type;
        int key;
        const char* thenPress; // when the key leaves the box up
        int result;
        std::string focus;
    } cases[] = {
        {MB_YESNOCANCEL, VK_RETURN, nullptr, IDYES, "&Sim"},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, VK_RETURN, nullptr, IDNO, "&N\xE3o"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, VK_RETURN, nullptr, IDCANCEL, "Cancelar"},
        {MB_YESNOCANCEL, VK_ESCAPE, nullptr, IDCANCEL, "&Sim"},
        {MB_OK, VK_ESCAPE, nullptr, IDOK, "OK"},
        {MB_YESNO, VK_ESCAPE, "Sim", IDYES, "&Sim"},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, VK_ESCAPE, "Ignorar", IDIGNORE, "&Repetir"},
    };
    for (const Case& c : cases) {
        std::string focus;
        // The responder is kept by reference so that a Press can be added below for some cases
        // only. The key is queued from inside the callback, when the box already exists and holds
        // the focus.
        platform::testing::Responder& r = Dialogs().When("Continuar?").Do([&](HWND box) {
            focus = Text(GetFocus());
            EXPECT_TRUE(IsChild(box, GetFocus()));
            EXPECT_EQ(DWORD(GetWindowLongA(GetFocus(), GWL_STYLE)) & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
            QueueKey(c.key);
        });
        // Without a Cancel button Escape must do nothing, so the box needs a second answer. In the
        // last case the focus is on "&Repetir" and "Ignorar" is pressed: IDIGNORE shows that
        // Escape neither closed the box nor pressed the default button.
        if (c.thenPress) {
            r.Press(c.thenPress);
        }
        EXPECT_EQ(MessageBoxA(nullptr, "Continuar?", "Pergunta", c.type), c.result) << "type " << c.type;
        EXPECT_EQ(focus, c.focus) << "type " << c.type;
        Advance(1000);
    }
}

TEST_F(MessageBoxTest, IconFollowsTheTypeAndTheBoxBeeps) {
    struct Case {
        UINT icon;
        LPCSTR id;
    } cases[] = {{0, nullptr},
                 {MB_ICONHAND, IDI_HAND},
                 {MB_ICONQUESTION, IDI_QUESTION},
                 {MB_ICONEXCLAMATION, IDI_EXCLAMATION},
                 {MB_ICONASTERISK, IDI_ASTERISK}};
    for (const Case& c : cases) {
        // Not a real icon, so the case without an icon passes only if IconOf really returned
        // nullptr.
        HICON icon = reinterpret_cast<HICON>(1);
        Dialogs().When("Falha").Do([&](HWND box) { icon = IconOf(box); }).Press("OK");
        // Cleared just before the box, so the single entry expected below can only come from
        // showing it.
        platform::sound::ClearSoundLog();
        MessageBoxA(nullptr, "Falha", "Erro", MB_OK | c.icon);
        EXPECT_EQ(icon, c.id ? platform::dialogs::SystemIcon(c.id) : nullptr) << "icon " << c.icon;
        std::vector<platform::sound::SoundRecord> sounds = platform::testing::Sounds();
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].api, "MessageBeep");
        // The beep carries the same icon bits as the box type, and 0 for a box without an icon.
        EXPECT_EQ(sounds[0].flags, c.icon);
        Advance(1000);
    }
}

TEST_F(MessageBoxTest, TextBreaksAtEachKindOfLineEnd) {
    int oneLine = 0;
    Dialogs().When("linha").Do([&](HWND box) { oneLine = TextHeight(box); }).Press("OK");
    MessageBoxA(nullptr, "linha", "Texto", MB_OK);
    // TextHeight answers 0 when it finds no text, and 0 would satisfy the comparison with four
    // lines further down.
    ASSERT_GT(oneLine, 0);
    Advance(1000);
    int fourLines = 0;
    std::string seen;
    platform::testing::Responder& r =
        Dialogs().When("um").Do([&](HWND box) { fourLines = TextHeight(box); }).Press("OK");
    MessageBoxA(nullptr, "um\rdois\ntr\xEAs\r\nquatro", "Texto", MB_OK);
    // Three breaks make four lines. If \r\n counted as two breaks, the height would be that of
    // five.
    EXPECT_EQ(fourLines, 4 * oneLine) << "\\r, \\n and \\r\\n each end a line";
    EXPECT_NE(r.SeenText().find("Texto"), std::string::npos);
}

TEST_F(MessageBoxTest, IndirectBoxAddsAHelpButton) {
    HWND host = Host();
    MSGBOXPARAMSA p = {};
    p.cbSize = sizeof p;
    p.hwndOwner = host;
    p.lpszText = "Consulte a ajuda";
    p.lpszCaption = "Ajuda";
    // MB_HELP adds a third button after the two of MB_OKCANCEL.
    p.dwStyle = MB_OKCANCEL | MB_HELP;
    std::vector<std::string> shown;
    Dialogs().When("Consulte").Do([&](HWND box) { shown = Buttons(box); }).Press("Cancelar");
    EXPECT_EQ(MessageBoxIndirectA(&p), IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"OK", "Cancelar", "Ajuda"}));
    // The size is checked before anything is shown, so this call needs no scripted answer.
    p.cbSize = 3;
    EXPECT_EQ(MessageBoxIndirectA(&p), 0) << "a structure of another size";
}
