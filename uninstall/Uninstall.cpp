#include "uninstall/Uninstall.h"

#include <filesystem>

#include "platform/DesktopFiles.h"
#include "platform/Launcher.h"

namespace fs = std::filesystem;

namespace Uninstall {

int Run(const std::string& programFolder)
{
    bool ok = true;
    for (const char* module : {"hbShellExt.so", "hbShellExt_64.so"}) {
        const ProcessResult result =
            Launcher::Get().Run(programFolder + "hbregsvr", {programFolder + module, "/s", "/u"}, kRunLimit);
        if (!result.started || result.timedOut || result.exitCode != 0)
            ok = false;
    }

    if (!RemoveLegacyRegistry())
        ok = false;
    std::error_code ec;
    fs::remove(AutostartEntryPath(), ec);
    if (ec)
        ok = false;
    return ok ? 0 : 1;
}

}  // namespace Uninstall
