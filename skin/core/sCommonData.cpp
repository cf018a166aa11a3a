/*
 * Keeps the skin state of one owner, either a control or a component owned by a form. The section
 * name is resolved through the manager into indexes of its tables, and colours, flags, borders and
 * glow are then read through those indexes, so UpdateIndexes has to run again when the name,
 * manager or skin changes. Background requests are answered with a colour or the cached look, or
 * passed to the parent. LookStale marks the cache as out of date; painting it anew is left to the
 * owner. Owners and parents are reached through skin command messages.
 */
#include "skin/core/sCommonData.h"

#include <algorithm>
#include <bitset>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

using TKindSet = std::bitset<256>;

// Both ends of a range are included and have to lie within 0 to 255, since bitset throws beyond
// that.
TKindSet MakeKindSet(std::initializer_list<std::pair<int, int>> Ranges) {
    TKindSet set;
    for (auto [first, last] : Ranges)
        for (int kind = first; kind <= last; ++kind)
            set.set(size_t(kind));
    return set;
}

// The range test comes first because Test throws for an index outside the set; such kinds simply
// belong to no set.
bool InKindSet(const TKindSet& Set, int32_t Kind) {
    return Kind >= 0 && Kind < 256 && Set.test(size_t(Kind));
}

// Every live skin state, so that a manager going away is forgotten by the states naming it.
std::vector<TsCommonData*>& LiveStates() {
    // Made on first use, so states constructed during static initialisation find it ready.
    static std::vector<TsCommonData*> states;
    return states;
}

// An owner may be null or a persistent object that is no component; both give false.
bool ComponentIn(const vcl::TPersistent* Object, vcl::TComponentStateElem State) {
    auto* component = dynamic_cast<const vcl::TComponent*>(Object);
    return component && component->ComponentState().Contains(State);
}

bool ManagerUsable(const TsSkinManager* Manager) {
    return Manager && !Manager->ComponentState().Contains(vcl::csDestroying);
}

// The manager's tables hold a skin to look sections up in.
bool HoldsSkin(const TsSkinManager* Manager) {
    // Whether the manager is active is not asked here; UpdateIndexes does that and then leaves the
    // index at -1.
    return ManagerUsable(Manager) && !Manager->Tables().Sections.empty();
}

vcl::TColor BtnFaceRGB() {
    // Resolves the system colour to plain RGB, so that it can be blended and sent in answers.
    return vcl::TColor(vcl::ColorToRGB(vcl::clBtnFace));
}

} // namespace

// Kinds for which IsHotState ignores the mouse: 60 lies in 51 to 74, so such a control gets hot by
// focus alone.
bool IsNoHotKind(int32_t Kind) {
    static const TKindSet set = MakeKindSet({{19, 19}, {51, 74}, {110, 110}, {141, 161}});
    return InKindSet(set, Kind);
}

// Not a part of the set above: 226 is found only here, 19 only there.
bool IsNoGlowKind(int32_t Kind) {
    static const TKindSet set = MakeKindSet({{51, 52},
                                             {54, 54},
                                             {56, 60},
                                             {68, 68},
                                             {73, 74},
                                             {110, 110},
                                             {141, 141},
                                             {143, 143},
                                             {151, 151},
                                             {161, 161},
                                             {226, 226}});
    return InKindSet(set, Kind);
}

// Decides in ApplySkinColors whether the skin writes its colours into the control's own
// properties.
bool IsEditLikeKind(int32_t Kind) {
    static const TKindSet set = MakeKindSet({{2, 18}, {41, 41}, {76, 84}, {96, 96}, {131, 140}});
    return InKindSet(set, Kind);
}

vcl::AnsiString DefaultSectionOfKind(int32_t Kind) {
    struct TKindSection {
        std::initializer_list<std::pair<int, int>> Kinds;
        const char* Section;
    };
    static const TKindSection table[] = {
        {{{2, 8},
          {10, 10},
          {41, 41},
          {76, 76},
          {78, 78},
          {83, 85},
          {96, 96},
          {131, 131},
          {140, 140},
          {227, 227}},
         "EDIT"},
        {{{11, 18}, {81, 82}}, "COMBOBOX"},
        {{{19, 19}}, "BAR"},
        {{{20, 20}}, "BARTITLE"},
        {{{32, 32}, {152, 152}}, "CHECKBOX"},
        {{{33, 33}}, "RADIOBUTTON"},
        {{{51, 51}, {59, 59}, {68, 68}, {73, 73}}, "PANEL"},
        {{{52, 52}, {58, 58}}, "PANEL_LOW"},
        {{{53, 54}, {60, 60}}, "TOOLBAR"},
        {{{56, 56}}, "DRAGBAR"},
        {{{57, 57}}, "TABSHEET"},
        {{{74, 74}, {226, 226}}, "GROUPBOX"},
        {{{75, 75}}, "SPLITTER"},
        {{{92, 92}, {95, 95}}, "SPEEDBUTTON"},
        {{{93, 94}}, "BUTTON"},
        {{{98, 98}}, "TOOLBUTTON"},
        {{{141, 141}, {143, 143}}, "PAGECONTROL"},
        {{{151, 151}}, "STATUSBAR"},
        {{{161, 161}}, "GAUGE"},
        {{{165, 165}}, "TRACKBAR"},
    };
    // A kind outside the rows, such as 9 between 2..8 and 10, gives an empty string, and
    // ChooseDefaultSection then falls back to the class name.
    for (const TKindSection& row : table)
        for (auto [first, last] : row.Kinds)
            if (Kind >= first && Kind <= last)
                return row.Section;
    return {};
}

