// The provider's life: hooking the form, the first and every later application of a skin, the property
// writers and the published sub-objects. Painting, metrics and messages live in the other parts.
#include "skin/forms/sSkinProvider.h"

#include "platform/rtl/CommandLine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Menus.h"
#include "skin/adapters/acSBUtils_Scroll.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/forms/sSkinProvider_CtrlAdapter.h"

namespace skin {

// The destructor of the provider that either pointer names sets it back to null, so neither is
// left pointing at a freed provider.
TsSkinProvider* MDIMainProvider = nullptr;
TsSkinProvider* MDIChildProvider = nullptr;

namespace {

constexpr int32_t ProviderKindCode = 224;

bool Designing(const vcl::TComponent* Component) {
    return Component->ComponentState().Contains(vcl::csDesigning);
}

bool LoadingOrReading(const vcl::TComponent* Component) {
    auto state = Component->ComponentState();
    return state.Contains(vcl::csLoading) || state.Contains(vcl::csReading);
}

// Runs inside the constructor's base initializer, so a wrong owner throws before any member of the
// provider is built. The constructor's static_cast to TCustomForm relies on this check.
vcl::TCustomForm* CheckedForm(vcl::TComponent* AOwner) {
    auto* form = dynamic_cast<vcl::TCustomForm*>(AOwner);
    if (!form)
        throw vcl::EAbort("TsSkinProvider component may be used with forms only!");
    return form;
}

vcl::TMainMenu* MainMenuOf(vcl::TCustomForm* Form) {
    return Form ? dynamic_cast<vcl::TMainMenu*>(Form->MenuComponent()) : nullptr;
}

} // namespace

// ---- TacAddedTitle ----

TacAddedTitle::TacAddedTitle(TsSkinProvider* AOwner) : owner_(AOwner), font_(std::make_unique<vcl::TFont>()) {
    font_->SetColor(vcl::clNone);
}

TacAddedTitle::~TacAddedTitle() = default;

void TacAddedTitle::RepaintOwner() {
    // While the provider is being read from its stream each property arrives through its writer;
    // skipping the redraw then avoids painting a half-read title.
    if (owner_ && !LoadingOrReading(owner_))
        owner_->RedrawFrameNow();
}

void TacAddedTitle::SetShowMainCaption(bool Value) {
    if (Value == showMainCaption_)
        return;
    showMainCaption_ = Value;
    RepaintOwner();
}

void TacAddedTitle::SetText(const vcl::AnsiString& Value) {
    if (Value == text_)
        return;
    text_ = Value;
    RepaintOwner();
}

void TacAddedTitle::SetFont(vcl::TFont* Value) {
    // Copies the contents into the title's own font, so the caller keeps ownership of Value.
    // Unlike the other writers it does not compare first, so each call repaints.
    font_->Assign(Value);
    RepaintOwner();
}

void TacAddedTitle::DescribeClass(vcl::TClassBuilder<TacAddedTitle>& c) {
    c.Prop("ShowMainCaption", &TacAddedTitle::ShowMainCaption, &TacAddedTitle::SetShowMainCaption)
        .Prop("Text", &TacAddedTitle::Text, &TacAddedTitle::SetText)
        .Prop("Font", &TacAddedTitle::Font, &TacAddedTitle::SetFont);
}

// ---- TsTitleIcon ----

TsTitleIcon::TsTitleIcon() : glyph_(std::make_unique<vcl::TBitmap>()) {}
TsTitleIcon::~TsTitleIcon() = default;

void TsTitleIcon::DescribeClass(vcl::TClassBuilder<TsTitleIcon>& c) {
    // Height and Width are plain fields: writing them stores the number and repaints nothing.
    c.Prop("Glyph", &TsTitleIcon::Glyph, &TsTitleIcon::SetGlyph)
        .Prop("Height", &TsTitleIcon::Height)
        .Prop("Width", &TsTitleIcon::Width);
}

// ---- TsTitleButton ----

TsTitleButton::TsTitleButton(vcl::TCollection* Collection)
    : TCollectionItem(Collection), glyph_(std::make_unique<vcl::TBitmap>()) {
    if (Name.empty())
        Name = "TsTitleButton";
    // Gives each button its own hit-test code from its place in the collection: the first gets
    // HTUSERBUTTON, the third (Index 2) HTUSERBUTTON + 2.
    ButtonData.HitCode = HTUSERBUTTON + Index();
}

TsTitleButton::~TsTitleButton() = default;

TsSkinProvider* TsTitleButton::Provider() const {
    // A button in any other kind of collection has no provider; callers must expect null.
    auto* buttons = dynamic_cast<TsTitleButtons*>(Collection());
    return buttons ? buttons->Owner() : nullptr;
}

void TsTitleButton::SetVisible(bool Value) {
    if (Value == visible_)
        return;
    visible_ = Value;
    if (TsSkinProvider* provider = Provider()) {
        // Marked stale before the redraw, so that the frame is built anew with the changed set of
        // buttons instead of coming from the cached look.
        provider->SkinData()->LookStale = true;
        provider->RedrawFrameNow();
    }
}

void TsTitleButton::AssignTo(vcl::TPersistent* Dest) {
    auto* target = dynamic_cast<TsTitleButton*>(Dest);
    // A target of another class goes to the base class, which decides what to do with an
    // assignment it does not know.
    if (!target) {
        TCollectionItem::AssignTo(Dest);
        return;
    }
    // Visibility stays the target's own.
    target->Enabled = Enabled;
    // Each button owns its bitmap, so the picture is copied and not the pointer. ButtonData is
    // left out as well: its hit code belongs to the target's own place.
    target->glyph_->Assign(glyph_.get());
    target->Hint = Hint;
    target->Name = Name;
    target->UseSkinData = UseSkinData;
    target->OnMouseDown = OnMouseDown;
    target->OnMouseUp = OnMouseUp;
}

void TsTitleButton::DescribeClass(vcl::TClassBuilder<TsTitleButton>& c) {
    c.Prop("UseSkinData", &TsTitleButton::UseSkinData)
        .Prop("Name", &TsTitleButton::Name)
        .Prop("Glyph", &TsTitleButton::Glyph, &TsTitleButton::SetGlyph)
        .Prop("OnMouseUp", &TsTitleButton::OnMouseUp)
        .Prop("OnMouseDown", &TsTitleButton::OnMouseDown)
        .Prop("Enabled", &TsTitleButton::Enabled)
        .Prop("Hint", &TsTitleButton::Hint)
        .Prop("Visible", &TsTitleButton::Visible, &TsTitleButton::SetVisible);
}

// ---- TsTitleButtons ----

TsTitleButtons::TsTitleButtons(TsSkinProvider* AOwner)
    : TCollection(TsTitleButton::StaticClass()), owner_(AOwner) {}

vcl::TPersistent* TsTitleButtons::GetOwner() const {
    return owner_;
}

// ---- TsSkinProvider: construction and destruction ----

TsSkinProvider::TsSkinProvider(vcl::TComponent* AOwner) : TComponent(CheckedForm(AOwner)) {
    auto* form = static_cast<vcl::TCustomForm*>(AOwner);
    const bool runTime = !Designing(form);
    if (runTime)
        PreviewState().PreviewRequested = vcl::ParamCount() > 0 && vcl::ParamStr(1) == "/acpreview";
    ServedForm = form;
    // The same form again, kept for the destructor, which casts it to TCustomForm to learn whether
    // the form part still exists.
    formComponent_ = form;
    if (runTime) {
        // Comes before Hook at the end of the constructor: a provider that gives way must have put
        // the form's window procedure back first, or Hook would save the old provider's procedure
        // as the one to return to.
        TakeOverFromExisting();
    } else {
        // At design time no window procedure is hooked, so a second provider is found by walking
        // the form's components, and it is refused with an exception.
        for (int i = 0; i < form->ComponentCount(); ++i) {
            vcl::TComponent* other = form->Components(i);
            if (other != this && dynamic_cast<TsSkinProvider*>(other)) {
                ServedForm = nullptr;
                throw vcl::EAbort("Only one instance of the TsSkinProvider component is allowed!");
            }
        }
    }
    CompositionAtCreate = DwmCompositionEnabled() ? 1 : 0;

    skinData_ = std::make_unique<TsCommonData>(this, ProviderKindCode);
    skinData_->SetSkinSection("FORM");
    // A form that is in the middle of some control state starts with its skin data held in the
    // updating state.
    if (!form->ControlState().Empty())
        skinData_->SetUpdating(true);
    addedTitle_ = std::make_unique<TacAddedTitle>(this);
    titleIcon_ = std::make_unique<TsTitleIcon>();
    titleButtons_ = std::make_unique<TsTitleButtons>(this);

    // Every caption button gets its own hit code, the MDI buttons included.
    MinButton.HitCode = HTMINBUTTON;
    MaxButton.HitCode = HTMAXBUTTON;
    CloseButton.HitCode = HTCLOSE;
    HelpButton.HitCode = HTHELP;
    MDIMinButton.HitCode = HTMDIMIN;
    MDIRestoreButton.HitCode = HTMDIRESTORE;
    MDICloseButton.HitCode = HTMDICLOSE;

    // Last, because messages can reach NewWndProc as soon as it is installed; by then the skin
    // data and the title objects exist. An inert provider never hooks.
    if (runTime && ServedForm && !Inert)
        Hook();
}

// A provider already answering for the form: one made at run time gives way, any other keeps the form.
void TsSkinProvider::TakeOverFromExisting() {
    // The question goes through the form's own window procedure, so a provider already hooked
    // there can answer with its address. With nobody to answer the result is 0, which reads as
    // null.
    LRESULT answer = ServedForm->Perform(SM_ALPHACMD, SkinCommandParam(SCMD_QUERYPROVIDER), 0);
    auto* existing = reinterpret_cast<TsSkinProvider*>(answer);
    if (!existing || existing == this)
        return;
    // Example: a provider made by CreateAtRunTime is freed when one from the form's own stream
    // arrives. In the opposite order the newcomer becomes Inert and leaves the form alone.
    if (existing->MadeAtRunTime)
        existing->Free();
    else
        Inert = 1;
}

void TsSkinProvider::Hook() {
    ServedForm->SetDoubleBuffered(false);
    ButtonStripBmp = std::make_unique<vcl::TBitmap>();
    MenuBandBmp = std::make_unique<vcl::TBitmap>();
    MenuBandBmp->SetPixelFormat(vcl::pf32bit);
    ButtonsPending = 1;
    CutRects.clear();
    MenuRows = -1;
    // Saved before the replacement in the next line; Unhook puts exactly this procedure back.
    SavedWindowProc = ServedForm->WindowProc;
    ServedForm->WindowProc = vcl::MakeMethod(this, &TsSkinProvider::NewWndProc);
    hooked_ = true;
    RegisterSkinnedForm(ServedForm);
    ActiveLook = 1;
}

void TsSkinProvider::Unhook() {
    // Makes a second call harmless: without it the saved procedure could be written over a hook
    // that someone installed later.
    if (!hooked_)
        return;
    hooked_ = false;
    UnregisterSkinnedForm(ServedForm);
    // The adapter holds our hook as its previous method: it lets go first.
    FreeScrollAdapter();
    ServedForm->WindowProc = SavedWindowProc;
}

// Plain new runs only the constructor, so AfterConstruction is called by hand, after the flag is
// set, and may already apply the skin. If another provider keeps the form, the returned one is
// Inert.
TsSkinProvider* TsSkinProvider::CreateAtRunTime(vcl::TCustomForm* Form) {
    auto* provider = new TsSkinProvider(Form);
    provider->MadeAtRunTime = 1;
    provider->AfterConstruction();
    return provider;
}

TsSkinProvider::~TsSkinProvider() {
    // A form deleted outright has lost its control part by now (its window went with it): only the
    // registry entry is left to remove.
    if (ServedForm && !dynamic_cast<vcl::TCustomForm*>(formComponent_)) {
        if (hooked_)
            UnregisterSkinnedForm(ServedForm);
        hooked_ = false;
        // With the form pointer gone, the steps below skip the window: FreeScrollAdapter passes a
        // null handle and Unhook is not called, so nothing touches the half-destroyed form.
        ServedForm = nullptr;
    }
    FreeScrollAdapter();
    UpdateBorderWindow();
    addedTitle_.reset();
    DropButtonAnimations();
    // Still before the system menu and the bitmaps are freed, so no message arrives at NewWndProc
    // while they go.
    if (ServedForm && !Inert)
        Unhook();
    if (MDIMainProvider == this)
        MDIMainProvider = nullptr;
    FreeSysMenu();
    ButtonStripBmp.reset();
    MenuBandBmp.reset();
    if (MDIChildProvider == this)
        MDIChildProvider = nullptr;
    // The member is null before the delete runs, so code reached from the adapter's destructor
    // cannot find the dying adapter through it.
    delete std::exchange(ControlAdapter, nullptr);
}

void TsSkinProvider::StartRunTimeSkinning() {
    // From here on it counts as an ordinary provider: TakeOverFromExisting no longer frees it for
    // a newcomer but makes the newcomer Inert.
    MadeAtRunTime = 0;
    InitSkinning();
}

void TsSkinProvider::AfterConstruction() {
    TComponent::AfterConstruction();
    if (IsPassive() || Designing(this))
        return;
    TsSkinManager* manager = skinData_->SkinManager();
    // ApplySkinToForm does nothing until the form has a window, so a provider created early gets
    // its skin later, through Loaded for one that is read from a stream.
    if (manager && manager->Active())
        ApplySkinToForm();
}

void TsSkinProvider::Loaded() {
    TComponent::Loaded();
    if (IsPassive() || Designing(this) || !skinData_->SkinManager() || !skinData_->IsSkinned(true))
        return;
    InitSkinning();
}

void TsSkinProvider::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (auto* manager = dynamic_cast<TsSkinManager*>(AComponent)) {
        // The first manager to appear is adopted; later ones are ignored while one is set. On
        // removal only the manager in use is dropped, so the provider keeps no pointer to a freed
        // one.
        if (Operation == vcl::opInsert && !skinData_->SkinManager())
            skinData_->SetSkinManager(manager);
        else if (Operation == vcl::opRemove && skinData_->SkinManager() == manager)
            skinData_->SetSkinManager(nullptr);
    }
    // Controls added after AttachAdapters has run are picked up here one by one. Before that there
    // is no adapter, and AttachAllControls will find them.
    if (auto* control = dynamic_cast<vcl::TWinControl*>(AComponent);
        control && Operation == vcl::opInsert && ControlAdapter && ControlAdapter->IsAdaptable(control))
        ControlAdapter->AddNewItem(control);
}

