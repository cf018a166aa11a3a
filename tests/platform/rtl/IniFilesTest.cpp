/*
 * Checks the two INI classes against real files in a temporary folder. TIniFile reads and writes
 * the file on each call, while TMemIniFile loads it once, works in memory and writes it back on
 * UpdateFile. The tests change the file behind the object's back to tell the two apart, and
 * compare whole file contents so that line ends, blank lines and section order count too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Profile.h"

using namespace vcl;

namespace {

using V = std::vector<std::string>;

// Copies the list into a vector, which can be compared with a literal in one check and is printed
// in full on a mismatch.
V Lines(const TStrings& list) {
    V out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

class IniFilesTest : public ::testing::Test {
protected:
    TempDir tmp;
    AnsiString Ini() const { return platform::paths::FromNative(tmp / "config.ini"); }
};

// Both kinds of INI file answer the same reads of the same file.
TEST_F(IniFilesTest, TypedReadsOfBothKinds) {
    // The last line has blanks around the key and the value, and the byte F3, which is ó in
    // Windows-1252. Both readers must drop the blanks and keep the byte.
    tmp.Write("config.ini", "[S]\r\n"
                            "dec=42\r\n"
                            "hex1=$FF\r\n"
                            "hex2=0x1f\r\n"
                            "neg=-3\r\n"
                            "bad=12abc\r\n"
                            "empty=\r\n"
                            "yes=1\r\n"
                            "no=0\r\n"
                            "word=TRUE\r\n"
                            "text = Mem\xF3ria \r\n");
    struct Case {
        const char* key;
        int32_t asInteger; // with default -1
        bool asBool;       // with default true
    } cases[] = {
        {"dec", 42, true},   {"hex1", 255, true}, {"hex2", 31, true}, {"neg", -3, true},  {"bad", -1, true},
        {"empty", -1, true}, {"yes", 1, true},    {"no", 0, false},   {"word", -1, true}, {"none", -1, true},
    };
    std::unique_ptr<TCustomIniFile> files[] = {std::make_unique<TIniFile>(Ini()),
                                               std::make_unique<TMemIniFile>(Ini())};
    for (auto& ini : files) {
        // The default is true for ReadBool and -1 for ReadInteger, so a text that is not a number
        // shows up as the default: "word" reads as -1 and true, and "no" is the one row that gives
        // false.
        for (const auto& c : cases) {
            EXPECT_EQ(ini->ReadInteger("s", c.key, -1), c.asInteger) << ini->ClassName() << " " << c.key;
            EXPECT_EQ(ini->ReadBool("S", c.key, true), c.asBool) << ini->ClassName() << " " << c.key;
        }
        EXPECT_EQ(ini->ReadString("S", "TEXT", "d"), "Mem\xF3ria");
        EXPECT_EQ(ini->ReadString("S", "none", "d"), "d");
        EXPECT_TRUE(ini->SectionExists("s"));
        EXPECT_FALSE(ini->SectionExists("T"));
        // A key with an empty value exists, although ReadInteger answers its default for it.
        EXPECT_TRUE(ini->ValueExists("S", "Empty"));
        EXPECT_FALSE(ini->ValueExists("S", "none"));
    }
}

TEST_F(IniFilesTest, IniFileGoesToTheFileOnEveryCall) {
    TIniFile ini(Ini());
    ini.WriteString("Sistema", "Porta", "COM1");
    ini.WriteInteger("Sistema", "Status", 0);
    ini.WriteBool("MFD", "Impressora", true);
    EXPECT_EQ(tmp.Read("config.ini"), "[Sistema]\r\nPorta=COM1\r\nStatus=0\r\n[MFD]\r\nImpressora=1\r\n");
    tmp.Write("config.ini", "[Sistema]\r\nPorta=USB\r\n");
    EXPECT_EQ(ini.ReadString("Sistema", "Porta", ""), "USB"); // nothing cached

    const std::string longValue(5000, 'v');
    ini.WriteString("Sistema", "Longo", longValue);
    EXPECT_EQ(ini.ReadString("Sistema", "Longo", ""), longValue); // never cut

    TStringList list;
    ini.WriteString("Outra", "a", "1");
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), (V{"Sistema", "Outra"}));
    // Each Read call replaces what the list held before. Status is absent because the file was
    // rewritten from outside after it was stored.
    ini.ReadSection("sistema", &list);
    EXPECT_EQ(Lines(list), (V{"Porta", "Longo"}));
    ini.ReadSectionValues("Outra", &list);
    EXPECT_EQ(Lines(list), (V{"a=1"}));
    ini.DeleteKey("Sistema", "Longo");
    ini.EraseSection("outra");
    EXPECT_EQ(tmp.Read("config.ini"), "[Sistema]\r\nPorta=USB\r\n");
}

TEST_F(IniFilesTest, IniFileRaisesWhenTheFileCannotBeWritten) {
    tmp.Write("config.ini", "[S]\r\nk=1\r\n");
    TIniFile ini(Ini());
    // The setting outlives the object and affects later writes, so it has to be reset with -1
    // below.
    platform::profile::SetWriteFailureAfterForTesting(3);
    try {
        ini.WriteString("S", "k", "2");
        // ADD_FAILURE lets the test go on; FAIL would return at once and leave the write failure
        // switched on for other tests.
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + Ini());
    }
    platform::profile::SetWriteFailureAfterForTesting(-1);
    EXPECT_EQ(tmp.Read("config.ini"), "[S]\r\nk=1\r\n");
    // The folder "sem" does not exist, and a write raises instead of creating it.
    TIniFile nowhere(platform::paths::FromNative(tmp / "sem/pasta.ini"));
    EXPECT_THROW(nowhere.WriteString("S", "k", "1"), EIniFileException);
}

TEST_F(IniFilesTest, MemIniFileReadsOnceAndWritesOnUpdate) {
    tmp.Write("config.ini", "; nota\n[A]\n k = 1 \nsolta\n[B]\nx=2\n[a]\nk=9\n");
    TMemIniFile ini(Ini());
    tmp.Write("config.ini", "[A]\r\nk=changed\r\n");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1"); // read at construction
    // Names match without regard to case, so "a" means the first such section, [A], and the later
    // [a] keeps its single key.
    ini.WriteString("a", "novo", "A\xE7\xE3o");
    ini.WriteString("C", "c", "3");
    ini.DeleteKey("B", "x");
    EXPECT_EQ(tmp.Read("config.ini"), "[A]\r\nk=changed\r\n"); // not yet
    ini.UpdateFile();
    // The file is rebuilt from memory, which overwrites the outside change. The comment line and
    // the blanks around "k = 1" are gone, the line without "=" stays, the emptied [B] is still
    // written, and a blank line closes each section.
    EXPECT_EQ(
        tmp.Read("config.ini"),
        "[A]\r\nk=1\r\nsolta\r\nnovo=A\xE7\xE3o\r\n\r\n[B]\r\n\r\n[a]\r\nk=9\r\n\r\n[C]\r\nc=3\r\n\r\n");
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), (V{"A", "B", "a", "C"}));
    ini.ReadSection("A", &list);
    // "solta" has no "=", so it is not listed as a key, but ReadSectionValues returns it as a
    // line.
    EXPECT_EQ(Lines(list), (V{"k", "novo"}));
    ini.ReadSectionValues("A", &list);
    EXPECT_EQ(Lines(list), (V{"k=1", "solta", "novo=A\xE7\xE3o"}));
    ini.EraseSection("b");
    ini.GetStrings(&list);
    EXPECT_EQ(list.Text(),
              "[A]\r\nk=1\r\nsolta\r\nnovo=A\xE7\xE3o\r\n\r\n[a]\r\nk=9\r\n\r\n[C]\r\nc=3\r\n\r\n");

    TMemIniFile empty(platform::paths::FromNative(tmp / "nada.ini"));
    empty.ReadSections(&list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp / "nada.ini"));
}

TEST_F(IniFilesTest, MemIniFileCaseSensitivitySwitch) {
    tmp.Write("config.ini", "[Skin]\r\nColor=1\r\n[SKIN]\r\nCOLOR=2\r\ncolor=3\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* insensitive;
        const char* sensitive;
    } cases[] = {
        {"Skin", "Color", "1", "1"}, {"SKIN", "COLOR", "1", "2"}, {"SKIN", "color", "1", "3"},
        {"skin", "Color", "1", "-"}, {"Skin", "COLOR", "1", "-"},
    };
    TMemIniFile ini(Ini());
    EXPECT_FALSE(ini.CaseSensitive());
    // Going back to false at the end shows that the switch changes the lookup and loses no data.
    // For SKIN/COLOR the insensitive lookup stops at the first section and its first key, giving
    // 1; the sensitive one finds the exact names, giving 2.
    for (bool sensitive : {false, true, false}) {
        ini.SetCaseSensitive(sensitive);
        for (const auto& c : cases)
            EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), sensitive ? c.sensitive : c.insensitive)
                << sensitive << " " << c.section << "/" << c.key;
    }
    ini.SetCaseSensitive(true);
    ini.WriteString("skin", "Color", "4"); // a section of its own
    TStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(Lines(sections), (V{"Skin", "SKIN", "skin"}));
}

TEST_F(IniFilesTest, MemIniFileFromStringsAndRename) {
    TStringList source;
    source.SetText("[A]\r\nk=v\r\n");
    TMemIniFile ini;
    ini.SetStrings(&source);
    EXPECT_EQ(ini.ReadString("a", "K", ""), "v");
    // With false the new name is taken and the contents in memory stay, so the UpdateFile below
    // writes the strings to that file. With true, further down, the file is loaded and the old
    // contents are dropped.
    ini.Rename(Ini(), false);
    ini.UpdateFile();
    EXPECT_EQ(tmp.Read("config.ini"), "[A]\r\nk=v\r\n\r\n");
    tmp.Write("config.ini", "[B]\r\nx=1\r\n");
    ini.Rename(Ini(), true);
    EXPECT_EQ(ini.ReadString("B", "x", ""), "1");
    EXPECT_EQ(ini.ReadString("A", "k", "gone"), "gone");
}

} // namespace
