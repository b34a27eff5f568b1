// Restores of differential and incremental backups made by the backup engine from a
// real tree that changes between backups: every link of a chain comes back byte for
// byte; damaged chains fail with their own line and leave the destination as it was.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupOperation.h"
#include "core/backup/RunLog.h"
#include "core/backup/TaskReports.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "core/common/zip/ZipReader.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/foundation/Logger.h"
#include "core/foundation/QueuedGuiDispatcher.h"
#include "core/jobs/JobManager.h"
#include "core/restore/RestoreEngine.h"
#include "core/restore/RestorePrompts.h"
#include "core/restore/ScriptedRestorePrompts.h"
#include "core/settings/ConfigManager.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/restore/ChainTestSupport.h"
#include "tests/core/restore/DamageEntry.h"
#include "tests/core/restore/SlowRestorePrompts.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/Holding.h"
#include "tests/support/JobRowStatuses.h"
#include "tests/support/RecordingReports.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

wxString Wx(const fs::path& path)
{
    return FromFsPath(path);
}

// Changes a tree the way a user's days would: edits inside files (the large one across
// its first block), appends, shrinks, new files, deletions, renames, new folders and
// removed folders. The same seed makes the same changes; the only empty folders are
// the ones it makes on purpose.
class TreeMutator {
public:
    explicit TreeMutator(fs::path root) : m_root(std::move(root)) {}

    void Mutate(unsigned seed)
    {
        std::mt19937 random(seed);
        const auto pick = [&](const std::vector<fs::path>& from) {
            return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
        };
        const auto bytes = [&](std::size_t size) { return RandomBytes(size, seed * 131u + m_draws++); };

        // An edit inside the large file, in its second block every other time.
        {
            const fs::path big = m_root / kBig;
            const std::uint64_t size = fs::file_size(big);
            const std::uint64_t offset = seed % 2 ? (1u << 20) + seed * 37 % 4000 : seed * 7919 % (1u << 20);
            Overwrite(big, std::min<std::uint64_t>(offset, size - 100), bytes(64));
        }
        // An edit inside a small file.
        if (const auto files = Files(true); !files.empty()) {
            const fs::path file = m_root / pick(files);
            const std::uint64_t size = fs::file_size(file);
            if (size > 0)
                Overwrite(file, size / 3, bytes(std::min<std::uint64_t>(size - size / 3, 17)));
        }
        // An append.
        AppendTo(m_root / pick(Files(false)), bytes(100 + seed * 13 % 3000));
        // A shrink, every third time down to nothing.
        if (const auto files = Files(true); !files.empty()) {
            const fs::path file = m_root / pick(files);
            fs::resize_file(file, seed % 3 == 0 ? 0 : fs::file_size(file) / 2);
        }
        // A new file in an existing folder.
        {
            auto folders = Folders();
            folders.push_back(fs::path());
            WriteFile(m_root / pick(folders) / ("added " + std::to_string(seed) + ".txt"), bytes(50 + seed % 700));
        }
        // A deletion, where the folder keeps another file.
        if (const auto files = Deletable(); !files.empty())
            fs::remove(m_root / pick(files));
        // A rename inside the same folder.
        if (const auto files = Files(true); !files.empty()) {
            const fs::path file = pick(files);
            fs::rename(m_root / file, m_root / file.parent_path() / (file.stem().string() + " r" +
                                                                     std::to_string(seed) + file.extension().string()));
        }
        // A new folder with a sub-folder, each holding a file.
        const std::string folder = "new " + std::to_string(seed);
        WriteFile(m_root / folder / "first.txt", bytes(300));
        WriteFile(m_root / folder / "inner" / "second.bin", bytes(2000));
        // A new empty folder, every other time.
        if (seed % 2 == 1)
            fs::create_directories(m_root / pick(Folders()) / ("empty " + std::to_string(seed)));
        // A removed top folder with everything below it, every other time.
        if (seed % 2 == 0) {
            std::vector<fs::path> tops;
            for (const auto& entry : fs::directory_iterator(m_root))
                if (entry.is_directory() && entry.path().filename() != "big" && entry.path().filename() != folder)
                    tops.push_back(entry.path().filename());
            std::sort(tops.begin(), tops.end());
            if (tops.size() > 2)
                fs::remove_all(m_root / pick(tops));
        }
    }

    static constexpr const char* kBig = "big/data.bin";

private:
    static void Overwrite(const fs::path& file, std::uint64_t offset, const std::string& data)
    {
        std::string content = ReadFile(file);
        content.replace(offset, std::min<std::size_t>(data.size(), content.size() - offset), data);
        WriteFile(file, content);
    }
    static void AppendTo(const fs::path& file, const std::string& data) { WriteFile(file, ReadFile(file) + data); }

    // Sorted relative paths: the directory's own order differs between machines.
    std::vector<fs::path> Files(bool withoutBig) const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_root))
            if (entry.is_regular_file()) {
                const fs::path relative = fs::relative(entry.path(), m_root);
                if (!withoutBig || relative != kBig)
                    files.push_back(relative);
            }
        std::sort(files.begin(), files.end());
        return files;
    }
    std::vector<fs::path> Folders() const
    {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::recursive_directory_iterator(m_root))
            if (entry.is_directory())
                folders.push_back(fs::relative(entry.path(), m_root));
        std::sort(folders.begin(), folders.end());
        return folders;
    }
    std::vector<fs::path> Deletable() const
    {
        std::vector<fs::path> files;
        for (const fs::path& file : Files(true)) {
            int siblings = 0;
            for (const auto& entry : fs::directory_iterator(m_root / file.parent_path()))
                siblings += entry.is_regular_file() ? 1 : 0;
            if (siblings > 1)
                files.push_back(file);
        }
        return files;
    }

    fs::path m_root;
    unsigned m_draws = 0;
};

const TestTree kFirstTree{
    {"readme.txt", "Read me first.\n"},
    {"empty.txt", ""},
    {"docs/a.txt", RandomBytes(3000, 1)},
    {"docs/b.txt", RandomBytes(1200, 2)},
    {"docs/deep/er/c.bin", RandomBytes(5000, 3)},
    {TreeMutator::kBig, RandomBytes((1 << 20) + 5000, 4)},
    {"big/notes.txt", "notes about the data\n"},
    {"Ünïcødé/ファイル.txt", "non-ASCII name\n"},
    {"Ünïcødé/zwei.txt", RandomBytes(700, 5)},
    {"photos/p1.jpg", RandomBytes(20000, 6)},
    {"photos/p2.jpg", RandomBytes(9000, 7)},
    {"misc/one.txt", "one\n"},
    {"misc/two.txt", "two\n"},
};

// What one finished restore left behind.
struct Outcome {
    std::optional<RestoreResult> result;    // what the engine reported at the run's end
    std::optional<OperationStatus> status;  // the result's status
    std::vector<std::string> shown;
    std::vector<std::string> lines;
    std::vector<std::string> summary;
    std::vector<Notification> notifications;

    bool Shows(const std::string& fragment) const
    {
        return std::any_of(shown.begin(), shown.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }
    bool Logs(const std::string& fragment) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }
    std::size_t CountLines(const std::string& text) const
    {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
    }
    // The shown lines about decryption, in order.
    std::vector<std::string> ShownDecryption() const
    {
        static const std::set<std::string> kTexts{
            "Backup is encrypted. Decrypting.",
            "Backup parent is encrypted. Decrypting.",
            "Parent full backup is encrypted. Decrypting.",
            "Decryption successful.",
            "Decryption failed.",
            "Parent decryption failed.",
            "Error: Incremental backup child: Decryption failed.",
        };
        std::vector<std::string> found;
        std::copy_if(shown.begin(), shown.end(), std::back_inserter(found),
                     [](const std::string& line) { return kTexts.count(line) == 1; });
        return found;
    }
    bool HasLine(const std::string& text) const
    {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    bool HasSummary(const std::string& text) const
    {
        return std::find(summary.begin(), summary.end(), text) != summary.end();
    }
    bool Notified(NotificationType kind) const
    {
        return std::any_of(notifications.begin(), notifications.end(),
                           [&](const Notification& n) { return n.Kind == kind; });
    }
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        for (const std::string& line : summary)
            text += "S " + line + "\n";
        return text;
    }
};

