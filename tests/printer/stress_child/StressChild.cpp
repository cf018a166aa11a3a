// A second program on the printer's folder, for the tests that kill it or run it beside another:
//   stress_child kill <folder> <first>      operations first, first+1, ... each acknowledged on stdout
//   stress_child tables <folder> A|B        names one table (A non-fiscal totals, B managerial reports)
//                                           and prints an X reading after each name
//   stress_child ini <file> <prefix> <n>    writes n keys into [Chaves] of an INI file
// Exits 0 when every call succeeded, 1 on the first that did not.
#include "printer/kolvfi32/kolvemu.h"

#include "platform/rtl/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool Ok(int rc) {
    if (rc != 1)
        return false;
    int ack = 0, st1 = 0, st2 = 0, st3 = 0;
    Kolvanta_FI_RetornoImpressoraMFD(&ack, &st1, &st2, &st3);
    return ack == 6 && st1 == 0 && st2 == 0;
}

void Acknowledge(long i) {
    std::string line = std::to_string(i) + "\n";
    // One write per line: what is acknowledged is on the pipe before the next call starts.
    if (::write(1, line.data(), line.size()) != ssize_t(line.size()))
        std::_Exit(2);
}

bool Fail(const std::string& what) {
    std::fprintf(stderr, "stress_child: %s failed\n", what.c_str());
    return false;
}

// Operation i: i % 3 == 0 names the currency "M<i>", 1 prints an X reading, 2 prints a managerial
// report holding the line "L<i>".
bool Operation(long i) {
    std::string n = std::to_string(i);
    switch (i % 3) {
    case 0:
        return Ok(Kolvanta_FI_ProgramaMoedaSingular(("M" + n).c_str())) || Fail("currency " + n);
    case 1:
        return Ok(Kolvanta_FI_LeituraX()) || Fail("reading " + n);
    default:
        return (Ok(Kolvanta_FI_AbreRelatorioGerencialMFD("1")) &&
                Ok(Kolvanta_FI_UsaRelatorioGerencialMFD(("L" + n).c_str())) &&
                Ok(Kolvanta_FI_FechaRelatorioGerencial())) ||
               Fail("report " + n);
    }
}

int Kill(long first) {
    // A report the killed run left open is closed first, as the utility would.
    Kolvanta_FI_FechaRelatorioGerencial();
    for (long i = first; i < first + 40; ++i) {
        if (!Operation(i))
            return 1;
        Acknowledge(i);
    }
    return 0;
}

int Tables(const std::string& which) {
    const bool totals = which == "A";
    for (int i = totals ? 3 : 2; i <= (totals ? 28 : 30); ++i) {
        std::string index = (i < 10 ? "0" : "") + std::to_string(i);
        std::string name = (totals ? "TOT" : "REL") + index;
        int rc = totals ? Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(i, name.c_str())
                        : Kolvanta_FI_NomeiaRelatorioGerencialMFD(index.c_str(), name.c_str());
        if (!Ok(rc))
            return Fail("naming " + name), 1;
        if (!Ok(Kolvanta_FI_LeituraX()))
            return Fail("reading after " + name), 1;
    }
    return 0;
}

int Ini(const char* file, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        std::string key = prefix + std::to_string(i), value = "v" + std::to_string(i);
        if (!WritePrivateProfileStringA("Chaves", key.c_str(), value.c_str(), file))
            return Fail("writing " + key), 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return 64;
    std::string mode = argv[1];
    if (mode == "ini")
        return argc == 5 ? Ini(argv[2], argv[3], std::atoi(argv[4])) : 64;
    KolvEmu_SetBaseDir(argv[2]);
    KolvEmu_SetClock("2026-03-10 10:00:00");
    if (mode == "kill")
        return Kill(std::atol(argv[3]));
    if (mode == "tables")
        return Tables(argv[3]);
    return 64;
}
