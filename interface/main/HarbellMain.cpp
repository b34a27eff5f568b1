// The program's entry. "--self-check" runs the headless check (the toolkit base started,
// the program's files and catalogues found where it looks for them) and needs no display; otherwise the main window opens, which needs a
// graphical session.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/init.h>

#include "core/app/HelpPages.h"
#include "core/common/HeapArenas.h"
#include "core/common/Utf8.h"
#include "core/reports/ReportManager.h"
#include "interface/app/HarbellApp.h"
#include "platform/ProgramFolder.h"
#include "resources/EmbeddedPictures.h"

namespace {

namespace fs = std::filesystem;

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);  // a link to a file counts: the fonts are links when installed
}

// The files the program reads from its own folders, each checked and the missing ones named.
bool CheckProgramFiles()
{
    const std::string files = GetProgramFilesFolder();
    const std::string catalogues = GetCatalogueFolder();
    std::printf("Program files: %s\n", files.c_str());
    std::printf("Catalogues: %s\n", catalogues.c_str());
    std::printf("User guide: %s\n", GuideFile().c_str());

    std::vector<std::string> wanted = {GuideFile(), files + "resources/ReportLogo.png",
                                       files + "resources/FTP Test Upload.zip"};
    for (const wxString& asset : ReportManager::AssetNames())
        wanted.push_back(files + "res/" + asset.utf8_string());
    for (const char* language : {"de_DE", "fr_FR", "it_IT", "ru_RU"})
        wanted.push_back(CatalogueFilePath(catalogues, std::string(language, 2), language));
    bool ok = true;
    for (const std::string& path : wanted) {
        if (IsFile(path))
            continue;
        std::fprintf(stderr, "Harbell: %s is missing.\n", path.c_str());
        ok = false;
    }

    int fonts = 0;
    std::error_code ec;
    for (fs::directory_iterator it(files + "Fonts", ec), end; !ec && it != end; it.increment(ec))
        fonts += IsFile(it->path().string()) ? 1 : 0;
    if (fonts == 0) {
        std::fprintf(stderr, "Harbell: the task log's fonts are missing from %sFonts.\n", files.c_str());
        ok = false;
    }
    std::printf("Fonts: %d in %sFonts\n", fonts, files.c_str());
    std::printf("Pictures: %zu compiled in\n", EmbeddedPictures().size());
    if (EmbeddedPictures().empty())
        ok = false;
    return ok;
}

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
    if (!CheckProgramFiles()) {
        std::printf("Self-check failed.\n");
        return 1;
    }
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
    LimitHeapArenas();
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
