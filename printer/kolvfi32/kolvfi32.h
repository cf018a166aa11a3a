/* The printer library: the 64 functions the utility calls.
 *
 * Every function returns an int: 1 when the printer answered (its status then tells whether the
 * command ran), 0 and the negative codes for failures of the library itself:
 *    0 communication   -1 execution (files)   -2 parameter   -4 KOLVFI32.ini not found
 *   -5 port            -6 printer off          -7 bank layout missing
 *   -8 Retorno.txt not writable               -27 status not 6,0,0 with [Sistema] Status=1
 *  -30 function not supported by the model
 *
 * Texts are Windows-1252. An output buffer of length N must have N+1 bytes: the library writes at most
 * N bytes and ends a shorter text with a NUL. Integer outputs are written only when the call writes
 * them. */
#ifndef KOLVFI32_H
#define KOLVFI32_H

#if defined(__GNUC__)
#define KOLVFI32_API __attribute__((visibility("default")))
#else
#define KOLVFI32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Port. */
KOLVFI32_API int Kolvanta_FI_SelecionaIniLocal(void);
KOLVFI32_API int Kolvanta_FI_ReloadINIFile(void);
KOLVFI32_API int Kolvanta_FI_AbrePortaSerial(void);
KOLVFI32_API int Kolvanta_FI_FechaPortaSerial(void);

/* Identity. */
KOLVFI32_API int Kolvanta_FI_ModeloImpressora(char* modelo);    /* N = 8 */
KOLVFI32_API int Kolvanta_FI_VersaoDll(char* versao);           /* N = 9: "01.00.00" */
KOLVFI32_API int Kolvanta_FI_NumeroSerie(char* numeroSerie);    /* N = 20: 13 characters */
KOLVFI32_API int Kolvanta_FI_NumeroSerieMFD(char* numeroSerie); /* N = 20 */
KOLVFI32_API int Kolvanta_FI_VersaoFirmware(char* versao);      /* N = 6 */
KOLVFI32_API int Kolvanta_FI_VersaoFirmwareMFD(char* versao);   /* N = 6 */

/* Status. */
KOLVFI32_API int Kolvanta_FI_RetornoImpressora(int* ack, int* st1, int* st2);
KOLVFI32_API int Kolvanta_FI_RetornoImpressoraMFD(int* ack, int* st1, int* st2, int* st3);
KOLVFI32_API int Kolvanta_FI_VerificaEstadoImpressora(int* ack, int* st1, int* st2);
KOLVFI32_API int Kolvanta_FI_VerificaEstadoImpressoraMFD(int* ack, int* st1, int* st2, int* st3);
/* 1 coupon open, 2 payment phase, 4 daylight saving, 8 Z done today, 32 Z pending, 128 fiscal
   memory full. */
KOLVFI32_API int Kolvanta_FI_FlagsFiscais(int* flags);
KOLVFI32_API int Kolvanta_FI_VerificaEstadoGaveta(int* estado); /* 1 closed, 0 open */

/* Readings. */
KOLVFI32_API int Kolvanta_FI_ReducoesRestantesMFD(char* reducoes);       /* N = 4: "0044" */
KOLVFI32_API int Kolvanta_FI_DataHoraUltimoDocumentoMFD(char* dataHora); /* N = 12: ddmmyyhhmmss */
KOLVFI32_API int Kolvanta_FI_PercentualLivreMFD(char* percentual);       /* N = 6: "dd,dd" or "100,00" */
KOLVFI32_API int Kolvanta_FI_DataMovimento(char* data);                  /* N = 6: ddmmyy or "000000" */
KOLVFI32_API int Kolvanta_FI_DataHoraReducao(char* data, char* hora);    /* N = 6 + 6 */
KOLVFI32_API int Kolvanta_FI_DataHoraImpressora(char* data, char* hora); /* N = 6 + 6 */
KOLVFI32_API int Kolvanta_FI_HabilitaDesabilitaRetornoEstendidoMFD(const char* flag); /* "1" or "0" */

/* Tables. */
KOLVFI32_API int Kolvanta_FI_VerificaRecebimentoNaoFiscal(char* totalizadores);    /* N = 2200 */
KOLVFI32_API int Kolvanta_FI_VerificaRecebimentoNaoFiscalMFD(char* totalizadores); /* N = 1077 */
KOLVFI32_API int Kolvanta_FI_VerificaRelatorioGerencialMFD(char* relatorios);      /* N = 659 */
KOLVFI32_API int Kolvanta_FI_VerificaFormasPagamento(char* formas);                /* N = 3016 */
KOLVFI32_API int Kolvanta_FI_RetornoAliquotas(char* aliquotas);                    /* N = 79 */
KOLVFI32_API int Kolvanta_FI_VerificaIndiceAliquotasIss(char* indices);            /* N = 48 */

