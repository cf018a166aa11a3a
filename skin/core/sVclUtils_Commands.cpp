// The send operations of the skin command and the broadcasts that carry a skin change to every form,
// control and foreign window.
//
// Receivers may free forms and controls, their own included, while a broadcast runs. Every walk takes a
// copy of its list first and watches each entry's freeing, so that a freed one is never touched again
// and each survivor is served once.
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/vcl/Forms.h"
#include "skin/adapters/acDials.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sVclUtils.h"

namespace skin {

namespace {

constexpr vcl::TColor kNoColor = vcl::TColor(0xFF00FF);

// Tells which of the components it watches were freed since it started watching.
class TFreeWatch : public vcl::TComponent {
public:
    TFreeWatch() : vcl::TComponent(nullptr) {}
    // Lets go of the survivors quietly: they are not told of the watch's end.
    ~TFreeWatch() override {
        for (vcl::TComponent* component : watched_)
            if (Alive(component))
                RemoveFreeNotification(component);
    }

    void Watch(vcl::TComponent* Component) {
        if (!Component)
            return;
        FreeNotification(Component);
        watched_.push_back(Component);
    }
    bool Alive(const vcl::TComponent* Component) const {
        return std::find(freed_.begin(), freed_.end(), Component) == freed_.end();
    }

    void Notification(vcl::TComponent* Component, vcl::TOperation Operation) override {
        if (Operation == vcl::opRemove)
            freed_.push_back(Component);
        vcl::TComponent::Notification(Component, Operation);
    }

private:
    std::vector<vcl::TComponent*> watched_;
    std::vector<const vcl::TComponent*> freed_;
};

// The control's children as they are now, each watched.
std::vector<vcl::TControl*> WatchedChildren(vcl::TWinControl* Control, TFreeWatch& Watch) {
    std::vector<vcl::TControl*> children;
    children.reserve(size_t(Control->ControlCount()));
    for (int i = 0; i < Control->ControlCount(); ++i) {
        children.push_back(Control->Controls(i));
        Watch.Watch(children.back());
    }
    return children;
}

// A child of the copy that is still there and still Parent's.
bool StillChild(const TFreeWatch& Watch, vcl::TControl* Child, vcl::TWinControl* Parent) {
    return Watch.Alive(Child) && Child->Parent() == Parent;
}

bool Destroying(const vcl::TComponent* Component) {
    return Component->ComponentState().Contains(vcl::csDestroying);
}

// To the control's window when it has one, else to its WindowProc: a form without a window yet is told
// without making one.
LRESULT Deliver(vcl::TWinControl* Control, const vcl::TMessage& Message) {
    if (Control->HandleAllocated())
        return SendMessageA(Control->Handle(), Message.Msg, Message.WParam, Message.LParam);
    return Control->Perform(Message.Msg, Message.WParam, Message.LParam);
}

// A form, its controls, and an MDI parent's client window; stops at whatever a receiver freed.
void BroadcastToForm(vcl::TCustomForm* Form, vcl::TMessage& Message, const TFreeWatch& Watch) {
    Deliver(Form, Message);
    if (!Watch.Alive(Form))
        return;
    BroadcastToControls(Form, Message);
    if (Watch.Alive(Form) && Form->FormStyle() == vcl::fsMDIForm && Form->ClientHandle())
        SendMessageA(Form->ClientHandle(), Message.Msg, Message.WParam, Message.LParam);
}

// Providers live above the core; the class is known by its name, which no other component takes.
bool IsSkinProvider(const vcl::TComponent* Component) {
    for (vcl::TClass c = vcl::ClassTypeOf(Component); c; c = c->Parent)
        if (c->ClassName == std::string_view("TsSkinProvider"))
            return true;
    return false;
}

bool IsRegistered(const vcl::TCustomForm* Form) {
    return std::find(HookedForms.begin(), HookedForms.end(), Form) != HookedForms.end();
}

bool InProviderList(const TacProvider* Provider) {
    return ProviderList &&
           std::find(ProviderList->begin(), ProviderList->end(), Provider) != ProviderList->end();
}

// The visible foreign windows of ProviderList. A provider freed meanwhile has left the list.
void BroadcastToProviders(vcl::TMessage& Message) {
    if (!ProviderList)
        return;
    const std::vector<TacProvider*> providers = *ProviderList;
    for (TacProvider* provider : providers) {
        if (!provider || !InProviderList(provider))
            continue;
        const HWND wnd = provider->WindowHandle;
        if (wnd && IsWindowVisible(wnd))
            SendMessageA(wnd, Message.Msg, Message.WParam, Message.LParam);
    }
}

} // namespace

LRESULT PerformSkinCommand(vcl::TControl* Control, uint16_t Code, LPARAM LParam) {
    if (!Control)
        return 0;
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(Control)) {
        if (Destroying(windowed) || !windowed->HandleAllocated())
            return 0;
        return SendSkinCommand(windowed->Handle(), Code, LParam);
    }
    return Control->Perform(SM_ALPHACMD, SkinCommandParam(Code), LParam);
}

bool SkinCommandIsTrue(HWND Wnd, uint16_t Code) {
    return SendSkinCommand(Wnd, Code, 0) == 1;
}

vcl::TColor ControlBackgroundColor(vcl::TControl* Control) {
    if (!Control)
        return kNoColor;
    if (Control->Perform(SM_ALPHACMD, SkinCommandParam(SCMD_ISSKINNED), 0) != 1)
        return vcl::TColor(vcl::ColorToRGB(Control->Color()));
    const LRESULT answer = Control->Perform(SM_ALPHACMD, SkinCommandParam(SCMD_GETBGCOLOR), LPARAM(kNoColor));
    return vcl::TColor(vcl::ColorToRGB(vcl::TColor(answer)));
}

