#pragma once

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/ChainRebuilder.h"
#include "core/common/Sha1.h"
#include "core/common/Utf8.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "tests/core/backup/ArchiveTestSupport.h"
#include "tests/core/backup/EngineTestSupport.h"

// What a tree holds: "rel" -> "size:sha1" for each file, "rel" -> "link:target" for each
// symbolic link, "rel/" -> "" for each folder.
using TreeDigest = std::map<std::string, std::string>;

inline TreeDigest Digest(const fs::path& root, bool folders = true)
{
    TreeDigest digest;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(root).generic_string();
        if (it->is_symlink()) {
            digest[rel] = "link:" + fs::read_symlink(it->path()).string();
            continue;
        }
        if (it->is_directory()) {
            if (folders)
                digest[rel + "/"] = "";
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::vector<char> buffer(1 << 20);
        Sha1 sha;
        std::uint64_t size = 0;
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            sha.Update(buffer.data(), static_cast<std::size_t>(in.gcount()));
            size += static_cast<std::uint64_t>(in.gcount());
        }
        digest[rel] = std::to_string(size) + ":" + sha.ToHex();
    }
    return digest;
}

// The outcome of one backup run as its run log shows it.
struct RunOutcome {
    std::string status;               // the run's status as "Completion Status: %s." words it
    std::vector<std::string> shown;   // lines shown in the progress window
    std::vector<std::string> lines;   // every line
    std::vector<std::string> summary;
    wxString backup;                  // the backup the run reports as its own, or empty
    BackupOutcome result;             // what the entry point gave back
};

// A listed job "Docs" backing up the folder sources/Docs into the sandbox's destination,
// run through the engine's entry points and real workers. The clock moves one minute
// before every run, so archive names and catalogue dates differ.
class ChangeBackupFixture : public EngineFixture {
protected:
    ChangeBackupFixture()
    {
        m_source = m_home.Home() / "sources" / "Docs";
        fs::create_directories(m_source);
        RunLog::Get().SetListener([this](RunKind, const wxString&, const wxString& text, bool show) {
            if (!show)
                return;
            std::lock_guard<std::mutex> guard(m_shownLock);
            m_shown.push_back(text.utf8_string());
        });
    }
    ~ChangeBackupFixture() override
    {
        BackupEngine::Get().ResetForTesting();
        RunLog::Get().SetListener(nullptr);
    }

    // The job, listed; `edit` changes it before it is listed.
    template <class Edit>
    void ListDocs(Edit edit)
    {
        Job job;
        job.Title = "Docs";
        job.FileComparisonMode = 0;
        job.AddSource(SourceKind::Folder, WxFolder(m_source));
        job.BackupLocation = WxFolder(m_home.Home() / "destination");
        edit(job);
        JobManager::Get().AddToJobsList(job);
    }
    void ListDocs()
    {
        ListDocs([](Job&) {});
    }

    Job Docs() const { return JobManager::Get().GetJob("Docs"); }
    fs::path BackupFolder() const { return m_home.Home() / "destination" / "Harbell" / "Docs"; }

    RunOutcome Run(ActivityType type)
    {
        m_clock.Advance(wxTimeSpan::Minutes(1));
        RunLog::Get().Clear();
        {
            std::lock_guard<std::mutex> guard(m_shownLock);
            m_shown.clear();
        }
        Job job = Docs();
        BackupEngine& engine = BackupEngine::Get();
        const std::shared_future<BackupOutcome> result = type == ActivityType::Full ? engine.CreateFullBackup(job)
                                                         : type == ActivityType::Differential
                                                             ? engine.CreateDifferentialBackup(job)
                                                             : engine.CreateIncrementalBackup(job);
        WaitForEngine();

        RunOutcome outcome;
        outcome.result = result.get();
        outcome.backup = outcome.result.archive;
        const RunLog::Lists lists = RunLog::Get().Copy(RunKind::Backup, "Docs");
        outcome.lines = Texts(lists.Lines);
        outcome.summary = Texts(lists.Summary);
        switch (outcome.result.status) {
        case OperationStatus::Successful:
            outcome.status = outcome.result.warnings > 0 ? "Completed with Warnings" : "Successful";
            break;
        case OperationStatus::Failed:
            outcome.status = "Failed";
            break;
        case OperationStatus::Canceled:
            outcome.status = "Canceled";
            break;
        }
        // The task log says the same to the user.
        EXPECT_NE(std::find(outcome.summary.begin(), outcome.summary.end(),
                            "Completion Status: " + outcome.status + "."),
                  outcome.summary.end())
            << Joined(outcome.summary);
        {
            std::lock_guard<std::mutex> guard(m_shownLock);
            outcome.shown = m_shown;
        }
        // The archive the run reports is the one it recorded.
        if (!outcome.backup.empty()) {
            bool recorded = false;
            for (const auto& [date, entry] : Docs().Backups)
                recorded = recorded || entry.Path == outcome.backup;
            EXPECT_TRUE(recorded) << outcome.backup;
        }
        return outcome;
    }

    // Runs a backup that must succeed and add one backup; returns its path.
    wxString Made(ActivityType type)
    {
        const RunOutcome outcome = Run(type);
        EXPECT_EQ(outcome.status, "Successful") << Joined(outcome.shown);
        EXPECT_FALSE(outcome.backup.empty()) << Joined(outcome.shown);
        return outcome.backup;
    }

    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // Rebuilds a backup into a fresh folder and returns what the folder holds.
    std::optional<TreeDigest> Rebuilt(const wxString& backup, const std::optional<wxString>& password = {},
                                      bool folders = true)
    {
        const fs::path out = m_home.Home() / ("rebuilt" + std::to_string(++m_rebuilds));
        ChainRebuildOptions options;
        options.password = SavedBackupPassword(password.value_or(wxString()));
        const ChainRebuildResult rebuilt = ChainRebuilder(std::move(options)).Rebuild(backup, WxFolder(out));
        if (!rebuilt.ok) {
            ADD_FAILURE() << "rebuild of " << backup << " failed: " << rebuilt.message;
            return std::nullopt;
        }
        TreeDigest digest = Digest(out, folders);
        fs::remove_all(out);
        return digest;
    }

    fs::path m_source;
    int m_rebuilds = 0;
    std::mutex m_shownLock;
    std::vector<std::string> m_shown;
};
