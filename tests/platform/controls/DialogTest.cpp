/*
 * Opens dialogs from templates built in memory, modal and modeless, drives them with injected
 * input and checks focus, button states, geometry and the commands their procedure received. Proc
 * records into the global g_seen, which SetUp resets and some tests fill in beforehand to choose
 * the dialog's result or background. Modeless dialogs are pumped through IsDialogMessage after
 * each input helper that takes the dialog. Modal calls block until the dialog ends, so their
 * checks and their closing input must be registered with Answer before the call.
 */
#include "platform/rtl/Resources.h"
#include "tests/platform/controls/ControlsTest.h"
#include "tests/platform/controls/DialogTemplate.h"

#include <cstring>

using namespace ctltest;

namespace {

// What the dialog procedure of these tests saw.
struct Seen {
    // The creation parameter, 42 for dialogs made by Modeless().
    LPARAM initParam = 0;
    HWND initFocus = nullptr;
    std::vector<std::pair<int, int>> commands; // (id, code)
    // Must be set before the dialog is created to show in its first painting; nullptr leaves the
    // default background.
    HBRUSH background = nullptr;
    INT_PTR endWith = 0; // EndDialog with this on IDOK (0: leave the dialog open)
};
// Global because the dialog procedure is a plain callback with no access to the fixture.
Seen g_seen;

// Records what arrives and ends the dialog only for IDOK with a nonzero endWith. Other commands,
// IDCANCEL included, are recorded and leave the dialog open.
INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        g_seen.initParam = lParam;
        g_seen.initFocus = reinterpret_cast<HWND>(wParam);
        // TRUE lets the dialog manager give the focus to the control named in wParam; FALSE would
        // mean the procedure had placed it itself.
        return TRUE;
    case WM_COMMAND:
        // Clicks only, not the edit's notifications.
        if (HIWORD(wParam) == BN_CLICKED) {
            // Enter, Escape and the close box also arrive with a zero high word, which equals
            // BN_CLICKED, so they are recorded like mouse clicks.
            g_seen.commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        }
        if (LOWORD(wParam) == IDOK && g_seen.endWith) {
            EndDialog(dlg, g_seen.endWith);
        }
        return TRUE;
    case WM_CTLCOLORDLG:
        // A dialog procedure returns the brush itself for this message. A null brush equals FALSE,
        // which asks for the default handling.
        return reinterpret_cast<INT_PTR>(g_seen.background);
    default:
        return FALSE;
    }
}

// A configuration dialog: a labelled edit, a group of three radio buttons, a check box and three buttons.
DialogTemplate Configuration(bool extended = false) {
    DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 10, 10, 200, 120,
                     "Configura\xE7\xE3o", extended);
    t.Font(8, "MS Sans Serif");
    // The label must come directly before the edit: its mnemonic N goes to the next control that
    // can take the focus.
    t.Item(DialogTemplate::kStatic, "&Nome:", 10, SS_LEFT, 5, 7, 40, 8);
    t.Item(DialogTemplate::kEdit, "ECF", 11, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 50, 5, 100,
           12);
    t.Item(DialogTemplate::kButton, "&Porta", 20, BS_GROUPBOX | WS_GROUP, 5, 22, 100, 50);
    // WS_GROUP opens the radio group here, and only this button starts as a tab stop, so Tab
    // enters the group once.
    t.Item(DialogTemplate::kButton, "COM&1", 21, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 10, 32, 50, 10);
    t.Item(DialogTemplate::kButton, "COM&2", 22, BS_AUTORADIOBUTTON, 10, 44, 50, 10);
    t.Item(DialogTemplate::kButton, "COM&3", 23, BS_AUTORADIOBUTTON, 10, 56, 50, 10);
    // WS_GROUP here closes the radio group; without it the arrow keys would run on past 23 into
    // the check box.
    t.Item(DialogTemplate::kButton, "&Vincular", 30, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 110, 32, 60,
           10);
    // OK, Cancelar and Testar share a group, yet Tab stops at all three because each has
    // WS_TABSTOP.
    t.Item(DialogTemplate::kButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 40, 100, 50, 14);
    t.Item(DialogTemplate::kButton, "Cancelar", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 95, 100, 50, 14);
    t.Item(DialogTemplate::kButton, "&Testar", 40, BS_PUSHBUTTON | WS_TABSTOP, 150, 100, 45, 14);
    return t;
}

