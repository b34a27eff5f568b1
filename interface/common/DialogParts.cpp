#include "interface/common/DialogParts.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <dlfcn.h>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/combo.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/filefn.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/pickerbase.h>
#include <wx/renderer.h>
#include <wx/panel.h>
#include <wx/richtooltip.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>

#include "core/common/ChooserDefaults.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/UiFonts.h"

namespace DialogParts {

wxString T(const char* text)
{
    return wxGetTranslation(text);
}

wxString TC(const char* context, const char* text)
{
    return wxGetTranslation(text, wxString(), context);
}

wxStaticText* Label(wxWindow* parent, const char* text, wxFontWeight weight, bool italic)
{
    auto* label = new wxStaticText(parent, wxID_ANY, T(text));
    wxFont font = UiFont(11, weight);
    if (italic)
        font.SetStyle(wxFONTSTYLE_ITALIC);
    label->SetFont(font);
    label->Wrap(-1);
    return label;
}

wxStaticText* Bold(wxWindow* parent, const char* text)
{
    return Label(parent, text, wxFONTWEIGHT_BOLD);
}

BorderlessButton::BorderlessButton(wxWindow* parent, const wxString& label, long style, const wxString& name, wxWindowID id)
    : wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | style, wxDefaultValidator,
               name)
{
    // The base measured itself while being made, before this class's measure applied.
    InvalidateBestSize();
    SetInitialSize();
    Bind(wxEVT_ENTER_WINDOW, &BorderlessButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &BorderlessButton::OnLeave, this);
    Bind(wxEVT_LEFT_DOWN, &BorderlessButton::OnDown, this);
    Bind(wxEVT_LEFT_UP, &BorderlessButton::OnUp, this);
}

void BorderlessButton::SetLabel(const wxString& label)
{
    wxButton::SetLabel(label);
    InvalidateBestSize();
}

void BorderlessButton::SetLeastWidth(int width)
{
    m_LeastWidth = width;
    InvalidateBestSize();
}

wxSize BorderlessButton::DoGetBestSize() const
{
    wxSize native = wxButton::DoGetBestSize();
    native.x = std::max(native.x, m_LeastWidth);
    if (GetLabelText().empty())
        return native;
    int width = 0;
    int height = 0;
    GetTextExtent(GetLabelText(), &width, &height);
    const wxSize need(width + 2 * FromDIP(kFlatButtonPaddingX), height + 2 * FromDIP(kFlatButtonPaddingY));
    const int standard = wxButton::GetDefaultSize(const_cast<BorderlessButton*>(this)).y;
    return wxSize(std::max(native.x, need.x), std::max({native.y, need.y, standard}));
}

bool BorderlessButton::SetBackgroundColour(const wxColour& colour)
{
    m_Own = colour;
    m_Shaded = false;
    ShowState();
    return true;
}

void BorderlessButton::DoEnable(bool enable)
{
    // The toolkit keeps the colours a button is given while it is insensitive for good:
    // they are set while it is sensitive, before it turns insensitive and after it turns back.
    m_Shaded = false;
    if (!enable)
        ShowState(false);
    wxButton::DoEnable(enable);
    if (enable)
        ShowState(true);
}

void BorderlessButton::ShowState()
{
    ShowState(IsThisEnabled());
}

wxColour BorderlessButton::Blend(const wxColour& first, const wxColour& second, int firstPercent)
{
    const auto mix = [firstPercent](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>((a * firstPercent + b * (100 - firstPercent) + 50) / 100);
    };
    return wxColour(mix(first.Red(), second.Red()), mix(first.Green(), second.Green()), mix(first.Blue(), second.Blue()));
}

wxWindow* BorderlessButton::SetDefault()
{
    wxWindow* before = wxButton::SetDefault();
    if (auto* button = dynamic_cast<BorderlessButton*>(before); button && button != this) {
        button->m_Default = false;
        button->m_Shaded = false;
        button->ShowState();
    }
    m_Default = true;
    m_Quiet = false;
    m_Shaded = false;
    ShowState();
    return before;
}

void BorderlessButton::SetSuggested()
{
    m_Marked = true;
    m_Shaded = false;
    ShowState();
}

void BorderlessButton::SetQuietDefault()
{
    SetDefault();
    m_Quiet = true;
    ShowState();
}

