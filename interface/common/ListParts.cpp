#include "interface/common/ListParts.h"

#include <algorithm>
#include <numeric>
#include <set>

#include <dlfcn.h>

#include <wx/dataview.h>
#include <wx/intl.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "core/app/DashboardRows.h"
#include "core/app/ShownFileName.h"
#include "interface/app/KeyboardShortcuts.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/ColumnFit.h"
#include "interface/common/CutText.h"
#include "interface/common/PathRenderer.h"
#include "interface/common/WrappedTextRenderer.h"

namespace {

constexpr int kHeaderPadding = 48;  // a header's margins and sort arrow, where the toolkit cannot tell
// A cell's margins and the rule between it and the next column (9 pixels where the toolkit
// sizes a column to its cells), with a gutter of about a letter and a half, so that no text
// runs into the next column's or the list's edge; an icon's gap to its text too. A list too
// narrow for its columns' readable widths with that gutter fits them with half of it, or
// with kTightPadding: the margins and a pixel to spare.
constexpr int kCellPadding = 22;
constexpr int kTightPadding = 10;
constexpr int kFrame = 4;           // the list's frame on both sides, with a pixel to spare
constexpr int kTightFrame = 2;      // the frame itself
constexpr size_t kReadLetters = 14;  // of a cut value at least, in whole words where they fit
constexpr size_t kNameStart = 8;     // of a cut shown name at least: its job's title
constexpr size_t kNameEnd = 11;      // of a cut shown name at least: its end and extension

const wxString kCutMark = wxString::FromUTF8("\u2026");

// The width the toolkit gives the header of `column` by itself: its text, its margins and,
// in a sortable column, the sort arrow's room; 0 where it cannot tell.
int HeaderRequest(wxDataViewColumn* column)
{
    using ButtonCall = void* (*)(void*);
    using WidthCall = void (*)(void*, int*, int*);
    static const auto button = reinterpret_cast<ButtonCall>(dlsym(RTLD_DEFAULT, "gtk_tree_view_column_get_button"));
    static const auto width = reinterpret_cast<WidthCall>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    void* header = button && column->GetGtkHandle() ? button(column->GetGtkHandle()) : nullptr;
    if (!header || !width)
        return 0;
    int minimum = 0, natural = 0;
    width(header, &minimum, &natural);
    return std::max(minimum, natural);
}

// The start of a value that a cut column shows at least: its leading blanks, the words that
// fit in kReadLetters letters (as many letters of a longer first word) and the ellipsis. A
// value not much longer shows whole: a short schedule, note or type is never cut.
wxString ValueStart(const wxString& text)
{
    const size_t blanks = text.length() - wxString(text).Trim(false).length();
    const wxString value = text.Mid(blanks);
    if (value.length() <= kReadLetters + 1)
        return text;
    // The end of the last word that fits, a blank, dash or comma after it.
    size_t end = kReadLetters + 1;
    while (end > 0 && !(wxIsalnum(value[end - 1]) && !wxIsalnum(value[end])))
        --end;
    return text.Left(blanks) + value.Left(end > 0 ? end : kReadLetters) + kCutMark;
}

// What a path cell shows of `path` uncut: the shown name (PathRenderer: `name`, its row's),
// or the whole path (no name).
wxString ShownPath(const wxString& path, const wxString* name)
{
    return name ? *name : path;
}

// How many letters of the shown names' ends tell the rows apart: `least`, or more while two
// different ones share that many (rows of one shown name read apart by their other cells).
// `names` by row, or none where the cells show whole paths.
size_t DistinctEndLetters(const std::vector<wxString>& paths, size_t least, const std::vector<wxString>& names)
{
    std::vector<wxString> ends;
    size_t longest = 0;
    for (size_t row = 0; row < paths.size(); ++row) {
        const wxString end = row < names.size() ? names[row] : paths[row].AfterLast('/');
        if (row < names.size() && std::find(ends.begin(), ends.end(), end) != ends.end())
            continue;
        ends.push_back(end);
        longest = std::max(longest, end.length());
    }
    for (size_t letters = least;; ++letters) {
        std::set<wxString> seen;
        bool apart = true;
        for (const wxString& name : ends)
            apart = seen.insert(name.Right(letters)).second && apart;
        if (apart || letters >= longest)
            return letters;
    }
}

// The narrowest cell in which a path shows `startLetters` of the start of its file name (a
// job's title) and `endLetters` of its end (the extension, a time stamp): what tells the rows
// apart. The path's folder (unless the cell shows its row's shown `name`, as PathRenderer
// does) and the middle of its name give way first.
int PathEndsWidth(const wxString& path, const wxString* shownName, const wxDC& dc, size_t startLetters,
                  size_t endLetters)
{
    const wxString name = shownName ? *shownName : path.AfterLast('/');
    const wxString start = name.Left(startLetters), end = name.Right(endLetters);
    int narrow = 0, wide = dc.GetTextExtent(ShownPath(path, shownName)).x;  // all of it shows in `wide`
    while (narrow < wide) {
        const int middle = (narrow + wide) / 2;
        const wxString shown =
            shownName ? PathRenderer::FitName(*shownName, dc, middle) : PathRenderer::ShownText(path, dc, middle);
        if (shown.EndsWith(end) && shown.Contains(start))
            wide = middle;
        else
            narrow = middle + 1;
    }
    return wide;
}

// True when the rows and the header leave room below them, so the list shows no scroll bar;
// false while that is not known.
bool RowsFitHeight(wxDataViewListCtrl* list)
{
    // The toolkit knows the rows' height only once the list is on the screen.
    const int rows = list->GetItemCount();
    if (rows == 0 || !list->IsShownOnScreen())
        return false;
    const wxRect first = list->GetItemRect(list->RowToItem(0));
    if (first.height <= 0)
        return false;
    // Rows not yet drawn report the height of a line of text, not the one the list sets.
    int height = first.height;
#ifdef __WXGTK__
    height = std::max(height, list->GTKGetUniformRowHeight());
#endif
    // The header is about as tall as a row of text; a row is at least that.
    return (rows + 1) * height + list->FromDIP(kFrame) <= list->GetClientSize().y;
}

}  // namespace

