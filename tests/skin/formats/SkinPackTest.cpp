// Packed skins read from packs the kit writes, well-formed and malformed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "skin/core/acSkinPack.h"
#include "skin/core/acZLibEx.h"
#include "tests/skin/kit/PackWriter.h"

namespace {

using skin::TacSkinConvertor;
using skin::testkit::ContentOf;
using skin::testkit::Deflate;
using skin::testkit::Pack;
using skin::testkit::PackEntry;
using skin::testkit::StreamOf;

// Runs the pack reader over packs built in memory and over files on disk, and compares the outcome
// as text. Options and With build a pack and bend one part of it, Entries flattens what the reader
// left in the convertor into one line, and the big table pairs bytes with that line or with an
// exception message. The PackFile tests then cover loading by path: who creates the convertor,
// whether its source is kept, and what a missing or bad file leaves behind.
const char* const kNotAPack = "Loaded data is not a packed skin file";

// Gives for instance "options=o; a.bmp bmp=1; count=1". The count comes from ImageCount and not
// from the list, so a disagreement between the two shows in the text. Missing options read "none",
// which differs from options that are present but empty.
std::string Entries(const TacSkinConvertor& c) {
    std::string s = "options=" + (c.Options ? ContentOf(*c.Options) : std::string("none"));
    for (const auto& item : c.ImageItems)
        s += "; " + item.FileName + (item.IsBitmap ? " bmp=" : "=") + ContentOf(*item.Data);
    return s + "; count=" + std::to_string(c.ImageCount);
}

// A pack that is valid as it stands, so a case that changes one thing in it is refused for that
// one thing.
Pack Options(const std::string& text = "[GLOBALINFO]") {
    Pack p;
    p.Add("Options.dat", text);
    return p;
}

// Takes the pack by value, so the change touches a copy and the result can be chained straight
// into Bytes().
Pack With(Pack p, const std::function<void(Pack&)>& change) {
    change(p);
    return p;
}

struct Case {
    const char* what;
    std::string bytes;
    std::string expected; // entries, or the exception's message
};

TEST(ReadPackedSkin, ReadsEntriesOrRefusesTheData) {
    const std::string long64k(70000, 'x');
    // The cut cases below slice this pack by offset: magic 4 bytes, count 4, name length 4, the
    // name "Options.dat" 11, then the size. So 6 bytes end inside the count, 12 end just before
    // the name, and 8 + 4 + 11 + 2 = 25 end halfway through the size. Dropping the last 3 bytes
    // damages only the stream of a.png, which is why that entry is named in the message.
    const std::string good = Options().Add("a.png", "PNG").Bytes();
    // The stated sizes are set against the 12 bytes of "[GLOBALINFO]": 5 is too small and 500 too
    // large. 0x10000001 is one byte above 256 MiB. In the corrupt stream the two header bytes are
    // valid, and the 0xFF after them announces a reserved block type, so inflating fails at the
    // first block and not at the header.
    const Case cases[] = {
        {"options only", Options().Bytes(), "options=[GLOBALINFO]; count=0"},
        {"options in any case", With(Pack{}, [](Pack& p) { p.Add("options.DAT", "o"); }).Bytes(),
         "options=o; count=0"},
        {"two options entries: the last wins",
         With(Options("first"), [](Pack& p) { p.Add("OPTIONS.dat", "second"); }).Bytes(),
         "options=second; count=0"},
        {"bitmaps by extension in any case",
         Options().Add("a.bmp", "1").Add("B.BMP", "2").Add("c.bmpx", "3").Add("d.png", "4").Bytes(),
         "options=[GLOBALINFO]; a.bmp bmp=1; B.BMP bmp=2; c.bmpx=3; d.png=4; count=4"},
        {"images before the options",
         With(Pack{}, [](Pack& p) { p.Add("x.png", "X").Add("Options.dat", "o"); }).Bytes(),
         "options=o; x.png=X; count=1"},
        {"an empty entry", Options().Add("empty.png", "").Add("next.png", "N").Bytes(),
         "options=[GLOBALINFO]; empty.png=; next.png=N; count=2"},
        {"an entry larger than the input block", Options().Add("big.bmp", long64k).Bytes(),
         "options=[GLOBALINFO]; big.bmp bmp=" + long64k + "; count=1"},
        {"no options", With(Pack{}, [](Pack& p) { p.Add("a.png", "A"); }).Bytes(), kNotAPack},
        {"no entries", Pack{}.Bytes(), kNotAPack},
        {"wrong magic", With(Options(), [](Pack& p) { p.Magic = "ASzF"; }).Bytes(), kNotAPack},
        {"shorter than the magic", "ASz", kNotAPack},
        {"empty", "", kNotAPack},
        {"cut in the count", good.substr(0, 6), kNotAPack},
        {"cut in a name", good.substr(0, 12), kNotAPack},
        {"cut before a size", good.substr(0, 8 + 4 + 11 + 2), kNotAPack},
        {"negative count", With(Options(), [](Pack& p) { p.Count = -1; }).Bytes(), kNotAPack},
        {"huge count", With(Options(), [](Pack& p) { p.Count = 0x7FFFFFFF; }).Bytes(), kNotAPack},
        {"negative name length", With(Options(), [](Pack& p) { p.Entries[0].NameLength = -3; }).Bytes(),
         kNotAPack},
        {"name length past the end",
         With(Options(), [](Pack& p) { p.Entries[0].NameLength = 0x7FFFFFF0; }).Bytes(), kNotAPack},
        {"negative size", With(Options(), [](Pack& p) { p.Entries[0].StatedSize = -1; }).Bytes(), kNotAPack},
        {"size above 256 MiB", With(Options(), [](Pack& p) { p.Entries[0].StatedSize = 0x10000001; }).Bytes(),
         kNotAPack},
        {"stream longer than its size", With(Options(), [](Pack& p) { p.Entries[0].StatedSize = 5; }).Bytes(),
         "Packed skin entry \"Options.dat\" does not match its size"},
        {"stream shorter than its size",
         With(Options(), [](Pack& p) { p.Entries[0].StatedSize = 500; }).Bytes(),
         "Packed skin entry \"Options.dat\" does not match its size"},
        {"stream cut at the end of the data", good.substr(0, good.size() - 3),
         "Packed skin entry \"a.png\" does not match its size"},
        {"size 0 over a stream with data",
         With(Options(), [](Pack& p) { p.Add("z.png", "data").Entries[1].StatedSize = 0; }).Bytes(),
         "Packed skin entry \"z.png\" does not match its size"},
        {"corrupt stream",
         With(Options(),
              [](Pack& p) { p.Entries[0].Compressed = std::string("\x78\x9c\xff\xff\xff\xff", 6); })
             .Bytes(),
         "data error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = StreamOf(c.bytes);
        TacSkinConvertor convertor;
        convertor.SetSource(source.get());
        // There is no flag for success or failure: a pack that loads when it should be refused
        // gives an entries line that cannot equal the expected message, and a wrong refusal fails
        // the other way round.
        try {
            skin::ReadPackedSkin(convertor);
            EXPECT_EQ(Entries(convertor), c.expected);
        } catch (const skin::EZDecompressionError& e) {
            // Only a zlib failure has a code to check besides its text; the corrupt stream case is
            // the one that expects "data error".
            EXPECT_EQ(e.Message(), c.expected);
            EXPECT_EQ(e.ErrorCode(), Z_DATA_ERROR);
            EXPECT_EQ(Entries(convertor), "options=none; count=0");
        } catch (const vcl::Exception& e) {
            EXPECT_EQ(e.Message(), c.expected);
            // A refusal leaves the convertor empty even when earlier entries were sound: with
            // a.png cut short, the options before it had already been readable.
            EXPECT_EQ(Entries(convertor), "options=none; count=0");
        }
        EXPECT_EQ(convertor.Source(), source.get()); // the caller's stream is left to the caller
    }
}

TEST(ReadPackedSkin, ReadsTheSourceFromItsStartAgain) {
    auto source = StreamOf(Options("one").Add("i.png", "I").Bytes());
    // Position 9 lies past the 4-byte magic and the 4-byte count, so reading from there could not
    // find a pack. The second read starts with the source wherever the first left it, and must
    // replace the entries: adding to them would give count=2.
    source->SetPosition(9);
    TacSkinConvertor convertor;
    convertor.SetSource(source.get());
    skin::ReadPackedSkin(convertor);
    skin::ReadPackedSkin(convertor);
    EXPECT_EQ(Entries(convertor), "options=one; i.png=I; count=1");
}

class PackFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the directory unique, so tests running in parallel
        // do not overwrite or delete one another's files.
        dir = std::filesystem::temp_directory_path() /
              ("skinpack_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before its path is handed out.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    std::filesystem::path dir;
};

TEST_F(PackFile, LoadsAFileIntoANewOrAClearedConvertor) {
    const std::string path = Write("Skin.asz", Options("o").Add("a.BMP", "b").Bytes());
    std::unique_ptr<TacSkinConvertor> convertor;
    // The pointer starts out null and the loader fills it. The last argument decides what happens
    // to the source afterwards: with true it is gone, with false, as in the second load below, it
    // stays open and set.
    skin::LoadPackedSkinFile(path, convertor, true);
    ASSERT_TRUE(convertor);
    EXPECT_EQ(Entries(*convertor), "options=o; a.BMP bmp=b; count=1");
    EXPECT_EQ(convertor->Source(), nullptr);

    TacSkinConvertor* same = convertor.get();
    // The same object is reused, and a.BMP from the first pack must not survive in it.
    skin::LoadPackedSkinFile(Write("Two.asz", Options("p").Bytes()), convertor, false);
    EXPECT_EQ(convertor.get(), same);
    EXPECT_EQ(Entries(*convertor), "options=p; count=0");
    ASSERT_NE(convertor->Source(), nullptr);
    EXPECT_EQ(convertor->Source()->Size(), int64_t(Options("p").Bytes().size()));
}

TEST_F(PackFile, AMissingFileChangesNothing) {
    std::unique_ptr<TacSkinConvertor> none;
    skin::LoadPackedSkinFile((dir / "absent.asz").string(), none, true);
    EXPECT_FALSE(none);

    auto convertor = std::make_unique<TacSkinConvertor>();
    // With the file absent, even a convertor that already holds data is left as it was, not
    // cleared first.
    convertor->Options = StreamOf("kept");
    skin::LoadPackedSkinFile((dir / "absent.asz").string(), convertor, true);
    EXPECT_EQ(ContentOf(*convertor->Options), "kept");
}

TEST_F(PackFile, ABadFileRaisesAndTheConvertorStaysUsable) {
    std::unique_ptr<TacSkinConvertor> convertor;
    // The convertor is created before the contents are judged, so the pointer is set although the
    // call throws. The next load reuses that object.
    EXPECT_THROW(skin::LoadPackedSkinFile(Write("bad.asz", "nothing"), convertor, true), vcl::Exception);
    ASSERT_TRUE(convertor);
    skin::LoadPackedSkinFile(Write("good.asz", Options("g").Bytes()), convertor, true);
    EXPECT_EQ(Entries(*convertor), "options=g; count=0");
}

} // namespace
