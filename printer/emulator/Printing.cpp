// The library functions that program the printer's tables and settings or print a document.
#include "printer/emulator/Documents.h"
#include "printer/emulator/Emulator.h"
#include "printer/emulator/Text.h"

#include "platform/rtl/AnsiString.h"

#include <algorithm>

namespace kolv {

namespace {

bool HasLetter(std::string_view s) {
    for (char ch : s) {
        // The cast matters where char is signed: accented bytes would otherwise be negative and
        // fail the comparisons. 0xD7 and 0xF7 are the multiplication and division signs, the two
        // non-letters from 0xC0 up.
        auto c = static_cast<unsigned char>(ch);
        // ASCII letters and the accented letters of Windows-1252.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7))
            return true;
    }
    return false;
}

// A whole-text integer in 0..max of at most `digits` digits.
std::optional<int64_t> Counter(std::string_view s, size_t digits) {
    std::string t = Trim(s);
    // The limit counts characters, leading zeros included: with two digits allowed, "07" gives 7
    // and "007" is refused.
    if (!AllDigits(t) || t.size() > digits)
        return std::nullopt;
    return ParseInt(t);
}

} // namespace

// --- Printing ---------------------------------------------------------------------------------------

int Emulator::CheckPrinting(Call& c) {
    // Zero means that printing may go on, and anything else is the code the caller must return at
    // once. Callers run this before they change state. Paper is tested before the cover, so with
    // both faults the paper is reported.
    if (config_.paper == Paper::End)
        return c.Refuse(11, kSt1PaperEnd);
    if (config_.coverOpen)
        return c.Refuse(12, kSt1PrinterError);
    // Models without a journal skip both journal tests. The free space is compared as formatted
    // text, with a decimal comma.
    if (Model().journal) {
        if (config_.mfdAbsent)
            return c.Refuse(44);
        if (FreePercent(State()) == "00,00")
            return c.Refuse(47);
    }
    return 0;
}

void Emulator::AppendToRoll(const std::vector<std::string>& lines) {
    // Text added here reaches the roll alone. What belongs in the journal must go through
    // PrintLines.
    for (const std::string& line : lines)
        pendingRoll_ += line + "\r\n";
}

void Emulator::BeginDocument(const std::string& type, const std::string& title, bool movement) {
    PrinterState& s = State();
    DateTime now = s.Now();
    // The counter runs from 1 to 999999 and then starts again at 1. A caller that needs the
    // previous document's number must read it before this call.
    s.coo = s.coo >= 999999 ? 1 : s.coo + 1;
    s.lastDocument = now;
    // "000000" stands for no open movement day. The first document that counts as movement sets
    // the date, and later ones leave it alone.
    if (movement && s.movementDate == "000000")
        s.movementDate = now.Ddmmyy();
    // A new document takes away the right to cancel the previous coupon or receipt.
    s.lastCouponCancellable = false;
    s.lastReceiptCancellable = false;
    // The open number and the journal entry must both be in place before PrintLines runs below, or
    // the header would reach the roll but not the journal.
    s.openDocumentCoo = s.coo;
    if (Model().journal)
        s.journal.push_back(JournalDocument{s.coo, type, now, s.users, {}});
    MarkDirty();
    PrintLines(HeaderLines(s, now, s.coo, title));
}

void Emulator::PrintLines(const std::vector<std::string>& lines) {
    AppendToRoll(lines);
    PrinterState& s = State();
    // Lines are journalled only while a document is open and the last journal entry is that
    // document. Otherwise they stay on the roll alone.
    if (!Model().journal || s.openDocumentCoo == 0 || s.journal.empty() ||
        s.journal.back().coo != s.openDocumentCoo)
        return;
    for (const std::string& line : lines) {
        s.journal.back().lines.push_back(line);
        // The 2 stands for the CR and LF of the line, so a 48-character line counts as 50 bytes.
        s.journalBytes += int64_t(line.size()) + 2; // Run refuses a call that goes past the capacity
    }
    MarkDirty();
}

void Emulator::PrintCut(bool total) {
    AppendToRoll({CutMark(total)});
}

void Emulator::EndDocument() {
    PrinterState& s = State();
    // After this, PrintLines no longer adds to the journal, so closing text must be printed before
    // EndDocument is called. The blank lines and the cut mark below are paper handling and go to
    // the roll only.
    s.openDocumentCoo = 0;
    MarkDirty();
    AppendToRoll(std::vector<std::string>(size_t(s.couponSpacing), ""));
    // A cut needs three things: a model with a cutter, a configuration that does not deny it
    // (unset counts as fitted), and the guillotine switched on.
    if (Model().cutter && config_.cutter.value_or(true) && s.guillotine)
        PrintCut(s.cutTotal);
}

void Emulator::CloseOpenReport() {
    // Callers may use this whether or not a report is open. The closing lines come before
    // EndDocument so that they still land in the report's own journal entry.
    if (State().managerialOpen == 0)
        return;
    PrintLines({RuleLine(), CentreLine("FIM DO RELATÓRIO GERENCIAL"_ansi)});
    State().managerialOpen = 0;
    EndDocument();
}

// --- Tables -----------------------------------------------------------------------------------------

int Emulator::ProgramaAliquota(Call& c) {
    int kind = c.IntArg(1);
    std::string value = c.Arg(0);
    if (kind != 0 && kind != 1)
        return c.Refuse(4, 0, kSt2BadParameterType);
    // The value is neither trimmed nor padded: "1800" is accepted, "18" and " 1800" are not.
    if (value.size() != 4 || !AllDigits(value))
        return c.Refuse(4, 0, kSt2BadParameterType);
    if (value == "0000")
        return c.Refuse(195, kSt1BadParameter);
    auto& rates = State().rates;
    // An empty value marks a free slot, and the first one is taken. This is why "0000" and
    // malformed values have to be refused before this point.
    auto free = std::find_if(rates.begin(), rates.end(), [](const TaxRate& r) { return r.value.empty(); });
    if (free == rates.end())
        return c.Refuse(5, 0, kSt2RatesExhausted);
    // A rate of kind 1 needs the municipal registration. This is asked only after a free slot was
    // found, so a full table is reported first.
    if (kind == 1 && !config_.municipalRegistration)
        return c.Refuse(209);
    *free = TaxRate{value, kind == 1};
    MarkDirty();
    return kRcOk;
}

int Emulator::ProgramaFormaPagamentoMFD(Call& c) {
    std::string link = c.Arg(1);
    if (link != "0" && link != "1")
        return c.Refuse(4, 0, kSt2BadParameterType);
    // Only trailing blanks are dropped. Leading ones stay and count towards the length limit.
    std::string description = TrimRight(c.Arg(0));
    if (!HasLetter(description))
        return c.Refuse(117);
    if (description.size() > size_t(Model().paymentNameLength))
        return c.Refuse(4, kSt1BadParameter);
    auto& payments = State().payments;
    // The table is searched without regard to letter case, so "Dinheiro" and "DINHEIRO" cannot
    // both exist. Empty slots are passed over.
    for (const PaymentMethod& p : payments)
        if (!p.description.empty() && IEquals(TrimRight(p.description), description))
            return c.Refuse(155);
    auto free = std::find_if(payments.begin(), payments.end(),
                             [](const PaymentMethod& p) { return p.description.empty(); });
    if (free == payments.end())
        return c.Refuse(19);
    *free = PaymentMethod{description, 0, 0, link == "1"};
    MarkDirty();
    return kRcOk;
}

int Emulator::NomeiaTotalizadorNaoSujeitoIcms(Call& c) {
    int index = c.IntArg(0);
    // The last usable number depends on the command set. Numbers start at 1 and the slots at 0, so
    // number 1 is nonFiscal[0].
    int last = Model().journal ? 28 : 50;
    if (index < 1 || index > last)
        return c.Refuse(102, kSt1BadParameter);
    std::string name = TrimRight(c.Arg(1));
    if (Trim(name).empty())
        return c.Refuse(111);
    if (name.size() > size_t(Model().nonFiscalNameLength))
        return c.Refuse(4, kSt1BadParameter);
    NonFiscalTotal& slot = State().nonFiscal[size_t(index - 1)];
    // A slot can be named once. A second call for the same number is refused and the first name
    // stays.
    if (!slot.name.empty())
        return c.Refuse(6);
    slot = NonFiscalTotal{name, 0, 0};
    MarkDirty();
    return kRcOk;
}

int Emulator::NomeiaRelatorioGerencialMFD(Call& c) {
    auto index = Counter(c.Arg(0), 2);
    // Naming starts at 2, while AbreRelatorioGerencialMFD accepts 1 as well. Report 1 can
    // therefore not be named through this function.
    if (!index || *index < 2 || *index > PrinterState::kReports)
        return c.Refuse(105, kSt1BadParameter);
    std::string name = TrimRight(c.Arg(1));
    if (Trim(name).empty())
        return c.Refuse(111);
    if (name.size() > size_t(Model().managerialNameLength))
        return c.Refuse(4, kSt1BadParameter);
    ManagerialReport& slot = State().reports[size_t(*index - 1)];
    if (!slot.name.empty())
        return c.Refuse(40);
    slot = ManagerialReport{name, 0};
    MarkDirty();
    return kRcOk;
}

// --- Settings ---------------------------------------------------------------------------------------

int Emulator::EspacoEntreLinhas(Call& c) {
    int value = c.IntArg(0);
    if (value < 0 || value > 255)
        return c.Refuse(4, kSt1BadParameter);
    State().lineSpacing = value;
    MarkDirty();
    return kRcOk;
}

int Emulator::LinhasEntreCupons(Call& c) {
    int value = c.IntArg(0);
    if (value < 0 || value > 255)
        return c.Refuse(4, kSt1BadParameter);
    // A value can be within 0 to 255 and still be below the configured minimum, which has its own
    // code. EndDocument later prints this many blank lines after each document.
    if (value < config_.minCouponSpacing)
        return c.Refuse(193, kSt1BadParameter);
    State().couponSpacing = value;
    MarkDirty();
    return kRcOk;
}

int Emulator::AtivaDesativaCorteTotalMFD(Call& c) {
    // A missing cutter is reported as an unknown command, before the argument is looked at. A
    // configuration that leaves the cutter unset counts as having one.
    if (!Model().cutter || !config_.cutter.value_or(true))
        return c.Refuse(1, kSt1NoCommand);
    int flag = c.IntArg(0);
    if (flag != 0 && flag != 1)
        return c.Refuse(4, 0, kSt2BadParameterType);
    State().cutTotal = flag == 1;
    MarkDirty();
    return kRcOk;
}

int Emulator::AtivaDesativaGuilhotinaMFD(Call& c) {
    if (!Model().cutter || !config_.cutter.value_or(true))
        return c.Refuse(1, kSt1NoCommand);
    int flag = c.IntArg(0);
    if (flag != 0 && flag != 1)
        return c.Refuse(4, 0, kSt2BadParameterType);
    // This governs the cut that EndDocument makes by itself. AcionaGuilhotinaMFD does not look at
    // it.
    State().guillotine = flag == 1;
    MarkDirty();
    return kRcOk;
}

int Emulator::ProgramaHorarioVerao(Call& c) {
    PrinterState& s = State();
    // The clock may only move between a Z reduction and the day's first document.
    if (s.movementDate != "000000" || s.couponOpen || s.nonFiscalOpen || s.managerialOpen)
        return c.Refuse(156);
    DateTime now = s.Now();
    if (s.daylightSaving) {
        // Going back one hour must not date new documents before the last one.
        if (s.lastDocument && now.Serial() - 3600 < s.lastDocument->Serial())
            return c.Refuse(112);
        s.clockOffset -= 3600;
        s.daylightSaving = false;
    } else {
        s.clockOffset += 3600;
        s.daylightSaving = true;
    }
    MarkDirty();
    return kRcOk;
}

int Emulator::ProgramCurrency(Call& c, std::string& target) {
    // `target` refers to a field of the printer state, so a blank name must be refused before the
    // assignment or it would wipe the current one.
    std::string name = Trim(c.Arg(0));
    if (name.empty())
        return c.Refuse(199);
    target = name;
    MarkDirty();
    return kRcOk;
}

int Emulator::ProgramaMoedaSingular(Call& c) {
    return ProgramCurrency(c, State().currencySingular);
}

int Emulator::ProgramaMoedaPlural(Call& c) {
    return ProgramCurrency(c, State().currencyPlural);
}

// --- Fiscal reports ---------------------------------------------------------------------------------

int Emulator::LeituraX(Call& c) {
    if (int rc = CheckPrinting(c))
        return rc;
    PrinterState& s = State();
    // An open coupon or receipt blocks the reading, whereas an open managerial report is simply
    // closed first.
    if (s.couponOpen)
        return c.Refuse(7);
    if (s.nonFiscalOpen)
        return c.Refuse(48);
    CloseOpenReport();
    // After the day's Z the printer is blocked until midnight: a reading then opens no new day.
    bool blocked = s.zBlocksDay && s.lastZ && s.lastZ->DayNumber() == s.Now().DayNumber();
    BeginDocument("LEITURA X", "LEITURA X", !blocked);
    PrintLines(XReadingBody(s));
    EndDocument();
    return kRcOk;
}

int Emulator::ReducaoZ(Call& c) {
    if (int rc = CheckPrinting(c))
        return rc;
    PrinterState& s = State();
    if (s.reductionsLeft <= 0)
        return c.Refuse(51, 0, kSt2FiscalMemoryFull);
    DateTime now = s.Now();
    // Pending means that the open movement belongs to an earlier day. Its reduction is then
    // allowed even if a Z was already made today.
    auto movement = ParseDdmmyy(s.movementDate);
    bool pending = movement && movement->DayNumber() < now.DayNumber();
    if (!pending && s.zBlocksDay && s.lastZ && s.lastZ->DayNumber() == now.DayNumber())
        return c.Refuse(63);
    std::string date = c.Arg(0), time = c.Arg(1);
    int64_t adjust = 0;
    // Giving either argument makes both necessary. Leaving both empty skips the clock adjustment.
    if (!date.empty() || !time.empty()) {
        auto d = ParseDdmmyy(date);
        auto t = ParseHhmmss(time);
        if (!d || !t)
            return c.Refuse(100, kSt1BadParameter);
        // The difference is in seconds and may be at most 300 either way. With the clock at
        // 18:00:00, "180400" gives 240 and is accepted, while "180600" gives 360 and is refused.
        adjust = d->Serial() + *t - now.Serial();
        if (adjust > 300 || adjust < -300)
            return c.Refuse(100, kSt1BadParameter);
    }
    // Every refusal lies above this line. From here on the state changes, so a new check belongs
    // before it.
    s.clockOffset += adjust;
    // The reduction closes whatever is still open.
    s.couponOpen = false;
    s.paymentPhase = false;
    s.nonFiscalOpen = false;
    CloseOpenReport();

    // The date is kept because it is reset below, before the report body that prints it is made.
    std::string closedDay = s.movementDate;
    // The reduction counter goes from 9999 back to 1, but the number of reductions left keeps
    // falling and is what finally stops them.
    s.crz = s.crz >= 9999 ? 1 : s.crz + 1;
    s.reductionsLeft -= 1;
    BeginDocument("REDUCAO Z", "REDUÇÃO Z"_ansi, false);
    // The record is made after BeginDocument, so it holds the COO of the reduction itself and the
    // adjusted time.
    FiscalRecord record{s.crz, s.coo, s.Now(), s.grandTotal};
    s.fiscalMemory.push_back(record);
    s.lastZ = record.when;
    s.movementDate = "000000";
    // A reduction for an earlier day does not block today. If the movement of the 4th is closed on
    // the 5th, the 5th can still be opened and have its own Z.
    s.zBlocksDay = !pending;
    for (NonFiscalTotal& t : s.nonFiscal)
        t.count = t.value = 0;
    for (PaymentMethod& p : s.payments)
        p.value = 0;
    PrintLines(ZReductionBody(s, record, closedDay));
    EndDocument();
    return kRcOk;
}

int Emulator::FiscalMemoryReading(Call& c, bool byDate, bool serial, bool withContent) {
    // Shared by the eight reading functions below. The flags choose between dates and reduction
    // numbers, between a file and paper, and whether a third argument selects the full or the
    // simplified form. Without that argument the reading is full.
    PrinterState& s = State();
    bool simplified = false;
    if (withContent) {
        std::string flag = c.Arg(2);
        if (flag == "s" || flag == "S")
            simplified = true;
        else if (flag != "c" && flag != "C")
            return c.Refuse(4, 0, kSt2BadParameterType);
    }
    // A serial reading uses no paper, so the printer's condition and open documents do not stand
    // in its way.
    if (!serial) {
        if (int rc = CheckPrinting(c))
            return rc;
        if (s.couponOpen)
            return c.Refuse(7);
        if (s.nonFiscalOpen)
            return c.Refuse(48);
    }
    std::string from = c.Arg(0), to = c.Arg(1);
    std::vector<FiscalRecord> selected;
    std::string range;
    // Each end has its own refusal code, and a reversed range is reported as an error of the first
    // end. Both ends are included. A range that matches no record is not refused.
    if (byDate) {
        auto a = ParseSlashedDate(from);
        if (!a)
            return c.Refuse(52, kSt1BadParameter);
        auto b = ParseSlashedDate(to);
        if (!b)
            return c.Refuse(53, kSt1BadParameter);
        if (a->DayNumber() > b->DayNumber())
            return c.Refuse(52, kSt1BadParameter);
        for (const FiscalRecord& z : s.fiscalMemory)
            if (z.when.DayNumber() >= a->DayNumber() && z.when.DayNumber() <= b->DayNumber())
                selected.push_back(z);
        range = std::string("PERÍODO: "_ansi) + from + " A " + to;
    } else {
        auto a = Counter(from, 4);
        if (!a)
            return c.Refuse(54, kSt1BadParameter);
        auto b = Counter(to, 4);
        if (!b)
            return c.Refuse(55, kSt1BadParameter);
        if (*a > *b)
            return c.Refuse(54, kSt1BadParameter);
        for (const FiscalRecord& z : s.fiscalMemory)
            if (z.crz >= *a && z.crz <= *b)
                selected.push_back(z);
        // The numbers are shown padded to four digits whatever the caller wrote: "7" appears as
        // "0007".
        range = "CRZ: " + ZeroPad(*a, 4) + " A " + ZeroPad(*b, 4);
    }
    const std::string title = "LEITURA DA MEMÓRIA FISCAL"_ansi;
    std::vector<std::string> body = FiscalMemoryBody(s, selected, range, simplified);
    if (serial) {
        // The serial form shows the current COO without advancing it. No document is begun, so the
        // roll and the journal stay as they are.
        std::vector<std::string> lines = HeaderLines(s, s.Now(), s.coo, title);
        lines.insert(lines.end(), body.begin(), body.end());
        return WriteRetorno(lines, false);
    }
    CloseOpenReport();
    // The reading takes a COO but does not open a movement day.
    BeginDocument("LEITURA MEMORIA FISCAL", title, false);
    PrintLines(body);
    EndDocument();
    return kRcOk;
}

int Emulator::LeituraMemoriaFiscalData(Call& c) {
    // The three flags stand for by date, serial and with a third argument, in that order. The
    // wrappers below differ in nothing else.
    return FiscalMemoryReading(c, true, false, false);
}
int Emulator::LeituraMemoriaFiscalDataMFD(Call& c) {
    return FiscalMemoryReading(c, true, false, true);
}
int Emulator::LeituraMemoriaFiscalReducao(Call& c) {
    return FiscalMemoryReading(c, false, false, false);
}
int Emulator::LeituraMemoriaFiscalReducaoMFD(Call& c) {
    return FiscalMemoryReading(c, false, false, true);
}
int Emulator::LeituraMemoriaFiscalSerialData(Call& c) {
    return FiscalMemoryReading(c, true, true, false);
}
int Emulator::LeituraMemoriaFiscalSerialDataMFD(Call& c) {
    return FiscalMemoryReading(c, true, true, true);
}
int Emulator::LeituraMemoriaFiscalSerialReducao(Call& c) {
    return FiscalMemoryReading(c, false, true, false);
}
int Emulator::LeituraMemoriaFiscalSerialReducaoMFD(Call& c) {
    return FiscalMemoryReading(c, false, true, true);
}

// --- Commands ---------------------------------------------------------------------------------------

int Emulator::CancelaCupom(Call& c) {
    PrinterState& s = State();
    // The right to cancel is tested before the paper and the cover, so a call with nothing to
    // cancel gets the same answer whatever state the printer is in.
    if (!s.couponOpen && !s.lastCouponCancellable)
        return c.Refuse(27, 0, kSt2CancelNotAllowed);
    if (int rc = CheckPrinting(c))
        return rc;
    if (s.couponOpen) {
        // The open coupon ends with its cancellation.
        s.couponOpen = false;
        s.paymentPhase = false;
        // The notice is printed inside the coupon's own document, with no new COO. EndDocument
        // must come after it, or the notice would be missing from the journal.
        PrintLines({RuleLine(), CentreLine("CUPOM FISCAL CANCELADO")});
        EndDocument();
    } else {
        // BeginDocument advances the COO, so the cancelled number has to be read first: with the
        // coupon at 000123 the cancellation is 000124 and names 000123. BeginDocument also clears
        // the permission, so a second cancellation is refused.
        int64_t cancelled = s.coo;
        BeginDocument("CANCELAMENTO", "CANCELAMENTO DE CUPOM FISCAL");
        PrintLines({"COO DO CUPOM CANCELADO: " + ZeroPad(cancelled, 6)});
        EndDocument();
    }
    MarkDirty();
    return kRcOk;
}

int Emulator::CancelaRecebimentoNaoFiscalMFD(Call& c) {
    PrinterState& s = State();
    // This follows the same two paths as CancelaCupom, but with the state of the non-fiscal
    // receipt.
    if (!s.nonFiscalOpen && !s.lastReceiptCancellable)
        return c.Refuse(30, 0, kSt2CancelNotAllowed);
    if (int rc = CheckPrinting(c))
        return rc;
    if (s.nonFiscalOpen) {
        s.nonFiscalOpen = false;
        PrintLines({RuleLine(), CentreLine("COMPROVANTE NÃO FISCAL CANCELADO"_ansi)});
        EndDocument();
    } else {
        // Read before BeginDocument moves the counter on, as in CancelaCupom.
        int64_t cancelled = s.coo;
        BeginDocument("CANCELAMENTO", "CANCELAMENTO DE COMPROVANTE NÃO FISCAL"_ansi);
        PrintLines({"COO DO COMPROVANTE CANCELADO: " + ZeroPad(cancelled, 6)});
        EndDocument();
    }
    MarkDirty();
    return kRcOk;
}

// Nothing is printed, so neither paper nor cover is checked. The time of opening is stored with
// the state.
int Emulator::AcionaGaveta(Call&) {
    // Without a drawer the pulse goes nowhere; the command itself succeeds.
    if (config_.drawer) {
        State().drawer = 0;
        State().drawerOpened = State().Now();
        MarkDirty();
    }
    return kRcOk;
}

int Emulator::AbreRelatorioGerencialMFD(Call& c) {
    if (int rc = CheckPrinting(c))
        return rc;
    PrinterState& s = State();
    auto index = Counter(c.Arg(0), 2);
    if (!index || *index < 1 || *index > PrinterState::kReports)
        return c.Refuse(105, kSt1BadParameter);
    // Reports are numbered from 1 and stored from 0. A slot without a name cannot be opened.
    ManagerialReport& report = s.reports[size_t(*index - 1)];
    if (report.name.empty())
        return c.Refuse(41);
    if (s.couponOpen)
        return c.Refuse(7);
    if (s.nonFiscalOpen)
        return c.Refuse(48);
    if (s.managerialOpen)
        return c.Refuse(42);
    DateTime now = s.Now();
    // A movement left over from an earlier day must first be closed with a Z reduction. A day
    // already blocked by its own Z is refused separately below.
    if (auto movement = ParseDdmmyy(s.movementDate); movement && movement->DayNumber() < now.DayNumber())
        return c.Refuse(66);
    if (s.zBlocksDay && s.lastZ && s.lastZ->DayNumber() == now.DayNumber())
        return c.Refuse(63);
    report.count += 1;
    // EndDocument is not called here: the document stays open so that later text joins the same
    // journal entry, until CloseOpenReport ends it.
    s.managerialOpen = int(*index);
    BeginDocument("RELATORIO GERENCIAL", "RELATÓRIO GERENCIAL"_ansi);
    PrintLines({ZeroPad(*index, 2) + " " + TrimRight(report.name), ""});
    return kRcOk;
}

int Emulator::UsaRelatorioGerencialMFD(Call& c) {
    if (int rc = CheckPrinting(c))
        return rc;
    if (State().managerialOpen == 0)
        return c.Refuse(101);
    // Text is broken to the paper's width before printing, so the roll and the journal receive the
    // same lines.
    PrintLines(Wrap(c.Arg(0), kPaperColumns));
    return kRcOk;
}

int Emulator::FechaRelatorioGerencial(Call& c) {
    if (State().managerialOpen == 0)
        return c.Refuse(101);
    // There is no check of paper or cover here, so an open report can be closed even when the
    // printer could not print.
    CloseOpenReport();
    return kRcOk;
}

int Emulator::AcionaGuilhotinaMFD(Call& c) {
    if (int rc = CheckPrinting(c))
        return rc;
    if (!Model().cutter || !config_.cutter.value_or(true))
        return c.Refuse(1, kSt1NoCommand);
    // The cut is made even with the guillotine setting off, which applies to the end of a
    // document. Only the choice between a total and a partial cut comes from the state.
    PrintCut(State().cutTotal);
    return kRcOk;
}

} // namespace kolv
