/*
 * Turns a PrinterState into text and back, and builds a fresh one from an EmuConfig. StateEntries
 * lists the fixed-size part as section, key and value; SerializeState and StateView both print
 * that list, and SerializeState alone adds the fiscal memory, the journal and the closing marker.
 * ParseState goes the other way: first line, closing marker, ReadStateEntries, then the two
 * growing parts. Helpers signal bad input by throwing ParseError, which the two readers turn into
 * a returned reason. Writer and reader agree only through matching section names, key names and
 * field order.
 */
#include "printer/emulator/State.h"

#include "printer/emulator/Ini.h"
#include "printer/emulator/Text.h"

namespace kolv {

namespace {

const char kMagic[] = "KolvEmu.state";

// Only the outer quotes are added here; Unquote strips exactly these two and then undoes the
// escaping.
std::string Quote(std::string_view s) {
    return "\"" + Escape(s) + "\"";
}

// Builds the numbered part of keys such as Rate01, for writer and reader alike, so a change of
// width would affect both.
std::string Num2(int i) {
    return ZeroPad(i, 2);
}

// ddmmyyhhmmss as a number (leading zeros dropped).
int64_t StampNumber(const DateTime& t) {
    // The result is dereferenced unchecked, which relies on DdmmyyHhmmss giving digits alone.
    // 040812093000 becomes 40812093000.
    return *ParseInt(t.DdmmyyHhmmss());
}

// Inverse of StampNumber: padding to 12 digits restores a dropped zero, so 40812093000 reads as
// 040812093000 again. The upper bound is the largest 12-digit number.
std::optional<DateTime> StampFromNumber(int64_t v) {
    if (v < 0 || v > 999999999999LL)
        return std::nullopt;
    return ParseDdmmyyHhmmss(ZeroPad(v, 12));
}

std::string StampText(const std::optional<DateTime>& t) {
    return t ? t->DdmmyyHhmmss() : "none";
}

// Thrown by StateReader and caught in ParseState and ReadStateEntries. It has no standard
// exception base, so a handler for std::exception would not catch it.
struct ParseError {
    std::string reason;
};

// Typed access to the parsed sections. A getter either returns a checked value or throws a
// ParseError naming section.key, so callers need no test after each read.
class StateReader {
public:
    explicit StateReader(const IniData& ini) : ini_(ini) {}

