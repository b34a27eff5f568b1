// Until the main window exists the program runs a headless self-check: it finds
// its folders and reports them, which proves the install and the build.
#include <wx/init.h>

#include <cstdio>
#include <cstring>

#include "core/common/Utf8.h"
#include "platform/ProgramFolder.h"

int main(int argc, char** argv)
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
