// The library functions of the port, identity, status, readings and table-reading families.
#include "printer/emulator/Documents.h"
#include "printer/emulator/Emulator.h"
#include "printer/emulator/Text.h"

namespace kolv {

namespace {

const char kLibraryVersion[] = "01.00.00";

// FlagsFiscais bits.
enum : int {
    // Each value is a single bit, so that FlagsFiscais can add them up: an open coupon in its
    // payment phase during daylight saving time gives 1 + 2 + 4 = 7.
    kFlagCouponOpen = 1,
    kFlagPaymentPhase = 2,
    kFlagDaylightSaving = 4,
    kFlagZDoneToday = 8,
    kFlagZPending = 32,
    kFlagFiscalMemoryFull = 128,
};

// The separator goes before every part but the first, so nothing trails the last one; an empty
// list gives an empty string.
std::string Join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? sep : "") + parts[i];
    return out;
}

} // namespace

// --- Port -------------------------------------------------------------------------------------------

int Emulator::SelecionaIniLocal(Call&) {
    LoadLibraryIni();
    // Success is judged by what libraryIni_ holds after the load, not by a result of the load
    // itself.
    return libraryIni_ ? kRcOk : kRcNoIni;
}

int Emulator::ReloadINIFile(Call&) {
    LoadLibraryIni();
    return libraryIni_ ? kRcOk : kRcNoIni;
}

int Emulator::AbrePortaSerial(Call&) {
    // The INI is read again at each opening, but a missing one does not fail the call here: the
    // return code is that of CheckPrinter.
    LoadLibraryIni();
    return CheckPrinter();
}

int Emulator::FechaPortaSerial(Call&) {
    // Closing reloads and checks just as opening does; no open or closed state is kept here.
    LoadLibraryIni();
    return CheckPrinter();
}

// --- Identity ---------------------------------------------------------------------------------------

int Emulator::ModeloImpressora(Call& c) {
    c.Write(0, State().model);
    return kRcOk;
}

int Emulator::VersaoDll(Call& c) {
    c.Write(0, kLibraryVersion);
    return kRcOk;
}

int Emulator::NumeroSerie(Call& c) {
    // A serial shorter than 13 characters is written whole. NumeroSerieMFD returns up to 20
    // characters of the same serial.
    c.Write(0, State().serial.substr(0, 13));
    return kRcOk;
}

int Emulator::NumeroSerieMFD(Call& c) {
    c.Write(0, State().serial.substr(0, 20));
    return kRcOk;
}

int Emulator::VersaoFirmware(Call& c) {
    c.Write(0, State().firmware);
    return kRcOk;
}

int Emulator::VersaoFirmwareMFD(Call& c) {
    // The same text as in VersaoFirmware; the state holds a single firmware version.
    c.Write(0, State().firmware);
    return kRcOk;
}

// --- Status -----------------------------------------------------------------------------------------

int Emulator::RetornoImpressora(Call& c) {
    // Reports the stored last_ status, whereas the VerificaEstado functions build a new one with
    // Fresh.
    WriteStatus(c, last_, 3);
    return kRcOk;
}

int Emulator::RetornoImpressoraMFD(Call& c) {
    WriteStatus(c, last_, 4);
    return kRcOk;
}

int Emulator::VerificaEstadoImpressora(Call& c) {
    Status s = Fresh();
    // Cleared before both Answer and WriteStatus, so neither of them sees an st3 value; the MFD
    // variant below keeps it.
    s.st3 = 0;
    c.Answer(s);
    WriteStatus(c, s, 3);
    return kRcOk;
}

int Emulator::VerificaEstadoImpressoraMFD(Call& c) {
    Status s = Fresh();
    c.Answer(s);
    WriteStatus(c, s, 4);
    return kRcOk;
}

int Emulator::FlagsFiscais(Call& c) {
    const PrinterState& s = State();
    // The clock is read once, so both date comparisons below use the same day.
    DateTime today = s.Now();
    int flags = 0;
    if (s.couponOpen)
        flags |= kFlagCouponOpen;
    // A payment phase counts only while a coupon is open, so a leftover paymentPhase has no
    // effect.
    if (s.couponOpen && s.paymentPhase)
        flags |= kFlagPaymentPhase;
    if (s.daylightSaving)
        flags |= kFlagDaylightSaving;
    if (s.lastZ && s.lastZ->DayNumber() == today.DayNumber())
        flags |= kFlagZDoneToday;
    // A movement date of "000000" does not parse and so never counts as pending. A date of
    // yesterday or earlier adds 32.
    if (auto movement = ParseDdmmyy(s.movementDate); movement && movement->DayNumber() < today.DayNumber())
        flags |= kFlagZPending;
    if (s.reductionsLeft <= 0)
        flags |= kFlagFiscalMemoryFull;
    c.WriteInt(0, flags);
    return kRcOk;
}

int Emulator::VerificaEstadoGaveta(Call& c) {
    // Without a drawer there is nothing to sense: the answer reads as open.
    PrinterState& s = State();
    // The drawer closes by itself only when somebody asks: with drawerAutoClose 5, a query 4
    // seconds after opening still finds 0, one at 5 seconds turns it to 1. A setting of 0 disables
    // this.
    if (Config().drawer && s.drawer == 0 && Config().drawerAutoClose > 0 && s.drawerOpened &&
        s.Now().Serial() - s.drawerOpened->Serial() >= Config().drawerAutoClose) {
        s.drawer = 1;
        s.drawerOpened.reset();
        MarkDirty();
    }
    // Config().drawer is tested for presence, not for its value; the current position is in the
    // state.
    c.WriteInt(0, Config().drawer ? s.drawer : 0);
    return kRcOk;
}

