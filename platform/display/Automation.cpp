/*
 * Drives the program's own windows from a text script, one step per idle moment of the message
 * loop. Parse turns the script into checked steps, and a Runner keeps them with its position,
 * current wait and pending dialog responders in State. Attach installs OnIdle as the idle handler;
 * each call first tries to answer an open dialog, then continues a wait or performs the next step.
 * A finished step wakes the loop again, so the program can handle the resulting messages before
 * the next one. Failures and quit go through hooks, which by default end the process.
 */
#include "platform/display/Automation.h"

#include "platform/display/Drive.h"
#include "platform/display/Inspect.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Clock.h"
#include "platform/win32/user/host.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

namespace platform::display::automation {
namespace {

constexpr int kWaitForDefaultMs = 10000;
constexpr int kPollMs = 50;
constexpr UINT_PTR kWakeTimer = 0xA170;

// List and combo box messages and notifications a user's choice produces.
constexpr UINT kCbFindStringExact = 0x0158;
constexpr UINT kCbSetCurSel = 0x014E;
constexpr UINT kLbFindStringExact = 0x01A2;
constexpr UINT kLbSetCurSel = 0x0186;
constexpr WORD kSelChange = 1; // CBN_SELCHANGE and LBN_SELCHANGE

// Relies on DecodeUtf8 advancing i past each character; a negative result marks a malformed
// sequence. Empty text counts as valid.
bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        if (vcl::detail::DecodeUtf8(s.data(), s.size(), i) < 0) {
            return false;
        }
    }
    return true;
}

// Accepts a decimal number only if it fills the whole string, so "12x" fails. The limits keep the
// value within int and also reject strtol's saturated results. On failure, out keeps its old
// value, which lets callers preset a default.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || v < -1000000000L || v > 1000000000L) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// Splits a line into words; double quotes group blanks into one word (\" and \\ inside them), and a
// word starting with '#' outside quotes begins a comment.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // The line type "a \"b\"" # note gives two words, type and a "b". Inside an unquoted word, '#'
    // and '"' are ordinary characters, so a#b stays whole.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            break;
        }
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash before any other character is kept as it is, so "C:\dir" needs no
                // doubling.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed) {
                error = "a quote is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                word += line[i++];
            }
        }
        // An empty pair of quotes also arrives here and adds an empty word, which counts as an
        // argument.
        words.push_back(word);
    }
    return true;
}

// The argument limits do not count the verb itself.
struct Syntax {
    const char* verb;
    int minArgs, maxArgs;
};

// A new verb needs a row here and a branch in OnIdle. With the row alone, it would pass Check and
// then be stepped over without doing anything.
constexpr Syntax kSyntax[] = {
    {"wait", 1, 1},        {"wait-for", 1, 2}, {"click", 1, 1},       {"dblclick", 1, 1},
    {"click-at", 2, 2},    {"key", 1, 1},      {"type", 1, 1},        {"focus", 1, 1},
    {"select", 2, 2},      {"answer", 2, 2},   {"choose-file", 1, 1}, {"cancel-file", 0, 0},
    {"screenshot", 1, 1},  {"dump", 1, 1},     {"expect", 1, 1},      {"quit", 0, 1},
    {"expect-prop", 3, 3}, {"move", 1, 2},
};

