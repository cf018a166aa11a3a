/*
 * Turns INI text into an ordered list of sections and answers lookups on it. Parse walks the lines
 * once, with a pointer to the section that the next key lines belong to; Find and both forms of
 * Get are linear scans of what Parse stored. Key lines before the first section header are
 * dropped.
 */
#include "printer/emulator/Ini.h"

#include "printer/emulator/Text.h"

namespace kolv {

IniData IniData::Parse(std::string_view text, bool inlineComments) {
    IniData ini;
    Section* current = nullptr;
    for (const std::string& raw : SplitLines(text)) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // A header without its closing bracket is skipped and leaves the current section in
            // force, so the keys after it still go there.
            if (close == std::string::npos)
                continue;
            std::string name = Trim(std::string_view(line).substr(1, close - 1));
            current = nullptr;
            // A section name seen before is taken up again, so its later keys join the earlier
            // ones.
            for (Section& s : ini.sections_)
                if (IEquals(s.name, name))
                    current = &s;
            if (!current) {
                ini.sections_.push_back(Section{name, {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || !current)
            continue;
        std::string key = Trim(std::string_view(line).substr(0, eq));
        std::string value(std::string_view(line).substr(eq + 1));
        if (inlineComments) {
            // This runs before the trim, so the blank is still there: " 5 ;note" becomes "5",
            // while "a;b" stays whole.
            for (size_t i = 1; i < value.size(); ++i) {
                if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
                    value.resize(i);
                    break;
                }
            }
        }
        value = Trim(value);
        if (key.empty())
            continue;
        bool seen = false;
        for (const auto& [k, v] : current->entries)
            if (IEquals(k, key))
                seen = true;
        if (!seen)
            current->entries.emplace_back(key, value);
    }
    return ini;
}

const IniData::Section* IniData::Find(std::string_view section) const {
    for (const Section& s : sections_)
        if (IEquals(s.name, section))
            return &s;
    return nullptr;
}

std::optional<std::string> IniData::Get(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s)
        return std::nullopt;
    for (const auto& [k, v] : s->entries)
        if (IEquals(k, key))
            return v;
    return std::nullopt;
}

std::string IniData::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
    auto v = Get(section, key);
    return v ? *v : std::string(fallback);
}

} // namespace kolv
