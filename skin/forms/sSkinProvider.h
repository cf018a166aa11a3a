// The skin provider of a form. Hooked into the form's WindowProc from construction to destruction, it paints
// the whole non-client area from the skin (frame, caption, caption buttons, menu line, grip) out of one
// frame cache, gives the client its background, cuts the window region to the skin's corners and answers
// the skin commands for the form. Without an active skin it stays passive and the form keeps the look of
// its own window procedure.
//
// The class is built in several files; each section below names the file that defines it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "skin/adapters/acSBUtils.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sConst.h"
#include "skin/render/acMaskTiles.h"

namespace vcl {
class TMainMenu;
class TMenuItem;
} // namespace vcl

namespace skin {

class TsSkinProvider;
class TsSystemMenu;
class TacThreadedTimer;
// Seams for later pieces: each is held by pointer and stays null until the piece that builds it.
class TacScrollWnd;   // skinned scroll bars of the form
class TacCtrlAdapter; // adapters of the child controls
class TacBorderForm;  // extended-border window
class TsMDIForm;      // MDI adapter of an MDI main form
class TacSBAnimation; // fade of a caption button

VCL_ENUM(TsGripMode, gmNone, gmRightBottom)
VCL_ENUM(TsResizeMode, rmStandard, rmBorder)

using TacAfterAnimation = std::function<void(TacAnimEvent AnimType)>;
using TacNCHitTest = std::function<void(vcl::TWMNCHitTest& Msg)>;
using TAddItemEvent =
    std::function<void(vcl::TComponent* Item, bool& CanBeAdded, vcl::AnsiString& SkinSection)>;

// Hit codes of the caption buttons beyond the system's own.
inline constexpr int32_t HTMDICLOSE = 101;
inline constexpr int32_t HTMDIRESTORE = 102;
inline constexpr int32_t HTMDIMIN = 103;
inline constexpr int32_t HTUSERBUTTON = 1000; // user button i answers HTUSERBUTTON + i

// FormStateBits values.
inline constexpr uint32_t fsbBorderRegion = 0x1;    // the border window's region is being set
inline constexpr uint32_t fsbBlendMoving = 0x80;    // blend-on-moving runs
inline constexpr uint32_t fsbMinimizing = 0x100;    // minimize animation
inline constexpr uint32_t fsbHideSnapshot = 0x200;  // hide snapshot being taken
inline constexpr uint32_t fsbRestoring = 0x400;     // restore animation
inline constexpr uint32_t fsbComposing = 0x800;     // composing a preview bitmap
inline constexpr uint32_t fsbRestoreTop = 0x2000;   // restore bounds pending (top kept)
inline constexpr uint32_t fsbRestoreSize = 0x4000;  // restore bounds pending (size)
inline constexpr uint32_t fsbInNCActivate = 0x8000; // inside WM_NCACTIVATE

// State, image and place of one caption button. Rect is in window-image coordinates.
struct TacTitleButtonData {
    int32_t State = 0; // 0 normal, 1 hot, 2 pressed
    int32_t ImageIndex = -1;
    vcl::TRect Rect{};
    bool BigIcon = false;
    int32_t GlowID = -1;
    TacSBAnimation* Animation = nullptr; // always null until button fades exist
    int32_t HitCode = 0;
};

// Extra text in the caption. Writers repaint the owner's frame at once unless it is loading.
class TacAddedTitle : public vcl::TPersistent {
    VCL_CLASS(TacAddedTitle, vcl::TPersistent)
public:
    explicit TacAddedTitle(TsSkinProvider* AOwner);
    ~TacAddedTitle() override;
    TsSkinProvider* Owner() const { return owner_; }
    bool ShowMainCaption() const { return showMainCaption_; }
    void SetShowMainCaption(bool Value);
    const vcl::AnsiString& Text() const { return text_; }
    void SetText(const vcl::AnsiString& Value);
    // Colour clNone: the title section's font colour.
    vcl::TFont* Font() const { return font_.get(); }
    void SetFont(vcl::TFont* Value);

private:
    static void DescribeClass(vcl::TClassBuilder<TacAddedTitle>& c);
    void RepaintOwner();
    TsSkinProvider* owner_;
    bool showMainCaption_ = true;
    vcl::AnsiString text_;
    std::unique_ptr<vcl::TFont> font_;
};

// Glyph and size of the caption icon; a size of 0 is automatic.
class TsTitleIcon : public vcl::TPersistent {
    VCL_CLASS(TsTitleIcon, vcl::TPersistent)
public:
    TsTitleIcon();
    ~TsTitleIcon() override;
    vcl::TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(vcl::TBitmap* Value) { glyph_->Assign(Value); }
    int32_t Height = 0;
    int32_t Width = 0;

private:
    static void DescribeClass(vcl::TClassBuilder<TsTitleIcon>& c);
    std::unique_ptr<vcl::TBitmap> glyph_;
};

// A caption button of the program's own.
class TsTitleButton : public vcl::TCollectionItem {
    VCL_CLASS(TsTitleButton, vcl::TCollectionItem)
public:
    explicit TsTitleButton(vcl::TCollection* Collection);
    ~TsTitleButton() override;
    vcl::AnsiString DisplayName() const override { return Name; }