wxIcon ToIcon(const wxBitmap& bitmap)
{
    wxIcon icon;
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}

wxVariant IconText(const wxString& text, const wxBitmap& bitmap)
{
    wxVariant value;
    value << wxDataViewIconText(text, ToIcon(bitmap));
    return value;
}

wxString CellText(wxDataViewListCtrl* list, int row, int column)
{
    wxVariant value;
    list->GetValue(value, row, column);
    if (value.GetType() == "wxDataViewIconText") {
        wxDataViewIconText iconText;
        iconText << value;
        return iconText.GetText();
    }
    return value.GetString();
}

namespace {

enum class Fitted { NotLaidOut, TooNarrow, Done };

// FitListColumns with `padding` around each cell's text; with `roomy`, only where the
// columns' least fit the list (TooNarrow otherwise, the widths untouched). `cut`, where
// given, tells whether a value shows less than whole. With `leastWidth`, the widths stay untouched
// and it receives the narrowest list width at which the rows read without scrolling sideways.
Fitted FitColumnsWithPadding(wxDataViewListCtrl* list, const std::vector<int>& widths,
                             const std::vector<ColumnContent>& contents, int padding, bool roomy,
                             bool* cut = nullptr, int* leastWidth = nullptr)
{
    // The rows are narrower than the list by its frame (a pixel a side), and by its scroll bar
    // unless they are known to fit its height: columns wider than that scroll sideways.
    const int scrollBar = RowsFitHeight(list) ? 0 : wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
    const int available = list->GetClientSize().x - scrollBar - list->FromDIP(kFrame);
    if (available < 200 && !leastWidth)
        return Fitted::NotLaidOut;
    // The toolkit reports no column width before the list is first drawn: the widths start
    // from the ones given.
    std::vector<wxDataViewColumn*> shown;
    // The least of each column, and of a path again with only its minutes and seconds.
    std::vector<int> starts, headers, needs, beginnings, leasts, shortest;
    std::vector<bool> elastic;
    size_t named = 0, outcome = SIZE_MAX;  // among the shown columns
    wxScreenDC dc;
    dc.SetFont(list->GetFont());
    for (unsigned index = 0; index < list->GetColumnCount(); ++index) {
        wxDataViewColumn* column = list->GetColumn(index);
        if (column->IsHidden())
            continue;
        const CellFit fit = index < contents.size() ? contents[index].Fit : CellFit::Whole;
        // Even a whole column ends in an ellipsis in a window too small for it.
        if (wxDataViewRenderer* renderer = column->GetRenderer())
            renderer->EnableEllipsize(fit == CellFit::CutMiddle ? wxELLIPSIZE_MIDDLE : wxELLIPSIZE_END);
        const auto* paths = dynamic_cast<const PathRenderer*>(column->GetRenderer());
        shown.push_back(column);
        starts.push_back(index < widths.size() ? widths[index] : 0);
        const int request = HeaderRequest(column);
        headers.push_back(request > 0 ? request
                                      : dc.GetTextExtent(column->GetTitle()).x + list->FromDIP(kHeaderPadding));
        int need = 0, beginning = 0, least = 0, shorter = 0;
        if (index < contents.size()) {
            const int margin = list->FromDIP(PathRenderer::kMargin);
            const std::vector<wxString>& texts = contents[index].Texts;
            // The shown name of each row, as its cells show it.
            const std::vector<wxString>& held = contents[index].Shown;
            std::vector<wxString> names;
            if (paths)
                for (size_t row = 0; row < texts.size(); ++row)
                    names.push_back(row < held.size() ? held[row] : ShownListName(texts[row]));
            const size_t ends =
                fit == CellFit::CutMiddle ? DistinctEndLetters(texts, PathRenderer::kEndLetters, names) : 0;
            const size_t shortEnds =
                fit == CellFit::CutMiddle ? DistinctEndLetters(texts, PathRenderer::kShortEndLetters, names) : 0;
            std::vector<std::wstring> values;
            if (fit == CellFit::WholeFirst) {
                std::set<wxString> distinct(texts.begin(), texts.end());
                distinct.insert(contents[index].Kinds.begin(), contents[index].Kinds.end());
                for (const wxString& text : distinct)
                    values.push_back(text.ToStdWstring());
            }
            for (size_t row = 0; row < texts.size(); ++row) {
                const wxString& text = texts[row];
                const wxString* name = paths ? &names[row] : nullptr;
                const int around = contents[index].IconWidth + list->FromDIP(padding);
                need = std::max(need, dc.GetTextExtent(ShownPath(text, name)).x + around);
                const int start = fit == CellFit::CutMiddle
                                      ? PathEndsWidth(text, name, dc, kNameStart, kNameEnd) + margin
                                      : dc.GetTextExtent(ValueStart(text)).x;
                beginning = std::max(beginning, start + around);
                if (fit == CellFit::CutMiddle) {
                    least = std::max(least, PathEndsWidth(text, name, dc, 0, ends) + margin + around);
                    shorter = std::max(shorter, PathEndsWidth(text, name, dc, 0, shortEnds) + margin + around);
                } else if (fit != CellFit::Whole) {
                    // A cut value's first word; a type's or state's as far as tells it from the others.
                    const wxString shown(DistinctStart(text.ToStdWstring(), values));
                    least = std::max(least, dc.GetTextExtent(shown).x + around);
                    shorter = least;
                }
            }
        }
        if (index < contents.size() && contents[index].NamesRow)
            named = shown.size() - 1;
        if (index < contents.size() && contents[index].Outcome)
            outcome = shown.size() - 1;
        needs.push_back(need);
        beginnings.push_back(beginning);
        leasts.push_back(least);
        shortest.push_back(shorter);
        elastic.push_back(fit == CellFit::CutEnd || fit == CellFit::CutMiddle);
    }
    if (leastWidth) {
        *leastWidth = scrollBar + list->FromDIP(kFrame);
        // As the fit below chooses them: a column without a least keeps its readable minimum.
        for (size_t i = 0; i < headers.size(); ++i) {
            const int minimum = std::max(headers[i], elastic[i] ? std::min(needs[i], beginnings[i]) : needs[i]);
            *leastWidth += shortest[i] > 0 ? std::max(headers[i], std::min(shortest[i], minimum)) : minimum;
        }
        return Fitted::Done;
    }
    // An empty list has nothing to read sideways: its columns share its width as far as it goes.
    const bool empty = list->GetItemCount() == 0;
    std::vector<int> minimums =
        empty ? ChooseColumnMinimums(headers, needs, available, std::vector<bool>(needs.size(), true), {}, named)
              : ChooseColumnMinimums(headers, needs, available, elastic, beginnings, named, leasts, outcome);
    // The gutters are worth no cut of a whole column nor of a readable start: those whole,
    // the others from their start to what tells the rows apart.
    if (roomy && !empty) {
        long long readable = 0;
        for (size_t i = 0; i < headers.size(); ++i)
            readable += std::max(headers[i], elastic[i] ? beginnings[i] : needs[i]);
        if (readable > available)
            return Fitted::TooNarrow;
    }
    if (!empty && std::accumulate(minimums.begin(), minimums.end(), 0LL) > available)
        minimums = ChooseColumnMinimums(headers, needs, available, elastic, beginnings, named, shortest, outcome);
    // The pixels the estimates hold to spare (a pixel of each cell's margins above its header,
    // one of the frame's a side) are taken back below: where the leasts fit the rows only
    // without them, they are chosen counting that.
    const int rows = list->GetClientSize().x - scrollBar - list->FromDIP(kTightFrame);
    const auto tightened = [&headers](std::vector<int> widths) {
        for (size_t i = 0; i < widths.size(); ++i)
            if (widths[i] > headers[i])
                --widths[i];
        return widths;
    };
    const auto squeezed = [&tightened](const std::vector<int>& widths) {
        const std::vector<int> tight = tightened(widths);
        return std::accumulate(tight.begin(), tight.end(), 0LL);
    };
    if (!empty && std::accumulate(minimums.begin(), minimums.end(), 0LL) > available && squeezed(minimums) > rows)
        for (long long extra = static_cast<long long>(shown.size()); extra > 0; --extra) {
            std::vector<int> tighter = ChooseColumnMinimums(headers, needs, static_cast<int>(rows + extra), elastic,
                                                            beginnings, named, shortest, outcome);
            if (squeezed(tighter) <= rows) {
                minimums = std::move(tighter);
                break;
            }
        }
    for (size_t i = 0; i < starts.size(); ++i)
        starts[i] = std::max(starts[i], minimums[i]);
    std::vector<int> fitted = ShareWithCutColumns(
        GrowToContents(FitColumnWidths(starts, minimums, available), needs, elastic, available, named), needs,
        minimums, elastic, named);
    // Columns a few pixels too wide for the list give up the pixels the estimates hold to
    // spare (a pixel of each cell's margins, one of the frame's a side) rather than scroll
    // sideways for them.
    if (std::accumulate(fitted.begin(), fitted.end(), 0LL) > available) {
        if (squeezed(minimums) <= rows)
            fitted = FitColumnWidths(fitted, tightened(minimums), rows);
    }
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->SetWidth(fitted[i]);
    if (cut) {
        // A value is whole where its cell holds it within the margins (kTightPadding less the
        // pixel it keeps to spare).
        const int gutter = list->FromDIP(padding - kTightPadding) + 1;
        *cut = false;
        for (size_t i = 0; i < shown.size(); ++i)
            *cut = *cut || fitted[i] < needs[i] - gutter;
    }
    return Fitted::Done;
}

}  // namespace

