#pragma once

// A desktop panel as a window manager announces it: the root window of the display in
// DISPLAY says that its work area (the screen less a panel of `panelHeight` pixels along
// the top) is known, so windows that ask for the screen's usable area get it, on a
// virtual display without a window manager. Call before the toolkit connects; returns
// whether the display took it. Keeps its connection to the display open.
bool AnnounceTopPanel(int panelHeight);
