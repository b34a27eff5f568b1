#pragma once

#include <deque>
#include <mutex>
#include <ostream>

#include "platform/Launcher.h"

// Starts nothing. Records every call with its program, arguments or target; Run answers
// with the scripted results in order, then with the default result (started, exit code 0,
// no output). Start, Open and ShowInFolder answer SetResult's value (true at first).
// Any thread.
class FakeLauncher final : public Launcher {
public:
    enum class Kind { Start, Run, Open, ShowInFolder };
    struct Call {
        Kind kind;
        std::string program;             // Start, Run
        std::vector<std::string> args;   // Start, Run
        std::string target;              // Open, ShowInFolder
        std::chrono::milliseconds limit{0};  // Run
        bool operator==(const Call&) const = default;
    };

    bool Start(const std::string& program, const std::vector<std::string>& args) override;
    ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds limit) override;
    bool Open(const std::string& target) override;
    // Recorded as an Open; `ended` is called at once with SetResult's value.
    void OpenDocument(const std::string& document, std::function<void(bool opened)> ended) override;
    bool ShowInFolder(const std::string& file) override;

    void ScriptRun(const ProcessResult& result);
    void SetDefaultRunResult(const ProcessResult& result);
    void SetResult(bool result);
    std::vector<Call> Calls() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::deque<ProcessResult> m_scripted;
    ProcessResult m_defaultRun{true, false, 0, {}};
    bool m_result = true;
};

std::ostream& operator<<(std::ostream& out, const FakeLauncher::Call& call);
