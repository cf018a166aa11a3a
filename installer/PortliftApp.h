// Portlift, the USB driver installer: a dialog program that installs the printers' driver package from
// the "usb" folder beside it and ends by itself. It reads no command line.
#pragma once

#include "platform/mfc/WinApp.h"

class CPortliftApp : public CWinApp {
public:
    // Runs the main dialog, which does the work; then the program ends without a message loop.
    BOOL InitInstance() override;
};
