// The masked edit: an edit whose text follows an edit mask.
//
// A mask is up to three fields separated by ';': the mask itself, whether the literal characters are
// kept in Text ("0": no; anything else, or no field: yes) and the character shown in empty positions
// ('_' by default). In the mask:
//   0  a digit, required          9  a digit, optional          #  a digit or a sign, optional
//   L  a letter, required         l  a letter, optional
//   A  a letter or digit, required a  a letter or digit, optional
//   C  any character, required    c  any character, optional
//   >  upper case from here       <  lower case from here       <> no case change from here
//   \  the next character is a literal      _  a literal blank      !  (accepted, no effect)
//   any other character is a literal ('/' and ':' are this locale's date and time separators).
//
// EditText is what the window shows: one character per position, literals in place, empty positions
// shown with the blank character. Text is the value: empty positions as spaces, the literals only when
// they are kept. Typing fills the position at the caret (or the next one that takes characters, skipping
// literals) and refuses characters a position does not take; MaxLength is the mask's length. Leaving a
// changed edit with a required position empty raises EDBEditError "Invalid input value. Use escape key to
// abandon changes" and keeps the focus there; Esc brings back the text it had on entry. Setting an empty
// mask keeps the current Text as plain text.
#pragma once

#include <vector>

#include "platform/vcl/StdCtrls.h"

namespace vcl {

VCL_DECLARE_EXCEPTION(EDBEditError, Exception);

// The parsed form of an edit mask.
class TEditMaskInfo {
public:
    enum TCharCase { ccNone, ccUpper, ccLower };
    struct TPosition {
        char Kind = '\0';    // the mask character, or '\0' for a literal
        char Literal = '\0'; // the literal's character
        TCharCase Case = ccNone;
        bool IsLiteral() const { return Kind == '\0'; }
        bool Required() const { return Kind == '0' || Kind == 'L' || Kind == 'A' || Kind == 'C'; }
    };

    TEditMaskInfo() = default;
    explicit TEditMaskInfo(const AnsiString& Mask);

    bool Empty() const { return positions_.empty(); }
    int Length() const { return int(positions_.size()); }
    const TPosition& Position(int Index) const { return positions_[size_t(Index)]; }
    bool SaveLiterals() const { return saveLiterals_; }
    char Blank() const { return blank_; }

    // The character as the position stores it (its case applied), or '\0' when the position does not take
    // it. Literal positions take nothing.
    char Accept(int Index, char C) const;
    // The first position at or after Index that takes characters (Length() when none).
    int NextEditable(int Index) const;
    // The last position before Index that takes characters (-1 when none).
    int PreviousEditable(int Index) const;
    // The edit text with every position empty.
    AnsiString EmptyEditText() const;
    // Text from the edit text, and the edit text for a value (positions that do not take a character of
    // the value stay empty). With literals kept a value lines up with the mask position by position;
    // without them its characters fill the positions that take characters, in order.
    AnsiString TextFromEditText(const AnsiString& EditText) const;
    AnsiString EditTextFromText(const AnsiString& Text) const;
    // -1 when every required position has a character, else the first that has none.
    int FirstMissing(const AnsiString& EditText) const;

private:
    std::vector<TPosition> positions_;
    bool saveLiterals_ = true;
    char blank_ = '_';
};

class TCustomMaskEdit : public TCustomEdit {
    VCL_CLASS(TCustomMaskEdit, TCustomEdit)
public:
    explicit TCustomMaskEdit(TComponent* AOwner);

    const AnsiString& EditMask() const { return editMask_; }
    void SetEditMask(const AnsiString& Value);
    bool IsMasked() const { return !mask_.Empty(); }
    // The value (see the top of this file); without a mask, the text itself.
    AnsiString Text() const;
    void SetText(const AnsiString& Value);
    // What the window shows.
    AnsiString EditText() const { return TCustomEdit::Text(); }
    void SetEditText(const AnsiString& Value);
    // The mask's length while there is a mask; the limit set for the plain text comes back without one.
    int MaxLength() const override;

    // Raises EDBEditError when a required position is empty; the caret goes there.
    virtual void ValidateEdit();
    // Brings back the text the edit had when it took the focus.
    void Reset();
    // Empties every position; the literals stay.
    void Clear() override { SetText(AnsiString()); }

protected:
    void CreateWnd() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);
    void CMWantSpecialKey(TMessage& Message);
    void WMCut(TMessage& Message);
    void WMPaste(TMessage& Message);
    void WMClear(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<TCustomMaskEdit>& c);
    void GetSel(int& Start, int& End) const;
    void SetSel(int Start, int End);
    // Writes Chars over the edit text from Start on (as the window's own edit, so it is undoable and
    // marks the edit modified).
    void Overwrite(int Start, const AnsiString& Chars);
    // Empties the positions from Start up to End.
    void ClearRange(int Start, int End);
    // Types one character at the caret; false when no position took it.
    bool TypeChar(char C);

    AnsiString editMask_;
    TEditMaskInfo mask_;
    AnsiString oldValue_; // the edit text on entry, for Reset
    bool reEnter_ = false;
};

class TMaskEdit : public TCustomMaskEdit {
    VCL_CLASS(TMaskEdit, TCustomMaskEdit)
public:
    explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

} // namespace vcl