    bool UseSkinData = true;
    vcl::AnsiString Name;
    vcl::TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(vcl::TBitmap* Value) { glyph_->Assign(Value); }
    vcl::TMouseEvent OnMouseUp;
    vcl::TMouseEvent OnMouseDown;
    bool Enabled = true;
    vcl::AnsiString Hint;
    bool Visible() const { return visible_; }
    // Repaints the provider's frame at once.
    void SetVisible(bool Value);

    // The provider of the collection, or nullptr.
    TsSkinProvider* Provider() const;
    std::unique_ptr<vcl::THintWindow> HintWindow; // the hint shown while the mouse is over the button
    TacTitleButtonData ButtonData;

protected:
    void AssignTo(vcl::TPersistent* Dest) override;

private:
    static void DescribeClass(vcl::TClassBuilder<TsTitleButton>& c);
    std::unique_ptr<vcl::TBitmap> glyph_;
    bool visible_ = true;
};

class TsTitleButtons : public vcl::TCollection {
    VCL_CLASS(TsTitleButtons, vcl::TCollection)
public:
    explicit TsTitleButtons(TsSkinProvider* AOwner);
    TsTitleButton* Items(int Index) const { return static_cast<TsTitleButton*>(TCollection::Items(Index)); }
    TsSkinProvider* Owner() const { return owner_; }

protected:
    vcl::TPersistent* GetOwner() const override;

private:
    TsSkinProvider* owner_;
};

// The provider of the application's MDI main form and of the MDI child whose buttons the main form shows;
// each is cleared by the provider it names when that is destroyed. The platform has no MDI: both stay null.
extern TsSkinProvider* MDIMainProvider;
extern TsSkinProvider* MDIChildProvider;

// =====================================================================================================
// Free frame metrics (sSkinProvider_Metrics.cpp). W: a window; B: its border window or nullptr.
// =====================================================================================================
int32_t FrameWidthOf(HWND W, TacBorderForm* B, bool UseExt);
int32_t InnerFrameWidthOf(HWND W, TacBorderForm* B, bool UseExt);
// The system caption height for the form's border style (small for tool windows that are not iconic).
int32_t CaptionMetric(vcl::TCustomForm* Form);
int32_t ExtCaptionBandHeight(TacBorderForm* B);
int32_t ExtFrameWidth(TacBorderForm* B);
int32_t ExtCaptionDelta(TacBorderForm* B);
int32_t ExtFrameDelta(TacBorderForm* B);
int32_t WindowWidthOf(HWND W);
int32_t WindowHeightOf(HWND W);
int32_t ClientWidthOf(HWND W);
int32_t ClientHeightOf(HWND W);
// Drops the cached caption heights (a test changing the system metrics reads them again).
void ResetCaptionMetrics();

// =====================================================================================================
// Composition and skin preview (sSkinProvider_Dwm.cpp).
// =====================================================================================================
// False without the composition library or below version 6.
bool DwmCompositionEnabled();
HRESULT SetDwmWindowAttribute(HWND Wnd, DWORD Attribute, const void* Value, DWORD Size);
void SetDwmTransitions(HWND Wnd, bool Off);
void InvalidateIconicBitmaps(HWND Wnd);
bool SendIconicThumbnail(HWND Wnd, TsSkinProvider* Provider, int32_t MaxWidth, int32_t MaxHeight);
bool SendLivePreviewBitmap(HWND Wnd, TsSkinProvider* Provider);
void PreviewHandshake(HWND Wnd);
// Lets the composition library go; the next call loads and binds it again.
void FreeDwmLibrary();
// The process's preview settings beside the manager's PreviewWindow; Reset puts all of them back.
struct TacPreviewState {
    bool IconicPreviews = false;   // taskbar thumbnails and live previews answered (nothing sets it)
    bool PreviewRequested = false; // the first command-line parameter was "/acpreview"
};
TacPreviewState& PreviewState();
void ResetPreviewState();

class TsSkinProvider : public vcl::TComponent {
    VCL_CLASS(TsSkinProvider, vcl::TComponent)
public:
    // =================================================================================================
    // Lifecycle, published properties and writers (sSkinProvider.cpp)
    // =================================================================================================

