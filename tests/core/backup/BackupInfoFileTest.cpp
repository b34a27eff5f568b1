#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupInfoFile.h"
#include "core/backup/patch/ChangeList.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/backup/ArchiveTestSupport.h"

namespace {

std::string SaveWithToolkit(wxXmlNode* root)
{
    wxXmlDocument document;
    document.SetRoot(root);
    wxMemoryOutputStream out;
    EXPECT_TRUE(document.Save(out, 2));
    const wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
    return std::string(static_cast<const char*>(buffer->GetBufferStart()), out.GetSize());
}

wxXmlNode* FileElement(const char* name, const char* checksum, const char* size)
{
    auto* file = new wxXmlNode(wxXML_ELEMENT_NODE, "File");
    file->AddAttribute("name", wxString::FromUTF8(name));
    file->AddAttribute("checksum", checksum);
    if (size)
        file->AddAttribute("size", size);
    return file;
}

Job HeaderJob()
{
    Job job;
    job.Title = wxString::FromUTF8("Ünï & \"Docs\" <1>\tx");
    job.BackupSources.push_back({SourceKind::Folder, "/home/u/My Docs/"});
    job.BackupSources.push_back({SourceKind::File, wxString::FromUTF8("/home/u/ファイル.txt")});
    job.BackupSources.push_back({SourceKind::Unknown, "/gone"});
    return job;
}

TEST(BackupInfoWriterTest, StreamsExactlyWhatTheToolkitWritesForTheSameDocument)
{
    TempDir temp;
    const wxDateTime created(31, wxDateTime::Jan, 2020, 23, 59, 59);
    for (const bool withSources : {true, false}) {
        SCOPED_TRACE(withSources);
        Job job = HeaderJob();
        if (!withSources)
            job.BackupSources.clear();

        BackupInfoWriter writer;
        const fs::path path = temp / ".harbellinfo";
        ASSERT_TRUE(writer.Open(Wx(path), job, "Full", created));
        writer.AddFile(wxString::FromUTF8("Sub/Deeper/ä&b.txt"), 0xdeadbeef, 12);
        writer.AddFile("e", 0, 0);
        writer.AddFile("nosize", 0x1234, std::nullopt);
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(writer.GetFileCount(), 3u);

        wxXmlNode* root = CreateBackupInfoRoot(job, "Full", created);
        wxXmlNode* last = root->GetChildren();
        while (last->GetNext())
            last = last->GetNext();
        for (wxXmlNode* file : {FileElement("Sub\\Deeper\\ä&b.txt", "deadbeef", "12"), FileElement("e", "00000000", "0"),
                                FileElement("nosize", "00001234", nullptr)}) {
            root->InsertChildAfter(file, last);
            last = file;
        }
        EXPECT_EQ(ReadFile(path), SaveWithToolkit(root));
    }
}

// The stored words of the sources stay the same whatever language the program shows.
TEST(BackupInfoWriterTest, SourceKindsAreStoredInTheSameWordsInEveryLanguage)
{
    TempDir temp;
    const fs::path catalogue = temp / "locales" / "de" / "kinds.mo";
    fs::create_directories(catalogue.parent_path());
    const ToolResult made = RunTool({"msgfmt", "-o", catalogue.string(), "-"},
                                    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                    "msgid \"File\"\nmsgstr \"Datei\"\nmsgid \"Folder\"\nmsgstr \"Ordner\"\n"
                                    "msgid \"Unknown\"\nmsgstr \"Unbekannt\"\n");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(Wx(temp / "locales"));
    auto* translations = new wxTranslations;
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("kinds"));
    wxTranslations::Set(translations);
    const bool translated = wxGetTranslation("Folder") == "Ordner";

