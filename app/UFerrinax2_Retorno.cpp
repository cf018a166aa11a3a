// Decoding after every call into the printer library: fatal codes end the program, otherwise the
// printer's status is read and shown in the status label, the sixteen LEDs and the memo.
#include "app/UFerrinax2.h"

namespace app {

namespace {

// St3 indexes this table directly, so a text's position is its meaning: St3 = 7 picks the eighth
// entry, "CUPOM FISCAL ABERTO". A line added or dropped in the middle would shift the text of each
// later code. A code without a text keeps its slot as nullptr, as 216 does, so that 217 and 218
// stay in place. The extent is fixed at 219: one text too many will not compile, while one too few
// leaves a null at the end without any message.
const char* const kTextosSt3[219] = {
    "COMANDO OK"_ansi,
    "COMANDO INVÁLIDO"_ansi,
    "ERRO DESCONHECIDO"_ansi,
    "NÚMERO DE PARÂMETRO INVÁLIDO"_ansi,
    "TIPO DE PARÂMETRO INVÁLIDO"_ansi,
    "TODAS ALÍQUOTAS JÁ PROGRAMADAS"_ansi,
    "TOTALIZADOR NÃO FISCAL JÁ PROGRAMADO"_ansi,
    "CUPOM FISCAL ABERTO"_ansi,
    "CUPOM FISCAL FECHADO"_ansi,
    "ECF OCUPADO"_ansi,
    "IMPRESSORA EM ERRO"_ansi,
    "IMPRESSORA SEM PAPEL"_ansi,
    "IMPRESSORA COM CABEÇA LEVANTADA"_ansi,
    "IMPRESSORA OFF LINE"_ansi,
    "ALÍQUOTA NÃO PROGRAMADA"_ansi,
    "TERMINADOR DE STRING FALTANDO"_ansi,
    "ACRÉSCIMO OU DESCONTO MAIOR QUE O TOTAL DO CUPOM FISCAL"_ansi,
    "CUPOM FISCAL SEM ITEM VENDIDO"_ansi,
    "COMANDO NÃO EFETIVADO"_ansi,
    "SEM ESPAÇO PARA NOVAS FORMAS DE PAGAMENTO"_ansi,
    "FORMA DE PAGAMENTO NÃO PROGRAMADA"_ansi,
    "ÍNDICE MAIOR QUE NÚMERO DE FORMA DE PAGAMENTO"_ansi,
    "FORMAS DE PAGAMENTO ENCERRADAS"_ansi,
    "CUPOM NÃO TOTALIZADO"_ansi,
    "COMANDO MAIOR QUE 7Fh (127d)"_ansi,
    "CUPOM FISCAL ABERTO E SEM ÍTEM"_ansi,
    "COMANDO NÃO FOI EXECUTADO IMEDIATAMENTE APÓS O CUPOM OU CNF"_ansi,
    "CANCELAMENTO JÁ EFETUADO"_ansi,
    "COMPROVANTE DE CRÉDITO OU DÉBITO NÃO PERMITIDO OU JÁ EMITIDO"_ansi,
    "MEIO DE PAGAMENTO NÃO PERMITE TEF"_ansi,
    "SEM COMPROVANTE NÃO FISCAL ABERTO"_ansi,
    "COMPROVANTE DE CRÉDITO OU DÉBITO JÁ ABERTO"_ansi,
    "REIMPRESSÃO NÃO PERMITIDA"_ansi,
    "COMPROVANTE NÃO FISCAL JÁ ABERTO"_ansi,
    "TOTALIZADOR NÃO FISCAL NÃO PROGRAMADO"_ansi,
    "CUPOM NÃO FISCAL SEM ÍTEM VENDIDO"_ansi,
    "ACRÉSCIMO E DESCONTO MAIOR QUE TOTAL CNF"_ansi,
    "MEIO DE PAGAMENTO NÃO INDICADO"_ansi,
    "MEIO DE PAGAMENTO DIFERENTE DO TOTAL DO RECEBIMENTO"_ansi,
    "NÃO PERMITIDO MAIS DE UMA SANGRIA OU SUPRIMENTO"_ansi,
    "RELATÓRIO GERENCIAL JÁ PROGRAMADO"_ansi,
    "RELATÓRIO GERENCIAL NÃO PROGRAMADO"_ansi,
    "RELATÓRIO GERENCIAL NÃO PERMITIDO"_ansi,
    "MFD NÃO INICIALIZADA"_ansi,
    "MFD AUSENTE"_ansi,
    "MFD SEM NÚMERO DE SÉRIE"_ansi,
    "MFD JÁ INICIALIZADA"_ansi,
    "MFD LOTADA"_ansi,
    "CUPOM NÃO FISCAL ABERTO"_ansi,
    "MEMÓRIA FISCAL DESCONECTADA"_ansi,
    "MEMÓRIA FISCAL SEM NÚMERO DE SÉRIE DA MFD"_ansi,
    "MEMÓRIA FISCAL LOTADA"_ansi,
    "DATA INICIAL INVÁLIDA"_ansi,
    "DATA FINAL INVÁLIDA"_ansi,
    "CONTADOR DE REDUÇÃO Z INICIAL INVÁLIDO"_ansi,
    "CONTADOR DE REDUÇÃO Z FINAL INVÁLIDO"_ansi,
    "ERRO DE ALOCAÇÃO"_ansi,
    "DADOS DO RTC INCORRETOS"_ansi,
    "DATA ANTERIOR AO ÚLTIMO DOCUMENTO EMITIDO"_ansi,
    "FORA DE INTERVENÇÃO TÉCNICA"_ansi,
    "EM INTERVENÇÃO TÉCNICA"_ansi,
    "ERRO NA MEMÓRIA DE TRABALHO"_ansi,
    " JÁ HOUVE MOVIMENTO NO DIA"_ansi,
    "BLOQUEIO POR RZ"_ansi,
    "FORMA DE PAGAMENTO ABERTA"_ansi,
    "AGUARDANDO PRIMEIRO PROPRIETÁRIO"_ansi,
    "AGUARDANDO RZ"_ansi,
    "ECF OU LOJA IGUAL A ZERO"_ansi,
    "CUPOM ADICIONAL NÃO PERMITIDO"_ansi,
    "DESCONTO MAIOR QUE TOTAL VENDIDO EM ICMS"_ansi,
    "RECEBIMENTO NÃO FISCAL NULO NÃO PERMITIDO"_ansi,
    "ACRÉSCIMO OU DESCONTO MAIOR QUE TOTAL NÃO FISCAL"_ansi,
    "MEMÓRIA FISCAL LOTADA PARA NOVO CARTUCHO"_ansi,
    "ERRO DE GRAVAÇÃO NA MF"_ansi,
    "ERRO DE GRAVAÇÃO NA MFD"_ansi,
    "DADOS DO RTC ANTERIORES AO ÚLTIMO DOC ARMAZENADO"_ansi,
    "MEMÓRIA FISCAL SEM ESPAÇO PARA GRAVAR LEITURAS DA MFD"_ansi,
    "MEMÓRIA FISCAL SEM ESPAÇO PARA GRAVAR VERSAO DO SB"_ansi,
    "DESCRIÇÃO IGUAL A DEFAULT NÃO PERMITIDO"_ansi,
    "EXTRAPOLADO NÚMERO DE REPETIÇÕES PERMITIDAS"_ansi,
    "SEGUNDA VIA DO COMPROVANTE DE CRÉDITO OU DÉBITO NÃO PERMITIDO"_ansi,
    "PARCELAMENTO FORA DA SEQUÊNCIA"_ansi,
    "COMPROVANTE DE CRÉDITO OU DÉBITO ABERTO"_ansi,
    "TEXTO COM SEQUÊNCIA DE ESC INVÁLIDA"_ansi,
    "TEXTO COM SEQUÊNCIA DE ESC INCOMPLETA"_ansi,
    "VENDA COM VALOR NULO"_ansi,
    "ESTORNO DE VALOR NULO"_ansi,
    "FORMA DE PAGAMENTO DIFERENTE DO TOTAL DA SANGRIA"_ansi,
    "REDUÇÃO NÃO PERMITIDA EM INTERVENÇÃO TÉCNICA"_ansi,
    "AGUARDANDO RZ PARA ENTRADA EM INTERVENÇÃO TÉCNICA"_ansi,
    "FORMA DE PAGAMENTO COM VALOR NULO NÃO PERMITIDO"_ansi,
    "ACRÉSCIMO E DESCONTO MAIOR QUE VALOR DO ÍTEM"_ansi,
    "AUTENTICAÇÃO NÃO PERMITIDA"_ansi,
    "TIMEOUT NA VALIDAÇÃO"_ansi,
    "COMANDO NÃO EXECUTADO EM IMPRESSORA BILHETE DE PASSAGEM"_ansi,
    "COMANDO NÃO EXECUTADO EM IMPRESSORA DE CUPOM FISCAL"_ansi,
    "CUPOM NÃO FISCAL FECHADO"_ansi,
    "PARÂMETRO NÃO ASCII EM CAMPO ASCII"_ansi,
    "PARÂMETRO NÃO ASCII NUMÉRICO EM CAMPO ASCII NUMÉRICO"_ansi,
    "TIPO DE TRANSPORTE INVÁLIDO"_ansi,
    "DATA E HORA INVÁLIDA"_ansi,
    "SEM RELATÓRIO GERENCIAL OU COMPROVANTE DE CRÉDITO OU DÉBITO ABERTO"_ansi,
    "NÚMERO DO TOTALIZADOR NÃO FISCAL INVÁLIDO"_ansi,
    "PARÂMETRO DE ACRÉSCIMO OU DESCONTO INVÁLIDO"_ansi,
    "ACRÉSCIMO OU DESCONTO EM SANGRIA OU SUPRIMENTO NÃO PERMITIDO"_ansi,
    "NÚMERO DO RELATÓRIO GERENCIAL INVÁLIDO"_ansi,
    "FORMA DE PAGAMENTO ORIGEM NÃO PROGRAMADA"_ansi,
    "FORMA DE PAGAMENTO DESTINO NÃO PROGRAMADA"_ansi,
    "ESTORNO MAIOR QUE FORMA PAGAMENTO"_ansi,
    "CARACTER NUMÉRICO NA CODIFICAÇÃO GT NÃO PERMITIDO"_ansi,
    "ERRO NA INICIALIZAÇÃO DA MF"_ansi,
    "NOME DO TOTALIZADOR EM BRANCO NÃO PERMITIDO"_ansi,
    "DATA E HORA ANTERIORES AO ÚLTIMO DOC ARMAZENADO"_ansi,
    "PARÂMETRO DE ACRÉSCIMO OU DESCONTO INVÁLIDO"_ansi,
    "ÍTEM ANTERIOR AOS TREZENTOS ÚLTIMOS"_ansi,
    "ÍTEM NÃO EXISTE OU JÁ CANCELADO"_ansi,
    "CÓDIGO COM ESPAÇOS NÃO PERMITIDO"_ansi,
    "DESCRICAO SEM CARACTER ALFABÉTICO NÃO PERMITIDO"_ansi,
    "ACRÉSCIMO MAIOR QUE VALOR DO ÍTEM"_ansi,
    "DESCONTO MAIOR QUE VALOR DO ÍTEM"_ansi,
    "DESCONTO EM ISS NÃO PERMITIDO"_ansi,
    "ACRÉSCIMO EM ÍTEM JÁ EFETUADO"_ansi,
    "DESCONTO EM ÍTEM JÁ EFETUADO"_ansi,
    "ERRO NA MEMÓRIA FISCAL CHAMAR CREDENCIADO"_ansi,
    "AGUARDANDO GRAVAÇÃO NA MEMÓRIA FISCAL"_ansi,
    "CARACTER REPETIDO NA CODIFICAÇÃO DO GT"_ansi,
    "VERSÃO JÁ GRAVADA NA MEMÓRIA FISCAL"_ansi,
    "ESTOURO DE CAPACIDADE NO CHEQUE"_ansi,
    "TIMEOUT NA LEITURA DO CHEQUE"_ansi,
    "MÊS INVÁLIDO"_ansi,
    "COORDENADA INVÁLIDA"_ansi,
    "SOBREPOSIÇÃO DE TEXTO"_ansi,
    "SOBREPOSIÇÃO DE TEXTO NO VALOR"_ansi,
    "SOBREPOSIÇÃO DE TEXTO NO EXTENSO"_ansi,
    "SOBREPOSIÇÃO DE TEXTO NO FAVORECIDO"_ansi,
    "SOBREPOSIÇÃO DE TEXTO NA LOCALIDADE"_ansi,
    "SOBREPOSIÇÃO DE TEXTO NO OPCIONAL"_ansi,
    "SOBREPOSIÇÃO DE TEXTO NO DIA"_ansi,
    "SOBREPOSIÇÃO DE TEXTO NO MÊS"_ansi,
    "SOBREPOSIÇÃO DE TEXTO NO ANO"_ansi,
    "USANDO MFD DE OUTRO ECF"_ansi,
    "PRIMEIRO DADO DIFERENTE DE ESC OU 1C"_ansi,
    "NÃO PERMITIDO ALTERAR SEM INTERVENÇÃO TÉCNICA"_ansi,
    "DADOS DA ÚLTIMA RZ CORROMPIDOS"_ansi,
    "COMANDO NÃO PERMITIDO NO MODO INICIALIZAÇÃO"_ansi,
    "AGUARDANDO ACERTO DE RELÓGIO"_ansi,
    "MFD JÁ INICIALIZADA PARA OUTRA MF"_ansi,
    "AGUARDANDO ACERTO DO RELÓGIO OU DESBLOQUEIO PELO TECLADO"_ansi,
    "VALOR FORMA DE PAGAMENTO MAIOR QUE MÁXIMO PERMITIDO"_ansi,
    "RAZÃO SOCIAL EM BRANCO"_ansi,
    "NOME DE FANTASIA EM BRANCO"_ansi,
    "ENDEREÇO EM BRANCO"_ansi,
    "ESTORNO DE CDC NÃO PERMITIDO"_ansi,
    "DADOS DO PROPRIETÁRIO IGUAIS AO ATUAL"_ansi,
    "ESTORNO DE FORMA DE PAGAMENTO NÃO PERMITIDO"_ansi,
    "DESCRIÇÃO FORMA DE PAGAMENTO IGUAL JÁ PROGRAMADA"_ansi,
    "ACERTO DE HORÁRIO DE VERÃO SÓ IMEDIATAMENTE APÓS RZ"_ansi,
    "IT NÃO PERMITIDA MF RESERVADA PARA RZ"_ansi,
    "SENHA CNPJ INVÁLIDA"_ansi,
    "TIMEOUT NA INICIALIZAÇÃO DA NOVA MF"_ansi,
    "NÃO ENCONTRADO DADOS NA MFD"_ansi,
    "SANGRIA OU SUPRIMENTO DEVEM SER ÚNICOS NO CNF"_ansi,
    "ÍNDICE DA FORMA DE PAGAMENTO NULO NÃO PERMITIDO"_ansi,
    "UF DESTINO INVÁLIDA"_ansi,
    "TIPO DE TRANSPORTE INCOMPATÍVEL COM UF DESTINO"_ansi,
    "DESCRIÇÃO DO PRIMEIRO ÍTEM DO BILHETE DE PASSAGEM DIFERENTE DE \"TARIFA\""_ansi,
    "AGUARDANDO IMPRESSÃO DE CHEQUE OU AUTENTICAÇÃO"_ansi,
    "NÃO PERMITIDO PROGRAMAÇAO CNPJ IE COM ESPAÇOS EM BRANCO"_ansi,
    "NÃO PERMITIDO PROGRAMAÇÃO UF COM ESPAÇOS EM BRANCO"_ansi,
    "NÚMERO DE IMPRESSÕES DA FITA DETALHE NESTA INTERVENÇÃO TÉCNICA ESGOTADO"_ansi,
    "CF JÁ SUBTOTALIZADO"_ansi,
    "CUPOM NÃO SUBTOTALIZADO"_ansi,
    "ACRÉSCIMO EM SUBTOTAL JÁ EFETUADO"_ansi,
    "DESCONTO EM SUBTOTAL JÁ EFETUADO"_ansi,
    "ACRÉSCIMO NULO NÃO PERMITIDO"_ansi,
    "DESCONTO NULO NÃO PERMITIDO"_ansi,
    "CANCELAMENTO DE ACRÉSCIMO OU DESCONTO EM SUBTOTAL NÃO PERMITIDO"_ansi,
    "DATA INVÁLIDA"_ansi,
    "VALOR DO CHEQUE NULO NÃO PERMITIDO"_ansi,
    "VALOR DO CHEQUE INVÁLIDO"_ansi,
    "CHEQUE SEM LOCALIDADE NÃO PERMITIDO"_ansi,
    "CANCELAMENTO ACRÉSCIMO EM ÍTEM NÃO PERMITIDO"_ansi,
    "CANCELAMENTO DESCONTO EM ÍTEM NÃO PERMITIDO"_ansi,
    "NÚMERO MÁXIMO DE ÍTENS ATINGIDO"_ansi,
    "NÚMERO DE ÍTEM NULO NÃO PERMITIDO"_ansi,
    "MAIS QUE DUAS ALÍQUOTAS DIFERENTES NO BILHETE DE PASSAGEM NÃO PERMITIDO"_ansi,
    "ACRÉSCIMO OU DESCONTO EM ITEM NÃO PERMITIDO"_ansi,
    "CANCELAMENTO DE ACRÉSCIMO OU DESCONTO EM ITEM NÃO PERMITIDO"_ansi,
    "CLICHE JÁ IMPRESSO"_ansi,
    "TEXTO OPCIONAL DO CHEQUE EXCEDEU O MÁXIMO PERMITIDO"_ansi,
    "IMPRESSÃO AUTOMÁTICA NO VERSO NÃO PERMITIDO NESTE EQUIPAMENTO"_ansi,
    "TIMEOUT NA INSERÇÃO DO CHEQUE"_ansi,
    "OVERFLOW NA CAPACIDADE DE TEXTO DO COMPROVANTE DE CRÉDITO OU DÉBITO"_ansi,
    "PROGRAMAÇÃO DE ESPAÇOS ENTRE CUPONS MENOR QUE O MÍNIMO PERMITIDO"_ansi,
    "EQUIPAMENTO NÃO POSSUI LEITOR DE CHEQUE"_ansi,
    "PROGRAMAÇÃO DE ALÍQUOTA COM VALOR NULO NÃO PERMITIDO"_ansi,
    "PARÂMETRO BAUD RATE INVÁLIDO"_ansi,
    "CONFIGURAÇÃO PERMITIDA SOMENTE PELA PORTA DOS FISCO"_ansi,
    "VALOR TOTAL DO ITEM EXCEDE 11 DÍGITOS"_ansi,
    "PROGRAMAÇÃO DA MOEDA COM ESPAÇOS EM BRACO NÃO PERMITIDO"_ansi,
    "CASAS DECIMAIS DEVEM SER PROGRAMADAS COM 2 OU 3"_ansi,
    "NÃO PERMITE CADASTRAR USUÁRIOS DIFERENTES NA MESMA MFD"_ansi,
    "IDENTIFICAÇÃO DO CONSUMIDOR NÃO PERMITIDA PARA SANGRIA OU SUPRIMENTO"_ansi,
    "CASAS DECIMAIS EM QUANTIDADE MAIOR DO QUE A PERMITIDA"_ansi,
    "CASAS DECIMAIS DO UNITÁRIO MAIOR DO QUE O PERMITIDA"_ansi,
    "POSIÇÃO RESERVADA PARA ICMS"_ansi,
    "POSIÇÃO RESERVADA PARA ISS"_ansi,
    "TODAS AS ALÍQUOTAS COM A MESMA VINCULAÇÃO NÃO PERMITIDO"_ansi,
    "DATA DE EMBARQUE ANTERIOR A DATA DE EMISSÃO"_ansi,
    "ALÍQUOTA DE ISS NÃO PERMITIDA SEM INSCRIÇÃO MUNICIPAL"_ansi,
    "RETORNO PACOTE CLICHE FORA DA SEQUÊNCIA"_ansi,
    "ESPAÇO PARA ARMAZENAMENTO DO CLICHE ESGOTADO"_ansi,
    "CLICHE GRÁFICO NÃO DISPONÍVEL PARA CONFIRMAÇÃO"_ansi,
    "CRC DO CLICHE GRÁFICO DIFERENTE DO INFORMADO"_ansi,
    "INTERVALO INVÁLIDO"_ansi,
    "USUÁRIO JÁ PROGRAMADO"_ansi,
    nullptr, // 216
    "DETECTADA ABERTURA DO EQUIPAMENTO"_ansi,
    "CANCELAMENTO DE ACRÉSCIMO/DESCONTO NÃO PERMITIDO"_ansi,
};

// One status bit and the panel that shows it. PintaLeds goes from bit to colour and MascaraLeds
// from colour back to bit through the same rows, so the two cannot disagree.
struct TBitLed {
    // A pointer to member, not to a panel: the table can be constant and is applied to a given
    // form with ->*.
    vcl::TPanel* TFPrincipal::*Led;
    // True when the bit belongs to St1, false when it belongs to St2. St3 has no LEDs, being a
    // code and not a set of bits.
    bool DeSt1;
    // The bit as a mask within its own byte, 1 to 128, and not as a bit number.
    int Valor;
};

// The LEDs, highest bit first.
const TBitLed kLeds[16] = {
    {&TFPrincipal::LedFimPapel, true, 128},        {&TFPrincipal::LedPoucoPapel, true, 64},
    {&TFPrincipal::LedErroRelogio, true, 32},      {&TFPrincipal::LedEcfErro, true, 16},
    {&TFPrincipal::LedCmdSemESC, true, 8},         {&TFPrincipal::LedCmdInexist, true, 4},
    {&TFPrincipal::LedCupomAberto, true, 2},       {&TFPrincipal::LedPAramInvalido, true, 1},
    {&TFPrincipal::LedTipoParamentro, false, 128}, {&TFPrincipal::LedMfLotada, false, 64},
    {&TFPrincipal::LedErroCmos, false, 32},        {&TFPrincipal::LedAliqNaoProg, false, 16},
    {&TFPrincipal::LedAliqEsgotada, false, 8},     {&TFPrincipal::LedCancelNaoPerm, false, 4},
    {&TFPrincipal::LedCnpjIe, false, 2},           {&TFPrincipal::LedCmdNaoExec, false, 1},
};

// The ASCII NAK control character, compared with the first status value.
constexpr int32_t kNak = 21;

} // namespace

// The text of a fatal code, or nullptr when the decoding may go on. Both decoders end the program
// on a non-null answer, so adding a case here makes that code fatal, not merely described. Codes
// without a case, 1 and also an unlisted negative such as -9, give nullptr, and the status is then
// read as usual.
const char* TextoRetorno(int32_t Codigo) {
    switch (Codigo) {
    // Zero is a failure here, not success.
    case 0:
        return "Erro de Comunicação !"_ansi;
    case -1:
        return "Erro de execução na Função !"_ansi;
    case -2:
        return "Parâmetro inválido na Função !"_ansi;
    case -3:
        return "Alíquota não Programada !"_ansi;
    case -4:
        return "Arquivo KOLVFI32.INI não Encontrado !"_ansi;
    // Reached only through the older command set: AnalisaRetornoTermica returns on -5 before it
    // asks for a text.
    case -5:
        return "Erro ao abrir a Porta de Comunicação !"_ansi;
    case -6:
        return "Impressora Desligada ou Cabo de Comunicação Desconectado !"_ansi;
    case -7:
        return "Código do Banco não encontrado no arquivo KOLVFI32.INI !"_ansi;
    case -8:
        return "Erro ao criar ou gravar arquivo STATUS.TXT ou RETORNO.TXT !"_ansi;
    case -27:
        return "Status diferente de 6, 0, 0 !"_ansi;
    case -30:
        return "Função incompatível com a impressora fiscal VORNE !"_ansi;
    default:
        return nullptr;
    }
}

// The text for an extended status code, or nullptr both outside 0 to 218 and for the empty slot
// 216. Callers must test for null before building a string from it.
const char* TextoSt3(int32_t Valor) {
    // The negative test must stay beside the upper one, since St3 is a signed value filled in by
    // the library. The cast keeps the comparison signed.
    if (Valor < 0 || Valor >= int32_t(std::size(kTextosSt3)))
        return nullptr;
    return kTextosSt3[Valor];
}

// The button-face colour is what counts as off: MascaraLeds and ComandoExecutado look only for
// clRed.
void TFPrincipal::ApagaLeds() {
    for (const TBitLed& b : kLeds)
        (this->*b.Led)->SetColor(vcl::clBtnFace);
}

// The sixteen LEDs as one number, St1 in the high byte and St2 in the low one. With LedCupomAberto
// (St1, 2) and LedCmdNaoExec (St2, 1) red the result is 0x0200 | 0x0001 = 0x0201. It is read from
// the colours and not from St1 and St2, so after a NAK or an unread status, which leave the LEDs
// alone, it still describes an earlier decoding.
uint16_t TFPrincipal::MascaraLeds() const {
    uint16_t mascara = 0;
    for (const TBitLed& b : kLeds)
        if ((this->*b.Led)->Color() == vcl::clRed)
            mascara |= uint16_t(b.DeSt1 ? b.Valor << 8 : b.Valor);
    return mascara;
}

// Whether the last decoded call was accepted by the printer. Handlers ask this after decoding and
// before they use a file the call should have produced.
bool TFPrincipal::ComandoExecutado() const {
    // The older command set has no extended status: St3 is left from an earlier call there.
    bool st3Ok = TipoImpressora != "TERMICA" || St3 == 0;
    // StatusLido has to be part of the test because the LED may still hold the colour of an
    // earlier call. Warnings do not count as refusal: St1 = 64 with St2 and St3 at 0 lights
    // LedPoucoPapel and still gives true, while St2 = 1 lights LedCmdNaoExec and gives false.
    return StatusLido && st3Ok && LedCmdNaoExec->Color() != vcl::clRed;
}

namespace {

// A fatal code: its box, then the program ends once control is back in the message loop, and the running
// handler stops here without another library call.
[[noreturn]] void Finaliza(const char* Texto) {
    // The first operand must be an AnsiString, as two plain character pointers cannot be joined
    // with +.
    AnsiString mensagem = AnsiString(Texto) + "\r" + "O programa será finalizado!!!"_ansi;
    vcl::Application->MessageBox(mensagem.c_str(), "Atenção"_ansi, MB_ICONERROR);
    // Terminate only asks the message loop to end and returns here, so it cannot stop the handler
    // by itself.
    vcl::Application->Terminate();
    // Abort raises the silent exception that unwinds the handler, and [[noreturn]] rests on it. In
    // BtReducaoClick, for instance, a fatal code from the reduction means the date of the last
    // reduction is no longer requested.
    vcl::Abort();
}

// A NAK: the status says nothing about the command.
void MostraNak() {
    // Unlike Finaliza this returns, so the program and the calling handler go on; the handler
    // learns of the failure through ComandoExecutado.
    vcl::Application->MessageBox("A Impressora retornou NAK !\rErro de Protocolo de Comunicação !"_ansi,
                                 "Atenção"_ansi, MB_ICONERROR);
}

// Sets each LED one way or the other from the current St1 and St2, so ApagaLeds need not run
// first. St1 = 66 is 64 + 2: LedPoucoPapel and LedCupomAberto turn red and the other St1 LEDs go
// back to the face colour.
void PintaLeds(TFPrincipal* Form) {
    for (const TBitLed& b : kLeds) {
        // The row says which byte its mask applies to; the same value, 64 for instance, means
        // another LED in the other byte.
        int32_t byte = b.DeSt1 ? St1 : St2;
        (Form->*b.Led)->SetColor((byte & b.Valor) != 0 ? vcl::clRed : vcl::clBtnFace);
    }
}

} // namespace

// Decodes a call for the command set with the extended status. Retorno is what the library
// function returned; the printer's own answer is fetched here by a second call. The early exits
// leave StatusLido false, so ComandoExecutado is false after them.
void TFPrincipal::AnalisaRetornoTermica(int32_t Retorno) {
    MemoSt3->Clear();
    // Handlers switch the animation on before a call and rely on this to switch it off. It comes
    // before the fatal check because Finaliza does not return.
    AnimacaoLigada(false);
    // Cleared before the first exit, so that values of an earlier call cannot be taken for this
    // one's.
    Ack = St1 = St2 = St3 = 0;
    StatusLido = false;
    // No printer on this port: the detection tries the next one, so nothing is said.
    if (Retorno == -5)
        return;
    // Codes without a text, the positive ones among them, fall through to the status reading.
    if (const char* texto = TextoRetorno(Retorno))
        Finaliza(texto);

    // Only a result above zero counts as a status read. The library writes straight into the
    // globals that the LEDs, the label and ComandoExecutado work from.
    if (Kolvanta_FI_RetornoImpressoraMFD(&Ack, &St1, &St2, &St3) > 0) {
        StatusLido = true;
    } else {
        // Drops whatever a failed call may have put there, so the label shows 0,0,0,0.
        Ack = St1 = St2 = St3 = 0;
    }
    // The label is written before the checks below, so it also shows an unread status and the raw
    // values of a NAK.
    LbStatus->SetCaption("ACK,ST1,ST2,ST3 = " + vcl::IntToStr(Ack) + "," + vcl::IntToStr(St1) + "," +
                         vcl::IntToStr(St2) + "," + vcl::IntToStr(St3));
    // The memo stays empty and the LEDs keep their colours, as there is nothing to show.
    if (!StatusLido)
        return;
    if (Ack == kNak) {
        // A status was read but does not count. The flag goes down before the box opens, since the
        // box handles messages while it waits and other code could ask ComandoExecutado meanwhile.
        StatusLido = false;
        MostraNak();
        return;
    }

    AnsiString texto;
    // St3 alone is enough: a refusal may come with St1 and St2 at zero, in which case PintaLeds
    // turns all LEDs off and only the text tells of it.
    if (St1 != 0 || St2 != 0 || St3 != 0) {
        PintaLeds(this);
        // With St3 = 0 and, say, St1 = 64, the text is "COMANDO OK" beside a red LED: the command
        // passed and the LED is a warning. A code without a text leaves texto empty, and the memo
        // then gets no line.
        if (const char* t = TextoSt3(St3))
            texto = AnsiString(t) + "\r";
    } else {
        ApagaLeds();
        texto = "Comando OK";
    }
    if (!texto.empty())
        MemoSt3->Lines()->Add(texto);
}

// The same steps for the older command set, with two status bytes after Ack. Here -5 is not let
// through and ends the program like the other codes in TextoRetorno. The memo is left empty, as
// there is no extended code to put into words.
void TFPrincipal::AnalisaRetornoMatricial(int32_t Retorno) {
    MemoSt3->Clear();
    AnimacaoLigada(false);
    // St3 is not touched; ComandoExecutado leaves it out for this command set.
    Ack = St1 = St2 = 0;
    StatusLido = false;
    if (const char* texto = TextoRetorno(Retorno))
        Finaliza(texto);

    if (Kolvanta_FI_RetornoImpressora(&Ack, &St1, &St2) > 0) {
        StatusLido = true;
    } else {
        // Keeps the label at 0,0,0 when the status could not be read.
        Ack = St1 = St2 = 0;
    }
    LbStatus->SetCaption("Ack,ST1,ST2 = " + vcl::IntToStr(Ack) + "," + vcl::IntToStr(St1) + "," +
                         vcl::IntToStr(St2));
    if (!StatusLido)
        return;
    if (Ack == kNak) {
        // As in the other decoder, a NAK makes ComandoExecutado false before the box is shown.
        StatusLido = false;
        MostraNak();
        return;
    }
    // Both branches set all sixteen LEDs, so none keeps a colour from an earlier call once a
    // status is accepted.
    if (St1 != 0 || St2 != 0)
        PintaLeds(this);
    else
        ApagaLeds();
}

// For commands that exist in both sets; the journal handlers call AnalisaRetornoTermica
// themselves. Each decoding clears the memo and overwrites the status globals, so an outcome must
// be used or saved before the next call is decoded, as BtReducaoClick does with TDesfecho.
void TFPrincipal::AnalisaRetorno(int32_t Retorno) {
    // Whatever is not "TERMICA" is decoded as the older set, an empty or unknown type included.
    if (TipoImpressora == "TERMICA")
        AnalisaRetornoTermica(Retorno);
    else
        AnalisaRetornoMatricial(Retorno);
}

} // namespace app
