// The shell (shell32) and OLE start-up (ole32) as far as the program uses them: ShellExecuteA, the shell
// allocator, an empty desktop folder, special folder locations, SHGetFileInfoA and the launch log that
// records what the program started.
//
// How a Windows target becomes a Linux process (ShellExecuteA, WinExec, CreateProcessA):
// - A program is looked up as written (relative names against the directory given, else the current
//   directory), then in the folder of the running program, then in the platform's system folder (where
//   stand-ins of system programs such as RUNDLL32.EXE live: $PLATFORM_SYSTEM_DIR, else the "system"
//   folder beside the running program), then on PATH; letter case is matched as on Windows. A name
//   "X.exe" that does not exist runs "X" (our programs carry no suffix).
// - ".bat" and ".cmd" files run under /bin/sh.
// - "Notepad" (with or without ".exe") opens its parameter, a text file, in the desktop's viewer
//   (xdg-open).
// - Any other existing file is a document and goes to xdg-open.
// Nothing waits for the started process.
#pragma once

#include "platform/rtl/wintypes.h"
#include "platform/win32/kernel/process.h"

#include <string>
#include <vector>

// ---- HRESULT ----
#ifndef S_OK
#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID, IID, CLSID;
typedef const IID& REFIID;
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}
extern const IID IID_IUnknown;
extern const IID IID_IMalloc;
extern const IID IID_IShellFolder;

// ---- OLE start-up ----
HRESULT WINAPI OleInitialize(LPVOID reserved);
void WINAPI OleUninitialize();
HRESULT WINAPI CoInitialize(LPVOID reserved);
HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD coInit);
void WINAPI CoUninitialize();

// ---- Interfaces ----
struct IUnknown {
    virtual HRESULT WINAPI QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG WINAPI AddRef() = 0;
    virtual ULONG WINAPI Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IMalloc : IUnknown {
    virtual void* WINAPI Alloc(SIZE_T size) = 0;
    virtual void* WINAPI Realloc(void* block, SIZE_T size) = 0;
    virtual void WINAPI Free(void* block) = 0;
    virtual SIZE_T WINAPI GetSize(void* block) = 0;
    virtual int WINAPI DidAlloc(void* block) = 0;
    virtual void WINAPI HeapMinimize() = 0;

protected:
    ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;

// Item identifier lists: records each starting with their 16-bit total size, ended by a zero size.
#pragma pack(push, 1)
typedef struct _SHITEMID {
    USHORT cb;
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
#pragma pack(pop)
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef LPITEMIDLIST PIDLIST_ABSOLUTE;

struct IEnumIDList : IUnknown {
    virtual HRESULT WINAPI Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) = 0;
    virtual HRESULT WINAPI Skip(ULONG count) = 0;
    virtual HRESULT WINAPI Reset() = 0;
    virtual HRESULT WINAPI Clone(IEnumIDList** copy) = 0;

protected:
    ~IEnumIDList() = default;
};

#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002
typedef struct _STRRET {
    UINT uType;
    union {
        LPWSTR pOleStr;
        UINT uOffset;
        char cStr[260];
    };
} STRRET, *LPSTRRET;

#define SHGDN_NORMAL 0x0000
#define SHGDN_INFOLDER 0x0001
#define SHGDN_FORPARSING 0x8000
#define SHCONTF_FOLDERS 0x0020
#define SHCONTF_NONFOLDERS 0x0040
#define SHCONTF_INCLUDEHIDDEN 0x0080

struct IShellFolder : IUnknown {
    virtual HRESULT WINAPI ParseDisplayName(HWND owner, void* bindContext, LPWSTR displayName, ULONG* eaten,
                                            LPITEMIDLIST* pidl, ULONG* attributes) = 0;
    virtual HRESULT WINAPI EnumObjects(HWND owner, DWORD flags, IEnumIDList** list) = 0;
    virtual HRESULT WINAPI BindToObject(LPCITEMIDLIST pidl, void* bindContext, REFIID iid, void** out) = 0;
    virtual HRESULT WINAPI BindToStorage(LPCITEMIDLIST pidl, void* bindContext, REFIID iid, void** out) = 0;
    virtual HRESULT WINAPI CompareIDs(LPARAM param, LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) = 0;
    virtual HRESULT WINAPI CreateViewObject(HWND owner, REFIID iid, void** out) = 0;
    virtual HRESULT WINAPI GetAttributesOf(UINT count, LPCITEMIDLIST* pidls, ULONG* attributes) = 0;
    virtual HRESULT WINAPI GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST* pidls, REFIID iid,
                                         UINT* reserved, void** out) = 0;
    virtual HRESULT WINAPI GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD flags, LPSTRRET name) = 0;
    virtual HRESULT WINAPI SetNameOf(HWND owner, LPCITEMIDLIST pidl, LPCWSTR name, DWORD flags,
                                     LPITEMIDLIST* newPidl) = 0;

protected:
    ~IShellFolder() = default;
};
typedef IShellFolder* LPSHELLFOLDER;

