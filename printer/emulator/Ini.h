// INI text as Windows reads it: sections and keys compared without regard to letter case, the first
// of two equal keys wins, values trimmed. Any bytes are accepted; lines that are neither a section
// nor a key are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolv {

class IniData {
public:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };

    // `inlineComments`: a ';' after a blank ends the value (our own configuration files allow notes
    // after a value; the shared library INI does not).
    static IniData Parse(std::string_view text, bool inlineComments);

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback) const;
    const Section* Find(std::string_view section) const;
    const std::vector<Section>& Sections() const { return sections_; }

private:
    std::vector<Section> sections_;
};

} // namespace kolv