bool FitListColumns(wxDataViewListCtrl* list, const std::vector<int>& widths,
                    const std::vector<ColumnContent>& contents)
{
    // The widest gutter with which every value shows whole; where none does, the narrowest
    // with which the columns read, so a cut value gets what the gutters give up; a narrower
    // one before none.
    int reads = 0;  // the narrowest padding with which the columns read
    for (const int padding : {kCellPadding, (kCellPadding + kTightPadding) / 2}) {
        bool cut = false;
        const Fitted roomy = FitColumnsWithPadding(list, widths, contents, padding, true, &cut);
        if (roomy == Fitted::NotLaidOut)
            return false;
        if (roomy == Fitted::Done && !cut)
            return true;
        if (roomy == Fitted::Done)
            reads = padding;
    }
    if (reads > 0)
        return FitColumnsWithPadding(list, widths, contents, reads, true) == Fitted::Done;
    return FitColumnsWithPadding(list, widths, contents, kTightPadding, false) == Fitted::Done;
}

int LeastListWidth(wxDataViewListCtrl* list, const std::vector<ColumnContent>& contents)
{
    int least = 0;
    FitColumnsWithPadding(list, {}, contents, kTightPadding, false, nullptr, &least);
    return least;
}

int WholeListWidth(wxDataViewListCtrl* list, const std::vector<ColumnContent>& contents)
{
    wxScreenDC dc;
    dc.SetFont(list->GetFont());
    int total = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + list->FromDIP(kFrame);
    for (unsigned index = 0; index < list->GetColumnCount(); ++index) {
        wxDataViewColumn* column = list->GetColumn(index);
        if (column->IsHidden())
            continue;
        const int request = HeaderRequest(column);
        int width = request > 0 ? request : dc.GetTextExtent(column->GetTitle()).x + list->FromDIP(kHeaderPadding);
        if (index < contents.size()) {
            const ColumnContent& content = contents[index];
            const bool paths = dynamic_cast<const PathRenderer*>(column->GetRenderer()) != nullptr;
            for (size_t row = 0; row < content.Texts.size(); ++row) {
                const wxString shown = !paths                      ? content.Texts[row]
                                       : row < content.Shown.size() ? content.Shown[row]
                                                                    : ShownListName(content.Texts[row]);
                width = std::max(width, dc.GetTextExtent(shown).x + content.IconWidth + list->FromDIP(kCellPadding));
            }
        }
        total += width;
    }
    return total;
}