/* Programming. */
KOLVFI32_API int Kolvanta_FI_ProgramaFormaPagamentoMFD(const char* descricao, const char* vinculo);
KOLVFI32_API int Kolvanta_FI_ProgramaAliquota(const char* aliquota, int tipo); /* 0 ICMS, 1 ISS */
KOLVFI32_API int Kolvanta_FI_NomeiaTotalizadorNaoSujeitoIcms(int indice, const char* totalizador);
KOLVFI32_API int Kolvanta_FI_NomeiaRelatorioGerencialMFD(const char* indice, const char* descricao);
KOLVFI32_API int Kolvanta_FI_EspacoEntreLinhas(int pontos);
KOLVFI32_API int Kolvanta_FI_LinhasEntreCupons(int linhas);
KOLVFI32_API int Kolvanta_FI_AtivaDesativaCorteTotalMFD(int flag);
KOLVFI32_API int Kolvanta_FI_AtivaDesativaGuilhotinaMFD(int flag);
KOLVFI32_API int Kolvanta_FI_ProgramaHorarioVerao(void);
KOLVFI32_API int Kolvanta_FI_ProgramaMoedaSingular(const char* moeda);
KOLVFI32_API int Kolvanta_FI_ProgramaMoedaPlural(const char* moeda);

/* Fiscal reports. Dates "dd/mm/yy", reduction counters "nnnn", content "s" simplified or "c" full. */
KOLVFI32_API int Kolvanta_FI_LeituraX(void);
KOLVFI32_API int Kolvanta_FI_LeituraXSerial(void);                         /* into Retorno.txt */
KOLVFI32_API int Kolvanta_FI_ReducaoZ(const char* data, const char* hora); /* ddmmyy, hhmmss or "" */
KOLVFI32_API int Kolvanta_FI_LeituraMemoriaFiscalData(const char* inicial, const char* final);
KOLVFI32_API int Kolvanta_FI_LeituraMemoriaFiscalDataMFD(const char* inicial, const char* final,
                                                         const char* conteudo);
KOLVFI32_API int Kolvanta_FI_LeituraMemoriaFiscalReducao(const char* inicial, const char* final);
KOLVFI32_API int Kolvanta_FI_LeituraMemoriaFiscalReducaoMFD(const char* inicial, const char* final,
                                                            const char* conteudo);
KOLVFI32_API int Kolvanta_FI_LeituraMemoriaFiscalSerialData(const char* inicial, const char* final);
KOLVFI32_API int Kolvanta_FI_LeituraMemoriaFiscalSerialDataMFD(const char* inicial, const char* final,
                                                               const char* conteudo);
KOLVFI32_API int Kolvanta_FI_LeituraMemoriaFiscalSerialReducao(const char* inicial, const char* final);
KOLVFI32_API int Kolvanta_FI_LeituraMemoriaFiscalSerialReducaoMFD(const char* inicial, const char* final,
                                                                  const char* conteudo);

/* Journal. Kind "0" total, "1" dates "dd/mm/yy", "2" COO numbers; user "1".."10"; format "0" text,
   "1" RTF, "2" database. */
KOLVFI32_API int Kolvanta_FI_DownloadMFD(const char* arquivo, const char* tipo, const char* inicial,
                                         const char* final, const char* usuario);
KOLVFI32_API int Kolvanta_FI_FormatoDadosMFD(const char* origem, const char* destino, const char* formato,
                                             const char* tipo, const char* inicial, const char* final,
                                             const char* usuario);

/* Commands. */
KOLVFI32_API int Kolvanta_FI_CancelaCupom(void);
KOLVFI32_API int Kolvanta_FI_AcionaGaveta(void);
KOLVFI32_API int Kolvanta_FI_FechaRelatorioGerencial(void);
KOLVFI32_API int Kolvanta_FI_CancelaRecebimentoNaoFiscalMFD(const char* cpf, const char* nome,
                                                            const char* endereco);
KOLVFI32_API int Kolvanta_FI_AbreRelatorioGerencialMFD(const char* indice);
KOLVFI32_API int Kolvanta_FI_UsaRelatorioGerencialMFD(const char* texto);
KOLVFI32_API int Kolvanta_FI_AcionaGuilhotinaMFD(int tipoCorte);

/* Cheques. */
KOLVFI32_API int Kolvanta_FI_ImprimeCheque(const char* banco, const char* valor, const char* favorecido,
                                           const char* cidade, const char* data, const char* mensagem);
KOLVFI32_API int Kolvanta_FI_ImprimeChequeMFD(const char* banco, const char* valor, const char* favorecido,
                                              const char* cidade, const char* data, const char* mensagem,
                                              const char* verso, const char* linhas);
KOLVFI32_API int Kolvanta_FI_ImprimeChequeMFDEx(const char* banco, const char* valor, const char* favorecido,
                                                const char* cidade, const char* data, const char* mensagem,
                                                const char* ultimo);
KOLVFI32_API int Kolvanta_FI_LeituraChequeMFD(char* codigoCMC7); /* N = 36: 34 characters */

#ifdef __cplusplus
}
#endif

#endif
