// A skin whose Options.dat is the input (its master bitmap the frame test skin's) on a sizeable form with
// a menu and a dialog with a provider made at run time: frame metrics, the window region, the caption
// buttons, the frame cache and hit tests over the whole window, at several sizes, looks and states. Any
// option text may refuse to load; whatever loads must never crash, raise or make painting repaint itself
// for ever.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"
#include "platform/testing/PlatformTest.h"
#include "platform/testing/RepaintLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "skin/core/acStartup.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/kit/FrameKit.h"
#include "tests/skin/kit/ManagerKit.h"

namespace {

using skin::TsSkinProvider;

// The version check shows a message box for some versions; the input's VERSION lines are left out.
std::string WithoutVersion(const std::string& Text) {
    std::string out;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find('\n', start);
        end = end == std::string::npos ? Text.size() : end + 1;
        const std::string line = Text.substr(start, end - start);
        const size_t key = line.find_first_not_of(" \t");
        if (key == std::string::npos || vcl::UpperCase(line.substr(key, 7)) != "VERSION")
            out += line;
        start = end;
    }
    return out;
}

void AddMenu(vcl::TForm* Form) {
    auto* menu = vcl::New<vcl::TMainMenu>(Form);
    for (const char* caption : {"&Arquivo", "&Ajuda"}) {
        auto* item = vcl::New<vcl::TMenuItem>(Form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    Form->SetMenuComponent(menu);
}

// Every answer the frame gives, over a grid of points of the window and a little around it.
void HitTests(vcl::TForm* Form) {
    RECT r{};
    GetWindowRect(Form->Handle(), &r);
    const int stepX = std::max<int>(1, (r.right - r.left) / 23),
              stepY = std::max<int>(1, (r.bottom - r.top) / 17);
    for (int y = r.top - 2; y <= r.bottom + 2; y += stepY)
        for (int x = r.left - 2; x <= r.right + 2; x += stepX)
            SendMessageA(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y));
    // The caption band, pixel by pixel along its middle, where the buttons are.
    for (int x = r.left; x < r.right; ++x)
        SendMessageA(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, r.top + 10));
}

void Metrics(TsSkinProvider* P) {
    P->CaptionBandHeight(true);
    P->TitleBandHeight();
    P->ClientOffsetX();
    P->ClientOffsetY();
    P->MenuRowCount();
    P->FrameImageWidth();
    P->IconRect();
    P->ButtonsWidth();
    P->ButtonHeight();
    P->UpdateRgnRects();
    DeleteObject(P->BuildFormRegion(0, 0));
}

void Exercise(vcl::TForm* Form, TsSkinProvider* P) {
    using platform::testing::RunUntilIdle;
    Form->Show();
    RunUntilIdle();
    for (const vcl::TRect& bounds : {vcl::TRect(40, 30, 300, 220), vcl::TRect(40, 30, 48, 36),
                                     vcl::TRect(40, 30, 41, 31), vcl::TRect(10, 10, 650, 490)}) {
        Form->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
        RunUntilIdle();
        Metrics(P);
        HitTests(Form);
        SendMessageA(Form->Handle(), WM_NCACTIVATE, FALSE, 0);
        SendMessageA(Form->Handle(), WM_NCPAINT, 1, 0);
        SendMessageA(Form->Handle(), WM_NCACTIVATE, TRUE, 0);
        RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        RunUntilIdle();
    }
    for (int show : {SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE}) {
        ShowWindow(Form->Handle(), show);
        RunUntilIdle();
        Metrics(P);
        HitTests(Form);
    }
    SetWindowTextA(Form->Handle(), "Uma legenda longa o bastante para passar dos botões da barra");
    RunUntilIdle();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (platform::testing::StartPlatform(), skin::InitializeSkinUnits(), true);
    (void)started;
    static const std::string folder =
        (std::filesystem::temp_directory_path() / ("fuzz-skin-provider-" + std::to_string(getpid())))
            .string() +
        "/";
    std::filesystem::remove_all(folder);
    frametest::WriteFrameSkinFolder(folder + frametest::SkinName + "/",
                                    WithoutVersion(std::string(reinterpret_cast<const char*>(data), size)));
    skin::TsSkinManager* manager = skin::testkit::NewInactiveManager();
    manager->SetSkinDirectory(folder);
    manager->SetSkinName(frametest::SkinName);
    try {
        manager->SetActive(true);
    } catch (const vcl::Exception&) {
        manager->Free();
        return 0;
    }
    {
        platform::testing::RepaintCounter counter(5000);
        auto* sizeable = new vcl::TForm(nullptr, 0);
        sizeable->SetBorderStyle(vcl::bsSizeable);
        AddMenu(sizeable);
        auto* streamed = vcl::New<TsSkinProvider>(sizeable);
        streamed->GripMode = skin::gmRightBottom;
        Exercise(sizeable, streamed);
        delete sizeable;

        auto* dialog = new vcl::TForm(nullptr, 0);
        dialog->SetBorderStyle(vcl::bsDialog);
        dialog->SetBorderIcons({vcl::biSystemMenu, vcl::biHelp});
        TsSkinProvider* runTime = TsSkinProvider::CreateAtRunTime(dialog);
        Exercise(dialog, runTime);
        delete dialog; // owns its provider
        if (counter.Looped())
            __builtin_trap();
    }
    manager->Free();
    platform::testing::RunUntilIdle();
    return 0;
}
