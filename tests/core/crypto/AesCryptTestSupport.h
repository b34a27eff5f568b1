#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/string.h>

#include "core/crypto/AESCryptWorkerThreads.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

// The independent AES Crypt implementation the tests check against.
inline std::string AesCryptReference()
{
    return ProjectSourceDir() + "/tests/core/crypto/aescrypt_ref.py";
}

inline ToolResult RunReference(std::vector<std::string> args)
{
    args.insert(args.begin(), {Python(), AesCryptReference()});
    return RunTool(args);
}

// Many reference commands in one interpreter start; one result per command.
inline std::vector<ToolResult> RunReferenceBatch(const std::vector<std::vector<std::string>>& commands)
{
    std::string input;
    for (const auto& command : commands) {
        for (std::size_t i = 0; i < command.size(); ++i)
            input += (i ? "\t" : "") + command[i];
        input += "\n";
    }
    const ToolResult all = RunTool({Python(), AesCryptReference(), "batch"}, input);
    std::vector<ToolResult> results;
    std::istringstream lines(all.output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            break;
        results.push_back({std::stoi(line.substr(0, tab)), line.substr(tab + 1)});
    }
    if (all.exitCode != 0 || results.size() != commands.size())
        ADD_FAILURE() << "reference batch failed: " << all.output;
    results.resize(commands.size());
    return results;
}

inline wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// Every name in a folder, so a test can tell that no temporary file stayed behind.
inline std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
