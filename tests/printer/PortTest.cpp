/*
 * Checks which port settings reach the emulated printer and what the calls return when they do
 * not. KolvEmu.ini, written through Emu, says where the printer is attached; KOLVFI32.ini, written
 * through LibraryIni, says where the library looks for it. The calls return 1 when the two agree,
 * -5 when the port is wrong, -6 when the port is right but the power is off, and -4 when
 * KOLVFI32.ini is absent.
 */
#include "PrinterFixture.h"

#include <cstring>

namespace printer_test {
namespace {

using Port = PrinterTest;

struct PortCase {
    const char* attached; // KolvEmu.ini [Printer] Port
    const char* power;
    const char* porta; // KOLVFI32.ini [Sistema] Porta
    int rc;
};

// Default finds COM1 and COM3 here but not USB. A wrong port outranks missing power: a USB printer
// switched off gives -6 for Porta USB, but -5 for Porta Default.
TEST_F(Port, OpeningFindsThePrinterOnlyWhereItIsAttached) {
    const PortCase cases[] = {
        {"USB", "1", "USB", 1},    {"USB", "1", "Default", -5}, {"COM1", "1", "Default", 1},
        {"COM1", "1", "USB", -5},  {"COM2", "1", "COM2", 1},    {"COM2", "1", "com2", 1},
        {"COM2", "1", "COM1", -5}, {"NONE", "1", "USB", -5},    {"NONE", "1", "Default", -5},
        {"USB", "0", "USB", -6},   {"USB", "0", "Default", -5}, {"COM3", "0", "Default", -6},
        {"COM1", "1", "LPT1", -5},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(std::string(c.attached) + " power " + c.power + " Porta " + c.porta);
        Emu(std::string("[Printer]\nPort=") + c.attached + "\nPower=" + c.power + "\n");
        LibraryIni(c.porta, "1");
        EXPECT_EQ(Kolvanta_FI_SelecionaIniLocal(), 1);
        EXPECT_EQ(Kolvanta_FI_ReloadINIFile(), 1);
        EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), c.rc);
        EXPECT_EQ(Kolvanta_FI_FechaPortaSerial(), c.rc);
        // Every printer command goes through the same port.
        Buffer model(8);
        EXPECT_EQ(Kolvanta_FI_ModeloImpressora(model.data()), c.rc);
        // On failure the buffer must still hold its 8 spaces; on success the model name has
        // replaced them.
        EXPECT_EQ(model.Untouched(), c.rc != 1);
    }
}

TEST_F(Port, MissingLibraryIniIsMinusFourEverywhereButTheLibraryVersion) {
    std::filesystem::remove(dir_ / "KOLVFI32.ini");
    EXPECT_EQ(Kolvanta_FI_SelecionaIniLocal(), -4);
    EXPECT_EQ(Kolvanta_FI_ReloadINIFile(), -4);
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), -4);
    EXPECT_EQ(Kolvanta_FI_FechaPortaSerial(), -4);
    // Starting from -1 shows a write of any other value, even a 0, by the failing call.
    int flags = -1;
    EXPECT_EQ(Kolvanta_FI_FlagsFiscais(&flags), -4);
    EXPECT_EQ(flags, -1);
    Buffer version(9);
    EXPECT_EQ(Kolvanta_FI_VersaoDll(version.data()), 1);
    EXPECT_EQ(version.Text(), "01.00.00");
}

TEST_F(Port, LibraryIniIsFoundWhateverItsLetterCaseAndReadAtEveryCall) {
    std::filesystem::rename(dir_ / "KOLVFI32.ini", dir_ / "kolvfi32.INI");
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    // The renamed file has to go first, or a case-sensitive file system would hold two files that
    // both match the name.
    std::filesystem::remove(dir_ / "kolvfi32.INI");
    LibraryIni("Default", "1");
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), -5);
    LibraryIni("USB", "1");
    EXPECT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
}

// The utility's detection: USB first, then the serial ports; a matrix model switches the protocol.
TEST_F(Port, DetectionOfAMatrixPrinterOnTheSerialPort) {
    Emu("[Printer]\nModel=SefraFI\nPort=COM1\n[Counters]\nReductionsLeft=44\n");
    LibraryIni("USB", "1");
    ASSERT_EQ(Kolvanta_FI_SelecionaIniLocal(), 1);
    ASSERT_EQ(Kolvanta_FI_ReloadINIFile(), 1);
    ASSERT_EQ(Kolvanta_FI_AbrePortaSerial(), -5);
    Kolvanta_FI_FechaPortaSerial();
    LibraryIni("Default", "1");
    ASSERT_EQ(Kolvanta_FI_SelecionaIniLocal(), 1);
    ASSERT_EQ(Kolvanta_FI_ReloadINIFile(), 1);
    ASSERT_EQ(Kolvanta_FI_AbrePortaSerial(), 1);
    EXPECT_EQ(Mfd(), (St{6, 0, 0, 0}));

    Buffer model(8);
    Kolvanta_FI_ModeloImpressora(model.data());
    EXPECT_EQ(model.Text(), "SefraFI");
    // Only Impressora changes, from 1 to 0; the port stays Default, so the calls below still reach
    // COM1.
    LibraryIni("Default", "0");
    ASSERT_EQ(Kolvanta_FI_ReloadINIFile(), 1);

    Buffer serial(20);
    EXPECT_EQ(Kolvanta_FI_NumeroSerie(serial.data()), 1);
    EXPECT_EQ(serial.Text().size(), 13u);
    ASSERT_EQ(Kolvanta_FI_LeituraXSerial(), 1);
    std::string found;
    std::string text = ReadFile(dir_ / "Retorno.txt");
    size_t at = text.find("Mem\xF3ria Restante");
    ASSERT_NE(at, std::string::npos);
    // The label takes 16 bytes, its accented letter being the single byte F3, and two more bytes
    // precede the number. The four digits therefore start at offset 18, and 44 reads as 0044.
    found = text.substr(at + 18, 4);
    EXPECT_EQ(found, "0044");
}

} // namespace
} // namespace printer_test
