/*
 * Sets up the skin manager, publishes its options to the component streaming system and swaps
 * freshly read skin tables into it. Start-up reads the platform and decodes the shadow images
 * before any manager exists, because the manager's constructor looks at the platform flag. The
 * first manager constructed becomes DefaultManager. A streamed manager gets its option objects in
 * the constructor, first defaults in AfterConstruction and its first skin in Loaded, once the
 * stream's values are in. Each DescribeClass names the properties of one class and ties them to
 * their accessors. The destructor undoes the setup while the tables and option objects still
 * exist.
 */
#include "skin/core/sSkinManager.h"

#include "platform/rtl/CommandLine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win32/win32.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/render/acPNG.h"
#include "skin/render/acSurface32.h"

namespace skin {

// A borrowed pointer: the manager it names clears it in its own destructor, and no other manager
// is promoted then.
TsSkinManager* DefaultManager = nullptr;
bool IsNTPlatform = false;
bool SkinLoading = false;
bool SkinBroadcasting = false;
vcl::AnsiString ChangedSectionName;
bool PushedSkinIni = false;

namespace {

// A failed version call answers false, since the platform id is looked at only after the call
// succeeded.
bool ReadIsNTPlatform() {
    OSVERSIONINFOA info{};
    // GetVersionExA rejects a record whose size is not filled in first.
    info.dwOSVersionInfoSize = sizeof info; // 148 bytes
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool VersionRequested() {
    // Parameter 0 is the program's own path, so the search starts at 1. The whole parameter must
    // match: "/ACVER" counts, "/acver2" does not.
    for (int i = 1; i <= vcl::ParamCount(); ++i)
        if (vcl::LowerCase(vcl::ParamStr(i)) == "/acver")
            return true;
    return false;
}

// The decoded templates are owned here from start-up to finalisation; BuiltInShadow lends them
// out, so a caller must neither free them nor keep them past sSkinManagerFinalize.
std::unique_ptr<TPNGGraphic> BuiltInShadowActive;
std::unique_ptr<TPNGGraphic> BuiltInShadowInactive;

// Turns a missing or unreadable image into nullptr, so that start-up goes on; each shadow is
// decoded on its own and one may exist without the other.
std::unique_ptr<TPNGGraphic> DecodeShadow(const char* Name) {
    auto png = std::make_unique<TPNGGraphic>();
    try {
        png->LoadFromResourceName(nullptr, Name);
    } catch (const vcl::Exception&) {
        // A program built without the images has extended borders without shadows.
        return nullptr;
    }
    return png;
}

} // namespace

vcl::TBitmap* BuiltInShadow(bool Active) {
    return Active ? BuiltInShadowActive.get() : BuiltInShadowInactive.get();
}

// Must run before the first manager is constructed: with IsNTPlatform still false, that manager
// would become the default without hooking the application window.
void sSkinManagerStartup() {
    IsNTPlatform = ReadIsNTPlatform();
    BuiltInShadowActive = DecodeShadow("acSHDA");
    BuiltInShadowInactive = DecodeShadow("acSHDI");
    if (VersionRequested())
        vcl::ShowMessage(SkinEngineVersionNotice);
}

void sSkinManagerFinalize() {
    BuiltInShadowActive.reset();
    BuiltInShadowInactive.reset();
    IsNTPlatform = false;
}

void TacSkinEffects::DescribeClass(vcl::TClassBuilder<TacSkinEffects>& c) {
    c.Prop("AllowGlowing", &TacSkinEffects::AllowGlowing, &TacSkinEffects::SetAllowGlowing);
}

void TacBtnEffects::DescribeClass(vcl::TClassBuilder<TacBtnEffects>& c) {
    c.Prop("Events", &TacBtnEffects::Events, &TacBtnEffects::SetEvents);
}

// Mode is left out here and added by the show and hide classes. TacPageChange adds nothing, so its
// Mode can be set from code but is not published.
void TacFormAnimation::DescribeClass(vcl::TClassBuilder<TacFormAnimation>& c) {
    c.Prop("Active", &TacFormAnimation::Active, &TacFormAnimation::SetActive)
        .Prop("Time", &TacFormAnimation::Time, &TacFormAnimation::SetTime);
}

void TacFormShow::DescribeClass(vcl::TClassBuilder<TacFormShow>& c) {
    c.Prop("Mode", &TacFormAnimation::Mode, &TacFormAnimation::SetMode);
}

void TacFormHide::DescribeClass(vcl::TClassBuilder<TacFormHide>& c) {
    c.Prop("Mode", &TacFormAnimation::Mode, &TacFormAnimation::SetMode);
}

void TacDialogShow::DescribeClass(vcl::TClassBuilder<TacDialogShow>& c) {
    c.Prop("Time", &TacDialogShow::Time, &TacDialogShow::SetTime)
        .Prop("Mode", &TacDialogShow::Mode, &TacDialogShow::SetMode);
}

void TacSkinChanging::DescribeClass(vcl::TClassBuilder<TacSkinChanging>& c) {
    c.Prop("Time", &TacSkinChanging::Time, &TacSkinChanging::SetTime)
        .Prop("Mode", &TacSkinChanging::Mode, &TacSkinChanging::SetMode);
}

void TacMinimizing::DescribeClass(vcl::TClassBuilder<TacMinimizing>& c) {
    c.Prop("Time", &TacMinimizing::Time, &TacMinimizing::SetTime);
}

void TacBlendOnMoving::DescribeClass(vcl::TClassBuilder<TacBlendOnMoving>& c) {
    c.Prop("Active", &TacBlendOnMoving::Active, &TacBlendOnMoving::SetActive)
        .Prop("BlendValue", &TacBlendOnMoving::BlendValue, &TacBlendOnMoving::SetBlendValue)
        .Prop("Time", &TacBlendOnMoving::Time, &TacBlendOnMoving::SetTime);
}

// The manager may still be under construction when it passes itself in, so its pointer is only
// stored here and must not be used yet.
TacAnimEffects::TacAnimEffects(TsSkinManager* AManager)
    : Manager(AManager), blendOnMoving_(std::make_unique<TacBlendOnMoving>()),
      buttons_(std::make_unique<TacBtnEffects>()), dialogShow_(std::make_unique<TacDialogShow>()),
      formShow_(std::make_unique<TacFormShow>()), formHide_(std::make_unique<TacFormHide>()),
      dialogHide_(std::make_unique<TacFormHide>()), minimizing_(std::make_unique<TacMinimizing>()),
      pageChange_(std::make_unique<TacPageChange>()), skinChanging_(std::make_unique<TacSkinChanging>()) {
    buttons_->Manager = AManager;
}

// Left to the language, the members would go in the reverse of their declaration order; the
// explicit resets turn that round.
TacAnimEffects::~TacAnimEffects() {
    // Freed in the order they were made.
    blendOnMoving_.reset();
    buttons_.reset();
    dialogShow_.reset();
    formShow_.reset();
    formHide_.reset();
    dialogHide_.reset();
    minimizing_.reset();
    pageChange_.reset();
    skinChanging_.reset();
}

// The effect objects have getters only: they live as long as this object, and a reader sets their
// inner properties instead of replacing them.
void TacAnimEffects::DescribeClass(vcl::TClassBuilder<TacAnimEffects>& c) {
    c.Prop("BlendOnMoving", &TacAnimEffects::BlendOnMoving)
        .Prop("Buttons", &TacAnimEffects::Buttons)
        .Prop("DialogShow", &TacAnimEffects::DialogShow)
        .Prop("FormShow", &TacAnimEffects::FormShow)
        .Prop("FormHide", &TacAnimEffects::FormHide)
        .Prop("DialogHide", &TacAnimEffects::DialogHide)
        .Prop("Minimizing", &TacAnimEffects::Minimizing)
        .Prop("PageChange", &TacAnimEffects::PageChange)
        .Prop("SkinChanging", &TacAnimEffects::SkinChanging);
}

namespace {
// Index of each list (the adapter kind) in the order the class publishes them.
struct ThirdPartyProp {
    const char* Name;
    int Index;
};
// The position in this table is the publishing order, while Index selects the list, and the two
// differ: "ThirdGroupBoxes" stands fifth but is list 6, and "ThirdGrids" stands eighth but is list
// 5. Each index from 0 to 17 occurs exactly once; a repeated one would make two properties share a
// list and leave another list unpublished.
constexpr ThirdPartyProp kThirdPartyProps[ThirdPartyList::Count] = {
    {"ThirdEdits", 0},      {"ThirdButtons", 1},      {"ThirdBitBtns", 2},     {"ThirdCheckBoxes", 3},
    {"ThirdGroupBoxes", 6}, {"ThirdListViews", 7},    {"ThirdPanels", 8},      {"ThirdGrids", 5},
    {"ThirdTreeViews", 9},  {"ThirdComboBoxes", 4},   {"ThirdWWEdits", 10},    {"ThirdVirtualTrees", 12},
    {"ThirdGridEh", 11},    {"ThirdPageControl", 13}, {"ThirdTabControl", 14}, {"ThirdToolBar", 15},
    {"ThirdStatusBar", 16}, {"ThirdSpeedButton", 17},
};
} // namespace

ThirdPartyList::ThirdPartyList() {
    // The defaults are copied by index, so both counts must agree; a new adapter kind also needs a
    // row in kThirdPartyProps.
    static_assert(Count == ThirdPartyKindCount);
    for (int i = 0; i < Count; ++i)
        items_[i] = ThirdPartyDefaults[i];
}

void ThirdPartyList::DescribeClass(vcl::TClassBuilder<ThirdPartyList>& c) {
    for (const ThirdPartyProp& p : kThirdPartyProps) {
        // Captured by value, so that each pair of accessors keeps its own number after the loop
        // has moved on.
        const int index = p.Index;
        c.Prop(
            p.Name, [index](ThirdPartyList& l) { return l.Item(index); },
            [index](ThirdPartyList& l, const vcl::AnsiString& v) { l.SetItem(index, v); });
    }
}

TacMenuSupport::TacMenuSupport() : extraLineFont_(std::make_unique<vcl::TFont>()) {}
TacMenuSupport::~TacMenuSupport() = default;

void TacMenuSupport::DescribeClass(vcl::TClassBuilder<TacMenuSupport>& c) {
    c.Prop("IcoLineSkin", &TacMenuSupport::IcoLineSkin, &TacMenuSupport::SetIcoLineSkin)
        .Prop("UseExtraLine", &TacMenuSupport::UseExtraLine, &TacMenuSupport::SetUseExtraLine)
        .Prop("ExtraLineWidth", &TacMenuSupport::ExtraLineWidth, &TacMenuSupport::SetExtraLineWidth)
        .Prop("ExtraLineFont", &TacMenuSupport::ExtraLineFont, &TacMenuSupport::SetExtraLineFont);
}

// The bitmap and the stream exist from construction on, which is why the other methods use them
// without a null test.
TsStoredSkin::TsStoredSkin(vcl::TCollection* Collection)
    : TCollectionItem(Collection), masterBitmap_(std::make_unique<vcl::TBitmap>()),
      packedData_(std::make_unique<vcl::TMemoryStream>()) {}

TsStoredSkin::~TsStoredSkin() = default;

// Makes a deep copy: the packed bytes and the bitmap are duplicated, not shared. A source of
// another class is left to the base class. A new field must be added here as well, or copies of
// the collection lose it.
void TsStoredSkin::Assign(vcl::TPersistent* Source) {
    auto* other = dynamic_cast<TsStoredSkin*>(Source);
    if (!other) {
        TCollectionItem::Assign(Source);
        return;
    }
    packedData_->Clear();
    // Copying starts at the source's current position, which an earlier reader may have moved, so
    // it is rewound first. Afterwards both streams stand at their end, and whoever reads the data
    // must rewind again.
    other->packedData_->SetPosition(0);
    packedData_->CopyFrom(*other->packedData_, other->packedData_->Size());
    name_ = other->name_;
    masterBitmap_->Assign(other->masterBitmap_.get());
    Shadow1Color = other->Shadow1Color;
    Shadow1Offset = other->Shadow1Offset;
    Shadow1Blur = other->Shadow1Blur;
    Shadow1Transparency = other->Shadow1Transparency;
    BorderColor = other->BorderColor;
    Version = other->Version;
    VersionExtra = other->VersionExtra;
    Author = other->Author;
    Description = other->Description;
}

// Streams the packed skin as a binary property beside the published ones. The final true has
// "Data" written even when the pack is empty.
void TsStoredSkin::DefineProperties(vcl::TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Data",
        [this](vcl::TStream& Stream) {
            // Replaces the old pack and takes only what follows the current position: in a stream
            // of 100 bytes standing at 4, the last 96 are copied. With nothing left the pack stays
            // empty.
            packedData_->Clear();
            // A count of 0 would copy the whole stream from its start.
            if (const int64_t n = Stream.Size() - Stream.Position(); n > 0)
                packedData_->CopyFrom(Stream, n);
        },
        [this](vcl::TStream& Stream) { packedData_->SaveToStream(Stream); }, true);
}

// The packed data is not listed because DefineProperties streams it under "Data".
void TsStoredSkin::DescribeClass(vcl::TClassBuilder<TsStoredSkin>& c) {
    c.Prop("Name", &TsStoredSkin::Name, &TsStoredSkin::SetName)
        .Prop("MasterBitmap", &TsStoredSkin::MasterBitmap, &TsStoredSkin::SetMasterBitmap)
        .Prop("Shadow1Color", &TsStoredSkin::Shadow1Color)
        .Prop("Shadow1Offset", &TsStoredSkin::Shadow1Offset)
        .Prop("Shadow1Blur", &TsStoredSkin::Shadow1Blur)
        .Prop("Shadow1Transparency", &TsStoredSkin::Shadow1Transparency)
        .Prop("BorderColor", &TsStoredSkin::BorderColor)
        .Prop("Version", &TsStoredSkin::Version)
        .Prop("Author", &TsStoredSkin::Author)
        .Prop("Description", &TsStoredSkin::Description);
}

// The class handed to the base is the one new items are made from, which is what lets Items cast
// without a check.
TsStoredSkins::TsStoredSkins(TsSkinManager* AOwner)
    : TCollection(TsStoredSkin::StaticClass()), owner_(AOwner) {}

int TsStoredSkins::IndexOf(const vcl::AnsiString& Name) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name() == Name)
            return i;
    return -1;
}

