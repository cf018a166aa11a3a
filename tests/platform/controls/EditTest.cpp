/*
 * Drives edit controls with typed keys, mouse input and messages, and checks their text,
 * selection, scrolling and the notifications their parent records. Edit() builds a focused field
 * with id 40 under a new host and clears the record, so Count() and Codes(40) see only what the
 * test does afterwards. Expected positions are character offsets in which a line break counts as
 * two, and pixel positions rest on the test font's fixed width.
 */
#include "tests/platform/controls/ControlsTest.h"

#include <cstring>

using namespace ctltest;

namespace {

class EditTest : public ControlsTest {
protected:
    // Id 40 is the one Count() looks for. Focus is given and messages are pumped before the record
    // is cleared, so the notifications of creation and focus do not mix with the test's own.
    HWND Edit(DWORD style = ES_AUTOHSCROLL, int w = 150, int h = 21, const char* text = "") {
        Host();
        HWND e = Control(WC_EDITA, text, style | WS_BORDER, 10, 10, w, h, 40);
        SetFocus(e);
        Pump();
        Notes().clear();
        return e;
    }
    static std::pair<DWORD, DWORD> Sel(HWND e) {
        DWORD a = 0, b = 0;
        SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    int Count(int code) const {
        int n = 0;
        for (int c : Codes(40)) {
            n += c == code;
        }
        return n;
    }
    static std::string Line(HWND e, int line) {
        char buf[256] = {};
        // EM_GETLINE reads the buffer's capacity from its first two bytes and adds no terminator,
        // so the string is built from the returned length.
        WORD room = sizeof buf - 1;
        std::memcpy(buf, &room, sizeof room);
        LRESULT n = SendMessageA(e, EM_GETLINE, WPARAM(line), reinterpret_cast<LPARAM>(buf));
        return std::string(buf, size_t(n));
    }
};

} // namespace

TEST_F(EditTest, TypingInsertsAtTheCaretAndNotifiesEachChange) {
    HWND e = Edit();
    Type("abc");
    // The caret goes from 3 to 2, so X lands between b and c and leaves the caret at 3.
    Key(VK_LEFT);
    Type("X");
    EXPECT_EQ(Text(e), "abXc");
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(3), DWORD(3)));
    // Three letters and X make four changes; moving the caret makes none.
    EXPECT_EQ(Count(EN_CHANGE), 4);
    EXPECT_EQ(Count(EN_UPDATE), 4);
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    // Backspace removes the X before the caret, then Delete at the start removes the a: "abXc",
    // "abc", "bc".
    Key(VK_BACK);
    Key(VK_HOME);
    Key(VK_DELETE);
    EXPECT_EQ(Text(e), "bc");
}

TEST_F(EditTest, MaximumLengthStopsTypingAndCutsPastedText) {
    HWND e = Edit();
    SendMessageA(e, EM_LIMITTEXT, 5, 0);
    Type("abcdefg");
    EXPECT_EQ(Text(e), "abcde");
    // Five of the seven letters fit; f and g are refused with one notification each.
    EXPECT_EQ(Count(EN_MAXTEXT), 2);
    // Replacing the selected b frees one place of the five, so only the 1 of "123" fits.
    SendMessageA(e, EM_SETSEL, 1, 2);
    platform::controls::SetClipboardText("123");
    Key('V', {VK_CONTROL});
    EXPECT_EQ(Text(e), "a1cde") << "the paste keeps the limit";
    // Text set by the program is not limited.
    SetWindowTextA(e, "0123456789");
    EXPECT_EQ(Text(e), "0123456789");
}

