// The cloud upload window: the texts of its update step, its end state per status (a
// failed or cancelled upload never reads as complete), its Cancel button cancelling the
// uploads under way and closing it, and the window the program's factory makes for the
// logger.

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <wx/button.h>
#include <wx/gauge.h>

#include "core/foundation/InterfaceManager.h"
#include "core/foundation/Logger.h"
#include "core/foundation/WindowFactory.h"
#include "core/jobs/Run.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/progress/ProgressModels.h"
#include "interface/progress/UploadDialog.h"
#include "tests/interface/GuiTestSupport.h"

namespace {

TEST(UploadModelTest, TicksShowBytesTimeLeftAndPercentOnlyWithCounts)
{
    const struct {
        std::int64_t uploaded, total;
        std::uint32_t ticks;
        const char* bytes;
        const char* remaining;
        const char* percent;  // null: the percent text and the gauge stay as they were
        int gauge;
    } cases[] = {
        {0, 0, 1, "0 bytes uploaded of 0 bytes", "00 min 00 sec remaining", nullptr, 0},
        {0, 5000, 3, "0 bytes uploaded of 4.9 KB", "00 min 00 sec remaining", nullptr, 0},
        {1048575, 1048576, 1, "1.0 MB uploaded of 1.0 MB", "00 min 00 sec remaining", "99.9% complete", 100},
        {1024, 1048576, 10, "1.0 KB uploaded of 1.0 MB", "170 min 30 sec remaining", "0.1% complete", 0},
        {1, 1073741824, 4000000000u, "1 byte uploaded of 1.0 GB", "16666666666666 min 40 sec remaining",
         "0.1% complete", 0},
        {100, 159, 1, "100 bytes uploaded of 159 bytes", "00 min 00 sec remaining", "63% complete", 63},
        {100, 6000, 1, "100 bytes uploaded of 5.9 KB", "0 min 59 sec remaining", "2% complete", 2},
        {100, 6200, 1, "100 bytes uploaded of 6.1 KB", "1 min 1 sec remaining", "2% complete", 2},
        {500, 0, 2, "500 bytes uploaded of 0 bytes", "00 min 00 sec remaining", nullptr, 0},
        {7000, 6200, 1, "6.8 KB uploaded of 6.1 KB", "00 min 00 sec remaining", "113% complete", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const UploadTexts texts = UploadTickTexts(c.uploaded, c.total, c.ticks);
        EXPECT_EQ(texts.Bytes, c.bytes);
        EXPECT_EQ(texts.Remaining, c.remaining);
        if (c.percent) {
            ASSERT_TRUE(texts.Percent);
            EXPECT_EQ(*texts.Percent, c.percent);
            ASSERT_TRUE(texts.Gauge);
            EXPECT_EQ(*texts.Gauge, c.gauge);
        } else {
            EXPECT_FALSE(texts.Percent);
            EXPECT_FALSE(texts.Gauge);
        }
    }
}

// Under the German catalogue the share takes the German percent form and the catalogue's words.
TEST(UploadModelTest, GermanPercentTakesTheGermanForm)
{
    gui::ScopedGermanCatalogue german;
    ASSERT_TRUE(german.Loaded());
    const UploadTexts texts = UploadTickTexts(3 << 20, 8 << 20, 1);
    ASSERT_TRUE(texts.Percent);
    EXPECT_EQ(texts.Percent->utf8_string(), "38\u00a0% abgeschlossen");
    EXPECT_EQ(texts.Bytes.utf8_string(), "3,0 MB von 8,0 MB hochgeladen");
    const UploadTexts started = UploadTickTexts(1, 1 << 30, 1);
    ASSERT_TRUE(started.Percent);
    EXPECT_EQ(started.Percent->utf8_string(), "0,1\u00a0% abgeschlossen") << "a decimal only where the whole number would read as none";
}

void Click(BackupUploadProgressDialog* dialog)
{
    wxCommandEvent click(wxEVT_BUTTON, dialog->GetButton()->GetId());
    click.SetEventObject(dialog->GetButton());
    dialog->GetButton()->ProcessWindowEvent(click);
}

TEST(UploadWindowTest, CancelCancelsTheUploadsUnderWayAndClosesOnceEndedOnlyCloses)
{
    ASSERT_NE(gui::Frame(), nullptr);
    auto* dialog = new BackupUploadProgressDialog(gui::Frame(), "Backup Upload - Progress");
    UploadProgressWindow& window = dialog->Window();
    int cancels = 0;
    window.SetCancelAction([&cancels] { ++cancels; });
    EXPECT_EQ(dialog->GetButton()->GetLabel(), "Cancel");
    window.BringForward();
    Click(dialog);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(dialog->IsShown());

    window.Reset();  // the next upload of the job
    window.BringForward();
    window.SetCompleted("Completed Successfully", true);
    Click(dialog);
    EXPECT_EQ(cancels, 1) << "nothing under way to cancel";
    EXPECT_FALSE(dialog->IsShown());
    window.Destroy();
}

TEST(UploadWindowTest, EndsWithTheStatusAsItWasAndTheButtonOnlyHides)
{
    ASSERT_NE(gui::Frame(), nullptr);
    const struct {
        const char* status;
        bool success;
        const char* percent;
        int gauge;
    } cases[] = {
        {"Completed", true, "100% complete", 100},
        {"Failed", false, "33% complete", 33},
        {"Canceled", false, "33% complete", 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto* dialog = new BackupUploadProgressDialog(gui::Frame(), "Backup Upload - Progress");
        EXPECT_EQ(dialog->GetName(), "BackupUploadProgressDialogBase");
        EXPECT_GE(dialog->GetClientSize().x, 400);
        UploadProgressWindow& window = dialog->Window();
        window.Reset();
        window.SetValue(0);
        EXPECT_EQ(dialog->GetBytesText(), "");
        EXPECT_EQ(dialog->GetPercentText(), "");
        dialog->SetCounts(1 << 20, 3 << 20);
        dialog->UpdateStep();
        EXPECT_EQ(dialog->GetBytesText(), "1.0 MB uploaded of 3.0 MB");
        EXPECT_EQ(dialog->GetPercentText(), "33% complete");
        EXPECT_EQ(dialog->GetGauge()->GetValue(), 33) << "the gauge follows the counts";
        window.BringForward();
        gui::Settle();
        // No empty band over the bar while the heading has no text: the window's border,
        // the row's and the bar's own, 20 pixels.
        wxStaticText* percent = nullptr;
        wxStaticText* heading = nullptr;
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child)) {
                if (text->GetLabel() == dialog->GetPercentText())
                    percent = text;
                else if (text->GetLabel().empty() && !heading)
                    heading = text;
            }
        ASSERT_NE(percent, nullptr);
        ASSERT_NE(heading, nullptr);
        EXPECT_LE(dialog->GetGauge()->GetPosition().y, dialog->FromDIP(20));
        window.SetCompleted(c.status, c.success);
        gui::Settle();
        EXPECT_TRUE(heading->IsShownOnScreen()) << "the status heads the window";
        EXPECT_EQ(heading->GetLabel(), c.status);
        EXPECT_LT(heading->GetRect().GetBottom(), percent->GetPosition().y);
        EXPECT_LE(dialog->GetButton()->GetRect().GetBottom(), dialog->GetClientSize().y) << "nothing cut at the foot";
        EXPECT_EQ(dialog->GetPercentText(), c.percent);
        EXPECT_EQ(dialog->GetGauge()->GetValue(), c.gauge);
        EXPECT_EQ(dialog->GetRemainingText(), "00 min 00 sec remaining");
        EXPECT_EQ(dialog->GetBytesText(), c.success ? "3.0 MB uploaded of 3.0 MB" : "1.0 MB uploaded of 3.0 MB");
        EXPECT_FALSE(dialog->IsUpdating());
        EXPECT_EQ(dialog->GetButton()->GetLabel(), "Close") << "an ended upload has nothing left to cancel";
        Click(dialog);
        EXPECT_FALSE(dialog->IsShown());
        window.Destroy();
    }
}

TEST(UploadWindowTest, TheLoggerGetsTheProgramsWindowAndReusesItHiddenPerJob)
{
    ASSERT_NE(gui::Frame(), nullptr);
    Logger& logger = Logger::Get();
    UploadProgressWindow* first = logger.OpenCloudUploadDialog("Upload Job", "Upload Job: Backup Upload - Progress");
    ASSERT_NE(first, nullptr) << "the program registers its upload window";
    BackupUploadProgressDialog* dialog = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* upload = dynamic_cast<BackupUploadProgressDialog*>(window))
            if (&upload->Window() == first)
                dialog = upload;
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(logger.OpenCloudUploadDialog("Upload Job", "Upload Job: again"), first);
    EXPECT_EQ(dialog->GetTitle(), "Upload Job: again");
    EXPECT_EQ(dialog->GetButton()->GetLabel(), "Cancel");
    EXPECT_TRUE(dialog->IsUpdating());
}


