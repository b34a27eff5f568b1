// Names Linux allows that the change lists and patch paths cannot hold as they are come
// back through differential, incremental and chain restores, and test clean.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/restore/RestoreEngine.h"
#include "core/restore/ScriptedRestorePrompts.h"
#include "tests/core/restore/ChainTestSupport.h"
#include "tests/core/restore/RecordingRestoreObserver.h"
#include "tests/core/restore/HostileNames.h"

using namespace chain_tests;

// Named: the test files of a folder are compiled together.
namespace hostile_change_tests {

using hostile_names::Name;

// Relative path (raw bytes) -> content of every file, and "<path>/" for every folder.
std::map<std::string, std::string> TreeBelow(const fs::path& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).native();
        if (relative == ".harbellinfo")
            continue;
        if (entry.is_directory())
            tree[relative + "/"] = "";
        else
            tree[relative] = ReadFile(entry.path());
    }
    return tree;
}

enum class Kind { Differential, Incremental, Chain };

struct Case {
    const char* name;
    Kind kind;
};

const Case kCases[] = {
    {"differential", Kind::Differential},
    {"incremental", Kind::Incremental},
    {"chain", Kind::Chain},
};

class HostileNamesRoundTripTest : public ChainFixture, public ::testing::WithParamInterface<Case> {
protected:
    ~HostileNamesRoundTripTest() override { RestoreEngine::Get().ResetForTesting(); }

    fs::path Docs() const { return Sources() / "Docs"; }
    fs::path Chosen() const { return m_home.Home() / "chosen"; }
    static std::string Folder(int k)
    {
        const auto& pieces = hostile_names::Pieces();
        return "d" + std::to_string(k) + pieces[static_cast<std::size_t>(k * 5) % pieces.size()] + "/";
    }

    void WriteFirstTree()
    {
        for (int i = 0; i < 120; ++i)
            WriteFile(Docs() / (Folder(i % 4) + Name(i)), "first " + std::to_string(i) + std::string(i * 300, 'v'));
        fs::create_directories(Docs() / Folder(5) / Name(7));
        WriteFile(Docs() / Folder(6) / Name(8), "in a folder that goes");
    }

    // Files patched, deleted and added, folders added, emptied and removed; `step` makes
    // each round different.
    void Change(int step)
    {
        for (int i = step % 3; i < 120; i += 3) {
            const fs::path file = Docs() / (Folder(i % 4) + Name(i));
            if (fs::exists(file))
                WriteFile(file, "changed " + std::to_string(step) + " " + std::to_string(i) + std::string(i * 300, 'w'));
        }
        for (int i = step % 5; i < 120; i += 17)
            fs::remove(Docs() / (Folder(i % 4) + Name(i)));
        for (int i = 0; i < 20; ++i)
            WriteFile(Docs() / (Folder(i % 4) + Name(1000 * step + i)), "added " + std::to_string(i));
        WriteFile(Docs() / Folder(10 + step) / Name(2000 + step), "in a new folder");
        fs::create_directories(Docs() / Folder(20 + step));
        fs::remove_all(Docs() / Folder(6));
        fs::remove_all(Docs() / Folder(5) / Name(7));
    }

    std::map<std::string, std::string> Restored(ActivityType type, const wxString& path)
    {
        fs::remove_all(Chosen());
        fs::create_directories(Chosen());
        RunLog::Get().Clear();
        RecordingRestoreObserver observer;
        if (type == ActivityType::Differential)
            RestoreEngine::Get().RestoreDifferentialBackup(TheJob(), path);
        else
            RestoreEngine::Get().RestoreIncrementalBackup(TheJob(), path);
        RestoreEngine::Get().ResetForTesting();
        const RunLog::Lists log = RunLog::Get().Copy(RunKind::Restore, m_title);
        std::string text;
        for (const wxString& line : log.Lines)
            text += chain_tests::Utf8(line) + "\n";
        EXPECT_EQ(observer.FinishedStatuses(), std::vector<OperationStatus>{OperationStatus::Successful}) << text;
        return TreeBelow(Chosen() / "Docs");
    }

    ScriptedRestorePrompts m_restorePrompts{{chain_tests::Wx(m_home.Home() / "chosen"), true, false}};
    ScopedInstance<RestorePrompts> m_useRestorePrompts{m_restorePrompts};
};

TEST_P(HostileNamesRoundTripTest, ChangeBackupsOfHostileNamesRestoreAndTestClean)
{
    ListJob({"Docs"});
    WriteFirstTree();
    const wxString full = Backup(ActivityType::Full);
    ASSERT_FALSE(full.empty());

    ActivityType last = ActivityType::Differential;
    wxString lastPath;
    switch (GetParam().kind) {
    case Kind::Differential:
    case Kind::Incremental:
        last = GetParam().kind == Kind::Differential ? ActivityType::Differential : ActivityType::Incremental;
        Change(1);
        lastPath = Backup(last);
        break;
    case Kind::Chain:
        Change(1);
        ASSERT_FALSE(Backup(ActivityType::Differential).empty());
        Change(2);
        ASSERT_FALSE(Backup(ActivityType::Incremental).empty());
        Change(3);
        last = ActivityType::Incremental;
        lastPath = Backup(last);
        break;
    }
    ASSERT_FALSE(lastPath.empty());
    const TestOutcome tested = Test(last == ActivityType::Differential ? "Differential" : "Incremental", lastPath);
    EXPECT_EQ(tested.status, OperationStatus::Successful) << tested.Text();
    EXPECT_EQ(tested.Count(TestLineKind::Bad), 0) << tested.Text();

    const auto now = TreeBelow(Docs());
    const auto restored = Restored(last, lastPath);
    EXPECT_EQ(restored.size(), now.size());
    EXPECT_TRUE(restored == now) << "a restored file or folder differs in name or content";
    for (const auto& [name, content] : now)
        if (restored.count(name) == 0)
            ADD_FAILURE() << "missing: " << ::testing::PrintToString(name);
}

INSTANTIATE_TEST_SUITE_P(Runs, HostileNamesRoundTripTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace hostile_change_tests
