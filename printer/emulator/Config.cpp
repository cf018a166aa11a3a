/*
 * Builds an EmuConfig from the text of the INI. Parsing starts from the defaults in EmuConfig, and
 * Reader overwrites a field only when its value is valid; a rejected value leaves the field alone
 * and adds a line to cfg.notes, so one bad entry never stops the rest. Fixed keys are looked up
 * one by one, while [Faults] is walked entry by entry because its keys contain function names.
 * FunctionKey brings those names to a single form, which lookups must use too.
 */
#include "printer/emulator/Config.h"

#include "printer/emulator/Ini.h"
#include "printer/emulator/Text.h"

namespace kolv {

namespace {

// nullopt for any other text lets the caller note it instead of taking it as false.
std::optional<bool> ParseBool(std::string_view v) {
    if (v == "1" || IEquals(v, "true") || IEquals(v, "yes"))
        return true;
    if (v == "0" || IEquals(v, "false") || IEquals(v, "no"))
        return false;
    return std::nullopt;
}

// Couples the lookup of a key with the note about a bad value. It holds only references, so the
// INI data and the configuration must outlive it.
class Reader {
public:
    Reader(const IniData& ini, EmuConfig& cfg) : ini_(ini), cfg_(cfg) {}

    // An empty value counts as an absent key: the default stays and nothing is noted.
    std::optional<std::string> Text(const char* section, const char* key) {
        auto v = ini_.Get(section, key);
        if (v && v->empty())
            return std::nullopt;
        return v;
    }
    void Bool(const char* section, const char* key, bool& target) {
        if (auto v = Text(section, key)) {
            if (auto b = ParseBool(*v))
                target = *b;
            else
                Note(section, key, *v);
        }
    }
    // Both limits are included. A number outside them is ignored, not clamped:
    // MinCouponSpacing=300 leaves the default in place, since its range ends at 255.
    void Int(const char* section, const char* key, int64_t& target, int64_t lo, int64_t hi) {
        if (auto v = Text(section, key)) {
            auto n = ParseInt(*v);
            if (n && *n >= lo && *n <= hi)
                target = *n;
            else
                Note(section, key, *v);
        }
    }
    // "none" clears the time, which an empty value cannot do because Text treats it as absent.
    void Stamp(const char* section, const char* key, std::optional<DateTime>& target) {
        if (auto v = Text(section, key)) {
            if (IEquals(*v, "none"))
                target.reset();
            else if (auto t = ParseDdmmyyHhmmss(*v))
                target = t;
            else
                Note(section, key, *v);
        }
    }
    // A port of COM10, for example, gives "KolvEmu.ini [Printer] Port=COM10 ignored".
    void Note(std::string_view section, std::string_view key, std::string_view value) {
        cfg_.notes.push_back("KolvEmu.ini [" + std::string(section) + "] " + std::string(key) + "=" +
                             std::string(value) + " ignored");
    }

private:
    const IniData& ini_;
    EmuConfig& cfg_;
};

bool ValidPercent(std::string_view v) {
    // "dd,dd" or "100,00"
    if (v == "100,00")
        return true;
    // Both parts need two digits, so "05,00" is valid and "5,00" is not.
    return v.size() == 5 && AllDigits(v.substr(0, 2)) && v[2] == ',' && AllDigits(v.substr(3, 2));
}

// Reads a return code followed by optional name=number parts, such as "-1;ack=21;times=2". One
// unknown name or bad number rejects the whole rule, so a rule is never applied in part.
std::optional<FaultRule> ParseRule(std::string_view function, std::string_view value) {
    std::vector<std::string> parts = Split(value, ';');
    FaultRule rule;
    rule.function = std::string(function);
    auto rc = ParseInt(Trim(parts[0]));
    // The range is tested before the conversion to int, which would otherwise change the value
    // silently.
    if (!rc || *rc < INT32_MIN || *rc > INT32_MAX)
        return std::nullopt;
    rule.rc = int(*rc);
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string part = Trim(parts[i]);
        // Empty parts are skipped, so a trailing ";" does no harm.
        if (part.empty())
            continue;
        size_t eq = part.find('=');
        if (eq == std::string::npos)
            return std::nullopt;
        std::string name = Trim(std::string_view(part).substr(0, eq));
        auto n = ParseInt(Trim(std::string_view(part).substr(eq + 1)));
        if (!n || *n < INT32_MIN || *n > INT32_MAX)
            return std::nullopt;
        int v = int(*n);
        if (IEquals(name, "ack"))
            rule.ack = v;
        else if (IEquals(name, "st1"))
            rule.st1 = v;
        else if (IEquals(name, "st2"))
            rule.st2 = v;
        else if (IEquals(name, "st3"))
            rule.st3 = v;
        else if (IEquals(name, "times") && v >= 0)
            rule.times = v;
        else if (IEquals(name, "after") && v >= 0)
            rule.after = v;
        else if (IEquals(name, "exec"))
            rule.exec = v != 0;
        else
            return std::nullopt;
    }
    return rule;
}

} // namespace

