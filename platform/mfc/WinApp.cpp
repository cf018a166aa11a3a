/*
 * Holds the program's single application object and drives its life. The CWinApp constructor
 * registers the object in App(), so one must exist before AfxWinMain runs; AfxWinMain fills in its
 * fields, calls InitInstance and then enters the message loop. The free Afx functions read the
 * same pointer, and most of them cope with there being none.
 */
#include "platform/mfc/WinApp.h"

#include "platform/rtl/Resources.h"

namespace {

// A function-local static is initialised on first use, so a global CWinApp can register itself
// whatever the order of static construction.
CWinApp*& App() {
    static CWinApp* app = nullptr;
    return app;
}

// "/opt/ferrinax/Portlift" and "C:\Programas\Portlift.exe" -> "Portlift".
std::string ProgramName() {
    char path[4096];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    // A length that fills the buffer means the path was cut off, so no name is given.
    if (n == 0 || n >= sizeof path) {
        return {};
    }
    std::string name(path, n);
    const size_t sep = name.find_last_of("\\/");
    if (sep != std::string::npos) {
        name.erase(0, sep + 1);
    }
    const size_t dot = name.find_last_of('.');
    // A leading dot is not taken for an extension: ".tool" stays whole.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

} // namespace

CWinApp::CWinApp(LPCSTR appName) {
    if (appName) {
        appName_ = appName;
        // Points into appName_, so changing that string means setting this pointer again.
        m_pszAppName = appName_.c_str();
    }
    App() = this;
}

CWinApp::~CWinApp() {
    // A later object may have taken the slot, and its registration must survive.
    if (App() == this) {
        App() = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // GetMessageA answers 0 for WM_QUIT, whose wParam is the exit code; on an error, -1, the
        // loop ends with exitCode_ unchanged.
        if (got == 0) {
            exitCode_ = int(msg.wParam);
            break;
        }
        if (got < 0) {
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return exitCode_;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return static_cast<HICON>(
        ::LoadImageA(m_hInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int show) {
    CWinApp* app = App();
    if (!app) {
        return -1;
    }
    app->m_hInstance = instance ? instance : ::GetModuleHandleA(nullptr);
    app->m_lpCmdLine = cmdLine;
    app->m_nCmdShow = show;
    if (!app->m_pszAppName) {
        app->appName_ = ProgramName();
        app->m_pszAppName = app->appName_.c_str();
    }
    if (!app->InitInstance()) {
        // A failed start skips Run, but ExitInstance is still called and supplies the exit code.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        return app->ExitInstance();
    }
    return app->Run();
}

CWinApp* AfxGetApp() {
    return App();
}

CWnd* AfxGetMainWnd() {
    return App() ? App()->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return App() && App()->m_hInstance ? App()->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}

int AfxMessageBox(LPCSTR text, UINT type) {
    // An icon is added only when the caller chose none: plain MB_YESNO gets the question mark.
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            type |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            type |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    CWnd* main = AfxGetMainWnd();
    HWND owner = main && ::IsWindow(main->m_hWnd) ? main->m_hWnd : nullptr;
    return ::MessageBoxA(owner, text, App() ? App()->m_pszAppName : nullptr, type);
}

bool AfxLoadString(UINT id, std::string& text) {
    text.clear();
    // Numbered resources are looked up as "#" and the decimal number, so 101 becomes "#101".
    const platform::res::Resource* r = platform::res::Find("STRING", "#" + std::to_string(id));
    if (!r) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(r->data), r->size);
    return true;
}
