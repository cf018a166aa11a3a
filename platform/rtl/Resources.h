// The resource table compiled into each program by tools/rescomp (see docs/resources.md): resources found
// by type and name, as FindResource/LoadResource find them. Names and types are strings, matched without
// regard to case; a numeric identifier is written "#123" (MAKEINTRESOURCE). Types use their Win32 names.
//
// What the bytes of each type hold:
//   "DFM"     a form stream: the text .dfm file as written, named by its form class ("TFPrincipal").
//   "RCDATA"  named binary data, the file as it is.
//   "PNG", "AVI", "BITMAP"
//             the .png, .avi or .bmp file whole (a bitmap keeps its BITMAPFILEHEADER).
//   "ICON", "CURSOR"
//             the .ico or .cur file whole (directory and images); the icon loaders read that format.
//   "STRING"  one resource per string, named "#<id>": the text in Windows-1252, without a terminating NUL.
//   "DIALOG"  the classic dialog template: DLGTEMPLATE, menu, class, caption (and point size and face with
//             DS_SETFONT), then DLGITEMTEMPLATEs on 4-byte boundaries; little-endian, UTF-16 strings,
//             0xFFFF + ordinal for predefined classes and numbered texts. The bytes start 8-byte aligned.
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
