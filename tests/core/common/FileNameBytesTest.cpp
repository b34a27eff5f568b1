#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/common/Utf8.h"

namespace {

TEST(FileNameBytes, NamesComeBackAsTheBytesTheyWere)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"plain", "/home/ann/Documents/letter.txt"},
        {"non-Latin", "/home/ann/\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab/\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9.txt"},
        {"not UTF-8 (Latin-1)", "/home/ann/caf\xe9/r\xe9sum\xe9.txt"},
        {"a lone continuation byte", "a\x80z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToFsBytes(FromFsBytes(c.bytes)), c.bytes);
        EXPECT_EQ(ToFsPath(FromFsBytes(c.bytes)).native(), c.bytes);
    }
}

// Worker threads turn one shared name (a root folder, say) into bytes at the same moment:
// each must get the whole name, however often that happens.
TEST(FileNameBytes, OneNameConvertedOnSeveralThreadsAtOnceComesOutWholeOnEach)
{
    const std::string expected = "/home/ann/.local/share/Harbell/restore/" + std::string(200, 'x') + "/\xc3\xa9t\xc3\xa9";
    constexpr int kThreads = 8;
    std::atomic<int> wrong{0};
    for (int round = 0; round < 300; ++round) {
        const wxString shared = FromFsBytes(expected);  // fresh each round: nothing converted yet
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                ++ready;
                while (ready < kThreads) {
                }
                for (int i = 0; i < 20; ++i)
                    if (ToFsBytes(shared) != expected)
                        ++wrong;
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
