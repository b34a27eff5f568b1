#pragma once

#include <mutex>
#include <optional>

#include "platform/CrashReporter.h"

// Remembers the options it was installed with and answers SetResult's value (true at
// first). Installs no handler. Any thread.
class FakeCrashReporter final : public CrashReporter {
public:
    bool Install(const CrashReportOptions& options) override;
    void Uninstall() override;
    void SetResult(bool result);
    std::optional<CrashReportOptions> Installed() const;  // nothing when not installed

private:
    mutable std::mutex m_mutex;
    bool m_result = true;
    std::optional<CrashReportOptions> m_installed;
};
