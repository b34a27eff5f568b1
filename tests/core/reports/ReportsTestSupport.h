#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "tests/support/TestSupport.h"

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

inline wxString W(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

inline std::vector<wxString> Lines(const std::vector<std::string>& utf8)
{
    std::vector<wxString> lines;
    for (const std::string& line : utf8)
        lines.push_back(W(line));
    return lines;
}
