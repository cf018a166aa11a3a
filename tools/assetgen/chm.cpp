/*
 * Reads the chunked directory of an ITSF container and zeroes time fields within its bytes.
 * chm_directory lists each name with its section, offset and length, and normalize_chm searches
 * that list for the stream it must edit. Numbers are read through le and encint, which throw when
 * the data ends early. Edits overwrite bytes in place, so the file keeps its size and the listed
 * offsets stay valid.
 */
#include "tools/assetgen/chm.h"

#include <cstring>
#include <stdexcept>

namespace assetgen {

namespace {

[[noreturn]] void bad(const char* what) {
    throw std::runtime_error(std::string("help file: ") + what);
}

// Joins n bytes, lowest first: 34 12 gives 0x1234. The bound is tested by subtraction, since at +
// n could wrap for a huge offset taken from the file.
uint64_t le(const std::vector<uint8_t>& f, uint64_t at, int n) {
    if (at > f.size() || uint64_t(n) > f.size() - at) {
        bad("truncated");
    }
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = (v << 8) | f[size_t(at) + size_t(i)];
    }
    return v;
}

// Each byte carries seven bits, highest group first, and a set top bit means more follow: 82 01
// gives 2 * 128 + 1 = 257. The call moves at past the number. Nine bytes hold 63 bits, so v cannot
// overflow.
uint64_t encint(const std::vector<uint8_t>& f, uint64_t& at, uint64_t end) {
    uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) {
            bad("truncated directory entry");
        }
        const uint8_t b = f[size_t(at++)];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            return v;
        }
    }
    bad("number too long");
}

// From version 3 the header stores this offset itself; before that the content starts where the
// directory ends, at its offset plus its length.
uint64_t content_offset(const std::vector<uint8_t>& f) {
    const uint64_t version = le(f, 4, 4);
    return version >= 3 ? le(f, 0x58, 8) : le(f, 0x48, 8) + le(f, 0x50, 8);
}

} // namespace

std::vector<ChmEntry> chm_directory(const std::vector<uint8_t>& f) {
    if (f.size() < 0x60 || std::memcmp(f.data(), "ITSF", 4) != 0) {
        bad("no ITSF header");
    }
    const uint64_t dir = le(f, 0x48, 8);
    if (dir + 4 > f.size() || std::memcmp(f.data() + dir, "ITSP", 4) != 0) {
        bad("no ITSP header");
    }
    const uint64_t header_length = le(f, dir + 8, 4);
    const uint64_t chunk_size = le(f, dir + 0x10, 4);
    const uint64_t chunks = le(f, dir + 0x2C, 4);
    // The lower limit keeps chunk_size - 20 below from wrapping; 20 is the chunk header that the
    // entry loop skips.
    if (chunk_size < 20 || chunk_size > (1u << 20)) {
        bad("bad chunk size");
    }
    std::vector<ChmEntry> entries;
    for (uint64_t c = 0; c < chunks; ++c) {
        const uint64_t start = dir + header_length + c * chunk_size;
        if (start + chunk_size > f.size()) {
            bad("truncated directory");
        }
        if (std::memcmp(f.data() + start, "PMGL", 4) != 0) {
            continue; // index chunks repeat names already listed
        }
        const uint64_t free_space = le(f, start + 4, 4);
        if (free_space > chunk_size - 20) {
            bad("bad free space");
        }
        // Unused bytes lie at the tail: a 4096-byte chunk with 96 free has entries in bytes 20 to
        // 3999.
        const uint64_t end = start + chunk_size - free_space;
        for (uint64_t at = start + 20; at < end;) {
            const uint64_t len = encint(f, at, end);
            if (len > end - at) {
                bad("name runs past its chunk");
            }
            ChmEntry e;
            e.name.assign(reinterpret_cast<const char*>(f.data() + at), size_t(len));
            at += len;
            e.section = encint(f, at, end);
            e.offset = encint(f, at, end);
            e.length = encint(f, at, end);
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

void normalize_chm(std::vector<uint8_t>& f) {
    const auto entries = chm_directory(f);
    for (int i = 0; i < 4; ++i) {
        f[0x10 + size_t(i)] = 0;
    }
    for (const ChmEntry& e : entries) {
        if (e.name != "/#SYSTEM" || e.section != 0) {
            continue;
        }
        const uint64_t base = content_offset(f) + e.offset;
        if (base > f.size() || e.length > f.size() - base || e.length < 4) {
            bad("#SYSTEM outside the file");
        }
        // A version word, then records of code, length and data.
        for (uint64_t at = base + 4; at + 4 <= base + e.length;) {
            const uint64_t code = le(f, at, 2);
            const uint64_t len = le(f, at + 2, 2);
            const uint64_t data = at + 4;
            if (len > base + e.length - data) {
                bad("#SYSTEM record runs past its end");
            }
            // The length tests keep the clearing inside the record; other codes and shorter
            // records pass unchanged.
            if (code == 10 && len >= 4) {
                std::memset(f.data() + data, 0, 4);
            } else if (code == 4 && len >= 28) {
                std::memset(f.data() + data + 20, 0, 8);
            }
            at = data + len;
        }
    }
}

} // namespace assetgen