    // Raises EAbort when AOwner is not a form.
    explicit TsSkinProvider(vcl::TComponent* AOwner);
    // A provider for a form that has none, passive until the form's first frame message.
    static TsSkinProvider* CreateAtRunTime(vcl::TCustomForm* Form);
    ~TsSkinProvider() override;
    void AfterConstruction() override;
    void Loaded() override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
    // Skinned at run time: makes the control adapter when there is none and attaches the form's controls.
    virtual void AttachAdapters();
    // Frees the control adapter after a skin removal: its controls get their own procedures back.
    void ReleaseAdapters();
    // The control adapter walks Root (nullptr: the form) again; AttachAdapters when there is none.
    void ReattachControls(vcl::TWinControl* Root = nullptr);
    // Applies the current skin to the form; nothing while passive. Idempotent.
    void ApplySkinToForm();
    // The first skin application of a run-time or streamed provider.
    void InitSkinning();
    // A run-time provider's first frame message: it stops being passive and skins the form.
    void StartRunTimeSkinning();

    TacAddedTitle* AddedTitle() const { return addedTitle_.get(); }
    void SetAddedTitle(TacAddedTitle* Value);
    bool AllowExtBorders() const { return allowExtBorders_; }
    void SetAllowExtBorders(bool Value);
    bool AllowBlendOnMoving = true;
    vcl::TAlignment CaptionAlignment() const { return captionAlignment_; }
    void SetCaptionAlignment(vcl::TAlignment Value);
    bool DrawNonClientArea() const { return drawNonClientArea_; }
    void SetDrawNonClientArea(bool Value);
    TsCommonData* SkinData() const { return skinData_.get(); }
    TsGripMode GripMode = gmNone;
    bool MakeSkinMenu = false;
    const vcl::AnsiString& MenuLineSkin() const { return menuLineSkin_; }
    void SetMenuLineSkin(const vcl::AnsiString& Value);
    TsResizeMode ResizeMode = rmStandard;
    bool ScreenSnap = false;
    int32_t SnapBuffer = 10;
    bool ShowAppIcon() const { return showAppIcon_; }
    void SetShowAppIcon(bool Value);
    TsTitleButtons* TitleButtons() const { return titleButtons_.get(); }
    void SetTitleButtons(TsTitleButtons* Value);
    TsTitleIcon* TitleIcon() const { return titleIcon_.get(); }
    void SetTitleIcon(TsTitleIcon* Value);
    const vcl::AnsiString& TitleSkin() const { return titleSkin_; }
    void SetTitleSkin(const vcl::AnsiString& Value);
    bool UseGlobalColor() const { return useGlobalColor_; }
    void SetUseGlobalColor(bool Value);
    TacAfterAnimation OnAfterAnimation;
    TacNCHitTest OnExtHitTest;
    TAddItemEvent OnSkinItem;

