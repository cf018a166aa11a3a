// Receivers of skin commands for the tests of the send operations and broadcasts: controls and plain
// windows that write each skin command they get into one shared log, in order, answer from a table, and
// may run an action (freeing forms, controls, providers...) the first time a given command reaches them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/win32/win32.h"
#include "skin/core/sMessages.h"

namespace skin::testing {

// "<name> <code>" for every skin command but the SCMD_ISSKINNED question.
using CommandLog = std::vector<std::string>;

class Receiver {
public:
    Receiver(std::string Name, CommandLog& Log) : name_(std::move(Name)), log_(&Log) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // The answer to SCMD_ISSKINNED (1: skinned).
    LRESULT Skinned = 0;
    std::map<uint16_t, LRESULT> Answers;
    // Runs once, after the first command `ActionCode` is logged. It may free the receiver's control.
    uint16_t ActionCode = SCMD_REFRESH;
    std::function<void()> Action;
    // Every skin command received, the ISSKINNED question included.
    std::vector<vcl::TMessage> Received;

    // The answer, or false when Msg is not a skin command.
    bool Take(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
        if (Msg != SM_ALPHACMD)
            return false;
        Received.push_back(vcl::TMessage{Msg, WParam, LParam, 0});
        const uint16_t code = SkinCommandCode(WParam);
        if (code == SCMD_ISSKINNED) {
            Result = Skinned;
            return true;
        }
        log_->push_back(name_ + " " + std::to_string(code));
        auto it = Answers.find(code);
        Result = it == Answers.end() ? 0 : it->second;
        if (code == ActionCode && Action && !fired_) {
            fired_ = true;
            Action();
        }
        return true;
    }

private:
    std::string name_;
    CommandLog* log_;
    bool fired_ = false;
};

// A receiver in front of a control's WindowProc: skin commands stop here, the rest go on. It outlives
// the control (the fixture keeps it), so a control freed inside its own command is no trouble.
class ControlReceiver : public Receiver {
public:
    ControlReceiver(vcl::TControl* Control, std::string Name, CommandLog& Log)
        : Receiver(std::move(Name), Log), previous_(Control->WindowProc) {
        Control->WindowProc = vcl::MakeMethod(this, &ControlReceiver::Handle);
    }

    void Handle(vcl::TMessage& Message) {
        if (!Take(Message.Msg, Message.WParam, Message.LParam, Message.Result))
            previous_(Message);
    }

private:
    vcl::TWndMethod previous_;
};

// A plain top-level or child window that receives skin commands.
class WindowReceiver : public Receiver {
public:
    static constexpr const char* kClass = "CommandsReceiver";

    // Registers the class (the window manager forgets classes between tests).
    static void Register() {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowReceiver::Proc;
        wc.lpszClassName = kClass;
        RegisterClassExA(&wc);
    }

    WindowReceiver(std::string Name, CommandLog& Log, DWORD Style, HWND Parent = nullptr)
        : Receiver(std::move(Name), Log) {
        Handle = CreateWindowExA(0, kClass, "", Style, 0, 0, 40, 30, Parent, nullptr, nullptr, nullptr);
        Windows()[Handle] = this;
    }
    ~WindowReceiver() {
        Windows().erase(Handle);
        if (IsWindow(Handle))
            DestroyWindow(Handle);
    }

    HWND Handle = nullptr;

private:
    static std::map<HWND, WindowReceiver*>& Windows() {
        static std::map<HWND, WindowReceiver*> windows;
        return windows;
    }
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        auto it = Windows().find(Wnd);
        LRESULT result = 0;
        if (it != Windows().end() && it->second->Take(Msg, WParam, LParam, result))
            return result;
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
};

} // namespace skin::testing