vcl::TPersistent* TsStoredSkins::GetOwner() const {
    return owner_;
}

// Members are made first, then the default is claimed, then the menus are built. Only a manager
// that finds no default claims the role, and only that one hooks the application window, on NT
// systems; a second manager does neither.
TsSkinManager::TsSkinManager(vcl::TComponent* AOwner)
    : TComponent(AOwner), effects_(std::make_unique<TacSkinEffects>(this)),
      thirdParty_(std::make_unique<ThirdPartyList>()), commonSections_(std::make_unique<vcl::TStringList>()),
      internalSkins_(std::make_unique<TsStoredSkins>(this)), menuSupport_(std::make_unique<TacMenuSupport>()),
      animEffects_(std::make_unique<TacAnimEffects>(this)) {
    for (auto& list : thirdLists_) {
        list = std::make_unique<vcl::TStringList>();
        list->SetCaseSensitive(true);
    }
    commonSections_->SetCaseSensitive(true);
    // skinName_ is read when the check runs, not here, so a notice carries the name held at that
    // moment.
    OnCheckSkinVersion = [this](const TsSkinData& Data) { CheckSkinVersion(Data, skinName_); };
    if (!DefaultManager) {
        DefaultManager = this;
        if (IsNTPlatform)
            HookApplicationWindow(true);
    }
    // Null until this point, which is why SetSkinnedPopups tests it.
    skinableMenus_ = std::make_unique<TsSkinableMenus>(this);
}

