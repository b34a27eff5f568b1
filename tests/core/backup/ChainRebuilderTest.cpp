#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include "core/backup/ChainRebuilder.h"
#include "core/common/Crc32.h"
#include "core/common/Sha1.h"
#include "core/common/zip/ZipWriter.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "tests/core/backup/ArchiveTestSupport.h"
#include "tests/core/backup/ChangeTestSupport.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // name, bytes

std::string Crc(const std::string& bytes)
{
    Crc32 crc;
    crc.Update(bytes.data(), bytes.size());
    return crc.ToHex();
}

std::string Record(const std::string& name, const std::string& bytes)
{
    return "  <File name=\"" + name + "\" checksum=\"" + Crc(bytes) + "\"/>\n";
}

std::string Info(const std::string& type, const std::string& parent, const std::string& body)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupInfo>\n  <BackupType Type=\"" + type + "\"/>\n";
    if (!parent.empty())
        xml += "  <AssociatedParentBackup ParentBackup=\"" + parent + "\"/>\n";
    return xml + body + "</BackupInfo>\n";
}

// Hand-made backups: the chain rebuilder's refusals do not depend on the backup engine.
class ChainRebuilderTest : public ::testing::Test {
protected:
    ChainRebuilderTest() { fs::create_directories(Dir()); }

    fs::path Dir() const { return m_home.Home() / "backups"; }
    std::string PathOf(const std::string& name) const { return (Dir() / name).string(); }

    std::string Archive(const std::string& name, const Entries& entries)
    {
        ZipWriter zip;
        const fs::path path = Dir() / name;
        EXPECT_TRUE(zip.Open(Wx(path)).Ok());
        for (const auto& [entry, bytes] : entries)
            EXPECT_TRUE(zip.AddBuffer(wxString::FromUTF8(entry), bytes.data(), bytes.size(), 6, wxDateTime::Now()).Ok());
        EXPECT_TRUE(zip.Flush().Ok());
        EXPECT_TRUE(zip.Close().Ok());
        return path.string();
    }
    // A full backup of a.txt and sub/b.txt.
    std::string Full(const std::string& name)
    {
        return Archive(name, {{"a.txt", "alpha"},
                              {"sub/b.txt", "beta"},
                              {".harbellinfo", Info("Full", "", Record("a.txt", "alpha") + Record("sub\\b.txt", "beta"))}});
    }
    // An incremental that adds c.txt on top of `parent`'s tree (a.txt, sub/b.txt and
    // whatever `held` lists).
    std::string Adding(const std::string& name, const std::string& parent, const std::string& held = {})
    {
        const std::string records = Record("a.txt", "alpha") + Record("sub\\b.txt", "beta") + held +
                                    Record("c-" + name + ".txt", name);
        return Archive(name, {{".harbellinfo",
                               Info("Incremental", parent,
                                    records + "  <FileForAddition source=\".newfiles\\c-" + name +
                                        ".txt\" destination=\"c-" + name + ".txt\"/>\n")},
                              {".newfiles/c-" + name + ".txt", name}});
    }

    ChainRebuildResult Rebuild(const std::string& backup, ChainRebuildOptions options = {})
    {
        return ChainRebuilder(std::move(options)).Rebuild(wxString::FromUTF8(backup), WxFolder(Out()));
    }
    fs::path Out() const { return m_home.Home() / "out"; }

    SandboxHome m_home;
};

TEST_F(ChainRebuilderTest, FollowsAChainBaseFirst)
{
    const std::string full = Full("full.zip");
    const std::string one = Adding("one.zip", full);
    const std::string two = Adding("two.zip", one, Record("c-one.zip.txt", "one.zip"));
    ChainRebuilder rebuilder;
    const ChainRebuildResult result = rebuilder.Rebuild(wxString::FromUTF8(two), WxFolder(Out()));
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(rebuilder.GetChain().size(), 3u);
    EXPECT_EQ(rebuilder.GetChain()[0].path, wxString::FromUTF8(full));
    EXPECT_EQ(rebuilder.GetChain()[2].type, "Incremental");
    const auto sha = [](const std::string& text) { return std::to_string(text.size()) + ":" + Sha1().HashText(text); };
    EXPECT_EQ(Digest(Out()), (TreeDigest{{"a.txt", sha("alpha")},
                                         {"sub/", ""},
                                         {"sub/b.txt", sha("beta")},
                                         {"c-one.zip.txt", sha("one.zip")},
                                         {"c-two.zip.txt", sha("two.zip")}}));
}

