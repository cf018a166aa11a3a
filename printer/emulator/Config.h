// KolvEmu.ini: which printer is attached and how it behaves. Every value is optional; a value that
// cannot be used is ignored (with a note for the log) and its default kept.
#pragma once

#include "printer/emulator/Clock.h"
#include "printer/emulator/Models.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolv {

enum class Paper { Ok, Low, End };
enum class ChequeUnit { None, Print, PrintCmc7 };
enum class RetornoMode { Ok, Missing, Unwritable, NoMemoriaLine, Garbage };

struct FaultRule {
    std::string function; // short name ("AbrePortaSerial") or "*"
    int rc = 1;
    std::optional<int> ack, st1, st2, st3;
    int times = -1;    // how many times it answers; -1: always
    int after = 0;     // matching calls let through first
    bool exec = false; // the command runs; only its answer is replaced
};

struct EmuConfig {
    // [Printer]
    std::string model = "VantelFI";
    std::string port = "USB"; // USB, COM1..COM9 or NONE
    bool power = true;
    std::optional<std::string> serial;
    std::optional<std::string> firmware;
    std::optional<bool> cutter;
    std::optional<ChequeUnit> chequeUnit; // nullopt: what the model has
    bool chequeInserted = true;
    std::string cmc7 = "<00100013<0180000015>712345678901:"; // what the cheque reader reads
    std::optional<int> drawer = 1;                           // 1 closed, 0 open; nullopt: no drawer
    int64_t drawerAutoClose = 0;       // seconds after which an opened drawer reads closed again; 0: never
    bool municipalRegistration = true; // without it ISS rates cannot be programmed
    int64_t minCouponSpacing = 0;
    bool daylightSaving = false;
    int64_t clockOffsetSeconds = 0;
    // [Conditions]
    Paper paper = Paper::Ok;
    bool coverOpen = false;
    bool clockError = false;
    bool cmosError = false;
    bool couponOpen = false;
    bool nonFiscalOpen = false;
    bool managerialOpen = false;
    bool mfdAbsent = false;
    // [Counters]: seeds of a new state
    int64_t coo = 123;
    int64_t crz = 42;
    int64_t cro = 1;
    int64_t reductionsLeft = 1783;
    std::optional<DateTime> lastZ;
    std::string movementDate = "000000";
    std::optional<DateTime> lastDocument;
    std::optional<std::string> mfdFreePercent; // "dd,dd"
    int64_t journalCapacity = 8 * 1024 * 1024; // bytes
    int64_t users = 1;
    bool cancellableCoupon = false;  // the last document is a fiscal coupon that may still be cancelled
    bool cancellableReceipt = false; // the same for a non-fiscal receipt
    // [Faults]
    std::vector<FaultRule> rules;
    std::map<std::string, std::string> outBytes; // upper-case short name (".2" for a second buffer)
    std::map<std::string, std::vector<int>> intValues;
    RetornoMode retorno = RetornoMode::Ok;
    std::vector<std::string> unsupported;
    int delayMs = 0;

    std::vector<std::string> notes; // values ignored, for the log

    const ModelInfo& Model() const;
    ChequeUnit Cheque() const;
};

EmuConfig ParseConfig(std::string_view text);

// "Kolvanta_FI_AbrePortaSerial" and "abreportaserial" both give "ABREPORTASERIAL".
std::string FunctionKey(std::string_view name);

} // namespace kolv
