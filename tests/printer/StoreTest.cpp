// The printer's memory on disk: damage detected and set aside, never silently replaced; another
// process's changes seen; files read with bounds; temporaries that are not ours refused.
#include "PrinterFixture.h"

#include "platform/rtl/Profile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <random>

namespace printer_test {
namespace {

class Store : public PrinterTest {
protected:
    // Returns the counter as the library wrote it and leaves the call's return value in last_, so
    // check last_ before calling this again.
    std::string Reductions() {
        Buffer b(4);
        last_ = Kolvanta_FI_ReducoesRestantesMFD(b.data());
        return b.Text();
    }
    int last_ = 0;

    // A statement run on KolvEmu.db as a tester's tool would.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        // A failed ASSERT in this helper returns from the helper alone; the calling test carries
        // on.
        ASSERT_EQ(sqlite3_open((dir_ / "KolvEmu.db").c_str(), &db), SQLITE_OK);
        // Waits up to five seconds for a lock held by another connection instead of failing at
        // once.
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message is allocated by SQLite and has to be released with its own function, which
        // accepts null.
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

// The value is stored here without padding: the reader turns 321 into the four digits 0321, while
// the state file shows it as stored.
TEST_F(Store, AChangeMadeByAnotherProgramIsSeenByTheNextCall) {
    Emu("[Counters]\nReductionsLeft=0500\n");
    ASSERT_EQ(Reductions(), "0500");
    Sql("UPDATE memory SET value = '321' WHERE section = 'Counters' AND key = 'ReductionsLeft'");
    EXPECT_EQ(Reductions(), "0321");
    // And the view written after the next change shows it.
    ASSERT_EQ(Kolvanta_FI_EspacoEntreLinhas(5), 1);
    EXPECT_NE(ReadFile(dir_ / "KolvEmu.state").find("ReductionsLeft=321"), std::string::npos);
}

// Each round builds a known memory, closes it, damages the file and makes one call. That call must
// keep the damaged file under a new name, log the reason and answer from a fresh memory.
TEST_F(Store, DamageIsSetAsideUnderANewNameAndNeverSilentlyReset) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        // Compared with the start of the text logged in parentheses, so it may be shorter than the
        // full reason.
        const char* reason;
    };
    // Loads the whole file, lets the change edit the bytes and writes them back. The input is
    // closed before the same path is truncated, and the temporary output stream closes at the end
    // of its statement, so the file is complete on return.
    auto rewrite = [](const fs::path& p, auto&& change) {
        std::ifstream in(p, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        change(bytes);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    };
    const Case cases[] = {
        {"cut", [&](const fs::path& p) { rewrite(p, [](std::string& b) { b.resize(b.size() / 3); }); }, ""},
        {"empty", [&](const fs::path& p) { rewrite(p, [](std::string& b) { b.clear(); }); },
         "not a printer database"},
        {"random bytes",
         [&](const fs::path& p) {
             rewrite(p, [](std::string& b) {
                 // A fixed seed gives the same bytes on each run, so a failure can be repeated.
                 std::mt19937 rng(7);
                 for (char& c : b)
                     c = char(rng());
             });
         },
         ""},
        {"a page zeroed",
         [&](const fs::path& p) {
             // Clears bytes 4096 to 8191. The first 4096 bytes, with SQLite's header, stay as they
             // were, so the damage lies deeper than the file's signature. The file must be at
             // least 8192 bytes long.
             rewrite(p, [](std::string& b) { std::fill(b.begin() + 4096, b.begin() + 8192, '\0'); });
         },
         ""},
        {"a stray NUL in a value",
         [&](const fs::path&) {
             // The NUL is made inside SQL with char(0), because sqlite3_exec takes a C string that
             // would end at a real one.
             Sql("UPDATE memory SET value = 'x' || char(0) WHERE section = 'Counters' AND key = 'COO'");
         },
         "bad Counters.COO"},
        {"a counter out of its range",
         [&](const fs::path&) { Sql("UPDATE memory SET value = '1234567' WHERE key = 'COO'"); },
         "bad Counters.COO"},
        {"a key missing", [&](const fs::path&) { Sql("DELETE FROM memory WHERE key = 'CRZ'"); },
         "missing Counters.CRZ"},
        {"a bad fiscal-memory date",
         [&](const fs::path&) { Sql("UPDATE fiscal_memory SET stamp = '991399000000'"); },
         "bad fiscal memory record 1"},
        {"another database", [&](const fs::path&) { Sql("PRAGMA application_id = 7"); },
         "not a printer database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Emu("[Counters]\nReductionsLeft=0444\n");
        // Moves the counter from 0444 to 0443. A later 0444 can then only mean a new memory, and
        // 0443 would mean the old one was still in use.
        ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
        ASSERT_EQ(Reductions(), "0443");
        Restart(); // the database closed: everything is in its main file
        c.damage(dir_ / "KolvEmu.db");
        std::string damaged = ReadFile(dir_ / "KolvEmu.db");
        // Copies pile up over the rounds, so the check is for one more than before: the first
        // round goes from 0 to 1, the ninth from 8 to 9.
        size_t before = FilesStartingWith("KolvEmu.db.bad-").size();

        std::string answer = Reductions();
        auto aside = FilesStartingWith("KolvEmu.db.bad-");
        ASSERT_EQ(aside.size(), before + 1) << Log();
        // The copy set aside is the damaged file itself, a name no earlier copy had.
        EXPECT_TRUE(ReadFile(aside.back()) == damaged);
        // Using aside.back() for the newest copy relies on FilesStartingWith listing it last.
        EXPECT_NE(Log().find("KolvEmu.db refused (" + std::string(c.reason)), std::string::npos) << Log();
        EXPECT_NE(Log().find("kept as " + aside.back().filename().string()), std::string::npos);
        // Only then a new printer; it answers and is kept.
        EXPECT_EQ(last_, 1);
        EXPECT_EQ(answer, "0444");
        // A second restart shows that the new memory reached the disk and is accepted when opened
        // again.
        Restart();
        EXPECT_EQ(Reductions(), "0444");
    }
    // Every damage kept its own copy.
    EXPECT_EQ(FilesStartingWith("KolvEmu.db.bad-").size(), std::size(cases));
}

// Being unreachable is handled differently from being damaged: nothing is set aside and no new
// memory is made. The call returns 0 with a blank field until the obstacle is gone.
TEST_F(Store, AMemoryThatCannotBeReachedAnswersAsAPrinterThatDoesNotAnswer) {
    ASSERT_EQ(Reductions(), "1783");
    Restart();
    // A directory in the database's place cannot be opened as a file. The restart above comes
    // first so that the database is closed before it is removed.
    fs::remove(dir_ / "KolvEmu.db");
    fs::create_directory(dir_ / "KolvEmu.db");
    EXPECT_EQ(Reductions(), "    ");
    EXPECT_EQ(last_, 0);
    EXPECT_NE(Log().find("KolvEmu.db cannot be used, the printer does not answer"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir_ / "KolvEmu.db"));
    EXPECT_TRUE(FilesStartingWith("KolvEmu.db.bad-").empty());
    fs::remove(dir_ / "KolvEmu.db");
    Restart();
    EXPECT_EQ(Reductions(), "1783");

    // Root passes permission checks, so this part would not fail as intended for that user.
    if (::geteuid() != 0) {
        // Unreadable by permissions: the same answer, and the file is left as it is.
        Restart();
        // Permissions are checked when a file is opened. Without the restart just before, an
        // already open database would go on working.
        fs::permissions(dir_ / "KolvEmu.db", fs::perms::none);
        EXPECT_EQ(Reductions(), "    ");
        EXPECT_EQ(last_, 0);
        fs::permissions(dir_ / "KolvEmu.db", fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(FilesStartingWith("KolvEmu.db.bad-").empty());
    }
}

TEST_F(Store, AnUnreadableKolvEmuIniIsAnErrorNotTheDefaults) {
    Emu("[Printer]\nPort=COM1\n");
    LibraryIni("COM1", "1");
    ASSERT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    fs::remove(dir_ / "KolvEmu.ini");
    fs::create_directory(dir_ / "KolvEmu.ini");
    // With the defaults the printer would be on USB; it is neither there nor on COM1 now.
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 0);
    LibraryIni("USB", "1");
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 0);
    EXPECT_NE(Log().find("KolvEmu.ini cannot be read: not a regular file"), std::string::npos);
    fs::remove(dir_ / "KolvEmu.ini");
    // A file that is absent differs from one that cannot be read: with the directory gone the
    // defaults apply, and the printer answers on USB.
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
}

// The kind and size of a source must be checked before reading: opening a FIFO that has no writer
// can block for good, and /dev/zero has no end.
TEST_F(Store, SourcesThatAreNotSmallRegularFilesAreRefusedAtOnce) {
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    const fs::path fifo = dir_ / "fifo.mfd", sparse = dir_ / "sparse.mfd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length to 2^30 bytes, 1 GiB, without writing data, so the file passes the 256
        // MiB limit and takes almost no disk space.
        ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
        ::close(fd);
    }
    struct Case {
        std::string source;
        const char* reason;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo.string(), "not a regular file"},
        {sparse.string(), "larger than 256 MiB"},
        {dir_.string(), "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(
            Kolvanta_FI_FormatoDadosMFD(c.source.c_str(), (dir_ / "out.txt").c_str(), "0", "0", "", "", "1"),
            -1);
        EXPECT_NE(Log().find(std::string("FormatoDadosMFD: the source is ") + c.reason), std::string::npos);
        // The lock is free again: the next call runs.
        EXPECT_EQ(Kolvanta_FI_LeituraX(), 1);
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

TEST_F(Store, ALinkAtAWritersTemporaryNameIsRefusedNotFollowed) {
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    const fs::path target = dir_ / "j.mfd", victim = dir_ / "victim.txt";
    WriteFile("victim.txt", "precious");
    // The temporary a writer on this thread would use.
    fs::path temp = target;
    // Target name, process id and kernel thread id: process 120 on thread 121 gives
    // j.mfd.~120-121. The download must run on this same thread for the names to meet.
    temp += ".~" + std::to_string(::getpid()) + "-" + std::to_string(::syscall(SYS_gettid));
    fs::create_symlink(victim, temp);
    // The refused write has to leave four things as they were: the link's target is unchanged, no
    // output appears, and the link itself stays because the writer did not create it.
    EXPECT_EQ(Kolvanta_FI_DownloadMFD(target.c_str(), "0", "01/01/00", "31/12/60", "1"), -1);
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(temp));
    // Once the link is gone the write works, and no temporary is left behind.
    fs::remove(temp);
    EXPECT_EQ(Kolvanta_FI_DownloadMFD(target.c_str(), "0", "01/01/00", "31/12/60", "1"), 1);
    EXPECT_TRUE(FilesStartingWith("j.mfd.~").empty());
}

TEST_F(Store, AProfileWriteRefusesLinksAtItsTemporaryNames) {
    // KOLVFI32.ini as the utility writes it: links planted on every name its writer may pick.
    const fs::path ini = dir_ / "KOLVFI32.ini", victim = dir_ / "victim.txt";
    WriteFile("victim.txt", "precious");
    std::string before = ReadFile(ini);
    std::vector<fs::path> links;
    // Takes the endings 0 to 99. If the writer tried further numbers, it would find a free name
    // and the refusal expected below would not happen.
    for (int n = 0; n < 100; ++n) {
        links.push_back(dir_ / ("KOLVFI32.ini.~" + std::to_string(::getpid()) + "-" + std::to_string(n)));
        fs::create_symlink(victim, links.back());
    }
    EXPECT_FALSE(WritePrivateProfileStringA("Sistema", "Porta", "COM9", ini.c_str()));
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_EQ(ReadFile(ini), before);
    for (const fs::path& l : links)
        fs::remove(l);
    EXPECT_TRUE(WritePrivateProfileStringA("Sistema", "Porta", "COM9", ini.c_str()));
    EXPECT_NE(ReadFile(ini).find("Porta=COM9"), std::string::npos);
    EXPECT_EQ(ReadFile(victim), "precious");
}

TEST_F(Store, TemporariesOfDeadWritersAreRemoved) {
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    // A process that is surely gone: one of ours that has ended.
    pid_t child = ::fork();
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // parent.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so its id no longer belongs to a process; an ended child not
    // yet waited for would still hold it.
    WriteFile("j.mfd.~" + std::to_string(child) + "-" + std::to_string(child), "half");
    // This name carries the id of the running test process, so its writer counts as alive and the
    // file must survive the cleanup.
    WriteFile("j.mfd.~" + std::to_string(::getpid()) + "-1", "a live writer's");
    EXPECT_EQ(Kolvanta_FI_DownloadMFD((dir_ / "j.mfd").c_str(), "0", "01/01/00", "31/12/60", "1"), 1);
    auto left = FilesStartingWith("j.mfd.~");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReadFile(left[0]), "a live writer's");
}

} // namespace
} // namespace printer_test
