// Driving the program as a user would, through the platform's input queue: pointer moves, clicks,
// drags, key combinations and typing. Each call only queues the input; the message loop delivers it.
#pragma once

#include "platform/rtl/wintypes.h"

#include <string>
#include <vector>

namespace platform::display::drive {

void MoveTo(POINT screen);
// button: 0 left, 1 right, 2 middle. Moves there first.
void Click(POINT screen, int button = 0);
void DoubleClick(POINT screen);
// Presses at `from`, moves in `steps` steps and releases at `to`.
void Drag(POINT from, POINT to, int steps = 4);

// A key combination: modifiers and one key joined by '+' ("Ctrl+Shift+F12", "Alt+F4", "Enter", "a",
// "Ctrl+,"); names ignore letter case. Fills the virtual keys, modifiers first; false (with the reason)
// when a name is unknown.
bool ParseKeys(const std::string& spec, std::vector<int>& keys, std::string& error);
// Presses the keys in order and releases them in reverse.
void PressKeys(const std::vector<int>& keys);
bool PressKeys(const std::string& spec, std::string& error);

// Types Windows-1252 text as keys into the focus window: characters a US keyboard has become key
// presses (with Shift where needed; CR or LF is Enter, TAB is Tab), the others arrive as typed
// characters.
void TypeText(const std::string& ansi);

} // namespace platform::display::drive
