#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>

std::string GetProgramFolder()
{
    std::string folder;
    if (const char* overridden = std::getenv("HARBELL_PROGRAM_DIR"); overridden && *overridden) {
        folder = overridden;
    } else {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        folder = ec ? std::string(".") : exe.parent_path().string();
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}
