// KolvGeraRegistrosTipoE over the emulator's download reader. Built twice; KOLVMFD_TAG names the build.
#include "printer/kolvmfd/kolvmfd.h"

#include "printer/emulator/Files.h"
#include "printer/emulator/Journal.h"
#include "printer/emulator/Text.h"

#ifndef KOLVMFD_TAG
#error "KOLVMFD_TAG must name the library"
#endif

namespace {

// Answers nullopt for a null or empty name, which Generate turns into -2 before it touches a file.
std::optional<kolv::fs::path> PathOf(const char* name) {
    if (!name || !*name)
        return std::nullopt;
    std::string n(name);
    // Drops a drive prefix, which means nothing on Linux: a name starting with "C:" goes on from
    // its third character, and a bare "C:" becomes "/".
    if (n.size() >= 2 && n[1] == ':')
        n = n.substr(2).empty() ? "/" : n.substr(2);
    return kolv::ResolvePath(kolv::fs::current_path(), n);
}

// "ddmmyyyy"; nullopt when unreadable.
std::optional<kolv::DateTime> Day(const char* text) {
    // A null text is read as empty and so fails the length test below.
    std::string t = kolv::Trim(text ? text : "");
    if (t.size() != 8 || !kolv::AllDigits(t))
        return std::nullopt;
    // Reorders the digits for the ISO parser: "05032024" becomes "2024-03-05 00:00:00".
    return kolv::ParseIso(t.substr(4, 4) + "-" + t.substr(2, 2) + "-" + t.substr(0, 2) + " 00:00:00");
}

int Generate(const char* source, const char* target, const char* first, const char* last, const char* company,
             const char* address) {
    // A null date opens the range on that side. An empty string is not null: it goes through Day,
    // is refused there and ends in -2.
    auto from = first ? Day(first) : kolv::DateTime{1, 1, 1};
    auto to = last ? Day(last) : kolv::DateTime{9999, 12, 31};
    auto in = PathOf(source);
    auto out = PathOf(target);
    if (!in || !out || !from || !to)
        return -2;
    auto bytes = kolv::ReadWholeFile(*in);
    if (!bytes)
        return -1;
    auto file = kolv::ReadMfd(*bytes);
    if (!file)
        return -1;
    std::string text =
        kolv::TypeERegister(*file, *from, *to, company ? company : "", address ? address : "", KOLVMFD_TAG);
    return kolv::WriteFileAtomic(*out, text) ? 1 : -1;
}

} // namespace

extern "C" int KolvGeraRegistrosTipoE(const char* arquivoMfd, const char* arquivoDestino,
                                      const char* dataInicial, const char* dataFinal, const char* razaoSocial,
                                      const char* endereco, const char*, const char*, const char*,
                                      const char*, const char*, const char*, const char*, const char*,
                                      const char*, const char*, const char*, const char*, const char*,
                                      const char*, const char*) {
    // An exception must not cross the C boundary into the caller, so it becomes -1, the same
    // answer as a file failure.
    try {
        return Generate(arquivoMfd, arquivoDestino, dataInicial, dataFinal, razaoSocial, endereco);
    } catch (...) {
        return -1;
    }
}
