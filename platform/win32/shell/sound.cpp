// Sounds: PCM WAV files and the message beeps, heard through the display backend's audio when it has some
// and recorded in the sound log either way.
#include "platform/win32/shell/mmsystem.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Resources.h"
#include "platform/win32/dialogs/dialogs.h"
#include "platform/win32/user/backend.h"
#include "platform/win32/user/user.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <strings.h>

namespace platform::sound {
namespace {

// Both accessors hold function-local statics, so the log and its lock exist from their first use,
// even if that comes during another file's static initialisation.
std::mutex& LogLock() {
    static std::mutex m;
    return m;
}
// Call this only with LogLock held, and keep the returned reference no longer than the lock.
std::vector<SoundRecord>& Log() {
    static std::vector<SoundRecord> log;
    return log;
}

// Assembles little-endian fields byte by byte, so an odd address inside a WAV block is fine and
// the host's byte order does not matter.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void Record(SoundRecord r) {
    std::lock_guard lock(LogLock());
    Log().push_back(std::move(r));
}

void Fill(SoundRecord& r, const PcmClip& clip) {
    r.channels = clip.channels;
    r.samplesPerSecond = clip.samplesPerSecond;
    r.bitsPerSample = clip.bitsPerSample;
    r.dataBytes = clip.data.size();
}

// The 64-bit product matters: with 32 bits, size times 1000 would overflow at about 2.1 MB of
// samples. A clip whose format is still empty gives 0 instead of dividing by zero. Milliseconds
// round down: 3307 bytes at 22050 bytes per second last 149.
int64_t DurationMs(const PcmClip& clip) {
    const int64_t perSecond = int64_t(clip.samplesPerSecond) * clip.channels * (clip.bitsPerSample / 8);
    return perSecond > 0 ? int64_t(clip.data.size()) * 1000 / perSecond : 0;
}

// Hands WAV bytes to the display backend's audio; a synchronous sound waits for its length there.
void Hear(const std::vector<uint8_t>& wav, const PcmClip& clip, bool wait) {
    // The wait happens only if the backend took the sound, so without audio a synchronous call
    // returns at once.
    if (platform::user::PlayWav(wav.data(), wav.size()) && wait) {
        platform::clock::Sleep(uint32_t(DurationMs(clip)));
    }
}

void Silence() {
    platform::user::StopSound();
}

// Builds the reverse of what ParseWav reads: a RIFF header, a 16-byte format chunk with tag 1
// (PCM), then the samples.
std::vector<uint8_t> WavBytes(const PcmClip& clip) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(v >> (8 * i)));
        }
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto id = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    const uint16_t align = uint16_t(clip.channels * clip.bitsPerSample / 8);
    id("RIFF");
    // The RIFF size leaves out its own 8 header bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, so a 3307-byte clip announces 3343.
    u32(uint32_t(36 + clip.data.size()));
    id("WAVE");
    id("fmt ");
    u32(16);
    u16(1);
    u16(uint16_t(clip.channels));
    u32(uint32_t(clip.samplesPerSecond));
    u32(uint32_t(clip.samplesPerSecond) * align);
    u16(align);
    u16(uint16_t(clip.bitsPerSample));
    id("data");
    u32(uint32_t(clip.data.size()));
    out.insert(out.end(), clip.data.begin(), clip.data.end());
    return out;
}

// A short tone standing for a system sound; each beep type has its own pitch.
PcmClip Tone(UINT type) {
    double hz = 880.0;
    // Only the icon bits choose the pitch. MB_OK and unlisted values keep 880 Hz.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        hz = 330.0;
        break;
    case MB_ICONQUESTION:
        hz = 660.0;
        break;
    case MB_ICONEXCLAMATION:
        hz = 520.0;
        break;
    case MB_ICONASTERISK:
        hz = 990.0;
        break;
    default:
        break;
    }
    PcmClip clip;
    clip.channels = 1;
    clip.samplesPerSecond = 22050;
    clip.bitsPerSample = 8;
    // 150 ms at 22050 Hz is 3307 samples, one byte each.
    const int n = clip.samplesPerSecond * 150 / 1000;
    clip.data.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // The last 400 samples fade out linearly, from 1.0 at sample 2907 to 1/400 at sample 3306,
        // so the tone does not end in a click.
        double fade = i < n - 400 ? 1.0 : double(n - i) / 400.0;
        double v = std::sin(2.0 * 3.14159265358979 * hz * i / clip.samplesPerSecond) * 60.0 * fade;
        // 8-bit PCM is unsigned with silence at 128, so an amplitude of 60 keeps samples between
        // 68 and 188.
        clip.data[size_t(i)] = uint8_t(128 + int(v));
    }
    return clip;
}