namespace {
// The pointer in the list's own coordinates, which its hit test takes: a motion event's
// position counts from the top of the rows, below the header.
wxPoint PointerInList(wxDataViewListCtrl* list)
{
    return list->ScreenToClient(wxGetMousePosition());
}
}  // namespace

void ShowPathTips(wxDataViewListCtrl* list)
{
    list->GetMainWindow()->Bind(wxEVT_MOTION, [list](wxMouseEvent& event) {
        event.Skip();
        wxDataViewItem item;
        wxDataViewColumn* column = nullptr;
        list->HitTest(PointerInList(list), item, column);
        wxString tip;
        if (item.IsOk() && column && dynamic_cast<PathRenderer*>(column->GetRenderer())) {
            const int row = list->ItemToRow(item);
            if (row != wxNOT_FOUND)
                tip = CellText(list, row, static_cast<int>(column->GetModelColumn()));
        }
        if (tip.empty())
            list->UnsetToolTip();
        else if (list->GetToolTipText() != tip)
            list->SetToolTip(tip);
    });
    list->GetMainWindow()->Bind(wxEVT_LEAVE_WINDOW, [list](wxMouseEvent& event) {
        event.Skip();
        list->UnsetToolTip();
    });
}

int FillMargin(const wxWindow* list)
{
    // The list's frame and a vertical scroll bar's width: a column that reaches the client's
    // edge would give the list a horizontal scroll bar. The last column is drawn to the
    // edge all the same.
    return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + list->FromDIP(4);
}

