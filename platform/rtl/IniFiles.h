// INI files: TIniFile over the profile functions (every call goes to the file) and TMemIniFile (the
// whole file in memory, written back by UpdateFile).
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"

namespace vcl {

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const AnsiString& fileName) : fileName_(fileName) {}
    const AnsiString& FileName() const { return fileName_; }

    virtual AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                                  const AnsiString& defaultValue) = 0;
    virtual void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) = 0;
    // Decimal, '$' or "0x" hexadecimal; the default when absent or not a number.
    virtual int32_t ReadInteger(const AnsiString& section, const AnsiString& ident, int32_t defaultValue);
    virtual void WriteInteger(const AnsiString& section, const AnsiString& ident, int32_t value);
    // An integer other than 0 is true; written as "1" or "0".
    virtual bool ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue);
    virtual void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
    // The key names of a section.
    virtual void ReadSection(const AnsiString& section, TStrings* strings) = 0;
    virtual void ReadSections(TStrings* strings) = 0;
    // "key=value" lines of a section.
    virtual void ReadSectionValues(const AnsiString& section, TStrings* strings) = 0;
    // True when the section has a key.
    virtual bool SectionExists(const AnsiString& section);
    virtual bool ValueExists(const AnsiString& section, const AnsiString& ident);
    virtual void EraseSection(const AnsiString& section) = 0;
    virtual void DeleteKey(const AnsiString& section, const AnsiString& ident) = 0;
    virtual void UpdateFile() = 0;

protected:
    AnsiString fileName_;
};

// Every read and write goes to the file through the profile functions. A failed write raises
// EIniFileException "Unable to write to <file>".
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const AnsiString& fileName) : TCustomIniFile(fileName) {}

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                          const AnsiString& defaultValue) override;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
    void ReadSection(const AnsiString& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const AnsiString& section, TStrings* strings) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    // Nothing is cached, so there is nothing to write.
    void UpdateFile() override {}
};

// The file is read once, at construction; changes stay in memory until UpdateFile. Lines keep their
// order; names and values are trimmed; quotes are kept. Lookups ignore case unless CaseSensitive is set.
class TMemIniFile : public TCustomIniFile {
public:
    // Loads the file when it exists; an empty name starts empty (fill it with SetStrings).
    explicit TMemIniFile(const AnsiString& fileName = AnsiString());
    ~TMemIniFile() override;

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                          const AnsiString& defaultValue) override;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
    void ReadSection(const AnsiString& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const AnsiString& section, TStrings* strings) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    // Writes the whole INI to FileName, replacing the file in one step.
    void UpdateFile() override;

    void Clear();
    // The INI as lines: "[section]", its lines, an empty line after each section.
    void GetStrings(TStrings* list) const;
    void SetStrings(const TStrings* list);
    // Switches the file name, reloading from it when asked.
    void Rename(const AnsiString& fileName, bool reload);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);

private:
    struct Section {
        AnsiString name;
        std::unique_ptr<TStringList> lines;
    };
    Section* FindSection(const AnsiString& name);
    Section& AddSection(const AnsiString& name);
    bool SameName(const AnsiString& a, const AnsiString& b) const;
    void LoadValues();

    std::vector<Section> sections_;
    bool caseSensitive_ = false;
};

} // namespace vcl