TEST_F(EditTest, StylesFilterAndChangeWhatIsTyped) {
    // The typed string and what the field must then hold. A password field shows other characters
    // but still returns its real text.
    struct Case {
        DWORD style;
        std::string typed;
        std::string text;
    } cases[] = {
        {ES_NUMBER, "1a2,3", "123"},          {ES_UPPERCASE, "mem\xF3ria", "MEM\xD3RIA"},
        {ES_LOWERCASE, "ABC\xC7", "abc\xE7"}, {ES_READONLY, "abc", ""},
        {ES_PASSWORD, "segredo", "segredo"},
    };
    for (const Case& c : cases) {
        HWND e = Edit(ES_AUTOHSCROLL | c.style);
        Type(c.typed);
        EXPECT_EQ(Text(e), c.text) << "style " << std::hex << c.style;
        DestroyWindow(e);
    }
    HWND p = Edit(ES_AUTOHSCROLL | ES_PASSWORD);
    EXPECT_EQ(SendMessageA(p, EM_GETPASSWORDCHAR, 0, 0), '*');
    Type("segredo");
    // A known text goes in first, so that a copy from the password field would be noticed.
    platform::controls::SetClipboardText("antes");
    // 0 to -1 selects everything, giving Ctrl+C something it could take.
    SendMessageA(p, EM_SETSEL, 0, -1);
    Key('C', {VK_CONTROL});
    EXPECT_EQ(platform::controls::ClipboardText(), "antes") << "a password is never copied";
}

TEST_F(EditTest, SelectionFollowsShiftKeysDoubleClickAndDragging) {
    HWND e = Edit(ES_AUTOHSCROLL, 200);
    Type("um dois tres");
    // The text has 12 characters. Shift+Left moves the selection's free end to 11, and with Ctrl
    // it goes on to 8, the start of "tres", while the anchor stays at 12.
    Key(VK_LEFT, {VK_SHIFT});
    Key(VK_LEFT, {VK_SHIFT, VK_CONTROL});
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(8), DWORD(12)));
    Key(VK_HOME, {VK_SHIFT});
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(12)));
    // Without Shift the selection collapses to its left end, 0, and the caret does not move a
    // further character.
    Key(VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(0)));
    // The test font advances 6 pixels a character; the text starts one pixel in.
    POINT p = {0, 0};
    // Character 4 is the o of "dois", so the double click falls inside the word; it selects 3 to
    // 7, without the space after it.
    LRESULT pos = SendMessageA(e, EM_POSFROMCHAR, 4, 0);
    // The coordinates are packed as signed 16-bit halves, negative for text scrolled out to the
    // left, hence the casts through short.
    p.x = short(LOWORD(pos));
    p.y = short(HIWORD(pos));
    DoubleClick(e, p.x + 2, p.y + 3);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(3), DWORD(7)));
    LRESULT a = SendMessageA(e, EM_POSFROMCHAR, 0, 0);
    LRESULT b = SendMessageA(e, EM_POSFROMCHAR, 2, 0);
    // Pressing at the left edge of character 0 and releasing at that of character 2 selects the
    // two between them.
    MouseDown(e, short(LOWORD(a)), short(HIWORD(a)) + 3);
    MouseMove(e, short(LOWORD(b)), short(HIWORD(b)) + 3);
    MouseUp(e, short(LOWORD(b)), short(HIWORD(b)) + 3);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(2)));
}

