#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/foundation/NotificationsExport.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kRule = std::string(69, '-') + "\r\n";

Notification Make(int kind, const char* message)
{
    Notification notification;
    notification.Kind = static_cast<NotificationType>(kind);
    notification.Message = wxString::FromUTF8(message);
    notification.Time = "01:00:00PM";
    return notification;
}

TEST(NotificationsExport, LinesByKind)
{
    struct Case {
        int Kind;
        const char* Line;  // null: no line
    };
    const Case cases[] = {{0, "done\r\n"},          {1, "Warning: done\r\n"}, {2, "Error: done\r\n"},
                          {3, "done\r\n"},          {4, "done\r\n"},          {5, "done\r\n"},
                          {6, "Success: done\r\n"}, {7, nullptr},             {-1, nullptr}};
    for (const Case& c : cases) {
        const std::string text = FormatNotificationsExport({Make(c.Kind, "done")});
        EXPECT_EQ(text, kRule + (c.Line ? c.Line : "") + kRule) << c.Kind;
    }
    EXPECT_EQ(FormatNotificationsExport({}), kRule + kRule);
    // UTF-8 whatever the locale; the time is never written.
    EXPECT_EQ(FormatNotificationsExport({Make(2, "Sauvegarde échouée: Ünïcødé 写真")}),
              kRule + "Error: Sauvegarde échouée: Ünïcødé 写真\r\n" + kRule);
}

TEST(NotificationsExport, DefaultName)
{
    const wxDateTime at(15, wxDateTime::Dec, 2026, 13, 5, 42);
    EXPECT_EQ(DefaultNotificationsExportName(at), "HarbellNotifications-15-12-2026-13-05-42.txt");
}

TEST(NotificationsExport, AppendsAndReportsFailures)
{
    TempDir dir;
    const fs::path file = dir.Path() / "export.txt";
    wxString error;
    ASSERT_TRUE(AppendNotificationsExport(wxString::FromUTF8(file.string()), {Make(0, "a")}, error));
    ASSERT_TRUE(AppendNotificationsExport(wxString::FromUTF8(file.string()), {Make(1, "b")}, error));
    EXPECT_EQ(ReadFile(file), kRule + "a\r\n" + kRule + kRule + "Warning: b\r\n" + kRule);

    // A folder that does not exist, and a full disk, are reported with the system's reason.
    EXPECT_FALSE(AppendNotificationsExport(wxString::FromUTF8((dir.Path() / "no/such/x.txt").string()), {}, error));
    EXPECT_FALSE(error.empty());
    if (access("/dev/full", W_OK) == 0) {
        error.clear();
        EXPECT_FALSE(AppendNotificationsExport("/dev/full", {Make(0, "a")}, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
