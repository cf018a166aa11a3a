// The skin commands and window messages every skinned owner hands to its state first.
#include <algorithm>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/render/acGlow.h"

namespace skin {

namespace {

bool Destroying(const vcl::TComponent* Component) {
    return Component->ComponentState().Contains(vcl::csDestroying);
}

bool Designing(const TsCommonData& Data) {
    const vcl::TControl* control = Data.HostControl();
    return control && control->ComponentState().Contains(vcl::csDesigning);
}

// Sends the skin command with an argument to every child control not being destroyed that passes Keep.
template <class F> void TellChildren(vcl::TWinControl* Parent, uint16_t Code, uint16_t Argument, F Keep) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        vcl::TControl* child = Parent->Controls(i);
        if (child && !Destroying(child) && Keep(child))
            child->Perform(SM_ALPHACMD, SkinCommandParam(Code, Argument), 0);
    }
}

// The comparison is by pointer value alone, so the pointer in LParam is not dereferenced here. An
// owner without a manager matches a message whose LParam is 0, which is why SkinRemoved still
// tests its manager for null.
bool FromOwnManager(const vcl::TMessage& Message, const TsCommonData& Data) {
    return Message.LParam == reinterpret_cast<LPARAM>(Data.SkinManager());
}

// ---- Skin commands ----

void SkinLoaded(TsCommonData& Data) {
    Data.UpdateIndexes();
    Data.UpdateTransparency(false);
    SkinBroadcasting = false;
}

// The look of a control without a skin: an edit goes back to the window colours, a container's labels to
// the window's text colour.
void RestoreUnskinnedLook(TsCommonData& Data) {
    // Colours the owner marked as custom are kept. The HandleAllocated test matters because asking
    // a VCL control for Handle would create its window; RDW_FRAME includes the non-client border
    // in the redraw.
    if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(Data.HostControl())) {
        if (!Data.CustomColor())
            edit->SetColor(vcl::clWindow);
        if (!Data.CustomFont())
            edit->Font()->SetColor(vcl::clWindowText);
        if (edit->HandleAllocated())
            RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    } else if (auto* windowed = dynamic_cast<vcl::TWinControl*>(Data.HostControl())) {
        // Only direct children are visited, and only labels among them; labels deeper down depend
        // on their own container receiving the command.
        for (int i = 0; i < windowed->ControlCount(); ++i)
            if (auto* label = dynamic_cast<vcl::TLabel*>(windowed->Controls(i)))
                label->Font()->SetColor(vcl::clWindowText);
    }
}

void SkinRemoved(TsCommonData& Data, TsSkinManager* Manager) {
    // Forgotten quietly: telling the owner again would bring this command back.
    if (Manager && Destroying(Manager))
        TsCommonData::ForgetManager(Manager);
    // With -1 in these indexes no entry of the removed skin stays selected.
    Data.SectionIndex = Data.BorderMaskIndex = Data.PatternMask = Data.HotPatternMask = -1;
    // While this is set, SCMD_ISUPDATING answers 1. Refresh, becoming visible again or
    // SCMD_SETUPDATING with an argument other than 1 clears it.
    Data.HoldPaint = true;
    // The bitmap object stays and only its size goes to zero, so code that holds LookCache must
    // test its size as well as the pointer.
    if (Data.LookCache)
        Data.LookCache->SetSize(0, 0);
    RestoreUnskinnedLook(Data);
}

// Undoes the hold left by SkinRemoved and marks the cached look for rebuilding before the colours
// are applied.
void Refresh(TsCommonData& Data) {
    Data.LookStale = true;
    Data.HoldPaint = false;
    Data.ApplySkinColors(true);
    Data.UpdateTransparency(false);
}

// The answer to SCMD_GETTRANSPARENT; false without a section.
bool AnswerTransparent(TsCommonData& Data, vcl::TMessage& Message) {
    const TsGeneralData* section = Data.Section();
    if (!section)
        return false;
    const TsGenState& normal = section->Props[0];
    vcl::TControl* control = Data.HostControl();
    // A fully transparent control shows its parent, so the parent is asked instead. Otherwise the
    // answer is 1 for a gradient, an image or a need for the parent's paint: percentages 0 and 30
    // give 1, while 0 and 0 without that need give 0. A control at 100 with no parent also takes
    // this second path.
    if (normal.Transparency == 100 && control && control->Parent())
        Message.Result = QuerySkinCommand(control->Parent(), SCMD_GETTRANSPARENT);
    else
        Message.Result = normal.GradientPercent + normal.ImagePercent > 0 || Data.NeedsParentPaint() ? 1 : 0;
    return true;
}

