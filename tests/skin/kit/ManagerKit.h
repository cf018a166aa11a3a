// Managers with the compact test skin: from a folder, from a pack, stored in the manager, or as tables
// built from an options text in memory. Folders and packs go into a temporary folder of the test's own,
// so a test chooses exactly which sources exist.
#pragma once

#include <string>

#include "platform/rtl/AnsiString.h"
#include "skin/core/sSkinManager.h"

namespace skin::testkit {

// A fresh, empty folder removed with everything in it at the end of the scope. Path() ends with '/'.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const vcl::AnsiString& Path() const { return path_; }

private:
    vcl::AnsiString path_;
};

// The compact test skin's pack, as the build made it.
std::string TestSkinPackBytes();
// Its GLOBALINFO VERSION as SkinInfo shows it.
inline constexpr const char* TestSkinVersion = "7.34";

// Writes Bytes to Folder + Name (a relative name may hold '/').
void PutFile(const vcl::AnsiString& Folder, const std::string& Name, const std::string& Bytes);
// The test skin as a folder skin Folder + Name + "/".
void PutTestSkinFolder(const vcl::AnsiString& Folder, const std::string& Name);
// The test skin's pack as Folder + FileName ("x.asz").
void PutTestSkinPack(const vcl::AnsiString& Folder, const std::string& FileName);

// A stored skin named Name holding Data (the test skin's pack unless given).
TsStoredSkin* AddStoredSkin(TsSkinManager& Manager, const vcl::AnsiString& Name);
TsStoredSkin* AddStoredSkin(TsSkinManager& Manager, const vcl::AnsiString& Name, const std::string& Data);

// Tables built in memory from an options text (no images), swapped in as a load would.
void LoadTablesFromText(TsSkinManager& Manager, const std::string& OptionsText);

// A manager as a form stream makes it (construction, then AfterConstruction), switched off so that
// nothing loads until the test says; the caller frees it.
TsSkinManager* NewInactiveManager(vcl::TComponent* Owner = nullptr);

} // namespace skin::testkit
