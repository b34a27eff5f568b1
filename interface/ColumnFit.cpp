#include "interface/ColumnFit.h"

#include <algorithm>
#include <numeric>

std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& minimums, int available)
{
    if (std::accumulate(widths.begin(), widths.end(), 0) <= available)
        return widths;
    std::vector<int> fitted(widths.size());
    long long slack = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        fitted[i] = std::max(widths[i], minimums[i]);
        slack += fitted[i] - minimums[i];
    }
    const long long excess = std::accumulate(fitted.begin(), fitted.end(), 0LL) - available;
    if (excess <= 0 || slack == 0)
        return fitted;
    const long long cut = std::min(excess, slack);
    long long given = 0;
    for (size_t i = 0; i < fitted.size(); ++i) {
        const long long share = (fitted[i] - minimums[i]) * cut / slack;
        fitted[i] -= static_cast<int>(share);
        given += share;
    }
    // What rounding left over comes off the columns still above their minimums, a pixel at
    // a time from the first; there is enough above the minimums, since cut <= slack.
    for (size_t i = 0; given < cut; i = (i + 1) % fitted.size())
        if (fitted[i] > minimums[i]) {
            --fitted[i];
            ++given;
        }
    return fitted;
}
