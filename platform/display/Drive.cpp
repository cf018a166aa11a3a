/*
 * Turns points, key combinations and text into the single down, up, move and character events that
 * the user::Inject* functions take. Key combinations go through ParseKeys, which looks up each
 * part with KeyNamed before PressKeys sends anything, so a bad combination presses nothing.
 * TypeText instead maps one character at a time with UsKey and falls back to InjectChar. Nothing
 * is kept between calls, so each call releases every button and key it pressed.
 */
#include "platform/display/Drive.h"

#include "platform/win32/user/host.h"

#include <cstring>

namespace platform::display::drive {
namespace {

struct NamedKey {
    const char* name;
    int vk;
};

// Names are lower case because KeyNamed lowers its input before comparing. Several names may share
// one key; "menu" is the context-menu key, while Alt is VK_MENU.
constexpr NamedKey kNames[] = {
    {"ctrl", VK_CONTROL},
    {"control", VK_CONTROL},
    {"shift", VK_SHIFT},
    {"alt", VK_MENU},
    {"enter", VK_RETURN},
    {"return", VK_RETURN},
    {"tab", VK_TAB},
    {"esc", VK_ESCAPE},
    {"escape", VK_ESCAPE},
    {"space", VK_SPACE},
    {"backspace", VK_BACK},
    {"back", VK_BACK},
    {"delete", VK_DELETE},
    {"del", VK_DELETE},
    {"insert", VK_INSERT},
    {"ins", VK_INSERT},
    {"home", VK_HOME},
    {"end", VK_END},
    {"pageup", VK_PRIOR},
    {"pgup", VK_PRIOR},
    {"pagedown", VK_NEXT},
    {"pgdn", VK_NEXT},
    {"up", VK_UP},
    {"down", VK_DOWN},
    {"left", VK_LEFT},
    {"right", VK_RIGHT},
    {"apps", VK_APPS},
    {"menu", VK_APPS},
    {"pause", VK_PAUSE},
    {"capslock", VK_CAPITAL},
    {"printscreen", VK_SNAPSHOT},
};

// Where a US keyboard has a character: its key and whether Shift is held.
bool UsKey(unsigned char ch, int& vk, bool& shift) {
    // On false, vk is left unset, so callers must test the result before reading it.
    shift = false;
    if (ch >= 'a' && ch <= 'z') {
        vk = ch - 'a' + 'A';
        return true;
    }
    if (ch >= 'A' && ch <= 'Z') {
        vk = ch;
        shift = true;
        return true;
    }
    if (ch >= '0' && ch <= '9') {
        vk = ch;
        return true;
    }
    static const char shiftedDigits[] = ")!@#$%^&*(";
    // The position in the string is the digit: '%' is at index 5, so it gives key '5' with Shift.
    // strchr also finds the terminating zero, hence the test that ch is not 0.
    if (const char* p = std::strchr(shiftedDigits, ch); p && ch) {
        vk = '0' + static_cast<int>(p - shiftedDigits);
        shift = true;
        return true;
    }
    struct Punct {
        int vk;
        char plain, shifted;
    };
    static const Punct punct[] = {
        {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
        {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
        {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
    };
    for (const Punct& p : punct) {
        if (ch == static_cast<unsigned char>(p.plain) || ch == static_cast<unsigned char>(p.shifted)) {
            vk = p.vk;
            shift = ch == static_cast<unsigned char>(p.shifted);
            return true;
        }
    }
    switch (ch) {
    case ' ':
        vk = VK_SPACE;
        return true;
    case '\r':
    case '\n':
        vk = VK_RETURN;
        return true;
    case '\t':
        vk = VK_TAB;
        return true;
    default:
        return false;
    }
}

// Returns 0 for an unknown name. Named keys are tried first, then F1 to F24, then single
// characters.
int KeyNamed(const std::string& name) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    for (const NamedKey& k : kNames) {
        if (lower == k.name) {
            return k.vk;
        }
    }
    if (lower.size() >= 2 && lower[0] == 'f') {
        int n = 0;
        for (size_t i = 1; i < lower.size(); ++i) {
            if (lower[i] < '0' || lower[i] > '9') {
                return 0;
            }
            n = n * 10 + (lower[i] - '0');
        }
        // "f12" gives VK_F1 + 11; "f0" and "f25" are unknown.
        return n >= 1 && n <= 24 ? VK_F1 + n - 1 : 0;
    }
    // The Shift state from UsKey is dropped: "A" and "a" name the same key, and "Ctrl+A" holds no
    // Shift unless the combination says so.
    if (name.size() == 1) {
        int vk;
        bool shift;
        if (UsKey(static_cast<unsigned char>(name[0]), vk, shift)) {
            return vk;
        }
    }
    return 0;
}

void Tap(int vk) {
    user::InjectKey(vk, true);
    user::InjectKey(vk, false);
}

} // namespace

void MoveTo(POINT p) {
    user::InjectMouseMove(p.x, p.y);
}

void Click(POINT p, int button) {
    MoveTo(p);
    user::InjectMouseButton(button, true);
    user::InjectMouseButton(button, false);
}

// Two complete clicks at the same point, with no other input queued between them.
void DoubleClick(POINT p) {
    Click(p);
    Click(p);
}

void Drag(POINT from, POINT to, int steps) {
    MoveTo(from);
    user::InjectMouseButton(0, true);
    // At least one move is made, which also keeps the division below from dividing by zero.
    if (steps < 1) {
        steps = 1;
    }
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on `to`: from 0 to 10 in 4
        // steps gives 2, 5, 7, 10.
        user::InjectMouseMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    }
    user::InjectMouseButton(0, false);
}

// On failure `keys` may hold the parts read so far, so use it only after true.
bool ParseKeys(const std::string& spec, std::vector<int>& keys, std::string& error) {
    keys.clear();
    if (spec.empty()) {
        error = "no key given";
        return false;
    }
    size_t start = 0;
    for (;;) {
        // A '+' right after a separator is the key itself ("Ctrl++").
        size_t plus = spec.find('+', start == spec.size() - 1 ? spec.size() : start + 1);
        // For "Ctrl++" the first part ends at index 4 and the second starts at 5, the last
        // character, so no further separator is sought and the part is "+".
        std::string part = spec.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        int vk = KeyNamed(part);
        if (!vk) {
            error = "unknown key \"" + part + "\"";
            return false;
        }
        keys.push_back(vk);
        if (plus == std::string::npos) {
            break;
        }
        start = plus + 1;
        if (start >= spec.size()) {
            error = "a key is missing after \"+\"";
            return false;
        }
    }
    // The last key is not checked, so a modifier alone, such as "Shift", is accepted.
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        if (keys[i] != VK_CONTROL && keys[i] != VK_SHIFT && keys[i] != VK_MENU) {
            error = "only Ctrl, Shift and Alt may come before the last key in \"" + spec + "\"";
            return false;
        }
    }
    return true;
}

void PressKeys(const std::vector<int>& keys) {
    for (int vk : keys) {
        user::InjectKey(vk, true);
    }
    // Modifiers go up last, so the main key is still released under them: Ctrl down, A down, A up,
    // Ctrl up.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        user::InjectKey(*it, false);
    }
}

bool PressKeys(const std::string& spec, std::string& error) {
    std::vector<int> keys;
    if (!ParseKeys(spec, keys, error)) {
        return false;
    }
    PressKeys(keys);
    return true;
}

void TypeText(const std::string& ansi) {
    for (size_t i = 0; i < ansi.size(); ++i) {
        auto ch = static_cast<unsigned char>(ansi[i]);
        // CR LF is one Enter: the CR has already pressed it. A lone LF still gives its own.
        if (ch == '\n' && i > 0 && ansi[i - 1] == '\r') {
            continue;
        }
        int vk;
        bool shift;
        if (!UsKey(ch, vk, shift)) {
            user::InjectChar(ch);
            continue;
        }
        // Shift is pressed and released around each character, so it never carries over to the
        // next one.
        if (shift) {
            user::InjectKey(VK_SHIFT, true);
        }
        Tap(vk);
        if (shift) {
            user::InjectKey(VK_SHIFT, false);
        }
    }
}

} // namespace platform::display::drive
