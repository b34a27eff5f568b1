#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Widths for the shown columns of a list that is `available` pixels wide. Columns that
// fit keep their widths as given. When they do not fit, each column first gets at least
// its minimum (what its header needs); then the columns after the first (the title) give
// up width in proportion to what they have above their minimums, and only when they are
// all at their minimums does the first column give up width too. Pure; `widths` and
// `minimums` are of the same length.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& minimums, int available);

// The minimums to fit a list with: every header, the whole content of each column that is
// not `elastic`, and each elastic column's `beginnings` (the width that shows a readable
// start of its value), whether they fit in `available` or not: a list too narrow for them
// scrolls sideways, unless `leasts` fit (below). Elastic columns (paths, titles, notes, messages: they end in an
// ellipsis when cut) then get their contents as far as the room goes: the column that
// names the row (`named`: a job's title, a test's report) first, then the shortest, so
// that as many show whole as there is room for. `headers` and `contents` are of the same
// length; `elastic` and `beginnings` are of that length too, or empty for none.
// A list too narrow for those that has room for every column's `leasts` (by column, 0 for
// none: the end of a path's file name that tells the rows apart, the first word of a title,
// a type or a state) does not scroll: each column gets its least, then the room left goes
// to the whole columns' contents (the `outcome`, a test's result, first, then left to right),
// the elastic columns' starts in the order above, and the elastic ones' contents.
std::vector<int> ChooseColumnMinimums(const std::vector<int>& headers, const std::vector<int>& contents,
                                      int available, const std::vector<bool>& elastic = {},
                                      const std::vector<int>& beginnings = {}, size_t named = 0,
                                      const std::vector<int>& leasts = {}, size_t outcome = SIZE_MAX);

// Spends the room that `widths` leave in `available` on the elastic columns still
// narrower than their `contents`, in the order above, so nothing is cut while space sits
// unused. Same lengths as above.
std::vector<int> GrowToContents(const std::vector<int>& widths, const std::vector<int>& contents,
                                const std::vector<bool>& elastic, int available, size_t named = 0);

// Moves width that elastic columns hold beyond what they show (above their `contents` and
// `minimums`) to elastic columns still narrower than their contents, in the order above,
// taken from the last columns first; a column cut itself that comes later in that order
// gives up to its minimum, so a short value is not cut beside a long one that holds more
// than its start. Whole columns keep the widths they were given (the user's), and so does
// a column whose content is unknown (0). Same lengths as above.
std::vector<int> ShareWithCutColumns(const std::vector<int>& widths, const std::vector<int>& contents,
                                     const std::vector<int>& minimums, const std::vector<bool>& elastic,
                                     size_t named = 0);

// The least a cell of several words shows of `value` beside its column's other `values`: its
// leading blanks and first word, or, where other values start with the same words, those
// words and the start of the next (a few letters, more while one of theirs shares them), then
// the ellipsis when more follows. Pure.
std::wstring DistinctStart(const std::wstring& value, const std::vector<std::wstring>& values);

// Where the sash between a job pane and its page's list goes, in a splitter `total` pixels
// wide: at `preferred` (the stored or first position) while the list beside the pane has
// the `listNeeds` that show its values whole; otherwise further left, as far as the list
// needs, but not left of what the pane needs for its titles (`paneNeeds`) while the list
// beside it has the `listLeast` below which it scrolls sideways: then the titles end in an
// ellipsis, down to `least` (the splitter's minimum pane). Never right of `preferred`. The
// sash is `sash` pixels wide. Pure.
int FitPaneSash(int preferred, int least, int paneNeeds, int total, int sash, int listNeeds, int listLeast = 0);
