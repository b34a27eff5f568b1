#pragma once

#include <vector>

// Widths for the shown columns of a list that is `available` pixels wide. Columns that
// fit keep their widths as given. When they do not fit, each column first gets at least
// its minimum (what its header needs); then the columns after the first (the title) give
// up width in proportion to what they have above their minimums, and only when they are
// all at their minimums does the first column give up width too. Pure; `widths` and
// `minimums` are of the same length.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& minimums, int available);