void TsSkinProvider::UpdateScrollAdapter() {
    if (hooked_ && ServedForm && ServedForm->HandleAllocated())
        UpdateScrollWndAdapter(skinData_.get(), ScrollAdapter);
}

void TsSkinProvider::FreeScrollAdapter() {
    // Asking for Handle would create a window that does not exist yet, which must not happen
    // during destruction; a null handle is passed instead.
    HWND wnd = ServedForm && ServedForm->HandleAllocated() ? ServedForm->Handle() : nullptr;
    DetachScrollAdapter(wnd, true, false, ScrollAdapter);
}

void TsSkinProvider::AttachAdapters() {
    if (Designing(this) || !ServedForm || !Skinned())
        return;
    // Created on first need and then kept; calling this again only attaches the controls anew.
    if (!ControlAdapter)
        ControlAdapter = new TacCtrlAdapter(this);
    ControlAdapter->AttachAllControls();
}

// The controls heard of the removal from the provider's broadcast; freeing the adapter unhooks them.
void TsSkinProvider::ReleaseAdapters() {
    delete std::exchange(ControlAdapter, nullptr);
}

void TsSkinProvider::ReattachControls(vcl::TWinControl* Root) {
    if (ControlAdapter)
        ControlAdapter->AttachAllControls(Root);
    else
        AttachAdapters();
}

