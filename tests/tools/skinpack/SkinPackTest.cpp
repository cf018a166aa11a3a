// The skin packer, as the build uses it (the tool) and as a library.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/platform/rtl/TempDir.h"
#include "tools/skinpack/skinpack.h"

namespace fs = std::filesystem;
using skinpack::Entry;

namespace {

using Bytes = std::vector<uint8_t>;

// The shell runs the line, so callers can add redirections such as "2>/dev/null". Nothing is
// quoted here, which means the paths passed in must not contain spaces. Zero means success.
int run(const std::string& args) {
    return std::system((std::string(SKINPACK_EXE) + " " + args).c_str());
}

// Reads one level only. The map sorts by name, so two folders can be compared with == whatever
// order the system lists them in, and the list test takes its expected order from it.
std::map<std::string, Bytes> folder_files(const fs::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& item : fs::directory_iterator(dir)) {
        files[item.path().filename().string()] = skinpack::read_file(item.path());
    }
    return files;
}

// The bytes 2C 01 00 00 give 300. Each byte is widened before the shift, since shifting a promoted
// int by 24 could reach the sign bit. at() throws on a short buffer instead of reading past it.
uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

// One entry read with zlib alone: where its stream ends is where zlib says it ends.
struct RawEntry {
    std::string name;
    // The unpacked size as the pack states it, kept apart from the length that inflate really
    // gives.
    uint32_t size = 0;
    Bytes data;
    // Offsets into the whole pack; the end is one past the last byte of the stream.
    size_t stream_begin = 0, stream_end = 0;
};

// After the magic and the count, entries start at offset 8: name length, name, unpacked size, zlib
// stream. The pack stores no compressed length, so the next entry can be found only by asking zlib
// how much input it used. The checks are EXPECT because gtest's ASSERT macros need a function that
// returns void.
std::vector<RawEntry> read_raw(const Bytes& b) {
    std::vector<RawEntry> entries;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "ASzf");
    const uint32_t count = le32(b, 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        RawEntry e;
        const uint32_t length = le32(b, at);
        e.name.assign(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 4 + length));
        at += 4 + length;
        e.size = le32(b, at);
        at += 4;
        e.stream_begin = at;
        // The 16 spare bytes let a stream slightly longer than its stated size finish, so the
        // mismatch shows as a wrong length. They also give an empty entry a real output buffer.
        e.data.resize(e.size + 16);
        z_stream z{};
        EXPECT_EQ(inflateInit(&z), Z_OK);
        z.next_in = const_cast<Bytef*>(b.data() + at);
        // All the rest of the pack is offered as input; inflate stops by itself at the end of this
        // stream.
        z.avail_in = uInt(b.size() - at);
        z.next_out = e.data.data();
        z.avail_out = uInt(e.data.size());
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << e.name;
        e.data.resize(z.total_out);
        // Moves past exactly the bytes this stream used, to the name length of the next entry.
        at += z.total_in;
        inflateEnd(&z);
        e.stream_end = at;
        entries.push_back(e);
    }
    EXPECT_EQ(at, b.size()) << "bytes after the last entry";
    return entries;
}

} // namespace

// Takes a folder through all three modes of the tool. The steps depend on each other, so each exit
// status is asserted before the next result is used.
TEST(SkinPackTool, PackListUnpackGiveBackEveryFileByteForByte) {
    TempDir dir;
    ASSERT_EQ(run(std::string("pack ") + TESTSKIN_DIR + " " + (dir / "skin.asz")), 0);
    ASSERT_EQ(run("list " + (dir / "skin.asz") + " > " + (dir / "list.txt")), 0);
    ASSERT_EQ(run("unpack " + (dir / "skin.asz") + " " + (dir / "out")), 0);

    const auto original = folder_files(TESTSKIN_DIR);
    // Guards against a wrong folder path, where two nearly empty results would agree and prove
    // nothing.
    ASSERT_GT(original.size(), 5u);
    EXPECT_EQ(folder_files(dir / "out"), original);

    // Options.dat is listed first whatever its place in the alphabet; the other files follow in
    // the map's order, each with a tab and its unpacked size.
    std::string expected_list = "Options.dat\t" + std::to_string(original.at("Options.dat").size()) + "\n";
    for (const auto& [name, bytes] : original) {
        if (name != "Options.dat") {
            expected_list += name + "\t" + std::to_string(bytes.size()) + "\n";
        }
    }
    EXPECT_EQ(dir.Read("list.txt"), expected_list);
}

