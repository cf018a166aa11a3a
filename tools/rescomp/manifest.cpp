// The manifest: one resource per line, `TYPE NAME FILE`, or `STRING FILE` for a string table.
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "tools/rescomp/rescomp.h"
#include "tools/rescomp/text.h"

namespace rescomp {

Error::Error(const std::filesystem::path& file, int line, const std::string& message)
    : std::runtime_error(file.string() + (line > 0 ? ":" + std::to_string(line) : std::string()) +
                         ": error: " + message) {}

namespace {

using text::Line;
using text::Token;

// Returns the raw bytes of path. The from and line arguments say where the file was named, so an
// unreadable file is reported at the manifest entry that lists it.
std::string ReadFile(const std::filesystem::path& path, const std::filesystem::path& from, int line) {
    std::error_code ec;
    // Tested before the open because on some systems a folder opens as a stream and would read as
    // an empty file. With ec a missing path does not throw here; the open below reports it.
    if (std::filesystem::is_directory(path, ec))
        throw Error(from, line, "'" + path.string() + "' is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error(from, line, "cannot read '" + path.string() + "'");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "123" and "#123" are numeric identifiers, written "#123"; other names are kept as written.
std::string ResourceName(const std::string& raw, const std::filesystem::path& file, int line) {
    std::string_view digits = raw;
    if (!digits.empty() && digits[0] == '#')
        digits.remove_prefix(1);
    // Only a name made wholly of digits is a number: "007" becomes "#7", while "0x10" and "12A"
    // stay ordinary names. ParseNumber therefore sees decimal digits only.
    bool numeric = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (numeric) {
        uint64_t id;
        // The id is set only when ParseNumber succeeds, so that test must come first. Zero passes
        // the 0xFFFF limit and needs its own test.
        if (!text::ParseNumber(digits, 0xFFFF, id) || id == 0)
            throw Error(file, line, "the resource number '" + raw + "' is out of range (1 to 65535)");
        return "#" + std::to_string(id);
    }
    // Needs a non-empty raw; CompileManifest refuses an empty name before it calls.
    if (raw[0] == '#')
        throw Error(file, line, "'" + raw + "' is not a resource number (#1 to #65535)");
    return text::ToAnsi(raw, file, line);
}

bool StartsWith(const std::string& bytes, std::string_view prefix, std::size_t at = 0) {
    return bytes.size() >= at + prefix.size() && std::string_view(bytes).substr(at, prefix.size()) == prefix;
}

// Reads a little-endian value: bytes 02 01 give 0x0102. The caller must have checked that at + 1
// lies inside b. The unsigned casts keep a byte of 0x80 or more from being sign-extended over the
// other half.
uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                         << 8);
}

// The class of the form a text form file describes: "object Name: TClass" on its first line.
std::string FormClass(const std::string& bytes) {
    // A byte order mark and any leading blank lines are passed over, so "first line" means the
    // first one with text on it.
    std::size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i])))
        ++i;
    std::size_t eol = bytes.find_first_of("\r\n", i);
    std::string first = bytes.substr(i, eol == std::string::npos ? std::string::npos : eol - i);
    for (const char* kw : {"object ", "inherited ", "inline "}) {
        if (text::Upper(first).rfind(text::Upper(kw), 0) != 0)
            continue;
        // For "object MainForm: TMainForm" the colon is at 15, b stops at 17 and e at 26, giving
        // "TMainForm". Without a colon, or with no identifier after it, the result is empty and
        // CheckContents rejects the file.
        auto colon = first.find(':');
        if (colon == std::string::npos)
            return std::string();
        std::size_t b = colon + 1;
        while (b < first.size() && first[b] == ' ')
            ++b;
        std::size_t e = b;
        while (e < first.size() && (std::isalnum(static_cast<unsigned char>(first[e])) || first[e] == '_'))
            ++e;
        return first.substr(b, e - b);
    }
    return std::string();
}

// Checks that a file holds what its type says, so that a wrong file in the manifest stops the build.
void CheckContents(const std::string& type, const std::string& name, const std::string& bytes,
                   const std::filesystem::path& source, const std::filesystem::path& manifest, int line) {
    // Throws, so the checks below need no return after it. The error is placed on the manifest
    // line, since the likely mistake is the entry and not the file.
    auto fail = [&](const std::string& what) {
        throw Error(manifest, line, "'" + source.string() + "' is not " + what);
    };
    if (type == "PNG") {
        if (!StartsWith(bytes, "\x89PNG\r\n\x1A\n"))
            fail("a PNG picture");
    } else if (type == "BITMAP") {
        if (bytes.size() < 26 || !StartsWith(bytes, "BM"))
            fail("a BMP picture");
    } else if (type == "ICON" || type == "CURSOR") {
        const uint16_t kind = type == "ICON" ? 1 : 2;
        // The size test must stay first, because Le16 does not check bounds. After the 6-byte
        // header comes a 16-byte directory entry per image, so a file that claims 2 images needs
        // at least 6 + 32 = 38 bytes. Image data itself is not examined.
        if (bytes.size() < 6 || Le16(bytes, 0) != 0 || Le16(bytes, 2) != kind || Le16(bytes, 4) == 0 ||
            bytes.size() < 6 + 16 * std::size_t(Le16(bytes, 4)))
            fail(type == "ICON" ? "an icon file (.ico)" : "a cursor file (.cur)");
    } else if (type == "AVI") {
        // The form type follows "RIFF" and a 4-byte size, hence offset 8. Other RIFF files, such
        // as WAV, fail the second test.
        if (!StartsWith(bytes, "RIFF") || !StartsWith(bytes, "AVI ", 8))
            fail("an AVI clip");
    } else if (type == "DFM") {
        std::string cls = FormClass(bytes);
        if (cls.empty())
            fail("a text form file (its first line must be \"object Name: TClass\")");
        // The manifest name of a form must be its class name, compared without regard to ASCII
        // case.
        if (text::Upper(cls) != text::Upper(name))
            throw Error(manifest, line,
                        "the form file '" + source.string() + "' describes " + cls + ", not " + name);
    }
}

