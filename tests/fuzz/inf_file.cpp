// Setup information files as a user or a damaged disk may leave them: the reader takes any bytes, and
// what it answers can be walked as the driver package's programs walk it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/usbdriver/Inf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const usbdriver::InfFile inf = usbdriver::InfFile::Parse(text);
    if (const auto* makers = inf.Section("Manufacturer")) {
        for (const auto& maker : *makers) {
            if (maker.fields.empty())
                std::abort();
            if (const auto* models = inf.Section(maker.fields.front())) {
                for (const auto& model : *models) {
                    if (model.fields.empty())
                        std::abort();
                }
            }
        }
    }
    for (const char* section : {"Version", "DestinationDirs", "_Install1", "Strings"})
        for (const auto* entry : inf.Entries(section, "CopyFiles"))
            if (entry->fields.empty())
                std::abort();
    inf.Value("Version", "Signature");
    return 0;
}
