#pragma once

#include <chrono>
#include <string>

namespace Uninstall {

// How long one unregistration may take before it counts as failed.
constexpr std::chrono::seconds kRunLimit{60};

// Runs "<programFolder>hbregsvr <programFolder><module> /s /u" for hbShellExt.so and then
// hbShellExt_64.so through the launcher, each waited for, the second also when the first
// failed; then removes the old registry files (RemoveLegacyRegistry) and the desktop's
// autostart entry. Returns 0 when all of it worked, else 1.
int Run(const std::string& programFolder);

}  // namespace Uninstall
