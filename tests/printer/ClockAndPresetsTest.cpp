/*
 * Drives the emulated printer from outside in two ways: through the clock and sleep functions a
 * harness plugs in, and through the preset files loaded with Emu. The clock tests share g_ms and
 * g_sleeps, where a recorded sleep also moves the time, so latency is measured without waiting for
 * it. The preset test runs one table: each row loads its file, detects the port and then checks
 * what is particular to that file. Detection has to come before the check because it opens the
 * port the check then talks through.
 */
#include "PrinterFixture.h"

#include <functional>

namespace printer_test {
namespace {

// --- The harness's clock -------------------------------------------------------------------------------

long long g_ms = 0;
long long HarnessClock() {
    return g_ms;
}
std::vector<unsigned> g_sleeps;
// Records the requested delay and moves g_ms by the same amount, so a test sees both how often the
// library slept and the time it would have taken.
void HarnessSleep(unsigned ms) {
    g_sleeps.push_back(ms);
    g_ms += ms;
}

// 2026-05-01 12:00:00 local, in ms since 1970.
constexpr long long kMay1Noon = (20574LL * 86400 + 12 * 3600) * 1000;

// g_ms and g_sleeps are globals that keep their values from one test to the next, so a test sets
// the clock before using it and clears the list before comparing it.
class TimeSource : public PrinterTest {
protected:
    // The hooks are set through free functions and would outlive the test object. They are dropped
    // before the base teardown, which therefore runs without the harness's clock and sleep.
    void TearDown() override {
        KolvEmu_SetTimeSource(nullptr);
        KolvEmu_SetSleep(nullptr);
        PrinterTest::TearDown();
    }
    // Joins both answers into DDMMYYHHMMSS, so one comparison covers date and time: noon on 1 May
    // 2026 is "010526120000".
    static std::string PrinterTime() {
        Buffer date(6), time(6);
        EXPECT_EQ(Kolvanta_FI_DataHoraImpressora(date.data(), time.data()), 1);
        return date.Text() + time.Text();
    }
};

TEST_F(TimeSource, PrinterTimeFollowsTheHarnessClockAndReturnsToTheFixedTime) {
    // The extra 999 ms show that fractions are cut off, not rounded: 12:00:00.999 reads as
    // 12:00:00, and 61 seconds later 12:01:01.999 reads as 12:01:01.
    g_ms = kMay1Noon + 999;
    ASSERT_EQ(KolvEmu_SetTimeSource(HarnessClock), 0);
    EXPECT_EQ(PrinterTime(), "010526120000");
    g_ms += 61 * 1000;
    EXPECT_EQ(PrinterTime(), "010526120101");
    // Documents are dated on it too.
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    Buffer last(12);
    Kolvanta_FI_DataHoraUltimoDocumentoMFD(last.data());
    EXPECT_EQ(last.Text(), "010526120101");
    ASSERT_EQ(KolvEmu_SetTimeSource(nullptr), 0);
    EXPECT_EQ(PrinterTime(), "100326100000"); // the fixture's fixed time
}

TEST_F(TimeSource, DelayGoesThroughTheSleepFunctionOrIsSkipped) {
    g_ms = kMay1Noon;
    g_sleeps.clear();
    KolvEmu_SetTimeSource(HarnessClock);
    Emu("[Faults]\nDelayMs=1500\n");
    ASSERT_EQ(KolvEmu_SetSleep(HarnessSleep), 0);
    ASSERT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    ASSERT_EQ(Kolvanta_FI_LeituraX(), 1);
    // One sleep for each of the two commands since the hook was set. This is compared before the
    // next library call, because that call sleeps too.
    EXPECT_EQ(g_sleeps, (std::vector<unsigned>{1500, 1500}));
    // The latency passed on the harness's clock: the reading is dated after it.
    Buffer last(12);
    Kolvanta_FI_DataHoraUltimoDocumentoMFD(last.data());
    // Two delays of 1500 ms have passed when the reading is dated, so noon has become 12:00:03.
    EXPECT_EQ(last.Text(), "010526120003");
    // Without a sleep function the delay is skipped: the harness's clock does not move.
    KolvEmu_SetSleep(nullptr);
    long long before = g_ms;
    ASSERT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    EXPECT_EQ(g_ms, before);
    // The third sleep belongs to the date query made while the hook was still set; the port opened
    // without a hook added none.
    EXPECT_EQ(g_sleeps.size(), 3u);
}

// A harness's sleep runs other threads' work, which may call the library in turn.
int g_stateSizeDuringSleep = 0;
// The result stays 0 if this is not called, so a positive size proves both that the sleep ran and
// that the nested call was answered.
void SleepReadingTheState(unsigned) {
    g_stateSizeDuringSleep = KolvEmu_ReadState(nullptr, 0);
}

TEST_F(TimeSource, SleepFunctionMayCallTheLibrary) {
    g_ms = kMay1Noon;
    KolvEmu_SetTimeSource(HarnessClock);
    Emu("[Faults]\nDelayMs=10\n");
    // The hook is entered in the middle of AbrePortaSerial. A library that kept a non-recursive
    // lock over the delay would hang or fail here.
    KolvEmu_SetSleep(SleepReadingTheState);
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    EXPECT_GT(g_stateSizeDuringSleep, 0);
}

// --- The preset files of the tester's guide -----------------------------------------------------------

class Presets : public PrinterTest {
protected:
    // The file is read in binary so that its line ends and accented bytes reach Emu unchanged. A
    // missing file ends this helper only, not the calling test, and is reported by name.
    void Preset(const std::string& name) {
        std::ifstream in(fs::path(FERRINAX_SOURCE_DIR) / "assets" / "emulator" / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Emu(text);
    }
    // The utility's detection: USB first, then the serial ports.
    int Detect() {
        LibraryIni("USB", "1");
        Kolvanta_FI_SelecionaIniLocal();
        Kolvanta_FI_ReloadINIFile();
        int rc = Kolvanta_FI_AbrePortaSerial();
        // Only -5 leads to the second attempt. Any other result, 1 as well as -6, is final, so
        // no-printer.ini has to fail both ways to give its -5.
        if (rc != -5)
            return rc;
        Kolvanta_FI_FechaPortaSerial();
        LibraryIni("Default", "1");
        Kolvanta_FI_SelecionaIniLocal();
        Kolvanta_FI_ReloadINIFile();
        return Kolvanta_FI_AbrePortaSerial();
    }
};

TEST_F(Presets, EveryScenarioBehavesAsItsFileSays) {
    struct Case {
        const char* file;
        int detection;
        std::function<void(Presets&)> check;
    } cases[] = {
        {"thermal-usb.ini", 1,
         [](Presets&) {
             Buffer model(8);
             Kolvanta_FI_ModeloImpressora(model.data());
             EXPECT_EQ(model.Text(), "VantelFI");
         }},
        {"thermal-serial.ini", 1,
         [](Presets&) {
             Buffer model(8);
             Kolvanta_FI_ModeloImpressora(model.data());
             EXPECT_EQ(model.Text(), "HorskFI");
         }},
        {"matrix.ini", 1,
         [](Presets& t) {
             t.LibraryIni("Default", "0");
             Buffer model(8);
             Kolvanta_FI_ModeloImpressora(model.data());
             EXPECT_EQ(model.Text(), "SefraFI");
             ASSERT_EQ(Kolvanta_FI_LeituraXSerial(), 1);
             EXPECT_NE(t.RetornoText().find("Mem\xF3ria Restante: 1783"), std::string::npos);
         }},
        {"no-printer.ini", -5, [](Presets&) {}},
        {"printer-off.ini", -6, [](Presets&) {}},
        {"paper-out.ini", 1,
         [](Presets& t) {
             St s;
             Kolvanta_FI_VerificaEstadoImpressoraMFD(&s.ack, &s.st1, &s.st2, &s.st3);
             // A status query is itself carried out, so only st1 shows the paper (128). The
             // reading after it is refused, which adds 1 in st2 and the reason 11 in st3.
             EXPECT_EQ(s, (St{6, 128, 0, 0}));
             Kolvanta_FI_LeituraX();
             EXPECT_EQ(t.Mfd(), (St{6, 128, 1, 11}));
         }},
        {"reductions-nearly-exhausted.ini", 1,
         [](Presets&) {
             Buffer left(4), free(6);
             Kolvanta_FI_ReducoesRestantesMFD(left.data());
             Kolvanta_FI_PercentualLivreMFD(free.data());
             EXPECT_EQ(left.Text(), "0044");
             EXPECT_EQ(free.Text(), "07,25");
         }},
        {"pending-reduction.ini", 1,
         [](Presets&) {
             int flags = 0;
             Kolvanta_FI_FlagsFiscais(&flags);
             // Only the bit in question is compared, so other flags a preset may raise do not
             // disturb the case.
             EXPECT_EQ(flags & 32, 32);
         }},
        {"daylight-saving.ini", 1,
         [](Presets&) {
             int flags = 0;
             Kolvanta_FI_FlagsFiscais(&flags);
             EXPECT_EQ(flags & 4, 4);
         }},
        {"cheque-printer.ini", 1,
         [](Presets&) {
             Buffer cmc7(36);
             ASSERT_EQ(Kolvanta_FI_LeituraChequeMFD(cmc7.data()), 1);
             EXPECT_EQ(cmc7.Text().size(), 34u);
         }},
        {"journal-full.ini", 1,
         [](Presets& t) {
             Kolvanta_FI_LeituraX();
             EXPECT_EQ(t.Mfd(), (St{6, 0, 1, 47}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Preset(c.file);
        EXPECT_EQ(Detect(), c.detection);
        c.check(*this);
        // A preset can behave as expected and still fail here: the log must not contain the word
        // "ignored", and is printed whole if it does.
        EXPECT_EQ(Log().find("ignored"), std::string::npos) << Log();
    }
}

} // namespace
} // namespace printer_test