// The extended-border window is another piece's; without it the "in line" state is "none".
void TsSkinProvider::UpdateBorderWindow() {}

// ---- Skin application ----

void TsSkinProvider::InitSkinning() {
    // Guarded because this also runs for a form that has no window yet; ApplySkinToForm makes the
    // same check for itself.
    if (ServedForm && ServedForm->HandleAllocated())
        SetDwmTransitions(ServedForm->Handle(), true);
    ApplySkinToForm();
    if (!ControlAdapter)
        AttachAdapters();
    if (SkinSysMenu)
        RefreshSysMenu(false);
    TsSkinManager* manager = skinData_->SkinManager();
    // Looked up once per application of the skin, as mask indexes belong to the loaded skin.
    // Without a manager it is -1, the same value that buttons with UseSkinData off get below.
    UserButtonMask =
        manager ? manager->FindMaskIndex(manager->FindSectionIndex("GLOBALINFO"), "GLOBALINFO", "TITLEBUTTON")
                : -1;
    for (int i = 0; i < titleButtons_->Count(); ++i) {
        TsTitleButton* button = titleButtons_->Items(i);
        button->ButtonData.ImageIndex = button->UseSkinData ? UserButtonMask : -1;
    }
    // For a sizeable tool window this overrides what was set before: no blending while moving, and
    // the form takes the global colour.
    if (ServedForm && ServedForm->BorderStyle() == vcl::bsSizeToolWin) {
        AllowBlendOnMoving = false;
        SetUseGlobalColor(true);
    }
}

