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

/* The state as stored in KolvEmu.state, and the call log. Both copy at most size-1 bytes and a NUL
   and return the whole length, so a first call with size 0 gives the size to allocate. */
KOLVFI32_API int KolvEmu_ReadState(char* buffer, int size);
KOLVFI32_API int KolvEmu_ReadLog(char* buffer, int size);

#ifdef __cplusplus
}
#endif

#endif
