#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <latch>
#include <thread>

#include "platform/Base64.h"
#include "platform/SecretProtector.h"
#include "tests/support/TestSupport.h"

namespace {

mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class UserKeyProtectorTest : public ::testing::Test {
protected:
    SandboxHome m_home;
    fs::path KeyFile() const { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "Harbell3" / ".userkey"; }
};

TEST_F(UserKeyProtectorTest, KeyFileIsCreatedPrivateOnFirstUseAndThenReused)
{
    EXPECT_EQ(UserKeyProtector::DefaultKeyFile(), KeyFile().string());
    ASSERT_FALSE(fs::exists(KeyFile()));

    UserKeyProtector reader;
    EXPECT_FALSE(reader.Unprotect(std::string(44, 'A')).has_value());
    EXPECT_FALSE(fs::exists(KeyFile())) << "reading must not create a key";

    // The default instance follows the environment, so it uses the sandbox's key.
    const std::string first = SecretProtector::Get().Protect("first");
    ASSERT_TRUE(fs::exists(KeyFile()));
    EXPECT_EQ(ModeOf(KeyFile()), 0600u);
    EXPECT_EQ(ModeOf(KeyFile().parent_path()), 0700u);
    EXPECT_EQ(fs::file_size(KeyFile()), UserKeyProtector::kKeySize);
    const std::string key = ReadFile(KeyFile());

    UserKeyProtector later;
    const std::string second = later.Protect("second");
    EXPECT_EQ(ReadFile(KeyFile()), key);
    EXPECT_EQ(later.Unprotect(first), "first");
    EXPECT_EQ(reader.Unprotect(second), "second");
    EXPECT_NE(later.Protect("same"), later.Protect("same")) << "every value needs a fresh nonce";
    EXPECT_EQ(Names(KeyFile().parent_path()), std::vector<std::string>{".userkey"});
}

TEST_F(UserKeyProtectorTest, DefaultKeyFileFollowsTheXdgRules)
{
    const std::string home = m_home.Home().string();
    const struct {
        const char* name;
        std::optional<std::string> xdgConfig;
        std::string expected;
    } cases[] = {
        {"absolute XDG_CONFIG_HOME", "/srv/cfg", "/srv/cfg/Harbell3/.userkey"},
        {"unset", std::nullopt, home + "/.config/Harbell3/.userkey"},
        {"empty", "", home + "/.config/Harbell3/.userkey"},
        {"relative is ignored", "cfg", home + "/.config/Harbell3/.userkey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdgConfig)
            setenv("XDG_CONFIG_HOME", c.xdgConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(UserKeyProtector::DefaultKeyFile(), c.expected);
    }
}

TEST_F(UserKeyProtectorTest, ValueMadeUnderOneKeyFileDoesNotReadUnderAnother)
{
    TempDir dir;
    UserKeyProtector mine((dir / "mine" / ".userkey").string());
    UserKeyProtector theirs((dir / "theirs" / ".userkey").string());
    const std::string value = mine.Protect("password");
    theirs.Protect("make their key");
    EXPECT_FALSE(theirs.Unprotect(value).has_value());

    // Same file name, replaced key: old values no longer read.
    const std::string before = ReadFile(dir / "mine" / ".userkey");
    fs::remove(dir / "mine" / ".userkey");
    mine.Protect("new key");
    EXPECT_NE(ReadFile(dir / "mine" / ".userkey"), before);
    EXPECT_FALSE(mine.Unprotect(value).has_value());
}

TEST_F(UserKeyProtectorTest, DamagedValuesGiveNothing)
{
    UserKeyProtector protector;
    const std::string text = protector.Protect("a secret of some length");
    const std::string blob = *platform::DecodeBase64(text);
    ASSERT_EQ(blob.compare(0, 4, "HBP1"), 0);
    const std::size_t tagStart = blob.size() - UserKeyProtector::kTagSize;

    auto flip = [&](std::size_t at) {
        std::string b = blob;
        b[at] = static_cast<char>(b[at] ^ 0x01);
        return platform::EncodeBase64(b);
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"magic", flip(0)},
        {"nonce", flip(4)},
        {"first ciphertext byte", flip(16)},
        {"last ciphertext byte", flip(tagStart - 1)},
        {"tag", flip(blob.size() - 1)},
        {"last byte cut", platform::EncodeBase64(blob.substr(0, blob.size() - 1))},
        {"tag cut off", platform::EncodeBase64(blob.substr(0, tagStart))},
        {"header only", platform::EncodeBase64(blob.substr(0, 16))},
        {"byte appended", platform::EncodeBase64(blob + "x")},
        {"base64 cut", text.substr(0, text.size() - 4)},
        {"base64 character replaced", text.substr(0, 10) + "!" + text.substr(11)},
        {"padding dropped", text.substr(0, text.find('=') == std::string::npos ? text.size() - 1 : text.find('='))},
        {"line break inside", text.substr(0, 20) + "\n" + text.substr(20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(protector.Unprotect(c.text).has_value());
    }
    EXPECT_EQ(protector.Unprotect(text), "a secret of some length");
}

TEST_F(UserKeyProtectorTest, UnusableKeyFileIsRefusedAndLeftAsItIs)
{
    UserKeyProtector protector;
    const std::string value = protector.Protect("secret");
    const std::string goodKey = ReadFile(KeyFile());
    TempDir elsewhere;
    WriteFile(elsewhere / "key", goodKey);
    chmod((elsewhere / "key").c_str(), 0600);

    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* messagePart;
    } cases[] = {
        {"group readable", [](const fs::path& p) { chmod(p.c_str(), 0640); }, "0640"},
        {"world readable", [](const fs::path& p) { chmod(p.c_str(), 0604); }, "0604"},
        {"group writable", [](const fs::path& p) { chmod(p.c_str(), 0620); }, "0620"},
        {"too short", [&](const fs::path& p) { WriteFile(p, goodKey.substr(1)); }, "31 bytes"},
        {"too long", [&](const fs::path& p) { WriteFile(p, goodKey + "x"); }, "33 bytes"},
        {"symbolic link", [&](const fs::path& p) { fs::remove(p); fs::create_symlink(elsewhere / "key", p); },
         "symbolic link"},
        {"folder", [](const fs::path& p) { fs::remove(p); fs::create_directory(p); }, "not a regular file"},
        {"pipe", [](const fs::path& p) { fs::remove(p); mkfifo(p.c_str(), 0600); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(KeyFile());
        WriteFile(KeyFile(), goodKey);
        chmod(KeyFile().c_str(), 0600);
        c.spoil(KeyFile());
        const auto status = fs::symlink_status(KeyFile());

        try {
            protector.Protect("new secret");
            ADD_FAILURE() << "Protect used an unusable key file";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(KeyFile().string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
        }
        EXPECT_FALSE(protector.Unprotect(value).has_value());
        EXPECT_EQ(fs::symlink_status(KeyFile()).type(), status.type()) << "the key file was replaced";
        EXPECT_EQ(fs::symlink_status(KeyFile()).permissions(), status.permissions());
    }

    if (geteuid() == 0) {  // only root can give the file to someone else
        fs::remove_all(KeyFile());
        WriteFile(KeyFile(), goodKey);
        chmod(KeyFile().c_str(), 0600);
        ASSERT_EQ(chown(KeyFile().c_str(), 65534, 65534), 0);
        EXPECT_THROW(protector.Protect("x"), std::runtime_error);
        EXPECT_FALSE(protector.Unprotect(value).has_value());
    }
}

TEST_F(UserKeyProtectorTest, RacingFirstUsesEndWithOneKey)
{
    TempDir dir;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const fs::path keyFile = dir / std::to_string(round) / "Harbell3" / ".userkey";
        constexpr int kThreads = 8;
        std::vector<std::string> values(kThreads);
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                UserKeyProtector protector(keyFile.string());
                start.arrive_and_wait();
                values[t] = protector.Protect("value " + std::to_string(t));
            });
        for (auto& t : threads)
            t.join();

        UserKeyProtector reader(keyFile.string());
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(reader.Unprotect(values[t]), "value " + std::to_string(t));
        EXPECT_EQ(Names(keyFile.parent_path()), std::vector<std::string>{".userkey"});
    }
}

// The stored form checked with an independent AES-GCM implementation, both ways; a value
// bound to another user id must not unprotect.
TEST_F(UserKeyProtectorTest, FormatMatchesAnIndependentImplementation)
{
    UserKeyProtector protector;
    const std::string secret = "p\xC3\xA4ss word";
    const std::string ours = protector.Protect(secret);
    const std::string script = R"PY(
import base64, os, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
key = open(sys.argv[1], 'rb').read()
try:
    machine = open('/etc/machine-id').readline().strip()
except OSError:
    machine = ''
def aad(uid):
    return ('HBP1 uid=%d machine=%s' % (uid, machine)).encode()
blob = base64.b64decode(sys.argv[2], validate=True)
assert blob[:4] == b'HBP1'
plain = AESGCM(key).decrypt(blob[4:16], blob[16:], aad(os.geteuid()))
def make(uid, text):
    nonce = os.urandom(12)
    return base64.b64encode(b'HBP1' + nonce + AESGCM(key).encrypt(nonce, text, aad(uid))).decode()
print(plain.decode())
print(make(os.geteuid(), b'from python'))
print(make(os.geteuid() + 1, b'other user'))
)PY";
    const ToolResult result = RunTool({Python(), "-c", script, KeyFile().string(), ours});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    std::string plain, sameUser, otherUser;
    std::getline(lines, plain);
    std::getline(lines, sameUser);
    std::getline(lines, otherUser);
    EXPECT_EQ(plain, secret);
    EXPECT_EQ(protector.Unprotect(sameUser), "from python");
    EXPECT_FALSE(protector.Unprotect(otherUser).has_value());
    EXPECT_EQ(UserKeyProtector::AssociatedData().rfind("HBP1 uid=" + std::to_string(geteuid()) + " machine=", 0), 0u);
}

}  // namespace
