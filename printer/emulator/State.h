// The printer's persistent state: identity, clock offset, counters, day state, tables, open documents
// and settings, the fiscal memory and the journal. Its text form (the dump, and the KolvEmu.state of
// earlier versions) is versioned; a text that is not ours, of another version or model, damaged or
// holding a value out of its range is refused as a whole.
#pragma once

#include "printer/emulator/Clock.h"
#include "printer/emulator/Config.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kolv {

struct TaxRate {
    std::string value; // "dddd"; empty: free slot
    bool iss = false;
};

struct PaymentMethod {
    std::string description; // empty: free slot
    int64_t value = 0;       // cents
    int64_t lastValue = 0;
    bool link = false;
};

struct NonFiscalTotal {
    std::string name; // empty: free slot
    int64_t count = 0;
    int64_t value = 0; // cents
};

struct ManagerialReport {
    std::string name; // empty: free slot
    int64_t count = 0;
};

// One document kept in the electronic journal.
struct JournalDocument {
    int64_t coo = 0;
    std::string type; // "LEITURA X", "REDUCAO Z", ...
    DateTime when;
    int user = 1;
    std::vector<std::string> lines;
};

// One record of the fiscal memory, written by each Z reduction.
struct FiscalRecord {
    int64_t crz = 0;
    int64_t coo = 0;
    DateTime when;
    int64_t grandTotal = 0; // cents
};

struct PrinterState {
    static constexpr int kVersion = 1;
    static constexpr int kRates = 16;
    static constexpr int kPayments = 20;
    static constexpr int kReports = 30;
    static constexpr int kUsers = 10;

    std::string model;
    std::string serial;
    std::string firmware;

    int64_t clockOffset = 0; // seconds added to the PC's time
    bool daylightSaving = false;

    int64_t coo = 0, crz = 0, cro = 0;
    int64_t grandTotal = 0; // cents
    int64_t reductionsLeft = 0;
    std::optional<DateTime> lastZ;
    std::optional<DateTime> lastDocument;
    std::string movementDate = "000000"; // ddmmyy of the first movement since the last Z
    bool zBlocksDay = false;             // the last Z closed its own day: no fiscal document until midnight
    std::optional<std::string> mfdFreePercent; // fixed by KolvEmu.ini; otherwise computed from use
    int64_t journalBytes = 0;
    int64_t journalCapacity = 8 * 1024 * 1024;
    int users = 1; // journal users registered; new documents belong to the last one

    std::vector<FiscalRecord> fiscalMemory;
    // During a library call only the document still open (without its earlier lines) and the new ones;
    // the rest stays on disk. Whole in the text form.
    std::vector<JournalDocument> journal;

    std::array<TaxRate, kRates> rates;
    std::array<PaymentMethod, kPayments> payments;
    std::vector<NonFiscalTotal> nonFiscal; // 30 on journal models, 50 on matrix models
    std::array<ManagerialReport, kReports> reports;

    bool couponOpen = false;
    bool paymentPhase = false;
    bool nonFiscalOpen = false;
    int managerialOpen = 0;              // index of the open managerial report, 0: none
    int64_t openDocumentCoo = 0;         // COO of the journal document still being printed, 0: none
    bool lastCouponCancellable = false;  // the last document is a fiscal coupon that may be cancelled
    bool lastReceiptCancellable = false; // the same for a non-fiscal receipt
    bool extendedReturn = false;

    int lineSpacing = 0;
    int couponSpacing = 8;
    bool cutTotal = true;
    bool guillotine = true;
    std::string currencySingular = "Real";
    std::string currencyPlural = "Reais";
    int drawer = 1;                       // 1 closed, 0 open
    std::optional<DateTime> drawerOpened; // when AcionaGaveta opened it (for the automatic close)

    // The document flags of [Conditions] last applied, so that a changed KolvEmu.ini is applied once.
    std::string appliedConditions;

    // The printer's time now.
    DateTime Now() const { return DateTime::FromSerial(PcNow().Serial() + clockOffset); }
};

// A new printer as KolvEmu.ini seeds it.
PrinterState NewState(const EmuConfig& cfg);
// The flags of [Conditions] that open documents, as stored in appliedConditions.
std::string ConditionsKey(const EmuConfig& cfg);
// Applies the document flags of [Conditions] to the state.
void ApplyConditions(PrinterState& state, const EmuConfig& cfg);

class IniData;

// One "[Section] Key=value" of the state outside its two growing parts, the fiscal memory and the
// journal, in the text form's order.
struct StateEntry {
    std::string section, key, value;
};
std::vector<StateEntry> StateEntries(const PrinterState& state);
// Reads every entry of StateEntries into `state`; the reason of a refusal.
std::optional<std::string> ReadStateEntries(const IniData& ini, PrinterState& state);
// A record or a document of the growing parts, nullopt when a value is out of its range. `stamp` is
// ddmmyyhhmmss.
std::optional<FiscalRecord> CheckedFiscalRecord(int64_t crz, int64_t coo, int64_t grandTotal,
                                                std::string_view stamp);
std::optional<JournalDocument> CheckedJournalDocument(int64_t coo, int64_t user, std::string_view stamp,
                                                      std::string type);

std::string SerializeState(const PrinterState& state);
// Whether `text` starts as SerializeState's text does.
bool IsStateText(std::string_view text);
// The entries as INI text under a note, without the fiscal memory and the journal: not a state text.
std::string StateView(const PrinterState& state);
bool IsStateView(std::string_view text);
// The state, or the reason the text is refused.
std::variant<PrinterState, std::string> ParseState(std::string_view text);

} // namespace kolv
