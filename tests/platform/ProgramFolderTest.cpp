#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

// A program folder as a build leaves it (its files beside the program), as an install lays
// it out (<prefix>/libexec/harbell/ with <prefix>/share/harbell/ and <prefix>/share/locale/),
// and a bare one with neither.
struct Layout {
    const char* name;
    TestTree tree;
    const char* programFolder;   // below the temp folder
    const char* filesFolder;     // expected GetProgramFilesFolder(), below the temp folder
    const char* catalogueFolder;  // expected GetCatalogueFolder()
    const char* germanCatalogue;  // expected CatalogueFilePath(..., "de", "de_DE")
};

const Layout kLayouts[] = {
    {"build tree",
     {{"build/Harbell", "x"}, {"build/guide/index.html", "g"}, {"build/locales/de/de_DE.mo", "m"},
      {"share/harbell/guide/index.html", "another install beside it"}},
     "build/", "build/", "build/locales/", "build/locales/de/de_DE.mo"},
    {"installed",
     {{"usr/libexec/harbell/Harbell", "x"}, {"usr/share/harbell/guide/index.html", "g"},
      {"usr/share/locale/de/LC_MESSAGES/de_DE.mo", "m"}},
     "usr/libexec/harbell/", "usr/share/harbell/", "usr/share/locale/",
     "usr/share/locale/de/LC_MESSAGES/de_DE.mo"},
    {"installed, catalogue missing",
     {{"usr/libexec/harbell/Harbell", "x"}, {"usr/share/harbell/guide/index.html", "g"},
      {"usr/share/locale/de/LC_MESSAGES/", ""}},
     "usr/libexec/harbell/", "usr/share/harbell/", "usr/share/locale/",
     "usr/share/locale/de/LC_MESSAGES/de_DE.mo"},
    {"bare program folder", {{"bin/Harbell", "x"}}, "bin/", "bin/", "bin/locales/", "bin/locales/de/de_DE.mo"},
};

}  // namespace

TEST(ProgramFolderTest, FilesAndCataloguesAreFoundBesideOrInstalled)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        TempDir dir;
        WriteTree(dir.Path(), layout.tree);
        const std::string base = dir.Str() + "/";
        ScopedEnvironment program("HARBELL_PROGRAM_DIR", base + layout.programFolder);
        EXPECT_EQ(GetProgramFolder(), base + layout.programFolder);
        EXPECT_EQ(GetProgramFilesFolder(), base + layout.filesFolder);
        EXPECT_EQ(GetCatalogueFolder(), base + layout.catalogueFolder);
        EXPECT_EQ(CatalogueFilePath(GetCatalogueFolder(), "de", "de_DE"), base + layout.germanCatalogue);
    }
}
