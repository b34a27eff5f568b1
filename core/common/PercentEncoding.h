#pragma once

#include <string>

// Every byte but the unreserved ALPHA, DIGIT and "-._~" as "%XX" in capitals:
// "a b&c" -> "a%20b%26c". The form of a form post's names and values and of a path segment.
std::string PercentEncode(const std::string& text);
