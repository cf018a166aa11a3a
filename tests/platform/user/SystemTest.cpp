// System information: metrics and parameters from the one profile, system colours, the version, the
// monitor, modules (the platform's optional entry points and real shared libraries), the program's file
// name and command line, and the system cursors.
#include "UserTest.h"

#include "platform/win32/kernel/kernel.h"

#include <unistd.h>

#include <cstring>

using namespace usertest;

namespace {

using System = UserTest;

TEST_F(System, MetricsAndParametersAnswerFromTheProfile) {
    // Most values are plain profile numbers, and the maximized size is derived: the work area,
    // 1024 by 768 - 30 = 738, plus a 4-pixel frame on each side.
    struct Case {
        int index;
        int value;
    } cases[] = {
        {SM_CXSCREEN, 1024},
        {SM_CYSCREEN, 768},
        {SM_CXFRAME, 4},
        {SM_CYFRAME, 4},
        {SM_CXDLGFRAME, 3},
        {SM_CXBORDER, 1},
        {SM_CXEDGE, 2},
        {SM_CYCAPTION, 19},
        {SM_CYSMCAPTION, 16},
        {SM_CYMENU, 19},
        {SM_CXVSCROLL, 16},
        {SM_CYHSCROLL, 16},
        {SM_CXSIZE, 18},
        {SM_CXDOUBLECLK, 4},
        {SM_CXMINTRACK, 112},
        {SM_CXMINIMIZED, 160},
        {SM_CYMINIMIZED, 24},
        {SM_CXICON, 32},
        {SM_CXSMICON, 16},
        {SM_CMONITORS, 1},
        {SM_CXMAXIMIZED, 1024 + 8},
        {SM_CYMAXIMIZED, 738 + 8},
    };
    for (const Case& c : cases) {
        // The index is printed on failure, since the loop would otherwise not tell which metric
        // was wrong.
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << "metric " << c.index;
    }
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 768 - 30);
    EXPECT_EQ(work.right, 1024);

    // A changed profile changes the answers and the frames of windows made afterwards.
    platform::user::SystemProfile().cyCaption = 25;
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 25);
    HWND w = Create(WS_OVERLAPPED | WS_CAPTION, 0, 0, 200, 200);
    RECT client;
    GetClientRect(w, &client);
    // A caption without a sizing frame has the 3-pixel dialog frame at top and bottom: 200 - 6 -
    // 25 = 169 rows remain for the client.
    EXPECT_EQ(client.bottom, 200 - 3 - 3 - 25);

    // The work area set through the parameters is what the monitor and maximizing use.
    RECT smaller = {0, 0, 800, 600};
    Spy::Get().Clear();
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETWORKAREA, 0, &smaller, SPIF_SENDCHANGE));
    // Asked to, the change is told to every top-level window.
    auto told = Spy::Get().For(w, WM_SETTINGCHANGE);
    ASSERT_EQ(told.size(), 1u);
    // wParam names the parameter that changed, so a receiver can tell a new work area from other
    // settings.
    EXPECT_EQ(told[0].wParam, static_cast<WPARAM>(SPI_SETWORKAREA));
    MONITORINFO mi = {sizeof mi, {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi));
    // Only the work area shrinks; the monitor's own rectangle keeps the full 1024.
    EXPECT_EQ(mi.rcWork.right, 800);
    EXPECT_EQ(mi.rcMonitor.right, 1024);
    HWND big = Create(WS_OVERLAPPEDWINDOW, 10, 10, 200, 200);
    ShowWindow(big, SW_MAXIMIZE);
    RECT r;
    GetWindowRect(big, &r);
    // A maximized window pushes its 4-pixel sizing frame outside the work area: 0 - 4 on the left,
    // 800 + 4 on the right and 600 + 4 at the bottom.
    EXPECT_EQ(r.left, -4);
    EXPECT_EQ(r.right, 804);
    EXPECT_EQ(r.bottom, 604);
}

