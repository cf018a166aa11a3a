// A skin pushed by another program: the first byte is the WM_COPYDATA wParam, the rest the block it hands
// over. Any block must read within its bounds; a taken record's texts fit their fields, and its options
// text must load as a skin's sections or fail only by a conversion error.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // An exact-size copy, so that reading past the block is caught.
    std::vector<uint8_t> block(data + 1, data + size);
    COPYDATASTRUCT copy{};
    copy.dwData = 0;
    copy.cbData = DWORD(block.size());
    copy.lpData = block.empty() ? nullptr : block.data();
    const std::optional<skin::TacSkinPush> push = skin::ReadSkinPush(WPARAM(data[0]), &copy);
    if (!push)
        return 0;
    if (data[0] != skin::SkinPushWParam || block.size() < skin::SkinPushRecordSize ||
        push->SkinName.size() > 128 || push->SkinDirectory.size() > 513 || push->IniText.size() > 30001)
        __builtin_trap();

    vcl::TStringList lines;
    lines.SetText(push->IniText);
    vcl::TMemIniFile ini;
    ini.SetStrings(&lines);
    skin::TacSkinTables tables;
    try {
        skin::LoadSkinSections(tables, ini, vcl::TStringList(), nullptr);
    } catch (const vcl::EConvertError&) {
        return 0;
    }
    skin::GetGlobalColor(tables);
    return 0;
}