// The order matters: windows are told first, while the tables still answer them, then the hooks
// go, and only then is the default pointer cleared.
TsSkinManager::~TsSkinManager() {
    // Every window gives back its indexes (SCMD_SKINREMOVED) before the tables go.
    SetActive(false);
    extendedBorders_ = false;
    // A hook must not outlive its manager, default or not.
    RemoveWindowHook();
    HookApplicationWindow(false);
    TsCommonData::ForgetManager(this);
    if (DefaultManager == this)
        DefaultManager = nullptr;
    UpdateThirdPartyLists(false);
}

// A manager created in code gets no Loaded call, so the lists and the directory are given usable
// values here; for a streamed one Loaded repeats this with the values read.
void TsSkinManager::AfterConstruction() {
    TComponent::AfterConstruction();
    UpdateThirdPartyLists(true);
    if (skinDirectory_.empty())
        skinDirectory_ = "c:\\Skins";
}

// Setters use this to hold back work that would run on half-read properties.
bool TsSkinManager::LoadingOrReading() const {
    const vcl::TComponentState state = ComponentState();
    return state.Contains(vcl::csLoading) || state.Contains(vcl::csReading);
}

// The skin is loaded here because only now are the directory, name, colour options and stored
// skins all read, whatever their order in the stream. An inactive manager, or one without a skin
// name, loads nothing.
void TsSkinManager::Loaded() {
    TComponent::Loaded();
    if (skinDirectory_.empty())
        skinDirectory_ = "c:\\Skins";
    if (menuSupport_->IcoLineSkin().empty())
        menuSupport_->SetIcoLineSkin("ICOLINE");
    // AfterConstruction filled the lists before the stream was read, so they are filled again from
    // the streamed properties.
    UpdateThirdPartyLists(true);
    if (active_ && !skinName_.empty())
        UpdateSkin(false);
}