wxColour BorderlessButton::RestingColour() const
{
    if (IsSuggested())
        return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    return m_Own.IsOk() ? PlainFace() : wxColour();
}

wxColour BorderlessButton::Under() const
{
    const wxWindow* parent = GetParent();
    return parent ? parent->GetBackgroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

wxColour BorderlessButton::PlainFace() const
{
    // The colour it stands on, some shades deeper (lighter on a dark one) so that it reads
    // as a face to press whatever the window's colour, lightly tinted with the colour
    // given; the theme's label keeps a strong contrast on it.
    if (!m_Own.IsOk())
        return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour under = Under();
    const bool dark = under.GetLuminance() < 0.5;
    return Blend(m_Own, under.ChangeLightness(dark ? 130 : 80), kOwnColourPercent);
}

void BorderlessButton::ShowState(bool enabled)
{
    // Without a colour of its own the toolkit draws it, and a disabled default too: it
    // fades as the buttons beside it do.
    if (!m_Own.IsOk() && (!IsSuggested() || !enabled)) {
        wxButton::SetBackgroundColour(m_Own);
        if (IsSuggested())
            SetForegroundColour(wxNullColour);
        Refresh();
        return;
    }
    const wxColour rest = RestingColour();
    if (enabled) {
        SetForegroundColour(wxSystemSettings::GetColour(IsSuggested() ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT));
        wxButton::SetBackgroundColour(rest);
    } else {
        const wxColour under = Under();
        // A faint slab of its plain face: still a button where it stands, plainly not one to press. A
        // default fades as the others do: a pale trace of the suggested colour would read
        // as half enabled.
        wxButton::SetBackgroundColour(Blend(IsSuggested() ? PlainFace() : rest, under, kFadedFacePercent));
        SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    }
    Refresh();
}

void BorderlessButton::Shade(int lightness)
{
    if (!IsThisEnabled())
        return;
    if (!m_Shaded) {
        // Without a colour of its own the toolkit draws the pointer's state itself.
        if (!m_Own.IsOk() && !IsSuggested())
            return;
        m_Rest = RestingColour();
        m_Shaded = true;
    }
    // A dark face lightens under the pointer, a light one darkens: either way the state shows.
    const bool dark = m_Rest.GetLuminance() < 0.5;
    wxButton::SetBackgroundColour(m_Rest.ChangeLightness(dark ? 200 - lightness : lightness));
    Refresh();
}

void BorderlessButton::OnEnter(wxMouseEvent& event)
{
    event.Skip();
    m_Inside = true;
    Shade(92);
}

void BorderlessButton::OnLeave(wxMouseEvent& event)
{
    event.Skip();
    m_Inside = false;
    if (m_Shaded) {
        m_Shaded = false;
        ShowState();
    }
}

void BorderlessButton::OnDown(wxMouseEvent& event)
{
    event.Skip();
    Shade(82);
}

void BorderlessButton::OnUp(wxMouseEvent& event)
{
    event.Skip();
    if (m_Inside)
        Shade(92);
}

wxButton* Button(wxWindow* parent, const char* text)
{
    return new BorderlessButton(parent, T(text));
}

wxButton* Button(wxWindow* parent, const char* context, const char* text)
{
    return new BorderlessButton(parent, TC(context, text));
}

wxScrolledWindow* Scrolled(wxWindow* parent)
{
    auto* window = new wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    window->SetScrollRate(5, 5);
    return window;
}

void AddPageFoot(wxWindow* parent, wxSizer* page, wxButton*& cancel, wxButton** back, wxButton*& next,
                 const char* nextText)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    cancel = Button(parent, "Cancel");
    row->Add(cancel, 0, wxALL, 5);
    if (back) {
        *back = Button(parent, "Back");
        row->Add(*back, 0, wxALL, 5);
    }
    row->AddStretchSpacer(1);
    next = Button(parent, nextText);
    row->Add(next, 0, wxALL, 5);
    page->Add(row, 0, wxEXPAND, 5);
    // The current page's Next (or Save) is the window's default button. A book shows all
    // its pages for a while as it lays them out, so the page counts, not what is shown.
    wxButton* affirmative = next;
    affirmative->Bind(wxEVT_UPDATE_UI, [affirmative](wxUpdateUIEvent& event) {
        event.Skip();
        auto* window = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(affirmative));
        if (!window || window->GetDefaultItem() == affirmative)
            return;
        bool current = affirmative->IsShownOnScreen();
        for (wxWindow* page = affirmative; page && page != window; page = page->GetParent())
            if (auto* book = dynamic_cast<wxBookCtrlBase*>(page->GetParent())) {
                current = book->GetCurrentPage() == page && book->IsShownOnScreen();
                break;
            }
        if (current)
            affirmative->SetDefault();
    });
}