class ChainRestoreFixture : public ::testing::Test {
protected:
    ChainRestoreFixture()
    {
        ConfigManager::Get().ResetToDefaults();
        ConfigManager::Get().SetSetting(SettingKey::SilentMode, true);
        Logger::Get().ClearNotifications();
        RunLog::Get().SetListener([this](RunKind kind, const wxString&, const wxString& text, bool show) {
            if (kind != RunKind::Restore || !show)
                return;
            std::lock_guard<std::mutex> guard(m_shownLock);
            m_shown.push_back(Utf8(text));
        });
        fs::create_directories(Chosen());
        m_prompts.SetScript({Wx(Chosen()), true, false});
    }
    void TearDown() override
    {
        RestoreEngine::Get().ResetForTesting();
        ExpectNoMail(m_reports);
    }
    ~ChainRestoreFixture() override
    {
        RestoreEngine::Get().ResetForTesting();
        BackupEngine::Get().ResetForTesting();
        RunLog::Get().SetListener({});
        Logger::Get().ClearNotifications();
    }

    fs::path Source() const { return m_home.Home() / "sources" / "Docs"; }
    fs::path BackupFolder() const { return m_home.Home() / "destination" / "Harbell" / "Docs"; }
    fs::path Chosen() const { return m_home.Home() / "chosen"; }
    fs::path Restored() const { return Chosen() / "Docs"; }

    void ListJob(bool encrypted)
    {
        WriteTree(Source(), kFirstTree);
        Job job;
        job.Title = "Docs";
        job.FileComparisonMode = 0;
        job.AddSource(SourceKind::Folder, Wx(Source()) + "/");
        job.BackupLocation = Wx(m_home.Home() / "destination") + "/";
        job.EncryptBackups = encrypted;
        if (encrypted)
            ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, wxString("correct horse"));
        JobManager::Get().AddToJobsList(job);
    }

    Job TheJob() const { return JobManager::Get().GetJob("Docs"); }

    // One backup through the engine's entry point; the path of the backup it added.
    wxString Backup(ActivityType type)
    {
        return chain_tests::RunOneBackup(m_clock, "Docs", type);
    }

    // A full backup, then one backup of each kind ('D' or 'I') after a change of the tree.
    // Each link with the tree it saved.
    struct Link {
        wxString path;
        wxString type;
        TestTree tree;
    };
    std::vector<Link> MakeChain(const std::string& kinds)
    {
        std::vector<Link> chain;
        chain.push_back({Backup(ActivityType::Full), "Full", ReadTree(Source())});
        TreeMutator mutator(Source());
        unsigned seed = 1;
        for (char kind : kinds) {
            mutator.Mutate(seed++);
            const bool differential = kind == 'D';
            chain.push_back({Backup(differential ? ActivityType::Differential : ActivityType::Incremental),
                             differential ? "Differential" : "Incremental", ReadTree(Source())});
        }
        return chain;
    }

    // The chain the damage tests break, F <- I1 <- I2 <- I3 then D4 on F, with a copy of
    // its backup folder that PutBackPristineChain() restores before each case.
    std::vector<Link> MakeDamageChain()
    {
        std::vector<Link> chain = MakeChain("IIID");
        fs::copy(BackupFolder(), PristineChain(), fs::copy_options::recursive);
        return chain;
    }
    void PutBackPristineChain()
    {
        fs::remove_all(BackupFolder());
        fs::copy(PristineChain(), BackupFolder(), fs::copy_options::recursive);
    }
    fs::path PristineChain() const { return m_home.Home() / "pristine"; }

    Outcome Restore(const Link& link)
    {
        return Restore(link.type, link.path);
    }
    Outcome Restore(const wxString& type, const wxString& path)
    {
        RunLog::Get().Clear();
        Logger::Get().ClearNotifications();
        {
            std::lock_guard<std::mutex> guard(m_shownLock);
            m_shown.clear();
        }
        FreshManagers<RestoreEngine> run;  // this run's outcome alone
        if (type == "Full")
            RestoreEngine::Get().RestoreFullBackup(TheJob(), path);
        else if (type == "Differential")
            RestoreEngine::Get().RestoreDifferentialBackup(TheJob(), path);
        else
            RestoreEngine::Get().RestoreIncrementalBackup(TheJob(), path);
        RestoreEngine::Get().ResetForTesting();
        return Collect();
    }

    Outcome Collect() const
    {
        Outcome outcome;
        const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Restore, "Docs");
        for (const wxString& line : lists.Lines)
            outcome.lines.push_back(Utf8(line));
        for (const SummaryLine& line : lists.Summary)
            outcome.summary.push_back(Utf8(line.Text));
        outcome.result = RestoreEngine::Get().GetLastResult("Docs");
        if (outcome.result)
            outcome.status = outcome.result->status;
        {
            std::lock_guard<std::mutex> guard(m_shownLock);
            outcome.shown = m_shown;
        }
        const auto notifications = Logger::Get().GetNotifications();
        outcome.notifications.assign(notifications.begin(), notifications.end());
        return outcome;
    }

    // Scratch folders left in Harbell's temp folder, and restore folders left beside the
    // destination: every run must remove its own.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> left;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(ToFsPath(GetHarbellTempFolder()), ec))
            left.push_back(entry.path().string());
        for (const auto& entry : fs::directory_iterator(Chosen()))
            if (entry.path().filename().string().rfind(".harbell-", 0) == 0)
                left.push_back(entry.path().string());
        return left;
    }

    SandboxHome m_home;
    FakeClock m_clock{wxDateTime(15, wxDateTime::Dec, 2026, 19, 53, 13)};
    ScopedInstance<Clock> m_useClock{m_clock};
    RecordingReports m_reports;
    ScopedInstance<TaskReports> m_useReports{m_reports};
    ScriptedRestorePrompts m_prompts;
    ScopedInstance<RestorePrompts> m_usePrompts{m_prompts};
    mutable std::mutex m_shownLock;
    std::vector<std::string> m_shown;
    FreshManagers<ConfigManager, JobManager, RunLog, RestoreEngine> m_managers;
};

// ---- Every link of a chain

