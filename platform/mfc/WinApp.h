// The application object of the dialog framework and the program's start: a program defines one object
// of a class derived from CWinApp, and its main calls AfxWinMain, which runs InitInstance and, when that
// answers TRUE, the message loop (Run) until WM_QUIT.
//
//     class CMyApp : public CWinApp {
//     public:
//         BOOL InitInstance() override;   // make the main window; FALSE: end without a message loop
//     };
//     CMyApp theApp;
//     int main() { return AfxWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL); }
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Wnd.h"

#include <string>

class CWinApp {
public:
    // `appName` is the caption of the program's message boxes; without one, the program file's name
    // without its folder and extension.
    explicit CWinApp(LPCSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // TRUE to run the message loop, FALSE to end the program at once.
    virtual BOOL InitInstance();
    // The message loop, until WM_QUIT; answers ExitInstance().
    virtual int Run();
    // The program's exit code: WM_QUIT's, or 0.
    virtual int ExitInstance();

    // An icon of the program's resources at the system's icon size (shared: never destroy it).
    HICON LoadIcon(UINT id) const;

    LPCSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // The main window: message boxes belong to it; when it is destroyed the message loop ends.
    CWnd* m_pMainWnd = nullptr;

protected:
    // Standard controls always have the 3-D look here; kept so that start-up reads as it does elsewhere.
    BOOL Enable3dControls() { return TRUE; }

private:
    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
    std::string appName_;
    int exitCode_ = 0;
};

// Runs the application object: InitInstance, then Run when it answers TRUE. Answers the exit code (-1
// without an application object).
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int show);

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// No control containers exist here (controls are the platform's own); kept for start-up as elsewhere.
inline void AfxEnableControlContainer() {}

// A message box owned by the main window, captioned with the application's name. Without an icon in
// `type`, OK and OK/Cancel boxes get the exclamation mark and Yes/No boxes the question mark.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);

// The text of a STRING resource (Windows-1252); false, with `text` empty, when there is none.
bool AfxLoadString(UINT id, std::string& text);
