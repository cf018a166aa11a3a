// The "Edit" class: single-line and multi-line text editing with selection, caret, keyboard and mouse
// editing, the clipboard, one level of undo, word wrap, scrolling, the standard context menu and the
// EM_* messages.
#include "platform/win32/controls/ctl_internal.h"

#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace platform::controls::detail {
namespace {

// Keeps the text of an edit window in one string and addresses it by byte offsets, which Layout
// divides into display lines. EditProc finds the window's Edit state and passes input to the key,
// mouse and command helpers. Edits go through ReplaceSelection, which saves the undo copy, changes
// the string and calls Changed to lay out, scroll, synchronise the window text and notify the
// parent. Painting and hit testing read the stored lines and widths, so Layout must follow a
// change of text, font or width before they run. Notifications can destroy the window and its
// state, so code must check before using either afterwards.
constexpr size_t kDefaultLimit = 32767;

// For "ab\r\ncd" the lines are {0, 2, 4} and {4, 2, 6}: the two break characters lie between the
// shown end and the next start. On a wrapped line without a break, next equals start + length.
struct Line {
    size_t start = 0;
    size_t length = 0; // characters shown, without the line break
    size_t next = 0;   // where the next line starts
};

// One per window, allocated in WM_NCCREATE and deleted in WM_NCDESTROY. Styles such as read-only
// and multi-line are not cached here but read from the window each time.
struct Edit {
    std::string text;
    // The end of the selection that stays put while the caret end moves. It may lie before or
    // after the caret, and equal values mean that nothing is selected.
    size_t anchor = 0;
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    char passwordChar = 0;
    bool modified = false;
    bool focused = false;
    bool captured = false;
    // Taken from the creation styles; UpdateScrollBars touches only the bars these two flags
    // report.
    bool hasVScroll = false;
    bool hasHScroll = false;
    HFONT font = nullptr;
    // Pixel width of each byte value in the current font, refilled by MeasureFont. Index it with
    // an unsigned char, since a plain char may be negative.
    std::array<int, 256> widths{};
    int lineHeight = 13;
    int avgChar = 6;
    int leftMargin = 1;
    int rightMargin = 1;
    // While true, format replaces the rectangle worked out from the client area, and the margins
    // have no effect on layout.
    bool formatSet = false;
    RECT format = {0, 0, 0, 0};
    std::vector<Line> lines;
    // Index into lines of the top row on screen; xOffset beside it is in pixels, not characters.
    int firstLine = 0;
    int xOffset = 0;
    // One level of undo: what the text was before the last change (an undo swaps it back, so a second undo
    // redoes). Consecutive typing adds up to one change.
    bool canUndo = false;
    std::string undoText;
    size_t undoAnchor = 0, undoCaret = 0;
    // True while the last change was typing that later typing may join. Moving the caret or losing
    // the focus clears it, so the next character starts a new undo step.
    bool typingRun = false;
};

DWORD Style(HWND hwnd) {
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}
bool Multi(HWND hwnd) {
    return (Style(hwnd) & ES_MULTILINE) != 0;
}
bool ReadOnly(HWND hwnd) {
    return (Style(hwnd) & ES_READONLY) != 0;
}

size_t SelStart(const Edit& e) {
    return std::min(e.anchor, e.caret);
}
size_t SelEnd(const Edit& e) {
    return std::max(e.anchor, e.caret);
}

// ---- Measuring ----
void MeasureFont(Edit& e) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(e.font));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    e.lineHeight = tm.tmHeight > 0 ? int(tm.tmHeight) : 13;
    int w[256] = {};
    // If the widths can't be read in one call, each byte is measured on its own, so the table is
    // still filled.
    if (!GetCharWidth32A(dc, 0, 255, w)) {
        for (int c = 0; c < 256; ++c) {
            SIZE sz = {};
            char ch = char(c);
            GetTextExtentPoint32A(dc, &ch, 1, &sz);
            w[c] = int(sz.cx);
        }
    }
    for (int c = 0; c < 256; ++c) {
        e.widths[size_t(c)] = w[c];
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    e.avgChar = AverageCharWidth(e.font);
}

// Measuring goes through this too, so a password field wraps, scrolls and hit-tests by the width
// of its mask character and not of the hidden text.
char Shown(const Edit& e, char c) {
    return e.passwordChar ? e.passwordChar : c;
}

// Eight average characters, so 48 pixels when the average is 6. The lower bound of 1 matters
// because callers divide by the result.
int TabWidth(const Edit& e) {
    return std::max(1, 8 * e.avgChar);
}

// Width of text[from, to) starting at x = 0 of its line (tabs jump to the next stop).
int Width(const Edit& e, size_t from, size_t to) {
    int x = 0;
    for (size_t i = from; i < to && i < e.text.size(); ++i) {
        char c = Shown(e, e.text[i]);
        if (c == '\t') {
            // With stops every 48 pixels, x = 50 moves to 96. An x already on a stop, such as 48,
            // also moves on to 96, so a tab always has some width.
            x = (x / TabWidth(e) + 1) * TabWidth(e);
        } else {
            x += e.widths[static_cast<unsigned char>(c)];
        }
    }
    return x;
}

