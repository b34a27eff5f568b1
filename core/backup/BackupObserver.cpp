#include "core/backup/BackupObserver.h"

#include "core/backup/RunLog.h"
#include "platform/Service.h"

namespace {

// Puts every report into the run it names.
class IntoRunBackupObserver final : public BackupObserver {
public:
    void OnLine(Run& run, const wxString& text, bool shown) override { RunLog::Get().AddLine(run, text, shown); }
    void OnSummaryText(Run& run, const wxString& text, SummaryKind kind) override { run.AddSummaryText(text, kind); }
    void OnRange(Run& run, int range) override { run.SetRange(range); }
    void OnProgress(Run& run, int value) override { run.SetValue(value); }
    // The engine ends the run it holds.
    void OnFinished(const Job&, const BackupOutcome&) override {}
};

}  // namespace

template <>
BackupObserver& Service<BackupObserver>::Default()
{
    static IntoRunBackupObserver observer;
    return observer;
}

BackupObserver& BackupObserver::Get()
{
    return Service<BackupObserver>::Get();
}

BackupObserver& BackupObserver::Default()
{
    return Service<BackupObserver>::Default();
}

void BackupLine(Run& run, const wxString& text, bool show)
{
    BackupObserver::Get().OnLine(run, text, show);
}

void BackupSummaryText(Run& run, const wxString& text, SummaryKind kind)
{
    BackupObserver::Get().OnSummaryText(run, text, kind);
}

void BackupRange(Run& run, int range)
{
    BackupObserver::Get().OnRange(run, range);
}

void BackupProgress(Run& run, int value)
{
    BackupObserver::Get().OnProgress(run, value);
}
