// A skin's options as any skin folder, pack or pushing program may hold them: the text up to the first
// NUL is Options.dat, the rest the manager's CommonSections; the first byte's low bit picks the packed
// (case-sensitive) reading. Sections, inheritance and lookups must read any bytes; only a conversion
// error may stop the load.
#include <cstdint>
#include <string>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "skin/core/sMaskData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t split = input.find('\0');
    vcl::TStringList options;
    vcl::TStringList common;
    options.SetText(input.substr(0, split));
    if (split != std::string::npos)
        common.SetText(input.substr(split + 1));

    vcl::TMemIniFile ini;
    ini.SetCaseSensitive(data[0] & 1);
    ini.SetStrings(&options);
    skin::TacSkinTables tables;
    // A mask for every section, so lookups walk the parent chains.
    for (int i = 0; i < options.Count(); ++i) {
        skin::TsMaskData mask;
        mask.ClassName = options[i];
        mask.PropertyName = "BORDERSMASK";
        mask.ImgType = uint8_t(i % 3);
        tables.Masks.push_back(mask);
    }
    try {
        skin::LoadSkinSections(tables, ini, common, nullptr);
    } catch (const vcl::EConvertError&) {
        return 0;
    }
    for (size_t i = 0; i < tables.Sections.size(); ++i) {
        const vcl::AnsiString& name = tables.Sections[i].ClassName;
        const int32_t index = skin::FindSectionIndex(tables, name);
        if (index < 0 || size_t(index) > i)
            __builtin_trap();
        skin::FindMaskIndex(tables, int32_t(i), name, "BORDERSMASK");
        skin::FindTextureIndex(tables, int32_t(i), name, "X");
        skin::FindPatternIndex(tables, int32_t(i), name, "X");
    }
    skin::GetGlobalColor(tables);
    skin::GetSelectionColor(tables, true);
    skin::GetSelectionFontColor(tables, false);
    return 0;
}
