// kernel32: the current directory.
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Paths.h"
#include "platform/win32/kernel/kernel.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

// Keeps the Win32 current directory as the process's own Linux one, through getcwd and chdir,
// converting names on the way in and out. No copy is held here, so a chdir made elsewhere in the
// process shows in the next query.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string native(4096, '\0');
    while (!::getcwd(native.data(), native.size())) {
        if (errno != ERANGE) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return 0;
        }
        native.resize(native.size() * 2);
    }
    // Drops the zero padding, which would otherwise count towards the path length.
    native.resize(std::strlen(native.c_str()));
    const vcl::AnsiString path = platform::paths::FromNative(native);
    // A buffer too small is left alone and the size it would need, NUL included, is answered.
    if (!buffer || path.size() >= size) {
        // A 10-character path needs size 11: size 10 returns 11, while success returns 10, so a
        // result below size means the buffer was filled.
        return DWORD(path.size() + 1);
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return DWORD(path.size());
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::chdir(platform::paths::ToNative(path).c_str()) != 0) {
        SetLastError(errno == ENOENT    ? ERROR_FILE_NOT_FOUND
                     : errno == ENOTDIR ? ERROR_DIRECTORY
                     : errno == EACCES  ? ERROR_ACCESS_DENIED
                                        : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
