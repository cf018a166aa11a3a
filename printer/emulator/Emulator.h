// The emulated printer behind the library functions: one instance per process, working in a base
// folder (KOLVFI32.ini, KolvEmu.ini, KolvEmu.db, KolvEmu.log, KolvEmu.prn).
//
// Every library function goes through Emulator::Run, which applies what is common to all of them in
// this order: KolvEmu.ini re-read when it changed, the per-call delay, the transaction begun and the
// printer's memory read (another process's changes included), the functions answering -30, the fault
// rules, the library INI and the port, journal-only functions on matrix models, the command itself,
// the journal's capacity, the status of the answer, the "Status=1" check, the forced outputs, the
// transaction committed, then the paper roll and the log line.
#pragma once

#include "printer/emulator/Config.h"
#include "printer/emulator/Files.h"
#include "printer/emulator/Ini.h"
#include "printer/emulator/State.h"
#include "printer/emulator/Store.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolv {

struct Status {
    int ack = 6, st1 = 0, st2 = 0, st3 = 0;
    bool operator==(const Status&) const = default;
};

// ST1 and ST2 bits.
enum : int {
    kSt1PaperEnd = 128,
    kSt1PaperLow = 64,
    kSt1ClockError = 32,
    kSt1PrinterError = 16,
    kSt1NoEsc = 8,
    kSt1NoCommand = 4,
    kSt1CouponOpen = 2,
    kSt1BadParameter = 1,
    kSt2BadParameterType = 128,
    kSt2FiscalMemoryFull = 64,
    kSt2CmosError = 32,
    kSt2RateNotProgrammed = 16,
    kSt2RatesExhausted = 8,
    kSt2CancelNotAllowed = 4,
    kSt2TaxNumbers = 2,
    kSt2NotExecuted = 1,
};

// Library-level return codes.
enum : int {
    kRcOk = 1,
    kRcCommunication = 0,
    kRcExecution = -1,
    kRcParameter = -2,
    kRcNoIni = -4,
    kRcPort = -5,
    kRcPowerOff = -6,
    kRcNoBankLayout = -7,
    kRcRetornoFile = -8,
    kRcStatusNotOk = -27,
    kRcIncompatible = -30,
};

// One call as the library hands it over: its arguments (for the log) and its outputs.
class Call {
public:
    explicit Call(std::string_view function) : function_(function) {}

    Call& Text(const char* s);
    Call& Int(int v);
    Call& Out(char* buffer, size_t length);
    Call& IntOut(int* target);

    const std::string& Function() const { return function_; }
    // The text argument at `index`, "" for a null pointer.
    std::string Arg(size_t index) const;
    int IntArg(size_t index) const;

    // Writes at most the buffer's length N and ends a shorter text with a NUL.
    void Write(size_t index, std::string_view text);
    void WriteInt(size_t index, int value);
    // Writes raw bytes (at most N, no terminator).
    void WriteRaw(size_t index, std::string_view bytes);
    size_t OutCount() const { return outs_.size(); }
    size_t IntCount() const { return ints_.size(); }

    // A printer-level refusal: ST2 bit 1, the error number and the category bits. Returns 1.
    int Refuse(int st3, int st1Bits = 0, int st2Bits = 0);
    bool Refused() const { return refused_; }
    // The status of a successful answer, when it is not the informative one (the state checks).
    void Answer(const Status& s) { answer_ = s; }
    const std::optional<Status>& Answered() const { return answer_; }
    int RefusalSt3() const { return st3_; }
    int RefusalSt1() const { return st1_; }
    int RefusalSt2() const { return st2_; }

    std::string LogArgs() const;
    std::string LogOutputs() const;
    // A text argument longer than any the printer takes: the call is refused before it runs.
    bool Oversized() const { return oversized_; }
    static constexpr size_t kMaxText = 4096;

private:
    struct OutBuffer {
        char* data;
        size_t length;
        bool written = false;
    };
    std::string function_;
    std::vector<std::string> args_; // as logged
    std::vector<std::optional<std::string>> texts_;
    std::vector<int> intArgs_;
    std::vector<OutBuffer> outs_;
    std::vector<int*> ints_;
    std::vector<bool> intWritten_;
    std::optional<Status> answer_;
    bool refused_ = false;
    bool oversized_ = false;
    int st3_ = 0, st1_ = 0, st2_ = 0;
};

