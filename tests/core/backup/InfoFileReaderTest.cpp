#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/backup/InfoFileReader.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/Formatting.h"
#include "core/common/Utf8.h"
#include "tests/support/TestSupport.h"

namespace {

// What the toolkit's document parser makes of the same bytes, walked as the readers did
// before they streamed: the root's children, a later File of a name replacing the earlier,
// names in today's stored form.
std::optional<std::vector<FileRecord>> ThroughDocument(const std::string& xml, wxString& type, wxString& parent)
{
    wxLogNull quiet;
    wxMemoryInputStream in(xml.data(), xml.size());
    wxXmlDocument document;
    if (!document.Load(in, "UTF-8") || !document.GetRoot())
        return std::nullopt;
    std::vector<FileRecord> records;
    std::unordered_map<std::wstring, std::size_t> places;  // by name
    for (const wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (node->GetName() == "File") {
            FileRecord record{ReadStoredPath(*node, "name"), node->GetAttribute("checksum"),
                              StringToUInt64(node->GetAttribute("size"))};
            const auto [place, added] = places.emplace(record.Name.ToStdWstring(), records.size());
            if (added)
                records.push_back(record);
            else
                records[place->second] = record;
        } else if (node->GetName() == "BackupType" && type.empty()) {
            type = node->GetAttribute("Type");
        } else if (node->GetName() == "AssociatedParentBackup" && parent.empty()) {
            parent = node->GetAttribute("ParentBackup");
        }
    }
    return records;
}

}  // namespace

TEST(InfoFileReaderTest, ReadsWhatTheDocumentParserReads)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case kCases[] = {
        {"full backup",
         head + "<BackupInfo>\n  <JobName>Docs</JobName>\n  <BackupType Type=\"Full\"/>\n"
                "  <File name=\"a.txt\" checksum=\"0000abcd\" size=\"12\"/>\n"
                "  <File name=\"sub\\b &amp; c.txt\" checksum=\"ffffffff\" size=\"18446744073709551615\"/>\n"
                "</BackupInfo>\n"},
        {"change backup with a parent and a change list",
         head + "<BackupInfo><BackupType Type=\"\"/><BackupType Type=\"Incremental\"/>"
                "<AssociatedParentBackup ParentBackup=\"/b/_fJob.zip\"/>"
                "<File name=\"x\" checksum=\"1\"/><FilesToBePatched><File name=\"nested\" checksum=\"2\"/>"
                "</FilesToBePatched></BackupInfo>"},
        {"repeated names keep the first place and the last values",
         "<BackupInfo><File name=\"b\" checksum=\"1\" size=\"1\"/><File name=\"a\" checksum=\"2\"/>"
         "<File name=\"b\" checksum=\"3\" size=\"x\"/></BackupInfo>"},
        {"names beyond ASCII, entities and normalised white space",
         head + "<BackupInfo><File name=\"caf\xc3\xa9/\xe2\x82\xac &#x1F600;\" checksum=\" 12\tab \"/>"
                "<File name=\"line&#10;break\" checksum=\"a\nb\"/></BackupInfo>"},
        {"no File at all", "<BackupInfo/>"},
        {"another root name", "<Other><File name=\"f\" checksum=\"c\"/></Other>"},
        {"cut short", head + "<BackupInfo><File name=\"a\" checksum=\"1\"/>"},
        {"not XML", "this is not a document"},
        {"empty", ""},
        {"two roots", "<BackupInfo/><BackupInfo/>"},
        {"bytes that are not UTF-8", "<BackupInfo><File name=\"\xff\xfe\" checksum=\"1\"/></BackupInfo>"},
        {"escaped names, and a '%' of an older name",
         "<BackupInfo><File name=\"a%5Cb%09%E9\" checksum=\"1\" names=\"escaped\"/>"
         "<File name=\"100%41\\x\" checksum=\"2\"/><File name=\"100%2541\\x\" checksum=\"3\" names=\"escaped\"/>"
         "</BackupInfo>"},
    };
    TempDir temp;
    // Long documents hand their records to a thread of the reader's own a batch at a time:
    // the same cases behind records enough that their first record ends a batch or to fill
    // several, some of the filler names repeated later by the case.
    for (const Case& c : kCases) {
        for (const int filler : {0, 2046, 5000}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(filler);
            std::string xml = c.xml;
            if (const std::size_t first = xml.find("<File"); filler > 0 && first != std::string::npos) {
                std::string records;
                for (int i = 0; i < filler; ++i)
                    records += "<File name=\"" + std::string(i % 3 ? "fill\\" : "fill \xc3\xa9\\") + std::to_string(i) +
                               "\" checksum=\"" + std::to_string(i) + "\" size=\"" + std::to_string(i) + "\"/>";
                records += "<File name=\"fill\\1\" checksum=\"again\" size=\"7\"/>";
                xml.insert(first, records);
            }
            wxString type, parent;
            const std::optional<std::vector<FileRecord>> expected = ThroughDocument(xml, type, parent);

            const fs::path path = temp.Path() / "info.xml";
            WriteFile(path, xml);
            const std::optional<InfoFileContents> read = InfoFileReader::ReadFile(FromFsPath(path));
            ASSERT_EQ(read.has_value(), expected.has_value());
            if (!read)
                continue;
            EXPECT_EQ(read->Type, type);
            EXPECT_EQ(read->Parent, parent);
            ASSERT_EQ(read->Files.size(), expected->size());
            for (std::size_t i = 0; i < expected->size(); ++i) {
                const FileRecord record = read->Files[i];
                EXPECT_EQ(record.Name, (*expected)[i].Name) << i;
                EXPECT_EQ(record.Checksum, (*expected)[i].Checksum) << i;
                EXPECT_EQ(record.Size, (*expected)[i].Size) << i;
                EXPECT_EQ(read->Files.Find(record.Name), i);
            }
            EXPECT_FALSE(read->Files.Find("no such record"));
        }
    }

    // Each form names its file: the older name with a '%' and the escaped one are one file.
    const std::string both = "<BackupInfo><File name=\"dir\\100%41\" checksum=\"1\"/>"
                             "<File name=\"tab%09\\a%5Cb\" checksum=\"2\" names=\"escaped\"/></BackupInfo>";
    WriteFile(temp.Path() / "info.xml", both);
    const std::optional<InfoFileContents> read = InfoFileReader::ReadFile(FromFsPath(temp.Path() / "info.xml"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Files.size(), 2u);
    EXPECT_EQ(FromStoredPath(read->Files[0].Name), "dir/100%41");
    EXPECT_EQ(FromStoredPath(read->Files[1].Name), "tab\t/a\\b");
    EXPECT_EQ(read->Files.Find(ToStoredPath("dir/100%41")), 0u);
    EXPECT_EQ(read->Files.Find(ToStoredPath("tab\t/a\\b")), 1u);
    EXPECT_FALSE(InfoFileReader::ReadFile(FromFsPath(temp.Path() / "absent.xml")));
    EXPECT_FALSE(InfoFileReader::ReadFile(FromFsPath(temp.Path())));
}