TEST_F(EditTest, ClipboardKeysAndOneLevelOfUndo) {
    HWND e = Edit();
    Type("abcdef");
    SendMessageA(e, EM_SETSEL, 1, 3);
    Key('X', {VK_CONTROL});
    EXPECT_EQ(Text(e), "adef");
    EXPECT_EQ(platform::controls::ClipboardText(), "bc");
    // Moves the caret to the end, so the paste appends: "adef" and "bc" give "adefbc".
    Key(VK_END);
    Key('V', {VK_CONTROL});
    EXPECT_EQ(Text(e), "adefbc");
    Key('Z', {VK_CONTROL});
    EXPECT_EQ(Text(e), "adef");
    // The undo is itself kept as the one step that can be undone, so repeating it brings the paste
    // back.
    Key('Z', {VK_CONTROL});
    EXPECT_EQ(Text(e), "adefbc") << "a second undo redoes";
    SendMessageA(e, EM_SETSEL, 0, 1);
    // The older key set: Ctrl+Insert copies, Shift+Insert pastes and Shift+Delete cuts.
    Key(VK_INSERT, {VK_CONTROL});
    Key(VK_END);
    Key(VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(Text(e), "adefbca");
    SendMessageA(e, EM_SETSEL, 0, 2);
    Key(VK_DELETE, {VK_SHIFT});
    EXPECT_EQ(Text(e), "efbca");
    EXPECT_EQ(platform::controls::ClipboardText(), "ad");
    SendMessageA(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
}

TEST_F(EditTest, WindowTextReplacesEverythingAndNotifies) {
    HWND e = Edit();
    Type("abc");
    // Drops the notifications of the typing, leaving those of SetWindowText alone.
    Notes().clear();
    SetWindowTextA(e, "novo texto");
    EXPECT_EQ(Text(e), "novo texto");
    EXPECT_EQ(Codes(40), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(0)));
    // Text set by the program counts as unmodified and cannot be undone, though the typing before
    // it could.
    EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
    EXPECT_EQ(GetWindowTextLengthA(e), 10);
    SetWindowTextA(e, "linha 1\r\nlinha 2");
    EXPECT_EQ(Text(e), "linha 1") << "a single line keeps its first line";
}

TEST_F(EditTest, MultiLineTextIsAddressedByLines) {
    // Each break takes two offsets: "um" is at 0, "dois" at 4, the empty line at 10 and "tres" at
    // 12.
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 200, 100, "um\r\ndois\r\n\r\ntres");
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 4);
    struct Row {
        int line, index, length;
        std::string text;
    } rows[] = {{0, 0, 2, "um"}, {1, 4, 4, "dois"}, {2, 10, 0, ""}, {3, 12, 4, "tres"}};
    for (const Row& r : rows) {
        EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, WPARAM(r.line), 0), r.index) << r.line;
        // EM_LINELENGTH takes a character offset, not a line number, so the row's index is passed.
        EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, WPARAM(r.index), 0), r.length) << r.line;
        EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, WPARAM(r.index), 0), r.line) << r.line;
        EXPECT_EQ(Line(e, r.line), r.text) << r.line;
    }
    // Lines count from 0, so 4 is one past the last.
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 4, 0), -1);
    // Typing Enter breaks the line; Up and Down keep the column.
    SendMessageA(e, EM_SETSEL, 1, 1);
    Key(VK_RETURN);
    EXPECT_EQ(Text(e), "u\r\nm\r\ndois\r\n\r\ntres");
    // Enter left the caret at 3, before the m. Down keeps column 0 and reaches the d of "dois" at
    // 6.
    Key(VK_DOWN);
    EXPECT_EQ(Sel(e).first, 6u);
    // A start of -1 drops the selection and leaves the caret where it is, so the mark goes in at
    // 6.
    SendMessageA(e, EM_SETSEL, WPARAM(-1), 0);
    SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("!"));
    EXPECT_EQ(Text(e), "u\r\nm\r\n!dois\r\n\r\ntres");
}

TEST_F(EditTest, MultiLineTextWrapsAtWordsWithoutHorizontalScrolling) {
    // Leaving out ES_AUTOHSCROLL is what makes a multi-line edit wrap.
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL, 100, 80);
    SetWindowTextA(e, "aaaa bbbb cccc dddd eeee");
    // 100 pixels less the border and margins hold 15 characters of the test font's 6 pixels.
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 2);
    // The first line is exactly 15 characters with its trailing space, which stays on the line it
    // ends.
    EXPECT_EQ(Line(e, 0), "aaaa bbbb cccc ");
    EXPECT_EQ(Line(e, 1), "dddd eeee");
    // Thirty letters with no space to break at fall into two lines of 15.
    SetWindowTextA(e, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 2) << "a word longer than a line is cut";
}

