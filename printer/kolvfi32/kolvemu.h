/* Control functions of the emulated printer, for tests and tools. They are not among the library's
 * 64 functions and are never called by the utility. */
#ifndef KOLVEMU_H
#define KOLVEMU_H

#include "printer/kolvfi32/kolvfi32.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder holding KOLVFI32.ini and the emulator's files (a Linux path, UTF-8). NULL returns to the
   default: $KOLVEMU_DIR, else the folder of the library file. Drops what is held in memory, so the
   next call reads the files again (a restart of the program). Returns 0. */
KOLVFI32_API int KolvEmu_SetBaseDir(const char* dir);

/* A new printer: removes KolvEmu.state, KolvEmu.log and KolvEmu.prn, writes `config` as KolvEmu.ini
   (NULL: no KolvEmu.ini, the defaults) and forgets the fault-rule counts and the last status.
   Returns 0, or -1 when KolvEmu.ini cannot be written. */
KOLVFI32_API int KolvEmu_Reset(const char* config);

/* Fixes the PC's time the printer's clock is based on, "yyyy-mm-dd hh:mm:ss"; NULL or "" returns to
   the real time. Returns 0, or -2 for a text that is not such a time. */
KOLVFI32_API int KolvEmu_SetClock(const char* pcTime);

/* Makes the printer's PC time follow a harness's clock: `localMsSince1970` answers the local time in
   milliseconds since 1970-01-01 00:00:00 (local, not UTC), as a test platform's virtual clock does.
   It takes precedence over KolvEmu_SetClock; NULL returns to the fixed time of KolvEmu_SetClock, or to
   the real time. While a time source is set, the per-call latency of [Faults] DelayMs never waits in
   real time: it calls the function given to KolvEmu_SetSleep (which may advance the harness's
   clock), and without one it is skipped. Returns 0. */
KOLVFI32_API int KolvEmu_SetTimeSource(long long (*localMsSince1970)(void));
/* How DelayMs lets time pass while a time source is set; NULL: it does not. Returns 0. */
KOLVFI32_API int KolvEmu_SetSleep(void (*sleepMs)(unsigned ms));

/* The printer's whole memory as text (the dump: identity, counters, tables, fiscal memory, journal), and
   the call log. Both copy at most size-1 bytes and a NUL and return the whole length, so a first call
   with size 0 gives the size to allocate. The state is "" when KolvEmu.db cannot be read. */
KOLVFI32_API int KolvEmu_ReadState(char* buffer, int size);
KOLVFI32_API int KolvEmu_ReadLog(char* buffer, int size);

/* Replaces the printer's memory with a dump of KolvEmu_ReadState (`length` bytes), in one transaction:
   dumping again gives the same text. Returns 0; -2 when the text is refused (damaged, out of range, or
   of another model than KolvEmu.ini attaches; the reason is logged), -1 when it cannot be stored. */
KOLVFI32_API int KolvEmu_LoadState(const char* text, int length);

#ifdef __cplusplus
}
#endif

#endif
