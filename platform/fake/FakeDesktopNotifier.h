#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/DesktopNotifier.h"

// Records the notifications asked for, in order, and answers SetShown's value (true at
// first). Any thread.
class FakeDesktopNotifier final : public DesktopNotifier {
public:
    struct Shown {
        std::string appName;
        std::string summary;
        std::string body;
    };
    bool Notify(const std::string& appName, const std::string& summary, const std::string& body) override;
    void SetShown(bool shown);
    std::vector<Shown> Calls() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Shown> m_calls;
    bool m_shown = true;
};