void ParentMoved(TsCommonData& Data, uint16_t Argument) {
    const bool needsParent = Data.NeedsParentPaint();
    // The flag is only ever raised here; a look that was already stale stays stale even if the
    // parent is not needed.
    Data.LookStale = Data.LookStale || needsParent;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(Data.HostControl());
    if (!windowed)
        return;
    // Argument 1 asks for a redraw of the window with all its child windows. It only invalidates,
    // so the painting comes later with the normal paint messages.
    if (Argument == 1 && windowed->HandleAllocated())
        RedrawWindow(windowed->Handle(), nullptr, nullptr,
                     RDW_ALLCHILDREN | RDW_NOERASE | RDW_NOINTERNALPAINT | RDW_INVALIDATE);
    // Children get argument 0: they mark their own look stale and pass the command on, but ask for
    // no redraw, since RDW_ALLCHILDREN above already covers them when one is wanted.
    if (needsParent)
        TellChildren(windowed, SCMD_PARENTMOVED, 0, [](vcl::TControl*) { return true; });
}

// The flag and the target change together, so sbPrintToDC is set exactly when the target is not 0.
// The same bits are what SCMD_GETSKINFLAGS reports.
void SetPrintTarget(TsCommonData& Data, LPARAM Target) {
    if (Target)
        Data.StateBits |= sbPrintToDC;
    else
        Data.StateBits &= ~sbPrintToDC;
    Data.PrintTarget = Target;
}

// ---- Window messages ----

void Moved(TsCommonData& Data) {
    // A control that paints nothing of its parent looks the same at any position, so its cached
    // look and glow can stay.
    if (!Data.NeedsParentPaint())
        return;
    Data.LookStale = true;
    // The command goes to the control itself with argument 1, so its own message handling sees it
    // too, and ParentMoved then redraws it and informs the children.
    if (vcl::TControl* control = Data.HostControl())
        control->Perform(SM_ALPHACMD, SkinCommandParam(SCMD_PARENTMOVED, 1), 0);
    Data.RemoveGlow();
}

void Sized(TsCommonData& Data) {
    if (!Data.IsSkinned())
        return;
    Data.LookStale = true;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(Data.HostControl());
    // A gradient changes under the children when the size changes, even for those that stay in
    // place. A child anchored left and top is told; one anchored top and right is not. Reading the
    // section relies on the IsSkinned test above.
    if (windowed && Data.Section()->Props[0].GradientPercent >= 1)
        TellChildren(windowed, SCMD_PARENTMOVED, 1, [](vcl::TControl* Child) {
            return !Child->Anchors().Contains(vcl::akRight) && !Child->Anchors().Contains(vcl::akBottom);
        });
    Data.RemoveGlow();
}

