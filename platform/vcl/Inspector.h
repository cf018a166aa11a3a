// Tells the platform's automation channel and test support what lies behind the forms library's
// windows: control names, classes, captions and the published state a tester looks at.
#pragma once

namespace vcl::detail {
// Registers the forms library's inspector with the platform (the application does it when it starts).
void InstallControlInspector();
} // namespace vcl::detail
