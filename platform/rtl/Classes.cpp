/*
 * Implements pointer lists, string lists and byte streams that report misuse by throwing
 * exceptions. TStrings builds its text, delimited and name=value operations on a few primitives
 * such as Get, Insert and Delete, which TStringList supplies over a vector that can be kept
 * sorted. Bulk changes run between BeginUpdate and EndUpdate, so that a TStringList reports them
 * as one change. Streams share Read, Write and Seek; the helpers in TStream and the loading and
 * saving of lists work through these, whether the bytes lie in a file, in memory or in the
 * resource table.
 */
#include "platform/rtl/Classes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Paths.h"
#include "platform/rtl/Resources.h"

namespace vcl {

namespace {

[[noreturn]] void ListError(int index) {
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

} // namespace

// ------------------------------------------------------------------------------------------------ TList

void TList::Check(int index) const {
    if (index < 0 || index >= Count())
        ListError(index);
}

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    // An index equal to Count() is allowed and appends; Check would refuse it.
    if (index < 0 || index > Count())
        ListError(index);
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
    Check(index);
    // Only the pointer is dropped; what it points to is not freed.
    items_.erase(items_.begin() + index);
}

// Takes out the first occurrence only and answers the index it had, or -1 when the item is not in
// the list.
int TList::Remove(void* item) {
    int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
    return i;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::SetCount(int count) {
    if (count < 0)
        throw EListError(Format("List count out of bounds (%d)", {count}));
    // Growing fills the new places with nullptr; shrinking drops the pointers at the end.
    items_.resize(std::size_t(count), nullptr);
}

void* TList::Items(int index) const {
    Check(index);
    return items_[std::size_t(index)];
}

void TList::SetItem(int index, void* item) {
    Check(index);
    items_[std::size_t(index)] = item;
}

void TList::Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    std::swap(items_[std::size_t(index1)], items_[std::size_t(index2)]);
}

// newIndex is the item's place in the finished list, after the removal has closed the gap: with A
// B C D, Move(0, 2) first leaves B C D and then gives B C A D.
void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex)
        return;
    Check(curIndex);
    Check(newIndex);
    void* item = items_[std::size_t(curIndex)];
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, item);
}

void TList::Pack() {
    // std::remove shifts the other pointers forward in their order, and erase cuts off the tail it
    // leaves.
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}

