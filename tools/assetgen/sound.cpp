/*
 * Synthesises a short chime from decaying sine waves and wraps samples as a WAV file in memory.
 * synthesise_chime picks the notes by family, mixes them in floating point, then scales the mix to
 * its loudest peak and fades the end, so the note levels matter only relative to each other.
 * build_wav writes such samples out at the same kSampleRate.
 */
#include "tools/assetgen/sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/riff.h"

namespace assetgen {

namespace {

struct Note {
    double start;     // seconds
    double frequency; // Hz
    double decay;     // seconds to fall to 1/e
    double level;
};

// Bell-like partials: the fundamental, its octave and a slightly inharmonic upper partial.
struct Partial {
    // decay_scale shortens the note's own decay, so upper partials die away sooner: 0.16 s x 0.35
    // is 0.056 s.
    double ratio, level, decay_scale;
};
constexpr Partial kPartials[] = {{1.0, 1.0, 1.0}, {2.0, 0.35, 0.6}, {2.76, 0.18, 0.35}};

} // namespace

std::vector<int16_t> synthesise_chime(Family family) {
    // Thermal models: a bright rising pair. Matrix models: a lower falling three-note figure.
    const std::vector<Note> notes =
        family == Family::Thermal ? std::vector<Note>{{0.00, 1318.51, 0.16, 0.8}, {0.12, 1760.00, 0.24, 0.9}}
                                  : std::vector<Note>{{0.00, 783.99, 0.14, 0.8},
                                                      {0.13, 587.33, 0.14, 0.8},
                                                      {0.26, 392.00, 0.26, 0.9}};
    const double length = family == Family::Thermal ? 0.60 : 0.80;
    const size_t count = size_t(length * kSampleRate);
    std::vector<double> mixed(count, 0.0);
    for (const Note& n : notes) {
        const size_t first = size_t(n.start * kSampleRate);
        // Each note rings on to the end of the buffer, so later notes add to the tails of earlier
        // ones.
        for (size_t i = first; i < count; ++i) {
            const double t = double(i - first) / kSampleRate;
            const double attack = std::min(1.0, t / 0.004); // no click at the onset
            double v = 0;
            for (const Partial& p : kPartials) {
                v += p.level * std::exp(-t / (n.decay * p.decay_scale)) *
                     std::sin(2.0 * std::numbers::pi * n.frequency * p.ratio * t);
            }
            mixed[i] += n.level * attack * v;
        }
    }
    double peak = 0;
    for (double v : mixed) {
        peak = std::max(peak, std::fabs(v));
    }
    std::vector<int16_t> samples(count);
    // 22050 / 50 is 441 samples, or 20 ms; the factor falls from 441/441 to 1/441 at the last
    // sample.
    const size_t fade = kSampleRate / 50; // the tail ends at silence
    for (size_t i = 0; i < count; ++i) {
        const double tail = i + fade >= count ? double(count - i) / double(fade) : 1.0;
        // Dividing by the peak and halving keeps every sample within about 16384 either way, well
        // inside int16_t.
        samples[i] = int16_t(std::lround(mixed[i] / peak * 0.5 * 32767.0 * tail));
    }
    return samples;
}

std::vector<uint8_t> build_wav(const std::vector<int16_t>& samples) {
    ByteWriter w;
    const size_t riff = w.begin_list("RIFF", "WAVE");
    const size_t fmt = w.begin_chunk("fmt ");
    w.u16(1); // PCM
    w.u16(1); // mono
    w.u32(kSampleRate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
    // 16-bit mono and must change together.
    w.u32(kSampleRate * 2);
    w.u16(2);
    w.u16(16);
    w.end_chunk(fmt);
    const size_t data = w.begin_chunk("data");
    for (int16_t s : samples) {
        w.i16(s);
    }
    w.end_chunk(data);
    w.end_chunk(riff);
    return w.bytes();
}

} // namespace assetgen
