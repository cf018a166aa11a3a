// The second half of the provider's window procedure: menus, system commands, the mouse, the outline drag
// of ResizeMode rmBorder and the messages other programs send. MDI branches are absent: the platform has
// no MDI, so MDIMainProvider and MDIChildProvider stay null.
#include <algorithm>

#include "platform/vcl/Forms.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProvider_WndProc.h"

namespace skin {

namespace {

using vcl::TMessage;

// Null while there is no form or its window has not been created, so callers either test the
// result or must be content to pass null on.
HWND FormWnd(const TsSkinProvider& P) {
    return P.ServedForm && P.ServedForm->HandleAllocated() ? P.ServedForm->Handle() : nullptr;
}

// ---- Outline drag: one at a time in the process ----

struct TOutlineDrag {
    TsSkinProvider* Provider = nullptr; // set while a drag runs
    HWND Wnd = nullptr;                 // its form's window
    HWND Desktop = nullptr;
    HDC DC = nullptr;
    int SavedDC = 0;
    bool Sizing = false;
    int32_t HitCode = 0;
    vcl::TRect Form{};    // the form's rectangle on the screen when the drag began
    vcl::TRect Outline{}; // the outline drawn now
    // The cursor on the screen when the drag began; OutlineFor measures every shift from here.
    POINT Start{};
    // Set at the first mouse move. EndOutlineDrag reads it, so a sizing that never moved leaves
    // the window alone.
    bool Moved = false;
    // Both minimums stay 0 for a move. For sizing they come from the form's constraints, and even
    // 0 keeps an edge from crossing the opposite one.
    int32_t MinWidth = 0;
    int32_t MinHeight = 0;
};
// A non-null Provider means a drag is running. BeginOutlineDrag fills the record; FinishOutline
// clears only Provider and DC, so the other fields keep stale values until the next drag resets
// them.
TOutlineDrag Drag;

// The hit code WM_NCHITTEST remembered for the next outline drag.
int32_t RememberedHitCode = 0;

// The eight edge and corner codes are consecutive, from HTLEFT (10) to HTBOTTOMRIGHT (17).
// HTCAPTION (2) falls outside and means a move.
bool IsSizingCode(LRESULT Code) {
    return Code >= HTLEFT && Code <= HTBOTTOMRIGHT;
}

// Drawn twice, the outline is gone: the pen inverts what lies under it.
void DrawOutline() {
    const vcl::TRect& r = Drag.Outline;
    // Right and bottom lie one past the last pixel, hence the - 1: a form from 0 to 100 gets its
    // right line at 99. The fifth point repeats the first because Polyline does not close the
    // figure.
    const POINT points[5] = {{r.left, r.top},
                             {r.right - 1, r.top},
                             {r.right - 1, r.bottom - 1},
                             {r.left, r.bottom - 1},
                             {r.left, r.top}};
    Polyline(Drag.DC, points, 5);
}

// The outline for the mouse at Point, sized by the remembered code and kept at the minimum size.
vcl::TRect OutlineFor(POINT Point) {
    // The shift is added to the starting rectangle, not to the last outline, so an edge held at
    // the minimum follows the mouse again as soon as it comes back.
    const int32_t dx = Point.x - Drag.Start.x, dy = Point.y - Drag.Start.y;
    const vcl::TRect& f = Drag.Form;
    // The hit code is fixed for the whole drag, so the edges it does not name still have the
    // form's own position here.
    vcl::TRect r = Drag.Outline;
    if (!Drag.Sizing) {
        // A move shifts all four edges alike; the size stays and no minimum applies.
        r = vcl::TRect(f.left + dx, f.top + dy, f.right + dx, f.bottom + dy);
        return r;
    }
    // Each helper moves one edge and stops it at the minimum distance from the opposite one. With
    // left 100, right 500, MinWidth 200 and dx 350, left becomes min(450, 300) = 300.
    const auto top = [&] { r.top = std::min(f.top + dy, r.bottom - Drag.MinHeight); };
    const auto left = [&] { r.left = std::min(f.left + dx, r.right - Drag.MinWidth); };
    const auto bottom = [&] { r.bottom = std::max(f.bottom + dy, r.top + Drag.MinHeight); };
    const auto right = [&] { r.right = std::max(f.right + dx, r.left + Drag.MinWidth); };
    switch (Drag.HitCode) {
    case HTTOP:
        top();
        break;
    case HTTOPLEFT:
        top();
        left();
        break;
    case HTLEFT:
        left();
        break;
    case HTTOPRIGHT:
        top();
        right();
        break;
    case HTBOTTOM:
        bottom();
        break;
    case HTBOTTOMLEFT:
        bottom();
        left();
        break;
    case HTRIGHT:
        right();
        break;
    // Takes HTBOTTOMRIGHT and also any code that names no edge, such as the 0 that
    // RememberedHitCode starts with.
    default:
        bottom();
        right();
        break;
    }
    return r;
}

// The first drawing erases the old outline and must come before Outline changes; otherwise the old
// lines would stay on the screen.
void FollowMouse(POINT Screen) {
    DrawOutline();
    Drag.Outline = OutlineFor(Screen);
    Drag.Moved = true;
    DrawOutline();
}

// Takes the outline off the screen and gives the desktop's DC back; the drag is over.
void FinishOutline() {
    // Cleared first because ReleaseCapture below sends WM_CAPTURECHANGED at once. OnCaptureChanged
    // then finds no drag of its own and does not finish this one a second time.
    Drag.Provider = nullptr;
    DrawOutline();
    // One call puts back the mix mode, pen and brush that BeginOutlineDrag selected, before the DC
    // is returned.
    RestoreDC(Drag.DC, Drag.SavedDC);
    ReleaseDC(Drag.Desktop, Drag.DC);
    Drag.DC = nullptr;
    // The capture is released only if the form still holds it; a window that has just taken the
    // mouse keeps it.
    if (Drag.Wnd && GetCapture() == Drag.Wnd)
        ReleaseCapture();
}

bool DragOf(const TsSkinProvider& P) {
    return Drag.Provider == &P;
}

// ---- Menus ----

void OnMeasureOrContext(TsSkinProvider& P, TMessage& M) {
    // The skinned menus hook here; until they draw, the form measures and opens its menus itself.
    P.CallDefault(M);
}

void OnExitMenuLoop(TsSkinProvider& P, TMessage& M) {
    // Lowered before the default handling, so whatever runs there already sees the menu loop as
    // over.
    P.InMenuLoop = 0;
    P.CallDefault(M);
}

// Answers the message itself; the form's default handling is not called.
void OnEnterIdle(TsSkinProvider&, TMessage& M) {
    M.Result = 0;
}

// ---- Mouse ----

void ClearHoveredControl() {
    if (DefaultManager && DefaultManager->ActiveControl())
        DefaultManager->SetActiveControl(nullptr);
}

// A move that reaches the form's own window without a capture means the mouse is over none of its
// child windows, so no control there can still be hovered.
void OnMouseMove(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    if (!(P.ComponentState().Contains(vcl::csDesigning)))
        ClearHoveredControl();
    if (DragOf(P)) {
        // The form captured the mouse: the point is in its client coordinates.
        POINT pt = {GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
        // With the mouse captured, the point may lie left of or above the form and be negative,
        // which the signed GET_X_LPARAM and GET_Y_LPARAM preserve. Drag.Start is in screen
        // coordinates, so the point must be too.
        ClientToScreen(FormWnd(P), &pt);
        FollowMouse(pt);
    }
}

// Serves both WM_MOUSELEAVE and CM_MOUSELEAVE, so it has to bear being run twice for one leave.
void OnMouseLeave(TsSkinProvider& P, TMessage& M) {
    P.SetHotButton(0);
    ClearHoveredControl();
    P.CallDefault(M);
}

// LParam names the window that gains the mouse. FinishOutline is used rather than EndOutlineDrag,
// so the outline vanishes and the form is not moved.
void OnCaptureChanged(TsSkinProvider& P, TMessage& M) {
    // Another window took the mouse: the drag ends where it began.
    if (DragOf(P) && reinterpret_cast<HWND>(M.LParam) != FormWnd(P))
        FinishOutline();
    P.CallDefault(M);
}

// ---- Other programs ----

void OnCopyData(TsSkinProvider& P, TMessage& M) {
    // The form handles the data first; SkinPushGate then gets the same message with whatever
    // result that left.
    P.CallDefault(M);
    SkinPushGate(P.SkinData()->SkinManager(), FormWnd(P), M);
}

// The skin-design tool's requests.
void OnDesignTool(TsSkinProvider& P, TMessage& M) {
    // Request 1 closes the form, 3 goes to the default handling and 4 is answered with 1. Any
    // other number leaves Result as it came.
    switch (M.WParam) {
    case 1:
        P.ServedForm->Close();
        break;
    case 3:
        P.CallDefault(M);
        break;
    case 4:
        M.Result = 1;
        break;
    default:
        break;
    }
}

void TellChildrenToRepaint(vcl::TWinControl* Parent) {
    TMessage m = FillMessageRec(SM_ALPHACMD, SkinCommandParam(SCMD_GETSKINFLAGS), 1);
    BroadcastToControls(Parent, m);
}

void OnParentNotify(TsSkinProvider& P, TMessage& M) {
    // The event sits in the low word of WParam. It is read before the default handling, so the
    // test below does not depend on what that does to the message.
    const WORD event = LOWORD(M.WParam);
    P.CallDefault(M);
    // While the form loads, children arrive in numbers and are not announced one by one.
    if (!P.FormLoading() && (event == WM_CREATE || event == WM_DESTROY))
        TellChildrenToRepaint(P.ServedForm);
}

// LParam, which tells insertion from removal, is not read: both take the same path. The pointer in
// WParam must still be a live control after the default handling.
void OnControlListChange(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    auto* control = reinterpret_cast<vcl::TControl*>(M.WParam);
    if (!control)
        return;
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(control))
        TellChildrenToRepaint(windowed);
    PerformSkinCommand(control, SCMD_GETSKINFLAGS, 1);
}

void OnRecreateWnd(TsSkinProvider& P, TMessage& M) {
    // Must be read before the default handling, which replaces the window; afterwards there would
    // be nothing to compare PreviewWindow with.
    HWND old = FormWnd(P);
    P.CallDefault(M);
    // The preview hand-shake recorded the old window: the new one takes its place.
    if (old && PreviewWindow == old)
        PreviewWindow = FormWnd(P);
}

void OnFloat(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    // The handle is asked for only now, so the refresh reaches the window the form has after
    // floating, even if it was remade.
    SendSkinCommand(FormWnd(P), SCMD_REFRESH, reinterpret_cast<LPARAM>(P.SkinData()->SkinManager()));
}

void OnEnabledChanged(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    if (P.DrawNonClientArea()) {
        // Must be set before the message below: SendMessage paints the frame before it returns.
        // WParam 1 stands for the whole frame instead of an update region.
        P.SkinData()->LookStale = true;
        if (HWND wnd = FormWnd(P))
            SendMessageA(wnd, WM_NCPAINT, 1, 0);
    }
}

void OnMenuChanged(TsSkinProvider& P, TMessage& M) {
    vcl::TCustomForm& form = *P.ServedForm;
    const bool creating = form.FormState().Contains(vcl::fsCreating);
    // A form being created, hidden, animated into view or locked against updates keeps its menu
    // state. Otherwise the state is reset before the default handling, so a repaint started there
    // already sees the menu as changed.
    if (!creating && form.Visible() && !P.ShowAnimating && !(P.SkinData()->StateBits & sbUpdateLock)) {
        P.MenuRows = -1;
        P.MenuDirty = 1;
        P.SkinData()->LookStale = true;
    }
    P.CallDefault(M);
}

// LParam holds the largest size allowed, width in the high word and height in the low: 0x00C80078
// asks for at most 200 by 120. If no bitmap could be sent, the default handling gets the message.
void OnIconicThumbnail(TsSkinProvider& P, TMessage& M) {
    if (!SendIconicThumbnail(FormWnd(P), &P, HIWORD(M.LParam), LOWORD(M.LParam)))
        P.CallDefault(M);
}

void OnLivePreview(TsSkinProvider& P, TMessage& M) {
    if (!SendLivePreviewBitmap(FormWnd(P), &P))
        P.CallDefault(M);
}

void SwallowQuietly(TsSkinProvider&, TMessage& M) {
    M.Result = 0;
}

constexpr UINT WM_TASKBARMENU = 0x313;
constexpr UINT WM_DESIGNTOOL = 0xA400;
// The trailing underscore keeps the name apart from the SDK's macro, so this compiles whether or
// not the headers define it.
constexpr UINT WM_DWMSENDICONICTHUMBNAIL_ = 0x0323;
constexpr UINT WM_DWMSENDICONICLIVEPREVIEWBITMAP_ = 0x0326;

// Turns a member function into a free function with the signature of the other handlers. The
// method is a template argument, so the entries can stand in a constexpr table.
template <void (TsSkinProvider::*Method)(TMessage&)> void Call(TsSkinProvider& P, TMessage& M) {
    (P.*Method)(M);
}

// Each message is listed once. WM_LBUTTONUP shares the handler of WM_NCLBUTTONUP because a
// captured mouse reports its release as a client message; LParam is then in client coordinates,
// not screen ones.
constexpr wndproc::THandlerEntry kCommandHandlers[] = {
    {WM_INITMENUPOPUP, Call<&TsSkinProvider::InitMenuPopup>},
    {WM_MEASUREITEM, OnMeasureOrContext},
    {WM_CONTEXTMENU, OnMeasureOrContext},
    {WM_EXITMENULOOP, OnExitMenuLoop},
    {WM_ENTERIDLE, OnEnterIdle},
    {WM_SYSCOMMAND, Call<&TsSkinProvider::WMSysCommand>},
    {WM_NCHITTEST, Call<&TsSkinProvider::WMNCHitTest>},
    {WM_NCLBUTTONDOWN, Call<&TsSkinProvider::WMNCLButtonDown>},
    {WM_NCLBUTTONUP, Call<&TsSkinProvider::WMNCLButtonUp>},
    {WM_LBUTTONUP, Call<&TsSkinProvider::WMNCLButtonUp>},
    {WM_NCLBUTTONDBLCLK, Call<&TsSkinProvider::WMNCLButtonDblClk>},
    {WM_NCRBUTTONDOWN, Call<&TsSkinProvider::WMNCRButtonDown>},
    {WM_NCRBUTTONUP, Call<&TsSkinProvider::WMNCRButtonUp>},
    {WM_TASKBARMENU, Call<&TsSkinProvider::WMTaskbarMenu>},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_MOUSELEAVE, OnMouseLeave},
    {vcl::CM_MOUSELEAVE, OnMouseLeave},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {vcl::CM_MOUSEWHEEL,
     [](TsSkinProvider& P, TMessage& M) {
         // The form has the first try; ForwardMouseWheel goes on only if Result is still 0
         // afterwards.
         P.CallDefault(M);
         P.ForwardMouseWheel(M);
     }},
    {WM_COPYDATA, OnCopyData},
    {WM_DESIGNTOOL, OnDesignTool},
    {WM_DWMSENDICONICTHUMBNAIL_, OnIconicThumbnail},
    {WM_DWMSENDICONICLIVEPREVIEWBITMAP_, OnLivePreview},
    {WM_PARENTNOTIFY, OnParentNotify},
    {vcl::CM_CONTROLLISTCHANGE, OnControlListChange},
    {vcl::CM_RECREATEWND, OnRecreateWnd},
    {vcl::CM_FLOAT, OnFloat},
    {vcl::CM_ENABLEDCHANGED, OnEnabledChanged},
    {vcl::CM_MENUCHANGED, OnMenuChanged},
    {0xB04C, SwallowQuietly},
    {0xBC4D, SwallowQuietly},
};

// ---- System commands ----

// The system's own minimize and restore animation, off for the life of the guard.
class TSystemAnimationOff {
public:
    // The setting belongs to the whole system, so it is changed only if it was on, and the
    // destructor restores it under the same condition. The final 0 keeps the change out of the
    // user's profile.
    TSystemAnimationOff() {
        info_.cbSize = sizeof(info_);
        SystemParametersInfoA(SPI_GETANIMATION, sizeof(info_), &info_, 0);
        if (info_.iMinAnimate) {
            ANIMATIONINFO off = info_;
            off.iMinAnimate = 0;
            SystemParametersInfoA(SPI_SETANIMATION, sizeof(off), &off, 0);
        }
    }
    ~TSystemAnimationOff() {
        if (info_.iMinAnimate)
            SystemParametersInfoA(SPI_SETANIMATION, sizeof(info_), &info_, 0);
    }
    TSystemAnimationOff(const TSystemAnimationOff&) = delete;
    TSystemAnimationOff& operator=(const TSystemAnimationOff&) = delete;

private:
    // Zeroed, so if the setting cannot be read, iMinAnimate is 0 and neither end of the guard
    // changes anything.
    ANIMATIONINFO info_{};
};

// Command must come without its low four bits, or the comparisons fail. A disabled form or a drag
// already running leaves the command to the usual handling.
bool ArmsOutlineDrag(const TsSkinProvider& P, UINT Command) {
    return P.ResizeMode == rmBorder && P.ServedForm->Enabled() && !Drag.Provider &&
           (Command == SC_MOVE || Command == SC_SIZE);
}

// Maximizing or restoring moves the button away from the mouse, so its hot look no longer holds.
// State is reset even if another button is the hot one.
void ClearHotMaxButton(TsSkinProvider& P) {
    if (P.HotHitCode == HTMAXBUTTON)
        P.SetHotButton(0, false);
    P.MaxButton.State = 0;
}

void AfterRestore(TsSkinProvider& P) {
    ClearHotMaxButton(P);
    HWND wnd = FormWnd(P);
    if (!wnd)
        return;
    // A framed form is marked stale first and then redrawn with its frame and children. Without a
    // frame the window region is removed, which gives the window its full rectangle again.
    if (P.IsFramed()) {
        P.SkinData()->LookStale = true;
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
    } else {
        SetWindowRgn(wnd, nullptr, TRUE);
    }
}

// Alt+Space: the system menu under the caption icon.
bool OpenSystemMenuByKey(TsSkinProvider& P, const TMessage& M) {
    // For SC_KEYMENU, LParam holds the key pressed with Alt. Anything but a space returns false,
    // and WMSysCommand passes the command on, so menu bar shortcuts still work.
    if (M.LParam != ' ' || !P.VisibleClose() || !P.IsFramed())
        return false;
    // Where a press on the icon opens it; an iconic form's strip is short, so higher there.
    const vcl::TPoint origin = P.WindowOrigin();
    const int32_t lift = P.IsIconic() ? 16 : 0;
    P.ShowSystemMenu(origin.x + P.FrameWidthOf(false), origin.y + P.InnerBorderSize(true) +
                                                           P.IconRect().Height() +
                                                           P.InnerFrameWidthOf(false) - lift);
    return true;
}

} // namespace

