/*
 * Checks the WAV file of each listed model for its format, length, loudness and quiet ends. A
 * second test requires models of one family to share the same bytes and the two families to
 * differ. Both read whole files into memory, and the first walks the nested chunks to find the
 * format and the samples.
 */
#include <cmath>
#include <map>

#include "tests/assets/AssetFiles.h"
#include "tools/assetgen/recipes.h"

using namespace assets_test;

namespace {

std::vector<assetgen::Model> models() {
    return assetgen::load_models(std::string(FERRINAX_ASSETS_SOURCE_DIR) + "/recipes/models.txt");
}

} // namespace

TEST(ModelSounds, ArePcmWaveChimes) {
    for (const auto& m : models()) {
        SCOPED_TRACE(m.name);
        const auto b = read_file(program_folder() / "Modelos" / (m.name + ".wav"));
        const auto riff = chunks(b, 0, b.size());
        ASSERT_EQ(riff.size(), 1u);
        ASSERT_EQ(riff[0].id, "RIFF");
        ASSERT_EQ(riff[0].type, "WAVE");
        const auto inner = chunks(b, riff[0].data, riff[0].data + riff[0].size);
        const Chunk* fmt = find(inner, "fmt ");
        const Chunk* data = find(inner, "data");
        ASSERT_TRUE(fmt && data);
        ASSERT_GE(fmt->size, 16u);
        // The fields read from here lie at offsets 0 to 15 of the chunk, hence the minimum size of
        // 16 above.
        const size_t f = fmt->data;
        const uint16_t channels = u16(b, f + 2), bits = u16(b, f + 14), align = u16(b, f + 12);
        const uint32_t rate = u32(b, f + 4);
        EXPECT_EQ(u16(b, f), 1u); // PCM
        EXPECT_EQ(channels, 1u);
        EXPECT_EQ(bits, 16u);
        EXPECT_EQ(align, channels * bits / 8);
        // Bytes per second: at 22050 samples per second and 2 bytes each, the field must hold
        // 44100.
        EXPECT_EQ(u32(b, f + 8), rate * align);
        ASSERT_GE(rate, 8000u);
        ASSERT_EQ(data->size % align, 0u);

        const size_t count = data->size / 2;
        const double seconds = double(count) / rate;
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 2.0);
        int peak = 0;
        for (size_t i = 0; i < count; ++i) {
            // The cast to int16_t restores the sign, so FFFF counts as -1. Widening to int before
            // abs lets -32768 become 32768.
            peak = std::max(peak, std::abs(int(int16_t(u16(b, data->data + 2 * i)))));
        }
        EXPECT_GT(peak, 3000);  // audible
        EXPECT_LT(peak, 32767); // not clipped
        // Starts and ends at silence, so it does not click.
        EXPECT_LT(std::abs(int(int16_t(u16(b, data->data)))), 200);
        EXPECT_LT(std::abs(int(int16_t(u16(b, data->data + data->size - 2)))), 200);
    }
}

TEST(ModelSounds, EachFamilyHasItsOwnChime) {
    std::map<assetgen::Family, std::vector<uint8_t>> chime;
    for (const auto& m : models()) {
        SCOPED_TRACE(m.name);
        const auto b = read_file(program_folder() / "Modelos" / (m.name + ".wav"));
        // emplace inserts only for a family not seen yet; later models are compared with that
        // first file.
        auto [it, first] = chime.emplace(m.family, b);
        if (!first) {
            EXPECT_EQ(it->second, b);
        }
    }
    ASSERT_EQ(chime.size(), 2u);
    EXPECT_NE(chime[assetgen::Family::Thermal], chime[assetgen::Family::Matrix]);
}