    // The form served (nullptr for an Inert provider of a design-time duplicate).
    vcl::TCustomForm* Form() const { return ServedForm; }
    // Skinned with an active skin.
    bool Skinned() const { return skinData_ && skinData_->Skinned(); }
    // Loading, destroying, passive: the tests every path starts with.
    bool FormDestroying() const;
    bool FormLoading() const;
    bool IsPassive() const { return MadeAtRunTime || Inert; }
    // The title section's name (TitleSkin, else "FORMTITLE") and the menu line's ("MENULINE").
    vcl::AnsiString TitleSectionName() const;
    vcl::AnsiString MenuLineSectionName() const;
    // WS_SYSMENU taken away while DrawNonClientArea, given back otherwise, when the form has a system menu.
    void AdjustSysMenuStyle();
    // Gives WS_SYSMENU back when the provider took it.
    void RestoreSysMenuStyle();
    // The menus' skinned-drawing hooks, on as the skin and DrawNonClientArea say.
    void PrepareMenus();
    // The main menu told once that it changed, so it is measured for owner drawing.
    void RefreshMenusOnce();
    // The form's Color from the manager's form colour (UseGlobalColor, no CustomColor), else unchanged.
    void ApplyFormColor();
    // The border window made or freed as the manager's ExtendedBorders says (none exists yet: freed).
    void UpdateBorderWindow();

    // =================================================================================================
    // Frame state shared by the provider's parts (fields as read by the painters, tests and animations)
    // =================================================================================================
    TAOR CutRects;
    uint8_t FrameRgnDirty = 1;
    int32_t HotHitCode = 0;
    std::unique_ptr<vcl::TBitmap> ButtonStripBmp;
    uint8_t ClientDirty = 0;
    uint8_t SysMenuStyleRemoved = 0;
    uint8_t FramePainted = 0;
    int32_t UserButtonMask = -1;
    int32_t RedrawLock = 0;
    uint8_t ButtonsPending = 0;
    uint8_t MenusPrepared = 0;
    std::unique_ptr<vcl::TBitmap> CaptionGlowActive;
    std::unique_ptr<vcl::TBitmap> CaptionGlowInactive;
    vcl::TForm* SnapshotForm = nullptr; // seam: always null here
    vcl::TRect RestoreBounds{};
    TacTitleButtonData MinButton;
    TacTitleButtonData MaxButton;
    TacTitleButtonData CloseButton;
    TacTitleButtonData HelpButton;
    TacTitleButtonData MDIMinButton;
    TacTitleButtonData MDIRestoreButton;
    TacTitleButtonData MDICloseButton;
    vcl::TRect PrevClientRect{};
    uint8_t MaxCaptionFromSystem = 0;
    int32_t TitleSectionIndex = -1;
    int32_t CaptionSectionIndex = -1;
    TacThreadedTimer* AnimTimer = nullptr; // seam: always null here
    uint8_t MadeAtRunTime = 0;
    uint8_t Inert = 0;
    uint8_t CompositionAtCreate = 0;
    uint8_t InMenuLoop = 0;
    uint8_t ShowAnimating = 0;
    uint8_t NoHideAnimation = 0;
    uint8_t AnimBusy = 0;
    // Skinned scroll bars of the form, in front of the provider's hook while the frame is skinned.
    TacAdapterPtr<TacScrollWnd> ScrollAdapter;
    // Made when missing while the skin is active, freed while it is not (sSkinProvider.cpp).
    void UpdateScrollAdapter();
    void FreeScrollAdapter();
    TacCtrlAdapter* ControlAdapter = nullptr; // seam: always null here
    uint32_t FormStateBits = 0;               // fsb* values
    uint8_t RegionBusy = 0;
    uint8_t MenuDirty = 1;
    vcl::TWndMethod SavedWindowProc;
    TsMDIForm* MDIAdapter = nullptr; // seam: always null here (no MDI)
    uint8_t ActiveLook = 0;
    std::unique_ptr<vcl::TBitmap> MenuBandBmp;
    vcl::TCustomForm* ServedForm = nullptr;
    int32_t MenuRows = -1;
    TsSystemMenu* SkinSysMenu = nullptr; // owned; made and freed through the system-menu section
    std::unique_ptr<vcl::TForm> CaptionCover;
    vcl::TWndMethod CaptionCoverProc;
    TacBorderForm* BorderWindow = nullptr; // seam: always null here