// ---- Construction ----

void TsCommonData::ForgetManager(TsSkinManager* Manager) {
    // A state that loses its manager here falls back to DefaultManager through SkinManager().
    for (TsCommonData* data : LiveStates())
        if (data->ownManager_ == Manager)
            data->ownManager_ = nullptr;
}

// For an owner that is no control hostControl_ stays null, and the methods turn to ProviderForm
// instead.
TsCommonData::TsCommonData(vcl::TPersistent* AOwner, int32_t KindCode, bool CreateCache)
    : kindCode_(KindCode), hostControl_(dynamic_cast<vcl::TControl*>(AOwner)), hostObject_(AOwner) {
    if (CreateCache)
        LookCache.reset(CreateBitmap32(0, 0));
    LiveStates().push_back(this);
}

TsCommonData::~TsCommonData() {
    auto& states = LiveStates();
    // Has to happen before the object is gone, or ForgetManager would write through a dead
    // pointer.
    states.erase(std::remove(states.begin(), states.end(), this), states.end());
    RemoveGlow();
}

// ---- Properties ----

void TsCommonData::SetSkinSection(const vcl::AnsiString& Value) {
    // An empty value is stored as "UNKNOWN", which ChooseDefaultSection later takes for a chosen
    // name. Names are kept in upper case, so "edit" set over "EDIT" changes nothing.
    const vcl::AnsiString section = Value.empty() ? vcl::AnsiString("UNKNOWN") : vcl::UpperCase(Value);
    if (section == skinSection_)
        return;
    skinSection_ = section;
    TsSkinManager* manager = SkinManager();
    if (HoldsSkin(manager))
        UpdateIndexes();
    else
        SectionIndex = -1;
    if (hostControl_) {
        // Before loading ends, or without a parent, the owner is not told; Loaded looks the
        // section up again once the properties are in.
        if (OwnerLoading() || ComponentIn(hostObject_, vcl::csReading) || OwnerDestroying() ||
            !hostControl_->Parent())
            return;
        TellOwnerSkinState(manager);
        RemoveGlow();
    } else if (ProviderForm()) {
        // With no control to tell, the cached look is only marked; redrawing is left to a later
        // Invalidate.
        LookStale = true;
    }
}

TsSkinManager* TsCommonData::SkinManager() const {
    return ownManager_ ? ownManager_ : DefaultManager;
}

void TsCommonData::SetSkinManager(TsSkinManager* Value) {
    // The default manager is stored as null, so the state follows DefaultManager if that is
    // exchanged later.
    ownManager_ = Value == DefaultManager ? nullptr : Value;
    if (OwnerLoading())
        return;
    TsSkinManager* manager = SkinManager();
    if (HoldsSkin(manager))
        UpdateIndexes();
    else
        SectionIndex = -1;
    if (hostControl_ && hostControl_->Parent() && !OwnerDestroying())
        TellOwnerSkinState(manager);
}

// Needs hostControl_ and an up-to-date SectionIndex. An unknown section is reported as
// SCMD_SKINREMOVED even while the manager holds a skin.
void TsCommonData::TellOwnerSkinState(TsSkinManager* Manager) {
    const bool valid = HoldsSkin(Manager) && Manager->IsValidSectionIndex(SectionIndex);
    hostControl_->Perform(SM_ALPHACMD, SkinCommandParam(valid ? SCMD_REFRESH : SCMD_SKINREMOVED),
                          reinterpret_cast<LPARAM>(Manager));
}

void TsCommonData::SetCustomColor(bool Value) {
    if (customColor_ == Value)
        return;
    customColor_ = Value;
    // Switching the flag off writes the skin's colour into the control again; switching it on
    // leaves the present colour in place.
    ApplySkinColors(true);
}

void TsCommonData::SetCustomFont(bool Value) {
    if (customFont_ == Value)
        return;
    customFont_ = Value;
    ApplySkinColors(true);
}