// ---- Layout ----
RECT FormatRect(HWND hwnd, const Edit& e) {
    if (e.formatSet) {
        return e.format;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    r.left += e.leftMargin;
    r.right -= e.rightMargin;
    if (!Multi(hwnd)) {
        int h = r.bottom - r.top;
        // Centres the single row: a client height of 20 and a line height of 13 put the top at 3
        // and the bottom at 16. A window lower than the line keeps its top.
        r.top += std::max(0, (h - e.lineHeight) / 2);
        r.bottom = r.top + e.lineHeight;
    }
    // Margins wider than the window would give a negative width; the rectangle collapses to zero
    // width instead.
    if (r.right < r.left) {
        r.right = r.left;
    }
    return r;
}

// Returns 2 for a "\r\n" pair, 1 for a lone '\r' or '\n', and 0 for an ordinary character or the
// end of the text. Layout takes that 0 at the end as its signal to stop.
size_t BreakLength(const std::string& t, size_t i) {
    if (i >= t.size()) {
        return 0;
    }
    if (t[i] == '\r') {
        return i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1;
    }
    return t[i] == '\n' ? 1 : 0;
}

// Rebuilds the whole line table. It always holds at least one line, even for empty text, and the
// starts ascend; LineOf and the code that indexes lines directly depend on both.
void Layout(HWND hwnd, Edit& e) {
    e.lines.clear();
    if (!Multi(hwnd)) {
        e.lines.push_back({0, e.text.size(), e.text.size()});
        return;
    }
    // Wrapping is on only when neither horizontal scrolling style is set, since a view that
    // scrolls sideways can show long lines whole.
    const bool wrap = !(Style(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL));
    RECT f = FormatRect(hwnd, e);
    const int width = std::max<int>(1, f.right - f.left);
    const std::string& t = e.text;
    size_t pos = 0;
    for (;;) {
        size_t brk = pos;
        // Finds the end of the paragraph first; the wrapping below then works only inside [pos,
        // brk).
        while (brk < t.size() && BreakLength(t, brk) == 0) {
            ++brk;
        }
        const size_t blen = BreakLength(t, brk);
        if (!wrap) {
            e.lines.push_back({pos, brk - pos, brk + blen});
        } else {
            size_t start = pos;
            for (;;) {
                // As many characters as fit, at least one.
                size_t fit = start;
                int x = 0;
                while (fit < brk) {
                    char c = Shown(e, t[fit]);
                    int nx = c == '\t' ? (x / TabWidth(e) + 1) * TabWidth(e)
                                       : x + e.widths[static_cast<unsigned char>(c)];
                    // A character wider than the whole rectangle is still accepted at the start of
                    // a row. Without that, start would never advance and the loop would not end.
                    if (nx > width && fit > start) {
                        break;
                    }
                    x = nx;
                    ++fit;
                }
                if (fit >= brk) {
                    e.lines.push_back({start, brk - start, brk + blen});
                    break;
                }
                // Break after the last blank that fits; blanks right after the break stay on this line.
                size_t b = fit;
                // Looks backwards for a blank to break after. If "hello world" has room for 8
                // characters, fit is 8 and the search stops at 6, giving the rows "hello " and
                // "world". With no blank in the row, b stays at fit and the word is split.
                for (size_t k = fit; k > start; --k) {
                    if (t[k - 1] == ' ' || t[k - 1] == '\t') {
                        b = k;
                        break;
                    }
                }
                while (b < brk && t[b] == ' ') {
                    ++b;
                }
                // The skipped blanks reached the end of the paragraph, so this row takes the line
                // break too; otherwise an empty row would follow it.
                if (b >= brk) {
                    e.lines.push_back({start, brk - start, brk + blen});
                    break;
                }
                e.lines.push_back({start, b - start, b});
                start = b;
            }
        }
        if (blen == 0) {
            break;
        }
        pos = brk + blen;
        // Text that ends in a break gets an empty last line, so the caret has a row to stand on:
        // "ab\r\n" gives {0, 2, 4} and {4, 0, 4}.
        if (pos >= t.size()) {
            e.lines.push_back({pos, 0, pos});
            break;
        }
    }
    if (e.lines.empty()) {
        e.lines.push_back({0, 0, 0});
    }
}

// Finds the last line whose start is not past the index, stopping early because starts ascend. An
// index inside a "\r\n" belongs to the line before it, and one at a wrap point belongs to the row
// that begins there.
int LineOf(const Edit& e, size_t index) {
    int line = 0;
    for (size_t i = 0; i < e.lines.size(); ++i) {
        if (e.lines[i].start <= index) {
            line = int(i);
        } else {
            break;
        }
    }
    return line;
}

// Counts whole rows only, so a height of 60 with 13-pixel lines gives 4. It never answers less
// than 1, which keeps paging and scrolling moving in a very low window.
int VisibleLines(HWND hwnd, const Edit& e) {
    RECT f = FormatRect(hwnd, e);
    return std::max(1, int(f.bottom - f.top) / std::max(1, e.lineHeight));
}

// Horizontal start of a line's text in the format rectangle (alignment), before scrolling.
int LineIndent(HWND hwnd, const Edit& e, const Line& l) {
    RECT f = FormatRect(hwnd, e);
    const int width = f.right - f.left;
    const int w = Width(e, l.start, l.start + l.length);
    const DWORD align = Style(hwnd) & (ES_CENTER | ES_RIGHT);
    // A line that fills or exceeds the rectangle starts at the left whatever its alignment;
    // centring it would give a negative indent and push its start out of view.
    if (w >= width) {
        return 0;
    }
    if (align == ES_CENTER) {
        return (width - w) / 2;
    }
    if (align == ES_RIGHT) {
        return width - w;
    }
    return 0;
}

// The result is in client coordinates with both scroll offsets applied, so it can lie outside the
// window.
POINT PosFromChar(HWND hwnd, const Edit& e, size_t index) {
    RECT f = FormatRect(hwnd, e);
    int li = LineOf(e, index);
    const Line& l = e.lines[size_t(li)];
    // An index inside the line break is drawn at the end of the shown text, because break
    // characters have no width of their own.
    size_t col = std::min(index, l.start + l.length);
    POINT p;
    p.x = f.left + LineIndent(hwnd, e, l) + Width(e, l.start, col) - e.xOffset;
    p.y = f.top + (li - e.firstLine) * e.lineHeight;
    return p;
}

// The inverse of PosFromChar. Points outside the text go to the nearest line and to that line's
// start or end, so the result is a valid caret offset.
size_t CharFromPos(HWND hwnd, const Edit& e, POINT pt) {
    RECT f = FormatRect(hwnd, e);
    int li = Multi(hwnd) ? e.firstLine + (pt.y - f.top) / std::max(1, e.lineHeight) : 0;
    // Integer division rounds towards zero, so a point just above the rectangle would still count
    // as the first visible row. Choosing the row above lets an upward drag scroll the text.
    if (pt.y < f.top && Multi(hwnd)) {
        li = e.firstLine - 1;
    }
    li = std::clamp(li, 0, int(e.lines.size()) - 1);
    const Line& l = e.lines[size_t(li)];
    int target = pt.x - f.left + e.xOffset - LineIndent(hwnd, e, l);
    int x = 0;
    for (size_t i = l.start; i < l.start + l.length; ++i) {
        char c = Shown(e, e.text[i]);
        int nx =
            c == '\t' ? (x / TabWidth(e) + 1) * TabWidth(e) : x + e.widths[static_cast<unsigned char>(c)];
        // Splits each character at its middle, rounded up. For one covering 10 to 17 the limit is
        // 14, so 13 puts the caret before it and 14 puts it after.
        if (target < (x + nx) / 2 + ((x + nx) % 2)) {
            return i;
        }
        x = nx;
    }
    return l.start + l.length;
}

void UpdateScrollBars(HWND hwnd, Edit& e) {
    if (!Multi(hwnd)) {
        return;
    }
    if (e.hasVScroll) {
        // The range maximum is inclusive, hence the line count minus 1. SIF_DISABLENOSCROLL greys
        // the bar when everything fits instead of hiding it, which would change the client width
        // and so the wrapping.
        SCROLLINFO si = {sizeof si,
                         SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                         0,
                         int(e.lines.size()) - 1,
                         UINT(VisibleLines(hwnd, e)),
                         e.firstLine,
                         0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    if (e.hasHScroll) {
        // The horizontal range needs the widest line, so each update measures the whole text.
        int widest = 0;
        for (const Line& l : e.lines) {
            widest = std::max(widest, Width(e, l.start, l.start + l.length));
        }
        RECT f = FormatRect(hwnd, e);
        SCROLLINFO si = {sizeof si,
                         SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                         0,
                         widest,
                         UINT(std::max<LONG>(1, f.right - f.left)),
                         e.xOffset,
                         0};
        SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    }
}

void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls so that the caret shows.
void ShowCaretPos(HWND hwnd, Edit& e) {
    const int li = LineOf(e, e.caret);
    const int visible = VisibleLines(hwnd, e);
    if (Multi(hwnd)) {
        if (li < e.firstLine) {
            e.firstLine = li;
        } else if (li >= e.firstLine + visible) {
            e.firstLine = li - visible + 1;
        }
        e.firstLine = std::clamp(e.firstLine, 0, std::max(0, int(e.lines.size()) - 1));
    }
    const bool horizontal = !Multi(hwnd) ? (Style(hwnd) & ES_AUTOHSCROLL) != 0
                                         : (Style(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL)) != 0;
    if (horizontal) {
        RECT f = FormatRect(hwnd, e);
        const int width = f.right - f.left;
        const Line& l = e.lines[size_t(li)];
        int x = LineIndent(hwnd, e, l) + Width(e, l.start, e.caret);
        if (x - e.xOffset < 0) {
            e.xOffset = std::max(0, x - width / 3);
        } else if (x - e.xOffset >= width) {
            // Scrolls a third of the width beyond the caret so that typing doesn't scroll on each
            // character. With width 90 and the caret at 100, the offset becomes 40 and the caret
            // shows at 60.
            e.xOffset = x - width + width / 3;
        }
        // Nothing scrolled past the end of a single line that fits.
        if (!Multi(hwnd)) {
            int total = Width(e, 0, e.text.size());
            // The extra pixel leaves room for the caret after the last character: a text of 120 in
            // a width of 90 may scroll by up to 31.
            e.xOffset = std::clamp(e.xOffset, 0, std::max(0, total - width + 1));
        }
    } else {
        e.xOffset = 0;
    }
    UpdateScrollBars(hwnd, e);
}

// ---- Changing the text ----
void SyncWindowText(HWND hwnd, const Edit& e) {
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
}

// The order matters: lines before the caret position, the stored window text before the parent is
// told, and EN_UPDATE before the repaint request with EN_CHANGE after it. With notify set, the
// Edit may be gone on return, so callers touch it no more.
void Changed(HWND hwnd, Edit& e, bool notify) {
    Layout(hwnd, e);
    ShowCaretPos(hwnd, e);
    SyncWindowText(hwnd, e);
    if (notify) {
        Notify(hwnd, EN_UPDATE);
    }
    // The parent may have destroyed the control while handling EN_UPDATE, which also deletes e.
    if (!IsWindow(hwnd)) {
        return;
    }
    Repaint(hwnd);
    if (notify) {
        Notify(hwnd, EN_CHANGE);
    }
}

// Must run before the text changes. While a typing run lasts, the first copy is kept, so typing
// "abc" saves once and one undo removes all three letters.
void SaveUndo(Edit& e, bool typing) {
    if (typing && e.typingRun) {
        return;
    }
    e.undoText = e.text;
    e.undoAnchor = e.anchor;
    e.undoCaret = e.caret;
    e.canUndo = true;
    e.typingRun = typing;
}

// Replaces the selection by `s`, cut to the limit when `limited`; answers false when nothing fit.
bool ReplaceSelection(HWND hwnd, Edit& e, std::string s, bool limited, bool undoable, bool typing) {
    const size_t a = SelStart(e), b = SelEnd(e);
    if (!Multi(hwnd)) {
        // A single-line edit keeps one line: the text stops at its first line break.
        size_t cut = s.find_first_of("\r\n");
        if (cut != std::string::npos) {
            s.resize(cut);
        }
    }
    if (limited) {
        // Counts the selected characters as already gone. With 10 characters, 4 of them selected
        // and a limit of 8, 6 remain and there is room for 2. The comparison guards the unsigned
        // subtraction when a program has set text beyond the limit.
        const size_t remaining = e.text.size() - (b - a);
        const size_t room = e.limit > remaining ? e.limit - remaining : 0;
        if (s.size() > room) {
            s.resize(room);
            Notify(hwnd, EN_MAXTEXT);
            if (!IsWindow(hwnd)) {
                return false;
            }
            // With nothing to insert and nothing selected, the text would not change, so no undo
            // step or change notice is made. If something is selected, it is still deleted.
            if (s.empty() && a == b) {
                return false;
            }
        }
    }
    if (undoable) {
        SaveUndo(e, typing);
    } else {
        // A change that can't be undone also drops the older copy, because swapping that back
        // would undo this change as well.
        e.canUndo = false;
    }
    e.text.replace(a, b - a, s);
    // Leaves the caret after the inserted text with nothing selected.
    e.anchor = e.caret = a + s.size();
    e.modified = true;
    Changed(hwnd, e, true);
    return true;
}

// A negative end means the end of the text, so 0 and -1 select everything with the caret last.
// Larger values are cut to the text length. A start beyond the end is kept as given, with the
// caret before the anchor.
void SetSel(HWND hwnd, Edit& e, long start, long end) {
    const size_t n = e.text.size();
    if (start < 0) {
        // -1 removes the selection and leaves the caret where it is.
        e.anchor = e.caret;
    } else {
        size_t a = std::min<size_t>(size_t(start), n);
        size_t b = end < 0 ? n : std::min<size_t>(size_t(end), n);
        e.anchor = a;
        e.caret = b;
    }
    e.typingRun = false;
    ShowCaretPos(hwnd, e);
    Repaint(hwnd);
}

// The cast comes first because isalnum must not receive a negative value. Bytes from 0xC0 up count
// as word characters, so accented letters don't split a word whatever the C locale says.
bool IsWordChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u >= 0xC0 || c == '_';
}

// Skips the separators to the left, then the word before them: in "one two " the caret goes from 8
// to 4.
size_t WordLeft(const Edit& e, size_t i) {
    while (i > 0 && !IsWordChar(e.text[i - 1])) {
        --i;
    }
    while (i > 0 && IsWordChar(e.text[i - 1])) {
        --i;
    }
    return i;
}

// Passes the rest of the word and then the separators, so it stops at the start of the next word:
// from 0 in "one two" it goes to 4.
size_t WordRight(const Edit& e, size_t i) {
    const size_t n = e.text.size();
    while (i < n && IsWordChar(e.text[i])) {
        ++i;
    }
    while (i < n && !IsWordChar(e.text[i])) {
        ++i;
    }
    return i;
}

// With extend the anchor stays and the selection grows or shrinks; without it the selection
// collapses. The repaint is needed even without scrolling, because Paint draws the caret.
void MoveCaret(HWND hwnd, Edit& e, size_t to, bool extend) {
    e.caret = std::min(to, e.text.size());
    if (!extend) {
        e.anchor = e.caret;
    }
    e.typingRun = false;
    ShowCaretPos(hwnd, e);
    Repaint(hwnd);
}

// An empty selection leaves the clipboard's present contents alone, and a password field never
// copies its text.
void Copy(const Edit& e) {
    if (SelStart(e) == SelEnd(e) || e.passwordChar) {
        return;
    }
    SetClipboardText(e.text.substr(SelStart(e), SelEnd(e) - SelStart(e)));
}

// Pasted text is subject to the length limit, and in a single-line control ReplaceSelection cuts
// it at the first line break.
void Paste(HWND hwnd, Edit& e) {
    if (ReadOnly(hwnd)) {
        return;
    }
    std::string s = ClipboardText();
    if (!s.empty()) {
        ReplaceSelection(hwnd, e, s, true, true, false);
    }
}

void Clear(HWND hwnd, Edit& e) {
    if (!ReadOnly(hwnd) && SelStart(e) != SelEnd(e)) {
        ReplaceSelection(hwnd, e, "", false, true, false);
    }
}

// The newer text and selection go into the undo fields and canUndo stays set, which is what makes
// the next call a redo.
void Undo(HWND hwnd, Edit& e) {
    if (!e.canUndo) {
        return;
    }
    std::swap(e.text, e.undoText);
    std::swap(e.anchor, e.undoAnchor);
    std::swap(e.caret, e.undoCaret);
    e.anchor = std::min(e.anchor, e.text.size());
    e.caret = std::min(e.caret, e.text.size());
    e.typingRun = false;
    e.modified = true;
    Changed(hwnd, e, true);
}

void Beep() {
    MessageBeep(MB_OK);
}

// ---- Painting ----
// Draws text[from, to) of the line starting at `lineStart`, whose text begins at x0 (tabs jump to the
// line's stops).
void DrawRun(HDC dc, const Edit& e, size_t lineStart, size_t from, size_t to, int x0, int y) {
    size_t seg = from;
    std::string shown;
    // Runs one step past the last character so that the final segment is drawn by the same branch.
    // Testing i == to first keeps text[to] from being read.
    for (size_t i = from; i <= to; ++i) {
        if (i == to || (!e.passwordChar && e.text[i] == '\t')) {
            if (i > seg) {
                shown.assign(e.text, seg, i - seg);
                if (e.passwordChar) {
                    std::fill(shown.begin(), shown.end(), e.passwordChar);
                }
                // Each segment is placed by the width from the line's start, so tabs before it
                // count even when drawing begins in the middle of the line.
                TextOutA(dc, x0 + Width(e, lineStart, seg), y, shown.c_str(), int(shown.size()));
            }
            seg = i + 1;
        }
    }
}

// Draws from the stored lines and changes none of the state. The DC is saved and restored because
// it may belong to a caller, and the control's font must not stay selected in it.
void Paint(HWND hwnd, HDC dc) {
    Edit* e = StateOf<Edit>(hwnd);
    if (!e) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(e->font));
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    HBRUSH brush = ControlColor(hwnd, (ReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
    FillRect(dc, &client, brush);
    // Read after ControlColor, since the parent may have set its own text colour in the DC while
    // choosing the brush.
    const COLORREF textColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    RECT f = FormatRect(hwnd, *e);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    SetBkMode(dc, TRANSPARENT);
    const bool showSel = e->focused || (Style(hwnd) & ES_NOHIDESEL);
    const size_t sa = SelStart(*e), sb = SelEnd(*e);
    // Whole lines only: a line the format rectangle cuts is left for scrolling to show.
    const int visible = Multi(hwnd) ? VisibleLines(hwnd, *e) : 1;
    for (int li = e->firstLine; li < int(e->lines.size()) && li < e->firstLine + visible; ++li) {
        const Line& l = e->lines[size_t(li)];
        const int y = f.top + (li - e->firstLine) * e->lineHeight;
        const int x0 = f.left + LineIndent(hwnd, *e, l) - e->xOffset;
        const size_t end = l.start + l.length;
        // Cuts the selection to this line. For a line from 10 to 20 and a selection from 5 to 15,
        // a is 10 and b is 15. When the selection is hidden both become end, so the first run
        // draws the whole line and the others draw nothing.
        size_t a = showSel ? std::clamp(sa, l.start, end) : end;
        size_t b = showSel ? std::clamp(sb, l.start, end) : end;
        SetTextColor(dc, textColour);
        DrawRun(dc, *e, l.start, l.start, a, x0, y);
        if (b > a) {
            RECT hl = {x0 + Width(*e, l.start, a), y, x0 + Width(*e, l.start, b), y + e->lineHeight};
            FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawRun(dc, *e, l.start, a, b, x0, y);
            SetTextColor(dc, textColour);
        }
        DrawRun(dc, *e, l.start, b, end, x0, y);
    }
    // The caret is a one-pixel bar painted with the text, not a system caret, so it shows only
    // with the focus and with nothing selected, and whatever moves it must ask for a repaint.
    if (e->focused && sa == sb) {
        POINT p = PosFromChar(hwnd, *e, e->caret);
        RECT caret = {p.x, p.y, p.x + 1, p.y + e->lineHeight};
        HBRUSH cb = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
        FillRect(dc, &caret, cb);
        DeleteObject(cb);
    }
    RestoreDC(dc, saved);
}

// ---- The context menu ----
void ContextMenu(HWND hwnd, Edit& e, LPARAM lParam) {
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // An lParam of -1 means the menu was asked for from the keyboard. There is no mouse point
    // then, so the menu opens below the caret, converted to the screen coordinates TrackPopupMenu
    // expects.
    if (lParam == -1) {
        POINT c = PosFromChar(hwnd, e, e.caret);
        pt = {c.x, c.y + e.lineHeight};
        ClientToScreen(hwnd, &pt);
    }
    HMENU menu = CreatePopupMenu();
    const bool ro = ReadOnly(hwnd);
    const bool sel = SelStart(e) != SelEnd(e);
    auto flag = [](bool on) { return on ? MF_ENABLED : MF_GRAYED; };
    // Each item's id is the message that carries it out, so the choice can be sent straight back
    // to the window below.
    AppendMenuA(menu, MF_STRING | flag(e.canUndo && !ro), WM_UNDO, "&Desfazer");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | flag(sel && !ro && !e.passwordChar), WM_CUT, "Recor&tar");
    AppendMenuA(menu, MF_STRING | flag(sel && !e.passwordChar), WM_COPY, "&Copiar");
    AppendMenuA(menu, MF_STRING | flag(!ro && !ClipboardText().empty()), WM_PASTE, "C&olar");
    AppendMenuA(menu, MF_STRING | flag(sel && !ro), WM_CLEAR, "&Excluir");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // Greyed when everything is already selected, which includes empty text.
    AppendMenuA(menu, MF_STRING | flag(!(SelStart(e) == 0 && SelEnd(e) == e.text.size())), EM_SETSEL,
                "Selecionar t&udo");
    // TPM_RETURNCMD hands the choice back here instead of posting WM_COMMAND; a dismissed menu
    // gives 0, which the switch ignores.
    UINT cmd = UINT(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, pt.x,
                                   pt.y, 0, hwnd, nullptr));
    DestroyMenu(menu);
    // The menu runs its own message loop, so the window may have been destroyed while it was open.
    if (!IsWindow(hwnd)) {
        return;
    }
    switch (cmd) {
    case WM_UNDO:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        SendMessageA(hwnd, cmd, 0, 0);
        break;
    case EM_SETSEL:
        SendMessageA(hwnd, EM_SETSEL, 0, -1);
        break;
    default:
        break;
    }
}

// ---- Keys ----
void KeyDown(HWND hwnd, Edit& e, WPARAM vk) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool multi = Multi(hwnd);
    const size_t n = e.text.size();
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key only drops the selection and puts the caret at the edge on
        // that side.
        if (!shift && SelStart(e) != SelEnd(e)) {
            MoveCaret(hwnd, e, SelStart(e), false);
        } else if (e.caret > 0) {
            size_t to = ctrl ? WordLeft(e, e.caret) : e.caret - 1;
            // Steps over "\r\n" as one: in "ab\r\ncd" the caret goes from 4 to 2, never between
            // the two break characters.
            if (!ctrl && to > 0 && e.text[to] == '\n' && e.text[to - 1] == '\r') {
                --to;
            }
            MoveCaret(hwnd, e, to, shift);
        } else {
            MoveCaret(hwnd, e, 0, shift);
        }
        break;
    case VK_RIGHT:
        if (!shift && SelStart(e) != SelEnd(e)) {
            MoveCaret(hwnd, e, SelEnd(e), false);
        } else if (e.caret < n) {
            size_t to = ctrl ? WordRight(e, e.caret) : e.caret + 1;
            if (!ctrl && e.text[e.caret] == '\r' && to < n && e.text[to] == '\n') {
                ++to;
            }
            MoveCaret(hwnd, e, to, shift);
        } else {
            MoveCaret(hwnd, e, n, shift);
        }
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        // With one line, up and down act as left and right, and the page keys do nothing.
        if (!multi) {
            if (vk == VK_UP || vk == VK_DOWN) {
                KeyDown(hwnd, e, vk == VK_UP ? VK_LEFT : VK_RIGHT);
            }
            break;
        }
        const int li = LineOf(e, e.caret);
        // A page is one row less than the view, so one row of the old page stays visible.
        const int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines(hwnd, e) - 1);
        const int to =
            std::clamp(li + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step), 0, int(e.lines.size()) - 1);
        POINT p = PosFromChar(hwnd, e, e.caret);
        const int dy = (to - li) * e.lineHeight;
        if (vk == VK_PRIOR || vk == VK_NEXT) {
            e.firstLine = std::clamp(e.firstLine + (to - li), 0, std::max(0, int(e.lines.size()) - 1));
            p.y -= dy;
        }
        // Half a line height aims at the middle of the row, away from rounding at its edge. The x
        // is kept in pixels, so the caret stays in its visual column and not at the same character
        // count.
        POINT target = {p.x, p.y + dy + e.lineHeight / 2};
        MoveCaret(hwnd, e, CharFromPos(hwnd, e, target), shift);
        break;
    }
    case VK_HOME:
        if (ctrl || !multi) {
            MoveCaret(hwnd, e, 0, shift);
        } else {
            MoveCaret(hwnd, e, e.lines[size_t(LineOf(e, e.caret))].start, shift);
        }
        break;
    case VK_END:
        if (ctrl || !multi) {
            MoveCaret(hwnd, e, n, shift);
        } else {
            const Line& l = e.lines[size_t(LineOf(e, e.caret))];
            MoveCaret(hwnd, e, l.start + l.length, shift);
        }
        break;
    case VK_DELETE:
        if (shift) {
            SendMessageA(hwnd, WM_CUT, 0, 0);
        } else if (ReadOnly(hwnd)) {
            Beep();
        } else if (SelStart(e) != SelEnd(e)) {
            ReplaceSelection(hwnd, e, "", false, true, false);
        } else if (e.caret < n) {
            // Removes a whole "\r\n", so no lone '\n' is left behind. With Ctrl the deletion runs
            // to the start of the next word.
            size_t to =
                ctrl ? WordRight(e, e.caret) : e.caret + 1 + (BreakLength(e.text, e.caret) == 2 ? 1 : 0);
            // Makes the doomed characters the selection, so that ReplaceSelection does the
            // deletion, undo copy and notices.
            e.anchor = e.caret;
            e.caret = std::min(to, n);
            ReplaceSelection(hwnd, e, "", false, true, false);
        }
        break;
    case VK_INSERT:
        if (ctrl) {
            SendMessageA(hwnd, WM_COPY, 0, 0);
        } else if (shift) {
            SendMessageA(hwnd, WM_PASTE, 0, 0);
        }
        break;
    default:
        break;
    }
}