void FillListWidth(wxDataViewListCtrl* list, unsigned column)
{
    wxDataViewColumn* filled = list->GetColumn(column);
    if (!filled)
        return;
    if (wxDataViewRenderer* renderer = filled->GetRenderer())
        renderer->EnableEllipsize(wxELLIPSIZE_END);
    const auto fit = [list, column] {
        wxDataViewColumn* filling = list->GetColumn(column);
        int others = 0;
        for (unsigned index = 0; index < list->GetColumnCount(); ++index)
            if (index != column && !list->GetColumn(index)->IsHidden())
                others += list->GetColumn(index)->GetWidth();
        const int room = list->GetMainWindow()->GetClientSize().x - others - FillMargin(list);
        if (room > 0 && filling->GetWidth() != room)
            filling->SetWidth(room);
    };
    fit();
    list->Bind(wxEVT_SIZE, [list, fit](wxSizeEvent& event) {
        event.Skip();
        list->CallAfter(fit);
    });
    ShowCutTextTips(list, column);
}

void ShowCutTextTips(wxDataViewListCtrl* list, unsigned column)
{
    list->GetMainWindow()->Bind(wxEVT_MOTION, [list, column](wxMouseEvent& event) {
        event.Skip();
        wxDataViewItem item;
        wxDataViewColumn* under = nullptr;
        list->HitTest(PointerInList(list), item, under);
        wxString tip;
        if (item.IsOk() && under && under->GetModelColumn() == column) {
            const int row = list->ItemToRow(item);
            const wxString text = row == wxNOT_FOUND ? wxString() : CellText(list, row, static_cast<int>(column));
            if (dynamic_cast<WrappedTextRenderer*>(under->GetRenderer())) {
                // Cut only where its lines end in an ellipsis.
                wxClientDC dc(list->GetMainWindow());
                dc.SetFont(list->GetFont());
                const int height = list->GetItemRect(item, under).height;
                const std::vector<wxString> lines = WrappedTextRenderer::Lines(
                    text, dc, under->GetWidth() - list->FromDIP(WrappedTextRenderer::kMargin),
                    std::min(WrappedTextRenderer::kMostLines,
                             static_cast<size_t>(std::max(1, height / std::max(1, dc.GetCharHeight())))));
                if (!lines.empty() && lines.back().EndsWith(kCutMark) && !text.EndsWith(kCutMark))
                    tip = text;
            } else if (list->GetTextExtent(text).x > under->GetWidth() - list->FromDIP(8)) {
                // The renderer keeps a few pixels a side clear of the column's edges.
                tip = text;
            }
        }
        if (tip.empty())
            list->UnsetToolTip();
        else if (list->GetToolTipText() != tip)
            list->SetToolTip(tip);
    });
    list->GetMainWindow()->Bind(wxEVT_LEAVE_WINDOW, [list](wxMouseEvent& event) {
        event.Skip();
        list->UnsetToolTip();
    });
}