void TsSkinProvider::ApplySkinToForm() {
    TsSkinManager* manager = skinData_->SkinManager();
    // All the work below needs a live window and a manager. Returning early is no error, since the
    // next application of a skin goes through here again.
    if (IsPassive() || !manager || !ServedForm || !ServedForm->HandleAllocated())
        return;
    skinData_->Loaded();
    if (!SkinSysMenu)
        MakeSysMenu();
    // Must come before RefreshSysMenu: the menu's VisibleClose reads SysMenuStyleRemoved, and with
    // it at 0 the menu would hide close, minimize and maximize.
    AdjustSysMenuStyle();
    if (ButtonsPending && manager->SkinLoaded())
        ButtonsPending = 0; // an MDI main form would get its adapter here; the platform has no MDI
    skinData_->UpdateIndexes();
    CaptionSectionIndex = manager->FindSectionIndex("CAPTION");
    UpdateButtonImages();
    // The colour waits while the form is being created or read, when its own Color property may
    // still be on the way.
    if (!ServedForm->ControlState().Contains(vcl::csCreating) &&
        !ServedForm->FormState().Contains(vcl::fsCreating) && !LoadingOrReading(ServedForm) &&
        !LoadingOrReading(this))
        ApplyFormColor();
    PrepareMenus();
    RefreshMenusOnce();
    RefreshSysMenu(true);
    if (!LoadingOrReading(ServedForm) && ServedForm->Showing())
        UpdateBorderWindow();
}

