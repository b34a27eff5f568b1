// The program's entry. "--self-check" runs the headless check (folders found, toolkit
// base started) and needs no display; otherwise the main window opens, which needs a
// graphical session.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/init.h>

#include "core/common/Utf8.h"
#include "interface/app/HarbellApp.h"
#include "platform/ProgramFolder.h"

namespace {

int SelfCheck(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        std::fprintf(stderr, "Harbell: the toolkit could not be initialised.\n");
        return 1;
    }
    UseUtf8FileNames();
    std::printf("Harbell 3.4.2 (headless self-check)\n");
    std::printf("Program folder: %s\n", GetProgramFolder().c_str());
    std::printf("Self-check passed.\n");
    return 0;
}

bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--self-check") == 0)
        return SelfCheck(argc, argv);
    if (!HasDisplay()) {
        std::fprintf(stderr, "Harbell: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); the main window "
                             "needs a graphical session. Use --self-check for the headless check.\n");
        return 2;
    }
    UseUtf8FileNames();
    wxApp::SetInstance(new HarbellApp);
    return wxEntry(argc, argv);
}
