#include <gtest/gtest.h>

#include "core/app/ShownFileName.h"
#include "tests/support/TestSupport.h"

namespace {

// Archives and logs as the engines name them: the kind's letter, the underscores and the
// stamp give way to the title and a date and time of the interface's own form.
TEST(ShownStoredName, ArchivesAndLogsShowTheirTitleAndTime)
{
    const struct {
        const char* stored;
        const char* shown;
    } kCases[] = {
        {"/tmp/x/dest/Harbell/Family Photos/_fFamily Photos_25-12-2026-07-58-17.zip",
         "Family Photos, 25/12/2026 - 07:58 AM"},
        {"/d/_dMusic_01-02-2025-18-05-09.zip", "Music, 01/02/2025 - 06:05 PM"},
        {"/d/_iMusic_01-02-2025-18-05-09.zip.aes", "Music, 01/02/2025 - 06:05 PM"},
        {"/d/_fMusic_01-02-2025-00-07-09.zip", "Music, 01/02/2025 - 12:07 AM"},
        // A log's run shows in the row's other columns: the name keeps the title.
        {"/logs/Family_Photos_Full_Backup_Test_2026-12-25-07_58_19.pdf", "Family Photos, 25/12/2026 - 07:58 AM"},
        {"/logs/Music_Mirror_Backup_Restore_2026-12-25-07_58_19.pdf", "Music, 25/12/2026 - 07:58 AM"},
        {"/logs/Full_Backup_Test_2026-12-25-07_58_19.pdf", "Full Backup Test, 25/12/2026 - 07:58 AM"},
        {"/logs/Photos_Weekly_Run_2026-12-25-07_58_19.pdf", "Photos Weekly Run, 25/12/2026 - 07:58 AM"},
        // No stamp, or one that names no time: the file's name as it is.
        {"/d/Documents.zip", "Documents.zip"},
        {"/d/_fMusic_31-02-2025-18-05-09.zip", "_fMusic_31-02-2025-18-05-09.zip"},
        {"/d/_fMusic_01-02-2025-24-05-09.zip", "_fMusic_01-02-2025-24-05-09.zip"},
        {"/d/_fMusic 01-02-2025-18-05.zip", "_fMusic 01-02-2025-18-05.zip"},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ShownStoredName(wxString::FromUTF8(c.stored)), wxString::FromUTF8(c.shown)) << c.stored;
}

TEST(ShownStoredName, DateAndTimeFollowTheInterfaceLanguage)
{
    const ScopedTranslations german({{"%d/%m/%Y", "%d.%m.%Y"},
                                     {"%d/%m/%Y - %I:%M %p", "%d.%m.%Y, %H:%M"},
                                     {"%s Creation", "Erstellung: %s"},
                                     {"Full Backup", "Vollsicherung"},
                                     {"Full Backup Test", "Test: Vollsicherung"}});
    EXPECT_EQ(ShownStoredName("/d/_fFamily Photos_25-12-2026-19-58-17.zip"), "Family Photos, 25.12.2026, 19:58");
    // Logs named while the interface spoke German, or in part (an activity left English).
    EXPECT_EQ(ShownStoredName("/l/Family_Photos_Test__Vollsicherung_2026-12-25-07_59_11.pdf"),
              "Family Photos, 25.12.2026, 07:59");
    EXPECT_EQ(ShownStoredName("/l/Family_Photos_Erstellung__Full_Backup_2026-12-25-07_59_11.pdf"),
              "Family Photos, 25.12.2026, 07:59");
    EXPECT_EQ(ShownStoredName("/l/Family_Photos_Full_Backup_Creation_2026-12-25-07_59_11.pdf"),
              "Family Photos, 25.12.2026, 07:59");
}

// A list cell names a stored file by its own name on disk, whole: the stamp and kind's
// letter that tell one run's file from the next stay, the folders go to the cell's tip.
TEST(ShownListName, StoredFilesShowTheirOwnNameWhole)
{
    const struct {
        const char* stored;
        const char* shown;
    } kCases[] = {
        {"/tmp/x/dest/Harbell/Family Photos/_fFamily Photos_25-12-2026-07-58-17.zip",
         "_fFamily Photos_25-12-2026-07-58-17.zip"},
        {"/d/_iMusic_01-02-2025-18-05-09.zip.aes", "_iMusic_01-02-2025-18-05-09.zip.aes"},
        {"/logs/Family_Photos_Full_Backup_Test_2026-12-25-07_58_19.pdf",
         "Family_Photos_Full_Backup_Test_2026-12-25-07_58_19.pdf"},
        // A mirror backup is a folder.
        {"/d/Harbell/Documents/Mirror/", "Mirror"},
        {"/d/Harbell/Documents/Mirror", "Mirror"},
        {"/d/Documents.zip", "Documents.zip"},
        {"notes", "notes"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ShownListName(wxString::FromUTF8(c.stored)), wxString::FromUTF8(c.shown)) << c.stored;
}

}  // namespace
