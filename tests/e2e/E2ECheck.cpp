// Checks what a program left behind after an end-to-end run: the files it wrote, the automation's dumps
// and screenshots, what it printed. One check a line (the automation script's quoting); every check runs
// and each failure is reported with its line. The format is in docs/automation.md.
//
//   e2e_check --dir <work folder> [--stdout <file>] [--stderr <file>] <checks file>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// dir is the base for the files under test, checksDir the base for the expected ones. checksDir is
// not an option: main derives it from checks.
struct Options {
    std::string dir, stdoutFile, stderrFile, checks, checksDir;
};

// Reads in binary mode so that line ends and byte offsets stay as they are on disk. An empty file
// succeeds with an empty string; on failure out is left alone.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Tells whether the text can be taken as UTF-8 or needs AnsiToUtf8. The lead byte gives the number
// of continuation bytes that must follow. Windows-1252 text usually breaks this: in C3 4F the lead
// byte promises one continuation, but 4F is a plain letter, so the answer is false. Plain ASCII
// and empty text pass.
bool IsUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int more = c < 0x80             ? 0
                   : (c & 0xE0) == 0xC0 ? 1
                   : (c & 0xF0) == 0xE0 ? 2
                   : (c & 0xF8) == 0xF0 ? 3
                                        : -1;
        // C0 and C1 could only start an overlong form of an ASCII character, so they are refused
        // although their bit pattern fits.
        if (more < 0 || (more == 1 && c < 0xC2)) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            // The bounds test comes first: a sequence cut off by the end of the text is refused,
            // not read past.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += more + 1;
    }
    return true;
}

// Programs write Windows-1252; checks are UTF-8.
std::string AnsiToUtf8(const std::string& s) {
    // Code points for the bytes 80 to 9F only; from A0 up the byte value already is the code
    // point.
    static const uint16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    for (char ch : s) {
        unsigned c = static_cast<unsigned char>(ch);
        // Going through unsigned char matters: a plain char may be negative and would give a wrong
        // index.
        unsigned u = c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes are enough, as no table entry exceeds FFFF. Byte 80 becomes 20AC and is
            // written as E2 82 AC.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Splits a line into words: blanks separate, double quotes group (\" and \\ inside), '#' starts a comment.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The carriage return counts as a blank, so a checks file with CRLF line ends does not get
        // it stuck to the last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string w;
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    error = "a quote is not closed";
                    return false;
                }
                // Before any other character a backslash stands for itself, so "C:\temp" keeps its
                // backslash.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    w += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    break;
                } else {
                    w += line[i++];
                }
            }
            words.push_back(w);
        } else {
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                ++i;
            }
            words.push_back(line.substr(start, i - start));
        }
    }
    return true;
}

// Four bytes per pixel, rows packed without padding, so pixel (x, y) starts at (y * width + x) *
// 4.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool ReadPng(const std::string& path, Image& img) {
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) {
        return false;
    }
    // The format must be set between the two read calls: PNG_IMAGE_SIZE depends on it, and libpng
    // converts whatever the file holds to 8-bit RGBA. All images can then be compared byte by
    // byte.
    p.format = PNG_FORMAT_RGBA;
    img.width = static_cast<int>(p.width);
    img.height = static_cast<int>(p.height);
    img.rgba.assign(PNG_IMAGE_SIZE(p), 0);
    if (!png_image_finish_read(&p, nullptr, img.rgba.data(), 0, nullptr)) {
        png_image_free(&p);
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const Image& img) {
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    p.width = static_cast<png_uint_32>(img.width);
    p.height = static_cast<png_uint_32>(img.height);
    p.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&p, path.c_str(), 0, img.rgba.data(), 0, nullptr) != 0;
}

// Accepts a string only if strtod uses all of it: "12px" stops at p and fails. The empty string
// needs its own test because nothing is left over there either. Negative values are refused, so
// callers need not check for them.
bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == 0 && out >= 0;
}

// Runs the checks file line by line. Each check returns an empty string for a pass or the reason
// for a failure, and Run adds the file name and line number. The checks keep nothing between lines
// and read their files anew each time.
class Checker {
public:
    explicit Checker(Options o) : o_(std::move(o)) {}