// A control has no provider form here, even when a form owns it. For other owners the form is the
// component's Owner.
vcl::TCustomForm* TsCommonData::ProviderForm() const {
    if (hostControl_)
        return nullptr;
    auto* component = dynamic_cast<vcl::TComponent*>(hostObject_);
    return component ? dynamic_cast<vcl::TCustomForm*>(component->Owner()) : nullptr;
}

// The pointer leads into the manager's tables and is good only until these are rebuilt, so it
// should be fetched anew and not kept.
const TsGeneralData* TsCommonData::Section() const {
    TsSkinManager* manager = SkinManager();
    if (!manager || !manager->IsValidSectionIndex(SectionIndex))
        return nullptr;
    return &manager->Tables().Sections[size_t(SectionIndex)];
}

bool TsCommonData::OwnerLoading() const {
    return ComponentIn(hostObject_, vcl::csLoading);
}

bool TsCommonData::OwnerDestroying() const {
    return ComponentIn(hostObject_, vcl::csDestroying);
}

// ---- Indexes ----

void TsCommonData::UpdateIndexes() {
    TsSkinManager* manager = SkinManager();
    LookStale = true;
    // An inactive or dying manager counts as having no such section. The index has to be set
    // before UpdateGradientFlags, which reads it through Section().
    SectionIndex = ManagerUsable(manager) && manager->Active() ? manager->FindSectionIndex(skinSection_) : -1;
    UpdateGradientFlags();
    // The update lock and printing belong to their own pairs of calls.
    StateBits &= sbUpdateLock | sbPrintToDC;
    const TsGeneralData* section = Section();
    if (!section) {
        BorderMaskIndex = PatternMask = HotPatternMask = -1;
        return;
    }
    BorderMaskIndex = section->BorderIndex;
    // The manager cannot be null here, because Section() has just found an entry in its tables.
    PatternMask = manager->FindTextureIndex(SectionIndex, skinSection_, "PATTERN");
    HotPatternMask = manager->FindTextureIndex(SectionIndex, skinSection_, "HOTPATTERN");
    // Comes last because IsOpaque reads the border mask index set above.
    UpdateTransparency(false);
}

void TsCommonData::UpdateGradientFlags() {
    FillBits = 0;
    const TsGeneralData* section = Section();
    if (!section)
        return;
    const TsGenState& normal = section->Props[0];
    // Bit 4 stands for an image and the two low bits for the gradient. An image together with a
    // gradient of mode 0 gives 4 + 2 = 6.
    if (normal.ImagePercent != 0)
        FillBits |= 4;
    if (normal.GradientPercent != 0 && !normal.GradientArray.empty()) {
        // Only the first entry's mode counts; a mode other than 0, 1 or 2 sets no bit.
        switch (normal.GradientArray.front().Mode) {
        case 0:
            FillBits |= 2;
            break;
        case 1:
            FillBits |= 1;
            break;
        case 2:
            FillBits |= 3;
            break;
        default:
            break;
        }
    }
}

void TsCommonData::ChooseDefaultSection() {
    // A name that is already set is only looked up again. Otherwise the kind decides, then the
    // class name, which SetSkinSection turns into upper case.
    if (!skinSection_.empty()) {
        UpdateIndexes();
        return;
    }
    vcl::AnsiString section = DefaultSectionOfKind(kindCode_);
    if (section.empty() && hostObject_)
        section = hostObject_->ClassName();
    SetSkinSection(section);
}

void TsCommonData::Loaded() {
    ChooseDefaultSection();
    // The section is resolved in any case; only telling the form and taking over colours need a
    // skinned control with a parent.
    if (!IsSkinned() || !hostControl_ || !hostControl_->Parent() || OwnerLoading())
        return;
    if (dynamic_cast<vcl::TWinControl*>(hostControl_))
        NotifyParentForm(hostControl_);
    ApplySkinColors(false);
}

// ---- Queries ----

bool TsCommonData::IsSkinned(bool CheckActive) const {
    TsSkinManager* manager = SkinManager();
    // The index test also covers a skin that was unloaded or does not know the section. Code
    // behind a true answer may use Section() without a null check.
    if (skinSection_.empty() || !ManagerUsable(manager) || !manager->IsValidSectionIndex(SectionIndex) ||
        OwnerDestroying())
        return false;
    return !CheckActive || manager->Active();
}

bool TsCommonData::IsHotState() const {
    vcl::TControl* control = hostControl_;
    if (!control || OwnerDestroying() || !control->Enabled() || ComponentIn(control, vcl::csDesigning))
        return false;
    if (HasFocus)
        return true;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(control);
    // Holding the Windows focus makes a control hot, but not a panel.
    if (windowed && windowed->HandleAllocated() && GetFocus() == windowed->Handle() &&
        !dynamic_cast<vcl::TCustomPanel*>(windowed))
        return true;
    return Hovered && !IsNoHotKind(kindCode_);
}

