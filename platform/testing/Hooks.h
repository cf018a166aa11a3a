// What tests ask of the window manager's hooks.
#pragma once

namespace platform::testing {

// The hooks of kind idHook (WH_CBT, WH_CALLWNDPROC, ...) installed on the user-interface thread and not
// removed yet.
int InstalledHooks(int idHook);

} // namespace platform::testing