    BackupInfoWriter writer;
    const fs::path path = temp / ".harbellinfo";
    const bool opened = writer.Open(Wx(path), HeaderJob(), "Full", wxDateTime(31, wxDateTime::Jan, 2020, 23, 59, 59));
    const bool closed = opened && writer.Close();
    wxTranslations::Set(nullptr);
    ASSERT_TRUE(translated) << "the catalogue is in use while the file is written";
    ASSERT_TRUE(closed);
    const std::string xml = ReadFile(path);
    for (const char* stored : {"<Source Type=\"Folder\"", "<Source Type=\"File\"", "<Source Type=\"Unknown\""})
        EXPECT_NE(xml.find(stored), std::string::npos) << stored << " in\n" << xml;
}

TEST(BackupInfoWriterTest, StreamsAChangeBackupAsItsDocumentWouldBeSaved)
{
    // The differential and incremental side: parent, File records without sizes, then
    // change-list groups, streamed and built as a document, byte for byte.
    TempDir temp;
    const Job job = HeaderJob();
    const wxDateTime created(4, wxDateTime::Jul, 2021, 9, 5, 3);
    const wxString parent = wxString::FromUTF8("/backups/_fÜnï_01-07-2021-09-05-03.zip");
    std::vector<ChangeList> groups(3);
    groups[0].AddPatchedFile(wxString::FromUTF8("Sub/ä&b.txt"));
    groups[0].AddPatchedFile("c.bin");
    groups[1].AddAddedFile("new <1>.txt");
    groups[1].AddDeletedFile("gone\"quoted\".txt");
    groups[2].AddAddedFolder("Empty/Folder");
    groups[2].AddDeletedFolder("Old");

    BackupInfoWriter writer;
    const fs::path path = temp / ".harbellinfo";
    ASSERT_TRUE(writer.Open(Wx(path), job, "Differential", created, parent));
    writer.AddFile(wxString::FromUTF8("Sub/ä&b.txt"), 0xdeadbeef, std::nullopt);
    writer.AddFile("new <1>.txt", 7, std::nullopt);
    for (const ChangeList& group : groups) {
        wxXmlNode holder(wxXML_ELEMENT_NODE, "BackupInfo");
        group.AppendTo(&holder);
        writer.AddElements(holder);
    }
    writer.AddElements(wxXmlNode(wxXML_ELEMENT_NODE, "BackupInfo"));  // an empty group writes nothing
    ASSERT_TRUE(writer.Close());

    wxXmlNode* root = CreateBackupInfoRoot(job, "Differential", created, parent);
    wxXmlNode* last = root->GetChildren();
    while (last->GetNext())
        last = last->GetNext();
    const auto append = [&](wxXmlNode* node) {
        root->InsertChildAfter(node, last);
        last = node;
    };
    append(FileElement("Sub\\ä&b.txt", "deadbeef", nullptr));
    append(FileElement("new <1>.txt", "00000007", nullptr));
    for (const ChangeList& group : groups) {
        wxXmlNode holder(wxXML_ELEMENT_NODE, "BackupInfo");
        group.AppendTo(&holder);
        while (wxXmlNode* child = holder.GetChildren()) {
            holder.RemoveChild(child);
            append(child);
        }
    }
    const std::string expected = SaveWithToolkit(root);
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_NE(expected.find("AssociatedParentBackup"), std::string::npos);
}

TEST(BackupInfoWriterTest, HeaderWithParentForChangeArchives)
{
    const std::string xml =
        SaveWithToolkit(CreateBackupInfoRoot(HeaderJob(), "Incremental", wxDateTime(4, wxDateTime::Jul, 2021, 9, 5, 3),
                                             "/backups/x.zip.aes"));
    EXPECT_NE(xml.find("  <BackupType Type=\"Incremental\"/>\n  <DateTime>\n"
                       "    <BackupCreatedOn Date=\"2021-07-04T09:05:03\"/>\n  </DateTime>\n"
                       "  <AssociatedParentBackup ParentBackup=\"/backups/x.zip.aes\"/>\n</BackupInfo>"),
              std::string::npos)
        << xml;
}

