// A headless platform on the virtual clock with the test font, message boxes answered and recorded, and
// everything the forms library made taken down after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/user/user_internal.h"

namespace vcltest {

struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

class VclTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::user::ResetForTests();
        platform::clock::UseVirtualClock(0);
        platform::gdi::UseTestFont(true);
        vcl::detail::MessageBoxHook = [this](HWND owner, const char* text, const char* caption, UINT flags) {
            boxes.push_back(Box{owner, text ? text : "", caption ? caption : "", flags});
            return boxAnswer;
        };
    }
    void TearDown() override {
        vcl::DoneApplication();
        vcl::detail::MessageBoxHook = nullptr;
        platform::user::ResetForTests();
    }

    static void Pump() { platform::user::PumpMessages(); }
    // The colour the screen shows at a point (0x00BBGGRR).
    static COLORREF ScreenPixel(int x, int y) {
        HDC dc = GetDC(nullptr);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(nullptr, dc);
        return c;
    }

    std::vector<Box> boxes;
    int boxAnswer = 1;
};

// Records the messages a control's WindowProc sees (in front of whatever was there) and passes them on.
class MessageSpy {
public:
    explicit MessageSpy(vcl::TControl* control) : control_(control), saved_(control->WindowProc) {
        control->WindowProc = vcl::MakeMethod(this, &MessageSpy::Handle);
    }
    ~MessageSpy() {
        if (control_)
            control_->WindowProc = saved_;
    }
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;
    void Detach() {
        control_->WindowProc = saved_;
        control_ = nullptr;
    }
    void Handle(vcl::TMessage& m) {
        log.push_back(m.Msg);
        saved_(m);
    }
    // The recorded messages that are in `interesting`, in order.
    std::vector<UINT> Only(const std::vector<UINT>& interesting) const {
        std::vector<UINT> out;
        for (UINT m : log)
            for (UINT i : interesting)
                if (m == i)
                    out.push_back(m);
        return out;
    }
    std::vector<UINT> log;

private:
    vcl::TControl* control_;
    vcl::TWndMethod saved_;
};

// Puts a function in front of a control's WindowProc for the life of the object; the function gets the
// message and the method it stood in front of.
class Intercept {
public:
    using Fn = std::function<void(vcl::TMessage&, const vcl::TWndMethod& next)>;
    Intercept(vcl::TControl* control, Fn fn)
        : control_(control), fn_(std::move(fn)), saved_(control->WindowProc) {
        control->WindowProc = vcl::MakeMethod(this, &Intercept::Handle);
    }
    ~Intercept() { control_->WindowProc = saved_; }
    Intercept(const Intercept&) = delete;
    Intercept& operator=(const Intercept&) = delete;
    void Handle(vcl::TMessage& m) { fn_(m, saved_); }

private:
    vcl::TControl* control_;
    Fn fn_;
    vcl::TWndMethod saved_;
};

} // namespace vcltest
