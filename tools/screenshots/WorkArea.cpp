// Kept apart: Xlib's macros (None, Status, Bool) clash with other headers.
#include "tools/screenshots/WorkArea.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool AnnounceTopPanel(int panelHeight)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    // The root window stands in for the manager's check window: it names itself.
    const Window check = root;
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    const Atom supported[] = {XInternAtom(display, "_NET_WORKAREA", False)};
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 1);
    const long area[] = {0, panelHeight, width, height - panelHeight};
    XChangeProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(display, False);
    // The connection stays open while the program runs: a virtual server that loses its last
    // client resets, and the properties with it.
    return true;
}