TEST(BackupInfoFileTest, DatesAndChecksumsInTheirStoredForms)
{
    const wxDateTime time(31, wxDateTime::Jan, 2020, 23, 59, 59);
    EXPECT_EQ(FormatInfoDate(time), "2020-01-31T23:59:59");
    const auto parsed = ParseInfoDate("2020-01-31T23:59:59");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, time);
    EXPECT_FALSE(ParseInfoDate("31/01/2020").has_value());
    EXPECT_FALSE(ParseInfoDate("").has_value());
    EXPECT_EQ(FormatChecksum(0), "00000000");
    EXPECT_EQ(FormatChecksum(0xABCDEF01u), "abcdef01");
    EXPECT_TRUE(IsXmlSafeText(wxString::FromUTF8("tab\tnew\nline ü 日本")));
    EXPECT_FALSE(IsXmlSafeText(wxString("bell\x07", 5)));
}

// Archives written by Python's zipfile, entries in the order given.
class InfoReadersTest : public ::testing::Test {
protected:
    InfoReadersTest() : m_useClock(m_clock) {}

    fs::path MakeZip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const fs::path path = m_temp / name;
        std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
        std::vector<std::string> argv = {Python(), "-c", "", path.string()};
        for (size_t i = 0; i < entries.size(); ++i) {
            script += "z.writestr(sys.argv[" + std::to_string(2 + 2 * i) + "], sys.argv[" + std::to_string(3 + 2 * i) +
                      "].encode())\n";
            argv.push_back(entries[i].first);
            argv.push_back(entries[i].second);
        }
        script += "z.close()\n";
        argv[2] = script;
        const ToolResult made = RunTool(argv);
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }

    static std::string Info(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo>\n" + body + "</BackupInfo>\n";
    }

    SandboxHome m_home;
    TempDir m_temp;
    FakeClock m_clock{wxDateTime(1, wxDateTime::Mar, 2026, 12, 0, 0)};
    ScopedInstance<Clock> m_useClock;
};

