#pragma once

// File names a Linux file system allows and that are hard to store or show: control
// bytes, backslashes, bytes that are not UTF-8, right-to-left marks, escapes that look
// like an escape, and names of the longest length allowed.

#include <climits>
#include <string>
#include <vector>

namespace hostile_names {

// The hard parts of a name, each on its own.
inline const std::vector<std::string>& Pieces()
{
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> all = {
            "\\",           "\\\\",         "..\\up",        "end\\",          "\\lead",
            "%",            "%25",          "%2F",           "%E9",            "%5C",
            "\xed\xa0\x80", "\xff",         "\xc0\xaf",      "caf\xe9",        "\x80",
            "\xe2\x80\x8f", "\xe2\x80\xae", "\xe2\x81\xa6",  " two  spaces ",  "\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "de",
            "\x1b[31m",     "a\tb",         "cr\r",          "\nlead",         "\x7f",
        };
        for (int c = 1; c < 0x20; ++c)
            all.push_back("c" + std::string(1, static_cast<char>(c)) + "c");
        return all;
    }();
    return pieces;
}

// A name of exactly NAME_MAX bytes that starts with `start`.
inline std::string Longest(const std::string& start)
{
    std::string name = start;
    name.resize(NAME_MAX, 'x');
    return name;
}

// The i-th name of a series: unique, with one or two hard parts; every 97th is as long
// as a name may be.
inline std::string Name(int i)
{
    const std::vector<std::string>& pieces = Pieces();
    std::string name = "h" + std::to_string(i) + pieces[static_cast<std::size_t>(i) % pieces.size()];
    if (i % 3 == 0)
        name += pieces[static_cast<std::size_t>(i / 3) % pieces.size()];
    if (i % 97 == 0)
        name = Longest(name);
    return name;
}

}  // namespace hostile_names
