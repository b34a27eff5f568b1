#include "interface/ListParts.h"

#include <algorithm>

#include <wx/dataview.h>
#include <wx/intl.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "interface/AppFrameBitmaps.h"
#include "interface/ColumnFit.h"

namespace {

constexpr int kHeaderPadding = 36;  // the header's margins and sort arrow beside its text
constexpr int kCellPadding = 16;    // a cell's margins, and the gap between its icon and text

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

bool FitListColumns(wxDataViewListCtrl* list, const std::vector<int>& widths,
                    const std::vector<ColumnContent>& contents)
{
    const int available = list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
    if (available < 200)
        return false;  // not laid out yet
    // The toolkit reports no column width before the list is first drawn: the widths start
    // from the ones given.
    std::vector<wxDataViewColumn*> shown;
    std::vector<int> starts, headers, needs;
    wxScreenDC dc;
    dc.SetFont(list->GetFont());
    for (unsigned index = 0; index < list->GetColumnCount(); ++index) {
        wxDataViewColumn* column = list->GetColumn(index);
        if (column->IsHidden())
            continue;
        shown.push_back(column);
        starts.push_back(index < widths.size() ? widths[index] : 0);
        headers.push_back(dc.GetTextExtent(column->GetTitle()).x + list->FromDIP(kHeaderPadding));
        int need = 0;
        if (index < contents.size())
            for (const wxString& text : contents[index].Texts)
                need = std::max(need, dc.GetTextExtent(text).x + contents[index].IconWidth + list->FromDIP(kCellPadding));
        needs.push_back(need);
    }
    const std::vector<int> minimums = ChooseColumnMinimums(headers, needs, available);
    for (size_t i = 0; i < starts.size(); ++i)
        starts[i] = std::max(starts[i], minimums[i]);
    const std::vector<int> fitted = FitColumnWidths(starts, minimums, available);
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->SetWidth(fitted[i]);
    return true;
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

void AppendMenuItems(wxMenu* menu, const std::vector<JobMenuItem>& items)
{
    for (const JobMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->AppendSeparator();
            continue;
        }
        auto* entry = new wxMenuItem(menu, item.Id ? item.Id : wxID_ANY, wxGetTranslation(item.Label));
        if (!item.Children.empty()) {
            auto* submenu = new wxMenu;
            AppendMenuItems(submenu, item.Children);
            entry->SetSubMenu(submenu);
        }
        const wxBitmap bitmap = MenuBitmap(item.Bitmap);
        if (bitmap.IsOk())
            entry->SetBitmap(bitmap);
        menu->Append(entry);
    }
}
