#include <gtest/gtest.h>

#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>

#include "tests/interface/GuiTestSupport.h"

using namespace std::chrono_literals;

namespace gui {

// The ribbon button bar of the ribbon's current page that holds `id`, made visible.
wxRibbonButtonBar* ShowRibbonButton(wxRibbonBar* ribbon, int pageIndex, int id)
{
    ribbon->SetActivePage(pageIndex);
    Settle();
    wxRibbonPage* page = ribbon->GetPage(pageIndex);
    wxWindowList pending(page->GetChildren());
    while (!pending.empty()) {
        wxWindow* window = pending.front();
        pending.pop_front();
        if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(window); bar && bar->GetItemById(id))
            return bar;
        for (wxWindow* child : window->GetChildren())
            pending.push_back(child);
    }
    return nullptr;
}

void ClickRibbonButton(wxRibbonBar* ribbon, int pageIndex, int id)
{
    wxRibbonButtonBar* bar = ShowRibbonButton(ribbon, pageIndex, id);
    ASSERT_NE(bar, nullptr) << "ribbon button " << id;
    const wxRect rect = bar->GetItemRect(id);
    ClickAt(bar, rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
}

}  // namespace gui