TEST_F(EditTest, VerticalScrollBarFollowsTheLinesAndScrollsThem) {
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL, 200, 80);
    std::string text;
    for (int i = 0; i < 30; ++i) {
        // The last line gets no break; one more would add an empty line and make the count 31.
        text += "linha " + std::to_string(i) + (i < 29 ? "\r\n" : "");
    }
    SetWindowTextA(e, text.c_str());
    SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
    RECT client;
    GetClientRect(e, &client);
    // Whole lines of 11 pixels; the division drops a line that is only partly visible.
    const int visible = client.bottom / 11;
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(int(si.nPage), visible);
    EXPECT_EQ(si.nPos, 0);
    SendMessageA(e, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
    SendMessageA(e, EM_SCROLLCARET, 0, 0);
    // Scrolling goes just far enough to bring the caret's line to the bottom, so the first visible
    // line is 30 less those that fit.
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 30 - visible);
    SendMessageA(e, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // wParam counts characters sideways and lParam lines down, relative to the current position.
    SendMessageA(e, EM_LINESCROLL, 0, 3);
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), 3);
    // A click on the bar's lower arrow scrolls one line and tells the edit's parent.
    RECT w;
    GetWindowRect(e, &w);
    POINT o = {0, 0};
    ClientToScreen(e, &o);
    // The bar lies outside the client area, directly to its right, so the click is aimed in screen
    // coordinates at the middle of the arrow.
    const int arrowX = o.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int arrowY = o.y + client.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2;
    Notes().clear();
    platform::user::InjectMouseMove(arrowX, arrowY);
    platform::user::InjectMouseButton(0, true);
    platform::user::InjectMouseButton(0, false);
    Pump();
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
    EXPECT_EQ(Count(EN_VSCROLL), 1);
}

TEST_F(EditTest, ContextMenuOffersTheStandardCommandsInPortuguese) {
    HWND e = Edit();
    Type("abc");
    SendMessageA(e, EM_SETSEL, 0, 1);
    platform::controls::SetClipboardText("");
    std::vector<std::string> labels;
    std::vector<bool> enabled;
    // The menu runs its own loop inside the right click, so the answer must be registered before
    // clicking.
    Answer([&] {
        HWND menuWindow = FindWindowA("#32768", nullptr);
        ASSERT_TRUE(menuWindow);
        // The popup is a window of class "#32768", which hands out its menu handle on this
        // message.
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char buf[64] = {};
            // Items are read by position because separators have no command of their own; they
            // appear as empty labels and count as enabled.
            GetMenuStringA(menu, UINT(i), buf, sizeof buf, MF_BYPOSITION);
            labels.push_back(buf);
            enabled.push_back(!(GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED));
        }
        // "Selecionar t&udo".
        platform::user::InjectChar('u');
    });
    Click(e, 20, 5, true);
    EXPECT_EQ(labels, (std::vector<std::string>{"&Desfazer", "", "Recor&tar", "&Copiar", "C&olar", "&Excluir",
                                                "", "Selecionar t&udo"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, false, true, true, true}));
    EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(3)));
}

TEST_F(EditTest, FocusIsNotifiedAndColoursComeFromTheParent) {
    HWND e = Edit();
    // Moves the focus away and back, since the notifications of the first focus were cleared by
    // Edit().
    SetFocus(host_);
    SetFocus(e);
    EXPECT_EQ(Codes(40), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HostColour(green);
    // Only an editable, enabled field asks with WM_CTLCOLOREDIT; a read-only or disabled one asks
    // as a static control does.
    struct Case {
        DWORD readOnly;
        BOOL enabled;
        UINT asks;
    } cases[] = {
        {0, TRUE, WM_CTLCOLOREDIT}, {ES_READONLY, TRUE, WM_CTLCOLORSTATIC}, {0, FALSE, WM_CTLCOLORSTATIC}};
    for (const Case& c : cases) {
        HWND field = Control(WC_EDITA, "texto", ES_AUTOHSCROLL | c.readOnly | WS_BORDER, 10, 50, 150, 21, 41);
        EnableWindow(field, c.enabled);
        // Creating and disabling the field may already have asked for colours; only the forced
        // repaint below should count.
        Notes().clear();
        InvalidateRect(field, nullptr, TRUE);
        // Paints at once, without waiting for the message loop.
        UpdateWindow(field);
        ASSERT_FALSE(NotesOf(c.asks).empty()) << c.asks;
        EXPECT_EQ(NotesOf(c.asks).back().from, field);
        RECT r;
        GetClientRect(field, &r);
        // Five characters of 6 pixels end far to the left of this point, so it shows the brush and
        // not the text.
        EXPECT_EQ(ClientPixel(field, r.right - 3, r.bottom / 2), 0x00FF00u) << c.asks;
        DestroyWindow(field);
    }
    // The host must stop answering with the brush before it is deleted.
    HostColour(nullptr);
    DeleteObject(green);
}
