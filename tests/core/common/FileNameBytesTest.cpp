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

// Every character comes back from its bytes whole, at the start, the middle or the end of a
// text; what is not UTF-8 starts no character at all.
TEST(FileNameBytes, Utf8SequencesAreReadWholeAndMalformedOnesRefused)
{
    for (const char32_t c : {U'\0', U'a', U'\x7f', U'\x80', U'\xe9', U'\x7ff', U'\x800', U'\x20ac', U'\xd7ff',
                             U'\xe000', U'\xfffd', U'\xffff', U'\x10000', U'\x1f600', U'\x10ffff'}) {
        std::string bytes;
        AppendUtf8(bytes, c);
        const std::size_t expectedLength = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        ASSERT_EQ(bytes.size(), expectedLength) << static_cast<unsigned long>(c);
        const std::string text = "x" + bytes + "y";
        char32_t read = 0xFFFFFFFF;
        EXPECT_EQ(Utf8SequenceAt(text, 1, read), expectedLength) << static_cast<unsigned long>(c);
        EXPECT_EQ(read, c);
        read = 0xFFFFFFFF;
        EXPECT_EQ(Utf8SequenceAt(bytes, 0, read), expectedLength) << static_cast<unsigned long>(c);
        EXPECT_EQ(read, c);
    }
    const struct {
        const char* name;
        std::string bytes;
    } malformed[] = {
        {"a lone continuation byte", "\x80"},
        {"a lead byte cut short", "\xc3"},
        {"three bytes cut short", "\xe2\x82"},
        {"a lead byte before ASCII", "\xc3\x41"},
        {"a continuation byte missing inside", "\xe2\x41\xac"},
        {"a space written long", "\xc0\xa0"},
        {"a slash written in three bytes", "\xe0\x80\xaf"},
        {"a character written in four bytes that takes three", "\xf0\x82\x82\xac"},
        {"a surrogate", "\xed\xa0\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80"},
        {"a byte no sequence starts with", "\xff"},
        {"Latin-1", "\xe9t\xe9"},
    };
    for (const auto& c : malformed) {
        SCOPED_TRACE(c.name);
        char32_t read = U'?';
        EXPECT_EQ(Utf8SequenceAt(c.bytes, 0, read), 0u);
        EXPECT_EQ(read, U'?');
    }
}

}  // namespace
