#pragma once

#include <array>

// The main window's keyboard shortcuts: each sends the menu command of its button or
// menu entry. One table serves the accelerator table and the shortcuts list.
struct KeyboardShortcut {
    int Flags;
    int Key;
    int Id;
    const char* Command;  // what it does, untranslated
};

extern const std::array<KeyboardShortcut, 32> kKeyboardShortcuts;
