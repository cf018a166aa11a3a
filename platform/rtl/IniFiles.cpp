/*
 * Reads and writes INI settings in two ways. TCustomIniFile turns integers, booleans and existence
 * checks into string and section calls. TIniFile keeps no values and hands each call to the
 * Windows-style profile functions, so a write goes straight to the file. TMemIniFile parses the
 * file into a list of sections, works on that in memory, and saves only when UpdateFile is called.
 */
#include "platform/rtl/IniFiles.h"

#include <cerrno>
#include <vector>

#include "platform/rtl/Paths.h"
#include "platform/rtl/Profile.h"

namespace vcl {

namespace {

[[noreturn]] void RaiseWriteError(const AnsiString& fileName) {
    throw EIniFileException("Unable to write to " + fileName);
}

void SplitList(const std::vector<char>& buffer, DWORD length, TStrings* strings) {
    strings->BeginUpdate();
    try {
        strings->Clear();
        // The names lie end to end, each closed by a NUL. For a and bc the length is 5: i goes 0,
        // 2, 5 and the loop stops. An empty name also ends the list.
        for (DWORD i = 0; i < length;) {
            AnsiString item(buffer.data() + i);
            if (item.empty())
                break;
            strings->Add(item);
            i += DWORD(item.size()) + 1;
        }
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TCustomIniFile

int32_t TCustomIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident,
                                    int32_t defaultValue) {
    AnsiString s = ReadString(section, ident, "");
    // StrToIntDef knows hexadecimal by a leading $, so 0x1F is passed on as $1F and gives 31. A
    // bare 0x is too short to be rewritten.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s = "$" + s.substr(2);
    return StrToIntDef(s, defaultValue);
}

void TCustomIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int32_t value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue) {
    // Any non-zero number counts as true. Text that is no number, such as yes, gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

bool TCustomIniFile::SectionExists(const AnsiString& section) {
    TStringList keys;
    ReadSection(section, &keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
    TStringList keys;
    ReadSection(section, &keys);
    // Searches the key names instead of reading the value, so a key with an empty value still
    // exists.
    return keys.IndexOf(ident) >= 0;
}

// ------------------------------------------------------------------------------------------------ TIniFile

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                const AnsiString& defaultValue) {
    // Grow the buffer until the value fits, so that long values are never cut.
    std::vector<char> buffer(2048);
    while (true) {
        DWORD n = GetPrivateProfileStringA(section.c_str(), ident.c_str(), defaultValue.c_str(),
                                           buffer.data(), DWORD(buffer.size()), fileName_.c_str());
        // A value that was cut returns the buffer size less one: 2047 + 1 is not below 2048, so
        // the buffer grows to 8192 and the call is repeated. A value that fits exactly looks the
        // same and costs one more round. The size bound makes the loop end.
        if (n + 1 < buffer.size() || buffer.size() >= (1u << 28))
            return AnsiString(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
    if (!WritePrivateProfileStringA(section.c_str(), ident.c_str(), value.c_str(), fileName_.c_str()))
        RaiseWriteError(fileName_);
}

void TIniFile::ReadSection(const AnsiString& section, TStrings* strings) {
    std::vector<char> buffer(16384);
    DWORD n;
    while (true) {
        // A null key asks for the names of all keys in the section.
        n = GetPrivateProfileStringA(section.c_str(), nullptr, nullptr, buffer.data(), DWORD(buffer.size()),
                                     fileName_.c_str());
        // A cut list ends in two NULs, so it returns the size less two, not less one as for a
        // single value: 16382 + 2 is not below 16384, and the buffer grows to 65536.
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 28))
            break;
        buffer.resize(buffer.size() * 4);
    }
    SplitList(buffer, n, strings);
}

void TIniFile::ReadSections(TStrings* strings) {
    std::vector<char> buffer(16384);
    DWORD n;
    while (true) {
        n = GetPrivateProfileSectionNamesA(buffer.data(), DWORD(buffer.size()), fileName_.c_str());
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 28))
            break;
        buffer.resize(buffer.size() * 4);
    }
    SplitList(buffer, n, strings);
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings) {
    TStringList keys;
    ReadSection(section, &keys);
    strings->BeginUpdate();
    try {
        strings->Clear();
        // Each value takes a profile call of its own, so it comes out just as ReadString gives it.
        for (int i = 0; i < keys.Count(); ++i)
            strings->Add(keys[i] + "=" + ReadString(section, keys[i], ""));
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TIniFile::EraseSection(const AnsiString& section) {
    // A null key removes the whole section with its keys.
    if (!WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, fileName_.c_str()))
        RaiseWriteError(fileName_);
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    // A null value removes the key; an empty string would keep it with an empty value.
    WritePrivateProfileStringA(section.c_str(), ident.c_str(), nullptr, fileName_.c_str());
}

// ------------------------------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const AnsiString& fileName) : TCustomIniFile(fileName) {
    LoadValues();
}

// Does not save: changes made since the last UpdateFile are lost here.
TMemIniFile::~TMemIniFile() = default;

bool TMemIniFile::SameName(const AnsiString& a, const AnsiString& b) const {
    // Used for section names only. Key names are compared by each section's own string list, which
    // therefore has to carry the same case setting.
    return caseSensitive_ ? a == b : AnsiCompareText(a, b) == 0;
}

// Returns the first match or null. The pointer leads into sections_, so do not keep it across a
// call that adds or removes a section.
TMemIniFile::Section* TMemIniFile::FindSection(const AnsiString& name) {
    for (Section& s : sections_)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

// Appends without looking for an equal name; callers that want one section per name must try
// FindSection first.
TMemIniFile::Section& TMemIniFile::AddSection(const AnsiString& name) {
    Section s;
    s.name = name;
    s.lines = std::make_unique<TStringList>();
    s.lines->SetCaseSensitive(caseSensitive_);
    sections_.push_back(std::move(s));
    return sections_.back();
}

void TMemIniFile::LoadValues() {
    // Comes before the file check, so a missing file or an empty name leaves no sections rather
    // than the old ones.
    Clear();
    if (fileName_.empty() || !FileExists(fileName_))
        return;
    TStringList list;
    list.LoadFromFile(fileName_);
    SetStrings(&list);
}

void TMemIniFile::Clear() {
    sections_.clear();
}

void TMemIniFile::SetStrings(const TStrings* list) {
    Clear();
    if (!list)
        return;
    Section* current = nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        AnsiString s = Trim(list->Get(i));
        // Comments and blank lines are not stored, so a later UpdateFile writes the file without
        // them.
        if (s.empty() || s[0] == ';')
            continue;
        if (s[0] == '[' && s.back() == ']') {
            // Each header opens its own section; lookups find the first of equal names.
            current = &AddSection(Trim(s.substr(1, s.size() - 2)));
            continue;
        }
        // Lines ahead of the first header belong to no section and are dropped.
        if (!current)
            continue;
        auto eq = s.find('=');
        // Only the first equals sign splits the line: "a = b=c" is stored as "a=b=c", with name a
        // and value b=c. Blanks around both parts go, so that IndexOfName matches the bare name.
        if (eq != AnsiString::npos)
            current->lines->Add(Trim(s.substr(0, eq)) + "=" + Trim(s.substr(eq + 1)));
        else
            current->lines->Add(s);
    }
}

void TMemIniFile::GetStrings(TStrings* list) const {
    list->BeginUpdate();
    try {
        list->Clear();
        for (const Section& s : sections_) {
            list->Add("[" + s.name + "]");
            for (int i = 0; i < s.lines->Count(); ++i)
                list->Add(s.lines->Get(i));
            // The blank line only sets sections apart in the file; SetStrings skips it on the next
            // load.
            list->Add("");
        }
    } catch (...) {
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
}

void TMemIniFile::Rename(const AnsiString& fileName, bool reload) {
    fileName_ = fileName;
    // Without a reload the values in memory stay, and the next UpdateFile writes them under the
    // new name.
    if (reload)
        LoadValues();
}

void TMemIniFile::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive_ == caseSensitive)
        return;
    caseSensitive_ = caseSensitive;
    // Existing lists must follow the new setting, or keys would be matched by another rule than
    // sections. Names that now compare equal are not merged; lookups find the first.
    for (Section& s : sections_)
        s.lines->SetCaseSensitive(caseSensitive);
}

