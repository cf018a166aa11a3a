// The skin state every skinned control, provider and window adapter owns, published as its SkinData: the
// section it is painted from and that section's indexes in the loaded skin, the cached look, the update
// lock, hover and focus, the glow around it. It answers the skin commands for its owner and pre-handles
// the owner's window messages, so that the owning classes only add what is their own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "skin/render/sSectionBg.h"

namespace vcl {
class TControl;
class TWinControl;
class TCustomForm;
} // namespace vcl

namespace skin {

class TsSkinManager;
struct TsGeneralData;

// Control-kind sets (a kind above 255 is in none of them).
// Kinds that show no hot state.
bool IsNoHotKind(int32_t Kind);
// Kinds that get no glow.
bool IsNoGlowKind(int32_t Kind);
// Kinds whose colours the skin sets and whose frame is repainted on focus and hover.
bool IsEditLikeKind(int32_t Kind);
// The section a control of that kind is painted from when it names none; empty: the owner's class name.
vcl::AnsiString DefaultSectionOfKind(int32_t Kind);

// StateBits values. sbPlainLook: the look needs nothing of the parent (see UpdateTransparency).
inline constexpr uint16_t sbPlainLook = 0x0001;
inline constexpr uint16_t sbPrintToDC = 0x0200;  // painting goes to PrintTarget
inline constexpr uint16_t sbProvider = 0x0400;   // the provider's own
inline constexpr uint16_t sbUpdateLock = 0x0800; // set while the update lock is held

class TsCommonData : public vcl::TPersistent {
    VCL_CLASS(TsCommonData, vcl::TPersistent)
public:
    // AOwner: the control, provider or adapter whose state this is; KindCode: its control-kind code.
    // CreateCache makes an empty 32-bit LookCache at once.
    TsCommonData(vcl::TPersistent* AOwner, int32_t KindCode, bool CreateCache = false);
    ~TsCommonData() override;

    // ---- Published ----

    // Upper case; an empty name is stored as "UNKNOWN".
    const vcl::AnsiString& SkinSection() const { return skinSection_; }
    void SetSkinSection(const vcl::AnsiString& Value);
    // The own manager, else the default manager (may be nullptr).
    TsSkinManager* SkinManager() const;
    // The default manager is stored as "none", so the state keeps following the default.
    void SetSkinManager(TsSkinManager* Value);
    bool CustomColor() const { return customColor_; }
    void SetCustomColor(bool Value);
    bool CustomFont() const { return customFont_; }
    void SetCustomFont(bool Value);
    int32_t HUEOffset() const { return hueOffset_; }
    void SetHUEOffset(int32_t Value) { hueOffset_ = Value; }
    int32_t Saturation() const { return saturation_; }
    void SetSaturation(int32_t Value) { saturation_ = Value; }

    // ---- State the owner and the painters read and write ----

    int32_t LockDepth = 0;  // nesting of BeginUpdate/EndUpdate, never below 0
    int32_t GlowSlot = -1;  // the owner's glow in the glow list, -1 for none
    bool HoldPaint = false; // painting must wait
    int32_t BorderMaskIndex = -1;
    int32_t SectionIndex = -1;    // in the manager's sections
    int32_t PatternMask = -1;     // the section's "PATTERN" texture
    int32_t HotPatternMask = -1;  // the section's "HOTPATTERN" texture
    bool RepaintMark = false;     // while set, NeedsParentPaint answers true
    bool LookStale = true;        // the cached look must be rebuilt before the next copy to the screen
    bool ChildrenRetakeBg = true; // children must take their background again
    std::unique_ptr<vcl::TBitmap> LookCache; // the owner's painted look, pf32bit, made on demand
    bool HasFocus = false;
    bool Hovered = false;
    uint16_t StateBits = 0; // sb* values
    // From the normal group of the section: 4 with a texture percentage; with a gradient percentage, by
    // the first step's mode: 2 for mode 0, 1 for mode 1, 3 for mode 2.
    uint16_t FillBits = 0;
    LPARAM PrintTarget = 0; // what SCMD_SETPRINTDC gave while printing

    int32_t KindCode() const { return kindCode_; }
    void SetKindCode(int32_t Value) { kindCode_ = Value; }
    // The owner when it is a control, else nullptr.
    vcl::TControl* HostControl() const { return hostControl_; }
    vcl::TPersistent* HostObject() const { return hostObject_; }
    // The form of a provider owner (an owner that is no control and is owned by a form), else nullptr.
    vcl::TCustomForm* ProviderForm() const;
    // The section's data in the manager's tables; nullptr without a manager or a valid SectionIndex.
    const TsGeneralData* Section() const;

    // ---- Queries ----