// Drops the prefix and the case, so "Kolvanta_FI_NumeroSerie" and "numeroserie" both become
// NUMEROSERIE. Applying it twice changes nothing for such names.
std::string FunctionKey(std::string_view name) {
    std::string n = Trim(name);
    if (IStartsWith(n, "Kolvanta_FI_"))
        n.erase(0, 12);
    return Upper(n);
}

// An unknown model name falls back to the first entry of Models(), which therefore must not be
// empty.
const ModelInfo& EmuConfig::Model() const {
    const ModelInfo* m = FindModel(model);
    return m ? *m : Models().front();
}

// An explicit ChequeUnit setting wins, even NONE on a model that has cheque commands; otherwise
// the model's capabilities decide.
ChequeUnit EmuConfig::Cheque() const {
    if (chequeUnit)
        return *chequeUnit;
    if (Model().cheque == ChequeCommand::None)
        return ChequeUnit::None;
    return Model().cmc7 ? ChequeUnit::PrintCmc7 : ChequeUnit::Print;
}

EmuConfig ParseConfig(std::string_view text) {
    IniData ini = IniData::Parse(text, true);
    EmuConfig cfg;
    Reader r(ini, cfg);

    if (auto v = r.Text("Printer", "Model")) {
        if (const ModelInfo* m = FindModel(*v))
            cfg.model = m->name;
        else
            r.Note("Printer", "Model", *v);
    }
    if (auto v = r.Text("Printer", "Port")) {
        // Case is ignored and the upper-case form is stored. Among serial ports only COM1 to COM9
        // pass.
        std::string p = Upper(*v);
        if (p == "USB" || p == "NONE" ||
            (p.size() == 4 && p.substr(0, 3) == "COM" && p[3] >= '1' && p[3] <= '9'))
            cfg.port = p;
        else
            r.Note("Printer", "Port", *v);
    }
    r.Bool("Printer", "Power", cfg.power);
    if (auto v = r.Text("Printer", "Serial"))
        cfg.serial = *v;
    if (auto v = r.Text("Printer", "Firmware"))
        cfg.firmware = *v;
    if (auto v = r.Text("Printer", "Cutter")) {
        // The field is an optional, which the bool reference of Reader::Bool cannot take, so the
        // parsing is repeated here.
        if (auto b = ParseBool(*v))
            cfg.cutter = b;
        else
            r.Note("Printer", "Cutter", *v);
    }
    if (auto v = r.Text("Printer", "ChequeUnit")) {
        if (IEquals(*v, "NONE"))
            cfg.chequeUnit = ChequeUnit::None;
        else if (IEquals(*v, "PRINT"))
            cfg.chequeUnit = ChequeUnit::Print;
        else if (IEquals(*v, "PRINT+CMC7"))
            cfg.chequeUnit = ChequeUnit::PrintCmc7;
        else
            r.Note("Printer", "ChequeUnit", *v);
    }
    r.Bool("Printer", "ChequeInserted", cfg.chequeInserted);
    if (auto v = r.Text("Printer", "CMC7")) {
        // Only the length is checked, not the characters.
        if (v->size() == 34)
            cfg.cmc7 = *v;
        else
            r.Note("Printer", "CMC7", *v);
    }
    r.Int("Printer", "DrawerAutoClose", cfg.drawerAutoClose, 0, 86400);
    r.Bool("Printer", "MunicipalRegistration", cfg.municipalRegistration);
    r.Int("Printer", "MinCouponSpacing", cfg.minCouponSpacing, 0, 255);
    // NONE means that there is no drawer at all; 0 and 1 mean a drawer that is present, with that
    // value. Words such as "yes" are not accepted here.
    if (auto v = r.Text("Printer", "Drawer")) {
        if (IEquals(*v, "NONE"))
            cfg.drawer.reset();
        else if (*v == "0" || *v == "1")
            cfg.drawer = *v == "1" ? 1 : 0;
        else
            r.Note("Printer", "Drawer", *v);
    }
    r.Bool("Printer", "DaylightSaving", cfg.daylightSaving);
    // About 100 years either way. The LL matters: 100 * 366 * 86400 = 3162240000 does not fit in
    // 32 bits.
    r.Int("Printer", "ClockOffset", cfg.clockOffsetSeconds, -100LL * 366 * 86400, 100LL * 366 * 86400);

    if (auto v = r.Text("Conditions", "Paper")) {
        if (IEquals(*v, "OK"))
            cfg.paper = Paper::Ok;
        else if (IEquals(*v, "LOW"))
            cfg.paper = Paper::Low;
        else if (IEquals(*v, "END"))
            cfg.paper = Paper::End;
        else
            r.Note("Conditions", "Paper", *v);
    }
    r.Bool("Conditions", "CoverOpen", cfg.coverOpen);
    r.Bool("Conditions", "ClockError", cfg.clockError);
    r.Bool("Conditions", "CmosError", cfg.cmosError);
    r.Bool("Conditions", "CouponOpen", cfg.couponOpen);
    r.Bool("Conditions", "NonFiscalOpen", cfg.nonFiscalOpen);
    r.Bool("Conditions", "ManagerialOpen", cfg.managerialOpen);
    r.Bool("Conditions", "MfdAbsent", cfg.mfdAbsent);

    r.Int("Counters", "COO", cfg.coo, 0, 999999);
    r.Int("Counters", "CRZ", cfg.crz, 0, 9999);
    r.Int("Counters", "CRO", cfg.cro, 0, 999);
    // The limit of 9999 fits the four digits that ReducoesRestantesMFD writes.
    r.Int("Counters", "ReductionsLeft", cfg.reductionsLeft, 0, 9999);
    r.Stamp("Counters", "LastZ", cfg.lastZ);
    r.Stamp("Counters", "LastDocument", cfg.lastDocument);
    if (auto v = r.Text("Counters", "MovementDate")) {
        // "000000" needs its own test because ParseDdmmyy rejects day and month zero. The parsed
        // date serves only as a check; the text itself is stored.
        if (*v == "000000" || ParseDdmmyy(*v))
            cfg.movementDate = *v;
        else
            r.Note("Counters", "MovementDate", *v);
    }
    // The cast comes before the shift, since shifting a plain int by 40 bits is undefined.
    r.Int("Counters", "JournalCapacity", cfg.journalCapacity, 1024, int64_t(1) << 40);
    r.Int("Counters", "Users", cfg.users, 1, 10);
    r.Bool("Counters", "CancellableCoupon", cfg.cancellableCoupon);
    r.Bool("Counters", "CancellableReceipt", cfg.cancellableReceipt);
    if (auto v = r.Text("Counters", "MfdFreePercent")) {
        if (ValidPercent(*v))
            cfg.mfdFreePercent = *v;
        else
            r.Note("Counters", "MfdFreePercent", *v);
    }

    if (const IniData::Section* faults = ini.Find("Faults")) {
        // These values do not pass through Reader::Text, so an empty one is not skipped as absent:
        // an empty RetornoTxt is noted as ignored. Named settings are tested first, and a key that
        // matches none of them is taken as a function with a fault rule.
        for (const auto& [key, value] : faults->entries) {
            if (IEquals(key, "RetornoTxt")) {
                if (IEquals(value, "OK"))
                    cfg.retorno = RetornoMode::Ok;
                else if (IEquals(value, "MISSING"))
                    cfg.retorno = RetornoMode::Missing;
                else if (IEquals(value, "UNWRITABLE"))
                    cfg.retorno = RetornoMode::Unwritable;
                else if (IEquals(value, "NO_MEMORIA_LINE"))
                    cfg.retorno = RetornoMode::NoMemoriaLine;
                else if (IEquals(value, "GARBAGE"))
                    cfg.retorno = RetornoMode::Garbage;
                else
                    r.Note("Faults", key, value);
            } else if (IEquals(key, "Unsupported")) {
                // Blank items are dropped, so "A,,B" gives two functions.
                for (const std::string& f : Split(value, ','))
                    if (!Trim(f).empty())
                        cfg.unsupported.push_back(FunctionKey(f));
            } else if (IEquals(key, "DelayMs")) {
                auto n = ParseInt(value);
                // At most 60000 ms, one minute per call.
                if (n && *n >= 0 && *n <= 60000)
                    cfg.delayMs = int(*n);
                else
                    r.Note("Faults", key, value);
            } else if (IStartsWith(key, "Out.")) {
                std::string_view raw = value;
                // The INI trims values; quotes keep leading or trailing blanks.
                if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
                    raw = raw.substr(1, raw.size() - 2);
                // Escapes are resolved after the quotes are removed, so an escape cannot be
                // mistaken for an enclosing quote. A later entry for the same function replaces
                // the earlier one.
                cfg.outBytes[FunctionKey(std::string_view(key).substr(4))] = Unescape(raw);
            } else if (IStartsWith(key, "Int.")) {
                std::vector<int> values;
                // The list is stored whole or not at all: in "1,x,3" the second item clears ok,
                // and the 1 already read is discarded.
                bool ok = true;
                for (const std::string& part : Split(value, ',')) {
                    auto n = ParseInt(Trim(part));
                    if (!n || *n < INT32_MIN || *n > INT32_MAX) {
                        ok = false;
                        break;
                    }
                    values.push_back(int(*n));
                }
                if (ok)
                    cfg.intValues[FunctionKey(std::string_view(key).substr(4))] = values;
                else
                    r.Note("Faults", key, value);
            } else {
                // Rules are appended, not replaced: two spellings of one function give two rules,
                // in the order of the entries. The key "*" is passed on as it stands.
                auto rule = ParseRule(key == "*" ? "*" : FunctionKey(key), value);
                if (rule)
                    cfg.rules.push_back(*rule);
                else
                    r.Note("Faults", key, value);
            }
        }
    }
    return cfg;
}

} // namespace kolv
