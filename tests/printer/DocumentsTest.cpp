/*
 * Follows the printed documents, X reading, Z reduction, managerial report and fiscal-memory
 * reading, from the command to its three traces: the paper roll, the counters and the status.
 * Tests move the printer's clock with KolvEmu_SetClock, since what is allowed depends on whether
 * the day is open, closed or waiting for its reduction. A document that is refused must leave roll
 * and COO as they were. The fiscal-memory tests share ThreeDays, which creates the three
 * reductions that their ranges select from.
 */
#include "PrinterFixture.h"

#include <functional>

namespace printer_test {
namespace {

using Documents = PrinterTest;

// The reason comes first because every refusal has one, while the other bytes are mostly 0. Bit 1
// of st2 is added here, so Refused(51, 0, 64) is {6, 0, 65, 51}.
St Refused(int st3, int st1 = 0, int st2 = 0) {
    return St{6, st1, st2 | 1, st3};
}
const St kOk{6, 0, 0, 0};

// Serves the query functions that fill a single buffer; n has to be the length of the answer, as
// the caller knows it from the function.
std::string Text(int (*fn)(char*), size_t n) {
    Buffer b(n);
    EXPECT_EQ(fn(b.data()), 1);
    return b.Text();
}

std::string LastReduction() {
    Buffer date(6), time(6);
    EXPECT_EQ(Kolvanta_FI_DataHoraReducao(date.data(), time.data()), 1);
    return date.Text() + time.Text();
}

int Flags() {
    // Starting from -1, a call that left the value untouched would not look like a printer without
    // flags.
    int flags = -1;
    EXPECT_EQ(Kolvanta_FI_FlagsFiscais(&flags), 1);
    return flags;
}

// The lines of a text (CRLF).
std::vector<std::string> Lines(const std::string& text) {
    // A closing CRLF adds no empty line, but an empty line in between is kept: "a\r\n\r\nb" gives
    // a, an empty string and b. A last line without a line end is taken as well.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Moves on by one character after a match, so overlapping matches count separately.
size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(Documents, XReadingPrintsOpensTheDayAndGoesIntoTheJournal) {
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    EXPECT_EQ(Mfd(), kOk);
    // The counter stands at 123 before the first document, so the reading is number 124. The
    // movement date appears with it, which is what opens the day.
    EXPECT_EQ(StateValue("COO"), "124");
    EXPECT_EQ(Text(Kolvanta_FI_DataMovimento, 6), "100326");
    EXPECT_EQ(Text(Kolvanta_FI_DataHoraUltimoDocumentoMFD, 12), "100326100000");
    // The journal is no longer wholly free, which shows that the reading was stored there and not
    // only printed.
    EXPECT_NE(Text(Kolvanta_FI_PercentualLivreMFD, 6), "100,00");
    std::string roll = Roll();
    EXPECT_NE(roll.find("10/03/2026 10:00:00                   COO:000124"), std::string::npos) << roll;
    EXPECT_NE(roll.find("Mem\xF3ria Restante: 1783"), std::string::npos);
}

TEST_F(Documents, XReadingAsPrinted) {
    // The serial number is set so that the whole roll can be compared byte for byte. The
    // cancellable coupon does not show in it; it is there for the check after the comparison.
    Emu("[Printer]\nSerial=KLVT040800000012345X\n[Counters]\nCancellableCoupon=1\n");
    // Gives the single empty line expected before the cut.
    ASSERT_EQ(Kolvanta_FI_LinhasEntreCupons(1), 1);
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    // The printed lines are at most 48 columns wide and the accented letters are single bytes,
    // written as hexadecimal escapes.
    const std::string expected = "------------------------------------------------\r\n"
                                 "VantelFI                                     ECF\r\n"
                                 "N. S\xC9"
                                 "RIE: KLVT040800000012345X\r\n"
                                 "10/03/2026 10:00:00                   COO:000124\r\n"
                                 "------------------------------------------------\r\n"
                                 "                   LEITURA X\r\n"
                                 "------------------------------------------------\r\n"
                                 "CRZ: 0042                               CRO: 001\r\n"
                                 "GRANDE TOTAL:                               0,00\r\n"
                                 "MOVIMENTO DO DIA:                       10/03/26\r\n"
                                 "\xDA"
                                 "LTIMA REDU\xC7"
                                 "\xC3"
                                 "O Z:                        NENHUMA\r\n"
                                 "------------------------------------------------\r\n"
                                 "AL\xCD"
                                 "QUOTAS\r\n"
                                 "T01 ICMS 18,00%                             0,00\r\n"
                                 "T02 ICMS 12,00%                             0,00\r\n"
                                 "T03 ICMS 07,00%                             0,00\r\n"
                                 "T04 ICMS 25,00%                             0,00\r\n"
                                 "S05 ISS  05,00%                             0,00\r\n"
                                 "------------------------------------------------\r\n"
                                 "TOTALIZADORES N\xC3"
                                 "O FISCAIS\r\n"
                                 "01 Sangria 0000                             0,00\r\n"
                                 "02 Suprimento 0000                          0,00\r\n"
                                 "------------------------------------------------\r\n"
                                 "MEIOS DE PAGAMENTO\r\n"
                                 "01 Dinheiro                                 0,00\r\n"
                                 "02 Cheque                                   0,00\r\n"
                                 "03 Cartao                                   0,00\r\n"
                                 "------------------------------------------------\r\n"
                                 "Mem\xF3"
                                 "ria Restante: 1783\r\n"
                                 "------------------------------------------------\r\n"
                                 "\r\n"
                                 "~~~~~~~~~~~~~~~~~ CORTE TOTAL ~~~~~~~~~~~~~~~~~~\r\n";
    EXPECT_EQ(Roll(), expected);
    // Another document came after the coupon: it can no longer be cancelled.
    ASSERT_EQ(Kolvanta_FI_CancelaCupom(), 1);
    EXPECT_EQ(Mfd(), Refused(27, 0, 4));
}

TEST_F(Documents, PaperRollOfEachKindOfDocument) {
    Emu("[Printer]\nSerial=KLVT040800000012345X\n");
    ASSERT_EQ(Kolvanta_FI_LinhasEntreCupons(1), 1);
    // The three documents take the numbers 124, 125 and 126. The clock is moved between the first
    // two, so the roll also shows that each carries the time of its own printing.
    ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("1"), 1);
    ASSERT_EQ(Kolvanta_FI_UsaRelatorioGerencialMFD("Linha um\r\nLinha dois"), 1);
    ASSERT_EQ(Kolvanta_FI_FechaRelatorioGerencial(), 1);
    KolvEmu_SetClock("2026-03-10 22:00:00");
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    // The reduction made just above raised the counter from 42 to 43, so this range holds exactly
    // that record.
    ASSERT_EQ(Kolvanta_FI_LeituraMemoriaFiscalReducaoMFD("0043", "0043", "c"), 1);
    const std::string header = "------------------------------------------------\r\n"
                               "VantelFI                                     ECF\r\n"
                               "N. S\xC9RIE: KLVT040800000012345X\r\n";
    const std::string rule = "------------------------------------------------\r\n";
    const std::string cut = "~~~~~~~~~~~~~~~~~ CORTE TOTAL ~~~~~~~~~~~~~~~~~~\r\n";
    // The pieces differ at the end: reduction and memory reading close with the reductions left,
    // already 1782 because the Z used one, while the report closes with its own end line.
    const std::string expected =
        // The managerial report.
        header + "10/03/2026 10:00:00                   COO:000124\r\n" + rule +
        "              RELAT\xD3RIO GERENCIAL\r\n" + rule +
        "01 RELATORIO GERAL\r\n"
        "\r\n"
        "Linha um\r\n"
        "Linha dois\r\n" +
        rule + "           FIM DO RELAT\xD3RIO GERENCIAL\r\n\r\n" + cut +
        // The Z reduction.
        header + "10/03/2026 22:00:00                   COO:000125\r\n" + rule +
        "                   REDU\xC7\xC3O Z\r\n" + rule +
        "CRZ: 0043                               CRO: 001\r\n"
        "MOVIMENTO DO DIA:                       10/03/26\r\n"
        "GRANDE TOTAL:                               0,00\r\n"
        "VENDA BRUTA DI\xC1RIA:                         0,00\r\n" +
        rule + "Mem\xF3ria Restante: 1782\r\n" + rule + "\r\n" + cut +
        // The fiscal-memory reading.
        header + "10/03/2026 22:00:00                   COO:000126\r\n" + rule +
        "           LEITURA DA MEM\xD3RIA FISCAL\r\n" + rule +
        "CRZ: 0043 A 0043\r\n"
        "LEITURA COMPLETA\r\n" +
        rule +
        "CRZ: 0043  COO: 000125       10/03/2026 22:00:00\r\n"
        "  GRANDE TOTAL:                             0,00\r\n" +
        rule + "Mem\xF3ria Restante: 1782\r\n" + rule + "\r\n" + cut;
    EXPECT_EQ(Roll(), expected);
}

// Combines each condition with each command, 4 times 9. The expected status depends on the
// condition alone, so the check for it has to come before whatever else the command would object
// to.
TEST_F(Documents, ConditionsRefuseEveryPrintingCommand) {
    struct Command {
        const char* name;
        std::function<int()> call;
    };
    const Command commands[] = {
        {"LeituraX", [] { return Kolvanta_FI_LeituraX(); }},
        {"ReducaoZ", [] { return Kolvanta_FI_ReducaoZ("", ""); }},
        {"LeituraMemoriaFiscalData",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalData("01/03/26", "10/03/26"); }},
        {"LeituraMemoriaFiscalDataMFD",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalDataMFD("01/03/26", "10/03/26", "c"); }},
        {"LeituraMemoriaFiscalReducao",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalReducao("0001", "0042"); }},
        {"LeituraMemoriaFiscalReducaoMFD",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalReducaoMFD("0001", "0042", "s"); }},
        {"AbreRelatorioGerencialMFD", [] { return Kolvanta_FI_AbreRelatorioGerencialMFD("1"); }},
        {"UsaRelatorioGerencialMFD", [] { return Kolvanta_FI_UsaRelatorioGerencialMFD("texto"); }},
        {"AcionaGuilhotinaMFD", [] { return Kolvanta_FI_AcionaGuilhotinaMFD(0); }},
    };
    struct Condition {
        const char* config;
        St status;
    } conditions[] = {
        {"[Conditions]\nPaper=END\n", Refused(11, 128)},
        {"[Conditions]\nCoverOpen=1\n", Refused(12, 16)},
        {"[Conditions]\nMfdAbsent=1\n", Refused(44)},
        {"[Counters]\nMfdFreePercent=00,00\n", Refused(47)},
    };
    for (const Condition& condition : conditions)
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(condition.config) + command.name);
            // A report is left open so that the text command would otherwise be valid and its
            // refusal can only come from the condition. Opening a second report would normally
            // give 42, yet the condition is reported first.
            Emu(condition.config + std::string("\n[Conditions]\nManagerialOpen=1\n"));
            EXPECT_EQ(command.call(), 1);
            EXPECT_EQ(Mfd(), condition.status);
            // A refused command neither prints nor takes a document number.
            EXPECT_EQ(Roll(), "");
            EXPECT_EQ(StateValue("COO"), "123");
        }
    // Paper and cover on the older protocol; the journal conditions do not exist there.
    Matrix("SefraFI", "[Conditions]\nPaper=END\n");
    EXPECT_EQ(Kolvanta_FI_LeituraX(), 1);
    // Without a third byte the paper shows only as 128 in st1, next to the refusal bit in st2.
    EXPECT_EQ(Old(), (St{6, 128, 1, -1}));
    Matrix("SefraFI", "[Conditions]\nMfdAbsent=1\n");
    EXPECT_EQ(Kolvanta_FI_LeituraX(), 1);
    EXPECT_EQ(Old(), (St{6, 0, 0, -1}));
}

