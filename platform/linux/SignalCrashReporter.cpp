#include "platform/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Everything the handler reads is prepared here at install time: the handler may not
// allocate, lock or format through the C library.
struct CrashState {
    char folder[1024] = {};    // with a trailing '/'
    char heading[512] = {};    // "Program: <name> <version>\n"
    struct sigaction previous[kSignalCount] = {};
    bool installed = false;
};
CrashState g_state;
alignas(16) char g_altStack[64 * 1024];

// Appends text to a fixed buffer; never overflows.
struct Line {
    char text[256];
    std::size_t length = 0;
    void Add(const char* part)
    {
        while (*part && length + 1 < sizeof(text))
            text[length++] = *part++;
    }
    void AddNumber(unsigned long value)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && count < 24);
        while (count && length + 1 < sizeof(text))
            text[length++] = digits[--count];
    }
};

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, std::strlen(text));
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void OnFatalSignal(int signal)
{
    const int savedErrno = errno;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Line path;
    path.Add(g_state.folder);
    path.Add("crash-");
    path.AddNumber(static_cast<unsigned long>(::getpid()));
    path.Add("-");
    path.AddNumber(static_cast<unsigned long>(now.tv_sec));
    path.Add(".txt");
    path.text[path.length] = '\0';

    const int fd = ::open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        WriteText(fd, "Crash report\n");
        WriteText(fd, g_state.heading);
        Line line;
        line.Add("Signal: ");
        line.AddNumber(static_cast<unsigned long>(signal));
        line.Add(" (");
        line.Add(SignalName(signal));
        line.Add(")\nProcess: ");
        line.AddNumber(static_cast<unsigned long>(::getpid()));
        line.Add("\nTime: ");
        line.AddNumber(static_cast<unsigned long>(now.tv_sec));
        line.Add("\nStack:\n");
        WriteAll(fd, line.text, line.length);
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    errno = savedErrno;
    // SA_RESETHAND put the default action back: the re-raised signal ends the process as
    // it would have without the reporter (status, core file).
    ::raise(signal);
}

}  // namespace

bool SignalCrashReporter::Install(const CrashReportOptions& options)
{
    if (g_state.installed)
        return true;
    std::string folder = options.folder;
    if (folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    const std::string heading = "Program: " + options.appName + " " + options.version + "\n";
    if (folder.size() >= sizeof(g_state.folder) - 64 || heading.size() >= sizeof(g_state.heading))
        return false;
    // Create the folder (and missing parents) for the user alone.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;

    std::memcpy(g_state.folder, folder.c_str(), folder.size() + 1);
    std::memcpy(g_state.heading, heading.c_str(), heading.size() + 1);

    // The first backtrace() loads its unwinder; do it now rather than in the handler.
    void* warm[4];
    ::backtrace(warm, 4);

    stack_t stack {};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    if (::sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &action, &g_state.previous[i]) != 0) {
            for (int j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &g_state.previous[j], nullptr);
            return false;
        }
    }
    g_state.installed = true;
    return true;
}

void SignalCrashReporter::Uninstall()
{
    if (!g_state.installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
    g_state.installed = false;
}

template <>
CrashReporter& Service<CrashReporter>::Default()
{
    static SignalCrashReporter reporter;
    return reporter;
}
