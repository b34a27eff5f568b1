#include "platform/fake/FakeLauncher.h"

bool FakeLauncher::Start(const std::string& program, const std::vector<std::string>& args)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({Kind::Start, program, args, {}, {}});
    return m_result;
}

ProcessResult FakeLauncher::Run(const std::string& program, const std::vector<std::string>& args,
                                std::chrono::milliseconds limit)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({Kind::Run, program, args, {}, limit});
    if (m_scripted.empty())
        return m_defaultRun;
    ProcessResult result = m_scripted.front();
    m_scripted.pop_front();
    return result;
}

bool FakeLauncher::Open(const std::string& target)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({Kind::Open, {}, {}, target, {}});
    return m_result;
}

void FakeLauncher::OpenDocument(const std::string& document, std::function<void(bool opened)> ended)
{
    bool result = true;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back({Kind::Open, {}, {}, document, {}});
        result = m_result;
    }
    ended(result);
}

bool FakeLauncher::ShowInFolder(const std::string& file)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({Kind::ShowInFolder, {}, {}, file, {}});
    return m_result;
}

void FakeLauncher::ScriptRun(const ProcessResult& result)
{
    std::lock_guard lock(m_mutex);
    m_scripted.push_back(result);
}

void FakeLauncher::SetDefaultRunResult(const ProcessResult& result)
{
    std::lock_guard lock(m_mutex);
    m_defaultRun = result;
}

void FakeLauncher::SetResult(bool result)
{
    std::lock_guard lock(m_mutex);
    m_result = result;
}

std::vector<FakeLauncher::Call> FakeLauncher::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void FakeLauncher::Clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

std::ostream& operator<<(std::ostream& out, const FakeLauncher::Call& call)
{
    static const char* const kNames[] = {"Start", "Run", "Open", "ShowInFolder"};
    out << kNames[static_cast<int>(call.kind)] << '(';
    if (call.kind == FakeLauncher::Kind::Open || call.kind == FakeLauncher::Kind::ShowInFolder) {
        out << '"' << call.target << '"';
    } else {
        out << '"' << call.program << '"';
        for (const auto& arg : call.args)
            out << ", \"" << arg << '"';
        if (call.kind == FakeLauncher::Kind::Run)
            out << ", " << call.limit.count() << " ms";
    }
    return out << ')';
}