// Fails if anything that varies between runs, such as directory order or a time, gets into the
// pack.
TEST(SkinPackTool, TheSameFolderAlwaysPacksToTheSameBytes) {
    TempDir dir;
    ASSERT_EQ(run(std::string("pack ") + THEFROG_DIR + " " + (dir / "a.asz")), 0);
    ASSERT_EQ(run(std::string("pack ") + THEFROG_DIR + " " + (dir / "b.asz")), 0);
    const Bytes a = skinpack::read_file(dir / "a.asz");
    EXPECT_EQ(a, skinpack::read_file(dir / "b.asz"));
    // The program folder's skin is that same packing of the folder form kept in the build tree.
    EXPECT_EQ(a, skinpack::read_file(THEFROG_ASZ));
}

// Checks the format without the library's own unpacker, so a mistake made in the same way by both
// pack and unpack cannot cancel out.
TEST(SkinPackLayout, NamesSizesAndStreamsReadWithZlibAlone) {
    const Bytes packed = skinpack::read_file(THEFROG_ASZ);
    const auto files = folder_files(THEFROG_DIR);
    const auto entries = read_raw(packed);
    ASSERT_EQ(le32(packed, 4), files.size());
    ASSERT_EQ(entries.size(), files.size());
    EXPECT_EQ(entries[0].name, "Options.dat");
    for (size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(files.count(e.name));
        EXPECT_EQ(e.size, files.at(e.name).size());
        EXPECT_EQ(e.data, files.at(e.name));
        // RFC 1950 header of the strongest compression: deflate, 32K window, level 9, valid check bits.
        EXPECT_EQ(packed[e.stream_begin], 0x78);
        // The two bytes read as 0x78DA, which is 30938 or 31 times 998; zlib requires the header
        // to be a multiple of 31.
        EXPECT_EQ(packed[e.stream_begin + 1], 0xDA);
        // Entry 0 is Options.dat, which stands outside the name order, so the first pair compared
        // is 1 and 2. The strict comparison also rules out two equal names.
        if (i > 1) {
            EXPECT_LT(entries[i - 1].name, e.name) << "entries after Options.dat are in name order";
        }
        if (e.name != "Options.dat") {
            EXPECT_EQ(e.name,
                      [](std::string s) {
                          std::transform(s.begin(), s.end(), s.begin(), ::toupper);
                          return s;
                      }(e.name))
                << "image names are stored in upper case";
        }
    }
}

// An entry with no data still has a name, a size of zero and a stream, and must not be dropped.
// The order of the entries is kept as well.
TEST(SkinPackLibrary, EmptyEntriesAndAnOptionsOnlyPackRoundTrip) {
    const std::vector<Entry> entries = {{"Options.dat", {'[', 'A', ']'}}, {"EMPTY.BMP", {}}};
    const auto back = skinpack::unpack(skinpack::pack(entries));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "Options.dat");
    EXPECT_EQ(back[0].data, entries[0].data);
    EXPECT_EQ(back[1].name, "EMPTY.BMP");
    EXPECT_TRUE(back[1].data.empty());
}

