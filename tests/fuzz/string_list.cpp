// Text files loaded into string lists: any bytes load, and the list survives its own Text and CommaText.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/Classes.h"

namespace {

// Counts are compared first, so the loop never indexes past the end of b.
bool Same(const vcl::TStrings& a, const vcl::TStrings& b) {
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vcl::TStringStream stream(bytes);
    vcl::TStringList list;
    list.LoadFromStream(stream);

    // Compared with the loaded list and not with the raw bytes: what must survive is the lines as
    // the list split them.
    vcl::TStringList again;
    again.SetText(list.Text());
    if (!Same(list, again))
        std::abort();
    vcl::TStringList comma;
    comma.SetCommaText(list.CommaText());
    if (!Same(list, comma))
        std::abort();

    // The first match may come earlier but never later: with a=1 and a=2, looking up "a" at i = 1
    // may give 0. Sixteen lines bound the cost of the searches.
    for (int i = 0; i < list.Count() && i < 16; ++i) {
        vcl::AnsiString name = list.Names(i);
        if (!name.empty() && list.IndexOfName(name) > i)
            std::abort();
        list.Values(name);
    }

    // Sorted before anything is added, so each line is placed, or dropped as a duplicate, on
    // insertion.
    vcl::TStringList sorted;
    sorted.SetSorted(true);
    sorted.AddStrings(list);
    for (int i = 1; i < sorted.Count(); ++i)
        if (vcl::AnsiCompareText(sorted[i - 1], sorted[i]) >= 0)
            std::abort(); // sorted, duplicates ignored

    // Delimiter and quote are set before the text, which is split by them. Here sorting is turned
    // on over a list already filled.
    vcl::TStringList delimited;
    delimited.SetDelimiter(';');
    delimited.SetQuoteChar('\'');
    delimited.SetDelimitedText(bytes);
    delimited.SetCaseSensitive(true);
    delimited.SetSorted(true);
    return 0;
}