// Logs the beep under its type in hex, with the type also stored as the flags, and never waits for
// the tone.
void DefaultSound(const char* api, UINT type) {
    SoundRecord r;
    r.api = api;
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", type);
    r.sound = text;
    r.flags = type;
    PcmClip clip = Tone(type);
    r.played = true;
    Fill(r, clip);
    Record(r);
    Hear(WavBytes(clip), clip, false);
}

// False means the file could not be opened. An empty file gives true with no bytes, and ParseWav
// then rejects it as "not a WAV file".
bool ReadFile(const std::string& ansiName, std::vector<uint8_t>& bytes) {
    std::ifstream in(platform::paths::ToNative(ansiName), std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Plays WAV bytes, or records why not. `bytes` null: the sound could not be found.
BOOL PlayBytes(const char* api, const std::string& name, const std::vector<uint8_t>* bytes, UINT flags,
               const char* missing) {
    SoundRecord r;
    r.api = api;
    r.sound = name;
    r.flags = flags;
    PcmClip clip;
    if (!bytes) {
        r.error = missing;
    } else if (!ParseWav(bytes->data(), bytes->size(), clip, r.error)) {
        // r.error says why
    } else {
        // Set once the bytes parse, whether or not the backend has audio to play them.
        r.played = true;
        Fill(r, clip);
    }
    const bool played = r.played;
    // Recorded before Hear, so the entry is already in the log while a synchronous sound is still
    // being waited for.
    Record(r);
    if (played) {
        Hear(*bytes, clip, (flags & SND_ASYNC) == 0);
        return TRUE;
    }
    // A failed sound without SND_NODEFAULT leaves two log entries, the failure with its error and
    // then the default beep, and the call still answers FALSE.
    if (!(flags & SND_NODEFAULT)) {
        DefaultSound(api, MB_OK);
    }
    return FALSE;
}

// The aliases of the system sounds a program names.
bool AliasBeep(const std::string& alias, UINT& type) {
    static const struct {
        const char* name;
        UINT type;
    } table[] = {{"SystemDefault", MB_OK},
                 {".Default", MB_OK},
                 {"SystemHand", MB_ICONHAND},
                 {"SystemQuestion", MB_ICONQUESTION},
                 {"SystemExclamation", MB_ICONEXCLAMATION},
                 {"SystemAsterisk", MB_ICONASTERISK}};
    for (const auto& e : table) {
        if (strcasecmp(e.name, alias.c_str()) == 0) {
            type = e.type;
            return true;
        }
    }
    return false;
}

size_t MemoryWavSize(const uint8_t* p) {
    // The size a RIFF block announces (plus its 8-byte header).
    if (std::memcmp(p, "RIFF", 4) != 0) {
        // Twelve bytes are the least ParseWav examines, enough for it to answer "not a WAV file".
        return 12;
    }
    return size_t(U32(p + 4)) + 8;
}

} // namespace

// Walks the chunks up to the first data chunk and returns its samples in clip. The error text is
// written only on failure.
bool ParseWav(const uint8_t* bytes, size_t size, PcmClip& clip, std::string& error) {
    clip = PcmClip{};
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    // Neither the buffer's end nor the announced RIFF size may be passed, so bytes after the RIFF
    // block are ignored.
    size_t end = std::min(size, size_t(U32(bytes + 4)) + 8);
    size_t at = 12;
    bool haveFormat = false;
    int tag = 0, blockAlign = 0;
    while (at + 8 <= end) {
        const uint8_t* id = bytes + at;
        size_t len = U32(bytes + at + 4);
        at += 8;
        size_t avail = end - at;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (len < 16 || len > avail) {
                error = "bad format chunk";
                return false;
            }
            const uint8_t* f = bytes + at;
            tag = U16(f);
            clip.channels = U16(f + 2);
            clip.samplesPerSecond = int(U32(f + 4));
            blockAlign = U16(f + 12);
            clip.bitsPerSample = U16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The samples can only be checked and cut into frames once the format is known, so the
            // format chunk must come first.
            if (!haveFormat) {
                error = "data before format";
                return false;
            }
            if (tag != 1) {
                error = "not PCM";
                return false;
            }
            // A rate of 2^31 or more has turned negative in the int and fails the lower limit. The
            // alignment check also ensures that blockAlign is not zero for the remainder below.
            if ((clip.channels != 1 && clip.channels != 2) ||
                (clip.bitsPerSample != 8 && clip.bitsPerSample != 16) || clip.samplesPerSecond < 1000 ||
                clip.samplesPerSecond > 192000 || blockAlign != clip.channels * clip.bitsPerSample / 8) {
                error = "unsupported PCM format";
                return false;
            }
            // A data chunk cut short keeps the whole sample frames that are there.
            size_t n = std::min(len, avail);
            // For 16-bit stereo a frame is 4 bytes, so 10 available bytes become 8.
            n -= n % size_t(blockAlign);
            clip.data.assign(bytes + at, bytes + at + n);
            return true;
        }
        if (len > avail) {
            break;
        }
        // Chunks start at even offsets: a 5-byte chunk is followed by one pad byte, so the walk
        // moves on 6.
        at += len + (len & 1);
    }
    error = haveFormat ? "no data" : "no format";
    clip = PcmClip{};
    return false;
}