    // A section, a manager not being destroyed and a valid index, the owner not being destroyed; with
    // CheckActive also the manager's Active.
    bool IsSkinned(bool CheckActive = true) const;
    bool Skinned() const { return IsSkinned(true); }
    bool IsHotState() const;
    // False only for a plain look in the normal state while no animation runs.
    bool IsStateDependent() const;
    bool IsUpdating() const;
    bool IsOpaque() const;
    bool NeedsParentPaint() const;
    int32_t MaxBorderWidth() const;
    // The background colour for the state (0 normal, above 0 hot); Wnd gives the parent window of an
    // owner without a parent control.
    vcl::TColor GetColor(int32_t State = 0, HWND Wnd = nullptr) const;

    // ---- Actions ----

    void SetUpdating(bool Value) { HoldPaint = Value; }
    void BeginUpdate();
    void EndUpdate(bool Repaint = false);
    // Marks the look stale and has the owner repainted.
    void Invalidate();
    void PrepareCache();
    void ApplySkinColors(bool Repaint);
    void Loaded();
    void ChooseDefaultSection();
    void UpdateIndexes();
    void UpdateGradientFlags();
    void UpdateTransparency(bool TellChildren);
    // The answer to SCMD_GETPARENTBG.
    void FillBackgroundInfo(TParentBgRequest& Request, int32_t State, HWND Wnd);
    // The background behind the owner, from its parent control or parent window.
    void GetParentBackground(TBgCacheInfo& Info);
    void GetWindowParentBackground(HWND Wnd, TBgCacheInfo& Info);
    void ShowGlow(bool OnlyNew, HWND Wnd);
    // Removes the owner's glow, if any.
    void RemoveGlow();

    // The section index whose font colours a caption of Control uses: its parent window's section while
    // that gives its own font; Default otherwise.
    static int32_t SkinLayerSectionOf(vcl::TControl* Control, int32_t Default, TsSkinManager* Manager);
    // A manager going away: every state that names it falls back to the default manager.
    static void ForgetManager(TsSkinManager* Manager);

private:
    static void DescribeClass(vcl::TClassBuilder<TsCommonData>& c);
    bool OwnerLoading() const;
    bool OwnerDestroying() const;
    // SCMD_LOCKUPDATE / SCMD_UNLOCKUPDATE to the owner control or the provider's form.
    void SendLockCommand(uint16_t Code);
    void TellOwnerSkinState(TsSkinManager* Manager);
    void PassBackgroundRequestUp(TParentBgRequest& Request, HWND Wnd);
    void AnswerFromCache(TParentBgRequest& Request);
    vcl::TColor ParentBackgroundColor(HWND Wnd) const;
    vcl::TColor OwnColor() const;

    vcl::AnsiString skinSection_;
    TsSkinManager* ownManager_ = nullptr;
    bool customColor_ = false;
    bool customFont_ = false;
    int32_t hueOffset_ = 0;
    int32_t saturation_ = 0;
    int32_t kindCode_;
    vcl::TControl* hostControl_;
    vcl::TPersistent* hostObject_;
};

// The state published by the skinned buttons: the same, with the hue and saturation settings published.
class TsCtrlSkinData : public TsCommonData {
    VCL_CLASS(TsCtrlSkinData, TsCommonData)
public:
    using TsCommonData::TsCommonData;

private:
    static void DescribeClass(vcl::TClassBuilder<TsCtrlSkinData>& c);
};

// The cache of Data from SrcRect's top-left into DestRect of DC, leaving out the visible children of
// Control that overlap DestRect and paint themselves (opaque, being designed, or windowed); their bounds are
// moved by DX, DY first. With PaintCorners the parent is first let through the border's corners. Nothing
// without a cache.
void CopyCacheExcludingControls(vcl::TWinControl* Control, TsCommonData& Data, const vcl::TRect& SrcRect,
                                int32_t DY, int32_t DX, bool PaintCorners, HDC DC,
                                const vcl::TRect& DestRect);
// The same over the visible child windows of Wnd. A group box without a client edge is left out only by
// its frame: the caption band on top (GroupBoxCaptionBand) and the side and bottom strips of the widths of
// the default manager's GROUPBOX border mask.
void CopyCacheExcludingWindows(HWND Wnd, TsCommonData& Data, const vcl::TRect& SrcRect, int32_t DY,
                               int32_t DX, bool PaintCorners, HDC DC, const vcl::TRect& DestRect);
// The height of a group box's caption band: max(4, its caption's text height) + 2 in the window's font,
// measured as the group box draws its caption.
int32_t GroupBoxCaptionBand(HWND Wnd);

// The owner's skin-command handling; true when the owner must skip its own. Nothing for a nil Data.
bool HandleSkinCommand(vcl::TMessage& Message, TsCommonData* Data);
// Called first by every owner's window procedure: the skin command, moves, sizes, focus, hover,
// visibility; true when the message is handled.
bool HandleCommonMessage(vcl::TMessage& Message, TsCommonData* Data);

} // namespace skin
