// The resource table compiled into each program by tools/rescomp: resources found by type and name,
// as FindResource/LoadResource find them. Names and types are strings, matched without regard to case;
// a numeric identifier is written "#123" (MAKEINTRESOURCE). Standard types use their Win32 names:
// "RCDATA", "BITMAP", "ICON", "GROUP_ICON", "CURSOR", "GROUP_CURSOR", "STRING", "DIALOG", "AVI", "PNG",
// and form streams "DFM" under the form class name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::res {

struct Resource {
    const char* type;
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// Called by generated code at start-up; tables of several libraries add up.
void RegisterTable(const Resource* table, std::size_t count);
// Also for tests: adds one resource (the bytes are copied).
void Add(std::string_view type, std::string_view name, std::vector<unsigned char> bytes);
const Resource* Find(std::string_view type, std::string_view name);
std::vector<const Resource*> All();

} // namespace platform::res
