/*
 * Checks the Windows private profile functions on real files: lookup rules, buffer limits, the
 * exact bytes after a write, and what is left when a write fails. The fixture wraps the calls on
 * one KOLVFI32.ini in a temporary folder, and the tests often write that file directly, then read
 * it through the functions, or the reverse. The later tests cover the replacement of the file: new
 * contents go to a temporary file first, so the old one stays whole until the new one is complete.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Profile.h"
#include "platform/rtl/SysUtils.h"

using vcl::AnsiString;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    TempDir tmp;
    // The program's name of a file in the folder.
    AnsiString Name(const std::string& rel) const { return platform::paths::FromNative(tmp / rel); }
    AnsiString Ini() const { return Name("KOLVFI32.ini"); }

    std::string Get(const char* section, const char* key, const char* def = "", DWORD size = 256) {
        // One byte more than the function is told about. It must still hold '#' afterwards, which
        // catches a write past the end.
        std::vector<char> buf(size + 1, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, Ini().c_str());
        EXPECT_EQ(buf[size], '#') << "wrote past the buffer";
        // Built from the returned length, not up to the first NUL, so a wrong count shows up in
        // the comparison.
        return std::string(buf.data(), n);
    }
    // A NUL-separated list as returned, without the closing NUL.
    std::string List(const char* section, const char* key, DWORD size = 256) {
        std::vector<char> buf(size, '#');
        DWORD n = GetPrivateProfileStringA(section, key, "", buf.data(), size, Ini().c_str());
        return std::string(buf.data(), n);
    }
    BOOL Write(const char* section, const char* key, const char* value) {
        return WritePrivateProfileStringA(section, key, value, Ini().c_str());
    }
};

// Mixed line ends on purpose: CRLF, LF and a lone CR all end a line.
const std::string kSample = "; configura\xE7\xE3o\r\n"
                            "[Sistema]\r\n"
                            "Path = C:\\App\\  \r\n"
                            "Porta=COM1\n"
                            "porta=COM2\r"
                            "Vazio=\r\n"
                            "Aspas=\"  com espa\xE7o  \"\r\n"
                            "Simples='x'\r\n"
                            "Misto=\"x'\r\n"
                            "SemIgual\r\n"
                            "[sistema]\r\n"
                            "Extra=1\r\n"
                            "[Mem\xF3ria]\r\n"
                            "Chave=A\xE7\xE3o\r\n"
                            "  [ Espacos ]  \r\n"
                            " k = v \r\n";

TEST_F(ProfileTest, ReadsValuesAsTheSystemDoes) {
    tmp.Write("KOLVFI32.ini", kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    } cases[] = {
        {"Sistema", "Path", "d", "C:\\App\\"},          // blanks around the value dropped
        {"SISTEMA", "PORTA", "d", "COM1"},              // names without regard to case, first key wins
        {" Sistema\t", " Porta ", "d", "COM1"},         // blanks around given names are dropped too
        {"Sistema", "Vazio", "d", ""},                  // present but empty: not the default
        {"Sistema", "Aspas", "d", "  com espa\xE7o  "}, // one pair of quotes removed
        {"Sistema", "Simples", "d", "x"},
        {"Sistema", "Misto", "d", "\"x'"},
        {"Sistema", "Extra", "d", "d"},          // only the first section of a name is read
        {"Sistema", "Nada", "  def  ", "  def"}, // the default loses its trailing blanks
        {"Sistema", "Nada", nullptr, ""},
        {"MEM\xD3RIA", "chave", "d", "A\xE7\xE3o"}, // Windows-1252 names and values
        {"Espacos", "K", "d", "v"},
        {"Nada", "Path", "d", "d"},
    };
    // A key missing from the first [Sistema] is not looked for in the second one, so Extra gives
    // the default. A key that is present but empty gives an empty text. Quotes go only when the
    // same kind stands at both ends, so "x' keeps both of its marks.
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
    // A name as the program writes it finds the file whatever its letter case.
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("Sistema", "Porta", "", buf, sizeof buf, Name("kolvfi32.INI").c_str()),
              4u);
    EXPECT_EQ(Get("Sistema", "Porta", "d", 3), "CO"); // cut to the buffer: nSize - 1
}

TEST_F(ProfileTest, EveryCallReadsTheFileAfresh) {
    // Two direct writes with a read between them would expose a cached copy.
    tmp.Write("KOLVFI32.ini", "[S]\r\nk=1\r\n");
    EXPECT_EQ(Get("S", "k"), "1");
    tmp.Write("KOLVFI32.ini", "[S]\r\nk=2\r\n");
    EXPECT_EQ(Get("S", "k"), "2");
    std::filesystem::remove(tmp / "KOLVFI32.ini");
    EXPECT_EQ(Get("S", "k", "gone"), "gone");
}

TEST_F(ProfileTest, WritesCreateSectionsAndFilesAndKeepTheRest) {
    using W = std::vector<std::tuple<const char*, const char*, const char*>>;
    struct Case {
        const char* before; // nullptr: no file
        // Applied in order to the same file, so a later write sees the result of an earlier one.
        W writes;
        const char* after;
    } cases[] = {
        {nullptr, {{"Sistema", "Porta", "USB"}}, "[Sistema]\r\nPorta=USB\r\n"},
        {nullptr, {{" Nova\v", " k ", "1"}, {"Nova", "k", "2"}}, "[Nova]\r\nk=2\r\n"},
        {"[A]\nx=1\n\n[B]\ny=2\n", {{"a", "z", "3"}}, "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"[A]\r\n; nota\r\nPORTA = COM1\r\n", {{"a", "porta", "USB"}}, "[A]\r\n; nota\r\nPORTA=USB\r\n"},
        {"[A]\r\nx=1\r\n", {{"B", " y ", " 2 "}}, "[A]\r\nx=1\r\n[B]\r\ny= 2 \r\n"},
        {"[A]\r\nx=1\r\ny=2\r\n", {{"A", "X", nullptr}}, "[A]\r\ny=2\r\n"},
        {"[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\r\n", {{"b", nullptr, nullptr}}, "[A]\r\nx=1\r\n[C]\r\n"},
        {"[A]\r\nx=1\r\n", {{"A", "nada", nullptr}, {"Nada", nullptr, nullptr}}, "[A]\r\nx=1\r\n"},
        {nullptr, {{"Mem\xF3ria", "Chave", "A\xE7\xE3o"}}, "[Mem\xF3ria]\r\nChave=A\xE7\xE3o\r\n"},
        {"[A]\r\nx=1\r\n[a]\r\nx=2\r\n", {{"A", "x", "9"}}, "[A]\r\nx=9\r\n[a]\r\nx=2\r\n"},
    };
    for (const auto& c : cases) {
        // Without this, the rows that start with no file would find the one left by the row
        // before.
        std::filesystem::remove(tmp / "KOLVFI32.ini");
        if (c.before)
            tmp.Write("KOLVFI32.ini", c.before);
        // A null value deletes the key, and a null key as well deletes the section; deleting what
        // is absent still succeeds. A new key goes after the last used line of its section, before
        // the blank line, and LF endings become CRLF. Blanks around names are dropped, but those
        // of a value are stored: " y " with " 2 " gives "y= 2 ".
        for (const auto& [section, key, value] : c.writes)
            EXPECT_TRUE(Write(section, key, value)) << c.after;
        EXPECT_EQ(tmp.Read("KOLVFI32.ini"), c.after) << (c.before ? c.before : "(no file)");
    }
}

TEST_F(ProfileTest, RefusesWritesThatCouldNotBeReadBack) {
    tmp.Write("KOLVFI32.ini", "[A]\r\nx=1\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "x=y", "1"}, {"A]", "x", "1"}, {"A", "x", "1\r\n[B]"}, {"A\n", "x", "1"}, {"A", "x\n", "1"},
    };
    // Each row would change meaning when read back: "x=y" would split at its first "=", and a line
    // break in the value would start a line of its own, here a new section.
    for (const auto& c : cases)
        EXPECT_FALSE(Write(c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_FALSE(WritePrivateProfileStringA("A", "x", "1", nullptr));
    EXPECT_FALSE(WritePrivateProfileStringA("A", "x", "1", Name("sem/pasta.ini").c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, Ini().c_str())); // flush
    EXPECT_EQ(tmp.Read("KOLVFI32.ini"), "[A]\r\nx=1\r\n");
}

TEST_F(ProfileTest, ListsSectionsKeysAndSectionLines) {
    // The first line belongs to no section, so it appears in none of the lists.
    tmp.Write("KOLVFI32.ini", "x=0\r\n[A]\r\nk1=1\r\n;c\r\nk2 = 2\r\nsolta\r\n[B]\r\n[a]\r\nk3=3\r\n");
    // The length is given because a string built from the literal alone would stop at the first
    // NUL.
    EXPECT_EQ(List(nullptr, nullptr), std::string("A\0B\0", 4)); // equal names once
    EXPECT_EQ(List("a", nullptr), std::string("k1\0k2\0", 6));
    // An empty section and a missing one give the same answer.
    EXPECT_EQ(List("B", nullptr), "");
    EXPECT_EQ(List("nada", nullptr), "");
    char buf[64];
    DWORD n = GetPrivateProfileSectionNamesA(buf, sizeof buf, Ini().c_str());
    // The count leaves out the closing NUL: "A\0B\0" counts 4, and the extra byte compared here is
    // the NUL that ends the list.
    EXPECT_EQ(std::string(buf, n + 1), std::string("A\0B\0\0", 5));
    n = GetPrivateProfileSectionA("A", buf, sizeof buf, Ini().c_str());
    // Comments are left out, blanks around "=" are removed, and a line without "=" is kept. The
    // count is 5 + 5 + 6 = 16, plus the closing NUL.
    EXPECT_EQ(std::string(buf, n + 1), std::string("k1=1\0k2=2\0solta\0\0", 17));
    // A list cut to the buffer ends with two NULs and answers nSize - 2.
    n = GetPrivateProfileSectionNamesA(buf, 4, Ini().c_str());
    EXPECT_EQ(n, 2u);
    // The full list needs 5 bytes, so with 4 just "A" and its NUL fit before the closing pair.
    EXPECT_EQ(std::string(buf, 4), std::string("A\0B\0", 4).substr(0, 2) + std::string("\0\0", 2));

    std::filesystem::remove(tmp / "KOLVFI32.ini");
    n = GetPrivateProfileSectionNamesA(buf, sizeof buf, Ini().c_str());
    EXPECT_EQ(n, 0u);
    // Even an empty answer ends with two NULs, so a caller walking the list stops at once.
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
}

TEST_F(ProfileTest, IntegersReadAsTheSystemDoes) {
    struct Case {
        const char* value; // nullptr: no key
        int expected;
    } cases[] = {
        {"42", 42},    {" 42 ", 42}, {"-5", -5}, {"+7", 7},     {"0x1F", 31}, {"0X1f", 31},
        {"12abc", 12}, {"abc", 0},   {"", -9},   {nullptr, -9}, {"007", 7},   {"4294967295", -1},
    };
    // Reading stops at the first character that is not a digit, so 12abc is 12 and abc is 0. The
    // default is for a missing key or an empty value, not for a text without digits.
    for (const auto& c : cases) {
        tmp.Write("KOLVFI32.ini", c.value ? std::string("[S]\r\nk=") + c.value + "\r\n" : "[S]\r\n");
        // The cast brings back the sign: 4294967295 has the same 32 bits as -1.
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("S", "K", -9, Ini().c_str())), c.expected)
            << (c.value ? c.value : "(none)");
    }
}

TEST_F(ProfileTest, AFailedWriteLeavesTheOldFileAndNothingElse) {
    const std::string before = "[Sistema]\r\nPorta=COM1\r\n";
    tmp.Write("KOLVFI32.ini", before);
    platform::profile::SetWriteFailureAfterForTesting(10);
    BOOL ok = Write("Sistema", "Porta", "USB");
    // Switched off before the checks, so that the failure does not reach later tests.
    platform::profile::SetWriteFailureAfterForTesting(-1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(tmp.Read("KOLVFI32.ini"), before);
    // Counts the files in the folder; more than one would mean that the failed write left its
    // temporary file behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, AWriterKilledInTheMiddleOfAWriteLeavesTheOldFileWhole) {
    std::string before = "[Sistema]\r\nPorta=COM1\r\n";
    for (int i = 0; i < 20; ++i)
        before += "Chave" + std::to_string(i) + "=valor antigo\r\n";
    tmp.Write("KOLVFI32.ini", before);
    const std::string big(4000, 'x');

    // The write runs in a child process because the signal ends the whole process, and the limits
    // set there do not touch the test runner.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The kernel kills the writer (SIGXFSZ) when its temporary file passes 100 bytes: a real crash with a
        // half-written file on disk.
        struct rlimit noCore = {0, 0}, small = {100, 100};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The new contents pass 4000 bytes, so the limit is hit while they are being written.
        // Should the call return after all, _exit ends the child at once, without running the
        // remaining tests or the destructor of tmp, and the check for a signal in the parent
        // fails.
        WritePrivateProfileStringA("Sistema", "Porta", big.c_str(), Ini().c_str());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    // The crash left a torn temporary file beside the intact old one.
    std::vector<std::string> others;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
        if (e.path().filename() != "KOLVFI32.ini")
            others.push_back(e.path().filename().string());
    ASSERT_EQ(others.size(), 1u);
    // Exactly the limit: the kernel let the file grow to 100 bytes and stopped the write there.
    EXPECT_EQ(std::filesystem::file_size(tmp / others[0]), 100u);
    EXPECT_EQ(tmp.Read("KOLVFI32.ini"), before);

    // Nothing mistakes the temporary file for the configuration.
    EXPECT_EQ(Get("Sistema", "Porta"), "COM1");
    // The last key of the old file, which shows that its end was not cut off.
    EXPECT_EQ(Get("SISTEMA", "Chave19"), "valor antigo");
    vcl::TSearchRec rec;
    // The mask must find the real file alone, so the temporary name may not end in .ini.
    ASSERT_EQ(vcl::FindFirst(Name("*.ini"), vcl::faAnyFile, rec), 0);
    EXPECT_EQ(rec.Name, "KOLVFI32.ini");
    EXPECT_NE(vcl::FindNext(rec), 0);
    vcl::FindClose(rec);
    EXPECT_EQ(platform::paths::ToNative(Name("kolvfi32.INI")), tmp / "KOLVFI32.ini");

    // The next write succeeds and clears what the dead writer left.
    EXPECT_TRUE(Write("Sistema", "Porta", "USB"));
    EXPECT_EQ(Get("Sistema", "Porta"), "USB");
    EXPECT_FALSE(std::filesystem::exists(tmp / others[0]));
}

TEST_F(ProfileTest, WritingThroughALinkReplacesTheFileItPointsTo) {
    tmp.Write("real.ini", "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink(tmp / "real.ini", tmp / "KOLVFI32.ini");
    EXPECT_TRUE(Write("A", "x", "2"));
    // Putting the new file in place of the link itself would leave real.ini with the old value, so
    // the write has to follow the link first.
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "KOLVFI32.ini"));
    EXPECT_EQ(tmp.Read("real.ini"), "[A]\r\nx=2\r\n");
}

} // namespace