std::vector<ColumnContent> ListContents(wxDataViewListCtrl* list, const std::vector<CellFit>& fits)
{
    std::vector<ColumnContent> contents(list->GetColumnCount());
    for (unsigned column = 0; column < contents.size(); ++column) {
        if (column < fits.size())
            contents[column].Fit = fits[column];
        for (int row = 0; row < list->GetItemCount(); ++row) {
            wxVariant value;
            list->GetValue(value, row, column);
            if (value.GetType() == "wxDataViewIconText") {
                wxDataViewIconText iconText;
                iconText << value;
                contents[column].IconWidth = std::max(contents[column].IconWidth, iconText.GetIcon().GetWidth());
                contents[column].Texts.push_back(iconText.GetText());
            } else if (value.GetType() == "string") {
                contents[column].Texts.push_back(value.GetString());
                contents[column].Shown.push_back(ShownOfCell(value));
            }
        }
    }
    return contents;
}

std::vector<int> ColumnWidths(wxDataViewListCtrl* list, int fallback)
{
    std::vector<int> widths;
    for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
        const int width = list->GetColumn(column)->GetWidth();
        widths.push_back(width > 0 ? width : fallback);
    }
    return widths;
}

void UseReadableListHeaders()
{
#ifdef __WXGTK__
    static bool done = false;
    if (done)
        return;
    done = true;
    using NewCall = void* (*)();
    using LoadCall = int (*)(void*, const char*, long, void**);
    using ScreenCall = void* (*)();
    using AddCall = void (*)(void*, void*, unsigned);
    const auto make = reinterpret_cast<NewCall>(dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
    const auto load = reinterpret_cast<LoadCall>(dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
    const auto screen = reinterpret_cast<ScreenCall>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    const auto add = reinterpret_cast<AddCall>(dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider_for_screen"));
    if (!make || !load || !screen || !add || !screen())
        return;
    void* provider = make();
    const char* css = "treeview.view header button, treeview.view header button:hover { color: @theme_fg_color; }";
    // Above the theme's own rules (the application priority): the provider lives as long as the screen.
    if (provider && load(provider, css, -1, nullptr))
        add(screen(), provider, 600);
#endif
}

void RefitListToRows(wxDataViewListCtrl* list, const std::vector<CellFit>& fits)
{
    // Each fit starts from the headers, so a list made narrower gives back what it took; a
    // list with no rows keeps the widths it was given.
    if (list->GetItemCount() > 0)
        FitListColumns(list, {}, ListContents(list, fits));
}

void FitListToRows(wxDataViewListCtrl* list, const std::vector<CellFit>& fits)
{
    const auto fit = [list, fits] { RefitListToRows(list, fits); };
    fit();
    list->Bind(wxEVT_SIZE, [list, fit](wxSizeEvent& event) {
        event.Skip();
        list->CallAfter(fit);
    });
}

wxBitmap ListBitmap(const wxString& name)
{
    return name.empty() ? wxNullBitmap : LoadAppFrameBitmap(name);
}

wxBitmap JobBitmap(int jobDataType)
{
    return ListBitmap(JobIconName(jobDataType));
}

wxBitmap MenuBitmap(const char* name)
{
    if (!name)
        return wxNullBitmap;
    wxBitmap bitmap = LoadAppFrameBitmap(name);
    if (bitmap.IsOk() && bitmap.GetWidth() != 16)
        bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(16, 16, wxIMAGE_QUALITY_HIGH));
    return bitmap;
}

namespace {

void ShowMenuItemAsLists(wxMenuItem* item)
{
#ifdef __WXGTK__
    // The toolkit writes an accelerator's modifiers as "Shift+Ctrl+D" and sets menus in its
    // own smaller font: the item's label gets the lists' font, and the shortcut is shown
    // beside it in a label of its own, in the order of the keyboard-shortcuts window.
    using Widget = void*;
    using ChildCall = Widget (*)(Widget);
    using PairCall = void (*)(Widget, Widget);
    using RefCall = void* (*)(void*);
    using BoxCall = Widget (*)(int, int);
    using PackCall = void (*)(Widget, Widget, int, int, unsigned);
    using LabelCall = Widget (*)(const char*);
    using ClassCall = void (*)(void*, const char*);
    using FontCall = void (*)(Widget, const void*);
    using DescCall = void* (*)(const char*);
    using FreeCall = void (*)(void*);
    static const auto child = reinterpret_cast<ChildCall>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
    static const auto detach = reinterpret_cast<PairCall>(dlsym(RTLD_DEFAULT, "gtk_accel_label_set_accel_widget"));
    static const auto remove = reinterpret_cast<PairCall>(dlsym(RTLD_DEFAULT, "gtk_container_remove"));
    static const auto add = reinterpret_cast<PairCall>(dlsym(RTLD_DEFAULT, "gtk_container_add"));
    static const auto ref = reinterpret_cast<RefCall>(dlsym(RTLD_DEFAULT, "g_object_ref"));
    static const auto unref = reinterpret_cast<FreeCall>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    static const auto box = reinterpret_cast<BoxCall>(dlsym(RTLD_DEFAULT, "gtk_box_new"));
    static const auto packStart = reinterpret_cast<PackCall>(dlsym(RTLD_DEFAULT, "gtk_box_pack_start"));
    static const auto packEnd = reinterpret_cast<PackCall>(dlsym(RTLD_DEFAULT, "gtk_box_pack_end"));
    static const auto label = reinterpret_cast<LabelCall>(dlsym(RTLD_DEFAULT, "gtk_label_new"));
    static const auto style = reinterpret_cast<RefCall>(dlsym(RTLD_DEFAULT, "gtk_widget_get_style_context"));
    static const auto addClass = reinterpret_cast<ClassCall>(dlsym(RTLD_DEFAULT, "gtk_style_context_add_class"));
    static const auto font = reinterpret_cast<FontCall>(dlsym(RTLD_DEFAULT, "gtk_widget_override_font"));
    static const auto description = reinterpret_cast<DescCall>(dlsym(RTLD_DEFAULT, "pango_font_description_from_string"));
    static const auto freeDescription = reinterpret_cast<FreeCall>(dlsym(RTLD_DEFAULT, "pango_font_description_free"));
    static const auto showAll = reinterpret_cast<FreeCall>(dlsym(RTLD_DEFAULT, "gtk_widget_show_all"));
    using TypeCall = unsigned long (*)();
    using IsCall = int (*)(void*, unsigned long);
    static const auto labelType = reinterpret_cast<TypeCall>(dlsym(RTLD_DEFAULT, "gtk_label_get_type"));
    static const auto is = reinterpret_cast<IsCall>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    if (!child || !detach || !remove || !add || !ref || !unref || !box || !packStart || !packEnd || !label ||
        !style || !addClass || !font || !description || !freeDescription || !showAll || !labelType || !is ||
        !item->GetMenuItem())
        return;
    Widget menuItem = item->GetMenuItem();
    Widget text = child(menuItem);
    if (!text || !is(text, labelType()))
        return;  // not the toolkit's own label, or done already
    void* listFont = description(ListFont().GetNativeFontInfoDesc().utf8_str());
    font(text, listFont);
    const wxString shortcut = item->IsSubMenu() ? wxString() : ShownShortcutOf(item->GetId());
    if (!shortcut.empty()) {
        detach(text, nullptr);
        ref(text);
        remove(menuItem, text);
        Widget row = box(0 /* horizontal */, 24);  // the gap the toolkit leaves before an accelerator
        packStart(row, text, 1, 1, 0);
        Widget keys = label(shortcut.utf8_str());
        addClass(style(keys), "dim-label");
        font(keys, listFont);
        packEnd(row, keys, 0, 0, 0);
        add(menuItem, row);
        unref(text);
        showAll(row);
    }
    freeDescription(listFont);
#endif
}

void AppendItems(wxMenu* menu, const std::vector<JobMenuItem>& items)
{
    for (const JobMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->AppendSeparator();
            continue;
        }
        // The shortcut only shows: a pop-up menu's accelerators are active nowhere, and the
        // frame's table runs the command.
        auto* entry = new wxMenuItem(menu, item.Id ? item.Id : wxID_ANY,
                                     LabelWithShortcut(wxGetTranslation(item.Label), item.Id));
        if (!item.Children.empty()) {
            auto* submenu = new wxMenu;
            AppendItems(submenu, item.Children);
            entry->SetSubMenu(submenu);
        }
        const wxBitmap bitmap = MenuBitmap(item.Bitmap);
        if (bitmap.IsOk())
            entry->SetBitmap(bitmap);
        menu->Append(entry);
    }
}

}  // namespace

void ShowMenuAsLists(wxMenu* menu)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (item->IsSubMenu())
            ShowMenuAsLists(item->GetSubMenu());
        ShowMenuItemAsLists(item);
    }
}

void AppendMenuItems(wxMenu* menu, const std::vector<JobMenuItem>& items)
{
    AppendItems(menu, items);
    ShowMenuAsLists(menu);
}