vcl::TColor WindowBackgroundColor(HWND Wnd) {
    if (!Wnd)
        return kNoColor;
    return vcl::TColor(vcl::ColorToRGB(vcl::TColor(SendSkinCommand(Wnd, SCMD_GETBGCOLOR, LPARAM(kNoColor)))));
}

void NotifyParentForm(vcl::TControl* Control) {
    if (!Control)
        return;
    const vcl::TComponentState state = Control->ComponentState();
    if (state.Contains(vcl::csLoading) || state.Contains(vcl::csDesigning))
        return;
    if (vcl::TCustomForm* form = vcl::GetParentForm(Control))
        PerformSkinCommand(form, SCMD_CHILDCHANGED, LPARAM(Control));
}

void RefreshChildControls(vcl::TWinControl* Control) {
    if (!Control || AnimationRunning)
        return;
    TFreeWatch watch;
    for (vcl::TControl* child : WatchedChildren(Control, watch)) {
        if (!StillChild(watch, child, Control) || Destroying(child) ||
            dynamic_cast<vcl::TGraphicControl*>(child))
            continue;
        auto* windowed = dynamic_cast<vcl::TWinControl*>(child);
        if (windowed && windowed->HandleAllocated() && windowed->Showing())
            SendSkinCommand(windowed->Handle(), SCMD_ENDUPDATE);
        else
            PerformSkinCommand(child, SCMD_ENDUPDATE);
    }
}

void RefreshChildWindows(HWND Wnd) {
    if (!Wnd)
        return;
    // The z-order is read first: a receiver may destroy a window further down.
    std::vector<HWND> children;
    for (HWND child = GetTopWindow(Wnd); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children)
        if (IsWindow(child) && (GetWindowLongA(child, GWL_STYLE) & WS_CHILD))
            SendSkinCommand(child, SCMD_ENDUPDATE);
}

void BroadcastToControls(vcl::TWinControl* Control, vcl::TMessage& Message) {
    if (!Control)
        return;
    TFreeWatch watch;
    for (vcl::TControl* child : WatchedChildren(Control, watch)) {
        if (!StillChild(watch, child, Control) || Destroying(child))
            continue;
        auto* windowed = dynamic_cast<vcl::TWinControl*>(child);
        if (!windowed || !windowed->HandleAllocated()) {
            child->Perform(Message.Msg, Message.WParam, Message.LParam);
            continue;
        }
        // A skinned control passes the message on to its children itself.
        const bool skinned = (SendSkinCommand(windowed->Handle(), SCMD_ISSKINNED) & 0xFF) != 0;
        if (!StillChild(watch, child, Control))
            continue;
        if (skinned)
            SendMessageA(windowed->Handle(), Message.Msg, Message.WParam, Message.LParam);
        else
            BroadcastToControls(windowed, Message);
    }
}

void BroadcastToChildWindows(HWND Wnd, vcl::TMessage& Message) {
    if (!Wnd)
        return;
    std::vector<HWND> found;
    EnumChildWindows(
        Wnd,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        LPARAM(&found));
    // Parents are read when each is served: a receiver may destroy or move windows.
    for (HWND child : found)
        if (IsWindow(child) && GetParent(child) == Wnd)
            SendMessageA(child, Message.Msg, Message.WParam, Message.LParam);
}

void BroadcastToForms(vcl::TMessage& Message) {
    if (vcl::Application.Exists()) {
        vcl::TApplication* application = vcl::Application;
        TFreeWatch watch;
        std::vector<vcl::TComponent*> components;
        for (int i = 0; i < application->ComponentCount(); ++i) {
            components.push_back(application->Components(i));
            watch.Watch(components.back());
        }
        // The last created first.
        for (auto it = components.rbegin(); it != components.rend(); ++it) {
            if (!watch.Alive(*it))
                continue;
            auto* form = dynamic_cast<vcl::TForm*>(*it);
            if (!form || form->FormStyle() == vcl::fsMDIChild || Destroying(form) ||
                form->ComponentState().Contains(vcl::csLoading))
                continue;
            // A form with a provider answers 1 and is served among the registered forms.
            const bool skinned =
                Deliver(form, FillMessageRec(SM_ALPHACMD, SkinCommandParam(SCMD_ISSKINNED), 0)) == 1;
            if (!skinned && watch.Alive(form))
                BroadcastToForm(form, Message, watch);
        }
    }
    BroadcastToRegistered(Message);
}

void BroadcastToRegistered(vcl::TMessage& Message) {
    TFreeWatch watch;
    // A form registered twice is served once.
    std::vector<vcl::TCustomForm*> forms;
    for (vcl::TCustomForm* form : HookedForms)
        if (form && std::find(forms.begin(), forms.end(), form) == forms.end()) {
            forms.push_back(form);
            watch.Watch(form);
        }
    for (vcl::TCustomForm* form : forms)
        if (watch.Alive(form) && IsRegistered(form) && !Destroying(form))
            BroadcastToForm(form, Message, watch);
    BroadcastToProviders(Message);
}

void ResetFormProvider(vcl::TCustomForm* Form) {
    if (!Form)
        return;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        vcl::TComponent* component = Form->Components(i);
        if (IsSkinProvider(component) && !Destroying(component)) {
            if (FormAnimations().ResetProvider)
                FormAnimations().ResetProvider(component);
            return;
        }
    }
}

} // namespace skin