TEST_F(Documents, JournalFillsUpAndThenRefusesWhatWouldNotFit) {
    Emu("[Counters]\nJournalCapacity=4096\n");
    int printed = 0;
    // Prints until a reading is refused. The limit of 20 ends the loop if the journal should not
    // fill up, and the check below then fails.
    while (printed < 20 && Kolvanta_FI_LeituraX() == 1 && Mfd() == kOk)
        ++printed;
    EXPECT_GT(printed, 1);
    EXPECT_LT(printed, 20);
    EXPECT_EQ(Mfd(), Refused(47));
    // The reading that would not fit is neither kept nor printed; what is left stays free.
    std::string coo = StateValue("COO"), roll = Roll(), free = Text(Kolvanta_FI_PercentualLivreMFD, 6);
    EXPECT_EQ(coo, std::to_string(123 + printed));
    // Some space is left, but less than a reading needs. What counts is whether the document fits,
    // not whether the journal is at zero.
    EXPECT_NE(free, "00,00");
    EXPECT_EQ(Kolvanta_FI_LeituraX(), 1);
    EXPECT_EQ(Mfd(), Refused(47));
    EXPECT_EQ(StateValue("COO"), coo);
    EXPECT_EQ(Roll(), roll);

    // One managerial-report text larger than what is left: refused whole, the report stays open.
    Emu("[Counters]\nJournalCapacity=4096\n");
    ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("1"), 1);
    ASSERT_EQ(Mfd(), kOk);
    roll = Roll();
    // Wrapped at 48 columns, 4000 characters make 84 lines, which with their line ends come to
    // 4168 bytes, more than the whole capacity of 4096.
    std::string big(4000, 'x');
    EXPECT_EQ(Kolvanta_FI_UsaRelatorioGerencialMFD(big.c_str()), 1);
    EXPECT_EQ(Mfd(), Refused(47));
    EXPECT_EQ(Roll(), roll);
    // A short text is still accepted, which proves both that the report stayed open and that the
    // refused text took no space.
    EXPECT_EQ(Kolvanta_FI_UsaRelatorioGerencialMFD("cabe"), 1);
    EXPECT_EQ(Mfd(), kOk);
    // Texts longer than any the printer takes are refused before anything is read.
    std::string huge(64 * 1024, 'y');
    // The length is judged by the library itself: the call returns -2, where a refusal by the
    // printer would return 1 and leave a status.
    EXPECT_EQ(Kolvanta_FI_UsaRelatorioGerencialMFD(huge.c_str()), -2);
}

