// Message boxes of the skin engine: the system's box (MessageBoxIndirectA) owned by the application
// window, with its position kept for the dialog adapter that skins it.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Dialogs.h"

namespace skin {

// Where the box shown now is to be placed; -1 while no box is up (and when it takes the system's place).
extern int32_t MessageBoxX;
extern int32_t MessageBoxY;

// The caption a box of that type gets when none is given ("Warning", "Error", "Information", "Confirm",
// empty for mtCustom); empty before start-up.
const vcl::AnsiString& DefaultBoxCaption(vcl::TMsgDlgType DlgType);

// The style bits of a box: the buttons and the icon of the type, MB_HELP with mbHelp.
UINT MessageBoxStyle(vcl::TMsgDlgType DlgType, vcl::TMsgDlgButtons Buttons);

// Shows the box at X, Y (-1 for the system's place) inside the application's modal state; a help
// context other than 0 makes the box's help open the application's help there. Answers the button
// pressed (IDOK, IDYES, ...).
int ShowMessageBoxAt(const vcl::AnsiString& Caption, const vcl::AnsiString& Text, vcl::TMsgDlgType DlgType,
                     int32_t X, int32_t Y, int32_t HelpCtx, vcl::TMsgDlgButtons Buttons);
int ShowMessageBoxEx(const vcl::AnsiString& Text, vcl::TMsgDlgType DlgType, vcl::TMsgDlgButtons Buttons,
                     int32_t HelpCtx);
int ShowErrorBox(const vcl::AnsiString& Text);

void acMessageBoxStartup();
void acMessageBoxFinalize();

} // namespace skin
