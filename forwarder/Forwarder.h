#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/app/CommandClient.h"
#include "core/app/CommandRecord.h"

// The command forwarder: one run hands one verb and its argument to the main program of
// this user, or starts the main program with them, and ends.
//
//   "/onboot", "/minimize"  start the main program with the verb (a running one keeps
//                           running and the new one ends); after kLogonWait, start it
//                           once more if it does not run
//   the four command verbs  main program running: one CommandRecord over the command
//                           channel, retried while the program runs but does not take it yet
//                           (its server opens late in its start-up); otherwise, or when
//                           the text does not fit one record, the main program is started
//                           with the verb and the argument as two arguments; a command
//                           the running program did not take in time is reported to the
//                           user with the reason of the last attempt
//   any other verb          started with it when the main program does not run; else nothing
//
// Starts and the checks before them are made under a per-user lock, so two forwarders
// never start two main programs; the lock is not held while waiting.

// What the forwarder needs from the system. SystemForwarderHost is the real one.
class ForwarderHost {
public:
    virtual ~ForwarderHost() = default;
    // A main program of this user runs.
    virtual bool IsMainProgramRunning() = 0;
    // Starts the main program with `args` (each one argument, never split again).
    virtual void StartMainProgram(const std::vector<std::string>& args) = 0;
    // Delivered when the running main program took the record.
    virtual CommandDelivery Send(const CommandRecord& record) = 0;
    // Tells the user that `command` (verb and argument, UTF-8) was not delivered, and why.
    virtual void TellNotDelivered(const std::string& command, CommandDelivery why) = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
    virtual std::chrono::steady_clock::time_point Now() = 0;
    // The per-user lock around starts: waits for it at most `wait`; false when it stayed
    // taken (the caller goes on without it).
    virtual bool LockStarts(std::chrono::milliseconds wait) = 0;
    virtual void UnlockStarts() = 0;
};

namespace Forwarder {

constexpr std::chrono::milliseconds kLogonWait{20000};
// How long a command waits for the running main program to take it.
constexpr std::chrono::milliseconds kDeliveryWait{30000};
constexpr std::chrono::milliseconds kDeliveryRetry{200};
constexpr std::chrono::milliseconds kLockWait{30000};

// A log file of earlier versions in the working folder, removed at start; the forwarder
// keeps no log.
constexpr char kLeftoverLog[] = "hbhelperlog.txt";
void RemoveLeftoverLog();

// The arguments after the verb joined with one blank between each two.
std::string JoinArguments(const std::vector<std::string>& args, std::size_t first);

// Exit code of a run whose command the running main program did not take in time.
constexpr int kNotDelivered = 1;

// One run. `args` are the command-line arguments after the program name (UTF-8). Returns
// the exit code: -1 when no verb is given, kNotDelivered when the command was lost, else 0.
int Run(const std::vector<std::string>& args, ForwarderHost& host);

}  // namespace Forwarder
