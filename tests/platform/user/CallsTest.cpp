// The calls a skinning layer binds or calls directly: resource strings, icons and the predefined
// check-box bitmap, wide window text, WM_COPYDATA between windows, the optional entry points found and
// not found by name (and the test switch that presents fakes of them), the reported OS version, the
// shell's file icon, and the 32-bit window longs refusing a window procedure on 64-bit.
#include "UserTest.h"

#include "../gdi/ImageFiles.h"
#include "platform/rtl/CommandLine.h"
#include "platform/rtl/Resources.h"
#include "platform/testing/OptionalApis.h"
#include "platform/win32/controls/commctrl.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/shell/shellapi.h"

#include <cstring>
#include <string>

using namespace usertest;

namespace {

using Calls = UserTest;

// Registers a string under its id written as a name, for example "#61001". The bytes are stored
// without a NUL, so the terminator that the tests find comes from LoadStringA.
void AddString(UINT id, const std::string& text) {
    platform::res::Add("STRING", "#" + std::to_string(id),
                       std::vector<unsigned char>(text.begin(), text.end()));
}

TEST_F(Calls, LoadStringCopiesTheTableEntryCutToTheBuffer) {
    AddString(61001, "Conex\xE3o perdida");
    AddString(61002, "");
    struct Case {
        UINT id;
        int room;
        const char* expected;
        int length;
    };
    const Case cases[] = {
        {61001, 64, "Conex\xE3o perdida", 15}, // Windows-1252 bytes as they are
        {61001, 6, "Conex", 5},                // cut, always terminated
        {61001, 1, "", 0},                     // room for the NUL only
        {61002, 16, "", 0},                    // an empty entry
        {61999, 16, "", 0},                    // no such id
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The filler makes a missing terminator visible: the comparison would run on into the x
        // characters.
        std::memset(buffer, 'x', sizeof buffer);
        // The result counts the characters copied without the NUL, so a room of 6 gives 5.
        EXPECT_EQ(LoadStringA(nullptr, c.id, buffer, c.room), c.length) << c.id << " in " << c.room;
        EXPECT_STREQ(buffer, c.expected) << c.id << " in " << c.room;
    }
    char untouched = 'x';
    // With no room at all nothing is written, not even the terminator.
    EXPECT_EQ(LoadStringA(nullptr, 61001, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
}

// Pixel of a bitmap as 0x00BBGGRR.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    // The old bitmap goes back before the DC is deleted. A bitmap still selected into a DC cannot
    // be deleted by its owner.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST_F(Calls, CheckBoxesBitmapIsAGridOfTwelveThirteenPixelCells) {
    HBITMAP boxes = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES));
    ASSERT_NE(boxes, nullptr);
    BITMAP info = {};
    ASSERT_TRUE(GetObjectA(boxes, sizeof info, &info));
    EXPECT_EQ(info.bmWidth / 4, 13);
    EXPECT_EQ(info.bmHeight / 3, 13);
    // The divisions above would also give 13 for a slightly larger sheet, for example 55 / 4, so
    // the exact size is checked too.
    EXPECT_EQ(info.bmWidth, 52);
    EXPECT_EQ(info.bmHeight, 39);

    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The middle of a 13-pixel cell is at offset 6, so row 1, column 2 is read at (32,19).
    auto centre = [&](int row, int column) { return BitmapPixel(boxes, column * 13 + 6, row * 13 + 6); };
    // Pixels of the checked cell unlike those of the clear one: the check mark or dot.
    auto marked = [&](int row, int checked, int clear) {
        int n = 0;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                n += BitmapPixel(boxes, checked * 13 + x, row * 13 + y) !=
                     BitmapPixel(boxes, clear * 13 + x, row * 13 + y);
            }
        }
        return n;
    };
    for (int row = 0; row < 3; ++row) {
        // Clear and pushed cells differ in the well: window colour, then face.
        EXPECT_EQ(centre(row, 0), window) << "row " << row;
        EXPECT_EQ(centre(row, 2), face) << "row " << row;
        // Columns 0 and 1 are the clear and checked cells, and 2 and 3 the same two pushed. Four
        // differing pixels are enough, so the exact shape of the mark is left open.
        EXPECT_GE(marked(row, 1, 0), 4) << "row " << row;
        EXPECT_GE(marked(row, 3, 2), 4) << "row " << row;
    }
    // A check box is square to its corner; a radio button is round, so its corner shows the face.
    EXPECT_NE(BitmapPixel(boxes, 0, 0), face);
    EXPECT_EQ(BitmapPixel(boxes, 0, 13), face);
    DeleteObject(boxes);

    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(32700)), nullptr); // a predefined bitmap not provided
}