// False only for a plain look that is neither animated nor hot.
bool TsCommonData::IsStateDependent() const {
    return AnimationRunning || !(StateBits & sbPlainLook) || IsHotState();
}

bool TsCommonData::IsUpdating() const {
    TsSkinManager* manager = SkinManager();
    if (!manager || manager->ComponentState().Contains(vcl::csDesigning))
        return false;
    // A plain, idle look answers from its own flag and does not bother the parent.
    if (!IsStateDependent())
        return HoldPaint;
    if (hostControl_) {
        if (OwnerDestroying() || HoldPaint)
            return HoldPaint;
        // Not held itself, so the parent is asked: its lock has to hold back its children too.
        return QuerySkinCommand(hostControl_->Parent(), SCMD_ISUPDATING) != 0;
    }
    if (vcl::TCustomForm* form = ProviderForm())
        return QuerySkinCommand(form->Parent(), SCMD_ISUPDATING) != 0;
    return false;
}

// Answers whether the look is more than a flat colour, which is what keeps sbPlainLook from being
// set. Partial transparency therefore counts as true, just as images, gradients and wide borders
// do.
bool TsCommonData::IsOpaque() const {
    const TsGeneralData* section = Section();
    if (!section)
        return false;
    TsSkinManager* manager = SkinManager();
    if (manager->IsValidMaskIndex(BorderMaskIndex)) {
        const TsMaskData& mask = manager->Tables().Masks[size_t(BorderMaskIndex)];
        // Opposite borders are added: 11 and 10 make 21 and exceed the limit, 10 and 10 do not.
        if (MaskBorderLeft(mask) + MaskBorderRight(mask) > 20 ||
            MaskBorderTop(mask) + MaskBorderBottom(mask) > 20)
            return true;
    }
    const TsGenState& normal = section->Props[0];
    if (normal.Transparency == 100) {
        vcl::TWinControl* parent = hostControl_ ? hostControl_->Parent() : nullptr;
        // A fully transparent section shows its parent, so it can be plain only when the parent
        // reports a plain look too. In that case the image and gradient test below still decides.
        if (!parent || !(PerformSkinCommand(parent, SCMD_GETSKINFLAGS, 0) & sbPlainLook))
            return true;
    } else if (normal.Transparency > 0) {
        return true;
    }
    return normal.ImagePercent != 0 || normal.GradientPercent != 0;
}

bool TsCommonData::NeedsParentPaint() const {
    if (RepaintMark || !IsSkinned() || !hostControl_ || !hostControl_->Enabled())
        return true;
    // At zero transparency the section covers its whole area and nothing of the parent shows.
    // IsSkinned has already made sure that Section() is not null.
    if (Section()->Props[0].Transparency <= 0)
        return false;
    vcl::TWinControl* parent = hostControl_->Parent();
    // Only a parent whose window exists is asked, because reading Handle would otherwise create
    // the window.
    return parent && parent->HandleAllocated() && SendSkinCommand(parent->Handle(), SCMD_GETTRANSPARENT) != 0;
}

int32_t TsCommonData::MaxBorderWidth() const {
    TsSkinManager* manager = SkinManager();
    if (!manager || !manager->IsValidMaskIndex(BorderMaskIndex))
        return 0;
    const TsMaskData& mask = manager->Tables().Masks[size_t(BorderMaskIndex)];
    // Masks with this bit in DrawMode are reported as having no border, whatever their widths.
    if (mask.DrawMode & 2)
        return 0;
    return std::max(
        {MaskBorderLeft(mask), MaskBorderTop(mask), MaskBorderRight(mask), MaskBorderBottom(mask)});
}

// ---- Colours ----

vcl::TColor TsCommonData::OwnColor() const {
    // The result can be a system colour such as clBtnFace, so FillBackgroundInfo converts it
    // before sending it on.
    if (hostControl_)
        return hostControl_->Color();
    if (vcl::TCustomForm* form = ProviderForm())
        return form->Color();
    return vcl::clBtnFace;
}

vcl::TColor TsCommonData::ParentBackgroundColor(HWND Wnd) const {
    // The parent control comes first, then the parent of the given window, then the button face
    // for an owner with neither.
    if (vcl::TWinControl* parent = hostControl_ ? hostControl_->Parent() : nullptr)
        return ControlBackgroundColor(parent);
    if (HWND parent = Wnd ? GetParent(Wnd) : nullptr)
        return WindowBackgroundColor(parent);
    return BtnFaceRGB();
}

