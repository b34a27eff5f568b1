// The device windows reached from the job editor's events page, driven with real input:
// volumes mounted while the window is open are listed (through the platform layer's
// arrival, as the program follows it), copies come from another job, and what reaches
// the job file after the editor saves.

#include <algorithm>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>

#include "core/app/AppStartup.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/StorageDeviceRows.h"
#include "core/settings/SettingsFileParser.h"
#include "interface/editors/JobDialog.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/ConnectedStorageDevicesCopyFromDialog.h"
#include "interface/windows/ConnectedStorageDevicesDialog.h"
#include "platform/fake/FakeVolumeEvents.h"
#include "tests/interface/EditorDriving.h"
#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;
using namespace editor;

namespace {

StorageDevice Device(bool backup, const char* label, const char* drive, const char* serial)
{
    StorageDevice device;
    device.BackupToDevice = backup;
    device.DeviceLabel = label;
    device.DeviceDrive = drive;
    device.DeviceSerial = serial;
    return device;
}

// Rows of a device list as "tick label drive serial".
std::vector<std::string> Rows(wxDataViewListCtrl* list)
{
    std::vector<std::string> rows;
    for (unsigned row = 0; row < static_cast<unsigned>(list->GetItemCount()); ++row)
        rows.push_back(std::string(list->GetToggleValue(row, 0) ? "x " : "- ") +
                       list->GetTextValue(row, 1).utf8_string() + " " + list->GetTextValue(row, 2).utf8_string() +
                       " " + list->GetTextValue(row, 3).utf8_string());
    return rows;
}

std::vector<std::string> Stored(const Job& job)
{
    std::vector<std::string> rows;
    for (const StorageDevice& d : job.StorageDevices)
        rows.push_back(std::string(d.BackupToDevice ? "x " : "- ") + d.DeviceLabel.utf8_string() + " " +
                       d.DeviceDrive.utf8_string() + " " + d.DeviceSerial.utf8_string());
    return rows;
}

// Clicks the centre of a cell of a data-view list.
void ClickCell(wxDataViewListCtrl* list, unsigned row, unsigned column)
{
    gui::Settle();  // rows just appended are measured when the loop runs
    const wxRect cell = list->GetItemRect(list->RowToItem(static_cast<int>(row)), list->GetColumn(column));
    gui::ClickAt(list->GetMainWindow(), cell.x + cell.width / 2, cell.y + cell.height / 2);
}

class DeviceDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto& fixture = gui::GetFixture();
        Job job = gui::MakeManualJob(kTitle, fixture.Source, fixture.Destination);
        job.RunOnDeviceConnected = true;
        job.AddStorageDevice(Device(true, "OLD", "/media/u/OLD/", "111"));
        job.AddStorageDevice(Device(true, "GONE", "/media/u/GONE/", "555"));
        ASSERT_TRUE(JobManager::Get().AddJob(job));
        ASSERT_TRUE(SettingsFileParser::SaveJob(job));
        Job camera = gui::MakeManualJob(kCamera, fixture.Source, fixture.Destination);
        camera.RunOnDeviceConnected = true;
        camera.AddStorageDevice(Device(true, "SHARED", "/media/u/SHARED/", "111"));
        camera.AddStorageDevice(Device(true, "CARD", "/media/u/CARD/", "222"));
        ASSERT_TRUE(JobManager::Get().AddJob(camera));
        ASSERT_TRUE(AppStartup::StartVolumeEvents());  // the fake: the program's own stays started
    }
    void TearDown() override
    {
        m_Volumes.Stop();
        for (const char* title : {kTitle, kCamera}) {
            if (JobManager::Get().HasJob(title)) {
                JobManager::Get().DeleteJobFile(JobManager::Get().GetJob(title));
                JobManager::Get().EraseJob(title);
            }
        }
        JobListView::Get().RefreshJobList();
    }

    // The editor on the test job, on its events page; `steps` in the device window opened
    // by "Configure devices"; then the editor saves through every page (or cancels).
    bool InDeviceWindow(const std::function<void(wxDialog*)>& steps, bool saveJob)
    {
        HarbellFrame* frame = gui::Frame();
        JobListView::Get().RefreshJobList();
        frame->SelectJobInJobManagerList(kTitle);
        wxDialog* editor = InModal<JobDialog>([frame] { frame->RunCommand(ID_RIBBON_EDIT_JOB); }, [&](wxDialog* dialog) {
            Click(dialog, "buttonBasicsNext");
            auto* configure = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel("Configure devices", dialog));
            ASSERT_NE(configure, nullptr);
            auto* events = dynamic_cast<wxListbook*>(configure->GetParent()->GetParent());
            ASSERT_NE(events, nullptr);
            const wxRect tab = [&] {
                wxRect rect;
                events->GetListView()->GetItemRect(1, rect);
                return rect;
            }();
            gui::ClickAt(events->GetListView(), tab.x + tab.width / 2, tab.y + tab.height / 2);
            ASSERT_TRUE(configure->IsShownOnScreen()) << "on the events page";
            wxDialog* devices = InModal<ConnectedStorageDevicesDialog>(
                [&] {
                    // Pressed as a click would: the window's steps run once it is open.
                    wxCommandEvent press(wxEVT_BUTTON, configure->GetId());
                    press.SetEventObject(configure);
                    configure->ProcessWindowEvent(press);
                },
                steps);
            ASSERT_NE(devices, nullptr);
            if (!saveJob)
                return;
            Click(dialog, "buttonActivitiesNext");
            Click(dialog, "buttonActionsNext");
            Click(dialog, "buttonFiltersNext");
            Click(dialog, "buttonSave");
        });
        return editor && editor->GetReturnCode() == wxID_OK;
    }

    static std::string JobFile() { return ReadFile(ToFsPath(SettingsFileParser::GetJobFilePath(kTitle))); }

    static constexpr const char* kTitle = "Device Job";
    static constexpr const char* kCamera = "Camera Job";
    FakeVolumeEvents m_Volumes;
    ScopedInstance<VolumeEvents> m_UseVolumes{m_Volumes};
};

}  // namespace

