/*
 * Checks how programs, batch files and documents are found and launched, along with a few calls of
 * the shell namespace. The fixture builds a small folder of targets, and the tests compare the
 * code a launch call returns with the LaunchRecord it leaves, which tells the kind of target and
 * the argument list. Launches are normally only recorded; two tests switch that off around a
 * single call and then wait for a file the child process writes. Failed launches are recorded as
 * well, with an empty argument list.
 */
#include "tests/platform/controls/ControlsTest.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace ctltest;
namespace fs = std::filesystem;

namespace {

// A folder with a program, a batch file, documents and a help file; launches are recorded, not started.
class ShellTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The process id and the test's name keep runs and tests apart that share the temporary
        // folder. What an earlier run with the same name left behind is removed first.
        dir_ = ::testing::TempDir() + "lancar_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ + "/sistema");
        Make("prog", "#!/bin/sh\nexit 0\n", true);
        Make("sistema/rundll32", "#!/bin/sh\nexit 0\n", true);
        Make("rodar.bat", "exit 0\n", false);
        Make("leia.txt", "texto\n", false);
        Make("marcado.txt", "texto\n", true); // as every file on a vfat mount
        Make("ajuda.hlp", "ajuda\n", false);
    }
    void TearDown() override {
        platform::shell::SetSystemFolder("");
        ControlsTest::TearDown();
        fs::remove_all(dir_);
    }
    void Make(const std::string& name, const std::string& content, bool executable) {
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before the permissions change.
        std::ofstream(dir_ + "/" + name) << content;
        if (executable) {
            fs::permissions(dir_ + "/" + name, fs::perms::owner_all, fs::perm_options::add);
        }
    }
    static platform::shell::LaunchRecord Last() {
        auto log = platform::testing::Launches();
        // An empty log gives an empty record, so a missing launch shows up as a failed comparison
        // instead of a call to back() on an empty vector.
        return log.empty() ? platform::shell::LaunchRecord{} : log.back();
    }
    // ShellExecute returns its code in the form of a handle: above 32 means success, and lower
    // values are error codes.
    static long Result(HINSTANCE h) { return long(reinterpret_cast<intptr_t>(h)); }

    std::string dir_;
};

using Argv = std::vector<std::string>;

} // namespace

TEST_F(ShellTest, ShellExecuteStartsEachKindOfTargetOrSaysWhyNot) {
    struct Case {
        // A null verb and an empty one both stand for the default action, as the rows below show.
        const char* verb;
        // Names are matched without regard to case, and .EXE may be absent on disk: "PROG.EXE"
        // finds "prog". The backslash counts as a separator, so "pasta\\nada.exe" fails for its
        // missing folder and not for the file.
        const char* file;
        const char* parameters;
        long result; // 42: any success
        const char* kind;
        Argv argv; // "@" stands for the folder
    } cases[] = {
        {"open", "PROG.EXE", "-a \"b c\"", 42, "program", {"@/prog", "-a", "b c"}},
        {nullptr, "rodar.bat", "", 42, "batch", {"/bin/sh", "@/rodar.bat"}},
        {nullptr, "leia.txt", "", 42, "document", {"xdg-open", "@/leia.txt"}},
        {nullptr, "marcado.txt", "", 42, "document", {"xdg-open", "@/marcado.txt"}},
        {"", "AJUDA.HLP", "", 42, "document", {"xdg-open", "@/ajuda.hlp"}},
        {nullptr, "Notepad", "leia.txt", 42, "viewer", {"xdg-open", "@/leia.txt"}},
        {nullptr, "notepad.exe", "leia.txt", 42, "viewer", {"xdg-open", "@/leia.txt"}},
        {nullptr, "nada.exe", "", SE_ERR_FNF, "", {}},
        {nullptr, "pasta\\nada.exe", "", SE_ERR_PNF, "", {}},
        {"print", "leia.txt", "", SE_ERR_NOASSOC, "", {}},
        {nullptr, "", "", SE_ERR_FNF, "", {}},
    };
    for (const Case& c : cases) {
        const long result =
            Result(ShellExecuteA(nullptr, c.verb, c.file, c.parameters, dir_.c_str(), SW_SHOWNORMAL));
        // Success has no fixed value, so 42 only marks the row and the test accepts any result
        // above 32.
        if (c.result == 42) {
            EXPECT_GT(result, 32) << c.file;
        } else {
            EXPECT_EQ(result, c.result) << c.file;
        }
        const platform::shell::LaunchRecord r = Last();
        EXPECT_EQ(r.api, "ShellExecute");
        EXPECT_EQ(r.target, c.file);
        EXPECT_EQ(r.parameters, c.parameters);
        EXPECT_EQ(r.directory, dir_);
        EXPECT_EQ(r.show, SW_SHOWNORMAL);
        EXPECT_EQ(r.result, result);
        EXPECT_EQ(r.kind, c.kind) << c.file;
        Argv want;
        for (const std::string& a : c.argv) {
            // The folder's name differs from run to run, so it is put in here: "@/prog" becomes
            // dir_ followed by "/prog".
            want.push_back(a[0] == '@' ? dir_ + a.substr(1) : a);
        }
        EXPECT_EQ(r.argv, want) << c.file;
        EXPECT_FALSE(r.started) << "the fixture starts nothing";
    }
    // The rows that fail count too, because a launch that finds nothing still leaves its record.
    EXPECT_EQ(platform::testing::Launches().size(), std::size(cases));
}

