#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A fresh folder under the build's temp area, removed with its contents at scope end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }
    std::string Str() const { return m_path.string(); }

private:
    fs::path m_path;
};

// A folder (made when missing) that nothing can be written into for the scope, its contents
// kept: bound read-only onto itself when the test runs as root (permission bits would not
// stop root), its write permission taken away otherwise. Ready() is false when neither
// could be had.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Ready() const { return m_ready; }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
    bool m_mounted = false;
    bool m_ready = false;
};

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and TMPDIR at a temp
// folder for the scope, so data folders, key files and scratch folders never touch
// the real user's. Restores the previous values afterwards.
class SandboxHome {
public:
    SandboxHome();
    ~SandboxHome();
    const fs::path& Home() const { return m_dir.Path(); }

private:
    TempDir m_dir;
    std::map<std::string, std::optional<std::string>> m_saved;
};

void WriteFile(const fs::path& path, const std::string& content);  // creates parent folders
std::string ReadFile(const fs::path& path);                          // throws when missing
std::string RandomBytes(std::size_t size, std::uint32_t seed);       // deterministic
// A well-formed XML document: the root element holding `depth` levels of nested <a>
// elements (300,000 levels take some 2 MB).
std::string NestedXml(const std::string& root, std::size_t depth);

// Relative path -> content. A path ending in '/' is an empty folder.
using TestTree = std::map<std::string, std::string>;
// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

void WriteTree(const fs::path& root, const TestTree& tree);
TestTree ReadTree(const fs::path& root);  // every file and empty folder below root
void ExpectTree(const fs::path& root, const TestTree& expected);  // gtest EXPECTs

struct ToolResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};
// Runs a tool (unzip, 7z, python3 ...) with an argument vector, no shell.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& input = {});
bool HaveTool(const std::string& name);  // on PATH
// Debian's python3 (has python3-cryptography); tests use it for independent checks.
std::string Python();

// Points the debug log (HARBELL_DEBUG_LOG) at a file for the scope.
class DebugLogFile {
public:
    DebugLogFile();
    ~DebugLogFile();
    DebugLogFile(const DebugLogFile&) = delete;
    DebugLogFile& operator=(const DebugLogFile&) = delete;
    std::string Text() const;  // empty when nothing was logged

private:
    TempDir m_dir;
    fs::path m_path;
    std::optional<std::string> m_saved;
};

// Makes the kernel refuse writes to regular files past `bytes` with EFBIG (as a full
// disk would, even to root), for the scope and for every thread of the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return m_ok; }  // the limit is in force

private:
    rlimit m_saved{};
    sighandler_t m_oldHandler = SIG_DFL;
    bool m_ok = false;
};

// Takes root's override of permission bits (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) from
// the calling thread and every thread it starts within the scope, so that a file at mode
// 000 cannot be opened, as for any other user; gives it back at scope end. Does nothing
// for a user who has no such override.
class ScopedNoPermissionOverride {
public:
    ScopedNoPermissionOverride();
    ~ScopedNoPermissionOverride();
    ScopedNoPermissionOverride(const ScopedNoPermissionOverride&) = delete;
    ScopedNoPermissionOverride& operator=(const ScopedNoPermissionOverride&) = delete;

private:
    std::uint32_t m_savedEffective = 0;
    bool m_changed = false;
};

// Makes `path` a regular file with `content` that cannot be opened for reading within a
// ScopedNoPermissionOverride (mode 000).
void WriteUnreadableFile(const fs::path& path, const std::string& content = "locked");

// Installs a message catalogue for the scope that shows each English text of `texts` as
// its translation, as a user's interface language would; other texts stay English.
class ScopedTranslations {
public:
    explicit ScopedTranslations(const std::map<std::string, std::string>& texts);
    ~ScopedTranslations();
    ScopedTranslations(const ScopedTranslations&) = delete;
    ScopedTranslations& operator=(const ScopedTranslations&) = delete;
};