TEST_F(InfoReadersTest, ReaderTable)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;  // empty: not a zip at all
        const char* type;
        const char* parent;
        wxDateTime date;
    };
    const wxDateTime now = m_clock.Now();
    const wxDateTime date(31, wxDateTime::Jan, 2020, 23, 59, 59);
    const Case cases[] = {
        {"full backup",
         {{"a.txt", "a"},
          {".harbellinfo", Info("  <BackupType Type=\"Full\"/>\n  <DateTime><BackupCreatedOn Date=\"2020-01-31T23:59:59\"/>"
                                "</DateTime>\n")}},
         "Full", "", date},
        {"earlier version's names are not read",
         {{".harbellinfo", Info("<JobType Type=\"Full\"/><DateTime><JobCreationDate Date=\"2020-01-31T23:59:59\"/>"
                                "</DateTime>")}},
         "", "", now},
        {"first non-empty type and parent win",
         {{".harbellinfo",
           Info("<BackupType Type=\"\"/><BackupType Type=\"Incremental\"/><BackupType Type=\"Full\"/>"
                "<AssociatedParentBackup ParentBackup=\"\"/><AssociatedParentBackup ParentBackup=\"/b/p.zip\"/>")}},
         "Incremental", "/b/p.zip", now},
        {"the date of the last DateTime",
         {{".harbellinfo", Info("<DateTime><BackupCreatedOn Date=\"2019-05-05T05:05:05\"/></DateTime>"
                                "<DateTime><BackupCreatedOn Date=\"2020-01-31T23:59:59\"/></DateTime>")}},
         "", "", date},
        {"the first date of the last DateTime; a last one without a date reads as now",
         {{".harbellinfo", Info("<DateTime><BackupCreatedOn Date=\"2020-01-31T23:59:59\"/>"
                                "<BackupCreatedOn Date=\"2019-05-05T05:05:05\"/></DateTime>")}},
         "", "", date},
        {"a last DateTime without a date reads as now",
         {{".harbellinfo", Info("<DateTime><BackupCreatedOn Date=\"2020-01-31T23:59:59\"/></DateTime>"
                                "<DateTime><Other><BackupCreatedOn Date=\"2020-01-31T23:59:59\"/></Other></DateTime>")}},
         "", "", now},
        {"an unparsable date reads as now",
         {{".harbellinfo", Info("<DateTime><BackupCreatedOn Date=\"yesterday\"/></DateTime>")}}, "", "", now},
        {"the root information entry wins over a user's file of that name in a subfolder",
         {{"sub/.harbellinfo", Info("<BackupType Type=\"Differential\"/>")},
          {".harbellinfo", Info("<BackupType Type=\"Full\"/>")}},
         "Full", "", now},
        {"without a root entry, the first one in archive order",
         {{"a/.harbellinfo", Info("<BackupType Type=\"Incremental\"/>")},
          {"b/.harbellinfo", Info("<BackupType Type=\"Full\"/>")}},
         "Incremental", "", now},
        {"not XML", {{".harbellinfo", "this is not xml <"}}, "", "", now},
        {"no information entry", {{"a.txt", "a"}}, "", "", now},
        {"not a zip", {}, "", "", now},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path archive = m_temp / ("case" + std::to_string(++n) + ".zip");
        if (c.entries.empty())
            WriteFile(archive, "PK but not really a zip archive");
        else
            archive = MakeZip("case" + std::to_string(n) + ".zip", c.entries);
        EXPECT_EQ(BackupEngine::BackupTypeFromBackup(Wx(archive)), wxString(c.type));
        EXPECT_EQ(BackupEngine::ParentBackup(Wx(archive)), wxString(c.parent));
        EXPECT_EQ(BackupEngine::CreationDateFromBackup(Wx(archive)), c.date);
    }
    // Every reader cleaned up its work folder.
    const fs::path temp = m_home.Home() / "tmp" / "HarbellTemp";
    if (fs::exists(temp)) {
        EXPECT_TRUE(fs::is_empty(temp));
    }
}

TEST_F(InfoReadersTest, ExtractWritesBelowTheTargetOnly)
{
    const fs::path nested = MakeZip("nested.zip", {{"sub/.harbellinfo", "first"}, {".harbellinfo", "second"}});
    wxString extracted;
    ASSERT_TRUE(BackupEngine::ExtractFileFromBackup(Wx(nested), Wx(m_temp / "target"), extracted));
    EXPECT_EQ(extracted, Wx(m_temp / "target" / ".harbellinfo"));
    EXPECT_EQ(ReadFile(m_temp / "target" / ".harbellinfo"), "second");

    for (const char* hostile : {"../escaped/.harbellinfo", "/abs/.harbellinfo", "..\\up\\.harbellinfo"}) {
        SCOPED_TRACE(hostile);
        const fs::path target = m_temp / "deep" / "target";
        wxString out;
        // Beside a root entry the hostile one is never chosen; alone it gives nothing.
        const fs::path both = MakeZip("both.zip", {{hostile, "evil"}, {".harbellinfo", "fine"}});
        ASSERT_TRUE(BackupEngine::ExtractFileFromBackup(Wx(both), Wx(target), out));
        EXPECT_EQ(ReadFile(target / ".harbellinfo"), "fine");
        const fs::path archive = MakeZip("hostile.zip", {{hostile, "evil"}, {"a.txt", "a"}});
        EXPECT_FALSE(BackupEngine::ExtractFileFromBackup(Wx(archive), Wx(target), out));
        EXPECT_FALSE(fs::exists(m_temp / "deep" / "escaped"));
        EXPECT_FALSE(fs::exists(m_temp / "deep" / "up"));
        EXPECT_FALSE(fs::exists("/abs/.harbellinfo"));
    }
}

}  // namespace
