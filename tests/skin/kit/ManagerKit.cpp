/*
 * Supplies tests with the skin sources a manager can load from, and with managers to load them.
 * The pack bytes read from the build's file feed both the packs written to disk and the skins
 * stored in a manager, while folder skins are copied from the build's skin directory.
 * LoadTablesFromText skips files altogether and hands the parsed text straight to the manager.
 */
#include "tests/skin/kit/ManagerKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/IniFiles.h"

namespace skin::testkit {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    // A file that can't be opened marks the test as failed but does not stop it; the result is
    // then an empty string.
    EXPECT_TRUE(in) << File;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TempFolder::TempFolder() {
    // The counter separates folders within a process, the process id those of test programs
    // running side by side.
    static std::atomic<int> counter{0};
    const fs::path dir = fs::temp_directory_path() /
                         ("ferrinax_mgr_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    path_ = dir.string() + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(fs::path(path_), ignored);
}

std::string TestSkinPackBytes() {
    return ReadAll(TESTSKIN_ASZ);
}

void PutFile(const vcl::AnsiString& Folder, const std::string& Name, const std::string& Bytes) {
    const fs::path file = fs::path(Folder) / Name;
    // Name may contain folders, so the parent is made from the joined path, not from Folder alone.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
}

void PutTestSkinFolder(const vcl::AnsiString& Folder, const std::string& Name) {
    fs::copy(TESTSKIN_DIR, fs::path(Folder) / Name, fs::copy_options::recursive);
}

void PutTestSkinPack(const vcl::AnsiString& Folder, const std::string& FileName) {
    PutFile(Folder, FileName, TestSkinPackBytes());
}

TsStoredSkin* AddStoredSkin(TsSkinManager& Manager, const vcl::AnsiString& Name) {
    return AddStoredSkin(Manager, Name, TestSkinPackBytes());
}

TsStoredSkin* AddStoredSkin(TsSkinManager& Manager, const vcl::AnsiString& Name, const std::string& Data) {
    auto* stored = static_cast<TsStoredSkin*>(Manager.InternalSkins()->Add());
    stored->SetName(Name);
    stored->PackedData()->Write(Data.data(), int32_t(Data.size()));
    return stored;
}

void LoadTablesFromText(TsSkinManager& Manager, const std::string& OptionsText) {
    vcl::TStringList lines;
    lines.SetText(OptionsText);
    vcl::TMemIniFile ini;
    ini.SetStrings(&lines);
    // The default-constructed source names no skin folder, so the tables come from the text alone.
    Manager.LoadSkinTables(ini, TacSkinSource{});
}

TsSkinManager* NewInactiveManager(vcl::TComponent* Owner) {
    auto* manager = vcl::New<TsSkinManager>(Owner);
    manager->SetActive(false);
    return manager;
}

} // namespace skin::testkit
