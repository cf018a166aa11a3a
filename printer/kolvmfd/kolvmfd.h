/* The type-E libraries: libkolvmfd.so and libkolvmfd2.so export the same function, each writing its own
 * tag into the register so the two can be told apart.
 *
 * Arguments, all texts (Windows-1252): the journal download (".mfd", a Windows-style or Linux path),
 * the target text file, the first and last day "ddmmyyyy", the company name, the company address,
 * then fifteen more that the utility passes as NULL, except the eighth, "2". NULL is accepted for every
 * argument but the two files; NULL dates take the whole download.
 *
 * Returns 1 when the register was written, -1 when the download cannot be read (missing, or not a
 * download) or the target cannot be written, -2 when a file name is missing or a date cannot be read. */
#ifndef KOLVMFD_H
#define KOLVMFD_H

#if defined(__GNUC__)
#define KOLVMFD_API __attribute__((visibility("default")))
#else
#define KOLVMFD_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

KOLVMFD_API int KolvGeraRegistrosTipoE(const char* arquivoMfd, const char* arquivoDestino,
                                       const char* dataInicial, const char* dataFinal,
                                       const char* razaoSocial, const char* endereco, const char* p7,
                                       const char* p8, const char* p9, const char* p10, const char* p11,
                                       const char* p12, const char* p13, const char* p14, const char* p15,
                                       const char* p16, const char* p17, const char* p18, const char* p19,
                                       const char* p20, const char* p21);

#ifdef __cplusplus
}
#endif

#endif
