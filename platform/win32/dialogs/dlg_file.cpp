// The file dialogs (GetOpenFileNameA, GetSaveFileNameA): "#32770" dialogs over the file system with the
// folder in view, its folders and the files the chosen filter matches, the file name, the file type and
// the checks the flags ask for.
#include "platform/win32/dialogs/commdlg.h"

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Paths.h"
#include "platform/win32/controls/ctl_internal.h"
#include "platform/win32/dialogs/dlg_internal.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>

namespace {

using namespace platform::dialogs::detail;
namespace fs = std::filesystem;

// These two identifiers fill gaps beside the classic ones (psh1 is 0x0400, stc4 is 0x0443) and
// must stay distinct from them, since FileProc and GetDlgItem find controls by number.
constexpr int kUpButton = 0x0401;
constexpr int kFilesLabel = 0x0444;

// Shared by both entry points. Run clears it, Run and Accept set it, and CommDlgExtendedError
// reads it, so it describes the latest dialog only.
DWORD g_lastError = 0;

struct Filter {
    std::string description;
    std::vector<std::string> patterns;
};

// State of one open dialog. It lives on Run's stack and reaches FileProc through the WM_INITDIALOG
// lParam, which keeps the pointer in DWLP_USER; that works because the modal call outlasts the
// window.
struct FileDialog {
    LPOPENFILENAMEA ofn = nullptr;
    bool save = false;
    // Goes through Absolute before it is stored, so it has no trailing slash unless it is "/". The
    // root tests in Fill rely on that.
    std::string folder; // native path
    std::vector<Filter> filters;
    // Counts from zero, unlike nFilterIndex.
    int filter = 0;
    // While not empty it overrides the selected filter; picking a file type clears it.
    std::vector<std::string> typedPatterns; // a wildcard typed as the file name
};

// stat follows symbolic links, so a link to a folder counts as a folder. A path that can't be
// examined gives false.
bool IsDir(const std::string& native) {
    struct stat st;
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// Regular files only: a folder or a device gives false, and Accept then treats the name as not
// existing.
bool IsFile(const std::string& native) {
    struct stat st;
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Works on the text alone: "/a/b/" gives "/a", "/a" gives "/", and a bare "x" gives ".". The root
// is its own parent, so loops that climb need their own stop.
std::string Parent(const std::string& native) {
    if (native.empty() || native == "/") {
        return "/";
    }
    std::string p = native;
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : p.substr(0, slash);
}

// The path need not exist, which lets a new file be named for saving. "/a/b/../c/" becomes "/a/c";
// ".." is removed as text, without looking at links on disk. If the current folder can't be read,
// the input comes back unchanged.
std::string Absolute(const std::string& native) {
    std::error_code ec;
    fs::path p = fs::absolute(native, ec);
    if (ec) {
        return native;
    }
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') {
        s.pop_back();
    }
    return s;
}

// Either slash counts, and so does a colon in second place, so "c:x" is not joined to the folder
// in view.
bool IsAbsoluteAnsi(const std::string& s) {
    return !s.empty() && (s[0] == '/' || s[0] == '\\' || (s.size() >= 2 && s[1] == ':'));
}

// The Linux path of what the user typed, relative to the folder in view.
std::string Resolve(const FileDialog& f, const std::string& typed) {
    if (IsAbsoluteAnsi(typed)) {
        return Absolute(platform::paths::ToNative(typed));
    }
    // The folder is turned to its ANSI form first so that ToNative converts the joined path as a
    // whole.
    return Absolute(platform::paths::ToNative(platform::paths::FromNative(f.folder) + "/" + typed));
}

bool Match(const char* pattern, const char* name) {
    // '*' any run, '?' one character; "*.*" also matches names without a dot, as on Windows.
    if (std::strcmp(pattern, "*.*") == 0) {
        return true;
    }
    // Pattern and name advance together until a '*' hands the rest to recursion. For "*.txt" and
    // "a.txt", the rest ".txt" fails against "a.txt" and then matches from the dot.
    while (*pattern) {
        if (*pattern == '*') {
            ++pattern;
            if (!*pattern) {
                return true;
            }
            // Starts at the current character, so the '*' may also stand for nothing.
            for (const char* n = name; *n; ++n) {
                if (Match(pattern, n)) {
                    return true;
                }
            }
            // The loop ends before the terminator, so the empty remainder is tried here. With
            // "a**" and "a" this is the call that succeeds.
            return Match(pattern, "");
        }
        if (!*name) {
            return false;
        }
        // Case is ignored. The casts matter because tolower is undefined for negative values,
        // which accented characters would give with a signed char.
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*name))) {
            return false;
        }
        ++pattern;
        ++name;
    }
    // The pattern is used up, so leftover characters in the name mean no match: "a" does not match
    // "ab".
    return *name == 0;
}

