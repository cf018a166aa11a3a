// The manager's two hooks: the thread's window-creation hook and the application window's hook.
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "skin/adapters/acDials.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/render/acSurface32.h"

namespace skin {

// Keeps the skin manager in touch with windows it does not own, through a thread-wide WH_CBT hook
// and a hook on the application window. The CBT hook calls whichever procedure is in a replaceable
// slot, and it is installed and removed together with the provider list. The application hook
// turns hiding, minimizing, restoring and activation into provider queries, form animation
// callbacks and skin commands. Its Boolean result decides whether the application window still
// handles the message itself.
HHOOK CbtHookHandle = nullptr;
// Code elsewhere can swap the procedure here without reinstalling the hook, because CbtHookEntry
// reads the slot on each call.
HOOKPROC CbtHookProcedure = PassCbtHook;
bool IconicThumbnails = false;

LRESULT CALLBACK PassCbtHook(int Code, WPARAM WParam, LPARAM LParam) {
    return CallNextHookEx(CbtHookHandle, Code, WParam, LParam);
}

namespace {

// The installed procedure: whatever the slot holds at the time of the call.
LRESULT CALLBACK CbtHookEntry(int Code, WPARAM WParam, LPARAM LParam) {
    HOOKPROC procedure = CbtHookProcedure ? CbtHookProcedure : PassCbtHook;
    return procedure(Code, WParam, LParam);
}

// Gives null for a missing, hidden or handle-less main form. HandleAllocated is tested first
// because asking a VCL form for Handle creates its window.
vcl::TComponent* MainFormProvider() {
    vcl::TForm* form = vcl::Application->MainForm();
    if (!form || !form->Visible() || !form->HandleAllocated())
        return nullptr;
    return reinterpret_cast<vcl::TComponent*>(SendSkinCommand(form->Handle(), SCMD_QUERYPROVIDER));
}

bool ApplicationMinimized() {
    return IsIconic(vcl::Application->Handle());
}

// A form may close others while handling the command, so the count is read again. With 5 forms, if
// the handler at index 4 leaves 2, indexes 3 and 2 are skipped and the walk goes on at 1.
void SendToScreenForms(uint16_t Code) {
    for (int i = vcl::Screen->FormCount() - 1; i >= 0; --i) {
        if (i >= vcl::Screen->FormCount())
            continue;
        vcl::TForm* form = vcl::Screen->Forms(i);
        if (form->HandleAllocated())
            SendSkinCommand(form->Handle(), Code);
    }
}

// The hide animation plays on timers of the user-interface thread; the hook waits for it here.
void WaitForAnimation() {
    // Terminated ends the wait too; otherwise quitting during an animation could leave this loop
    // running.
    while (AnimationRunning && !vcl::Application->Terminated())
        vcl::Application->HandleMessage();
}

} // namespace

void TsSkinManager::InstallWindowHook() {
    if (!IsDefault() || hookInstalled_)
        return;
    hookInstalled_ = true;
    // The list must exist before the hook does, since window creation can call the procedure at
    // once. RemoveWindowHook goes the other way: unhook, then free.
    CreateProviderList();
    CbtHookHandle = SetWindowsHookExA(WH_CBT, CbtHookEntry, nullptr, GetCurrentThreadId());
}

void TsSkinManager::RemoveWindowHook() {
    if (!hookInstalled_)
        return;
    if (CbtHookHandle)
        UnhookWindowsHookEx(CbtHookHandle);
    CbtHookHandle = nullptr;
    FreeProviderList();
    hookInstalled_ = false;
}

void TsSkinManager::RedrawForeignWindows() {
    if (!ProviderList)
        return;
    // A redraw may free providers: walk by index and re-read the list each step.
    for (size_t i = 0; ProviderList && i < ProviderList->size(); ++i) {
        TacProvider* provider = (*ProviderList)[i];
        if (provider && provider->WindowHandle && IsWindowVisible(provider->WindowHandle))
            RedrawWindow(provider->WindowHandle, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

void TsSkinManager::HookApplicationWindow(bool On) {
    if (On == mainWindowHooked_)
        return;
    mainWindowHooked_ = On;
    // An application already gone took its hooks with it.
    if (!On && !vcl::Application.Exists())
        return;
    // Built from the same object and method both times, so the unhook call matches the hook that
    // was registered.
    const vcl::TWindowHook hook(this, &TsSkinManager::MainWindowHook);
    if (On)
        vcl::Application->HookMainWindow(hook);
    else
        vcl::Application->UnhookMainWindow(hook);
}

bool TsSkinManager::MainWindowHook(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        TacFormHide* hide = animEffects_->FormHide();
        // Waiting is for a real hide with an animation time above zero; a minimized application is
        // left out.
        if (!pos || !(pos->flags & SWP_HIDEWINDOW) || !UpdateLayeredWindowProc || !hide->Active() ||
            hide->Time() == 0 || ApplicationMinimized())
            return false;
        vcl::TComponent* provider = MainFormProvider();
        if (provider && FormAnimations().HideMainForm && FormAnimations().HideMainForm(provider))
            WaitForAnimation();
        return false;
    }
    case WM_SYSCOMMAND:
        return SystemCommand(Message);
    case WM_THEMECHANGED:
        return true;
    case WM_DWMSENDICONICTHUMBNAIL:
    case WM_DWMSENDICONICLIVEPREVIEWBITMAP:
        if (!IconicThumbnails)
            return false;
        Message.Result = 0;
        return true;
    case vcl::CM_ACTIVATE:
        SendToScreenForms(SCMD_APPACTIVATE);
        return false;
    case WM_ACPOPUPBORDER_ITEM:
        if (!skinnedPopups_)
            return false;
        skinableMenus_->PaintPopupBorderOfItem(reinterpret_cast<vcl::TMenuItem*>(Message.LParam));
        return true;
    case WM_ACPOPUPBORDER_WND:
        if (!skinnedPopups_)
            return false;
        skinableMenus_->PaintPopupBorder(reinterpret_cast<HWND>(Message.LParam));
        return true;
    default:
        return false;
    }
}

bool TsSkinManager::SystemCommand(vcl::TMessage& Message) {
    if (!SkinLoaded())
        return false;
    // Windows uses the low four bits of the command internally, so they are masked off: 0xF022
    // becomes 0xF020, SC_MINIMIZE.
    switch (Message.WParam & 0xFFF0) {
    case SC_MINIMIZE: {
        showState_ = TacShowState::Minimize;
        if (ApplicationMinimized())
            return false;
        vcl::TComponent* provider = MainFormProvider();
        if (!provider)
            return false;
        // With no animation time the border window is dropped and false lets the normal minimize
        // run.
        if (animEffects_->Minimizing()->Time() == 0) {
            if (FormAnimations().DropBorderWindow)
                FormAnimations().DropBorderWindow(provider);
            return false;
        }
        return FormAnimations().MinimizeMainForm && FormAnimations().MinimizeMainForm(provider);
    }
    case SC_RESTORE: {
        showState_ = TacShowState::Restore;
        vcl::TComponent* provider = MainFormProvider();
        // MainFormProvider refuses an invisible form, but a form being restored may still be
        // hidden, so it is asked here without the Visible test.
        if (!provider && vcl::Application->MainForm() && vcl::Application->MainForm()->HandleAllocated())
            provider = reinterpret_cast<vcl::TComponent*>(
                SendSkinCommand(vcl::Application->MainForm()->Handle(), SCMD_QUERYPROVIDER));
        return provider && FormAnimations().RestoreMainForm && FormAnimations().RestoreMainForm(provider);
    }
    default:
        showState_ = TacShowState::Ignore;
        return false;
    }
}

void SetIconicRepresentation(HWND, bool) {
    // The window attributes exist only with desktop composition, which this system never has; the option
    // that would ask for them is never set.
}

} // namespace skin
