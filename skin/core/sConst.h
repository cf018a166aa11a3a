// The skin engine's shared constants, captions and enumerations.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/TypInfo.h"
#include "skin/render/sSectionBg.h"

namespace skin {

VCL_ENUM(TacAnimType, atFading, atAero)
VCL_ENUM(TacBtnEvent, beMouseEnter, beMouseLeave, beMouseDown, beMouseUp)
VCL_SET(TacBtnEvents, TacBtnEvent)
VCL_ENUM(TacAnimatEvent, aeMouseEnter, aeMouseLeave, aeMouseDown, aeMouseUp, aeGlobalDef)
VCL_SET(TacAnimatEvents, TacAnimatEvent)
VCL_ENUM(TacSkinningRule, srStdForms, srStdDialogs, srThirdParty)
VCL_SET(TacSkinningRules, TacSkinningRule)
VCL_ENUM(TacAnimEvent, aeShowing, aeHiding, aeSkinChanging)
VCL_ENUM(TsDisabledKindElem, dkBlended, dkGrayed)
VCL_SET(TsDisabledKind, TsDisabledKindElem)
VCL_ENUM(TsDisabledGlyphKindElem, dgBlended, dgGrayed)
VCL_SET(TsDisabledGlyphKind, TsDisabledGlyphKindElem)

// The colour that stands for "transparent" in skin images and for "no colour" in background records.
inline constexpr int32_t TransparentColor = 0xFF00FF;

// The background record that gives a painter nothing of a parent.
inline constexpr TBgCacheInfo EmptyBgCacheInfo{nullptr, -99, 0, TransparentColor, false};

// Height of a horizontal scroll bar, read at start-up (0 before).
extern int32_t HScrollBarHeight;

// Whether the short date format shows a four-digit year, recorded at start-up.
extern bool ShortDateHasFourDigitYear;

// Identifiers of the engine's strings in the program's string table.
enum TacStringId : int32_t {
    s_Create = 58910,
    s_SelectDir = 58911,
    s_HintPreview = 58924,
    s_Gradient = 58925,
    s_Background = 58926,
    s_Shadow = 58927,
    s_BottomBorder = 58928,
    s_TopBorder = 58929,
    s_Color = 58930,
    s_SaveToFile = 58931,
    s_LoadFromFile = 58932,
    s_Texture = 58933,
    s_Font = 58934,
    s_NoPicture = 58935,
    s_Transparency = 58936,
    s_Offset = 58937,
    s_Percent = 58938,
    s_PauseHide = 58939,
    s_MaxWidth = 58940,
    s_CornersRadius = 58941,
    s_VertMargin = 58942,
    s_HorizMargin = 58943,
    s_ArrowLength = 58944,
    s_Blur = 58945,
    s_BevelWidth = 58946,
    s_Style = 58947,
    s_PreservedSettings = 58948,
    s_HintDesignerForm = 58949,
    s_FrameAdapterError = 58950,
    s_Hex = 58951,
    s_Decimal = 58952,
    s_Blue = 58953,
    s_Green = 58954,
    s_Red = 58955,
    s_ColorCaption = 58956,
    s_AdditionalColors = 58957,
    s_MainPalette = 58958,
    s_DefineColors = 58959,
    s_AddToCustomColors = 58960,
    s_ListboxNotVirtual = 58961,
    s_ErrorSettingCount = 58962,
    s_Internal = 58963,
    s_AvailableSkins = 58964,
    s_FileOpen = 58970,
    s_SysClose = 58976,
    s_SysMaximize = 58977,
    s_SysMinimize = 58978,
    s_SysSize = 58979,
    s_SysMove = 58980,
    s_SysRestore = 58981,
    s_Help = 58990,
    s_Cancel = 58991,
    s_OK = 58992,
};

// Every identifier above, in table order.
inline constexpr TacStringId SkinStringIds[] = {
    s_Create,
    s_SelectDir,
    s_HintPreview,
    s_Gradient,
    s_Background,
    s_Shadow,
    s_BottomBorder,
    s_TopBorder,
    s_Color,
    s_SaveToFile,
    s_LoadFromFile,
    s_Texture,
    s_Font,
    s_NoPicture,
    s_Transparency,
    s_Offset,
    s_Percent,
    s_PauseHide,
    s_MaxWidth,
    s_CornersRadius,
    s_VertMargin,
    s_HorizMargin,
    s_ArrowLength,
    s_Blur,
    s_BevelWidth,
    s_Style,
    s_PreservedSettings,
    s_HintDesignerForm,
    s_FrameAdapterError,
    s_Hex,
    s_Decimal,
    s_Blue,
    s_Green,
    s_Red,
    s_ColorCaption,
    s_AdditionalColors,
    s_MainPalette,
    s_DefineColors,
    s_AddToCustomColors,
    s_ListboxNotVirtual,
    s_ErrorSettingCount,
    s_Internal,
    s_AvailableSkins,
    s_FileOpen,
    s_SysClose,
    s_SysMaximize,
    s_SysMinimize,
    s_SysSize,
    s_SysMove,
    s_SysRestore,
    s_Help,
    s_Cancel,
    s_OK,
};
inline constexpr int SkinStringCount = int(sizeof(SkinStringIds) / sizeof(SkinStringIds[0]));

// The caption of a string identifier as loaded at start-up; empty before start-up, after finalisation
// and for an identifier outside the table.
const vcl::AnsiString& SkinCaption(TacStringId Id);

// The four captions that are not in the string table.
extern vcl::AnsiString s_Root;
extern vcl::AnsiString s_DirWithSkins;
extern vcl::AnsiString s_SelectSkin;
extern vcl::AnsiString s_SkinPreview;

// Tables indexed by the adapter kind: the default class lists of the manager's ThirdParty (" " is "no
// class") and the kinds' names.
inline constexpr int ThirdPartyKindCount = 18;
inline constexpr const char* ThirdPartyDefaults[ThirdPartyKindCount] = {
    " ", "TButton", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "};
inline constexpr const char* ThirdPartyKindNames[ThirdPartyKindCount] = {
    "Edit",        "Button",      "BitBtn",     "CheckBox", "ComboBox",  "Grid",
    "GroupBox",    "ListView",    "Panel",      "TreeView", "wwEdit",    "GridEh",
    "VirtualTree", "PageControl", "TabControl", "ToolBar",  "StatusBar", "SpeedButton"};

void sConstStartup();
void sConstFinalize();

} // namespace skin
