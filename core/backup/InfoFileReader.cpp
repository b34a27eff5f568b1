#include "core/backup/InfoFileReader.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <wx/log.h>

#include "core/backup/patch/ChangeList.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/Formatting.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "core/common/xml/ExpatFeeder.h"
#include "core/common/xml/XmlLoader.h"
#include "core/common/zip/ZipReader.h"

namespace {

wxString FromUtf8(std::string_view bytes)
{
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

const char* Attribute(const char** attributes, const char* name)
{
    for (const char** a = attributes; a[0]; a += 2)
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    return "";
}

// A name of an information file written before names were escaped, in today's form.
std::string FromLegacyName(const char* name)
{
    bool plain = true;
    for (const char* c = name; *c && plain; ++c)
        plain = *c >= 0x20 && *c < 0x7F && *c != '%';
    if (plain)
        return name;
    return FromLegacyStoredPath(wxString::FromUTF8(name)).utf8_string();
}

// A size attribute read as StringToUInt64 reads it; plain digits without the conversion.
std::uint64_t SizeOf(const char* text)
{
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; text[digits] >= '0' && text[digits] <= '9'; ++digits)
        value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    // Up to 19 digits cannot overflow.
    if (digits > 0 && digits <= 19 && text[digits] == 0)
        return value;
    return StringToUInt64(wxString::FromUTF8(text));
}

}  // namespace

FileRecords::FileRecords() : m_limits(CurrentFileRecordLimits()) {}
FileRecords::~FileRecords() = default;
FileRecords::FileRecords(FileRecords&&) noexcept = default;
FileRecords& FileRecords::operator=(FileRecords&&) noexcept = default;

std::size_t FileRecords::size() const
{
    return m_spill ? m_spill->Size() : m_records.size();
}

FileRecord FileRecords::operator[](std::size_t index) const
{
    FileRecord record;
    if (m_spill) {
        thread_local std::string name;
        thread_local std::string checksum;
        if (m_spill->Read(index, name, checksum, record.Size)) {
            record.Name = FromUtf8(name);
            record.Checksum = FromUtf8(checksum);
        }
        return record;
    }
    const Packed& packed = m_records[index];
    record.Name = FromUtf8(NameOf(packed));
    record.Checksum = FromUtf8({m_bytes.data() + packed.at + packed.nameLength, packed.checksumLength});
    record.Size = packed.size;
    return record;
}

bool FileRecords::ReadChecksum(std::size_t index, std::string& checksum) const
{
    if (m_spill) {
        thread_local std::string name;
        std::uint64_t size = 0;
        return m_spill->Read(index, name, checksum, size);
    }
    const Packed& packed = m_records[index];
    checksum.assign(m_bytes.data() + packed.at + packed.nameLength, packed.checksumLength);
    return true;
}

std::optional<std::size_t> FileRecords::FindBytes(std::string_view name) const
{
    if (m_spill)
        return m_spill->Find(name);
    std::optional<std::size_t> found;
    m_index.Find(Hash64(name), [&](std::uint32_t index) {
        if (NameOf(m_records[index]) != name)
            return false;
        found = index;
        return true;
    });
    return found;
}

std::optional<std::size_t> FileRecords::Find(const wxString& name) const
{
    const wxScopedCharBuffer utf8 = name.utf8_str();
    return FindBytes(std::string_view(utf8.data(), utf8.length()));
}

bool FileRecords::Intact() const
{
    return !m_spill || m_spill->Seal();
}

void FileRecords::Add(std::string_view name, std::string_view checksum, std::uint64_t size)
{
    if (m_spill) {
        m_spill->Add(name, checksum, size);
        return;
    }
    Packed packed;
    packed.at = m_bytes.size();
    packed.nameLength = static_cast<std::uint32_t>(name.size());
    packed.checksumLength = static_cast<std::uint32_t>(checksum.size());
    packed.size = size;
    m_bytes.append(name);
    m_bytes.append(checksum);
    // The replaced record's bytes stay behind: repeated names are rare.
    if (const std::optional<std::size_t> earlier = FindBytes(name)) {
        m_records[*earlier] = packed;
        return;
    }
    m_index.Insert(Hash64(name), static_cast<std::uint32_t>(m_records.size()));
    m_records.push_back(packed);
    // The packed record, its share of the index (at most half full) and the bytes.
    constexpr std::size_t kRecordCost = sizeof(Packed) + 2 * 16;
    if (!m_inMemoryOnly && m_bytes.size() + m_records.size() * kRecordCost > m_limits.memoryBytes)
        Spill();
}

