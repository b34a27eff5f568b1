#pragma once

// A window of the main window's pages as core keeps it: a pointer that core stores and
// hands back but has no type to look into. Only the window library makes one from a
// window and turns it back (interface/app/ViewHandles.h).
struct ViewWidget;
using ViewHandle = ViewWidget*;
