/*
 * Runs a dialog modally through DialogBoxParamA, with the owner and template worked out in
 * DoModal, while the message map routes initialisation, OK and Cancel to virtual handlers that a
 * derived class can override.
 */
#include "platform/mfc/Dialog.h"

#include "platform/mfc/WinApp.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), templateId_(templateId) {}

CDialog::CDialog(LPCSTR templateName, CWnd* parent)
    : m_pParentWnd(parent), templateName_(templateName ? templateName : "") {}

INT_PTR CDialog::DoModal() {
    // One object holds one window, so a second run while it exists is refused.
    if (m_hWnd) {
        return -1;
    }
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!owner) {
        // A dialog that is itself the main window must not become its own owner.
        if (CWnd* main = AfxGetMainWnd(); main && main != this) {
            owner = main->GetSafeHwnd();
        }
    }
    LPCSTR name = templateName_.empty() ? MAKEINTRESOURCEA(templateId_) : templateName_.c_str();
    CWndCreation binding(this);
    return ::DialogBoxParamA(AfxGetResourceHandle(), name, owner, nullptr, 0);
}

void CDialog::EndDialog(int result) {
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd){
    WM_INITDIALOG, 0, 0,
    [](CWnd* w, WPARAM, LPARAM, LRESULT& r) { r = static_cast<ThisClass*>(w)->OnInitDialog(); }},
    ON_COMMAND(IDOK, &CDialog::OnOK) ON_COMMAND(IDCANCEL, &CDialog::OnCancel) END_MESSAGE_MAP()
