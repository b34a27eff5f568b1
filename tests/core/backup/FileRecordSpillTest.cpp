#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/backup/InfoFileReader.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "tests/support/TestSupport.h"

namespace {

struct Expected {
    std::string name;
    std::string checksum;
    std::uint64_t size = 0;
};

// A document and the records it must read as: document order, a later File of a name
// replacing the earlier in place. Names differ only in case or in Unicode normalisation,
// repeat across and within runs, and some are long enough to span cache blocks.
struct Document {
    std::string xml;
    std::vector<Expected> records;
};

Document MakeDocument(int files)
{
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i)
        names.push_back("d" + std::to_string(i % 7) + "\\f" + std::to_string(i) + ".txt");
    names.insert(names.begin() + files / 3, {"Case.txt", "case.txt", "CASE.TXT"});
    names.insert(names.begin() + files / 2, {"caf\xc3\xa9", "cafe\xcc\x81", "\xe2\x82\xac " + std::string(300, 'x')});
    // Repeats: of the very first name, of a neighbour, of a far name, of the last, twice over.
    const std::vector<std::string> repeats = {names.front(), names[files / 2 + 1], names[files / 4],
                                              names.back(), names.front(), "cafe\xcc\x81", "case.txt"};
    std::vector<std::string> order = names;
    order.insert(order.begin() + files / 4 + 1, names[files / 4]);  // at once after itself
    order.insert(order.end(), repeats.begin(), repeats.end());

    Document document;
    document.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo>\n";
    std::map<std::string, std::size_t> place;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Expected record{order[i], std::to_string(10000000 + i), i * 3};
        document.xml += "<File name=\"" + record.name + "\" checksum=\"" + record.checksum + "\" size=\"" +
                        std::to_string(record.size) + "\" names=\"escaped\"/>\n";
        const auto [at, fresh] = place.emplace(record.name, document.records.size());
        if (fresh)
            document.records.push_back(record);
        else
            document.records[at->second] = record;
    }
    document.xml += "</BackupInfo>\n";
    return document;
}

std::optional<InfoFileContents> Read(const std::string& xml)
{
    InfoFileReader reader;
    for (std::size_t at = 0; at < xml.size(); at += 1000)
        if (!reader.Feed(xml.data() + at, std::min<std::size_t>(1000, xml.size() - at)))
            return std::nullopt;
    if (!reader.Finish())
        return std::nullopt;
    return std::move(reader.Contents());
}

void ExpectRecords(const FileRecords& files, const std::vector<Expected>& expected)
{
    ASSERT_EQ(files.size(), expected.size());
    std::size_t i = 0;
    for (const FileRecord& record : files) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(record.Name.utf8_string(), expected[i].name) << i;
        EXPECT_EQ(record.Checksum.utf8_string(), expected[i].checksum) << i;
        EXPECT_EQ(record.Size, expected[i].size) << i;
        ++i;
    }
    EXPECT_EQ(i, expected.size());
    // In order (the next record is guessed), backwards and by strides (it is not).
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(files.Find(wxString::FromUTF8(expected[k].name)), k) << expected[k].name;
    for (std::size_t k = expected.size(); k-- > 0;)
        EXPECT_EQ(files.Find(wxString::FromUTF8(expected[k].name)), k) << expected[k].name;
    for (std::size_t k = 0; k < expected.size(); k += 37) {
        EXPECT_EQ(files[k].Name.utf8_string(), expected[k].name);
        EXPECT_EQ(files.Find(wxString::FromUTF8(expected[(k * 7919) % expected.size()].name)),
                  (k * 7919) % expected.size());
    }
    for (const char* missing : {"", "d0", "d0\\f0.tx", "d0\\f0.txt ", "case.TXT", "Caf\xc3\xa9", "no such record"})
        EXPECT_FALSE(files.Find(wxString::FromUTF8(missing))) << missing;
}

// The scratch folders made while it lives go into a folder of its own.
class ScratchWatch {
public:
    ScratchWatch() : m_scope((CreateTempWorkFolder(m_parent), m_parent)) {}
    ~ScratchWatch() { RemoveFolderTree(m_parent); }
    std::size_t Count() const
    {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(ToFsBytes(m_parent)))
            ++count;
        return count;
    }

private:
    wxString m_parent;
    ScopedScratchParent m_scope;
};