// The information file of a plain backup archive, as text.
std::string InfoText(const wxString& archive)
{
    ZipReader reader;
    wxMemoryOutputStream out;
    if (!reader.Open(archive).Ok())
        return std::string();
    const std::optional<std::size_t> index = reader.Find(".harbellinfo");
    if (!index || !reader.ExtractEntry(*index, out).Ok())
        return std::string();
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

struct ChainShape {
    const char* name;
    const char* kinds;
};
const ChainShape kShapes[] = {
    {"one differential", "D"},
    {"one incremental", "I"},
    {"four links on a differential", "DIII"},
    {"sixteen incrementals", "IIIIIIIIIIIIIIII"},
};

// The decryption lines a restore (or a rebuild) of chain[last] of an encrypted chain
// shows, in order: its own, then those of every parent an incremental names, and in
// restore mode those of a restored differential's full backup. A differential's parent is
// the full backup at the chain's start.
template <typename Link>
std::vector<std::string> ExpectedDecryption(const std::vector<Link>& chain, std::size_t last, bool restoreMode)
{
    std::vector<std::string> lines{"Backup is encrypted. Decrypting.", "Decryption successful."};
    for (std::size_t k = last; k > 0;) {
        if (chain[k].type == "Incremental") {
            lines.insert(lines.end(), {"Backup parent is encrypted. Decrypting.", "Decryption successful."});
            --k;
            continue;
        }
        if (restoreMode && k == last)
            lines.insert(lines.end(), {"Parent full backup is encrypted. Decrypting.", "Decryption successful."});
        k = 0;
    }
    return lines;
}

class ChainRestoreTest : public ChainRestoreFixture,
                         public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(ChainRestoreTest, EveryLinkRestoresByteForByte)
{
    const ChainShape& shape = kShapes[std::get<0>(GetParam())];
    const bool encrypted = std::get<1>(GetParam());
    ListJob(encrypted);
    const std::vector<Link> chain = MakeChain(shape.kinds);
    ASSERT_FALSE(HasFailure());
    for (const Link& link : chain)
        EXPECT_EQ(link.path.EndsWith(".aes"), encrypted) << link.path;
    if (!encrypted && chain.size() > 2) {
        // The changes between the links use every kind of change-list entry.
        std::string infos;
        for (std::size_t i = 1; i < chain.size(); ++i)
            infos += InfoText(chain[i].path);
        for (const char* element :
             {"<FileToBePatched ", "<FileForAddition ", "<FileForDeletion ", "<FolderForAddition ", "<FolderForDeletion "})
            EXPECT_NE(infos.find(element), std::string::npos) << element;
    }

    for (std::size_t i = 1; i < chain.size(); ++i) {
        SCOPED_TRACE(Utf8(chain[i].type) + " link " + std::to_string(i));
        const Outcome outcome = Restore(chain[i]);
        ASSERT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
        ExpectTree(Restored(), chain[i].tree);
        const bool differential = chain[i].type == "Differential";
        EXPECT_TRUE(outcome.Shows(differential ? "Differential backup restore completed successfully."
                                               : "Incremental backup restore completed successfully."));
        if (!differential) {
            EXPECT_TRUE(outcome.Shows(chain[i - 1].type == "Full"           ? "Parent backup is full."
                                      : chain[i - 1].type == "Differential" ? "Parent backup is differential."
                                                                            : "Parent backup is incremental."));
        }
        EXPECT_EQ(outcome.HasSummary("Backup encryption status: Encrypted."), encrypted);
        EXPECT_EQ(outcome.ShownDecryption(),
                  encrypted ? ExpectedDecryption(chain, i, true) : std::vector<std::string>());
        EXPECT_TRUE(outcome.HasSummary("Number of files restored but integrity not verified ( possibly corrupt ): 0."));
        EXPECT_TRUE(outcome.HasSummary("Number of recorded files missing from the restored backup: 0."));
        EXPECT_FALSE(outcome.Notified(NotificationType::Error));
        EXPECT_EQ(Leftovers(), std::vector<std::string>());
    }

    // Rebuild mode gives the same tree, and writes nothing into the restore log but the
    // lines of the links it decrypts.
    RunLog::Get().Clear();
    {
        std::lock_guard<std::mutex> guard(m_shownLock);
        m_shown.clear();
    }
    const Link& last = chain.back();
    const fs::path rebuilt = m_home.Home() / "rebuilt";
    const bool ok = last.type == "Differential"
                        ? RestoreEngine::Get().DoRestoreDifferentialBackup(TheJob(), last.path, true, Wx(rebuilt) + "/")
                        : RestoreEngine::Get().DoRestoreIncrementalBackup(TheJob(), last.path, true, Wx(rebuilt) + "/");
    ASSERT_TRUE(ok);
    ExpectTree(rebuilt, last.tree);
    const Outcome rebuild = Collect();
    const std::vector<std::string> decryption =
        encrypted ? ExpectedDecryption(chain, chain.size() - 1, false) : std::vector<std::string>();
    EXPECT_EQ(rebuild.lines, decryption);
    EXPECT_EQ(rebuild.shown, decryption);
    EXPECT_EQ(rebuild.summary, encrypted ? std::vector<std::string>{"Backup encryption status: Encrypted."}
                                         : std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ChainRestoreTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kShapes))),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             std::string name = kShapes[std::get<0>(info.param)].name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name + (std::get<1>(info.param) ? "_encrypted" : "_plain");
                         });

// ---- Paths that come and go across a chain

// One link's changes: each path gets the content given, or with none is removed (a
// folder with all it holds); the link is 'I' or 'D'.
struct PathChange {
    std::string path;
    std::optional<std::string> content;
};
struct LinkSteps {
    char kind;
    std::vector<PathChange> changes;
};

// Every later link must undo or redo what an earlier one did to the same path: a replay
// that took a path's earlier entry for its later one, or left a link's step out, gives
// another tree. Names that are not UTF-8 ("\xff", "\xe9") go through every kind of step.
const std::vector<LinkSteps> kComingAndGoing = {
    {'I', {{"odd/bad\xff name.txt", "first"}, {"odd\xe9/x.txt", "in an odd folder"}, {"gone/a.txt", "a"},
           {"gone/b.txt", "b"}, {"flip.txt", "flip 1"}}},
    {'I', {{"odd/bad\xff name.txt", std::nullopt}, {"gone", std::nullopt}, {"misc/one.txt", "one, edited\n"},
           {"flip.txt", std::nullopt}}},
    {'I', {{"odd/bad\xff name.txt", "second, made again"}, {"gone", "now a file"}, {"flip.txt", "flip 3"}}},
    {'I', {{"gone", std::nullopt}, {"gone/c.txt", "a folder again"}, {"odd\xe9/x.txt", "in an odd folder, edited"},
           {"flip.txt", std::nullopt}}},
    {'D', {{"misc/two.txt", std::nullopt}, {"misc/two.txt/inner.txt", "was a file"}, {"flip.txt", "flip 5"}}},
    {'I', {{"odd/bad\xff name.txt", std::nullopt}, {"odd/bad\xfe name.txt", "second, made again"},
           {"flip.txt", std::nullopt}}},
    {'I', {{"misc/two.txt", std::nullopt}, {"misc/two.txt", "a file again"}, {"odd\xe9", std::nullopt},
           {"flip.txt", "flip 7"}}},
    {'I', {{"odd\xe9/x.txt", "back in the odd folder"}, {"odd/bad\xff name.txt", "third"}, {"flip.txt", std::nullopt}}},
    {'I', {{"odd/bad\xff name.txt", "fourth!"}, {"gone", std::nullopt}, {"flip.txt", "flip 9"}}},
    {'I', {{"gone", "a file at last"}, {"odd/bad\xfe name.txt", std::nullopt}, {"flip.txt", std::nullopt}}},
};

TEST_F(ChainRestoreFixture, PathsDeletedAndMadeAgainComeBackAsTheirLastLinkLeftThem)
{
    ListJob(false);
    std::vector<Link> chain;
    chain.push_back({Backup(ActivityType::Full), "Full", ReadTree(Source())});
    for (const LinkSteps& link : kComingAndGoing) {
        for (const PathChange& change : link.changes) {
            const fs::path path = Source() / change.path;
            std::error_code error;
            fs::remove_all(path, error);
            if (change.content)
                WriteFile(path, *change.content);
        }
        const bool differential = link.kind == 'D';
        chain.push_back({Backup(differential ? ActivityType::Differential : ActivityType::Incremental),
                         differential ? "Differential" : "Incremental", ReadTree(Source())});
    }
    ASSERT_FALSE(HasFailure());
    for (std::size_t i = 1; i < chain.size(); ++i) {
        SCOPED_TRACE(Utf8(chain[i].type) + " link " + std::to_string(i));
        const Outcome outcome = Restore(chain[i]);
        ASSERT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
        ExpectTree(Restored(), chain[i].tree);
        EXPECT_TRUE(outcome.HasSummary("Number of recorded files missing from the restored backup: 0."));
    }
}

// ---- Sparse files through a chain

// A file's bytes: `size` of them, zero but for runs of data.
struct Extent {
    off_t at;
    off_t size;
};
struct Image {
    off_t size = 0;
    std::vector<Extent> data;
};

constexpr off_t kMiB = off_t{1} << 20;

// Writes `image` as a sparse file (its zeros a hole), its data made from `seed`.
void WriteImage(const fs::path& path, const Image& image, std::uint32_t seed, time_t mtime)
{
    fs::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    for (const Extent& extent : image.data) {
        const std::string bytes = RandomBytes(static_cast<std::size_t>(extent.size), seed++);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), extent.at), extent.size);
    }
    ASSERT_EQ(::ftruncate(fd, image.size), 0);
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

