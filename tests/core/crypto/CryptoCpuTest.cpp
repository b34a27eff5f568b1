#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "core/crypto/CryptoCpu.h"

namespace {

std::set<std::string> KernelCpuFlags()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        }
    }
    return {};
}

// Detection agrees with the kernel's view, so the accelerated test runs really
// exercise the instructions on machines that have them.
TEST(CryptoCpuTest, DetectionAgreesWithTheKernel)
{
    const auto flags = KernelCpuFlags();
    if (flags.empty())
        GTEST_SKIP() << "no x86 cpu flags";
    EXPECT_EQ(CryptoCpu::HasAesInstructions(), flags.count("aes") && flags.count("sse4_1"));
    EXPECT_EQ(CryptoCpu::HasShaInstructions(), flags.count("sha_ni") && flags.count("ssse3") && flags.count("sse4_1"));
}

TEST(CryptoCpuTest, ForcingPortableIsScopedAndNests)
{
    ASSERT_FALSE(CryptoCpu::IsPortableForced());
    {
        ScopedPortableCrypto portable;
        EXPECT_FALSE(CryptoCpu::UseAesInstructions());
        EXPECT_FALSE(CryptoCpu::UseShaInstructions());
        {
            ScopedPortableCrypto accelerated(false);
            EXPECT_EQ(CryptoCpu::UseAesInstructions(), CryptoCpu::HasAesInstructions());
        }
        EXPECT_TRUE(CryptoCpu::IsPortableForced());
    }
    EXPECT_FALSE(CryptoCpu::IsPortableForced());
    EXPECT_EQ(CryptoCpu::UseShaInstructions(), CryptoCpu::HasShaInstructions());
}

}  // namespace
