#pragma once

#include <string>

// The folder of the running executable, with a trailing '/'. Never the working
// directory. HARBELL_PROGRAM_DIR overrides it (tests, uninstalled builds).
std::string GetProgramFolder();
