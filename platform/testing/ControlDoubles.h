// Scripted stand-ins for the common controls this platform has no window class for: toolbars, tab
// controls, list views, headers, tree views, track bars, up-down controls, status bars and link windows,
// registered under the system's class names. Each answers the messages that code driving such a control
// asks from a table the test fills, records what reaches it, and paints nothing but its background. They
// are test doubles, not controls: nothing ships them, and only a test's RegisterControlDoubles() makes
// the classes exist.
#pragma once

#include "platform/win32/win32.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace platform::testing {

// Registers the nine classes (again after the window manager's reset between tests); false when one
// could not be registered.
bool RegisterControlDoubles();

// ---- The tables. Rectangles are client coordinates of the double. ----

struct ToolbarButton {
    int image = 0;
    int command = 0;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = TBSTYLE_BUTTON;
    DWORD_PTR data = 0;
    RECT rect = {};
    std::string text;
};
// TB_BUTTONCOUNT, TB_GETBUTTON, TB_GETITEMRECT, TB_GETBUTTONTEXTA (by command), TB_GETIMAGELIST.
struct ToolbarTable {
    std::vector<ToolbarButton> buttons;
    HIMAGELIST images = nullptr;
};

struct TabItem {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    RECT rect = {};
};
// TCM_GETITEMCOUNT, TCM_GETITEMA, TCM_GETITEMRECT, TCM_GETCURSEL, TCM_SETCURSEL, TCM_GETROWCOUNT,
// TCM_GETIMAGELIST, TCM_ADJUSTRECT (the display area is the window rectangle less `frame`, each field
// the distance from that edge).
struct TabTable {
    std::vector<TabItem> tabs;
    int selected = -1;
    int rows = 1;
    RECT frame = {4, 24, 4, 4};
    HIMAGELIST images = nullptr;
};

// LVM_GET/SETBKCOLOR, LVM_GET/SETTEXTCOLOR, LVM_GET/SETTEXTBKCOLOR, LVM_GETVIEW, LVM_GETITEMCOUNT,
// LVM_GETITEMRECT (the bounds, whatever part is asked), LVM_INSERTITEMA (adds an item below the last),
// LVM_SCROLL (adds up in `scrolled`), LVM_ARRANGE, LVM_GETHEADER (the double's "SysHeader32" child).
struct ListViewTable {
    COLORREF background = GetSysColor(COLOR_WINDOW);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF textBackground = GetSysColor(COLOR_WINDOW);
    DWORD view = LV_VIEW_DETAILS;
    std::vector<RECT> items;
    POINT scrolled = {0, 0};
};

struct HeaderItem {
    std::string text;
    int format = HDF_LEFT | HDF_STRING;
    int image = -1;
    LPARAM param = 0;
    RECT rect = {};
};
// HDM_GETITEMCOUNT, HDM_GETITEMA, HDM_GETITEMRECT, HDM_HITTEST, HDM_GETIMAGELIST.
struct HeaderTable {
    std::vector<HeaderItem> items;
    HIMAGELIST images = nullptr;
};

// TVM_GET/SETBKCOLOR and TVM_GET/SETTEXTCOLOR; -1 is the system colour.
struct TreeViewTable {
    COLORREF background = static_cast<COLORREF>(-1);
    COLORREF text = static_cast<COLORREF>(-1);
};

// TBM_GETCHANNELRECT, TBM_GETTHUMBRECT, TBM_GETNUMTICS (0 with TBS_NOTICKS).
struct TrackbarTable {
    RECT channel = {};
    RECT thumb = {};
    int tics = 2;
};

// UDM_GETRANGE, UDM_SETRANGE, UDM_GETPOS, UDM_SETPOS, UDM_GETBUDDY. The range starts as the system's
// does: 100 at the bottom, 0 at the top.
struct UpDownTable {
    int lower = 100;
    int upper = 0;
    int position = 0;
    HWND buddy = nullptr;
};

struct StatusPart {
    std::string text;
    int type = 0; // SBT_*
    RECT rect = {};
};
// SB_GETPARTS (right edges from the rectangles), SB_GETRECT, SB_GETTEXTA, SB_GETTEXTLENGTHA, SB_SETTEXTA,
// SB_SIMPLE, SB_ISSIMPLE; with `simple` on, the text of part SB_SIMPLEID is `simpleText`.
struct StatusBarTable {
    std::vector<StatusPart> parts;
    bool simple = false;
    std::string simpleText;
};

// A link window keeps its text as any window does and answers only from the fixed answers.
struct LinkTable {};

class ControlDouble {
public:
    using Tables = std::variant<ToolbarTable, TabTable, ListViewTable, HeaderTable, TreeViewTable,
                                TrackbarTable, UpDownTable, StatusBarTable, LinkTable>;
    struct Entry {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit ControlDouble(HWND hwnd, Tables tables) : hwnd_(hwnd), tables_(std::move(tables)) {}

    // The double behind `hwnd`; null for any other window.
    static ControlDouble* Of(HWND hwnd);

    // The table, when the double is of that kind; else null.
    template <class Table> Table* TableIf() { return std::get_if<Table>(&tables_); }
    // A fixed answer to `msg` that comes before the table's.
    void Answer(UINT msg, LRESULT result) { answers_[msg] = result; }
    // What reached the double's own procedure, in order (after any subclass passed it on).
    const std::vector<Entry>& Log() const { return log_; }
    bool Received(UINT msg) const;
    void ClearLog() { log_.clear(); }
    // Sends WM_NOTIFY with `code` to the parent, as the control would: a toolbar sends an NMTOOLBARA
    // for the button with command `item` (the record empty when there is none), others a plain NMHDR.
    LRESULT Notify(UINT code, int item = -1);

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    HWND hwnd_;
    Tables tables_;
    std::map<UINT, LRESULT> answers_;
    std::vector<Entry> log_;
};

// The table of the double `hwnd`, which must be of that kind (a test failure is raised as an exception
// otherwise).
template <class Table> Table& TableOf(HWND hwnd);

} // namespace platform::testing
