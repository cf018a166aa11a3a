// KolvEmu.ini and KolvEmu.state as a tester or a damaged disk may leave them: both readers must accept
// any bytes, and a state that is accepted must survive being written and read again unchanged.
#include "printer/emulator/Config.h"
#include "printer/emulator/State.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    kolv::EmuConfig config = kolv::ParseConfig(text);
    kolv::PrinterState fresh = kolv::NewState(config);
    if (!std::holds_alternative<kolv::PrinterState>(kolv::ParseState(kolv::SerializeState(fresh))))
        std::abort();

    auto parsed = kolv::ParseState(text);
    if (auto* state = std::get_if<kolv::PrinterState>(&parsed)) {
        std::string once = kolv::SerializeState(*state);
        auto again = kolv::ParseState(once);
        auto* second = std::get_if<kolv::PrinterState>(&again);
        if (!second || kolv::SerializeState(*second) != once)
            std::abort();
    }
    return 0;
}
