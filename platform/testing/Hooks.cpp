/*
 * Lets tests ask the window layer for its hook count.
 */
#include "platform/testing/Hooks.h"

#include "platform/win32/user/host.h"

namespace platform::testing {

int InstalledHooks(int idHook) {
    return user::InstalledHookCount(idHook);
}

} // namespace platform::testing
