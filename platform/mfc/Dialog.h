// A dialog of the framework: a window made by the dialog manager from a dialog template in the program's
// resources, run modally by DoModal.
#pragma once

#include "platform/mfc/Wnd.h"

#include <string>

class CDialog : public CWnd {
public:
    // The template is the DIALOG resource with this number or name; the dialog's owner is `parent`, or
    // the program's main window when none is given.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);

    // Creates the dialog, runs it until EndDialog and destroys it; answers EndDialog's result, or -1 when
    // the template is missing or the dialog could not be made. The owner is disabled meanwhile.
    virtual INT_PTR DoModal();
    // Ends a modal dialog with `result`; the dialog is not shown any more (even when it ends before it
    // was shown, from OnInitDialog).
    void EndDialog(int result);

protected:
    // WM_INITDIALOG, before the dialog is shown: answer TRUE to give the focus to its first control.
    virtual BOOL OnInitDialog();
    // IDOK (the default button, Enter): ends the dialog with IDOK.
    virtual void OnOK();
    // IDCANCEL (Esc, the close box): ends the dialog with IDCANCEL.
    virtual void OnCancel();

    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    std::string templateName_; // empty for a numbered template
    UINT templateId_ = 0;
};
