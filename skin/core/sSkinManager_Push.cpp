// A skin pushed by another program (the skin editor's preview) with WM_COPYDATA.
#include <cstring>

#include "skin/core/sSkinManager.h"

namespace skin {

HWND PreviewWindow = nullptr;

namespace {

// Field places in the pushed record.
constexpr size_t kNameOffset = 4;
constexpr size_t kNameSize = 128;
constexpr size_t kDirectoryOffset = 132;
constexpr size_t kDirectorySize = 513;
constexpr size_t kIniOffset = 645;
constexpr size_t kIniSize = 30001;
// The fields lie back to back: 4 + 128 = 132, 132 + 513 = 645 and 645 + 30001 = 30646. Resizing
// one means moving every later offset, while the assertion compares just the end of the last.
static_assert(kIniOffset + kIniSize == SkinPushRecordSize);

// Up to the first zero byte, or the whole field.
vcl::AnsiString Field(const char* Record, size_t Offset, size_t Size) {
    const char* start = Record + Offset;
    const void* zero = std::memchr(start, 0, Size);
    return vcl::AnsiString(start, zero ? size_t(static_cast<const char*>(zero) - start) : Size);
}

// Set while SkinPushGate handles a push, so one that arrives in a nested message during the skin
// change is declined.
bool PushBeingHandled = false;

} // namespace

std::optional<TacSkinPush> ReadSkinPush(WPARAM WParam, const COPYDATASTRUCT* Data) {
    if (WParam != SkinPushWParam || !Data || !Data->lpData || Data->cbData < SkinPushRecordSize)
        return std::nullopt;
    const char* record = static_cast<const char*>(Data->lpData);
    int32_t magic = 0;
    // Copied bytewise because lpData need not be aligned for an int32_t. The length test above
    // keeps this and the field reads inside the block; a longer block passes and its tail is
    // ignored.
    std::memcpy(&magic, record, sizeof magic);
    if (magic != SkinPushMagic)
        return std::nullopt;
    return TacSkinPush{Field(record, kNameOffset, kNameSize), Field(record, kDirectoryOffset, kDirectorySize),
                       Field(record, kIniOffset, kIniSize)};
}

void TsSkinManager::TakePushedSkin(const TacSkinPush& Push) {
    PushedSkinIni = true;
    BeginNoAutoUpdate();
    vcl::TStringList ini;
    ini.SetText(Push.IniText);
    // Points at a local list, so both exits must clear it before ini is destroyed.
    pushedIni_ = &ini;
    try {
        SetSkinDirectory(Push.SkinDirectory);
        SetSkinName(Push.SkinName);
    } catch (...) {
        pushedIni_ = nullptr;
        noAutoUpdate_ = false;
        throw;
    }
    pushedIni_ = nullptr;
    EndNoAutoUpdate(true, false);
}

void HandleSkinPushMessage(TsSkinManager* Manager, vcl::TMessage& Message) {
    if (!Manager)
        return;
    const std::optional<TacSkinPush> push =
        ReadSkinPush(Message.WParam, reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam));
    if (!push)
        return;
    Manager->TakePushedSkin(*push);
    Message.Result = 1;
}

// True means the message was claimed, even if its record was rejected; Result then stays 0 and
// becomes 1 just after a skin was taken.
bool SkinPushGate(TsSkinManager* Manager, HWND FormWnd, vcl::TMessage& Message) {
    if (Message.Result != 0 || !PreviewWindow || FormWnd != PreviewWindow || PushBeingHandled)
        return false;
    PushBeingHandled = true;
    try {
        if (Message.LParam)
            HandleSkinPushMessage(Manager, Message);
    } catch (...) {
        PushBeingHandled = false;
        throw;
    }
    PushBeingHandled = false;
    return true;
}

} // namespace skin
