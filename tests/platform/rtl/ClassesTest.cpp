/*
 * Checks the pointer list, the string list and the streams, including the exact exception classes
 * and messages that callers may depend on. Many tests run a table of cases and compare the list's
 * strings with an expected vector. File tests put raw bytes in a temporary directory and read them
 * through the classes, or go the other way, so the format on disk is checked independently.
 * Strings hold Windows-1252 bytes, hence the \x escapes and the Utf8ToAnsi calls.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Paths.h"

using namespace vcl;

namespace {

// Copies the strings into a plain vector, so that one comparison checks both the count and the
// order.
std::vector<std::string> Lines(const TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

using V = std::vector<std::string>;

TEST(TListTest, KeepsPointersInOrderAndRefusesBadIndexes) {
    int a = 1, b = 2, c = 3;
    TList list;
    list.Add(&a);
    list.Add(&b);
    list.Insert(0, &c);
    list.Add(nullptr);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0], &c);
    EXPECT_EQ(list.IndexOf(&b), 2);
    // The order goes from c, a, b, null to a, b, c, null.
    list.Move(0, 2);
    EXPECT_EQ(list[2], &c);
    // Pack drops only the null entry.
    list.Pack();
    EXPECT_EQ(list.Count(), 3);
    // Remove returns the index the item had, or -1 when it is no longer there.
    EXPECT_EQ(list.Remove(&a), 0);
    EXPECT_EQ(list.Remove(&a), -1);
    // Subtracting y - x sorts in descending order; the values are too small to overflow.
    list.Sort([](void* x, void* y) { return *static_cast<int*>(y) - *static_cast<int*>(x); });
    EXPECT_EQ(list.First(), &c);
    try {
        // Two items remain, so 2 is the first invalid index.
        list.Items(2);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
    EXPECT_THROW(list.Delete(-1), EListError);
    EXPECT_THROW(list.Insert(3, &a), EListError);
}

TEST(TStringListTest, SortedListsPlaceNewStringsAndFollowDuplicates) {
    struct Case {
        TDuplicates duplicates;
        V expected;
        bool raises;
    } cases[] = {
        {dupIgnore, {"alfa", "Beta", "gama"}, false},
        {dupAccept, {"alfa", "beta", "Beta", "gama"}, false},
        {dupError, {"alfa", "Beta", "gama"}, true},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.SetDuplicates(c.duplicates);
        list.Add("gama");
        list.Add("Beta");
        // The first two strings went in as gama, Beta. Turning sorting on must reorder them, and
        // the later adds then find their own place and obey the duplicates setting.
        list.SetSorted(true);
        list.Add("alfa");
        bool raised = false;
        try {
            list.Add("beta"); // equal to "Beta" without regard to case
        } catch (const EStringListError& e) {
            raised = true;
            EXPECT_EQ(e.Message(), "String list does not allow duplicates");
        }
        EXPECT_EQ(raised, c.raises) << c.duplicates;
        // With dupIgnore the existing Beta stays and beta is dropped. With dupAccept the newcomer
        // lands ahead of its equal.
        EXPECT_EQ(Lines(list), c.expected) << c.duplicates;
    }

    TStringList sorted;
    sorted.SetSorted(true);
    for (const char* s : {"ação", "acaso", "Abacate", "zebra", "Zinco", "banana"})
        sorted.Add(Utf8ToAnsi(s));
    // Accents sort with their base letter.
    EXPECT_EQ(Lines(sorted), (V{"Abacate", Utf8ToAnsi("ação"), "acaso", "banana", "zebra", "Zinco"}));
    int index = -1;
    EXPECT_TRUE(sorted.Find("BANANA", index));
    EXPECT_EQ(index, 3);
    // On a miss the index is the insertion point: cereja belongs after banana (3) and before
    // zebra, so 4.
    EXPECT_FALSE(sorted.Find("cereja", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(sorted.IndexOf("ZEBRA"), 4);
    // Placing a string by index could break the order, so a sorted list refuses both insertion and
    // assignment.
    EXPECT_THROW(sorted.Insert(0, "x"), EStringListError);
    EXPECT_THROW(sorted[0] = "x", EStringListError);
}

TEST(TStringListTest, CaseSensitivityDecidesLookupsAndOrder) {
    TStringList list;
    list.SetText("b\r\nB\r\na\r\nKey=1\r\n");
    // The list is still unsorted and ignores case, so b at index 0 matches first.
    EXPECT_EQ(list.IndexOf("B"), 0);
    EXPECT_EQ(list.Values("KEY"), "1");
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("B"), 1);
    EXPECT_EQ(list.Values("KEY"), "");
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (V{"a", "b", "B", "Key=1"})); // lower case first among equal letters
    // The list is already sorted when the comparison changes, and lookups must follow the new rule
    // at once.
    list.SetCaseSensitive(false);
    int index;
    EXPECT_TRUE(list.Find("KEY=1", index));
}

TEST(TStringListTest, TextSplitsAtAnyLineEndAndJoinsWithCrLf) {
    struct Case {
        const char* text;
        V lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},
        {"", {}},
        {"x\r\r\ny", {"x", "", "y"}},
    };
    // A CR followed by LF is one line end, but LF followed by CR is two, which gives two empty
    // lines. A line end at the very end adds no extra empty line.
    for (const auto& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
    TStringList list;
    list.Add("a");
    list.Add("");
    // Every string gets a CR LF, the last and the empty one included.
    EXPECT_EQ(list.Text(), "a\r\n\r\n");
}

TEST(TStringListTest, CommaTextQuotesWhatNeedsItAndReadsItBack) {
    struct Case {
        V lines;
        const char* commaText;
    } cases[] = {
        {{"a", "b c", "d,e", "say \"hi\"", ""}, "a,\"b c\",\"d,e\",\"say \"\"hi\"\"\","},
        {{""}, "\"\""},
        {{}, ""},
        {{"a\xE7\xE3o", "\xA0"}, "a\xE7\xE3o,\xA0"}, // bytes above 0x7F are text, not blanks
    };
    // A lone empty string is written as a pair of quotes so that it differs from an empty list.
    // Among several strings an empty one needs no quotes, as the trailing comma in the first case
    // shows.
    for (const auto& c : cases) {
        TStringList list;
        for (const auto& l : c.lines)
            list.Add(l);
        AnsiString text = list.CommaText();
        EXPECT_EQ(text, c.commaText);
        TStringList back;
        back.SetCommaText(text);
        EXPECT_EQ(Lines(back), c.lines) << text;
    }
    struct Read {
        const char* text;
        V lines;
    } reads[] = {
        {"a b,c", {"a", "b", "c"}}, // blanks separate outside quotes
        {"  a ,  b  ", {"a", "b"}}, {"a,,b", {"a", "", "b"}},      {"a,", {"a", ""}},
        {"\"open", {"open"}},       {"\"x\"y,z", {"x", "y", "z"}},
    };
    // A trailing comma produces a final empty string, an unclosed quote runs to the end of the
    // text, and a closing quote ends its item even with no separator after it.
    for (const auto& r : reads) {
        TStringList list;
        list.SetCommaText(r.text);
        EXPECT_EQ(Lines(list), r.lines) << r.text;
    }
    TStringList semi;
    semi.SetDelimiter(';');
    semi.SetDelimitedText("a;b c");
    EXPECT_EQ(Lines(semi), (V{"a", "b", "c"}));
    // CommaText keeps to commas whatever the delimiter; only DelimitedText uses the semicolon.
    EXPECT_EQ(semi.CommaText(), "a,b,c");
    EXPECT_EQ(semi.DelimitedText(), "a;b;c");
}

TEST(TStringListTest, NamesAndValues) {
    TStringList list;
    list.SetText("Porta=COM1\r\nsem igual\r\nPath=C:\\a=b\r\nVazio=\r\n");
    struct Case {
        int index;
        const char* name;
        const char* value;
    } cases[] = {{0, "Porta", "COM1"}, {1, "", ""}, {2, "Path", "C:\\a=b"}, {3, "Vazio", ""}};
    // The name ends at the first equals sign, so the value of Path may contain another. A line
    // without one has neither name nor value.
    for (const auto& c : cases) {
        EXPECT_EQ(list.Names(c.index), c.name) << c.index;
        EXPECT_EQ(list.ValueFromIndex(c.index), c.value) << c.index;
    }
    EXPECT_EQ(list.Values("porta"), "COM1");
    EXPECT_EQ(list.Values("nada"), "");
    EXPECT_EQ(list.IndexOfName("PATH"), 2);
    list.SetValue("PORTA", "USB"); // the line takes the name as given
    // An unknown name is appended as a new line.
    list.SetValue("Novo", "1");
    list.SetValue("Path", ""); // an empty value removes the line
    EXPECT_EQ(Lines(list), (V{"PORTA=USB", "sem igual", "Vazio=", "Novo=1"}));
}

TEST(TStringListTest, ChangeEventsFireOncePerUpdate) {
    TStringList list;
    int changing = 0, changed = 0;
    list.OnChanging = [&](TObject*) { ++changing; };
    list.OnChange = [&](TObject*) { ++changed; };
    list.Add("a");
    EXPECT_EQ(changed, 1);
    // Replacing one line with three still raises a single pair of events, taking each counter from
    // 1 to 2.
    list.SetText("x\r\ny\r\nz");
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
}

class FileTest : public ::testing::Test {
protected:
    // Each test gets its own directory, so file names can be reused between tests.
    TempDir tmp;
    // The stream classes take the converted form of the path, while the directory helper uses the
    // relative name directly.
    AnsiString Name(const std::string& rel) const { return platform::paths::FromNative(tmp / rel); }
};

TEST_F(FileTest, StringListFilesKeepWindows1252AndReadAnyLineEnd) {
    struct Case {
        const char* bytes;
        V lines;
    } cases[] = {
        {"Mem\xF3ria\r\nRedu\xE7\xE3o\r\n", {"Mem\xF3ria", "Redu\xE7\xE3o"}},
        {"unix\nline\n", {"unix", "line"}},
        {"old mac\rline", {"old mac", "line"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        tmp.Write("in.txt", c.bytes);
        TStringList list;
        // The file was written as in.txt, so the lookup has to ignore case even on a
        // case-sensitive file system.
        list.LoadFromFile(Name("IN.TXT"));
        EXPECT_EQ(Lines(list), c.lines) << c.bytes;
    }
    // The explicit length of 9 keeps the text after the NUL, which would otherwise end the string.
    // The line read back has 8 bytes, without the line feed.
    tmp.Write("nul.txt", std::string("nul\0byte\n", 9));
    TStringList nul;
    nul.LoadFromFile(Name("nul.txt"));
    EXPECT_EQ(Lines(nul), (V{std::string("nul\0byte", 8)}));

    TStringList out;
    out.Add("Mem\xF3ria");
    out.Add("\x80 5");
    out.SaveToFile(Name("out.txt"));
    EXPECT_EQ(tmp.Read("out.txt"), "Mem\xF3ria\r\n\x80 5\r\n");
    out.Clear();
    out.SaveToFile(Name("out.txt")); // replaces the old contents
    EXPECT_EQ(tmp.Read("out.txt"), "");
}

TEST_F(FileTest, FileStreamErrorsNameTheFile) {
    TStringList list;
    try {
        list.LoadFromFile(Name("nada.txt"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot open file \"" + Name("nada.txt") + "\". The system cannot find the file specified");
    }
    try {
        // The folder sem does not exist, and creating a file must not create it.
        list.SaveToFile(Name("sem/pasta.txt"));
        FAIL();
    } catch (const EFCreateError& e) {
        // Searching backwards from position 0 matches only at the start, so the system's reason
        // after the file name is left open.
        EXPECT_EQ(e.Message().rfind("Cannot create file \"" + Name("sem/pasta.txt") + "\". ", 0), 0u);
    }
    ::mkdir((tmp / "pasta").c_str(), 0777);
    // POSIX lets a directory be opened for reading, so the stream itself has to refuse it.
    EXPECT_THROW(TFileStream(Name("pasta"), fmOpenRead), EFOpenError);
    // Both are stream errors, as callers catch them.
    EXPECT_THROW(TFileStream(Name("nada"), fmOpenReadWrite), EStreamError);
}

TEST_F(FileTest, ReadAndWriteBufferAreAllOrNothing) {
    tmp.Write("five.bin", "12345");
    {
        TFileStream in(Name("five.bin"), fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(in.Size(), 5);
        char buf[8] = {};
        in.ReadBuffer(buf, 3);
        EXPECT_EQ(std::string(buf, 3), "123");
        try {
            // Only two of the five bytes are left, so asking for three raises an error instead of
            // returning a short read.
            in.ReadBuffer(buf, 3);
            FAIL();
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error");
        }
        // A read-only file refuses writes.
        try {
            in.WriteBuffer("x", 1);
            FAIL();
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream write error");
        }
    }
    {
        TFileStream rw(Name("five.bin"), fmOpenReadWrite);
        // Two before the end of 5 bytes is position 3; writing ABC there gives 123ABC and position
        // 6.
        rw.Seek(-2, soFromEnd);
        rw.WriteBuffer("ABC", 3);
        EXPECT_EQ(rw.Position(), 6);
        // Cutting the file to 4 bytes also pulls the position back from 6, leaving 123A.
        rw.SetSize(4);
        EXPECT_EQ(rw.Position(), 4);
    }
    EXPECT_EQ(tmp.Read("five.bin"), "123A");
}

TEST_F(FileTest, HandleStreamWorksOnAnOpenDescriptorAndLeavesItOpen) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        THandleStream writer(fds[1]);
        // Four bytes fit in the pipe's buffer, so the write does not block although nobody is
        // reading yet.
        writer.WriteBuffer("pipe", 4);
        THandleStream reader(fds[0]);
        char buf[4];
        reader.ReadBuffer(buf, 4);
        EXPECT_EQ(std::string(buf, 4), "pipe");
        EXPECT_EQ(reader.Handle(), fds[0]);
    }
    // Both streams are gone by now, and the write succeeds only while both ends of the pipe are
    // open.
    EXPECT_EQ(::write(fds[1], "x", 1), 1); // still open
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Streams, MemoryAndStringStreamsGrowOnWriteAndSeekFreely) {
    TMemoryStream mem;
    mem.WriteBuffer("abc", 3);
    // Position 5 is past the three bytes held; the next write grows the stream to 6.
    mem.SetPosition(5);
    mem.WriteBuffer("z", 1); // the gap reads as zeros
    EXPECT_EQ(mem.Size(), 6);
    EXPECT_EQ(std::string(static_cast<const char*>(mem.Memory()), 6), std::string("abc\0\0z", 6));
    mem.SetPosition(1);
    char buf[8];
    // From position 1 only 5 of the 6 bytes remain, and Read returns that count without raising.
    EXPECT_EQ(mem.Read(buf, 8), 5);
    EXPECT_EQ(mem.Read(buf, 8), 0);
    // The position goes from 6 to -94, which Seek accepts.
    mem.Seek(-100, soFromCurrent);
    EXPECT_EQ(mem.Read(buf, 1), 0); // before the start reads nothing

    TStringStream str("Mem\xF3ria");
    EXPECT_EQ(str.ReadString(3), "Mem");
    // Writing at position 3 overwrites two bytes and keeps the tail.
    str.WriteString("XY");
    EXPECT_EQ(str.DataString(), "MemXYia");
    str.Seek(0, soFromEnd);
    str.WriteString("!");
    EXPECT_EQ(str.DataString(), "MemXYia!");
    str.SetSize(2);
    EXPECT_EQ(str.Position(), 2);
    EXPECT_EQ(str.DataString(), "Me");

    TMemoryStream copy;
    // The source is still positioned before its start, so a full copy proves that it is rewound.
    EXPECT_EQ(copy.CopyFrom(mem, 0), 6); // 0: the whole source from its start
    EXPECT_EQ(copy.Size(), 6);
    str.SetPosition(0);
    // The source was cut to two bytes, so three cannot be delivered.
    EXPECT_THROW(copy.CopyFrom(str, 3), EReadError);

    TStringList list;
    TStringStream lines("a\nb\r\n");
    list.LoadFromStream(lines);
    EXPECT_EQ(Lines(list), (V{"a", "b"}));
    TMemoryStream saved;
    list.SaveToStream(saved);
    EXPECT_EQ(std::string(static_cast<const char*>(saved.Memory()), size_t(saved.Size())), "a\r\nb\r\n");
}

} // namespace
