// The type-E register libraries: KolvMFD.dll serves the Vantel and Horsk thermal printers, KolvMFD2.dll
// every other model. Both export the same function, so each is loaded on its own, from the program's
// folder only, for the call that needs it.
#pragma once

#include <array>

#include "platform/rtl/SysUtils.h"

namespace app {

enum class TModeloTipoE { VantelHorsk, Outro };

// A library that cannot be loaded, or that lacks KolvGeraRegistrosTipoE; the message names the file.
class EBibliotecaTipoE : public vcl::Exception {
public:
    using Exception::Exception;
};

// The 21 texts KolvGeraRegistrosTipoE takes, nullptr where nothing is passed.
using TArgumentosTipoE = std::array<const char*, 21>;

// "KolvMFD.dll" or "KolvMFD2.dll".
const char* BibliotecaTipoE(TModeloTipoE Modelo);

// Calls KolvGeraRegistrosTipoE of the model's library in Pasta (ending with its separator) and answers
// what it returned. Raises EBibliotecaTipoE when the library or the function is missing.
int GeraRegistrosTipoE(TModeloTipoE Modelo, const vcl::AnsiString& Pasta, const TArgumentosTipoE& Argumentos);

} // namespace app
