/*
 * Prints cheques on an emulated printer through the library's calls and reads the result back from
 * the paper roll and the printer status. A test first configures the emulator and the library's
 * layout for a bank, then issues the call, and then compares the status and the text cut out of
 * the roll. The return value and the status are separate answers: a printer refusal still returns
 * 1 and shows up only in the status, while a missing layout gives a negative return and leaves the
 * status good.
 */
#include "PrinterFixture.h"

#include <algorithm>
#include <functional>

namespace printer_test {
namespace {

// The lowest bit of st2 is set in each refusal, on top of the bits passed in: Refused(178, 1) is
// {6, 1, 1, 178} and Refused(4, 0, 128) is {6, 0, 129, 4}. The ack stays 6 because the command was
// received, though not carried out.
St Refused(int st3, int st1 = 0, int st2 = 0) {
    return St{6, st1, st2 | 1, st3};
}
const St kOk{6, 0, 0, 0};

// Columns of value 60, words 15 and 5, payee 10, city 30, day 45, month 52, year 70; lines of value 2,
// words 4 and 5, payee 7, city and date 9.
const char kLayout[] = "60,15,05,10,30,45,52,70,02,04,05,07,09";

class Cheque : public PrinterTest {
public:
    // Only bank 001 on USB gets a layout, so a test on another port must call LibraryIni again
    // afterwards. The extra text follows the Model line directly: plain keys land in [Printer],
    // and a text that opens with its own section header starts a new section.
    void Printer(const std::string& model, const std::string& more = "",
                 const std::string& layout = kLayout) {
        Emu("[Printer]\nModel=" + model + "\n" + more);
        LibraryIni("USB", "1", "[Formato]\r\n001=" + layout + "\r\n");
    }
    // The defaults make a valid cheque, so a test passes just what it varies. The bank comes last
    // here though it is the first argument of the library call.
    int Horsk(const char* value = "1234567,89", const char* city = "Brasil", const char* date = "01/01/01",
              const char* message = "IMPRESS\xC3O DE CHEQUES FERRINAX", const char* back = "0",
              const char* bank = "001") {
        return Kolvanta_FI_ImprimeChequeMFD(bank, value, "Kolvanta S/A", city, date, message, back, "15");
    }
    // The cheque's grid lines on the roll (1-based), without the frame.
    std::vector<std::string> Grid() const {
        std::string roll = Roll();
        // Searching from the end picks the latest cheque, which lets a loop print several on one
        // roll.
        size_t at = roll.rfind("CHEQUE - BANCO");
        std::vector<std::string> lines;
        if (at == std::string::npos)
            return lines;
        size_t pos = roll.find("\r\n", roll.find("\r\n", at) + 2) + 2; // past the title and the top border
        // The bottom border does not begin with '|', so it ends the grid.
        while (pos < roll.size() && roll[pos] == '|') {
            size_t end = roll.find("\r\n", pos);
            // Leaves out the '|' at both ends: a row of 82 characters yields the 80 columns of the
            // cheque.
            lines.push_back(roll.substr(pos + 1, end - pos - 2));
            pos = end + 2;
        }
        return lines;
    }
    // Line and column count from 1, as in the layout. A line outside the grid gives an empty
    // string, so the comparison fails readably, but a column beyond the row's end makes substr
    // throw.
    static std::string At(const std::vector<std::string>& grid, int line, int column, size_t length) {
        if (line < 1 || size_t(line) > grid.size())
            return "";
        return grid[size_t(line - 1)].substr(size_t(column - 1), length);
    }
};

TEST_F(Cheque, FieldsAreDrawnAtTheLayoutPositions) {
    Printer("HorskFI");
    ASSERT_EQ(Horsk(), 1);
    EXPECT_EQ(Mfd(), kOk);
    std::vector<std::string> g = Grid();
    // The last layout line is 9 and the message stands two lines below it, which gives 11.
    ASSERT_EQ(g.size(), 11u) << Roll();
    for (const std::string& line : g)
        EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(At(g, 2, 60, 14), "#1.234.567,89#");
    // Columns 15 to 80 hold 66 characters. The words up to "SESSENTA E" take 64, so "SETE" no
    // longer fits and moves whole to the second line, with two blanks as padding.
    EXPECT_EQ(At(g, 4, 15, 66), "UM MILH\xC3O DUZENTOS E TRINTA E QUATRO MIL QUINHENTOS E SESSENTA E  ");
    EXPECT_EQ(At(g, 5, 5, 44), "SETE REAIS E OITENTA E NOVE CENTAVOS        ");
    EXPECT_EQ(At(g, 7, 10, 12), "Kolvanta S/A");
    EXPECT_EQ(At(g, 9, 30, 6), "Brasil");
    EXPECT_EQ(At(g, 9, 45, 2), "01");
    EXPECT_EQ(At(g, 9, 52, 7), "JANEIRO");
    EXPECT_EQ(At(g, 9, 70, 4), "2001");
    EXPECT_EQ(At(g, 11, 30, 29), "IMPRESS\xC3O DE CHEQUES FERRINAX");
    // A cheque is not a document: no COO.
    EXPECT_EQ(StateValue("COO"), "123");
}

TEST_F(Cheque, MessageOnTheBack) {
    Printer("HorskFI");
    ASSERT_EQ(Horsk("10,00", "Brasil", "01/01/01", "Verso", "1"), 1);
    // With the message moved to the back, the front ends at the city and date line.
    EXPECT_EQ(Grid().size(), 9u);
    EXPECT_NE(Roll().find("VERSO:\r\n+"), std::string::npos);
    EXPECT_NE(Roll().find("|Verso    "), std::string::npos);
}

// Amounts may come without decimals or with one digit, so "101,5" means fifty centavos. The
// literal for three million is split after \xD5 because the E that follows is a hex digit and
// would be read as part of the escape.
TEST_F(Cheque, AmountInWordsUsesTheProgrammedCurrency) {
    struct Case {
        const char* value;
        const char* words;
    } cases[] = {
        {"1,00", "UM REAL"},
        {"0,01", "UM CENTAVO"},
        {"100", "CEM REAIS"},
        {"101,5", "CENTO E UM REAIS E CINQUENTA CENTAVOS"},
        {"2001,00", "DOIS MIL E UM REAIS"},
        {"2300,00", "DOIS MIL E TREZENTOS REAIS"},
        {"1000000,00", "UM MILH\xC3O DE REAIS"},
        {"3000015,16", "TR\xCAS MILH\xD5"
                       "ES E QUINZE REAIS E DEZESSEIS CENTAVOS"},
    };
    Printer("HorskFI");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(Horsk(c.value), 1);
        ASSERT_EQ(Mfd(), kOk);
        std::vector<std::string> g = Grid();
        std::string words = At(g, 4, 15, 66) + " " + At(g, 5, 5, 76);
        // The amounts in the table fit on the first line, so only trailing blanks need cutting. An
        // amount that wrapped would keep the first line's padding in the middle and not compare
        // equal.
        words.erase(words.find_last_not_of(' ') + 1);
        EXPECT_EQ(words, c.words);
    }
    ASSERT_EQ(Kolvanta_FI_ProgramaMoedaSingular("Euro"), 1);
    ASSERT_EQ(Kolvanta_FI_ProgramaMoedaPlural("Euros"), 1);
    // The programmed names are in mixed case, yet the cheque prints them in capitals like the
    // other words.
    ASSERT_EQ(Horsk("2,00"), 1);
    EXPECT_EQ(At(Grid(), 4, 15, 10), "DOIS EUROS");
}

// Each row changes one thing from a cheque that would print. Only the two rows without a usable
// layout entry return -7 and leave the status at kOk; the others return 1 and are told apart by
// the status. Column 90 is refused because a line has 80 columns.
TEST_F(Cheque, Refusals) {
    const std::string overlapping = "60,15,05,50,30,45,52,70,02,04,05,02,09"; // payee on the value's line
    struct Case {
        const char* what;
        std::string model, more, layout;
        std::function<int(Cheque&)> call;
        int rc;
        St status;
    } cases[] = {
        {"bank without layout", "HorskFI", "", kLayout,
         [](Cheque& t) { return t.Horsk("1,00", "Brasil", "01/01/01", "", "0", "237"); }, -7, kOk},
        {"empty layout", "HorskFI", "", "", [](Cheque& t) { return t.Horsk(); }, -7, kOk},
        {"value zero", "HorskFI", "", kLayout, [](Cheque& t) { return t.Horsk("0,00"); }, 1, Refused(178, 1)},
        {"value not a number", "HorskFI", "", kLayout, [](Cheque& t) { return t.Horsk("12a"); }, 1,
         Refused(179, 1)},
        {"no city", "HorskFI", "", kLayout, [](Cheque& t) { return t.Horsk("1,00", " "); }, 1,
         Refused(180, 1)},
        {"bad date", "HorskFI", "", kLayout, [](Cheque& t) { return t.Horsk("1,00", "Brasil", "32/01/01"); },
         1, Refused(177, 1)},
        {"no cheque inserted", "HorskFI", "ChequeInserted=0\n", kLayout, [](Cheque& t) { return t.Horsk(); },
         1, Refused(191)},
        {"fields overlap", "HorskFI", "", overlapping, [](Cheque& t) { return t.Horsk(); }, 1,
         Refused(134, 1)},
        {"coordinate outside", "HorskFI", "", "90,15,05,10,30,45,52,70,02,04,05,07,09",
         [](Cheque& t) { return t.Horsk(); }, 1, Refused(130, 1)},
        {"layout unreadable", "HorskFI", "", "60,15,05", [](Cheque& t) { return t.Horsk(); }, 1,
         Refused(130, 1)},
        {"message too long", "HorskFI", "", kLayout,
         [](Cheque& t) { return t.Horsk("1,00", "Brasil", "01/01/01", std::string(60, 'M').c_str()); }, 1,
         Refused(189, 1)},
        {"back flag", "HorskFI", "", kLayout,
         [](Cheque& t) { return t.Horsk("1,00", "Brasil", "01/01/01", "", "2"); }, 1, Refused(4, 0, 128)},
        {"paper end", "HorskFI", "[Conditions]\nPaper=END\n", kLayout, [](Cheque& t) { return t.Horsk(); }, 1,
         Refused(11, 128)},
        {"no cheque unit", "HorskFI", "ChequeUnit=NONE\n", kLayout, [](Cheque& t) { return t.Horsk(); }, 1,
         Refused(1, 4)},
        {"model without cheques", "VantelFI", "", kLayout, [](Cheque& t) { return t.Horsk(); }, 1,
         Refused(1, 4)},
        {"another model's command", "HorskFI", "", kLayout,
         [](Cheque&) {
             // Called directly because Horsk sends the other cheque command.
             return Kolvanta_FI_ImprimeChequeMFDEx("001", "1,00", "P", "Brasil", "01/01/01", "", "0");
         },
         1, Refused(1, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Printer(c.model, c.more, c.layout);
        St before;
        // The status can be read in each of these setups, even with the paper out, before the
        // cheque is tried.
        ASSERT_EQ(Kolvanta_FI_VerificaEstadoImpressoraMFD(&before.ack, &before.st1, &before.st2, &before.st3),
                  1);
        EXPECT_EQ(c.call(*this), c.rc);
        EXPECT_EQ(Mfd(), c.status);
        // A refusal comes before anything is printed, so no part of a cheque may be on the roll.
        EXPECT_EQ(Roll(), "");
    }
}

TEST_F(Cheque, EachModelHasItsOwnCommand) {
    Printer("SefraFI", "Port=COM1\n");
    // Printer stored the layout for USB, but this model is on COM1 and needs its own entry.
    LibraryIni("COM1", "0", std::string("[Formato]\r\n001=") + kLayout + "\r\n");
    EXPECT_EQ(Kolvanta_FI_ImprimeCheque("001", "5,00", "P", "Brasil", "01/01/01", "Msg"), 1);
    // The status read through Old() has -1 in st3, so the expected values are written out instead
    // of using Refused.
    EXPECT_EQ(Old(), (St{6, 0, 0, -1}));
    EXPECT_EQ(Kolvanta_FI_ImprimeChequeMFD("001", "5,00", "P", "Brasil", "01/01/01", "Msg", "0", "15"), 1);
    // The same refusal as Refused(1, 4), seen without st3: this model takes the plain command but
    // not the MFD one.
    EXPECT_EQ(Old(), (St{6, 4, 1, -1}));

    Printer("QuimoFI", "Port=COM1\n");
    LibraryIni("COM1", "0", std::string("[Formato]\r\n001=") + kLayout + "\r\n");
    EXPECT_EQ(Kolvanta_FI_ImprimeChequeMFD("001", "5,00", "P", "Brasil", "01/01/01", "Msg", "1", "15"), 1);
    EXPECT_EQ(Old(), (St{6, 0, 0, -1}));

    Printer("JelvoFI");
    EXPECT_EQ(Kolvanta_FI_ImprimeChequeMFDEx("001", "5,00", "P", "Brasil", "01/01/01", "Msg", "0"), 1);
    EXPECT_EQ(Mfd(), kOk);
    std::string roll = Roll();
    // The value is printed between two '#' marks, so a count of two means one cheque on the whole
    // roll.
    EXPECT_EQ(std::count(roll.begin(), roll.end(), '#'), 2);
}

// A missing cheque gives 128 when reading, but 191 when printing. A cheque unit set to PRINT is
// refused like a model without a reader.
TEST_F(Cheque, Cmc7Reading) {
    struct Case {
        const char* what;
        std::string config;
        St status;
        std::string text;
    } cases[] = {
        {"reader", "[Printer]\nModel=JelvoFI\n", kOk, "<00100013<0180000015>712345678901:"},
        {"configured", "[Printer]\nModel=JelvoFI\nCMC7=<23712345<9876543210>123456789012:\n", kOk,
         "<23712345<9876543210>123456789012:"},
        {"no cheque", "[Printer]\nModel=JelvoFI\nChequeInserted=0\n", Refused(128), ""},
        {"no reader", "[Printer]\nModel=HorskFI\n", Refused(194), ""},
        {"reader taken out", "[Printer]\nModel=JelvoFI\nChequeUnit=PRINT\n", Refused(194), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Emu(c.config);
        Buffer b(36);
        EXPECT_EQ(Kolvanta_FI_LeituraChequeMFD(b.data()), 1);
        EXPECT_EQ(Mfd(), c.status);
        // After a refusal the buffer holds 36 blanks rather than an empty string.
        EXPECT_EQ(b.Text(), c.text.empty() ? std::string(36, ' ') : c.text);
        // Checked on refusals too: neither outcome may write outside the 36 bytes.
        EXPECT_TRUE(b.CanaryIntact());
    }
}

} // namespace
} // namespace printer_test