    // Returns 2 if the checks file cannot be read, 1 after any failure and 0 otherwise. A line
    // that cannot be split counts as a failure but does not stop the lines after it.
    int Run() {
        std::string text;
        if (!ReadFile(o_.checks, text)) {
            std::cerr << "e2e_check: cannot read " << o_.checks << "\n";
            return 2;
        }
        std::istringstream lines(text);
        std::string line;
        int number = 0, failures = 0, checks = 0;
        while (std::getline(lines, line)) {
            ++number;
            std::vector<std::string> w;
            std::string why;
            if (!Tokenize(line, w, why)) {
                why = "bad line: " + why;
            } else if (w.empty()) {
                continue;
            } else {
                ++checks;
                why = Check(w);
            }
            if (!why.empty()) {
                std::cerr << o_.checks << ":" << number << ": " << why << "\n";
                ++failures;
            }
        }
        if (failures == 0) {
            std::cout << "e2e_check: " << checks << " checks passed\n";
        }
        return failures == 0 ? 0 : 1;
    }

private:
    // Finds a file under test. The two bracketed names stand for the captured output; without the
    // matching option they give an empty path, which then fails to open. Absolute names are kept,
    // others are taken from the work folder.
    std::string Path(const std::string& name) const {
        if (name == "<stdout>") {
            return o_.stdoutFile;
        }
        if (name == "<stderr>") {
            return o_.stderrFile;
        }
        return !name.empty() && name[0] == '/' ? name : o_.dir + "/" + name;
    }
    // Expected files are looked up beside the checks file, not in the work folder, so they do not
    // depend on where the program ran.
    std::string Expected(const std::string& name) const {
        return !name.empty() && name[0] == '/' ? name : o_.checksDir + "/" + name;
    }

    // Converts only text that is not valid UTF-8 already, since converting twice would garble
    // accented letters.
    bool Text(const std::string& name, std::string& text, std::string& why) const {
        if (!ReadFile(Path(name), text)) {
            why = "cannot read \"" + name + "\"";
            return false;
        }
        if (!IsUtf8(text)) {
            text = AnsiToUtf8(text);
        }
        return true;
    }

