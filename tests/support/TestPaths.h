#pragma once

#include <string>

// The project's source folder and the build folder, for tests that read the project's
// fixtures or run the built programs. Found at run time (test programs live in the
// build's tests/ folder, and the build's CMakeCache.txt names its sources), so no
// compiled object names either folder and the compiler cache serves every clone.
const std::string& ProjectSourceDir();
const std::string& ProjectBinaryDir();

// The stand-in for the usage-statistics library built beside the test programs;
// `variant` "_incomplete" names the one without its send-exception entry.
std::string FakeStatsLibrary(const std::string& variant = "");
