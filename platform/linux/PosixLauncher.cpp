#include "platform/Launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

namespace {

enum class Detach { NewSession, NewProcessGroup };

class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// Starts `program` with argv = program + args. `outputFd` >= 0 becomes the child's standard
// output and error; otherwise it keeps this process's. Returns the pid, or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int outputFd, Detach detach)
{
    if (program.empty())
        return -1;
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.m_actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&setup.m_actions, outputFd, 1);
        posix_spawn_file_actions_adddup2(&setup.m_actions, outputFd, 2);
    }
    posix_spawn_file_actions_addclosefrom_np(&setup.m_actions, 3);

    // The child starts with default signal handling and nothing blocked, whatever this process set up.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (detach == Detach::NewSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&setup.m_attributes, 0);
    }
    posix_spawnattr_setsigmask(&setup.m_attributes, &none);
    posix_spawnattr_setsigdefault(&setup.m_attributes, &all);
    posix_spawnattr_setflags(&setup.m_attributes, flags);

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc = searchPath
                       ? posix_spawnp(&pid, program.c_str(), &setup.m_actions, &setup.m_attributes, argv.data(), environ)
                       : posix_spawn(&pid, program.c_str(), &setup.m_actions, &setup.m_attributes, argv.data(), environ);
    return rc == 0 ? pid : -1;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

class Pipe {
public:
    Pipe()
    {
        if (pipe2(m_fds, O_CLOEXEC) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return m_fds[0] >= 0; }
    int Read() const { return m_fds[0]; }
    int Write() const { return m_fds[1]; }
    void CloseRead() { CloseFd(m_fds[0]); }
    void CloseWrite() { CloseFd(m_fds[1]); }

private:
    static void CloseFd(int& fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    int m_fds[2];
};

void Append(std::string& output, const char* data, std::size_t size)
{
    const std::size_t room = PosixLauncher::kMaxOutput - std::min(output.size(), PosixLauncher::kMaxOutput);
    output.append(data, std::min(room, size));
}

// Reads one chunk. False at the end of the output or on an error.
bool ReadSome(int fd, std::string& output)
{
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0)
        return errno == EINTR;
    if (n == 0)
        return false;
    Append(output, buffer, static_cast<std::size_t>(n));
    return true;
}

// Takes what is in the pipe now without waiting for its end: whatever the child left
// running may hold it open, and may keep writing, so this stops after kMaxOutput bytes.
void TakeAvailable(int fd, std::string& output)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    char buffer[65536];
    std::size_t taken = 0;
    while (taken < PosixLauncher::kMaxOutput) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        Append(output, buffer, static_cast<std::size_t>(n));
        taken += static_cast<std::size_t>(n);
    }
}

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool PosixLauncher::Start(const std::string& program, const std::vector<std::string>& args)
{
    const pid_t pid = Spawn(program, args, -1, Detach::NewSession);
    if (pid < 0)
        return false;
    try {
        std::thread([pid] { WaitFor(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread for the reaper: the child still runs; it stays a zombie once it ends.
    }
    return true;
}

ProcessResult PosixLauncher::Run(const std::string& program, const std::vector<std::string>& args,
                                 std::chrono::milliseconds limit)
{
    ProcessResult result;
    Pipe output;
    if (!output.Ok())
        return result;
    const pid_t pid = Spawn(program, args, output.Write(), Detach::NewProcessGroup);
    output.CloseWrite();
    if (pid < 0)
        return result;
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + limit;
    const int pidFd = OpenPidFd(pid);
    bool outputOpen = true;
    bool exited = false;
    int reapedCode = -1;
    bool reaped = false;
    while (!exited) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (outputOpen)
            fds[count++] = {output.Read(), POLLIN, 0};
        const nfds_t pidIndex = count;
        if (pidFd >= 0)
            fds[count++] = {pidFd, POLLIN, 0};
        // Without a pid descriptor (old kernels) the child's end is checked between short waits.
        const int wait = pidFd >= 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30))
                                    : static_cast<int>(std::min<long long>(left.count(), 50));
        const int ready = poll(fds, count, wait);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && outputOpen && fds[0].revents)
            outputOpen = ReadSome(output.Read(), result.output);
        if (pidFd >= 0) {
            if (ready > 0 && fds[pidIndex].revents)
                exited = true;
        } else {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = reaped = true;
                reapedCode = WIFEXITED(status) ? WEXITSTATUS(status)
                                               : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
            }
        }
    }

    if (result.timedOut || !exited) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    } else if (outputOpen) {
        TakeAvailable(output.Read(), result.output);
    }
    if (pidFd >= 0)
        close(pidFd);
    const int code = reaped ? reapedCode : WaitFor(pid);
    if (!result.timedOut)
        result.exitCode = code;
    return result;
}

bool PosixLauncher::Open(const std::string& target)
{
    if (target.empty())
        return false;
    if (IsExecutableFile(target)) {
        std::error_code ec;
        const std::string absolute = std::filesystem::absolute(target, ec).string();
        if (!ec && Start(absolute, {}))
            return true;
    }
    if (target.front() == '/') {
        struct stat info {};
        if (stat(target.c_str(), &info) != 0)
            return false;
    }
    return Start(kOpener, {target.front() == '-' ? "./" + target : target});
}

void PosixLauncher::OpenDocument(const std::string& document, std::function<void(bool opened)> ended)
{
    struct stat info {};
    if (document.empty() || stat(document.c_str(), &info) != 0) {
        ended(false);
        return;
    }
    const std::string argument = document.front() == '-' ? "./" + document : document;
    const pid_t pid = Spawn(kOpener, {argument}, -1, Detach::NewSession);
    if (pid < 0) {
        ended(false);
        return;
    }
    try {
        std::thread([pid, ended] { ended(WaitFor(pid) == 0); }).detach();
    } catch (const std::system_error&) {
        // No thread to wait with: the opener runs on, unreaped, and is taken as opening.
        ended(true);
    }
}

namespace {

// Asks the desktop's file manager to show the item selected in its folder
// (org.freedesktop.FileManager1.ShowItems on the session bus). False when no file
// manager answers.
bool ShowItemsInFileManager(const std::filesystem::path& path)
{
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        g_clear_error(&error);
        return false;
    }
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        g_free(uri);
        return false;
    }
    const gchar* uris[] = {uri, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        &error);
    const bool shown = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_clear_error(&error);
    g_object_unref(bus);
    g_free(uri);
    return shown;
}

}  // namespace

bool PosixLauncher::ShowInFolder(const std::string& file)
{
    if (file.empty())
        return false;
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(file, ec);
    if (ec)
        return false;
    while (path.has_relative_path() && path.filename().empty())
        path = path.parent_path();  // "folder/" names the folder itself
    const std::filesystem::path folder = path.parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        return false;
    if (std::filesystem::exists(path, ec) && ShowItemsInFileManager(path))
        return true;
    return Start(kOpener, {folder.string()});
}

template <>
Launcher& Service<Launcher>::Default()
{
    static PosixLauncher launcher;
    return launcher;
}
