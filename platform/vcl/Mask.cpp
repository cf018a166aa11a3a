/*
 * Parses an edit mask into a list of positions and holds an edit control to it. A character that
 * is typed, pasted or set goes through TEditMaskInfo::Accept, which refuses it or returns it in
 * the position's case. Because a position is an index into the shown text, masked editing
 * overwrites or blanks positions instead of inserting and deleting. Entering the control stores
 * the shown text in oldValue_; Esc brings it back through Reset, and leaving runs ValidateEdit,
 * which throws while a required position is empty. Without a mask the messages and keys go to the
 * plain edit.
 */
#include "platform/vcl/Mask.h"

#include <algorithm>

#include "platform/win32/controls/controls.h"

namespace vcl {

namespace {
// The comma operator drops the call's result and leaves true, so the constant exists only to run
// the registration during static initialization.
const bool g_registered = (RegisterClass(TMaskEdit::StaticClass()), true);

const char kMaskError[] = "Invalid input value. Use escape key to abandon changes";

// Letters of Windows-1252, accented ones included.
bool IsLetter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    if (c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F ||
        c == 0xAA || c == 0xB5 || c == 0xBA)
        return true;
    // From 0xC0 up, Windows-1252 holds letters except for the multiplication sign 0xD7 and the
    // division sign 0xF7.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Goes through a one-character string so that accented letters follow the Ansi conversion too;
// taking [0] relies on the result not being empty.
char ToCase(char c, TEditMaskInfo::TCharCase Case) {
    if (Case == TEditMaskInfo::ccNone)
        return c;
    AnsiString s(1, c);
    return (Case == TEditMaskInfo::ccUpper ? AnsiUpperCase(s) : AnsiLowerCase(s))[0];
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// TEditMaskInfo

TEditMaskInfo::TEditMaskInfo(const AnsiString& Mask) {
    // The mask field ends at the first ';' that is not escaped; the other two fields follow it.
    size_t end = 0;
    // With 00\;00;0;* the escaped ';' at index 3 is stepped over and the scan stops at index 6.
    // The rest is then "0;*", which turns literals off and makes '*' the blank.
    for (; end < Mask.size(); ++end) {
        if (Mask[end] == '\\' && end + 1 < Mask.size())
            ++end;
        else if (Mask[end] == ';')
            break;
    }
    if (end < Mask.size()) {
        AnsiString rest = Mask.substr(end + 1);
        size_t semi = rest.find(';');
        AnsiString save = rest.substr(0, semi);
        // Only the first character of the field counts, and an empty field keeps the literals.
        saveLiterals_ = save.empty() || save[0] != '0';
        if (semi != AnsiString::npos && semi + 1 < rest.size())
            blank_ = rest[semi + 1];
    }
    TCharCase currentCase = ccNone;
    for (size_t i = 0; i < end; ++i) {
        char c = Mask[i];
        TPosition p;
        // The case is taken before the switch, so '>' and '<' affect the positions after them.
        // Their continue goes on with the for loop and skips push_back, which is why they take up
        // no position: ">L<l" gives two, the first upper and the second lower.
        p.Case = currentCase;
        switch (c) {
        case '>':
            currentCase = ccUpper;
            continue;
        case '<':
            // "<>" has to be tested as a pair; read singly, '<' would set lower case and the '>'
            // after it upper case.
            if (i + 1 < end && Mask[i + 1] == '>') {
                currentCase = ccNone;
                ++i;
            } else {
                currentCase = ccLower;
            }
            continue;
        case '!':
            continue;
        case '\\':
            if (i + 1 >= end)
                continue;
            p.Literal = Mask[++i];
            break;
        case '_':
            p.Literal = ' ';
            break;
        case '0':
        case '9':
        case '#':
        case 'L':
        case 'l':
        case 'A':
        case 'a':
        case 'C':
        case 'c':
            p.Kind = c;
            break;
        default:
            p.Literal = c;
            break;
        }
        positions_.push_back(p);
    }
}

char TEditMaskInfo::Accept(int Index, char C) const {
    // An index out of range is a refusal, not an error. TypeChar depends on this when NextEditable
    // returns Length().
    if (Index < 0 || Index >= Length())
        return '\0';
    const TPosition& p = positions_[size_t(Index)];
    // char may be signed, and an accented letter would then be negative and fail the range tests.
    auto u = static_cast<unsigned char>(C);
    bool ok = false;
    switch (p.Kind) {
    case '0':
    case '9':
        ok = IsDigit(u);
        break;
    case '#':
        ok = IsDigit(u) || C == '+' || C == '-';
        break;
    case 'L':
    case 'l':
        ok = IsLetter(u);
        break;
    case 'A':
    case 'a':
        ok = IsLetter(u) || IsDigit(u);
        break;
    case 'C':
    case 'c':
        ok = u >= 0x20;
        break;
    default:
        break;
    }
    return ok ? ToCase(C, p.Case) : '\0';
}

int TEditMaskInfo::NextEditable(int Index) const {
    int i = std::max(0, Index);
    while (i < Length() && positions_[size_t(i)].IsLiteral())
        ++i;
    return i;
}

int TEditMaskInfo::PreviousEditable(int Index) const {
    int i = std::min(Index, Length()) - 1;
    while (i >= 0 && positions_[size_t(i)].IsLiteral())
        --i;
    return i;
}

AnsiString TEditMaskInfo::EmptyEditText() const {
    AnsiString s;
    for (const TPosition& p : positions_)
        s += p.IsLiteral() ? p.Literal : blank_;
    return s;
}

AnsiString TEditMaskInfo::TextFromEditText(const AnsiString& EditText) const {
    AnsiString s;
    for (int i = 0; i < Length(); ++i) {
        const TPosition& p = positions_[size_t(i)];
        // An edit text shorter than the mask counts as blank in the positions it lacks.
        char c = size_t(i) < EditText.size() ? EditText[size_t(i)] : blank_;
        if (p.IsLiteral()) {
            if (saveLiterals_)
                s += p.Literal;
        } else {
            // With blank '_' and literals kept, "1_/__" becomes "1 /" and two spaces; with
            // literals dropped it is '1' and three spaces.
            s += c == blank_ ? ' ' : c;
        }
    }
    return s;
}

AnsiString TEditMaskInfo::EditTextFromText(const AnsiString& Text) const {
    AnsiString s = EmptyEditText();
    size_t next = 0; // the value's next character, when literals are not kept
    for (int i = 0; i < Length(); ++i) {
        if (positions_[size_t(i)].IsLiteral())
            continue;
        // Under "00/00" the value "1234" gives "12/34" when literals are not kept. When they are,
        // the value must be "12/34" itself, since characters are taken by index. A refused
        // character still uses up its turn, so those after it keep their places.
        size_t from = saveLiterals_ ? size_t(i) : next++;
        if (from >= Text.size())
            continue;
        char c = Accept(i, Text[from]);
        if (c != '\0')
            s[size_t(i)] = c;
    }
    return s;
}

int TEditMaskInfo::FirstMissing(const AnsiString& EditText) const {
    for (int i = 0; i < Length(); ++i) {
        const TPosition& p = positions_[size_t(i)];
        if (!p.Required())
            continue;
        char c = size_t(i) < EditText.size() ? EditText[size_t(i)] : blank_;
        // Accept is asked again because the text may hold something other than the blank that does
        // not fit, such as a space in a digit position.
        if (c == blank_ || Accept(i, c) == '\0')
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------
// TCustomMaskEdit

void TCustomMaskEdit::DescribeClass(TClassBuilder<TCustomMaskEdit>& c) {
    c.Prop("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask)
        .Prop("Text", &TCustomMaskEdit::Text, &TCustomMaskEdit::SetText)
        .Message(CM_ENTER, &TCustomMaskEdit::CMEnter)
        .Message(CM_EXIT, &TCustomMaskEdit::CMExit)
        .Message(CM_WANTSPECIALKEY, &TCustomMaskEdit::CMWantSpecialKey)
        .Message(WM_CUT, &TCustomMaskEdit::WMCut)
        .Message(WM_PASTE, &TCustomMaskEdit::WMPaste)
        .Message(WM_CLEAR, &TCustomMaskEdit::WMClear);
}

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const AnsiString& Value) {
    if (Value == editMask_)
        return;
    // Read while the old mask is still in force: Text() converts through mask_, and the new mask
    // would misread the old layout.
    AnsiString value = Text();
    editMask_ = Value;
    mask_ = TEditMaskInfo(Value);
    // Both calls name TCustomEdit, because the overridden MaxLength() would return the mask's
    // length and lose the limit of the plain text.
    TCustomEdit::SetMaxLength(TCustomEdit::MaxLength()); // the window's limit follows the mask
    TControl::SetText(IsMasked() ? mask_.EditTextFromText(value) : value);
    oldValue_ = EditText();
}

AnsiString TCustomMaskEdit::Text() const {
    AnsiString edit = EditText();
    return IsMasked() ? mask_.TextFromEditText(edit) : edit;
}

void TCustomMaskEdit::SetText(const AnsiString& Value) {
    TControl::SetText(IsMasked() ? mask_.EditTextFromText(Value) : Value);
}

void TCustomMaskEdit::SetEditText(const AnsiString& Value) {
    if (!IsMasked()) {
        TControl::SetText(Value);
        return;
    }
    // Each position keeps what it takes; the literals stay.
    AnsiString s = mask_.EmptyEditText();
    for (int i = 0; i < mask_.Length() && size_t(i) < Value.size(); ++i) {
        char c = mask_.Accept(i, Value[size_t(i)]);
        if (c != '\0')
            s[size_t(i)] = c;
    }
    TControl::SetText(s);
}

int TCustomMaskEdit::MaxLength() const {
    return IsMasked() ? mask_.Length() : TCustomEdit::MaxLength();
}

void TCustomMaskEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    // Gives Reset a text to go back to before the first CM_ENTER arrives.
    oldValue_ = EditText();
}

void TCustomMaskEdit::GetSel(int& Start, int& End) const {
    DWORD s = 0, e = 0;
    // The bounds come back through the pointers, since the message's return value has only 16 bits
    // for each.
    SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    Start = int(s);
    End = int(e);
}

void TCustomMaskEdit::SetSel(int Start, int End) {
    SendMessageA(handle_, EM_SETSEL, WPARAM(Start), LPARAM(End));
}

void TCustomMaskEdit::Overwrite(int Start, const AnsiString& Chars) {
    if (Chars.empty())
        return;
    // The selection is exactly as long as Chars, so the text keeps its length and the later
    // characters stay in their positions.
    SetSel(Start, Start + int(Chars.size()));
    SendMessageA(handle_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Chars.c_str()));
}

// Literals in the range are written over with themselves. In "12/34" a range of 1 to 4 writes
// "_/_" and leaves "1_/_4". End is limited against the limited Start, so the length cannot be
// negative.
void TCustomMaskEdit::ClearRange(int Start, int End) {
    AnsiString empty = mask_.EmptyEditText();
    Start = std::clamp(Start, 0, mask_.Length());
    End = std::clamp(End, Start, mask_.Length());
    Overwrite(Start, empty.substr(size_t(Start), size_t(End - Start)));
}

bool TCustomMaskEdit::TypeChar(char C) {
    int start, end;
    GetSel(start, end);
    // The character is tested before the selection is cleared, so a refused key leaves the
    // selected text as it was.
    int pos = mask_.NextEditable(start);
    char c = mask_.Accept(pos, C);
    if (c == '\0') {
        // Typing the next literal goes past it, leaving the positions before it empty ("1," in
        // "99,99" is 1_,__).
        int literal = start;
        while (literal < mask_.Length() && !mask_.Position(literal).IsLiteral())
            ++literal;
        if (literal < mask_.Length() && mask_.Position(literal).Literal == C) {
            if (end > start)
                ClearRange(start, end);
            SetSel(literal + 1, literal + 1);
            return true;
        }
        return false;
    }
    if (end > start)
        ClearRange(start, end);
    Overwrite(pos, AnsiString(1, c));
    // The caret skips literals at once: after the '2' in "12/__" it stands at 3, not on the '/'.
    int next = mask_.NextEditable(pos + 1);
    SetSel(next, next);
    return true;
}

void TCustomMaskEdit::KeyDown(WORD& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (!IsMasked() || Key == 0)
        return;
    if (Key == VK_ESCAPE && Modified()) {
        Reset();
        Key = 0;
        return;
    }
    // Shift+Delete is left to the edit as its cut key. Plain Delete is swallowed even when
    // read-only, because the window's own handling would pull later characters out of their
    // positions.
    if (Key == VK_DELETE && !Shift.Contains(ssShift)) {
        if (!ReadOnly()) {
            int start, end;
            GetSel(start, end);
            // Without a selection one position is blanked; if it is a literal, nothing visible
            // changes.
            ClearRange(start, end > start ? end : start + 1);
            SetSel(start, start);
        }
        Key = 0;
    }
}

void TCustomMaskEdit::KeyPress(char& Key) {
    TCustomEdit::KeyPress(Key);
    if (!IsMasked() || Key == '\0')
        return;
    auto u = static_cast<unsigned char>(Key);
    if (u < 0x20 && Key != '\b')
        return; // Enter, Esc and the clipboard keys keep their meaning
    char key = Key;
    // Cleared before any work, so that the window never inserts the character itself, whichever
    // way the method returns.
    Key = '\0';
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    if (key == '\b') {
        int start, end;
        GetSel(start, end);
        if (end > start) {
            ClearRange(start, end);
            SetSel(start, start);
        } else {
            // Steps back over literals: from caret 3 in "12/34" it clears the '2' and stops at 1.
            int pos = mask_.PreviousEditable(start);
            if (pos >= 0) {
                ClearRange(pos, pos + 1);
                SetSel(pos, pos);
            }
        }
        return;
    }
    if (!TypeChar(key))
        MessageBeep(0);
}

void TCustomMaskEdit::WMCut(TMessage& Message) {
    if (!IsMasked()) {
        DefaultHandler(Message);
        return;
    }
    // Copying comes first, while the selection still has its text. A read-only edit is copied from
    // but not cleared, as WMClear checks for that.
    Perform(WM_COPY, 0, 0);
    Perform(WM_CLEAR, 0, 0);
}

void TCustomMaskEdit::WMClear(TMessage& Message) {
    if (!IsMasked()) {
        DefaultHandler(Message);
        return;
    }
    if (ReadOnly())
        return;
    int start, end;
    GetSel(start, end);
    ClearRange(start, end);
    SetSel(start, start);
}

void TCustomMaskEdit::WMPaste(TMessage& Message) {
    if (!IsMasked()) {
        DefaultHandler(Message);
        return;
    }
    if (ReadOnly())
        return;
    // The characters go in as if typed; those no position takes are left out.
    std::string text = platform::controls::ClipboardText();
    int start, end;
    GetSel(start, end);
    if (end > start) {
        ClearRange(start, end);
        SetSel(start, start);
    }
    // Each call leaves the caret where the next one starts. Pasting "1a2" into "00" gives "12".
    for (char c : text)
        TypeChar(c);
}

void TCustomMaskEdit::CMWantSpecialKey(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    // Claims Esc only while there is a change to take back; otherwise the inherited answer stands.
    if (Message.WParam == VK_ESCAPE && IsMasked() && Modified())
        Message.Result = 1;
}

void TCustomMaskEdit::CMEnter(TMessage& Message) {
    // Coming back after a refused exit keeps the text of the first entry and the caret at the gap.
    if (reEnter_) {
        reEnter_ = false;
        return;
    }
    oldValue_ = EditText();
    DispatchFrom(inherited::StaticClass(), Message);
}

void TCustomMaskEdit::CMExit(TMessage& Message) {
    // An exception from ValidateEdit leaves the method before the inherited exit is dispatched.
    if (IsMasked() && !ComponentState().Contains(csDesigning))
        ValidateEdit();
    DispatchFrom(inherited::StaticClass(), Message);
}

void TCustomMaskEdit::ValidateEdit() {
    if (!IsMasked() || !Modified())
        return;
    int missing = mask_.FirstMissing(EditText());
    if (missing < 0) {
        // A complete text becomes the new one that Reset returns to.
        oldValue_ = EditText();
        return;
    }
    if (CanFocus()) {
        // SetFocus can bring in CMEnter, which would replace oldValue_ with the incomplete text.
        // The flag is cleared afterwards as well, in case no CM_ENTER came.
        reEnter_ = true;
        SetFocus();
        reEnter_ = false;
    }
    if (HandleAllocated())
        SetSel(missing, missing);
    throw EDBEditError(kMaskError);
}

void TCustomMaskEdit::Reset() {
    if (!Modified())
        return;
    // oldValue_ is already in the shown form, so it goes past this class's SetText, which would
    // convert it a second time.
    TControl::SetText(oldValue_);
    SetModified(false);
}

} // namespace vcl