// The direction decides which side wins. Going back to the properties, the list text is copied as
// it is, with no defaults put in.
void TsSkinManager::UpdateThirdPartyLists(bool FromProperties) {
    for (int i = 0; i < ThirdPartyList::Count; ++i) {
        vcl::TStringList& list = *thirdLists_[size_t(i)];
        if (!FromProperties) {
            thirdParty_->SetItem(i, list.Text());
            continue;
        }
        // Only a wholly empty property counts as unset. An empty item 0 becomes
        // ThirdPartyDefaults[0], while " " is kept, so a user can switch a kind off.
        if (thirdParty_->Item(i).empty())
            thirdParty_->SetItem(i, ThirdPartyDefaults[i]);
        list.SetText(thirdParty_->Item(i));
    }
}

bool TsSkinManager::ExtendedBorders() const {
    return extendedBorders_ && UpdateLayeredWindowProc != nullptr;
}

// Switching on starts popup skinning at once only for the default manager and outside loading;
// otherwise, and when switching off, just the flag changes.
void TsSkinManager::SetSkinnedPopups(bool Value) {
    if (skinnedPopups_ == Value)
        return;
    skinnedPopups_ = Value;
    if (Value && !LoadingOrReading() && IsDefault() && skinableMenus_)
        skinableMenus_->InitPopupSkinning();
}

