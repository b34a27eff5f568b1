#pragma once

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

// Relative path -> content. A path ending in '/' is an empty folder.
using TestTree = std::map<std::string, std::string>;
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