wxSizer* WithWindowBorder(wxWindow* window, wxSizer* content, int inner)
{
    constexpr int kWindowBorder = 12;
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(content, 1, wxEXPAND | wxALL, window->FromDIP(std::max(0, kWindowBorder - inner)));
    return outer;
}

wxBoxSizer* EndButtons(wxWindow* parent, wxButton*& first, const char* firstText, const char* firstName,
                       wxButton*& second, const char* secondText, const char* secondName)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    second = Button(parent, secondText);
    second->SetName(secondName);
    first = Button(parent, firstText);
    first->SetName(firstName);
    row->Add(second, 0, wxALL, parent->FromDIP(5));
    row->Add(first, 0, wxALL, parent->FromDIP(5));
    if (auto* button = dynamic_cast<BorderlessButton*>(first))
        button->SetSuggested();
    return row;
}

namespace {

// The toolkit's icon list highlights only a selected page's label: the page list paints its
// items itself, the selected one highlighted whole, its picture and its label, across the
// list's width.
void HighlightWholePages(wxListView* pages)
{
    if (pages->GetChildren().empty())
        return;
    wxWindow* items = pages->GetChildren().front();  // the generic list's item window
    items->Bind(wxEVT_PAINT, [pages, items](wxPaintEvent&) {
        wxPaintDC dc(items);
        dc.SetBackground(wxBrush(items->GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(pages->GetFont());
        wxImageList* images = pages->GetImageList(wxIMAGE_LIST_NORMAL);
        const int margin = items->FromDIP(3);
        const bool focused = wxWindow::FindFocus() == items || wxWindow::FindFocus() == pages;
        for (long item = 0; item < pages->GetItemCount(); ++item) {
            wxRect bounds;
            if (!pages->GetItemRect(item, bounds, wxLIST_RECT_BOUNDS))
                continue;
            const bool selected = pages->GetItemState(item, wxLIST_STATE_SELECTED) != 0;
            if (selected) {
                const wxRect whole(margin, bounds.y, items->GetClientSize().x - 2 * margin, bounds.height);
                wxRendererNative::Get().DrawItemSelectionRect(items, dc, whole,
                                                              wxCONTROL_SELECTED | (focused ? int(wxCONTROL_FOCUSED) : 0));
            }
            wxListItem info;
            info.SetId(item);
            info.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_TEXT);
            pages->GetItem(info);
            // The picture above its label, the two centred in the item.
            int width = 0, height = 0;
            const bool picture = images && info.GetImage() >= 0 && images->GetSize(info.GetImage(), width, height);
            const wxSize text = dc.GetTextExtent(info.GetText());
            const int gap = picture ? items->FromDIP(4) : 0;
            const int top = bounds.y + (bounds.height - (height + gap + text.y)) / 2;
            const int centre = bounds.x + bounds.width / 2;
            if (picture)
                images->Draw(info.GetImage(), dc, centre - width / 2, top, wxIMAGELIST_DRAW_TRANSPARENT);
            dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                          : pages->GetForegroundColour());
            dc.DrawText(info.GetText(), centre - text.x / 2, top + height + gap);
        }
    });
    // The toolkit repaints only an item's own bounds; the highlight is wider.
    const auto repaint = [items](wxEvent& event) {
        event.Skip();
        items->Refresh();
    };
    pages->Bind(wxEVT_LIST_ITEM_SELECTED, repaint);
    pages->Bind(wxEVT_LIST_ITEM_DESELECTED, repaint);
    items->Bind(wxEVT_SET_FOCUS, repaint);
    items->Bind(wxEVT_KILL_FOCUS, repaint);
}

}  // namespace

