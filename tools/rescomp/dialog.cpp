// Dialog descriptions compiled to the classic dialog template: a DLGTEMPLATE header, its menu, class,
// caption and font, then one DLGITEMTEMPLATE per control on a 4-byte boundary, all little-endian with
// UTF-16 strings, as the dialog manager reads it.
#include <map>
#include <optional>

#include "tools/rescomp/rescomp.h"
#include "tools/rescomp/text.h"

namespace rescomp {

namespace {

using text::Line;
using text::Token;

// Style bits that the compiler sets or tests itself, apart from the names a description uses.
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kDsSetFont = 0x40;

// One flat table serves dialogs and every control class, so a name is not checked against the
// class it is used with, and one bit can have several names: WS_GROUP and WS_MINIMIZEBOX are both
// 0x00020000. Keys must be upper case because Cursor::Style looks up the upper-cased word. Names
// worth 0, such as SS_LEFT, are accepted and add nothing. The low button and static values are
// numbers rather than flags, so BS_DEFPUSHBUTTON | BS_CHECKBOX is 1 | 2, the same as
// BS_AUTOCHECKBOX.
const std::map<std::string, uint32_t>& StyleNames() {
    static const std::map<std::string, uint32_t> names = {
        // Window styles.
        {"WS_OVERLAPPED", 0x00000000},
        {"WS_POPUP", 0x80000000},
        {"WS_CHILD", 0x40000000},
        {"WS_MINIMIZE", 0x20000000},
        {"WS_VISIBLE", 0x10000000},
        {"WS_DISABLED", 0x08000000},
        {"WS_CLIPSIBLINGS", 0x04000000},
        {"WS_CLIPCHILDREN", 0x02000000},
        {"WS_MAXIMIZE", 0x01000000},
        {"WS_CAPTION", 0x00C00000},
        {"WS_BORDER", 0x00800000},
        {"WS_DLGFRAME", 0x00400000},
        {"WS_VSCROLL", 0x00200000},
        {"WS_HSCROLL", 0x00100000},
        {"WS_SYSMENU", 0x00080000},
        {"WS_THICKFRAME", 0x00040000},
        {"WS_GROUP", 0x00020000},
        {"WS_TABSTOP", 0x00010000},
        {"WS_MINIMIZEBOX", 0x00020000},
        {"WS_MAXIMIZEBOX", 0x00010000},
        {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
        {"WS_POPUPWINDOW", 0x80880000},
        // Extended window styles.
        {"WS_EX_DLGMODALFRAME", 0x00000001},
        {"WS_EX_NOPARENTNOTIFY", 0x00000004},
        {"WS_EX_TOPMOST", 0x00000008},
        {"WS_EX_ACCEPTFILES", 0x00000010},
        {"WS_EX_TRANSPARENT", 0x00000020},
        {"WS_EX_TOOLWINDOW", 0x00000080},
        {"WS_EX_WINDOWEDGE", 0x00000100},
        {"WS_EX_CLIENTEDGE", 0x00000200},
        {"WS_EX_CONTEXTHELP", 0x00000400},
        {"WS_EX_RIGHT", 0x00001000},
        {"WS_EX_RTLREADING", 0x00002000},
        {"WS_EX_LEFTSCROLLBAR", 0x00004000},
        {"WS_EX_CONTROLPARENT", 0x00010000},
        {"WS_EX_STATICEDGE", 0x00020000},
        {"WS_EX_APPWINDOW", 0x00040000},
        // Dialog styles.
        {"DS_ABSALIGN", 0x0001},
        {"DS_SYSMODAL", 0x0002},
        {"DS_3DLOOK", 0x0004},
        {"DS_FIXEDSYS", 0x0008},
        {"DS_NOFAILCREATE", 0x0010},
        {"DS_LOCALEDIT", 0x0020},
        {"DS_SETFONT", 0x0040},
        {"DS_MODALFRAME", 0x0080},
        {"DS_NOIDLEMSG", 0x0100},
        {"DS_SETFOREGROUND", 0x0200},
        {"DS_CONTROL", 0x0400},
        {"DS_CENTER", 0x0800},
        {"DS_CENTERMOUSE", 0x1000},
        {"DS_CONTEXTHELP", 0x2000},
        // Buttons.
        {"BS_PUSHBUTTON", 0x0},
        {"BS_DEFPUSHBUTTON", 0x1},
        {"BS_CHECKBOX", 0x2},
        {"BS_AUTOCHECKBOX", 0x3},
        {"BS_RADIOBUTTON", 0x4},
        {"BS_3STATE", 0x5},
        {"BS_AUTO3STATE", 0x6},
        {"BS_GROUPBOX", 0x7},
        {"BS_USERBUTTON", 0x8},
        {"BS_AUTORADIOBUTTON", 0x9},
        {"BS_OWNERDRAW", 0xB},
        {"BS_LEFTTEXT", 0x20},
        {"BS_ICON", 0x40},
        {"BS_BITMAP", 0x80},
        {"BS_LEFT", 0x100},
        {"BS_RIGHT", 0x200},
        {"BS_CENTER", 0x300},
        {"BS_TOP", 0x400},
        {"BS_BOTTOM", 0x800},
        {"BS_VCENTER", 0xC00},
        {"BS_PUSHLIKE", 0x1000},
        {"BS_MULTILINE", 0x2000},
        {"BS_NOTIFY", 0x4000},
        {"BS_FLAT", 0x8000},
        // Edits.
        {"ES_LEFT", 0x0},
        {"ES_CENTER", 0x1},
        {"ES_RIGHT", 0x2},
        {"ES_MULTILINE", 0x4},
        {"ES_UPPERCASE", 0x8},
        {"ES_LOWERCASE", 0x10},
        {"ES_PASSWORD", 0x20},
        {"ES_AUTOVSCROLL", 0x40},
        {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100},
        {"ES_OEMCONVERT", 0x400},
        {"ES_READONLY", 0x800},
        {"ES_WANTRETURN", 0x1000},
        {"ES_NUMBER", 0x2000},
        // Statics.
        {"SS_LEFT", 0x0},
        {"SS_CENTER", 0x1},
        {"SS_RIGHT", 0x2},
        {"SS_ICON", 0x3},
        {"SS_BLACKRECT", 0x4},
        {"SS_GRAYRECT", 0x5},
        {"SS_WHITERECT", 0x6},
        {"SS_BLACKFRAME", 0x7},
        {"SS_GRAYFRAME", 0x8},
        {"SS_WHITEFRAME", 0x9},
        {"SS_SIMPLE", 0xB},
        {"SS_LEFTNOWORDWRAP", 0xC},
        {"SS_OWNERDRAW", 0xD},
        {"SS_BITMAP", 0xE},
        {"SS_ETCHEDHORZ", 0x10},
        {"SS_ETCHEDVERT", 0x11},
        {"SS_ETCHEDFRAME", 0x12},
        {"SS_NOPREFIX", 0x80},
        {"SS_NOTIFY", 0x100},
        {"SS_CENTERIMAGE", 0x200},
        {"SS_RIGHTJUST", 0x400},
        {"SS_REALSIZEIMAGE", 0x800},
        {"SS_SUNKEN", 0x1000},
        {"SS_ENDELLIPSIS", 0x4000},
        {"SS_PATHELLIPSIS", 0x8000},
        {"SS_WORDELLIPSIS", 0xC000},
        // List boxes.
        {"LBS_NOTIFY", 0x1},
        {"LBS_SORT", 0x2},
        {"LBS_NOREDRAW", 0x4},
        {"LBS_MULTIPLESEL", 0x8},
        {"LBS_OWNERDRAWFIXED", 0x10},
        {"LBS_OWNERDRAWVARIABLE", 0x20},
        {"LBS_HASSTRINGS", 0x40},
        {"LBS_USETABSTOPS", 0x80},
        {"LBS_NOINTEGRALHEIGHT", 0x100},
        {"LBS_MULTICOLUMN", 0x200},
        {"LBS_WANTKEYBOARDINPUT", 0x400},
        {"LBS_EXTENDEDSEL", 0x800},
        {"LBS_DISABLENOSCROLL", 0x1000},
        {"LBS_NOSEL", 0x4000},
        {"LBS_STANDARD", 0x00A00003},
        // Combo boxes.
        {"CBS_SIMPLE", 0x1},
        {"CBS_DROPDOWN", 0x2},
        {"CBS_DROPDOWNLIST", 0x3},
        {"CBS_OWNERDRAWFIXED", 0x10},
        {"CBS_OWNERDRAWVARIABLE", 0x20},
        {"CBS_AUTOHSCROLL", 0x40},
        {"CBS_OEMCONVERT", 0x80},
        {"CBS_SORT", 0x100},
        {"CBS_HASSTRINGS", 0x200},
        {"CBS_NOINTEGRALHEIGHT", 0x400},
        {"CBS_DISABLENOSCROLL", 0x800},
        {"CBS_UPPERCASE", 0x2000},
        {"CBS_LOWERCASE", 0x4000},
        // Scroll bars.
        {"SBS_HORZ", 0x0},
        {"SBS_VERT", 0x1},
        {"SBS_TOPALIGN", 0x2},
        {"SBS_LEFTALIGN", 0x2},
        {"SBS_BOTTOMALIGN", 0x4},
        {"SBS_RIGHTALIGN", 0x4},
        {"SBS_SIZEBOX", 0x8},
        {"SBS_SIZEGRIP", 0x10},
        // Animation controls.
        {"ACS_CENTER", 0x1},
        {"ACS_TRANSPARENT", 0x2},
        {"ACS_AUTOPLAY", 0x4},
        {"ACS_TIMER", 0x8},
    };
    return names;
}

// The predefined control classes, stored as their atoms.
std::optional<uint16_t> ClassAtom(const std::string& name) {
    static const std::map<std::string, uint16_t> atoms = {{"BUTTON", 0x80},    {"EDIT", 0x81},
                                                          {"STATIC", 0x82},    {"LISTBOX", 0x83},
                                                          {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
    // Class names match in any letter case, so Button and BUTTON both give 0x80. A name not in the
    // table is no error: the caller stores it as a string.
    auto it = atoms.find(text::Upper(name));
    if (it == atoms.end())
        return std::nullopt;
    return it->second;
}

// Reads the tokens of a line one by one, with messages that name what is missing.
class Cursor {
public:
    // Keeps references to both arguments, so the line and the path must outlive the cursor.
    Cursor(const Line& line, const std::filesystem::path& file) : line_(line), file_(file) {}

    bool AtEnd() const { return pos_ >= line_.tokens.size(); }
    // Looks at the next token without consuming it; null at the end of the line, so callers test
    // AtEnd first.
    const Token* Peek() const { return AtEnd() ? nullptr : &line_.tokens[pos_]; }
    // Being noreturn, it lets the methods below go on after a failed check without an else branch:
    // a value that could not be parsed is not used.
    [[noreturn]] void Fail(const std::string& message) const { throw Error(file_, line_.number, message); }

    // Consumes one token or fails with `what` in the message. The reference points into the line's
    // own tokens and stays valid after later calls.
    const Token& Next(const char* what) {
        if (AtEnd())
            Fail(std::string(what) + " is missing");
        return line_.tokens[pos_++];
    }
    std::string Quoted(const char* what) {
        const Token& t = Next(what);
        if (t.kind != Token::Quoted)
            Fail(std::string(what) + " must be quoted text");
        return t.text;
    }
    // Both bounds are inclusive. The sign is removed first and the rest parsed as an unsigned
    // magnitude, then negated in 64 bits: "-5" gives v = 5 and the result -5. Callers choose
    // bounds that fit the 16-bit field they cast the result to.
    int64_t Integer(const char* what, int64_t min, int64_t max) {
        const Token& t = Next(what);
        std::string_view s = t.text;
        bool negative = !s.empty() && s[0] == '-';
        if (negative)
            s.remove_prefix(1);
        uint64_t v;
        // A number in quotes is refused, because only a plain word counts as one.
        if (t.kind != Token::Word || !text::ParseNumber(s, uint64_t(1) << 32, v))
            Fail(std::string(what) + " must be a number, not '" + t.text + "'");
        int64_t value = negative ? -int64_t(v) : int64_t(v);
        if (value < min || value > max)
            Fail(std::string(what) + " " + t.text + " is out of range (" + std::to_string(min) + " to " +
                 std::to_string(max) + ")");
        return value;
    }
    // name-or-number ['|' ...], NOT clearing bits, applied left to right on `value`; ends at ',' or at
    // the end of the line.
    uint32_t Style(uint32_t value, const std::string& what, bool required) {
        // Records that a term has been read: from then on a '|' must come before the next one, and
        // a required style counts as present. With the control default 0x50000000, "NOT WS_VISIBLE
        // | WS_TABSTOP" first gives 0x40000000 and then 0x40010000.
        bool any = false;
        // A comma is left unread for the caller, which uses it to tell whether an extended style
        // follows.
        while (!AtEnd() && !(Peek()->kind == Token::Punct && Peek()->text == ",")) {
            if (any) {
                const Token& bar = Next("'|'");
                if (bar.kind != Token::Punct || bar.text != "|")
                    Fail("'|' expected in the " + what + ", not '" + bar.text + "'");
            }
            // A pointer rather than a reference, because NOT moves it on to the following token. A
            // line that ends in '|' or NOT fails inside Next.
            const Token* term = &Next("a style after '|'");
            bool clear = false;
            if (term->kind == Token::Word && text::Upper(term->text) == "NOT") {
                clear = true;
                term = &Next("a style after NOT");
            }
            if (term->kind != Token::Word)
                Fail("a style name or number expected in the " + what + ", not '" + term->text + "'");
            uint64_t bits;
            // Names are tried before numbers, so a word counts as a number only if the table does
            // not have it.
            auto it = StyleNames().find(text::Upper(term->text));
            if (it != StyleNames().end())
                bits = it->second;
            else if (!text::ParseNumber(term->text, 0xFFFFFFFF, bits))
                Fail("unknown style '" + term->text + "'");
            // Order matters because each term acts on the result so far: "WS_BORDER | NOT
            // WS_BORDER" ends with the bit clear, the reverse order with it set.
            value = clear ? value & ~uint32_t(bits) : value | uint32_t(bits);
            any = true;
        }
        if (required && !any)
            Fail("the " + what + " is missing");
        return value;
    }
    // Catches surplus tokens, such as a fifth number after DIALOG, which would otherwise be
    // ignored without a message.
    void ExpectEnd() const {
        if (!AtEnd())
            Fail("unexpected '" + line_.tokens[pos_].text + "' at the end of the line");
    }

private:
    const Line& line_;
    const std::filesystem::path& file_;
    std::size_t pos_ = 0;
};

// A UTF-16 string or an ordinal (0xFFFF followed by the number).
struct NameOrOrdinal {
    // Selects which of the other two members counts: id when true, text when false. The default is
    // therefore an empty string, not resource number 0.
    bool ordinal = false;
    uint16_t id = 0;
    std::u16string text;
};

// One parsed CONTROL line. Controls are collected before anything is written, because the
// template's header holds their count and the dialog's font ahead of the first control.
struct Control {
    NameOrOrdinal cls;
    NameOrOrdinal text;
    uint16_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0, exStyle = 0;
};

// Builds the template byte by byte, so the result does not depend on the byte order or struct
// padding of the machine that runs the compiler.
class Writer {
public:
    void Word(uint16_t v) {
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    void Dword(uint32_t v) {
        Word(static_cast<uint16_t>(v & 0xFFFF));
        Word(static_cast<uint16_t>(v >> 16));
    }
    // Ends with a zero word and has no length in front, so an empty string takes two bytes. A
    // character outside the 16-bit range arrives as a surrogate pair and takes two words.
    void String(const std::u16string& s) {
        for (char16_t c : s)
            Word(static_cast<uint16_t>(c));
        Word(0);
    }
    // The leading 0xFFFF tells the reader that a number follows instead of text: the BUTTON class
    // is written as FF FF 80 00.
    void Entry(const NameOrOrdinal& n) {
        if (n.ordinal) {
            Word(0xFFFF);
            Word(n.id);
        } else {
            String(n.text);
        }
    }
    // Pads relative to the start of `bytes`, so the template must begin at offset 0 of the buffer.
    // Adds nothing when the size is already a multiple of 4.
    void AlignDword() {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    std::vector<unsigned char> bytes;
};

} // namespace

// Works in two stages: it reads every line into local variables, then checks them together and
// writes the template. Lines may therefore come in any order, apart from the controls, which keep
// their source order in the output. Any mistake throws an Error with the file and line before a
// byte is written.
std::vector<unsigned char> CompileDialog(std::string_view source, const std::filesystem::path& file) {
    std::vector<Line> lines = text::Tokenize(source, file, "|,");
    if (lines.empty())
        throw Error(file, 1, "the dialog description is empty");

    // The four values are set together by one DIALOG line, so rect[0] also serves as the sign that
    // the line has been seen.
    std::optional<int16_t> rect[4];
    uint32_t style = 0, exStyle = 0;
    bool haveStyle = false, haveExStyle = false, haveCaption = false, haveFont = false;
    std::u16string caption, face;
    uint16_t pointSize = 0;
    std::vector<Control> controls;

    for (const Line& line : lines) {
        Cursor c(line, file);
        const Token& keyword = c.Next("a keyword");
        const std::string key = text::Upper(keyword.text);
        // Rejects a second line of the same kind, which would otherwise silently replace the
        // first. DIALOG has its own test, and CONTROL may repeat.
        auto once = [&](bool& seen) {
            if (seen)
                c.Fail(key + " is given twice");
            seen = true;
        };
        // Keywords must be plain words; a quoted "STYLE" is refused here even though its text
        // would match below.
        if (keyword.kind != Token::Word)
            c.Fail("a keyword (DIALOG, STYLE, EXSTYLE, CAPTION, FONT or CONTROL) is expected");
        if (key == "DIALOG") {
            if (rect[0])
                c.Fail("DIALOG is given twice");
            const char* parts[4] = {"the dialog's x", "the dialog's y", "the dialog's width",
                                    "the dialog's height"};
            // Positions may be negative, but width and height start at 0.
            for (int k = 0; k < 4; ++k)
                rect[k] = static_cast<int16_t>(c.Integer(parts[k], k < 2 ? -32768 : 0, 32767));
        } else if (key == "STYLE") {
            once(haveStyle);
            // Starts from 0, so a dialog gets no implied style bits, unlike a control, which
            // starts as a visible child.
            style = c.Style(0, "dialog style", true);
        } else if (key == "EXSTYLE") {
            once(haveExStyle);
            exStyle = c.Style(0, "dialog extended style", true);
        } else if (key == "CAPTION") {
            once(haveCaption);
            caption = text::ToUtf16(c.Quoted("the caption"), file, line.number);
        } else if (key == "FONT") {
            once(haveFont);
            pointSize = static_cast<uint16_t>(c.Integer("the font size", 1, 32767));
            face = text::ToUtf16(c.Quoted("the font face"), file, line.number);
            if (face.empty())
                c.Fail("the font face is empty");
        } else if (key == "CONTROL") {
            Control ctl;
            const Token& cls = c.Next("the control class");
            // The fields of a CONTROL line are separated by spaces alone; a comma is accepted just
            // once, before the extended style.
            if (cls.kind == Token::Punct)
                c.Fail("the control class is missing");
            // Only an unquoted class name is looked up as a predefined one. In quotes it is stored
            // as a string, whatever it says.
            if (auto atom = (cls.kind == Token::Word ? ClassAtom(cls.text) : std::nullopt)) {
                ctl.cls.ordinal = true;
                ctl.cls.id = *atom;
            } else {
                ctl.cls.text = text::ToUtf16(cls.text, file, line.number);
                if (ctl.cls.text.empty())
                    c.Fail("the control class is empty");
            }
            const Token& t = c.Next("the control text");
            if (t.kind == Token::Quoted) {
                // Quoted text may be empty, which gives a control without a caption.
                ctl.text.text = text::ToUtf16(t.text, file, line.number);
            } else if (t.kind == Token::Word && t.text.size() > 1 && t.text[0] == '#') {
                uint64_t id;
                // Skips the '#' and keeps the number within 16 bits, the size of an ordinal: #128
                // is stored as id 128.
                if (!text::ParseNumber(std::string_view(t.text).substr(1), 0xFFFF, id))
                    c.Fail("the control text '" + t.text + "' is not a resource number (#1 to #65535)");
                ctl.text.ordinal = true;
                ctl.text.id = static_cast<uint16_t>(id);
            } else {
                c.Fail("the control text must be quoted text or a resource number such as #128");
            }
            // The mask turns -1 into 0xFFFF, the customary id of static controls that nobody
            // refers to; 65535 gives the same value.
            ctl.id = static_cast<uint16_t>(c.Integer("the control id", -1, 65535) & 0xFFFF);
            ctl.x = static_cast<int16_t>(c.Integer("the control's x", -32768, 32767));
            ctl.y = static_cast<int16_t>(c.Integer("the control's y", -32768, 32767));
            ctl.cx = static_cast<int16_t>(c.Integer("the control's width", 0, 32767));
            ctl.cy = static_cast<int16_t>(c.Integer("the control's height", 0, 32767));
            // Every control is a visible child unless its style says NOT WS_VISIBLE.
            ctl.style = c.Style(kWsChild | kWsVisible, "control style", false);
            // Style stops at a comma or at the end of the line, so the token still waiting here
            // must be the comma. Once it is there, an extended style has to follow it.
            if (!c.AtEnd()) {
                c.Next(",");
                ctl.exStyle = c.Style(0, "control extended style", true);
            }
            controls.push_back(std::move(ctl));
            // The header stores the count in 16 bits, so the 65536th control is refused rather
            // than letting the count wrap to 0.
            if (controls.size() > 0xFFFF)
                c.Fail("too many controls");
        } else {
            c.Fail("unknown keyword '" + keyword.text +
                   "' (DIALOG, STYLE, EXSTYLE, CAPTION, FONT or CONTROL)");
        }
        // Runs after each kind of line, so the branches above need not check for leftovers
        // themselves.
        c.ExpectEnd();
    }
    // These checks wait until all lines are read, because order is free. They name the first line
    // of the description, as no single line is at fault.
    if (!rect[0])
        throw Error(file, lines.front().number,
                    "the dialog's position and size (DIALOG x y width height) are missing");
    if ((style & kDsSetFont) && !haveFont)
        throw Error(file, lines.front().number, "DS_SETFONT needs a FONT line");
    // The style bit and the font data must agree: the dialog manager reads a point size and a face
    // after the caption exactly when DS_SETFONT is set. A FONT line therefore sets the bit even if
    // STYLE leaves it out.
    if (haveFont)
        style |= kDsSetFont;

    Writer w;
    // From here on the order of the writes is the file format; these fields up to the rectangle
    // make up the 18-byte fixed header.
    w.Dword(style);
    w.Dword(exStyle);
    w.Word(static_cast<uint16_t>(controls.size()));
    // All four values are present, since rect[0] was checked above. A negative position keeps its
    // two's complement bits: -1 is written as 0xFFFF.
    for (const auto& v : rect)
        w.Word(static_cast<uint16_t>(*v));
    w.Word(0); // no menu
    w.Word(0); // the standard dialog class
    // Without a CAPTION line this still writes the terminating zero word, which the reader
    // expects.
    w.String(caption);
    if (haveFont) {
        w.Word(pointSize);
        w.String(face);
    }
    for (const Control& ctl : controls) {
        // The strings before a control can end off a 4-byte boundary. With no font, a one-letter
        // caption ends the header at 18 + 2 + 2 + 4 = 26 bytes, so two zero bytes bring the first
        // control to 28.
        w.AlignDword();
        w.Dword(ctl.style);
        w.Dword(ctl.exStyle);
        // The template puts position and size after both styles, although the source line gives
        // them before.
        w.Word(static_cast<uint16_t>(ctl.x));
        w.Word(static_cast<uint16_t>(ctl.y));
        w.Word(static_cast<uint16_t>(ctl.cx));
        w.Word(static_cast<uint16_t>(ctl.cy));
        w.Word(ctl.id);
        w.Entry(ctl.cls);
        w.Entry(ctl.text);
        w.Word(0); // no creation data
    }
    // `bytes` is a member of w, so a plain return would copy the vector; the move hands its buffer
    // over.
    return std::move(w.bytes);
}

} // namespace rescomp
