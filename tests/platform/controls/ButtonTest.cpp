/*
 * Drives button controls through injected mouse and keyboard input and through window messages,
 * then checks their state, the notifications their parent received, and the pixels they paint. The
 * shared fixture's host window records what reaches it; Codes(id) picks out the WM_COMMAND codes
 * of one control. Notes pile up during a test, so a test clears them where earlier ones would
 * disturb the next check. Host must be called before Control, which uses that window as the
 * default parent.
 */
#include "tests/platform/controls/ControlsTest.h"

using namespace ctltest;

namespace {
// Adds nothing to the shared fixture. It is a type of its own because gtest names the suite after
// it and wants one fixture class per suite.
class ButtonTest : public ControlsTest {};
} // namespace

TEST_F(ButtonTest, ClicksOnlyWhenReleasedInsideAndShowsPressedMeanwhile) {
    Host();
    HWND b = Control(WC_BUTTONA, "OK", BS_PUSHBUTTON, 10, 10, 75, 23, 7);
    Click(b, 20, 10);
    EXPECT_EQ(Codes(7), std::vector<int>{BN_CLICKED});
    EXPECT_EQ(GetFocus(), b);

    Notes().clear();
    // Press, leave, return and release outside, one step at a time. The button can follow the
    // pointer beyond its 75 by 23 pixels only while it holds the mouse capture.
    MouseDown(b, 20, 10);
    EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    MouseMove(b, 200, 200);
    EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    MouseMove(b, 30, 12);
    EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // MouseUp first moves to the point and then releases, so the button has seen the pointer leave
    // before the release and must not click.
    MouseUp(b, 200, 200);
    EXPECT_TRUE(Codes(7).empty());
    EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // A capture left behind would send later mouse input to this button wherever the pointer is.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, CheckBoxesStepThroughTheirStatesOnEachClick) {
    Host();
    struct Case {
        DWORD style;
        std::vector<LRESULT> afterClicks;
    } cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_3STATE, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
    };
    int id = 100;
    for (const Case& c : cases) {
        // A new id for each box lets Codes count its three clicks without clearing the notes of
        // the boxes before it.
        HWND b = Control(WC_BUTTONA, "&Vinc", c.style, 10, 10, 120, 17, ++id);
        for (LRESULT want : c.afterClicks) {
            Click(b, 5, 8);
            EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), want) << "style " << c.style;
        }
        EXPECT_EQ(Codes(id), std::vector<int>(3, BN_CLICKED)) << "style " << c.style;
        // All cases use the same place in the host, so this box must go before the next is
        // clicked.
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, CheckMessagesKeepEachKindToItsStates) {
    Host();
    HWND push = Control(WC_BUTTONA, "Push", BS_PUSHBUTTON, 10, 10, 75, 23, 1);
    HWND two = Control(WC_BUTTONA, "Two", BS_AUTOCHECKBOX, 10, 40, 75, 17, 2);
    HWND three = Control(WC_BUTTONA, "Three", BS_AUTO3STATE, 10, 60, 75, 17, 3);
    SendMessageA(push, BM_SETCHECK, BST_CHECKED, 0);
    // A two-state box has no indeterminate state: the value 2 is stored as 1, checked. The push
    // button ignores the message, and the three-state box keeps the 2.
    SendMessageA(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageA(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(CheckDlgButton(host_, 2, BST_UNCHECKED), TRUE);
    EXPECT_EQ(IsDlgButtonChecked(host_, 2), UINT(BST_UNCHECKED));
    EXPECT_TRUE(Codes(2).empty()) << "setting a check from code notifies nobody";
}

TEST_F(ButtonTest, AutomaticRadioButtonsUncheckTheOthersOfTheirGroupOnly) {
    Host();
    // WS_GROUP starts a group that runs in creation order up to the next control with that style,
    // so A1 and A2 form one group and B1 and B2 the other.
    HWND a1 = Control(WC_BUTTONA, "A1", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 17, 11);
    HWND a2 = Control(WC_BUTTONA, "A2", BS_AUTORADIOBUTTON, 10, 30, 80, 17, 12);
    HWND b1 = Control(WC_BUTTONA, "B1", BS_AUTORADIOBUTTON | WS_GROUP, 10, 60, 80, 17, 21);
    HWND b2 = Control(WC_BUTTONA, "B2", BS_AUTORADIOBUTTON, 10, 80, 80, 17, 22);
    Click(a1, 5, 8);
    // Checked between the two clicks in the first group, so that the click on A2 would be caught
    // if it also cleared B2.
    Click(b2, 5, 8);
    Click(a2, 5, 8);
    EXPECT_EQ(SendMessageA(a1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(a2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(b1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(b2, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The checked one is the group's tab stop.
    EXPECT_TRUE(GetWindowLongA(a2, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongA(a1, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ButtonTest, SpaceBarClicksTheFocusedButtonOnRelease) {
    Host();
    HWND b = Control(WC_BUTTONA, "OK", BS_PUSHBUTTON, 10, 10, 75, 23, 7);
    SetFocus(b);
    // Key sends press and release before pumping, so the key is injected by hand here to look at
    // the button while it is held down.
    platform::user::InjectKey(VK_SPACE, true);
    Pump();
    EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_TRUE(Codes(7).empty());
    platform::user::InjectKey(VK_SPACE, false);
    Pump();
    EXPECT_EQ(Codes(7), std::vector<int>{BN_CLICKED});
}

TEST_F(ButtonTest, StyleImageAndClickMessages) {
    Host();
    HWND b = Control(WC_BUTTONA, "OK", BS_PUSHBUTTON, 10, 10, 75, 23, 7);
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);

    HBITMAP first = CreateBitmap(8, 8, 1, 32, nullptr);
    HBITMAP second = CreateBitmap(8, 8, 1, 32, nullptr);
    // BM_SETIMAGE returns the image it replaces: none the first time, the first bitmap the second
    // time. The caller uses this to free the old one, as the button does not own its image.
    EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
              reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessageA(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
    // The image is kept with its type; asking for an icon while a bitmap is set gives 0.
    EXPECT_EQ(SendMessageA(b, BM_GETIMAGE, IMAGE_ICON, 0), 0);

    SendMessageA(b, BM_CLICK, 0, 0);
    EXPECT_EQ(Codes(7), std::vector<int>{BN_CLICKED});
    EnableWindow(b, FALSE);
    SendMessageA(b, BM_CLICK, 0, 0);
    // Still the one note from the click made before the button was disabled.
    EXPECT_EQ(Codes(7).size(), 1u) << "a disabled button does not click";
    DeleteObject(first);
    DeleteObject(second);
}

TEST_F(ButtonTest, GroupBoxLetsTheMouseThroughToItsParent) {
    HWND host = Host();
    HWND g = Control(WC_BUTTONA, "Grupo", BS_GROUPBOX, 10, 10, 200, 100, 5);
    // Well inside the 200 by 100 box, not on its frame, so the whole area has to give way to the
    // host for controls placed in the box to be usable.
    POINT pt = {50, 50};
    ClientToScreen(g, &pt);
    EXPECT_EQ(WindowFromPoint(pt), host);
    EXPECT_EQ(SendMessageA(g, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(ButtonTest, OwnerDrawnButtonIsDrawnByItsParentWithItsState) {
    Host();
    HWND b = Control(WC_BUTTONA, "", BS_OWNERDRAW, 10, 10, 75, 23, 9);
    // Drops the drawing done on creation, so that the notes searched below come from the press.
    Notes().clear();
    MouseDown(b, 10, 10);
    // Paints what is still pending now; the parent's WM_DRAWITEM comes out of the button's
    // painting.
    UpdateWindow(b);
    bool sawSelected = false;
    for (const Note& n : Notes()) {
        // For WM_DRAWITEM the host stores the item state in code. Both flags must be in the same
        // note: the press selects the button and also gives it the focus.
        if (n.msg == WM_DRAWITEM && n.id == 9 && (n.code & ODS_SELECTED) && (n.code & ODS_FOCUS)) {
            sawSelected = true;
        }
    }
    EXPECT_TRUE(sawSelected);
    // The host fills with the highlight colour when the item is selected, so this pixel shows that
    // its drawing reached the screen. Rgb turns the COLORREF, which has red in the low byte, into
    // the pixel layout of ClientPixel.
    EXPECT_EQ(ClientPixel(b, 5, 5), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    MouseUp(b, 10, 10);
    EXPECT_EQ(Codes(9), std::vector<int>{BN_CLICKED});
}

TEST_F(ButtonTest, HoverIsTrackedUntilTheMouseLeaves) {
    Host();
    HWND b = Control(WC_BUTTONA, "OK", BS_PUSHBUTTON, 10, 10, 75, 23, 7);
    EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_HOT);
    MouseMove(b, 20, 10);
    EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_HOT);
    // This point lies outside the button, which must learn that the pointer left though the move
    // goes to another window.
    MouseMove(host_, 300, 250);
    EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_HOT);
    SetFocus(b);
    EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_FOCUS);
    EXPECT_TRUE(Codes(7).empty()) << "focus notifications need BS_NOTIFY";
    HWND notifying = Control(WC_BUTTONA, "Aviso", BS_PUSHBUTTON | BS_NOTIFY, 100, 10, 75, 23, 8);
    SetFocus(notifying);
    SetFocus(b);
    // One note when it gains the focus and one when the focus goes back to the first button.
    EXPECT_EQ(Codes(8), (std::vector<int>{BN_SETFOCUS, BN_KILLFOCUS}));
}

TEST_F(ButtonTest, PaintsIntoTheDcItIsGivenWithTheDefaultButtonsFrame) {
    Host();
    HWND plain = Control(WC_BUTTONA, "", BS_PUSHBUTTON, 10, 10, 75, 23, 1);
    HWND def = Control(WC_BUTTONA, "", BS_DEFPUSHBUTTON, 10, 40, 75, 23, 2);
    struct Case {
        HWND button;
        bool blackFrame;
    } cases[] = {{plain, false}, {def, true}};
    for (const Case& c : cases) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 75;
        // Negative for a top-down bitmap with the first row in memory at the top.
        bi.bmiHeader.biHeight = -23;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP surface = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(surface, nullptr);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, surface);
        RECT all = {0, 0, 75, 23};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Red appears nowhere in a button, so a pixel the button failed to paint cannot pass for
        // its face or frame.
        FillRect(mem, &all, red);
        // The DC travels in wParam, and the button must draw there instead of on the screen.
        SendMessageA(c.button, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
        // The middle of 75 by 23; the checks after it take the first and last corner pixels, 0, 0
        // and 74, 22.
        EXPECT_EQ(GetPixel(mem, 37, 11), GetSysColor(COLOR_3DFACE));
        EXPECT_EQ(GetPixel(mem, 0, 0) == RGB(0, 0, 0), c.blackFrame);
        EXPECT_EQ(GetPixel(mem, 74, 22), c.blackFrame ? RGB(0, 0, 0) : GetSysColor(COLOR_3DDKSHADOW))
            << "the frame, else the dark outer shadow";
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // before the clean-up.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(surface);
        DeleteObject(red);
    }
}

TEST_F(ButtonTest, BitmapButtonShowsItsImageInTheMiddle) {
    Host();
    HWND b = Control(WC_BUTTONA, "", BS_PUSHBUTTON | BS_BITMAP, 10, 10, 40, 30, 3);
    std::vector<uint32_t> red(8 * 8, 0x00FF0000);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, red.data());
    SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    UpdateWindow(b);
    // The 8 by 8 image is centred in 40 by 30: it starts at (40 - 8) / 2 = 16 and (30 - 8) / 2 =
    // 11 and covers 16 to 23 across and 11 to 18 down. Pixel 20, 15 lies in it; 8, 15 lies on the
    // bare face.
    EXPECT_EQ(ClientPixel(b, 20, 15), 0xFF0000u);
    EXPECT_EQ(ClientPixel(b, 8, 15), Rgb(GetSysColor(COLOR_3DFACE)));
    // Held down, the image moves with the face.
    MouseDown(b, 30, 25);
    // One pixel beyond the resting image's last, 23, 18, so it is red only if the image has moved
    // right and down.
    EXPECT_EQ(ClientPixel(b, 24, 19), 0xFF0000u);
    MouseUp(b, 30, 25);
    // The button still refers to the bitmap, so it goes first.
    DestroyWindow(b);
    DeleteObject(bitmap);
}
