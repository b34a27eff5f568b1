#include "core/restore/SnapshotPrompts.h"

namespace {

// No windows: nothing is restored anywhere the user did not choose.
class HeadlessSnapshotPrompts final : public SnapshotPrompts {
public:
    bool AskCreateJobForFile(const wxString&) override { return false; }
    bool AskSelectJob() override { return false; }
    std::optional<wxString> ChooseJob(const std::vector<wxString>&) override { return std::nullopt; }
    void RequestAttention() override {}
    std::optional<SnapshotEntry> ChooseSnapshot(const wxString&, const std::vector<wxDateTime>&,
                                                const SnapshotMap&) override
    {
        return std::nullopt;
    }
    std::optional<wxString> AskSaveLocation(const wxString&, const wxString&, const wxString&,
                                            const wxString&) override
    {
        return std::nullopt;
    }
    void ShowSnapshotMissing() override {}
    void ShowSnapshotRestored(const wxString&) override {}
};

}  // namespace

template <>
SnapshotPrompts& Service<SnapshotPrompts>::Default()
{
    static HeadlessSnapshotPrompts prompts;
    return prompts;
}