// Volumes mounted while the window is open, a copy from another job and a tick: every
// row reaches the job file with the job editor's Save.
TEST_F(DeviceDialogsTest, ArrivalsCopiesAndTicksAreSavedWithTheJob)
{
    const bool saved = InDeviceWindow(
        [&](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "View / Add Storage Device");
            auto* list = Find<wxDataViewListCtrl>(dialog, "dvListCtrlDevices");
            EXPECT_EQ(Rows(list), (std::vector<std::string>{"x OLD /media/u/OLD/ 111", "x GONE /media/u/GONE/ 555"}));
            list->UnselectAll();
            gui::Settle();
            EXPECT_FALSE(Find<wxButton>(dialog, "buttonDelete")->IsEnabled()) << "no row selected";
            EXPECT_FALSE(Find<wxButton>(dialog, "buttonDeleteAll")->IsEnabled()) << "no row selected";

            m_Volumes.Arrive({"/media/u/NEW", "NEW", "333"});
            m_Volumes.Arrive({"/media/u/disk", "", "111"});   // a known device, now without label
            m_Volumes.Arrive({"/media/u/ext4", "DATA", ""});  // no serial: cannot be told apart
            const std::vector<std::string> arrived{"x  /media/u/disk/ 111", "x GONE /media/u/GONE/ 555",
                                                   "- NEW /media/u/NEW/ 333"};
            gui::PumpUntil([&] { return Rows(list) == arrived; }, 10s);
            gui::Settle();  // and nothing more
            EXPECT_EQ(Rows(list), arrived);

            // The copy window closed from its title bar copies nothing.
            auto openCopy = [dialog] { gui::PressNamed(dialog, "buttonCopyFrom"); };
            InModal<ConnectedStorageDevicesCopyFromDialog>(openCopy, [](wxDialog* copy) {
                EXPECT_EQ(copy->GetTitle(), "Copy Storage Devices");
                auto* jobs = Find<wxDataViewListCtrl>(copy, "dvListCtrlJobs");
                std::vector<std::string> titles;
                for (int row = 0; row < jobs->GetItemCount(); ++row)
                    titles.push_back(jobs->GetTextValue(static_cast<unsigned>(row), 0).utf8_string());
                EXPECT_NE(std::find(titles.begin(), titles.end(), kCamera), titles.end());
                EXPECT_NE(std::find(titles.begin(), titles.end(), kTitle), titles.end());
                EXPECT_EQ(std::find(titles.begin(), titles.end(), gui::GetFixture().ManualJob), titles.end())
                    << "only jobs run by device connection";
                jobs->UnselectAll();  // the list may select its first row when it takes the focus
                gui::Settle();
                EXPECT_FALSE(Find<wxButton>(copy, "buttonCopyDevices")->IsEnabled());
                jobs->SelectRow(static_cast<unsigned>(std::find(titles.begin(), titles.end(), kCamera) - titles.begin()));
                copy->Close();
                gui::Settle();
                EXPECT_FALSE(copy->IsModal());
                EXPECT_EQ(copy->GetReturnCode(), wxID_CANCEL);
            });
            EXPECT_EQ(list->GetItemCount(), 3);

            InModal<ConnectedStorageDevicesCopyFromDialog>(openCopy, [](wxDialog* copy) {
                auto* jobs = Find<wxDataViewListCtrl>(copy, "dvListCtrlJobs");
                for (unsigned row = 0; row < static_cast<unsigned>(jobs->GetItemCount()); ++row)
                    if (jobs->GetTextValue(row, 0) == kCamera)
                        ClickCell(jobs, row, 0);
                Click(copy, "buttonCopyDevices");
                EXPECT_FALSE(copy->IsModal());
            });
            EXPECT_EQ(Rows(list), (std::vector<std::string>{"x SHARED /media/u/SHARED/ 111", "x GONE /media/u/GONE/ 555",
                                                            "- NEW /media/u/NEW/ 333", "- CARD /media/u/CARD/ 222"}))
                << "the shared device keeps its tick; the other arrives unticked";

            ClickCell(list, 2, 0);  // tick NEW
            EXPECT_TRUE(list->GetToggleValue(2, 0));
            EXPECT_TRUE(Find<wxButton>(dialog, "buttonDelete")->IsEnabled());
            EXPECT_TRUE(Find<wxButton>(dialog, "buttonDeleteAll")->IsEnabled());
            Click(dialog, "buttonSave");
            EXPECT_FALSE(dialog->IsModal());
        },
        true);
    ASSERT_TRUE(saved);
    const Job job = JobManager::Get().GetJob(kTitle);
    EXPECT_EQ(Stored(job), (std::vector<std::string>{"x SHARED /media/u/SHARED/ 111", "x GONE /media/u/GONE/ 555",
                                                     "x NEW /media/u/NEW/ 333", "- CARD /media/u/CARD/ 222"}));
    const std::string file = JobFile();
    for (const char* part : {"DeviceSerial=\"333\"", "DeviceDrive=\"/media/u/NEW/\"", "DeviceLabel=\"CARD\""})
        EXPECT_NE(file.find(part), std::string::npos) << part << "\n" << file;
}