std::vector<SoundRecord> SoundLog() {
    // The copy is made while the lock is held, so callers can read it freely while other threads
    // record.
    std::lock_guard lock(LogLock());
    return Log();
}

void ClearSoundLog() {
    std::lock_guard lock(LogLock());
    Log().clear();
}

} // namespace platform::sound

using namespace platform::sound;

BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags) {
    if (!sound) {
        Silence();
        return TRUE;
    }
    if (flags & SND_MEMORY) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(sound);
        std::vector<uint8_t> bytes(p, p + MemoryWavSize(p));
        return PlayBytes("sndPlaySound", "(memory)", &bytes, flags, "");
    }
    UINT type;
    // Aliases come before files, so a file named like an alias is not reached here.
    if (AliasBeep(sound, type)) {
        DefaultSound("sndPlaySound", type);
        return TRUE;
    }
    std::vector<uint8_t> bytes;
    bool found = ReadFile(sound, bytes);
    return PlayBytes("sndPlaySound", sound, found ? &bytes : nullptr, flags, "file not found");
}

BOOL WINAPI PlaySoundA(LPCSTR sound, HMODULE, DWORD flags) {
    if (!sound || (flags & SND_PURGE)) {
        Silence();
        return TRUE;
    }
    // The whole mask is compared because SND_RESOURCE includes the SND_MEMORY bit. For the same
    // reason this test must precede the memory one, or a resource name would be read as WAV bytes.
    if ((flags & SND_RESOURCE) == SND_RESOURCE) {
        std::string name =
            IS_INTRESOURCE(sound) ? "#" + std::to_string(uintptr_t(sound)) : std::string(sound);
        const platform::res::Resource* r = platform::res::Find("WAVE", name);
        if (!r) {
            return PlayBytes("PlaySound", name, nullptr, flags, "resource not found");
        }
        std::vector<uint8_t> bytes(r->data, r->data + r->size);
        return PlayBytes("PlaySound", name, &bytes, flags, "");
    }
    if (flags & SND_MEMORY) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(sound);
        std::vector<uint8_t> bytes(p, p + MemoryWavSize(p));
        return PlayBytes("PlaySound", "(memory)", &bytes, flags, "");
    }
    UINT type;
    // SND_FILENAME skips the alias table, so a file with an alias's name can still be played.
    if (!(flags & SND_FILENAME) && AliasBeep(sound, type)) {
        DefaultSound("PlaySound", type);
        return TRUE;
    }
    // A name declared as an alias is never tried as a file.
    if (flags & SND_ALIAS) {
        return PlayBytes("PlaySound", sound, nullptr, flags, "unknown alias");
    }
    std::vector<uint8_t> bytes;
    bool found = ReadFile(sound, bytes);
    return PlayBytes("PlaySound", sound, found ? &bytes : nullptr, flags, "file not found");
}

BOOL WINAPI MessageBeep(UINT type) {
    DefaultSound("MessageBeep", type);
    return TRUE;
}
