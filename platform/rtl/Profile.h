// Profile (INI) files through the Win32 functions, in the global namespace under their Win32 names.
//
// Every call reads the file afresh (nothing is cached). Section and key names match without regard to
// case, and the first match wins; blanks around names and values are dropped, and a value in matching
// single or double quotes loses them; lines starting with ';' are comments. Text is Windows-1252; lines
// are written with CRLF and read with any line end. A relative file name is taken from the current
// directory. A write replaces the file as a whole (a temporary file beside it, flushed, then renamed
// over it), so an interrupted write leaves the previous file intact.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/wintypes.h"

// The value of `lpKeyName`, or `lpDefault` (trailing blanks removed) when absent. A NULL section lists
// the section names and a NULL key the section's keys, each ended by NUL, the list by a second NUL.
// Answers the number of bytes copied without the final NUL; when the buffer is too small the text is
// cut and the answer is nSize - 1 (a value) or nSize - 2 (a list).
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// The value read as a decimal (or "0x" hexadecimal) number up to the first character that is not part of
// it; `nDefault` when the key is absent or empty.
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// The section's "key=value" lines, as a NUL-separated list.
DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                       LPCSTR lpFileName);
DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
// Sets a value, creating the file and the section when needed. A NULL value deletes the key, a NULL key
// the whole section. Names holding a line break, a key holding '=' and a section name holding ']' are
// refused (they could not be read back).
BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                       LPCSTR lpFileName);
// Replaces the section's lines with the NUL-separated "key=value" list `lpString`.
BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);

namespace platform::profile {

// Replaces the file at the Linux path `nativePath` with `bytes`: written to a new file beside it
// ("name.~pid-n", which no lookup of the file's own name can match; created exclusively, never through
// a link, and a link or device at that name fails the write), flushed to disk, renamed over it, and the
// folder flushed. On failure the old file is untouched and false is returned. Temporary files left by
// writers that died before their rename are removed by the next successful replacement.
bool ReplaceFileAtomically(const std::string& nativePath, const std::string& bytes);

// An exclusive lock, across processes, on the folder of the file at `nativePath`, held for its
// lifetime: a lock file would be left in the program's folder, and the file itself is replaced by each
// write, so its folder is what every writer can lock. Without a folder to lock, nothing is held.
class FolderLock {
public:
    explicit FolderLock(const std::string& nativePath);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// For tests: every following replacement fails after writing `bytes` bytes of its temporary file, as a
// full disk or a crash would stop it; a negative count switches this off.
void SetWriteFailureAfterForTesting(int64_t bytes);

} // namespace platform::profile