// False is ignored while any default exists, even on the default itself, so the role can only be
// taken over by another manager. With no default, false claims it just as true does. Setting true
// on the current default skips the hook removal but still updates the skin.
void TsSkinManager::SetIsDefault(bool Value) {
    if (!Value && DefaultManager)
        return;
    // The old default gives up its window-creation hook before the role moves, since only one such
    // hook may exist at a time.
    if (DefaultManager && DefaultManager != this)
        DefaultManager->RemoveWindowHook();
    DefaultManager = this;
    if (active_)
        UpdateSkin(true);
    else
        RemoveSkin();
}

void TsSkinManager::SetActiveControl(HWND Wnd) {
    if (Wnd == activeControl_)
        return;
    HWND previous = activeControl_;
    // Stored before anything is sent, so a handler that asks for ActiveControl already sees the
    // new window, and a nested call with the same handle returns at once. The old window is told
    // first: moving from A to B sends the leave to A, then the enter to B.
    activeControl_ = Wnd;
    auto self = reinterpret_cast<LPARAM>(this);
    if (previous)
        SendSkinCommand(previous, SCMD_MOUSEINACTIVE, self);
    if (Wnd)
        SendSkinCommand(Wnd, SCMD_MOUSEACTIVE, self);
}

void TsSkinManager::LoadSkinTables(vcl::TCustomIniFile& Ini, const TacSkinSource& Source) {
    // The qualifier is needed because this method hides the free function of the same name. The
    // new set is built aside, so an exception leaves before tables_ is touched.
    TacSkinTables fresh =
        skin::LoadSkinTables(Ini, Source, *commonSections_, OnCheckSkinVersion, {hueOffset_, saturation_});
    // Masks point back to their manager without owning it, and the loader is not given one, so the
    // link is set here before the set goes live.
    for (TsMaskData& mask : fresh.Masks)
        mask.Manager = this;
    // A reload keeps the skin told to the windows; SetSkinName marks it inactive itself.
    fresh.SkinData.Active = tables_.SkinData.Active;
    // Section and mask indexes taken earlier belong to the old set and must be looked up again
    // after this.
    tables_ = std::move(fresh);
}