    // w must hold at least the verb; Run skips empty lines before calling.
    std::string Check(const std::vector<std::string>& w) const {
        const std::string& verb = w[0];
        auto count = [&](size_t lo, size_t hi) { return w.size() - 1 >= lo && w.size() - 1 <= hi; };
        std::string text, why;
        if (verb == "exists" || verb == "absent") {
            if (!count(1, 1)) {
                return verb + ": wrong number of arguments";
            }
            std::ifstream in(Path(w[1]));
            // One comparison serves both verbs: for absent the right side is false, so a file that
            // opens is the mismatch.
            if (static_cast<bool>(in) != (verb == "exists")) {
                return "\"" + w[1] + (verb == "exists" ? "\" does not exist" : "\" exists");
            }
            return "";
        }
        if (verb == "contains" || verb == "lacks") {
            if (!count(2, 2)) {
                return verb + ": wrong number of arguments";
            }
            if (!Text(w[1], text, why)) {
                return why;
            }
            bool found = text.find(w[2]) != std::string::npos;
            if (found != (verb == "contains")) {
                return "\"" + w[1] + (found ? "\" contains \"" : "\" lacks \"") + w[2] + "\"";
            }
            return "";
        }
        if (verb == "line") {
            if (w.size() < 3) {
                return "line: wrong number of arguments";
            }
            if (!Text(w[1], text, why)) {
                return why;
            }
            std::istringstream in(text);
            std::string l;
            while (std::getline(in, l)) {
                // One single line must hold all the words, in any order. Words spread over several
                // lines do not count.
                if (std::all_of(w.begin() + 2, w.end(),
                                [&](const std::string& t) { return l.find(t) != std::string::npos; })) {
                    return "";
                }
            }
            std::string all;
            for (size_t i = 2; i < w.size(); ++i) {
                all += (i > 2 ? ", \"" : "\"") + w[i] + "\"";
            }
            return "no line of \"" + w[1] + "\" has " + all;
        }
        if (verb == "in-order") {
            if (w.size() < 3) {
                return "in-order: wrong number of arguments";
            }
            if (!Text(w[1], text, why)) {
                return why;
            }
            std::istringstream in(text);
            std::string l;
            // Index of the word being looked for. A line satisfies at most one word, so for the
            // words A and B a single line "A B" is not enough: it moves the index from 2 to 3, and
            // B must come on a later line.
            size_t next = 2;
            while (next < w.size() && std::getline(in, l)) {
                if (l.find(w[next]) != std::string::npos) {
                    ++next;
                }
            }
            if (next < w.size()) {
                return "no line of \"" + w[1] + "\" has \"" + w[next] + "\"" +
                       (next > 2 ? " after the one with \"" + w[next - 1] + "\"" : std::string());
            }
            return "";
        }
        if (verb == "equals") {
            if (!count(2, 2)) {
                return "equals: wrong number of arguments";
            }
            std::string expected;
            // Reads the raw bytes and not through Text, so a difference in encoding or line ends
            // also fails.
            if (!ReadFile(Path(w[1]), text)) {
                return "cannot read \"" + w[1] + "\"";
            }
            if (!ReadFile(Expected(w[2]), expected)) {
                return "cannot read the expected file \"" + Expected(w[2]) + "\"";
            }
            if (text != expected) {
                size_t at = 0;
                // Ends at the first differing byte, counted from 0, or at the shorter length if
                // one file begins with the other: "abc" against "abcd" gives 3.
                while (at < text.size() && at < expected.size() && text[at] == expected[at]) {
                    ++at;
                }
                return "\"" + w[1] + "\" differs from \"" + w[2] + "\" from byte " + std::to_string(at);
            }
            return "";
        }
        if (verb == "image") {
            return CheckImage(w);
        }
        if (verb == "pixel") {
            return CheckPixel(w);
        }
        if (verb == "fits") {
            if (!count(1, 1)) {
                return "fits: wrong number of arguments";
            }
            if (!Text(w[1], text, why)) {
                return why;
            }
            return CheckFits(text);
        }
        return "unknown check \"" + verb + "\"";
    }

    // Every visible dump line with TextExtent=WxH: its rectangle at least W by H, inside its parent's.
    static std::string CheckFits(const std::string& dump) {
        struct Box {
            long l = 0, t = 0, r = 0, b = 0;
        };
        // Holds the boxes from the root down to the current line, so the parent of a line at depth
        // n is at index n - 1.
        std::vector<Box> parents; // by depth
        std::string failures;
        std::istringstream in(dump);
        std::string line;
        while (std::getline(in, line)) {
            // Two blanks of indentation make one level. A blank line gives a huge depth here, but
            // it has no " visible=" and is skipped before the depth is used.
            const size_t depth = line.find_first_not_of(' ') / 2;
            Box box;
            const size_t visible = line.find(" visible=");
            // Searches backwards from " visible=" so that a bracket earlier in the line, in a
            // caption for example, is not taken for the rectangle.
            const size_t at = visible == std::string::npos ? visible : line.rfind(" (", visible);
            if (at == std::string::npos ||
                std::sscanf(line.c_str() + at, " (%ld,%ld)-(%ld,%ld)", &box.l, &box.t, &box.r, &box.b) != 4) {
                continue;
            }
            // Drops the previous sibling and everything below it before adding this box. Going
            // from depth 3 back to 2, the list shrinks from 4 entries to 2 and then grows to 3.
            // This comes before the text test because boxes without text are parents too.
            parents.resize(depth);
            parents.push_back(box);
            const size_t extent = line.find(" TextExtent=");
            if (extent == std::string::npos || line.find(" visible=1") == std::string::npos) {
                continue;
            }
            long w = 0, h = 0;
            std::sscanf(line.c_str() + extent, " TextExtent=%ldx%ld", &w, &h);
            const size_t name = line.find(" Name=");
            // Takes "Name=" and its value up to the next blank; if there is none, the rest of the
            // line is used.
            const std::string who =
                name == std::string::npos ? line : line.substr(name + 1, line.find(' ', name + 1) - name - 1);
            // Right and bottom are exclusive: (10,10)-(90,30) is 80x20, so a text of 84x16 is too
            // wide for it.
            if (box.r - box.l < w || box.b - box.t < h) {
                failures += (failures.empty() ? "" : "; ") + who + " is " + std::to_string(box.r - box.l) +
                            "x" + std::to_string(box.b - box.t) + ", its text " + std::to_string(w) + "x" +
                            std::to_string(h);
            }
            if (depth > 0) {
                const Box& p = parents[depth - 1];
                // Touching the parent's edge is allowed. Only the direct parent is compared.
                if (box.l < p.l || box.t < p.t || box.r > p.r || box.b > p.b) {
                    failures += (failures.empty() ? "" : "; ") + who + " runs past its parent";
                }
            }
        }
        return failures;
    }