// The window an upload's caller opens follows the upload's run: the run's bytes, its end
// and, through the window's Cancel, its cancel token; a run that ended before the window
// came shows its end at once.
TEST(UploadWindowTest, AWindowShowsItsRunsBytesAndEndAndItsCancelCancelsTheRun)
{
    ASSERT_NE(gui::Frame(), nullptr);
    auto* dialog = new BackupUploadProgressDialog(gui::Frame(), "Backup Upload - Progress");
    UploadProgressWindow& window = dialog->Window();
    const auto run = std::make_shared<::Run>(RunKind::Upload, "Photos");
    int cancels = 0;
    run->SetCancelHandler([&cancels] { ++cancels; });
    window.Reset();
    run->AddListener(window.Follow(run));
    run->SetTransfer(1 << 20, 3 << 20);
    gui::Settle();
    dialog->UpdateStep();
    EXPECT_EQ(dialog->GetBytesText(), "1.0 MB uploaded of 3.0 MB");
    EXPECT_EQ(dialog->GetPercentText(), "33% complete");
    // The heading says whose backup goes up; the bar and its readouts form one group: what
    // was sent under the bar from its left edge with the share at its right end, then the
    // time left on a line of its own.
    EXPECT_EQ(dialog->GetHeadingText(), "Uploading a backup of \"Photos\"");
    const wxRect bar = dialog->GetGauge()->GetRect();
    const auto readout = [dialog](const wxString& label) -> wxRect {
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == label)
                return text->GetRect();
        return {};
    };
    const wxRect percent = readout("33% complete");
    const wxRect bytes = readout("1.0 MB uploaded of 3.0 MB");
    EXPECT_GT(bytes.y, bar.GetBottom());
    EXPECT_LE(bytes.y - bar.GetBottom(), dialog->FromDIP(8)) << "close under the bar";
    EXPECT_EQ(bytes.x, bar.x) << "under the bar, from its left edge";
    EXPECT_EQ(percent.GetRight(), bar.GetRight()) << "the share at the bar's right end";
    EXPECT_GE(percent.GetBottom(), bytes.y);
    EXPECT_LE(percent.y, bytes.GetBottom()) << "on the line of what was sent";
    EXPECT_GT(percent.x, bytes.GetRight());
    const wxRect remaining = readout(dialog->GetRemainingText());
    EXPECT_EQ(remaining.x, bytes.x);
    EXPECT_GT(remaining.y, std::max(bytes.GetBottom(), percent.GetBottom())) << "the time left on a line of its own";
    EXPECT_LE(remaining.GetBottom(), dialog->GetButton()->GetRect().y);
    const wxRect heading = readout(dialog->GetHeadingText());
    EXPECT_LT(heading.GetBottom(), bar.y) << "the heading above the bar";
    EXPECT_EQ(heading.x, bar.x);
    window.BringForward();
    Click(dialog);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(run->IsCanceled());
    EXPECT_FALSE(dialog->IsShown());
    run->End(OperationStatus::Canceled);
    ASSERT_TRUE(gui::PumpUntil([&] { return !dialog->IsUpdating(); }, std::chrono::seconds(10)));
    EXPECT_EQ(dialog->GetHeadingText(), "Canceled");
    EXPECT_EQ(dialog->GetBytesText(), "1.0 MB uploaded of 3.0 MB");
    window.Destroy();

    auto* late = new BackupUploadProgressDialog(gui::Frame(), "Backup Upload - Progress");
    const auto ended = std::make_shared<::Run>(RunKind::Upload, "Photos");
    ended->SetTransfer(2 << 20, 2 << 20);
    ended->End(OperationStatus::Successful);
    late->Window().Reset();
    ended->AddListener(late->Window().Follow(ended));
    ASSERT_TRUE(gui::PumpUntil([&] { return !late->IsUpdating(); }, std::chrono::seconds(10)));
    EXPECT_EQ(late->GetHeadingText(), "Completed Successfully");
    EXPECT_EQ(late->GetPercentText(), "100% complete");
    EXPECT_EQ(late->GetBytesText(), "2.0 MB uploaded of 2.0 MB");
    late->Window().Destroy();

    // A started upload's run names its service: the heading and the title say where it goes.
    auto* started = new BackupUploadProgressDialog(gui::Frame(), "Backup Upload - Progress");
    const auto toDropbox = std::make_shared<::Run>(RunKind::Upload, "Photos");
    toDropbox->Start("Dropbox", "/b/_fPhotos_25-12-2026-21-13-18.zip");
    started->Window().Reset();
    toDropbox->AddListener(started->Window().Follow(toDropbox));
    EXPECT_EQ(started->GetHeadingText(), "Uploading a backup of \"Photos\" to Dropbox");
    EXPECT_EQ(started->GetTitle(), "Dropbox: Backup Upload - Progress");
    toDropbox->End(OperationStatus::Failed);
    ASSERT_TRUE(gui::PumpUntil([&] { return !started->IsUpdating(); }, std::chrono::seconds(10)));
    started->Window().Destroy();
}

}  // namespace