void FileRecords::Spill()
{
    m_spill = FileRecordSpill::Create(m_limits);
    if (!m_spill) {
        // Without a scratch folder the records stay where they are, costing memory only.
        m_inMemoryOnly = true;
        return;
    }
    for (const Packed& packed : m_records)
        m_spill->Add(NameOf(packed), {m_bytes.data() + packed.at + packed.nameLength, packed.checksumLength},
                     packed.size);
    m_records = {};
    m_bytes = {};
    m_index.clear();
}

namespace {

// A File element's attributes as the parser met them.
struct PendingFile {
    std::string name;
    std::string checksum;
    std::string size;
    bool escaped = false;
};

// File records made into FileRecords on a thread of their own while the parser reads on,
// in document order. Batches start the thread once a document proves long; a short one is
// added by the caller at the end. At most kMaxQueued batches wait, so memory stays bounded.
class FileAdder {
public:
    explicit FileAdder(FileRecords& files) : m_files(files) {}
    ~FileAdder() { Finish(); }
    FileAdder(const FileAdder&) = delete;
    FileAdder& operator=(const FileAdder&) = delete;

    void Add(const char* name, bool escaped, const char* checksum, const char* size)
    {
        if (m_batch.empty())
            m_batch.reserve(kBatch);
        m_batch.push_back({name, checksum, size, escaped});
        if (m_batch.size() >= kBatch)
            Hand();
    }
    // Every record added (the thread ended); false when adding failed.
    bool Finish()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_closed = true;
            }
            m_wake.notify_all();
            m_thread.join();
        }
        std::vector<PendingFile> rest = std::move(m_batch);
        m_batch.clear();
        AddAll(rest);
        return !m_failed;
    }

private:
    static constexpr std::size_t kBatch = 2048;
    static constexpr std::size_t kMaxQueued = 4;

    void Hand()
    {
        if (!m_thread.joinable() && !m_noThread) {
            try {
                // Spilled records go where they would on the parser's thread.
                m_thread = std::thread([this, parent = ScopedScratchParent::Current()] {
                    const ScopedScratchParent scope(parent);
                    wxLogNull quiet;  // as the parser's thread: conversions report nothing
                    Run();
                });
            } catch (const std::system_error&) {
                m_noThread = true;  // added here instead
            }
        }
        if (!m_thread.joinable()) {
            AddAll(m_batch);
            m_batch.clear();
            return;
        }
        std::unique_lock<std::mutex> lock(m_lock);
        m_room.wait(lock, [&] { return m_queue.size() < kMaxQueued; });
        m_queue.push_back(std::move(m_batch));
        m_batch.clear();
        lock.unlock();
        m_wake.notify_one();
    }
    void Run()
    {
        for (;;) {
            std::vector<PendingFile> batch;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_wake.wait(lock, [&] { return !m_queue.empty() || m_closed; });
                if (m_queue.empty())
                    return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_room.notify_one();
            AddAll(batch);
        }
    }
    void AddAll(const std::vector<PendingFile>& batch)
    {
        if (m_failed)
            return;
        try {
            for (const PendingFile& file : batch)
                m_files.Add(file.escaped ? file.name : FromLegacyName(file.name.c_str()), file.checksum,
                            SizeOf(file.size.c_str()));
        } catch (const std::exception&) {
            m_failed = true;
        }
    }

    FileRecords& m_files;
    std::vector<PendingFile> m_batch;  // the parser's, not yet handed over
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_room;
    std::deque<std::vector<PendingFile>> m_queue;
    bool m_closed = false;
    bool m_noThread = false;
    bool m_failed = false;  // written by whichever thread adds; read after the join
    std::thread m_thread;
};

}  // namespace

