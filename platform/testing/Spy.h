// A message spy: the ordered log of what a window's procedure receives and answers.
#pragma once

#include "platform/win32/user/user.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace platform::testing {

class MessageSpy {
public:
    // A RedrawWindow call on the window, logged among its messages: msg kRedrawWindow, wParam the RDW_*
    // flags. No window message has this number.
    static constexpr UINT kRedrawWindow = 0x10000;

    struct Entry {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        // Place in the arrivals at every message spy alive, so that several spies' logs merge in order.
        uint64_t order = 0;
    };

    // Subclasses `hwnd`; messages sent while the spy lives are logged, in the order they arrive, with
    // the result the window returned. Messages sent from inside another one's handling are logged
    // before it (the log is in order of arrival; the results are filled when each returns). RedrawWindow
    // calls on the window are logged too, in order, when they are made (kRedrawWindow).
    explicit MessageSpy(HWND hwnd);
    // Stops logging. The window keeps working whether or not it still exists.
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    const std::vector<Entry>& Log() const { return log_; }
    // The messages in order, only those listed when a list is given (RedrawWindow calls only when
    // kRedrawWindow is listed).
    std::vector<UINT> Messages(std::initializer_list<UINT> only = {}) const;
    bool Received(UINT msg) const;
    // The flags of each RedrawWindow call on the window, in order.
    std::vector<UINT> Redraws() const;
    void Clear() { log_.clear(); }

    struct Link;

private:
    LRESULT Arrive(Link& link, UINT msg, WPARAM wParam, LPARAM lParam);
    void Redrawn(HWND hwnd, UINT flags);
    static void ObserveRedraws(MessageSpy* spy, bool on);
    Link* link_;
    std::vector<Entry> log_;
};

} // namespace platform::testing
