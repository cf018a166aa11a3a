/*
 * Runs Registra.bat with sh in temporary folders and checks its exit status, its log and the files
 * it leaves. TempFolder supplies and removes the folder, run_registra starts the script, and
 * snapshot or log_of then reads the outcome. The tests cover two runs over a full copy of the
 * program folder, several sets of libraries, and a marker file that is already there. They work on
 * copies, so the script does not write to the program folder itself.
 */
#include <map>
#include <string>

#include "tests/assets/AssetFiles.h"

namespace fs = std::filesystem;
using namespace assets_test;

namespace {

// Owns one new folder and deletes it with its contents at the end of the scope. path() is empty if
// the folder could not be made, so tests assert on it before building paths from it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "registra-XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern itself, so pattern holds the real name
        // only after the call.
        path_ = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempFolder() {
        // With an error code remove_all reports failure without throwing for it, which matters in
        // a destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs the batch file the way the platform's shell does: /bin/sh on the file. from: the current folder.
int run_registra(const fs::path& folder, const fs::path& from) {
    // Single quotes keep blanks in the paths together, so neither path may contain a single quote.
    // If cd fails, the script is not started and the result is not 0.
    const std::string command =
        "cd '" + from.string() + "' && sh '" + (folder / "Registra.bat").string() + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

// Every file and folder below root with its contents.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (e.is_directory()) {
            // Folders get an entry too, so an empty folder that appears or vanishes changes the
            // map. Keys are relative to root.
            out[rel] = "<folder>";
        } else {
            const auto bytes = read_file(e.path());
            out[rel] = std::string(bytes.begin(), bytes.end());
        }
    }
    return out;
}

std::string log_of(const fs::path& folder) {
    const auto bytes = read_file(folder / "Registra.log");
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(Registra, RunTwiceInACopyOfTheProgramFolderGivesTheSameResult) {
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const fs::path copy = temp.path() / "programa";
    fs::copy(program_folder(), copy, fs::copy_options::recursive);
    // Removes what an earlier run may have left, so the checks below prove that this run made the
    // marker. A missing file is no error here.
    fs::remove(copy / "Arquivos/dll.reg");
    fs::remove(copy / "Registra.log");

    ASSERT_EQ(run_registra(copy, copy), 0);
    // The snapshot includes Registra.log, so the second run must also write the same log byte for
    // byte, without appending or adding a time.
    const auto first = snapshot(copy);
    // The second run starts elsewhere: the script works on its own folder, not the current one.
    ASSERT_EQ(run_registra(copy, temp.path()), 0);
    EXPECT_EQ(snapshot(copy), first);

    EXPECT_TRUE(fs::is_directory(copy / "Relatorios"));
    ASSERT_TRUE(fs::is_regular_file(copy / "Arquivos/dll.reg"));
    EXPECT_EQ(fs::file_size(copy / "Arquivos/dll.reg"), 0u);
    EXPECT_FALSE(fs::exists(copy / "Registra.log.tmp"));
    // The one extra entry is the folder programa itself: if the copy holds 30 entries, the
    // temporary folder must hold 31.
    EXPECT_EQ(snapshot(temp.path()).size(), snapshot(copy).size() + 1) << "wrote outside its folder";
}

TEST(Registra, ReportsEachLibraryAndNeverFails) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> libraries; // file -> "sample" (loadable) or its bytes
        std::vector<std::string> lines;
    };
    // The lines listed for a case must all occur in the log, in no particular order. Accented
    // letters are written as single Windows-1252 bytes, such as E3, because the log is searched as
    // raw bytes.
    const Case cases[] = {
        {"none built yet",
         {},
         {"Biblioteca libkolvfi32.so: AUSENTE\r\n", "Biblioteca libkolvmfd.so: AUSENTE\r\n",
          "Biblioteca libkolvmfd2.so: AUSENTE\r\n", "Resultado: 3 problema(s) encontrado(s)\r\n"}},
        {"all loadable",
         {{"libkolvfi32.so", "sample"}, {"libkolvmfd.so", "sample"}, {"libkolvmfd2.so", "sample"}},
         {"Biblioteca libkolvfi32.so: OK\r\n", "Biblioteca libkolvmfd.so: OK\r\n",
          "Biblioteca libkolvmfd2.so: OK\r\n", "Resultado: OK\r\n"}},
        {"one not a library",
         {{"libkolvfi32.so", "sample"}, {"libkolvmfd.so", "not a library"}, {"libkolvmfd2.so", "sample"}},
         {"Biblioteca libkolvfi32.so: OK\r\n",
          "Biblioteca libkolvmfd.so: N\xC3O CARREGA (n\xE3o \xE9 uma biblioteca v\xE1lida)\r\n",
          "Resultado: 1 problema(s) encontrado(s)\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        ASSERT_FALSE(temp.path().empty());
        fs::copy_file(program_folder() / "Registra.bat", temp.path() / "Registra.bat");
        for (const auto& [file, content] : c.libraries) {
            if (content == "sample") {
                fs::copy_file(FERRINAX_SAMPLE_LIBRARY, temp.path() / file);
            } else {
                std::ofstream(temp.path() / file) << content;
            }
        }
        // The status must be 0 even in the cases with missing or unloadable libraries; those
        // problems show only in the log.
        ASSERT_EQ(run_registra(temp.path(), temp.path()), 0);
        const std::string log = log_of(temp.path());
        for (const std::string& line : c.lines) {
            EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
        }
        EXPECT_NE(log.find("Pasta Relatorios: OK\r\n"), std::string::npos);
        EXPECT_NE(log.find("Marcador Arquivos\\dll.reg: OK\r\n"), std::string::npos);
        EXPECT_EQ(log.find("\n\n"), std::string::npos) << "every line ends in CRLF";
    }
}

TEST(Registra, LeavesTheMarkerTheUtilityAlreadyCreated) {
    // The utility creates the marker right after starting the script; both may get there first.
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    fs::copy_file(program_folder() / "Registra.bat", temp.path() / "Registra.bat");
    fs::create_directory(temp.path() / "Arquivos");
    std::ofstream(temp.path() / "Arquivos/dll.reg").close();
    ASSERT_EQ(run_registra(temp.path(), temp.path()), 0);
    ASSERT_TRUE(fs::is_regular_file(temp.path() / "Arquivos/dll.reg"));
    EXPECT_EQ(fs::file_size(temp.path() / "Arquivos/dll.reg"), 0u);
}
