/*
 * Runs the USB driver installation from the dialog's initialisation and reports commands that fail
 * to start. OnInitDialog prepares the window menu and icons, calls InstallDriver, then cancels the
 * dialog. InstallDriver first makes ProgramFolder's result the current directory, because the
 * command strings name the package by relative paths. Each command passes through Start, which
 * turns a failed WinExec into a message box worded by InstallErrorText. The pauses block the
 * dialog's own thread, so it handles no input while the sequence runs.
 */
#include "installer/PortliftDlg.h"

#include "installer/resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/rtl/AnsiString.h"

#include <cstdio>

namespace {

// The driver package is the "usb" folder beside the program.
constexpr char kSetupCommand[] = "RUNDLL32.EXE SETUPAPI.DLL,InstallHinfSection";
constexpr char kInstallSection[] = "_Install1";
constexpr int kInstallMode = 132;
constexpr char kInfFile[] = ".\\usb\\UsbioR1.inf";
constexpr char kDevconUpdate[] = ".\\usb\\devcon update ";
constexpr const char* kHardwareIds[] = {"USB\\VID_2843&PID_0000&REV_0001", "USB\\VID_0B1B&PID_0101&REV_0001",
                                        "USB\\VID_0B1B&PID_0102&REV_0001", "USB\\VID_0B1B&PID_0103&REV_0001",
                                        "USB\\VID_0B1B&PID_0104&REV_0001"};

// The time the setup gets before the devices are updated, and the devcon commands before the program
// ends.
constexpr DWORD kSetupPauseMs = 8000;
constexpr DWORD kDevconPauseMs = 10000;

// Starts a command minimised and not activated; one that does not start shows its box.
bool Start(const std::string& command) {
    const UINT result = ::WinExec(command.c_str(), SW_SHOWMINNOACTIVE);
    // WinExec reports success with a value above 31, so 0 to 31 are error codes.
    if (result <= 31) {
        AfxMessageBox(InstallErrorText(result).c_str(), MB_OK);
        return false;
    }
    return true;
}

} // namespace

std::string InstallErrorText(UINT startResult) {
    std::string text = "Erro na instalação do driver USB"_ansi;
    switch (startResult) {
    case 0:
        text += "The system is out of memory or resources.";
        break;
    case ERROR_FILE_NOT_FOUND:
        text += "The specified file was not found.";
        break;
    case ERROR_PATH_NOT_FOUND:
        text += "The specified path was not found.";
        break;
    case ERROR_BAD_FORMAT:
        text += "The .EXE file is invalid.";
        break;
    default:
        break;
    }
    return text;
}

CPortliftDlg::CPortliftDlg(CWnd* parent)
    : CDialog(IDD_PORTLIFT_DIALOG, parent),
      m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr) {}

BOOL CPortliftDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    std::string aboutItem;
    // Without the string resource, the menu gets neither the separator nor the item.
    if (AfxLoadString(IDS_ABOUTBOX, aboutItem) && !aboutItem.empty()) {
        if (HMENU menu = GetSystemMenu(FALSE)) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, aboutItem.c_str());
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    InstallDriver();
    // Ends the modal loop whether or not the installation succeeded; DoModal then returns to
    // InitInstance.
    OnCancel();
    return TRUE;
}

void CPortliftDlg::InstallDriver() {
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        ::SetCurrentDirectoryA(folder.c_str());
    }
    char setup[128];
    // The finished command is 76 characters long, so it fits the buffer with its terminator.
    // Longer constants must stay under 128, or snprintf cuts off the end of the INF path.
    std::snprintf(setup, sizeof setup, "%s %s %d %s", kSetupCommand, kInstallSection, kInstallMode, kInfFile);
    if (!Start(setup)) {
        return;
    }
    ::Sleep(kSetupPauseMs);
    for (const char* id : kHardwareIds) {
        // The quotes keep each hardware id, with its ampersands, as one argument. Start's result
        // is dropped so that the remaining ids still get their turn.
        Start(std::string(kDevconUpdate) + kInfFile + " \"" + id + "\"");
    }
    ::Sleep(kDevconPauseMs);
}

std::string CPortliftDlg::ProgramFolder() const {
    char path[4096];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    // A result equal to the buffer size means the path was truncated, so it counts as unknown,
    // like 0.
    if (n == 0 || n >= sizeof path) {
        return {};
    }
    std::string folder(path, n);
    const size_t sep = folder.find_last_of("\\/");
    if (sep == std::string::npos) {
        return {};
    }
    // "C:\Setup\app.exe" becomes "C:\Setup". A separator at position 0 is kept, since erasing it
    // would leave an empty path, which the caller takes as unknown.
    folder.erase(sep == 0 ? 1 : sep);
    return folder;
}

void CPortliftDlg::OnSysCommand(UINT id, LPARAM lParam) {
    // The mask clears the low four bits: 0x0013 becomes 0x0010 and still opens the about box.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CDialog about(IDD_ABOUTBOX, this);
        about.DoModal();
    } else {
        CDialog::OnSysCommand(id, lParam);
    }
}

// Minimised, the dialog shows its icon in the middle of what is left of it.
void CPortliftDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    // The added 1 rounds an odd remainder up: a 37-pixel width with a 32-pixel icon gives (37 - 32
    // + 1) / 2 = 3.
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &ps);
}

// The icon shown while the minimised dialog is dragged.
HCURSOR CPortliftDlg::OnQueryDragIcon() {
    return m_hIcon;
}

BEGIN_MESSAGE_MAP(CPortliftDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()
