// Lists, string lists and streams.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/wintypes.h"

namespace vcl {

using TNotifyEvent = std::function<void(TObject* sender)>;

class TStream;

// ------------------------------------------------------------------------------------------------ TList

// A list of untyped pointers. A bad index raises EListError "List index out of bounds (n)".
class TList : public TObject {
public:
    using TListSortCompare = std::function<int(void* a, void* b)>;

    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    // Removes the first occurrence; answers its former index, or -1.
    int Remove(void* item);
    int IndexOf(void* item) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void SetCount(int count);
    void* Items(int index) const;
    void SetItem(int index, void* item);
    void* operator[](int index) const { return Items(index); }
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    void Clear() { items_.clear(); }
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Removes the nil entries.
    void Pack();
    void Sort(const TListSortCompare& compare);
    void** List() { return items_.data(); }

private:
    void Check(int index) const;
    std::vector<void*> items_;
};

// ------------------------------------------------------------------------------------------------ TStrings

enum TDuplicates { dupIgnore, dupAccept, dupError };

// The abstract list of strings with associated objects; controls and TStringList implement its core.
class TStrings : public TObject {
public:
    // `list[i] = "x"` writes through Put.
    class StringRef {
    public:
        StringRef(TStrings& owner, int index) : owner_(owner), index_(index) {}
        operator AnsiString() const { return owner_.Get(index_); }
        StringRef& operator=(const AnsiString& s) {
            owner_.Put(index_, s);
            return *this;
        }
        StringRef& operator=(const StringRef& other) { return *this = static_cast<AnsiString>(other); }
        bool operator==(const AnsiString& s) const { return owner_.Get(index_) == s; }
        AnsiString str() const { return owner_.Get(index_); }
        friend AnsiString operator+(const StringRef& a, const AnsiString& b) { return a.str() + b; }
        friend AnsiString operator+(const AnsiString& a, const StringRef& b) { return a + b.str(); }
        friend AnsiString operator+(const StringRef& a, const char* b) { return a.str() + b; }
        friend AnsiString operator+(const char* a, const StringRef& b) { return a + b.str(); }
        friend AnsiString operator+(const StringRef& a, char b) { return a.str() + b; }

    private:
        TStrings& owner_;
        int index_;
    };

    // The core that descendants implement.
    virtual AnsiString Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void Put(int index, const AnsiString& s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);

    virtual int Add(const AnsiString& s);
    virtual int AddObject(const AnsiString& s, TObject* object);
    void InsertObject(int index, const AnsiString& s, TObject* object);
    void Append(const AnsiString& s) { Add(s); }
    void AddStrings(const TStrings& strings);
    virtual void Assign(const TStrings& source);
    void Assign(const TStrings* source);
    bool Equals(const TStrings& other) const;
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);

    virtual int IndexOf(const AnsiString& s) const;
    int IndexOfName(const AnsiString& name) const;
    int IndexOfObject(TObject* object) const;

    int Count() const { return GetCount(); }
    AnsiString Strings(int index) const { return Get(index); }
    AnsiString operator[](int index) const { return Get(index); }
    StringRef operator[](int index) { return StringRef(*this, index); }
    TObject* Objects(int index) const { return GetObject(index); }

    // Every line followed by CRLF; setting splits at CRLF, CR or LF.
    virtual AnsiString Text() const;
    virtual void SetText(const AnsiString& text);
    // Items separated by the delimiter; an item holding a blank, a control character, the delimiter or
    // the quote character is quoted (quotes doubled). Reading splits at the delimiter and at blanks
    // outside quotes.
    AnsiString DelimitedText() const;
    void SetDelimitedText(const AnsiString& text);
    // DelimitedText with ',' and '"'.
    AnsiString CommaText() const;
    void SetCommaText(const AnsiString& text);
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char c) { quoteChar_ = c; }

    // "name=value" lines.
    AnsiString Names(int index) const;
    AnsiString Values(const AnsiString& name) const;
    // An empty value removes the line.
    void SetValue(const AnsiString& name, const AnsiString& value);
    AnsiString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const AnsiString& value);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Windows-1252 text; CRLF written; any line end read.
    virtual void LoadFromFile(const AnsiString& fileName);
    virtual void SaveToFile(const AnsiString& fileName) const;
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;

