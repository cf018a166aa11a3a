// Decoding after a library call: return codes and status values against what the user sees.
#include "ConsoleFixture.h"

namespace console_test {
namespace {

using app::TextoSt3;

// Sets what the emulated printer answers and then calls one of the form's two decoders directly,
// so a test picks the return code and the status values independently of each other.
class Decodificacao : public ConsoleTest {
protected:
    // The status the printer reports after the next call.
    void Status(int ack, int st1, int st2, int st3) {
        // One text covers both status calls, so the same helper serves either decoder; ST3 goes to
        // the MFD call alone. The 1 is the status call's own return code, not the code under test.
        // Status(6, 0, 1, 18) gives "RetornoImpressoraMFD=1;ack=6;st1=0;st2=1;st3=18" and a second
        // line that stops at st2.
        Emu("[Faults]\nRetornoImpressoraMFD=1;ack=" + std::to_string(ack) + ";st1=" + std::to_string(st1) +
            ";st2=" + std::to_string(st2) + ";st3=" + std::to_string(st3) + "\nRetornoImpressora=1;ack=" +
            std::to_string(ack) + ";st1=" + std::to_string(st1) + ";st2=" + std::to_string(st2) + "\n");
    }
    void Decode(bool termica, int code) {
        if (termica)
            form->AnalisaRetornoTermica(code);
        else
            form->AnalisaRetornoMatricial(code);
    }
};

TEST_F(Decodificacao, StatusValuesBecomeLedsLabelAndMemoLine) {
    // The LED mask holds ST1 in the high byte and ST2 in the low one: 2 and 4 give 0x0204. In the
    // thermal rows a nonzero ST3 means not executed, even without a text for it. The matrix rows
    // leave the memo empty, and there 2,8 still counts as executed while 16,1 does not.
    struct Case {
        bool termica;
        int code, ack, st1, st2, st3;
        uint16_t leds;
        std::vector<std::string> memo;
        std::string label;
        bool executed;
    } cases[] = {
        {true, 1, 6, 0, 0, 0, 0x0000, {"Comando OK"}, "ACK,ST1,ST2,ST3 = 6,0,0,0", true},
        {true, 1, 6, 128, 0, 0, 0x8000, {"COMANDO OK"}, "ACK,ST1,ST2,ST3 = 6,128,0,0", true},
        {true, 1, 6, 0, 1, 18, 0x0001, {"COMANDO NÃO EFETIVADO"_ansi}, "ACK,ST1,ST2,ST3 = 6,0,1,18", false},
        {true, 1, 6, 64, 0, 47, 0x4000, {"MFD LOTADA"}, "ACK,ST1,ST2,ST3 = 6,64,0,47", false},
        {true,
         7,
         6,
         255,
         255,
         62,
         0xFFFF,
         {" JÁ HOUVE MOVIMENTO NO DIA"_ansi},
         "ACK,ST1,ST2,ST3 = 6,255,255,62",
         false},
        // 216 has no text, nor has anything above 218: the LEDs are set one by one all the same.
        {true, 1, 6, 0, 0, 216, 0x0000, {}, "ACK,ST1,ST2,ST3 = 6,0,0,216", false},
        {true, 1, 6, 2, 4, 250, 0x0204, {}, "ACK,ST1,ST2,ST3 = 6,2,4,250", false},
        {true, 1, 6, 0, 0, -3, 0x0000, {}, "ACK,ST1,ST2,ST3 = 6,0,0,-3", false},
        {false, 1, 6, 0, 0, 0, 0x0000, {}, "Ack,ST1,ST2 = 6,0,0", true},
        {false, 1, 6, 2, 8, 0, 0x0208, {}, "Ack,ST1,ST2 = 6,2,8", true},
        {false, 1, 6, 16, 1, 0, 0x1001, {}, "Ack,ST1,ST2 = 6,16,1", false},
    };
    app::TipoImpressora = "TERMICA";
    // The rows share one form, so their order matters: the row with 0xFFFF and a memo line is
    // followed by 216, which expects no LEDs and an empty memo. A decoder that added to the old
    // display would fail there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        app::TipoImpressora = c.termica ? "TERMICA" : "MATRICIAL";
        Status(c.ack, c.st1, c.st2, c.st3);
        Decode(c.termica, c.code);
        EXPECT_EQ(form->MascaraLeds(), c.leds);
        EXPECT_EQ(Lines(form->MemoSt3->Lines()), c.memo);
        EXPECT_EQ(form->LbStatus->Caption(), c.label);
        EXPECT_EQ(form->ComandoExecutado(), c.executed);
        EXPECT_FALSE(FimSolicitado());
    }
}

TEST_F(Decodificacao, NakShowsItsBoxAndLeavesLedsAndMemo) {
    app::TipoImpressora = "TERMICA";
    // Lights one LED first. With a mask of zero, the later checks could not tell LEDs left alone
    // from LEDs cleared.
    Status(6, 0, 1, 18);
    form->AnalisaRetornoTermica(1);
    ASSERT_EQ(form->MascaraLeds(), 0x0001);
    for (bool termica : {true, false}) {
        // 21 is the NAK byte, where 6 is ACK. The zero status values would turn the mask to 0x0000
        // if the decoder went on to the LEDs.
        Status(21, 0, 0, 0);
        // The answer must be registered before Decode, because the box opens and closes inside
        // that call.
        auto& box = Dialogs().When("NAK").Press("OK");
        Decode(termica, 1);
        EXPECT_NE(box.SeenText().find("Erro de Protocolo de Comunicação !"_ansi), std::string::npos);
        EXPECT_EQ(form->MascaraLeds(), 0x0001) << "the LEDs of the previous call";
        EXPECT_FALSE(form->ComandoExecutado()) << "a NAK says nothing about the command";
    }
}

// -5 means "no printer on this port" to the decoder of the journal's command set: nothing is shown, so that
// the detection can go on to the next port. A handler never takes it for success.
TEST_F(Decodificacao, NoPrinterOnThePortIsSilentForTheJournalDecoder) {
    app::TipoImpressora = "TERMICA";
    // Starts from a success that leaves LEDs 0x8000, the memo line "COMANDO OK" and the command
    // marked as executed. The -5 must keep the LEDs but empty the memo and take back the mark.
    Status(6, 128, 0, 0);
    form->AnalisaRetornoTermica(1);
    // A text the decoder does not write, so a label rewritten with the same status values would
    // still be noticed.
    form->LbStatus->SetCaption("antes");
    // Drops the status read made by the setup call, which would otherwise count against the -5.
    ClearCalls();
    form->AnalisaRetornoTermica(-5);
    EXPECT_TRUE(CallsSinceClear().empty()) << "no status is read";
    EXPECT_EQ(form->LbStatus->Caption(), "antes");
    EXPECT_TRUE(Lines(form->MemoSt3->Lines()).empty());
    EXPECT_EQ(form->MascaraLeds(), 0x8000);
    EXPECT_FALSE(form->ComandoExecutado());
    EXPECT_FALSE(FimSolicitado());
}

TEST_F(Decodificacao, AStatusThatCouldNotBeReadIsNeverSuccess) {
    app::TipoImpressora = "TERMICA";
    // The status call itself fails with 0 and supplies no values. The zeros in the label therefore
    // include an ST3 of 0, which must not pass for OK. Passed to the decoder as a command code,
    // that 0 would end the program.
    Emu("[Faults]\nRetornoImpressoraMFD=0\n");
    form->AnalisaRetornoTermica(1);
    EXPECT_EQ(form->LbStatus->Caption(), "ACK,ST1,ST2,ST3 = 0,0,0,0");
    EXPECT_TRUE(Lines(form->MemoSt3->Lines()).empty()) << "no \"Comando OK\" for a status never read";
    EXPECT_FALSE(form->ComandoExecutado());
    EXPECT_FALSE(FimSolicitado()) << "the status call's own code is not decoded";
}

// Fatal codes: the box, the program asked to end, and the running handler stopped before its next call.
TEST_F(Decodificacao, FatalCodesEndTheProgramWithoutAnotherCall) {
    // The texts are the same for both decoders. Accented ones go through _ansi to match the bytes
    // of the box; the plain ASCII text of -27 needs no conversion.
    const std::pair<int, const char*> fatal[] = {
        {0, "Erro de Comunicação !"_ansi},
        {-1, "Erro de execução na Função !"_ansi},
        {-2, "Parâmetro inválido na Função !"_ansi},
        {-3, "Alíquota não Programada !"_ansi},
        {-4, "Arquivo KOLVFI32.INI não Encontrado !"_ansi},
        {-5, "Erro ao abrir a Porta de Comunicação !"_ansi},
        {-6, "Impressora Desligada ou Cabo de Comunicação Desconectado !"_ansi},
        {-7, "Código do Banco não encontrado no arquivo KOLVFI32.INI !"_ansi},
        {-8, "Erro ao criar ou gravar arquivo STATUS.TXT ou RETORNO.TXT !"_ansi},
        {-27, "Status diferente de 6, 0, 0 !"},
        {-30, "Função incompatível com a impressora fiscal VORNE !"_ansi},
    };
    for (bool termica : {true, false}) {
        for (const auto& [code, text] : fatal) {
            // The thermal decoder returns silently on -5, so neither the box nor the exception
            // would come. That leaves ten codes for it and eleven for the matrix one.
            if (termica && code == -5)
                continue;
            SCOPED_TRACE(std::to_string(code) + (termica ? " termica" : " matricial"));
            ClearCalls();
            auto& box = Dialogs().When("O programa será finalizado!!!"_ansi).Press("OK");
            // EAbort is the VCL's silent exception: it unwinds the running handler without a
            // second message, which is what keeps the next printer call from being made.
            EXPECT_THROW(Decode(termica, code), vcl::EAbort);
            EXPECT_NE(box.SeenText().find(std::string(text) + "\r" + "O programa será finalizado!!!"_ansi),
                      std::string::npos)
                << box.SeenText();
            EXPECT_NE(box.SeenText().find("Atenção"_ansi), std::string::npos);
            EXPECT_TRUE(FimSolicitado());
            EXPECT_TRUE(CallsSinceClear().empty());
        }
    }
}

TEST_F(Decodificacao, TheExtendedStatusTableHasItsTexts) {
    EXPECT_STREQ(TextoSt3(0), "COMANDO OK");
    EXPECT_STREQ(TextoSt3(62), " JÁ HOUVE MOVIMENTO NO DIA"_ansi);
    EXPECT_STREQ(TextoSt3(103), TextoSt3(113));
    EXPECT_STREQ(TextoSt3(165),
                 "DESCRIÇÃO DO PRIMEIRO ÍTEM DO BILHETE DE PASSAGEM DIFERENTE DE \"TARIFA\""_ansi);
    EXPECT_STREQ(TextoSt3(215), "USUÁRIO JÁ PROGRAMADO"_ansi);
    EXPECT_STREQ(TextoSt3(218), "CANCELAMENTO DE ACRÉSCIMO/DESCONTO NÃO PERMITIDO"_ansi);
    // 216 is a gap inside the table; the others lie outside it on either side. Callers must be
    // ready for null, which the form shows as an empty memo.
    for (int none : {-1, 216, 219, 250, 100000})
        EXPECT_EQ(TextoSt3(none), nullptr) << none;
    // Together with the gap this fixes the extent of the table: 219 positions, 218 of them with a
    // text.
    for (int i = 0; i <= 218; ++i) {
        if (i != 216) {
            EXPECT_NE(TextoSt3(i), nullptr) << i;
        }
    }
}

} // namespace
} // namespace console_test
