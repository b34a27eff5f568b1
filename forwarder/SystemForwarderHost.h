#pragma once

#include <string>

#include "forwarder/Forwarder.h"
#include "platform/InstanceLock.h"

// The forwarder on this machine:
//  - the main program is `Harbell` in the forwarder's own folder (GetProgramFolder);
//    "running" means a process of this user whose executable is that file;
//  - it is started through the launcher with an argument vector, never through a shell;
//  - a record goes to the user's command socket (CommandSocketPath), and only when the
//    program listening there runs as this user;
//  - the start lock is a file lock, hbHelper-<login>.lock in $XDG_RUNTIME_DIR (else in
//    the temporary folder);
//  - a command not delivered is told on standard error and as a desktop notification.
class SystemForwarderHost final : public ForwarderHost {
public:
    SystemForwarderHost();

    bool IsMainProgramRunning() override;
    void StartMainProgram(const std::vector<std::string>& args) override;
    CommandDelivery Send(const CommandRecord& record) override;
    void TellNotDelivered(const std::string& command, CommandDelivery why) override;
    void Sleep(std::chrono::milliseconds duration) override;
    std::chrono::steady_clock::time_point Now() override;
    bool LockStarts(std::chrono::milliseconds wait) override;
    void UnlockStarts() override;

    const std::string& MainProgramPath() const { return m_mainProgram; }
    static std::string LockPath();

    static constexpr const char* kMainProgramName = "Harbell";

private:
    std::string m_mainProgram;
    FileInstanceLock m_lock;
};

// Whether a process of user `uid` runs the executable file `path` (compared after
// resolving links), from the process table under `procRoot`.
bool IsProgramRunning(const std::string& path, uid_t uid, const std::string& procRoot = "/proc");
