/*
 * Parses the text of a form into a tree of objects, properties and values, then applies that tree
 * to a live component. Control runs from InitInheritedComponent or ReadComponentRes through
 * ReadComponentFromText to ParseFormText, whose Parser builds the tree, and then to a Loader made
 * for that one load. The Loader creates or finds the child components, sets properties through
 * their type information, and joins references between components once the whole tree has been
 * read. Values of properties that are not published go through TReader, which a component's
 * DefineProperties reads from. Syntax errors are thrown as EParserError before the component is
 * touched.
 */
#include "platform/vcl/FormStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/rtl/Resources.h"

namespace vcl {

namespace {

// Folds the ASCII letters A to Z and compares other bytes as they are, so the result does not
// depend on the locale. Keywords, property names and class names are matched with it, which makes
// "END" and "end" the same word.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

AnsiString Where(const AnsiString& file, int line) {
    AnsiString w = " (";
    if (!file.empty())
        w += file + ", ";
    return w + "line " + std::to_string(line) + ")";
}

// Deep enough for any real form; keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 200;

// The underscore counts as a letter so that a name such as Form1_1 is read as one identifier.
bool IsAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Returns 0 to 15, or -1 for anything that is not a hex digit; callers use the negative result
// both to end a run of digits and to detect bad input.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether the text is UTF-8 with at least one character beyond ASCII.
bool LooksLikeUtf8(std::string_view s) {
    // Plain ASCII text leaves this false. That does no harm, because ASCII bytes mean the same in
    // both encodings and need no conversion.
    bool high = false;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        high = true;
        size_t before = i;
        long cp = detail::DecodeUtf8(s.data(), s.size(), i);
        // A sequence that does not decode settles that the text is not UTF-8, so its strings are
        // kept byte for byte. The test for an unmoved index keeps the loop from running forever.
        if (cp < 0 || i == before)
            return false;
    }
    return high;
}

// ---------------------------------------------------------------------------------------------------------
// Tokens

enum class Tok { End, Ident, Integer, Float, String, Symbol };

// The kind tells which of the other fields is meaningful. A fresh token has the kind End, so Next
// can simply return when the text is used up.
struct Token {
    Tok kind = Tok::End;
    AnsiString text; // identifier or decoded string
    int64_t integer = 0;
    double real = 0;
    char symbol = 0;
    int line = 1;
};

// Recursive descent with one token of lookahead. Between calls tok_ is the current token and pos_
// stands directly behind it, with nothing read further ahead; the handling of binary data relies
// on this. Each parse method starts on the first token of its construct and leaves tok_ on the
// first one after it. The text is held as a view and must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, const AnsiString& file) : s_(text), file_(file) {
        // The byte order mark settles the encoding without a scan. It has to be cut off because
        // the lexer would otherwise return its bytes as symbols.
        if (s_.size() >= 3 && s_.substr(0, 3) == "\xEF\xBB\xBF") {
            s_.remove_prefix(3);
            utf8_ = true;
        } else {
            utf8_ = LooksLikeUtf8(s_);
        }
        Next();
    }

    TFormObject ParseRoot() {
        if (tok_.kind == Tok::End)
            Fail("Form stream is empty");
        // The constructor has already read the first token, but this looks at the raw start of the
        // text, so a binary stream gets its own message instead of "'object' expected".
        if (s_.size() >= 4 && s_.substr(0, 4) == "TPF0")
            Fail("Binary form streams are not supported");
        TFormObject root = ParseObject(0);
        if (tok_.kind != Tok::End)
            Fail("End of file expected");
        return root;
    }

