// INI files as a user, another program or a damaged disk may leave them: the profile functions and
// TMemIniFile must read any bytes, never write past a buffer, and a value written must read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Profile.h"

namespace {

// A folder in memory when the machine has one: every write is flushed to disk, and on a disk the
// flush would be the whole cost of an input.
const std::string& Folder() {
    static const std::string dir = [] {
        for (const char* pattern : {"/dev/shm/fuzz-ini-XXXXXX", "/tmp/fuzz-ini-XXXXXX"}) {
            std::string d = pattern;
            if (::mkdtemp(d.data()))
                return d;
        }
        std::abort();
    }();
    return dir;
}

const std::string& IniPath() {
    static const std::string path = [] {
        std::string file = Folder() + "/fuzz.ini";
        // Registered after the folder's name exists, so it runs before that name is destroyed.
        std::atexit([] {
            std::remove((Folder() + "/fuzz.ini").c_str());
            ::rmdir(Folder().c_str());
        });
        return file;
    }();
    return path;
}

// The NUL-separated items of a list answer.
std::vector<std::string> Items(const std::vector<char>& buf, DWORD n) {
    std::vector<std::string> out;
    for (DWORD i = 0; i < n;) {
        std::string item(buf.data() + i);
        if (item.empty())
            break;
        i += DWORD(item.size()) + 1;
        out.push_back(item);
    }
    return out;
}

// Calls the reader with a buffer fenced by guard bytes that must stay untouched.
DWORD Guarded(DWORD size, std::vector<char>& out, auto&& call) {
    std::vector<char> buf(size + 8, '\x5A');
    DWORD n = call(buf.data(), size);
    for (std::size_t i = size; i < buf.size(); ++i)
        if (buf[i] != '\x5A')
            std::abort();
    if (size > 0 && (n >= size || buf[n] != '\0'))
        std::abort();
    out.assign(buf.begin(), buf.begin() + size);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = IniPath();
    const vcl::AnsiString name = platform::paths::FromNative(path);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    std::vector<char> buf;
    DWORD n = Guarded(4096, buf,
                      [&](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, name.c_str()); });
    std::vector<std::string> sections = Items(buf, n);
    for (DWORD small : {1u, 2u, 3u, 7u})
        Guarded(small, buf,
                [&](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, name.c_str()); });
    if (sections.size() > 8)
        sections.resize(8);
    for (const std::string& section : sections) {
        n = Guarded(4096, buf, [&](char* b, DWORD s) {
            return GetPrivateProfileStringA(section.c_str(), nullptr, "", b, s, name.c_str());
        });
        std::vector<std::string> keys = Items(buf, n);
        Guarded(4096, buf, [&](char* b, DWORD s) {
            return GetPrivateProfileSectionA(section.c_str(), b, s, name.c_str());
        });
        if (keys.size() > 8)
            keys.resize(8);
        for (const std::string& key : keys) {
            for (DWORD small : {1u, 2u, 5u, 4096u})
                Guarded(small, buf, [&](char* b, DWORD s) {
                    return GetPrivateProfileStringA(section.c_str(), key.c_str(), "default ", b, s,
                                                    name.c_str());
                });
            GetPrivateProfileIntA(section.c_str(), key.c_str(), 7, name.c_str());
        }
    }

    vcl::TMemIniFile mem(name);
    vcl::TStringList lines;
    mem.GetStrings(&lines);
    mem.ReadSections(&lines);
    for (int i = 0; i < lines.Count() && i < 8; ++i) {
        vcl::TStringList values;
        mem.ReadSectionValues(lines[i], &values);
    }

    // A value written to the first section reads back as written.
    const char* section = sections.empty() ? "Fuzz" : sections.front().c_str();
    if (std::strpbrk(section, "]") == nullptr &&
        WritePrivateProfileStringA(section, "FuzzKey", "valor 1", name.c_str())) {
        char value[32] = {};
        GetPrivateProfileStringA(section, "fuzzkey", "", value, sizeof value, name.c_str());
        if (std::strcmp(value, "valor 1") != 0)
            std::abort();
        vcl::TIniFile ini(name);
        if (ini.ReadString(section, "FUZZKEY", "") != "valor 1")
            std::abort();
        WritePrivateProfileStringA(section, nullptr, nullptr, name.c_str());
    }
    return 0;
}
