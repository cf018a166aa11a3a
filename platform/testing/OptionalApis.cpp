/*
 * Keeps a table of optional system functions, some of them fakes, and registers those a test's
 * options ask for, so that the program finds or misses them at run time. The uxtheme and dwmapi
 * fakes share one process-wide state: the list of calls and the composition flag. Starting a scope
 * resets that state and then registers the functions; ending it unregisters them but leaves the
 * calls readable until the next scope starts.
 */
#include "platform/testing/OptionalApis.h"

#include "platform/win32/shell/shellapi.h"
#include "platform/win32/user/user.h"

#include <mutex>

namespace platform::testing {
namespace {

struct FakeState {
    std::mutex lock;
    std::vector<OptionalApiCall> calls;
    bool composition = true;
};

FakeState& State() {
    static FakeState s;
    return s;
}

void Record(const char* name, HWND window) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().calls.push_back({name, window});
}

HRESULT WINAPI FakeSetWindowTheme(HWND window, LPCWSTR, LPCWSTR) {
    Record("SetWindowTheme", window);
    return S_OK;
}

HRESULT WINAPI FakeDwmIsCompositionEnabled(BOOL* enabled) {
    Record("DwmIsCompositionEnabled", nullptr);
    if (!enabled) {
        return E_INVALIDARG;
    }
    // Taken only after Record has returned: Record locks the same mutex, which is not recursive,
    // so holding it across that call would deadlock.
    std::lock_guard<std::mutex> guard(State().lock);
    *enabled = State().composition ? TRUE : FALSE;
    return S_OK;
}

HRESULT WINAPI FakeDwmSetWindowAttribute(HWND window, DWORD, LPCVOID, DWORD) {
    Record("DwmSetWindowAttribute", window);
    return S_OK;
}

HRESULT WINAPI FakeDwmSetIconicThumbnail(HWND window, HBITMAP, DWORD) {
    Record("DwmSetIconicThumbnail", window);
    return S_OK;
}

HRESULT WINAPI FakeDwmSetIconicLivePreviewBitmap(HWND window, HBITMAP, POINT*, DWORD) {
    Record("DwmSetIconicLivePreviewBitmap", window);
    return S_OK;
}

HRESULT WINAPI FakeDwmInvalidateIconicBitmaps(HWND window) {
    Record("DwmInvalidateIconicBitmaps", window);
    return S_OK;
}

// The pointer loses its signature here; whoever receives it must cast it back to the function's
// exact type before calling.
template <class F> FARPROC AsProc(F f) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

struct Entry {
    const char* module;
    const char* name;
    FARPROC proc;
};

// Lists the functions that `o` switches on. compositionEnabled adds no entry, as it only changes
// what a fake answers.
std::vector<Entry> Entries(const OptionalApis::Options& o) {
    std::vector<Entry> out;
    if (o.isWow64Process) {
        out.push_back({"kernel32", "IsWow64Process", AsProc(&IsWow64Process)});
    }
    if (o.animateWindow) {
        out.push_back({"user32", "AnimateWindow", AsProc(&AnimateWindow)});
    }
    if (o.uxtheme) {
        out.push_back({"uxtheme", "SetWindowTheme", AsProc(&FakeSetWindowTheme)});
    }
    if (o.dwmapi) {
        out.push_back({"dwmapi", "DwmIsCompositionEnabled", AsProc(&FakeDwmIsCompositionEnabled)});
        out.push_back({"dwmapi", "DwmSetWindowAttribute", AsProc(&FakeDwmSetWindowAttribute)});
        out.push_back({"dwmapi", "DwmSetIconicThumbnail", AsProc(&FakeDwmSetIconicThumbnail)});
        out.push_back(
            {"dwmapi", "DwmSetIconicLivePreviewBitmap", AsProc(&FakeDwmSetIconicLivePreviewBitmap)});
        out.push_back({"dwmapi", "DwmInvalidateIconicBitmaps", AsProc(&FakeDwmInvalidateIconicBitmaps)});
    }
    return out;
}

void RemoveAll() {
    // Default options have every switch on, so this walks the whole table whatever the ending
    // scope had chosen. A new switch that defaults to false would leave its entries registered
    // after the scope.
    for (const Entry& e : Entries(OptionalApis::Options{})) {
        platform::kernel::RegisterOptionalEntry(e.module, e.name, nullptr);
    }
    platform::kernel::SetSystemLibraryPresent("uxtheme", false);
    platform::kernel::SetSystemLibraryPresent("dwmapi", false);
}

} // namespace

OptionalApis::OptionalApis(const Options& options) {
    {
        // The inner block releases the lock before anything is registered, and the state is reset
        // before the fakes can be found.
        std::lock_guard<std::mutex> guard(State().lock);
        State().calls.clear();
        State().composition = options.compositionEnabled;
    }
    for (const Entry& e : Entries(options)) {
        platform::kernel::RegisterOptionalEntry(e.module, e.name, e.proc);
    }
    platform::kernel::SetSystemLibraryPresent("uxtheme", options.uxtheme);
    platform::kernel::SetSystemLibraryPresent("dwmapi", options.dwmapi);
}

OptionalApis::~OptionalApis() {
    RemoveAll();
}

std::vector<OptionalApiCall> OptionalApiCalls() {
    // Held while the returned copy is made, so a fake called on another thread cannot change the
    // list midway.
    std::lock_guard<std::mutex> guard(State().lock);
    return State().calls;
}

// The member initializer reads the current version before the body replaces it, so nested scopes
// unwind to the right value when they end in reverse order.
ReportedVersionScope::ReportedVersionScope(const platform::kernel::ReportedVersion& version)
    : saved_(platform::kernel::GetReportedVersion()) {
    platform::kernel::SetReportedVersion(version);
}

ReportedVersionScope::~ReportedVersionScope() {
    platform::kernel::SetReportedVersion(saved_);
}

} // namespace platform::testing