// Fixture that opens modeless dialogs and feeds them input through a dialog-aware loop, since the
// shared Key and Type helpers take no dialog to route keys to.
class DialogTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // Clears what the previous test left in the global record, and must come before any dialog
        // is created.
        g_seen = Seen{};
    }
    // A modeless dialog from a template.
    HWND Modeless(const DialogTemplate& t, HWND owner = nullptr) {
        // Kept in a member so the template outlives the creation call. The next Modeless() call
        // overwrites it.
        bytes_ = t.Bytes();
        HWND dlg = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes_.data()),
                                              owner, Proc, 42);
        // Handles what creation queued, so tests start with a settled focus. It also runs when
        // creation failed and dlg is null.
        DialogPump(dlg);
        return dlg;
    }
    // The loop a program runs for a modeless dialog: keys go through IsDialogMessage.
    static void DialogPump(HWND dlg) {
        MSG m;
        // PeekMessage returns when the queue is empty; GetMessage would block the test there.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A message the dialog took has already been dispatched, so dispatching it again would
            // deliver it twice.
            if (!IsDialogMessageA(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
    }
    // Injects the whole chord before pumping: {VK_SHIFT} with VK_TAB gives Shift down, Tab down,
    // Tab up, Shift up. Modifiers stay held around the key and are released afterwards, so none
    // leaks into the next call.
    static void DialogKey(HWND dlg, int vk, std::initializer_list<int> modifiers = {}) {
        for (int m : modifiers) {
            platform::user::InjectKey(m, true);
        }
        platform::user::InjectKey(vk, true);
        platform::user::InjectKey(vk, false);
        for (int m : modifiers) {
            platform::user::InjectKey(m, false);
        }
        DialogPump(dlg);
    }
    static void DialogChar(HWND dlg, char c) {
        // The cast keeps accented characters, 0x80 and above, from turning negative.
        platform::user::InjectChar(static_cast<unsigned char>(c));
        DialogPump(dlg);
    }
    // A click queued for the loop that runs next (a modal dialog's).
    static void QueueClick(HWND control) {
        // Aims at the middle of the control in screen coordinates. Nothing is pumped here, because
        // handling the click inside an answer would take it from the modal loop under test.
        RECT r;
        GetWindowRect(control, &r);
        platform::user::InjectMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        platform::user::InjectMouseButton(0, true);
        platform::user::InjectMouseButton(0, false);
    }
    static int FocusId() { return GetDlgCtrlID(GetFocus()); }
    static DWORD ButtonType(HWND dlg, int id) {
        // The default look is a value of the button type and not a separate flag, so the other
        // style bits are masked off before comparing.
        return DWORD(GetWindowLongA(GetDlgItem(dlg, id), GWL_STYLE)) & BS_TYPEMASK;
    }
    static std::pair<DWORD, DWORD> EditSel(HWND edit) {
        // The two pointers receive full 32-bit positions, while the message's return value packs
        // only 16 bits for each.
        DWORD a = 0, b = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }

    std::vector<uint8_t> bytes_;
};

} // namespace

