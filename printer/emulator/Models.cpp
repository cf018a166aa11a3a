/*
 * Holds the fixed catalogue of printer models and finds an entry by name. Two local helpers build
 * the entries, one for models with the electronic journal and one for the older matrix set, so
 * each call states just what differs within its group. Other code reads these entries to decide
 * which commands, name lengths and slots apply.
 */
#include "printer/emulator/Models.h"

#include "printer/emulator/Text.h"

namespace kolv {

const std::vector<ModelInfo>& Models() {
    // The list is built on the first call and kept for the rest of the run, so references to it
    // and the pointers from FindModel stay valid. Initialisation of a local static is thread-safe.
    static const std::vector<ModelInfo> models = [] {
        std::vector<ModelInfo> m;
        auto journal = [&](std::string name, ChequeCommand cheque, bool cmc7, int pay, int cnf, int mgr,
                           std::string code) {
            ModelInfo info;
            info.name = std::move(name);
            info.cheque = cheque;
            info.cmc7 = cmc7;
            info.paymentNameLength = pay;
            info.nonFiscalNameLength = cnf;
            info.managerialNameLength = mgr;
            info.serialCode = std::move(code);
            m.push_back(info);
        };
        auto matrix = [&](std::string name, ChequeCommand cheque, std::string code) {
            ModelInfo info;
            info.name = std::move(name);
            info.journal = false;
            info.cheque = cheque;
            info.cutter = false;
            // Zero lengths mark features that a matrix model lacks, as ModelInfo describes. `cmc7`
            // keeps its default of false.
            info.paymentNameLength = 0;
            info.nonFiscalNameLength = 19;
            info.managerialNameLength = 0;
            info.nonFiscalSlots = 50;
            info.serialCode = std::move(code);
            m.push_back(info);
        };
        journal("VantelFI", ChequeCommand::None, false, 16, 19, 17, "VT");
        journal("HorskFI", ChequeCommand::ChequeMFD, false, 16, 19, 17, "HK");
        journal("JelvoFI", ChequeCommand::ChequeMFDEx, true, 15, 15, 15, "JV");
        journal("OutroFI", ChequeCommand::None, false, 15, 15, 15, "OT");
        journal("VorneFI", ChequeCommand::None, false, 15, 15, 15, "VR");
        // back() is the entry added just above. A model inserted between the two statements would
        // take over this list.
        m.back().unsupported = {
            "AtivaDesativaCorteTotalMFD", "AtivaDesativaGuilhotinaMFD", "DownloadMFD", "FormatoDadosMFD",
            "EspacoEntreLinhas",          "LinhasEntreCupons"};
        matrix("SefraFI", ChequeCommand::Cheque, "SF");
        matrix("SefraFI2", ChequeCommand::Cheque, "S2");
        matrix("QuimoFI", ChequeCommand::ChequeMFD, "QM");
        matrix("TovikFI", ChequeCommand::None, "TK");
        matrix("RalumFI", ChequeCommand::None, "RL");
        return m;
    }();
    return models;
}

const ModelInfo* FindModel(std::string_view name) {
    for (const ModelInfo& m : Models())
        if (IEquals(m.name, name))
            return &m;
    return nullptr;
}

} // namespace kolv
