#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/backup/BackupEngine.h"
#include "core/crypto/Sha256.h"
#include "interface/frame/HarbellFrame.h"
#include "interface/windows/UpdatesDialog.h"
#include "tests/interface/GuiTestSupport.h"
#include "tests/support/HttpsTestServer.h"

using namespace std::chrono_literals;

namespace {

std::string Sha256Hex(const std::string& bytes)
{
    std::uint8_t digest[kSha256Size];
    Sha256(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

void Press(wxWindow* dialog, const char* name)
{
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, dialog));
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

UpdatesDialog* ModalUpdates()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<UpdatesDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

class UpdatesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_server = HttpsTestServer::Start(m_dir / "www", error);
        ASSERT_TRUE(m_server) << error;
        ::setenv("HARBELL_CA_FILE", m_server->CaFile().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("HARBELL_CA_FILE"); }

    UpdateInfo Offer(const std::string& content, const std::string& digest)
    {
        WriteFile(m_dir / "www" / "HarbellUpdate", content);
        UpdateInfo info;
        info.m_Major = 3;
        info.m_Minor = 5;
        info.m_Build = 38500;
        info.m_Revision = 41731;
        info.m_Notes = {"New:", "Faster start", "", "Bug Fixes:", "Crash on exit"};
        info.m_Mirrors = {wxString::FromUTF8(m_server->Base() + "/HarbellUpdate")};
        info.m_PayloadSize = static_cast<std::int32_t>(content.size());
        info.m_Sha256 = digest;
        return info;
    }

    TempDir m_dir;
    std::unique_ptr<HttpsTestServer> m_server;
};

// The offer reaches the window through the main window's pump, as a check at start-up
// queues it; the updater downloaded with a good digest is started.
TEST_F(UpdatesDialogTest, AGoodUpdateIsDownloadedAndStartedFromTheOfferWindow)
{
    const fs::path marker = m_dir / "updater-started";
    const std::string updater = "#!/bin/sh\necho started > '" + marker.string() + "'\n";
    BackupEngine::Get().m_UpdateQueue.Push(Offer(updater, Sha256Hex(updater)));
    bool ran = false;
    wxTheApp->CallAfter([&] {
        UpdatesDialog* dialog = ModalUpdates();
        ASSERT_NE(dialog, nullptr);
        auto* headline = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("Headline", dialog));
        EXPECT_EQ(headline->GetLabel(), "A new version of Harbell ( 3.5.38500 ) is available.");
        // Shown whole: as wide and as tall as the text needs in the headline's font.
        const wxSize text = headline->GetTextExtent(headline->GetLabel());
        EXPECT_GE(headline->GetSize().x, text.x);
        EXPECT_GE(headline->GetSize().y, text.y);
        auto* notes = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("ReleaseNotes", dialog));
        EXPECT_EQ(notes->GetValue(), "New:\r\n- Faster start\r\n\r\nBug Fixes:\r\n- Crash on exit\r\n");
        // No bar and no blank status line before a download: nothing is under way yet.
        auto* gauge = wxWindow::FindWindowByName("Gauge", dialog);
        EXPECT_FALSE(gauge->IsShown());
        EXPECT_FALSE(wxWindow::FindWindowByName("Status", dialog)->IsShown());
        EXPECT_EQ(dialog->GetDefaultItem(), wxWindow::FindWindowByName("Download", dialog));
        Press(dialog, "Download");
        EXPECT_TRUE(gauge->IsShown()) << "the bar shows once the download starts";
        EXPECT_TRUE(gui::PumpUntil([&] { return !dialog->IsDownloading(); }, 3s));
        gui::Settle();
        EXPECT_FALSE(dialog->DownloadedPath().empty()) << dialog->StatusText();
        // Whole inside the window, which grew for it where it had to.
        EXPECT_LE(gauge->GetRect().GetBottom(), dialog->GetClientSize().y);
        EXPECT_EQ(dynamic_cast<wxButton*>(wxWindow::FindWindowByName("Install", dialog))->GetLabel(), "Install Update");
        EXPECT_EQ(dialog->GetDefaultItem(), wxWindow::FindWindowByName("Install", dialog));
        Press(dialog, "Install");
        ran = true;
    });
    gui::Frame()->GetPump().Tick();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(gui::PumpUntil([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }, 10s));
    EXPECT_EQ(ReadFile(marker), "started\n");
}

TEST_F(UpdatesDialogTest, ABadDigestIsRefusedWithItsMessageAndNothingRuns)
{
    const fs::path marker = m_dir / "updater-started";
    const std::string updater = "#!/bin/sh\necho started > '" + marker.string() + "'\n";
    UpdatesDialog dialog(Offer(updater, Sha256Hex(updater + "tampered")));
    int result = wxID_NONE;
    wxTheApp->CallAfter([&] {
        Press(&dialog, "Download");
        EXPECT_TRUE(gui::PumpUntil([&] { return !dialog.IsDownloading(); }, 3s));
        gui::Settle();
        EXPECT_TRUE(dialog.DownloadedPath().empty());
        EXPECT_NE(dialog.StatusText().find("does not match its published digest"), wxString::npos)
            << dialog.StatusText();
        Press(&dialog, "Install");  // still "Don't download"
    });
    result = dialog.ShowModal();
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
