/*
 * Logs the messages that reach one window by putting a generated procedure in front of the
 * window's own, together with the redraw calls made on that window. A message goes from the window
 * to Link::Method and on to Arrive, which logs it, calls the previous procedure and then fills in
 * the result. Redraw calls come through one observer shared by the live spies and land in the same
 * log, numbered from the same counter.
 */
#include "platform/testing/Spy.h"

#include "platform/win32/user/host.h"

#include <algorithm>
#include <memory>

namespace platform::testing {

// The spy's place in the window's chain of procedures. When the spy ends while a later subclass
// still calls it, the link stays and only passes messages on.
struct MessageSpy::Link {
    HWND hwnd;
    WNDPROC previous;
    WNDPROC instance;
    MessageSpy* spy;

    static LRESULT Method(void* self, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* link = static_cast<Link*>(self);
        if (link->spy) {
            return link->spy->Arrive(*link, msg, wParam, lParam);
        }
        return CallWindowProcA(link->previous, hwnd, msg, wParam, lParam);
    }
};

namespace {
// Links are only added here, so they stay allocated until the program exits: a later subclass may
// keep calling their instance for as long as the window lives.
std::vector<std::unique_ptr<MessageSpy::Link>>& OrphanLinks() {
    static std::vector<std::unique_ptr<MessageSpy::Link>> v;
    return v;
}

// One counter for all spies. The first number given is 1, so the default order of 0 marks an entry
// that was never numbered.
uint64_t NextOrder() {
    static uint64_t order = 0;
    return ++order;
}

// The spies alive, in order of creation; one observer serves them all, whatever order they end in.
std::vector<MessageSpy*>& LiveSpies() {
    static std::vector<MessageSpy*> v;
    return v;
}

user::RedrawObserver& PreviousRedrawObserver() {
    static user::RedrawObserver previous;
    return previous;
}
} // namespace

// The first spy installs the observer and keeps the one it replaces; the last spy to go puts that
// one back. Spies in between only join or leave the list.
void MessageSpy::ObserveRedraws(MessageSpy* spy, bool on) {
    std::vector<MessageSpy*>& spies = LiveSpies();
    if (on) {
        if (spies.empty()) {
            PreviousRedrawObserver() = user::SetRedrawObserver([](HWND hwnd, UINT flags) {
                // A spy may go while another is told.
                const std::vector<MessageSpy*> now = LiveSpies();
                for (MessageSpy* s : now) {
                    s->Redrawn(hwnd, flags);
                }
                if (PreviousRedrawObserver()) {
                    PreviousRedrawObserver()(hwnd, flags);
                }
            });
        }
        spies.push_back(spy);
        return;
    }
    spies.erase(std::remove(spies.begin(), spies.end(), spy), spies.end());
    if (spies.empty()) {
        user::SetRedrawObserver(std::move(PreviousRedrawObserver()));
        // The move need not leave the stored observer empty, so it is emptied explicitly.
        PreviousRedrawObserver() = nullptr;
    }
}

MessageSpy::MessageSpy(HWND hwnd) : link_(new Link{hwnd, nullptr, nullptr, this}) {
    // The link has to exist first, because the instance is bound to it. The swap below then yields
    // the procedure to pass messages on to.
    link_->instance = MakeObjectInstance(&Link::Method, link_);
    link_->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link_->instance)));
    ObserveRedraws(this, true);
}

MessageSpy::~MessageSpy() {
    ObserveRedraws(this, false);
    HWND hwnd = link_->hwnd;
    // Only while the window still points at this instance can the previous procedure be restored
    // without cutting out a later subclass. With spies A and then B on one window, ending A first
    // leaves its link in the chain; ending B later puts A's instance back, which just forwards.
    bool onTop =
        IsWindow(hwnd) && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == link_->instance;
    if (!IsWindow(hwnd) || onTop) {
        if (onTop) {
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link_->previous));
        }
        FreeObjectInstance(link_->instance);
        delete link_;
        return;
    }
    link_->spy = nullptr;
    OrphanLinks().emplace_back(link_);
}

LRESULT MessageSpy::Arrive(Link& link, UINT msg, WPARAM wParam, LPARAM lParam) {
    size_t index = log_.size();
    // The entry takes its place before the call, so messages sent during the handling follow it.
    // An index is kept instead of a reference because those messages may make the vector
    // reallocate.
    log_.push_back({msg, wParam, lParam, 0, NextOrder()});
    LRESULT result = CallWindowProcA(link.previous, link.hwnd, msg, wParam, lParam);
    if (index < log_.size()) {
        log_[index].result = result;
    }
    return result;
}

std::vector<UINT> MessageSpy::Messages(std::initializer_list<UINT> only) const {
    std::vector<UINT> out;
    for (const Entry& e : log_) {
        const bool wanted = only.size() == 0 ? e.msg != kRedrawWindow
                                             : std::find(only.begin(), only.end(), e.msg) != only.end();
        if (wanted) {
            out.push_back(e.msg);
        }
    }
    return out;
}

// The observer reports redraws of other windows too, so they are filtered here. The flags go into
// wParam, where Redraws reads them.
void MessageSpy::Redrawn(HWND hwnd, UINT flags) {
    if (hwnd == link_->hwnd) {
        log_.push_back({kRedrawWindow, flags, 0, 0, NextOrder()});
    }
}

std::vector<UINT> MessageSpy::Redraws() const {
    std::vector<UINT> out;
    for (const Entry& e : log_) {
        if (e.msg == kRedrawWindow) {
            out.push_back(UINT(e.wParam));
        }
    }
    return out;
}

bool MessageSpy::Received(UINT msg) const {
    return std::any_of(log_.begin(), log_.end(), [msg](const Entry& e) { return e.msg == msg; });
}

} // namespace platform::testing
