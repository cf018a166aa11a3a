// File names as the program writes them, and the Linux paths they stand for.
//
// The program keeps Windows-style names: '\' or '/' separate components, a leading drive ("C:\") stands
// for the root, and a name matches a file whatever the letter case, as on Windows. Every layer that
// opens, creates or lists files passes its name through ToNative first:
//
//     int fd = open(platform::paths::ToNative(DiretorioAplicacao + "Arquivos\\BgPrincipal.jpg").c_str(),
//     ...);
//
// Resolution goes component by component: a component that exists exactly as written is taken (the
// exact name is preferred); otherwise the directory is searched for a name that differs only in letter
// case; when nothing matches, the component and everything after it are kept as written (so that a file
// can be created under its own name).
#pragma once

#include <string>

#include "platform/rtl/AnsiString.h"

namespace platform::paths {

// UTF-8 Linux path of a program name (Windows-1252). A relative name stays relative (to the current
// directory); an empty name stays empty.
std::string ToNative(const vcl::AnsiString& path);
// A Linux path as program text (characters that Windows-1252 cannot hold become '?').
vcl::AnsiString FromNative(const std::string& native);

inline bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace platform::paths