// A file added, deleted with its folder and added again over the links: each link's
// change list is dropped once it is applied, while later links and the check of the
// rebuilt tree still need theirs.
TEST_F(ChainRebuilderTest, FilesReplacedOverManyLinksEndAsTheLastLinkHasThem)
{
    const std::string full = Full("full.zip");
    const auto added = [](const std::string& name) {
        std::string stored = name;
        std::replace(stored.begin(), stored.end(), '/', '\\');
        return "  <FileForAddition source=\".newfiles\\" + stored + "\" destination=\"" + stored + "\"/>\n";
    };
    struct Link {
        std::string name;
        Entries tree;     // the whole tree after the link
        std::string changes;
        Entries newFiles;
    };
    const Link links[] = {
        {"one.zip", {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {"c.txt", "one"}}, added("c.txt"), {{"c.txt", "one"}}},
        {"two.zip",
         {{"a.txt", "alpha"}},
         "  <FileForDeletion file=\"c.txt\"/>\n  <FileForDeletion file=\"sub\\b.txt\"/>\n"
         "  <FolderForDeletion folder=\"sub\"/>\n",
         {}},
        {"three.zip",
         {{"a.txt", "alpha"}, {"c.txt", "three"}, {"sub/b.txt", "beta 3"}},
         added("c.txt") + added("sub/b.txt"),
         {{"c.txt", "three"}, {"sub/b.txt", "beta 3"}}},
        {"four.zip",
         {{"a.txt", "alpha"}, {"c.txt", "three"}, {"sub/b.txt", "beta 3"}, {"d.txt", "four"}},
         added("d.txt"),
         {{"d.txt", "four"}}},
    };
    std::string parent = full;
    for (const Link& link : links) {
        std::string records;
        for (const auto& [name, bytes] : link.tree) {
            std::string stored = name;
            std::replace(stored.begin(), stored.end(), '/', '\\');
            records += Record(stored, bytes);
        }
        Entries entries;
        for (const auto& [name, bytes] : link.newFiles)
            entries.push_back({".newfiles/" + name, bytes});
        entries.push_back({".harbellinfo", Info("Incremental", parent, records + link.changes)});
        parent = Archive(link.name, entries);
    }
    const auto sha = [](const std::string& text) { return std::to_string(text.size()) + ":" + Sha1().HashText(text); };
    for (std::size_t end = 0; end < std::size(links); ++end) {
        SCOPED_TRACE(links[end].name);
        fs::remove_all(Out());
        const ChainRebuildResult result = Rebuild(PathOf(links[end].name));
        ASSERT_TRUE(result.ok) << result.message;
        TreeDigest expected;
        for (const auto& [name, bytes] : links[end].tree) {
            if (name.find('/') != std::string::npos)
                expected.insert({name.substr(0, name.find('/') + 1), ""});
            expected.insert({name, sha(bytes)});
        }
        EXPECT_EQ(Digest(Out()), expected);
    }
}