void Char(HWND hwnd, Edit& e, unsigned char c) {
    switch (c) {
    // Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+Z arrive as these control characters. They are sent on as
    // messages to share the handlers in EditProc.
    case 0x03:
        SendMessageA(hwnd, WM_COPY, 0, 0);
        return;
    case 0x18:
        SendMessageA(hwnd, WM_CUT, 0, 0);
        return;
    case 0x16:
        SendMessageA(hwnd, WM_PASTE, 0, 0);
        return;
    case 0x1A:
        SendMessageA(hwnd, WM_UNDO, 0, 0);
        return;
    case '\b':
        if (ReadOnly(hwnd)) {
            Beep();
        } else if (SelStart(e) != SelEnd(e)) {
            // Backspace counts as typing and joins the current undo run, unlike the Delete key,
            // which starts its own step.
            ReplaceSelection(hwnd, e, "", false, true, true);
        } else if (e.caret > 0) {
            size_t from = e.caret - 1;
            if (from > 0 && e.text[from] == '\n' && e.text[from - 1] == '\r') {
                --from;
            }
            e.anchor = from;
            ReplaceSelection(hwnd, e, "", false, true, true);
        }
        return;
    case '\r':
    case '\n':
        if (!Multi(hwnd)) {
            Beep();
            return;
        }
        if (ReadOnly(hwnd)) {
            Beep();
            return;
        }
        // Enter stores the pair "\r\n", which the caret and deletion code treats as one break.
        ReplaceSelection(hwnd, e, "\r\n", true, true, true);
        return;
    case '\t':
        if (Multi(hwnd) && !ReadOnly(hwnd)) {
            ReplaceSelection(hwnd, e, "\t", true, true, true);
        }
        return;
    default:
        break;
    }
    // Other control characters are dropped without a beep, as they are not text.
    if (c < 0x20 || c == 0x7F) {
        return;
    }
    const DWORD style = Style(hwnd);
    // The digit test and the case conversion below apply to typed characters only;
    // ReplaceSelection inserts what it is given.
    if (ReadOnly(hwnd) || ((style & ES_NUMBER) && !(c >= '0' && c <= '9'))) {
        Beep();
        return;
    }
    char ch = char(c);
    if (style & ES_UPPERCASE) {
        if (c >= 'a' && c <= 'z') {
            ch = char(c - 'a' + 'A');
        } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
            ch = char(c - 0x20);
        }
    } else if (style & ES_LOWERCASE) {
        if (c >= 'A' && c <= 'Z') {
            ch = char(c - 'A' + 'a');
        } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
            ch = char(c + 0x20);
        }
    }
    if (!Multi(hwnd) && !(style & ES_AUTOHSCROLL)) {
        // Without automatic scrolling a single line takes no more than fits.
        RECT f = FormatRect(hwnd, e);
        std::string probe = e.text;
        probe.replace(SelStart(e), SelEnd(e) - SelStart(e), 1, ch);
        // Width measures the text inside an Edit, so the result is tried on a copy with the same
        // widths and mask. The real text changes only if the new one fits.
        Edit copy = e;
        copy.text = probe;
        if (Width(copy, 0, probe.size()) > f.right - f.left) {
            Notify(hwnd, EN_MAXTEXT);
            return;
        }
    }
    ReplaceSelection(hwnd, e, std::string(1, ch), true, true, true);
}