void CentrePageTitles(wxListbook* book)
{
    // The generic list centres a title narrower than the item spacing within that spacing and
    // then once more within the item's width, which pushes short titles to the right. With
    // no spacing to speak of every title is centred in the item's width alone, as the picture
    // is.
    book->GetListView()->SetItemSpacing(1);
    HighlightWholePages(book->GetListView());
}

wxPanel* AddPage(wxListbook* book, const char* title, const char* picture)
{
    auto* panel = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    book->GetImageList()->Add(LoadAppFrameBitmap(picture));
    book->AddPage(panel, T(title), false, book->GetImageList()->GetImageCount() - 1);
    return panel;
}

wxStyledTextCtrl* PlainEditor(wxWindow* parent, const wxSize& size)
{
    auto* editor = new wxStyledTextCtrl(parent, wxID_ANY, wxDefaultPosition, size);
    editor->SetMarginWidth(0, 0);
    editor->SetMarginType(0, wxSTC_MARGIN_NUMBER);
    editor->SetMarginWidth(1, 0);
    editor->SetMarginWidth(2, 0);
    editor->SetMarginType(2, wxSTC_MARGIN_SYMBOL);
    editor->SetMarginSensitive(2, true);
    editor->SetMarginWidth(3, 0);
    editor->SetMarginType(3, wxSTC_MARGIN_FORE);
    editor->SetMarginWidth(4, 0);
    editor->SetMarginType(4, wxSTC_MARGIN_SYMBOL);
    editor->SetMarginMask(4, wxSTC_MASK_FOLDERS);
    editor->SetMarginSensitive(4, true);
    editor->SetLexer(wxSTC_LEX_NULL);
    editor->StyleClearAll();
    for (int style = 0; style < 255; ++style)
        editor->StyleSetFont(style, UiFont(11));
    editor->SetWrapMode(wxSTC_WRAP_NONE);
    // A horizontal scroll bar only once a line is wider than the field.
    editor->SetScrollWidth(1);
    editor->SetScrollWidthTracking(true);
    TrackScrollWidthFromField(editor);
    editor->SetIndentationGuides(wxSTC_IV_NONE);
    for (int set = 0; set < 5; ++set)
        editor->SetKeyWords(set, wxEmptyString);
    return editor;
}

void TrackScrollWidthFromField(wxStyledTextCtrl* editor)
{
    editor->Bind(wxEVT_SIZE, [editor](wxSizeEvent& event) {
        event.Skip();
        // Tracking grows the width again to the longest line as the lines are drawn.
        const int text = editor->GetClientSize().x - editor->GetMarginLeft() - editor->GetMarginRight();
        editor->SetScrollWidth(std::max(1, text));
    });
}

wxWindow* FramedEditor(wxWindow* parent, const wxSize& size, wxStyledTextCtrl*& editor)
{
    auto* frame = new wxPanel(parent);
    frame->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    editor = PlainEditor(frame, size);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor, 1, wxEXPAND | wxALL, 1);
    frame->SetSizer(sizer);
    return frame;
}

namespace {

void InvalidateBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        InvalidateBestSizes(child);
}

void HoldWholeContent(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        HoldWholeContent(child);
    if (dynamic_cast<wxScrolledWindow*>(window) && window->GetSizer())
        window->SetMinSize(window->GetSizer()->CalcMin());
}

// `rect` made to fit the screen's work area: no larger than it, and moved onto it.
wxRect WithinScreen(const wxWindow* window, wxRect rect)
{
    const wxRect screen = ScreenRoom(window);
    rect.width = std::min(rect.width, screen.width);
    rect.height = std::min(rect.height, screen.height);
    rect.x = std::max(screen.x, std::min(rect.x, screen.GetRight() + 1 - rect.width));
    rect.y = std::max(screen.y, std::min(rect.y, screen.GetBottom() + 1 - rect.height));
    return rect;
}

