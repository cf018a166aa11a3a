/*
 * Fills the engine's captions at start-up and looks them up by identifier. sConstStartup also
 * records two system settings once, so later changes to them are not seen until it runs again.
 */
#include "skin/core/sConst.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win32/win32.h"

namespace skin {

int32_t HScrollBarHeight = 0;
bool ShortDateHasFourDigitYear = false;

vcl::AnsiString s_Root;
vcl::AnsiString s_DirWithSkins;
vcl::AnsiString s_SelectSkin;
vcl::AnsiString s_SkinPreview;

namespace {

vcl::AnsiString g_captions[SkinStringCount];

int IndexOfId(TacStringId Id) {
    // Searched rather than computed, because the identifiers have gaps: 58911 is followed by
    // 58924.
    for (int i = 0; i < SkinStringCount; ++i)
        if (SkinStringIds[i] == Id)
            return i;
    return -1;
}

vcl::AnsiString LoadProgramString(TacStringId Id) {
    char buffer[512];
    const int length = LoadStringA(GetModuleHandleA(nullptr), UINT(Id), buffer, int(sizeof buffer));
    // LoadStringA returns 0 for a missing string, which gives an empty caption; longer text is cut
    // to 511 characters.
    return vcl::AnsiString(buffer, length > 0 ? size_t(length) : 0);
}

} // namespace

const vcl::AnsiString& SkinCaption(TacStringId Id) {
    static const vcl::AnsiString empty;
    const int index = IndexOfId(Id);
    return index < 0 ? empty : g_captions[index];
}

void sConstStartup() {
    HScrollBarHeight = GetSystemMetrics(SM_CYHSCROLL);
    // Pos counts from 1 and gives 0 when nothing is found: "DD/MM/YYYY" gives 7.
    ShortDateHasFourDigitYear = vcl::Pos("YYYY", vcl::UpperCase(vcl::FormatSettings.ShortDateFormat)) > 0;
    for (int i = 0; i < SkinStringCount; ++i)
        g_captions[i] = LoadProgramString(SkinStringIds[i]);
    s_Root = "Root :";
    s_DirWithSkins = "Directory with skins :";
    s_SelectSkin = "Select skin";
    s_SkinPreview = "Skin preview";
}

void sConstFinalize() {
    for (vcl::AnsiString& caption : g_captions)
        caption.clear();
    s_Root.clear();
    s_DirWithSkins.clear();
    s_SelectSkin.clear();
    s_SkinPreview.clear();
}

} // namespace skin
