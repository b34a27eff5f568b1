#include <gtest/gtest.h>

#include <wx/utils.h>

#include "core/common/ChooserDefaults.h"
#include "core/common/Utf8.h"
#include "tests/support/TestSupport.h"

// A chooser opens where its value is: the folder itself, the folder of a file, the folder
// that would hold a missing one; anything else opens in the home folder, never in the
// working folder.
TEST(ChooserDefaults, ChooserOpensInTheValuesFolderOrHome)
{
    SandboxHome home;
    TempDir root;
    WriteFile(root / "docs" / "letter.txt", "dear");
    WriteFile(root / "docs" / "README", "read me");
    const std::string docs = (root / "docs").string();
    const std::string homeFolder = wxGetHomeDir().utf8_string();  // the sandbox's
    struct Case {
        const char* name;
        std::string current;
        std::string opens;
    };
    const Case kCases[] = {
        {"nothing", "", homeFolder},
        {"a folder", docs, docs},
        {"a folder with its separator", docs + "/", docs + "/"},
        {"a file", docs + "/letter.txt", docs},
        {"a file without a dot", docs + "/README", docs},
        {"a missing file in a folder", docs + "/gone.txt", docs},
        {"a missing folder in a folder", docs + "/new/", docs},
        {"a missing folder in a missing folder", docs + "/not yet/new/", homeFolder},
        {"a relative name", "docs/letter.txt", homeFolder},
    };
    // The working folder holds the relative name: it must not be taken.
    const fs::path before = fs::current_path();
    fs::current_path(root.Path());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooserFolder(FromFsPath(c.current)).utf8_string(), c.opens);
    }
    fs::current_path(before);
}

TEST(ChooserDefaults, AllFilesPatternMatchesNamesWithoutADot)
{
    const wxString wildcard = AllFilesWildcard();
    EXPECT_EQ(wildcard.AfterFirst('|'), "*");
    EXPECT_EQ(wildcard.BeforeFirst('|'), "All files (*.*)");
}
