// [Formato] cheque layouts and the cheque's values as KOLVFI32.ini and the utility hand them over: the
// first text is a layout, the second a value, the rest the payee, the city and the message. Each is
// read or refused, and a cheque drawn stays on its grid.
#include "printer/emulator/Cheque.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        size_t nl = input.find('\n', at);
        parts.push_back(input.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        if (nl == std::string_view::npos || parts.size() == 5)
            break;
        at = nl + 1;
    }
    parts.resize(5);
    auto layout = kolv::ParseLayout(parts[0]);
    auto cents = kolv::ParseChequeValue(parts[1]);
    if (cents) {
        if (*cents < 0)
            std::abort();
        kolv::AmountInWords(*cents, "Real", "Reais");
    }
    if (layout && cents) {
        kolv::ChequeText text;
        text.cents = *cents;
        text.payee = std::string(parts[2]);
        text.city = std::string(parts[3]);
        text.message = std::string(parts[4]);
        text.messageOnBack = size % 2 == 1;
        text.date = kolv::DateTime{2026, 3, 10};
        auto drawn = kolv::DrawCheque(*layout, text);
        if (auto* lines = std::get_if<std::vector<std::string>>(&drawn)) {
            for (const std::string& l : *lines)
                if (l.size() > size_t(kolv::kChequeColumns) + 4)
                    std::abort();
        }
    }
    return 0;
}
