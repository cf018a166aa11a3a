/*
 * Provides window classes that answer common-control messages from plain in-memory tables, so that
 * a test can set a control's state and inspect the messages it received. RegisterControlDoubles
 * registers the classes; creating a window of one builds a ControlDouble with a fresh table, kept
 * in a map by window handle until WM_NCDESTROY. A message passes from DoubleProc to Handle, which
 * logs it, then tries a canned answer, then the handler map for the kind of table, and last
 * DefWindowProcA. Tests reach a window's table through TableOf.
 */
#include "platform/testing/ControlDoubles.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace platform::testing {

namespace {

// A function-local static is built on first use, whatever the order of static initialisation
// elsewhere. The map holds raw pointers; DoubleProc creates and deletes what they point to.
std::unordered_map<HWND, ControlDouble*>& Doubles() {
    static std::unordered_map<HWND, ControlDouble*> doubles;
    return doubles;
}

// ---- Small helpers of the handlers ----

// Copies `text` with its terminator into a buffer of `room` bytes (cut to fit).
void CopyText(const std::string& text, char* buffer, int room) {
    if (!buffer || room <= 0) {
        return;
    }
    // One byte is kept for the terminator: "Hello" with a room of 4 copies 3 bytes and leaves
    // "Hel".
    size_t n = std::min(text.size(), static_cast<size_t>(room - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Null stands for an index past the end. An index of -1 arrives as a huge unsigned WPARAM and
// fails the same test, so it needs no check of its own. The pointer is good only until the vector
// changes.
template <class T> const T* At(const std::vector<T>& items, WPARAM index) {
    return index < items.size() ? &items[index] : nullptr;
}

// Shared ending of the rectangle queries: a null source, which means the index was not found, or a
// null target answers FALSE and writes nothing.
LRESULT RectOut(const RECT* from, LPARAM lParam) {
    if (!from || !lParam) {
        return FALSE;
    }
    *reinterpret_cast<RECT*>(lParam) = *from;
    return TRUE;
}

LRESULT AsResult(const void* handle) {
    return reinterpret_cast<LRESULT>(handle);
}

// Colours travel as 32-bit values: -1 (the system colour) stays -1.
LRESULT ColourAnswer(COLORREF c) {
    // The cast to LONG comes before the widening so that the sign is extended: 0xFFFFFFFF becomes
    // -1, not 4294967295.
    return static_cast<LRESULT>(static_cast<LONG>(c));
}

// Stores the new colour and answers the one it replaced. The tree view handlers pass that answer
// on; the list view handlers drop it with a comma expression and answer TRUE.
LRESULT Colour(COLORREF& slot, LPARAM lParam) {
    COLORREF previous = slot;
    slot = static_cast<COLORREF>(lParam);
    return ColourAnswer(previous);
}

// ---- The answers of each kind, one table per kind ----

template <class Table> using Handler = LRESULT (*)(Table&, HWND, WPARAM, LPARAM);
// Handlers are plain function pointers, so the lambdas in the maps must not capture; their state
// comes in through the table reference. A message with no entry ends in DefWindowProcA.
template <class Table> using Handlers = std::map<UINT, Handler<Table>>;

// Finds the first button with this command id, so the earlier one wins when ids repeat. The answer
// points into the table and lasts until its button list changes.
const ToolbarButton* ButtonByCommand(const ToolbarTable& t, WPARAM command) {
    auto it = std::find_if(t.buttons.begin(), t.buttons.end(),
                           [&](const ToolbarButton& b) { return b.command == static_cast<int>(command); });
    return it == t.buttons.end() ? nullptr : &*it;
}

// Starts from a zeroed record, so fields not set here are 0. The caller supplies iString because
// its meaning differs: TB_GETBUTTON passes the button's index when there is text, while Notify
// passes -1 and sends the text separately.
TBBUTTON Record(const ToolbarButton& b, INT_PTR string) {
    TBBUTTON r = {};
    r.iBitmap = b.image;
    r.idCommand = b.command;
    r.fsState = b.state;
    r.fsStyle = b.style;
    r.dwData = b.data;
    r.iString = string;
    return r;
}

// The pointer parameter has no name because only its type matters: it selects the overload for the
// table kind. The map is built on the first call and then shared by every window of that kind.
const Handlers<ToolbarTable>& HandlersOf(ToolbarTable*) {
    static const Handlers<ToolbarTable> h = {
        {TB_BUTTONCOUNT, [](ToolbarTable& t, HWND, WPARAM, LPARAM) { return LRESULT(t.buttons.size()); }},
        {TB_GETBUTTON,
         [](ToolbarTable& t, HWND, WPARAM i, LPARAM out) -> LRESULT {
             const ToolbarButton* b = At(t.buttons, i);
             if (!b || !out) {
                 return FALSE;
             }
             // The string is named by the button's index, as for a toolbar given a string list.
             *reinterpret_cast<TBBUTTON*>(out) = Record(*b, b->text.empty() ? -1 : INT_PTR(i));
             return TRUE;
         }},
        {TB_GETITEMRECT,
         [](ToolbarTable& t, HWND, WPARAM i, LPARAM out) {
             const ToolbarButton* b = At(t.buttons, i);
             return RectOut(b ? &b->rect : nullptr, out);
         }},
        {TB_GETBUTTONTEXTA,
         [](ToolbarTable& t, HWND, WPARAM command, LPARAM out) -> LRESULT {
             // The parameter here is a command id, whereas TB_GETBUTTON and TB_GETITEMRECT take a
             // position.
             const ToolbarButton* b = ButtonByCommand(t, command);
             if (!b) {
                 return -1;
             }
             // The message carries no buffer size, so the caller must provide the text length plus
             // 1 bytes. With a null buffer nothing is copied but the length is still answered,
             // which lets a caller measure first.
             CopyText(b->text, reinterpret_cast<char*>(out), static_cast<int>(b->text.size() + 1));
             return LRESULT(b->text.size());
         }},
        {TB_GETIMAGELIST, [](ToolbarTable& t, HWND, WPARAM, LPARAM) { return AsResult(t.images); }},
    };
    return h;
}

const Handlers<TabTable>& HandlersOf(TabTable*) {
    static const Handlers<TabTable> h = {
        {TCM_GETITEMCOUNT, [](TabTable& t, HWND, WPARAM, LPARAM) { return LRESULT(t.tabs.size()); }},
        {TCM_GETITEMA,
         [](TabTable& t, HWND, WPARAM i, LPARAM out) -> LRESULT {
             const TabItem* tab = At(t.tabs, i);
             auto* item = reinterpret_cast<TCITEMA*>(out);
             if (!tab || !item) {
                 return FALSE;
             }
             // The mask is the caller's request: only the fields it names are written. For text
             // the caller must also have set pszText and cchTextMax, which CopyText uses as its
             // limits.
             if (item->mask & TCIF_TEXT) {
                 CopyText(tab->text, item->pszText, item->cchTextMax);
             }
             if (item->mask & TCIF_IMAGE) {
                 item->iImage = tab->image;
             }
             if (item->mask & TCIF_PARAM) {
                 item->lParam = tab->param;
             }
             return TRUE;
         }},
        {TCM_GETITEMRECT,
         [](TabTable& t, HWND, WPARAM i, LPARAM out) {
             const TabItem* tab = At(t.tabs, i);
             return RectOut(tab ? &tab->rect : nullptr, out);
         }},
        {TCM_GETCURSEL, [](TabTable& t, HWND, WPARAM, LPARAM) { return LRESULT(t.selected); }},
        {TCM_SETCURSEL,
         [](TabTable& t, HWND, WPARAM i, LPARAM) -> LRESULT {
             // An index without a tab answers -1 and keeps the selection. A valid one changes only
             // the table; no notification is sent to the parent.
             if (!At(t.tabs, i)) {
                 return -1;
             }
             int previous = t.selected;
             t.selected = static_cast<int>(i);
             return previous;
         }},
        {TCM_GETROWCOUNT, [](TabTable& t, HWND, WPARAM, LPARAM) { return LRESULT(t.rows); }},
        {TCM_GETIMAGELIST, [](TabTable& t, HWND, WPARAM, LPARAM) { return AsResult(t.images); }},
        {TCM_ADJUSTRECT,
         [](TabTable& t, HWND, WPARAM larger, LPARAM io) -> LRESULT {
             auto* r = reinterpret_cast<RECT*>(io);
             if (r) {
                 // A zero wParam shrinks a window rectangle to its display area, a nonzero one
                 // grows it back. With a frame of 4, 24, 4, 4 the rectangle 0, 0, 200, 100 becomes
                 // 4, 24, 196, 96, and the other direction restores it.
                 int sign = larger ? -1 : 1;
                 r->left += sign * t.frame.left;
                 r->top += sign * t.frame.top;
                 r->right -= sign * t.frame.right;
                 r->bottom -= sign * t.frame.bottom;
             }
             return 0;
         }},
    };
    return h;
}

// The header is not part of the table: LVM_GETHEADER looks for a child window of the header class,
// so the answer depends on whether one exists under the list view.
const Handlers<ListViewTable>& HandlersOf(ListViewTable*) {
    static const Handlers<ListViewTable> h = {
        {LVM_GETBKCOLOR, [](ListViewTable& t, HWND, WPARAM, LPARAM) { return ColourAnswer(t.background); }},
        {LVM_SETBKCOLOR,
         [](ListViewTable& t, HWND, WPARAM, LPARAM c) -> LRESULT { return Colour(t.background, c), TRUE; }},
        {LVM_GETTEXTCOLOR, [](ListViewTable& t, HWND, WPARAM, LPARAM) { return ColourAnswer(t.text); }},
        {LVM_SETTEXTCOLOR,
         [](ListViewTable& t, HWND, WPARAM, LPARAM c) -> LRESULT { return Colour(t.text, c), TRUE; }},
        {LVM_GETTEXTBKCOLOR,
         [](ListViewTable& t, HWND, WPARAM, LPARAM) { return ColourAnswer(t.textBackground); }},
        {LVM_SETTEXTBKCOLOR,
         [](ListViewTable& t, HWND, WPARAM, LPARAM c) -> LRESULT {
             return Colour(t.textBackground, c), TRUE;
         }},
        {LVM_GETVIEW, [](ListViewTable& t, HWND, WPARAM, LPARAM) { return LRESULT(t.view); }},
        {LVM_GETITEMCOUNT, [](ListViewTable& t, HWND, WPARAM, LPARAM) { return LRESULT(t.items.size()); }},
        {LVM_GETITEMRECT,
         [](ListViewTable& t, HWND, WPARAM i, LPARAM out) { return RectOut(At(t.items, i), out); }},
        {LVM_INSERTITEMA,
         [](ListViewTable& t, HWND, WPARAM, LPARAM) {
             // The new item copies the size of the last one and sits directly below it: after 0,
             // 0, 50, 20 comes 0, 20, 50, 40. The first item of an empty list gets an empty
             // rectangle. The message's parameters are not read, so the item goes to the end.
             RECT r = t.items.empty() ? RECT{} : t.items.back();
             OffsetRect(&r, 0, r.bottom - r.top);
             t.items.push_back(r);
             return LRESULT(t.items.size() - 1);
         }},
        {LVM_SCROLL,
         [](ListViewTable& t, HWND, WPARAM dx, LPARAM dy) -> LRESULT {
             // Distances add up over calls, and the item rectangles stay where they are. The cast
             // to int restores a negative distance that travelled in the unsigned WPARAM.
             t.scrolled.x += static_cast<int>(dx);
             t.scrolled.y += static_cast<int>(dy);
             return TRUE;
         }},
        {LVM_ARRANGE, [](ListViewTable&, HWND, WPARAM, LPARAM) -> LRESULT { return TRUE; }},
        {LVM_GETHEADER, [](ListViewTable&, HWND hwnd, WPARAM,
                           LPARAM) { return AsResult(FindWindowExA(hwnd, nullptr, WC_HEADERA, nullptr)); }},
    };
    return h;
}

// Classifies a client point and stores the column under it, or -1, in item. Outside the client
// area a vertical and a horizontal flag can combine, so a point above and to the left gives
// HHT_ABOVE | HHT_TOLEFT. Inside, the first column that contains the point wins, and a point on no
// column gives HHT_NOWHERE.
UINT HitFlags(HWND hwnd, const HeaderTable& t, POINT pt, int& item) {
    RECT client;
    GetClientRect(hwnd, &client);
    UINT outside = (pt.y < client.top       ? HHT_ABOVE
                    : pt.y >= client.bottom ? HHT_BELOW
                                            : 0) |
                   (pt.x < client.left     ? HHT_TOLEFT
                    : pt.x >= client.right ? HHT_TORIGHT
                                           : 0);
    item = -1;
    if (outside) {
        return outside;
    }
    for (size_t i = 0; i < t.items.size(); ++i) {
        if (PtInRect(&t.items[i].rect, pt)) {
            item = static_cast<int>(i);
            return HHT_ONHEADER;
        }
    }
    return HHT_NOWHERE;
}

const Handlers<HeaderTable>& HandlersOf(HeaderTable*) {
    static const Handlers<HeaderTable> h = {
        {HDM_GETITEMCOUNT, [](HeaderTable& t, HWND, WPARAM, LPARAM) { return LRESULT(t.items.size()); }},
        {HDM_GETITEMA,
         [](HeaderTable& t, HWND, WPARAM i, LPARAM out) -> LRESULT {
             const HeaderItem* column = At(t.items, i);
             auto* item = reinterpret_cast<HDITEMA*>(out);
             if (!column || !item) {
                 return FALSE;
             }
             if (item->mask & HDI_TEXT) {
                 CopyText(column->text, item->pszText, item->cchTextMax);
             }
             if (item->mask & HDI_WIDTH) {
                 // The width is derived from the rectangle, so the two cannot disagree: left 30
                 // and right 110 give 80.
                 item->cxy = column->rect.right - column->rect.left;
             }
             if (item->mask & HDI_FORMAT) {
                 item->fmt = column->format;
             }
             if (item->mask & HDI_IMAGE) {
                 item->iImage = column->image;
             }
             if (item->mask & HDI_LPARAM) {
                 item->lParam = column->param;
             }
             if (item->mask & HDI_ORDER) {
                 // Display order is not stored; a column's place in the table is its order.
                 item->iOrder = static_cast<int>(i);
             }
             return TRUE;
         }},
        {HDM_GETITEMRECT,
         [](HeaderTable& t, HWND, WPARAM i, LPARAM out) {
             const HeaderItem* column = At(t.items, i);
             return RectOut(column ? &column->rect : nullptr, out);
         }},
        {HDM_HITTEST,
         [](HeaderTable& t, HWND hwnd, WPARAM, LPARAM io) -> LRESULT {
             auto* info = reinterpret_cast<HDHITTESTINFO*>(io);
             if (!info) {
                 return -1;
             }
             // iItem goes in by reference, so this call fills both output fields; pt is the
             // caller's input and stays unchanged.
             info->flags = HitFlags(hwnd, t, info->pt, info->iItem);
             return info->iItem;
         }},
        {HDM_GETIMAGELIST, [](HeaderTable& t, HWND, WPARAM, LPARAM) { return AsResult(t.images); }},
    };
    return h;
}

const Handlers<TreeViewTable>& HandlersOf(TreeViewTable*) {
    static const Handlers<TreeViewTable> h = {
        {TVM_GETBKCOLOR, [](TreeViewTable& t, HWND, WPARAM, LPARAM) { return ColourAnswer(t.background); }},
        {TVM_SETBKCOLOR, [](TreeViewTable& t, HWND, WPARAM, LPARAM c) { return Colour(t.background, c); }},
        {TVM_GETTEXTCOLOR, [](TreeViewTable& t, HWND, WPARAM, LPARAM) { return ColourAnswer(t.text); }},
        {TVM_SETTEXTCOLOR, [](TreeViewTable& t, HWND, WPARAM, LPARAM c) { return Colour(t.text, c); }},
    };
    return h;
}

const Handlers<TrackbarTable>& HandlersOf(TrackbarTable*) {
    static const Handlers<TrackbarTable> h = {
        {TBM_GETCHANNELRECT,
         [](TrackbarTable& t, HWND, WPARAM, LPARAM out) { return RectOut(&t.channel, out); }},
        {TBM_GETTHUMBRECT, [](TrackbarTable& t, HWND, WPARAM, LPARAM out) { return RectOut(&t.thumb, out); }},
        {TBM_GETNUMTICS,
         [](TrackbarTable& t, HWND hwnd, WPARAM, LPARAM) {
             // The style is read from the live window on each query: with TBS_NOTICKS set the
             // answer is 0, whatever count the table holds.
             return LRESULT(GetWindowLongA(hwnd, GWL_STYLE) & TBS_NOTICKS ? 0 : t.tics);
         }},
    };
    return h;
}

const Handlers<UpDownTable>& HandlersOf(UpDownTable*) {
    static const Handlers<UpDownTable> h = {
        {UDM_GETRANGE,
         [](UpDownTable& t, HWND, WPARAM, LPARAM) { return LRESULT(DWORD(MAKELONG(t.upper, t.lower))); }},
        {UDM_SETRANGE,
         [](UpDownTable& t, HWND, WPARAM, LPARAM range) -> LRESULT {
             // The upper limit travels in the low word and the lower limit in the high word. The
             // cast to short keeps negative limits: 0xFF9C reads as -100.
             t.upper = static_cast<short>(LOWORD(range));
             t.lower = static_cast<short>(HIWORD(range));
             return 0;
         }},
        {UDM_GETPOS,
         [](UpDownTable& t, HWND, WPARAM, LPARAM) { return LRESULT(DWORD(MAKELONG(t.position, 0))); }},
        {UDM_SETPOS,
         [](UpDownTable& t, HWND, WPARAM, LPARAM pos) -> LRESULT {
             int previous = t.position;
             // The position is taken from the low word as a signed 16-bit number and stored
             // without comparing it to the limits.
             t.position = static_cast<short>(LOWORD(pos));
             return previous;
         }},
        {UDM_GETBUDDY, [](UpDownTable& t, HWND, WPARAM, LPARAM) { return AsResult(t.buddy); }},
    };
    return h;
}

// The text of a part, with SB_SIMPLEID standing for a simple bar's own text.
const std::string* PartText(const StatusBarTable& t, WPARAM index, int& type) {
    type = 0;
    // SB_SIMPLEID selects the simple text only while the bar is in simple mode; otherwise the low
    // byte is looked up as a part index. The type stays 0 for simple text and for a part that does
    // not exist.
    if (t.simple && LOBYTE(index) == SB_SIMPLEID) {
        return &t.simpleText;
    }
    const StatusPart* p = At(t.parts, LOBYTE(index));
    if (p) {
        type = p->type;
    }
    return p ? &p->text : nullptr;
}

// Serves both the text and the length query; the latter passes a null buffer, which CopyText
// ignores. The length goes into the low word and the type into the high word: 5 characters of type
// 0x0100 answer 0x01000005. A missing part answers 0.
LRESULT TextAnswer(const StatusBarTable& t, WPARAM index, char* buffer) {
    int type;
    const std::string* text = PartText(t, index, type);
    if (!text) {
        return 0;
    }
    CopyText(*text, buffer, static_cast<int>(text->size() + 1));
    return LRESULT(DWORD(MAKELONG(text->size(), type)));
}

const Handlers<StatusBarTable>& HandlersOf(StatusBarTable*) {
    static const Handlers<StatusBarTable> h = {
        {SB_GETPARTS,
         [](StatusBarTable& t, HWND, WPARAM room, LPARAM out) {
             auto* edges = reinterpret_cast<int*>(out);
             // Writes at most as many edges as the caller has room for, and none into a null
             // buffer, yet the answer is the full number of parts, so a caller can ask for the
             // count first.
             for (size_t i = 0; edges && i < std::min<size_t>(room, t.parts.size()); ++i) {
                 edges[i] = t.parts[i].rect.right;
             }
             return LRESULT(t.parts.size());
         }},
        {SB_GETRECT,
         [](StatusBarTable& t, HWND, WPARAM i, LPARAM out) {
             const StatusPart* p = At(t.parts, i);
             return RectOut(p ? &p->rect : nullptr, out);
         }},
        {SB_GETTEXTA, [](StatusBarTable& t, HWND, WPARAM i,
                         LPARAM out) { return TextAnswer(t, i, reinterpret_cast<char*>(out)); }},
        {SB_GETTEXTLENGTHA,
         [](StatusBarTable& t, HWND, WPARAM i, LPARAM) { return TextAnswer(t, i, nullptr); }},
        {SB_SETTEXTA,
         [](StatusBarTable& t, HWND hwnd, WPARAM how, LPARAM text) -> LRESULT {
             std::string value = text ? reinterpret_cast<const char*>(text) : "";
             // Simple text is stored whether or not simple mode is on, so it can be set before
             // SB_SIMPLE switches to it.
             if (LOBYTE(how) == SB_SIMPLEID) {
                 t.simpleText = value;
             } else if (LOBYTE(how) < t.parts.size()) {
                 t.parts[LOBYTE(how)].text = value;
                 // The type keeps its place in bits 8 to 15, the form in which TextAnswer hands it
                 // back: a how of 0x0102 gives part 2 the type 0x0100.
                 t.parts[LOBYTE(how)].type = static_cast<int>(how & 0xFF00);
             } else {
                 return FALSE;
             }
             InvalidateRect(hwnd, nullptr, TRUE);
             return TRUE;
         }},
        {SB_SIMPLE,
         [](StatusBarTable& t, HWND hwnd, WPARAM on, LPARAM) -> LRESULT {
             t.simple = on != 0;
             InvalidateRect(hwnd, nullptr, TRUE);
             return 0;
         }},
        {SB_ISSIMPLE, [](StatusBarTable& t, HWND, WPARAM, LPARAM) -> LRESULT { return t.simple; }},
    };
    return h;
}

// The map is empty, so a message without a canned answer goes to DefWindowProcA. The overload must
// still exist, because the visitor in Handle is compiled for each kind of table.
const Handlers<LinkTable>& HandlersOf(LinkTable*) {
    static const Handlers<LinkTable> h;
    return h;
}

// ---- The classes ----

template <class Table> LRESULT CALLBACK DoubleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        // Created before the lookup below, so that WM_NCCREATE itself is handled and logged.
        // Windows can send messages ahead of it; those find no double and get the default
        // treatment.
        Doubles()[hwnd] = new ControlDouble(hwnd, Table{});
    }
    ControlDouble* d = ControlDouble::Of(hwnd);
    if (!d) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Handling comes before the clean-up, so WM_NCDESTROY still reaches a live double. The result
    // is held in a local because d may be deleted before the return.
    LRESULT result = d->Handle(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        Doubles().erase(hwnd);
        delete d;
    }
    return result;
}

struct DoubleClass {
    const char* name;
    WNDPROC proc;
    int background;
};

// Ties each class name to the procedure that creates the matching table. A further kind needs an
// entry here, a HandlersOf overload and a TableOf instantiation.
const DoubleClass kClasses[] = {
    {TOOLBARCLASSNAMEA, DoubleProc<ToolbarTable>, COLOR_BTNFACE},
    {WC_TABCONTROLA, DoubleProc<TabTable>, COLOR_BTNFACE},
    {WC_LISTVIEWA, DoubleProc<ListViewTable>, COLOR_WINDOW},
    {WC_HEADERA, DoubleProc<HeaderTable>, COLOR_BTNFACE},
    {WC_TREEVIEWA, DoubleProc<TreeViewTable>, COLOR_WINDOW},
    {TRACKBAR_CLASSA, DoubleProc<TrackbarTable>, COLOR_BTNFACE},
    {UPDOWN_CLASSA, DoubleProc<UpDownTable>, COLOR_BTNFACE},
    {STATUSCLASSNAMEA, DoubleProc<StatusBarTable>, COLOR_BTNFACE},
    {WC_LINKA, DoubleProc<LinkTable>, COLOR_BTNFACE},
};

} // namespace

bool RegisterControlDoubles() {
    bool ok = true;
    for (const DoubleClass& c : kClasses) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = c.proc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // Win32 accepts a system colour index plus 1 in place of a brush handle; the added 1 keeps
        // index 0 from looking like a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(c.background + 1));
        wc.lpszClassName = c.name;
        // The registration stands left of the &&, so it runs even after an earlier class has
        // failed; the result is true only when all of them succeeded.
        ok = RegisterClassExA(&wc) != 0 && ok;
    }
    return ok;
}