void RedrawFrame(vcl::TWinControl* Control) {
    if (Control->HandleAllocated())
        RedrawWindow(Control->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

bool HasManyStates(const TsCommonData& Data) {
    const TsGeneralData* section = Data.Section();
    return section && section->States > 1;
}

void FocusChanged(TsCommonData& Data, bool Focused) {
    auto* windowed = dynamic_cast<vcl::TWinControl*>(Data.HostControl());
    // A control that cannot take the focus at this moment is ignored for losing it as well as for
    // gaining it, so HasFocus is not touched here.
    if (!windowed || !windowed->TabStop() || !windowed->CanFocus())
        return;
    Data.LookStale = true;
    Data.HasFocus = Focused;
    const bool editLike = IsEditLikeKind(Data.KindCode());
    // The two directions have different conditions. Gaining the focus redraws the frame of a
    // skinned edit-like control whose section has more than one state; losing it redraws any
    // edit-like control that is visible, whatever its number of states.
    if (Focused ? Data.IsSkinned() && editLike && HasManyStates(Data) : editLike && windowed->Visible())
        RedrawFrame(windowed);
}

void ContextMenu(TsCommonData& Data) {
    vcl::TControl* control = Data.HostControl();
    TsSkinManager* manager = Data.SkinManager();
    if (!control || !manager)
        return;
    // The menu is hooked on the request itself, so a popup menu assigned at any time before is
    // still picked up. A control without one gives null here and nothing happens.
    if (auto* menu = dynamic_cast<vcl::TMenu*>(control->PopupMenuComponent()))
        manager->SkinableMenus()->HookMenu(menu, manager->Active());
}

// Hiding empties the cached look, so showing must mark it stale to have it built again. An owner
// that has no cache yet needs neither.
void VisibleChanged(TsCommonData& Data, bool Visible) {
    if (!Data.LookCache)
        return;
    if (Visible) {
        Data.HoldPaint = false;
        Data.LookStale = true;
    } else {
        Data.LookCache->SetSize(0, 0);
    }
}

bool Glows(const TsCommonData& Data) {
    const int32_t kind = Data.KindCode();
    // Kinds 92, 93 and 94 are excluded in addition to those IsNoGlowKind names; 91 and 95 depend
    // on that function alone.
    return !IsNoGlowKind(kind) && (kind < 92 || kind > 94);
}

void RepaintNonClient(TsCommonData& Data) {
    Data.LookStale = true;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(Data.HostControl());
    // SendMessage returns only after the frame has been handled, unlike RedrawFrame, which leaves
    // the drawing to a later paint. The look is marked stale first so that this pass does not use
    // the old one.
    if (windowed && windowed->HandleAllocated())
        SendMessageA(windowed->Handle(), WM_NCPAINT, 0, 0);
}

void MouseEnter(TsCommonData& Data) {
    if (Designing(Data) || !Data.IsSkinned())
        return;
    // A kind without a hot state skips only the flag; the steps below still run for it.
    if (!IsNoHotKind(Data.KindCode()))
        Data.Hovered = true;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(Data.HostControl());
    // A graphic control has no window handle to register, so it gets the hovered flag and no glow
    // from here.
    if (!windowed || !DefaultManager)
        return;
    DefaultManager->SetActiveControl(windowed->Handle());
    if (Glows(Data))
        Data.ShowGlow(false, nullptr);
    if (IsEditLikeKind(Data.KindCode()) && HasManyStates(Data))
        RepaintNonClient(Data);
}

void MouseLeave(TsCommonData& Data) {
    if (Designing(Data) || !Data.IsSkinned())
        return;
    if (!IsNoHotKind(Data.KindCode()))
        Data.Hovered = false;
    // The slot is reset along with the effects, so it does not go on pointing at a glow that has
    // been cleared.
    if (Glows(Data)) {
        ClearGlowEffects(false);
        Data.GlowSlot = -1;
    }
    vcl::TControl* control = Data.HostControl();
    // Unlike on entering, the number of states is not tested. A hidden control is left out, as it
    // has no frame on screen to restore.
    if (control && control->Visible() && IsEditLikeKind(Data.KindCode()))
        RepaintNonClient(Data);
}

} // namespace

// Returns true when the command has been answered, usually through Message.Result. Many commands
// change the state and still return false, so the owner can go on handling them; changing such a
// return would cut the owner off. Without state nothing is handled.
bool HandleSkinCommand(vcl::TMessage& Message, TsCommonData* Data) {
    if (!Data)
        return false;
    TsCommonData& data = *Data;
    const uint16_t argument = SkinCommandArgument(Message.WParam);
    switch (SkinCommandCode(Message.WParam)) {
    case SCMD_SKINLOADED:
        // An owner takes these notices only from the manager it uses, so loading or removing the
        // skin of one manager leaves the owners of another unchanged.
        if (FromOwnManager(Message, data))
            SkinLoaded(data);
        return false;
    case SCMD_SKINREMOVED:
        if (FromOwnManager(Message, data))
            SkinRemoved(data, reinterpret_cast<TsSkinManager*>(Message.LParam));
        return false;
    case SCMD_REFRESH:
        if (FromOwnManager(Message, data))
            Refresh(data);
        return false;
    case SCMD_ISSKINNED:
        // The answer is 1 for any owner that has state, even one without a section; IsSkinned is
        // not consulted.
        Message.Result = 1;
        return true;
    case SCMD_SETUPDATING:
        data.HoldPaint = argument == 1;
        return false;
    case SCMD_SETREPAINTFLAG:
        data.RepaintMark = argument == 1;
        return false;
    case SCMD_ISUPDATING:
        Message.Result = data.LookStale || data.HoldPaint ? 1 : 0;
        return true;
    case SCMD_GETCHILDBGFLAG:
        Message.Result = data.ChildrenRetakeBg ? 1 : 0;
        return true;
    case SCMD_SECTIONCHANGED:
        // Only the owner's name is put in upper case, so ChangedSectionName must already be upper
        // case to match.
        if (vcl::UpperCase(data.SkinSection()) == ChangedSectionName) {
            SkinBroadcasting = false;
            data.Invalidate();
        }
        return false;
    case SCMD_SETSECTION:
        if (auto* info = reinterpret_cast<const TacSectionInfo*>(Message.LParam))
            data.SetSkinSection(info->Name);
        return false;
    case SCMD_BGCHANGED:
        data.LookStale = true;
        return false;
    case SCMD_GETTRANSPARENT:
        return AnswerTransparent(data, Message);
    case SCMD_PARENTMOVED:
        ParentMoved(data, argument);
        return false;
    case SCMD_GETBGCOLOR:
        if (!data.HostControl())
            return false;
        // ColorToRGB turns a system colour constant into its actual RGB value, so the asker can
        // use the result directly.
        Message.Result = vcl::ColorToRGB(data.GetColor(0));
        return true;
    case SCMD_SETCHILDBGFLAG:
        data.ChildrenRetakeBg = true;
        return false;
    case SCMD_GETSECTIONINDEX:
        // The index is written through the caller's pointer, and may be -1 after a skin was
        // removed; the result 1 only says that the command was answered.
        if (auto* index = reinterpret_cast<int32_t*>(Message.LParam))
            *index = data.SectionIndex;
        Message.Result = 1;
        return true;
    case SCMD_GETPARENTBG:
        if (auto* request = reinterpret_cast<TParentBgRequest*>(Message.LParam))
            data.FillBackgroundInfo(*request, 0, nullptr);
        Message.Result = 1;
        return true;
    case SCMD_GETSKINFLAGS:
        // LParam 1 makes this a request to update the transparency; any other value reads the
        // state bits.
        if (Message.LParam == 1) {
            data.UpdateTransparency(true);
            Message.Result = 1;
        } else {
            Message.Result = data.StateBits;
        }
        return true;
    case SCMD_SETPRINTDC:
        SetPrintTarget(data, Message.LParam);
        return true;
    case SCMD_QUERYAPP:
        // The result is filled in but false is returned, so later handling may still replace it.
        Message.Result = reinterpret_cast<LRESULT>(vcl::Application.Get());
        return false;
    default:
        return false;
    }
}

bool HandleCommonMessage(vcl::TMessage& Message, TsCommonData* Data) {
    if (!Data)
        return false;
    TsCommonData& data = *Data;
    // While SM_ALPHACMD is 0 it would equal WM_NULL, and such a message would be taken for a skin
    // command.
    if (SM_ALPHACMD != 0 && Message.Msg == SM_ALPHACMD)
        return HandleSkinCommand(Message, Data);
    switch (Message.Msg) {
    case WM_MOVE:
        Moved(data);
        break;
    case WM_SIZE:
        Sized(data);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        FocusChanged(data, Message.Msg == WM_SETFOCUS);
        break;
    case WM_FONTCHANGE:
    case vcl::CM_ENABLEDCHANGED:
        // FocusChanged ignores a control that cannot take the focus, as a disabled one cannot, so
        // HasFocus has to be cleared here.
        data.Hovered = data.HasFocus = false;
        if (data.HostControl() && !data.HostControl()->Enabled())
            data.RemoveGlow();
        break;
    case WM_CONTEXTMENU:
        ContextMenu(data);
        break;
    case WM_UPDATEUISTATE:
        // The forms library here draws no themed controls, so an unskinned owner has no theme to drop.
        return data.IsSkinned();
    case WM_PARENTNOTIFY:
        // The low word of WParam names the event, so only the creation of a child window is passed
        // on, not its destruction or mouse clicks.
        if (LOWORD(Message.WParam) == WM_CREATE && dynamic_cast<vcl::TWinControl*>(data.HostControl()))
            NotifyParentForm(data.HostControl());
        break;
    case vcl::CM_VISIBLECHANGED:
        VisibleChanged(data, Message.WParam != 0);
        break;
    case vcl::CM_MOUSEENTER:
        MouseEnter(data);
        break;
    case vcl::CM_MOUSELEAVE:
        MouseLeave(data);
        break;
    case vcl::CM_SHOWINGCHANGED:
        if (data.HostControl() && data.HostControl()->Visible())
            data.Loaded();
        break;
    default:
        break;
    }
    return false;
}

} // namespace skin