// SkinInfo and Version have setters that drop the value, so a text read from a form stream cannot
// change them. The ExtendedBorders getter reports the flag as in force, which is false without
// layered windows even when the stored flag is set.
void TsSkinManager::DescribeClass(vcl::TClassBuilder<TsSkinManager>& c) {
    c.Prop("Effects", &TsSkinManager::Effects)
        .Prop("ExtendedBorders", &TsSkinManager::ExtendedBorders, &TsSkinManager::SetExtendedBorders)
        .Prop("SkinnedPopups", &TsSkinManager::SkinnedPopups, &TsSkinManager::SetSkinnedPopups)
        .Prop("AnimEffects", &TsSkinManager::AnimEffects)
        .Prop("IsDefault", &TsSkinManager::IsDefault, &TsSkinManager::SetIsDefault)
        .Prop("Active", &TsSkinManager::Active, &TsSkinManager::SetActive)
        .Prop("CommonSections", &TsSkinManager::CommonSections, &TsSkinManager::SetCommonSections)
        .Prop("Saturation", &TsSkinManager::Saturation, &TsSkinManager::SetSaturation)
        .Prop("HueOffset", &TsSkinManager::HueOffset, &TsSkinManager::SetHueOffset)
        .Prop("InternalSkins", &TsSkinManager::InternalSkins, &TsSkinManager::SetInternalSkins)
        .Prop("MenuSupport", &TsSkinManager::MenuSupport)
        .Prop("SkinDirectory", &TsSkinManager::SkinDirectory, &TsSkinManager::SetSkinDirectory)
        .Prop("SkinName", &TsSkinManager::SkinName, &TsSkinManager::SetSkinName)
        .Prop("SkinInfo", &TsSkinManager::SkinInfo, [](TsSkinManager&, const vcl::AnsiString&) {})
        .Prop("SkinningRules", &TsSkinManager::SkinningRules, &TsSkinManager::SetSkinningRules)
        .Prop("ThirdParty", &TsSkinManager::ThirdParty)
        .Prop("Version", &TsSkinManager::Version, [](TsSkinManager&, const vcl::AnsiString&) {})
        .Prop("OnAfterChange", &TsSkinManager::OnAfterChange)
        .Prop("OnBeforeChange", &TsSkinManager::OnBeforeChange)
        .Prop("OnGetMenuExtraLineData", &TsSkinManager::OnGetMenuExtraLineData);
}

} // namespace skin