// Tiny limits drive every record to disk: runs of a few pairs, blocks of a few pairs and
// a cache of a block or two, so that reads span blocks and evict one another.
const FileRecordLimits kSpilled[] = {
    {0, 3, 16, 1},
    {0, 1, 48, 2},
    {500, 7, 64, 3},
    {0, 1000, 4096, 64},
    {0, 4500, 4096, 64},  // runs larger than the write buffer
};

}  // namespace

TEST(FileRecordSpillTest, SpilledRecordsReadAsTheInMemoryOnes)
{
    for (const int files : {1, 40, 1500, 6000}) {
        SCOPED_TRACE(files);
        const Document document = MakeDocument(files);
        {
            const std::optional<InfoFileContents> inMemory = Read(document.xml);
            ASSERT_TRUE(inMemory);
            ExpectRecords(inMemory->Files, document.records);
        }
        for (const FileRecordLimits& limits : kSpilled) {
            SCOPED_TRACE(testing::Message() << "runs " << limits.runEntries << ", blocks " << limits.blockBytes);
            const ScratchWatch scratch;
            const ScopedFileRecordLimits tiny(limits);
            {
                std::optional<InfoFileContents> spilled = Read(document.xml);
                ASSERT_TRUE(spilled);
                EXPECT_EQ(scratch.Count(), 1u);  // the records are on disk
                ExpectRecords(spilled->Files, document.records);
                // Moved, the records keep their folder; it goes with them.
                FileRecords moved = std::move(spilled->Files);
                ExpectRecords(moved, document.records);
                EXPECT_EQ(scratch.Count(), 1u);
            }
            EXPECT_EQ(scratch.Count(), 0u);
        }
    }
}

TEST(FileRecordSpillTest, SpilledRecordsAreReadOnSeveralThreadsAtOnce)
{
    const Document document = MakeDocument(3000);
    // A cache of one lock, and one split into shards of two blocks each.
    for (const FileRecordLimits& limits : {FileRecordLimits{0, 64, 256, 8}, FileRecordLimits{0, 64, 64, 96}}) {
        SCOPED_TRACE(testing::Message() << "cache blocks " << limits.cacheBlocks);
        const ScratchWatch scratch;
        const ScopedFileRecordLimits tiny(limits);
        const std::optional<InfoFileContents> spilled = Read(document.xml);
        ASSERT_TRUE(spilled);
        const FileRecords& files = spilled->Files;
        std::vector<std::size_t> wrong(4, 0);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < wrong.size(); ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t k = 0; k < document.records.size(); ++k) {
                    const std::size_t i = t % 2 ? k : (k * 7919 + t) % document.records.size();
                    const Expected& expected = document.records[i];
                    const FileRecord record = files[i];
                    if (files.Find(wxString::FromUTF8(expected.name)) != i ||
                        record.Name.utf8_string() != expected.name ||
                        record.Checksum.utf8_string() != expected.checksum || record.Size != expected.size)
                        ++wrong[t];
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong, std::vector<std::size_t>(4, 0));
    }
}

TEST(FileRecordSpillTest, TheScratchFolderGoesWithABrokenDocumentOrAFullDisk)
{
    const Document document = MakeDocument(500);
    const ScratchWatch scratch;
    const ScopedFileRecordLimits tiny({0, 3, 16, 1});
    TempDir temp;
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case kCases[] = {
        {"cut short", document.xml.substr(0, document.xml.size() - 20)},
        {"damaged after many records", document.xml.substr(0, document.xml.size() / 2) + "<File name=\"" +
                                           document.xml.substr(document.xml.size() / 2)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFile(temp.Path() / "info.xml", c.xml);
        EXPECT_FALSE(InfoFileReader::ReadFile(FromFsPath(temp.Path() / "info.xml")));
        EXPECT_FALSE(Read(c.xml));
        EXPECT_EQ(scratch.Count(), 0u);
    }
    // Records that cannot all be written (a full disk) read as no information file.
    {
        const Document large = MakeDocument(6000);
        const FileSizeLimit full(16 << 10);
        ASSERT_TRUE(full.Ok());
        EXPECT_FALSE(Read(large.xml));
    }
    EXPECT_EQ(scratch.Count(), 0u);
    // A whole one through the same path still reads.
    WriteFile(temp.Path() / "info.xml", document.xml);
    const std::optional<InfoFileContents> whole = InfoFileReader::ReadFile(FromFsPath(temp.Path() / "info.xml"));
    ASSERT_TRUE(whole);
    ExpectRecords(whole->Files, document.records);
}
