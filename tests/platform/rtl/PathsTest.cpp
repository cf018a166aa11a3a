/*
 * Checks the file name functions and the mapping from the program's paths to real ones on a file
 * system that tells letter case apart. Names may use backslashes or slashes, a drive letter and
 * other letter case; ToNative looks up each component on disk to find the true spelling. The file,
 * folder and search functions are then tested with names spelled differently from the files that
 * TempDir created. Splitting, expanding and mask matching are tested on text alone, apart from the
 * current directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"

using namespace vcl;
using platform::paths::ToNative;

namespace {

TEST(FileNames, SplittingAcceptsBothSeparators) {
    struct Case {
        const char* name;
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
    } cases[] = {
        {"C:\\App\\Arquivos\\Bg.jpg", "C:\\App\\Arquivos\\", "C:\\App\\Arquivos", "Bg.jpg", ".jpg"},
        {"/opt/app/Ferrinax2", "/opt/app/", "/opt/app", "Ferrinax2", ""},
        {"/opt/app\\Arquivos\\x.tar.gz", "/opt/app\\Arquivos\\", "/opt/app\\Arquivos", "x.tar.gz", ".gz"},
        {"C:\\x.txt", "C:\\", "C:\\", "x.txt", ".txt"},
        {"/x", "/", "/", "x", ""},
        {"dir.d\\file", "dir.d\\", "dir.d", "file", ""},
        {"file", "", "", "file", ""},
        {"C:file.ini", "C:", "C:", "file.ini", ".ini"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    }
    EXPECT_EQ(ChangeFileExt("a\\b.txt", ".ini"), "a\\b.ini");
    EXPECT_EQ(ChangeFileExt("a.d\\b", ".ini"), "a.d\\b.ini");
    EXPECT_EQ(ChangeFileExt("a.b.c", ""), "a.b");
}

TEST(FileNames, TrailingDelimiters) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\App"), "C:\\App\\");
    // The delimiter added follows the one already in the name: a slash here, a backslash for
    // C:\App. A name ending in either kind is left alone.
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/app"), "/opt/app/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/app\\"), "/opt/app\\");
    EXPECT_EQ(IncludeTrailingBackslash("dir"), "dir\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/opt/app/"), "/opt/app");
    EXPECT_EQ(ExcludeTrailingBackslash("C:\\App\\"), "C:\\App");
    EXPECT_EQ(ExcludeTrailingBackslash("C:\\App"), "C:\\App");
}

TEST(FileNames, ExpandFileNameResolvesDotsAgainstTheCurrentDirectory) {
    EXPECT_EQ(ExpandFileName("/a/b/../c/./d.txt"), "/a/c/d.txt");
    EXPECT_EQ(ExpandFileName("C:\\a\\..\\b\\x.ini"), "C:\\b\\x.ini");
    // A ".." above the root is dropped instead of failing.
    EXPECT_EQ(ExpandFileName("/a/../../x"), "/x");
    EXPECT_EQ(ExpandFileName("x.ini"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "x.ini");
}

class FilesTest : public ::testing::Test {
protected:
    TempDir tmp;
    AnsiString Root() const { return platform::paths::FromNative(tmp.path()); }
};

TEST_F(FilesTest, ResolvesLetterCaseComponentByComponent) {
    tmp.Write("Arquivos/Skins/TheFrog.asz", "skin");
    tmp.Write("Arquivos/BgPrincipal.jpg", "jpg");
    const AnsiString root = Root();
    struct Case {
        const char* rel;
        const char* native; // expected, relative to the folder
    } cases[] = {
        {"\\Arquivos\\BgPrincipal.jpg", "/Arquivos/BgPrincipal.jpg"},
        {"\\ARQUIVOS\\bgprincipal.JPG", "/Arquivos/BgPrincipal.jpg"},
        {"/arquivos/skins/thefrog.ASZ", "/Arquivos/Skins/TheFrog.asz"},
        {"\\arquivos\\\\skins\\", "/Arquivos/Skins/"},
        {"\\arquivos\\Novo\\x.txt", "/Arquivos/Novo/x.txt"}, // missing part kept as written
        {"\\arquivos\\..\\Arquivos\\bgprincipal.jpg", "/Arquivos/../Arquivos/BgPrincipal.jpg"},
    };
    // Components found on disk take their real spelling, and from the first missing one on the
    // text is kept as given, so a new file can be created under an existing folder:
    // \arquivos\Novo\x.txt becomes /Arquivos/Novo/x.txt. Doubled delimiters are merged, and ".."
    // is kept as it is.
    for (const auto& c : cases)
        EXPECT_EQ(ToNative(root + c.rel), tmp.path() + c.native) << c.rel;
    EXPECT_EQ(ToNative(""), "");
    // The drive letter has no counterpart here, so the root of C: is the root of the file system.
    EXPECT_EQ(ToNative("C:\\"), "/");
}

TEST_F(FilesTest, ExactNameIsPreferredOverOtherCases) {
    // Needs a file system where the two names can live side by side.
    tmp.Write("data/File.txt", "upper");
    tmp.Write("data/file.txt", "lower");
    EXPECT_EQ(ToNative(Root() + "\\data\\file.txt"), tmp / "data/file.txt");
    EXPECT_EQ(ToNative(Root() + "\\data\\File.txt"), tmp / "data/File.txt");
    // No exact match: the first in byte order.
    EXPECT_EQ(ToNative(Root() + "\\data\\FILE.TXT"), tmp / "data/File.txt");
}

TEST_F(FilesTest, AccentedNamesMatchWithoutRegardToCase) {
    tmp.Write("Relatórios/leitura.txt", "x"); // UTF-8 on disk
    // The given name is in the ANSI code page and the one on disk is UTF-8, so both the encoding
    // and the case of Ó have to be bridged.
    AnsiString name = Root() + "\\RELATÓRIOS\\Leitura.txt"_ansi;
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(ToNative(name), tmp / "Relatórios/leitura.txt");
}

TEST_F(FilesTest, FileAndDirectoryFunctions) {
    const AnsiString root = Root();
    tmp.Write("Dir/a.txt", "12345");
    EXPECT_TRUE(FileExists(root + "\\dir\\A.TXT"));
    EXPECT_FALSE(FileExists(root + "\\dir"));
    EXPECT_TRUE(DirectoryExists(root + "\\DIR"));
    EXPECT_FALSE(DirectoryExists(root + "\\dir\\a.txt"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_EQ(FileSize(root + "\\dir\\a.txt"), 5);
    EXPECT_EQ(FileSize(root + "\\none"), -1);
    EXPECT_GT(FileAge(root + "\\dir\\a.txt"), 0);
    EXPECT_EQ(FileAge(root + "\\none"), -1);

    EXPECT_TRUE(ForceDirectories(root + "\\dir\\x\\y\\z\\"));
    // The new folders must land in the existing Dir, not in a second folder named dir.
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "Dir/x/y/z"));
    EXPECT_TRUE(ForceDirectories(root + "\\dir\\x")); // already there
    // CreateDir fails on an existing folder, where ForceDirectories succeeds, and it makes one
    // level at a time, so the next call fails too.
    EXPECT_FALSE(CreateDir(root + "\\dir\\x"));
    EXPECT_FALSE(CreateDir(root + "\\nowhere\\deep"));
    EXPECT_TRUE(CreateDir(root + "\\New"));
    EXPECT_TRUE(RemoveDir(root + "\\new"));
    EXPECT_FALSE(RemoveDir(root + "\\dir")); // not empty

    tmp.Write("b.txt", "b");
    EXPECT_FALSE(RenameFile(root + "\\B.TXT", root + "\\dir\\a.txt")); // never replaces
    EXPECT_EQ(tmp.Read("Dir/a.txt"), "12345");
    // The refused rename above left its source in place, so the same file can now move to a free
    // name.
    EXPECT_TRUE(RenameFile(root + "\\B.TXT", root + "\\dir\\c.txt"));
    EXPECT_EQ(tmp.Read("Dir/c.txt"), "b");
    EXPECT_FALSE(DeleteFile(root + "\\dir"));
    EXPECT_TRUE(DeleteFile(root + "\\DIR\\C.txt"));
    EXPECT_FALSE(DeleteFile(root + "\\DIR\\C.txt"));
}

TEST_F(FilesTest, CurrentDirectoryRoundTrips) {
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end, or later tests would resolve relative names elsewhere.
    AnsiString before = GetCurrentDir();
    tmp.Write("Sub/x", "");
    ASSERT_TRUE(SetCurrentDir(Root() + "\\sub"));
    EXPECT_EQ(GetCurrentDir(), Root() + "/Sub");
    EXPECT_TRUE(FileExists("X"));
    ASSERT_TRUE(SetCurrentDir(before));
}

TEST_F(FilesTest, FindFirstMatchesMasksAndAttributes) {
    tmp.Write("Modelos/MP-2100.JPG", "1");
    tmp.Write("Modelos/mp-4000.jpg", "22");
    tmp.Write("Modelos/leia.txt", "333");
    tmp.Write("Modelos/semextensao", "");
    tmp.Write("Modelos/.oculto.jpg", "");
    tmp.Write("Modelos/Sub/x.jpg", "");
    // Lists the names a search gives, in the order found, with a slash after folders. FindClose is
    // called only when FindFirst succeeded.
    auto find = [&](const char* mask, int attr) {
        std::vector<std::string> names;
        TSearchRec rec;
        if (FindFirst(Root() + "\\modelos\\" + mask, attr, rec) == 0) {
            do
                names.push_back(rec.Name + ((rec.Attr & faDirectory) ? "/" : ""));
            while (FindNext(rec) == 0);
            FindClose(rec);
        }
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(find("*.jpg", faAnyFile & ~faDirectory & ~faHidden), (V{"MP-2100.JPG", "mp-4000.jpg"}));
    EXPECT_EQ(find("*.JPG", faAnyFile), (V{".oculto.jpg", "MP-2100.JPG", "mp-4000.jpg"}));
    // With attributes 0, hidden files and folders are left out. The mask *.* also matches names
    // without a dot, and the order ignores case, so leia.txt comes before MP-2100.JPG.
    EXPECT_EQ(find("*.*", 0), (V{"leia.txt", "MP-2100.JPG", "mp-4000.jpg", "semextensao"}));
    // faDirectory adds folders to the plain files instead of restricting the search to them, and
    // brings in the . and .. entries. The hidden file still stays out.
    EXPECT_EQ(find("*", faDirectory),
              (V{"./", "../", "leia.txt", "MP-2100.JPG", "mp-4000.jpg", "semextensao", "Sub/"}));
    EXPECT_EQ(find("mp-????.jpg", 0), (V{"MP-2100.JPG", "mp-4000.jpg"}));
    EXPECT_EQ(find("semextensao.*", 0), (V{"semextensao"}));
    EXPECT_EQ(find("LEIA.TXT", 0), (V{"leia.txt"}));

    TSearchRec rec;
    ASSERT_EQ(FindFirst(Root() + "\\modelos\\leia.txt", faAnyFile, rec), 0);
    EXPECT_EQ(rec.Size, 3);
    EXPECT_TRUE(rec.Attr & faArchive);
    EXPECT_EQ(FindNext(rec), 18); // no more files
    // 2 means that the folder exists but no name fits the mask; 3, below, that the folder itself
    // is missing.
    EXPECT_EQ(FindFirst(Root() + "\\modelos\\*.bmp", faAnyFile, rec), 2);
    EXPECT_EQ(FindFirst(Root() + "\\nada\\*.*", faAnyFile, rec), 3);
}

TEST(FileNames, MatchesMaskWildcards) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"a.jpg", "*.jpg", true}, {"a.JPG", "*.jpg", true}, {"a.jpeg", "*.jpg", false},
        {"abc", "a?c", true},     {"ac", "a?c", false},     {"x", "*.*", true},
        {"a.b.c", "*.c", true},   {"a.b.c", "a*b*c", true}, {"ação.txt", "AÇÃO.*", true},
        {"", "*", true},          {"abc", "", false},
    };
    // A star may run across dots, so *.c matches a.b.c, while ? needs exactly one character. An
    // empty mask does not match "abc".
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(Utf8ToAnsi(c.name), Utf8ToAnsi(c.mask)), c.match) << c.name << " " << c.mask;
}

} // namespace
