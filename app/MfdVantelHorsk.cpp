// The type-E register libraries, bound at the call: the two export the same name, so neither may be
// linked to the program, and each is looked for in the program's folder only.
#include "app/MfdVantelHorsk.h"

#include "platform/win32/win32.h"
#include "printer/kolvmfd/kolvmfd.h"

namespace app {

namespace {

using TGeraRegistrosTipoE = decltype(&KolvGeraRegistrosTipoE);

// The library for one call: freed however the call ends.
class TBiblioteca {
public:
    explicit TBiblioteca(const vcl::AnsiString& Arquivo) : modulo_(LoadLibraryA(Arquivo.c_str())) {}
    ~TBiblioteca() {
        if (modulo_)
            FreeLibrary(modulo_);
    }
    TBiblioteca(const TBiblioteca&) = delete;
    TBiblioteca& operator=(const TBiblioteca&) = delete;

    HMODULE Modulo() const { return modulo_; }

private:
    HMODULE modulo_;
};

} // namespace

const char* BibliotecaTipoE(TModeloTipoE Modelo) {
    return Modelo == TModeloTipoE::VantelHorsk ? "KolvMFD.dll" : "KolvMFD2.dll";
}

int GeraRegistrosTipoE(TModeloTipoE Modelo, const vcl::AnsiString& Pasta, const TArgumentosTipoE& a) {
    const vcl::AnsiString nome = BibliotecaTipoE(Modelo);
    TBiblioteca biblioteca(Pasta + nome);
    if (!biblioteca.Modulo())
        throw EBibliotecaTipoE("Não foi possível carregar a biblioteca "_ansi + nome + ".");
    auto funcao = reinterpret_cast<TGeraRegistrosTipoE>(
        reinterpret_cast<void*>(GetProcAddress(biblioteca.Modulo(), "KolvGeraRegistrosTipoE")));
    if (!funcao)
        throw EBibliotecaTipoE("A biblioteca "_ansi + nome +
                               " não tem a função KolvGeraRegistrosTipoE."_ansi);
    return funcao(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13],
                  a[14], a[15], a[16], a[17], a[18], a[19], a[20]);
}

} // namespace app