vcl::TColor TsCommonData::GetColor(int32_t State, HWND Wnd) const {
    if (customColor_ || !IsSkinned())
        return OwnColor();
    const TsGeneralData* section = Section();
    // The second group is used only if the section has more than one state; otherwise a hot
    // control keeps the normal colours.
    const TsGenState& group = section->Props[State > 0 && section->States > 1 ? 1 : 0];
    const int32_t transparency = std::clamp(group.Transparency, 0, 100);
    // An opaque group needs no parent colour, which saves asking up the chain. A transparency of
    // 30 goes into the blend below as 0.3.
    if (transparency == 0)
        return vcl::TColor(group.Color);
    // The colour the background painter fills a plain section with.
    return BlendTwoColors(ParentBackgroundColor(Wnd), vcl::TColor(group.Color), transparency / 100.0);
}

void TsCommonData::ApplySkinColors(bool Repaint) {
    if (!hostControl_ || !IsSkinned() || !IsEditLikeKind(kindCode_))
        return;
    const TsGenState& normal = Section()->Props[0];
    auto shifted = [this](int32_t Colour) {
        // The hue is turned first and the saturation changed on the result; a saturation of 0
        // leaves the colour as it is.
        vcl::TColor c = RotateBgrHue(hueOffset_, vcl::TColor(Colour));
        return saturation_ != 0 ? AdjustColorSaturationIf(c, saturation_) : c;
    };
    if (!customColor_) {
        const vcl::TColor colour = shifted(normal.Color);
        // Compared first, so that an unchanged colour does not set off the control's change
        // handling.
        if (hostControl_->Color() != colour)
            hostControl_->SetColor(colour);
    }
    if (!customFont_) {
        const vcl::TColor colour = shifted(normal.FontColor);
        if (hostControl_->Font()->Color() != colour)
            hostControl_->Font()->SetColor(colour);
    }
    if (Repaint)
        Invalidate();
}

// ---- Update lock and repainting ----

void TsCommonData::SendLockCommand(uint16_t Code) {
    if (hostControl_) {
        hostControl_->Perform(SM_ALPHACMD, SkinCommandParam(Code), 0);
    } else if (vcl::TCustomForm* form = ProviderForm()) {
        // Reading Handle would create the form's window just to send it a lock.
        if (form->HandleAllocated())
            SendMessageA(form->Handle(), SM_ALPHACMD, SkinCommandParam(Code), 0);
    }
}

void TsCommonData::BeginUpdate() {
    // Calls may be nested. Each sends SCMD_LOCKUPDATE, while the unlock goes out only when the
    // depth is back at 0.
    ++LockDepth;
    HoldPaint = true;
    StateBits |= sbUpdateLock;
    SendLockCommand(SCMD_LOCKUPDATE);
}

void TsCommonData::EndUpdate(bool Repaint) {
    // From depth 2 the call returns at 1 with the lock still held. A call without a matching
    // BeginUpdate stays at 0 and goes through the unlocking below.
    LockDepth = std::max(LockDepth - 1, 0);
    if (LockDepth > 0)
        return;
    // The flags are released before the message and the redraw, which would otherwise still find
    // the look held.
    HoldPaint = false;
    StateBits &= ~sbUpdateLock;
    SendLockCommand(SCMD_UNLOCKUPDATE);
    if (Repaint)
        Invalidate();
}

void TsCommonData::Invalidate() {
    constexpr UINT flags = RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE;
    if (hostControl_) {
        if (OwnerDestroying() || OwnerLoading())
            return;
        // Marked even when the control cannot paint now, so that a hidden one draws its look
        // afresh once it shows.
        LookStale = true;
        if (!ControlCanPaint(hostControl_))
            return;
        // A windowed control is invalidated with its frame and children and paints with its next
        // WM_PAINT. A graphic control has no window of its own and repaints through the VCL.
        if (auto* windowed = dynamic_cast<vcl::TWinControl*>(hostControl_))
            RedrawWindow(windowed->Handle(), nullptr, nullptr, flags);
        else
            hostControl_->Repaint();
    } else if (vcl::TCustomForm* form = ProviderForm()) {
        LookStale = true;
        if (form->HandleAllocated())
            RedrawWindow(form->Handle(), nullptr, nullptr, flags);
    }
}

// Makes the bitmap ready and gives it the control's size, but draws nothing and leaves LookStale
// set. Without a control the size stays as it was.
void TsCommonData::PrepareCache() {
    if (!LookCache) {
        LookCache = std::make_unique<vcl::TBitmap>();
        LookCache->SetPixelFormat(vcl::pf32bit);
    }
    LookCache->SetHandleType(vcl::bmDIB);
    if (hostControl_)
        LookCache->SetSize(std::max(hostControl_->Width(), 0), std::max(hostControl_->Height(), 0));
}