void TsSkinProvider::AdjustSysMenuStyle() {
    if (!ServedForm || !ServedForm->HandleAllocated())
        return;
    HWND wnd = ServedForm->Handle();
    LONG style = GetWindowLongA(wnd, GWL_STYLE);
    // The form never had a window menu, so there is nothing to take away and RestoreSysMenuStyle
    // must not add one later. On later calls the flag is already 1, so a bit removed by us is not
    // mistaken for this case.
    if ((style & WS_SYSMENU) == 0 && !SysMenuStyleRemoved) {
        SysMenuStyleRemoved = 0;
        return;
    }
    // With the frame drawn by the skin the WS_SYSMENU bit goes, so that Windows does not draw its
    // own caption buttons: 0x00C80000 (caption and system menu) becomes 0x00C00000. Otherwise the
    // bit is put back.
    LONG wanted = drawNonClientArea_ ? (style & ~LONG(WS_SYSMENU)) : (style | LONG(WS_SYSMENU));
    if (wanted != style)
        SetWindowLongA(wnd, GWL_STYLE, wanted);
    SysMenuStyleRemoved = 1;
}

void TsSkinProvider::RestoreSysMenuStyle() {
    if (!SysMenuStyleRemoved || !ServedForm || !ServedForm->HandleAllocated())
        return;
    HWND wnd = ServedForm->Handle();
    LONG style = GetWindowLongA(wnd, GWL_STYLE);
    // Only the one bit is put back; other style changes made meanwhile stay as they are.
    if ((style & WS_SYSMENU) == 0)
        SetWindowLongA(wnd, GWL_STYLE, style | LONG(WS_SYSMENU));
    SysMenuStyleRemoved = 0;
}

