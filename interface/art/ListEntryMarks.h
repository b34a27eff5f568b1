#pragma once

#include <wx/bitmap.h>

// Pictures of the commands that take entries off a list and leave what they name alone: a
// list with a minus (the chosen entry) or a cross (every entry), never a bin or a broom,
// which would say that files are deleted or cleaned. One-colour glyphs in the style of the
// other tools' pictures, `size` pixels square, on a transparent ground.
enum class ListEntryCommand { RemoveOne, RemoveAll };
wxBitmap ListEntryMark(ListEntryCommand command, int size);
