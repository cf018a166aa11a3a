// Test switches for what a program finds of the system: fakes of the optional functions a system may
// lack, and the OS version GetVersionEx reports. Both are scopes: leaving one restores the default (the
// optional functions absent, NT 6.1).
//
// The fakes, found through LoadLibrary/GetProcAddress only:
//   kernel32  IsWow64Process                 the platform's own: never under WOW64
//   user32    AnimateWindow                  the platform's own: shows or hides at once
//   uxtheme   SetWindowTheme                 S_OK
//   dwmapi    DwmIsCompositionEnabled        S_OK, composition as `compositionEnabled` says
//             DwmSetWindowAttribute, DwmSetIconicThumbnail, DwmSetIconicLivePreviewBitmap,
//             DwmInvalidateIconicBitmaps     S_OK
// Every fake of uxtheme and dwmapi records its call (name and window) for OptionalApiCalls().
#pragma once

#include "platform/win32/kernel/kernel.h"

#include <string>
#include <vector>

namespace platform::testing {

struct OptionalApiCall {
    std::string name;
    HWND window = nullptr;
};

class OptionalApis {
public:
    struct Options {
        bool animateWindow = true;
        bool isWow64Process = true;
        bool uxtheme = true;
        bool dwmapi = true;
        bool compositionEnabled = true;
    };
    OptionalApis() : OptionalApis(Options{}) {}
    explicit OptionalApis(const Options& options);
    ~OptionalApis();
    OptionalApis(const OptionalApis&) = delete;
    OptionalApis& operator=(const OptionalApis&) = delete;
};

// The calls of the uxtheme and dwmapi fakes since the last OptionalApis scope began.
std::vector<OptionalApiCall> OptionalApiCalls();

// GetVersionExA and GetVersion report `version` while the scope lives.
class ReportedVersionScope {
public:
    explicit ReportedVersionScope(const platform::kernel::ReportedVersion& version);
    ~ReportedVersionScope();
    ReportedVersionScope(const ReportedVersionScope&) = delete;
    ReportedVersionScope& operator=(const ReportedVersionScope&) = delete;

private:
    platform::kernel::ReportedVersion saved_;
};

} // namespace platform::testing
