#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A registry of Harbell's own that stands in for the system registry: hives of keys,
// each key holding named string values ("" names the key's default value). Key paths use
// '\' between names and are compared without regard to ASCII case.
enum class RegistryHive { ClassesRoot, CurrentUser, LocalMachine };

class RegistryKeys {
public:
    bool HasKey(const std::string& path) const;
    void CreateKey(const std::string& path);  // and every missing parent
    void SetValue(const std::string& path, const std::string& name, const std::string& data);  // creates the key
    std::optional<std::string> GetValue(const std::string& path, const std::string& name) const;
    void DeleteValue(const std::string& path, const std::string& name);  // a missing value is no error
    void DeleteTree(const std::string& path);                            // the key and all below it
    std::vector<std::string> SubKeys(const std::string& path) const;     // names of the direct subkeys
    bool Empty() const { return m_keys.empty(); }

    // The text form kept in a hive file:  [key path]  then  "name"="data"  lines ("@" for
    // the default value); '\\', '"' and line breaks are escaped inside quotes.
    std::string Serialize() const;
    static RegistryKeys Parse(const std::string& text);  // lines it cannot read are skipped

private:
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, std::map<std::string, std::string>, CaseLess> m_keys;
};

// The hives as files HKCR.reg, HKCU.reg and HKLM.reg in one folder:
// $HARBELL_REGISTRY_ROOT when set, else $XDG_CONFIG_HOME/Harbell3/registry
// ($HOME/.config when XDG_CONFIG_HOME is not absolute). A change is a read, change and
// atomic replace under a file lock in that folder, so processes do not lose each
// other's changes. Tests point it at a folder of their own rather than a fake. Any thread.
class FileRegistry {
public:
    explicit FileRegistry(std::string root = DefaultRoot());
    static std::string DefaultRoot();

    const std::string& Root() const { return m_root; }
    std::string HivePath(RegistryHive hive) const;
    // The hive's keys; empty when it has no file.
    RegistryKeys Read(RegistryHive hive) const;
    // Runs `change` on the hive and writes the result back. False when the hive cannot be
    // written (no access to the folder or the file): the hive is then unchanged.
    bool Update(RegistryHive hive, const std::function<void(RegistryKeys&)>& change);

private:
    std::string m_root;
};

// Where a user's autostart of the forwarder is recorded: this value in CurrentUser, and
// the desktop's autostart entry (AutostartEntryPath()).
constexpr const char* kAutostartKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kAutostartValue = "Harbell";
// $XDG_CONFIG_HOME/autostart/Harbell.desktop ($HOME/.config when not absolute).
std::string AutostartEntryPath();