void TsCommonData::UpdateTransparency(bool TellChildren) {
    // Cleared first, so each branch only has to set the bit; buttons, edits and other controls
    // never get it here.
    StateBits &= ~sbPlainLook;
    if (hostControl_) {
        if ((dynamic_cast<vcl::TPanel*>(hostControl_) ||
             dynamic_cast<vcl::TScrollingWinControl*>(hostControl_)) &&
            !IsOpaque())
            StateBits |= sbPlainLook;
        auto* windowed = dynamic_cast<vcl::TWinControl*>(hostControl_);
        // The children's own flags can depend on this one, since IsOpaque asks the parent, so they
        // are told after the bit is settled.
        if (TellChildren && windowed)
            for (int i = 0; i < windowed->ControlCount(); ++i)
                PerformSkinCommand(windowed->Controls(i), SCMD_GETSKINFLAGS, 1);
    } else if (vcl::TCustomForm* form = ProviderForm()) {
        // A form with a sizeable border is never marked plain.
        if (!IsOpaque() && form->BorderStyle() != vcl::bsSizeable)
            StateBits |= sbPlainLook;
    }
}

// ---- Backgrounds ----

void TsCommonData::FillBackgroundInfo(TParentBgRequest& Request, int32_t State, HWND Wnd) {
    // Answers with AnswerKind 1 for a colour or 2 for the cached bitmap, or lets the parent
    // answer. Without a skin, or with a custom colour, the owner's own colour is the whole answer.
    if (customColor_ || !IsSkinned()) {
        Request.AnswerKind = 1;
        Request.Color = vcl::ColorToRGB(OwnColor());
        return;
    }
    const TsGeneralData* section = Section();
    const TsGenState& group = section->Props[State > 0 && section->States > 1 ? 1 : 0];
    const int32_t transparency = std::clamp(group.Transparency, 0, 100);
    if (transparency == 100) {
        // A fully transparent look can still carry borders or an image, so a fresh cache is used
        // if there is one. A plain look adds nothing and the parent is asked directly.
        if ((StateBits & sbPlainLook) || !LookCache || LookStale)
            PassBackgroundRequestUp(Request, Wnd);
        else
            AnswerFromCache(Request);
        return;
    }
    if (transparency == 0) {
        // A flat opaque section needs no bitmap copy: the colour is enough, and when painting is
        // wanted the area is filled with it at once.
        if (group.GradientPercent <= 0 && group.ImagePercent < 1) {
            Request.AnswerKind = 1;
            Request.Bitmap = LookCache.get();
            Request.Color = vcl::ColorToRGB(GetColor(State, Wnd));
            if (Request.PaintIfUnanswered && Request.DC)
                FillRectDC(Request.DC, Request.ClipRect, vcl::TColor(Request.Color));
            return;
        }
        Request.Color = SkinManager()->GetGlobalColor();
    }
    // Reached for images, gradients and partial transparency, which only the cache can show.
    // Without one a fixed colour is sent, so the requester still gets an answer.
    if (!LookCache) {
        Request.Color = 0xFF00FF;
        Request.AnswerKind = 1;
        return;
    }
    AnswerFromCache(Request);
}

// Callers have to make sure that LookCache exists.
void TsCommonData::AnswerFromCache(TParentBgRequest& Request) {
    Request.AnswerKind = 2;
    Request.Bitmap = LookCache.get();
    if (!Request.PaintIfUnanswered) {
        // The answer starts at this cache's own origin; each level below adds its place as the
        // answer returns.
        Request.OffsetX = Request.OffsetY = 0;
        return;
    }
    if (!Request.DC)
        return;
    // The request's offset is the requester's place in this cache.
    const vcl::TRect& clip = Request.ClipRect;
    // With the clip at 10 and an offset of 25 the copy starts at 35 in the cache.
    BitBlt(Request.DC, clip.left, clip.top, clip.Width(), clip.Height(), LookCache->Canvas()->Handle(),
           clip.left + Request.OffsetX, clip.top + Request.OffsetY, SRCCOPY);
}

