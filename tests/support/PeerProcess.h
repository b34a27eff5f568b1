#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Test peers run as child processes: started with an argument vector (no shell) and
// stopped by their own process id.

// Starts argv[0]; standard output goes to `stdoutFd` and standard error to `stderrFd`
// (-1: inherited). -1 when it cannot start.
pid_t SpawnProcess(const std::vector<std::string>& argv, int stdoutFd = -1, int stderrFd = -1);

// Starts argv[0] and waits (20 s at most) for the first line it prints on standard
// output, which peers use to report their port. `pid` is -1 when it could not start;
// `firstLine` is empty when nothing came.
struct StartedPeer {
    pid_t pid = -1;
    std::string firstLine;
};
StartedPeer SpawnAndReadFirstLine(const std::vector<std::string>& argv, int stderrFd = -1);

// SIGTERM, then waits for the process to end. Nothing for pid <= 0.
void StopProcess(pid_t pid);
