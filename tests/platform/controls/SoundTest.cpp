/*
 * Checks the WAVE reader and the calls that play sounds. Wav builds the bytes of a file field by
 * field, so a test can break one property and leave the others right. Those bytes go directly to
 * ParseWav, or reach PlaySoundA or sndPlaySoundA through a file, a resource or memory. The playing
 * tests then read the sound log, where each attempt leaves an entry with its flags, its outcome
 * and the size of its data.
 */
#include "platform/rtl/Resources.h"
#include "tests/platform/controls/ControlsTest.h"

#include <fstream>
#include <unistd.h>

using namespace ctltest;

namespace {

// A WAVE file: a format chunk (of `fmtSize` bytes) and a data chunk announcing `announced` bytes and
// holding `present` of them, in the order asked.
struct Wav {
    // The tests fill these members by position, so their order is part of how the struct is used.
    // Wav{1, 2, 44100, 16} is PCM, stereo, 44100 samples a second and 16 bits.
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 8;
    int align = -1; // -1: channels * bits / 8
    uint32_t fmtSize = 16;
    // Kept apart so that a file can promise more data than it holds.
    uint32_t announced = 100, present = 100;
    bool dataFirst = false;
    bool extraChunk = false; // an odd-sized chunk the reader skips, before the data
    const char* riff = "RIFF";

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        // WAVE numbers are little-endian, so the low byte goes first.
        auto u16 = [&](uint32_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        auto id = [&](const char* s) {
            for (int i = 0; i < 4; ++i) {
                b.push_back(uint8_t(s[i]));
            }
        };
        auto fmt = [&] {
            id("fmt ");
            u32(fmtSize);
            // The bytes of one sample across the channels: 2 channels of 16 bits give 4. The byte
            // rate below is computed from it, so at 44100 samples a second it is 176400, stored as
            // the words 0xB110 and 2.
            const uint32_t blockAlign = uint32_t(align >= 0 ? align : channels * bits / 8);
            const uint32_t fields[] = {tag,
                                       channels,
                                       rate & 0xFFFF,
                                       rate >> 16,
                                       (rate * blockAlign) & 0xFFFF,
                                       (rate * blockAlign) >> 16,
                                       blockAlign,
                                       bits};
            // The sixteen bytes of the format, cut or padded to the chunk's size.
            for (uint32_t at = 0; at < fmtSize; ++at) {
                // Eight words make sixteen bytes. With a chunk size of 18 the last two bytes come
                // out as 0, and with 14 the bits per sample are missing.
                const uint32_t word = at / 2 < std::size(fields) ? fields[at / 2] : 0;
                b.push_back(uint8_t(at % 2 ? word >> 8 : word));
            }
        };
        auto data = [&] {
            id("data");
            u32(announced);
            for (uint32_t i = 0; i < present; ++i) {
                b.push_back(uint8_t(128 + i % 7));
            }
            // RIFF chunks start at even offsets, so odd data gets one more byte that the chunk's
            // size does not count.
            if (present % 2) {
                b.push_back(0);
            }
        };
        id(riff);
        u32(0); // size, below
        id("WAVE");
        if (dataFirst) {
            data();
            fmt();
        } else {
            fmt();
            if (extraChunk) {
                id("LIST");
                // The size says 3 while four bytes follow, the last being the padding. A reader
                // that skips only 3 would miss the next chunk.
                u32(3);
                for (uint8_t c : {'a', 'b', 'c', '\0'}) {
                    b.push_back(c);
                }
            }
            data();
        }
        // The RIFF size leaves out the eight bytes of the identifier and the size itself. It is
        // known only now, so it is written over the zero put at offset 4: a default Wav has 144
        // bytes and stores 136.
        const uint32_t size = uint32_t(b.size() - 8);
        for (int i = 0; i < 4; ++i) {
            b[size_t(4 + i)] = uint8_t(size >> (8 * i));
        }
        return b;
    }
};

class SoundTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        path_ = ::testing::TempDir() + "som_" + std::to_string(getpid()) + ".wav";
        // Each test starts with a valid file at path_; one that needs a bad file overwrites it.
        Write(Wav{}.Bytes());
    }
    void TearDown() override {
        ControlsTest::TearDown();
        unlink(path_.c_str());
    }
    void Write(const std::vector<uint8_t>& bytes) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    static std::vector<platform::sound::SoundRecord> Log() { return platform::testing::Sounds(); }

    std::string path_;
};

} // namespace

