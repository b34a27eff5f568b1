#pragma once

#include <wx/bitmap.h>

// Pictures of the commands that take entries off a list and leave what they name alone: a
// list with a minus badge (the chosen entry) or a cross badge (every entry), never a bin or
// a broom, which would say that files are deleted or cleaned. `size` pixels square, on a
// transparent ground.
enum class ListEntryCommand { RemoveOne, RemoveAll };
wxBitmap ListEntryMark(ListEntryCommand command, int size);
