// The provider's window procedure: every message of the form passes here before the form's own procedure.
// One pipeline: the skin commands every state answers, then the passive path (form going away or not
// skinned) or the skinned path, where each message has its own small handler. Branches that need a border
// window, an animation, desktop composition, MDI or the adapters take their "none" side: those pieces are
// null here.
#include "skin/forms/sSkinProvider_WndProc.h"

#include <unordered_map>

#include "platform/vcl/ExtCtrls.h"
#include "skin/core/sFade.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProvider_CtrlAdapter.h"
#include "skin/render/acSurface32.h"

namespace skin {

// Routes the messages of a served form through NewWndProc: AnswerInEveryState sees skin commands
// first, PassiveMessage takes the rest while the form is going away, passive or not skinned, and
// otherwise ActiveSkinCommand or the handler found by ActiveHandler runs. The handlers share state
// in the provider and its TsCommonData: LookStale asks for a new frame image, HoldPaint puts
// painting off, and LookCache holds the image. Order around CallDefault matters, since the saved
// procedure may draw the system's caption or send further messages; text and activation changes
// therefore hide that drawing and repaint the skinned frame afterwards.
bool MDIChildMaximizing = false;

namespace {

using vcl::TMessage;

// ---- Small questions every handler asks ----

HWND FormWnd(const TsSkinProvider& P) {
    // Handle() in the VCL creates a window that does not exist yet, so HandleAllocated is asked
    // first. Callers get null for a form without a window and skip their work.
    return P.ServedForm && P.ServedForm->HandleAllocated() ? P.ServedForm->Handle() : nullptr;
}

bool Showing(const TsSkinProvider& P) {
    return P.ServedForm && P.ServedForm->Showing();
}

bool Creating(const TsSkinProvider& P) {
    return P.ServedForm->FormState().Contains(vcl::fsCreating) ||
           P.ServedForm->ControlState().Contains(vcl::csCreating);
}

TsSkinManager* Manager(const TsSkinProvider& P) {
    return P.SkinData()->SkinManager();
}

bool ManagerLoading(const TsSkinManager* Manager) {
    const vcl::TComponentState state = Manager->ComponentState();
    return state.Contains(vcl::csLoading) || state.Contains(vcl::csReading);
}

bool FromOwnManager(const TsSkinProvider& P, const TMessage& M) {
    // A skin command carries its manager in LParam. Zero is refused first, since a provider
    // without a manager would otherwise match it and take the command as its own.
    return M.LParam != 0 && reinterpret_cast<TsSkinManager*>(M.LParam) == Manager(P);
}

void Redraw(const TsSkinProvider& P, UINT Flags) {
    if (HWND wnd = FormWnd(P))
        RedrawWindow(wnd, nullptr, nullptr, Flags);
}

void SendNCPaint(TsSkinProvider& P) {
    // A wParam of 1 stands for the whole frame instead of an update region. The message is sent,
    // not posted, so it has been handled before this returns.
    if (HWND wnd = FormWnd(P))
        SendMessageA(wnd, WM_NCPAINT, 1, 0);
}

// The section indexes the painters cache, looked up again for the current skin.
void LookUpSectionIndexes(TsSkinProvider& P) {
    TsSkinManager* manager = Manager(P);
    P.TitleSectionIndex = manager ? manager->FindSectionIndex(P.TitleSectionName()) : -1;
    P.CaptionSectionIndex = manager ? manager->FindSectionIndex("CAPTION") : -1;
}

// The form's frame is drawn again from the skin at the next WM_NCPAINT.
void MarkFrameChanged(TsSkinProvider& P) {
    P.SkinData()->LookStale = true;
    P.MenuRows = -1;
}

// ---- Skin commands answered in every state; true when the command is finished ----

void AnswerParentBackground(TsSkinProvider& P, TParentBgRequest& Request) {
    TsCommonData& data = *P.SkinData();
    // The requester's place is in client coordinates; the cache holds the whole window.
    if (Request.PaintIfUnanswered) {
        Request.OffsetX += P.ClientOffsetX();
        Request.OffsetY += P.ClientOffsetY();
    }
    const bool holding = data.HoldPaint && !P.ShowAnimating;
    // A rebuild in progress (a child asked while the cache is being painted) answers from the cache as it
    // stands: rebuilding again from inside would paint over the half-done image.
    static bool rebuilding = false;
    auto rebuild = [&] {
        if (rebuilding)
            return;
        // Set for the time of PaintFrameCache, during which children may ask for their background
        // and come back into this function.
        wndproc::TFlagScope<bool> busy(rebuilding, true);
        P.PaintFrameCache();
    };
    if (data.LookStale && !holding && data.IsStateDependent())
        rebuild();
    data.FillBackgroundInfo(Request, P.FrameState(), FormWnd(P));
    // Kind 2 without a bitmap gets the frame image after a rebuild. The pointer is only lent:
    // LookCache stays the owner, and the requester must not free or keep it, because SkinRemoved
    // resets the cache.
    if (Request.AnswerKind == 2 && !Request.Bitmap && !Request.PaintIfUnanswered) {
        rebuild();
        Request.Bitmap = data.LookCache.get();
    }
    // The opposite test to the one above: this kind of request is shifted after it is answered,
    // not before. With a client offset of 8, 31 a place of 10, 20 becomes 18, 51 in the window
    // image.
    if (!Request.PaintIfUnanswered) {
        Request.OffsetX += P.ClientOffsetX();
        Request.OffsetY += P.ClientOffsetY();
    }
}

// The standard look back: the form's own style, region, colour and labels.
void RestoreStandardLook(TsSkinProvider& P) {
    vcl::TCustomForm& form = *P.ServedForm;
    P.RestoreSysMenuStyle();
    if (HWND wnd = FormWnd(P); wnd && P.IsFramed() && !P.InMenuLoop)
        SetWindowRgn(wnd, nullptr, TRUE);
    P.UpdateBorderWindow();
    for (int i = 0; i < form.ControlCount(); ++i)
        if (auto* label = dynamic_cast<vcl::TLabel*>(form.Controls(i)))
            label->Font()->SetColor(vcl::clWindowText);
    if (P.UseGlobalColor() && !P.SkinData()->CustomColor())
        form.SetColor(vcl::clBtnFace);
}

void SkinRemoved(TsSkinProvider& P, TMessage& M) {
    if (!FromOwnManager(P, M)) {
        if (P.ServedForm)
            BroadcastToControls(P.ServedForm, M);
        return;
    }
    P.FreeScrollAdapter();
    if (HWND wnd = FormWnd(P))
        SetDwmTransitions(wnd, false);
    HandleSkinCommand(M, P.SkinData());
    // The indexes are dropped before the broadcast, so code that runs in answer to it finds none
    // of the provider's old section numbers.
    P.MenuRows = P.TitleSectionIndex = P.CaptionSectionIndex = -1;
    if (P.ServedForm)
        BroadcastToControls(P.ServedForm, M);
    P.ReleaseAdapters();
    if (!P.FormDestroying())
        RestoreStandardLook(P);
    P.SkinData()->LookCache.reset();
    // The system draws the frame again from now on.
    if (HWND wnd = FormWnd(P); wnd && !P.FormDestroying())
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool AnswerInEveryState(TsSkinProvider& P, TMessage& M) {
    switch (SkinCommandCode(M.WParam)) {
    // Returns false even after applying the skin: the command goes on to the passive or the
    // skinned path, which does its own part of the loading. A missing SkinSysMenu is the sign that
    // ApplySkinToForm is still to run.
    case SCMD_SKINLOADED:
        if (!P.FormDestroying() && FromOwnManager(P, M) && !P.SkinSysMenu)
            P.ApplySkinToForm();
        return false;
    case SCMD_SKINREMOVED:
        SkinRemoved(P, M);
        return true;
    case SCMD_ISSKINNED:
        M.Result = 1;
        return true;
    case SCMD_UNLOCKUPDATE:
        // The menu change is announced only when the bit was set, so a second unlock does nothing.
        // The bit goes before Perform, because PaintingHeld would otherwise still block a frame
        // paint caused by it.
        if (P.SkinData()->StateBits & sbProvider) {
            P.SkinData()->StateBits &= uint16_t(~sbProvider);
            if (P.ServedForm)
                P.ServedForm->Perform(vcl::CM_MENUCHANGED, 0, 0);
        }
        return true;
    case SCMD_GETPARENTBG:
        if (auto* request = reinterpret_cast<TParentBgRequest*>(M.LParam))
            AnswerParentBackground(P, *request);
        return true;
    case SCMD_GETSKINFLAGS:
        M.Result = P.SkinData()->StateBits;
        return true;
    case SCMD_QUERYAPP:
        M.Result = reinterpret_cast<LRESULT>(vcl::Application.Get());
        return true;
    case SCMD_GETCLIENTOFFSET:
        M.Result = MAKELONG(P.ClientOffsetX(), P.ClientOffsetY());
        return true;
    default:
        return false;
    }
}

// ---- The passive path ----

// A skin arrived for a form that was passive.
void PassiveSkinLoaded(TsSkinProvider& P) {
    P.DropButtonAnimations();
    P.SkinData()->UpdateIndexes();
    LookUpSectionIndexes(P);
    if (TsSkinManager* manager = Manager(P)) {
        P.UpdateMaxCaptionFromSystem();
        P.UpdateButtonImages();
        P.AdjustSysMenuStyle();
        // Menus wait while the manager is still being read from its stream; a later SCMD_REFRESH
        // can prepare them in ActiveRefresh.
        if (!ManagerLoading(manager))
            P.PrepareMenus();
        MarkFrameChanged(P);
        P.ApplyFormColor();
        if (HWND wnd = FormWnd(P))
            SetDwmTransitions(wnd, true);
    }
    P.AttachAdapters();
}

void PassiveMessage(TsSkinProvider& P, TMessage& M) {
    // SM_ALPHACMD may be zero, and WM_NULL is zero too; without the first test a WM_NULL would be
    // read as a skin command.
    if (SM_ALPHACMD && M.Msg == SM_ALPHACMD) {
        const uint16_t code = SkinCommandCode(M.WParam);
        if (code == SCMD_SKINLOADED && FromOwnManager(P, M) && !P.FormDestroying()) {
            PassiveSkinLoaded(P);
            return;
        }
        if (code == SCMD_QUERYPROVIDER) {
            M.Result = reinterpret_cast<LRESULT>(&P);
            return;
        }
    }
    P.CallDefault(M);
    // The wheel is forwarded only after the saved procedure has seen it, and not by a form that is
    // going away, whose controls may already be gone.
    if (M.Msg == vcl::CM_MOUSEWHEEL && !P.FormDestroying())
        P.ForwardMouseWheel(M);
}

// ---- Skin commands in the skinned state ----

void ActiveSkinLoaded(TsSkinProvider& P) {
    P.SkinData()->UpdateIndexes();
    LookUpSectionIndexes(P);
    P.UpdateButtonImages();
    P.AdjustSysMenuStyle();
    P.PrepareMenus();
    MarkFrameChanged(P);
    SendNCPaint(P);
    P.ReattachControls();
}

void ActiveRefresh(TsSkinProvider& P) {
    vcl::TCustomForm& form = *P.ServedForm;
    TsCommonData& data = *P.SkinData();
    P.AttachAdapters();
    if (P.DrawNonClientArea())
        P.UpdateScrollAdapter();
    if (form.Parent())
        data.StateBits &= uint16_t(~sbPlainLook);
    P.MenuRows = -1;
    if (TsSkinManager* manager = Manager(P); manager && !ManagerLoading(manager)) {
        P.RefreshMenusOnce();
        P.PrepareMenus();
    }
    if (P.IsFramed())
        P.FrameRgnDirty = 1;
    if (form.Visible()) {
        // The stale mark must precede the redraw: RDW_UPDATENOW has the paint messages handled
        // before Redraw returns, and they could reuse the old image otherwise.
        data.LookStale = true;
        P.UpdateBorderWindow();
        if (!P.AnimBusy)
            Redraw(P, RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    }
    P.ApplyFormColor();
    data.SetUpdating(false);
    P.RefreshSysMenu(true);
}

// A control was made or moved: it and what it holds are attached (the whole form without one).
void ChildChanged(TsSkinProvider& P, TMessage& M) {
    if (P.FormLoading())
        return;
    // The sender puts the control itself in LParam.
    auto* control = dynamic_cast<vcl::TWinControl*>(reinterpret_cast<vcl::TControl*>(M.LParam));
    // A zero LParam is the request posted by OnParentNotify; a control without a window of its own
    // lands here too, and both walk the whole form. The flag is cleared before the walk, so a
    // window made during it can post a new request.
    if (!control) {
        if (P.ControlAdapter)
            P.ControlAdapter->WalkPosted = false;
        P.ReattachControls();
        return;
    }
    if (!P.ControlAdapter)
        P.AttachAdapters();
    if (TacCtrlAdapter* adapter = P.ControlAdapter) {
        if (adapter->IsAdaptable(control))
            adapter->AddNewItem(control);
        adapter->AttachAllControls(control);
    }
}

void ActiveSkinCommand(TsSkinProvider& P, TMessage& M) {
    TsCommonData& data = *P.SkinData();
    const uint16_t argument = SkinCommandArgument(M.WParam);
    switch (SkinCommandCode(M.WParam)) {
    case SCMD_SKINLOADED:
        if (FromOwnManager(P, M))
            ActiveSkinLoaded(P);
        break;
    case SCMD_REFRESH:
        if (FromOwnManager(P, M))
            ActiveRefresh(P);
        break;
    case SCMD_QUERYPROVIDER:
        M.Result = reinterpret_cast<LRESULT>(&P);
        break;
    case SCMD_ENDUPDATE:
        if (data.HoldPaint) {
            data.HoldPaint = false;
            Redraw(P, RDW_FRAME | RDW_INVALIDATE);
        }
        break;
    case SCMD_SETUPDATING:
        data.SetUpdating(argument == 1);
        if (data.HoldPaint)
            data.LookStale = true;
        break;
    case SCMD_BGCHANGED:
        data.LookStale = true;
        break;
    case SCMD_SETREPAINTFLAG:
        HandleSkinCommand(M, &data);
        if (data.RepaintMark)
            P.PaintFrameCache();
        break;
    case SCMD_ISUPDATING:
        M.Result = !P.AnimBusy && data.IsStateDependent() && data.HoldPaint ? 1 : 0;
        break;
    case SCMD_GETTRANSPARENT: {
        const TsGeneralData* section = data.Section();
        // The sum is compared, not its last term: a gradient of 0 and an image of 40 give 40 and
        // the answer 1; 0 and 0, or no section, give 0.
        const bool see = section && section->Props[0].GradientPercent + section->Props[0].ImagePercent > 0;
        M.Result = M.LParam = see ? 1 : 0;
        break;
    }
    case SCMD_GETBGCOLOR:
        M.Result = data.GetColor(0);
        break;
    case SCMD_CHILDCHANGED:
        ChildChanged(P, M);
        break;
    case SCMD_LOCKREDRAW:
        if (data.NeedsParentPaint())
            P.ServedForm->Perform(WM_SETREDRAW, 0, 0);
        break;
    case SCMD_UNLOCKREDRAW:
        if (data.NeedsParentPaint()) {
            P.ServedForm->Perform(WM_SETREDRAW, 1, 0);
            // Turning redraw back on paints nothing by itself, so the form and its children are
            // redrawn here at once.
            Redraw(P, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        }
        break;
    default:
        break;
    }
}

// ---- Creation, size and position ----

void OnCreate(TsSkinProvider& P, TMessage& M) {
    // The window goes through its own creation step first. Both WM_NCCREATE and WM_CREATE are
    // mapped here, so ApplySkinToForm has to bear a second call for the same window.
    P.CallDefault(M);
    P.ApplySkinToForm();
}

void OnMove(TsSkinProvider& P, TMessage& M) {
    P.DropButtonAnimations();
    P.CallDefault(M);
}

// The pieces painted at the lower right that a size change leaves behind on the screen.
void InvalidateLowerRight(TsSkinProvider& P, int32_t NewWidth, int32_t NewHeight) {
    HWND wnd = FormWnd(P);
    const vcl::TRect& prev = P.PrevClientRect;
    // Growing in either direction leaves the grip behind at the old corner; otherwise the new
    // corner is used. From 300 x 200 to 400 x 250 a 16 x 16 grip gives the rectangle 284, 184,
    // 300, 200; shrinking to 250 x 150 gives 234, 134, 250, 150.
    const bool grew = NewWidth > prev.right || NewHeight > prev.bottom;
    const bool measured = prev.right > 0 || prev.bottom > 0;
    if (!wnd)
        return;
    TsSkinManager* manager = Manager(P);
    if (P.GripVisible() && manager) {
        const int32_t grip = manager->FindOwnMaskIndex("GLOBALINFO", "GRIPIMAGE");
        if (grip >= 0) {
            const int32_t w = MaskFrameWidth(manager->Tables().Masks[size_t(grip)]);
            const int32_t h = MaskFrameHeight(manager->Tables().Masks[size_t(grip)]);
            const int32_t right = grew ? prev.right : NewWidth;
            const int32_t bottom = grew ? prev.bottom : NewHeight;
            RECT r = {right - w, bottom - h, right, bottom};
            InvalidateRect(wnd, &r, !P.SkinData()->IsStateDependent());
        }
    }
    if (!measured || NewWidth < prev.right || NewHeight < prev.bottom) {
        for (const char* key : {"IMGTOPRIGHT", "IMGBTMRIGHT"}) {
            const int32_t index =
                manager ? manager->FindMaskIndex(P.SkinData()->SectionIndex, P.SkinData()->SkinSection(), key)
                        : -1;
            if (index < 0)
                continue;
            const TsMaskData& mask = manager->Tables().Masks[size_t(index)];
            const int32_t w = MaskFrameWidth(mask), h = MaskFrameHeight(mask);
            // The fourth letter of the key tells top from bottom: IMGTOPRIGHT has T there,
            // IMGBTMRIGHT has B. Both rectangles hang on the old right edge, where the picture was
            // last painted.
            RECT r = key[3] == 'T' ? RECT{prev.right - w, 0, prev.right, h}
                                   : RECT{prev.right - w, prev.bottom - h, prev.right, prev.bottom};
            InvalidateRect(wnd, &r, FALSE);
        }
    }
}

void RepaintAfterSize(TsSkinProvider& P) {
    vcl::TCustomForm& form = *P.ServedForm;
    TsCommonData& data = *P.SkinData();
    const vcl::TBitmap* cache = data.LookCache.get();
    const bool sameSize = cache && cache->Width() == form.Width() && cache->Height() == form.Height();
    if (sameSize || (P.IsIconic() && P.CompositionAtCreate))
        return;
    P.FrameRgnDirty = 1;
    data.LookStale = true;
    if (!P.DrawNonClientArea())
        return;
    // Compared before SendNCPaint, which may replace the image that cache points to. One smaller
    // side is enough: 800 x 600 to 700 x 650 counts as shrunk.
    const bool shrank = cache && (form.Width() < cache->Width() || form.Height() < cache->Height());
    SendNCPaint(P);
    if (!data.HoldPaint) {
        RefreshChildControls(&form);
        Redraw(P, RDW_NOFRAME | RDW_UPDATENOW | RDW_NOERASE | RDW_INVALIDATE);
    }
    // The client's background was laid out for the larger frame.
    if (shrank && data.IsStateDependent())
        InvalidateRect(FormWnd(P), nullptr, FALSE);
}

void OnSize(TsSkinProvider& P, TMessage& M) {
    vcl::TCustomForm& form = *P.ServedForm;
    TsCommonData& data = *P.SkinData();
    // While painting is held only the stale mark is left for later; PrevClientRect keeps the last
    // size that was handled in full.
    if (data.HoldPaint) {
        data.LookStale = true;
        P.CallDefault(M);
        return;
    }
    const int32_t width = LOWORD(M.LParam), height = HIWORD(M.LParam);
    // Needs the old PrevClientRect, which is overwritten at the end of this handler.
    InvalidateLowerRight(P, width, height);
    P.DropCaptionGlows();
    P.MenuRows = -1;
    {
        // The form's own realignment must not paint from the frame image of the old size.
        wndproc::TFlagScope<bool> hold(data.HoldPaint, data.HoldPaint || !form.Parent());
        // HoldPaint was false on entry, so during this call it is true for a form without a parent
        // and false for an embedded one.
        P.CallDefault(M);
    }
    if (!P.AnimBusy) {
        if (Showing(P))
            RepaintAfterSize(P);
        else
            data.LookStale = true;
    }
    P.PrevClientRect = vcl::TRect(0, 0, width, height);
}

// Keeps a moving form on the work area's edges when it comes within SnapBuffer of them.
void SnapToWorkArea(TsSkinProvider& P, WINDOWPOS& Pos) {
    HMONITOR monitor = MonitorFromWindow(FormWnd(P), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoA(monitor, &info))
        return;
    const RECT& a = info.rcWork;
    const int32_t width = P.ServedForm->Width(), height = P.ServedForm->Height();
    const int32_t buffer = P.SnapBuffer;
    // Only a distance strictly below the buffer snaps. With a right edge of 1920, a width of 800
    // and a buffer of 10, x = 1115 is 5 short and becomes 1120; x = 1110 is 10 short and stays.
    if (std::abs(Pos.x + width - a.right) < buffer)
        Pos.x = a.right - width;
    if (std::abs(Pos.y + height - a.bottom) < buffer)
        Pos.y = a.bottom - height;
    // Left and top are tested last, on the position already adjusted, so they win when both sides
    // are in reach: with edges 0 and 1920, width 1915 and buffer 10, x = 2 becomes 5 by the right
    // edge and then 0.
    if (std::abs(Pos.x - a.left) < buffer)
        Pos.x = a.left;
    if (std::abs(Pos.y - a.top) < buffer)
        Pos.y = a.top;
}

void OnWindowPosChanging(TsSkinProvider& P, TMessage& M) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(M.LParam);
    if (pos && !P.RegionBusy && !P.FormLoading()) {
        const bool move = !(pos->flags & SWP_NOMOVE) && (pos->x != 0 || pos->y != 0);
        if (move && !P.IsZoomed() && P.ScreenSnap && Showing(P))
            SnapToWorkArea(P, *pos);
    }
    // Called after the snap, since the saved procedure and the system take the final position from
    // the same WINDOWPOS.
    P.CallDefault(M);
}

void OnWindowPosChanged(TsSkinProvider& P, TMessage& M) {
    P.UpdateMaxCaptionFromSystem();
    P.CallDefault(M);
}

void OnGetMinMaxInfo(TsSkinProvider& P, TMessage& M) {
    P.AnswerMinMaxInfo(M);
}

// ---- Activation and visibility ----

// The form's redrawing off (WM_SETREDRAW) for the life of the scope.
class TRedrawOff {
public:
    // Redraw goes off before the guarded call and comes back on in the destructor on each way out,
    // so an early return cannot leave the form frozen.
    explicit TRedrawOff(vcl::TCustomForm& Form) : form_(Form) { form_.Perform(WM_SETREDRAW, 0, 0); }
    ~TRedrawOff() { form_.Perform(WM_SETREDRAW, 1, 0); }
    TRedrawOff(const TRedrawOff&) = delete;
    TRedrawOff& operator=(const TRedrawOff&) = delete;

private:
    vcl::TCustomForm& form_;
};

// The caption cover over the caption band for the life of the scope.
class TCaptionCoverScope {
public:
    explicit TCaptionCoverScope(TsSkinProvider& P) : p_(P) { p_.ShowCaptionCover(); }
    ~TCaptionCoverScope() { p_.RemoveCaptionCover(); }
    TCaptionCoverScope(const TCaptionCoverScope&) = delete;
    TCaptionCoverScope& operator=(const TCaptionCoverScope&) = delete;

private:
    TsSkinProvider& p_;
};

void OnActivate(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    if (!Showing(P))
        return;
    if (!P.ScrollAdapter && P.DrawNonClientArea())
        P.UpdateScrollAdapter();
    if (Creating(P))
        return;
    P.MenuRows = -1;
    if (LOWORD(M.WParam) == WA_ACTIVE) {
        P.PrepareMenus();
        P.RefreshSysMenu(false);
        if (P.ServedForm->BorderStyle() == vcl::bsNone)
            RefreshChildControls(P.ServedForm);
    }
}

// The default call of WM_NCACTIVATE draws the system's caption: keep it off the screen.
void DefaultNCActivateHidden(TsSkinProvider& P, TMessage& M) {
    vcl::TCustomForm& form = *P.ServedForm;
    if (P.AnimBusy || P.MadeAtRunTime) {
        TRedrawOff off(form);
        P.CallDefault(M);
        return;
    }
    if ((!P.BorderWindow || P.HasMenuLine()) && !form.OnPaint) {
        TCaptionCoverScope cover(P);
        P.CallDefault(M);
        return;
    }
    P.CallDefault(M);
}

void OnNCActivate(TsSkinProvider& P, TMessage& M) {
    TsCommonData& data = *P.SkinData();
    // Only this one bit is remembered. A nested WM_NCACTIVATE finds it set and leaves it set, so
    // the outer call still counts as running until it ends and puts back its own earlier value.
    const uint32_t before = P.FormStateBits & fsbInNCActivate;
    P.FormStateBits |= fsbInNCActivate;
    // The look shown so far decides whether the frame changes; it is assigned only afterwards.
    const uint8_t look = M.WParam != 0 ? 1 : 0;
    const bool changed = look != P.ActiveLook;
    P.ActiveLook = look;
    // The image is marked stale even when the look is the same, and updating is ended, so that the
    // SendNCPaint below is not held back in an embedded form.
    data.LookStale = true;
    data.SetUpdating(false);
    if (!Showing(P)) {
        P.CallDefault(M);
    } else {
        if (changed)
            data.LookStale = true;
        DefaultNCActivateHidden(P, M);
        if (P.MadeAtRunTime)
            Redraw(P, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        if (!Creating(P) && P.IsFramed())
            P.MenuRows = -1;
        if (!P.AnimTimer) {
            SendNCPaint(P);
            P.UpdateBorderWindow();
        }
        P.PrepareMenus();
        P.RefreshMenusOnce();
        // OnNCPaint may have attached the adapters already, through SendNCPaint above.
        if (P.Skinned() && !P.ControlAdapter)
            P.AttachAdapters();
    }
    P.FormStateBits = (P.FormStateBits & ~fsbInNCActivate) | before;
}

void OnShowWindow(TsSkinProvider& P, TMessage& M) {
    const bool showing = M.WParam != 0;
    if (showing)
        P.FormStateBits &= fsbRestoring;
    P.CallDefault(M);
    if (showing && P.ServedForm->Parent()) {
        P.SkinData()->StateBits &= uint16_t(~sbPlainLook);
        P.SkinData()->LookStale = true;
    }
}

// A window made inside the form (a hidden panel's buttons get theirs when it opens): once it is complete,
// the form is walked again, one walk for a burst of them.
void OnParentNotify(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    TacCtrlAdapter* adapter = P.ControlAdapter;
    // The low word names the event; destruction of children and mouse clicks in them arrive as
    // WM_PARENTNOTIFY too and get no walk. WalkPosted lets ten windows made in a row cause one
    // walk.
    if (LOWORD(M.WParam) != WM_CREATE || !adapter || adapter->WalkPosted || !FormWnd(P))
        return;
    adapter->WalkPosted = true;
    // Posted, not sent: the walk runs when the message loop gets to it, after the current creation
    // has returned. LParam 0 makes ChildChanged walk the whole form and clear WalkPosted.
    PostMessageA(FormWnd(P), SM_ALPHACMD, SkinCommandParam(SCMD_CHILDCHANGED), 0);
}

void OnChildActivate(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    P.RefreshMenusOnce();
    P.AdjustSysMenuStyle();
}

void OnVisibleChanged(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    if (M.WParam == 0) {
        P.EmptyFrameCache();
        P.DropButtonAnimations();
    } else if (P.ServedForm->Parent()) {
        RefreshChildControls(P.ServedForm);
    }
}

// Shows and hides without animation: the show and hide animations come with their own piece.
void OnShowingChanged(TsSkinProvider& P, TMessage& M) {
    vcl::TCustomForm& form = *P.ServedForm;
    if (!P.DrawNonClientArea()) {
        P.CallDefault(M);
        return;
    }
    if (!form.Showing()) {
        P.CallDefault(M);
        P.UpdateBorderWindow();
        return;
    }
    P.FormStateBits &= ~fsbHideSnapshot;
    if (HWND wnd = FormWnd(P);
        wnd && (!vcl::Application->MainForm() || vcl::Application->MainForm() == &form))
        PreviewHandshake(wnd);
    P.PrepareMenus();
    P.ReattachControls();
    P.AnimBusy = 0;
    P.SkinData()->SetUpdating(false);
    P.UpdateBorderWindow();
    // The VCL shows the window inside this call, so menus, controls and the update state have to
    // be ready before it.
    P.CallDefault(M);
    if (P.Skinned()) {
        P.UpdateScrollAdapter();
        Redraw(P, RDW_ALLCHILDREN | RDW_INVALIDATE);
    }
}

void OnClose(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    P.FormStateBits &= ~fsbHideSnapshot;
}

void OnQueryEndSession(TsSkinProvider& P, TMessage& M) {
    SessionEnding = true;
    // Fades stop at their next step now; let the running ones see it.
    while (RunningFadeTimers() > 0)
        vcl::Application->ProcessMessages();
    P.CallDefault(M);
}

// ---- Painting ----

bool PaintingHeld(const TsSkinProvider& P) {
    const uint16_t bits = P.SkinData()->StateBits;
    return (bits & sbUpdateLock) || (bits & sbProvider);
}

void OnNCPaint(TsSkinProvider& P, TMessage& M) {
    vcl::TCustomForm& form = *P.ServedForm;
    TsCommonData& data = *P.SkinData();
    if (PaintingHeld(P))
        return;
    if (form.Parent()) {
        // For an embedded form the hold is asked anew at each frame paint, so it ends by itself
        // once the update is over.
        data.HoldPaint = data.IsUpdating();
        if (data.HoldPaint)
            return;
    }
    if (!P.DrawNonClientArea()) {
        P.CallDefault(M);
        return;
    }
    if (P.IsIconic())
        data.LookStale = true;
    if (P.AnimBusy || !Showing(P) || P.FormLoading() ||
        form.ControlState().Contains(vcl::csDestroyingHandle) || !P.SkinSysMenu)
        return;
    if (!P.ControlAdapter)
        P.AttachAdapters();
    if (!data.LookCache)
        P.UpdateBorderWindow();
    P.BlitFrame();
    M.Result = 0;
}

void PaintClientNow(TsSkinProvider& P, TMessage& M) {
    HWND wnd = FormWnd(P);
    PAINTSTRUCT ps{};
    // A DC in wParam is a paint into it (PaintTo); otherwise the update region is painted.
    HDC dc = M.WParam ? reinterpret_cast<HDC>(M.WParam) : BeginPaint(wnd, &ps);
    // BeginPaint and EndPaint run even when an animation suppresses the drawing, because they
    // validate the update region; without them WM_PAINT would come again and again.
    if (!P.AnimBusy)
        P.PaintClient(dc);
    if (!M.WParam)
        EndPaint(wnd, &ps);
}

void OnPaint(TsSkinProvider& P, TMessage& M) {
    vcl::TCustomForm& form = *P.ServedForm;
    if (form.ControlState().Contains(vcl::csPaintCopy))
        return;
    if (!Showing(P)) {
        P.CallDefault(M);
        return;
    }
    if (P.SkinData()->IsStateDependent()) {
        PaintClientNow(P, M);
        MDIChildMaximizing = false;
    } else {
        if (P.SkinData()->LookStale)
            InvalidateRect(FormWnd(P), nullptr, FALSE);
        if (!M.WParam) {
            // This look has its client painted while erasing. The empty pair validates the update
            // region, and BeginPaint sends WM_ERASEBKGND first if an erase is pending.
            PAINTSTRUCT ps{};
            BeginPaint(FormWnd(P), &ps);
            EndPaint(FormWnd(P), &ps);
        }
    }
    M.Result = 0;
    if (!P.ShowAnimating && form.OnPaint)
        form.OnPaint(&form);
}

// A print request (a DC in both wParam and lParam, or the form painting a copy): the client part of the
// frame cache, or the plain colour.
void EraseForPrint(TsSkinProvider& P, HDC DC) {
    TsCommonData& data = *P.SkinData();
    if (!DC || data.LookStale)
        return;
    RECT client{};
    GetClientRect(FormWnd(P), &client);
    // The image covers the whole window, so its client part starts at the client offset: with 8,
    // 31 the copy reads from there and writes from 0, 0 in the target.
    if (data.IsStateDependent() && data.LookCache)
        BitBlt(DC, 0, 0, client.right, client.bottom, data.LookCache->Canvas()->Handle(), P.ClientOffsetX(),
               P.ClientOffsetY(), SRCCOPY);
    else
        FillRectDC(DC, client, data.GetColor(0));
}

void OnEraseBkgnd(TsSkinProvider& P, TMessage& M) {
    vcl::TCustomForm& form = *P.ServedForm;
    TsCommonData& data = *P.SkinData();
    if (!Showing(P)) {
        P.CallDefault(M);
        return;
    }
    if ((data.StateBits & sbUpdateLock) || data.HoldPaint)
        return;
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    if (form.ControlState().Contains(vcl::csPaintCopy) || (M.WParam && M.WParam == WPARAM(M.LParam))) {
        EraseForPrint(P, dc);
        M.Result = 1;
        return;
    }
    if (data.IsStateDependent()) {
        // The picture is painted by WM_PAINT; here 1 only tells Windows that no erasing is needed,
        // which avoids a flash of plain colour. An empty clip box means there is nothing to paint
        // on, and the children are refreshed instead.
        RECT box{};
        if (data.HoldPaint || (dc && GetClipBox(dc, &box) != NULLREGION && !IsRectEmpty(&box)))
            M.Result = 1;
        else
            RefreshChildControls(&form);
        return;
    }
    P.PaintClientBg(dc);
    MDIChildMaximizing = false;
    M.Result = 1;
}

void OnPrint(TsSkinProvider& P, TMessage& M) {
    vcl::TCustomForm& form = *P.ServedForm;
    if (P.FormLoading() || Creating(P) || P.FormDestroying())
        return;
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    if (HWND wnd = FormWnd(P))
        SetDwmTransitions(wnd, true);
    P.RefreshMenusOnce();
    P.SkinData()->SetUpdating(false);
    if (!dc)
        return;
    if (P.DrawNonClientArea())
        P.PaintFrameTo(dc);
    const int saved = SaveDC(dc);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    // Moves the origin so that client 0, 0 lands inside the frame: from 0, 0 and with an offset of
    // 8, 31 it becomes -8, -31, and a point drawn at 0, 0 appears at 8, 31.
    SetWindowOrgEx(dc, origin.x - P.ClientOffsetX(), origin.y - P.ClientOffsetY(), nullptr);
    RECT client{};
    GetClientRect(FormWnd(P), &client);
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    P.PaintClient(dc);
    if (form.OnPaint) {
        vcl::TCanvas* canvas = form.Canvas();
        HDC own = canvas->Handle();
        canvas->SetHandle(dc);
        form.OnPaint(&form);
        canvas->SetHandle(own);
    }
    RestoreDC(dc, saved);
}

void Swallow(TsSkinProvider&, TMessage& M) {
    M.Result = 0;
}

bool CaptionMayChange(const TsSkinProvider& P) {
    return Showing(P) && !Creating(P) && P.DrawNonClientArea();
}

void OnSetText(TsSkinProvider& P, TMessage& M) {
    if (!CaptionMayChange(P)) {
        P.CallDefault(M);
        return;
    }
    P.DropCaptionGlows();
    P.SkinData()->LookStale = true;
    {
        // The block ends the cover before the frame is redrawn, which would otherwise happen
        // beneath it.
        TCaptionCoverScope cover(P);
        P.CallDefault(M);
    }
    if (P.ServedForm->AlphaBlend())
        SendNCPaint(P);
    // The caption was drawn by the system under the cover: put the skinned one back now.
    P.RedrawFrameNow();
}

void OnSetIcon(TsSkinProvider& P, TMessage& M) {
    if (P.FormLoading() || !M.LParam || P.AnimBusy || !Showing(P)) {
        P.CallDefault(M);
        return;
    }
    {
        // Redraw is off only for the default call; it must be back on before RedrawFrameNow, or
        // the new icon would not reach the screen.
        TRedrawOff off(*P.ServedForm);
        P.CallDefault(M);
    }
    P.RedrawFrameNow();
}

void OnSetRedraw(TsSkinProvider& P, TMessage& M) {
    // Counts nested locks: two off and one on leave 1, and CoverAllowed still refuses a cover. The
    // floor of 0 keeps an unmatched on from cancelling a later off.
    if (M.WParam == 1)
        P.RedrawLock = std::max(0, P.RedrawLock - 1);
    else
        ++P.RedrawLock;
    P.CallDefault(M);
}

void OnSysColorChange(TsSkinProvider& P, TMessage& M) {
    P.CallDefault(M);
    P.RefreshMenusOnce();
}

void OnSettingChange(TsSkinProvider& P, TMessage& M) {
    P.SkinData()->LookStale = true;
    P.CallDefault(M);
}

// Messages whose handling is ours; every other goes to the saved procedure.
constexpr wndproc::THandlerEntry kWindowHandlers[] = {
    {WM_CREATE, OnCreate},
    {WM_NCCREATE, OnCreate},
    {WM_MOVE, OnMove},
    {WM_SIZE, OnSize},
    {WM_GETMINMAXINFO, OnGetMinMaxInfo},
    {WM_WINDOWPOSCHANGING, OnWindowPosChanging},
    {WM_WINDOWPOSCHANGED, OnWindowPosChanged},
    {WM_ACTIVATE, OnActivate},
    {WM_NCACTIVATE, OnNCActivate},
    {WM_SHOWWINDOW, OnShowWindow},
    {WM_CHILDACTIVATE, OnChildActivate},
    {WM_PARENTNOTIFY, OnParentNotify},
    {vcl::CM_VISIBLECHANGED, OnVisibleChanged},
    {vcl::CM_SHOWINGCHANGED, OnShowingChanged},
    {WM_CLOSE, OnClose},
    {WM_QUERYENDSESSION, OnQueryEndSession},
    {WM_NCPAINT, OnNCPaint},
    {WM_PAINT, OnPaint},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_PRINT, OnPrint},
    {WM_PRINTCLIENT, Swallow},
    {WM_SETTEXT, OnSetText},
    {WM_SETICON, OnSetIcon},
    {WM_SETREDRAW, OnSetRedraw},
    {WM_SYSCOLORCHANGE, OnSysColorChange},
    {WM_SETTINGCHANGE, OnSettingChange},
};

// The first frame message of a run-time provider.
bool StartsRunTimeSkinning(const TMessage& M) {
    return M.Msg == WM_NCHITTEST || M.Msg == WM_NCPAINT || (M.Msg == vcl::CM_VISIBLECHANGED && M.WParam != 0);
}

} // namespace

namespace wndproc {

THandler ActiveHandler(UINT Msg) {
    // Built once, on the first lookup, and only read afterwards.
    static const std::unordered_map<UINT, THandler> table = [] {
        std::unordered_map<UINT, THandler> t;
        for (const THandlerEntry& e : kWindowHandlers)
            t.emplace(e.Msg, e.Handler);
        // emplace keeps an entry that is already there, so for a message in both tables the
        // handler from kWindowHandlers wins.
        for (const THandlerEntry& e : CommandHandlers())
            t.emplace(e.Msg, e.Handler);
        return t;
    }();
    const auto found = table.find(Msg);
    return found == table.end() ? nullptr : found->second;
}

} // namespace wndproc

void TsSkinProvider::CallDefault(vcl::TMessage& Message) {
    if (SavedWindowProc)
        SavedWindowProc(Message);
}

void TsSkinProvider::NewWndProc(vcl::TMessage& Message) {
    // A form going away mid-drag leaves no outline behind.
    if (FormDestroying())
        wndproc::DropOutlineDrag(*this);
    const bool command = SM_ALPHACMD && Message.Msg == SM_ALPHACMD;
    // Comes before the state tests, since these commands have an answer even while the form is
    // passive or going away.
    if (command && AnswerInEveryState(*this, Message))
        return;
    // Has to precede the next test: starting the skin can change whether the form counts as
    // passive or skinned, and this same message can then take the skinned path.
    if (MadeAtRunTime && !FormDestroying() && StartsRunTimeSkinning(Message))
        StartRunTimeSkinning();
    if (FormDestroying() || IsPassive() || !Skinned()) {
        PassiveMessage(*this, Message);
        return;
    }
    if (command) {
        ActiveSkinCommand(*this, Message);
        return;
    }
    // A handler replaces the default call, so each one calls CallDefault itself where the message
    // still needs it.
    if (wndproc::THandler handler = wndproc::ActiveHandler(Message.Msg))
        handler(*this, Message);
    else
        CallDefault(Message);
}

// ---- Caption cover ----

namespace {

bool CoverAllowed(const TsSkinProvider& P) {
    return P.DrawNonClientArea() && !P.ShowAnimating && P.RedrawLock <= 0 &&
           !(P.BorderWindow && !P.ServedForm->MenuComponent()) && !(P.FormStateBits & fsbBlendMoving) &&
           P.ServedForm->HandleAllocated() && IsWindowVisible(P.ServedForm->Handle());
}

} // namespace

void TsSkinProvider::CaptionCoverWndProc(vcl::TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        // Claims the background is erased without filling it, so together with the empty OnPaint
        // the cover keeps the pixels already on the screen: the old caption stays in view while
        // the system draws beneath.
        Message.Result = 1;
        return;
    }
    CaptionCoverProc(Message);
}

void TsSkinProvider::ShowCaptionCover() {
    if (!CoverAllowed(*this) || CaptionCover)
        return;
    auto cover = std::make_unique<vcl::TForm>(vcl::Application, 0);
    cover->SetBorderStyle(vcl::bsNone);
    cover->SetTag(-98);
    cover->OnPaint = [](vcl::TObject*) {};
    // Saved before the procedure is replaced, because CaptionCoverWndProc passes messages on to it
    // and the first ones come as soon as Handle() makes the window.
    CaptionCoverProc = cover->WindowProc;
    cover->WindowProc = vcl::MakeMethod(this, &TsSkinProvider::CaptionCoverWndProc);
    HWND form = ServedForm->Handle();
    RECT frame{};
    GetWindowRect(form, &frame);
    const bool topmost = GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_TOPMOST;
    // Right above the form: behind the window above it, or on top of all.
    HWND above = GetWindow(form, GW_HWNDPREV);
    // SetWindowPos places a window behind the one given, so naming the window above the form puts
    // the cover between the two. The height is that of the title band only, and SWP_NOACTIVATE
    // keeps the cover from taking the activation in the middle of a WM_NCACTIVATE.
    SetWindowPos(cover->Handle(), topmost ? HWND_TOPMOST : (above ? above : HWND_TOP), frame.left, frame.top,
                 frame.right - frame.left, TitleBandHeight(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    CaptionCover = std::move(cover);
}

void TsSkinProvider::RemoveCaptionCover() {
    if (!CaptionCover)
        return;
    // The cover's own procedure goes back before CaptionCoverProc is cleared and the window freed;
    // messages sent during its destruction would otherwise be passed to the emptied one.
    CaptionCover->WindowProc = CaptionCoverProc;
    CaptionCoverProc = nullptr;
    CaptionCover.reset();
}

} // namespace skin
