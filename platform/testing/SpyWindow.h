// Spy windows: window classes whose windows log every message they receive, in the order it arrives and
// with the result returned, and answer from a table of fixed answers (then from a handler, then as
// DefWindowProcA would). One log serves every spy window and the spy's CBT hook, so the order between
// windows shows in it.
#pragma once

#include "platform/win32/win32.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

struct SpyEntry {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    bool hook = false; // a WH_CBT call: msg is the hook code, wParam and lParam the hook's
};

// A readable name for failure messages: "WM_NCCALCSIZE", "CBT_ACTIVATE", "0x0401".
std::string MessageName(UINT msg);
std::string SpyName(const SpyEntry& e);

// The spy's window procedure, for the classes Register() makes and for tests that register their own.
LRESULT CALLBACK SpyWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class WindowSpy {
public:
    static WindowSpy& Get();

    // Registers the classes "Spy", "SpyDbl" (CS_DBLCLKS) and "SpyBrush" (COLOR_WINDOW background) and
    // starts afresh (Reset). The window manager forgets classes between tests, so each test registers
    // again; false when a class could not be registered.
    static bool Register();
    // An empty log, no answers, no handler, recording on, no hook.
    void Reset();

    void Clear() { log_.clear(); }
    const std::vector<SpyEntry>& Log() const { return log_; }
    // While paused nothing is logged; the windows still answer.
    void Pause(bool pause) { recording_ = !pause; }
    // The names of what was logged (for one window, or all with nullptr), leaving out `ignore`.
    std::vector<std::string> Names(HWND hwnd = nullptr, const std::vector<UINT>& ignore = {}) const;
    // The messages `msg` one window (every window with nullptr) received; hook calls left out.
    std::vector<SpyEntry> For(HWND hwnd, UINT msg) const;

    // A fixed answer to `msg`, for one window or, with nullptr, for every spy window; a window's own
    // answer comes before the common one. Answered messages never reach the handler.
    void Answer(UINT msg, LRESULT result, HWND hwnd = nullptr);
    // A handler for what the table does not answer: true when it answered, with the result in `result`.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)> handler;

    // Logs each WH_CBT call of this thread and passes it on; the hook goes with the next Reset (or with
    // the window manager's reset between tests).
    HHOOK HookCbt();

private:
    friend LRESULT CALLBACK SpyWndProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
    // The index of the new entry, or -1 when not recording.
    long Add(const SpyEntry& e);
    bool Answered(HWND hwnd, UINT msg, LRESULT& result) const;

    std::vector<SpyEntry> log_;
    bool recording_ = true;
    std::map<std::pair<HWND, UINT>, LRESULT> answers_;
    HHOOK hook_ = nullptr;
};

} // namespace platform::testing
