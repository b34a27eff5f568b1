#include "interface/common/ColumnFit.h"

#include <algorithm>
#include <cwctype>
#include <numeric>

namespace {

constexpr size_t kDifferLetters = 4;  // of the first word in which the values differ, at least

// The words of `text`: where each starts and how long it is.
std::vector<std::pair<size_t, size_t>> Words(const std::wstring& text)
{
    std::vector<std::pair<size_t, size_t>> words;
    for (size_t at = 0; at < text.length();) {
        if (std::iswspace(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.length() && !std::iswspace(text[end]))
            ++end;
        words.emplace_back(at, end - at);
        at = end;
    }
    return words;
}

// Takes up to `cut` pixels from columns [first, end) above their minimums, in proportion to
// what each has above its minimum; returns what it took.
long long GiveUp(std::vector<int>& fitted, const std::vector<int>& minimums, size_t first, long long cut)
{
    long long slack = 0;
    for (size_t i = first; i < fitted.size(); ++i)
        slack += fitted[i] - minimums[i];
    cut = std::min(cut, slack);
    if (cut <= 0)
        return 0;
    long long given = 0;
    for (size_t i = first; i < fitted.size(); ++i) {
        const long long share = (fitted[i] - minimums[i]) * cut / slack;
        fitted[i] -= static_cast<int>(share);
        given += share;
    }
    // What rounding left over comes off the columns still above their minimums, a pixel at
    // a time; there is enough above the minimums, since cut <= slack.
    for (size_t i = first; given < cut; i = i + 1 < fitted.size() ? i + 1 : first)
        if (fitted[i] > minimums[i]) {
            --fitted[i];
            ++given;
        }
    return given;
}

// The columns in the order they get their contents: whole ones first, left to right, then
// the elastic ones: the column `named` (it names the row: a job's title) and then the others
// from the shortest content up, so that as many values as the room allows show whole (a
// state before a type, a note before a path).
std::vector<size_t> FittingOrder(const std::vector<int>& contents, const std::vector<bool>& elastic, size_t named)
{
    std::vector<size_t> order(contents.size());
    std::iota(order.begin(), order.end(), size_t{0});
    const auto isElastic = [&](size_t i) { return i < elastic.size() && elastic[i]; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (isElastic(a) != isElastic(b))
            return !isElastic(a);
        if (!isElastic(a) || a == named || b == named)
            return a == named && b != named;
        return contents[a] < contents[b];
    });
    return order;
}

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& minimums, int available)
{
    if (std::accumulate(widths.begin(), widths.end(), 0LL) <= available)
        return widths;
    std::vector<int> fitted(widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        fitted[i] = std::max(widths[i], minimums[i]);
    long long excess = std::accumulate(fitted.begin(), fitted.end(), 0LL) - available;
    if (fitted.size() > 1)
        excess -= GiveUp(fitted, minimums, 1, excess);
    GiveUp(fitted, minimums, 0, excess);
    return fitted;
}

std::vector<int> ChooseColumnMinimums(const std::vector<int>& headers, const std::vector<int>& contents,
                                      int available, const std::vector<bool>& elastic,
                                      const std::vector<int>& beginnings, size_t named,
                                      const std::vector<int>& leasts, size_t outcome)
{
    // Every header, whole value and readable start; a list too narrow for them shows each
    // column's least where those fit, else it scrolls sideways rather than show cells no one
    // can read.
    const auto isElastic = [&](size_t i) { return i < elastic.size() && elastic[i]; };
    std::vector<int> minimums = headers;
    for (size_t i = 0; i < minimums.size(); ++i) {
        const int floor = !isElastic(i) ? contents[i] : i < beginnings.size() ? std::min(contents[i], beginnings[i]) : 0;
        minimums[i] = std::max(minimums[i], floor);
    }
    long long used = std::accumulate(minimums.begin(), minimums.end(), 0LL);
    if (used > available && !leasts.empty()) {
        std::vector<int> least(minimums.size());
        for (size_t i = 0; i < least.size(); ++i)
            least[i] = leasts[i] > 0 ? std::max(headers[i], std::min(leasts[i], minimums[i])) : minimums[i];
        long long room = available - std::accumulate(least.begin(), least.end(), 0LL);
        if (room >= 0) {
            const auto grow = [&](size_t i, int wanted) {
                const long long more = std::clamp<long long>(wanted - least[i], 0, room);
                least[i] += static_cast<int>(more);
                room -= more;
            };
            const std::vector<size_t> order = FittingOrder(contents, elastic, named);
            if (outcome < least.size() && !isElastic(outcome))
                grow(outcome, minimums[outcome]);
            for (size_t i = 0; i < least.size(); ++i)
                if (!isElastic(i))
                    grow(i, minimums[i]);
            for (const size_t i : order)
                if (isElastic(i))
                    grow(i, minimums[i]);
            for (const size_t i : order)
                if (isElastic(i))
                    grow(i, contents[i]);
            return least;
        }
    }
    // Widens column i towards `wanted` with what room is left.
    const auto widen = [&](size_t i, long long wanted) {
        const long long room = available - used + minimums[i];
        const int chosen = static_cast<int>(std::max<long long>(minimums[i], std::min(wanted, room)));
        used += chosen - minimums[i];
        minimums[i] = chosen;
    };
    for (const size_t i : FittingOrder(contents, elastic, named))
        if (isElastic(i))
            widen(i, contents[i]);
    return minimums;
}

std::vector<int> GrowToContents(const std::vector<int>& widths, const std::vector<int>& contents,
                                const std::vector<bool>& elastic, int available, size_t named)
{
    std::vector<int> grown = widths;
    long long spare = available - std::accumulate(widths.begin(), widths.end(), 0LL);
    for (const size_t i : FittingOrder(contents, elastic, named)) {
        if (spare <= 0)
            break;
        if (!elastic[i] || contents[i] <= grown[i])
            continue;
        const long long more = std::min<long long>(spare, contents[i] - grown[i]);
        grown[i] += static_cast<int>(more);
        spare -= more;
    }
    return grown;
}

std::vector<int> ShareWithCutColumns(const std::vector<int>& widths, const std::vector<int>& contents,
                                     const std::vector<int>& minimums, const std::vector<bool>& elastic,
                                     size_t named)
{
    std::vector<int> shared = widths;
    const std::vector<size_t> order = FittingOrder(contents, elastic, named);
    std::vector<size_t> rank(order.size());
    for (size_t place = 0; place < order.size(); ++place)
        rank[order[place]] = place;
    for (const size_t cut : order) {
        if (!elastic[cut])
            continue;
        for (size_t j = shared.size(); j-- > 0 && shared[cut] < contents[cut];) {
            if (j == cut || !elastic[j] || contents[j] == 0)
                continue;
            const bool yields = rank[j] > rank[cut] && shared[j] < contents[j];
            const int spare = shared[j] - (yields ? minimums[j] : std::max(contents[j], minimums[j]));
            const int moved = std::min(spare, contents[cut] - shared[cut]);
            if (moved <= 0)
                continue;
            shared[j] -= moved;
            shared[cut] += moved;
        }
    }
    return shared;
}

std::wstring DistinctStart(const std::wstring& value, const std::vector<std::wstring>& values)
{
    const auto words = Words(value);
    if (words.empty())
        return value;
    const auto wordsOf = [](const std::wstring& text, const std::vector<std::pair<size_t, size_t>>& places) {
        std::vector<std::wstring> split;
        for (const auto& [at, length] : places)
            split.push_back(text.substr(at, length));
        return split;
    };
    const std::vector<std::wstring> own = wordsOf(value, words);
    // The other values, by word, and how many leading words each shares with this one.
    std::vector<std::pair<std::vector<std::wstring>, size_t>> others;
    size_t differ = 0;  // the most leading words any other value shares with this one
    for (const std::wstring& other : values) {
        if (other == value)
            continue;
        std::vector<std::wstring> theirs = wordsOf(other, Words(other));
        size_t same = 0;
        while (same < own.size() && same < theirs.size() && theirs[same] == own[same])
            ++same;
        differ = std::max(differ, same);
        others.emplace_back(std::move(theirs), same);
    }
    size_t end = words[0].first + words[0].second;
    if (differ >= words.size()) {
        end = value.length();  // the value ends where one like it goes on
    } else if (differ > 0) {
        // As many letters of the word they differ in as tell it from theirs, kDifferLetters at least.
        const std::wstring& word = own[differ];
        size_t letters = kDifferLetters;
        for (const auto& [theirs, same] : others) {
            // One whose words all lead this one's is told apart by the word it lacks.
            if (same != differ || theirs.size() <= differ)
                continue;
            const std::wstring& next = theirs[differ];
            size_t common = 0;
            while (common < word.length() && common < next.length() && word[common] == next[common])
                ++common;
            letters = std::max(letters, common + 1);
        }
        end = words[differ].first + std::min(letters, words[differ].second);
    }
    const size_t last = words.back().first + words.back().second;
    return end < last ? value.substr(0, end) + L"\u2026" : value;
}

int FitPaneSash(int preferred, int least, int paneNeeds, int total, int sash, int listNeeds, int listLeast)
{
    const int room = total - sash - listNeeds;  // the sash at which the list shows all
    if (room >= preferred)
        return preferred;
    const int lowest = std::max(least, paneNeeds);
    const int chosen = lowest >= preferred ? preferred : std::max(lowest, room);
    // The titles end in an ellipsis before the list scrolls sideways.
    const int readable = total - sash - listLeast;  // the sash at which the list reads without scrolling
    return readable >= chosen ? chosen : std::min(chosen, std::max(least, readable));
}