// Stops where the last page still fills the view: 100 lines with 10 visible allow a first line of
// at most 90. The caret isn't moved, and nothing is repainted when the limits absorb the whole
// step.
void ScrollLines(HWND hwnd, Edit& e, int delta) {
    const int last = std::max(0, int(e.lines.size()) - VisibleLines(hwnd, e));
    const int to = std::clamp(e.firstLine + delta, 0, std::max(last, 0));
    if (to != e.firstLine) {
        e.firstLine = to;
        UpdateScrollBars(hwnd, e);
        Repaint(hwnd);
    }
}

// Returns the number of lines really moved, negative for up, which EM_SCROLL reports to its
// sender.
LRESULT VScroll(HWND hwnd, Edit& e, int code) {
    const int visible = VisibleLines(hwnd, e);
    const int before = e.firstLine;
    switch (code) {
    case SB_LINEUP:
        ScrollLines(hwnd, e, -1);
        break;
    case SB_LINEDOWN:
        ScrollLines(hwnd, e, 1);
        break;
    case SB_PAGEUP:
        ScrollLines(hwnd, e, -std::max(1, visible - 1));
        break;
    case SB_PAGEDOWN:
        ScrollLines(hwnd, e, std::max(1, visible - 1));
        break;
    case SB_TOP:
        ScrollLines(hwnd, e, -e.firstLine);
        break;
    case SB_BOTTOM:
        // Passing the full line count is enough, since ScrollLines cuts it to the last page.
        ScrollLines(hwnd, e, int(e.lines.size()));
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The position is asked for because the scroll message itself carries only 16 bits of it,
        // too few for a long text.
        SCROLLINFO si = {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &si);
        ScrollLines(hwnd, e, si.nTrackPos - e.firstLine);
        break;
    }
    default:
        return 0;
    }
    return e.firstLine - before;
}