TEST_F(SoundTest, WavReaderTakesPcmAndRefusesTheRest) {
    struct Case {
        const char* what;
        Wav wav;
        // Also decides the outcome: a null pointer means the file must be read, and a text means
        // it must be refused with just that message.
        const char* error; // nullptr: read
        // For the file cut short, 102 bytes are present and a stereo 16-bit sample takes 4, so 25
        // whole samples remain, which is 100 bytes.
        size_t dataBytes;
    } cases[] = {
        {"8-bit mono", Wav{}, nullptr, 100},
        {"16-bit stereo", Wav{1, 2, 44100, 16, -1, 16, 400, 400}, nullptr, 400},
        {"a longer format chunk and a chunk to skip", Wav{1, 1, 8000, 8, -1, 18, 50, 50, false, true},
         nullptr, 50},
        {"data cut short keeps whole samples", Wav{1, 2, 44100, 16, -1, 16, 1000, 102}, nullptr, 100},
        {"not RIFF", Wav{1, 1, 22050, 8, -1, 16, 100, 100, false, false, "RIFX"}, "not a WAV file", 0},
        {"compressed", Wav{2, 1, 22050, 4, 256}, "not PCM", 0},
        {"24-bit", Wav{1, 1, 22050, 24}, "unsupported PCM format", 0},
        {"three channels", Wav{1, 3, 22050, 8}, "unsupported PCM format", 0},
        {"wrong block size", Wav{1, 2, 22050, 16, 2}, "unsupported PCM format", 0},
        {"no rate", Wav{1, 1, 0, 8}, "unsupported PCM format", 0},
        {"data first", Wav{1, 1, 22050, 8, -1, 16, 100, 100, true}, "data before format", 0},
        {"short format chunk", Wav{1, 1, 22050, 8, -1, 14}, "bad format chunk", 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = c.wav.Bytes();
        platform::sound::PcmClip clip;
        std::string error;
        const bool read = platform::sound::ParseWav(bytes.data(), bytes.size(), clip, error);
        EXPECT_EQ(read, c.error == nullptr) << c.what << ": " << error;
        if (read) {
            EXPECT_EQ(clip.data.size(), c.dataBytes) << c.what;
            EXPECT_EQ(clip.channels, c.wav.channels) << c.what;
            EXPECT_EQ(clip.bitsPerSample, c.wav.bits) << c.what;
            EXPECT_EQ(uint32_t(clip.samplesPerSecond), c.wav.rate) << c.what;
        } else {
            EXPECT_EQ(error, c.error) << c.what;
            // A refused file must not leave part of its data in the clip.
            EXPECT_TRUE(clip.data.empty()) << c.what;
        }
    }
    // Whatever is cut off, the reader answers without reading past the end.
    const std::vector<uint8_t> good = Wav{1, 2, 44100, 16, -1, 18, 40, 40, false, true}.Bytes();
    for (size_t n = 0; n < good.size(); ++n) {
        // Each prefix gets a vector of its own, so the bytes cut off do not simply lie behind it
        // in memory. A cut inside the data may still be read, so only a refusal is checked, and
        // that must carry a message.
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        platform::sound::PcmClip clip;
        std::string error;
        if (!platform::sound::ParseWav(cut.data(), cut.size(), clip, error)) {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
}

TEST_F(SoundTest, PlayingAFileIsRecordedWithItsFlagsAndItsFormat) {
    EXPECT_TRUE(sndPlaySoundA(path_.c_str(), SND_ASYNC | SND_NODEFAULT));
    const int64_t before = platform::clock::NowMs();
    // SND_SYNC would wait for the end of the sound, so the clock is compared before and after the
    // call.
    EXPECT_TRUE(PlaySoundA(path_.c_str(), nullptr, SND_FILENAME | SND_SYNC));
    EXPECT_EQ(platform::clock::NowMs(), before) << "without audio nothing is waited for";
    const auto log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].api, "sndPlaySound");
    EXPECT_EQ(log[0].sound, path_);
    EXPECT_EQ(log[0].flags, uint32_t(SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(log[0].played);
    EXPECT_EQ(log[0].channels, 1);
    EXPECT_EQ(log[0].samplesPerSecond, 22050);
    EXPECT_EQ(log[0].bitsPerSample, 8);
    EXPECT_EQ(log[0].dataBytes, 100u);
    EXPECT_EQ(log[1].api, "PlaySound");
    EXPECT_EQ(log[1].flags, uint32_t(SND_FILENAME | SND_SYNC));
    EXPECT_TRUE(log[1].played);
}

TEST_F(SoundTest, ABadOrMissingSoundFailsAndBeepsUnlessToldNotTo) {
    // Twelve bytes, as many as the RIFF header takes, so the file is refused for its content and
    // not for being too short to hold one.
    Write({'n', 'a', 'o', ' ', 'e', ' ', 's', 'o', 'm', '!', '!', '!'});
    struct Case {
        std::string sound;
        UINT flags;
        const char* error;
    } cases[] = {
        {path_, SND_ASYNC, "not a WAV file"},
        {path_, SND_ASYNC | SND_NODEFAULT, "not a WAV file"},
        {path_ + ".nada", SND_SYNC, "file not found"},
        {path_ + ".nada", SND_SYNC | SND_NODEFAULT, "file not found"},
    };
    for (const Case& c : cases) {
        platform::sound::ClearSoundLog();
        EXPECT_FALSE(sndPlaySoundA(c.sound.c_str(), c.flags)) << c.flags;
        const auto log = Log();
        // Without SND_NODEFAULT the failed sound is followed by the default one, which makes a
        // second entry. The call still returns FALSE, since the sound asked for was not played.
        ASSERT_EQ(log.size(), (c.flags & SND_NODEFAULT) ? 1u : 2u) << c.flags;
        EXPECT_FALSE(log[0].played);
        EXPECT_EQ(log[0].error, c.error);
        if (log.size() == 2) {
            EXPECT_TRUE(log[1].played) << "the default sound instead";
            EXPECT_EQ(log[1].sound, "0x0");
        }
    }
}

TEST_F(SoundTest, AliasesResourcesMemoryAndBeeps) {
    const std::vector<uint8_t> wav = Wav{1, 2, 44100, 16, -1, 16, 400, 400}.Bytes();
    // "#5" is the textual form of the integer identifier 5, which MAKEINTRESOURCEA(5) passes
    // below.
    platform::res::Add("WAVE", "#5", wav);
    EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCEA(5), nullptr, SND_RESOURCE | SND_ASYNC));
    // With SND_MEMORY the first parameter points at the file's bytes and not at a name. The call
    // is asynchronous, so wav has to stay alive after it returns.
    EXPECT_TRUE(PlaySoundA(reinterpret_cast<LPCSTR>(wav.data()), nullptr, SND_MEMORY | SND_ASYNC));
    EXPECT_TRUE(PlaySoundA("SystemAsterisk", nullptr, SND_ALIAS | SND_ASYNC));
    EXPECT_FALSE(PlaySoundA("NaoExiste", nullptr, SND_ALIAS | SND_NODEFAULT));
    EXPECT_FALSE(PlaySoundA(MAKEINTRESOURCEA(6), nullptr, SND_RESOURCE | SND_NODEFAULT));
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(sndPlaySoundA(nullptr, 0)) << "stops whatever plays";
    const auto log = Log();
    // Seven calls give six entries, because a null sound only stops playing and is not logged. The
    // two calls that fail pass SND_NODEFAULT, so no default sound adds to the count.
    ASSERT_EQ(log.size(), 6u);
    // The largest size_t, which no real sound can have, marks the rows where only some data is
    // required.
    constexpr size_t kTone = size_t(-1);
    struct Row {
        const char* api;
        // The alias is logged as the beep it stands for: "SystemAsterisk" appears as 0x40, the
        // value of MB_ICONASTERISK, in the same form as the 0x30 of the MessageBeep call.
        const char* sound;
        bool played;
        size_t dataBytes; // kTone: the system's own short sound
    } rows[] = {
        {"PlaySound", "#5", true, 400},     {"PlaySound", "(memory)", true, 400},
        {"PlaySound", "0x40", true, kTone}, {"PlaySound", "NaoExiste", false, 0},
        {"PlaySound", "#6", false, 0},      {"MessageBeep", "0x30", true, kTone},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(log[i].api, rows[i].api) << i;
        EXPECT_EQ(log[i].sound, rows[i].sound) << i;
        EXPECT_EQ(log[i].played, rows[i].played) << i;
        if (rows[i].dataBytes == kTone) {
            EXPECT_GT(log[i].dataBytes, 0u) << i;
        } else {
            EXPECT_EQ(log[i].dataBytes, rows[i].dataBytes) << i;
        }
    }
}