// Returns an empty string for a valid step, otherwise the reason. Checking numbers and control
// names while parsing lets OnIdle ignore ParseInt's result and strip the '@' without testing for
// it.
std::string Check(const Step& s) {
    const Syntax* syntax = nullptr;
    for (const Syntax& x : kSyntax) {
        if (s.verb == x.verb) {
            syntax = &x;
        }
    }
    if (!syntax) {
        return "unknown command \"" + s.verb + "\"";
    }
    int n = static_cast<int>(s.args.size());
    if (n < syntax->minArgs || n > syntax->maxArgs) {
        return s.verb + ": wrong number of arguments";
    }
    int v = 0;
    if ((s.verb == "wait" || s.verb == "wait-for" || s.verb == "quit") && n > 0) {
        const std::string& num = s.args.back();
        // The number is the last argument. For wait-for it is optional, so a single argument is
        // the text and is not checked. Negative values are allowed for quit but not for the waits.
        if ((s.verb != "wait-for" || n == 2) && (!ParseInt(num, v) || (s.verb != "quit" && v < 0))) {
            return s.verb + ": \"" + num + "\" is not a valid number";
        }
    }
    if (s.verb == "click-at" && (!ParseInt(s.args[0], v) || !ParseInt(s.args[1], v))) {
        return "click-at: the coordinates must be numbers";
    }
    if ((s.verb == "focus" || s.verb == "select" || s.verb == "expect-prop") &&
        (s.args[0].size() < 2 || s.args[0][0] != '@')) {
        return s.verb + ": the control must be given as @Name";
    }
    if (s.verb == "key") {
        std::vector<int> keys;
        std::string error;
        // The parsed keys are dropped; this catches a bad key before the script starts, and the
        // step later passes the text to PressKeys.
        if (!drive::ParseKeys(s.args[0], keys, error)) {
            return "key: " + error;
        }
    }
    if (s.verb == "move" && n == 2 && (!ParseInt(s.args[0], v) || !ParseInt(s.args[1], v))) {
        return "move: the coordinates must be numbers";
    }
    if (s.verb == "click" || s.verb == "dblclick" || (s.verb == "move" && n == 1)) {
        // Target treats a lone "@" as a caption, so without this check a forgotten name would turn
        // into a caption search.
        if (s.args[0] == "@") {
            return s.verb + ": a control name is missing after @";
        }
    }
    return "";
}

// _Exit runs no destructors or exit handlers, so the streams are flushed by hand first. Status 3
// marks an automation failure.
[[noreturn]] void DefaultFail(const std::string& reason) {
    std::fprintf(stderr, "automation: %s\n", reason.c_str());
    std::fflush(nullptr);
    std::_Exit(3);
}

[[noreturn]] void DefaultQuit(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

// Waking the message loop is the timer's whole purpose. It is stopped on its first tick, or it
// would keep firing; the id comes from the callback because a timer without a window gets its id
// from the system.
void CALLBACK WakeTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
}

// The next idle moment comes at once (the loop is woken as by queued work).
void WakeSoon() {
    platform::clock::PostToMainThread([] {});
}

} // namespace