    // The other getters read through here, so an absent key gives "missing" while a malformed
    // value gives "bad".
    std::string Raw(const char* section, const std::string& key) {
        auto v = ini_.Get(section, key);
        if (!v)
            throw ParseError{"missing " + std::string(section) + "." + key};
        return *v;
    }
    // Both bounds are inclusive; text that is no number and a number out of range give the same
    // error.
    int64_t Int(const char* section, const std::string& key, int64_t lo, int64_t hi) {
        std::string v = Raw(section, key);
        auto n = ParseInt(v);
        if (!n || *n < lo || *n > hi)
            throw ParseError{"bad " + std::string(section) + "." + key};
        return *n;
    }
    // Only 0 and 1 pass; a 2 is an error, not true.
    bool Bool(const char* section, const std::string& key) { return Int(section, key, 0, 1) != 0; }
    // An empty stamp must be spelled "none", as StampText writes it; leaving the key out is an
    // error.
    std::optional<DateTime> Stamp(const char* section, const std::string& key) {
        std::string v = Raw(section, key);
        if (v == "none")
            return std::nullopt;
        auto t = ParseDdmmyyHhmmss(v);
        if (!t)
            throw ParseError{"bad " + std::string(section) + "." + key};
        return t;
    }
    // The length test comes first because a lone quote is both front and back; it also keeps
    // size() - 2 from wrapping around.
    static std::string Unquote(const std::string& v, const std::string& what) {
        if (v.size() < 2 || v.front() != '"' || v.back() != '"')
            throw ParseError{"bad " + what};
        return Unescape(std::string_view(v).substr(1, v.size() - 2));
    }
    std::string Quoted(const char* section, const std::string& key) {
        return Unquote(Raw(section, key), std::string(section) + "." + key);
    }
    // "a,b,...,\"text\"": `count` integers then a quoted text that may hold commas.
    std::vector<int64_t> Record(const char* section, const std::string& key, size_t count,
                                std::string& text) {
        std::string v = Raw(section, key);
        std::vector<int64_t> values;
        size_t pos = 0;
        for (size_t i = 0; i < count; ++i) {
            // Only the first `count` commas separate fields. With count 3, 0,150,20,"a, b" gives
            // 0, 150 and 20, and the comma inside the text is never searched for.
            size_t comma = v.find(',', pos);
            if (comma == std::string::npos)
                throw ParseError{"bad " + std::string(section) + "." + key};
            auto n = ParseInt(std::string_view(v).substr(pos, comma - pos));
            if (!n || *n < 0 || *n > 99999999999999999LL)
                throw ParseError{"bad " + std::string(section) + "." + key};
            values.push_back(*n);
            pos = comma + 1;
        }
        // pos is now just past the last separator. If nothing follows, the rest is empty and
        // Unquote refuses it.
        text = Unquote(v.substr(pos), std::string(section) + "." + key);
        return values;
    }

private:
    // Held by reference, so the IniData must outlive the reader.
    const IniData& ini_;
};

// Empty is allowed; otherwise exactly four digits, so "0700" passes and "700" does not.
bool ValidRateValue(std::string_view v) {
    return v.empty() || (v.size() == 4 && AllDigits(v));
}

} // namespace

// Three flag digits, then the drawer value or "-" when it is unset. An open coupon alone with no
// drawer gives "100-"; with drawer 1 it gives "1001".
std::string ConditionsKey(const EmuConfig& cfg) {
    return std::string(cfg.couponOpen ? "1" : "0") + (cfg.nonFiscalOpen ? "1" : "0") +
           (cfg.managerialOpen ? "1" : "0") + (cfg.drawer ? std::to_string(*cfg.drawer) : "-");
}

// Forces the configured document flags and drawer onto a state and stores the matching key, so
// that the key of a later config can be compared with it.
void ApplyConditions(PrinterState& state, const EmuConfig& cfg) {
    state.couponOpen = cfg.couponOpen;
    // A closed coupon cannot be in its payment phase; an open one keeps the phase it had.
    if (!cfg.couponOpen)
        state.paymentPhase = false;
    state.nonFiscalOpen = cfg.nonFiscalOpen;
    // managerialOpen holds a report number, with 0 for none. A report already open keeps its
    // number; otherwise report 1 is opened.
    state.managerialOpen = cfg.managerialOpen ? (state.managerialOpen ? state.managerialOpen : 1) : 0;
    // An unset drawer becomes 0 here, while the key still tells it apart from a configured 0.
    state.drawer = cfg.drawer.value_or(0);
    state.appliedConditions = ConditionsKey(cfg);
}

// Configured values win; serial, firmware and cutter fall back to defaults, the serial and cutter
// ones depending on the model.
PrinterState NewState(const EmuConfig& cfg) {
    const ModelInfo& model = cfg.Model();
    PrinterState s;
    s.model = model.name;
    // Without a configured serial one is built around the model's serialCode, with a longer tail
    // for models that have a journal.
    if (cfg.serial)
        s.serial = *cfg.serial;
    else if (model.journal)
        s.serial = "KL" + model.serialCode + "0408" + "0000" + "00012345";
    else
        s.serial = "KL" + model.serialCode + "040812345";
    s.firmware = cfg.firmware ? *cfg.firmware : "010300";
    s.clockOffset = cfg.clockOffsetSeconds;
    s.daylightSaving = cfg.daylightSaving;
    s.coo = cfg.coo;
    s.crz = cfg.crz;
    s.cro = cfg.cro;
    s.reductionsLeft = cfg.reductionsLeft;
    s.lastZ = cfg.lastZ;
    s.lastDocument = cfg.lastDocument;
    s.movementDate = cfg.movementDate;
    s.mfdFreePercent = cfg.mfdFreePercent;
    s.journalCapacity = cfg.journalCapacity;
    s.users = int(cfg.users);
    s.lastCouponCancellable = cfg.cancellableCoupon;
    s.lastReceiptCancellable = cfg.cancellableReceipt;

    // Pairs of rate value and iss flag; only the last has the flag set. The values keep to the
    // four digits ValidRateValue asks for, and later slots stay at their defaults.
    const char* rates[][2] = {{"1800", "0"}, {"1200", "0"}, {"0700", "0"}, {"2500", "0"}, {"0500", "1"}};
    for (size_t i = 0; i < std::size(rates); ++i)
        s.rates[i] = TaxRate{rates[i][0], rates[i][1][0] == '1'};
    s.payments[0] = PaymentMethod{"Dinheiro", 0, 0, false};
    s.payments[1] = PaymentMethod{"Cheque", 0, 0, false};
    s.payments[2] = PaymentMethod{"Cartao", 0, 0, true};
    // Must run before the names below are stored, and the model needs at least two slots.
    // ReadStateEntries later insists on exactly this size.
    s.nonFiscal.resize(size_t(model.nonFiscalSlots));
    s.nonFiscal[0].name = "Sangria";
    s.nonFiscal[1].name = "Suprimento";
    s.reports[0].name = "RELATORIO GERAL";
    // The config can switch a cutter off but cannot give one to a model without it.
    s.cutTotal = model.cutter && cfg.cutter.value_or(true);
    s.guillotine = s.cutTotal;
    // Fills the document flags, the drawer and appliedConditions, which nothing above sets.
    ApplyConditions(s, cfg);
    return s;
}

// The order here is the order in the file. Each key that ReadStateEntries asks for has to be
// written here under the same section, or loading fails with "missing".
std::vector<StateEntry> StateEntries(const PrinterState& s) {
    std::vector<StateEntry> out;
    std::string section;
    // A text starting with "[" only sets the section for the entries after it; anything else
    // becomes an entry. The text must not be empty, since front() is read.
    auto line = [&](const std::string& text) {
        if (text.front() == '[') {
            section = text.substr(1, text.size() - 2);
            return;
        }
        // Splitting at the first "=" keeps any later one inside the value.
        size_t eq = text.find('=');
        out.push_back(StateEntry{section, text.substr(0, eq), text.substr(eq + 1)});
    };
    auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    line("[State]");
    line("Version=" + std::to_string(PrinterState::kVersion));
    line("Model=" + Quote(s.model));
    line("Serial=" + Quote(s.serial));
    line("Firmware=" + Quote(s.firmware));
    line("[Clock]");
    line("Offset=" + std::to_string(s.clockOffset));
    line("DaylightSaving=" + b(s.daylightSaving));
    line("[Counters]");
    line("COO=" + std::to_string(s.coo));
    line("CRZ=" + std::to_string(s.crz));
    line("CRO=" + std::to_string(s.cro));
    line("GT=" + std::to_string(s.grandTotal));
    line("ReductionsLeft=" + std::to_string(s.reductionsLeft));
    line("LastZ=" + StampText(s.lastZ));
    line("LastDocument=" + StampText(s.lastDocument));
    line("MovementDate=" + s.movementDate);
    line("ZBlocksDay=" + b(s.zBlocksDay));
    // The word "computed" stands for an unset percentage, so the reader can tell it from a fixed
    // one.
    line("MfdFreePercent=" + (s.mfdFreePercent ? *s.mfdFreePercent : std::string("computed")));
    line("JournalBytes=" + std::to_string(s.journalBytes));
    line("JournalCapacity=" + std::to_string(s.journalCapacity));
    line("Users=" + std::to_string(s.users));
    line("[Rates]");
    // Keys count from 1 and the array from 0, so Rate01 is rates[0]. The flag goes first because
    // Record expects the integers before the quoted text.
    for (int i = 0; i < PrinterState::kRates; ++i)
        line("Rate" + Num2(i + 1) + "=" + b(s.rates[size_t(i)].iss) + "," + Quote(s.rates[size_t(i)].value));
    line("[Payments]");
    for (int i = 0; i < PrinterState::kPayments; ++i) {
        const PaymentMethod& p = s.payments[size_t(i)];
        line("Payment" + Num2(i + 1) + "=" + b(p.link) + "," + std::to_string(p.value) + "," +
             std::to_string(p.lastValue) + "," + Quote(p.description));
    }
    line("[NonFiscal]");
    // The number of slots depends on the model, so it is stored and checked against the model on
    // reading.
    line("Count=" + std::to_string(s.nonFiscal.size()));
    for (size_t i = 0; i < s.nonFiscal.size(); ++i) {
        const NonFiscalTotal& t = s.nonFiscal[i];
        line("Total" + Num2(int(i + 1)) + "=" + std::to_string(t.count) + "," + std::to_string(t.value) +
             "," + Quote(t.name));
    }
    line("[Reports]");
    for (int i = 0; i < PrinterState::kReports; ++i) {
        const ManagerialReport& r = s.reports[size_t(i)];
        line("Report" + Num2(i + 1) + "=" + std::to_string(r.count) + "," + Quote(r.name));
    }
    line("[Documents]");
    line("CouponOpen=" + b(s.couponOpen));
    line("PaymentPhase=" + b(s.paymentPhase));
    line("NonFiscalOpen=" + b(s.nonFiscalOpen));
    line("ManagerialOpen=" + std::to_string(s.managerialOpen));
    line("OpenDocument=" + std::to_string(s.openDocumentCoo));
    line("CancellableCoupon=" + b(s.lastCouponCancellable));
    line("CancellableReceipt=" + b(s.lastReceiptCancellable));
    // Written unquoted, as ConditionsKey yields only digits and "-" and the reader takes the value
    // raw.
    line("AppliedConditions=" + s.appliedConditions);
    line("[Settings]");
    line("ExtendedReturn=" + b(s.extendedReturn));
    line("LineSpacing=" + std::to_string(s.lineSpacing));
    line("CouponSpacing=" + std::to_string(s.couponSpacing));
    line("CutTotal=" + b(s.cutTotal));
    line("Guillotine=" + b(s.guillotine));
    line("CurrencySingular=" + Quote(s.currencySingular));
    line("CurrencyPlural=" + Quote(s.currencyPlural));
    line("Drawer=" + std::to_string(s.drawer));
    line("DrawerOpened=" + StampText(s.drawerOpened));
    return out;
}

// Here the stamp takes the quoted place at the end. Index 0 with CRZ 12, COO 345 and total 67890
// gives Z0001=12,345,67890,"040812093000".
std::string FiscalRecordLine(size_t index, const FiscalRecord& z) {
    return "Z" + ZeroPad(int64_t(index + 1), 4) + "=" + std::to_string(z.crz) + "," + std::to_string(z.coo) +
           "," + std::to_string(z.grandTotal) + "," + Quote(z.when.DdmmyyHhmmss());
}

// The one quoted place is taken by the document text, so the stamp travels as a number instead.
std::string JournalLine(size_t index, const JournalDocument& d) {
    // The type and the lines in one quoted text, one per line (line ends are escaped).
    std::string text = d.type;
    // ParseState splits at the same line ends and takes the first piece as the type. A type or
    // line holding a line end itself would come back in more pieces.
    for (const std::string& l : d.lines)
        text += "\n" + l;
    return "Doc" + ZeroPad(int64_t(index + 1), 6) + "=" + std::to_string(d.coo) + "," +
           std::to_string(d.user) + "," + std::to_string(StampNumber(d.when)) + "," + Quote(text);
}

std::string SerializeState(const PrinterState& s) {
    // Has to be the very first line, since IsStateText looks nowhere else.
    std::string out = std::string(kMagic) + "\r\n";
    std::string section;
    auto sectionLine = [&](const std::string& name) { out += "[" + name + "]\r\n"; };
    auto growing = [&] {
        sectionLine("FiscalMemory");
        out += "Count=" + std::to_string(s.fiscalMemory.size()) + "\r\n";
        for (size_t i = 0; i < s.fiscalMemory.size(); ++i)
            out += FiscalRecordLine(i, s.fiscalMemory[i]) + "\r\n";
        sectionLine("Journal");
        out += "Count=" + std::to_string(s.journal.size()) + "\r\n";
        for (size_t i = 0; i < s.journal.size(); ++i)
            out += JournalLine(i, s.journal[i]) + "\r\n";
    };
    for (const StateEntry& e : StateEntries(s)) {
        // Sections are opened when the name changes, so entries of one section must be adjacent.
        // The growing parts come out on leaving Counters, which therefore must not become the last
        // section.
        if (e.section != section) {
            // The two growing parts follow the counters.
            if (section == "Counters")
                growing();
            section = e.section;
            sectionLine(section);
        }
        out += e.key + "=" + e.value + "\r\n";
    }
    // Written last, so a file cut short lacks it and ParseState reports "truncated".
    out += "[End]\r\n";
    return out;
}

// Gives nothing if the stamp is no date or a number is out of range. The CRZ and COO limits equal
// those ReadStateEntries sets for the counters.
std::optional<FiscalRecord> CheckedFiscalRecord(int64_t crz, int64_t coo, int64_t grandTotal,
                                                std::string_view stamp) {
    auto when = ParseDdmmyyHhmmss(stamp);
    if (!when || crz < 0 || crz > 9999 || coo < 0 || coo > 999999 || grandTotal < 0 ||
        grandTotal > 999999999999999999LL)
        return std::nullopt;
    return FiscalRecord{crz, coo, *when, grandTotal};
}

// Users count from 1. The type is taken unchecked and the lines are left empty for the caller to
// fill.
std::optional<JournalDocument> CheckedJournalDocument(int64_t coo, int64_t user, std::string_view stamp,
                                                      std::string type) {
    auto when = ParseDdmmyyHhmmss(stamp);
    if (!when || coo < 0 || coo > 999999 || user < 1 || user > PrinterState::kUsers)
        return std::nullopt;
    return JournalDocument{coo, std::move(type), *when, int(user), {}};
}

// Returns either a complete state or the reason for refusing; a partly read state is never handed
// out.
std::variant<PrinterState, std::string> ParseState(std::string_view text) {
    if (!IsStateText(text))
        return std::string("not a state file");
    IniData ini = IniData::Parse(text, false);
    if (!ini.Find("End"))
        return std::string("truncated");
    try {
        StateReader r(ini);
        PrinterState s;
        // This call catches its own ParseErrors and returns the reason; the handler below serves
        // the reads of the growing parts.
        if (auto error = ReadStateEntries(ini, s))
            return *error;
        // Count drives the loop: a missing record within it is an error, and records beyond it are
        // ignored. The limit of 9999 fits the four-digit keys.
        int64_t records = r.Int("FiscalMemory", "Count", 0, 9999);
        for (int64_t i = 0; i < records; ++i) {
            std::string key = "Z" + ZeroPad(i + 1, 4), stamp;
            auto v = r.Record("FiscalMemory", key, 3, stamp);
            auto record = CheckedFiscalRecord(v[0], v[1], v[2], stamp);
            if (!record)
                return "bad FiscalMemory." + key;
            s.fiscalMemory.push_back(*record);
        }
        int64_t documents = r.Int("Journal", "Count", 0, 999999);
        for (int64_t i = 0; i < documents; ++i) {
            std::string key = "Doc" + ZeroPad(i + 1, 6), text;
            auto v = r.Record("Journal", key, 3, text);
            // The number becomes a date and then text again, because the check takes a stamp as
            // text with its leading zero.
            auto when = StampFromNumber(v[2]);
            std::vector<std::string> parts = Split(text, '\n');
            auto d = when ? CheckedJournalDocument(v[0], v[1], when->DdmmyyHhmmss(), parts[0]) : std::nullopt;
            if (!d)
                return "bad Journal." + key;
            // All pieces after the type are the printed lines; a document without any has just one
            // piece and gets an empty list.
            d->lines.assign(parts.begin() + 1, parts.end());
            s.journal.push_back(std::move(*d));
        }
        return s;
    } catch (const ParseError& e) {
        return e.reason;
    }
}

// Returns nothing on success, else the first problem found. Fields are stored as they are read, so
// after an error the state is half filled and should be dropped. The fiscal memory and journal are
// not touched.
std::optional<std::string> ReadStateEntries(const IniData& ini, PrinterState& s) {
    try {
        StateReader r(ini);
        // Nearly any integer is let in here so that a different version is reported as "unknown
        // version" rather than as a bad value.
        if (r.Int("State", "Version", INT32_MIN, INT32_MAX) != PrinterState::kVersion)
            return std::string("unknown version");
        s.model = r.Quoted("State", "Model");
        const ModelInfo* model = FindModel(s.model);
        if (!model)
            return std::string("unknown model");
        s.model = model->name;
        s.serial = r.Quoted("State", "Serial");
        s.firmware = r.Quoted("State", "Firmware");
        // About a hundred years either way, 3162240000 seconds, which does not fit 32 bits; hence
        // the LL.
        s.clockOffset = r.Int("Clock", "Offset", -100LL * 366 * 86400, 100LL * 366 * 86400);
        s.daylightSaving = r.Bool("Clock", "DaylightSaving");
        s.coo = r.Int("Counters", "COO", 0, 999999);
        s.crz = r.Int("Counters", "CRZ", 0, 9999);
        s.cro = r.Int("Counters", "CRO", 0, 999);
        s.grandTotal = r.Int("Counters", "GT", 0, 999999999999999999LL);
        s.reductionsLeft = r.Int("Counters", "ReductionsLeft", 0, 9999);
        s.lastZ = r.Stamp("Counters", "LastZ");
        s.lastDocument = r.Stamp("Counters", "LastDocument");
        s.movementDate = r.Raw("Counters", "MovementDate");
        // "000000" is let through ahead of the date check as a movement date of its own.
        if (s.movementDate != "000000" && !ParseDdmmyy(s.movementDate))
            return std::string("bad Counters.MovementDate");
        std::string pct = r.Raw("Counters", "MfdFreePercent");
        // For "computed" the field stays as the caller passed it, so the state should be fresh, as
        // in ParseState.
        if (pct != "computed") {
            // Two digits, a comma, two digits, or exactly "100,00": "07,50" passes, "7,50" does
            // not.
            if (pct != "100,00" && !(pct.size() == 5 && AllDigits(pct.substr(0, 2)) && pct[2] == ',' &&
                                     AllDigits(pct.substr(3))))
                return std::string("bad Counters.MfdFreePercent");
            s.mfdFreePercent = pct;
        }
        // Read before JournalBytes because it is the upper bound for it; the order in the file
        // does not matter, as values are looked up by key.
        s.journalCapacity = r.Int("Counters", "JournalCapacity", 1, INT64_MAX);
        s.journalBytes = r.Int("Counters", "JournalBytes", 0, s.journalCapacity);
        s.zBlocksDay = r.Bool("Counters", "ZBlocksDay");
        s.users = int(r.Int("Counters", "Users", 1, PrinterState::kUsers));
        for (int i = 0; i < PrinterState::kRates; ++i) {
            std::string value;
            auto v = r.Record("Rates", "Rate" + Num2(i + 1), 1, value);
            // Record accepts larger integers, so the flag needs its own limit of 0 or 1.
            if (v[0] > 1 || !ValidRateValue(value))
                return "bad Rates.Rate" + Num2(i + 1);
            s.rates[size_t(i)] = TaxRate{value, v[0] == 1};
        }
        for (int i = 0; i < PrinterState::kPayments; ++i) {
            PaymentMethod& p = s.payments[size_t(i)];
            auto v = r.Record("Payments", "Payment" + Num2(i + 1), 3, p.description);
            if (v[0] > 1)
                return "bad Payments.Payment" + Num2(i + 1);
            p.link = v[0] == 1;
            p.value = v[1];
            p.lastValue = v[2];
        }
        int64_t count = r.Int("NonFiscal", "Count", 1, 50);
        // A count that is in range but belongs to another model is refused too, so the slots
        // always match the model just read.
        if (count != model->nonFiscalSlots)
            return std::string("bad NonFiscal.Count");
        s.nonFiscal.resize(size_t(count));
        for (int64_t i = 0; i < count; ++i) {
            NonFiscalTotal& t = s.nonFiscal[size_t(i)];
            auto v = r.Record("NonFiscal", "Total" + Num2(int(i + 1)), 2, t.name);
            t.count = v[0];
            t.value = v[1];
        }
        for (int i = 0; i < PrinterState::kReports; ++i) {
            ManagerialReport& m = s.reports[size_t(i)];
            m.count = r.Record("Reports", "Report" + Num2(i + 1), 1, m.name)[0];
        }
        s.couponOpen = r.Bool("Documents", "CouponOpen");
        s.paymentPhase = r.Bool("Documents", "PaymentPhase");
        s.nonFiscalOpen = r.Bool("Documents", "NonFiscalOpen");
        s.managerialOpen = int(r.Int("Documents", "ManagerialOpen", 0, PrinterState::kReports));
        s.openDocumentCoo = r.Int("Documents", "OpenDocument", 0, 999999);
        s.lastCouponCancellable = r.Bool("Documents", "CancellableCoupon");
        s.lastReceiptCancellable = r.Bool("Documents", "CancellableReceipt");
        s.appliedConditions = r.Raw("Documents", "AppliedConditions");
        s.extendedReturn = r.Bool("Settings", "ExtendedReturn");
        s.lineSpacing = int(r.Int("Settings", "LineSpacing", 0, 255));
        s.couponSpacing = int(r.Int("Settings", "CouponSpacing", 0, 255));
        s.cutTotal = r.Bool("Settings", "CutTotal");
        s.guillotine = r.Bool("Settings", "Guillotine");
        s.currencySingular = r.Quoted("Settings", "CurrencySingular");
        s.currencyPlural = r.Quoted("Settings", "CurrencyPlural");
        s.drawer = int(r.Int("Settings", "Drawer", 0, 1));
        s.drawerOpened = r.Stamp("Settings", "DrawerOpened");
        return std::nullopt;
    } catch (const ParseError& e) {
        return e.reason;
    }
}

// Looks at the first 64 characters only, so the cost does not grow with the journal. The whole
// first line must match, not just its beginning.
bool IsStateText(std::string_view text) {
    std::vector<std::string> lines = SplitLines(text.substr(0, 64));
    return !lines.empty() && lines[0] == kMagic;
}

namespace {
// Opens the text StateView writes and is what IsStateView looks for; the wording after it can
// change without breaking that test.
const char kViewMark[] = "; A view of the printer's memory, KolvEmu.db,";
}

bool IsStateView(std::string_view text) {
    // sizeof counts the closing zero, hence the - 1. A shorter text is simply compared as it is
    // and fails.
    return text.substr(0, sizeof kViewMark - 1) == kViewMark;
}

// Starts with a remark instead of the magic line, so ParseState refuses a view as "not a state
// file".
std::string StateView(const PrinterState& s) {
    std::string out = std::string(kViewMark) +
                      " written after every change; the journal\r\n"
                      "; and the fiscal memory are left out. Changing it changes nothing.\r\n";
    std::string section;
    for (const StateEntry& e : StateEntries(s)) {
        if (e.section != section) {
            section = e.section;
            out += "[" + section + "]\r\n";
        }
        out += e.key + "=" + e.value + "\r\n";
    }
    return out;
}

} // namespace kolv
