#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithKey(const std::string& path, const std::string& parent)
{
    if (path.size() <= parent.size() || path[parent.size()] != '\\')
        return false;
    for (std::size_t i = 0; i < parent.size(); ++i)
        if (Lower(path[i]) != Lower(parent[i]))
            return false;
    return true;
}

std::string Quote(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + '"';
}

// Reads a quoted text at `pos`; moves `pos` behind it.
std::optional<std::string> Unquote(const std::string& line, std::size_t& pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    std::string text;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return text;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            c = line[++pos];
            text += c == 'n' ? '\n' : c;
        } else {
            text += c;
        }
    }
    return std::nullopt;
}

std::string ConfigHome()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

class FolderLock {
public:
    explicit FolderLock(const std::string& root)
    {
        m_fd = ::open((root + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

bool RegistryKeys::CaseLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

bool RegistryKeys::HasKey(const std::string& path) const
{
    return m_keys.count(path) != 0;
}

void RegistryKeys::CreateKey(const std::string& path)
{
    for (std::size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1))
        m_keys[path.substr(0, slash)];
    m_keys[path];
}

void RegistryKeys::SetValue(const std::string& path, const std::string& name, const std::string& data)
{
    CreateKey(path);
    m_keys[path][name] = data;
}

std::optional<std::string> RegistryKeys::GetValue(const std::string& path, const std::string& name) const
{
    const auto key = m_keys.find(path);
    if (key == m_keys.end())
        return std::nullopt;
    const auto value = key->second.find(name);
    if (value == key->second.end())
        return std::nullopt;
    return value->second;
}

void RegistryKeys::DeleteValue(const std::string& path, const std::string& name)
{
    if (const auto key = m_keys.find(path); key != m_keys.end())
        key->second.erase(name);
}

void RegistryKeys::DeleteTree(const std::string& path)
{
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (!CaseLess()(it->first, path) && !CaseLess()(path, it->first))
            it = m_keys.erase(it);
        else if (StartsWithKey(it->first, path))
            it = m_keys.erase(it);
        else
            ++it;
    }
}

std::vector<std::string> RegistryKeys::SubKeys(const std::string& path) const
{
    std::vector<std::string> names;
    for (const auto& [key, values] : m_keys)
        if (StartsWithKey(key, path) && key.find('\\', path.size() + 1) == std::string::npos)
            names.push_back(key.substr(path.size() + 1));
    return names;
}

std::string RegistryKeys::Serialize() const
{
    std::string text;
    for (const auto& [key, values] : m_keys) {
        text += "[" + key + "]\n";
        for (const auto& [name, data] : values)
            text += (name.empty() ? std::string("@") : Quote(name)) + "=" + Quote(data) + "\n";
    }
    return text;
}

RegistryKeys RegistryKeys::Parse(const std::string& text)
{
    RegistryKeys keys;
    std::istringstream lines(text);
    std::string line;
    std::optional<std::string> current;
    while (std::getline(lines, line)) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            keys.CreateKey(*current);
            continue;
        }
        if (!current || line.empty())
            continue;
        std::size_t pos = 0;
        std::optional<std::string> name;
        if (line[0] == '@') {
            name = std::string();
            pos = 1;
        } else {
            name = Unquote(line, pos);
        }
        if (!name || pos >= line.size() || line[pos] != '=')
            continue;
        ++pos;
        if (const auto data = Unquote(line, pos))
            keys.SetValue(*current, *name, *data);
    }
    return keys;
}

FileRegistry::FileRegistry(std::string root) : m_root(std::move(root)) {}

std::string FileRegistry::DefaultRoot()
{
    if (const char* root = std::getenv("HARBELL_REGISTRY_ROOT"); root && *root)
        return root;
    return ConfigHome() + "/Harbell3/registry";
}

std::string FileRegistry::HivePath(RegistryHive hive) const
{
    switch (hive) {
    case RegistryHive::ClassesRoot:
        return m_root + "/HKCR.reg";
    case RegistryHive::CurrentUser:
        return m_root + "/HKCU.reg";
    case RegistryHive::LocalMachine:
        return m_root + "/HKLM.reg";
    }
    return {};
}

RegistryKeys FileRegistry::Read(RegistryHive hive) const
{
    std::ifstream in(HivePath(hive), std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return RegistryKeys::Parse(text.str());
}

bool FileRegistry::Update(RegistryHive hive, const std::function<void(RegistryKeys&)>& change)
{
    std::error_code ec;
    fs::create_directories(m_root, ec);
    const std::string path = HivePath(hive);
    // A hive file that exists but cannot be written is refused, as the folder would allow
    // replacing it.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return false;
    FolderLock lock(m_root);
    RegistryKeys keys = Read(hive);
    change(keys);
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << keys.Serialize();
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::string AutostartEntryPath()
{
    return ConfigHome() + "/autostart/Harbell.desktop";
}
