#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/TestSupport.h"

// Waits until `done` holds, checking every few milliseconds; false after 30 seconds. The
// limit only guards against a hang: tests assert on the condition, never on the time.
bool WaitForCondition(const std::function<bool()>& done);

// A program started in the background (PATH searched, the test's environment), ended with
// SIGTERM when the scope ends.
class BackgroundProgram {
public:
    explicit BackgroundProgram(const std::vector<std::string>& argv);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// A private message bus standing in for the session bus (DBUS_SESSION_BUS_ADDRESS points at
// it for the scope) with python3-dbusmock's notification daemon on it.
class MockNotifications {
public:
    MockNotifications();
    ~MockNotifications();
    bool Ready() const { return m_ready; }
    // The Notify calls so far, as gdbus prints them.
    std::string Calls() const;

private:
    TempDir m_dir;
    std::string m_address;
    std::optional<std::string> m_oldAddress;
    std::unique_ptr<BackgroundProgram> m_bus;
    std::unique_ptr<BackgroundProgram> m_daemon;
    bool m_ready = false;
};

// A private message bus standing in for the system bus (DBUS_SYSTEM_BUS_ADDRESS points at it
// for the scope) with python3-dbusmock's logind on it. Nothing is ever suspended.
class MockLogind {
public:
    MockLogind();
    ~MockLogind();
    bool Ready() const { return m_ready; }
    // What logind signals before a sleep (true) and after the resume (false).
    bool PrepareForSleep(bool sleeping);
    // The Manager methods called on the mock so far, oldest first, each as its name
    // followed by its arguments as gdbus prints them ("PowerOff false", "TerminateSession 'c7'").
    std::vector<std::string> Calls() const;

private:
    TempDir m_dir;
    std::string m_address;
    std::string m_oldAddress;
    bool m_hadAddress = false;
    std::unique_ptr<BackgroundProgram> m_bus;
    std::unique_ptr<BackgroundProgram> m_logind;
    bool m_ready = false;
};