// Trims spaces and drops empty pieces: " *.txt ; ;*.log" gives "*.txt" and "*.log".
std::vector<std::string> SplitPatterns(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    // at may equal the size after a trailing ';'. substr accepts that position and yields an empty
    // piece, which is dropped.
    while (at <= s.size()) {
        size_t semi = s.find(';', at);
        std::string p = s.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
        while (!p.empty() && p.front() == ' ') {
            p.erase(p.begin());
        }
        while (!p.empty() && p.back() == ' ') {
            p.pop_back();
        }
        if (!p.empty()) {
            out.push_back(p);
        }
        if (semi == std::string::npos) {
            break;
        }
        at = semi + 1;
    }
    return out;
}

// Walks the double-null list two strings at a time. Null gives no filters, and Patterns then lets
// every file through.
std::vector<Filter> ParseFilters(LPCSTR filter) {
    std::vector<Filter> out;
    if (!filter) {
        return out;
    }
    const char* p = filter;
    while (*p) {
        Filter f;
        f.description = p;
        // Steps over the string and its null to the next one.
        p += std::strlen(p) + 1;
        // A description with no pattern after it ends the list and is not kept.
        if (!*p) {
            break;
        }
        f.patterns = SplitPatterns(p);
        p += std::strlen(p) + 1;
        out.push_back(f);
    }
    return out;
}

// Typed wildcards come first, then the selected filter, then "*.*". The result is a reference into
// f or to the static list, so don't keep it across a change to f.
const std::vector<std::string>& Patterns(const FileDialog& f) {
    static const std::vector<std::string> all{"*.*"};
    if (!f.typedPatterns.empty()) {
        return f.typedPatterns;
    }
    if (f.filter >= 0 && f.filter < int(f.filters.size())) {
        return f.filters[size_t(f.filter)].patterns;
    }
    return all;
}

// A leading dot marks a hidden name, for folders as well as files, unless the caller asked to see
// them.
bool Hidden(const std::string& name, const FileDialog& f) {
    return !name.empty() && name[0] == '.' && !(f.ofn->Flags & OFN_FORCESHOWHIDDEN);
}