void TsSkinProvider::ApplyFormColor() {
    TsSkinManager* manager = skinData_->SkinManager();
    // A custom colour on the skin data wins over the global one, and with useGlobalColor_ off the
    // form keeps its colour.
    if (useGlobalColor_ && !skinData_->CustomColor() && manager && ServedForm)
        ServedForm->SetColor(manager->GetGlobalColor());
}

void TsSkinProvider::PrepareMenus() {
    TsSkinManager* manager = skinData_->SkinManager();
    // Only the default manager hooks menus, so forms served by another manager leave theirs alone.
    if (!ServedForm || Designing(this) || !manager || !manager->IsDefault() || !manager->SkinableMenus())
        return;
    TsSkinableMenus* menus = manager->SkinableMenus();
    const bool active = manager->SkinLoaded();
    const bool popups = active && manager->SkinnedPopups();
    // Covers the menus owned by the form itself. Each is passed on in both directions, so the same
    // loop gives them back when the skin is gone: main menus also depend on the skinned frame,
    // popups on SkinnedPopups.
    for (int i = 0; i < ServedForm->ComponentCount(); ++i) {
        vcl::TComponent* component = ServedForm->Components(i);
        if (auto* mainMenu = dynamic_cast<vcl::TMainMenu*>(component))
            menus->HookMenu(mainMenu, active && drawNonClientArea_);
        else if (auto* popup = dynamic_cast<vcl::TPopupMenu*>(component))
            menus->HookMenu(popup, popups);
    }
}

void TsSkinProvider::RefreshMenusOnce() {
    // Static, so shared by all providers: MenuChanged can lead back here through the form's
    // messages, and the flag stops that recursion.
    static bool refreshing = false;
    if (MenusPrepared || refreshing)
        return;
    vcl::TMainMenu* menu = MainMenuOf(ServedForm);
    // An empty menu leaves MenusPrepared at 0, so a later call tries again once items exist.
    if (!menu || menu->Items()->Count() == 0)
        return;
    refreshing = true;
    menu->Items()->Items(0)->MenuChanged(false);
    refreshing = false;
    MenusPrepared = 1;
}

// ---- Names ----

vcl::AnsiString TsSkinProvider::TitleSectionName() const {
    return titleSkin_.empty() ? vcl::AnsiString("FORMTITLE") : titleSkin_;
}

vcl::AnsiString TsSkinProvider::MenuLineSectionName() const {
    TsSkinManager* manager = skinData_->SkinManager();
    // A section name that the loaded skin does not know falls back to "MENULINE". TitleSectionName
    // makes no such check and returns its name as it was set.
    if (!menuLineSkin_.empty() && manager && manager->FindSectionIndex(menuLineSkin_) >= 0)
        return menuLineSkin_;
    return "MENULINE";
}