TEST_F(Calls, LoadIconGivesSharedSystemAndProgramIcons) {
    HICON app = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_NE(app, nullptr);
    // Asking again gives the same handle. The icon is shared, so the test does not destroy it.
    EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), app);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(app, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAP bm = {};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    // GetIconInfo hands out new bitmaps that belong to the caller, so both are deleted although
    // the icon is not.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(LoadIconA(nullptr, "NOSUCHICON"), nullptr);
}

TEST_F(Calls, WideWindowTextConvertsFromWindows1252) {
    HWND w = Create(WS_POPUP, 0, 0, 50, 50, nullptr, 0, "Spy", "A\xE7\xE3o \x80");
    wchar_t text[16];
    // Six characters, with the byte 80 becoming the euro sign U+20AC.
    EXPECT_EQ(GetWindowTextW(w, text, 16), 6);
    EXPECT_EQ(std::wstring(text), std::wstring(L"A\u00E7\u00E3o \u20AC"));
    // A room of 3 holds two characters and the terminator.
    EXPECT_EQ(GetWindowTextW(w, text, 3), 2);
    EXPECT_EQ(std::wstring(text), std::wstring(L"A\u00E7"));
    // The buffer still holds text from the call before, so the empty string checked next shows
    // that it was written even though the call failed.
    EXPECT_EQ(GetWindowTextW(nullptr, text, 16), 0);
    EXPECT_EQ(text[0], L'\0');
}

// A copy of what the receiving window saw, kept so that the test can compare it after the send has
// returned.
struct Received {
    HWND from = nullptr;
    ULONG_PTR kind = 0;
    std::string data;
};
// The window procedure is a plain function with no access to the test object, so the result passes
// through a global.
Received g_received;

LRESULT CALLBACK CopyDataReceiver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_received.from = reinterpret_cast<HWND>(wParam);
        g_received.kind = cds->dwData;
        // The bytes are copied because the sender's pointer is valid only while the message is
        // handled. The length comes from cbData, so a NUL does not end the copy.
        g_received.data.assign(static_cast<const char*>(cds->lpData), cds->cbData);
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(Calls, CopyDataReachesAnotherWindowOfTheProcessDuringTheSend) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CopyDataReceiver;
    wc.lpszClassName = "CopyDataReceiver";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND receiver = CreateWindowExA(0, "CopyDataReceiver", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    HWND sender = Create(WS_POPUP, 0, 0, 10, 10);
    // Cleared first, so that a match below can only come from this send.
    g_received = {};
    std::string skin = "skin record\0with a NUL";
    skin.push_back('\0');
    // The record points into the string instead of owning a copy. SendMessageA returns after the
    // receiver has finished, so the string lives long enough.
    COPYDATASTRUCT cds = {7, static_cast<DWORD>(skin.size()), skin.data()};
    EXPECT_EQ(
        SendMessageA(receiver, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&cds)),
        TRUE);
    EXPECT_EQ(g_received.from, sender);
    EXPECT_EQ(g_received.kind, 7u);
    EXPECT_EQ(g_received.data, skin);
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(receiver);
    UnregisterClassA("CopyDataReceiver", nullptr);
}