TEST_F(System, NonClientMetricsAnimationDragAndDoubleClickParameters) {
    // The records have the sizes callers pass: 344 bytes with the padded border, 340 without, and 8.
    static_assert(sizeof(NONCLIENTMETRICSA) == 344 && sizeof(ANIMATIONINFO) == 8);
    // Both sizes are taken; any other is refused.
    for (UINT size : {static_cast<UINT>(sizeof(NONCLIENTMETRICSA)),
                      static_cast<UINT>(sizeof(NONCLIENTMETRICSA) - sizeof(int))}) {
        NONCLIENTMETRICSA m;
        // Filled with a pattern, so a field that the call leaves untouched cannot pass as a
        // plausible value such as zero.
        std::memset(&m, 0xCC, sizeof m);
        // The size is given twice, in the record and as the parameter, and both match in each
        // round. The shorter form only lacks the last int, so every field checked below exists in
        // both.
        m.cbSize = size;
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, size, &m, 0));
        EXPECT_EQ(m.cbSize, size);
        EXPECT_EQ(m.iScrollWidth, 16);
        // One less than SM_CYCAPTION, which is 19 because the metric includes a line below the
        // caption. The small caption differs in the same way, 15 against 16, but the menu height
        // does not.
        EXPECT_EQ(m.iCaptionHeight, 18);
        EXPECT_EQ(m.iSmCaptionHeight, 15);
        EXPECT_EQ(m.iMenuHeight, 19);
        EXPECT_STREQ(m.lfCaptionFont.lfFaceName, "Tahoma");
        EXPECT_EQ(m.lfCaptionFont.lfWeight, FW_BOLD);
        EXPECT_EQ(m.lfMessageFont.lfWeight, FW_NORMAL);
        // A negative height asks for the height of the characters themselves, without internal
        // leading.
        EXPECT_EQ(m.lfMenuFont.lfHeight, -11);
    }
    NONCLIENTMETRICSA bad = {};
    bad.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 12, &bad, 0));

    // Starts at 1 so that the 0 read back must have been written by the call. The later read
    // starts from 0 for the same reason.
    ANIMATIONINFO anim = {sizeof anim, 1};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETANIMATION, sizeof anim, &anim, 0));
    EXPECT_EQ(anim.iMinAnimate, 0);
    anim.iMinAnimate = 1;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETANIMATION, sizeof anim, &anim, SPIF_SENDCHANGE));
    anim.iMinAnimate = 0;
    SystemParametersInfoA(SPI_GETANIMATION, sizeof anim, &anim, 0);
    EXPECT_EQ(anim.iMinAnimate, 1);
    ANIMATIONINFO wrongSize = {4, 0};
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETANIMATION, 4, &wrongSize, 0));

    BOOL full = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &full, 0));
    EXPECT_TRUE(full);
    // This setter takes its value in the second argument and no pointer, as do the double-click
    // setters below; the getter writes through the pointer.
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    EXPECT_FALSE(full);

    EXPECT_EQ(GetDoubleClickTime(), 500u);
    SystemParametersInfoA(SPI_SETDOUBLECLICKTIME, 300, nullptr, 0);
    SystemParametersInfoA(SPI_SETDOUBLECLKWIDTH, 8, nullptr, 0);
    // The setters and the older query functions share one state: the time shows in
    // GetDoubleClickTime and the width in GetSystemMetrics.
    EXPECT_EQ(GetDoubleClickTime(), 300u);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 8);

    UINT delay = 0;
    platform::user::SystemProfile().menuShowDelay = 250;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETMENUSHOWDELAY, 0, &delay, 0));
    EXPECT_EQ(delay, 250u);
    // A missing output pointer is reported as a failure.
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST_F(System, SystemColoursBrushesAndPaintersAgree) {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r = {0, 0, 4, 4};
    for (int index : {COLOR_BTNFACE, COLOR_ACTIVECAPTION, COLOR_WINDOW, COLOR_INFOBK, COLOR_3DDKSHADOW}) {
        SCOPED_TRACE(index);
        // FillRect accepts a colour index plus one in place of a brush. The one is added because
        // index 0 would otherwise be a null handle; COLOR_BTNFACE, 15, is passed as 16.
        FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(index + 1)));
        EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(index));
        FillRect(dc, &r, GetSysColorBrush(index));
        EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(index));
    }
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    // One brush per colour, which a careless DeleteObject does not destroy.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    DeleteObject(face);
    LOGBRUSH lb = {};
    // Queried after the delete: the full record size and the right colour show that the handle
    // still names a live brush.
    ASSERT_EQ(GetObjectA(face, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    // An index outside the system colours gives no brush, not a default one.
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

TEST_F(System, VersionIsNtSixOne) {
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(v.dwMajorVersion, 6u);
    EXPECT_EQ(v.dwMinorVersion, 1u);
    // The low word holds the major version in its low byte and the minor in its high byte, so 6.1
    // reads 0x0106. The mask drops the upper word.
    EXPECT_EQ(GetVersion() & 0xFFFF, 0x0106u);
    // The size tells which form of the record the caller has; one that matches none is refused.
    v.dwOSVersionInfoSize = 8;
    EXPECT_FALSE(GetVersionExA(&v));
}

TEST_F(System, OneMonitorAnswersForWindowsPointsAndRectangles) {
    HWND on = Create(WS_POPUP, 100, 100, 50, 50);
    // Lies wholly outside the 1024 by 768 monitor, so the answer depends on the fallback flag
    // alone: null for one, the primary monitor for the other two.
    HWND off = Create(WS_POPUP, 3000, 3000, 50, 50);
    HMONITOR primary = MonitorFromWindow(on, MONITOR_DEFAULTTONULL);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(MonitorFromWindow(off, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromWindow(off, MONITOR_DEFAULTTONEAREST), primary);
    EXPECT_EQ(MonitorFromWindow(off, MONITOR_DEFAULTTOPRIMARY), primary);
    EXPECT_EQ(MonitorFromPoint(POINT{-5, 10}, MONITOR_DEFAULTTONULL), nullptr);
    // Only the corner from (1000,700) to (1024,768) is on the monitor, and a partial overlap is
    // enough.
    RECT part = {1000, 700, 1100, 800};
    EXPECT_EQ(MonitorFromRect(&part, MONITOR_DEFAULTTONULL), primary);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoA(primary, &mi));
    EXPECT_EQ(mi.rcMonitor.right, 1024);
    EXPECT_EQ(mi.rcMonitor.bottom, 768);
    EXPECT_EQ(mi.rcWork.bottom, 738);
    EXPECT_EQ(mi.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
    mi.cbSize = 4;
    EXPECT_FALSE(GetMonitorInfoA(primary, &mi));
}

TEST_F(System, SystemLibrariesAnswerFromTheOptionalEntryRegistry) {
    // Any folder, letter case and with or without the suffix.
    HMODULE msimg = LoadLibraryA("C:\\Windows\\System32\\MSIMG32.DLL");
    ASSERT_NE(msimg, nullptr);
    // Gives the same handle but counts as a second load, which is why the test frees msimg twice
    // at the end.
    EXPECT_EQ(LoadLibraryA("msimg32"), msimg);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(msimg, "GradientFill")),
              reinterpret_cast<void*>(&GradientFill));
    // Cleared first so that the code read afterwards must come from the failed lookup.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(msimg, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    char path[260];
    EXPECT_GT(GetModuleFileNameA(msimg, path, sizeof path), 0u);
    // The path is the library's own, not the spelling passed to LoadLibraryA, which was in
    // capitals.
    EXPECT_STREQ(path, "C:\\Windows\\system32\\msimg32.dll");

    // The theme and composition libraries are absent, as on the systems the program expects.
    for (const char* absent : {"uxtheme.dll", "DWMAPI.DLL"}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(absent), nullptr) << absent;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }

    // Entries can be added or removed, and whole libraries made present or absent, for tests of callers.
    struct Local {
        static INT_PTR WINAPI Entry() { return 7; }
    };
    // The entry is registered under one spelling, made present under a second and loaded under a
    // third; all have to lead to the same library.
    platform::kernel::RegisterOptionalEntry("UxTheme.dll", "IsThemeActive", &Local::Entry);
    platform::kernel::SetSystemLibraryPresent("uxtheme", true);
    HMODULE theme = LoadLibraryA("uxtheme.dll");
    ASSERT_NE(theme, nullptr);
    FARPROC active = GetProcAddress(theme, "IsThemeActive");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active(), 7);
    // A null function removes the entry. The module is still loaded, so the next lookup fails for
    // the name and not for the handle.
    platform::kernel::RegisterOptionalEntry("uxtheme", "IsThemeActive", nullptr);
    EXPECT_EQ(GetProcAddress(theme, "IsThemeActive"), nullptr);
    EXPECT_TRUE(FreeLibrary(theme));
    // Puts back the absence that the loop above expects, in case that check runs again in the same
    // process.
    platform::kernel::SetSystemLibraryPresent("uxtheme", false);
    EXPECT_EQ(LoadLibraryA("uxtheme.dll"), nullptr);

    EXPECT_TRUE(FreeLibrary(msimg));
    EXPECT_TRUE(FreeLibrary(msimg));
    EXPECT_EQ(LoadLibraryA(""), nullptr);
}