AnsiString TMemIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                   const AnsiString& defaultValue) {
    Section* s = FindSection(section);
    if (!s)
        return defaultValue;
    int i = s->lines->IndexOfName(ident);
    // The default stands in for a missing key only; a key that is present but empty gives an empty
    // string.
    return i < 0 ? defaultValue : s->lines->ValueFromIndex(i);
}

void TMemIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
    Section* s = FindSection(section);
    if (!s)
        s = &AddSection(section);
    AnsiString line = ident + "=" + value;
    int i = s->lines->IndexOfName(ident);
    // Replaces the whole line in place: the key keeps its position but takes the spelling of
    // ident.
    if (i >= 0)
        s->lines->Put(i, line);
    else
        s->lines->Add(line);
}

void TMemIniFile::ReadSection(const AnsiString& section, TStrings* strings) {
    strings->BeginUpdate();
    try {
        strings->Clear();
        if (Section* s = FindSection(section))
            for (int i = 0; i < s->lines->Count(); ++i) {
                AnsiString line = s->lines->Get(i);
                auto eq = line.find('=');
                // A line without an equals sign has no key name and is left out here, though
                // ReadSectionValues and GetStrings still pass it on.
                if (eq != AnsiString::npos)
                    strings->Add(line.substr(0, eq));
            }
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* strings) {
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (const Section& s : sections_)
            strings->Add(s.name);
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings) {
    strings->BeginUpdate();
    try {
        strings->Clear();
        if (Section* s = FindSection(section))
            strings->AddStrings(*s->lines);
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TMemIniFile::EraseSection(const AnsiString& section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (SameName(it->name, section)) {
            sections_.erase(it);
            // Leave at once, as the erase has made the iterator invalid.
            return;
        }
}

void TMemIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    if (Section* s = FindSection(section)) {
        int i = s->lines->IndexOfName(ident);
        if (i >= 0)
            s->lines->Delete(i);
    }
}

void TMemIniFile::UpdateFile() {
    TStringList list;
    // The file is rebuilt wholly from memory, so edits made to it elsewhere since the last load
    // are overwritten.
    GetStrings(&list);
    if (!platform::profile::ReplaceFileAtomically(platform::paths::ToNative(fileName_), list.Text()))
        throw EFCreateError(
            Format("Cannot create file \"%s\". %s", {ExpandFileName(fileName_), SysErrorMessage(errno)}));
}

} // namespace vcl