struct InfoFileReader::Parser {
    XML_Parser parser = nullptr;
    std::unique_ptr<ExpatFeeder> feeder;
    InfoFileContents* contents = nullptr;
    std::unique_ptr<FileAdder> files;
    std::size_t depth = 0;
    bool broken = false;
    bool withFiles = true;
    ChangeList* changes = nullptr;
    bool inDateTime = false;      // within a child DateTime of the root
    bool createdOnSeen = false;   // its first BackupCreatedOn was read
    wxString createdOn;

    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<Parser*>(data);
        self->feeder->MarkProgress();
        if (self->broken)
            return;
        // No information file nests; a deep one is damaged (and no tree is built to show it).
        if (++self->depth > kMaxXmlDepth) {
            self->broken = true;
            XML_StopParser(self->parser, XML_FALSE);
            return;
        }
        InfoFileContents& contents = *self->contents;
        if (self->depth == 3 && self->inDateTime && !self->createdOnSeen &&
            std::strcmp(name, "BackupCreatedOn") == 0) {
            self->createdOnSeen = true;
            self->createdOn = wxString::FromUTF8(Attribute(attributes, "Date"));
        }
        // Otherwise only the root's own children carry what the readers need.
        if (self->depth != 2)
            return;
        if (std::strcmp(name, "DateTime") == 0) {
            self->inDateTime = true;
            self->createdOnSeen = false;
            self->createdOn.clear();
        } else if (std::strcmp(name, "File") == 0) {
            if (!self->withFiles)
                return;
            const bool escaped = std::strcmp(Attribute(attributes, "names"), "escaped") == 0;
            self->files->Add(Attribute(attributes, "name"), escaped, Attribute(attributes, "checksum"),
                             Attribute(attributes, "size"));
        } else if (std::strcmp(name, "BackupType") == 0 && contents.Type.empty()) {
            contents.Type = wxString::FromUTF8(Attribute(attributes, "Type"));
        } else if (std::strcmp(name, "AssociatedParentBackup") == 0 && contents.Parent.empty()) {
            contents.Parent = wxString::FromUTF8(Attribute(attributes, "ParentBackup"));
        } else if (self->changes && (std::strncmp(name, "File", 4) == 0 || std::strncmp(name, "Folder", 6) == 0)) {
            const bool escaped = std::strcmp(Attribute(attributes, "names"), "escaped") == 0;
            self->changes->ReadElement(name, [&](const char* attribute) {
                const wxString written = wxString::FromUTF8(Attribute(attributes, attribute));
                return escaped ? written : FromLegacyStoredPath(written);
            });
        }
    }
    static void OnEnd(void* data, const XML_Char*)
    {
        auto* self = static_cast<Parser*>(data);
        self->feeder->MarkProgress();
        // The last DateTime gives the creation date, or none when it has no BackupCreatedOn.
        if (self->depth == 2 && self->inDateTime) {
            self->inDateTime = false;
            self->contents->CreatedOn = self->createdOn;
        }
        --self->depth;
    }
    static void OnText(void* data, const XML_Char*, int) { static_cast<Parser*>(data)->feeder->MarkProgress(); }
};

InfoFileReader::InfoFileReader(bool withFiles) : m_parser(std::make_unique<Parser>())
{
    m_parser->withFiles = withFiles;
    m_parser->parser = XML_ParserCreate(nullptr);
    m_parser->contents = &m_contents;
    m_parser->files = std::make_unique<FileAdder>(m_contents.Files);
    if (!m_parser->parser) {
        m_parser->broken = true;
        return;
    }
    m_parser->feeder = std::make_unique<ExpatFeeder>(m_parser->parser);
    XML_SetUserData(m_parser->parser, m_parser.get());
    XML_SetElementHandler(m_parser->parser, &Parser::OnStart, &Parser::OnEnd);
    XML_SetCharacterDataHandler(m_parser->parser, &Parser::OnText);
}

void InfoFileReader::KeepChanges(ChangeList& changes)
{
    m_parser->changes = &changes;
}

InfoFileReader::~InfoFileReader()
{
    // The adding thread writes into m_contents, which goes first.
    m_parser->files.reset();
    if (m_parser->parser)
        XML_ParserFree(m_parser->parser);
}

bool InfoFileReader::Feed(const void* data, std::size_t size)
{
    if (!m_parser->broken && !m_parser->feeder->Feed(static_cast<const char*>(data), size))
        m_parser->broken = true;
    return !m_parser->broken;
}

bool InfoFileReader::Finish()
{
    if (!m_parser->broken && !m_parser->feeder->Finish())
        m_parser->broken = true;
    if (!m_parser->files->Finish())
        m_parser->broken = true;
    if (!m_parser->broken && !m_contents.Files.Intact())
        m_parser->broken = true;
    return !m_parser->broken;
}

std::optional<InfoFileContents> InfoFileReader::ReadFile(const wxString& path)
{
    const int fd = ::open(ToFsBytes(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    InfoFileReader reader;
    std::vector<char> buffer(1 << 16);
    while (ok) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0 && reader.Finish();
            break;
        }
        ok = reader.Feed(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return std::move(reader.Contents());
}

std::optional<InfoFileContents> InfoFileReader::ReadHeader(const ZipReader& archive, std::size_t index)
{
    InfoFileReader reader(false);
    const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
    const ZipStatus read = archive.ReadEntry(
        index, *scratch, [&](const unsigned char* data, std::size_t size) { return reader.Feed(data, size); },
        ZipStatus::Error(ZipErrorCode::DataError, "not a well-formed information file"));
    if (!read || !reader.Finish())
        return std::nullopt;
    return std::move(reader.Contents());
}
