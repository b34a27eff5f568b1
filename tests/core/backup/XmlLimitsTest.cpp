#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/xml/xml.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/ChainRebuilder.h"
#include "core/backup/InfoFileReader.h"
#include "core/backup/patch/ChangeList.h"
#include "core/backup/patch/PatchInfo.h"
#include "core/backup/patch/XmlFile.h"
#include "core/common/Utf8.h"
#include "tests/support/TestSupport.h"

namespace {

// A zip archive holding `info` as its information file, written by Python's zipfile.
fs::path ArchiveWithInfo(const TempDir& dir, const std::string& name, const std::string& info)
{
    const fs::path infoFile = dir / (name + ".info");
    const fs::path archive = dir / name;
    WriteFile(infoFile, info);
    const ToolResult made = RunTool({"/usr/bin/python3", "-c",
                                     "import sys, zipfile\n"
                                     "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                     "    z.write(sys.argv[2], '.harbellinfo')\n",
                                     archive.string(), infoFile.string()});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return archive;
}

std::string InfoDocument(const std::string& files)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HarbellBackup><BackupType Type=\"Full\"/>" + files +
           "</HarbellBackup>\n";
}

// Every reader of a backup's XML refuses a document 300,000 levels deep as damaged
// instead of building a tree whose deletion overflows the stack, and still reads a
// sound document of the same kind.
TEST(BackupXmlLimits, EveryReaderRefusesADeepDocument)
{
    TempDir dir;
    const std::string deep = NestedXml("HarbellBackup", 300000);
    const std::string sound = InfoDocument("<File name=\"a.txt\" checksum=\"0000abcd\" size=\"3\"/>");
    struct Reader {
        const char* name;
        std::function<bool(const std::string& document)> read;  // true when it read the document
    };
    const Reader kReaders[] = {
        {"information file, streamed",
         [&](const std::string& document) {
             WriteFile(dir / "info.xml", document);
             return InfoFileReader::ReadFile(wxString::FromUTF8((dir / "info.xml").string())).has_value();
         }},
        {"backup XML file",
         [&](const std::string& document) {
             WriteFile(dir / "doc.xml", document);
             wxXmlDocument read;
             return LoadXmlFile(wxString::FromUTF8((dir / "doc.xml").string()), read);
         }},
        {"change list",
         [&](const std::string& document) {
             WriteFile(dir / "changes.xml", document);
             const PatchResult<ChangeList> loaded = ChangeList::Load(wxString::FromUTF8((dir / "changes.xml").string()));
             return loaded.status.code != PatchError::InfoUnreadable;
         }},
        {"archive header",
         [&](const std::string& document) {
             return ReadBackupHeader(wxString::FromUTF8(ArchiveWithInfo(dir, "header.zip", document).string()))
                 .has_value();
         }},
        {"archive type",
         [&](const std::string& document) {
             return !BackupEngine::BackupTypeFromBackup(
                         wxString::FromUTF8(ArchiveWithInfo(dir, "type.zip", document).string()))
                         .empty();
         }},
    };
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        EXPECT_FALSE(reader.read(deep));
        EXPECT_TRUE(reader.read(sound));
    }
}

// A backup's header is read by streaming its information file: the first non-empty type
// and parent among the root's own children, and nothing at all from a document that is
// not well-formed, even when the header comes before the fault.
TEST(BackupXmlLimits, TheHeaderComesFromTheRootsChildrenOfAWellFormedDocument)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string body;
        bool reads;
        const char* type;
        const char* parent;
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HarbellBackup>";
    const Case kCases[] = {
        {"type and parent",
         head + "<BackupType Type=\"Incremental\"/><AssociatedParentBackup ParentBackup=\"/b/p.zip\"/>"
                "<File name=\"a\" checksum=\"1\" size=\"1\"/></HarbellBackup>",
         true, "Incremental", "/b/p.zip"},
        {"first non-empty wins", head + "<BackupType Type=\"\"/><BackupType Type=\"Differential\"/>"
                                        "<BackupType Type=\"Full\"/><AssociatedParentBackup ParentBackup=\"/x.zip\"/>"
                                        "<AssociatedParentBackup ParentBackup=\"/y.zip\"/></HarbellBackup>",
         true, "Differential", "/x.zip"},
        {"deeper elements do not count", head + "<Other><BackupType Type=\"Full\"/></Other>"
                                                "<BackupType Type=\"Incremental\"/></HarbellBackup>",
         true, "Incremental", ""},
        {"broken after the header", head + "<BackupType Type=\"Full\"/><File name=\"a\"></HarbellBackup>", false, "",
         ""},
        {"cut short", head + "<BackupType Type=\"Full\"/><File name=\"a\"/>", false, "", ""},
    };
    int made = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = ArchiveWithInfo(dir, "h" + std::to_string(made++) + ".zip", c.body);
        const std::optional<BackupHeader> header = ReadBackupHeader(wxString::FromUTF8(archive.string()));
        ASSERT_EQ(header.has_value(), c.reads);
        if (!header)
            continue;
        EXPECT_EQ(header->type.utf8_string(), c.type);
        EXPECT_EQ(header->parent.utf8_string(), c.parent);
    }
}

// Information files have no size limit: a million records, and a name far longer than
// one read, still come through.
TEST(BackupXmlLimits, LargeInformationFilesStillRead)
{
    TempDir dir;
    {
        std::string files;
        files.reserve(80u << 20);
        for (int i = 0; i < 1000000; ++i)
            files += "<File name=\"f\\" + std::to_string(i) + "\" checksum=\"0000abcd\" size=\"" + std::to_string(i) +
                     "\"/>\n";
        WriteFile(dir / "million.xml", InfoDocument(files));
    }
    const std::optional<InfoFileContents> million =
        InfoFileReader::ReadFile(wxString::FromUTF8((dir / "million.xml").string()));
    ASSERT_TRUE(million);
    ASSERT_EQ(million->Files.size(), 1000000u);
    EXPECT_EQ(million->Files[999999].Name, "f\\999999");
    EXPECT_EQ(million->Files[999999].Size, 999999u);

    const std::string longName(8 << 20, 'n');
    WriteFile(dir / "long.xml", InfoDocument("<File name=\"" + longName + "\" checksum=\"1\" size=\"2\"/><File name=\"b\"/>"));
    const std::optional<InfoFileContents> read = InfoFileReader::ReadFile(wxString::FromUTF8((dir / "long.xml").string()));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Files.size(), 2u);
    EXPECT_EQ(read->Files[0].Name.length(), longName.size());
    wxXmlDocument document;
    ASSERT_TRUE(LoadXmlFile(wxString::FromUTF8((dir / "long.xml").string()), document));
    EXPECT_EQ(document.GetRoot()->GetChildren()->GetNext()->GetAttribute("name").length(), longName.size());
}

}  // namespace