HRESULT WINAPI SHGetMalloc(LPMALLOC* malloc);
HRESULT WINAPI SHGetDesktopFolder(IShellFolder** folder);

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_DRIVES 0x0011
#define CSIDL_APPDATA 0x001A
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
// The answered list comes from the shell allocator; only the desktop (an empty list) is known here.
HRESULT WINAPI SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* pidl);

typedef struct _SHFILEINFOA {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    CHAR szDisplayName[260];
    CHAR szTypeName[80];
} SHFILEINFOA;
typedef SHFILEINFOA SHFILEINFO;

#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_ICONLOCATION 0x000001000
#define SHGFI_EXETYPE 0x000002000
#define SHGFI_SYSICONINDEX 0x000004000
#define SHGFI_LINKOVERLAY 0x000008000
#define SHGFI_SELECTED 0x000010000
#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_SHELLICONSIZE 0x000000004
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010
// SHGFI_DISPLAYNAME and SHGFI_TYPENAME fill the names, SHGFI_ATTRIBUTES the folder bit. There is no
// system image list: SHGFI_SYSICONINDEX answers 0 (iIcon is still 0 for a file, 1 for a folder).
// SHGFI_ICON makes hIcon a new icon (the caller destroys it), 32 x 32 or with SHGFI_SMALLICON 16 x 16:
// the program's own icon for the program's own file, the system's application icon for anything else.
DWORD_PTR WINAPI SHGetFileInfoA(LPCSTR path, DWORD fileAttributes, SHFILEINFOA* info, UINT infoSize,
                                UINT flags);
#define SHGetFileInfo SHGetFileInfoA

// ---- Starting things ----
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_DLLNOTFOUND 32
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31

// Results above 32 mean success.
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT show);
#define ShellExecute ShellExecuteA

namespace platform::shell {

// One launch the program asked for.
struct LaunchRecord {
    std::string api;         // "ShellExecute", "WinExec", "CreateProcess"
    std::string target;      // the program or document as the caller named it (ShellExecute's file, or
                             // the first token of the command line)
    std::string parameters;  // the rest, as given
    std::string commandLine; // WinExec/CreateProcess: the whole command line as given
    std::string verb;        // ShellExecute's operation ("" for none)
    std::string directory;   // the directory given ("" for none)
    int show = 0;
    // What it became: "program", "batch", "viewer" (Notepad), "document", or "" when nothing was found.
    std::string kind;
    std::vector<std::string> argv; // the Linux command (UTF-8); empty when nothing was found
    bool started = false;          // a process was really started
    long result = 0;               // what the call answered
};
std::vector<LaunchRecord> LaunchLog();
void ClearLaunchLog();
// With record-only on, launches are resolved, answered and recorded but nothing is started.
void SetRecordOnly(bool on);
bool RecordOnly();
// The folder of the system programs' stand-ins (empty: $PLATFORM_SYSTEM_DIR, else "system" beside the
// running program).
void SetSystemFolder(const std::string& nativePath);

} // namespace platform::shell