std::uint64_t Allocated(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// Whether the file system under `folder` leaves a hole where nothing was written.
bool MakesHoles(const fs::path& folder)
{
    const fs::path probe = folder / "hole-probe";
    WriteImage(probe, {4 * kMiB, {{kMiB, 4096}}}, 1, 0);
    const bool holes = Allocated(probe) < 2 * kMiB;
    fs::remove(probe);
    return holes;
}

// Each file's image in each link of a chain; no image: the file is not there yet.
struct SparseFileSteps {
    const char* name;
    std::vector<std::optional<Image>> links;  // the full backup first
};

const Image kMiddle{50 * kMiB, {{25 * kMiB + 100, 20}}};
const Image kMiddleMoved{50 * kMiB, {{25 * kMiB + 100, 20}, {40 * kMiB + 7, 3}}};
const Image kEdges{50 * kMiB, {{0, 10}, {50 * kMiB - 10, 10}}};
const Image kSolid{4 * kMiB, {{0, 4 * kMiB}}};
const Image kHollowed{4 * kMiB, {{kMiB + 5, 5000}}};
const Image kTail{40 * kMiB, {{0, 3000}}};
const Image kShort{kMiB, {{0, 3000}}};

const std::vector<SparseFileSteps> kSparseFiles = {
    // Changed a few bytes in each link; holes at the start, the middle and the end.
    {"middle.img", {kMiddle, kMiddleMoved, kMiddle}},
    {"edges.img", {kEdges, kMiddle, kEdges}},
    {"start.img", {Image{50 * kMiB, {{49 * kMiB, 4096}}}, Image{50 * kMiB, {{49 * kMiB, 8192}}},
                   Image{50 * kMiB, {{49 * kMiB + 1, 8192}}}}},
    // Data that turns to zeros, then comes back.
    {"hollowed.img", {kSolid, kHollowed, kSolid}},
    // Holes that fill with data.
    {"filled.img", {kHollowed, kSolid, kSolid}},
    // Grown by a zero tail, shrunk, grown again.
    {"grown.img", {kShort, kTail, kShort}},
    // Added after the full backup.
    {"added/late.img", {std::nullopt, kMiddle, kMiddleMoved}},
};

struct SparseChainCase {
    const char* name;
    std::vector<ActivityType> links;  // after the full backup
};

class SparseChainRestoreTest : public ChainRestoreFixture, public ::testing::WithParamInterface<SparseChainCase> {};

// A sparse file comes back sparse from every link of a chain, as from the full backup:
// the same bytes as the source had, and disk only for its data.
TEST_P(SparseChainRestoreTest, SparseFilesStaySparseThroughEveryLink)
{
    const SparseChainCase& c = GetParam();
    ListJob(false);
    const bool holes = MakesHoles(Source());
    std::vector<Link> chain;
    for (std::size_t link = 0; link <= c.links.size(); ++link) {
        for (const SparseFileSteps& file : kSparseFiles)
            if (file.links[link])
                WriteImage(Source() / file.name, *file.links[link], static_cast<std::uint32_t>(link * 100),
                           1551675967 + static_cast<time_t>(link * 3600));
        const ActivityType type = link == 0 ? ActivityType::Full : c.links[link - 1];
        const char* typeName = type == ActivityType::Full           ? "Full"
                               : type == ActivityType::Differential ? "Differential"
                                                                     : "Incremental";
        chain.push_back({Backup(type), typeName, {}});
        ASSERT_FALSE(chain.back().path.empty());
        // The source as this link saw it, to compare with.
        const fs::path moment = m_home.Home() / "moments" / std::to_string(link);
        fs::remove_all(moment);
        for (const SparseFileSteps& file : kSparseFiles)
            if (file.links[link])
                WriteImage(moment / file.name, *file.links[link], static_cast<std::uint32_t>(link * 100), 0);
    }
    for (std::size_t link = 0; link < chain.size(); ++link) {
        SCOPED_TRACE(Utf8(chain[link].type) + " link " + std::to_string(link));
        const Outcome outcome = Restore(chain[link]);
        ASSERT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
        const fs::path moment = m_home.Home() / "moments" / std::to_string(link);
        for (const SparseFileSteps& file : kSparseFiles) {
            if (!file.links[link])
                continue;
            SCOPED_TRACE(file.name);
            const fs::path restored = Restored() / file.name;
            const ToolResult compared = RunTool({"cmp", restored.string(), (moment / file.name).string()});
            EXPECT_EQ(compared.exitCode, 0) << compared.output;
            // Disk for the data and a little more, as much as the source has where it has little.
            const std::uint64_t source = Allocated(moment / file.name);
            if (holes && source < kMiB) {
                EXPECT_LE(Allocated(restored), source + 64 * 1024) << restored;
            }
        }
    }
    if (!holes)
        GTEST_SKIP() << "the file system here leaves no holes: disk use not checked";
}

INSTANTIATE_TEST_SUITE_P(
    Chains, SparseChainRestoreTest,
    ::testing::Values(SparseChainCase{"FullDifferential", {ActivityType::Differential}},
                      SparseChainCase{"FullIncrementalIncremental", {ActivityType::Incremental, ActivityType::Incremental}},
                      SparseChainCase{"FullDifferentialDifferential", {ActivityType::Differential, ActivityType::Differential}}),
    [](const ::testing::TestParamInfo<SparseChainCase>& info) { return std::string(info.param.name); });

// ---- Damaged chains

std::string DamageScript()
{
    return ProjectSourceDir() + "/tests/core/restore/damage_backup.py";
}

void Damage(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{Python(), DamageScript()};
    argv.insert(argv.end(), args.begin(), args.end());
    const ToolResult result = RunTool(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

// The first entry of the archive whose name starts with `prefix`.
std::string EntryStartingWith(const wxString& archive, const std::string& prefix)
{
    ZipReader reader;
    EXPECT_TRUE(reader.Open(archive).Ok());
    for (const ZipEntry& entry : reader.Entries())
        if (Utf8(entry.name).rfind(prefix, 0) == 0)
            return Utf8(entry.name);
    ADD_FAILURE() << "no entry " << prefix << " in " << archive;
    return std::string();
}

// Broken chains and records; damaged entry data is below.
TEST_F(ChainRestoreFixture, DamagedChainsFailWithTheirOwnLineAndLeaveTheDestinationAlone)
{
    ListJob(false);
    const std::vector<Link> chain = MakeDamageChain();
    ASSERT_FALSE(HasFailure());
    const Link& full = chain[0];
    const Link& i1 = chain[1];
    const Link& i2 = chain[2];
    const Link& i3 = chain[3];
    const Link& d4 = chain[4];

    struct Case {
        const char* name;
        const Link& restored;
        std::function<void()> damage;
        std::string line;  // a fragment of a line of the task log
        bool shown;        // whether that line is shown in the restore window too
        // How many times the restore's closing failure line follows: never after the report
        // of a failed parent, which ends the restore on its own.
        int closing;
        // The job's row shows Failed: a parent missing or unreadable, a broken chain, an
        // information file that cannot be read.
        bool failedRow = true;
    };
    const std::string incrementalFailed = "Incremental backup restore failed.";
    const Case kCases[] = {
        {"middle link missing", i3, [&] { fs::remove(ToFsPath(i1.path)); },
         "Parent backup: \"" + Utf8(i1.path) + "\" missing. Backup failed.", false, 0},
        {"middle link unreadable", i3, [&] { Damage({"truncate", Utf8(i1.path)}); },
         "Parent backup: \"" + Utf8(i1.path) + "\" missing. Backup failed.", false, 0},
        {"parent of the restored backup missing", i3, [&] { fs::remove(ToFsPath(i2.path)); },
         "Parent backup: \"" + Utf8(i2.path) + "\" missing. Incremental backup restore failed.", false, 0},
        {"parent of the restored backup unreadable", i3, [&] { Damage({"truncate", Utf8(i2.path)}); },
         "Parent backup: \"" + Utf8(i2.path) + "\" missing. Incremental backup restore failed.", false, 0},
        {"loop in the parent references", i3, [&] { Damage({"set-parent", Utf8(i1.path), Utf8(i3.path)}); },
         "lead back to", true, 0},
        {"a link that names itself", i3, [&] { Damage({"set-parent", Utf8(i2.path), Utf8(i2.path)}); },
         "lead back to", true, 0},
        {"middle link's patched file recorded with another checksum", i3,
         [&] { Damage({"set-checksum", Utf8(i2.path), "big\\data.bin", "0badc0de"}); }, "could not be applied", true,
         0},
        {"restored backup's patched file recorded with another checksum", i3,
         [&] { Damage({"set-checksum", Utf8(i3.path), "big\\data.bin", "0badc0de"}); },
         "could not be applied (patching the file \"big\\data.bin\")", true, 1, false},
        {"restored backup's own record differs", i3,
         [&] { Damage({"set-checksum", Utf8(i3.path), "new 3\\first.txt", "0badc0de"}); }, incrementalFailed, true, 1,
         false},
        {"restored backup truncated", i3, [&] { Damage({"truncate", Utf8(i3.path)}); },
         "holds no readable backup information", true, 1},
        {"full base of a differential missing", d4, [&] { fs::remove(ToFsPath(full.path)); },
         "Parent full backup: \"" + Utf8(full.path) + "\" missing. Backup restore failed.", true, 0},
    };
    JobRowStatuses rows;
    ScopedInstance<JobListView> useRows{rows};
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};
    const auto expectReport = [&](const Case& c, const Outcome& outcome) {
        EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
        gui.RunPending();
        if (c.failedRow) {
            EXPECT_TRUE(rows.Showed("Docs", JobStatus::Failed)) << "the job's row shows Failed";
        }
        rows.Take();
        EXPECT_TRUE(outcome.Logs(c.line)) << outcome.Text();
        EXPECT_EQ(outcome.Shows(c.line), c.shown) << outcome.Text();
        const std::string closing =
            &c.restored == &d4 ? "Differential backup restore failed." : incrementalFailed;
        EXPECT_EQ(outcome.CountLines(closing), static_cast<std::size_t>(c.closing)) << outcome.Text();
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PutBackPristineChain();
        c.damage();

        // Into a folder the user already has, answering Overwrite: it stays as it was.
        fs::remove_all(Chosen());
        WriteTree(Restored(), {{"mine.txt", "the user's own file"}, {"docs/a.txt", "older"}});
        const TestTree before = ReadTree(Chosen());
        m_prompts.SetScript({Wx(Chosen()), true, false});
        Outcome outcome = Restore(c.restored);
        expectReport(c, outcome);
        EXPECT_TRUE(outcome.Notified(NotificationType::Error));
        EXPECT_TRUE(outcome.Shows("was left unchanged")) << outcome.Text();
        EXPECT_EQ(ReadTree(Chosen()), before);
        EXPECT_EQ(Leftovers(), std::vector<std::string>());

        // Into a new folder: none is made.
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        outcome = Restore(c.restored);
        expectReport(c, outcome);
        EXPECT_TRUE(fs::is_empty(Chosen()));
        EXPECT_EQ(Leftovers(), std::vector<std::string>());
    }
}

TEST_F(ChainRestoreFixture, DamagedEntriesCostOnlyTheFilesTheyHeld)
{
    ListJob(false);
    const std::vector<Link> chain = MakeDamageChain();
    ASSERT_FALSE(HasFailure());
    const Link& full = chain[0];
    const Link& i1 = chain[1];
    const Link& i2 = chain[2];
    const Link& i3 = chain[3];
    const Link& d4 = chain[4];

    struct Case {
        const char* name;
        const Link& restored;
        const Link& damaged;
        std::string entryPrefix;
        std::set<std::string> lost;  // the files lost, when the case fixes them
        bool overwrite = false;      // into the user's existing folder, answering Overwrite
    };
    const Case kCases[] = {
        {"a middle link's patch", i3, i2, ".patchdata/big/data.bin", {"big/data.bin"}},
        {"a middle link's patch, over the user's folder", i3, i2, ".patchdata/big/data.bin", {"big/data.bin"}, true},
        {"a middle link's new file", i3, i1, ".newfiles/", {}},
        {"the restored backup's own patch", i3, i3, ".patchdata/big/data.bin", {"big/data.bin"}},
        {"the full base of a differential", d4, full, TreeMutator::kBig, {"big/data.bin"}},
        {"the differential's own new file", d4, d4, ".newfiles/", {}},
    };
    const TestTree mine{{"mine.txt", "the user's own file"}, {"big/data.bin", "older"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PutBackPristineChain();
        const std::string entry = DamageEntryData(ToFsPath(c.damaged.path), EntryStartingWith(c.damaged.path,
                                                                                                c.entryPrefix));
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        if (c.overwrite)
            WriteTree(Restored(), mine);
        m_prompts.SetScript({Wx(Chosen()), true, false});

        const Outcome outcome = Restore(c.restored);
        EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
        EXPECT_TRUE(outcome.Shows("Entry \"" + entry + "\" of the backup \"" + Utf8(c.damaged.path) + "\" is damaged"))
            << outcome.Text();
        const fs::path folder = c.overwrite ? Chosen() / "Docs_2" : Restored();
        if (c.overwrite) {
            ExpectTree(Restored(), mine);
            EXPECT_TRUE(outcome.Shows("was left unchanged")) << outcome.Text();
        }

        // Every file given back is the backup's own; what is missing is named.
        const TestTree restored = ReadTree(folder);
        std::set<std::string> lost;
        int files = 0;
        for (const auto& [name, content] : c.restored.tree) {
            if (name.back() == '/')
                continue;
            ++files;
            const auto found = restored.find(name);
            if (found == restored.end())
                lost.insert(name);
            else
                EXPECT_EQ(found->second, content) << name;
        }
        for (const auto& [name, content] : restored)
            EXPECT_TRUE(name.back() == '/' || c.restored.tree.count(name) == 1) << name;
        if (!c.lost.empty()) {
            EXPECT_EQ(lost, c.lost);
        }
        for (const std::string& name : lost) {
            std::string stored = name;
            std::replace(stored.begin(), stored.end(), '/', '\\');
            EXPECT_TRUE(outcome.Shows("\"" + stored + "\"") || outcome.Shows((folder / name).string()))
                << name << "\n" << outcome.Text();
        }
        const int given = files - static_cast<int>(lost.size());
        const std::string counts =
            lost.empty() ? "All " + std::to_string(given) + " files were restored into \"" + folder.string() +
                               "\", but the backup has damaged entries."
                         : std::to_string(given) + " of " + std::to_string(files) + " files were restored into \"" +
                               folder.string() + "\"; " + std::to_string(lost.size()) +
                               " could not be restored because the backup is damaged.";
        EXPECT_TRUE(outcome.Shows(counts)) << counts << "\n" << outcome.Text();
        const std::optional<RestoreResult>& result = outcome.result;
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->filesRestored, given);
        EXPECT_EQ(result->filesFailed, static_cast<int>(lost.size()));
        EXPECT_EQ(Leftovers(), std::vector<std::string>());
    }
}

TEST_F(ChainRestoreFixture, EncryptedChainNeedsTheRightSavedPassword)
{
    ListJob(true);
    const std::vector<Link> chain = MakeChain("IID");  // F <- I1 <- I2, and D3 on F
    ASSERT_FALSE(HasFailure());
    const Link& incremental = chain[2];
    const Link& differential = chain[3];

    struct Case {
        const char* name;
        wxString password;
        std::string line;
    };
    const Case kCases[] = {
        {"wrong password", "wrong horse", "Decryption failed."},
        {"no password", "", "No backup encryption password is saved."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, c.password);
        const Outcome outcome = Restore(incremental);
        EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
        EXPECT_TRUE(outcome.Shows(c.line)) << outcome.Text();
        EXPECT_TRUE(outcome.Notified(NotificationType::Error));
        EXPECT_FALSE(fs::exists(Restored()));
        EXPECT_EQ(Leftovers(), std::vector<std::string>());
    }

    // Rebuilt for a later backup, a full backup at the chain's base that cannot be decrypted
    // is told in the rebuild's words (a differential's as its child's), then with the file
    // and the reason: the full backup is encrypted again under another password.
    const fs::path full = ToFsPath(chain[0].path);
    const fs::path pristine = m_home.Home() / "pristine-full.aes";
    fs::copy_file(full, pristine);
    const fs::path plain = m_home.Home() / "full-plain.zip";
    ASSERT_TRUE(AESCryptWorkerThreads::DecryptFile(Wx(full), Wx(plain), "correct horse").Ok());
    fs::remove(full);
    ASSERT_TRUE(AESCryptWorkerThreads::EncryptFile(Wx(plain), Wx(full), "other horse").Ok());
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, wxString("correct horse"));
    const fs::path folder = m_home.Home() / "rebuild";
    const std::string own[] = {"Backup is encrypted. Decrypting.", "Decryption successful."};
    const std::string parent[] = {"Backup parent is encrypted. Decrypting.", "Decryption successful."};
    const std::string undecryptableFull = "Decryption of \"" + Utf8(chain[0].path);
    const struct {
        const char* name;
        const Link& link;
        bool restoreMode;
        std::vector<std::string> decryption;  // the shown decryption lines, in order
        std::string reason;                   // a fragment of the shown line that follows them
        wxString password = "correct horse";
    } kRebuilds[] = {
        {"incremental rebuilt", incremental, false,
         {own[0], own[1], parent[0], parent[1], parent[0], "Decryption failed."}, undecryptableFull},
        {"differential rebuilt", differential, false,
         {own[0], own[1], "Error: Incremental backup child: Decryption failed."}, undecryptableFull},
        {"incremental rebuilt without a saved password", incremental, false, {own[0], "Decryption failed."},
         "Error: No password set for encrypted backups.", ""},
        {"incremental restored", incremental, true,
         {own[0], own[1], parent[0], parent[1], parent[0], "Decryption failed."}, undecryptableFull},
        {"differential restored", differential, true,
         {own[0], own[1], "Parent full backup is encrypted. Decrypting.", "Parent decryption failed."}, ""},
    };
    for (const auto& c : kRebuilds) {
        SCOPED_TRACE(c.name);
        ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, c.password);
        Outcome outcome;
        if (c.restoreMode) {
            outcome = Restore(c.link);
            EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
            EXPECT_FALSE(fs::exists(Restored()));
        } else {
            RunLog::Get().Clear();
            {
                std::lock_guard<std::mutex> guard(m_shownLock);
                m_shown.clear();
            }
            RestoreEngine& engine = RestoreEngine::Get();
            EXPECT_FALSE(c.link.type == "Differential"
                             ? engine.DoRestoreDifferentialBackup(TheJob(), c.link.path, true, Wx(folder) + "/")
                             : engine.DoRestoreIncrementalBackup(TheJob(), c.link.path, true, Wx(folder) + "/"));
            outcome = Collect();
        }
        EXPECT_EQ(outcome.ShownDecryption(), c.decryption) << outcome.Text();
        EXPECT_TRUE(outcome.Shows(c.reason)) << outcome.Text();
        EXPECT_TRUE(outcome.HasSummary("Backup encryption status: Encrypted.")) << outcome.Text();
        EXPECT_EQ(outcome.CountLines("Incremental backup restore failed."), 0u) << outcome.Text();
    }
    fs::remove(full);
    fs::rename(pristine, full);

    // With the right password every link is decrypted on the way.
    ConfigManager::Get().SetSetting(SettingKey::EncryptedBackupPassword, wxString("correct horse"));
    const Outcome good = Restore(incremental);
    ASSERT_EQ(good.status, OperationStatus::Successful) << good.Text();
    ExpectTree(Restored(), incremental.tree);
    EXPECT_TRUE(good.Shows("Backup parent is encrypted. Decrypting."));
}

