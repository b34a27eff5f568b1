#include "core/common/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/common/PrivateFolder.h"
#include "core/common/Utf8.h"

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // getpwuid_r keeps this safe on worker threads.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

// $XDG_DATA_HOME when it is an absolute path (relative values are to be ignored), else ~/.local/share.
std::string UserDataBase()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return xdg;
    std::string home = HomeFolder();
    if (home.empty() || home.back() != '/')
        home += '/';
    return home + ".local/share";
}

wxString DataSubFolder(const char* name)
{
    const wxString folder = GetDataFolder() + name + kPathSeparator;
    CreatePrivateFolder(folder);
    return folder;
}

}  // namespace

wxString GetDataFolder()
{
    std::string base = UserDataBase();
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const wxString folder = FromFsBytes(base) + kPathSeparator + "Harbell3" + kPathSeparator;
    CreatePrivateFolder(folder);
    return folder;
}

wxString GetJobsFolder() { return DataSubFolder("Jobs"); }
wxString GetNotesFolder() { return DataSubFolder("Notes"); }
wxString GetFailedBackupsFolder() { return DataSubFolder("FailedBackups"); }
wxString GetBackupTestsFolder() { return DataSubFolder("BackupTests"); }
wxString GetBackupsFolder() { return DataSubFolder("Backups"); }
wxString GetLogsFolder() { return DataSubFolder("Logs"); }
wxString GetSettingsFolder() { return DataSubFolder("Settings"); }

wxString GetSystemTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    const wxString folder = (tmp && *tmp) ? FromFsBytes(tmp) : wxString("/tmp");
    return WithTrailingSeparator(folder);
}

wxString GetUserTempLevel()
{
    const wxString system = GetSystemTempFolder();
    struct stat info {};
    if (::stat(ToFsBytes(system).c_str(), &info) != 0 || (info.st_mode & S_IWOTH) == 0)
        return wxString();
    return system + wxString::Format("harbell-%lu/", static_cast<unsigned long>(::geteuid()));
}

wxString GetDefaultTempFolder()
{
    const wxString level = GetUserTempLevel();
    return WithTrailingSeparator((level.empty() ? GetSystemTempFolder() : level) + "HarbellTemp");
}

wxString WithTrailingSeparator(const wxString& path)
{
    if (!path.empty() && path.Last() != kPathSeparator)
        return path + kPathSeparator;
    return path;
}

wxString GetPathRoot(const wxString& path)
{
    const int at = path.Find(kPathSeparator);
    return at == wxNOT_FOUND ? wxString() : path.Left(static_cast<size_t>(at) + 1);
}

wxString GetLastPathComponent(const wxString& path)
{
    wxString text = path;
    if (!text.empty() && text.Last() == kPathSeparator)
        text.RemoveLast();
    const int at = text.Find(kPathSeparator, /*fromEnd*/ true);
    return at == wxNOT_FOUND ? text : text.Mid(static_cast<size_t>(at) + 1);
}

wxString GetParentFolderPath(const wxString& path)
{
    // The last character never counts as the separator to stop at, so a trailing
    // separator goes together with the last component.
    if (path.length() < 2)
        return wxString();
    const size_t at = path.find_last_of(kPathSeparator, path.length() - 2);
    return at == wxString::npos ? wxString() : path.Left(at + 1);
}

wxString GetFolderOfFile(const wxString& path)
{
    const size_t at = path.find_last_of(kPathSeparator);
    wxString folder = at == wxString::npos ? wxString() : path.Left(at + 1);
    if (!folder.empty() && folder[0] == ' ')
        folder.Remove(0, 1);
    return folder;
}

wxString GetRelativePath(const wxString& base, const wxString& path)
{
    // Only lengths count: callers pass a path that lies below the base.
    if (path.length() <= base.length())
        return wxString();
    wxString rest = path.Mid(base.length());
    if (!rest.empty() && rest[0] == kPathSeparator)
        rest.Remove(0, 1);
    return rest;
}

wxString RemovePrefix(const wxString& prefix, const wxString& path)
{
    return path.length() <= prefix.length() ? wxString() : path.Mid(prefix.length());
}