    // =================================================================================================
    // Metrics, maximized size and window region (sSkinProvider_Metrics.cpp)
    // =================================================================================================
    // The form's frame widths with its border window.
    int32_t FrameWidthOf(bool UseExt) const;
    int32_t InnerFrameWidthOf(bool UseExt) const;
    // Left, top, right, bottom shadow margins; all 0 without a border window.
    vcl::TRect GetShadowMargins() const;
    bool IsFramed() const;
    bool IsZoomed() const;
    bool IsIconic() const;
    int32_t CaptionBandHeight(bool UseExt) const;
    int32_t BorderSize(bool UseExt) const;
    int32_t InnerBorderSize(bool UseExt) const;
    int32_t FrameImageWidth() const;
    bool HasMenuLine() const;
    int32_t MenuRowHeight() const;
    bool MenuHasVisibleItems() const;
    // Cached in MenuRows; -1 there measures again.
    int32_t MenuRowCount();
    int32_t TitleBandHeight() const;
    int32_t ClientOffsetX() const;
    int32_t ClientOffsetY() const;
    int32_t ExtTitleTopAdjust() const;
    vcl::TPoint WindowOrigin() const;
    vcl::TPoint ToWindowCoords(int32_t X, int32_t Y) const;
    bool GripVisible() const;
    vcl::TPoint GripPosition(int32_t Mask) const;
    vcl::TColor SkinnedFormColor() const;
    // The caption shows an icon, and the icon box in window-image coordinates.
    bool ShowsCaptionIcon() const;
    int32_t IconWidth() const;
    int32_t IconHeight() const;
    vcl::TRect IconRect() const;
    // Recomputed from the zoomed state and the skin's maximized title height (border window only).
    void UpdateMaxCaptionFromSystem();
    // WM_GETMINMAXINFO: the maximized size, then the saved procedure.
    void AnswerMinMaxInfo(vcl::TMessage& Message);
    void UpdateRgnRects();
    // The caller owns the region.
    HRGN BuildFormRegion(int32_t DX, int32_t DY) const;
    void UpdateFormRegion(bool Redraw);

    // =================================================================================================
    // Frame cache and painting (sSkinProvider_Frame.cpp)
    // =================================================================================================
    // min(ActiveLook, the form section's states - 1).
    int32_t FrameState() const;
    void PaintFrameCache();
    // IconicOther: a minimized form that is not the main form, painted as a caption strip.
    void PaintTitleBar(bool IconicOther = false);
    void PaintCaptionIcon();
    void PaintCaptionText();
    void PaintMenuLine();
    // Into the cache (DC null) or into DC shifted by Offset.
    void PaintGrip(HDC DC, const vcl::TPoint& Offset);
    void PaintFrameTo(HDC DC);
    // The WM_NCPAINT work.
    void BlitFrame();
    void RedrawFrameNow();
    void InvalidateMenuBand();
    void PaintClientBg(HDC DC);
    void PaintClient(HDC DC);
    void CopyFrameImage(vcl::TBitmap* Target);
    void SaveButtonStrip();
    void DropCaptionGlows();
    // The frame cache emptied (0 x 0).
    void EmptyFrameCache();
    // SkinData's LookCache, or nullptr.
    vcl::TBitmap* FrameCache() const;
    // The caption text's box in the cache, before alignment.
    vcl::TRect CaptionTextBox();

