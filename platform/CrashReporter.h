#pragma once

#include <string>

#include "platform/Service.h"

struct CrashReportOptions {
    std::string folder;  // reports go here (created with mode 0700); trailing '/' optional
    std::string appName = "Harbell";
    std::string version;
};

// Writes a report when the program dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT): "crash-<pid>-<seconds>.txt" in the folder, holding the program, its
// version, the signal and a stack trace. Then the signal takes its default course (core
// file, exit status). The handler runs on an alternate stack and uses only
// async-signal-safe calls. Install and Uninstall on the main thread.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // False when the handlers could not be installed or the folder cannot be made.
    virtual bool Install(const CrashReportOptions& options) = 0;
    virtual void Uninstall() = 0;
    static CrashReporter& Get() { return Service<CrashReporter>::Get(); }
};

class SignalCrashReporter final : public CrashReporter {
public:
    bool Install(const CrashReportOptions& options) override;
    void Uninstall() override;
};