// ---- Destinations, cancels

TEST_F(ChainRestoreFixture, KeepingTheExistingFolderRestoresBesideItAndMergesIntoTheSecondFolder)
{
    ListJob(false);
    const std::vector<Link> chain = MakeChain("DI");
    ASSERT_FALSE(HasFailure());
    WriteTree(Restored(), {{"mine.txt", "kept"}});
    WriteTree(Chosen() / "Docs_2", {{"own.txt", "also kept"}, {"readme.txt", "to be replaced"}});
    m_prompts.SetScript({Wx(Chosen()), false, false});

    const Outcome outcome = Restore(chain[2]);
    ASSERT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
    ExpectTree(Restored(), {{"mine.txt", "kept"}});
    TestTree merged = chain[2].tree;
    merged["own.txt"] = "also kept";
    ExpectTree(Chosen() / "Docs_2", merged);
    EXPECT_EQ(Leftovers(), std::vector<std::string>());

    // A file where the backup has a folder: nothing is moved in.
    fs::remove_all(Chosen() / "Docs_2");
    WriteTree(Chosen() / "Docs_2", {{"big", "a file, not a folder"}});
    const Outcome blocked = Restore(chain[1]);
    EXPECT_EQ(blocked.status, OperationStatus::Failed) << blocked.Text();
    EXPECT_TRUE(blocked.Shows("stands where the backup has a folder")) << blocked.Text();
    ExpectTree(Chosen() / "Docs_2", {{"big", "a file, not a folder"}});
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// Replacing an existing folder is told in the log and the window, and in the result,
// with the number of its files the backup did not hold; a link among them is counted as
// one and never entered, so what it leads to stays.
TEST_F(ChainRestoreFixture, ReplacingTheExistingFolderSaysSoAndCountsWhatTheBackupDidNotHold)
{
    ListJob(false);
    const std::vector<Link> chain = MakeChain("DI");
    ASSERT_FALSE(HasFailure());
    WriteTree(m_home.Home() / "elsewhere", {{"far.txt", "not the restore's"}});
    struct Case {
        const char* name;
        std::size_t link;
        std::function<void()> existing;  // what stands at the destination before the restore
        int notHeld;                     // -1: no folder to replace
    };
    const Case kCases[] = {
        {"full over extra files and a folder link", 0,
         [&] {
             WriteTree(Restored(), {{"mine.txt", "mine"}, {"own/deep.txt", "mine too"}, {"readme.txt", "older"}});
             fs::create_directory_symlink(m_home.Home() / "elsewhere", Restored() / "away");
         },
         3},
        {"differential over files the backup holds", 1,
         [&] {
             // Older versions of two of its files.
             TestTree older;
             for (const auto& [name, content] : chain[1].tree)
                 if (older.size() < 2 && name.back() != '/')
                     older[name] = "older";
             WriteTree(Restored(), older);
         },
         0},
        {"incremental over an empty folder", 2, [&] { fs::create_directories(Restored()); }, 0},
        {"incremental into a new folder", 2, [] {}, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Restored());
        c.existing();
        const Outcome outcome = Restore(chain[c.link]);
        ASSERT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
        ExpectTree(Restored(), chain[c.link].tree);
        ASSERT_TRUE(outcome.result.has_value());
        const std::string replaced = "The existing folder \"" + Restored().string() + "\" was replaced by the "
                                     "restored backup.";
        const std::string count = "Files of the replaced folder that the backup did not hold: " +
                                  std::to_string(c.notHeld) + ".";
        if (c.notHeld < 0) {
            EXPECT_FALSE(outcome.Shows("was replaced")) << outcome.Text();
            EXPECT_TRUE(outcome.result->replacedFolder.empty());
            continue;
        }
        EXPECT_TRUE(outcome.HasLine(replaced)) << outcome.Text();
        EXPECT_TRUE(outcome.HasLine(count)) << outcome.Text();
        EXPECT_TRUE(outcome.Shows(replaced)) << outcome.Text();
        EXPECT_TRUE(outcome.Shows(count)) << outcome.Text();
        EXPECT_EQ(Utf8(outcome.result->replacedFolder), Restored().string());
        EXPECT_EQ(outcome.result->replacedFilesNotInBackup, c.notHeld);
        EXPECT_EQ(Leftovers(), std::vector<std::string>());
    }
    EXPECT_EQ(ReadFile(m_home.Home() / "elsewhere" / "far.txt"), "not the restore's");

    // Keeping the existing folder replaces nothing and says nothing of it.
    m_prompts.SetScript({Wx(Chosen()), false, false});
    const Outcome kept = Restore(chain[2]);
    ASSERT_EQ(kept.status, OperationStatus::Successful) << kept.Text();
    EXPECT_FALSE(kept.Shows("was replaced")) << kept.Text();
    EXPECT_TRUE(kept.result && kept.result->replacedFolder.empty());
}

// The hours the user spends on the chooser and the overwrite question are not the run's.
TEST_F(ChainRestoreFixture, TheReportedTimeLeavesOutTheTimeSpentAnswering)
{
    ListJob(false);
    const std::vector<Link> chain = MakeChain("DI");
    ASSERT_FALSE(HasFailure());
    SlowRestorePrompts slow(m_prompts, m_clock);
    ScopedInstance<RestorePrompts> useSlow{slow};
    m_prompts.SetScript({Wx(Chosen()), true, false});
    for (const Link& link : {chain[1], chain[2]}) {
        SCOPED_TRACE(link.type.utf8_string());
        WriteTree(Restored(), {{"mine.txt", "replaced"}});
        const Outcome outcome = Restore(link);
        ASSERT_EQ(outcome.status, OperationStatus::Successful) << outcome.Text();
        ExpectTree(Restored(), link.tree);
        EXPECT_NE(std::find(outcome.summary.begin(), outcome.summary.end(), "Time Taken: under 1 s."),
                  outcome.summary.end())
            << outcome.Text();
    }
}

// Answers like a user who presses Cancel in the progress window while choosing.
class CancelingPrompts final : public RestorePrompts {
public:
    CancelingPrompts(wxString destination, bool overwrite, bool deletePartial)
        : m_destination(std::move(destination)), m_overwrite(overwrite), m_deletePartial(deletePartial)
    {
    }
    std::optional<wxString> ChooseRestoreDestination(const Job& job) override
    {
        RestoreEngine::Get().CancelOperation(job);
        return m_destination;
    }
    bool AskOverwriteFolder(const wxString&) override { return m_overwrite; }
    bool AskDeletePartialFiles(const wxString&) override
    {
        ++m_deleteQuestions;
        return m_deletePartial;
    }
    bool AskDeleteCanceledChain(const wxString& folder, const wxString& heading) override
    {
        m_headings.push_back(heading.utf8_string());
        return AskDeletePartialFiles(folder);
    }
    int m_deleteQuestions = 0;
    std::vector<std::string> m_headings;

private:
    wxString m_destination;
    bool m_overwrite;
    bool m_deletePartial;
};

// Every cancel asks under the restore's own heading; Yes removes only what the restore
// wrote, No keeps it where the restore was to put it, and a folder that was there before
// the restore began is never deleted or changed.
TEST_F(ChainRestoreFixture, CancelKeepsOrRemovesWhatWasRestoredAndNeverTouchesAnExistingFolder)
{
    ListJob(false);
    const std::vector<Link> chain = MakeChain("IID");  // F <- I1 <- I2, and D3 on F
    ASSERT_FALSE(HasFailure());

    const TestTree mine{{"mine.txt", "kept"}, {"readme.txt", "the user's own readme"}};
    const TestTree second{{"own.txt", "also kept"}};
    TestTree merged = chain[1].tree;  // the second folder after I2's parent went into it
    merged.insert(second.begin(), second.end());
    struct Case {
        const char* name;
        std::size_t link;
        bool existing;  // the job's folder is there before the restore
        bool secondExisting;  // and so is the "_2" folder
        bool overwrite;
        bool deletePartial;
        std::optional<TestTree> folder;  // the job's folder afterwards; none: not there
        std::optional<TestTree> secondFolder;
        std::string heading;
    };
    const std::string incremental = "Incremental backup restore canceled.";
    const std::string differential = "Differential backup restore canceled.";
    const Case kCases[] = {
        // Stopped after the parent was rebuilt: the parent's tree is what was restored.
        {"new folder, keep the partial files", 2, false, false, true, false, chain[1].tree, {}, incremental},
        {"new folder, delete the partial files", 2, false, false, true, true, {}, {}, incremental},
        {"existing folder to be replaced, delete", 2, true, false, true, true, mine, {}, incremental},
        {"existing folder to be replaced, keep", 2, true, false, true, false, mine, chain[1].tree, incremental},
        {"existing second folder merged into, keep", 2, true, true, false, false, mine, merged, incremental},
        {"existing second folder merged into, delete", 2, true, true, false, true, mine, second, incremental},
        // Stopped before anything was written.
        {"differential into a new folder", 3, false, false, true, false, {}, {}, differential},
        {"differential over an existing folder", 3, true, false, true, true, mine, {}, differential},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        if (c.existing)
            WriteTree(Restored(), mine);
        if (c.secondExisting)
            WriteTree(Chosen() / "Docs_2", second);
        CancelingPrompts prompts(Wx(Chosen()), c.overwrite, c.deletePartial);
        ScopedInstance<RestorePrompts> usePrompts{prompts};
        const Outcome outcome = Restore(chain[c.link]);
        EXPECT_EQ(outcome.status, OperationStatus::Canceled) << outcome.Text();
        EXPECT_EQ(prompts.m_headings, std::vector<std::string>{c.heading});
        if (c.folder)
            ExpectTree(Restored(), *c.folder);
        else
            EXPECT_FALSE(fs::exists(Restored()));
        if (c.secondFolder)
            ExpectTree(Chosen() / "Docs_2", *c.secondFolder);
        else
            EXPECT_FALSE(fs::exists(Chosen() / "Docs_2"));
        EXPECT_EQ(outcome.Shows("the files restored so far were put in"), c.existing && c.overwrite && c.secondFolder)
            << outcome.Text();
        EXPECT_EQ(Leftovers(), std::vector<std::string>());
    }
}


// ---- Rebuild mode belongs to its caller

// Holds the restore's destination chooser open until released, so that the restore stays listed.
class HeldPrompts final : public Holding<RestorePrompts> {
public:
    std::optional<wxString> ChooseRestoreDestination(const Job&) override
    {
        Hold();
        return std::nullopt;
    }
    bool AskOverwriteFolder(const wxString&) override { return false; }
    bool AskDeletePartialFiles(const wxString&) override { return false; }
};

TEST_F(ChainRestoreFixture, FailedRebuildsNeverEndAListedRestoreOfTheSameJob)
{
    ListJob(false);
    const std::vector<Link> chain = MakeChain("II");
    ASSERT_FALSE(HasFailure());
    fs::remove(ToFsPath(chain[1].path));  // I2's parent: I2, the newest backup, cannot be rebuilt

    HeldPrompts held;
    ScopedInstance<RestorePrompts> usePrompts{held};
    RestoreEngine& engine = RestoreEngine::Get();
    engine.RestoreFullBackup(TheJob(), chain[0].path);
    held.WaitUntilHeld();
    ASSERT_TRUE(engine.IsOperationRunning(TheJob()));

    const fs::path folder = m_home.Home() / "rebuild";
    EXPECT_FALSE(engine.DoRestoreIncrementalBackup(TheJob(), chain[2].path, true, Wx(folder) + "/"));
    EXPECT_FALSE(engine.DoRestoreDifferentialBackup(TheJob(), Wx(m_home.Home() / "none.zip"), true, Wx(folder) + "/"));
    EXPECT_FALSE(engine.DoRestoreIncrementalBackup(TheJob(), chain[2].path, true, wxString()));
    EXPECT_FALSE(engine.AddChanges(chain[2].path, Wx(folder) + "/", TheJob(), true));
    // An incremental backup whose newest parent cannot be rebuilt fails on its own.
    m_clock.Advance(wxTimeSpan::Minutes(1));
    Job job = TheJob();
    BackupEngine::Get().CreateIncrementalBackup(job);
    BackupEngine::Get().GetThreadFactory().WaitForAll();
    BackupOperation::WaitForLogThreads();

    EXPECT_TRUE(engine.IsOperationRunning(TheJob()));
    EXPECT_EQ(engine.GetOperations().size(), 1u);
    EXPECT_FALSE(engine.GetLastResult("Docs").has_value());

    held.Release();
    engine.ResetForTesting();
    EXPECT_FALSE(engine.IsOperationRunning(TheJob()));
    const Outcome outcome = Collect();
    EXPECT_EQ(outcome.status, OperationStatus::Canceled);
    // The failed rebuild is told in the job's task log all the same, there only.
    const std::string missing = "Parent backup: \"" + Utf8(chain[1].path) + "\" missing. Backup failed.";
    EXPECT_TRUE(outcome.HasLine(missing)) << outcome.Text();
    EXPECT_FALSE(outcome.Shows(missing)) << outcome.Text();
}

// A chain whose differential base lost its full backup: the inner link's own words.
TEST_F(ChainRestoreFixture, AnIncrementalOnADifferentialWithoutItsFullBackupSaysSo)
{
    ListJob(false);
    const std::vector<Link> chain = MakeChain("DI");
    ASSERT_FALSE(HasFailure());
    fs::remove(ToFsPath(chain[0].path));
    fs::remove_all(Chosen());
    fs::create_directories(Chosen());
    m_prompts.SetScript({Wx(Chosen()), true, false});
    const Outcome outcome = Restore(chain[2]);
    EXPECT_EQ(outcome.status, OperationStatus::Failed) << outcome.Text();
    EXPECT_TRUE(outcome.Shows("Parent full backup: \"" + Utf8(chain[0].path) + "\" missing. Backup creation failed."))
        << outcome.Text();
}

// Rebuilt for a later backup, a link whose parent is gone says so in the words of the link
// that names it (an incremental's in the task log only), and the job's row shows Failed.
TEST_F(ChainRestoreFixture, RebuildModeTellsAMissingParentInTheWordsOfTheLinkThatNamesIt)
{
    ListJob(false);
    const std::vector<Link> chain = MakeChain("IIDI");  // F <- I1 <- I2, and F <- D3 <- I4
    ASSERT_FALSE(HasFailure());
    JobRowStatuses rows;
    ScopedInstance<JobListView> useRows{rows};
    QueuedGuiDispatcher gui;
    ScopedInstance<GuiDispatcher> useGui{gui};
    struct Case {
        const char* name;
        const Link& rebuilt;
        const Link& removed;
        std::string line;
        bool shown;
    };
    const Case kCases[] = {
        {"a differential without its full backup", chain[3], chain[0],
         "Parent full backup: \"" + Utf8(chain[0].path) + "\" missing. Backup creation failed.", true},
        {"an incremental without its full backup", chain[1], chain[0],
         "Parent backup: \"" + Utf8(chain[0].path) + "\" missing. Backup failed.", false},
        {"an incremental without its incremental parent", chain[2], chain[1],
         "Parent backup: \"" + Utf8(chain[1].path) + "\" missing. Backup failed.", false},
        {"an incremental without the full backup under its incremental parent", chain[2], chain[0],
         "Parent backup: \"" + Utf8(chain[0].path) + "\" missing. Backup failed.", false},
        {"an incremental without its differential", chain[4], chain[3],
         "Parent backup: \"" + Utf8(chain[3].path) + "\" missing. Backup failed.", false},
        {"an incremental without the full backup under its differential", chain[4], chain[0],
         "Parent full backup: \"" + Utf8(chain[0].path) + "\" missing. Backup creation failed.", true},
    };
    const fs::path folder = m_home.Home() / "rebuild";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path kept = m_home.Home() / "kept";
        fs::rename(ToFsPath(c.removed.path), kept);
        RunLog::Get().Clear();
        {
            std::lock_guard<std::mutex> guard(m_shownLock);
            m_shown.clear();
        }
        rows.Take();
        RestoreEngine& engine = RestoreEngine::Get();
        EXPECT_FALSE(c.rebuilt.type == "Differential"
                         ? engine.DoRestoreDifferentialBackup(TheJob(), c.rebuilt.path, true, Wx(folder) + "/")
                         : engine.DoRestoreIncrementalBackup(TheJob(), c.rebuilt.path, true, Wx(folder) + "/"));
        gui.RunPending();
        const Outcome outcome = Collect();
        EXPECT_EQ(outcome.lines, std::vector<std::string>{c.line});
        EXPECT_EQ(outcome.Shows(c.line), c.shown) << outcome.Text();
        EXPECT_EQ(rows.Take(), (JobRowStatuses::Shown{{"Docs", JobStatus::Failed}}));
        fs::rename(kept, ToFsPath(c.removed.path));
        fs::remove_all(folder);
    }
}

