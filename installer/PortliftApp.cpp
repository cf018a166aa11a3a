/*
 * Starts the installer's dialog modally and, once it closes, returns FALSE to finish.
 */
#include "installer/PortliftApp.h"

#include "installer/PortliftDlg.h"

BOOL CPortliftApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();

    CPortliftDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return FALSE;
}
