// The exported functions: each hands its arguments and outputs to the emulator.
#include "printer/kolvfi32/kolvfi32.h"
#include "printer/kolvfi32/kolvemu.h"

#include "printer/emulator/Emulator.h"

#include <cstring>

using kolv::Call;
using kolv::Emulator;

namespace {

// Common path of the printer functions: they fill a Call with name and arguments, then pass it
// here with the Emulator member that does the work. The Call goes by reference, so outputs must be
// registered before this is reached.
int Run(Call& call, Emulator::Body body, unsigned flags = Emulator::kNone) {
    try {
        // Obtaining the instance is inside the try as well, so a failure while it is being created
        // also turns into a return code.
        return Emulator::Instance().Run(call, body, flags);
    } catch (...) {
        // Nothing may cross the C boundary; an unexpected failure reads as an execution error.
        return kolv::kRcExecution;
    }
}

// Carried by most functions with MFD in their name, but not by RetornoImpressoraMFD,
// FormatoDadosMFD, ImprimeChequeMFD or ImprimeChequeMFDEx. Choose the flag per function, not by
// its suffix.
constexpr unsigned kJournal = Emulator::kJournalOnly;
// Both flags together, for the two RetornoImpressora functions. VerificaEstadoImpressora takes the
// outputs flag without the report flag, and VersaoDll the reverse.
constexpr unsigned kReport = Emulator::kStatusReport | Emulator::kStatusOutputs;

// Copies what fits and returns the full length, so a caller can ask for the size first. With a
// text of 10 bytes and size 4, three bytes and a NUL are written and 10 is returned; with size 0
// or a null buffer nothing is written and the result is still 10.
int CopyOut(const std::string& text, char* buffer, int size) {
    if (buffer && size > 0) {
        // The test for a positive size comes first, since size - 1 would otherwise turn into a
        // huge unsigned number. The byte held back is for the NUL.
        size_t n = std::min(text.size(), size_t(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    // Clamped so that a very long text cannot come out as a negative length.
    return int(std::min<size_t>(text.size(), INT32_MAX));
}

} // namespace

extern "C" {

// --- Port
int Kolvanta_FI_SelecionaIniLocal(void) {
    // The name is plain text, which the compiler cannot compare with the function or with the
    // member passed to Run. When copying a function as a pattern, change all three.
    Call c("Kolvanta_FI_SelecionaIniLocal");
    // The four port functions share this flag, and no other function here passes it.
    return Run(c, &Emulator::SelecionaIniLocal, Emulator::kPortCall);
}
int Kolvanta_FI_ReloadINIFile(void) {
    Call c("Kolvanta_FI_ReloadINIFile");
    return Run(c, &Emulator::ReloadINIFile, Emulator::kPortCall);
}
int Kolvanta_FI_AbrePortaSerial(void) {
    Call c("Kolvanta_FI_AbrePortaSerial");
    return Run(c, &Emulator::AbrePortaSerial, Emulator::kPortCall);
}
int Kolvanta_FI_FechaPortaSerial(void) {
    Call c("Kolvanta_FI_FechaPortaSerial");
    return Run(c, &Emulator::FechaPortaSerial, Emulator::kPortCall);
}

// --- Identity
int Kolvanta_FI_ModeloImpressora(char* modelo) {
    Call c("Kolvanta_FI_ModeloImpressora");
    // A bare char* carries no size, so the width of each output has to be stated here. The body
    // gets no pointer of its own: Run hands it just the Call.
    c.Out(modelo, 8);
    return Run(c, &Emulator::ModeloImpressora);
}
int Kolvanta_FI_VersaoDll(char* versao) {
    Call c("Kolvanta_FI_VersaoDll");
    c.Out(versao, 9);
    // The library's own version: no printer is involved.
    return Run(c, &Emulator::VersaoDll, Emulator::kStatusReport);
}
int Kolvanta_FI_NumeroSerie(char* numeroSerie) {
    Call c("Kolvanta_FI_NumeroSerie");
    c.Out(numeroSerie, 20);
    return Run(c, &Emulator::NumeroSerie);
}
int Kolvanta_FI_NumeroSerieMFD(char* numeroSerie) {
    Call c("Kolvanta_FI_NumeroSerieMFD");
    // Same width as NumeroSerie, but a separate Emulator member and the journal flag, so the two
    // can answer differently.
    c.Out(numeroSerie, 20);
    return Run(c, &Emulator::NumeroSerieMFD, kJournal);
}
int Kolvanta_FI_VersaoFirmware(char* versao) {
    Call c("Kolvanta_FI_VersaoFirmware");
    c.Out(versao, 6);
    return Run(c, &Emulator::VersaoFirmware);
}
int Kolvanta_FI_VersaoFirmwareMFD(char* versao) {
    Call c("Kolvanta_FI_VersaoFirmwareMFD");
    c.Out(versao, 6);
    return Run(c, &Emulator::VersaoFirmwareMFD, kJournal);
}

// --- Status
int Kolvanta_FI_RetornoImpressora(int* ack, int* st1, int* st2) {
    Call c("Kolvanta_FI_RetornoImpressora");
    // No parameter names are passed on, so the order of registration is what tells these three int
    // pointers apart. Swapping two would still compile.
    c.IntOut(ack).IntOut(st1).IntOut(st2);
    return Run(c, &Emulator::RetornoImpressora, kReport);
}
int Kolvanta_FI_RetornoImpressoraMFD(int* ack, int* st1, int* st2, int* st3) {
    Call c("Kolvanta_FI_RetornoImpressoraMFD");
    // Adds st3 as a fourth output after the three that RetornoImpressora has; the shared ones keep
    // their positions.
    c.IntOut(ack).IntOut(st1).IntOut(st2).IntOut(st3);
    return Run(c, &Emulator::RetornoImpressoraMFD, kReport);
}
int Kolvanta_FI_VerificaEstadoImpressora(int* ack, int* st1, int* st2) {
    Call c("Kolvanta_FI_VerificaEstadoImpressora");
    c.IntOut(ack).IntOut(st1).IntOut(st2);
    // Unlike RetornoImpressora, this passes the outputs flag without kStatusReport.
    return Run(c, &Emulator::VerificaEstadoImpressora, Emulator::kStatusOutputs);
}
int Kolvanta_FI_VerificaEstadoImpressoraMFD(int* ack, int* st1, int* st2, int* st3) {
    Call c("Kolvanta_FI_VerificaEstadoImpressoraMFD");
    c.IntOut(ack).IntOut(st1).IntOut(st2).IntOut(st3);
    // Flags are bits and combine with |; this function needs both the status outputs and the
    // journal flag.
    return Run(c, &Emulator::VerificaEstadoImpressoraMFD, Emulator::kStatusOutputs | kJournal);
}
int Kolvanta_FI_FlagsFiscais(int* flags) {
    Call c("Kolvanta_FI_FlagsFiscais");
    c.IntOut(flags);
    return Run(c, &Emulator::FlagsFiscais);
}
int Kolvanta_FI_VerificaEstadoGaveta(int* estado) {
    Call c("Kolvanta_FI_VerificaEstadoGaveta");
    c.IntOut(estado);
    return Run(c, &Emulator::VerificaEstadoGaveta);
}

// --- Readings
int Kolvanta_FI_ReducoesRestantesMFD(char* reducoes) {
    Call c("Kolvanta_FI_ReducoesRestantesMFD");
    c.Out(reducoes, 4);
    return Run(c, &Emulator::ReducoesRestantesMFD, kJournal);
}
int Kolvanta_FI_DataHoraUltimoDocumentoMFD(char* dataHora) {
    Call c("Kolvanta_FI_DataHoraUltimoDocumentoMFD");
    // Date and time share one output of width 12 here, where DataHoraReducao and
    // DataHoraImpressora register two of width 6.
    c.Out(dataHora, 12);
    return Run(c, &Emulator::DataHoraUltimoDocumentoMFD, kJournal);
}
int Kolvanta_FI_PercentualLivreMFD(char* percentual) {
    Call c("Kolvanta_FI_PercentualLivreMFD");
    c.Out(percentual, 6);
    return Run(c, &Emulator::PercentualLivreMFD, kJournal);
}
int Kolvanta_FI_DataMovimento(char* data) {
    Call c("Kolvanta_FI_DataMovimento");
    c.Out(data, 6);
    return Run(c, &Emulator::DataMovimento);
}
int Kolvanta_FI_DataHoraReducao(char* data, char* hora) {
    Call c("Kolvanta_FI_DataHoraReducao");
    // Date first, then time, as in the C signature.
    c.Out(data, 6).Out(hora, 6);
    return Run(c, &Emulator::DataHoraReducao);
}
int Kolvanta_FI_DataHoraImpressora(char* data, char* hora) {
    Call c("Kolvanta_FI_DataHoraImpressora");
    c.Out(data, 6).Out(hora, 6);
    return Run(c, &Emulator::DataHoraImpressora);
}
int Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD(const char* flag) {
    Call c("Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD");
    // This switch arrives as text, whereas the cutter switches AtivaDesativaCorteTotalMFD and
    // AtivaDesativaGuilhotinaMFD take an int.
    c.Text(flag);
    return Run(c, &Emulator::HabilitaDesabilitaRetornoEstendidoMFD, kJournal);
}

// --- Tables
int Kolvanta_FI_VerificaRecebimentoNaoFiscal(char* totalizadores) {
    Call c("Kolvanta_FI_VerificaRecebimentoNaoFiscal");
    // More than twice the 1077 of the MFD variant below, so the two widths must not be exchanged
    // or merged.
    c.Out(totalizadores, 2200);
    return Run(c, &Emulator::VerificaRecebimentoNaoFiscal);
}
int Kolvanta_FI_VerificaRecebimentoNaoFiscalMFD(char* totalizadores) {
    Call c("Kolvanta_FI_VerificaRecebimentoNaoFiscalMFD");
    c.Out(totalizadores, 1077);
    return Run(c, &Emulator::VerificaRecebimentoNaoFiscalMFD, kJournal);
}
int Kolvanta_FI_VerificaRelatorioGerencialMFD(char* relatorios) {
    Call c("Kolvanta_FI_VerificaRelatorioGerencialMFD");
    c.Out(relatorios, 659);
    return Run(c, &Emulator::VerificaRelatorioGerencialMFD, kJournal);
}
int Kolvanta_FI_VerificaFormasPagamento(char* formas) {
    Call c("Kolvanta_FI_VerificaFormasPagamento");
    // The widest output registered here; the widths in this group run from 48 to 3016 and follow
    // no common rule, so each one must be kept with its function.
    c.Out(formas, 3016);
    return Run(c, &Emulator::VerificaFormasPagamento);
}
int Kolvanta_FI_RetornoAliquotas(char* aliquotas) {
    Call c("Kolvanta_FI_RetornoAliquotas");
    c.Out(aliquotas, 79);
    return Run(c, &Emulator::RetornoAliquotas);
}
int Kolvanta_FI_VerificaIndiceAliquotasIss(char* indices) {
    Call c("Kolvanta_FI_VerificaIndiceAliquotasIss");
    c.Out(indices, 48);
    return Run(c, &Emulator::VerificaIndiceAliquotasIss);
}

// --- Serial readings
int Kolvanta_FI_LeituraXSerial(void) {
    Call c("Kolvanta_FI_LeituraXSerial");
    return Run(c, &Emulator::LeituraXSerial);
}

// --- Programming
int Kolvanta_FI_ProgramaFormaPagamentoMFD(const char* descricao, const char* vinculo) {
    Call c("Kolvanta_FI_ProgramaFormaPagamentoMFD");
    // Input texts are registered in the order of the C parameters, description first. Both are
    // const char*, so the compiler would not notice a swap.
    c.Text(descricao).Text(vinculo);
    return Run(c, &Emulator::ProgramaFormaPagamentoMFD, kJournal);
}
int Kolvanta_FI_ProgramaAliquota(const char* aliquota, int tipo) {
    Call c("Kolvanta_FI_ProgramaAliquota");
    // Text and integer arguments go into the same chain, in signature order.
    c.Text(aliquota).Int(tipo);
    return Run(c, &Emulator::ProgramaAliquota);
}
int Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(int indice, const char* totalizador) {
    Call c("Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms");
    // The index is an int here but a text in NomeiaRelatorioGerencialMFD, so the two need
    // different registration calls.
    c.Int(indice).Text(totalizador);
    return Run(c, &Emulator::NomeiaTotalizadorNaoSujeitoIcms);
}
int Kolvanta_FI_NomeiaRelatorioGerencialMFD(const char* indice, const char* descricao) {
    Call c("Kolvanta_FI_NomeiaRelatorioGerencialMFD");
    c.Text(indice).Text(descricao);
    return Run(c, &Emulator::NomeiaRelatorioGerencialMFD, kJournal);
}
int Kolvanta_FI_EspacoEntreLinhas(int pontos) {
    Call c("Kolvanta_FI_EspacoEntreLinhas");
    c.Int(pontos);
    return Run(c, &Emulator::EspacoEntreLinhas);
}
int Kolvanta_FI_LinhasEntreCupons(int linhas) {
    Call c("Kolvanta_FI_LinhasEntreCupons");
    c.Int(linhas);
    return Run(c, &Emulator::LinhasEntreCupons);
}
int Kolvanta_FI_AtivaDesativaCorteTotalMFD(int flag) {
    Call c("Kolvanta_FI_AtivaDesativaCorteTotalMFD");
    c.Int(flag);
    return Run(c, &Emulator::AtivaDesativaCorteTotalMFD, kJournal);
}
int Kolvanta_FI_AtivaDesativaGuilhotinaMFD(int flag) {
    Call c("Kolvanta_FI_AtivaDesativaGuilhotinaMFD");
    c.Int(flag);
    return Run(c, &Emulator::AtivaDesativaGuilhotinaMFD, kJournal);
}
int Kolvanta_FI_ProgramaHorarioVerao(void) {
    Call c("Kolvanta_FI_ProgramaHorarioVerao");
    return Run(c, &Emulator::ProgramaHorarioVerao);
}
int Kolvanta_FI_ProgramaMoedaSingular(const char* moeda) {
    Call c("Kolvanta_FI_ProgramaMoedaSingular");
    c.Text(moeda);
    return Run(c, &Emulator::ProgramaMoedaSingular);
}
int Kolvanta_FI_ProgramaMoedaPlural(const char* moeda) {
    Call c("Kolvanta_FI_ProgramaMoedaPlural");
    c.Text(moeda);
    return Run(c, &Emulator::ProgramaMoedaPlural);
}

// --- Fiscal reports
int Kolvanta_FI_LeituraX(void) {
    Call c("Kolvanta_FI_LeituraX");
    return Run(c, &Emulator::LeituraX);
}
int Kolvanta_FI_ReducaoZ(const char* data, const char* hora) {
    Call c("Kolvanta_FI_ReducaoZ");
    // Both arguments are handed over as they came; nothing here tests them for null or checks
    // their form.
    c.Text(data).Text(hora);
    return Run(c, &Emulator::ReducaoZ);
}
int Kolvanta_FI_LeituraMemoriaFiscalData(const char* inicial, const char* final) {
    Call c("Kolvanta_FI_LeituraMemoriaFiscalData");
    c.Text(inicial).Text(final);
    return Run(c, &Emulator::LeituraMemoriaFiscalData);
}
int Kolvanta_FI_LeituraMemoriaFiscalDataMFD(const char* inicial, const char* final, const char* conteudo) {
    Call c("Kolvanta_FI_LeituraMemoriaFiscalDataMFD");
    // The MFD variants of the fiscal memory readings add `conteudo` after the range, which leaves
    // the first two positions the same as in the plain ones.
    c.Text(inicial).Text(final).Text(conteudo);
    return Run(c, &Emulator::LeituraMemoriaFiscalDataMFD, kJournal);
}
int Kolvanta_FI_LeituraMemoriaFiscalReducao(const char* inicial, const char* final) {
    Call c("Kolvanta_FI_LeituraMemoriaFiscalReducao");
    c.Text(inicial).Text(final);
    return Run(c, &Emulator::LeituraMemoriaFiscalReducao);
}
int Kolvanta_FI_LeituraMemoriaFiscalReducaoMFD(const char* inicial, const char* final, const char* conteudo) {
    Call c("Kolvanta_FI_LeituraMemoriaFiscalReducaoMFD");
    c.Text(inicial).Text(final).Text(conteudo);
    return Run(c, &Emulator::LeituraMemoriaFiscalReducaoMFD, kJournal);
}
int Kolvanta_FI_LeituraMemoriaFiscalSerialData(const char* inicial, const char* final) {
    Call c("Kolvanta_FI_LeituraMemoriaFiscalSerialData");
    // The Serial readings take the same arguments as their printing counterparts and differ just
    // in the Emulator member named in the next line.
    c.Text(inicial).Text(final);
    return Run(c, &Emulator::LeituraMemoriaFiscalSerialData);
}
int Kolvanta_FI_LeituraMemoriaFiscalSerialDataMFD(const char* inicial, const char* final,
                                                  const char* conteudo) {
    Call c("Kolvanta_FI_LeituraMemoriaFiscalSerialDataMFD");
    c.Text(inicial).Text(final).Text(conteudo);
    return Run(c, &Emulator::LeituraMemoriaFiscalSerialDataMFD, kJournal);
}
int Kolvanta_FI_LeituraMemoriaFiscalSerialReducao(const char* inicial, const char* final) {
    Call c("Kolvanta_FI_LeituraMemoriaFiscalSerialReducao");
    c.Text(inicial).Text(final);
    return Run(c, &Emulator::LeituraMemoriaFiscalSerialReducao);
}
int Kolvanta_FI_LeituraMemoriaFiscalSerialReducaoMFD(const char* inicial, const char* final,
                                                     const char* conteudo) {
    Call c("Kolvanta_FI_LeituraMemoriaFiscalSerialReducaoMFD");
    c.Text(inicial).Text(final).Text(conteudo);
    return Run(c, &Emulator::LeituraMemoriaFiscalSerialReducaoMFD, kJournal);
}

// --- Journal
int Kolvanta_FI_DownloadMFD(const char* arquivo, const char* tipo, const char* inicial, const char* final,
                            const char* usuario) {
    Call c("Kolvanta_FI_DownloadMFD");
    // Five texts in a row, told apart by position alone. FormatoDadosMFD puts two file names and a
    // format ahead of `tipo`, so the positions do not carry over between the two.
    c.Text(arquivo).Text(tipo).Text(inicial).Text(final).Text(usuario);
    return Run(c, &Emulator::DownloadMFD, kJournal);
}
int Kolvanta_FI_FormatoDadosMFD(const char* origem, const char* destino, const char* formato,
                                const char* tipo, const char* inicial, const char* final,
                                const char* usuario) {
    Call c("Kolvanta_FI_FormatoDadosMFD");
    c.Text(origem).Text(destino).Text(formato).Text(tipo).Text(inicial).Text(final).Text(usuario);
    // Works on files on the computer: no printer needs to answer.
    return Run(c, &Emulator::FormatoDadosMFD, Emulator::kNoPrinter);
}

// --- Commands
int Kolvanta_FI_CancelaCupom(void) {
    Call c("Kolvanta_FI_CancelaCupom");
    return Run(c, &Emulator::CancelaCupom);
}
int Kolvanta_FI_AcionaGaveta(void) {
    Call c("Kolvanta_FI_AcionaGaveta");
    return Run(c, &Emulator::AcionaGaveta);
}
int Kolvanta_FI_FechaRelatorioGerencial(void) {
    Call c("Kolvanta_FI_FechaRelatorioGerencial");
    return Run(c, &Emulator::FechaRelatorioGerencial);
}
int Kolvanta_FI_CancelaRecebimentoNaoFiscalMFD(const char* cpf, const char* nome, const char* endereco) {
    Call c("Kolvanta_FI_CancelaRecebimentoNaoFiscalMFD");
    c.Text(cpf).Text(nome).Text(endereco);
    return Run(c, &Emulator::CancelaRecebimentoNaoFiscalMFD, kJournal);
}
int Kolvanta_FI_AbreRelatorioGerencialMFD(const char* indice) {
    Call c("Kolvanta_FI_AbreRelatorioGerencialMFD");
    c.Text(indice);
    return Run(c, &Emulator::AbreRelatorioGerencialMFD, kJournal);
}
int Kolvanta_FI_UsaRelatorioGerencialMFD(const char* texto) {
    Call c("Kolvanta_FI_UsaRelatorioGerencialMFD");
    c.Text(texto);
    return Run(c, &Emulator::UsaRelatorioGerencialMFD, kJournal);
}
int Kolvanta_FI_AcionaGuilhotinaMFD(int tipoCorte) {
    Call c("Kolvanta_FI_AcionaGuilhotinaMFD");
    c.Int(tipoCorte);
    return Run(c, &Emulator::AcionaGuilhotinaMFD, kJournal);
}

// --- Cheques
int Kolvanta_FI_ImprimeCheque(const char* banco, const char* valor, const char* favorecido,
                              const char* cidade, const char* data, const char* mensagem) {
    Call c("Kolvanta_FI_ImprimeCheque");
    // These six texts open all three ImprimeCheque functions in the same order; the longer forms
    // append their own arguments after them.
    c.Text(banco).Text(valor).Text(favorecido).Text(cidade).Text(data).Text(mensagem);
    return Run(c, &Emulator::ImprimeCheque);
}
int Kolvanta_FI_ImprimeChequeMFD(const char* banco, const char* valor, const char* favorecido,
                                 const char* cidade, const char* data, const char* mensagem,
                                 const char* verso, const char* linhas) {
    Call c("Kolvanta_FI_ImprimeChequeMFD");
    c.Text(banco)
        .Text(valor)
        .Text(favorecido)
        .Text(cidade)
        .Text(data)
        .Text(mensagem)
        .Text(verso)
        .Text(linhas);
    // Passes no flags, like ImprimeCheque and in contrast to LeituraChequeMFD, which is a journal
    // function.
    return Run(c, &Emulator::ImprimeChequeMFD);
}
int Kolvanta_FI_ImprimeChequeMFDEx(const char* banco, const char* valor, const char* favorecido,
                                   const char* cidade, const char* data, const char* mensagem,
                                   const char* ultimo) {
    Call c("Kolvanta_FI_ImprimeChequeMFDEx");
    c.Text(banco).Text(valor).Text(favorecido).Text(cidade).Text(data).Text(mensagem).Text(ultimo);
    return Run(c, &Emulator::ImprimeChequeMFDEx);
}
int Kolvanta_FI_LeituraChequeMFD(char* codigoCMC7) {
    Call c("Kolvanta_FI_LeituraChequeMFD");
    c.Out(codigoCMC7, 36);
    return Run(c, &Emulator::LeituraChequeMFD, kJournal);
}

// --- Control
int KolvEmu_SetBaseDir(const char* dir) {
    // Null becomes an empty optional, which selects the default folder. Any other pointer, even to
    // an empty text, is passed on as a path.
    Emulator::Instance().SetBaseDir(dir ? std::optional<kolv::fs::path>(dir) : std::nullopt);
    return 0;
}
int KolvEmu_Reset(const char* config) {
    // The control functions have no Call and so do not go through Run; those that can meet files
    // or large texts catch exceptions themselves to keep them inside the C boundary.
    try {
        return Emulator::Instance().Reset(config);
    } catch (...) {
        return kolv::kRcExecution;
    }
}
int KolvEmu_SetClock(const char* pcTime) {
    // The pointer is tested before it is read. Null and the empty text both return to the real
    // time.
    if (!pcTime || !*pcTime) {
        kolv::SetFixedPcTime(std::nullopt);
        return 0;
    }
    auto t = kolv::ParseIso(pcTime);
    // Parsing comes before any change, so a malformed text leaves the clock as it was.
    if (!t)
        return kolv::kRcParameter;
    kolv::SetFixedPcTime(t);
    return 0;
}
int KolvEmu_SetTimeSource(long long (*localMsSince1970)(void)) {
    // Null is passed on as it is and switches the time source off. A function given here must stay
    // callable for as long as it is set.
    kolv::SetTimeSource(localMsSince1970);
    return 0;
}
int KolvEmu_SetSleep(void (*sleepMs)(unsigned ms)) {
    kolv::SetSleepFunction(sleepMs);
    return 0;
}
int KolvEmu_ReadState(char* buffer, int size) {
    try {
        // The text is produced anew on each call. A caller that asks for the length first, as
        // kolvemu-state does, should make no other call in between that changes the memory.
        return CopyOut(Emulator::Instance().StateText().value_or(""), buffer, size);
    } catch (...) {
        // A failure looks like an empty state: the buffer still gets its NUL and the result is 0,
        // which kolvemu-state reports as unreadable memory.
        return CopyOut("", buffer, size);
    }
}
int KolvEmu_LoadState(const char* text, int length) {
    // A negative length would become an enormous size_t in the view below. Null is refused even
    // with length 0.
    if (!text || length < 0)
        return kolv::kRcParameter;
    try {
        // The length is explicit, so the text needs no terminating NUL, and NUL bytes inside it
        // are passed along too.
        return Emulator::Instance().LoadStateText(std::string_view(text, size_t(length)));
    } catch (...) {
        // Differs from the code for refused text, so kolvemu-state can tell "not stored" from
        // "refused".
        return kolv::kRcExecution;
    }
}
int KolvEmu_ReadLog(char* buffer, int size) {
    try {
        // Same size protocol as KolvEmu_ReadState; the log text has no absent case, so no fallback
        // value is needed here.
        return CopyOut(Emulator::Instance().LogText(), buffer, size);
    } catch (...) {
        return CopyOut("", buffer, size);
    }
}

} // extern "C"