class Emulator {
public:
    enum Flags : unsigned {
        kNone = 0,
        kPortCall = 1,      // checks the INI and the port itself
        kStatusReport = 2,  // reports the last status: no INI, port or status change
        kJournalOnly = 4,   // the MFD command set: "command does not exist" on matrix models
        kStatusOutputs = 8, // its integer outputs are the status bytes (a fault rule's go there too)
        kNoPrinter = 16,    // works on files only: no INI or port check, but it answers with a status
    };
    using Body = int (Emulator::*)(Call&);

    static Emulator& Instance();

    int Run(Call& call, Body body, unsigned flags);

    // Control functions.
    void SetBaseDir(std::optional<fs::path> dir);
    fs::path BaseDir();
    int Reset(const char* configText);
    // The whole memory as text (the dump), and a dump loaded back in place of the memory (0, or -2
    // for a text that is refused, -1 when it cannot be stored). nullopt: the memory cannot be read.
    std::optional<std::string> StateText();
    int LoadStateText(std::string_view text);
    std::string LogText();

    // The library functions.
    int SelecionaIniLocal(Call& c);
    int ReloadINIFile(Call& c);
    int AbrePortaSerial(Call& c);
    int FechaPortaSerial(Call& c);
    int ModeloImpressora(Call& c);
    int VersaoDll(Call& c);
    int NumeroSerie(Call& c);
    int NumeroSerieMFD(Call& c);
    int VersaoFirmware(Call& c);
    int VersaoFirmwareMFD(Call& c);
    int RetornoImpressora(Call& c);
    int RetornoImpressoraMFD(Call& c);
    int VerificaEstadoImpressora(Call& c);
    int VerificaEstadoImpressoraMFD(Call& c);
    int FlagsFiscais(Call& c);
    int VerificaEstadoGaveta(Call& c);
    int HabilitaDesabilitaRetornoEstendidoMFD(Call& c);
    int ReducoesRestantesMFD(Call& c);
    int DataHoraUltimoDocumentoMFD(Call& c);
    int PercentualLivreMFD(Call& c);
    int DataMovimento(Call& c);
    int DataHoraReducao(Call& c);
    int DataHoraImpressora(Call& c);
    int VerificaRecebimentoNaoFiscal(Call& c);
    int VerificaRecebimentoNaoFiscalMFD(Call& c);
    int VerificaRelatorioGerencialMFD(Call& c);
    int VerificaFormasPagamento(Call& c);
    int RetornoAliquotas(Call& c);
    int VerificaIndiceAliquotasIss(Call& c);
    int LeituraXSerial(Call& c);

    int ProgramaFormaPagamentoMFD(Call& c);
    int ProgramaAliquota(Call& c);
    int NomeiaTotalizadorNaoSujeitoIcms(Call& c);
    int NomeiaRelatorioGerencialMFD(Call& c);
    int EspacoEntreLinhas(Call& c);
    int LinhasEntreCupons(Call& c);
    int AtivaDesativaCorteTotalMFD(Call& c);
    int AtivaDesativaGuilhotinaMFD(Call& c);
    int ProgramaHorarioVerao(Call& c);
    int ProgramaMoedaSingular(Call& c);
    int ProgramaMoedaPlural(Call& c);

    int LeituraX(Call& c);
    int ReducaoZ(Call& c);
    int LeituraMemoriaFiscalData(Call& c);
    int LeituraMemoriaFiscalDataMFD(Call& c);
    int LeituraMemoriaFiscalReducao(Call& c);
    int LeituraMemoriaFiscalReducaoMFD(Call& c);
    int LeituraMemoriaFiscalSerialData(Call& c);
    int LeituraMemoriaFiscalSerialDataMFD(Call& c);
    int LeituraMemoriaFiscalSerialReducao(Call& c);
    int LeituraMemoriaFiscalSerialReducaoMFD(Call& c);

