#include "interface/ListParts.h"

#include <wx/dataview.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include "interface/AppFrameBitmaps.h"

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