TEST_F(System, RealLibrariesAreLoadedEachOnItsOwn) {
    std::string folder = USER_TEST_MODULES;
    // As written, and as a Windows program names them: another case, a ".dll" suffix, no "lib" prefix.
    HMODULE a = LoadLibraryA((folder + "/libanswer_a.so").c_str());
    HMODULE b = LoadLibraryA((folder + "\\ANSWER_B.DLL").c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    using AnswerFn = int (*)();
    // The cast goes through void (*)(), the function type that compilers accept as an intermediate
    // step between unrelated signatures without a warning.
    auto answerA = reinterpret_cast<AnswerFn>(reinterpret_cast<void (*)()>(GetProcAddress(a, "Answer")));
    auto answerB = reinterpret_cast<AnswerFn>(reinterpret_cast<void (*)()>(GetProcAddress(b, "Answer")));
    ASSERT_NE(answerA, nullptr);
    ASSERT_NE(answerB, nullptr);
    // Both export the same name; each module answers with its own.
    EXPECT_EQ(answerA(), 41);
    EXPECT_EQ(answerB(), 42);
    EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);

    // Loading again counts; the module stays until the last FreeLibrary.
    HMODULE again = LoadLibraryA((folder + "/answer_a.dll").c_str());
    // A different spelling of the same file, so it must be matched to the loaded module. The
    // module now has two references, and b has one.
    EXPECT_EQ(again, a);
    char path[260];
    ASSERT_GT(GetModuleFileNameA(a, path, sizeof path), 0u);
    // The name reported is that of the file found on disk, whichever way the caller spelled it.
    EXPECT_NE(std::strstr(path, "libanswer_a.so"), nullptr);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_NE(GetProcAddress(a, "Answer"), nullptr);
    EXPECT_TRUE(FreeLibrary(a));
    // After the second free the handle is stale, yet it is answered with null, and a third
    // FreeLibrary with FALSE.
    EXPECT_EQ(GetProcAddress(a, "Answer"), nullptr);
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));

    SetLastError(0);
    EXPECT_EQ(LoadLibraryA((folder + "/missing.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(System, ProgramFileNameAndCommandLine) {
    char exe[4096];
    // readlink does not terminate its result, so one byte is held back and the zero is written by
    // hand at exe[n].
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    char path[4096];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // The length returned leaves out the terminating zero, and so equals the byte count from
    // readlink.
    EXPECT_EQ(length, static_cast<DWORD>(n));
    EXPECT_STREQ(path, exe);
    EXPECT_EQ(GetModuleHandleA(nullptr) != nullptr, true);
    // Too small a buffer: cut and terminated, the size returned, the error set.
    char small[8];
    SetLastError(0);
    // Eight bytes hold seven characters and the zero. The return value equals the buffer size,
    // which no complete name can give, so callers can detect the cut.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 8u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::strlen(small), 7u);

    // The arguments belong to the whole process, so they are saved here and put back below for
    // whatever runs next.
    std::vector<std::string> saved = platform::kernel::CommandLineArgs();
    platform::kernel::SetCommandLine({"C:\\Prog\\ferrinax.exe", "/s", "two words", "say \"hi\"", ""});
    // Arguments are joined by blanks and quoted only where needed: the one with a blank gets
    // quotes, an inner quote also gets a backslash, and /s stays bare.
    EXPECT_STREQ(GetCommandLineA(), "C:\\Prog\\ferrinax.exe /s \"two words\" \"say \\\"hi\\\"\" \"\"");
    EXPECT_EQ(platform::kernel::CommandLineArgs().size(), 5u);
    platform::kernel::SetCommandLine(saved);
}

TEST_F(System, SystemCursorsAreSharedImages) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(platform::user::SystemCursorId(arrow), 32512);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(arrow, &info));
    // fIcon is FALSE for a cursor, which is also when the hot spot fields have a meaning.
    EXPECT_FALSE(info.fIcon);
    BITMAP bm = {};
    // A monochrome cursor has no colour bitmap, and its mask may stack two images, so only the
    // width is compared.
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    // GetIconInfo hands out bitmaps that the caller must delete, and does so on each call, hence
    // the second pair further down.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    HCURSOR beam = LoadCursorA(nullptr, IDC_IBEAM);
    ASSERT_TRUE(GetIconInfo(beam, &info));
    EXPECT_EQ(info.xHotspot, 4u);
    EXPECT_EQ(info.yHotspot, 8u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_NE(beam, arrow);
    EXPECT_EQ(platform::user::SystemCursorId(beam), 32513);

    // A shared cursor outlives DestroyCursor; it draws as a picture.
    DestroyCursor(arrow);
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all = {0, 0, 32, 32};
    // A white ground gives both pixels a meaning: the black one must have been drawn by the
    // cursor, and the white one must have been left alone.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Zero width and height without DI_DEFAULTSIZE draw the image at its own size.
    ASSERT_TRUE(DrawIconEx(dc, 0, 0, arrow, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));        // the outline at the hot spot
    EXPECT_EQ(GetPixel(dc, 30, 2), RGB(255, 255, 255)); // transparent around it
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);

    // An unknown resource number gives null and not a fallback cursor; in the same way a null
    // cursor has the id 0.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1234)), nullptr);
    EXPECT_EQ(platform::user::SystemCursorId(nullptr), 0);
}

} // namespace
