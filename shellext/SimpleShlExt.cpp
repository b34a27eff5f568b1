#include "shellext/SimpleShlExt.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/Launcher.h"

namespace fs = std::filesystem;

CSimpleShlExt::CSimpleShlExt()
{
    ++ShellExtModule::LiveHandlers();
}

CSimpleShlExt::~CSimpleShlExt()
{
    --ShellExtModule::LiveHandlers();
}

bool CSimpleShlExt::Select(const std::vector<std::string>& paths)
{
    // With several items selected, the first one is acted on.
    if (paths.empty() || paths.front().empty())
        return false;
    std::error_code ec;
    m_isFile = !fs::is_directory(paths.front(), ec);
    m_path = paths.front();
    return true;
}

std::vector<MenuItem> CSimpleShlExt::Items() const
{
    if (m_path.empty())
        return {};
    if (m_isFile)
        return {{kBackup, "Backup this file", kBitmapBackupFile}, {kRestoreOrShow, "Restore this file", kBitmapRestoreFile}};
    return {{kBackup, "Backup this folder", kBitmapBackupFolder},
            {kRestoreOrShow, "Show available backups", kBitmapShowBackups}};
}

bool CSimpleShlExt::Invoke(unsigned command) const
{
    if (m_path.empty())
        return false;
    const char* verb = nullptr;
    switch (command) {
    case kBackup:
        verb = "/createbackupjob";
        break;
    case kRestoreOrShow:
        verb = m_isFile ? "/viewsnapshots" : "/showavailablebackups";
        break;
    default:
        return false;
    }
    // The path is one argument: blanks and anything else in it reach the forwarder unchanged.
    Launcher::Get().Start(ShellExtModule::GetHelperPath(), {verb, m_path});
    return true;
}

namespace ShellExtModule {

std::atomic<long>& LiveHandlers()
{
    static std::atomic<long> count{0};
    return count;
}

std::string GetModulePath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&GetModulePath), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const fs::path real = fs::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : real.string();
}

std::string GetModuleFolder()
{
    const std::string path = GetModulePath();
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? path : path.substr(0, slash)) + "/";
}

std::string GetHelperPath()
{
    return GetModuleFolder() + "hbHelper";
}

}  // namespace ShellExtModule
