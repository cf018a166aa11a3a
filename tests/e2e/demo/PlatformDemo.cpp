// A small program of the platform's own, for the end-to-end tests: a window with a name field, a button
// that greets the name in a message box, and a file written when the user agrees. It runs like any of our
// programs (headless, or on a desktop with PLATFORM_DISPLAY=sdl) and is driven by PLATFORM_AUTOMATION.
#include "platform/rtl/AnsiString.h"
#include "platform/win32/win32.h"

#include <fstream>
#include <string>

namespace {

constexpr int kName = 101;
constexpr int kShow = 102;
constexpr int kResult = 103;

std::string Text(HWND control) {
    char text[256] = {};
    GetWindowTextA(control, text, sizeof text);
    return text;
}

void Greet(HWND hwnd) {
    std::string name = Text(GetDlgItem(hwnd, kName));
    if (name.empty()) {
        MessageBoxA(hwnd, "Escreva um nome primeiro."_ansi, "Demonstração"_ansi, MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(hwnd, kName));
        return;
    }
    std::string greeting = std::string("Olá, "_ansi) + name + "!";
    std::string question = greeting + "\r\n\r\n" + "Gravar a saudação em saudacao.txt?"_ansi;
    if (MessageBoxA(hwnd, question.c_str(), "Demonstração"_ansi, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        SetDlgItemTextA(hwnd, kResult, "Saudação não gravada."_ansi);
        return;
    }
    std::ofstream out("saudacao.txt", std::ios::binary | std::ios::trunc);
    out << greeting << "\r\n";
    out.close();
    SetDlgItemTextA(hwnd, kResult,
                    out ? "Saudação gravada."_ansi : "Não foi possível gravar a saudação."_ansi);
}

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h,
           DWORD exStyle = 0) {
    HWND c = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return c;
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        Child(hwnd, "Static", "&Nome:", 0, -1, 16, 20, 60, 16);
        Child(hwnd, "Edit", "", WS_TABSTOP | ES_AUTOHSCROLL, kName, 80, 16, 200, 22, WS_EX_CLIENTEDGE);
        Child(hwnd, "Button", "&Mostrar", WS_TABSTOP | BS_DEFPUSHBUTTON, kShow, 80, 52, 96, 28);
        Child(hwnd, "Static", "", 0, kResult, 16, 96, 300, 16);
        return 0;
    case WM_COMMAND:
        // Enter in the name field comes as IDOK: the button is the window's default one.
        if ((LOWORD(wParam) == kShow && HIWORD(wParam) == BN_CLICKED) || LOWORD(wParam) == IDOK) {
            Greet(hwnd);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

int main() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "PlatformDemo";
    RegisterClassExA(&wc);
    HWND window =
        CreateWindowExA(0, "PlatformDemo", "Demonstração"_ansi, WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX, 100,
                        100, 320, 160, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    SetFocus(GetDlgItem(window, kName));
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(window, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    return static_cast<int>(m.wParam);
}
