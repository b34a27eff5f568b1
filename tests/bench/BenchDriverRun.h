#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

// The harbell-bench driver these tests were built with.
extern const std::string kBenchDriverPath;

struct DriverRun {
    int exitCode = -1;
    std::string lastLine;                       // the last line of standard output
    std::map<std::string, std::string> report;  // its JSON fields as python reads them
};

// Starts the driver with standard output on `outputFd` and standard error appended to
// `errorFile`; the child's process id (-1 when it could not be started). `beforeExec`
// runs in the child just before the driver replaces it (async-signal-safe calls only).
pid_t StartBenchDriver(const std::vector<std::string>& args, const fs::path& errorFile, int outputFd,
                       void (*beforeExec)() = nullptr);

// Runs the driver with standard error appended to `errorFile`, reads standard output,
// and has python parse the last line strictly as JSON into `d`; `checks` are python
// statements on `d` that must hold as well.
DriverRun RunBenchDriver(const std::vector<std::string>& args, const fs::path& errorFile,
                         const std::string& checks = std::string(), void (*beforeExec)() = nullptr);