TEST_F(Documents, ReductionRulesAcrossDays) {
    // Day 1: a reading opens the day, the Z closes it and blocks the rest of the day.
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(Mfd(), kOk);
    // The reduction counter goes from 42 to 43 and the reductions left from 1783 to 1782. The Z is
    // a document too, number 125 after the reading's 124.
    EXPECT_EQ(StateValue("CRZ"), "43");
    EXPECT_EQ(StateValue("COO"), "125");
    EXPECT_EQ(Text(Kolvanta_FI_ReducoesRestantesMFD, 4), "1782");
    // Zeros mean that no day is open.
    EXPECT_EQ(Text(Kolvanta_FI_DataMovimento, 6), "000000");
    EXPECT_EQ(LastReduction(), "100326100000");
    // Flag 8 marks the day as closed by its Z. Until the date changes, a second Z and a new report
    // are both refused with 63.
    EXPECT_EQ(Flags(), 8);
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(Mfd(), Refused(63));
    ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("1"), 1);
    EXPECT_EQ(Mfd(), Refused(63));

    // Day 2: a report, then nothing until day 3: the reduction is pending.
    KolvEmu_SetClock("2026-03-11 09:00:00");
    // The new date alone lifts the block; no command is needed.
    EXPECT_EQ(Flags(), 0);
    // This opens day 2, which is then left without a Z. That is what makes flag 32 appear on day
    // 3.
    ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("1"), 1);
    ASSERT_EQ(Kolvanta_FI_FechaRelatorioGerencial(), 1);
    KolvEmu_SetClock("2026-03-12 08:00:00");
    EXPECT_EQ(Flags(), 32);
    ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("1"), 1);
    EXPECT_EQ(Mfd(), Refused(66));
    // The pending Z closes day 2 and leaves day 3 open; day 3's own Z then blocks it.
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(Mfd(), kOk);
    ASSERT_EQ(Kolvanta_FI_AbreRelatorioGerencialMFD("1"), 1);
    EXPECT_EQ(Mfd(), kOk);
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(Mfd(), kOk);
    EXPECT_EQ(StateValue("CRZ"), "45");
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(Mfd(), Refused(63));
    // The state survives a restart.
    Restart();
    EXPECT_EQ(StateValue("CRZ"), "45");
    // The last accepted Z was made on the 12th at 8:00; the refused attempt after it left no
    // trace.
    EXPECT_EQ(LastReduction(), "120326080000");
}

