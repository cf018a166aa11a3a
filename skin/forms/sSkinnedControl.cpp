/*
 * Holds the parts of a skinned control that need no template: the command test and code lookup
 * used by Route, the load and font steps passed to the owned state, and the repaint helpers. An
 * owner that is not a TWinControl, or has no handle yet, skips the window calls.
 */
#include "skin/forms/sSkinnedControl.h"

#include "skin/core/sMessages.h"

namespace skin {

namespace detail {

bool IsSkinCommand(const vcl::TMessage& Message) {
    // While SM_ALPHACMD is 0 nothing counts as a skin command; without the first test WM_NULL,
    // which is also 0, would match.
    return SM_ALPHACMD != 0 && Message.Msg == SM_ALPHACMD;
}

uint16_t CommandCodeOf(const vcl::TMessage& Message) {
    return SkinCommandCode(Message.WParam);
}

} // namespace detail

TsSkinnedControl::TsSkinnedControl(vcl::TControl* Owner, std::unique_ptr<TsCommonData> Data)
    : owner_(Owner), data_(std::move(Data)) {}

TsSkinnedControl::~TsSkinnedControl() = default;

void TsSkinnedControl::TakeFont(vcl::TFont* Font) {
    if (data_->LookCache && Font)
        data_->LookCache->Canvas()->Font()->Assign(Font);
}

void TsSkinnedControl::Loaded(vcl::TFont* Font) {
    TakeFont(Font);
    data_->Loaded();
}

bool TsSkinnedControl::IsPrintTarget(HDC DC) const {
    // A matching handle is not enough: once the print bit is cleared, a leftover PrintTarget no
    // longer counts.
    return (data_->StateBits & sbPrintToDC) != 0 && data_->PrintTarget == reinterpret_cast<LPARAM>(DC);
}

bool TsSkinnedControl::Designing() const {
    return owner_->ComponentState().Contains(vcl::csDesigning);
}

bool TsSkinnedControl::VisibleOrDesigning() const {
    return owner_->Visible() || Designing();
}

void TsSkinnedControl::Repaint() {
    MarkBgChanged();
    owner_->Repaint();
}

void TsSkinnedControl::RedrawNow() {
    auto* windowed = dynamic_cast<vcl::TWinControl*>(owner_);
    if (windowed && windowed->HandleAllocated())
        RedrawWindow(windowed->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
}

void TsSkinnedControl::WithRedrawOff(const std::function<void()>& Work) {
    auto* windowed = dynamic_cast<vcl::TWinControl*>(owner_);
    // Hidden windows are left out because the default handling of WM_SETREDRAW with 1 sets the
    // visible style and would show them.
    HWND wnd = windowed && windowed->HandleAllocated() && IsWindowVisible(windowed->Handle())
                   ? windowed->Handle()
                   : nullptr;
    // The destructor switches redraw on again even when Work throws.
    struct RedrawOff {
        HWND Wnd;
        explicit RedrawOff(HWND W) : Wnd(W) {
            if (Wnd)
                SendMessageA(Wnd, WM_SETREDRAW, 0, 0);
        }
        ~RedrawOff() {
            if (Wnd)
                SendMessageA(Wnd, WM_SETREDRAW, 1, 0);
        }
    } off(wnd);
    Work();
}

} // namespace skin
