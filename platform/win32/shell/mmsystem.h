// Sounds (winmm): sndPlaySoundA and PlaySoundA for PCM WAV files, and the platform's sound log and
// audio seam. MessageBeep (user32) plays through the same layer.
#pragma once

#include "platform/rtl/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_PURGE 0x0040
#define SND_APPLICATION 0x0080
#define SND_NOWAIT 0x00002000L
#define SND_ALIAS 0x00010000L
#define SND_FILENAME 0x00020000L
#define SND_RESOURCE 0x00040004L

// The sound is heard through the display backend's audio when it has some (SND_SYNC then waits for its
// length on the platform clock); SND_LOOP plays it once.
BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags);
BOOL WINAPI PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
#define sndPlaySound sndPlaySoundA
#define PlaySound PlaySoundA

namespace platform::sound {

// A PCM sound ready to play: interleaved little-endian samples.
struct PcmClip {
    int channels = 0;
    int samplesPerSecond = 0;
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed)
    std::vector<uint8_t> data;
};

// Reads a RIFF WAVE file with PCM data (format tag 1, 8 or 16 bits, 1 or 2 channels). False, with the
// reason in `error`, for anything else; never crashes on bad bytes.
bool ParseWav(const uint8_t* bytes, size_t size, PcmClip& clip, std::string& error);

// Every sound the program asked for, for tests.
struct SoundRecord {
    std::string api;   // "sndPlaySound", "PlaySound", "MessageBeep"
    std::string sound; // the file name as given, the alias, or the beep type ("0x10")
    uint32_t flags = 0;
    bool played = false; // a sound was found and handed to the audio (or would have been)
    std::string error;   // why nothing played
    int channels = 0, samplesPerSecond = 0, bitsPerSample = 0;
    size_t dataBytes = 0;
};
std::vector<SoundRecord> SoundLog();
void ClearSoundLog();

} // namespace platform::sound
