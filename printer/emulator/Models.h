// The catalogue of printer models the emulator can stand in for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolv {

enum class ChequeCommand { None, Cheque, ChequeMFD, ChequeMFDEx };

struct ModelInfo {
    std::string name;
    bool journal = true; // the MFD command set with the electronic journal; false: the older matrix set
    ChequeCommand cheque = ChequeCommand::None;
    bool cmc7 = false;
    bool cutter = true;
    int paymentNameLength = 16; // 0: no payment programming on this model
    int nonFiscalNameLength = 19;
    int managerialNameLength = 17; // 0: no managerial reports
    int nonFiscalSlots = 30;
    std::string serialCode;               // two letters in the default serial number
    std::vector<std::string> unsupported; // functions that answer -30
};

const std::vector<ModelInfo>& Models();
// nullptr for a name not in the catalogue (compared without regard to letter case).
const ModelInfo* FindModel(std::string_view name);

} // namespace kolv
