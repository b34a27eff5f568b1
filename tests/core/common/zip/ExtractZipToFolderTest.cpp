#include <gtest/gtest.h>

#include "core/common/Utf8.h"
#include "core/common/zip/ExtractZipToFolder.h"
#include "tests/core/common/zip/ZipTestTools.h"

namespace {

TEST(ExtractZipToFolderTest, UnpacksFoldersAndFilesAndSkipsClimbingEntries)
{
    TempDir temp;
    const fs::path archive = temp / "in.zip";
    const ToolResult made = RunPython(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('dir/', b'')
    z.writestr('dir/x.txt', b'x content')
    evil = zipfile.ZipInfo('..\\evil.txt')
    evil.create_system = 0  # made on Windows, where a backslash separates
    z.writestr(evil, b'evil')
    z.writestr('empty/', b'')
)",
                                      {archive.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    WriteFile(temp / "out/old.txt", "kept");
    WriteFile(temp / "out/dir/x.txt", "replaced");

    const ZipExtractResult extracted = ExtractZipToFolder(FromFsPath(archive), FromFsPath(temp / "out/"));
    EXPECT_EQ(extracted.status.code, ZipErrorCode::UnsafeName);
    ASSERT_EQ(extracted.failures.size(), 1u);
    EXPECT_EQ(extracted.failures[0].name, "..\\evil.txt");
    EXPECT_EQ(extracted.succeeded, 3u);
    ExpectTree(temp / "out", {{"old.txt", "kept"}, {"dir/x.txt", "x content"}, {"empty/", ""}});
    EXPECT_FALSE(fs::exists(temp / "evil.txt"));
}

TEST(ExtractZipToFolderTest, CreatesMissingFoldersAndReportsMissingArchives)
{
    TempDir temp;
    const fs::path archive = temp / "in.zip";
    ASSERT_EQ(RunPython("import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').writestr('a/b/c.txt', 'c')",
                        {archive.string()})
                  .exitCode,
              0);
    const ZipExtractResult result = ExtractZipToFolder(FromFsPath(archive), FromFsPath(temp / "new/deep"));
    EXPECT_TRUE(result.status.Ok());
    ExpectTree(temp / "new/deep", {{"a/b/c.txt", "c"}});

    const ZipExtractResult missing = ExtractZipToFolder(FromFsPath(temp / "missing.zip"), FromFsPath(temp / "m"));
    EXPECT_EQ(missing.status.code, ZipErrorCode::OpenFailed);
    EXPECT_TRUE(fs::is_directory(temp / "m")) << "the folder is created first";
}

}  // namespace