// Answers null for a window that has no double or whose double is already deleted. It uses find
// because operator[] would insert a null entry for each unknown window.
ControlDouble* ControlDouble::Of(HWND hwnd) {
    auto it = Doubles().find(hwnd);
    return it == Doubles().end() ? nullptr : it->second;
}

// Compares the message number alone; the logged parameters play no part.
bool ControlDouble::Received(UINT msg) const {
    return std::any_of(log_.begin(), log_.end(), [msg](const Entry& r) { return r.msg == msg; });
}

LRESULT ControlDouble::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before an answer is chosen, so Received also reports messages that end in the default
    // procedure.
    log_.push_back({msg, wParam, lParam});
    // A canned answer comes first and ends the handling: the table is neither read nor changed,
    // even for a message that would set something.
    if (auto it = answers_.find(msg); it != answers_.end()) {
        return it->second;
    }
    // Kept apart from the result because 0 is a valid answer of a handler and must not lead to the
    // default procedure.
    bool answered = false;
    LRESULT result = 0;
    std::visit(
        [&](auto& table) {
            // The type of &table follows the alternative the variant holds, which picks the
            // handler map for that kind at compile time.
            const auto& handlers = HandlersOf(&table);
            if (auto it = handlers.find(msg); it != handlers.end()) {
                result = it->second(table, hwnd_, wParam, lParam);
                answered = true;
            }
        },
        tables_);
    return answered ? result : DefWindowProcA(hwnd_, msg, wParam, lParam);
}

