#include "tests/support/MockLogind.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <cstdlib>
#include <thread>

extern char** environ;

bool WaitForCondition(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (::posix_spawnp(&m_pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        m_pid = -1;
}

BackgroundProgram::~BackgroundProgram()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status;
        ::waitpid(m_pid, &status, 0);
    }
}

MockLogind::MockLogind() : m_address("unix:path=" + (m_dir / "bus").string())
{
    if (const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        m_hadAddress = true;
        m_oldAddress = old;
    }
    WriteFile(m_dir / "bus.conf",
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>" +
                  m_address +
                  "</listen><auth>EXTERNAL</auth>\n"
                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);
    m_bus = std::make_unique<BackgroundProgram>(std::vector<std::string>{
        "dbus-daemon", "--config-file=" + (m_dir / "bus.conf").string(), "--nofork", "--nopidfile"});
    if (!m_bus->Started() || !WaitForCondition([&] { return fs::exists(m_dir / "bus"); }))
        return;
    m_logind = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--template", "logind"});
    m_ready = m_logind->Started() && WaitForCondition([] {
                  const ToolResult owner = RunTool({"gdbus", "call", "--system", "--dest", "org.freedesktop.DBus",
                                                    "--object-path", "/org/freedesktop/DBus", "--method",
                                                    "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.login1"});
                  return owner.output.find("true") != std::string::npos;
              });
}

MockLogind::~MockLogind()
{
    m_logind.reset();
    m_bus.reset();
    if (m_hadAddress)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", m_oldAddress.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

bool MockLogind::PrepareForSleep(bool sleeping)
{
    const ToolResult sent = RunTool({"gdbus", "call", "--system", "--dest", "org.freedesktop.login1", "--object-path",
                                     "/org/freedesktop/login1", "--method", "org.freedesktop.DBus.Mock.EmitSignal",
                                     "org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                                     sleeping ? "[<true>]" : "[<false>]"});
    return sent.exitCode == 0;
}

std::vector<std::string> MockLogind::Calls() const
{
    const ToolResult calls = RunTool({"gdbus", "call", "--system", "--dest", "org.freedesktop.login1", "--object-path",
                                      "/org/freedesktop/login1", "--method", "org.freedesktop.DBus.Mock.GetCalls"});
    // ([(uint64 1700000000, 'PowerOff', [<false>]), (1700000001, 'TerminateSession', [<'c7'>])],)
    static const std::regex call(R"(\((?:uint64 )?\d+, '(\w+)', \[(.*?)\]\))");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(calls.output.begin(), calls.output.end(), call); it != std::sregex_iterator();
         ++it) {
        std::string args = (*it)[2].str();
        std::string plain;
        for (const char c : args)
            if (c != '<' && c != '>')
                plain += c;
        names.push_back((*it)[1].str() + (plain.empty() ? "" : " " + plain));
    }
    return names;
}

namespace {

std::string BusConfig(const std::string& address)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>" +
           address +
           "</listen><auth>EXTERNAL</auth>\n"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
}

}  // namespace

MockNotifications::MockNotifications() : m_address("unix:path=" + (m_dir / "bus").string())
{
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        m_oldAddress = old;
    WriteFile(m_dir / "bus.conf", BusConfig(m_address));
    setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
    m_bus = std::make_unique<BackgroundProgram>(std::vector<std::string>{
        "dbus-daemon", "--config-file=" + (m_dir / "bus.conf").string(), "--nofork", "--nopidfile"});
    if (!m_bus->Started() || !WaitForCondition([&] { return fs::exists(m_dir / "bus"); }))
        return;
    m_daemon = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--session", "-t", "notification_daemon"});
    m_ready = m_daemon->Started() && WaitForCondition([] {
                  const ToolResult owner = RunTool({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                                    "--object-path", "/org/freedesktop/DBus", "--method",
                                                    "org.freedesktop.DBus.NameHasOwner",
                                                    "org.freedesktop.Notifications"});
                  return owner.output.find("true") != std::string::npos;
              });
}

MockNotifications::~MockNotifications()
{
    m_daemon.reset();
    m_bus.reset();
    if (m_oldAddress)
        setenv("DBUS_SESSION_BUS_ADDRESS", m_oldAddress->c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

std::string MockNotifications::Calls() const
{
    return RunTool({"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                    "/org/freedesktop/Notifications", "--method", "org.freedesktop.DBus.Mock.GetCalls"})
        .output;
}
