// A message spy: the ordered log of what a window's procedure receives and answers.
#pragma once

#include "platform/win32/user/user.h"

#include <initializer_list>
#include <vector>

namespace platform::testing {

class MessageSpy {
public:
    struct Entry {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    };

    // Subclasses `hwnd`; messages sent while the spy lives are logged, in the order they arrive, with
    // the result the window returned. Messages sent from inside another one's handling are logged
    // before it (the log is in order of arrival; the results are filled when each returns).
    explicit MessageSpy(HWND hwnd);
    // Stops logging. The window keeps working whether or not it still exists.
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    const std::vector<Entry>& Log() const { return log_; }
    // The messages in order, only those listed when a list is given.
    std::vector<UINT> Messages(std::initializer_list<UINT> only = {}) const;
    bool Received(UINT msg) const;
    void Clear() { log_.clear(); }

    struct Link;

private:
    LRESULT Arrive(Link& link, UINT msg, WPARAM wParam, LPARAM lParam);
    Link* link_;
    std::vector<Entry> log_;
};

} // namespace platform::testing
