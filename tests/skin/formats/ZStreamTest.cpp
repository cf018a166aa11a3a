// The inflating stream: reading one stream after another from one source, seeking, errors, progress.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "skin/core/acZLibEx.h"
#include "tests/skin/kit/PackWriter.h"

namespace {

using skin::EZDecompressionError;
using skin::TZDecompressionStream;
using skin::testkit::Deflate;
using skin::testkit::StreamOf;

// Exercises the inflating stream over in-memory sources: where it leaves the source, how it seeks,
// which errors it raises and when it reports progress. Text makes compressible data of seven
// letters and Noise makes data that hardly shrinks; both use fixed seeds, so each run sees the
// same bytes. Deflate packs them, StreamOf wraps the result, and ReadAll makes one Read call whose
// result is compared with the original.
std::string Text(size_t n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = char('a' + rng() % 7);
    return s;
}

// Random bytes keep the packed form about as long as the input, so a test can count on several
// blocks of input being needed.
std::string Noise(size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (auto& c : s)
        c = char(rng());
    return s;
}

// Makes a single Read and cuts the buffer to the number of bytes returned, so a short read shows
// as a shorter string and the end of the data as an empty one.
std::string ReadAll(TZDecompressionStream& z, int32_t ask) {
    std::string out(size_t(ask), '\0');
    out.resize(size_t(z.Read(out.data(), ask)));
    return out;
}

TEST(ZDecompressionStream, ReadsConsecutiveStreamsAndLeavesTheSourceRightAfterEach) {
    const std::string a = Text(3000, 1), b = Text(5000, 2);
    const std::string za = Deflate(a), zb = Deflate(b);
    // Whatever follows a stream may already have been read as input, so the source has to be moved
    // back to the exact byte after it. The second stream and the "tail" are there to make an
    // overshoot visible.
    auto source = StreamOf(za + zb + "tail");
    {
        TZDecompressionStream z(*source);
        EXPECT_EQ(ReadAll(z, 10000), a); // asking for more ends at the end of the stream
        EXPECT_TRUE(z.StreamEnded());
    }
    EXPECT_EQ(source->Position(), int64_t(za.size()));
    {
        TZDecompressionStream z(*source);
        EXPECT_EQ(ReadAll(z, int32_t(b.size())), b);
        EXPECT_EQ(ReadAll(z, 1), ""); // reaches the end of the stream: input given back
    }
    EXPECT_EQ(source->Position(), int64_t(za.size() + zb.size()));
}

TEST(ZDecompressionStream, PutsAMovedSourceBackBeforeReading) {
    const std::string a = Noise(100000);
    auto source = StreamOf(Deflate(a));
    TZDecompressionStream z(*source);
    std::string got = ReadAll(z, 70000);
    source->SetPosition(3);
    // The two requests add up to 110000 of 100000 bytes, so this one returns the last 30000.
    // Moving the source in between must neither lose nor repeat a byte.
    got += ReadAll(z, 40000);
    EXPECT_EQ(got, a);
}

TEST(ZDecompressionStream, SeeksForwardByInflatingAndBackOnlyToTheStart) {
    const std::string a = Text(50000);
    auto source = StreamOf(Deflate(a));
    TZDecompressionStream z(*source);
    EXPECT_EQ(ReadAll(z, 100), a.substr(0, 100));
    // An offset of 0 from the current position moves nothing and serves to ask for the position.
    EXPECT_EQ(z.Seek(0, vcl::soFromCurrent), 100);
    EXPECT_EQ(ReadAll(z, 10), a.substr(100, 10));

    EXPECT_EQ(z.Seek(20000, vcl::soFromCurrent), 20110); // more than one 8 KiB block
    EXPECT_EQ(ReadAll(z, 5), a.substr(20110, 5));
    EXPECT_EQ(z.Seek(30000, vcl::soFromBeginning), 30000);
    EXPECT_EQ(ReadAll(z, 5), a.substr(30000, 5));
    EXPECT_EQ(z.Seek(30005, vcl::soFromBeginning), 30005); // where it stands: nothing to do

    // The unpacked length is not known in advance; the rest is inflated to reach the end, and the
    // result is the full length.
    EXPECT_EQ(z.Seek(0, vcl::soFromEnd), 50000);
    // Going back means starting over: the source returns to where the packed data began, here 0,
    // and inflating begins afresh.
    EXPECT_EQ(z.Seek(0, vcl::soFromBeginning), 0);
    EXPECT_EQ(source->Position(), 0);
    EXPECT_EQ(ReadAll(z, 7), a.substr(0, 7));
    EXPECT_EQ(z.Seek(100000, vcl::soFromCurrent), 50000); // past the end stops at the end
}

TEST(ZDecompressionStream, RefusesWritesAndBackwardSeeks) {
    auto source = StreamOf(Deflate(Text(1000)));
    TZDecompressionStream z(*source);
    // Standing at 500 turns one byte back and the absolute position 10 into backward seeks. From
    // the end, only an offset of 0 is accepted, so both -5 and 5 are refused.
    z.Seek(500, vcl::soFromBeginning);
    const struct {
        int64_t offset;
        int origin;
    } cases[] = {
        {-1, vcl::soFromCurrent}, {10, vcl::soFromBeginning}, {-5, vcl::soFromEnd}, {5, vcl::soFromEnd}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
        try {
            z.Seek(c.offset, c.origin);
            ADD_FAILURE() << "no exception";
        } catch (const EZDecompressionError& e) {
            EXPECT_EQ(e.Message(), "Invalid ZStream operation!");
        }
    }
    char byte = 0;
    EXPECT_THROW(z.Write(&byte, 1), EZDecompressionError);
}

TEST(ZDecompressionStream, CorruptDataRaisesZlibsMessageAndCode) {
    const std::string good = Deflate(Text(2000));
    std::string badHeader = good, badSum = good;
    // The low four bits of the first byte name the method; 0x79 makes them 9, where the zlib
    // format has 8 for deflate.
    badHeader[0] = char(0x79);
    // The last byte belongs to the checksum behind the data, and XOR with a non-zero value is sure
    // to change it.
    badSum[badSum.size() - 1] ^= 0x55;
    // zlib's table text for the code, not its detailed message.
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {{badHeader, "header"}, {badSum, "checksum"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = StreamOf(c.bytes);
        TZDecompressionStream z(*source);
        try {
            // Asking for 5000 of 2000 bytes drives the read past the data to the checksum; the bad
            // sum is only found there.
            ReadAll(z, 5000);
            ADD_FAILURE() << "no exception";
        } catch (const EZDecompressionError& e) {
            EXPECT_EQ(e.Message(), "data error");
            EXPECT_EQ(e.ErrorCode(), Z_DATA_ERROR);
        }
    }
}

// The source string is given its length, 9, because it contains zero bytes and would otherwise end
// at the first of them. zlib makes no progress until it gets the dictionary, so calling it again
// with the same input would not help.
TEST(ZDecompressionStream, AStreamNeedingADictionaryRaisesInsteadOfHanging) {
    // Header with FDICT set (0x78 0xBB passes the check), a dictionary id, then data.
    auto source = StreamOf(std::string("\x78\xbb\x00\x00\x00\x01\x4b\x04\x00", 9));
    TZDecompressionStream z(*source);
    try {
        ReadAll(z, 10);
        ADD_FAILURE() << "no exception";
    } catch (const EZDecompressionError& e) {
        EXPECT_EQ(e.ErrorCode(), Z_NEED_DICT);
        EXPECT_EQ(e.Message(), "need dictionary");
    }
}

TEST(ZDecompressionStream, ACutStreamGivesWhatItHasWithoutError) {
    const std::string a = Text(20000);
    const std::string z = Deflate(a);
    auto source = StreamOf(z.substr(0, z.size() / 2));
    TZDecompressionStream d(*source);
    const std::string got = ReadAll(d, 20000);
    EXPECT_LT(got.size(), a.size());
    EXPECT_EQ(got, a.substr(0, got.size()));
    // Running out of input raises nothing, so StreamEnded is how a caller tells a cut stream from
    // a complete one.
    EXPECT_FALSE(d.StreamEnded());
}

TEST(ZDecompressionStream, ReportsProgressAfterEachRefill) {
    const std::string a = Noise(200000); // stored nearly as is: about four 64 KiB blocks of input
    const std::string packed = Deflate(a, 1);
    auto source = StreamOf(packed);
    TZDecompressionStream z(*source);
    std::vector<int64_t> positions;
    z.OnProgress = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, &z);
        positions.push_back(source->Position());
    };
    EXPECT_EQ(ReadAll(z, 300000), a);
    // Rounds up: 200040 packed bytes, for example, would make 4 blocks, three full ones and a
    // short one.
    const size_t blocks = (packed.size() + 65535) / 65536;
    ASSERT_EQ(positions.size(), blocks);
    // The last refill is left out since it ends at the end of the packed data, usually not on a
    // multiple of 65536. Writing i + 1 < blocks also avoids subtracting from an unsigned value.
    for (size_t i = 0; i + 1 < blocks; ++i)
        EXPECT_EQ(positions[i], int64_t(65536 * (i + 1)));
}

} // namespace