namespace wndproc {
std::span<const THandlerEntry> CommandHandlers() {
    return kCommandHandlers;
}

// Ends this provider's drag without moving the form and leaves another provider's drag alone. Drag
// holds a bare pointer, so this has to happen before a provider with a running drag is freed.
void DropOutlineDrag(TsSkinProvider& Provider) {
    if (DragOf(Provider))
        FinishOutline();
}
} // namespace wndproc

void TsSkinProvider::WMSysCommand(vcl::TMessage& Message) {
    // The system uses the low four bits for itself: a drag of the bottom edge arrives as 0xF006
    // and must be masked to equal SC_SIZE, 0xF000.
    const UINT command = UINT(Message.WParam & 0xFFF0);
    // The default handling of a caption drag runs its own loop until the button is released, so
    // the form is painted up to date before it.
    if (Message.WParam == SC_MOVE + HTCAPTION)
        ServedForm->Repaint();
    if (ArmsOutlineDrag(*this, command)) {
        // The low bits hold a WMSZ code, and those run in the same order as the HT codes:
        // WMSZ_BOTTOM gives 6 + 10 - 1 = 15, HTBOTTOM. With no edge given, the last code from
        // WMNCHitTest serves.
        const int32_t edge = int32_t(Message.WParam & 0xF);
        if (command == SC_MOVE)
            BeginOutlineDrag(HTCAPTION);
        else
            BeginOutlineDrag(edge ? edge + HTLEFT - WMSZ_LEFT : RememberedHitCode);
        return;
    }
    switch (command) {
    case SC_KEYMENU:
        if (!OpenSystemMenuByKey(*this, Message))
            CallDefault(Message);
        return;
    case SC_MINIMIZE: {
        // Minimizing is no hide: the hide animation stays off while the command runs.
        wndproc::TFlagScope<uint8_t> noHide(NoHideAnimation, 1);
        CallDefault(Message);
        EmptyFrameCache();
        AnimBusy = 0;
        return;
    }
    case SC_MAXIMIZE:
        CallDefault(Message);
        ClearHotMaxButton(*this);
        return;
    case SC_RESTORE:
        // Only the main form without fsbHideSnapshot restores with the system's animation. The
        // guard's scope closes before AfterRestore, so the setting is back by then.
        if ((FormStateBits & fsbHideSnapshot) || vcl::Application->MainForm() != ServedForm) {
            FormStateBits &= ~fsbHideSnapshot;
            TSystemAnimationOff off;
            CallDefault(Message);
        } else {
            CallDefault(Message);
        }
        AfterRestore(*this);
        return;
    default:
        CallDefault(Message);
        return;
    }
}

