// The look of the standard controls together: a dialog with one of each, compared with a reviewed picture.
#include "tests/platform/controls/ControlsTest.h"
#include "tests/platform/controls/DialogTemplate.h"

using namespace ctltest;

namespace {

// Claiming only WM_INITDIALOG lets the dialog manager place the first focus itself and leaves the
// other messages to default handling, so the procedure adds nothing to the picture.
INT_PTR CALLBACK Quiet(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG;
}

class DialogLookTest : public ControlsTest {};

} // namespace

TEST_F(DialogLookTest, ADialogWithEachControlLooksClassic) {
    using T = DialogTemplate;
    // Positions and sizes are dialog units, scaled by the font set next, so a change of font moves
    // everything in the picture. The rightmost items end at 223 of the 230 units.
    T t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 0, 0, 230, 150,
        "Todos os controles");
    t.Font(8, "MS Sans Serif");
    t.Item(T::kStatic, "&Nome:", 10, SS_LEFT, 7, 9, 30, 8);
    t.Item(T::kEdit, "Impressora", 11, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 7, 80, 12);
    t.Item(T::kButton, "Porta", 20, BS_GROUPBOX, 7, 24, 70, 52);
    // WS_GROUP here and on check box 30 bounds the radio group to 21, 22 and 23.
    t.Item(T::kButton, "COM1", 21, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 36, 50, 10);
    t.Item(T::kButton, "COM2", 22, BS_AUTORADIOBUTTON, 14, 48, 50, 10);
    t.Item(T::kButton, "USB", 23, BS_AUTORADIOBUTTON, 14, 60, 50, 10);
    t.Item(T::kButton, "Vincular", 30, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 84, 26, 60, 10);
    t.Item(T::kButton, "Gaveta", 31, BS_AUTO3STATE | WS_TABSTOP, 84, 38, 60, 10);
    t.Item(T::kListBox, "", 40, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 84, 52, 60, 40);
    // For a drop-down list the height of 60 covers the dropped list too, not just the closed
    // field.
    t.Item(T::kComboBox, "", 50, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 150, 7, 73, 60);
    t.Item(T::kEdit, "", 60, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 150, 24, 73,
           44);
    t.Item(T::kStatic, "Linha de status", 70, SS_LEFT, 150, 74, 73, 8);
    t.Item(T::kScrollBar, "", 80, SBS_HORZ, 7, 98, 137, 10);
    t.Item(T::kButton, "Ajuda", 90, BS_PUSHBUTTON | WS_DISABLED | WS_TABSTOP, 7, 128, 50, 14);
    t.Item(T::kButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 118, 128, 50, 14);
    t.Item(T::kButton, "Cancelar", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 173, 128, 50, 14);
    // The named vector keeps the template alive while the creation call reads it through a raw
    // pointer.
    const std::vector<uint8_t> bytes = t.Bytes();
    HWND dlg = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                          Quiet, 0);
    ASSERT_NE(dlg, nullptr);
    // Checks 22 and clears 21 and 23, so the picture holds both states of a radio button; the next
    // two calls add a checked and an indeterminate box.
    CheckRadioButton(dlg, 21, 23, 22);
    CheckDlgButton(dlg, 30, BST_CHECKED);
    CheckDlgButton(dlg, 31, BST_INDETERMINATE);
    for (const char* month : {"Janeiro", "Fevereiro", "Mar\xE7o", "Abril", "Maio", "Junho", "Julho"}) {
        SendDlgItemMessageA(dlg, 40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(month));
    }
    // The list has no LBS_SORT, so index 1 is the second string added, "Fevereiro".
    SendDlgItemMessageA(dlg, 40, LB_SETCURSEL, 1, 0);
    for (const char* kind : {"Dinheiro", "Cheque", "Cart\xE3o"}) {
        SendDlgItemMessageA(dlg, 50, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    }
    SendDlgItemMessageA(dlg, 50, CB_SETCURSEL, 1, 0);
    SetDlgItemTextA(dlg, 60, "Primeira linha\r\nSegunda\r\nTerceira\r\nQuarta\r\nQuinta\r\nSexta");
    // Range 0 to 100, page 20, position 30: the page gives the thumb a proportional size, and the
    // thumb stands away from both ends.
    SCROLLINFO si = {sizeof si, SIF_ALL, 0, 100, 20, 30, 0};
    SetScrollInfo(GetDlgItem(dlg, 80), SB_CTL, &si, TRUE);
    // Messages still waiting after the changes above are handled before the screenshot is taken.
    Pump();
    EXPECT_TRUE(platform::testing::MatchesGolden(platform::testing::Screenshot(dlg),
                                                 std::string(CONTROLS_GOLDEN_DIR) + "/dialog.png"));
    DestroyWindow(dlg);
}