TEST_F(ShellTest, ProgramsAreFoundBesideTheProgramInTheSystemFolderAndOnThePath) {
    platform::shell::SetSystemFolder(dir_ + "/sistema");
    // No working folder is passed, so the file has to come from the system folder set above. It is
    // found as "rundll32", in lower case and without the extension.
    EXPECT_GT(Result(ShellExecuteA(nullptr, nullptr, "RUNDLL32.EXE", "x", nullptr, SW_SHOW)), 32);
    EXPECT_EQ(Last().argv, (Argv{dir_ + "/sistema/rundll32", "x"}));
    // "sh" is on the PATH of any machine the tests run on.
    EXPECT_GT(Result(ShellExecuteA(nullptr, nullptr, "sh", "-c true", nullptr, SW_SHOW)), 32);
    EXPECT_EQ(Last().kind, "program");
    // The path to the shell, "-c" and "true". Only the count is compared, since the path depends
    // on the machine.
    EXPECT_EQ(Last().argv.size(), 3u);
}

TEST_F(ShellTest, AProgramInTheCurrentFolderIsNeverStartedByItsBareName) {
    // A planted Portlift.exe where the user happens to be; the real one beside the program is not there.
    const std::string planted = dir_ + "/aqui";
    fs::create_directories(planted);
    std::ofstream(planted + "/Portlift.exe") << "#!/bin/sh\nexit 0\n";
    fs::permissions(planted + "/Portlift.exe", fs::perms::owner_all, fs::perm_options::add);
    std::ofstream(planted + "/nota.txt") << "texto\n";
    fs::permissions(planted + "/nota.txt", fs::perms::owner_all, fs::perm_options::add);
    // The current folder belongs to the whole process. The checks up to its restoration are EXPECT
    // and not ASSERT, so that a failure cannot leave the test before that line, with the process
    // inside a folder TearDown deletes.
    const fs::path before = fs::current_path();
    fs::current_path(planted);
    EXPECT_EQ(Result(ShellExecuteA(nullptr, "open", "Portlift.exe", "", nullptr, SW_SHOW)), SE_ERR_FNF);
    EXPECT_EQ(WinExec("Portlift.exe", SW_SHOW), UINT(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Last().argv, Argv{});
    // A document there still opens, by its association even with the executable bit.
    EXPECT_GT(Result(ShellExecuteA(nullptr, "open", "nota.txt", "", nullptr, SW_SHOW)), 32);
    EXPECT_EQ(Last().kind, "document");
    // The record holds the full path although only the bare name was given.
    EXPECT_EQ(Last().argv, (Argv{"xdg-open", planted + "/nota.txt"}));
    fs::current_path(before);
    // Named with its folder, it is the caller's choice.
    EXPECT_GT(
        Result(ShellExecuteA(nullptr, "open", (planted + "/Portlift.exe").c_str(), "", nullptr, SW_SHOW)),
        32);
    EXPECT_EQ(Last().kind, "program");
}

TEST_F(ShellTest, WinExecAndCreateProcessRunProgramsOnlyWithTheirOwnCodes) {
    // Opens a quote that each line closes after the program's path, so a folder with spaces in its
    // name still works.
    const std::string q = "\"" + dir_;
    struct Case {
        std::string line;
        // 33 marks success, for which WinExec returns any value above 31.
        UINT winExec;
        // The two calls name the same failure differently: for a text file WinExec returns
        // ERROR_BAD_FORMAT, while CreateProcess sets ERROR_BAD_EXE_FORMAT.
        DWORD createError; // 0: success
        const char* kind;
    } cases[] = {
        {q + "/prog.exe\" um dois", 33, 0, "program"},
        {q + "/rodar.bat\"", 33, 0, "batch"},
        {q + "/leia.txt\"", ERROR_BAD_FORMAT, ERROR_BAD_EXE_FORMAT, ""},
        {q + "/nada.exe\"", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND, ""},
        {q + "/pasta/nada.exe\"", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND, ""},
        {"", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        const UINT w = WinExec(c.line.c_str(), SW_SHOW);
        if (c.winExec == 33) {
            EXPECT_GT(w, 31u) << c.line;
        } else {
            EXPECT_EQ(w, c.winExec) << c.line;
        }
        EXPECT_EQ(Last().api, "WinExec");
        EXPECT_EQ(Last().commandLine, c.line);
        EXPECT_EQ(Last().kind, c.kind) << c.line;

        // CreateProcessA takes a command line it may write to, so it gets a copy and not the
        // table's string.
        std::string line = c.line;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION pi = {};
        // Cleared so that an error left by an earlier call cannot pass for this one's.
        SetLastError(0);
        const BOOL ok =
            CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        EXPECT_EQ(ok, c.createError == 0) << c.line;
        EXPECT_EQ(Last().api, "CreateProcess");
        EXPECT_EQ(Last().show, SW_HIDE);
        if (ok) {
            // On success the caller owns both handles and must close each of them.
            EXPECT_TRUE(CloseHandle(pi.hProcess));
            EXPECT_TRUE(CloseHandle(pi.hThread));
        } else {
            EXPECT_EQ(GetLastError(), c.createError) << c.line;
        }
    }
    EXPECT_EQ(Last().argv, Argv{}) << "nothing found, nothing to run";
    // The program named apart from the command line.
    char line[] = "qualquer primeiro segundo";
    ASSERT_TRUE(CreateProcessA((dir_ + "/prog").c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, nullptr));
    // With the program named separately, the first word of the command line only stands in the
    // program's place. "qualquer" is dropped and the arguments begin at "primeiro".
    EXPECT_EQ(Last().argv, (Argv{dir_ + "/prog", "primeiro", "segundo"}));
}

TEST_F(ShellTest, ALaunchReallyStartsTheProcessWhenAsked) {
    const std::string marker = dir_ + "/feito.txt";
    // The path stands in single quotes so that the shell takes it as one word.
    Make("marcar.bat", "echo feito > '" + marker + "'\n", false);
    platform::shell::SetRecordOnly(false);
    EXPECT_GT(WinExec(("\"" + dir_ + "/marcar.bat\"").c_str(), SW_HIDE), 31u);
    // Recording only is restored straight after the call, so nothing later in the process starts
    // for real.
    platform::shell::SetRecordOnly(true);
    EXPECT_TRUE(Last().started);
    // Nothing waits for the process; the test does, on the real clock, for as long as it takes.
    for (int i = 0; i < 1000 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(marker));
}

TEST_F(ShellTest, AStartedProgramInheritsTheEnvironmentButNotTheAutomationScript) {
    const std::string marker = dir_ + "/ambiente.txt";
    Make("ambiente.bat",
         "echo \"${LANCAR_TESTE-nenhum} ${PLATFORM_AUTOMATION-nenhum}\" > '" + marker + ".tmp' && mv '" +
             marker + ".tmp' '" + marker + "'\n",
         false);
    ::setenv("LANCAR_TESTE", "herdado", 1);
    ::setenv("PLATFORM_AUTOMATION", (dir_ + "/roteiro.txt").c_str(), 1);
    platform::shell::SetRecordOnly(false);
    EXPECT_GT(Result(ShellExecuteA(nullptr, nullptr, (dir_ + "/ambiente.bat").c_str(), "", nullptr, SW_HIDE)),
              32);
    platform::shell::SetRecordOnly(true);
    ::unsetenv("PLATFORM_AUTOMATION");
    ::unsetenv("LANCAR_TESTE");
    for (int i = 0; i < 1000 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string seen;
    std::getline(std::ifstream(marker), seen);
    // The first variable reached the child, while the second was set here and yet was unset there.
    EXPECT_EQ(seen, "herdado nenhum");
}

TEST_F(ShellTest, ShellNamespaceHasAnAllocatorAndAnEmptyDesktop) {
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    LPMALLOC malloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
    void* block = malloc->Alloc(10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(malloc->GetSize(block), 10u);
    block = malloc->Realloc(block, 100);
    EXPECT_EQ(malloc->GetSize(block), 100u);
    malloc->Free(block);

    IShellFolder* desktop = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    IEnumIDList* items = nullptr;
    ASSERT_EQ(desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items), S_OK);
    LPITEMIDLIST item = reinterpret_cast<LPITEMIDLIST>(1);
    // Neither this value nor the pointer above is one a call with no items should leave, so the
    // check shows that Next wrote the count.
    ULONG fetched = 7;
    // S_FALSE means fewer items than asked for, which here is none.
    EXPECT_EQ(items->Next(1, &item, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    items->Release();

    LPITEMIDLIST pidl = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &pidl), S_OK);
    ASSERT_NE(pidl, nullptr);
    // An item list ends with an entry of size 0, so a list that starts with one has no items.
    EXPECT_EQ(pidl->mkid.cb, 0) << "the desktop is the empty list";
    STRRET name = {};
    EXPECT_EQ(desktop->GetDisplayNameOf(pidl, SHGDN_NORMAL, &name), S_OK);
    EXPECT_STREQ(name.cStr, "\xC1rea de Trabalho");
    // The caller owns the returned list and gives it back through the shell's allocator.
    malloc->Free(pidl);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &pidl), E_FAIL);
    // pidl still held the freed address, so this shows that a failing call clears the output.
    EXPECT_EQ(pidl, nullptr);
    desktop->Release();

    SHFILEINFOA info = {};
    EXPECT_EQ(SHGetFileInfoA(dir_.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME | SHGFI_TYPENAME), 1u);
    EXPECT_STREQ(info.szTypeName, "Pasta de arquivos");
    EXPECT_EQ(std::string(info.szDisplayName), fs::path(dir_).filename().string());
    EXPECT_EQ(SHGetFileInfoA((dir_ + "/leia.txt").c_str(), 0, &info, sizeof info, SHGFI_TYPENAME), 1u);
    EXPECT_STREQ(info.szTypeName, "Arquivo");
    // The result is 1 for a path that exists and 0 for one that does not.
    EXPECT_EQ(SHGetFileInfoA((dir_ + "/nada").c_str(), 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
    CoUninitialize();
    OleUninitialize();
}