// The tops and bottoms of what `area` shows (its own controls, each box whole), laid out
// at its content's least height and scrolled to the top.
std::vector<std::pair<int, int>> ControlRows(wxScrolledWindow* area)
{
    wxSizer* content = area->GetSizer();
    content->SetDimension(wxPoint(0, 0), wxSize(area->GetClientSize().x, content->CalcMin().y));
    std::vector<std::pair<int, int>> rows;
    for (wxWindow* child : area->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            rows.emplace_back(child->GetPosition().y, child->GetRect().GetBottom() + 1);
    area->Layout();
    return rows;
}

// Whether a view `height` pixels high from the top of rows cuts none of them.
bool EndsOnWholeRows(const std::vector<std::pair<int, int>>& rows, int height)
{
    return std::none_of(rows.begin(), rows.end(), [height](const auto& row) {
        return row.first < height && height < row.second;
    });
}

// The empty room kept below a scrolled area, in its page's sizer right after it.
constexpr int kViewEndGapId = wxID_HIGHEST + 4711;

wxSizerItem* ViewEndGapItem(wxScrolledWindow* area, bool make)
{
    wxSizer* holder = area->GetContainingSizer();
    if (!holder)
        return nullptr;
    if (wxSizerItem* gap = holder->GetItemById(kViewEndGapId))
        return gap;
    if (!make)
        return nullptr;
    size_t index = 0;
    for (const wxSizerItem* item : holder->GetChildren()) {
        if (item->GetWindow() == area)
            break;
        ++index;
    }
    wxSizerItem* gap = holder->Insert(index + 1, 0, 0);
    gap->SetId(kViewEndGapId);
    return gap;
}

int ViewEndGap(wxScrolledWindow* area)
{
    wxSizerItem* gap = ViewEndGapItem(area, false);
    return gap ? gap->GetMinSize().y : 0;
}

void SetViewEndGap(wxScrolledWindow* area, int height)
{
    if (ViewEndGap(area) == height)
        return;
    if (wxSizerItem* gap = ViewEndGapItem(area, true)) {
        gap->SetMinSize(wxSize(0, height));
        area->GetParent()->Layout();
    }
}

// Ends the view of `area` between two of its controls when it scrolls.
void EndViewOnWholeControl(wxScrolledWindow* area)
{
    const int view = area->GetClientSize().y + ViewEndGap(area);
    const int content = area->GetSizer()->CalcMin().y;
    int end = view;
    if (content > view) {
        const std::vector<std::pair<int, int>> rows = ControlRows(area);
        while (end > view / 2 && !EndsOnWholeRows(rows, end))
            --end;
        if (end == view / 2)
            end = view;
    }
    const bool first = !ViewEndGapItem(area, false);
    ViewEndGapItem(area, true);  // also for an area that fits now, as it may not in a shorter window
    SetViewEndGap(area, view - end);
    area->FitInside();
    // Again whenever the user resizes the window.
    if (first) {
        area->Bind(wxEVT_SIZE, [area](wxSizeEvent& event) {
            event.Skip();
            area->CallAfter([area] { EndViewOnWholeControl(area); });
        });
    }
}

}  // namespace

void GrowToContentWhenShown(wxTopLevelWindow* window, bool wholeScrolledAreas)
{
    window->Bind(wxEVT_SHOW, [window, wholeScrolledAreas](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown() || !window->GetSizer())
            return;
        InvalidateBestSizes(window);
        if (wholeScrolledAreas)
            HoldWholeContent(window);
        const wxSize need = window->GetSizer()->ComputeFittingWindowSize(window);
        const wxSize size = window->GetSize();
        window->SetMinSize(wxSize(std::max(need.x, window->GetMinSize().x), std::max(need.y, window->GetMinSize().y)));
        if (size.x < need.x || size.y < need.y)
            window->SetSize(wxSize(std::max(size.x, need.x), std::max(size.y, need.y)));
        window->Layout();
    });
}

int NaturalHeight(wxWindow* control)
{
    // The tests build without the toolkit's headers, and so does this.
    using GetRequest = void (*)(void* widget, int* width, int* height);
    using SetRequest = void (*)(void* widget, int width, int height);
    using Measure = void (*)(void* widget, int* minimum, int* natural);
    static const auto getRequest = reinterpret_cast<GetRequest>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_size_request"));
    static const auto setRequest = reinterpret_cast<SetRequest>(::dlsym(RTLD_DEFAULT, "gtk_widget_set_size_request"));
    static const auto measure = reinterpret_cast<Measure>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_height"));
    if (!getRequest || !setRequest || !measure || !control->GetHandle()) {
        control->InvalidateBestSize();
        return control->GetBestSize().y;
    }
    int width = -1, height = -1, minimum = 0, natural = 0;
    getRequest(control->GetHandle(), &width, &height);
    setRequest(control->GetHandle(), -1, -1);
    measure(control->GetHandle(), &minimum, &natural);
    setRequest(control->GetHandle(), width, height);
    return std::max(minimum, natural);
}