// Looks up the state first for each message. Handlers that can run the parent's code return
// straight afterwards or check the window and fetch the state again.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Edit* e = StateOf<Edit>(hwnd);
    // Messages can arrive before WM_NCCREATE has made the state or after WM_NCDESTROY has removed
    // it; these get the default handling.
    if (!e && msg != WM_NCCREATE) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lParam);
        e = new Edit;
        SetState(hwnd, e);
        // A name that is really a resource number is not a pointer to text and must not be read as
        // one.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            e->text = cs->lpszName;
        }
        if (DWORD(cs->style) & ES_PASSWORD) {
            e->passwordChar = '*';
        }
        e->hasVScroll = (DWORD(cs->style) & WS_VSCROLL) != 0;
        e->hasHScroll = (DWORD(cs->style) & WS_HSCROLL) != 0;
        // The widths must be known before the first Layout. That waits for WM_CREATE, when the
        // client area has been calculated.
        MeasureFont(*e);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
        Layout(hwnd, *e);
        UpdateScrollBars(hwnd, *e);
        return 0;
    case WM_NCDESTROY:
        // The pointer is cleared before the delete, so a message sent later finds no state instead
        // of freed memory.
        SetState<Edit>(hwnd, nullptr);
        delete e;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // A caller that passes its own DC gets the picture drawn there; BeginPaint and EndPaint
        // belong only to a real paint request.
        if (wParam) {
            Paint(hwnd, reinterpret_cast<HDC>(wParam));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(hwnd, dc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_SIZE:
        // The wrapping and the number of visible rows depend on the size, so lines come first and
        // the scroll position after them.
        Layout(hwnd, *e);
        ShowCaretPos(hwnd, *e);
        Repaint(hwnd);
        return 0;
    case WM_SETFONT:
        // The handle is only borrowed: the control never deletes it, so the font must outlive its
        // use here.
        e->font = reinterpret_cast<HFONT>(wParam);
        MeasureFont(*e);
        Layout(hwnd, *e);
        ShowCaretPos(hwnd, *e);
        if (lParam) {
            Repaint(hwnd);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e->font);
    case WM_SETTEXT: {
        auto* t = reinterpret_cast<LPCSTR>(lParam);
        // Replaces everything: selection, scroll position, modified flag and undo all start
        // afresh. The length limit isn't applied, but the parent still gets EN_UPDATE and
        // EN_CHANGE.
        e->text = t ? t : "";
        if (!Multi(hwnd)) {
            size_t cut = e->text.find_first_of("\r\n");
            if (cut != std::string::npos) {
                e->text.resize(cut);
            }
        }
        e->anchor = e->caret = 0;
        e->firstLine = 0;
        e->xOffset = 0;
        e->modified = false;
        e->canUndo = false;
        e->typingRun = false;
        Changed(hwnd, *e, true);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lParam);
        if (!buf || wParam == 0) {
            return 0;
        }
        // The given size includes the terminator, so a buffer of 5 receives at most 4 characters
        // and a zero.
        size_t n = std::min<size_t>(e->text.size(), wParam - 1);
        std::memcpy(buf, e->text.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(e->text.size());
    case WM_ENABLE:
        Repaint(hwnd);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi(hwnd)) {
            // A multi-line edit asks for all keys, then gives back plain Tab, Escape and, without
            // ES_WANTRETURN, Enter, so that the dialog can still move the focus and press its
            // buttons.
            code |= DLGC_WANTALLKEYS;
            auto* m = reinterpret_cast<const MSG*>(lParam);
            if (m && m->message == WM_KEYDOWN) {
                const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
                if ((m->wParam == VK_TAB && !ctrl) || m->wParam == VK_ESCAPE ||
                    (m->wParam == VK_RETURN && !(Style(hwnd) & ES_WANTRETURN))) {
                    code &= ~DLGC_WANTALLKEYS;
                }
            }
        }
        return code;
    }
    case WM_SETFOCUS:
        e->focused = true;
        // Both the caret and, without ES_NOHIDESEL, the selection depend on the focus, so its gain
        // and loss repaint.
        Repaint(hwnd);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        e->typingRun = false;
        // Ends a drag in progress, so that mouse moves after the focus has left don't go on
        // extending the selection.
        if (e->captured && GetCapture() == hwnd) {
            ReleaseCapture();
        }
        e->captured = false;
        Repaint(hwnd);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
            // Taking the focus notifies the parent, which may destroy the control, so the window
            // is checked and the state fetched again before use.
            if (!IsWindow(hwnd) || !(e = StateOf<Edit>(hwnd))) {
                return 0;
            }
        }
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        MoveCaret(hwnd, *e, CharFromPos(hwnd, *e, pt), (wParam & MK_SHIFT) != 0);
        // Capture keeps the mouse messages coming while the drag is outside the window, which lets
        // it select and scroll past the edge.
        SetCapture(hwnd);
        e->captured = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->captured) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            size_t to = CharFromPos(hwnd, *e, pt);
            // Skips the repaint while the mouse moves within the same character position.
            if (to != e->caret) {
                MoveCaret(hwnd, *e, to, true);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (e->captured) {
            e->captured = false;
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so the drag ends even though no button release will
        // arrive here.
        e->captured = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        size_t at = CharFromPos(hwnd, *e, pt);
        // Grows both ways from the clicked position over word characters: position 5 in "one two"
        // selects 4 to 7. Between two separators nothing is selected.
        size_t a = at, b = at;
        while (a > 0 && IsWordChar(e->text[a - 1])) {
            --a;
        }
        while (b < e->text.size() && IsWordChar(e->text[b])) {
            ++b;
        }
        e->anchor = a;
        MoveCaret(hwnd, *e, b, true);
        return 0;
    }
    case WM_CONTEXTMENU:
        ContextMenu(hwnd, *e, lParam);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, *e, wParam);
        return 0;
    case WM_CHAR:
        Char(hwnd, *e, static_cast<unsigned char>(wParam));
        return 0;
    case WM_CUT:
        // A password field refuses the cut as a whole; Copy would put nothing on the clipboard and
        // the text would be lost. The copy must precede the deletion, which empties the selection.
        if (!ReadOnly(hwnd) && !e->passwordChar && SelStart(*e) != SelEnd(*e)) {
            Copy(*e);
            ReplaceSelection(hwnd, *e, "", false, true, false);
        }
        return 0;
    case WM_COPY:
        Copy(*e);
        return 0;
    case WM_PASTE:
        Paste(hwnd, *e);
        return 0;
    case WM_CLEAR:
        Clear(hwnd, *e);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!e->canUndo) {
            return FALSE;
        }
        Undo(hwnd, *e);
        return TRUE;
    case EM_CANUNDO:
        return e->canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        e->canUndo = false;
        e->typingRun = false;
        return 0;
    case EM_GETSEL: {
        DWORD a = DWORD(SelStart(*e)), b = DWORD(SelEnd(*e));
        if (wParam) {
            *reinterpret_cast<LPDWORD>(wParam) = a;
        }
        if (lParam) {
            *reinterpret_cast<LPDWORD>(lParam) = b;
        }
        // The pointers receive the full offsets, but the packed result has 16 bits for each, so an
        // offset of 70000 is reported there as 65535.
        return MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL:
        // Going through int keeps a 32-bit -1 negative where the parameters are 64 bits wide.
        SetSel(hwnd, *e, long(int(wParam)), long(int(lParam)));
        return 0;
    case EM_REPLACESEL: {
        auto* t = reinterpret_cast<LPCSTR>(lParam);
        // The length limit is for the user's input, so text inserted by a program passes it.
        // wParam decides whether the change can be undone.
        ReplaceSelection(hwnd, *e, t ? t : "", false, wParam != 0, false);
        return 0;
    }
    case EM_GETMODIFY:
        return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        e->modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT: {
        size_t limit = size_t(wParam);
        // Zero asks for the largest limit, which differs between the two kinds of control.
        e->limit = limit ? limit : (Multi(hwnd) ? size_t(0xFFFFFFFFu) : size_t(0x7FFFFFFEu));
        return 0;
    }
    case EM_GETLIMITTEXT:
        return LRESULT(e->limit);
    case EM_SETREADONLY: {
        LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        // The flag lives in the window style, where ReadOnly looks it up, so it takes effect from
        // the next check.
        SetWindowLongA(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~LONG(ES_READONLY)));
        Repaint(hwnd);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        e->passwordChar = char(wParam);
        // The mask has a different width from the characters it covers, so the lines are worked
        // out again. A zero character shows the real text.
        Layout(hwnd, *e);
        Repaint(hwnd);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(e->passwordChar);
    case EM_GETLINECOUNT:
        return LRESULT(e->lines.size());
    case EM_GETFIRSTVISIBLELINE:
        return Multi(hwnd) ? e->firstLine : 0;
    case EM_LINEINDEX: {
        int line = int(wParam);
        // A negative number asks for the caret's line; a line past the end answers -1.
        if (line < 0) {
            line = LineOf(*e, e->caret);
        }
        if (line >= int(e->lines.size())) {
            return -1;
        }
        return LRESULT(e->lines[size_t(line)].start);
    }
    case EM_LINEFROMCHAR: {
        long index = long(int(wParam));
        return LineOf(*e, index < 0 ? SelStart(*e) : size_t(index));
    }
    case EM_LINELENGTH: {
        long index = long(int(wParam));
        if (index < 0) {
            // The unselected characters on the lines the selection touches.
            const Line& first = e->lines[size_t(LineOf(*e, SelStart(*e)))];
            const Line& last = e->lines[size_t(LineOf(*e, SelEnd(*e)))];
            // In "abcd\r\nefgh" with 2 to 8 selected, 2 characters precede the selection and 2
            // follow it, giving 4. The min keeps the second part at zero when the selection ends
            // inside a line break.
            return LRESULT((SelStart(*e) - first.start) +
                           (last.start + last.length - std::min(SelEnd(*e), last.start + last.length)));
        }
        if (size_t(index) > e->text.size()) {
            return 0;
        }
        return LRESULT(e->lines[size_t(LineOf(*e, size_t(index)))].length);
    }
    case EM_GETLINE: {
        int line = int(wParam);
        auto* buf = reinterpret_cast<LPSTR>(lParam);
        if (!buf || line < 0 || line >= int(e->lines.size())) {
            return 0;
        }
        WORD room;
        // The caller passes the buffer's size in its first two bytes, so it must be read before
        // the text overwrites it. memcpy does this without assuming that the buffer is aligned.
        std::memcpy(&room, buf, sizeof room);
        const Line& l = e->lines[size_t(line)];
        size_t n = std::min<size_t>(room, l.length);
        std::memcpy(buf, e->text.data() + l.start, n);
        // The terminator is written only if there is room; a line that fills the buffer is
        // returned without one, and the caller must go by the count.
        if (n < room) {
            buf[n] = 0;
        }
        return LRESULT(n);
    }
    case EM_LINESCROLL:
        if (!Multi(hwnd)) {
            return FALSE;
        }
        ScrollLines(hwnd, *e, int(lParam));
        if (int(wParam) != 0 && (Style(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL))) {
            e->xOffset = std::max(0, e->xOffset + int(wParam) * e->avgChar);
            UpdateScrollBars(hwnd, *e);
            Repaint(hwnd);
        }
        return TRUE;
    case EM_SCROLL: {
        if (!Multi(hwnd)) {
            return FALSE;
        }
        LRESULT moved = VScroll(hwnd, *e, int(wParam));
        // The line count goes through short so that an upward move keeps its sign in the low word.
        return MAKELRESULT(WORD(short(moved)), TRUE);
    }
    case EM_SCROLLCARET:
        ShowCaretPos(hwnd, *e);
        Repaint(hwnd);
        return TRUE;
    case EM_GETRECT:
        if (lParam) {
            *reinterpret_cast<LPRECT>(lParam) = FormatRect(hwnd, *e);
        }
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lParam) {
            e->format = *reinterpret_cast<const RECT*>(lParam);
            e->formatSet = true;
        } else {
            // A null rectangle returns to the one worked out from the client area and margins.
            e->formatSet = false;
        }
        Layout(hwnd, *e);
        ShowCaretPos(hwnd, *e);
        // Both messages lay out again; EM_SETRECTNP leaves the repainting to the caller.
        if (msg == EM_SETRECT) {
            Repaint(hwnd);
        }
        return 0;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN) {
            // EC_USEFONTINFO gives half an average character, at least 1 pixel: an average of 7
            // gives 3.
            e->leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? std::max(1, e->avgChar / 2) : LOWORD(lParam);
        }
        if (wParam & EC_RIGHTMARGIN) {
            e->rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? std::max(1, e->avgChar / 2) : HIWORD(lParam);
        }
        Layout(hwnd, *e);
        Repaint(hwnd);
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(e->leftMargin, e->rightMargin);
    case EM_POSFROMCHAR: {
        // The text length itself is a valid index, meaning the position after the last character.
        if (size_t(wParam) > e->text.size()) {
            return -1;
        }
        POINT p = PosFromChar(hwnd, *e, size_t(wParam));
        return MAKELONG(WORD(short(p.x)), WORD(short(p.y)));
    }
    case EM_CHARFROMPOS: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        size_t c = CharFromPos(hwnd, *e, pt);
        return MAKELONG(WORD(std::min<size_t>(c, 0xFFFF)), WORD(LineOf(*e, c)));
    }
    case EM_FMTLINES:
        return wParam;
    case EM_SETTABSTOPS:
        return TRUE;
    case WM_VSCROLL:
        if (Multi(hwnd) && LOWORD(wParam) != SB_ENDSCROLL) {
            // A zero lParam means the window's own scroll bar and not a separate control. The
            // parent is told before the text moves, so the window and state are checked again
            // afterwards.
            if (!lParam) {
                Notify(hwnd, EN_VSCROLL);
            }
            if (IsWindow(hwnd) && (e = StateOf<Edit>(hwnd)) != nullptr) {
                VScroll(hwnd, *e, LOWORD(wParam));
            }
        }
        return 0;
    case WM_HSCROLL:
        if (Multi(hwnd)) {
            SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, SB_HORZ, &si);
            int x = e->xOffset;
            switch (LOWORD(wParam)) {
            case SB_LINELEFT:
                x -= e->avgChar;
                break;
            case SB_LINERIGHT:
                x += e->avgChar;
                break;
            case SB_PAGELEFT:
                x -= int(si.nPage);
                break;
            case SB_PAGERIGHT:
                x += int(si.nPage);
                break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                x = si.nTrackPos;
                break;
            case SB_LEFT:
                x = 0;
                break;
            case SB_RIGHT:
                x = si.nMax;
                break;
            default:
                return 0;
            }
            // The furthest offset puts the end of the range at the right edge: a maximum of 200
            // with a page of 80 gives 121.
            e->xOffset = std::clamp(x, 0, std::max(0, si.nMax - int(si.nPage) + 1));
            UpdateScrollBars(hwnd, *e);
            Repaint(hwnd);
            if (!lParam) {
                Notify(hwnd, EN_HSCROLL);
            }
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (Multi(hwnd)) {
            // Turning the wheel up gives a positive count and must lower the first line, hence the
            // minus: 240 is two notches and scrolls up 6 lines. A movement of less than one notch
            // scrolls nothing.
            int notches = short(HIWORD(wParam)) / WHEEL_DELTA;
            ScrollLines(hwnd, *e, -3 * notches);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterEditClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and selecting a word by double
    // click would not work.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = EditProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    wc.lpszClassName = WC_EDITA;
    platform::user::RegisterSystemClass(wc, kEditAtom);
}

} // namespace platform::controls::detail