// The types that take a name and a file. STRING is left out because CompileManifest handles it
// earlier. A type added here also belongs in the "unknown resource type" message, and without a
// branch in CheckContents its bytes go through unchecked, as RCDATA does.
const std::set<std::string>& FileTypes() {
    static const std::set<std::string> types = {"DFM",    "RCDATA", "PNG",    "AVI",
                                                "BITMAP", "ICON",   "CURSOR", "DIALOG"};
    return types;
}

} // namespace

std::vector<Resource> CompileStringTable(std::string_view source, const std::filesystem::path& file) {
    std::vector<Resource> out;
    std::map<uint64_t, int> seen;
    for (const Line& line : text::Tokenize(source, file, "")) {
        // Tokenize drops lines without tokens, so the first token exists.
        const Token& id = line.tokens[0];
        uint64_t value;
        if (id.kind != Token::Word || !text::ParseNumber(id.text, 0xFFFF, value))
            throw Error(file, line.number, "a string number (0 to 65535) is expected, not '" + id.text + "'");
        if (line.tokens.size() < 2 || line.tokens[1].kind != Token::Quoted)
            throw Error(file, line.number, "the text of string " + id.text + " must follow in double quotes");
        if (line.tokens.size() > 2)
            throw Error(file, line.number, "unexpected '" + line.tokens[2].text + "' after the text");
        // Keyed by value, not spelling, so "16" and "0x10" clash. This finds repeats within one
        // table; CompileManifest finds those between tables.
        if (auto [it, fresh] = seen.emplace(value, line.number); !fresh)
            throw Error(file, line.number,
                        "string " + std::to_string(value) + " is already defined on line " +
                            std::to_string(it->second));
        std::string ansi = text::ToAnsi(line.tokens[1].text, file, line.number);
        // The bytes are the text alone, without a terminating zero, so an empty string gives an
        // empty resource.
        out.push_back(
            {"STRING", "#" + std::to_string(value), std::vector<unsigned char>(ansi.begin(), ansi.end())});
    }
    return out;
}

Compiled CompileManifest(const std::filesystem::path& manifest) {
    Compiled out;
    out.inputs.push_back(manifest);
    std::string source;
    {
        std::ifstream in(manifest, std::ios::binary);
        if (!in)
            throw Error(manifest, 0, "cannot read the manifest");
        source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::filesystem::path base = manifest.parent_path();
    // Type and upper-case name -> where it was defined.
    std::map<std::pair<std::string, std::string>, std::string> defined;
    // Every resource passes through here, so a type and name pair occurs once in the output. Names
    // that differ only in ASCII case clash, but PNG LOGO and ICON LOGO can stand together. The key
    // is built before r is moved away.
    auto add = [&](Resource r, const std::string& where, int line) {
        std::string key = r.type == "STRING" ? r.name : text::Upper(r.name);
        auto [it, fresh] = defined.emplace(std::make_pair(r.type, key), where);
        if (!fresh)
            throw Error(manifest, line, r.type + " " + r.name + " is already defined (" + it->second + ")");
        out.resources.push_back(std::move(r));
    };

    for (const Line& line : text::Tokenize(source, manifest, "")) {
        const Token& typeToken = line.tokens[0];
        const std::string type = text::Upper(typeToken.text);
        const std::string where = manifest.filename().string() + ":" + std::to_string(line.number);
        if (type == "STRING") {
            if (line.tokens.size() != 2)
                throw Error(manifest, line.number, "a string table line is `STRING file`");
            std::filesystem::path path = base / line.tokens[1].text;
            // Each path is recorded as an input so that the dependency file lists it and a change
            // to it triggers a rebuild.
            out.inputs.push_back(path);
            // A repeat across two tables is reported at the manifest line of the later table, with
            // the earlier table's file name as the first place.
            for (Resource& r : CompileStringTable(ReadFile(path, manifest, line.number), path))
                add(std::move(r), path.filename().string(), line.number);
            continue;
        }
        if (typeToken.kind != Token::Word || !FileTypes().count(type))
            throw Error(manifest, line.number,
                        "unknown resource type '" + typeToken.text +
                            "' (DFM, RCDATA, PNG, AVI, BITMAP, ICON, CURSOR, DIALOG or STRING)");
        if (line.tokens.size() != 3)
            throw Error(manifest, line.number, "a resource line is `" + type + " name file`");
        if (line.tokens[1].text.empty())
            throw Error(manifest, line.number, "the resource name is empty");
        std::string name = ResourceName(line.tokens[1].text, manifest, line.number);
        // The / operator drops base when the listed path is absolute. A path with blanks must be
        // quoted to stay one token.
        std::filesystem::path path = base / line.tokens[2].text;
        out.inputs.push_back(path);
        std::string bytes = ReadFile(path, manifest, line.number);
        // A dialog is source text, not finished data: CompileDialog parses it and is given path,
        // not the manifest, for its errors. Other types are checked and then stored byte for byte.
        if (type == "DIALOG") {
            add({type, name, CompileDialog(bytes, path)}, where, line.number);
            continue;
        }
        CheckContents(type, name, bytes, path, manifest, line.number);
        add({type, name, std::vector<unsigned char>(bytes.begin(), bytes.end())}, where, line.number);
    }
    return out;
}

} // namespace rescomp