// The clock stands at 10:00:00. Four minutes forward and exactly five back are accepted, 5:01 is
// not. Another date, a date without a time and an unreadable date get the same refusal, and the
// clock then stays where it was.
TEST_F(Documents, ReductionAdjustsTheClockByAtMostFiveMinutes) {
    struct Case {
        const char* date;
        const char* time;
        St status;
        const char* clockAfter;
    } cases[] = {
        {"100326", "100400", kOk, "100326100400"},
        {"100326", "095500", kOk, "100326095500"},
        {"100326", "100501", Refused(100, 1), "100326100000"},
        {"110326", "100000", Refused(100, 1), "100326100000"},
        {"100326", "", Refused(100, 1), "100326100000"},
        {"31x326", "100000", Refused(100, 1), "100326100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        // Starts each row with a fresh printer. After an accepted Z the next one on the same day
        // would be refused for that reason and not for its time.
        Emu("");
        ASSERT_EQ(Kolvanta_FI_ReducaoZ(c.date, c.time), 1);
        EXPECT_EQ(Mfd(), c.status);
        Buffer date(6), time(6);
        Kolvanta_FI_DataHoraImpressora(date.data(), time.data());
        EXPECT_EQ(date.Text() + time.Text(), c.clockAfter);
    }
}

TEST_F(Documents, FullFiscalMemoryRefusesTheReduction) {
    Emu("[Counters]\nReductionsLeft=0001\n");
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    // Success and full memory show together: 64 is set in st2, but the refusal bit is not.
    EXPECT_EQ(Mfd(), (St{6, 0, 64, 0})); // the last one fills it
    // Moves to another day, since on the same one the Z would be refused for being the second,
    // before the full memory could be seen.
    KolvEmu_SetClock("2026-03-11 10:00:00");
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(Mfd(), Refused(51, 0, 64));
    EXPECT_EQ(Flags() & 128, 128);
    Matrix("SefraFI", "[Counters]\nReductionsLeft=0\n");
    ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
    // 65 is the 64 of the full memory plus the refusal bit 1.
    EXPECT_EQ(Old(), (St{6, 0, 65, -1}));
}

class FiscalMemory : public PrinterTest {
protected:
    // Reductions 43, 44 and 45 on the 10th, 11th and 12th of March.
    void ThreeDays() {
        // One Z per date in rising order, because a date takes only one. They use the numbers 124
        // to 126, so 126 is the counter the tests compare with afterwards. The clock ends on the
        // 13th, a day not yet opened.
        for (const char* day : {"2026-03-10 22:00:00", "2026-03-11 22:00:00", "2026-03-12 22:00:00"}) {
            KolvEmu_SetClock(day);
            ASSERT_EQ(Kolvanta_FI_ReducaoZ("", ""), 1);
            ASSERT_EQ(Mfd(), kOk);
        }
        KolvEmu_SetClock("2026-03-13 09:00:00");
    }
};

// Serial readings go to the text read back with RetornoText and not onto paper. Ranges include
// both ends, so one date given twice selects one record. A range without records is no error: the
// command succeeds and the text says that there are none.
TEST_F(FiscalMemory, SerialReadingsOverRanges) {
    ThreeDays();
    struct Case {
        const char* what;
        std::function<int()> call;
        std::vector<std::string> crz; // the records listed, in order
        bool simplified;
    } cases[] = {
        {"by CRZ",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialReducao("0043", "0044"); },
         {"0043", "0044"},
         false},
        {"by date",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialData("11/03/26", "12/03/26"); },
         {"0044", "0045"},
         false},
        {"one day",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialDataMFD("12/03/26", "12/03/26", "c"); },
         {"0045"},
         false},
        {"empty range",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialReducaoMFD("0001", "0042", "c"); },
         {},
         false},
        {"simplified",
         [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialReducaoMFD("0001", "9999", "s"); },
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.call(), 1);
        EXPECT_EQ(Mfd(), kOk);
        std::string text = RetornoText();
        std::vector<std::string> listed;
        // The heading of a reading may also begin with "CRZ: ", for example "CRZ: 0043 A 0043".
        // Only record lines have a COO as well, and the four digits after the prefix are the
        // number.
        for (const std::string& line : Lines(text))
            if (line.compare(0, 5, "CRZ: ") == 0 && line.find("COO:") != std::string::npos)
                listed.push_back(line.substr(5, 4));
        EXPECT_EQ(listed, c.crz);
        // Ties the message to the case in both directions: it must appear for an empty range and
        // must not appear otherwise. A simplified reading lists no records either, but is not
        // empty.
        EXPECT_EQ(text.find("NENHUMA REDU") != std::string::npos, c.crz.empty() && !c.simplified);
        EXPECT_EQ(text.find("LEITURA SIMPLIFICADA") != std::string::npos, c.simplified);
        if (c.simplified) {
            // The literal is split after \xD5 because the E that follows is a hexadecimal digit
            // and would be taken into the escape. The 3 shows that the range 0001 to 9999 counts
            // only reductions that exist.
            EXPECT_NE(text.find("REDU\xC7\xD5"
                                "ES:                                      3"),
                      std::string::npos)
                << text;
        }
    }
    // Serial readings print nothing.
    EXPECT_EQ(StateValue("COO"), "126");
}

