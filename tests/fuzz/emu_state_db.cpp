// The emulator's text dump loaded into its database and dumped again: any text is refused or, once
// accepted, comes back from KolvEmu.db exactly as it went in.
#include "printer/emulator/State.h"
#include "printer/emulator/Store.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <variant>

namespace {

kolv::Store& Db() {
    static std::unique_ptr<kolv::Store> store = [] {
        // In memory: a commit per input is flushed, and a disk would make that the whole cost.
        static char dir[] = "/dev/shm/fuzz-emu-XXXXXX";
        static char fallback[] = "/tmp/fuzz-emu-XXXXXX";
        char* made = ::mkdtemp(dir);
        if (!made)
            made = ::mkdtemp(fallback);
        if (!made)
            std::abort();
        static std::string folder = made;
        std::atexit([] { std::filesystem::remove_all(folder); });
        auto opened = kolv::Store::Open(std::filesystem::path(folder) / "KolvEmu.db");
        if (!std::holds_alternative<std::unique_ptr<kolv::Store>>(opened))
            std::abort();
        return std::move(std::get<std::unique_ptr<kolv::Store>>(opened));
    }();
    return *store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = kolv::ParseState(std::string_view(reinterpret_cast<const char*>(data), size));
    auto* state = std::get_if<kolv::PrinterState>(&parsed);
    if (!state)
        return 0;
    kolv::Store& db = Db();
    try {
        db.Begin();
        db.Replace(*state);
        kolv::PrinterState back = db.Load();
        back.journal = db.Journal();
        if (kolv::SerializeState(back) != kolv::SerializeState(*state))
            std::abort();
        db.Rollback();
    } catch (const kolv::StoreError&) {
        std::abort(); // an accepted text always fits the database
    }
    return 0;
}
