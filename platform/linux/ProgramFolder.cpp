#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// Where an installed program's files lie relative to its program folder; set by the build
// from the install directories.
#ifndef HARBELL_INSTALLED_FILES_RELATIVE
#define HARBELL_INSTALLED_FILES_RELATIVE "../../share/harbell"
#endif
#ifndef HARBELL_INSTALLED_LOCALE_RELATIVE
#define HARBELL_INSTALLED_LOCALE_RELATIVE "../../share/locale"
#endif

namespace {

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// `relative` below the program folder, without "." and ".." parts.
std::string BelowProgramFolder(const std::string& programFolder, const char* relative)
{
    return WithSlash((fs::path(programFolder) / relative).lexically_normal().string());
}

}  // namespace

std::string GetProgramFolder()
{
    std::string folder;
    if (const char* overridden = std::getenv("HARBELL_PROGRAM_DIR"); overridden && *overridden) {
        folder = overridden;
    } else {
        std::error_code ec;
        const auto exe = fs::read_symlink("/proc/self/exe", ec);
        folder = ec ? std::string(".") : exe.parent_path().string();
    }
    return WithSlash(folder);
}

std::string GetProgramFilesFolder()
{
    const std::string programFolder = GetProgramFolder();
    if (IsFolder(programFolder + "guide"))
        return programFolder;
    const std::string installed = BelowProgramFolder(programFolder, HARBELL_INSTALLED_FILES_RELATIVE);
    return IsFolder(installed) ? installed : programFolder;
}

std::string GetCatalogueFolder()
{
    const std::string programFolder = GetProgramFolder();
    // A program folder that holds its own files keeps its catalogues beside them too.
    if (IsFolder(programFolder + "locales") || IsFolder(programFolder + "guide"))
        return programFolder + "locales/";
    const std::string installed = BelowProgramFolder(programFolder, HARBELL_INSTALLED_LOCALE_RELATIVE);
    return IsFolder(installed) ? installed : programFolder + "locales/";
}

std::string CatalogueFilePath(const std::string& catalogues, const std::string& folder, const std::string& name)
{
    const std::string root = WithSlash(catalogues);
    const std::string flat = root + folder + "/" + name + ".mo";
    const std::string installed = root + folder + "/LC_MESSAGES/" + name + ".mo";
    std::error_code ec;
    if (fs::exists(flat, ec))
        return flat;
    // A missing catalogue is named in the layout its folder has.
    return fs::exists(installed, ec) || IsFolder(root + folder + "/LC_MESSAGES") ? installed : flat;
}