    int CancelaCupom(Call& c);
    int AcionaGaveta(Call& c);
    int FechaRelatorioGerencial(Call& c);
    int CancelaRecebimentoNaoFiscalMFD(Call& c);
    int AbreRelatorioGerencialMFD(Call& c);
    int UsaRelatorioGerencialMFD(Call& c);
    int AcionaGuilhotinaMFD(Call& c);

    int DownloadMFD(Call& c);
    int FormatoDadosMFD(Call& c);

    int ImprimeCheque(Call& c);
    int ImprimeChequeMFD(Call& c);
    int ImprimeChequeMFDEx(Call& c);
    int LeituraChequeMFD(Call& c);

    // Helpers for the commands (the lock is held).
    PrinterState& State() { return *state_; }
    const EmuConfig& Config() const { return config_; }
    const ModelInfo& Model() const;
    bool ExtendedProtocol() const;
    // Status bits of conditions that hold, set on every answer.
    Status Informative() const;
    // A fresh status as the state-checking functions read it.
    Status Fresh() const;
    void MarkDirty() { dirty_ = true; }
    void Note(std::string_view line); // a line of its own in the log
    // The folder of [Sistema] Path, where Retorno.txt goes.
    fs::path RetornoFolder() const;
    // Writes Retorno.txt as the configured mode says; returns the return code.
    int WriteRetorno(const std::vector<std::string>& lines, bool hasMemoriaLine);

    // Printing. A refusal when the printer cannot print now (paper, cover, journal), else 0.
    int CheckPrinting(Call& c);
    // A new document: COO advanced, its header printed and kept in the journal.
    void BeginDocument(const std::string& type, const std::string& title, bool movement = true);
    // Lines of the open document, on paper and in the journal.
    void PrintLines(const std::vector<std::string>& lines);
    // Ends the open document: spacing and, when the cutter is on, the cut.
    void EndDocument();
    void PrintCut(bool total);
    // Appends raw lines to the paper roll.
    void AppendToRoll(const std::vector<std::string>& lines);
    // A managerial report still open is closed before another document.
    void CloseOpenReport();

private:
    Emulator() = default;

    void RefreshConfig(bool force);
    // Opens the database when needed and begins the call's transaction with the state loaded; a
    // damaged database is set aside first. False (with a log line) when the memory cannot be reached.
    bool BeginCall();
    // Commits (saving what changed) or rolls back; the paper roll follows what was committed.
    bool EndCall(bool keep);
    bool OpenStore();
    void SetStoreAside(const std::string& reason);
    PrinterState LoadOrStart();
    std::optional<PrinterState> ImportOldState();
    void WriteStateView();
    void CloseStore();
    void LoadLibraryIni();
    int CheckPrinter();
    void Log(const Call& call, int rc, const Status& status);
    const FaultRule* FireRule(const std::string& key);
    void ApplyForcedOutputs(Call& call, const std::string& key);
    void WriteStatus(Call& call, const Status& s, size_t count);
    int FiscalMemoryReading(Call& c, bool byDate, bool serial, bool withContent);
    int ProgramCurrency(Call& c, std::string& target);
    int PrintCheque(Call& c, int command, const std::string& back);

    std::mutex mutex_;
    std::optional<fs::path> baseOverride_;
    std::optional<fs::path> baseDir_;

    EmuConfig config_;
    std::optional<FileStamp> configStamp_;
    bool configLoaded_ = false;
    std::optional<std::string> configError_; // KolvEmu.ini exists but cannot be read

    std::optional<IniData> libraryIni_; // KOLVFI32.ini as last read; nullopt: missing

    std::unique_ptr<Store> store_;
    std::optional<PrinterState> state_; // during a call
    bool dirty_ = false;
    std::string pendingRoll_;          // printed by the call, written once it is committed
    std::optional<fs::path> imported_; // a KolvEmu.state imported by the call

    Status last_;
    std::map<std::string, std::pair<int, int>> ruleCounts_; // calls seen, answers given
};

} // namespace kolv
