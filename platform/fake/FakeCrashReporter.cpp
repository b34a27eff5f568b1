#include "platform/fake/FakeCrashReporter.h"

bool FakeCrashReporter::Install(const CrashReportOptions& options)
{
    std::lock_guard lock(m_mutex);
    if (m_result)
        m_installed = options;
    return m_result;
}

void FakeCrashReporter::Uninstall()
{
    std::lock_guard lock(m_mutex);
    m_installed.reset();
}

void FakeCrashReporter::SetResult(bool result)
{
    std::lock_guard lock(m_mutex);
    m_result = result;
}

std::optional<CrashReportOptions> FakeCrashReporter::Installed() const
{
    std::lock_guard lock(m_mutex);
    return m_installed;
}