TEST(InfoFileReaderTest, ADocumentFedInPiecesReadsAsAWhole)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo>\n";
    constexpr int kFiles = 20000;
    for (int i = 0; i < kFiles; ++i)
        xml += "  <File name=\"d" + std::to_string(i % 40) + "\\\xc3\xa4 " + std::to_string(i) +
               ".txt\" checksum=\"" + std::to_string(10000000 + i) + "\" size=\"" + std::to_string(i) + "\"/>\n";
    xml += "</BackupInfo>\n";
    for (const std::size_t piece : {std::size_t{3}, std::size_t{7}, std::size_t{4096}, xml.size()}) {
        SCOPED_TRACE(piece);
        InfoFileReader reader;
        for (std::size_t at = 0; at < xml.size(); at += piece)
            ASSERT_TRUE(reader.Feed(xml.data() + at, std::min(piece, xml.size() - at)));
        ASSERT_TRUE(reader.Finish());
        const FileRecords& files = reader.Contents().Files;
        ASSERT_EQ(files.size(), static_cast<std::size_t>(kFiles));
        for (const int i : {0, 1, kFiles / 2, kFiles - 1}) {
            const wxString name = wxString::FromUTF8("d" + std::to_string(i % 40) + "\\\xc3\xa4 " + std::to_string(i) + ".txt");
            ASSERT_EQ(files.Find(name), static_cast<std::size_t>(i));
            EXPECT_EQ(files[i].Checksum, wxString::Format("%d", 10000000 + i));
            EXPECT_EQ(files[i].Size, static_cast<uint64_t>(i));
        }
    }
}
