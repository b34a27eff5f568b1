#include "tests/core/common/zip/ZipTestTools.h"

#include <gtest/gtest.h>
#include <zlib.h>

wxDateTime FixedTime()
{
    return wxDateTime(15, wxDateTime::Mar, 2024, 13, 45, 30);
}

ToolResult RunPython(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {Python(), "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

void ExpectToolsAccept(const fs::path& archive)
{
    const ToolResult unzip = RunTool({"unzip", "-t", "-q", archive.string()});
    EXPECT_EQ(unzip.exitCode, 0) << "unzip -t: " << unzip.output;

    const ToolResult python = RunPython(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1]) as z:\n"
        "    bad = z.testzip()\n"
        "    print('bad entry:', bad) if bad else print('ok')\n"
        "    sys.exit(1 if bad else 0)\n",
        {archive.string()});
    EXPECT_EQ(python.exitCode, 0) << "python testzip: " << python.output;

    if (!HaveTool("7z"))
        GTEST_SKIP() << "7z is not installed (scripts/deps.sh installs p7zip-full)";
    const ToolResult seven = RunTool({"7z", "t", "-bd", archive.string()});
    EXPECT_EQ(seven.exitCode, 0) << "7z t: " << seven.output;
    EXPECT_EQ(seven.output.find("Warnings"), std::string::npos) << "7z t: " << seven.output;
}

std::string PythonListing(const fs::path& archive)
{
    const ToolResult result = RunPython(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1]) as z:\n"
        "    for i in z.infolist():\n"
        "        sys.stdout.buffer.write(('%s\\t%d\\t%08x\\n' % (i.filename, i.file_size, i.CRC)).encode('utf-8', 'surrogateescape'))\n",
        {archive.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

uint32_t Crc(const std::string& content)
{
    return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const unsigned char*>(content.data()), content.size()));
}

std::vector<std::string> PathsOutside(const fs::path& root, const fs::path& allowed)
{
    std::vector<std::string> outside;
    const std::string prefix = allowed.string() + "/";
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        if (path != allowed.string() && path.rfind(prefix, 0) != 0)
            outside.push_back(path);
    }
    return outside;
}

std::string CodeName(const ZipStatus& status)
{
    return ZipErrorName(status.code);
}