bool TsSkinProvider::FormDestroying() const {
    // A provider without a form counts as being destroyed, and in FormLoading as loading, so
    // callers that hold back in these states need no null test of their own.
    return !ServedForm || ServedForm->ComponentState().Contains(vcl::csDestroying) ||
           ComponentState().Contains(vcl::csDestroying);
}

bool TsSkinProvider::FormLoading() const {
    return !ServedForm || LoadingOrReading(ServedForm) || LoadingOrReading(this);
}

// ---- Writers ----

void TsSkinProvider::SetAddedTitle(TacAddedTitle* Value) {
    // The provider's own title object stays and only takes over the values, so Value remains the
    // caller's. Each changed part repaints separately.
    addedTitle_->SetShowMainCaption(Value->ShowMainCaption());
    addedTitle_->SetText(Value->Text());
    addedTitle_->SetFont(Value->Font());
}

void TsSkinProvider::SetTitleIcon(TsTitleIcon* Value) {
    titleIcon_->SetGlyph(Value->Glyph());
    titleIcon_->Height = Value->Height;
    titleIcon_->Width = Value->Width;
}

void TsSkinProvider::SetTitleButtons(TsTitleButtons* Value) {
    titleButtons_->Assign(Value);
}

void TsSkinProvider::SetCaptionAlignment(vcl::TAlignment Value) {
    if (Value == captionAlignment_)
        return;
    captionAlignment_ = Value;
    skinData_->LookStale = true;
    // At design time and without a skin the new value is only stored, with the look marked stale
    // for the next painting.
    if (ServedForm && ServedForm->Visible() && !Designing(this) && Skinned())
        RedrawFrameNow();
}

void TsSkinProvider::SetShowAppIcon(bool Value) {
    if (Value == showAppIcon_)
        return;
    showAppIcon_ = Value;
    skinData_->LookStale = true;
    if (ServedForm && ServedForm->Visible() && ServedForm->HandleAllocated())
        SendMessageA(ServedForm->Handle(), WM_NCPAINT, 1, 0);
}

void TsSkinProvider::SetUseGlobalColor(bool Value) {
    if (Value == useGlobalColor_)
        return;
    useGlobalColor_ = Value;
    if (!ServedForm || skinData_->CustomColor())
        return;
    TsSkinManager* manager = skinData_->SkinManager();
    // Switching off gives the form clBtnFace and not the colour it had before. The same happens
    // when switching on while no skin is active; ApplyFormColor then brings the global colour with
    // the skin.
    ServedForm->SetColor(Value && Skinned() && manager ? manager->GetGlobalColor() : vcl::clBtnFace);
}

void TsSkinProvider::SetTitleSkin(const vcl::AnsiString& Value) {
    if (Value == titleSkin_)
        return;
    titleSkin_ = Value;
    TitleSectionIndex = -1; // the cached index named the old section
    skinData_->LookStale = true;
    if (ServedForm && ServedForm->Visible() && ServedForm->HandleAllocated())
        SendMessageA(ServedForm->Handle(), WM_NCPAINT, 1, 0);
}

void TsSkinProvider::SetMenuLineSkin(const vcl::AnsiString& Value) {
    if (Value == menuLineSkin_)
        return;
    menuLineSkin_ = Value;
    // At run time the name is only stored, and MenuLineSectionName reads it the next time it is
    // asked.
    if (Designing(this))
        skinData_->Invalidate();
}