void TsSkinProvider::WMNCHitTest(vcl::TMessage& Message) {
    if (CaptionBandHeight(true) > 0 && DrawNonClientArea()) {
        Message.Result =
            HitTestCaption(vcl::TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
        // For these four codes the default handling gets the message and may replace the result,
        // and no button stays hot. The remaining codes stand as HitTestCaption gave them.
        switch (Message.Result) {
        case HTNOWHERE:
        case HTCLIENT:
        case HTCAPTION:
        case HTMENU:
            CallDefault(Message);
            SetHotButton(0);
            break;
        default:
            break;
        }
    } else {
        CallDefault(Message);
    }
    // Frozen while a drag runs. Only the caption and the edges are kept, so passing over a button
    // does not disturb the last useful code.
    if (ResizeMode == rmBorder && ServedForm->Enabled() && !Drag.Provider &&
        (Message.Result == HTCAPTION || IsSizingCode(Message.Result)))
        RememberedHitCode = int32_t(Message.Result);
}

void TsSkinProvider::InitMenuPopup(vcl::TMessage& Message) {
    // The window menu offers Size only where the skinned frame can be sized: a sizeable form in its
    // normal state, as the system menu's own items say.
    if (HIWORD(Message.LParam)) {
        // Style and present state both count: a sizeable form that is maximized or minimized gets
        // Size greyed as well.
        const bool sizeable = (GetWindowLongA(FormWnd(*this), GWL_STYLE) & WS_THICKFRAME) &&
                              ServedForm->WindowState() == vcl::wsNormal && !IsIconic() && !IsZoomed();
        if (!sizeable)
            EnableMenuItem(reinterpret_cast<HMENU>(Message.WParam), SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    }
    CallDefault(Message);
}

void TsSkinProvider::ForwardMouseWheel(vcl::TMessage& Message) {
    // The target may pass an unhandled wheel message up to its parents and so back to this form;
    // the flag stops it from being forwarded again without end.
    static bool forwarding = false;
    if (forwarding || Message.Result != 0)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    vcl::TWinControl* target = vcl::FindVCLWindow(vcl::TPoint(cursor.x, cursor.y));
    // The form has already had its turn, so only another control under the cursor is tried.
    if (!target || target == ServedForm)
        return;
    wndproc::TFlagScope<bool> busy(forwarding, true);
    Message.Result = target->Perform(vcl::CM_MOUSEWHEEL, Message.WParam, MAKELPARAM(cursor.x, cursor.y));
}

void TsSkinProvider::BeginOutlineDrag(int32_t HitCode) {
    HWND wnd = FormWnd(*this);
    if (Drag.Provider || !wnd)
        return;
    // A maximized form keeps its place.
    if (HitCode == HTCAPTION && IsZoomed())
        return;
    RECT frame{};
    GetWindowRect(wnd, &frame);
    // Wipes what the last drag left, above all Moved and the minimum size.
    Drag = TOutlineDrag{};
    Drag.Provider = this;
    Drag.Wnd = wnd;
    Drag.Sizing = HitCode != HTCAPTION;
    Drag.HitCode = HitCode;
    Drag.Form = vcl::TRect(frame.left, frame.top, frame.right, frame.bottom);
    Drag.Outline = Drag.Form;
    if (Drag.Sizing) {
        Drag.MinWidth = ServedForm->Constraints()->MinWidth();
        Drag.MinHeight = ServedForm->Constraints()->MinHeight();
    }
    // The drag follows the mouse from where it is now.
    GetCursorPos(&Drag.Start);
    Drag.Desktop = GetDesktopWindow();
    // The desktop's window DC lets the outline cross other windows. SaveDC records its state so
    // FinishOutline can restore it in one call.
    Drag.DC = GetWindowDC(Drag.Desktop);
    Drag.SavedDC = SaveDC(Drag.DC);
    SetROP2(Drag.DC, R2_NOT);
    SelectObject(Drag.DC, GetStockObject(BLACK_PEN));
    SelectObject(Drag.DC, GetStockObject(NULL_BRUSH));
    // Without the capture, moves outside the form would not reach OnMouseMove and the outline
    // would stop at its border.
    if (GetCapture() != wnd)
        SetCapture(wnd);
    // From here until FinishOutline the outline is on the screen exactly once between calls; each
    // later drawing relies on that.
    DrawOutline();
}

void TsSkinProvider::EndOutlineDrag() {
    if (!DragOf(*this))
        return;
    // Copied out first: once FinishOutline has run, Drag is free for another drag to overwrite.
    const bool sizing = Drag.Sizing, moved = Drag.Moved;
    const vcl::TRect outline = Drag.Outline, form = Drag.Form;
    // The outline goes before the window moves; inverting again over changed pixels would leave
    // lines behind.
    FinishOutline();
    HWND wnd = FormWnd(*this);
    if (!wnd)
        return;
    if (!sizing)
        MoveWindow(wnd, outline.left, outline.top, form.Width(), form.Height(), TRUE);
    else if (moved)
        MoveWindow(wnd, outline.left, outline.top, outline.Width(), outline.Height(), TRUE);
}

bool TsSkinProvider::OutlineDragActive() const {
    return DragOf(*this);
}

void TsSkinProvider::RefreshMDIMainFrame(bool) {
    // No MDI forms exist on this platform.
}

} // namespace skin
