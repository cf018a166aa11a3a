// The kernel32 part of the Win32-shaped API the program uses: time, errors, modules, the command line,
// the version, threads and processes.
#pragma once

#include "platform/rtl/wintypes.h"

#include <string>
#include <vector>

#if __has_include("platform/rtl/Profile.h")
#include "platform/rtl/Profile.h"
#endif

typedef INT_PTR(WINAPI* FARPROC)();

// ---- Errors ----
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_NO_SYSTEM_RESOURCES 1450L

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// ---- Time ----
DWORD WINAPI GetTickCount();
ULONGLONG WINAPI GetTickCount64();
void WINAPI Sleep(DWORD ms);

// ---- Threads and processes ----
DWORD WINAPI GetCurrentThreadId();
DWORD WINAPI GetCurrentProcessId();

// ---- Modules ----
HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI FreeLibrary(HMODULE module);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA

// ---- Current directory ----
// The directory is a Linux folder written as program text (see platform/rtl/Paths.h); a name given to
// SetCurrentDirectoryA may use either separator and any letter case.
#define ERROR_DIRECTORY 267L
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR path);
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA

// ---- Command line ----
LPSTR WINAPI GetCommandLineA();
#define GetCommandLine GetCommandLineA

// ---- Version ----
typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef LPOSVERSIONINFOA LPOSVERSIONINFO;
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info);
DWORD WINAPI GetVersion();
#define GetVersionEx GetVersionExA

// ---- WOW64 ----
// The pseudo-handle of the calling process.
HANDLE WINAPI GetCurrentProcess();
// This process is never a 32-bit process on a 64-bit system: *wow64 is FALSE. Like the real function it
// is absent from "kernel32" for GetProcAddress unless a test presents it (platform/testing/OptionalApis.h).
BOOL WINAPI IsWow64Process(HANDLE process, LPBOOL wow64);

// Registry of the platform's own optional entry points, answered by LoadLibrary/GetProcAddress for
// system library names ("user32.dll", "msimg32.dll", ...), and the program's arguments.
namespace platform::kernel {
// Adds (or replaces) an entry point of a system library; `module` is matched without case and with or
// without ".dll". A null `proc` makes the entry absent.
void RegisterOptionalEntry(const char* module, const char* name, FARPROC proc);
// Makes a whole system library present (LoadLibrary succeeds) or absent.
void SetSystemLibraryPresent(const char* module, bool present);
// The program's arguments (argv[0] first) as GetCommandLineA and ParamStr see them; the list is the
// run-time library's (platform/rtl/CommandLine.h), taken from /proc/self/cmdline unless set.
void SetCommandLine(const std::vector<std::string>& args);
std::vector<std::string> CommandLineArgs();

// What GetVersionExA and GetVersion report: by default NT 6.1 build 7601 "Service Pack 1".
struct ReportedVersion {
    DWORD major = 6;
    DWORD minor = 1;
    DWORD build = 7601;
    DWORD platformId = 2; // VER_PLATFORM_WIN32_NT
    std::string servicePack = "Service Pack 1";
};
void SetReportedVersion(const ReportedVersion& version);
ReportedVersion GetReportedVersion();
} // namespace platform::kernel
