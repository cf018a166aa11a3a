// The provider's window procedure is one dispatch over small handlers, one per message. Its two files
// each hold the handlers of their messages; this is the table they share.
#pragma once

#include <span>

#include "platform/vcl/Messages.h"

namespace skin {

class TsSkinProvider;

namespace wndproc {

using THandler = void (*)(TsSkinProvider& Provider, vcl::TMessage& Message);

struct THandlerEntry {
    UINT Msg;
    THandler Handler;
};

// The handlers of the menus, system commands, mouse and messages of other programs
// (sSkinProvider_Commands.cpp).
std::span<const THandlerEntry> CommandHandlers();

// Ends the provider's outline drag, if one runs, without moving the form: its window is going away.
void DropOutlineDrag(TsSkinProvider& Provider);

// Holds Flag at Value for the life of the scope and then gives it its old value back.
template <class T> class TFlagScope {
public:
    TFlagScope(T& Flag, T Value) : flag_(Flag), old_(Flag) { flag_ = Value; }
    ~TFlagScope() { flag_ = old_; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    T& flag_;
    T old_;
};

// The handler of a message in the skinned state, nullptr when it only goes to the saved procedure.
THandler ActiveHandler(UINT Msg);

} // namespace wndproc
} // namespace skin