// A link that adds or removes a file in a folder whose time did not change has no
// entry for that folder; writing into it must not leave it with the time of the rebuild.
TEST_F(ChainRebuilderTest, FoldersWithoutEntriesInALinkKeepTheirTimes)
{
    const wxDateTime kept(4, wxDateTime::Mar, 2021, 5, 6, 8);
    const fs::path full = Dir() / "full.zip";
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.Open(Wx(full)).Ok());
        const std::string info = Info("Full", "", Record("added\\b.txt", "beta") + Record("removed\\x.txt", "x") +
                                                      Record("patched\\p.txt", "p"));
        for (const char* folder : {"added/", "removed/", "patched/"})
            ASSERT_TRUE(zip.AddFolder(folder, kept).Ok());
        for (const auto& [entry, bytes] :
             Entries{{"added/b.txt", "beta"}, {"removed/x.txt", "x"}, {"patched/p.txt", "p"}, {".harbellinfo", info}})
            ASSERT_TRUE(zip.AddBuffer(wxString::FromUTF8(entry), bytes.data(), bytes.size(), 6, kept).Ok());
        ASSERT_TRUE(zip.Flush().Ok());
        ASSERT_TRUE(zip.Close().Ok());
    }
    const std::string link = Archive(
        "one.zip",
        {{".harbellinfo",
          Info("Incremental", full.string(),
               Record("added\\b.txt", "beta") + Record("added\\c.txt", "gamma") + Record("patched\\p.txt", "p") +
                   "  <FileForAddition source=\".newfiles\\added\\c.txt\" destination=\"added\\c.txt\"/>\n"
                   "  <FileForDeletion file=\"removed\\x.txt\"/>\n")},
         {".newfiles/added/c.txt", "gamma"}});
    const ChainRebuildResult result = Rebuild(link);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(fs::exists(Out() / "added" / "c.txt"));
    EXPECT_FALSE(fs::exists(Out() / "removed" / "x.txt"));
    for (const char* folder : {"added", "removed", "patched"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((Out() / folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mtime, kept.GetTicks()) << folder;
    }
}

// A damaged or edited information file can make the parents go round in a circle or
// seem endless; the rebuild stops with a reason.
TEST_F(ChainRebuilderTest, LoopsAndOverlongChainsAreRefused)
{
    Adding("a.zip", PathOf("b.zip"));
    Adding("b.zip", PathOf("a.zip"));
    ChainRebuildResult result = Rebuild(PathOf("a.zip"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, wxString::FromUTF8("The parent backups of \"" + PathOf("a.zip") + "\" lead back to \"" +
                                                 PathOf("a.zip") + "\"."));

    Adding("self.zip", (Dir() / "." / "self.zip").string());
    result = Rebuild(PathOf("self.zip"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.Find("lead back"), wxNOT_FOUND) << result.message;

    std::string parent = Full("base.zip");
    for (int i = 0; i < 4; ++i)
        parent = Adding("link" + std::to_string(i) + ".zip", parent);
    ChainRebuildOptions shortLimit;
    shortLimit.maxLinks = 3;
    shortLimit.verify = false;
    result = Rebuild(parent, std::move(shortLimit));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              wxString::FromUTF8("The chain of parent backups of \"" + parent + "\" is longer than 3 backups."));
    ChainRebuildOptions noCheck;
    noCheck.verify = false;
    EXPECT_TRUE(Rebuild(parent, std::move(noCheck)).ok);
}

TEST_F(ChainRebuilderTest, BrokenChainsNameTheirReason)
{
    const std::string full = Full("full.zip");
    struct Case {
        std::string backup;
        std::string message;
    };
    const std::string noInfo = Archive("noinfo.zip", {{"sub/.harbellinfo", Info("Full", "", "")}, {"a.txt", "a"}});
    const Case cases[] = {
        {PathOf("absent.zip"), "The backup \"" + PathOf("absent.zip") + "\" is missing."},
        {Adding("orphan.zip", PathOf("gone.zip")), "Parent backup: \"" + PathOf("gone.zip") + "\" missing."},
        {Archive("mirror.zip", {{".harbellinfo", Info("Mirror", full, "")}}),
         "The backup type of \"" + PathOf("mirror.zip") + "\" is invalid."},
        {Archive("noparent.zip", {{".harbellinfo", Info("Incremental", "", "")}}),
         "The backup \"" + PathOf("noparent.zip") + "\" names no parent backup."},
        {noInfo, "The backup \"" + noInfo + "\" holds no readable backup information."},
        {Archive("notxml.zip", {{".harbellinfo", "<BackupInfo"}}),
         "The backup \"" + PathOf("notxml.zip") + "\" holds no readable backup information."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.backup);
        const ChainRebuildResult result = Rebuild(test.backup);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, wxString::FromUTF8(test.message));
    }
}

// An information file whose header reads well but whose rest is broken fails the rebuild
// as a wholly broken one would: its backup is named, before anything found past it.
TEST_F(ChainRebuilderTest, ABrokenTailOfAnInformationFileNamesItsBackup)
{
    const std::string good = Full("good.zip");
    // Records enough that the broken end comes well after the first bytes read.
    std::string padding;
    for (int i = 0; i < 30000; ++i)
        padding += Record("pad\\" + std::to_string(i) + ".txt", std::to_string(i));
    const std::string brokenTail = "  <File name=\"a.txt\" checksum=\"00000000\">\n</BackupInfo>\n";
    const auto broken = [&](const std::string& name, const std::string& type, const std::string& parent) {
        std::string info = Info(type, parent, Record("a.txt", "alpha") + Record("sub\\b.txt", "beta") + padding);
        info.resize(info.rfind("</BackupInfo>"));
        return Archive(name, {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {".harbellinfo", info + brokenTail}});
    };
    const std::string brokenBase = broken("broken-base.zip", "Full", "");
    const auto brokenLink = [&](const std::string& name, const std::string& parent) {
        return broken(name, "Incremental", parent);
    };
    struct Case {
        std::string backup;
        std::string named;  // the backup the message names
    };
    const std::string onBase = Adding("on-broken-base.zip", brokenBase);
    const std::string middle = brokenLink("middle.zip", good);
    const std::string lostParent = brokenLink("lost-parent.zip", PathOf("gone.zip"));
    const std::string twoBroken = brokenLink("newer.zip", brokenLink("older.zip", good));
    const Case cases[] = {
        {onBase, brokenBase},
        {Adding("above-middle.zip", middle), middle},
        {Adding("above-lost.zip", lostParent), lostParent},
        {twoBroken, twoBroken},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.backup);
        fs::remove_all(Out());
        const ChainRebuildResult result = Rebuild(test.backup);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message,
                  wxString::FromUTF8("The backup \"" + test.named + "\" holds no readable backup information."));
    }
    // The same links read whole still rebuild.
    fs::remove_all(Out());
    EXPECT_TRUE(Rebuild(Adding("fine.zip", good)).ok);
}