namespace {

// A tool label's place: found through the toolkit's object types, called without its headers.
struct LabelSearch {
    using ForAll = void (*)(void* container, void (*callback)(void* widget, void* data), void* data);
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using SetAlign = void (*)(void* widget, int align);
    ForAll forAll = reinterpret_cast<ForAll>(::dlsym(RTLD_DEFAULT, "gtk_container_forall"));
    TypeOf labelType = reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_label_get_type"));
    TypeOf containerType = reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_container_get_type"));
    IsA isA = reinterpret_cast<IsA>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    SetAlign setAlign = reinterpret_cast<SetAlign>(::dlsym(RTLD_DEFAULT, "gtk_widget_set_halign"));

    bool Usable() const { return forAll && labelType && containerType && isA && setAlign; }

    static void Visit(void* widget, void* data)
    {
        const auto* search = static_cast<const LabelSearch*>(data);
        constexpr int kAlignStart = 1;
        if (search->isA(widget, search->labelType()))
            search->setAlign(widget, kAlignStart);
        else if (search->isA(widget, search->containerType()))
            search->forAll(widget, &LabelSearch::Visit, data);
    }
};

}  // namespace

void StartToolLabelsAtPictures(wxToolBar* tools)
{
    static const LabelSearch search;
    if (tools && tools->GetHandle() && search.Usable())
        search.forAll(tools->GetHandle(), &LabelSearch::Visit, const_cast<LabelSearch*>(&search));
}

namespace {

// Holds each single-line text field in `window` at the toolkit's own height for it; returns
// whether any field's height changed.
bool KeepFieldsAtNaturalHeight(wxWindow* window)
{
    bool changed = false;
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel() || dynamic_cast<wxComboCtrl*>(child))
            continue;
        if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && field->IsSingleLine()) {
            const int height = NaturalHeight(field);
            if (height > 0 && field->GetMinSize().y != height) {
                field->SetMinSize(wxSize(field->GetMinSize().x, height));
                changed = true;
            }
        }
        changed = KeepFieldsAtNaturalHeight(child) || changed;
    }
    return changed;
}

constexpr int kPageSettleMilliseconds = 15;
// However slowly the window comes to the screen, it is shown at the size it has by then.
constexpr auto kPageSettleLongest = std::chrono::seconds(4);
// Pages beneath the selected one are styled a few frames after they are shown.
constexpr int kPageSettleSteadyRounds = 6;
constexpr int kPageSettleFramesFirst = 2;

// The number of frames the toolkit has drawn of `window`, or -1 while it draws none (before
// the window is realized, which on a busy machine may take many rounds of the settling
// timer). Without the toolkit's functions, every call counts a frame.
long long FramesDrawn(wxWindow* window)
{
    using GetClock = void* (*)(void* widget);
    using GetCounter = long long (*)(void* clock);
    static const auto getClock = reinterpret_cast<GetClock>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_frame_clock"));
    static const auto getCounter =
        reinterpret_cast<GetCounter>(::dlsym(RTLD_DEFAULT, "gdk_frame_clock_get_frame_counter"));
    static long long calls = 0;
    if (!getClock || !getCounter || !window->GetHandle())
        return ++calls;
    void* clock = getClock(window->GetHandle());
    return clock ? getCounter(clock) : -1;
}