void TsSkinProvider::SetDrawNonClientArea(bool Value) {
    if (Value == drawNonClientArea_)
        return;
    drawNonClientArea_ = Value;
    // While designing, the value is only stored: the window style, region and theme of the form in
    // the designer stay untouched.
    if (Designing(this) || !ServedForm)
        return;
    const bool showing = ServedForm->HandleAllocated() && ServedForm->Showing();
    if (Value) {
        // The style changes even for a hidden form, so that it is right when the form is shown;
        // the repainting steps below are left for a visible one.
        AdjustSysMenuStyle();
        if (showing && Skinned()) {
            skinData_->LookStale = true;
            FrameRgnDirty = 1; // the region was taken away with the frame
            PrepareMenus();
            UpdateBorderWindow();
            // RDW_UPDATENOW paints the new frame before the call returns, so the scroll adapter
            // that follows attaches to a window already in its skinned look.
            RedrawWindow(ServedForm->Handle(), nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
            UpdateScrollAdapter();
        }
        return;
    }
    UpdateBorderWindow();
    // Switching off undoes the skinned frame step by step: scroll bars, menus, theme, window-menu
    // style and last the region.
    FreeScrollAdapter();
    PrepareMenus();
    // Two null names give the window back its normal visual theme. The function pointer is tested
    // because it may not have been found on this system.
    if (SetWindowThemeProc && ServedForm->HandleAllocated())
        SetWindowThemeProc(ServedForm->Handle(), nullptr, nullptr);
    RestoreSysMenuStyle();
    // A null region removes the skin's window shape, and TRUE has the window redrawn at once as a
    // plain rectangle.
    if (showing)
        SetWindowRgn(ServedForm->Handle(), nullptr, TRUE);
}

void TsSkinProvider::SetAllowExtBorders(bool Value) {
    if (Value == allowExtBorders_)
        return;
    allowExtBorders_ = Value;
    // The value read from the stream is only stored; the first application of the skin takes care
    // of the border.
    if (LoadingOrReading(this) || !ServedForm)
        return;
    UpdateBorderWindow();
    skinData_->LookStale = true;
    if (ServedForm->HandleAllocated())
        RedrawWindow(ServedForm->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TsSkinProvider::DescribeClass(vcl::TClassBuilder<TsSkinProvider>& c) {
    // Entries with a getter and a setter run the writer with its checks and repainting, whereas
    // AllowBlendOnMoving is written directly. The quoted names are the published ones, so changing
    // one cuts off forms stored with the old name.
    c.Prop("AddedTitle", &TsSkinProvider::AddedTitle, &TsSkinProvider::SetAddedTitle)
        .Prop("AllowExtBorders", &TsSkinProvider::AllowExtBorders, &TsSkinProvider::SetAllowExtBorders)
        .Prop("AllowBlendOnMoving", &TsSkinProvider::AllowBlendOnMoving)
        .Prop("CaptionAlignment", &TsSkinProvider::CaptionAlignment, &TsSkinProvider::SetCaptionAlignment)
        .Prop("DrawNonClientArea", &TsSkinProvider::DrawNonClientArea, &TsSkinProvider::SetDrawNonClientArea)
        .Prop("SkinData", &TsSkinProvider::SkinData)
        .Prop("GripMode", &TsSkinProvider::GripMode)
        .Prop("MakeSkinMenu", &TsSkinProvider::MakeSkinMenu)
        .Prop("MenuLineSkin", &TsSkinProvider::MenuLineSkin, &TsSkinProvider::SetMenuLineSkin)
        .Prop("ResizeMode", &TsSkinProvider::ResizeMode)
        .Prop("ScreenSnap", &TsSkinProvider::ScreenSnap)
        .Prop("SnapBuffer", &TsSkinProvider::SnapBuffer)
        .Prop("ShowAppIcon", &TsSkinProvider::ShowAppIcon, &TsSkinProvider::SetShowAppIcon)
        .Prop("TitleButtons", &TsSkinProvider::TitleButtons, &TsSkinProvider::SetTitleButtons)
        .Prop("TitleIcon", &TsSkinProvider::TitleIcon, &TsSkinProvider::SetTitleIcon)
        .Prop("TitleSkin", &TsSkinProvider::TitleSkin, &TsSkinProvider::SetTitleSkin)
        .Prop("UseGlobalColor", &TsSkinProvider::UseGlobalColor, &TsSkinProvider::SetUseGlobalColor)
        .Prop("OnAfterAnimation", &TsSkinProvider::OnAfterAnimation)
        .Prop("OnExtHitTest", &TsSkinProvider::OnExtHitTest)
        .Prop("OnSkinItem", &TsSkinProvider::OnSkinItem);
}

} // namespace skin