    // Frame painting steps.
    void RebuildFrameCache(int32_t W, int32_t H, bool IconicOther);
    void PaintFormOnPaintIntoCache();
    // The cache as the background of what is painted over it, client origin at the client offset.
    TBgCacheInfo CacheAsBackground() const;
    HICON CaptionIconHandle() const;
    void DrawMainCaption(const vcl::AnsiString& Text, const vcl::TRect& Slot, uint32_t Flags);
    void DrawAddedCaption(const vcl::AnsiString& Text, const vcl::TRect& Slot, uint32_t Flags);
    void PaintMenuItems();
    void PaintThickFrameStrips(HDC DC);
    // What the cached caption glows were made for: another text or place makes them again.
    vcl::AnsiString CaptionGlowText;
    vcl::TRect CaptionGlowRect{};

    // =================================================================================================
    // Caption buttons, caption hit test and non-client mouse (sSkinProvider_Buttons.cpp)
    // =================================================================================================
    void UpdateButtonImages();
    bool UsesBigButtons() const;
    int32_t ButtonWidth(const TacTitleButtonData& Button) const;
    int32_t ButtonHeight() const;
    int32_t UserButtonWidth(TsTitleButton* Button) const;
    int32_t ButtonsWidth() const;
    int32_t MDIButtonWidth() const;
    int32_t MDIButtonHeight() const;
    bool ShowsMDIButtons() const;
    void PaintCaptionButtons();
    // Places Button with its right edge at Right and draws Image into the cache.
    void PlaceButton(TacTitleButtonData& Button, int32_t Right, int32_t Image, bool Enabled);
    int32_t HitTestCaption(const vcl::TPoint& ScreenPoint);
    int32_t ButtonIndexAt(const vcl::TPoint& Point) const;
    // The record of a hit code (standard, MDI or user button), or nullptr.
    TacTitleButtonData* ButtonByCode(int32_t Code);
    void SetHotButton(int32_t Code, bool Repaint = true);
    void SetPressedButton(int32_t Code);
    void RepaintButton(int32_t Code);
    // The caption-button animations dropped (none exist yet: nothing).
    void DropButtonAnimations();
    void ShowButtonHint(TsTitleButton* Button);
    void HideButtonHint(TsTitleButton* Button);
    void ShowSystemMenu(int32_t X, int32_t Y);
    void WMNCLButtonDown(vcl::TMessage& Message);
    // WM_NCLBUTTONUP and WM_LBUTTONUP.
    void WMNCLButtonUp(vcl::TMessage& Message);
    void WMNCLButtonDblClk(vcl::TMessage& Message);
    void WMNCRButtonDown(vcl::TMessage& Message);
    void WMNCRButtonUp(vcl::TMessage& Message);
    // 0x313: the taskbar asks for the window menu.
    void WMTaskbarMenu(vcl::TMessage& Message);

    // The code of the button pressed and not yet released, 0 none.
    int32_t PressedHitCode = 0;
    // Ends a press (its look included) and answers the code that was pressed.
    int32_t EndButtonPress();

    // Caption-button steps.
    int32_t GlobalMaskIndex(const char* Key) const;
    const TsMaskData* MaskAt(int32_t Index) const;
    int32_t ImageWidth(int32_t Image) const;
    // BISPACE between big buttons, 0 between small ones.
    int32_t ButtonSpacing() const;
    // "BICONNORM" of GLOBALINFO, else of the form's section.
    int32_t RestoreImage() const;
    int32_t ButtonTop(const TacTitleButtonData& Button) const;
    void DrawButtonImage(const TacTitleButtonData& Button, int32_t Image, bool Enabled);
    // Close, maximize, minimize, help, then the user buttons (nullptr for a hidden one), as far as shown.
    std::vector<TacTitleButtonData*> CaptionButtonOrder();
    int32_t ButtonCodeAt(const vcl::TPoint& Point);
    int32_t SizingEdgeAt(const vcl::TPoint& Point) const;
    bool GripContains(const vcl::TPoint& Point) const;
    TsTitleButton* UserButtonByCode(int32_t Code) const;
    void LeaveHotButton();
    void RestoreButtonBackground(const TacTitleButtonData& Button);
    void UpdateButtonGlow(TacTitleButtonData& Button, int32_t Image);
    void RemoveButtonGlow(TacTitleButtonData& Button);
    static vcl::TPoint MessagePoint(const vcl::TMessage& Message);
    void OpenSysMenuBelowIcon();
    void PopupSkinnedSysMenu(int32_t X, int32_t Y);
    void ReleaseOnButton(int32_t Code, vcl::TMessage& Message);
    void ReleaseElsewhere(vcl::TMessage& Message);
    // DrawNonClientArea off: the message handled as the system's frame needs it; true then.
    bool LeftToSystem(vcl::TMessage& Message);