private:
    [[noreturn]] void Fail(const AnsiString& message) {
        throw EParserError(message + Where(file_, tok_.line));
    }

    bool IsKeyword(const char* word) const { return tok_.kind == Tok::Ident && SameName(tok_.text, word); }
    bool IsSymbol(char c) const { return tok_.kind == Tok::Symbol && tok_.symbol == c; }
    void Expect(char c) {
        if (!IsSymbol(c))
            Fail(AnsiString("'") + c + "' expected");
        Next();
    }
    AnsiString ExpectIdent() {
        if (tok_.kind != Tok::Ident)
            Fail("Identifier expected");
        AnsiString t = tok_.text;
        Next();
        return t;
    }

    // Reads one component up to its "end", as in "object Label1: TLabel ... end", and calls itself
    // for nested ones. The depth starts at 0 for the root, and a level above kMaxDepth is refused
    // before it is read.
    TFormObject ParseObject(int depth) {
        if (depth > kMaxDepth)
            Fail("Form stream nested too deeply");
        TFormObject obj;
        obj.Line = tok_.line;
        if (IsKeyword("object"))
            obj.Kind = TFormObject::fkObject;
        else if (IsKeyword("inherited"))
            obj.Kind = TFormObject::fkInherited;
        else if (IsKeyword("inline"))
            obj.Kind = TFormObject::fkInline;
        else
            Fail("'object' expected");
        Next();
        // The meaning of the first identifier is known only after the next token: with a colon it
        // is the name and the class follows, without one it is the class of a nameless component.
        AnsiString first = ExpectIdent();
        if (IsSymbol(':')) {
            Next();
            obj.Name = first;
            obj.ClassName = ExpectIdent();
        } else {
            obj.ClassName = first;
        }
        if (IsSymbol('[')) { // creation order of an inherited component; not needed here
            Next();
            if (tok_.kind != Tok::Integer)
                Fail("Integer expected");
            Next();
            Expect(']');
        }
        // Properties and children may come in any order in the text, but they are gathered in two
        // separate lists, each in source order. The Loader therefore applies all the properties of
        // a component before it reads the first child.
        for (;;) {
            if (tok_.kind == Tok::End)
                Fail("'end' expected");
            if (IsKeyword("end")) {
                Next();
                return obj;
            }
            if (IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"))
                obj.Children.push_back(ParseObject(depth + 1));
            else
                obj.Props.push_back(ParseProperty(depth));
        }
    }

    // A dotted name such as Font.Color is kept as one string; Loader::ReadProperty splits it again
    // when it walks down to the object. The line of the name is stored for later error messages.
    TFormProperty ParseProperty(int depth) {
        TFormProperty p;
        p.Line = tok_.line;
        p.Name = ExpectIdent();
        while (IsSymbol('.')) {
            Next();
            p.Name += "." + ExpectIdent();
        }
        if (!IsSymbol('='))
            Fail("'=' expected");
        // The value's first token may be binary data, which the lexer reads on request.
        SkipBlanks();
        // This looks at the raw text while tok_ is still the equals sign. The hex digits must not
        // go through Next, which would split them into numbers and identifiers; once ReadBinary
        // has passed the closing brace, Next resumes normal reading.
        if (pos_ < s_.size() && s_[pos_] == '{') {
            ++pos_;
            p.Value = ReadBinary();
            Next();
        } else {
            Next();
            p.Value = ParseValue(depth + 1);
        }
        return p;
    }

    // The first token decides the kind of value. Lists and collections nest, so the depth is
    // counted here too, on from the depth of the enclosing object.
    TFormValue ParseValue(int depth) {
        if (depth > kMaxDepth)
            Fail("Form stream nested too deeply");
        TFormValue v;
        v.Line = tok_.line;
        switch (tok_.kind) {
        case Tok::Integer:
            v.Kind = TFormValueKind::Integer;
            v.Int = tok_.integer;
            Next();
            return v;
        case Tok::Float:
            v.Kind = TFormValueKind::Float;
            v.Float = tok_.real;
            Next();
            return v;
        case Tok::String:
            v.Kind = TFormValueKind::String;
            v.Text = tok_.text;
            Next();
            // Strings joined by a plus sign become one value, which lets a long text run over
            // several lines. The lexer returns the plus as a symbol here because no digit or
            // dollar sign follows it directly.
            while (IsSymbol('+')) {
                Next();
                if (tok_.kind != Tok::String)
                    Fail("String expected");
                v.Text += tok_.text;
                Next();
            }
            return v;
        case Tok::Ident:
            v.Kind = TFormValueKind::Ident;
            v.Text = tok_.text;
            Next();
            while (IsSymbol('.')) { // a reference into another form: Form2.Label1
                Next();
                v.Text += "." + ExpectIdent();
            }
            return v;
        case Tok::Symbol:
            break;
        case Tok::End:
            Fail("Value expected");
        }
        char c = tok_.symbol;
        if (c == '[') {
            v.Kind = TFormValueKind::Set;
            Next();
            // Numbers are allowed as set elements and kept as decimal text beside the names. After
            // a comma the loop tests for the bracket again, so a comma directly before the closing
            // bracket is accepted; an empty set gives an empty list of names.
            while (!IsSymbol(']')) {
                if (tok_.kind == Tok::Ident)
                    v.Names.push_back(tok_.text);
                else if (tok_.kind == Tok::Integer)
                    v.Names.push_back(std::to_string(tok_.integer));
                else
                    Fail("Identifier expected");
                Next();
                if (IsSymbol(','))
                    Next();
                else if (!IsSymbol(']'))
                    Fail("']' expected");
            }
            Next();
            return v;
        }
        if (c == '(') {
            v.Kind = TFormValueKind::List;
            Next();
            // List elements have no separator between them: two strings with a blank or line break
            // between them are two elements, while a plus sign would join them into one.
            while (!IsSymbol(')')) {
                if (tok_.kind == Tok::End)
                    Fail("')' expected");
                if (IsSymbol('{')) {
                    v.List.push_back(ReadBinary());
                    Next();
                } else {
                    v.List.push_back(ParseValue(depth + 1));
                }
            }
            Next();
            return v;
        }
        if (c == '<') {
            v.Kind = TFormValueKind::Collection;
            Next();
            // Each element is written as "item", its properties and "end". Running out of text
            // inside an item is tested on its own; between items it shows up as a missing "item".
            while (!IsSymbol('>')) {
                if (!IsKeyword("item"))
                    Fail("'item' expected");
                TFormItem item;
                item.Line = tok_.line;
                Next();
                while (!IsKeyword("end")) {
                    if (tok_.kind == Tok::End)
                        Fail("'end' expected");
                    item.Props.push_back(ParseProperty(depth + 1));
                }
                Next();
                v.Items.push_back(std::move(item));
            }
            Next();
            return v;
        }
        if (c == '{') {
            v = ReadBinary();
            Next();
            return v;
        }
        Fail("Value expected");
    }

    // ---- lexer ----

    void SkipBlanks() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n')
                ++line_;
            // NUL bytes count as blanks, so padding at the end of the text does not turn into
            // tokens.
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0')
                ++pos_;
            else
                break;
        }
    }

    // Hex digit pairs up to '}' (the opening brace is consumed); blanks between pairs are allowed.
    TFormValue ReadBinary() {
        // Works on the characters directly and leaves tok_ as it was, so the caller has to call
        // Next afterwards. For the same reason tok_.line is set by hand before each failure; the
        // message would otherwise name the line where the data began.
        TFormValue v;
        v.Kind = TFormValueKind::Binary;
        v.Line = line_;
        int high = -1;
        for (;;) {
            if (pos_ >= s_.size()) {
                tok_.line = line_;
                Fail("'}' expected");
            }
            char c = s_[pos_++];
            if (c == '}')
                break;
            if (c == '\n')
                ++line_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            int d = HexValue(c);
            if (d < 0) {
                tok_.line = line_;
                Fail("Invalid binary value");
            }
            // The first digit of a pair waits in high until the second arrives: for "1F", high
            // becomes 1 and then (1 << 4) | 15 gives the byte 0x1F. A digit still waiting at the
            // closing brace means an odd count and is an error.
            if (high < 0) {
                high = d;
            } else {
                v.Text += char((high << 4) | d);
                high = -1;
            }
        }
        if (high >= 0) {
            tok_.line = line_;
            Fail("Invalid binary value");
        }
        return v;
    }

    // Replaces tok_ with the next token and moves pos_ behind it. Characters that start no
    // identifier, string or number come back as one-character symbols, and the parser decides
    // whether they are allowed.
    void Next() {
        SkipBlanks();
        tok_ = Token{};
        tok_.line = line_;
        if (pos_ >= s_.size())
            return;
        char c = s_[pos_];
        if (IsAlpha(c)) {
            size_t start = pos_;
            while (pos_ < s_.size() && (IsAlpha(s_[pos_]) || IsDigit(s_[pos_])))
                ++pos_;
            tok_.kind = Tok::Ident;
            tok_.text = AnsiString(s_.substr(start, pos_ - start));
            return;
        }
        if (c == '\'' || c == '#') {
            LexString();
            return;
        }
        bool negative = false;
        // A sign belongs to the number only when a digit or a dollar sign follows at once;
        // otherwise it falls through to the symbol case. The sign is kept aside and applied after
        // the digits have been converted.
        if ((c == '-' || c == '+') && pos_ + 1 < s_.size() &&
            (IsDigit(s_[pos_ + 1]) || s_[pos_ + 1] == '$')) {
            negative = c == '-';
            ++pos_;
            c = s_[pos_];
        }
        if (c == '$') {
            ++pos_;
            size_t start = pos_;
            uint64_t value = 0;
            while (pos_ < s_.size() && HexValue(s_[pos_]) >= 0) {
                // Sixteen hex digits fill the 64 bits exactly, so a seventeenth is refused before
                // the shift could lose the top ones.
                if (pos_ - start >= 16)
                    Fail("Invalid integer value");
                value = (value << 4) | uint64_t(HexValue(s_[pos_]));
                ++pos_;
            }
            if (pos_ == start)
                Fail("Invalid integer value");
            tok_.kind = Tok::Integer;
            tok_.integer = negative ? -int64_t(value) : int64_t(value);
            return;
        }
        if (IsDigit(c)) {
            size_t start = pos_;
            while (pos_ < s_.size() && IsDigit(s_[pos_]))
                ++pos_;
            bool real = false;
            // The dot is taken only when a digit follows it, so "12." is the integer 12 and a
            // separate dot symbol.
            if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsDigit(s_[pos_ + 1])) {
                real = true;
                ++pos_;
                while (pos_ < s_.size() && IsDigit(s_[pos_]))
                    ++pos_;
            }
            if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
                size_t e = pos_ + 1;
                if (e < s_.size() && (s_[e] == '+' || s_[e] == '-'))
                    ++e;
                // An "e" counts as an exponent only with digits behind it: "2e3" is the float
                // 2000, while "2e" stays the integer 2 followed by an identifier.
                if (e < s_.size() && IsDigit(s_[e])) {
                    real = true;
                    pos_ = e;
                    while (pos_ < s_.size() && IsDigit(s_[pos_]))
                        ++pos_;
                }
            }
            // The view is taken before a suffix is skipped, so the conversion sees digits, dot and
            // exponent alone.
            std::string_view digits = s_.substr(start, pos_ - start);
            if (real) {
                // A type suffix (single, currency, date) may follow.
                if (pos_ < s_.size() && std::string_view("sScCdDuU").find(s_[pos_]) != std::string_view::npos)
                    ++pos_;
                double d = 0;
                auto r = std::from_chars(digits.data(), digits.data() + digits.size(), d);
                if (r.ec != std::errc() || !std::isfinite(d))
                    Fail("Invalid floating point value");
                tok_.kind = Tok::Float;
                tok_.real = negative ? -d : d;
            } else {
                uint64_t value = 0;
                auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
                if (r.ec != std::errc() || value > uint64_t(INT64_MAX))
                    Fail("Invalid integer value");
                tok_.kind = Tok::Integer;
                tok_.integer = negative ? -int64_t(value) : int64_t(value);
            }
            return;
        }
        ++pos_;
        tok_.kind = Tok::Symbol;
        tok_.symbol = c;
    }

    // Quoted parts and #nnn characters written next to each other form one string.
    void LexString() {
        // No blanks may stand between the parts: 'a'#13#10'b' is one string of four characters,
        // while a blank before the second quote would start a new token.
        tok_.kind = Tok::String;
        AnsiString out;
        for (;;) {
            if (pos_ < s_.size() && s_[pos_] == '\'') {
                ++pos_;
                std::string raw;
                for (;;) {
                    if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r')
                        Fail("Unterminated string");
                    char ch = s_[pos_++];
                    if (ch == '\'') {
                        // A doubled quote stands for one quote inside the string, so 'It''s' gives
                        // It's. A quote followed by anything else ends this part.
                        if (pos_ < s_.size() && s_[pos_] == '\'') {
                            raw += '\'';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    raw += ch;
                }
                // Conversion is applied to each quoted part on its own. Characters given by number
                // are added outside it, because they are turned into single bytes below.
                out += utf8_ ? Utf8ToAnsi(raw) : AnsiString(raw);
            } else if (pos_ < s_.size() && s_[pos_] == '#') {
                ++pos_;
                uint32_t code = 0;
                size_t start = pos_;
                if (pos_ < s_.size() && s_[pos_] == '$') {
                    ++pos_;
                    start = pos_;
                    // At most eight digits are taken, which keeps the code within 32 bits in both
                    // notations: $FFFFFFFF in hex and 99999999 in decimal.
                    while (pos_ < s_.size() && HexValue(s_[pos_]) >= 0 && pos_ - start < 8)
                        code = code * 16 + uint32_t(HexValue(s_[pos_++]));
                } else {
                    while (pos_ < s_.size() && IsDigit(s_[pos_]) && pos_ - start < 8)
                        code = code * 10 + uint32_t(s_[pos_++] - '0');
                }
                if (pos_ == start)
                    Fail("Invalid character code");
                // Codes below 256 are stored directly as a byte. Larger ones are Unicode values
                // and go through code page 1252, with a question mark for characters it does not
                // have.
                if (code < 256) {
                    out += char(code);
                } else {
                    int b = detail::UnicodeToCp1252(char32_t(code));
                    out += b < 0 ? '?' : char(b);
                }
            } else {
                break;
            }
        }
        tok_.text = out;
    }

    std::string_view s_;
    AnsiString file_;
    bool utf8_ = false;
    size_t pos_ = 0;
    int line_ = 1;
    Token tok_;
};

// ---------------------------------------------------------------------------------------------------------
// Loading

[[noreturn]] void InvalidValue() {
    // The message has no name or position. During a load ReadProps catches it and adds the
    // component, the property and the line.
    throw EReadError("Invalid property value");
}

// Keeps two lists for cleaning up. loaded_ has the components put into csLoading, in the order
// they were met, and reading_ is a stack of those between BeginReadState and EndReadState. line_
// follows the element being read and is used in error messages. The root is not owned.
class Loader {
public:
    Loader(TComponent* root, const AnsiString& file) : root_(root), file_(file) {}

    void Load(const TFormObject& tree) {
        try {
            root_->IncludeState(csLoading);
            root_->IncludeState(csReading);
            loaded_.push_back(root_);
            line_ = tree.Line;
            if (!tree.Name.empty())
                NameRoot(tree.Name);
            root_->BeginReadState(root_->GetParentComponent());
            reading_.push_back(root_);
            ReadProps(root_, tree.Props, root_->Name());
            for (const auto& child : tree.Children)
                ReadChild(child, root_, 1);
            root_->ExcludeState(csReading);
            // The entry is taken off before EndReadState is called; if that call throws, the
            // handler below does not call it a second time for the same component. ReadChild keeps
            // the same order.
            reading_.pop_back();
            root_->EndReadState();
            // References wait until the whole tree has been read, so a component may refer to one
            // that is declared further down.
            ResolveFixups();
        } catch (...) {
            // Components left half-read still leave their reading state.
            while (!reading_.empty()) {
                // The innermost component is closed first. Errors from closing are swallowed so
                // that the one that stopped the load is the one the caller sees. Components
                // already created are not deleted here.
                TComponent* c = reading_.back();
                reading_.pop_back();
                try {
                    c->EndReadState();
                } catch (...) {
                }
            }
            for (TComponent* c : loaded_) {
                c->ExcludeState(csReading);
                c->ExcludeState(csLoading);
            }
            throw;
        }
        // The index lives outside the try block so that the handler can go on from the component
        // whose Loaded threw and clear csLoading on it and those after it. Loaded runs only now,
        // when properties and references are all set.
        size_t i = 0;
        try {
            for (; i < loaded_.size(); ++i)
                loaded_[i]->Loaded();
        } catch (...) {
            for (; i < loaded_.size(); ++i)
                loaded_[i]->ExcludeState(csLoading);
            throw;
        }
    }

private:
    // A component reference waiting for its target. instance and prop say where to store it and
    // must stay valid until ResolveFixups; owner, path and line are kept for the error message,
    // because line_ has moved on by then.
    struct Fixup {
        TObject* instance;
        const TPropInfo* prop;
        AnsiString target;
        AnsiString owner;
        AnsiString path;
        int line;
    };

    [[noreturn]] void Fail(const AnsiString& message) { throw EReadError(message + Where(file_, line_)); }

    // A second instance of a form class gets "Form1_1", as names are unique among the owner's components.
    void NameRoot(const AnsiString& name) {
        TComponent* owner = root_->Owner();
        AnsiString unique = name;
        // Tries the plain name first, then numbered ones: with Form1 and Form1_1 taken, the result
        // is Form1_2. A match that is the root itself is no conflict. Without an owner the loop
        // does not run and the name is used unchanged.
        for (int n = 1; owner != nullptr; ++n) {
            TComponent* other = owner->FindComponent(unique);
            if (other == nullptr || other == root_)
                break;
            unique = name + "_" + std::to_string(n);
        }
        try {
            root_->SetName(unique);
        } catch (const Exception& e) {
            Fail(e.Message());
        }
    }

    // Looks first at the classes of the fields declared by the root class and its ancestors, then
    // in the class registry. A component class that appears as the type of a field thus needs no
    // registration to be loaded.
    TClass FindComponentClass(const AnsiString& name) {
        for (TClass c = root_->ClassType(); c != nullptr; c = c->Parent)
            for (const auto& f : c->Fields)
                if (f.FieldClass != nullptr && SameName(f.FieldClass()->ClassName, name))
                    return f.FieldClass();
        TClass cls = GetClass(name);
        if (cls == nullptr)
            throw EClassNotFound("Class " + name + " not found" + Where(file_, line_));
        return cls;
    }

    // An "object" entry creates a component, an "inherited" one must already exist in the root,
    // and an "inline" one is created when it is not found. New components are created with the
    // root as owner at every level; the nesting in the text is passed on as the parent.
    void ReadChild(const TFormObject& obj, TComponent* parent, int depth) {
        line_ = obj.Line;
        if (depth > kMaxDepth)
            Fail("Form stream nested too deeply");
        TComponent* comp = nullptr;
        if (obj.Kind != TFormObject::fkObject)
            comp = root_->FindComponent(obj.Name);
        if (comp == nullptr) {
            if (obj.Kind == TFormObject::fkInherited)
                Fail("Ancestor for '" + obj.Name + "' not found");
            TClass cls = FindComponentClass(obj.ClassName);
            if (!cls->InheritsFrom(TComponent::StaticClass()))
                Fail("Class " + cls->ClassName + " is not a component");
            if (cls->CreateComponent == nullptr)
                Fail("Cannot create an instance of the abstract class " + cls->ClassName);
            if (!obj.Name.empty()) {
                const TFieldEntry* field = root_->ClassType()->FindField(obj.Name);
                // A field of the root class with the component's name must be able to hold its
                // class. Testing this before creation means a mismatch leaves no new component
                // behind.
                if (field != nullptr && field->FieldClass != nullptr &&
                    !cls->InheritsFrom(field->FieldClass()))
                    Fail("Field " + obj.Name + " of class " + field->FieldClass()->ClassName +
                         " cannot hold a " + cls->ClassName);
            }
            // Announces csLoading before the constructor runs, so that the component can be in
            // that state from the start. If creation fails, the announcement is withdrawn so that
            // it cannot reach a component created later.
            detail::SetNextComponentState(TComponentState{csLoading});
            try {
                comp = cls->CreateComponent(root_);
            } catch (...) {
                detail::SetNextComponentState(TComponentState());
                throw;
            }
            comp->IncludeState(csLoading);
            // Recorded before SetName, which can throw for a bad or duplicate name; the handler in
            // Load then clears the state of this component as well.
            loaded_.push_back(comp);
            try {
                comp->SetName(obj.Name);
            } catch (const Exception& e) {
                Fail(e.Message());
            }
        } else if (std::find(loaded_.begin(), loaded_.end(), comp) == loaded_.end()) {
            comp->IncludeState(csLoading);
            loaded_.push_back(comp);
        }
        comp->IncludeState(csReading);
        comp->BeginReadState(parent);
        reading_.push_back(comp);
        ReadProps(comp, obj.Props, comp->Name());
        for (const auto& child : obj.Children)
            ReadChild(child, comp, depth + 1);
        comp->ExcludeState(csReading);
        reading_.pop_back();
        comp->EndReadState();
    }

    void ReadProps(TPersistent* instance, const std::vector<TFormProperty>& props, const AnsiString& owner) {
        for (const auto& p : props) {
            line_ = p.Line;
            try {
                ReadProperty(instance, p, owner, 0);
            } catch (const EParserError&) {
                throw;
            } catch (const Exception& e) {
                if (located_) {
                    throw;
                }
                located_ = true;
                AnsiString who = owner.empty() ? instance->ClassName() : owner;
                throw EReadError("Error reading " + who + "." + p.Name + ": " + e.Message() +
                                 Where(file_, line_));
            }
        }
    }

    // Finds the object at the end of the path and then tries three ways in turn: the lines of a
    // string list, a published property, and a property the object defines itself. For
    // "Items.Strings" the loop moves to the object behind Items and leaves "Strings" as the last
    // name.
    void ReadProperty(TObject* instance, const TFormProperty& p, const AnsiString& owner, int depth) {
        line_ = p.Line;
        if (depth > kMaxDepth)
            throw EReadError("Form stream nested too deeply");
        // Walk the dotted path down to the object that holds the last name.
        TObject* target = instance;
        std::string_view path = p.Name;
        for (;;) {
            size_t dot = path.find('.');
            if (dot == std::string_view::npos)
                break;
            std::string_view part = path.substr(0, dot);
            path.remove_prefix(dot + 1);
            const TPropInfo* info = GetPropInfo(target, part);
            if (info == nullptr)
                throw EReadError("Property " + AnsiString(part) + " does not exist");
            if (!info->GetObjectValue)
                throw EReadError("Invalid property path");
            target = info->GetObjectValue(target);
            if (target == nullptr)
                throw EReadError("Invalid property path");
        }
        if (auto* strings = dynamic_cast<TStrings*>(target)) {
            if (!SameName(path, "Strings"))
                throw EReadError("Property " + AnsiString(path) + " does not exist");
            ReadStrings(*strings, p.Value);
            return;
        }
        const TPropInfo* info = GetPropInfo(target, path);
        if (info != nullptr) {
            SetValue(target, *info, p.Value, owner, p.Name, depth);
            return;
        }
        auto* persistent = dynamic_cast<TPersistent*>(target);
        if (persistent != nullptr) {
            // The object is offered the last name of the path and picks it up by calling
            // DefineProperty or DefineBinaryProperty with the same name. Handled tells whether it
            // did; if not, the property is reported as missing.
            TReader reader(p.Value, root_, AnsiString(path));
            persistent->DefineProperties(&reader);
            if (reader.Handled())
                return;
        }
        throw EReadError("Property " + AnsiString(path) + " does not exist");
    }

    // Replaces the whole content of the list. EndUpdate must be reached on the error path too, to
    // balance BeginUpdate; strings added before a bad element stay in the list.
    static void ReadStrings(TStrings& strings, const TFormValue& v) {
        if (v.Kind != TFormValueKind::List)
            InvalidValue();
        strings.BeginUpdate();
        try {
            strings.Clear();
            for (const auto& item : v.List) {
                if (item.Kind != TFormValueKind::String)
                    InvalidValue();
                strings.Add(item.Text);
            }
        } catch (...) {
            strings.EndUpdate();
            throw;
        }
        strings.EndUpdate();
    }

    // The type of the property decides which kinds of value are accepted. The value is converted
    // first and the setter is looked at afterwards, so a bad value for a read-only property is
    // reported as an invalid value.
    void SetValue(TObject* target, const TPropInfo& info, const TFormValue& v, const AnsiString& owner,
                  const AnsiString& path, int depth) {
        const TTypeInfo* type = info.PropType;
        auto requireWritable = [&](bool writable) {
            if (!writable)
                throw EReadError("Property " + info.Name + " is read-only");
        };
        switch (type->Kind) {
        case tkInteger:
        case tkInt64:
        case tkChar: {
            int64_t value = 0;
            if (v.Kind == TFormValueKind::Integer) {
                value = v.Int;
            } else if (v.Kind == TFormValueKind::Ident && !type->Idents.empty()) {
                int32_t mapped = 0;
                if (!IdentToInt(v.Text, mapped, type->Idents))
                    InvalidValue();
                value = mapped;
            } else if (v.Kind == TFormValueKind::String && type->Kind == tkChar && v.Text.size() == 1) {
                // The cast through unsigned char keeps bytes above 127 positive: 0xE9 becomes 233
                // and not -23.
                value = static_cast<unsigned char>(v.Text[0]);
            } else {
                InvalidValue();
            }
            requireWritable(bool(info.SetOrd));
            SetOrdProp(target, info.Name, value);
            return;
        }
        case tkEnumeration: {
            if (v.Kind != TFormValueKind::Ident)
                InvalidValue();
            int value = GetEnumValue(type, v.Text);
            if (value < 0)
                InvalidValue();
            requireWritable(bool(info.SetOrd));
            info.SetOrd(target, value);
            return;
        }
        case tkSet: {
            if (v.Kind != TFormValueKind::Set)
                InvalidValue();
            // Each element sets the bit of its ordinal, so elements 0 and 3 give 1 | 8 = 9.
            // Ordinals beyond 63 do not fit the mask and are refused.
            uint64_t mask = 0;
            for (const auto& name : v.Names) {
                int e = GetEnumValue(type->CompType, name);
                if (e < 0 || e >= 64)
                    InvalidValue();
                mask |= uint64_t(1) << e;
            }
            requireWritable(bool(info.SetOrd));
            info.SetOrd(target, int64_t(mask));
            return;
        }
        case tkFloat: {
            double value = 0;
            // A whole number may be written without a decimal point, so an integer is accepted for
            // a float property as well.
            if (v.Kind == TFormValueKind::Float)
                value = v.Float;
            else if (v.Kind == TFormValueKind::Integer)
                value = double(v.Int);
            else
                InvalidValue();
            requireWritable(bool(info.SetFloat));
            info.SetFloat(target, value);
            return;
        }
        case tkString: {
            if (v.Kind != TFormValueKind::String)
                InvalidValue();
            requireWritable(bool(info.SetStr));
            info.SetStr(target, v.Text);
            return;
        }
        case tkClass:
            SetObjectValue(target, info, v, owner, path, depth);
            return;
        case tkMethod: {
            if (v.Kind != TFormValueKind::Ident)
                InvalidValue();
            requireWritable(bool(info.SetMethod));
            if (SameName(v.Text, "nil")) {
                info.SetMethod(target, TMethod{});
                return;
            }
            // Handlers are looked up in the root, whatever object the event belongs to, because
            // the form's class holds the methods.
            TMethod m = FindPublishedMethod(root_, v.Text);
            if (!m.Assigned())
                throw EMethodNotFound("Method " + v.Text + " not found");
            // The signatures must be equal, since the event would otherwise call the method with
            // arguments it does not expect.
            if (m.Signature == nullptr || type->Signature == nullptr || *m.Signature != *type->Signature)
                throw EReadError("Method " + v.Text + " does not match the event");
            info.SetMethod(target, m);
            return;
        }
        case tkUnknown:
            break;
        }
        InvalidValue();
    }

    // An identifier names a component, or nil, and replaces the reference. A collection or a list
    // of strings is read into the object the property already holds, so no setter is needed for
    // those two.
    void SetObjectValue(TObject* target, const TPropInfo& info, const TFormValue& v, const AnsiString& owner,
                        const AnsiString& path, int depth) {
        const TTypeInfo* type = info.PropType;
        if (v.Kind == TFormValueKind::Ident) {
            if (!info.SetObjectValue)
                throw EReadError("Property " + info.Name + " is read-only");
            if (SameName(v.Text, "nil")) {
                info.SetObjectValue(target, nullptr);
                return;
            }
            TClass cls = type->ClassType();
            if (cls == nullptr || !cls->InheritsFrom(TComponent::StaticClass()))
                InvalidValue();
            // The setter and the property's class have been tested above, so ResolveFixups can
            // call the setter without testing again. Only nil is stored at once, as it needs no
            // lookup.
            fixups_.push_back(Fixup{target, &info, v.Text, owner, path, line_});
            return;
        }
        if (v.Kind == TFormValueKind::Collection) {
            auto* collection = dynamic_cast<TCollection*>(info.GetObjectValue(target));
            if (collection == nullptr)
                InvalidValue();
            ReadCollection(*collection, v, owner, depth);
            return;
        }
        if (v.Kind == TFormValueKind::List) {
            if (auto* strings = dynamic_cast<TStrings*>(info.GetObjectValue(target))) {
                ReadStrings(*strings, v);
                return;
            }
        }
        InvalidValue();
    }

    void ReadCollection(TCollection& collection, const TFormValue& v, const AnsiString& owner, int depth) {
        collection.BeginUpdate();
        try {
            // Items already present, for example from the form of an ancestor class, are replaced
            // and not added to. The items count as one level deeper, which bounds collections
            // inside collections.
            collection.Clear();
            for (const auto& item : v.Items) {
                line_ = item.Line;
                TCollectionItem* it = collection.Add();
                for (const auto& p : item.Props)
                    ReadProperty(it, p, owner, depth + 1);
            }
        } catch (...) {
            collection.EndUpdate();
            throw;
        }
        collection.EndUpdate();
    }

    // Accepts a plain component name, the root's own name, or either of them behind the root's
    // name and a dot. Null means not found, which ResolveFixups reports as an error.
    TComponent* FindReference(const AnsiString& name) {
        std::string_view n = name;
        size_t dot = n.find('.');
        if (dot != std::string_view::npos) {
            // Only references into this very form can be resolved; other forms are not loaded here.
            if (!SameName(n.substr(0, dot), root_->Name()))
                return nullptr;
            n.remove_prefix(dot + 1);
        }
        if (SameName(n, root_->Name()))
            return root_;
        return root_->FindComponent(n);
    }

    void ResolveFixups() {
        for (const auto& f : fixups_) {
            line_ = f.line;
            TComponent* ref = FindReference(f.target);
            AnsiString who = f.owner.empty() ? root_->ClassName() : f.owner;
            if (ref == nullptr)
                Fail("Error reading " + who + "." + f.path + ": Component " + f.target + " not found");
            try {
                f.prop->SetObjectValue(f.instance, ref);
            } catch (const Exception& e) {
                Fail("Error reading " + who + "." + f.path + ": " + e.Message());
            }
        }
        fixups_.clear();
    }

    TComponent* root_;
    AnsiString file_;
    int line_ = 0;
    bool located_ = false;
    std::vector<TComponent*> loaded_;
    std::vector<TComponent*> reading_;
    std::vector<Fixup> fixups_;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------

TFormObject ParseFormText(std::string_view text, const AnsiString& fileName) {
    Parser parser(text, fileName);
    return parser.ParseRoot();
}

// The single value is treated as an array of one element, so the same reading methods work at the
// top level and inside lists. The reader keeps a pointer to the value, which must outlive it.
TReader::TReader(const TFormValue& value, TComponent* root, AnsiString propName)
    : root_(root), propName_(std::move(propName)) {
    frames_.push_back(Frame{&value, 1, 0});
}

// Called by a component once for each property it defines; only the one whose name matches the
// property being loaded has its reader procedure run. The writing arguments play no part in
// loading.
void TReader::DefineProperty(const AnsiString& Name, TReaderProc ReadData, TWriterProc WriteData,
                             bool HasData) {
    (void)WriteData;
    (void)HasData;
    if (handled_ || !ReadData || !SameName(Name, propName_))
        return;
    handled_ = true;
    ReadData(*this);
}

void TReader::DefineBinaryProperty(const AnsiString& Name, TStreamProc ReadData, TStreamProc WriteData,
                                   bool HasData) {
    (void)WriteData;
    (void)HasData;
    if (handled_ || !ReadData || !SameName(Name, propName_))
        return;
    handled_ = true;
    const TFormValue& v = Take();
    if (v.Kind != TFormValueKind::Binary)
        InvalidValue();
    TMemoryStream stream;
    if (!v.Text.empty())
        stream.WriteBuffer(v.Text.data(), int32_t(v.Text.size()));
    // Writing has left the position at the end, so it goes back to the start before the component
    // reads. An empty value gives an empty stream.
    stream.SetPosition(0);
    ReadData(stream);
}

// Returns null at the end of the current list without moving on, which NextValue reports as
// vaNull.
const TFormValue* TReader::Peek() const {
    const Frame& f = frames_.back();
    return f.pos < f.count ? &f.values[f.pos] : nullptr;
}

// Moves past the value before the caller has tested its kind, so a typed read that fails has still
// consumed it. Reading beyond the end of the current list is an error.
const TFormValue& TReader::Take() {
    Frame& f = frames_.back();
    if (f.pos >= f.count)
        InvalidValue();
    return f.values[f.pos++];
}

TValueType TReader::NextValue() const {
    const TFormValue* v = Peek();
    if (v == nullptr)
        return vaNull;
    switch (v->Kind) {
    case TFormValueKind::Integer:
        // The test uses the signed range, so 4294967295 is reported as vaInt64 although
        // ReadInteger accepts it.
        return v->Int >= INT32_MIN && v->Int <= INT32_MAX ? vaInt32 : vaInt64;
    case TFormValueKind::Float:
        return vaExtended;
    case TFormValueKind::String:
        return vaString;
    case TFormValueKind::Ident:
        if (SameName(v->Text, "False"))
            return vaFalse;
        if (SameName(v->Text, "True"))
            return vaTrue;
        if (SameName(v->Text, "nil"))
            return vaNil;
        return vaIdent;
    case TFormValueKind::Set:
        return vaSet;
    case TFormValueKind::List:
        return vaList;
    case TFormValueKind::Collection:
        return vaCollection;
    case TFormValueKind::Binary:
        return vaBinary;
    }
    return vaNull;
}

int64_t TReader::ReadInt64() {
    const TFormValue& v = Take();
    if (v.Kind != TFormValueKind::Integer)
        InvalidValue();
    return v.Int;
}

int32_t TReader::ReadInteger() {
    int64_t v = ReadInt64();
    // Values up to the unsigned 32-bit limit are accepted and keep their bit pattern: $FF000000,
    // which is 4278190080, becomes -16777216.
    if (v < INT32_MIN || v > int64_t(UINT32_MAX))
        InvalidValue();
    return int32_t(uint32_t(v));
}

double TReader::ReadFloat() {
    const TFormValue& v = Take();
    if (v.Kind == TFormValueKind::Float)
        return v.Float;
    if (v.Kind == TFormValueKind::Integer)
        return double(v.Int);
    InvalidValue();
}

AnsiString TReader::ReadString() {
    const TFormValue& v = Take();
    if (v.Kind != TFormValueKind::String)
        InvalidValue();
    return v.Text;
}

AnsiString TReader::ReadIdent() {
    const TFormValue& v = Take();
    if (v.Kind != TFormValueKind::Ident)
        InvalidValue();
    return v.Text;
}

bool TReader::ReadBoolean() {
    const TFormValue& v = Take();
    if (v.Kind == TFormValueKind::Ident) {
        if (SameName(v.Text, "True"))
            return true;
        if (SameName(v.Text, "False"))
            return false;
    }
    InvalidValue();
}

char TReader::ReadChar() {
    // A character may be written as a string of length one or as a code from 0 to 255.
    const TFormValue& v = Take();
    if (v.Kind == TFormValueKind::String && v.Text.size() == 1)
        return v.Text[0];
    if (v.Kind == TFormValueKind::Integer && v.Int >= 0 && v.Int <= 255)
        return char(v.Int);
    InvalidValue();
}

void TReader::ReadListBegin() {
    const TFormValue& v = Take();
    if (v.Kind != TFormValueKind::List)
        InvalidValue();
    // Take has already moved the outer frame past the list, so after ReadListEnd reading goes on
    // with the value behind it.
    frames_.push_back(Frame{v.List.data(), v.List.size(), 0});
}

void TReader::ReadListEnd() {
    // The first frame belongs to the reader itself and must not be removed. Elements left unread
    // are an error, so a component has to read a list to its end, usually by looping until
    // EndOfList.
    if (frames_.size() < 2 || !EndOfList())
        InvalidValue();
    frames_.pop_back();
}

bool TReader::EndOfList() const {
    const Frame& f = frames_.back();
    return f.pos >= f.count;
}

// ---------------------------------------------------------------------------------------------------------

void ReadComponentFromTree(const TFormObject& tree, TComponent* root, const AnsiString& fileName) {
    if (root == nullptr)
        throw EReadError("No component to read the form stream into");
    Loader loader(root, fileName);
    loader.Load(tree);
}

void ReadComponentFromText(std::string_view text, TComponent* root, const AnsiString& fileName) {
    TFormObject tree = ParseFormText(text, fileName);
    ReadComponentFromTree(tree, root, fileName);
}

// Looks up the form text stored under the given name. False means that there is no such resource;
// errors in the text or while loading are thrown instead.
bool ReadComponentRes(const AnsiString& resName, TComponent* instance) {
    const platform::res::Resource* res = platform::res::Find("DFM", resName);
    if (res == nullptr)
        return false;
    // A view straight onto the resource's bytes with an explicit size, so nothing is copied and no
    // terminator is needed.
    std::string_view text(reinterpret_cast<const char*>(res->data), res->size);
    ReadComponentFromText(text, instance, resName + ".dfm");
    return true;
}

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
    std::vector<TClass> chain;
    // Collects the classes from the instance's own up to, but not including, rootAncestor. With
    // TForm2 derived from TForm1 and TForm as rootAncestor, the chain is TForm2, TForm1.
    for (TClass c = instance->ClassType(); c != nullptr && c != rootAncestor; c = c->Parent)
        chain.push_back(c);
    bool any = false;
    // Runs from the oldest class to the newest, so that the "inherited" entries of a descendant
    // find the components its ancestor's form created. The call stands left of the "or" because it
    // must run even when an earlier class had a form. Each resource is a complete load, so Loaded
    // is called on the root once for each of them.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        any = ReadComponentRes((*it)->ClassName, instance) || any;
    return any;
}

} // namespace vcl