// Sends WM_NOTIFY to the parent and returns the parent's answer. NMTOOLBARA begins with the common
// header, so one structure serves all kinds; the fields after the header are filled only for a
// toolbar, where item is a command id. An unknown id leaves the button fields zero.
LRESULT ControlDouble::Notify(UINT code, int item) {
    HWND parent = GetParent(hwnd_);
    NMTOOLBARA nm = {};
    nm.hdr = {hwnd_, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_)), code};
    // Declared at this level because pszText points into it during SendMessageA. Being a copy, it
    // also survives a parent that changes the toolbar table while handling the notification.
    std::string text;
    if (auto* toolbar = TableIf<ToolbarTable>()) {
        nm.iItem = item;
        if (const ToolbarButton* b = ButtonByCommand(*toolbar, static_cast<WPARAM>(item))) {
            nm.tbButton = Record(*b, -1);
            nm.rcButton = b->rect;
            text = b->text;
            nm.cchText = static_cast<int>(text.size());
            nm.pszText = text.data();
        }
    }
    return SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Throws both for a window without a double and for a double of another kind, so a wrong handle in
// a test fails here. The reference lasts as long as the window does.
template <class Table> Table& TableOf(HWND hwnd) {
    ControlDouble* d = ControlDouble::Of(hwnd);
    Table* table = d ? d->TableIf<Table>() : nullptr;
    if (!table) {
        throw std::logic_error("the window is not a control double of the kind asked for");
    }
    return *table;
}

// The template body is defined in this .cpp, so other sources depend on these explicit
// instantiations; a table type left out would fail at link time.
template ToolbarTable& TableOf<ToolbarTable>(HWND);
template TabTable& TableOf<TabTable>(HWND);
template ListViewTable& TableOf<ListViewTable>(HWND);
template HeaderTable& TableOf<HeaderTable>(HWND);
template TreeViewTable& TableOf<TreeViewTable>(HWND);
template TrackbarTable& TableOf<TrackbarTable>(HWND);
template UpDownTable& TableOf<UpDownTable>(HWND);
template StatusBarTable& TableOf<StatusBarTable>(HWND);
template LinkTable& TableOf<LinkTable>(HWND);

} // namespace platform::testing