// A page's controls take their styles only once the page is on screen, some frames after it
// is shown. So every page is shown, under the selected one, and `window` follows them, its
// text fields at their own heights, until its size has held for some rounds after the
// toolkit has drawn it a few frames; then the pages not selected are hidden again.
void SettlePages(wxTopLevelWindow* window, wxListbook* book, std::function<void()> growToPages)
{
    struct Settling {
        wxTimer* timer = nullptr;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        long long firstFrame = -1;  // the first frame drawn while settling
        int steady = 0;             // rounds the size has held
        wxSize size;
        wxWindow* page = nullptr;   // the page selected when settling began
    };
    auto settling = std::make_shared<Settling>();
    settling->timer = new wxTimer();
    settling->size = window->GetSize();
    for (size_t page = 0; page < book->GetPageCount(); ++page)
        book->GetPage(page)->Show();
    settling->page = book->GetCurrentPage();
    if (settling->page)
        settling->page->Raise();
    settling->timer->Bind(wxEVT_TIMER, [window, book, growToPages, settling](wxTimerEvent&) {
        // Once another page is chosen (with an event or without) it is the only one shown.
        if (book->GetCurrentPage() != settling->page) {
            settling->page = book->GetCurrentPage();
            for (size_t page = 0; page < book->GetPageCount(); ++page)
                if (book->GetPage(page) != settling->page)
                    book->GetPage(page)->Hide();
        }
        if (wxWindow* current = book->GetCurrentPage())
            current->Raise();
        const bool fieldsHeld = !KeepFieldsAtNaturalHeight(window);
        growToPages();
        const long long frame = FramesDrawn(window);
        if (frame >= 0 && settling->firstFrame < 0)
            settling->firstFrame = frame;
        const bool drawn = settling->firstFrame >= 0 && frame >= settling->firstFrame + kPageSettleFramesFirst;
        settling->steady = drawn && window->GetSize() == settling->size && fieldsHeld ? settling->steady + 1 : 0;
        settling->size = window->GetSize();
        if (settling->steady < kPageSettleSteadyRounds &&
            std::chrono::steady_clock::now() - settling->start < kPageSettleLongest)
            return;
        settling->timer->Stop();
        for (size_t page = 0; page < book->GetPageCount(); ++page)
            if (book->GetPage(page) != book->GetCurrentPage())
                book->GetPage(page)->Hide();
        window->CallAfter([settling] {
            delete settling->timer;
            settling->timer = nullptr;
        });
    });
    window->Bind(wxEVT_DESTROY, [window, settling](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == window && settling->timer) {
            delete settling->timer;
            settling->timer = nullptr;
        }
    });
    settling->timer->Start(kPageSettleMilliseconds);
}

}  // namespace

void FollowPageSizes(wxTopLevelWindow* window, wxScrolledWindow* area, wxListbook* book,
                     std::function<void()> growToPages)
{
    window->Bind(wxEVT_SHOW, [window, area, book, growToPages](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown())
            return;
        KeepFieldsAtNaturalHeight(window);
        GrowToContentWidth(window, area);
        SettlePages(window, book, growToPages);
    });
    book->Bind(wxEVT_LISTBOOK_PAGE_CHANGED, [window, book, growToPages](wxBookCtrlEvent& event) {
        event.Skip();
        // Pages still shown while they settle go now: raised or not, one drawn late would
        // show through the page chosen.
        for (size_t page = 0; page < book->GetPageCount(); ++page)
            if (book->GetPage(page) != book->GetCurrentPage())
                book->GetPage(page)->Hide();
        window->CallAfter(growToPages);
    });
}

void GrowToContentWidth(wxTopLevelWindow* window, wxScrolledWindow* area)
{
    if (!window->GetSizer() || !area->GetSizer())
        return;
    InvalidateBestSizes(area);
    const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, area);
    const int width = area->GetSizer()->CalcMin().x + std::max(bar, 0);
    area->SetMinSize(wxSize(std::max(width, area->GetMinSize().x), area->GetMinSize().y));
    // Within the screen: past its width the area is cut, not the window.
    wxRect rect = window->GetRect();
    const int need = window->GetSizer()->ComputeFittingWindowSize(window).x;
    rect.width = std::max(rect.width, need);
    rect = WithinScreen(window, rect);
    window->SetMinSize(wxSize(std::max(std::min(need, rect.width), window->GetMinSize().x), window->GetMinSize().y));
    if (rect != window->GetRect())
        window->SetSize(rect);
    area->FitInside();
    window->Layout();
}

wxRect ScreenRoom(const wxWindow* window)
{
    const int display = wxDisplay::GetFromWindow(window);
    wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    int frame = window->GetSize().y - window->GetClientSize().y;
    if (const auto* top = dynamic_cast<const wxFrame*>(window)) {
        // A frame's client area leaves out its bars as well as the window manager's frame.
        if (const wxStatusBar* bar = top->GetStatusBar())
            frame -= bar->GetSize().y;
        if (const wxMenuBar* bar = top->GetMenuBar())
            frame -= bar->GetSize().y;
    }
    const int missing = std::max(0, window->FromDIP(kWindowFrameHeight) - frame);
    area.y += missing;
    area.height -= missing;
    return area;
}

