// A stand-in for a type-E library, copied into a test's program folder under the real library's name: it
// writes each call, with its 21 arguments ("NULL" for none), to KolvTipoE.log beside itself and hands the
// call on to the library of the same name in $FERRINAX_BIN_DIR.
#include "printer/kolvmfd/kolvmfd.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string OwnPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnPath), &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

} // namespace

extern "C" int KolvGeraRegistrosTipoE(const char* a1, const char* a2, const char* a3, const char* a4,
                                      const char* a5, const char* a6, const char* a7, const char* a8,
                                      const char* a9, const char* a10, const char* a11, const char* a12,
                                      const char* a13, const char* a14, const char* a15, const char* a16,
                                      const char* a17, const char* a18, const char* a19, const char* a20,
                                      const char* a21) {
    const char* args[21] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11,
                            a12, a13, a14, a15, a16, a17, a18, a19, a20, a21};
    std::string self = OwnPath();
    size_t slash = self.find_last_of('/');
    std::string folder = self.substr(0, slash + 1);
    std::string name = self.substr(slash + 1);

    std::string line = name + " KolvGeraRegistrosTipoE(";
    for (int i = 0; i < 21; ++i) {
        if (i)
            line += ", ";
        line += args[i] ? "\"" + std::string(args[i]) + "\"" : std::string("NULL");
    }
    line += ")";

    int rc = -100; // the real library could not be reached
    if (const char* bin = std::getenv("FERRINAX_BIN_DIR")) {
        if (void* real = dlopen((std::string(bin) + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL)) {
            using Fn = decltype(&KolvGeraRegistrosTipoE);
            if (auto fn = reinterpret_cast<Fn>(dlsym(real, "KolvGeraRegistrosTipoE")))
                rc = fn(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19,
                        a20, a21);
            dlclose(real);
        }
    }
    std::ofstream(folder + "KolvTipoE.log", std::ios::app | std::ios::binary) << line << " = " << rc << "\n";
    return rc;
}