    // =================================================================================================
    // Window procedure: dispatch, skin commands, size, activation, painting (sSkinProvider_WndProc.cpp)
    // =================================================================================================
    // Installed as the form's WindowProc.
    void NewWndProc(vcl::TMessage& Message);
    // The saved procedure with the message unchanged.
    void CallDefault(vcl::TMessage& Message);
    // A cover over the caption band while the system's own caption would be drawn there.
    void ShowCaptionCover();
    void RemoveCaptionCover();
    // The cover's procedure: it erases nothing, so what was on the screen stays in view.
    void CaptionCoverWndProc(vcl::TMessage& Message);

    // =================================================================================================
    // Window procedure: menus, system commands, mouse, outline drag, other programs
    // (sSkinProvider_Commands.cpp)
    // =================================================================================================
    void WMSysCommand(vcl::TMessage& Message);
    void WMNCHitTest(vcl::TMessage& Message);
    void InitMenuPopup(vcl::TMessage& Message);
    void ForwardMouseWheel(vcl::TMessage& Message);
    // Outline drag of ResizeMode rmBorder: SC_MOVE for HTCAPTION, SC_SIZE for an edge code.
    void BeginOutlineDrag(int32_t HitCode);
    void EndOutlineDrag();
    bool OutlineDragActive() const;
    void RefreshMDIMainFrame(bool Full);

    // =================================================================================================
    // System menu (sSkinProvider_SysMenu.cpp)
    // =================================================================================================
    // Makes SkinSysMenu (owner the provider) and refreshes its items.
    void MakeSysMenu();
    void FreeSysMenu();
    // UpdateItems of SkinSysMenu (nothing without one).
    void RefreshSysMenu(bool Rebuild);
    // The six answers of SkinSysMenu; all false without one.
    bool VisibleClose() const;
    bool VisibleMax() const;
    bool VisibleMin() const;
    bool EnabledMax() const;
    bool EnabledMin() const;
    bool EnabledRestore() const;

private:
    static void DescribeClass(vcl::TClassBuilder<TsSkinProvider>& c);
    void Hook();
    void Unhook();
    // Create step 4 at run time: a provider already serving the form.
    void TakeOverFromExisting();

    std::unique_ptr<TsCommonData> skinData_;
    std::unique_ptr<TacAddedTitle> addedTitle_;
    std::unique_ptr<TsTitleButtons> titleButtons_;
    std::unique_ptr<TsTitleIcon> titleIcon_;
    bool allowExtBorders_ = true;
    vcl::TAlignment captionAlignment_ = vcl::taLeftJustify;
    bool drawNonClientArea_ = true;
    vcl::AnsiString menuLineSkin_;
    bool showAppIcon_ = true;
    vcl::AnsiString titleSkin_;
    bool useGlobalColor_ = true;
    bool hooked_ = false;
    // The form as a component, taken while it is whole: a form deleted outright (not freed) destroys its
    // components after its control part is gone, and then only this view of it is left to ask.
    vcl::TComponent* formComponent_ = nullptr;
};

// Unit flags of the window procedure: an MDI child being created while the active child is maximized.
extern bool MDIChildMaximizing;
// Set by every caption-button press.
extern bool ButtonPressed;

} // namespace skin