TEST_F(DialogTest, ModalDialogFromTheResourceTableRunsUntilEndDialog) {
    HWND host = Host();
    // "#101" is the string form of the integer id that MAKEINTRESOURCEA(101) passes below.
    platform::res::Add("DIALOG", "#101", Configuration().Bytes());
    g_seen.endWith = 77;
    // Shows that the answer ran to its end, as a failed ASSERT inside the lambda leaves only the
    // lambda.
    bool checked = false;
    Answer([&] {
        HWND dlg = OpenDialog();
        ASSERT_NE(dlg, nullptr);
        char cls[16] = {};
        GetClassNameA(dlg, cls, sizeof cls);
        EXPECT_STREQ(cls, "#32770");
        EXPECT_EQ(Text(dlg), "Configura\xE7\xE3o");
        EXPECT_EQ(GetWindow(dlg, GW_OWNER), host);
        EXPECT_FALSE(IsWindowEnabled(host)) << "the owner waits";
        EXPECT_EQ(g_seen.initParam, 42);
        HWND edit = GetDlgItem(dlg, 11);
        EXPECT_EQ(g_seen.initFocus, edit) << "WM_INITDIALOG names the first tab stop";
        EXPECT_EQ(GetFocus(), edit);
        // The text "ECF" has three characters, so a full selection is 0 to 3.
        EXPECT_EQ(EditSel(edit), std::make_pair(DWORD(0), DWORD(3))) << "its text selected";
        // Dialog units: the position and size are each mapped as MapDialogRect maps them, in the
        // template's font.
        RECT want = {50, 5, 100, 12};
        // Converts the units to pixels in place. The rectangle carries a position and a size, not
        // two corners, so right and bottom are compared with the edit's width and height.
        MapDialogRect(dlg, &want);
        RECT got;
        GetWindowRect(edit, &got);
        // The template places controls relative to the dialog's client area, so both corners are
        // brought there from the screen.
        MapWindowPoints(nullptr, dlg, reinterpret_cast<LPPOINT>(&got), 2);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right - got.left, want.right);
        EXPECT_EQ(got.bottom - got.top, want.bottom);
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
        EXPECT_NE(font, nullptr);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)), font);
        checked = true;
        // Queued last: the modal loop takes the click once this answer returns, Proc sees IDOK and
        // ends the dialog with 77.
        QueueClick(GetDlgItem(dlg, IDOK));
    });
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(101), host, Proc, 42), 77);
    EXPECT_TRUE(checked);
    EXPECT_EQ(g_seen.commands, (std::vector<std::pair<int, int>>{{IDOK, BN_CLICKED}}));
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_EQ(GetActiveWindow(), host);
    EXPECT_EQ(OpenDialog(), nullptr) << "the dialog is gone";

    // By name; a name that is not in the table fails.
    platform::res::Add("DIALOG", "CONFIG", Configuration().Bytes());
    // Registered as "CONFIG" and asked for as "config": resource names match without regard to
    // case.
    HWND modeless = CreateDialogParamA(nullptr, "config", host, Proc, 5);
    ASSERT_NE(modeless, nullptr);
    EXPECT_TRUE(IsWindowVisible(modeless));
    EXPECT_TRUE(IsWindowEnabled(host)) << "a modeless dialog leaves its owner alone";
    DestroyWindow(modeless);
    // The two calls report failure differently: DialogBoxParam returns -1, CreateDialogParam a
    // null window.
    EXPECT_EQ(DialogBoxParamA(nullptr, "NENHUM", host, Proc, 0), -1);
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(999), host, Proc, 0), nullptr);
}