// Turns an address found by name into a typed function pointer. F must match the function's real
// signature and calling convention, as nothing checks it. An absent name gives null, so callers
// test the result before calling it. The step through void (*)() avoids a direct cast between
// unlike function types, which compilers may warn about.
template <class F> F Bind(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// What GetProcAddress answers for a library and name: found, or the library or the name absent.
enum class Found { yes, noName, noLibrary };

// The library is tried first, so a missing one is reported as noLibrary whatever the name. The
// address is only compared with null after the library is freed, never called.
Found Lookup(const char* library, const char* name) {
    HMODULE module = LoadLibraryA(library);
    if (!module) {
        return Found::noLibrary;
    }
    FARPROC proc = GetProcAddress(module, name);
    FreeLibrary(module);
    return proc ? Found::yes : Found::noName;
}

struct Binding {
    const char* library;
    const char* name;
    Found byDefault;
};

// The same table is checked three times: without the fakes, with them, and after they are gone. An
// entry added here needs a fake too, unless it is found by default, since the middle pass expects
// yes for all of them.
const Binding kBindings[] = {
    {"user32.dll", "GetScrollBarInfo", Found::yes},
    {"comctl32.dll", "InitializeFlatSB", Found::yes},
    {"comctl32.dll", "UninitializeFlatSB", Found::yes},
    {"user32.dll", "AnimateWindow", Found::noName},
    {"kernel32.dll", "IsWow64Process", Found::noName},
    {"uxtheme.dll", "SetWindowTheme", Found::noLibrary},
    {"DWMAPI.DLL", "DwmIsCompositionEnabled", Found::noLibrary},
    {"DWMAPI.DLL", "DwmSetWindowAttribute", Found::noLibrary},
    {"DWMAPI.DLL", "DwmSetIconicThumbnail", Found::noLibrary},
    {"DWMAPI.DLL", "DwmSetIconicLivePreviewBitmap", Found::noLibrary},
    {"DWMAPI.DLL", "DwmInvalidateIconicBitmaps", Found::noLibrary},
};

TEST_F(Calls, OptionalFunctionsAreFoundOrAbsentByName) {
    for (const Binding& b : kBindings) {
        EXPECT_EQ(Lookup(b.library, b.name), b.byDefault) << b.library << " " << b.name;
    }
    {
        // The fakes last as long as this object, so the braces decide when they end.
        platform::testing::OptionalApis fakes;
        for (const Binding& b : kBindings) {
            EXPECT_EQ(Lookup(b.library, b.name), Found::yes) << b.library << " " << b.name;
        }
    }
    // Leaving the switch makes them absent again.
    for (const Binding& b : kBindings) {
        EXPECT_EQ(Lookup(b.library, b.name), b.byDefault) << b.library << " " << b.name;
    }
    {
        // Options not touched keep their fakes, as IsWow64Process shows. Switching off uxtheme
        // removes a whole library, while switching off AnimateWindow removes one name from a
        // library that still loads, so the two answers differ.
        platform::testing::OptionalApis::Options only;
        only.uxtheme = false;
        only.animateWindow = false;
        platform::testing::OptionalApis fakes(only);
        EXPECT_EQ(Lookup("uxtheme.dll", "SetWindowTheme"), Found::noLibrary);
        EXPECT_EQ(Lookup("user32.dll", "AnimateWindow"), Found::noName);
        EXPECT_EQ(Lookup("kernel32.dll", "IsWow64Process"), Found::yes);
    }
}

TEST_F(Calls, PresentedFakesAnswerAsTheirOptionsSay) {
    platform::testing::OptionalApis::Options options;
    options.compositionEnabled = false;
    platform::testing::OptionalApis fakes(options);
    // The table above spells this library in capitals; both spellings find it.
    HMODULE dwm = LoadLibraryA("dwmapi.dll");
    ASSERT_NE(dwm, nullptr);
    using IsEnabled = HRESULT(WINAPI*)(BOOL*);
    auto isEnabled = Bind<IsEnabled>(dwm, "DwmIsCompositionEnabled");
    ASSERT_NE(isEnabled, nullptr);
    // Starts as TRUE, so the FALSE checked below must have been written by the call.
    BOOL on = TRUE;
    EXPECT_EQ(isEnabled(&on), S_OK);
    EXPECT_FALSE(on);
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    auto setAttribute = Bind<SetAttribute>(dwm, "DwmSetWindowAttribute");
    BOOL value = TRUE;
    EXPECT_EQ(setAttribute(w, 2, &value, sizeof value), S_OK);
    FreeLibrary(dwm);
    // The list is taken before AnimateWindow is used and holds the two calls made so far, in
    // order. It can still be read after the library is freed.
    auto calls = platform::testing::OptionalApiCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].name, "DwmSetWindowAttribute");
    EXPECT_EQ(calls[1].window, w);

    // AnimateWindow ends where the animation would: hidden, shown again, and fails when already there.
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using Animate = BOOL(WINAPI*)(HWND, DWORD, DWORD);
    auto animate = Bind<Animate>(user32, "AnimateWindow");
    ASSERT_NE(animate, nullptr);
    // The window starts visible, so hiding it succeeds once and fails the second time, and showing
    // it then succeeds again.
    EXPECT_TRUE(animate(w, 200, AW_BLEND | AW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(animate(w, 200, AW_BLEND | AW_HIDE));
    EXPECT_TRUE(animate(w, 200, AW_BLEND));
    EXPECT_TRUE(IsWindowVisible(w));

    BOOL wow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
}

TEST_F(Calls, FlatScrollBarCallsChangeNothing) {
    HWND w = Create(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100);
    RECT before, after;
    // The client area is measured before and after, since a change to the scroll bar's width would
    // alter it.
    GetClientRect(w, &before);
    EXPECT_TRUE(InitializeFlatSB(w));
    EXPECT_EQ(UninitializeFlatSB(w), S_OK);
    GetClientRect(w, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_FALSE(InitializeFlatSB(nullptr));
}

TEST_F(Calls, ReportedVersionFollowsTheSwitchWhileItLasts) {
    {
        // The reported version is replaced for as long as the scope object lives. The block ends
        // before the second query, which must then see the usual version again.
        platform::kernel::ReportedVersion xp;
        xp.major = 5;
        xp.minor = 1;
        xp.build = 2600;
        xp.servicePack = "Service Pack 3";
        platform::testing::ReportedVersionScope scope(xp);
        OSVERSIONINFOA v = {};
        // GetVersionExA uses this size to tell which structure it was given, so it has to be set
        // before the call.
        v.dwOSVersionInfoSize = sizeof v;
        ASSERT_TRUE(GetVersionExA(&v));
        EXPECT_EQ(v.dwMajorVersion, 5u);
        EXPECT_EQ(v.dwMinorVersion, 1u);
        EXPECT_EQ(v.dwBuildNumber, 2600u);
        EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
        EXPECT_STREQ(v.szCSDVersion, "Service Pack 3");
        // The low byte is the major version and the next one the minor, so 5.1 reads as 0x0105.
        EXPECT_EQ(GetVersion() & 0xFFFF, 0x0105u);
    }
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    EXPECT_EQ(v.dwMajorVersion, 6u);
    EXPECT_EQ(v.dwBuildNumber, 7601u);
}

TEST_F(Calls, CommandLineOfTheTestSwitchIsWhatGetCommandLineAnswers) {
    // The command line belongs to the whole process, so it is saved and put back for later tests.
    // The check in between is non-fatal, so the restore runs even when it fails.
    std::vector<std::string> saved = platform::kernel::CommandLineArgs();
    vcl::SetCommandLineForTesting("\"C:\\Program Files\\ferrinax.exe\" /acpreview");
    EXPECT_STREQ(GetCommandLineA(), "\"C:\\Program Files\\ferrinax.exe\" /acpreview");
    platform::kernel::SetCommandLine(saved);
}

// The colour of an icon's pixel (0x00BBGGRR) and its size.
std::pair<COLORREF, int> IconLook(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) {
        // A size of 0 matches none of the widths the test expects, so a bad handle fails there.
        return {0, 0};
    }
    BITMAP bm = {};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    // The middle pixel is read before the bitmap is deleted. Both bitmaps are copies made for this
    // function to release.
    COLORREF c = BitmapPixel(info.hbmColor, bm.bmWidth / 2, bm.bmHeight / 2);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return {c, bm.bmWidth};
}

TEST_F(Calls, ShellFileIconIsTheProgramsOwnForItsFile) {
    using namespace imagefiles;
    // An opaque green icon at both sizes stands for the program's icon.
    auto green = [](int, int) { return 0xFF00C000u; };
    auto none = [](int, int) { return false; };
    platform::res::Add(
        "ICON", "MAINICON",
        IconFile({{32, 32, IconDib(32, 32, 32, green, none)}, {16, 16, IconDib(16, 16, 32, green, none)}}));
    char own[4096];
    // The path of the running program, which the first two cases use to ask for its own icon.
    ASSERT_GT(GetModuleFileNameA(nullptr, own, sizeof own), 0u);
    struct Case {
        const char* path;
        UINT size;
        bool programs;
        int width;
    };
    const Case cases[] = {{own, SHGFI_LARGEICON, true, 32},
                          {own, SHGFI_SMALLICON, true, 16},
                          {"/", SHGFI_LARGEICON, false, 32},
                          {"/", SHGFI_SMALLICON, false, 16}};
    for (const Case& c : cases) {
        SHFILEINFOA info = {};
        ASSERT_NE(SHGetFileInfoA(c.path, 0, &info, sizeof info, SHGFI_ICON | c.size), 0u) << c.path;
        ASSERT_NE(info.hIcon, nullptr) << c.path;
        auto [colour, width] = IconLook(info.hIcon);
        EXPECT_EQ(width, c.width) << c.path;
        // Both sides are truth values: the program's file must give the green icon, and the folder
        // any colour but that green.
        EXPECT_EQ(colour == RGB(0, 0xC0, 0), c.programs) << c.path;
        // Unlike the shared icons from LoadIconA, an icon from SHGetFileInfoA belongs to the
        // caller.
        EXPECT_TRUE(DestroyIcon(info.hIcon));
    }
    SHFILEINFOA info = {};
    // A path that does not exist gives 0, and the handle stays null as it was initialised.
    EXPECT_EQ(SHGetFileInfoA("/no/such/file", 0, &info, sizeof info, SHGFI_ICON), 0u);
    EXPECT_EQ(info.hIcon, nullptr);
}

TEST_F(Calls, WindowProcedureThroughTheThirtyTwoBitLongsIsRefused) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    // Kept as the reference for the end of the test, where the procedure must be unchanged.
    LONG_PTR proc = GetWindowLongPtrA(w, GWLP_WNDPROC);
    ASSERT_NE(proc, 0);
    if (sizeof(LONG_PTR) == sizeof(LONG)) {
        GTEST_SKIP() << "a 32-bit build keeps the procedure in a LONG";
    }
    // A result of 0 can also be a real value, so the error code has to tell. It is cleared first
    // so that an old error cannot pass for a new one.
    SetLastError(0);
#ifdef NDEBUG
    // With NDEBUG the refusal is a result of 0 and an error code, and the process carries on.
    EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    SetLastError(0);
    EXPECT_EQ(SetWindowLongA(w, GWL_WNDPROC, 0x1234), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
#else
    // Without NDEBUG the same calls end the process with a message naming the index. EXPECT_DEATH
    // runs them in a child process, so the checks below still run here.
    EXPECT_DEATH(GetWindowLongA(w, GWL_WNDPROC), "GWL_WNDPROC");
    EXPECT_DEATH(SetWindowLongA(w, GWL_WNDPROC, 0x1234), "GWL_WNDPROC");
#endif
    // The procedure is untouched; other indexes still work through the 32-bit forms.
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), proc);
    // WS_POPUP is the top bit, which makes the LONG negative, so both sides are compared as
    // unsigned values.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_POPUP, static_cast<DWORD>(WS_POPUP));
}

} // namespace