void WidenWithinScreen(wxTopLevelWindow* window, int missing)
{
    wxRect rect = window->GetRect();
    rect.width += missing;
    rect = WithinScreen(window, rect);
    if (rect.width > window->GetSize().x)
        window->SetSize(rect);
}

wxButton* FlatPickerButton(wxPickerBase* picker)
{
    wxWindow* own = picker->GetPickerCtrl();
    auto* flat = new BorderlessButton(picker->GetParent(), own->GetLabel());
    flat->SetToolTip(own->GetToolTipText());
    own->Hide();
    picker->InvalidateBestSize();
    flat->Bind(wxEVT_BUTTON, [own](wxCommandEvent&) {
        wxCommandEvent click(wxEVT_BUTTON, own->GetId());
        click.SetEventObject(own);
        own->ProcessWindowEvent(click);
    });
    return flat;
}

void OneHeight(const std::vector<wxWindow*>& fields)
{
    int height = 0;
    for (wxWindow* field : fields)
        height = std::max(height, NaturalHeight(field));
    for (wxWindow* field : fields)
        field->SetMinSize(wxSize(field->GetMinSize().x, height));
}

void GrowToContentHeight(wxTopLevelWindow* window, const std::vector<wxScrolledWindow*>& areas)
{
    wxRect rect = window->GetRect();
    int missing = 0;
    for (wxScrolledWindow* area : areas) {
        if (!area->GetSizer())
            continue;
        InvalidateBestSizes(area);
        missing = std::max(missing, area->GetSizer()->CalcMin().y - area->GetClientSize().y - ViewEndGap(area));
    }
    const int height = WithinScreen(window, wxRect(rect.GetPosition(), wxSize(rect.width, rect.height + missing))).height;
    if (height > rect.height) {
        // About its middle, kept on the screen.
        rect.y -= (height - rect.height) / 2;
        rect.height = height;
        window->SetSize(WithinScreen(window, rect));
    }
    window->Layout();
    // An area the screen cannot hold scrolls, and its view ends between two of its
    // controls, not across one: the room below it down to the next one stays empty.
    for (wxScrolledWindow* area : areas)
        if (area->GetSizer())
            EndViewOnWholeControl(area);
}

void ShowTip(const wxString& title, const wxString& message, wxWindow* target, int icon, wxTipKind kind)
{
    wxRichToolTip tip(title, message);
    tip.SetIcon(icon);
    // The tip's texts are plain labels in the theme's label colour; on its own the toolkit
    // paints them over the theme's tool-tip background, which is dark where that colour is
    // dark too. The window and dialog backgrounds are what labels are drawn to be read on.
    tip.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW),
                            wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The toolkit sizes the tip before a title font of its own choosing (a larger bold
    // one) takes effect, which cuts a title wider than the message; in the labels' own
    // font the title is measured as it is drawn.
    tip.SetTitleFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    tip.SetTipKind(kind);
    tip.ShowFor(target);
}

void AimChooserAtValue(wxDirPickerCtrl* picker)
{
    const wxTextCtrl* text = picker->GetTextCtrl();
    const wxString value = (text ? text->GetValue() : picker->GetPath()).Strip(wxString::both);
    picker->SetInitialDirectory(ChooserFolder(value));
    // Handed a folder that is not there, the toolkit's chooser opens on its recent files,
    // where no folder can be opened: the chooser forgets it; the typed text stays.
    if (!value.empty() && !wxDirExists(value))
        if (auto* button = dynamic_cast<wxDirButton*>(picker->GetPickerCtrl()))
            button->SetPath(wxString());
}

void KeepChooserAtValue(wxDirPickerCtrl* picker)
{
    AimChooserAtValue(picker);
    picker->Bind(wxEVT_DIRPICKER_CHANGED, [picker](wxFileDirPickerEvent& event) {
        AimChooserAtValue(picker);
        event.Skip();
    });
    if (wxTextCtrl* text = picker->GetTextCtrl())
        text->Bind(wxEVT_TEXT, [picker](wxCommandEvent& event) {
            AimChooserAtValue(picker);
            event.Skip();
        });
}

}  // namespace DialogParts