bool Parse(const std::string& text, std::vector<Step>& steps, std::string& error) {
    // Scripts may be UTF-8 or already ANSI. The steps hold ANSI text for comparison with the
    // controls, and Utf8 converts it back for most messages.
    std::string ansi = IsValidUtf8(text) ? vcl::Utf8ToAnsi(text) : text;
    steps.clear();
    std::istringstream in(ansi);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so reported numbers match the script as an editor
        // shows it.
        ++number;
        std::vector<std::string> words;
        std::string why;
        if (!Tokenize(line, words, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (words.empty()) {
            continue;
        }
        Step s;
        s.line = number;
        s.verb = words[0];
        s.args.assign(words.begin() + 1, words.end());
        why = Check(s);
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        steps.push_back(std::move(s));
    }
    return true;
}

struct Runner::State {
    std::vector<Step> steps;
    std::string baseDir;
    Hooks hooks;
    // Index of the step to perform; it stays on a wait until that wait is over.
    size_t next = 0;
    // The step being waited on (wait, wait-for), with its deadline on the platform clock.
    bool waiting = false;
    int64_t deadline = 0;

    // A one-time reply to a dialog that may not be open yet. The script registers it before the
    // step that opens the dialog; line is kept so that a late failure can name the registering
    // step.
    struct Responder {
        int line;
        enum Kind { Answer, Choose, Cancel } kind;
        std::string text; // Answer: text in the dialog; Choose: the path
        std::string button;
    };
    std::vector<Responder> responders;
    // Dialogs already replied to, so that one still open at the next idle moment does not use up a
    // second responder.
    std::set<HWND> answered;

    // With baseDir "/work", "out.png" becomes "/work/out.png"; absolute paths pass unchanged.
    // Screenshots and dumps use this, while a choose-file path goes to the dialog as written.
    std::string Path(const std::string& p) const {
        if (p.empty() || p[0] == '/' || baseDir.empty()) {
            return p;
        }
        return baseDir + "/" + p;
    }
};

Runner::Runner(std::vector<Step> steps, std::string baseDir, Hooks hooks) : s_(std::make_unique<State>()) {
    s_->steps = std::move(steps);
    s_->baseDir = std::move(baseDir);
    s_->hooks = std::move(hooks);
    // Hooks supplied by the caller may return, unlike the defaults, so OnIdle returns straight
    // after calling one.
    if (!s_->hooks.fail) {
        s_->hooks.fail = DefaultFail;
    }
    if (!s_->hooks.quit) {
        s_->hooks.quit = DefaultQuit;
    }
}

Runner::~Runner() = default;

void Runner::Attach() {
    // The handler captures this, so the Runner must outlive its registration.
    user::SetIdleHandler([this] { OnIdle(); });
    WakeSoon();
}

bool Runner::Finished() const {
    // Looks at the steps alone; responders may still be pending when this is true.
    return s_->next >= s_->steps.size();
}

namespace {

std::string At(const Step& s, const std::string& reason) {
    return "line " + std::to_string(s.line) + ": " + reason;
}

std::string Utf8(const std::string& ansi) {
    return vcl::AnsiToUtf8(ansi);
}

// Finds the control a click or focus step names: @Name or a caption.
bool Target(const std::string& spec, Node& node, std::string& why) {
    if (spec.size() > 1 && spec[0] == '@') {
        if (!FindByName(spec.substr(1), node)) {
            why = "no control named " + Utf8(spec);
            return false;
        }
        // A lookup by name can find a hidden or disabled control, so the message can say which.
        // When both apply, it reports that the control is not visible.
        if (!node.visible || !node.enabled) {
            why = "control " + Utf8(spec) + (node.visible ? " is disabled" : " is not visible");
            return false;
        }
        return true;
    }
    if (!FindByCaption(spec, node)) {
        why = "no visible, enabled control captioned \"" + Utf8(spec) + "\"";
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    // Flushing before the test brings out write errors that buffering would otherwise hide until
    // the stream closes.
    return static_cast<bool>(out.flush());
}

bool Select(const Node& node, const std::string& item, std::string& why) {
    std::string cls;
    for (char c : node.windowClass + " " + node.className) {
        cls += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // Combo is tested first, so a class name containing both "combo" and "list" gets the combo box
    // messages.
    bool combo = cls.find("combo") != std::string::npos;
    bool list = !combo && cls.find("list") != std::string::npos;
    if (!node.hwnd || (!combo && !list)) {
        why = "select: the control is neither a combo box nor a list box";
        return false;
    }
    // A start index of -1 searches from the first item, and the whole text must match. A negative
    // result means no such item.
    LRESULT index = SendMessageA(node.hwnd, combo ? kCbFindStringExact : kLbFindStringExact,
                                 static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.c_str()));
    if (index < 0) {
        why = "select: no item \"" + Utf8(item) + "\"";
        return false;
    }
    SendMessageA(node.hwnd, combo ? kCbSetCurSel : kLbSetCurSel, static_cast<WPARAM>(index), 0);
    // Setting the selection by message sends the parent no notification, so the one a user's
    // choice would cause is sent here. Without it, the program's change handler would not run.
    SendMessageA(GetParent(node.hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(node.hwnd), kSelChange),
                 reinterpret_cast<LPARAM>(node.hwnd));
    return true;
}

} // namespace

void Runner::OnIdle() {
    State& s = *s_;
    // Pending responders answer the dialogs they wait for before anything else happens.
    for (HWND dialog : OpenDialogs()) {
        // A disabled dialog, such as one behind another modal dialog, is left for a later idle
        // moment.
        if (s.answered.count(dialog) || !IsWindowEnabled(dialog)) {
            continue;
        }
        // Responders are tried in script order, and the first that suits the dialog is used. One
        // whose text or dialog type does not match stays pending.
        for (auto it = s.responders.begin(); it != s.responders.end(); ++it) {
            std::string why;
            bool done;
            if (it->kind == State::Responder::Answer) {
                if (DialogText(dialog).find(it->text) == std::string::npos) {
                    continue;
                }
                done = PressInWindow(dialog, it->button, why);
            } else if (!IsFileDialog(dialog)) {
                continue;
            } else if (it->kind == State::Responder::Cancel) {
                done = CancelDialog(dialog, why);
            } else {
                done = ChooseFileInDialog(dialog, it->text, why);
            }
            if (!done) {
                s.hooks.fail("line " + std::to_string(it->line) + ": " + why);
                return;
            }
            s.answered.insert(dialog);
            s.responders.erase(it);
            // The erase invalidated the iterator, so the loop must not continue. The current step
            // waits for another idle moment.
            return;
        }
    }

    // This test comes after the responders, so they still serve dialogs once the steps have run
    // out.
    if (s.next >= s.steps.size()) {
        return;
    }
    const Step& step = s.steps[s.next];
    int64_t now = platform::clock::NowMs();
    if (s.waiting) {
        // The text is checked before the deadline, so text that appears just as time runs out
        // still passes.
        if (step.verb == "wait-for" && ShowsText(step.args[0])) {
            s.waiting = false;
            ++s.next;
            WakeSoon();
            return;
        }
        if (now >= s.deadline) {
            s.waiting = false;
            if (step.verb == "wait-for") {
                s.hooks.fail(At(step, "wait-for: \"" + Utf8(step.args[0]) + "\" did not appear"));
                return;
            }
            ++s.next;
            WakeSoon();
            return;
        }
        // A plain wait sets one timer for all the time left, while wait-for looks again at least
        // every 50 ms. With 30 ms left, both use 30.
        int64_t delay = s.deadline - now;
        if (step.verb == "wait-for" && delay > kPollMs) {
            delay = kPollMs;
        }
        SetTimer(nullptr, kWakeTimer, static_cast<UINT>(delay), WakeTimerProc);
        return;
    }

    std::string why;
    const std::string& verb = step.verb;
    const auto& a = step.args;
    int n = 0;
    if (verb == "wait" || verb == "wait-for") {
        int ms = kWaitForDefaultMs;
        if (verb == "wait" || a.size() == 2) {
            ParseInt(a.back(), ms);
        }
        s.waiting = true;
        s.deadline = now + ms;
        // With waiting set, the nested call takes the branch above instead of returning here. It
        // sets the first timer, or finishes at once for "wait 0".
        OnIdle();
        return;
    } else if (verb == "click" || verb == "dblclick") {
        Node node;
        if (!Target(a[0], node, why)) {
            s.hooks.fail(At(step, verb + ": " + why));
            return;
        }
        if (verb == "click") {
            drive::Click(Middle(node.screen));
        } else {
            drive::DoubleClick(Middle(node.screen));
        }
    } else if (verb == "move") {
        POINT to{0, 0};
        if (a.size() == 2) {
            int x = 0, y = 0;
            ParseInt(a[0], x);
            ParseInt(a[1], y);
            to = {x, y};
        } else {
            Node node;
            if (!Target(a[0], node, why)) {
                s.hooks.fail(At(step, "move: " + why));
                return;
            }
            to = Middle(node.screen);
        }
        drive::MoveTo(to);
    } else if (verb == "click-at") {
        int x = 0, y = 0;
        ParseInt(a[0], x);
        ParseInt(a[1], y);
        drive::Click({x, y});
    } else if (verb == "key") {
        if (!drive::PressKeys(a[0], why)) {
            s.hooks.fail(At(step, "key: " + why));
            return;
        }
    } else if (verb == "type") {
        drive::TypeText(a[0]);
    } else if (verb == "focus") {
        Node node;
        if (!Target(a[0], node, why)) {
            s.hooks.fail(At(step, "focus: " + why));
            return;
        }
        if (!node.hwnd) {
            s.hooks.fail(At(step, "focus: " + Utf8(a[0]) + " has no window to take the focus"));
            return;
        }
        SetFocus(node.hwnd);
    } else if (verb == "select") {
        Node node;
        if (!Target(a[0], node, why) || !Select(node, a[1], why)) {
            // Select's own messages already begin with "select", so the prefix is added just to
            // those from Target.
            s.hooks.fail(At(step, (why.rfind("select", 0) == 0 ? "" : "select: ") + why));
            return;
        }
    } else if (verb == "answer") {
        // Registering a responder does not wait: the script moves on, and the reply happens when a
        // matching dialog is found.
        s.responders.push_back({step.line, State::Responder::Answer, a[0], a[1]});
    } else if (verb == "choose-file") {
        s.responders.push_back({step.line, State::Responder::Choose, a[0], ""});
    } else if (verb == "cancel-file") {
        s.responders.push_back({step.line, State::Responder::Cancel, "", ""});
    } else if (verb == "screenshot") {
        if (!user::Screenshot(s.Path(a[0]).c_str())) {
            s.hooks.fail(At(step, "screenshot: cannot write " + a[0]));
            return;
        }
    } else if (verb == "dump") {
        if (!WriteFile(s.Path(a[0]), FormatTree(WindowTree()))) {
            s.hooks.fail(At(step, "dump: cannot write " + a[0]));
            return;
        }
    } else if (verb == "expect") {
        if (!ShowsText(a[0])) {
            s.hooks.fail(At(step, "expect: no visible window or control shows \"" + Utf8(a[0]) + "\""));
            return;
        }
    } else if (verb == "expect-prop") {
        std::string value;
        if (!ReadComponentProperty(a[0].substr(1), a[1], value, why)) {
            s.hooks.fail(At(step, "expect-prop: " + why));
            return;
        }
        // The comparison is exact text, including case and blanks.
        if (value != a[2]) {
            s.hooks.fail(At(step, "expect-prop: " + Utf8(a[0]) + " " + Utf8(a[1]) + " is \"" + Utf8(value) +
                                      "\", not \"" + Utf8(a[2]) + "\""));
            return;
        }
    } else if (verb == "quit") {
        // A responder still pending means an expected dialog never came, so the run fails instead
        // of quitting with the requested code. The oldest one is reported.
        if (!s.responders.empty()) {
            const auto& r = s.responders.front();
            std::string what = r.kind == State::Responder::Answer
                                   ? "no dialog showing \"" + Utf8(r.text) + "\" appeared"
                                   : "no file dialog appeared";
            s.hooks.fail("line " + std::to_string(r.line) + ": " + what);
            return;
        }
        if (!a.empty()) {
            ParseInt(a[0], n);
        }
        // Advancing first keeps a quit hook that returns from being called again for the same
        // step.
        ++s.next;
        s.hooks.quit(n);
        return;
    }
    ++s.next;
    // Asks for another idle moment even if the step caused no messages; otherwise the script could
    // stall here.
    WakeSoon();
}

void StartFromEnvironment() {
    static bool started = false;
    const char* path = std::getenv("PLATFORM_AUTOMATION");
    // The script starts at most once per process, and an unset or empty variable leaves automation
    // off.
    if (started || !path || !*path) {
        return;
    }
    started = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        DefaultFail(std::string("cannot read the script ") + path);
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Step> steps;
    std::string error;
    if (!Parse(text.str(), steps, error)) {
        DefaultFail(std::string(path) + ": " + error);
    }
    char cwd[4096];
    // The folder is taken now, so a later change of the current directory does not move the output
    // files. If it cannot be read, the empty base leaves paths as written.
    std::string base = getcwd(cwd, sizeof cwd) ? cwd : "";
    // Static, because the idle handler keeps using the runner after this function returns.
    static Runner runner(std::move(steps), base);
    runner.Attach();
}

} // namespace platform::display::automation