void TsCommonData::PassBackgroundRequestUp(TParentBgRequest& Request, HWND Wnd) {
    vcl::TControl* from = hostControl_ ? hostControl_ : ProviderForm();
    vcl::TWinControl* parent = from ? from->Parent() : nullptr;
    // The window's parent matters only when the VCL knows none, as for a form placed in a foreign
    // window.
    HWND parentWnd = !parent && Wnd ? GetParent(Wnd) : nullptr;
    // At the top of the chain nobody is left to ask, so the skin's global colour or the button
    // face ends the request.
    if (!parent && !parentWnd) {
        Request.AnswerKind = 1;
        Request.Color = DefaultManager ? DefaultManager->GetGlobalColor() : BtnFaceRGB();
        return;
    }
    POINT offset{0, 0};
    if (parent) {
        offset = {from->Left(), from->Top()};
    } else {
        RECT r{};
        // The window's place is known only in screen coordinates and has to be moved into the
        // parent's client area.
        GetWindowRect(Wnd, &r);
        offset = {r.left, r.top};
        ScreenToClient(parentWnd, &offset);
    }
    // Painting happens at the top, so it needs the requester's place there; an answer without painting
    // comes back at the answering cache's origin and is moved on the way back.
    const bool paint = Request.PaintIfUnanswered;
    // A control at (5, 8) on a panel at (10, 20) that also passes the request on reaches the top
    // with (15, 28). Without painting the same sum builds up on the way back, panel first.
    if (paint) {
        Request.OffsetX += offset.x;
        Request.OffsetY += offset.y;
    }
    if (parent)
        RequestCtrlBackground(Request, parent, paint);
    else
        RequestWndBackground(Request, parentWnd, paint);
    // A colour is the same everywhere, so only a bitmap answer needs its offset moved.
    if (!paint && Request.AnswerKind == 2) {
        Request.OffsetX += offset.x;
        Request.OffsetY += offset.y;
    }
}

void TsCommonData::GetParentBackground(TBgCacheInfo& Info) {
    vcl::TWinControl* parent = hostControl_ ? hostControl_->Parent() : nullptr;
    // The parent control is asked first, then the parent window; with neither, or without a skin,
    // a plain colour is handed out.
    if (IsSkinned() && parent) {
        TParentBgRequest request;
        RequestCtrlBackground(request, parent, false);
        Info = BgRequestToCacheInfo(request);
        return;
    }
    auto* windowed = dynamic_cast<vcl::TWinControl*>(hostControl_);
    HWND parentWnd = windowed && windowed->HandleAllocated() ? GetParent(windowed->Handle()) : nullptr;
    if (IsSkinned() && parentWnd) {
        TParentBgRequest request;
        RequestWndBackground(request, parentWnd, false);
        Info = BgRequestToCacheInfo(request);
        return;
    }
    Info = TBgCacheInfo{nullptr, 0, 0, vcl::ColorToRGB(GetColor(0)), false};
}

void TsCommonData::GetWindowParentBackground(HWND Wnd, TBgCacheInfo& Info) {
    HWND parent = Wnd ? GetParent(Wnd) : nullptr;
    if (!parent) {
        Info = EmptyBgCacheInfo;
        return;
    }
    TParentBgRequest request;
    RequestWndBackground(request, parent, false);
    Info = BgRequestToCacheInfo(request);
}

// Finds the section whose font settings apply to a control, going by the layer that is really seen
// behind it. Default is returned unless that section has GiveOwnFont set.
int32_t TsCommonData::SkinLayerSectionOf(vcl::TControl* Control, int32_t Default, TsSkinManager* Manager) {
    vcl::TWinControl* parent = Control ? Control->Parent() : nullptr;
    if (!Manager || !parent || !parent->HandleAllocated())
        return Default;
    auto sectionOf = [](HWND Wnd) {
        // A window that does not know the command leaves -1 in place, which then fails the
        // validity test.
        int32_t index = -1;
        SendMessageA(Wnd, SM_ALPHACMD, SkinCommandParam(SCMD_GETSECTIONINDEX),
                     reinterpret_cast<LPARAM>(&index));
        return index;
    };
    HWND wnd = parent->Handle();
    int32_t index = sectionOf(wnd);
    if (!Manager->IsValidSectionIndex(index))
        return Default;
    // A mostly see-through layer shows what lies under it: climb to the one that is seen.
    while (Manager->Tables().Sections[size_t(index)].Transparency > 50) {
        HWND up = GetParent(wnd);
        const int32_t upIndex = up ? sectionOf(up) : -1;
        // If the parent above has no skin section, the last valid layer is kept. A layer at 80
        // over one at 30 climbs once and stops there.
        if (!Manager->IsValidSectionIndex(upIndex))
            break;
        wnd = up;
        index = upIndex;
    }
    return Manager->Tables().Sections[size_t(index)].GiveOwnFont ? index : Default;
}

// ---- Glow ----

void TsCommonData::RemoveGlow() {
    // -1 means that no glow is shown, so the call may be repeated and is harmless in the
    // destructor.
    if (GlowSlot < 0)
        return;
    RemoveGlowEffect(GlowSlot);
    GlowSlot = -1;
}

