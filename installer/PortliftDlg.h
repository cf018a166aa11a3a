// Portlift's main dialog. It installs the USB driver package while it initialises, before it is ever
// shown, and then closes: the program needs no answer from the user. Its window menu opens the about box.
#pragma once

#include "platform/mfc/Dialog.h"

#include <string>

class CPortliftDlg : public CDialog {
public:
    explicit CPortliftDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    // The install sequence: RUNDLL32 installs the INF's section, then, 8 s later, devcon updates each of
    // the printers' hardware ids; the installer ends 10 s after that. Nothing waits for the programs it
    // starts. A program that does not start shows a box: the setup's ends the sequence, a devcon's does
    // not.
    virtual void InstallDriver();
    // The folder of the program file: the current directory while the package installs, so that ".\usb"
    // is the package beside the program wherever the program was started from. Empty when unknown.
    virtual std::string ProgramFolder() const;

    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();

    HICON m_hIcon;

    DECLARE_MESSAGE_MAP()
};

// The box of a command that did not start: the installer's error text followed directly by the reason
// for WinExec's result (0, 2, 3 or 11; nothing for another result).
std::string InstallErrorText(UINT startResult);
