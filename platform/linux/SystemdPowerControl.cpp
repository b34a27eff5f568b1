#include "platform/PowerControl.h"

#include <cstdlib>

bool IsLogindSessionId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

SystemdPowerControl::SystemdPowerControl(Launcher* launcher) : m_launcher(launcher) {}

bool SystemdPowerControl::Request(const std::string& program, const std::vector<std::string>& args)
{
    Launcher& launcher = m_launcher ? *m_launcher : Launcher::Get();
    const ProcessResult result = launcher.Run(program, args, kLimit);
    return result.started && !result.timedOut && result.exitCode == 0;
}

bool SystemdPowerControl::Shutdown()
{
    return Request("systemctl", {"poweroff"});
}

bool SystemdPowerControl::Suspend()
{
    return Request("systemctl", {"suspend"});
}

bool SystemdPowerControl::Hibernate()
{
    return Request("systemctl", {"hibernate"});
}

bool SystemdPowerControl::LogOff()
{
    const char* session = std::getenv("XDG_SESSION_ID");
    if (!session || !IsLogindSessionId(session))
        return false;
    return Request("loginctl", {"terminate-session", session});
}