protected:
    // Called with true when the first BeginUpdate starts and with false when the last EndUpdate ends.
    virtual void SetUpdateState(bool updating);
    // Case-insensitive unless a descendant says otherwise.
    virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const;
    [[noreturn]] static void Error(const char* format, int data);

private:
    int updateCount_ = 0;
    char delimiter_ = ',';
    char quoteChar_ = '"';
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);
    ~TStringList() override;

    AnsiString Get(int index) const override;
    int GetCount() const override { return static_cast<int>(items_.size()); }
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const AnsiString& s) override;
    void Put(int index, const AnsiString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    // A sorted list places the string by its order (and by Duplicates).
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, TObject* object) override;
    void Exchange(int index1, int index2) override;
    int IndexOf(const AnsiString& s) const override;

    // Binary search of a sorted list; `index` is where the string is or would go.
    virtual bool Find(const AnsiString& s, int& index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(const AnsiString& a, const AnsiString& b) const override;
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        AnsiString string;
        TObject* object = nullptr;
    };
    void InsertItem(int index, const AnsiString& s, TObject* object);
    void Check(int index) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

// ------------------------------------------------------------------------------------------------ streams

inline constexpr int soFromBeginning = 0;
inline constexpr int soFromCurrent = 1;
inline constexpr int soFromEnd = 2;

inline constexpr Word fmCreate = 0xFFFF;
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
public:
    // Answer how many bytes moved (0 at the end).
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    // Answers the new position.
    virtual int64_t Seek(int64_t offset, int origin) = 0;

    // All or nothing: EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);
    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t position) { Seek(position, soFromBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t size);
    // Copies `count` bytes from the source's position; 0 copies the whole source from its start.
    int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over an open file descriptor, which it does not close.
class THandleStream : public TStream {
public:
    explicit THandleStream(int handle) : handle_(handle) {}
    int Handle() const { return handle_; }
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    void SetSize(int64_t size) override;

protected:
    int handle_;
};

// Share flags are accepted and not enforced. Raises EFOpenError "Cannot open file \"name\". reason" or
// EFCreateError "Cannot create file \"name\". reason".
class TFileStream : public THandleStream {
public:
    TFileStream(const AnsiString& fileName, Word mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    const AnsiString& FileName() const { return fileName_; }

private:
    AnsiString fileName_;
};

// A stream over a block of memory.
class TCustomMemoryStream : public TStream {
public:
    int32_t Read(void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Size() override { return size_; }
    void* Memory() const { return memory_; }
    void SaveToStream(TStream& stream);
    void SaveToFile(const AnsiString& fileName);

protected:
    void SetPointer(void* memory, int64_t size) {
        memory_ = memory;
        size_ = size;
    }
    void* memory_ = nullptr;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
    int32_t Write(const void* buffer, int32_t count) override;
    void SetSize(int64_t size) override;
    void Clear();
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const AnsiString& fileName);

private:
    std::vector<unsigned char> data_;
};

class TStringStream : public TStream {
public:
    explicit TStringStream(const AnsiString& s = AnsiString()) : data_(s) {}
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;
    AnsiString ReadString(int32_t count);
    void WriteString(const AnsiString& s);
    const AnsiString& DataString() const { return data_; }

private:
    AnsiString data_;
    int64_t position_ = 0;
};

// A read-only stream over a resource compiled into the program (platform/rtl/Resources.h). The type is
// a name ("RCDATA") or a MAKEINTRESOURCE number. Raises EResNotFound "Resource name not found".
class TResourceStream : public TCustomMemoryStream {
public:
    TResourceStream(HINSTANCE instance, const AnsiString& resName, const char* resType);
    TResourceStream(HINSTANCE instance, int resId, const char* resType);
    int32_t Write(const void* buffer, int32_t count) override;

private:
    void Initialize(const AnsiString& name, const char* type);
};

} // namespace vcl