TEST_F(DialogTest, TabAndArrowsMoveThroughTheControlsAndGroups) {
    HWND dlg = Modeless(Configuration());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(FocusId(), 11);
    std::vector<int> order;
    // Six presses go once round from the edit and back to it. The label, the group box and radio
    // buttons 22 and 23 are passed over, having no WS_TABSTOP.
    for (int i = 0; i < 6; ++i) {
        DialogKey(dlg, VK_TAB);
        order.push_back(FocusId());
    }
    EXPECT_EQ(order, (std::vector<int>{21, 30, IDOK, IDCANCEL, 40, 11})) << "one stop per group, wrapping";
    DialogKey(dlg, VK_TAB, {VK_SHIFT});
    EXPECT_EQ(FocusId(), 40);
    // The edit gets its whole text selected when tabbed into.
    DialogKey(dlg, VK_TAB);
    EXPECT_EQ(EditSel(GetDlgItem(dlg, 11)), std::make_pair(DWORD(0), DWORD(3)));

    // Arrows move inside the group of radio buttons, checking each one they reach, and wrap.
    DialogKey(dlg, VK_TAB);
    ASSERT_EQ(FocusId(), 21);
    // Down and Right both go forward, Up back: 21, 22, 23, then round to 21, and back round to 23.
    struct Step {
        int vk;
        int focus;
    } steps[] = {{VK_DOWN, 22}, {VK_RIGHT, 23}, {VK_DOWN, 21}, {VK_UP, 23}};
    for (const Step& s : steps) {
        DialogKey(dlg, s.vk);
        EXPECT_EQ(FocusId(), s.focus);
        EXPECT_EQ(IsDlgButtonChecked(dlg, s.focus), UINT(BST_CHECKED));
    }
    EXPECT_EQ(IsDlgButtonChecked(dlg, 21), UINT(BST_UNCHECKED));
    // The checked radio button is now the group's tab stop.
    DialogKey(dlg, VK_TAB, {VK_SHIFT});
    // Shift+Tab left the group for the edit; coming forward again lands on 23, where the first Tab
    // had landed on 21.
    DialogKey(dlg, VK_TAB);
    EXPECT_EQ(FocusId(), 23);
    // An edit keeps its own arrows.
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 11)), TRUE);
    DialogKey(dlg, VK_DOWN);
    EXPECT_EQ(FocusId(), 11);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    HWND dlg = Modeless(Configuration());
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    // endWith is still 0, so OK is recorded but the dialog stays open for Escape.
    DialogKey(dlg, VK_RETURN);
    DialogKey(dlg, VK_ESCAPE);
    EXPECT_EQ(g_seen.commands,
              (std::vector<std::pair<int, int>>{{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));

    // A push button with the focus looks and acts as the default one meanwhile.
    g_seen.commands.clear();
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 40)), TRUE);
    EXPECT_EQ(ButtonType(dlg, 40), DWORD(BS_DEFPUSHBUTTON));
    EXPECT_EQ(ButtonType(dlg, IDOK), DWORD(BS_PUSHBUTTON));
    // Clicks 40, which has the focus, and not OK. This is the first of the two commands expected
    // at the end.
    DialogKey(dlg, VK_RETURN);
    // Tab wraps to the edit. With no push button focused, the default look goes back to the
    // dialog's own default, OK.
    DialogKey(dlg, VK_TAB);
    EXPECT_EQ(FocusId(), 11);
    EXPECT_EQ(ButtonType(dlg, 40), DWORD(BS_PUSHBUTTON));
    EXPECT_EQ(ButtonType(dlg, IDOK), DWORD(BS_DEFPUSHBUTTON));

    // Another default button.
    EXPECT_TRUE(SendMessageA(dlg, DM_SETDEFID, 40, 0));
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(40, DC_HASDEFID));
    EXPECT_EQ(ButtonType(dlg, 40), DWORD(BS_DEFPUSHBUTTON));
    EXPECT_EQ(ButtonType(dlg, IDOK), DWORD(BS_PUSHBUTTON));
    // The focus is in the edit, so Enter goes to the new default and adds the second click on 40.
    DialogKey(dlg, VK_RETURN);
    // A disabled default button does not answer Enter.
    EnableWindow(GetDlgItem(dlg, 40), FALSE);
    // Adds nothing to the record, which is why only two clicks are expected below.
    DialogKey(dlg, VK_RETURN);
    EXPECT_EQ(g_seen.commands, (std::vector<std::pair<int, int>>{{40, BN_CLICKED}, {40, BN_CLICKED}}));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, MnemonicsReachTheirControls) {
    HWND dlg = Modeless(Configuration());
    // Starts away from the edit, so that the label's jump to it can be seen.
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 30)), TRUE);
    // A label's mnemonic gives the focus to the control after it.
    DialogKey(dlg, 'N', {VK_MENU});
    EXPECT_EQ(FocusId(), 11);
    EXPECT_TRUE(g_seen.commands.empty());
    // A group box's, to the first stop of its group.
    DialogKey(dlg, 'P', {VK_MENU});
    EXPECT_EQ(FocusId(), 21);
    // A check box's focuses and clicks it.
    DialogKey(dlg, 'V', {VK_MENU});
    EXPECT_EQ(FocusId(), 30);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 30), UINT(BST_CHECKED));
    // Where the focus takes no characters the letter alone is enough.
    DialogChar(dlg, '2');
    EXPECT_EQ(FocusId(), 22);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 22), UINT(BST_CHECKED));
    // A push button's clicks it.
    DialogKey(dlg, 'T', {VK_MENU});
    // The label and the group box only moved the focus, so the record holds just the check box,
    // the radio button and the push button, in the order they were reached.
    EXPECT_EQ(g_seen.commands,
              (std::vector<std::pair<int, int>>{{30, BN_CLICKED}, {22, BN_CLICKED}, {40, BN_CLICKED}}));
    // In the edit a letter is text.
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 11)), TRUE);
    // T is also Testar's mnemonic, but the edit takes characters. Moving there selected "ECF", so
    // the letter replaces it and the text is "t", not "ECFt".
    DialogChar(dlg, 't');
    EXPECT_EQ(FocusId(), 11);
    EXPECT_EQ(Text(GetDlgItem(dlg, 11)), "t");
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ItemHelpersReadAndWriteTheControls) {
    HWND dlg = Modeless(Configuration());
    EXPECT_TRUE(SetDlgItemTextA(dlg, 11, "Impressora 1"));
    char buf[8] = {};
    // Eight bytes hold seven characters and the terminator: "Impressora 1" becomes "Impress".
    EXPECT_EQ(GetDlgItemTextA(dlg, 11, buf, sizeof buf), 7u) << "cut to the buffer";
    EXPECT_STREQ(buf, "Impress");
    // No control has id 99; the call returns 0 and also empties the buffer, so the earlier text
    // does not linger.
    EXPECT_EQ(GetDlgItemTextA(dlg, 99, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(SetDlgItemTextA(dlg, 99, "x"));
    // Spaces around a number are accepted, but a trailing letter, a minus sign in an unsigned read
    // or a value above 4294967295 fails with 0. UINT(-7) is 4294967289, the same bits as the
    // signed result.
    struct Number {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    } numbers[] = {
        {"42", FALSE, 42, TRUE},
        {" -7 ", TRUE, UINT(-7), TRUE},
        {"-7", FALSE, 0, FALSE},
        {"12a", TRUE, 0, FALSE},
        {"", TRUE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
    };
    for (const Number& n : numbers) {
        SetDlgItemTextA(dlg, 11, n.text);
        // -1 is neither TRUE nor FALSE, so a call that forgot to write the flag would be noticed.
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dlg, 11, &ok, n.isSigned), n.value) << '"' << n.text << '"';
        EXPECT_EQ(ok, n.ok) << '"' << n.text << '"';
    }
    SetDlgItemInt(dlg, 11, UINT(-15), TRUE);
    EXPECT_EQ(Text(GetDlgItem(dlg, 11)), "-15");

    EXPECT_TRUE(CheckDlgButton(dlg, 30, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 30), UINT(BST_CHECKED));
    // Clears the whole range 21 to 23 and then checks 22.
    CheckRadioButton(dlg, 21, 23, 22);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 21), UINT(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 22), UINT(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessageA(dlg, 23, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(CheckDlgButton(dlg, 99, BST_CHECKED));
    EXPECT_TRUE(g_seen.commands.empty()) << "changes from code are not clicks";
    DestroyWindow(dlg);
}

TEST_F(DialogTest, BackgroundComesFromWmCtlColorDlgAndDsCenterCentres) {
    // Set before the dialog exists, because its first painting already asks for the brush.
    g_seen.background = CreateSolidBrush(RGB(0, 128, 128));
    DialogTemplate t(WS_POPUP | WS_CAPTION | DS_CENTER | WS_VISIBLE, 0, 0, 100, 50, "Centro");
    HWND dlg = Modeless(t);
    RECT client;
    GetClientRect(dlg, &client);
    // The dialog has no controls, so its middle shows pure background: RGB(0, 128, 128) reads as
    // 0x008080.
    EXPECT_EQ(ClientPixel(dlg, client.right / 2, client.bottom / 2), 0x008080u);
    RECT w;
    GetWindowRect(dlg, &w);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The margins left and right must match exactly; above and below they may differ by one pixel,
    // as an odd remainder cannot be halved.
    EXPECT_EQ(w.left - work.left, work.right - w.right);
    EXPECT_LE(std::abs((w.top - work.top) - (work.bottom - w.bottom)), 1);
    DestroyWindow(dlg);
    // Deleted only after the dialog is gone, since each painting may ask for the brush.
    DeleteObject(g_seen.background);
}

TEST_F(DialogTest, ExtendedTemplatesMakeTheSameDialog) {
    HWND classic = Modeless(Configuration(false));
    // This call replaces the bytes the first dialog was built from; both windows stay open for the
    // comparison.
    HWND extended = Modeless(Configuration(true));
    ASSERT_NE(extended, nullptr);
    for (int id : {10, 11, 20, 21, 22, 23, 30, IDOK, IDCANCEL, 40}) {
        HWND a = GetDlgItem(classic, id), b = GetDlgItem(extended, id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(Text(a), Text(b)) << id;
        EXPECT_EQ(GetWindowLongA(a, GWL_STYLE), GetWindowLongA(b, GWL_STYLE)) << id;
        RECT ra, rb;
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        GetClientRect(a, &ra);
        GetClientRect(b, &rb);
        EXPECT_EQ(ra.right, rb.right) << id;
        EXPECT_EQ(ra.bottom, rb.bottom) << id;
    }
    DestroyWindow(classic);
    DestroyWindow(extended);
}

TEST_F(DialogTest, DamagedTemplatesAreRefused) {
    Host();
    const std::vector<uint8_t> good = Configuration().Bytes();
    // Every template cut short fails cleanly, whatever the cut.
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        platform::res::Add("DIALOG", "CORTADO", cut);
        EXPECT_EQ(CreateDialogParamA(nullptr, "CORTADO", host_, Proc, 0), nullptr) << n << " bytes";
    }
    // A control of an unknown class fails the dialog, unless DS_NOFAILCREATE lets it go without it.
    DialogTemplate unknown(WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, "X");
    unknown.Item("NaoExiste", "", 5, 0, 0, 0, 10, 10)
        .Item(DialogTemplate::kButton, "OK", IDOK, 0, 0, 20, 40, 14);
    EXPECT_EQ(Modeless(unknown), nullptr);
    DialogTemplate tolerant(WS_POPUP | WS_VISIBLE | DS_NOFAILCREATE, 0, 0, 100, 50, "X");
    tolerant.Item("NaoExiste", "", 5, 0, 0, 0, 10, 10)
        .Item(DialogTemplate::kButton, "OK", IDOK, 0, 0, 20, 40, 14);
    // The unknown class comes first in the template, so finding OK shows that creation went on
    // past it.
    HWND dlg = Modeless(tolerant);
    ASSERT_NE(dlg, nullptr);
    EXPECT_NE(GetDlgItem(dlg, IDOK), nullptr);
    DestroyWindow(dlg);
}

namespace {
// Ends the dialog from inside WM_INITDIALOG, before its modal loop has begun.
INT_PTR CALLBACK EndsAtOnce(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        EndDialog(dlg, 9);
        return TRUE;
    }
    return FALSE;
}
} // namespace

TEST_F(DialogTest, DialogEndedWhileStartingIsNeverShownAndTheCloseBoxCancels) {
    HWND host = Host();
    // A modal dialog sends WM_ENTERIDLE to its owner when its loop finds no message waiting, so
    // watching the owner tells whether a loop ran.
    platform::testing::MessageSpy spy(host);
    const std::vector<uint8_t> bytes = Configuration().Bytes();
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), host,
                                      EndsAtOnce, 0),
              9);
    EXPECT_FALSE(spy.Received(WM_ENTERIDLE)) << "no loop ran";
    EXPECT_TRUE(IsWindowEnabled(host));

    // The close box (WM_CLOSE) is Cancel.
    Answer([] { PostMessageA(OpenDialog(), WM_CLOSE, 0, 0); });
    g_seen.endWith = 0;
    // Runs at the loop's next wait, when WM_CLOSE has already become IDCANCEL. Proc only records
    // that command, so this answer has to end the dialog itself, or the call below would not
    // return.
    Answer([&] {
        EXPECT_EQ(g_seen.commands, (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
        EndDialog(OpenDialog(), 5);
    });
    EXPECT_EQ(
        DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), host, Proc, 0), 5);
    EXPECT_TRUE(spy.Received(WM_ENTERIDLE)) << "the owner hears the loop wait";
}
