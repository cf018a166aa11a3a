// Reader of setup information files (INF): the driver package's description, read by the RUNDLL32
// stand-in and by devcon.
//
// The text is split into lines ('\n', with or without '\r'). A line holds a section header "[Name]" or an
// entry "key = field, field, ..." or "field, field, ..." (no key). ';' outside double quotes starts a
// comment; double quotes group text holding blanks, commas, '=' or ';' ("" inside quotes is one quote);
// blanks around fields are dropped. Section names and keys are matched without regard to letter case, and
// a section that appears twice continues where it left off. "%name%" in keys and fields is replaced by
// the value of "name" in [Strings] ("%%" is one '%'); an unknown name stays as written. Lines before the
// first section and malformed headers are ignored: any bytes read, none crash.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace usbdriver {

struct InfEntry {
    std::string key; // empty for a line without '='
    bool hasKey = false;
    std::vector<std::string> fields; // at least one (possibly empty) field
    int line = 0;                    // 1-based line number in the file
};

class InfFile {
public:
    static InfFile Parse(std::string_view text);

    // The entries of a section in file order; nullptr when the file has no such section.
    const std::vector<InfEntry>* Section(std::string_view name) const;
    // Every entry of the section with that key, in file order.
    std::vector<const InfEntry*> Entries(std::string_view section, std::string_view key) const;
    // The first field of the first entry with that key; empty when there is none.
    std::string Value(std::string_view section, std::string_view key) const;

private:
    struct Named {
        std::string name;
        std::vector<InfEntry> entries;
    };
    std::vector<Named> sections_;
};

bool EqualNoCase(std::string_view a, std::string_view b);

} // namespace usbdriver