// A parent encrypted or decrypted after its child was made is found under its new name.
TEST_F(ChainRebuilderTest, AParentRenamedByEncryptionIsFound)
{
    const std::string full = Full("full.zip");
    const std::string child = Adding("child.zip", full);
    // Long enough to live in a buffer of its own, which stays readable after a wipe.
    const wxString password = "a password long enough for a buffer of its own";
    ASSERT_TRUE(AESCryptWorkerThreads::DoEncryptFile(wxString::FromUTF8(full), password).Ok());
    fs::remove(full);
    ChainRebuildOptions options;
    options.password = SavedBackupPassword(password);
    const wxStringCharType* handed = options.password.Text().wx_str();
    ChainRebuildResult result = Rebuild(child, std::move(options));
    ASSERT_TRUE(result.ok) << result.message;
    // The options handed over keep no readable copy of the password.
    for (std::size_t i = 0; i < password.length(); ++i)
        ASSERT_EQ(handed[i], 0) << i;
    EXPECT_EQ(ReadFile(Out() / "c-child.zip.txt"), "child.zip");

    // And the other way: the child names an ".aes" parent that was decrypted since.
    const std::string plainFull = Full("plain.zip");
    const std::string other = Adding("other.zip", plainFull + ".aes");
    fs::remove_all(Out());
    result = Rebuild(other);
    ASSERT_TRUE(result.ok) << result.message;
}

// Links whose change lists lead outside the tree, or whose results do not match their
// records, stop the rebuild: a wrong tree is never handed on.
TEST_F(ChainRebuilderTest, DamagedLinksStopTheRebuild)
{
    const std::string full = Full("full.zip");
    const std::string base = Record("a.txt", "alpha") + Record("sub\\b.txt", "beta");
    struct Case {
        std::string name;
        std::string body;
        Entries extra;
        std::string expected;  // the start of the message
    };
    const Case cases[] = {
        {"climb.zip", base + "  <FileForAddition source=\".newfiles\\x\" destination=\"..\\outside.txt\"/>\n",
         {{".newfiles/x", "x"}}, "The changes of the backup"},
        {"badpatch.zip",
         Record("a.txt", "alpha!") + Record("sub\\b.txt", "beta") +
             "  <FileToBePatched destination=\"a.txt\" patchdata=\".patchdata\\a.txt.hbpinf\"/>\n",
         {{".patchdata/a.txt.hbpinf",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PatchInfo>\n  <PatchType option=\"IncreaseEqual\"/>\n"
           "  <FinalFileSize option=\"6\"/>\n  <BinaryPatchData option=\".patchdata\\a.txtabcdefghijklmnopqr\"/>\n"
           "</PatchInfo>\n"},
          {".patchdata/a.txtabcdefghijklmnopqr", "?"}},
         "The changes of the backup"},
        {"missing.zip", base + Record("never.txt", "never"), {}, "The rebuilt backup"},
        {"unrecorded.zip", Record("a.txt", "alpha"), {}, "The rebuilt backup"},
        {"wrongsum.zip", Record("a.txt", "ALPHA") + Record("sub\\b.txt", "beta"), {}, "The rebuilt backup"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Entries entries = test.extra;
        entries.push_back({".harbellinfo", Info("Incremental", full, test.body)});
        const std::string link = Archive(test.name, entries);
        fs::remove_all(Out());
        const ChainRebuildResult result = Rebuild(link);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.StartsWith(wxString::FromUTF8(test.expected))) << result.message;
        EXPECT_FALSE(fs::exists(m_home.Home() / "outside.txt"));
    }
}

}  // namespace
