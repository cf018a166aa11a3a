// Retorno.txt as the library, a damaged disk or another program may leave it: the utility reads the
// reductions left from it; any bytes give a text of at most four characters, or the one it had.
#include "app/UFerrinax2.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vcl::TMemoryStream stream;
    stream.WriteBuffer(data, int32_t(size));
    stream.SetPosition(0);
    vcl::TStringList retorno;
    retorno.LoadFromStream(stream);
    vcl::AnsiString reducoes = app::ReducoesNoRetorno(retorno, "1783");
    if (reducoes.size() > 4)
        std::abort();
    int32_t value = 0;
    vcl::TryStrToInt(reducoes, value);
    return 0;
}
