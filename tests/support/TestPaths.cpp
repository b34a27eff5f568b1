#include "tests/support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

const std::string& ProjectBinaryDir()
{
    static const std::string dir = fs::canonical("/proc/self/exe").parent_path().parent_path().string();
    return dir;
}

const std::string& ProjectSourceDir()
{
    static const std::string dir = [] {
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        std::ifstream cache(ProjectBinaryDir() + "/CMakeCache.txt");
        for (std::string line; std::getline(cache, line);)
            if (line.rfind(key, 0) == 0)
                return line.substr(key.size());
        throw std::runtime_error("the build folder's CMakeCache.txt names no source folder");
    }();
    return dir;
}

std::string FakeStatsLibrary(const std::string& variant)
{
    return ProjectBinaryDir() + "/tests/libfake_harbstats" + variant + ".so";
}
