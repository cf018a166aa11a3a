/*
 * Turns skin folders into packed bytes and back, passing vectors of bytes and of Entry values
 * between the steps. Packing runs read_folder, pack, write_file; unpacking runs read_file, unpack,
 * write_folder. unpack walks the bytes with a Reader, so it must ask for the fields in exactly the
 * order pack wrote them. Entry names are not judged while unpacking; write_folder does that before
 * it touches the disk.
 */
#include "tools/skinpack/skinpack.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include <zlib.h>

namespace fs = std::filesystem;

namespace skinpack {

namespace {

constexpr char kMagic[4] = {'A', 'S', 'z', 'f'};
constexpr const char* kOptions = "Options.dat";

// Low byte first: 258 (0x102) goes out as 02 01 00 00. Reader::length is the inverse and must
// change with it.
void put_i32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(uint8_t(v >> shift));
    }
}

// The limit is the largest signed 32-bit value, because Reader::length refuses numbers with the
// top bit set; pack must not write what unpack rejects.
uint32_t checked_size(size_t n) {
    if (n > 0x7FFFFFFF) {
        throw PackError("an entry is too large for a packed skin");
    }
    return uint32_t(n);
}

std::vector<uint8_t> deflate_all(const std::vector<uint8_t>& data) {
    // compressBound gives the worst-case size, so compress2 has room enough; it then sets size to
    // the length really used, and the buffer is cut to that.
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw PackError("zlib could not compress an entry");
    }
    out.resize(size);
    return out;
}

// Holds the bytes by reference, so the vector must outlive the reader. pos_ never exceeds
// bytes_.size(), which keeps the subtractions below from wrapping around.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint32_t length(const char* what) {
        need(4, what);
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = v << 8 | bytes_[pos_ + size_t(i)];
        }
        pos_ += 4;
        if (v > 0x7FFFFFFF) {
            throw PackError(std::string("negative ") + what);
        }
        return v;
    }
    std::string text(size_t n) {
        need(n, "entry name");
        std::string s(bytes_.begin() + std::ptrdiff_t(pos_), bytes_.begin() + std::ptrdiff_t(pos_ + n));
        pos_ += n;
        return s;
    }
    // One zlib stream that must give exactly `size` bytes; the reader stands after its last byte.
    std::vector<uint8_t> inflate_entry(uint32_t size, const std::string& name) {
        // Deflate cannot expand more than about 1032 to 1: a larger stated size is a lie, and must not
        // make us reserve gigabytes.
        if (size > (bytes_.size() - pos_) * 1032 + 64) {
            throw PackError("entry " + name + ": stated size " + std::to_string(size) + " is impossible");
        }
        // One byte of room more than stated: a stream that fills it is longer than it says.
        std::vector<uint8_t> out(size_t(size) + 1);
        z_stream z{};
        if (inflateInit(&z) != Z_OK) {
            throw PackError("zlib could not start");
        }
        z.next_in = const_cast<Bytef*>(bytes_.data() + pos_);
        z.avail_in = uInt(bytes_.size() - pos_);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        // All the input and output room is on hand, so one Z_FINISH call must reach the end of the
        // stream. With a stated size of 5 there is room for 6: a 6-byte stream ends normally but
        // fails the produced test, and a longer one does not reach Z_STREAM_END.
        const int rc = inflate(&z, Z_FINISH);
        // avail_in still counts the bytes after this stream, which belong to the next entry; the
        // difference is how far the reader may advance.
        const size_t used = (bytes_.size() - pos_) - z.avail_in;
        const size_t produced = out.size() - z.avail_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != size) {
            throw PackError("entry " + name + ": the data does not inflate to its stated size of " +
                            std::to_string(size) + " bytes");
        }
        pos_ += used;
        out.resize(size);
        return out;
    }
    bool at_end() const { return pos_ == bytes_.size(); }

private:
    // Compares n with what is left instead of adding it to pos_, so a huge n cannot overflow the
    // sum.
    void need(size_t n, const char* what) {
        if (bytes_.size() - pos_ < n) {
            throw PackError(std::string("the packed data ends inside the ") + what);
        }
    }

    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

// Accepts a single path component only. A colon would name a drive or stream on Windows, and a NUL
// would cut the name short in system calls.
bool is_safe_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::vector<uint8_t> pack(const std::vector<Entry>& entries) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    put_i32(out, checked_size(entries.size()));
    for (const Entry& e : entries) {
        put_i32(out, checked_size(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        put_i32(out, checked_size(e.data.size()));
        const auto packed = deflate_all(e.data);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

std::vector<Entry> unpack(const std::vector<uint8_t>& packed) {
    if (packed.size() < 4 || !std::equal(kMagic, kMagic + 4, packed.begin())) {
        throw PackError("not a packed skin file");
    }
    Reader in(packed);
    in.text(4);
    const uint32_t count = in.length("entry count");
    std::vector<Entry> entries;
    // The count is not used to reserve memory: one that is too high fails when the bytes run out.
    for (uint32_t i = 0; i < count; ++i) {
        Entry e;
        e.name = in.text(in.length("name length"));
        const uint32_t size = in.length("entry size");
        e.data = in.inflate_entry(size, e.name);
        entries.push_back(std::move(e));
    }
    if (!in.at_end()) {
        throw PackError("bytes after the last entry");
    }
    return entries;
}

std::vector<Entry> read_folder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        if (!item.is_regular_file()) {
            throw PackError("a skin folder holds only files: " + item.path().string());
        }
        names.push_back(item.path().filename().string());
    }
    if (std::find(names.begin(), names.end(), kOptions) == names.end()) {
        throw PackError(folder.string() + " has no " + kOptions);
    }
    // Directory order is unspecified, so the sort fixes it. If exactly one of the two names is
    // Options.dat it goes first, otherwise bytes decide: b.bmp, A.bmp, Options.dat becomes
    // Options.dat, A.bmp, b.bmp.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return (a == kOptions) != (b == kOptions) ? a == kOptions : a < b;
    });
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        entries.push_back({name, read_file(folder / name)});
    }
    return entries;
}

void write_folder(const std::vector<Entry>& entries, const fs::path& folder) {
    std::set<std::string> seen;
    for (const Entry& e : entries) {
        if (!is_safe_name(e.name)) {
            throw PackError("refusing the entry name \"" + e.name + "\"");
        }
        if (!seen.insert(e.name).second) {
            throw PackError("two entries named " + e.name);
        }
    }
    fs::create_directories(folder);
    for (const Entry& e : entries) {
        write_file(folder / e.name, e.data);
    }
}

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PackError("cannot read " + path.string());
    }
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        throw PackError("cannot write " + path.string());
    }
}

} // namespace skinpack