    // image <actual.png> <golden.png> [<% of pixels allowed to differ> [<tolerance per channel>]]
    std::string CheckImage(const std::vector<std::string>& w) const {
        if (w.size() < 3 || w.size() > 5) {
            return "image: wrong number of arguments";
        }
        double percent = 0, tolerance = 0;
        if ((w.size() > 3 && !ParseNumber(w[3], percent)) ||
            (w.size() > 4 && !ParseNumber(w[4], tolerance))) {
            return "image: the allowance must be numbers";
        }
        Image actual, golden;
        if (!ReadPng(Path(w[1]), actual)) {
            return "cannot read the image \"" + w[1] + "\"";
        }
        std::string goldenPath = Expected(w[2]);
        const char* update = std::getenv("FERRINAX_UPDATE_GOLDEN");
        // Update mode: with the variable set to anything but an empty string or 0, the actual
        // image replaces the golden one and the check passes without comparing. The actual image
        // is read first, so an unreadable one cannot overwrite it.
        if (update && *update && std::strcmp(update, "0") != 0) {
            return WritePng(goldenPath, actual) ? "" : "cannot write " + goldenPath;
        }
        if (!ReadPng(goldenPath, golden)) {
            return "no golden image " + goldenPath + " (FERRINAX_UPDATE_GOLDEN=1 writes it from \"" + w[1] +
                   "\")";
        }
        // The sizes must agree before the loop below, which uses one index for both pixel buffers.
        if (golden.width != actual.width || golden.height != actual.height) {
            return "\"" + w[1] + "\" is " + std::to_string(actual.width) + "x" +
                   std::to_string(actual.height) + ", the golden image " + std::to_string(golden.width) +
                   "x" + std::to_string(golden.height);
        }
        // The differing pixels in red over a faded copy of the actual image, for whoever looks.
        Image diff = actual;
        long differing = 0;
        // Starts as an inside-out rectangle, so the first differing pixel sets all four sides.
        int left = actual.width, top = actual.height, right = -1, bottom = -1;
        for (int y = 0; y < actual.height; ++y) {
            for (int x = 0; x < actual.width; ++x) {
                size_t i = (static_cast<size_t>(y) * actual.width + x) * 4;
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    // The largest difference among red, green and blue decides; alpha is not
                    // compared.
                    worst = std::max(worst, std::abs(actual.rgba[i + c] - golden.rgba[i + c]));
                }
                // The tolerance itself still passes: with 3, a difference of 3 is accepted and 4
                // counts.
                if (worst > tolerance) {
                    ++differing;
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                    diff.rgba[i] = 255;
                    diff.rgba[i + 1] = diff.rgba[i + 2] = 0;
                } else {
                    for (int c = 0; c < 3; ++c) {
                        // Moves the channel three quarters of the way to white: 0 becomes 192 and
                        // 255 stays 255.
                        diff.rgba[i + c] = static_cast<uint8_t>(255 - (255 - diff.rgba[i + c]) / 4);
                    }
                }
                // Made opaque so that marks on transparent pixels can be seen.
                diff.rgba[i + 3] = 255;
            }
        }
        double total = static_cast<double>(actual.width) * actual.height;
        // The allowance is inclusive: for 120x120 pixels and 0.5 percent, 72 differing pixels pass
        // and 73 fail.
        if (differing > 0 && differing * 100.0 > percent * total) {
            std::string diffPath = Path(w[1]) + ".diff.png";
            WritePng(diffPath, diff);
            char text[256];
            // The box is printed with exclusive ends, so one pixel at (5,7) reads (5,7)-(6,8). A
            // very long path is cut at the end of the buffer.
            std::snprintf(text, sizeof text, "%ld pixels (%.3f%%) differ, within (%d,%d)-(%d,%d); see %s",
                          differing, differing * 100.0 / total, left, top, right + 1, bottom + 1,
                          diffPath.c_str());
            return "\"" + w[1] + "\" differs from " + w[2] + ": " + text;
        }
        return "";
    }

    // pixel <image.png> <x> <y> <RRGGBB>
    std::string CheckPixel(const std::vector<std::string>& w) const {
        if (w.size() != 5) {
            return "pixel: wrong number of arguments";
        }
        double x, y;
        // The colour may begin with '#', but then it must be quoted in the checks file, where a
        // bare '#' starts a comment.
        std::string hex = !w[4].empty() && w[4][0] == '#' ? w[4].substr(1) : w[4];
        char* end = nullptr;
        // end stays null unless there are exactly six characters, so the test below catches a
        // wrong length as well as a character that is not hexadecimal.
        unsigned long rgb = hex.size() == 6 ? std::strtoul(hex.c_str(), &end, 16) : 0;
        if (!ParseNumber(w[2], x) || !ParseNumber(w[3], y) || !end || *end != 0) {
            return "pixel: expected <x> <y> <RRGGBB>";
        }
        Image img;
        if (!ReadPng(Path(w[1]), img)) {
            return "cannot read the image \"" + w[1] + "\"";
        }
        // Only the upper limits need testing, as ParseNumber refuses negative values. A fraction
        // is cut off below, so 2.7 means column 2.
        if (x >= img.width || y >= img.height) {
            return "pixel: the point lies outside \"" + w[1] + "\"";
        }
        size_t i = (static_cast<size_t>(y) * img.width + static_cast<size_t>(x)) * 4;
        // Builds the value in the order of the written colour and ignores alpha: 255, 128, 0 gives
        // FF8000.
        unsigned long got =
            (static_cast<unsigned long>(img.rgba[i]) << 16) | (img.rgba[i + 1] << 8) | img.rgba[i + 2];
        if (got != rgb) {
            char text[64];
            std::snprintf(text, sizeof text, "%06lX", got);
            return "pixel (" + w[2] + "," + w[3] + ") of \"" + w[1] + "\" is " + text + ", not " + hex;
        }
        return "";
    }

    Options o_;
};

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option without a value fails this test and, as it starts with '-', the next one too,
        // so it ends in the usage message.
        if ((a == "--dir" || a == "--stdout" || a == "--stderr") && i + 1 < argc) {
            (a == "--dir" ? o.dir : a == "--stdout" ? o.stdoutFile : o.stderrFile) = argv[++i];
        } else if (o.checks.empty() && !a.empty() && a[0] != '-') {
            o.checks = a;
        } else {
            // An empty checks name is the signal for wrong usage; clearing it also covers a second
            // file name.
            o.checks.clear();
            break;
        }
    }
    if (o.checks.empty()) {
        std::cerr
            << "usage: e2e_check --dir <work folder> [--stdout <file>] [--stderr <file>] <checks file>\n";
        return 2;
    }
    if (o.dir.empty()) {
        o.dir = ".";
    }
    size_t slash = o.checks.find_last_of('/');
    // For "tests/a.txt" this is "tests", and for a bare name the current folder. For "/a.txt" it
    // is empty, which still works because Expected adds the slash.
    o.checksDir = slash == std::string::npos ? "." : o.checks.substr(0, slash);
    return Checker(o).Run();
}
