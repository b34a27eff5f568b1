#include "forwarder/SystemForwarderHost.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/app/CommandClient.h"
#include "platform/Launcher.h"
#include "platform/ProgramFolder.h"

namespace fs = std::filesystem;

namespace {

std::string LoginName()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return entry->pw_name;
    return std::to_string(::getuid());
}

std::string Canonical(const std::string& path)
{
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    return ec ? path : resolved.string();
}

}  // namespace

bool IsProgramRunning(const std::string& path, uid_t uid, const std::string& procRoot)
{
    const std::string wanted = Canonical(path);
    std::error_code ec;
    for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        struct stat info {};
        if (::stat(it->path().c_str(), &info) != 0 || info.st_uid != uid)
            continue;
        std::error_code linkError;
        const fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
        if (!linkError && exe.string() == wanted)
            return true;
    }
    return false;
}

SystemForwarderHost::SystemForwarderHost() : m_mainProgram(GetProgramFolder() + kMainProgramName) {}

bool SystemForwarderHost::IsMainProgramRunning()
{
    return IsProgramRunning(m_mainProgram, ::getuid());
}

void SystemForwarderHost::StartMainProgram(const std::vector<std::string>& args)
{
    Launcher::Get().Start(m_mainProgram, args);  // a failed start is not reported
}

CommandDelivery SystemForwarderHost::Send(const CommandRecord& record)
{
    return CommandClient::Deliver(record);  // refused when another user's program listens
}

void SystemForwarderHost::TellNotDelivered(const std::string& command, CommandDelivery why)
{
    CommandClient::TellNotDelivered(wxString::FromUTF8(command), why);
}

void SystemForwarderHost::Sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::chrono::steady_clock::time_point SystemForwarderHost::Now()
{
    return std::chrono::steady_clock::now();
}

bool SystemForwarderHost::LockStarts(std::chrono::milliseconds wait)
{
    const std::string path = LockPath();
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!m_lock.TryAcquire(path)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void SystemForwarderHost::UnlockStarts()
{
    m_lock.Release();
}

std::string SystemForwarderHost::LockPath()
{
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        folder = runtime;
    else
        folder = fs::temp_directory_path().string();
    return (fs::path(folder) / ("hbHelper-" + LoginName() + ".lock")).string();
}
