#include "core/jobs/RunTitle.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<RunTitle*>& Registry()
{
    static std::vector<RunTitle*> titles;
    return titles;
}

std::uint64_t g_Given = 0;  // guarded by the registry's lock
std::atomic<std::uint64_t> g_Renames{0};

bool SameTitle(const wxString& a, const wxString& b)
{
    return a.length() == b.length() && a == b;
}

}  // namespace

std::shared_ptr<RunTitle> RunTitle::Make(const wxString& title)
{
    std::shared_ptr<RunTitle> made(new RunTitle(title));
    std::lock_guard<std::mutex> guard(RegistryLock());
    made->m_Since = ++g_Given;
    Registry().push_back(made.get());
    return made;
}

RunTitle::RunTitle(const wxString& title) : m_Started(title), m_Title(title) {}

RunTitle::~RunTitle()
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    std::erase(Registry(), this);
}

wxString RunTitle::Get() const
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    return m_Title;
}

RunTitle::Current RunTitle::Now() const
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    return {m_Title, m_Since};
}

bool RunTitle::Matches(const wxString& title) const
{
    if (SameTitle(m_Started, title))
        return true;
    std::lock_guard<std::mutex> guard(RegistryLock());
    return SameTitle(m_Title, title);
}

void RunTitle::Rename(const wxString& oldTitle, const wxString& newTitle)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    bool moved = false;
    for (RunTitle* title : Registry())
        if (SameTitle(title->m_Title, oldTitle)) {
            title->m_Title = newTitle;
            title->m_Since = g_Given + 1;
            moved = true;
        }
    if (moved) {
        ++g_Given;
        ++g_Renames;
    }
}

std::uint64_t RunTitle::Renames()
{
    return g_Renames.load();
}

std::shared_mutex& RunTitle::Lock()
{
    static std::shared_mutex lock;
    return lock;
}
