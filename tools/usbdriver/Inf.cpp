/*
 * Reads INF text into named sections of entries and answers lookups on them. Parse makes one pass
 * over the lines, where ParseEntry splits an entry into key and fields, then a second pass that
 * replaces %name% through Substitute once [Strings] is complete. Section is the base lookup;
 * Entries filters its result by key, and Value takes the first match. The pointers handed out
 * point into the InfFile and hold only while it lives unchanged.
 */
#include "tools/usbdriver/Inf.h"

#include <cctype>

namespace usbdriver {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// One entry line; false when the line holds nothing but blanks and a comment.
bool ParseEntry(std::string_view line, InfEntry& entry) {
    // pending holds unquoted blanks seen after content; they join the field only if more content
    // follows. Inner blanks stay and trailing ones go: a b , c gives the fields "a b" and "c".
    std::string field, pending;
    bool content = false, quoted = false, anything = false;
    auto put = [&](char c, bool literal) {
        if (!literal && IsBlank(c)) {
            if (content) {
                pending += c;
            }
            return;
        }
        if (content) {
            field += pending;
        }
        pending.clear();
        field += c;
        content = true;
    };
    auto endField = [&] {
        entry.fields.push_back(field);
        field.clear();
        pending.clear();
        content = false;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                put(c, true);
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                put('"', true);
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == ';') {
            break;
        }
        if (!IsBlank(c)) {
            anything = true;
        }
        if (c == '"') {
            quoted = true;
            if (content) {
                field += pending;
            }
            pending.clear();
            content = true;
        } else if (c == '=' && !entry.hasKey && entry.fields.empty()) {
            // Only the first '=' before any comma ends a key: a = b=c has key a and field b=c,
            // while a, b=c has no key.
            entry.key = field;
            entry.hasKey = true;
            field.clear();
            pending.clear();
            content = false;
        } else if (c == ',') {
            endField();
        } else {
            put(c, false);
        }
    }
    // Runs even when the last field is empty, so fields holds at least one element and callers may
    // use fields.front(). An unclosed quote ends with the line.
    endField();
    return anything;
}

// One pass from left to right; inserted values are not scanned again. With x = Y, the text 100%%
// %x% becomes 100% Y. A '%' without a partner is copied with the rest of the text.
std::string Substitute(const std::string& s, const std::vector<InfEntry>* strings) {
    if (s.find('%') == std::string::npos) {
        return s;
    }
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t open = s.find('%', i);
        if (open == std::string::npos) {
            out.append(s, i, std::string::npos);
            break;
        }
        out.append(s, i, open - i);
        const size_t close = s.find('%', open + 1);
        if (close == std::string::npos) {
            out.append(s, open, std::string::npos);
            break;
        }
        if (close == open + 1) {
            out += '%';
        } else {
            const std::string_view name(s.data() + open + 1, close - open - 1);
            const InfEntry* found = nullptr;
            if (strings) {
                for (const InfEntry& e : *strings) {
                    if (e.hasKey && EqualNoCase(e.key, name)) {
                        found = &e;
                        break;
                    }
                }
            }
            if (found) {
                out += found->fields.front();
            } else {
                out.append(s, open, close - open + 1);
            }
        }
        i = close + 1;
    }
    return out;
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, which bytes above 127 can be
        // where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

InfFile InfFile::Parse(std::string_view text) {
    InfFile inf;
    Named* current = nullptr;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = Trim(text.substr(at, end - at));
        at = end + 1;
        // Counted before the skips below, so entry.line matches the file.
        ++number;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // Cleared first, so entries after a header without ']' are dropped rather than added
            // to the section before it.
            current = nullptr;
            if (close == std::string_view::npos) {
                continue;
            }
            const std::string_view name = Trim(line.substr(1, close - 1));
            for (Named& s : inf.sections_) {
                if (EqualNoCase(s.name, name)) {
                    current = &s;
                }
            }
            if (!current) {
                inf.sections_.push_back({std::string(name), {}});
                // push_back may move the sections in memory, so the pointer is taken afresh from
                // the vector.
                current = &inf.sections_.back();
            }
            continue;
        }
        if (!current) {
            continue;
        }
        InfEntry entry;
        entry.line = number;
        if (ParseEntry(line, entry)) {
            current->entries.push_back(std::move(entry));
        }
    }
    // Looked up after the last line, so [Strings] may stand anywhere in the file. The section
    // itself is skipped below: its values are inserted as written and do not change while other
    // entries read them.
    const std::vector<InfEntry>* strings = inf.Section("Strings");
    for (Named& s : inf.sections_) {
        if (&s.entries == strings) {
            continue;
        }
        for (InfEntry& e : s.entries) {
            e.key = Substitute(e.key, strings);
            for (std::string& f : e.fields) {
                f = Substitute(f, strings);
            }
        }
    }
    return inf;
}

const std::vector<InfEntry>* InfFile::Section(std::string_view name) const {
    for (const Named& s : sections_) {
        if (EqualNoCase(s.name, name)) {
            return &s.entries;
        }
    }
    return nullptr;
}

std::vector<const InfEntry*> InfFile::Entries(std::string_view section, std::string_view key) const {
    std::vector<const InfEntry*> out;
    if (const std::vector<InfEntry>* entries = Section(section)) {
        for (const InfEntry& e : *entries) {
            if (e.hasKey && EqualNoCase(e.key, key)) {
                out.push_back(&e);
            }
        }
    }
    return out;
}

std::string InfFile::Value(std::string_view section, std::string_view key) const {
    const std::vector<const InfEntry*> found = Entries(section, key);
    // Also empty when the entry's first field is empty; callers cannot tell that from a missing
    // key.
    return found.empty() ? std::string() : found.front()->fields.front();
}

} // namespace usbdriver
