// One contract, run over the real implementation and its fake, so the fake cannot drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "platform/SecretProtector.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeRandom.h"
#include "platform/fake/FakeSecretProtector.h"
#include "tests/support/TestSupport.h"

namespace {

// ---- RandomSource ---------------------------------------------------------------------

template <class T>
class RandomSourceContract : public ::testing::Test {
protected:
    T m_random;
};

using RandomSources = ::testing::Types<SystemRandom, FakeRandom>;
TYPED_TEST_SUITE(RandomSourceContract, RandomSources);

TYPED_TEST(RandomSourceContract, FillsExactlyTheBytesAskedFor)
{
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{4099}}) {
        SCOPED_TRACE(size);
        constexpr std::size_t kGuard = 64;
        std::string buffer(size + kGuard, '\xA5');
        this->m_random.Fill(buffer.data(), size);
        EXPECT_EQ(buffer.substr(size), std::string(kGuard, '\xA5')) << "wrote past the end";
        EXPECT_EQ(this->m_random.Bytes(size).size(), size);
    }
}

TYPED_TEST(RandomSourceContract, LargeRequestsLookRandomAndNeverRepeat)
{
    const std::string a = this->m_random.Bytes((1 << 20) + 3);
    const std::string b = this->m_random.Bytes((1 << 20) + 3);
    EXPECT_NE(a, b);
    std::size_t counts[256] = {};
    for (const unsigned char c : a)
        ++counts[c];
    // 1 MiB of uniform bytes gives about 4096 of each value; a stuck or biased source does not.
    EXPECT_GT(*std::min_element(std::begin(counts), std::end(counts)), 3500u);
    EXPECT_LT(*std::max_element(std::begin(counts), std::end(counts)), 4700u);
    EXPECT_NE(this->m_random.Bytes(16), this->m_random.Bytes(16));
}

TYPED_TEST(RandomSourceContract, ServesManyThreadsAtOnce)
{
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                result += this->m_random.Bytes(16);
        });
    for (auto& t : threads)
        t.join();
    std::set<std::string> distinct;
    for (const auto& r : results) {
        ASSERT_EQ(r.size(), 1600u);
        for (std::size_t i = 0; i < r.size(); i += 16)
            distinct.insert(r.substr(i, 16));
    }
    EXPECT_EQ(distinct.size(), 800u);
}

// ---- Clock ----------------------------------------------------------------------------

template <class T>
class ClockContract : public ::testing::Test {
protected:
    T m_clock;
};

using Clocks = ::testing::Types<SystemClock, FakeClock>;
TYPED_TEST_SUITE(ClockContract, Clocks);

TYPED_TEST(ClockContract, GivesValidTimesThatNeverGoBack)
{
    const wxDateTime first = this->m_clock.Now();
    ASSERT_TRUE(first.IsValid());
    const wxDateTime second = this->m_clock.Now();
    ASSERT_TRUE(second.IsValid());
    EXPECT_FALSE(second.IsEarlierThan(first));
}

TYPED_TEST(ClockContract, IsReachedThroughGetWhenInstalled)
{
    ScopedInstance<Clock> use(this->m_clock);
    EXPECT_EQ(&Clock::Get(), &this->m_clock);
}

// ---- SecretProtector ------------------------------------------------------------------

// Makes the protector under test and one that stands for another user or machine.
template <class T>
struct ProtectorMaker;

template <>
struct ProtectorMaker<UserKeyProtector> {
    static std::unique_ptr<SecretProtector> Make(const TempDir&) { return std::make_unique<UserKeyProtector>(); }
    static std::unique_ptr<SecretProtector> MakeOther(const TempDir& dir)
    {
        return std::make_unique<UserKeyProtector>((dir / "other" / ".userkey").string());
    }
};

template <>
struct ProtectorMaker<FakeSecretProtector> {
    static std::unique_ptr<SecretProtector> Make(const TempDir&) { return std::make_unique<FakeSecretProtector>(); }
    static std::unique_ptr<SecretProtector> MakeOther(const TempDir&)
    {
        return std::make_unique<FakeSecretProtector>("someone-else");
    }
};

template <class T>
class SecretProtectorContract : public ::testing::Test {
protected:
    SandboxHome m_home;
    TempDir m_dir;
    std::unique_ptr<SecretProtector> m_protector = ProtectorMaker<T>::Make(m_dir);
    std::unique_ptr<SecretProtector> m_other = ProtectorMaker<T>::MakeOther(m_dir);
};

using Protectors = ::testing::Types<UserKeyProtector, FakeSecretProtector>;
TYPED_TEST_SUITE(SecretProtectorContract, Protectors);

bool IsBase64Text(const std::string& text)
{
    if (text.size() % 4 != 0)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
    });
}

TYPED_TEST(SecretProtectorContract, RoundTripsAnyBytesAsLongBase64Text)
{
    const struct {
        const char* name;
        std::string secret;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"ascii", "correct horse battery staple"},
        {"utf-8", "P\xC3\xA4sswort \xE2\x82\xAC \xF0\x9F\x94\x91"},
        {"zero bytes inside", std::string("a\0b\0\0c", 6)},
        {"long binary", RandomBytes(100000, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = this->m_protector->Protect(c.secret);
        EXPECT_GT(text.size(), 32u);
        EXPECT_TRUE(IsBase64Text(text)) << text;
        if (c.secret.size() >= 4) {
            EXPECT_EQ(text.find(c.secret), std::string::npos) << "secret visible in the protected text";
        }
        const auto back = this->m_protector->Unprotect(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == c.secret);
    }
}

TYPED_TEST(SecretProtectorContract, TextThatIsNotAProtectedValueGivesNothing)
{
    const std::string valid = this->m_protector->Protect("secret");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"clear password", "hunter2"},
        {"clear password longer than 32", "a clear password that is rather long, 48 chars"},
        {"base64 of other data", "QmFzZTY0IG9mIHNvbWV0aGluZyB0aGF0IGlzIG5vdCBvdXJzIGF0IGFsbA=="},
        {"cut to 32 characters", valid.substr(0, 32)},
        {"trailing newline", valid + "\n"},
        {"leading blank", " " + valid},
        {"character outside the alphabet", "*" + valid.substr(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(this->m_protector->Unprotect(c.text).has_value());
    }
}

TYPED_TEST(SecretProtectorContract, AnotherUsersValueDoesNotUnprotect)
{
    const std::string theirs = this->m_other->Protect("their secret");
    EXPECT_FALSE(this->m_protector->Unprotect(theirs).has_value());
    EXPECT_EQ(this->m_other->Unprotect(theirs), "their secret");
}

TYPED_TEST(SecretProtectorContract, ServesManyThreadsAtOnce)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string secret = "secret " + std::to_string(t) + "/" + std::to_string(i);
                if (this->m_protector->Unprotect(this->m_protector->Protect(secret)) != secret)
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
