// A journal download as a user may hand it to the reports: any file at all. The reader must refuse
// what is not a download; what it accepts must be written back unchanged and turned into every report.
#include "printer/emulator/Journal.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto file = kolv::ReadMfd(bytes);
    if (!file)
        return 0;
    std::string once = kolv::WriteMfd(*file);
    auto again = kolv::ReadMfd(once);
    if (!again || kolv::WriteMfd(*again) != once)
        std::abort();
    for (int kind = 0; kind < 3; ++kind) {
        auto range = kolv::ParseRange(kind, file->initial, file->final);
        if (!range)
            continue;
        auto selected = kolv::Select(file->documents, *range, file->user);
        (void)kolv::TextReport(*file, selected);
        (void)kolv::RtfReport(*file, selected);
    }
    (void)kolv::TypeERegister(*file, kolv::DateTime{2000, 1, 1}, kolv::DateTime{2060, 12, 31}, "Empresa",
                              "Rua", "KolvMFD");
    return 0;
}
