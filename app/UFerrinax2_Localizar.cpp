// "Localizar Impressora": the printer is looked for on USB, then on the serial ports; its command set,
// identity, counters and tables fill the printer panel and the configuration memos.
#include "app/UFerrinax2.h"

#include "platform/rtl/Classes.h"

namespace app {

namespace {

// "dd/mm/yy - hh:mm:ss" of the library's ddmmyy and hhmmss.
AnsiString DataHora(const AnsiString& Data, const AnsiString& Hora) {
    // Slices at fixed positions: "150324" and "083005" give "15/03/24 - 08:30:05". Missing digits
    // do not fail, they just leave the separators with nothing between them.
    return vcl::Copy(Data, 1, 2) + "/" + vcl::Copy(Data, 3, 2) + "/" + vcl::Copy(Data, 5, 2) + " - " +
           vcl::Copy(Hora, 1, 2) + ":" + vcl::Copy(Hora, 3, 2) + ":" + vcl::Copy(Hora, 5, 2);
}

// "NN - " before an entry of a table.
AnsiString Entrada(int N, const AnsiString& Texto) {
    // The number takes two digits, so 7 gives "07 - ". LeAliquotas depends on this when it
    // compares the first two characters of an entry with the ISS slots.
    return vcl::Format("%.2d - ", {N}) + Texto;
}

// The whole part of a percentage such as "07,25" or "100,00".
int32_t ParteInteira(const AnsiString& Texto) {
    // For "07,25" the comma is at position 3, so two characters are copied and the result is 7.
    // Without a comma the whole text is converted.
    int virgula = vcl::Pos(",", Texto);
    return vcl::StrToInt(virgula > 0 ? vcl::Copy(Texto, 1, virgula - 1) : Texto);
}

} // namespace

// Compares only the beginning of the model name, so a suffix after the token does not matter. An
// empty result makes ImgLocalizarClick choose the thermal command set.
AnsiString TokenMatricial(const AnsiString& Modelo) {
    for (const char* token : {"TovikFI", "RalumFI", "SefraFI", "QuimoFI"}) {
        AnsiString t = token;
        if (vcl::Copy(Modelo, 1, int(t.size())) == t)
            return t;
    }
    return AnsiString();
}

// Scans the X reading for the line that starts with the label and takes four characters from
// column 19. If several lines match, the last one wins; if none does, Atual comes back unchanged.
AnsiString ReducoesNoRetorno(const vcl::TStrings& Retorno, const AnsiString& Atual) {
    AnsiString reducoes = Atual;
    for (int i = 0; i < Retorno.Count(); ++i) {
        AnsiString linha = Retorno.Strings(i);
        // The label is 16 characters only in the ANSI encoding, where the accented letter takes
        // one byte; in UTF-8 the comparison and the column below would be off by one.
        if (vcl::Copy(linha, 1, 16) == "Memória Restante"_ansi)
            reducoes = vcl::Copy(linha, 19, 4);
    }
    return reducoes;
}

void TFPrincipal::Etapa(const AnsiString& Legenda, int Percentual) {
    LbStatus->SetCaption(Legenda);
    GStatus->SetProgress(Percentual);
    // The whole search runs inside one click handler, so the caption is drawn at once instead of
    // waiting for the message loop.
    LbStatus->Repaint();
}

void TFPrincipal::MostraUltimaReducao(const AnsiString& Data, const AnsiString& Hora) {
    AnsiString texto = DataHora(Data, Hora);
    LbDataUltimaReducao->SetCaption(texto);
    // The first eight characters of the text are the date. A reduction made today gets an opaque
    // background and black letters so that it stands out.
    if (vcl::Copy(texto, 1, 8) == vcl::FormatDateTime("dd/mm/yy", vcl::Date())) {
        LbDataUltimaReducao->SetTransparent(false);
        LbDataUltimaReducao->Font()->SetColor(vcl::clBlack);
    }
}

// Runs the search from start to end: open a port, pick the command set, then query and fill the
// panel. The order matters, since the choice of decoder, buffer layout and function in the later
// steps, and in the table readers, follows TipoImpressora.
void TFPrincipal::ImgLocalizarClick(vcl::TObject*) {
    // 1-2. USB first, then the serial ports; the decoder passes over -5 silently.
    const struct {
        const char* Legenda;
        int Percentual;
        const char* Porta;
    } tentativas[] = {{"LOCALIZANDO ECF NAS PORTAS USB", 6, "USB"},
                      {"LOCALIZANDO ECF NA PORTA SERIAL", 12, "Default"}};
    bool primeira = true;
    for (const auto& t : tentativas) {
        // From the second attempt on, the port of the previous one is closed before the settings
        // change and it is opened again.
        if (!primeira)
            Kolvanta_FI_FechaPortaSerial();
        primeira = false;
        AnimacaoLigada(true);
        Etapa(t.Legenda, t.Percentual);
        // The model cannot be asked before a port is open, so both attempts assume the thermal
        // set, here and in the ini file; step 3 corrects both.
        TipoImpressora = "TERMICA";
        vcl::TIniFile* ini = NovoArquivoIni();
        ini->WriteString("MFD", "Impressora", "1");
        ini->WriteString("Sistema", "Porta", t.Porta);
        // The port is written to the ini file first, then the library is told to reload it, and
        // only then is the port opened. The first two results are overwritten; the one from
        // opening the port decides the attempt.
        iRetorno = Kolvanta_FI_SelecionaIniLocal();
        iRetorno = Kolvanta_FI_ReloadINIFile();
        iRetorno = Kolvanta_FI_AbrePortaSerial();
        AnalisaRetornoTermica(iRetorno);
        if (iRetorno != -5)
            break;
    }
    // True only when the last attempt also ended in -5; any other code left the loop early and the
    // identification goes on. Returning here skips the line that disables ImgLocalizar, so the
    // search can be started again.
    if (iRetorno == -5) {
        vcl::Application->MessageBox("IMPRESSORA FISCAL NÃO LOCALIZADA !!"_ansi, "LOCALIZAÇÃO DO ECF"_ansi,
                                     MB_ICONINFORMATION);
        LbStatus->SetCaption("ECF NÃO LOCALIZADO"_ansi);
        GStatus->SetProgress(0);
        return;
    }

    // 3. The command set from the model.
    TBufferSaida bufModelo(8);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_ModeloImpressora(bufModelo.Data());
    AnsiString modelo = bufModelo.Texto();
    AnsiString token = TokenMatricial(modelo);
    vcl::TIniFile* ini = NovoArquivoIni();
    // A recognised prefix selects the older command set and shows just the token; otherwise the
    // full model name is shown. The ini value changes along with TipoImpressora so that the
    // library and the program agree.
    if (!token.empty()) {
        TipoImpressora = "MATRICIAL";
        LbModelo->SetCaption(token);
        ini->WriteString("MFD", "Impressora", "0");
    } else {
        TipoImpressora = "TERMICA";
        LbModelo->SetCaption(modelo);
        ini->WriteString("MFD", "Impressora", "1");
    }
    // The library has to read the ini file again, or it would go on with the value written for the
    // port search.
    iRetorno = Kolvanta_FI_ReloadINIFile();
    bool termica = TipoImpressora == "TERMICA";

    // 4-7.
    Etapa("CONFIGURANDO INDICE DE TOTALIZADOR", 18);
    // The 50 matches the number of entries that LeTotalizadoresNaoFiscais lists for the older
    // command set.
    int indices = termica ? 28 : 50;
    for (int i = 1; i <= indices; ++i)
        CbIndiceCNFV->Items()->Add(vcl::IntToStr(i));

    Etapa("IDENTIFICANDO PORTA SERIAL", 24);
    LbPorta->SetCaption(NovoArquivoIni()->ReadString("Sistema", "Porta", ""));

    Etapa("CONF. RETORNO EXTENDIDO", 30);
    // Switched on before the other thermal queries of the identification, so that they already run
    // with the extended return.
    if (termica) {
        AnimacaoLigada(true);
        iRetorno = Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD("1");
        AnalisaRetornoTermica(iRetorno);
    }

    Etapa("HABILITANDO BOTÕES"_ansi, 36);
    // Also prevents a second run from appending the same numbers to CbIndiceCNFV, whose items are
    // added above without being cleared.
    ImgLocalizar->SetEnabled(false);
    HabilitaBotoes();
    IMG_ECF->SetVisible(true);

    // 8-9. Identity.
    Etapa("OBTENDO NÚMERO DE SÉRIE"_ansi, 42);
    TBufferSaida serie(20);
    AnimacaoLigada(true);
    if (termica) {
        iRetorno = Kolvanta_FI_NumeroSerieMFD(serie.Data());
        AnalisaRetornoTermica(iRetorno);
        LbNumeroSerie->SetCaption(serie.Texto());
    } else {
        iRetorno = Kolvanta_FI_NumeroSerie(serie.Data());
        AnalisaRetornoMatricial(iRetorno);
        // The older set shows only the first 13 characters of the 20-character buffer.
        LbNumeroSerie->SetCaption(vcl::Copy(serie.Texto(), 1, 13));
    }

    Etapa("VERIFICANDO A VERSÃO"_ansi, 48);
    TBufferSaida versao(6);
    AnimacaoLigada(true);
    if (termica) {
        iRetorno = Kolvanta_FI_VersaoFirmwareMFD(versao.Data());
        AnalisaRetornoTermica(iRetorno);
        AnsiString v = versao.Texto();
        // Six digits make three pairs, so "010203" is shown as "01.02.03"; the older set below
        // uses only the first two pairs.
        LbVersao->SetCaption(vcl::Copy(v, 1, 2) + "." + vcl::Copy(v, 3, 2) + "." + vcl::Copy(v, 5, 2));
    } else {
        iRetorno = Kolvanta_FI_VersaoFirmware(versao.Data());
        AnalisaRetornoMatricial(iRetorno);
        AnsiString v = versao.Texto();
        LbVersao->SetCaption(vcl::Copy(v, 1, 2) + "." + vcl::Copy(v, 3, 2));
    }

    // 10. Reductions left: the older printers tell them only in the X reading.
    Etapa("VERIFICANDO REDUÇÕES"_ansi, 54);
    LeEstadoHorarioVerao();
    if (TipoImpressora != "MATRICIAL") {
        TBufferSaida reducoes(4);
        AnimacaoLigada(true);
        iRetorno = Kolvanta_FI_ReducoesRestantesMFD(reducoes.Data());
        AnalisaRetornoTermica(iRetorno);
        LbZRestante->SetCaption(reducoes.Texto());
    } else {
        AnimacaoLigada(true);
        iRetorno = Kolvanta_FI_LeituraXSerial();
        AnalisaRetornoMatricial(iRetorno);
        std::unique_ptr<vcl::TStringList> retorno = std::make_unique<vcl::TStringList>();
        // The result of the X reading is taken from Retorno.txt in the application folder, so the
        // file is loaded only after the command has run.
        retorno->LoadFromFile(DiretorioAplicacao + "Retorno.txt");
        // The current caption goes in as the fallback, so a reading without the expected line
        // leaves the label as it was.
        LbZRestante->SetCaption(ReducoesNoRetorno(*retorno, LbZRestante->Caption()));
    }
    // The limit itself is not highlighted: 44 reductions left mark the label, 45 do not.
    if (vcl::StrToInt(LbZRestante->Caption()) < 45)
        LbZRestante->SetTransparent(false);

    // 11-12. Dates and the journal's free space.
    if (termica) {
        TBufferSaida documento(12);
        AnimacaoLigada(true);
        iRetorno = Kolvanta_FI_DataHoraUltimoDocumentoMFD(documento.Data());
        AnalisaRetornoTermica(iRetorno);
        AnsiString d = documento.Texto();
        // One 12-digit answer holds both parts: "150324083005" splits into "150324" for the date
        // and "083005" for the time.
        LbDataUltimoDocMFD->SetCaption(DataHora(vcl::Copy(d, 1, 6), vcl::Copy(d, 7, 6)));
    }

    Etapa("VERIFICANDO ULTIMA REDUÇÃO"_ansi, 65);
    TBufferSaida data(6), hora(6);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_DataHoraReducao(data.Data(), hora.Data());
    AnalisaRetorno(iRetorno);
    MostraUltimaReducao(data.Texto(), hora.Texto());
    LeEstadoHorarioVerao();
    if (termica) {
        TBufferSaida livre(6);
        AnimacaoLigada(true);
        iRetorno = Kolvanta_FI_PercentualLivreMFD(livre.Data());
        AnalisaRetornoTermica(iRetorno);
        GMFD->SetProgress(ParteInteira(livre.Texto()));
        // The fraction was dropped, so "09,80" counts as 9 and turns the background red, while
        // "10,00" does not.
        if (GMFD->Progress() < 10)
            GMFD->SetBackColor(vcl::clRed);
    }

    // 13. Models whose names hold fewer characters.
    Etapa("IDENTIFICANDO MODELO", 70);
    // Compared with the complete model name, unlike the prefix test of TokenMatricial. A model
    // with anything after one of these names therefore gets the 15-character limit.
    bool nomesLongos = false;
    for (const char* m : {"VantelFI", "HorskFI", "TovikFI", "SefraFI", "RalumFI", "QuimoFI"})
        nomesLongos = nomesLongos || modelo == m;
    if (!nomesLongos) {
        EdRelGerencial->SetMaxLength(15);
        EdFormaPagamento->SetMaxLength(15);
        EdCNFV->SetMaxLength(15);
    }

    // 14-15. Tables and the pending reduction.
    Etapa("LENDO CNF", 73);
    LeTotalizadoresNaoFiscais();
    Etapa("LENDO RELATÓRIO GERENCIAL"_ansi, 85);
    LeRelatoriosGerenciais();
    Etapa("LENDO FORMAS DE PAGAMENTO", 90);
    LeFormasPagamento();
    Etapa("LENDO ALÍQUOTAS CADASTRADAS"_ansi, 98);
    LeAliquotas();
    Etapa("VERIFICANDO REDUÇÃO PENDENTE"_ansi, 100);
    // Cleared just before the check, so that nothing from the table readings stays beside the
    // warning.
    MemoSt3->Clear();
    // The answer is kept because the status query further down clears the memo, and the warning
    // has to be written again from it.
    bool pendente = VerificaReducaoPendente();

    // 16-17.
    LbStatus->SetCaption("Impressora OK");
    GStatus->SetVisible(false);
    AnimacaoLigada(false);
    MostraModelo(LbModelo->Caption());

    AnimacaoLigada(true);
    if (TipoImpressora != "MATRICIAL") {
        // This last query leaves Ack and the status bytes holding the printer's present state. St3
        // is filled only by the MFD version of the call.
        iRetorno = Kolvanta_FI_VerificaEstadoImpressoraMFD(&Ack, &St1, &St2, &St3);
        AnalisaRetornoTermica(iRetorno);
    } else {
        iRetorno = Kolvanta_FI_VerificaEstadoImpressora(&Ack, &St1, &St2);
        AnalisaRetornoMatricial(iRetorno);
    }
    // The decoding cleared the memo; the warning must stay in sight.
    if (pendente)
        MemoSt3->Lines()->Add("REDUÇÃO PENDENTE!!!"_ansi);
    vcl::Application->MessageBox("IMPRESSORA FISCAL LOCALIZADA COM SUCESSO !!", "LOCALIZAÇÃO DO ECF"_ansi,
                                 MB_ICONINFORMATION);
}

// ---- Readers of the printer's tables (also run again after each programming command).

void TFPrincipal::LeTotalizadoresNaoFiscais() {
    // Both layouts are cut into fixed-width records, counting from 1. The older answer has 50
    // records of 44 characters with the name at 25, so entry 2 starts at 69. The thermal one has a
    // step of 34 and the name at 1, so entry 2 starts at 35.
    MemoCNF->Clear();
    AnimacaoLigada(true);
    if (TipoImpressora != "TERMICA") {
        TBufferSaida buffer(2200);
        iRetorno = Kolvanta_FI_VerificaRecebimentoNaoFiscal(buffer.Data());
        AnalisaRetornoMatricial(iRetorno);
        AnsiString t = buffer.Texto();
        for (int n = 1; n <= 50; ++n)
            MemoCNF->Lines()->Add(Entrada(n, vcl::Copy(t, 25 + 44 * (n - 1), 19)));
    } else {
        TBufferSaida buffer(1077);
        iRetorno = Kolvanta_FI_VerificaRecebimentoNaoFiscalMFD(buffer.Data());
        AnalisaRetornoTermica(iRetorno);
        AnsiString t = buffer.Texto();
        for (int n = 1; n <= 30; ++n)
            MemoCNF->Lines()->Add(Entrada(n, vcl::Copy(t, 1 + 34 * (n - 1), 19)));
    }
}

void TFPrincipal::LeRelatoriosGerenciais() {
    // Leaves the memo untouched for the older command set, which has no such reports.
    if (TipoImpressora != "TERMICA")
        return;
    MemoRelGerencial->Clear();
    MemoRelGerencial->Lines()->Add("AGUARDE !!!!!");
    MemoRelGerencial->Lines()->Add("OBTENDO RELATÓRIOS GERENCIAIS."_ansi);
    MemoRelGerencial->Repaint();
    // Entry 30 starts at 5 + 22 * 29 = 643 and its 17 characters end at 659, exactly the size of
    // the buffer. Raising the number of entries needs a larger one.
    TBufferSaida buffer(659);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_VerificaRelatorioGerencialMFD(buffer.Data());
    AnalisaRetornoTermica(iRetorno);
    AnsiString t = buffer.Texto();
    // Removes the waiting lines; without this second clearing they would stand above the entries.
    MemoRelGerencial->Clear();
    for (int n = 1; n <= 30; ++n)
        MemoRelGerencial->Lines()->Add(Entrada(n, vcl::Copy(t, 5 + 22 * (n - 1), 17)));
}

void TFPrincipal::LeFormasPagamento() {
    MemoFormaPagtos->Clear();
    MemoFormaPagtos->Lines()->Add("AGUARDE !!!!!");
    MemoFormaPagtos->Lines()->Add("OBTENDO FINALIZADORAS DO ECF.");
    MemoFormaPagtos->Repaint();
    TBufferSaida buffer(3016);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_VerificaFormasPagamento(buffer.Data());
    AnalisaRetorno(iRetorno);
    AnsiString t = buffer.Texto();
    MemoFormaPagtos->Clear();
    // Records are 58 characters apart and the name fills the first 16, so entry 2 starts at 59.
    // Only the first 20 records of the answer are listed.
    for (int n = 1; n <= 20; ++n)
        MemoFormaPagtos->Lines()->Add(Entrada(n, vcl::Copy(t, 1 + 58 * (n - 1), 16)));
}

// Joins two answers, the rates by slot and the list of ISS slots. Entries are collected in an
// array first because the ISS mark is known only after the second command.
void TFPrincipal::LeAliquotas() {
    MemoAliquota->Clear();
    TBufferSaida aliquotas(79);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_RetornoAliquotas(aliquotas.Data());
    AnalisaRetorno(iRetorno);
    AnsiString t = aliquotas.Texto();
    AnsiString entradas[16];
    for (int n = 1; n <= 16; ++n) {
        // Slots are four digits plus a separator, so 16 of them need 79 characters. Slot 2 starts
        // at 6, and "0750" there becomes "02 - 07,50%"; a slot with "0000" stays an empty string.
        AnsiString d = vcl::Copy(t, 1 + 5 * (n - 1), 4);
        if (d != "0000")
            entradas[n - 1] = Entrada(n, vcl::Copy(d, 1, 2) + "," + vcl::Copy(d, 3, 2) + "%");
    }

    TBufferSaida indices(48);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_VerificaIndiceAliquotasIss(indices.Data());
    AnalisaRetorno(iRetorno);
    AnsiString iss = indices.Texto();
    // The ISS slots come in ascending order: one walk marks them.
    int j = 1;
    for (int n = 1; n <= 16 && j <= 16; ++n) {
        // Slot numbers are two digits every three characters. If the list starts with 02 and 05,
        // entry 1 does not match, entry 2 is marked and j moves to 05, which entry 5 then matches.
        if (vcl::Copy(entradas[n - 1], 1, 2) == vcl::Copy(iss, 1 + 3 * (j - 1), 2)) {
            entradas[n - 1] += " ISS";
            ++j;
        }
    }
    // Empty slots are added too, so each rate stays on the memo line of its slot number.
    for (const AnsiString& e : entradas)
        MemoAliquota->Lines()->Add(e);
}

// Tells whether the printer's movement date is earlier than the computer's date. It writes the
// warning itself and also returns the answer, because ImgLocalizarClick needs to repeat it later.
bool TFPrincipal::VerificaReducaoPendente() {
    TBufferSaida buffer(6);
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_DataMovimento(buffer.Data());
    AnalisaRetorno(iRetorno);
    AnsiString d = buffer.Texto();
    // Turned from ddmmyy into yymmdd so that comparing numbers follows the calendar: 310124 and
    // 010224 become 240131 and 240201.
    AnsiString aammdd = vcl::Copy(d, 5, 2) + vcl::Copy(d, 3, 2) + vcl::Copy(d, 1, 2);
    // A date of all zeros is never reported as pending, and neither is today's date, since the
    // comparison is strict.
    if (aammdd != "000000" &&
        vcl::StrToInt(aammdd) < vcl::StrToInt(vcl::FormatDateTime("yymmdd", vcl::Date()))) {
        MemoSt3->Lines()->Add("REDUÇÃO PENDENTE!!!"_ansi);
        return true;
    }
    return false;
}

// Refreshes the shared state that BtHoraVeraoClick and BtComparaRelogioClick read right after
// calling it. It sends a command and overwrites iRetorno, so a caller that needs an earlier result
// must use it first.
void TFPrincipal::LeEstadoHorarioVerao() {
    int32_t flags = 0;
    AnimacaoLigada(true);
    iRetorno = Kolvanta_FI_FlagsFiscais(&flags);
    AnalisaRetorno(iRetorno);
    // Among the printer's flags, 4 is daylight-saving time.
    bool ativo = (flags & 4) != 0;
    // Only that one bit counts, whatever else is set: flags of 36 give 36 & 4 = 4, which is ATIVO,
    // and 32 gives INATIVO.
    EstadoHorarioVerao = ativo ? "ATIVO" : "INATIVO";
    // Enabled only while daylight-saving time is on, which is what BtHoraVeraoClick checks before
    // it accepts the delay.
    CbAtivaTimer->SetEnabled(ativo);
    BtHoraVerao->SetCaption(ativo ? "   Sair Horário Verão"_ansi : "   Entrar Horário Verão"_ansi);
    LbStatusHorarioVerao->SetCaption("ESTADO: " + EstadoHorarioVerao);
}

} // namespace app
