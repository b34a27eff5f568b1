// Fitting a list's shown columns into its width: nothing changes while they fit; when they
// do not, every header stays whole, the title gives up width last and the others in
// proportion to what they have above their headers.
// What they are fitted with: every header and whole value, and the readable start of every
// other, room or not (a list too narrow for them scrolls sideways, unless it has room for
// each column's least); the rest where there is room.

#include <numeric>

#include <gtest/gtest.h>

#include "interface/common/ColumnFit.h"

namespace {

int Sum(const std::vector<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

TEST(ColumnFitTest, FittingColumnsKeepOthersGiveWidthAboveTheirHeaders)
{
    const struct {
        const char* name;
        std::vector<int> widths, minimums;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {"fits", {100, 100, 100}, {80, 120, 90}, 400, {100, 100, 100}},
        {"exactly fits", {196, 298}, {100, 130}, 494, {196, 298}},
        // The first-run widths of the job list in the window's first size: the narrow
        // header is widened, the columns after the title give up width first.
        {"first run", {196, 298, 140, 164, 122}, {100, 136, 177, 166, 100}, 800, {196, 158, 177, 166, 103}},
        {"title last", {196, 298, 140, 164, 122}, {100, 136, 177, 166, 100}, 760, {181, 136, 177, 166, 100}},
        {"only minimums left", {300, 300}, {200, 250}, 100, {200, 250}},
        {"one column", {500}, {120}, 300, {300}},
        {"rounding", {101, 101, 101, 101}, {100, 100, 100, 100}, 402, {101, 100, 100, 101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> fitted = FitColumnWidths(c.widths, c.minimums, c.available);
        EXPECT_EQ(fitted, c.expected);
        for (size_t i = 0; i < fitted.size(); ++i)
            EXPECT_GE(fitted[i], std::min(c.widths[i], c.minimums[i])) << i;
        if (Sum(c.minimums) <= c.available) {
            EXPECT_LE(Sum(fitted), c.available);
        }
    }
}

// What a list is fitted with: every header, and the whole contents of the columns that are
// never cut (the type beside its icon, the date), however narrow the list.
TEST(ColumnFitTest, WholeContentsCountWhateverTheRoom)
{
    const struct {
        const char* name;
        std::vector<int> headers, contents;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {"all contents fit", {120, 130, 100}, {180, 190, 0}, 600, {180, 190, 100}},
        {"exactly", {120, 130, 100}, {180, 190, 0}, 470, {180, 190, 100}},
        {"a header wider than its content", {120, 230, 100}, {180, 190, 0}, 600, {180, 230, 100}},
        {"a pixel short", {120, 130, 100}, {180, 190, 0}, 469, {180, 190, 100}},
        {"room for the first content only", {120, 130, 100}, {180, 190, 0}, 410, {180, 190, 100}},
        {"a content after a header", {100, 100, 100}, {150, 0, 180}, 450, {150, 100, 180}},
        {"room for the headers alone", {120, 130, 100}, {180, 190, 0}, 350, {180, 190, 100}},
        {"not even the headers", {120, 130, 100}, {180, 190, 0}, 200, {180, 190, 100}},
        {"no contents", {120, 130}, {0, 0}, 1000, {120, 130}},
        {"no columns", {}, {}, 300, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseColumnMinimums(c.headers, c.contents, c.available), c.expected);
    }
}

// A path, title or message (elastic: it ends in an ellipsis when cut) gets its content only
// after the dates, numbers and types have theirs, wherever it stands; the first column
// (naming the row) first, then the shortest.
TEST(ColumnFitTest, ElasticColumnsGetTheirContentsAfterTheOthers)
{
    const struct {
        const char* name;
        std::vector<int> headers, contents;
        std::vector<bool> elastic;
        int available;
        std::vector<int> expected;
        size_t named = 0;  // the column naming the row
    } cases[] = {
        {"all fit", {100, 100, 100}, {150, 400, 180}, {false, true, false}, 800, {150, 400, 180}},
        // The backup list: type, date, path, notes; the date and the type stay whole.
        {"path before a date", {100, 100, 100}, {150, 400, 180}, {false, true, false}, 600, {150, 270, 180}},
        {"path at its header", {100, 100, 100}, {150, 400, 180}, {false, true, false}, 430, {150, 100, 180}},
        {"first elastic first", {100, 100, 100}, {300, 300, 120}, {true, true, false}, 500, {280, 100, 120}},
        // The test list's result before its report; the first column, naming the row, first.
        {"shortest elastic first", {100, 100, 100}, {120, 400, 150}, {false, true, true}, 500, {120, 230, 150}},
        {"the first column first", {100, 100, 100}, {400, 150, 120}, {true, true, false}, 500, {280, 100, 120}},
        // The test list: its report names the row, the type beside it gives way first.
        {"the named column first", {60, 60, 60}, {300, 300, 120}, {true, true, false}, 500, {80, 300, 120}, 1},
        {"the first column when none is named", {60, 60, 60}, {300, 300, 120}, {true, true, false}, 500,
         {300, 80, 120}},
        {"nothing elastic", {100, 100, 100}, {150, 400, 180}, {false, false, false}, 600, {150, 400, 180}},
        {"no flags", {100, 100, 100}, {150, 400, 180}, {}, 600, {150, 400, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseColumnMinimums(c.headers, c.contents, c.available, c.elastic, {}, c.named), c.expected);
    }
}

// Before an elastic column gets its whole content, each one gets the start of its value,
// even where the list then scrolls sideways: a long title is not left with nothing but its
// ellipsis beside a type shown whole.
TEST(ColumnFitTest, ElasticColumnsShowTheirStartsBeforeAnyShowsWhole)
{
    const struct {
        const char* name;
        std::vector<int> beginnings;
        int available;
        std::vector<int> expected;
        size_t named = 0;
    } cases[] = {
        // A type, a job's title and a date, as the Dashboard's backup history.
        {"no beginnings", {}, 460, {130, 90, 240}},
        {"each its start", {100, 120, 0}, 460, {100, 120, 240}},
        {"room for all", {100, 120, 0}, 900, {130, 480, 240}},
        {"starts past the room", {100, 120, 0}, 380, {100, 120, 240}},
        {"a start longer than its value", {200, 120, 0}, 460, {130, 120, 240}},
        {"a start longer than its value, with room", {200, 120, 0}, 520, {130, 150, 240}},
        {"the named column's rest first", {100, 120, 0}, 520, {100, 180, 240}, 1},
        {"the first column's rest first", {100, 120, 0}, 520, {130, 150, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseColumnMinimums({60, 60, 80}, {130, 480, 240}, c.available, {true, true, false}, c.beginnings,
                                       c.named),
                  c.expected);
    }
}

// A list too narrow for the whole types and states and the paths' readable starts, as the
// Tests list beside the job pane: each column gets its least (a type's first word, a path's
// time of day), never below its header, and no more than that where the room is short; the
// room left goes to the result, then to the types and states left to right, then to the named
// path's start. Dates never give up width; a list too narrow even for the leasts scrolls as before.
TEST(ColumnFitTest, CrampedListsShowEachColumnsLeastRatherThanScroll)
{
    // A test's type, date, report and result.
    const std::vector<int> headers = {60, 60, 60, 60}, contents = {180, 190, 2000, 200};
    const std::vector<bool> elastic = {false, false, true, false};
    const std::vector<int> beginnings = {0, 0, 312, 0};
    const struct {
        const char* name;
        std::vector<int> leasts;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {"room for the readable starts", {100, 0, 140, 110}, 900, {180, 190, 330, 200}},
        {"the result first", {100, 0, 140, 110}, 668, {138, 190, 140, 200}},
        {"then the type, then the report's start", {100, 0, 140, 110}, 800, {180, 190, 230, 200}},
        {"exactly the leasts", {100, 0, 140, 110}, 540, {100, 190, 140, 110}},
        {"too narrow for the leasts", {100, 0, 140, 110}, 539, {180, 190, 312, 200}},
        {"no leasts", {}, 668, {180, 190, 312, 200}},
        {"a least below its header", {30, 0, 140, 110}, 500, {60, 190, 140, 110}},
        {"a least above the readable start", {100, 0, 400, 110}, 720, {100, 190, 312, 118}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> minimums =
            ChooseColumnMinimums(headers, contents, c.available, elastic, beginnings, 2, c.leasts, 3);
        EXPECT_EQ(minimums, c.expected);
        EXPECT_EQ(minimums[1], contents[1]) << "the date is cut";
    }
}

// What a cramped type or result shows at least: its first word, or, where other values of the
// column start alike, the shared words and enough of the next to tell them apart.
TEST(ColumnFitTest, LeastOfSeveralWordsKeepsWhatTellsTheValuesApart)
{
    const std::wstring full = L"Test der Vollsicherung", differential = L"Test der differenziellen Sicherung",
                       incremental = L"Test der inkrementellen Sicherung";
    const struct {
        const char* name;
        std::wstring value;
        std::vector<std::wstring> values;
        std::wstring expected;
    } cases[] = {
        {"they differ in the first word", L"Full backup test", {L"Full backup test", L"Differential backup test"},
         L"Full\u2026"},
        {"values sharing leading words", full, {full, differential, incremental}, L"Test der Voll\u2026"},
        {"the next of those", differential, {full, differential, incremental}, L"Test der diff\u2026"},
        {"as many letters as tell them apart", L"Test der Vollpr\u00fcfung",
         {L"Test der Vollsicherung", L"Test der Vollpr\u00fcfung"}, L"Test der Vollp\u2026"},
        {"a word shorter than those letters", L"Test A und B", {L"Test A und B", L"Test C und D"}, L"Test A\u2026"},
        {"one value only", full, {full}, L"Test\u2026"},
        {"a value ending before the others differ", L"Test der", {L"Test der", full}, L"Test der"},
        {"one word", L"Erfolgreich", {L"Erfolgreich", L"Fehlgeschlagen"}, L"Erfolgreich"},
        {"told apart from those sharing its words", full, {L"Full Backup Test", full, differential},
         L"Test der Voll\u2026"},
        {"no other shares its first word", L"Full Backup Test", {L"Full Backup Test", full, differential},
         L"Full\u2026"},
        {"leading blanks stay", L"  Erfolgreich abgeschlossen", {L"  Erfolgreich abgeschlossen", L"Abgebrochen"},
         L"  Erfolgreich\u2026"},
        // Another value's words all lead this one: the word after them tells it apart.
        {"another ends where it goes on", L"Test der Vollsicherung Montags",
         {L"Test der Vollsicherung", L"Test der Vollsicherung Montags"}, L"Test der Vollsicherung Mont\u2026"},
        {"beside one it goes on from and one like it", L"Test der Vollsicherung Montags",
         {L"Test der Vollsicherung", L"Test der Vollsicherung Montags", L"Test der Vollsicherung Monatlich"},
         L"Test der Vollsicherung Mont\u2026"},
        {"its first word is another value", L"Test der", {L"Test", L"Test der"}, L"Test der"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DistinctStart(c.value, c.values), c.expected);
    }
}

// Room a list leaves goes to the elastic columns still cut, the shortest first; others
// and columns already whole keep their widths.
TEST(ColumnFitTest, SpareRoomWidensCutElasticColumns)
{
    const struct {
        const char* name;
        std::vector<int> widths, contents;
        std::vector<bool> elastic;
        int available;
        std::vector<int> expected;
        size_t named = 0;
    } cases[] = {
        {"no room", {100, 200, 100}, {100, 300, 100}, {false, true, false}, 400, {100, 200, 100}},
        {"some room", {100, 200, 100}, {100, 300, 100}, {false, true, false}, 450, {100, 250, 100}},
        {"enough room", {100, 200, 100}, {100, 300, 100}, {false, true, false}, 900, {100, 300, 100}},
        {"two cut", {100, 100, 100}, {100, 300, 300}, {false, true, true}, 600, {100, 300, 200}},
        {"shortest cut first", {100, 100, 100}, {100, 400, 200}, {false, true, true}, 450, {100, 150, 200}},
        {"a fixed column stays", {100, 100, 100}, {300, 100, 100}, {false, false, true}, 600, {100, 100, 100}},
        {"wider than its content", {100, 400, 100}, {100, 300, 100}, {false, true, false}, 900, {100, 400, 100}},
        {"the named column first", {100, 100, 100}, {300, 300, 100}, {true, true, false}, 450, {100, 250, 100}, 1},
        {"the first column first", {100, 100, 100}, {300, 300, 100}, {true, true, false}, 450, {250, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GrowToContents(c.widths, c.contents, c.elastic, c.available, c.named), c.expected);
    }
}

// Width a title, note or path holds beyond what it shows goes to a cut one: a schedule
// with room to spare never stands beside a cut title. Dates, numbers and states keep the
// widths they were given.
TEST(ColumnFitTest, ElasticColumnsWithRoomToSpareGiveItToCutOnes)
{
    const struct {
        const char* name;
        std::vector<int> widths, contents, minimums;
        std::vector<bool> elastic;
        std::vector<int> expected;
    } cases[] = {
        {"nothing cut", {100, 100}, {80, 90}, {50, 50}, {true, false}, {100, 100}},
        // The job list: title cut beside a schedule and a status wider than their texts.
        {"title from the schedule", {150, 160, 120}, {200, 130, 100}, {60, 80, 70}, {true, true, false},
         {180, 130, 120}},
        {"a state keeps its width", {150, 120}, {200, 100}, {60, 70}, {true, false}, {150, 120}},
        {"a header wider than the text", {150, 140}, {250, 100}, {60, 120}, {true, true}, {170, 120}},
        {"unknown content keeps its width", {150, 300}, {250, 0}, {60, 80}, {true, true}, {150, 300}},
        {"shortest cut first", {300, 100, 100}, {100, 300, 150}, {50, 50, 50}, {true, true, true}, {100, 250, 150}},
        {"whole columns are not widened", {100, 200}, {150, 100}, {50, 50}, {false, false}, {100, 200}},
        // The job list: a schedule cut beside a description cut wider than its start.
        {"a longer cut one gives way", {200, 136, 103}, {200, 300, 120}, {60, 80, 60}, {true, true, true},
         {200, 119, 120}},
        {"the longer cut one gives way wherever it stands", {200, 103, 136}, {200, 120, 300}, {60, 60, 80}, {true, true, true},
         {200, 120, 119}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareWithCutColumns(c.widths, c.contents, c.minimums, c.elastic), c.expected);
    }
}

}  // namespace

// A job pane keeps its stored width while the list beside it shows all; where the list needs
// more, the pane gives it up to the list down to its own titles, and below them (the titles
// ending in an ellipsis) only where the list would scroll sideways beside them, never below
// the splitter's least; it never grows past its stored width.
TEST(ColumnFitTest, JobPaneGivesItsListRoomDownToItsTitles)
{
    const struct {
        const char* name;
        int preferred, least, paneNeeds, total, listNeeds, listLeast;
        int expected;
    } cases[] = {
        {"list fits", 306, 200, 240, 1500, 900, 600, 306},
        {"list fits exactly", 306, 200, 240, 1500, 1500 - 306 - 6, 600, 306},
        {"list takes what it needs", 306, 200, 240, 1280, 1000, 600, 274},
        {"down to the titles", 306, 200, 240, 1200, 1000, 600, 240},
        {"down to the least", 306, 200, 150, 1100, 1000, 600, 200},
        {"titles wider than the stored width", 306, 200, 340, 1100, 1000, 600, 306},
        {"a narrow stored width stays", 180, 200, 240, 1100, 1000, 600, 180},
        {"a narrow stored width stays beside a list too wide", 180, 200, 240, 700, 1000, 900, 180},
        {"titles cut rather than the list scrolling", 306, 200, 300, 1000, 900, 720, 274},
        {"titles whole where the list reads beside them", 306, 200, 300, 1000, 900, 690, 300},
        {"titles cut down to the least; the list scrolls then", 306, 200, 300, 1000, 900, 850, 200},
        {"wide titles above the stored width cut too", 306, 200, 340, 1000, 900, 720, 274},
        {"no list room at all", 306, 200, 240, 600, 1000, 900, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitPaneSash(c.preferred, c.least, c.paneNeeds, c.total, 6, c.listNeeds, c.listLeast), c.expected);
    }
}