// compare answers a negative number when its first item comes first. Items it calls equal keep
// their order, since the sort is stable.
void TList::Sort(const TListSortCompare& compare) {
    std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

// ------------------------------------------------------------------------------------------------ TStrings

void TStrings::Error(const char* format, int data) {
    throw EStringListError(Format(format, {data}));
}

// Replaces a line by removing it and inserting the new text. The object is fetched first, because
// Delete takes it away with the line.
void TStrings::Put(int index, const AnsiString& s) {
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

// The default for a list that stores no objects: reading gives nullptr, and PutObject below
// discards what it is given.
TObject* TStrings::GetObject(int) const {
    return nullptr;
}
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const AnsiString& s) {
    int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
    int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& strings) {
    // A list added to itself adds its original lines once.
    const int n = strings.GetCount();
    // The catch block closes the update before it rethrows; otherwise updateCount_ would stay
    // above zero and the change events would stay off.
    BeginUpdate();
    try {
        for (int i = 0; i < n; ++i)
            AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(const TStrings& source) {
    // Without this test Clear would empty the source before it is copied.
    if (&source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        delimiter_ = source.delimiter_;
        quoteChar_ = source.quoteChar_;
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(const TStrings* source) {
    if (!source)
        throw EConvertError("Cannot assign a nil to a " + ClassName());
    Assign(*source);
}

// Lines are compared byte for byte, so case counts here even where CompareStrings ignores it.
// Objects are not compared.
bool TStrings::Equals(const TStrings& other) const {
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

void TStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    try {
        // Both lines and both objects are read before the first Put overwrites one of them.
        AnsiString s1 = Get(index1), s2 = Get(index2);
        TObject* o1 = GetObject(index1);
        TObject* o2 = GetObject(index2);
        Put(index1, s2);
        PutObject(index1, o2);
        Put(index2, s1);
        PutObject(index2, o1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex)
        return;
    BeginUpdate();
    try {
        AnsiString s = Get(curIndex);
        TObject* object = GetObject(curIndex);
        Delete(curIndex);
        // As in TList::Move, newIndex counts the lines as they stand after the removal.
        InsertObject(newIndex, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

// The name is what stands before the first '=': "a=b=c" has the name a and the value b=c. A line
// without '=' does not match, not even an empty name.
int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < GetCount(); ++i) {
        AnsiString s = Get(i);
        auto eq = s.find('=');
        if (eq != AnsiString::npos && CompareStrings(s.substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

AnsiString TStrings::Text() const {
    AnsiString out;
    for (int i = 0; i < GetCount(); ++i) {
        // The last line gets its line end too, so the lines "a" and "" become "a\r\n\r\n", and
        // SetText reads the same two back.
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(const AnsiString& text) {
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        // A line end closes a line and opens none: "a\r\n" gives one line, "a\n\nb" gives three
        // with an empty one in the middle, and empty text gives none.
        while (i < text.size()) {
            std::size_t j = i;
            while (j < text.size() && text[j] != '\r' && text[j] != '\n')
                ++j;
            Add(text.substr(i, j - i));
            // CRLF, CR and LF each end one line.
            if (j < text.size() && text[j] == '\r') {
                ++j;
                if (j < text.size() && text[j] == '\n')
                    ++j;
            } else if (j < text.size()) {
                ++j;
            }
            i = j;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TStrings::DelimitedText() const {
    const int n = GetCount();
    // A single empty line is written as a pair of quotes; without them the text would be empty and
    // read back as no lines at all.
    if (n == 1 && Get(0).empty())
        return AnsiString(2, quoteChar_);
    AnsiString out;
    for (int i = 0; i < n; ++i) {
        AnsiString s = Get(i);
        // Blanks, control characters, the quote and the delimiter force quotes, since unquoted
        // they could split the item on the way back. With ',' and '"', the lines a b and c become
        // "a b",c.
        bool quote = false;
        for (char c : s)
            if (static_cast<unsigned char>(c) <= ' ' || c == quoteChar_ || c == delimiter_) {
                quote = true;
                break;
            }
        if (quote)
            s = AnsiQuotedStr(s, quoteChar_);
        if (i > 0)
            out += delimiter_;
        out += s;
    }
    return out;
}

void TStrings::SetDelimitedText(const AnsiString& text) {
    // Spaces and control characters separate items, except NUL, which counts as text.
    auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        const std::size_t n = text.size();
        while (i < n && blank(text[i]))
            ++i;
        while (i < n) {
            AnsiString item;
            if (text[i] == quoteChar_) {
                ++i;
                while (i < n) {
                    if (text[i] == quoteChar_) {
                        // A doubled quote stands for one quote in the text, and a single one ends
                        // the item: "a""b" gives a"b. Without a closing quote the item runs to the
                        // end of the text.
                        if (i + 1 < n && text[i + 1] == quoteChar_) {
                            item += quoteChar_;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += text[i++];
                }
            } else {
                std::size_t start = i;
                while (i < n && !blank(text[i]) && text[i] != delimiter_)
                    ++i;
                item = text.substr(start, i - start);
            }
            Add(item);
            while (i < n && blank(text[i]))
                ++i;
            // Blanks alone also part items, so with ',' as delimiter the text a b,,c gives a, b,
            // an empty item and c.
            if (i < n && text[i] == delimiter_) {
                // A delimiter as the very last character still announces an item: "a," gives a and
                // an empty line. The loop would end here without adding it.
                if (i + 1 == n)
                    Add(AnsiString());
                ++i;
                while (i < n && blank(text[i]))
                    ++i;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TStrings::CommaText() const {
    // DelimitedText takes its separators from the fields, so they are switched to comma and double
    // quote for the call, although this method is const.
    TStrings& self = const_cast<TStrings&>(*this);
    char d = delimiter_, q = quoteChar_;
    self.delimiter_ = ',';
    self.quoteChar_ = '"';
    AnsiString r = DelimitedText();
    self.delimiter_ = d;
    self.quoteChar_ = q;
    return r;
}

void TStrings::SetCommaText(const AnsiString& text) {
    char d = delimiter_, q = quoteChar_;
    delimiter_ = ',';
    quoteChar_ = '"';
    // The caller's separators are put back on both ways out, so a failure in SetDelimitedText does
    // not leave the comma settings behind.
    try {
        SetDelimitedText(text);
    } catch (...) {
        delimiter_ = d;
        quoteChar_ = q;
        throw;
    }
    delimiter_ = d;
    quoteChar_ = q;
}

AnsiString TStrings::Names(int index) const {
    AnsiString s = Get(index);
    auto eq = s.find('=');
    return eq == AnsiString::npos ? AnsiString() : s.substr(0, eq);
}

AnsiString TStrings::Values(const AnsiString& name) const {
    int i = IndexOfName(name);
    return i < 0 ? AnsiString() : ValueFromIndex(i);
}

// An empty value removes the line instead of storing "name=", and does nothing when the name is
// absent. When several lines share the name, only the first is changed.
void TStrings::SetValue(const AnsiString& name, const AnsiString& value) {
    int i = IndexOfName(name);
    if (!value.empty()) {
        if (i < 0)
            Add(name + "=" + value);
        else
            Put(i, name + "=" + value);
    } else if (i >= 0) {
        Delete(i);
    }
}

AnsiString TStrings::ValueFromIndex(int index) const {
    AnsiString s = Get(index);
    auto eq = s.find('=');
    return eq == AnsiString::npos ? AnsiString() : s.substr(eq + 1);
}

void TStrings::SetValueFromIndex(int index, const AnsiString& value) {
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // A negative index asks for a new line. It starts out empty and so has no name, which makes
    // the result "=value".
    if (index < 0)
        index = Add("");
    Put(index, Names(index) + "=" + value);
}

void TStrings::BeginUpdate() {
    // Only the outermost call switches the state. Assign, for example, holds an update while
    // AddStrings opens another: the count goes from 1 to 2 and no event is fired.
    if (updateCount_++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // A surplus EndUpdate is ignored and does not drive the count below zero.
    if (updateCount_ > 0 && --updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// Ignores case. IndexOf and IndexOfName compare through this method, so both follow a descendant
// that replaces it.
int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const {
    return AnsiCompareText(a, b);
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

void TStrings::LoadFromStream(TStream& stream) {
    // Reads from the stream's present position to its end, not from its start. ReadBuffer counts
    // in 32 bits, hence the upper limit below.
    int64_t size = stream.Size() - stream.Position();
    if (size < 0)
        size = 0;
    if (size > INT32_MAX)
        throw EReadError("Stream read error");
    AnsiString text(std::size_t(size), '\0');
    if (size > 0)
        stream.ReadBuffer(text.data(), static_cast<int32_t>(size));
    SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
    AnsiString text = Text();
    if (text.size() > INT32_MAX)
        throw EWriteError("Stream write error");
    stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}

// ------------------------------------------------------------------------------------------------
// TStringList

TStringList::TStringList(const TStringList& other)
    : TStrings(other), items_(other.items_), sorted_(other.sorted_), caseSensitive_(other.caseSensitive_),
      duplicates_(other.duplicates_) {}

TStringList& TStringList::operator=(const TStringList& other) {
    // Assign takes over the lines, objects, delimiter and quote. This list keeps its own sorted_,
    // caseSensitive_ and duplicates_, which the copy constructor does copy.
    if (this != &other)
        Assign(other);
    return *this;
}

TStringList::~TStringList() {
    // The handlers are dropped first, so they are not called while the list is being taken apart.
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TStringList::Check(int index) const {
    if (index < 0 || index >= GetCount())
        Error("List index out of bounds (%d)", index);
}

// Silent during an update; SetUpdateState then fires one OnChanging at the start of the block and
// one OnChange at its end.
void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
    // Fired directly: UpdateCount() is not yet zero while the state switches on.
    if (updating) {
        if (OnChanging)
            OnChanging(this);
    } else if (OnChange) {
        OnChange(this);
    }
}

AnsiString TStringList::Get(int index) const {
    Check(index);
    return items_[std::size_t(index)].string;
}

void TStringList::Clear() {
    // Clearing an empty list changes nothing and so fires no events.
    if (items_.empty())
        return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::Delete(int index) {
    Check(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

// Does not look at sorted_: the caller must pass an index from 0 to GetCount() that fits the
// order. AddObject gets it from Find, and Insert refuses sorted lists.
void TStringList::InsertItem(int index, const AnsiString& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Insert(int index, const AnsiString& s) {
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > GetCount())
        Error("List index out of bounds (%d)", index);
    InsertItem(index, s, nullptr);
}

void TStringList::Put(int index, const AnsiString& s) {
    // New text in an old place could break the order that Find depends on. In a sorted list a line
    // is changed by deleting it and adding the new one.
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    Check(index);
    Changing();
    items_[std::size_t(index)].string = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    Check(index);
    return items_[std::size_t(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
    Check(index);
    Changing();
    items_[std::size_t(index)].object = object;
    Changed();
}

int TStringList::Add(const AnsiString& s) {
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const AnsiString& s, TObject* object) {
    // An unsorted list appends without looking for duplicates. In a sorted one Find replaces index
    // with the place that keeps the order. Under dupIgnore the equal line's index is answered, and
    // the object given here is not stored.
    int index = GetCount();
    if (sorted_ && Find(s, index)) {
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    Changing();
    // Whole items are swapped, so each object stays with its string.
    std::swap(items_[std::size_t(index1)], items_[std::size_t(index2)]);
    Changed();
}

int TStringList::IndexOf(const AnsiString& s) const {
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

// Binary search; the items must be in CompareStrings order. index receives the match, or the place
// to insert at. Under dupAccept a match moves hi to its left and the search goes on to the first
// equal line: in a b b c, "b" matches at 1, then 0 is too small, and index ends as 1. Otherwise lo
// = mid ends the loop at once.
bool TStringList::Find(const AnsiString& s, int& index) const {
    bool found = false;
    int lo = 0, hi = GetCount() - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(items_[std::size_t(mid)].string, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    if (GetCount() < 2)
        return;
    Changing();
    // Sort a permutation, so that the comparer sees the list as it stands.
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    // Items are moved only when the sort is complete, so a comparer that throws leaves the lines
    // as they were.
    for (int i : order)
        sorted.push_back(std::move(items_[std::size_t(i)]));
    items_ = std::move(sorted);
    Changed();
}

void TStringList::Sort() {
    CustomSort([](TStringList* list, int a, int b) {
        return list->CompareStrings(list->items_[std::size_t(a)].string, list->items_[std::size_t(b)].string);
    });
}

void TStringList::SetSorted(bool sorted) {
    if (sorted_ == sorted)
        return;
    // The lines are put in order before the flag is set, because Find relies on the order as soon
    // as sorted_ is true. Switching it off leaves the lines where they are.
    if (sorted)
        Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive_ == caseSensitive)
        return;
    // Set before Sort, which must compare by the new rule; in the old order Find could miss lines
    // that are there.
    caseSensitive_ = caseSensitive;
    if (sorted_)
        Sort();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// ------------------------------------------------------------------------------------------------ TStream

int64_t TStream::Size() {
    // The size is found by seeking to the end, after which the position is put back.
    int64_t pos = Seek(0, soFromCurrent);
    int64_t size = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return size;
}

void TStream::SetSize(int64_t) {}

// All or nothing: a short Read is answered with an exception, though the bytes it did deliver have
// been consumed.
void TStream::ReadBuffer(void* buffer, int32_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // A count of zero means the whole source from its start. The bytes are written at this
    // stream's present position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    // Copies in blocks of at most 0xF000 (61440) bytes: 100000 bytes go as 61440 and 38560. The
    // extra byte keeps the buffer from being empty when there is nothing to copy.
    std::vector<unsigned char> buffer(std::size_t(std::min<int64_t>(count, 0xF000) + 1));
    while (count > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(count, 0xF000));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return total;
}

int32_t THandleStream::Read(void* buffer, int32_t count) {
    if (count <= 0)
        return 0;
    int32_t done = 0;
    // One read may deliver less than was asked for, so it is repeated until count is reached. An
    // interrupting signal is retried; the end of the file or an error ends the loop, and the bytes
    // read so far are counted.
    while (done < count) {
        ssize_t n = ::read(handle_, static_cast<char*>(buffer) + done, std::size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t THandleStream::Write(const void* buffer, int32_t count) {
    if (count <= 0)
        return 0;
    int32_t done = 0;
    // A partial write goes on from done. An error leaves a short count, which WriteBuffer turns
    // into an exception.
    while (done < count) {
        ssize_t n = ::write(handle_, static_cast<const char*>(buffer) + done, std::size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int64_t THandleStream::Seek(int64_t offset, int origin) {
    int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(handle_, static_cast<off_t>(offset), whence);
    return static_cast<int64_t>(r);
}

void THandleStream::SetSize(int64_t size) {
    int64_t pos = Position();
    if (::ftruncate(handle_, static_cast<off_t>(size)) != 0)
        throw EStreamError("Stream write error");
    // ftruncate does not move the position; left past the new end, it would make the next write
    // leave a gap of zeros.
    if (pos > size)
        SetPosition(size);
}

TFileStream::TFileStream(const AnsiString& fileName, Word mode) : THandleStream(-1), fileName_(fileName) {
    const std::string native = platform::paths::ToNative(fileName);
    if ((mode & fmCreate) == fmCreate) {
        handle_ = native.empty() ? -1 : ::open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (handle_ < 0) {
            // errno is taken at once, since building the message may overwrite it. An empty name
            // counts as not found without asking the system.
            int err = native.empty() ? ENOENT : errno;
            throw EFCreateError(
                Format("Cannot create file \"%s\". %s", {ExpandFileName(fileName), SysErrorMessage(err)}));
        }
        return;
    }
    // The two low bits of mode choose the access, and anything but write or read-write opens for
    // reading. Without O_CREAT the file must already exist.
    int access = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    handle_ = native.empty() ? -1 : ::open(native.c_str(), access | O_CLOEXEC);
    int err = native.empty() ? ENOENT : errno;
    if (handle_ >= 0) {
        // A folder is not a file to open, as on Windows.
        struct stat st;
        // Opening a folder for reading succeeds, so its type is checked afterwards. The handle is
        // closed here because TFileStream's destructor does not run when its constructor throws.
        if (::fstat(handle_, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(handle_);
            handle_ = -1;
            err = EACCES;
        }
    }
    if (handle_ < 0)
        throw EFOpenError(
            Format("Cannot open file \"%s\". %s", {ExpandFileName(fileName), SysErrorMessage(err)}));
}

TFileStream::~TFileStream() {
    if (handle_ >= 0)
        ::close(handle_);
}

// ------------------------------------------------------------------------------------------------ memory

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
    // Seek accepts any position, even before the start or past the end; nothing is read from
    // there.
    if (count <= 0 || position_ < 0 || position_ >= size_)
        return 0;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size_ - position_));
    std::memcpy(buffer, static_cast<const char*>(memory_) + position_, std::size_t(n));
    position_ += n;
    return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, int origin) {
    if (origin == soFromCurrent)
        position_ += offset;
    else if (origin == soFromEnd)
        position_ = size_ + offset;
    else
        position_ = offset;
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
    if (size_ > INT32_MAX)
        throw EWriteError("Stream write error");
    // Writes the whole content wherever the position stands, and does not move it.
    if (size_ > 0)
        stream.WriteBuffer(memory_, static_cast<int32_t>(size_));
}

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName) {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0 || position_ < 0)
        return 0;
    // The position may lie past the end: with size 4, position 6 and count 2 the stream grows to
    // 8, and resize fills bytes 4 and 5 with zeros.
    int64_t end = position_ + count;
    if (end > size_)
        SetSize(end);
    std::memcpy(data_.data() + position_, buffer, std::size_t(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0)
        size = 0;
    try {
        data_.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while expanding memory stream");
    }
    // resize may move the bytes, so the pointer that the inherited Read copies from is renewed
    // after each change of size.
    SetPointer(data_.data(), size);
    if (position_ > size)
        position_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    SetPointer(nullptr, 0);
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    // Takes the source from its start, unlike TStrings::LoadFromStream, which begins at the
    // present position.
    stream.SetPosition(0);
    int64_t size = stream.Size();
    if (size > INT32_MAX)
        throw EReadError("Stream read error");
    SetSize(size);
    if (size > 0)
        stream.ReadBuffer(data_.data(), static_cast<int32_t>(size));
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

int32_t TStringStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || position_ < 0 || position_ >= Size())
        return 0;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, Size() - position_));
    std::memcpy(buffer, data_.data() + position_, std::size_t(n));
    position_ += n;
    return n;
}

int32_t TStringStream::Write(const void* buffer, int32_t count) {
    if (count <= 0 || position_ < 0)
        return 0;
    // Bytes within the text are overwritten, and only a write past the end lengthens it: 3 bytes
    // at position 4 of "abcdef" make it 7 long.
    if (position_ + count > Size())
        data_.resize(std::size_t(position_ + count), '\0');
    std::memcpy(data_.data() + position_, buffer, std::size_t(count));
    position_ += count;
    return count;
}

int64_t TStringStream::Seek(int64_t offset, int origin) {
    if (origin == soFromCurrent)
        position_ += offset;
    else if (origin == soFromEnd)
        position_ = Size() + offset;
    else
        position_ = offset;
    return position_;
}

void TStringStream::SetSize(int64_t size) {
    // A negative size counts as zero, and a position past the new end is pulled back to it.
    data_.resize(std::size_t(std::max<int64_t>(size, 0)));
    if (position_ > Size())
        position_ = Size();
}

// Answers fewer than count bytes when the text ends first, and moves the position past what it
// took.
AnsiString TStringStream::ReadString(int32_t count) {
    if (count <= 0 || position_ < 0 || position_ >= Size())
        return AnsiString();
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, Size() - position_));
    AnsiString r = data_.substr(std::size_t(position_), std::size_t(n));
    position_ += n;
    return r;
}

void TStringStream::WriteString(const AnsiString& s) {
    Write(s.data(), static_cast<int32_t>(s.size()));
}

// ------------------------------------------------------------------------------------------------ resources

namespace {

AnsiString ResourceTypeName(const char* type) {
    // A type below 0x10000 is a number carried in the pointer, as MAKEINTRESOURCE makes it, and
    // must not be read as text. A number without a name in the list becomes "#" and its digits,
    // such as "#17".
    const uintptr_t id = reinterpret_cast<uintptr_t>(type);
    if (id >= 0x10000)
        return type;
    switch (id) {
    case 1:
        return "CURSOR";
    case 2:
        return "BITMAP";
    case 3:
        return "ICON";
    case 4:
        return "MENU";
    case 5:
        return "DIALOG";
    case 6:
        return "STRING";
    case 7:
        return "FONTDIR";
    case 8:
        return "FONT";
    case 9:
        return "ACCELERATOR";
    case 10:
        return "RCDATA";
    case 11:
        return "MESSAGETABLE";
    case 12:
        return "GROUP_CURSOR";
    case 14:
        return "GROUP_ICON";
    case 16:
        return "VERSION";
    case 22:
        return "ANICURSOR";
    case 23:
        return "ANIICON";
    case 24:
        return "MANIFEST";
    default:
        return "#" + IntToStr(int64_t(id));
    }
}

} // namespace

TResourceStream::TResourceStream(HINSTANCE, const AnsiString& resName, const char* resType) {
    Initialize(resName, resType);
}

TResourceStream::TResourceStream(HINSTANCE, int resId, const char* resType) {
    // A numeric resource name is looked up as "#" and its decimal digits: 101 as "#101".
    Initialize("#" + IntToStr(resId), resType);
}

void TResourceStream::Initialize(const AnsiString& name, const char* type) {
    // A null type would otherwise pass as the number 0 and be looked up as "#0".
    if (!type)
        throw EResNotFound(Format("Resource %s not found", {name}));
    const platform::res::Resource* r = platform::res::Find(ResourceTypeName(type), name);
    if (!r)
        throw EResNotFound(Format("Resource %s not found", {name}));
    // The table's bytes are never written: Write refuses.
    SetPointer(const_cast<unsigned char*>(r->data), static_cast<int64_t>(r->size));
}

int32_t TResourceStream::Write(const void*, int32_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

} // namespace vcl