bool LessNoCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Rebuilds both lists and the look-in list from f.folder and the active patterns. Call it after
// either changes; it leaves the file name and the file type alone.
void Fill(HWND dlg, FileDialog& f) {
    HWND folders = GetDlgItem(dlg, lst2);
    HWND files = GetDlgItem(dlg, lst1);
    HWND look = GetDlgItem(dlg, cmb2);
    SendMessageA(folders, LB_RESETCONTENT, 0, 0);
    SendMessageA(files, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> dirs, names;
    std::error_code ec;
    // The error_code forms don't throw: a folder that can't be opened shows empty lists, and an
    // error midway keeps the entries already read.
    for (fs::directory_iterator it(f.folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = platform::paths::FromNative(it->path().filename().string());
        if (Hidden(name, f)) {
            continue;
        }
        // Kept apart from ec so that one entry whose type can't be read is skipped without ending
        // the loop.
        std::error_code e2;
        if (it->is_directory(e2)) {
            dirs.push_back(name);
        } else if (it->is_regular_file(e2)) {
            for (const std::string& p : Patterns(f)) {
                if (Match(p.c_str(), name.c_str())) {
                    names.push_back(name);
                    // One match is enough; going on would list a name twice when two patterns fit
                    // it.
                    break;
                }
            }
        }
    }
    std::sort(dirs.begin(), dirs.end(), LessNoCase);
    std::sort(names.begin(), names.end(), LessNoCase);
    if (f.folder != "/") {
        SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    }
    for (const std::string& d : dirs) {
        SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
    }
    for (const std::string& n : names) {
        SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
    }
    // The look-in list: the folder and its ancestors, the root first.
    SendMessageA(look, CB_RESETCONTENT, 0, 0);
    std::vector<std::string> chain;
    // For "/a/b" this collects "/a/b", "/a" and "/", then reverses them. Without the stop it would
    // not end, as the parent of "/" is "/".
    for (std::string p = f.folder;; p = Parent(p)) {
        chain.push_back(p);
        if (p == "/" || p == "." || Parent(p) == p) {
            break;
        }
    }
    std::reverse(chain.begin(), chain.end());
    for (const std::string& p : chain) {
        std::string shown = platform::paths::FromNative(p);
        SendMessageA(look, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    // After the reversal the folder in view is last, index 2 of 3 in that example. The cmb2
    // handler counts on this order.
    SendMessageA(look, CB_SETCURSEL, WPARAM(chain.size() - 1), 0);
    EnableWindow(GetDlgItem(dlg, kUpButton), f.folder != "/");
}

// A target that is no folder is ignored and the view stays as it was.
void Navigate(HWND dlg, FileDialog& f, const std::string& native) {
    if (!IsDir(native)) {
        return;
    }
    f.folder = Absolute(native);
    Fill(dlg, f);
}

// Uses the dialog's own title as the caption, so a title set by the caller shows here too.
int Ask(HWND dlg, const std::string& text, UINT type) {
    return MessageBoxA(dlg, text.c_str(), platform::controls::detail::WindowText(dlg).c_str(), type);
}

// Only a dot past the first character of the last component counts: "/a/x.txt" has an extension,
// "/a/.profile" and "/a.b/c" have none.
bool HasExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// Tries the typed text as a folder change, a wildcard, a folder and finally a file. Only the file
// case, or a buffer that is too small, ends the dialog; the other returns leave it open.
void Accept(HWND dlg, FileDialog& f) {
    OPENFILENAMEA& o = *f.ofn;
    HWND focus = GetFocus();
    HWND folders = GetDlgItem(dlg, lst2);
    // With the focus in the folder list, OK opens the selected folder and ignores the file name.
    // With nothing selected it falls through to the name.
    if (focus == folders) {
        int i = int(SendMessageA(folders, LB_GETCURSEL, 0, 0));
        if (i >= 0) {
            char name[1024] = {};
            // Strictly less leaves a byte for the null in name; a longer folder name is not
            // opened.
            if (SendMessageA(folders, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof name)) {
                SendMessageA(folders, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
                Navigate(dlg, f, std::strcmp(name, "..") == 0 ? Parent(f.folder) : Resolve(f, name));
            }
            return;
        }
    }
    std::string typed = platform::controls::detail::WindowText(GetDlgItem(dlg, edt1));
    while (!typed.empty() && typed.back() == ' ') {
        typed.pop_back();
    }
    while (!typed.empty() && typed.front() == ' ') {
        typed.erase(typed.begin());
    }
    if (typed.empty()) {
        return;
    }
    // A wildcard filters the list instead of naming a file, and stays in force across folders
    // until a file type is picked.
    if (typed.find_first_of("*?") != std::string::npos) {
        f.typedPatterns = SplitPatterns(typed);
        Fill(dlg, f);
        return;
    }
    std::string full = Resolve(f, typed);
    // Tested before the default extension is added, or a folder "docs" would be looked up as
    // "docs.txt".
    if (IsDir(full)) {
        Navigate(dlg, f, full);
        SetDlgItemTextA(dlg, edt1, "");
        return;
    }
    const std::string name = platform::paths::FromNative(full.substr(full.find_last_of('/') + 1));
    if (!HasExtension(full) && o.lpstrDefExt && *o.lpstrDefExt) {
        full += "." + platform::paths::ToNative(o.lpstrDefExt);
    }
    const std::string shownName = platform::paths::FromNative(full.substr(full.find_last_of('/') + 1));
    // Either flag requires the folder, in the save dialog as well. The check uses the path with
    // its extension already added.
    if ((o.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsDir(Parent(full))) {
        // A hex escape takes in every hex digit after it, so a letter from a to f right behind one
        // would need the literal split in two.
        Ask(dlg, typed + "\rO caminho n\xE3o existe.\rVerifique se o caminho correto foi fornecido.",
            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const bool exists = IsFile(full);
    if (!f.save) {
        if (!exists && (o.Flags & OFN_FILEMUSTEXIST)) {
            Ask(dlg,
                shownName +
                    "\rArquivo n\xE3o encontrado.\rVerifique se o nome correto do arquivo foi fornecido.",
                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    } else if (exists && (o.Flags & OFN_OVERWRITEPROMPT)) {
        // The second button, No, is the default, so a stray Enter does not agree to replace the
        // file. Any answer but Yes returns to the dialog.
        if (Ask(dlg, shownName + " j\xE1 existe.\rDeseja substitu\xED-lo?",
                MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
            return;
        }
    }
    // Applies to both dialogs. When opening with OFN_FILEMUSTEXIST a missing file has already
    // returned above, so this question is not reached.
    if (!exists && (o.Flags & OFN_CREATEPROMPT)) {
        if (Ask(dlg, shownName + "\rEste arquivo n\xE3o existe.\rDeseja cri\xE1-lo?",
                MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return;
        }
    }
    const std::string result = platform::paths::FromNative(full);
    // The null counts too: a 20-character path needs nMaxFile of at least 21.
    if (!o.lpstrFile || o.nMaxFile < result.size() + 1) {
        g_lastError = FNERR_BUFFERTOOSMALL;
        if (o.lpstrFile && o.nMaxFile >= 2) {
            // The size needed goes into the first two bytes of the buffer, capped at 0xFFFF to fit
            // a WORD. The caller can allocate that much and call again.
            const WORD need = WORD(std::min<size_t>(result.size() + 1, 0xFFFF));
            std::memcpy(o.lpstrFile, &need, sizeof need);
        }
        // Zero is neither IDOK nor negative, so Run returns FALSE and keeps the error code set
        // here.
        EndDialog(dlg, 0);
        return;
    }
    std::memcpy(o.lpstrFile, result.c_str(), result.size() + 1);
    const size_t slash = result.find_last_of('/');
    o.nFileOffset = WORD(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = result.find_last_of('.');
    // With no dot after the name's first character this is the path's length, the index of its
    // null: 6 for "/dir/a".
    o.nFileExtension = WORD(dot != std::string::npos && dot > o.nFileOffset ? dot + 1 : result.size());
    if (o.lpstrFileTitle && o.nMaxFileTitle > 0) {
        std::string title = result.substr(o.nFileOffset);
        // The test above keeps nMaxFileTitle - 1 from wrapping at zero. A long title is cut, not
        // treated as an error.
        size_t n = std::min<size_t>(title.size(), o.nMaxFileTitle - 1);
        std::memcpy(o.lpstrFileTitle, title.data(), n);
        o.lpstrFileTitle[n] = 0;
    }
    // Back to counting from 1; zero tells the caller there were no filters.
    o.nFilterIndex = f.filters.empty() ? 0 : DWORD(f.filter + 1);
    // Cleared first because the caller may reuse the structure. With default "txt", "a.TXT" leaves
    // it clear and "a.log" sets it.
    o.Flags &= ~DWORD(OFN_EXTENSIONDIFFERENT);
    if (o.lpstrDefExt && *o.lpstrDefExt && o.nFileExtension < result.size() &&
        strcasecmp(result.c_str() + o.nFileExtension, o.lpstrDefExt) != 0) {
        o.Flags |= OFN_EXTENSIONDIFFERENT;
    }
    EndDialog(dlg, IDOK);
}

// A negative length, the list's error answer, gives an empty string. The extra character holds the
// null LB_GETTEXT writes and is then cut off.
std::string ListText(HWND list, int i) {
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0);
    if (n < 0) {
        return {};
    }
    std::string s(size_t(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    return s;
}

// Sets the filter and the folder before calling Fill, which reads both.
void Init(HWND dlg, FileDialog& f) {
    OPENFILENAMEA& o = *f.ofn;
    f.filters = ParseFilters(o.lpstrFilter);
    // 3 becomes 2, and 0 stays at the first filter.
    f.filter = o.nFilterIndex > 0 ? int(o.nFilterIndex) - 1 : 0;
    if (f.filter >= int(f.filters.size())) {
        f.filter = 0;
    }
    HWND types = GetDlgItem(dlg, cmb1);
    for (const Filter& flt : f.filters) {
        SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(flt.description.c_str()));
    }
    SendMessageA(types, CB_SETCURSEL, WPARAM(f.filter), 0);
    // The folder: the one in the given file name, else the initial folder, else the current folder.
    std::string file = o.lpstrFile ? std::string(o.lpstrFile) : std::string();
    std::string name = file;
    f.folder.clear();
    const size_t sep = file.find_last_of("\\/");
    if (sep != std::string::npos) {
        // Keeping the separator makes "/x.txt" give "/" and not an empty path.
        std::string dir = Absolute(platform::paths::ToNative(file.substr(0, sep + 1)));
        if (IsDir(dir)) {
            f.folder = dir;
            // The folder is cut from the name only if it exists. Otherwise the full text stays in
            // the edit field and the next source is tried.
            name = file.substr(sep + 1);
        }
    }
    if (f.folder.empty() && o.lpstrInitialDir && *o.lpstrInitialDir) {
        std::string dir = Absolute(platform::paths::ToNative(o.lpstrInitialDir));
        if (IsDir(dir)) {
            f.folder = dir;
        }
    }
    if (f.folder.empty()) {
        f.folder = Absolute(".");
    }
    SetDlgItemTextA(dlg, edt1, name.c_str());
    if (o.lpstrTitle) {
        SetWindowTextA(dlg, o.lpstrTitle);
    }
    Fill(dlg, f);
    HWND edit = GetDlgItem(dlg, edt1);
    // WM_NEXTDLGCTL moves the focus and keeps the default button in step, which SetFocus alone
    // does not. Selecting all the text then lets typing replace it.
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK FileProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* f = reinterpret_cast<FileDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        f = reinterpret_cast<FileDialog*>(lParam);
        // Stored before Init, since filling the controls can send WM_COMMAND back here and that
        // branch reads the pointer from the window.
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        Init(dlg, *f);
        // FALSE tells the dialog manager to keep the focus Init has set.
        return FALSE;
    case WM_COMMAND: {
        // Controls can send notifications while they are being created, before WM_INITDIALOG has
        // supplied the state.
        if (!f) {
            return FALSE;
        }
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            Accept(dlg, *f);
            return TRUE;
        case IDCANCEL:
            // Not IDOK, so Run returns FALSE with the error still zero.
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case kUpButton:
            Navigate(dlg, *f, Parent(f->folder));
            return TRUE;
        case lst2:
            if (code == LBN_DBLCLK) {
                HWND list = GetDlgItem(dlg, lst2);
                int i = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
                if (i >= 0) {
                    std::string name = ListText(list, i);
                    Navigate(dlg, *f, name == ".." ? Parent(f->folder) : Resolve(*f, name));
                }
            }
            return TRUE;
        case lst1: {
            HWND list = GetDlgItem(dlg, lst1);
            int i = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
            if (i >= 0 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
                // A single click only copies the name to the edit field; Accept reads it from
                // there after a double click.
                SetDlgItemTextA(dlg, edt1, ListText(list, i).c_str());
                if (code == LBN_DBLCLK) {
                    // The focus moves first because Accept begins by checking whether the folder
                    // list has it.
                    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, edt1)), TRUE);
                    Accept(dlg, *f);
                }
            }
            return TRUE;
        }
        case cmb1:
            if (code == CBN_SELCHANGE) {
                f->filter = int(SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0));
                // Typed wildcards take precedence in Patterns, so the new type would have no
                // effect if they stayed.
                f->typedPatterns.clear();
                Fill(dlg, *f);
            }
            return TRUE;
        case cmb2:
            if (code == CBN_SELCHANGE) {
                HWND look = GetDlgItem(dlg, cmb2);
                int i = int(SendMessageA(look, CB_GETCURSEL, 0, 0));
                int n = int(SendMessageA(look, CB_GETCOUNT, 0, 0));
                std::string target = f->folder;
                // Climbs one parent for each entry below the chosen one, so the shown text need
                // not be converted back. From "/a/b/c" with 4 entries and index 1, two steps give
                // "/a".
                for (int k = n - 1; k > i; --k) {
                    target = Parent(target);
                }
                Navigate(dlg, *f, target);
            }
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

// Adds one control, in dialog units. The order of the calls is the order of the items, and so the
// Tab order.
void Item(DialogDesc& d, const char* cls, const char* title, DWORD style, int x, int y, int cx, int cy,
          int id) {
    ItemDesc it;
    it.className = cls;
    it.title = title;
    it.style = style | WS_CHILD | WS_VISIBLE;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.id = DWORD(id);
    d.items.push_back(it);
}

DialogDesc Layout(bool save) {
    DialogDesc d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
    d.cx = 280;
    d.cy = 156;
    d.title = save ? "Salvar como" : "Abrir";
    d.hasFont = true;
    d.pointSize = 8;
    d.face = "MS Sans Serif";
    // LBS_NOTIFY is what makes the lists send the selection and double-click codes FileProc waits
    // for.
    const DWORD list = LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    // Each label comes right before its control, because a static's mnemonic moves the focus to
    // the next control that can take it.
    Item(d, WC_STATICA, "E&xaminar:", SS_LEFT, 6, 8, 36, 8, stc4);
    // The height of 120 covers the dropped list, not just the closed box.
    Item(d, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 44, 6, 166, 120, cmb2);
    Item(d, WC_BUTTONA, "Ac&ima", BS_PUSHBUTTON | WS_TABSTOP, 216, 5, 58, 14, kUpButton);
    Item(d, WC_STATICA, "&Pastas:", SS_LEFT, 6, 24, 100, 8, stc1);
    Item(d, WC_LISTBOXA, "", list, 6, 34, 132, 80, lst2);
    Item(d, WC_STATICA, "Ar&quivos:", SS_LEFT, 142, 24, 100, 8, kFilesLabel);
    Item(d, WC_LISTBOXA, "", list, 142, 34, 132, 80, lst1);
    Item(d, WC_STATICA, "&Nome do arquivo:", SS_LEFT, 6, 122, 62, 8, stc3);
    Item(d, WC_EDITA, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 120, 144, 12, edt1);
    Item(d, WC_STATICA, "&Tipo de arquivo:", SS_LEFT, 6, 138, 62, 8, stc2);
    Item(d, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 136, 144, 100, cmb1);
    // Being the default button with IDOK, it also answers Enter, which is how the keyboard reaches
    // Accept.
    Item(d, WC_BUTTONA, save ? "&Salvar" : "&Abrir", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 222, 119, 52,
         14, IDOK);
    Item(d, WC_BUTTONA, "Cancelar", BS_PUSHBUTTON | WS_TABSTOP, 222, 136, 52, 14, IDCANCEL);
    return d;
}

BOOL Run(LPOPENFILENAMEA ofn, bool save) {
    g_lastError = 0;
    // Measuring up to pvReserved also admits the shorter, older structure that ends there; the
    // three members after it must not be read without checking the size.
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEA, pvReserved)) {
        g_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialog f;
    f.ofn = ofn;
    f.save = save;
    INT_PTR r =
        RunModal(ofn->hInstance, Layout(save), ofn->hwndOwner, FileProc, reinterpret_cast<LPARAM>(&f));
    // Only a negative result means the dialog itself failed. Zero comes from Accept, which has
    // recorded its own code.
    if (r < 0) {
        g_lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    return r == IDOK ? TRUE : FALSE;
}

} // namespace

// Differs from the save dialog only in the mode passed on, which selects the texts in Layout and
// the existence checks in Accept.
BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return Run(ofn, false);
}

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return Run(ofn, true);
}

// Reading does not clear the code; it stays until the next dialog starts.
DWORD WINAPI CommDlgExtendedError() {
    return g_lastError;
}