TEST(SkinPackLibrary, RefusesDamagedData) {
    // Options.dat comes first, so its fields have fixed places: name length at 8, name at 12, size
    // at 23 and stream at 27. The size 300 is stored as 2C 01 00 00.
    const Bytes good = skinpack::pack({{"Options.dat", Bytes(300, 'x')}, {"A.BMP", Bytes(50, 'y')}});
    struct Case {
        const char* what;
        Bytes data;
    };
    std::vector<Case> cases;
    // Every case starts again from the good pack, so each has one kind of damage only.
    Bytes b = good;
    b[0] = 'X';
    cases.push_back({"wrong magic", b});
    // Six bytes hold the magic and only half of the entry count.
    cases.push_back({"cut inside the header", Bytes(good.begin(), good.begin() + 6)});
    cases.push_back({"cut inside a stream", Bytes(good.begin(), good.end() - 5)});
    b = good;
    b.push_back(0);
    cases.push_back({"bytes after the last entry", b});
    b = good;
    // All bits set is -1 when read as a signed number and over four billion when read as unsigned;
    // both must be refused.
    b[4] = 0xFF, b[5] = 0xFF, b[6] = 0xFF, b[7] = 0xFF;
    cases.push_back({"negative entry count", b});
    b = good;
    b[4] = 3;
    cases.push_back({"more entries than there are", b});
    b = good;
    // Turns 300 into 301. The later subtraction gives 299, so both directions of a mismatch are
    // covered.
    b[8 + 4 + 11] += 1; // stated size of Options.dat one larger than its stream
    cases.push_back({"stream shorter than its size", b});
    b = good;
    b[8 + 4 + 11] -= 1;
    cases.push_back({"stream longer than its size", b});
    b = good;
    // Sets the highest byte, which makes the stated size 2130706732, about two gigabytes from a
    // stream of a few bytes.
    b[8 + 4 + 11 + 3] = 0x7F; // a size no stream of this length can give
    cases.push_back({"impossible size", b});
    b = good;
    b[8 + 4 + 11 + 4 + 5] ^= 0xFF;
    cases.push_back({"corrupt deflate data", b});
    for (const Case& c : cases) {
        EXPECT_THROW(skinpack::unpack(c.data), skinpack::PackError) << c.what;
    }
}

// The names cover a parent path, both kinds of slash, a drive prefix, the parent folder itself and
// an empty name. It does not matter which of the three calls throws, as long as nothing reaches
// the disk.
TEST(SkinPackLibrary, UnpackNeverWritesOutsideItsFolder) {
    TempDir dir;
    for (const char* name : {"../evil", "a/b", "a\\b", "C:x", "..", ""}) {
        const std::vector<Entry> entries = {{"Options.dat", {'x'}}, {name, {'y'}}};
        EXPECT_THROW(skinpack::write_folder(skinpack::unpack(skinpack::pack(entries)), dir / "out"),
                     skinpack::PackError)
            << name;
        // The valid Options.dat comes before the bad name, so writing entries one by one would
        // already have created the folder.
        EXPECT_FALSE(fs::exists(dir / "out")) << "nothing is written before every name is checked";
        EXPECT_FALSE(fs::exists(dir / "evil"));
    }
    // With equal names, the second file would silently replace the first. This calls write_folder
    // directly, so the check must be in that function.
    const std::vector<Entry> twice = {{"A.BMP", {'1'}}, {"A.BMP", {'2'}}};
    EXPECT_THROW(skinpack::write_folder(twice, dir / "out"), skinpack::PackError);
}

// The steps build on one folder, and their order matters: Options.dat is added before the
// subfolder case, so that the subfolder is the only reason left to refuse.
TEST(SkinPackTool, RefusesAFolderThatIsNoSkin) {
    TempDir dir;
    dir.Write("src/A.BMP", "x");
    EXPECT_NE(run((dir / "src") + " 2>/dev/null"), 0) << "no mode";
    EXPECT_NE(run("pack " + (dir / "src") + " " + (dir / "a.asz") + " 2>/dev/null"), 0) << "no Options.dat";
    dir.Write("src/Options.dat", "[GLOBALINFO]");
    dir.Write("src/sub/B.BMP", "x");
    EXPECT_NE(run("pack " + (dir / "src") + " " + (dir / "a.asz") + " 2>/dev/null"), 0) << "a subfolder";
    EXPECT_FALSE(fs::exists(dir / "a.asz"));
}
