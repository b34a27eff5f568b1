#include "forwarder/Forwarder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace {

// The verbs a running main program takes over the command channel.
constexpr std::array<const char*, 4> kSentVerbs = {"/showavailablebackups", "/viewsnapshots", "/createbackupjob",
                                                   "/import"};

bool IsSentVerb(const std::string& verb)
{
    for (const char* sent : kSentVerbs)
        if (verb == sent)
            return true;
    return false;
}

class StartLock {
public:
    explicit StartLock(ForwarderHost& host) : m_host(host), m_held(host.LockStarts(Forwarder::kLockWait)) {}
    ~StartLock()
    {
        if (m_held)
            m_host.UnlockStarts();
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    ForwarderHost& m_host;
    bool m_held;
};

std::vector<std::string> MainProgramArgs(const std::string& verb, const std::string& argument)
{
    if (argument.empty())
        return {verb};
    return {verb, argument};
}

void StartUnlessRunning(ForwarderHost& host, const std::vector<std::string>& args)
{
    StartLock lock(host);
    if (!host.IsMainProgramRunning())
        host.StartMainProgram(args);
}

// Hands the record to the running main program; while it runs but does not take it yet,
// tries again. When the program goes away meanwhile, it is started with the command.
// Otherwise how the last attempt ended once the wait is over.
CommandDelivery Deliver(ForwarderHost& host, const CommandRecord& record, const std::vector<std::string>& startArgs)
{
    const auto until = host.Now() + Forwarder::kDeliveryWait;
    for (;;) {
        const CommandDelivery delivery = host.Send(record);
        if (delivery == CommandDelivery::Delivered)
            return delivery;
        {
            StartLock lock(host);
            if (!host.IsMainProgramRunning()) {
                host.StartMainProgram(startArgs);
                return CommandDelivery::Delivered;
            }
        }
        if (host.Now() >= until)
            return delivery;
        host.Sleep(Forwarder::kDeliveryRetry);
    }
}

}  // namespace

namespace Forwarder {

void RemoveLeftoverLog()
{
    // Only a file of that name (a link goes, not what it names); nothing is said on failure.
    struct stat entry {};
    if (::lstat(kLeftoverLog, &entry) == 0 && !S_ISDIR(entry.st_mode))
        ::unlink(kLeftoverLog);
}

std::string JoinArguments(const std::vector<std::string>& args, std::size_t first)
{
    std::string joined;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (i > first)
            joined += ' ';
        joined += args[i];
    }
    return joined;
}

int Run(const std::vector<std::string>& args, ForwarderHost& host)
{
    if (args.empty() || args[0].empty())
        return -1;
    const std::string& verb = args[0];
    const std::string argument = JoinArguments(args, 1);

    if (verb == "/onboot" || verb == "/minimize") {
        // Started whether or not it runs: a second main program hands over to the first and ends.
        {
            StartLock lock(host);
            host.StartMainProgram({verb});
        }
        host.Sleep(kLogonWait);
        StartUnlessRunning(host, {verb});
        return 0;
    }

    const std::vector<std::string> startArgs = MainProgramArgs(verb, argument);
    {
        StartLock lock(host);
        if (!host.IsMainProgramRunning()) {
            host.StartMainProgram(startArgs);
            return 0;
        }
    }
    if (!IsSentVerb(verb))
        return 0;
    const wxString text = wxString::FromUTF8(verb + " " + argument);
    if (text.empty() || !CommandRecord::Fits(text)) {
        // Too long for one record (or not UTF-8): never cut, the command line carries it whole.
        StartLock lock(host);
        host.StartMainProgram(startArgs);
        return 0;
    }
    const CommandDelivery delivery =
        Deliver(host, CommandClient::MakeRecord(wxString::FromUTF8(verb), wxString::FromUTF8(argument)), startArgs);
    if (delivery == CommandDelivery::Delivered)
        return 0;
    host.TellNotDelivered(verb + " " + argument, delivery);
    return kNotDelivered;
}

}  // namespace Forwarder