// ---- The replay on its own

TEST_F(ChainRestoreFixture, AddChangesTurnsTheParentsTreeIntoTheBackupsAndRefusesAnotherParent)
{
    ListJob(false);
    const std::vector<Link> chain = MakeChain("II");
    ASSERT_FALSE(HasFailure());
    RestoreEngine& engine = RestoreEngine::Get();
    const fs::path folder = m_home.Home() / "replay";
    ASSERT_TRUE(engine.DoRestoreIncrementalBackup(TheJob(), chain[1].path, true, Wx(folder) + "/"));
    ExpectTree(folder, chain[1].tree);

    // Restore mode: one line per record, named as the record names it, and the counts.
    RunLog::Get().Clear();
    ASSERT_TRUE(engine.AddChanges(chain[2].path, Wx(folder), TheJob(), false));
    ExpectTree(folder, chain[2].tree);
    const Outcome outcome = Collect();
    EXPECT_TRUE(outcome.HasLine("Verifying restored backup."));
    EXPECT_TRUE(outcome.HasLine("File \"big\\data.bin\" restored successfully. Integrity verified.")) << outcome.Text();
    int files = 0;
    for (const auto& [name, content] : chain[2].tree)
        files += name.back() == '/' ? 0 : 1;
    EXPECT_TRUE(outcome.HasSummary("Number of files restored and integrity verified: " + std::to_string(files) + "."))
        << outcome.Text();

    // Onto a tree that is not the parent's: the patch finds the wrong file, nothing is
    // reported in rebuild mode, and the result is false.
    fs::remove_all(folder);
    ASSERT_TRUE(engine.DoRestoreIncrementalBackup(TheJob(), chain[1].path, true, Wx(folder) + "/"));
    WriteFile(folder / TreeMutator::kBig, RandomBytes((1 << 20) + 5000, 99));
    RunLog::Get().Clear();
    EXPECT_FALSE(engine.AddChanges(chain[2].path, Wx(folder), TheJob(), true));
    EXPECT_TRUE(RunLog::Get().Copy(RunKind::Restore, "Docs").Lines.empty());

    // A file the backup does not hold, left over in the tree, fails the check.
    fs::remove_all(folder);
    ASSERT_TRUE(engine.DoRestoreIncrementalBackup(TheJob(), chain[1].path, true, Wx(folder) + "/"));
    WriteFile(folder / "stray.txt", "not in any backup");
    RunLog::Get().Clear();
    EXPECT_FALSE(engine.AddChanges(chain[2].path, Wx(folder), TheJob(), false));
    EXPECT_TRUE(Collect().HasLine("File \"stray.txt\" is not recorded in the backup."));
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

}  // namespace
