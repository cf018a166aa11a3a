/*
 * These tests check the resource compiler from both ends. One group looks up resources that were
 * compiled into the test program, through platform::res and vcl::TResourceStream, and compares
 * their bytes with the data files or with templates worked out by hand. The other group gives
 * faulty or small inputs to the compiler, either by calling the rescomp functions or by running
 * the executable in a temporary folder, and checks the messages, the exit status and the files
 * left behind. The lookups share one resource table, and an entry added by a test is not taken out
 * again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Resources.h"
#include "tests/platform/rtl/TempDir.h"
#include "tools/rescomp/rescomp.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened reads as no bytes, so a missing data file shows up as a failed
// comparison and not as an error here. Binary mode keeps the bytes as they are on every platform.
Bytes ReadData(const std::string& name) {
    std::ifstream in(std::string(RESCOMP_DATA) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A missing resource and an empty one both give no bytes, so a test that must tell them apart
// asserts on the pointer first.
Bytes BytesOf(const platform::res::Resource* r) {
    return r ? Bytes(r->data, r->data + r->size) : Bytes();
}

// Each char is converted to unsigned char, so '\xF3' becomes 0xF3 even where char is signed, and
// text can be compared with resource bytes.
Bytes BytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// One data file is listed under several names and types, which shows that each entry carries its
// own whole copy or view of the content. Names written with '#' are resource numbers.
TEST(Resources, EveryListedFileIsFoundWholeByTypeAndName) {
    struct Case {
        const char* type;
        const char* name;
        const char* file;
    } cases[] = {
        {"DFM", "TTestForm", "test.dfm"},
        {"RCDATA", "BLOB", "blob.bin"},
        {"RCDATA", "#7", "blob.bin"},
        {"PNG", "SF", "dot.png"},
        {"BITMAP", "#200", "dot.bmp"},
        {"ICON", "#128", "dot.ico"},
        {"CURSOR", "HAND", "dot.cur"},
        {"AVI", "CLIP", "clip.avi"},
        {"RCDATA", "PROGRAM_ONLY", "blob.bin"},
        {"dfm", "ttestform", "test.dfm"}, // names and types match without regard to case
    };
    for (const auto& c : cases) {
        const platform::res::Resource* r = platform::res::Find(c.type, c.name);
        // The assertion comes before the comparison because BytesOf would turn a null result into
        // an empty vector and hide the real cause.
        ASSERT_NE(r, nullptr) << c.type << " " << c.name;
        EXPECT_EQ(BytesOf(r), ReadData(c.file)) << c.type << " " << c.name;
    }
    // BLOB exists as RCDATA, so this lookup fails only if the type is part of the key. The next
    // one does the same for a number that is not listed.
    EXPECT_EQ(platform::res::Find("PNG", "BLOB"), nullptr);
    EXPECT_EQ(platform::res::Find("RCDATA", "#8"), nullptr);
}

// Uses a name that no other test here looks up, because the added entry stays in the table after
// the test ends.
TEST(Resources, ResourcesAddedLaterWinOverTheCompiledOnes) {
    // The compiled resource must be found first. Without this, the later check would pass even if
    // there were nothing to win over.
    ASSERT_EQ(BytesOf(platform::res::Find("RCDATA", "REPLACED")), ReadData("blob.bin"));
    platform::res::Add("rcdata", "replaced", {1, 2, 3});
    EXPECT_EQ(BytesOf(platform::res::Find("RCDATA", "Replaced")), (Bytes{1, 2, 3}));
    int copies = 0;
    // Adding hides the compiled entry from Find but does not remove it, so a walk over the whole
    // table meets both. Either spelling counts, which leaves open how the table stores the case of
    // an added name.
    for (const platform::res::Resource* r : platform::res::All())
        copies += std::string(r->name) == "REPLACED" || std::string(r->name) == "replaced";
    EXPECT_EQ(copies, 2);
}

// Covers the ways a caller can name a resource: a text name, a number, and a type given as text or
// as a small integer in a pointer.
TEST(Resources, ResourceStreamReadsTheTable) {
    const Bytes blob = ReadData("blob.bin");
    // The value 10 is never read through as an address. The stream has to recognise it as a number
    // and match it with the entries listed as RCDATA.
    const char* rcdata = reinterpret_cast<const char*>(10); // MAKEINTRESOURCE(RT_RCDATA)
    vcl::TResourceStream byName(nullptr, "blob", rcdata);
    // The integer 7 must reach the entry written as "#7" in the table.
    vcl::TResourceStream byNumber(nullptr, 7, rcdata);
    vcl::TResourceStream byTypeName(nullptr, "SF", "PNG");
    for (vcl::TResourceStream* s : {&byName, &byNumber}) {
        ASSERT_EQ(s->Size(), int64_t(blob.size()));
        Bytes read(blob.size());
        s->ReadBuffer(read.data(), int32_t(read.size()));
        EXPECT_EQ(read, blob);
        // At the end of the data, Read answers 0 and does not throw, unlike ReadBuffer, which
        // demands the full count.
        EXPECT_EQ(s->Read(read.data(), 1), 0);
    }
    EXPECT_EQ(byTypeName.Size(), int64_t(ReadData("dot.png").size()));
    // A resource stream is read-only, so even a one-byte write must throw.
    EXPECT_THROW(byName.WriteBuffer("x", 1), vcl::EStreamError);
    try {
        vcl::TResourceStream missing(nullptr, "NADA", rcdata);
        // Reached only if the constructor accepts a name that does not exist. An exception of
        // another type is not caught below and fails the test too.
        FAIL();
    } catch (const vcl::EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource NADA not found");
    }
}

// Each number has its own STRING resource holding plain bytes, without a length or a terminator,
// so "Fechar" is exactly six bytes. The cases cover escapes, accented letters and an empty text.
TEST(Resources, StringTableGivesOneWindows1252ResourcePerNumber) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"#58910", "Fechar"},
        {"#58911", "Mem\xF3ria \"cheia\"\tok"},
        {"#1", ""},
        {"#16", "A\xE7\xE3o"},
    };
    for (const auto& c : cases) {
        const platform::res::Resource* r = platform::res::Find("STRING", c.name);
        // This matters most for "#1": its text is empty, so the comparison below would also pass
        // for a missing resource.
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(BytesOf(r), BytesOf(c.text)) << c.name;
    }
    // The number just after the last defined one has no resource; gaps are not filled with empty
    // strings.
    EXPECT_EQ(platform::res::Find("STRING", "#58912"), nullptr);
}

// The template of data/about.dlg, worked out by hand from the classic layout.
const Bytes kAboutTemplate = {
    // DLGTEMPLATE: style DS_MODALFRAME|WS_POPUP|WS_CAPTION|DS_SETFONT, no extended style, 3 items,
    // x 0, y 0, cx 100, cy 40.
    0xC0, 0x00, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x28,
    0x00,
    // No menu, the standard class, caption "Sobre".
    0x00, 0x00, 0x00, 0x00, 'S', 0, 'o', 0, 'b', 0, 'r', 0, 'e', 0, 0, 0,
    // 8 points, "MS Sans Serif". Offset 64: already on a DWORD boundary.
    0x08, 0x00, 'M', 0, 'S', 0, ' ', 0, 'S', 0, 'a', 0, 'n', 0, 's', 0, ' ', 0, 'S', 0, 'e', 0, 'r', 0, 'i',
    0, 'f', 0, 0, 0,
    // Item 1 at 64: WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_DEFPUSHBUTTON, (10,20) 30x14, id 1, Button atom, "OK".
    0x01, 0x00, 0x01, 0x50, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x0E, 0x00, 0x01,
    0x00, 0xFF, 0xFF, 0x80, 0x00, 'O', 0, 'K', 0, 0, 0, 0x00, 0x00,
    // Padding from 94 to 96.
    0x00, 0x00,
    // Item 2 at 96: WS_CHILD|WS_VISIBLE|SS_ICON, (5,5) 20x20, id 0xFFFF, Static atom, icon #128.
    0x03, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x05, 0x00, 0x14, 0x00, 0x14, 0x00, 0xFF,
    0xFF, 0xFF, 0xFF, 0x82, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00,
    // Item 3 at 124: WS_CHILD|ACS_CENTER (not visible), WS_EX_TRANSPARENT, (50,5) 40x10, id 7,
    // class "SysAnimate32", empty text.
    0x01, 0x00, 0x00, 0x40, 0x20, 0x00, 0x00, 0x00, 0x32, 0x00, 0x05, 0x00, 0x28, 0x00, 0x0A, 0x00, 0x07,
    0x00, 'S', 0, 'y', 0, 's', 0, 'A', 0, 'n', 0, 'i', 0, 'm', 0, 'a', 0, 't', 0, 'e', 0, '3', 0, '2', 0, 0,
    0, 0x00, 0x00, 0x00, 0x00};

// The whole template is compared, padding included, because a reader finds each item by rounding
// its offset up to a multiple of four. One byte too many or too few would shift all the items
// after it.
TEST(Resources, DialogCompilesToTheClassicTemplate) {
    const platform::res::Resource* r = platform::res::Find("DIALOG", "#100");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(BytesOf(r), kAboutTemplate);
    // The bytes start on a boundary the dialog manager can read DWORDs from.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r->data) % 4, 0u);
}

// The euro sign shows that characters are converted and not just widened: it is 0x80 in
// Windows-1252 but U+20AC in UTF-16, written AC 20. The result is 36 bytes: 18 of header, 2 each
// for menu and class, and 14 for six characters and a terminator. With no font given, nothing
// follows the caption.
TEST(Resources, DialogCaptionsAreUtf16OfTheirWindows1252Text) {
    Bytes t = rescomp::CompileDialog("DIALOG 1 2 3 4\nCAPTION \"Ação €\"\n", "x.dlg");
    // style 0, ex 0, 0 items, 1 2 3 4, no menu, no class, then the caption.
    const Bytes expected = {0, 0, 0, 0, 0,   0, 0,    0, 0,    0, 1,   0, 2,   0, 3,    0,    4, 0,
                            0, 0, 0, 0, 'A', 0, 0xE7, 0, 0xE3, 0, 'o', 0, ' ', 0, 0xAC, 0x20, 0, 0};
    EXPECT_EQ(t, expected);
}

TEST(Resources, MistakesInDialogsAndStringTablesNameTheLine) {
    struct Case {
        const char* source;
        // Selects the compiler function to call: true for a dialog, false for a string table.
        bool dialog;
        // Only the start of the expected message, so the wording after it may change freely.
        const char* message;
    } cases[] = {
        {"STYLE WS_POPUP\n", true, "x.dlg:1: error: the dialog's position and size"},
        {"DIALOG 0 0 10\n", true, "x.dlg:1: error: the dialog's height is missing"},
        {"DIALOG 0 0 10 10\nWINDOW 1\n", true, "x.dlg:2: error: unknown keyword 'WINDOW'"},
        {"DIALOG 0 0 10 10\nSTYLE WS_POPUP | WS_FOO\n", true, "x.dlg:2: error: unknown style 'WS_FOO'"},
        {"DIALOG 0 0 10 10\nSTYLE WS_POPUP |\n", true, "x.dlg:2: error: a style after '|' is missing"},
        {"DIALOG 0 0 10 10\nSTYLE WS_POPUP DS_CENTER\n", true, "x.dlg:2: error: '|' expected"},
        {"DIALOG 0 0 10 10\nSTYLE DS_SETFONT\n", true, "x.dlg:1: error: DS_SETFONT needs a FONT line"},
        {"DIALOG 0 0 10 10\nCAPTION Sobre\n", true, "x.dlg:2: error: the caption must be quoted text"},
        {"DIALOG 0 0 10 10\nCAPTION \"☃\"\n", true, "x.dlg:2: error: the character U+2603 cannot be written"},
        {"DIALOG 0 0 10 10\nCONTROL BUTTON OK 1 0 0 1 1\n", true, "x.dlg:2: error: the control text must be"},
        {"DIALOG 0 0 10 10\nCONTROL BUTTON \"OK\" 70000 0 0 1 1\n", true,
         "x.dlg:2: error: the control id 70000 is out of range"},
        {"DIALOG 0 0 10 10\nCONTROL BUTTON \"OK\" 1 0 0 1\n", true,
         "x.dlg:2: error: the control's height is"},
        {"DIALOG 0 0 10 10\nCONTROL BUTTON \"OK\" 1 0 0 1 1 WS_TABSTOP,\n", true,
         "x.dlg:2: error: the control extended style is missing"},
        {"DIALOG 0 0 10 10\nDIALOG 0 0 10 10\n", true, "x.dlg:2: error: DIALOG is given twice"},
        {"1 \"a\"\nx \"b\"\n", false, "x.txt:2: error: a string number (0 to 65535) is expected, not 'x'"},
        {"70000 \"a\"\n", false, "x.txt:1: error: a string number"},
        {"5 a\n", false, "x.txt:1: error: the text of string 5 must follow in double quotes"},
        {"5 \"a\" \"b\"\n", false, "x.txt:1: error: unexpected 'b' after the text"},
        {"5 \"a\n", false, "x.txt:1: error: quoted text is not closed"},
        {"5 \"a\\q\"\n", false, "x.txt:1: error: unknown escape '\\q'"},
        {"\n5 \"a\"\n0x5 \"b\"\n", false, "x.txt:3: error: string 5 is already defined on line 2"},
        {"5 \"→\"\n", false, "x.txt:1: error: the character U+2192 cannot be written in Windows-1252"},
    };
    for (const auto& c : cases) {
        try {
            if (c.dialog)
                rescomp::CompileDialog(c.source, "x.dlg");
            else
                rescomp::CompileStringTable(c.source, "x.txt");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const rescomp::Error& e) {
            // Searching backwards from position 0 can match only at position 0, which makes this a
            // test for a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// Runs the compiler as the build does; answers its exit status and what it wrote on stderr.
struct CompilerRun {
    // The raw value from std::system, not a decoded exit code; the tests rely only on zero meaning
    // success.
    int status;
    std::string errors;
};

// The third argument is the dependency file, named after the output with ".d" added. The single
// quotes let paths contain spaces, but a path with a single quote in it would break the command.
// Each run overwrites stderr.txt, so the text returned belongs to this run alone.
CompilerRun RunCompiler(const TempDir& dir, const std::string& manifest, const std::string& output) {
    std::string command = std::string("'") + RESCOMP_EXE + "' '" + manifest + "' '" + output + "' '" +
                          output + ".d' 2>'" + (dir / "stderr.txt") + "'";
    int status = std::system(command.c_str());
    return {status, dir.Read("stderr.txt")};
}

// A failing run must do three things: return a status other than zero, start its message with the
// full path and line, and leave no output. Some expected messages stop at an opening quote because
// the temporary folder's path comes next.
TEST(Resources, BadManifestsStopTheBuildWithTheFileAndLine) {
    struct Case {
        std::string manifest;
        std::string message; // expected at the start of stderr, after the folder
    } cases[] = {
        {"WAVE SOM blob.bin\n", "manifest.txt:1: error: unknown resource type 'WAVE'"},
        {"// ok\nPNG SF\n", "manifest.txt:2: error: a resource line is `PNG name file`"},
        {"PNG SF nada.png\n", "manifest.txt:1: error: cannot read '"},
        {"PNG SF blob.bin\n", "manifest.txt:1: error: '"},
        {"ICON 1 dot.png\n", "manifest.txt:1: error: '"},
        {"DFM TOutro test.dfm\n", "manifest.txt:1: error: the form file '"},
        {"DFM TTestForm blob.bin\n", "manifest.txt:1: error: '"},
        {"RCDATA A blob.bin\nRCDATA a blob.bin\n", "manifest.txt:2: error: RCDATA a is already defined"},
        {"RCDATA #70000 blob.bin\n", "manifest.txt:1: error: the resource number '#70000' is out of range"},
        {"RCDATA 0 blob.bin\n", "manifest.txt:1: error: the resource number '0' is out of range"},
        {"RCDATA #x blob.bin\n", "manifest.txt:1: error: '#x' is not a resource number"},
        {"STRING bad.txt\n", "bad.txt:2: error: the character U+2603"},
        {"DIALOG 1 bad.dlg\n", "bad.dlg:2: error: unknown style 'WS_FOO'"},
        {"STRING strings.txt\nSTRING strings.txt\n",
         "manifest.txt:2: error: STRING #58910 is already defined"},
    };
    TempDir dir;
    // Only these good files are copied. nada.png is left out on purpose, as the case for a file
    // that cannot be read.
    for (const char* f : {"blob.bin", "dot.png", "test.dfm", "strings.txt"}) {
        Bytes b = ReadData(f);
        dir.Write(f, std::string(b.begin(), b.end()));
    }
    dir.Write("bad.txt", "1 \"ok\"\n2 \"☃\"\n");
    dir.Write("bad.dlg", "DIALOG 0 0 1 1\nSTYLE WS_FOO\n");
    for (const auto& c : cases) {
        dir.Write("manifest.txt", c.manifest);
        // Removed before every run, so that a file left by an earlier case cannot be mistaken for
        // output of this one.
        std::filesystem::remove(dir / "out.cpp");
        CompilerRun run = RunCompiler(dir, dir / "manifest.txt", dir / "out.cpp");
        EXPECT_NE(run.status, 0) << c.manifest;
        EXPECT_EQ(run.errors.rfind(dir.path() + "/" + c.message, 0), 0u) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp")) << c.manifest;
    }
}

// The dependency file tells the build when to run the compiler again. A listed file missing from
// it would let an edit go unnoticed and leave old resources in the program.
TEST(Resources, TheBuildDependsOnEveryListedFile) {
    TempDir dir;
    // The folder name has a space, which must be quoted in the manifest and escaped in the
    // dependency file.
    dir.Write("sub dir/a.bin", "a");
    dir.Write("s.txt", "1 \"x\"\n");
    dir.Write("manifest.txt", "RCDATA A \"sub dir/a.bin\"\nSTRING s.txt\n");
    CompilerRun run = RunCompiler(dir, dir / "manifest.txt", dir / "out.cpp");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string deps = dir.Read("out.cpp.d");
    // The colon after out.cpp makes this look for the make target and not just for any mention of
    // the file.
    for (const std::string& f : {dir / "out.cpp:", dir / "manifest.txt", dir / "s.txt"})
        EXPECT_NE(deps.find(f), std::string::npos) << f << " in " << deps;
    // Make separates names at spaces, so the space must be written with a backslash before it.
    EXPECT_NE(deps.find(dir.path() + "/sub\\ dir/a.bin"), std::string::npos) << deps;
    EXPECT_NE(dir.Read("out.cpp").find("platform::res::RegisterTable"), std::string::npos);
}

} // namespace