// Delete reaches the working job at once: Cancel in the device window keeps it deleted,
// and the job file loses it with the editor's Save. Rows that arrived are dropped.
TEST_F(DeviceDialogsTest, DeleteStaysAfterCancelArrivalsDoNot)
{
    const bool saved = InDeviceWindow(
        [&](wxDialog* dialog) {
            auto* list = Find<wxDataViewListCtrl>(dialog, "dvListCtrlDevices");
            m_Volumes.Arrive({"/media/u/NEW", "NEW", "333"});
            ClickCell(list, 1, 1);
            ASSERT_EQ(list->GetSelectedRow(), 1);
            Click(dialog, "buttonDelete");
            EXPECT_EQ(Rows(list), (std::vector<std::string>{"x OLD /media/u/OLD/ 111", "- NEW /media/u/NEW/ 333"}));
            Click(dialog, "buttonCancel");
            EXPECT_FALSE(dialog->IsModal());
        },
        true);
    ASSERT_TRUE(saved);
    EXPECT_EQ(Stored(JobManager::Get().GetJob(kTitle)), (std::vector<std::string>{"x OLD /media/u/OLD/ 111"}));
    const std::string file = JobFile();
    EXPECT_EQ(file.find("555"), std::string::npos) << file;
    EXPECT_EQ(file.find("333"), std::string::npos) << file;
}

// The job editor's Cancel drops whatever the device window did, Delete all included.
TEST_F(DeviceDialogsTest, TheEditorsCancelKeepsTheStoredDevices)
{
    const std::string before = JobFile();
    const bool saved = InDeviceWindow(
        [&](wxDialog* dialog) {
            auto* list = Find<wxDataViewListCtrl>(dialog, "dvListCtrlDevices");
            ClickCell(list, 0, 1);
            Click(dialog, "buttonDeleteAll");
            EXPECT_EQ(list->GetItemCount(), 0);
            Click(dialog, "buttonSave");
        },
        false);
    EXPECT_FALSE(saved);
    EXPECT_EQ(JobFile(), before);
    EXPECT_EQ(JobManager::Get().GetJob(kTitle).StorageDevices.size(), 2u);
}

// With no job run on device connection the copy window's list is empty: a hint over it
// says why, and Cancel ends the window.
TEST(DeviceCopyWindowTest, WithNothingToCopyFromItSaysWhyAndCancelEndsIt)
{
    ASSERT_NE(gui::Frame(), nullptr);
    ASSERT_TRUE(StorageDeviceRows::CopySourceTitles(JobManager::Get().GetJobs()).empty());
    int result = wxID_NONE;
    InModal<ConnectedStorageDevicesCopyFromDialog>(
        [&] {
            ConnectedStorageDevicesCopyFromDialog copy(gui::Frame());
            result = copy.ShowModal();
        },
        [](wxDialog* dialog) {
            auto* copy = static_cast<ConnectedStorageDevicesCopyFromDialog*>(dialog);
            EXPECT_EQ(Find<wxDataViewListCtrl>(copy, "dvListCtrlJobs")->GetItemCount(), 0);
            EXPECT_TRUE(gui::PumpUntil([&] { return !copy->GetEmptyHint().empty(); }, 5s));
            wxString hint = copy->GetEmptyHint();
            hint.Replace("\n", " ");
            EXPECT_EQ(hint, "No other job is linked to a storage device, so there are no devices to copy.");
            EXPECT_FALSE(Find<wxButton>(copy, "buttonCopyDevices")->IsEnabled());
            Click(copy, "buttonCancel");
            EXPECT_FALSE(copy->IsModal());
        });
    EXPECT_EQ(result, wxID_CANCEL);
}