TEST_F(FiscalMemory, RangeRefusals) {
    ThreeDays();
    // The reason names the end at fault: 52 and 53 for the initial and final date, 54 and 55 for
    // the numbers. A reversed range is blamed on its start. A date needs two digits in each part,
    // so 1/4/26 is refused.
    struct Case {
        const char* what;
        std::function<int()> call;
        St status;
    } cases[] = {
        {"date reversed", [] { return Kolvanta_FI_LeituraMemoriaFiscalData("12/03/26", "10/03/26"); },
         Refused(52, 1)},
        {"initial date", [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialData("32/03/26", "10/04/26"); },
         Refused(52, 1)},
        {"final date", [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialData("01/03/26", "1/4/26"); },
         Refused(53, 1)},
        {"CRZ reversed", [] { return Kolvanta_FI_LeituraMemoriaFiscalReducao("0045", "0043"); },
         Refused(54, 1)},
        {"initial CRZ", [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialReducao("00a1", "0045"); },
         Refused(54, 1)},
        {"final CRZ", [] { return Kolvanta_FI_LeituraMemoriaFiscalSerialReducao("0001", ""); },
         Refused(55, 1)},
        {"content flag", [] { return Kolvanta_FI_LeituraMemoriaFiscalDataMFD("01/03/26", "13/03/26", "x"); },
         Refused(4, 0, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.call(), 1);
        EXPECT_EQ(Mfd(), c.status);
    }
    // None of the refusals took a document number, including those of the printing functions.
    EXPECT_EQ(StateValue("COO"), "126");
}

TEST_F(FiscalMemory, PrintedReadingIsADocumentAndTheMatrixProtocolHasTheOlderFunctionsOnly) {
    ThreeDays();
    ASSERT_EQ(Kolvanta_FI_LeituraMemoriaFiscalData("01/03/26", "31/03/26"), 1);
    EXPECT_EQ(Mfd(), kOk);
    // Unlike the serial form, the printed reading is a document and takes the next number, 127.
    // The range covers the month, so its text holds a total for each of the three reductions.
    EXPECT_EQ(StateValue("COO"), "127");
    EXPECT_EQ(CountOf(Roll(), "LEITURA DA MEM\xD3RIA FISCAL"), 1u);
    EXPECT_EQ(CountOf(Roll(), "  GRANDE TOTAL:"), 3u);
    // A reading does not open the day.
    EXPECT_EQ(Text(Kolvanta_FI_DataMovimento, 6), "000000");

    // Matrix starts a printer of its own, without the reductions made above, so the older function
    // succeeds and finds none. The MFD form does not exist there and is answered with 4 in st1.
    Matrix();
    ASSERT_EQ(Kolvanta_FI_LeituraMemoriaFiscalSerialDataMFD("01/03/26", "31/03/26", "c"), 1);
    EXPECT_EQ(Old(), (St{6, 4, 1, -1}));
    ASSERT_EQ(Kolvanta_FI_LeituraMemoriaFiscalSerialData("01/03/26", "31/03/26"), 1);
    EXPECT_EQ(Old(), (St{6, 0, 0, -1}));
    EXPECT_NE(RetornoText().find("NENHUMA REDU"), std::string::npos);
}

TEST_F(FiscalMemory, UnwritableRetornoIsMinus8) {
    Emu("[Faults]\nRetornoTxt=UNWRITABLE\n");
    // The failure lies in writing the result on the computer's side, so it arrives as the return
    // value and not as a printer status.
    EXPECT_EQ(Kolvanta_FI_LeituraMemoriaFiscalSerialReducao("0001", "0002"), -8);
}

} // namespace
} // namespace printer_test
