#include "platform/rtl/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace platform::paths {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case (the first in byte order when
// several do), or empty.
std::string FindNoCase(const std::string& dir, const vcl::AnsiString& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return std::string();
    const vcl::AnsiString wanted = vcl::AnsiUpperCase(name);
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        vcl::AnsiString ansi = vcl::Utf8ToAnsi(entry);
        // A name the program's code page cannot spell cannot be the one it asks for.
        if (vcl::AnsiToUtf8(ansi) != entry)
            continue;
        if (vcl::AnsiUpperCase(ansi) == wanted)
            hits.push_back(entry);
    }
    ::closedir(d);
    if (hits.empty())
        return std::string();
    return *std::min_element(hits.begin(), hits.end());
}

} // namespace

std::string ToNative(const vcl::AnsiString& path) {
    if (path.empty())
        return std::string();
    std::string p = vcl::AnsiToUtf8(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // A drive letter stands for the root ("C:\x" is "/x"; "C:x" is relative).
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
        p.erase(0, 2);
    const bool absolute = !p.empty() && p[0] == '/';
    const bool trailing = p.size() > 1 && p.back() == '/';

    std::vector<std::string> parts;
    for (std::size_t i = 0; i < p.size();) {
        std::size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        if (j > i)
            parts.push_back(p.substr(i, j - i));
        i = j + 1;
    }

    std::string out = absolute ? "/" : "";
    bool resolving = true;
    for (const std::string& part : parts) {
        std::string prefix = out;
        if (!prefix.empty() && prefix.back() != '/')
            prefix.push_back('/');
        std::string candidate = prefix;
        candidate.append(part);
        if (resolving && part != "." && part != ".." && !Exists(candidate)) {
            std::string found = FindNoCase(out, vcl::Utf8ToAnsi(part));
            if (!found.empty()) {
                candidate = prefix;
                candidate.append(found);
            } else {
                resolving = false;
            }
        }
        out.swap(candidate);
    }
    if (trailing && !out.empty() && out.back() != '/')
        out += '/';
    if (out.empty() && absolute)
        out.push_back('/');
    return out;
}

vcl::AnsiString FromNative(const std::string& native) {
    return vcl::Utf8ToAnsi(native);
}

} // namespace platform::paths