namespace {

// Where a glow goes: the owner's screen rectangle, the part of it that shows (in the owner's
// coordinates), and the window the glow stays above.
struct TGlowPlace {
    vcl::TRect Rect;
    vcl::TRect Clip;
    HWND Top = nullptr;
};

vcl::TRect ClipBoxOf(HWND Wnd, bool WholeWindow) {
    // The window DC covers the frame as well, the client DC only the inside. Either has to be
    // released after the box is read.
    HDC dc = WholeWindow ? GetWindowDC(Wnd) : GetDC(Wnd);
    RECT box{};
    GetClipBox(dc, &box);
    ReleaseDC(Wnd, dc);
    return vcl::TRect(box.left, box.top, box.right, box.bottom);
}

// The control needs a parent, which ShowGlow tests before the call.
TGlowPlace ControlGlowPlace(vcl::TControl* Control) {
    vcl::TWinControl* parent = Control->Parent();
    TGlowPlace place;
    const vcl::TPoint origin = parent->ClientToScreen(vcl::TPoint(Control->Left(), Control->Top()));
    place.Rect = vcl::TRect(origin.x, origin.y, origin.x + Control->Width(), origin.y + Control->Height());
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(Control)) {
        place.Clip = ClipBoxOf(windowed->Handle(), true);
    } else {
        // A graphic control shows through its parent's window.
        vcl::TRect bounds = Control->BoundsRect();
        const vcl::TRect box = ClipBoxOf(parent->Handle(), false);
        // Both are in the parent's client coordinates here and are then moved to the control's.
        // Bounds 30 to 80 in a box 0 to 60 leave 30 to 60, which becomes 0 to 30.
        IntersectRect(&bounds, &bounds, &box);
        OffsetRect(&bounds, -Control->Left(), -Control->Top());
        place.Clip = bounds;
    }
    vcl::TCustomForm* form = vcl::GetParentForm(Control);
    // A form that sits inside another control is no top-level window, so its parent's window is
    // taken instead.
    vcl::TWinControl* top = form && form->Parent() ? form->Parent() : form;
    place.Top = top ? top->Handle() : nullptr;
    return place;
}

TGlowPlace WindowGlowPlace(HWND Wnd) {
    RECT r{};
    GetWindowRect(Wnd, &r);
    return {vcl::TRect(r.left, r.top, r.right, r.bottom), ClipBoxOf(Wnd, true), RootWindow(Wnd)};
}

} // namespace

void TsCommonData::ShowGlow(bool OnlyNew, HWND Wnd) {
    TsSkinManager* manager = SkinManager();
    const TsGeneralData* section = Section();
    // Nothing happens unless the manager allows glowing and the section asks for at least one
    // level of glow.
    if (!ManagerUsable(manager) || !manager->Effects()->AllowGlowing() || !section || section->Glow < 1)
        return;
    TGlowPlace place;
    if (hostControl_) {
        // A control glows only under the mouse and with the left button up; otherwise a glow that
        // is still there is taken away.
        if (!Hovered || GetKeyState(VK_LBUTTON) < 0 || (OnlyNew && GlowSlot >= 0)) {
            RemoveGlow();
            return;
        }
        if (!hostControl_->Parent())
            return;
        place = ControlGlowPlace(hostControl_);
    } else if (Wnd) {
        // For a bare window the caller decides about hovering; no mouse state is checked on this
        // path.
        place = WindowGlowPlace(Wnd);
    } else {
        return;
    }
    // A glow shown again replaces the one there was, which would otherwise stay on screen.
    RemoveGlow();
    // The slot is the only handle to the glow, so it is kept for RemoveGlow.
    GlowSlot = AddGlowEffect(place.Rect, place.Clip, skinSection_, manager, place.Top, 255,
                             section->GlowMargin, "GLOW");
}

// ---- Publishing ----

void TsCommonData::DescribeClass(vcl::TClassBuilder<TsCommonData>& c) {
    // Values set through these properties pass through the setters, which put off telling the
    // owner while it is loading.
    c.Prop("SkinSection", &TsCommonData::SkinSection, &TsCommonData::SetSkinSection)
        .Prop("SkinManager", &TsCommonData::SkinManager, &TsCommonData::SetSkinManager)
        .Prop("CustomColor", &TsCommonData::CustomColor, &TsCommonData::SetCustomColor)
        .Prop("CustomFont", &TsCommonData::CustomFont, &TsCommonData::SetCustomFont);
}

// Publishes two more properties that TsCommonData already holds; ApplySkinColors uses them to
// shift the colours of edit-like controls.
void TsCtrlSkinData::DescribeClass(vcl::TClassBuilder<TsCtrlSkinData>& c) {
    c.Prop("HUEOffset", &TsCommonData::HUEOffset, &TsCommonData::SetHUEOffset)
        .Prop("Saturation", &TsCommonData::Saturation, &TsCommonData::SetSaturation);
}

} // namespace skin