int Emulator::HabilitaDesabilitaRetornoEstendidoMFD(Call& c) {
    std::string flag = c.Arg(0);
    // Exactly "0" or "1"; anything else is refused before the state changes.
    if (flag != "0" && flag != "1")
        return c.Refuse(4, 0, kSt2BadParameterType);
    State().extendedReturn = flag == "1";
    MarkDirty();
    return kRcOk;
}

// --- Readings ---------------------------------------------------------------------------------------

int Emulator::ReducoesRestantesMFD(Call& c) {
    c.Write(0, ZeroPad(State().reductionsLeft, 4));
    return kRcOk;
}

int Emulator::DataHoraUltimoDocumentoMFD(Call& c) {
    const auto& last = State().lastDocument;
    // Without a document, twelve zeros keep the width of "ddmmyyhhmmss".
    c.Write(0, last ? last->DdmmyyHhmmss() : "000000000000");
    return kRcOk;
}

int Emulator::PercentualLivreMFD(Call& c) {
    c.Write(0, FreePercent(State()));
    return kRcOk;
}

int Emulator::DataMovimento(Call& c) {
    c.Write(0, State().movementDate);
    return kRcOk;
}

int Emulator::DataHoraReducao(Call& c) {
    const auto& z = State().lastZ;
    // Before the first reduction both outputs are zeros of the usual six digits.
    c.Write(0, z ? z->Ddmmyy() : "000000");
    c.Write(1, z ? z->Hhmmss() : "000000");
    return kRcOk;
}

int Emulator::DataHoraImpressora(Call& c) {
    // Read once, so date and time cannot fall on different sides of midnight.
    DateTime now = State().Now();
    c.Write(0, now.Ddmmyy());
    c.Write(1, now.Hhmmss());
    return kRcOk;
}

// --- Tables -----------------------------------------------------------------------------------------

int Emulator::VerificaRecebimentoNaoFiscal(Call& c) {
    // 50 records of 44: count[4], value in cents[20], name[19], ",".
    std::string out;
    // Slots beyond the stored totals are filled from a default record, so the answer always has 50
    // entries, and the last one keeps its comma.
    for (size_t i = 0; i < 50; ++i) {
        NonFiscalTotal t = i < State().nonFiscal.size() ? State().nonFiscal[i] : NonFiscalTotal{};
        out += ZeroPad(t.count, 4) + ZeroPad(t.value, 20) + PadRight(t.name, 19) + ",";
    }
    c.Write(0, out);
    return kRcOk;
}

int Emulator::VerificaRecebimentoNaoFiscalMFD(Call& c) {
    // 30 records of 34: name[19], count[4], value[10], ","; the rest of the 1077 bytes blank.
    std::string out;
    // 30 * 34 = 1020 bytes, so 57 blanks follow. Name and count swap places compared with the
    // function above, and the value has 10 digits instead of 20.
    for (size_t i = 0; i < 30; ++i) {
        NonFiscalTotal t = i < State().nonFiscal.size() ? State().nonFiscal[i] : NonFiscalTotal{};
        out += PadRight(t.name, 19) + ZeroPad(t.count, 4) + ZeroPad(t.value, 10) + ",";
    }
    c.Write(0, PadRight(out, 1077));
    return kRcOk;
}

int Emulator::VerificaRelatorioGerencialMFD(Call& c) {
    // 30 records of 22: count[4], name[17], ","; the last without its comma.
    std::vector<std::string> records;
    // The number of records follows State().reports and is not filled up here; 30 reports give 30
    // * 22 - 1 = 659 bytes.
    for (const ManagerialReport& r : State().reports)
        records.push_back(ZeroPad(r.count, 4) + PadRight(r.name, 17));
    c.Write(0, Join(records, ","));
    return kRcOk;
}

int Emulator::VerificaFormasPagamento(Call& c) {
    // 52 records of 58: description[16], value[20], last value[20], link flag, ",".
    std::string out;
    // Always 52 entries, the unused ones from a default PaymentMethod.
    for (size_t i = 0; i < 52; ++i) {
        PaymentMethod p = i < State().payments.size() ? State().payments[i] : PaymentMethod{};
        out += PadRight(p.description, 16) + ZeroPad(p.value, 20) + ZeroPad(p.lastValue, 20) +
               (p.link ? "1" : "0") + ",";
    }
    c.Write(0, out);
    return kRcOk;
}

int Emulator::RetornoAliquotas(Call& c) {
    std::vector<std::string> values;
    for (const TaxRate& r : State().rates)
        values.push_back(r.value.empty() ? "0000" : r.value);
    c.Write(0, Join(values, ","));
    return kRcOk;
}

// Lists the 1-based slots of ISS rates that have a value. With such rates in slots 2 and 5 the
// answer starts "02,05,00".
int Emulator::VerificaIndiceAliquotasIss(Call& c) {
    std::vector<std::string> indexes;
    for (size_t i = 0; i < State().rates.size(); ++i)
        if (!State().rates[i].value.empty() && State().rates[i].iss)
            indexes.push_back(ZeroPad(int64_t(i + 1), 2));
    // Fills the list up to the fixed number of slots, so the length of the answer does not depend
    // on how many rates are ISS.
    indexes.resize(PrinterState::kRates, "00");
    c.Write(0, Join(indexes, ","));
    return kRcOk;
}

// --- Serial readings --------------------------------------------------------------------------------

int Emulator::LeituraXSerial(Call&) {
    // The reading goes to WriteRetorno, whose result becomes the return code.
    return WriteRetorno(XReadingLines(State(), State().Now()), true);
}

} // namespace kolv
