#pragma once

#include <functional>
#include <vector>

#include <wx/button.h>
#include <wx/defs.h>
#include <wx/font.h>
#include <wx/richtooltip.h>
#include <wx/string.h>

#include <vector>

class wxBoxSizer;
class wxDirPickerCtrl;
class wxSizer;
class wxListbook;
class wxPickerBase;
class wxPanel;
class wxScrolledWindow;
class wxStaticText;
class wxStyledTextCtrl;
class wxToolBar;
class wxSize;
class wxTopLevelWindow;
class wxWindow;

// The building blocks the editors' layouts share: translated texts, labels in the UI font,
// flat page buttons, scrolled page areas, a page's foot row of buttons and list-book pages.
namespace DialogParts {

// Room a borderless button keeps between its label and each side, in DIP.
constexpr int kFlatButtonPaddingX = 12;
constexpr int kFlatButtonPaddingY = 5;

// A borderless button that still reads as one: its label keeps the padding above clear of
// its edges whatever the label becomes (a translation, a changed state), it is as high as
// the toolkit's own buttons, and once it has a colour of its own it
// shows the theme's button face tinted with that colour, in the theme's label colour,
// and changes shade under the pointer and more while pressed. Disabled, its face fades
// into the window's and its label greys, so it never looks like the enabled buttons beside it.
// The window's default button (the one Enter presses) is drawn as the desktop's theme marks
// its suggested action: the theme's selection colour as its face, the selection's label
// colour, whether or not it was given a colour of its own. A default that only dismisses
// (a running task's Cancel) is made with SetQuietDefault and keeps the plain face.
class BorderlessButton : public wxButton {
public:
    BorderlessButton(wxWindow* parent, const wxString& label, long style = 0, const wxString& name = wxButtonNameStr,
               wxWindowID id = wxID_ANY);
    void SetLabel(const wxString& label) override;
    // Never narrower than `width` pixels, and wider whenever the label needs it.
    void SetLeastWidth(int width);
    // The colour of its own, drawn faded while the button is disabled.
    bool SetBackgroundColour(const wxColour& colour) override;
    const wxColour& GetOwnColour() const { return m_Own; }
    // The face it shows while enabled and at rest; invalid while the toolkit draws it.
    wxColour RestingColour() const;
    // Makes it the window's default button and draws it as one; the button that was the
    // default before goes back to its plain face.
    wxWindow* SetDefault() override;
    // The window's default button, drawn as the others are: Enter presses it, yet it is no
    // action to suggest.
    void SetQuietDefault();
    // Drawn as the suggested action without being the default: Enter does not press it.
    void SetSuggested();
    bool IsDefaultButton() const { return m_Default; }
    bool IsSuggested() const { return (m_Default || m_Marked) && !m_Quiet; }  // drawn as the default

protected:
    wxSize DoGetBestSize() const override;
    void DoEnable(bool enable) override;

private:
    wxColour Under() const;      // the colour of the window it stands on
    wxColour PlainFace() const;  // the face it shows at rest when it is not the suggested one
    void ShowState();  // the own colour and label as the enabled state asks
    void ShowState(bool enabled);
    void Shade(int lightness);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnDown(wxMouseEvent& event);
    void OnUp(wxMouseEvent& event);

    static wxColour Blend(const wxColour& first, const wxColour& second, int firstPercent);

    static constexpr int kOwnColourPercent = 12;  // how much of the given colour tints the face
    static constexpr int kFadedFacePercent = 30;  // how much of its face a disabled one keeps

    int m_LeastWidth = 0;
    bool m_Default = false;
    bool m_Quiet = false;
    bool m_Marked = false;  // drawn as suggested, yet not the window's default
    wxColour m_Own;   // the colour given, invalid while the toolkit draws the button
    wxColour m_Rest;  // the colour to go back to once the pointer leaves
    bool m_Shaded = false;
    bool m_Inside = false;
};

constexpr int kTickMilliseconds = 1000;  // a window's once-a-second timers

wxString T(const char* text);  // through the translation catalogue
wxString TC(const char* context, const char* text);  // through the catalogue, in `context`
// The context of a command that takes an entry off a list and leaves what it names alone
// (German "Entfernen", where "Löschen" would say files or accounts are deleted).
constexpr const char* kListEntry = "list entry";
wxStaticText* Label(wxWindow* parent, const char* text, wxFontWeight weight = wxFONTWEIGHT_NORMAL,
                    bool italic = false);
wxStaticText* Bold(wxWindow* parent, const char* text);
wxButton* Button(wxWindow* parent, const char* text);  // a BorderlessButton with the translated text
wxButton* Button(wxWindow* parent, const char* context, const char* text);  // translated in `context`
wxScrolledWindow* Scrolled(wxWindow* parent);          // both bars, 5 px steps
// A page's foot row, made and added to `page`: Cancel, Back (when asked for), a stretch,
// then Next or Save (`nextText`), which becomes the window's default button whenever the
// page is shown.
void AddPageFoot(wxWindow* parent, wxSizer* page, wxButton*& cancel, wxButton** back, wxButton*& next,
                 const char* nextText = "Next");
// Two flat buttons, named, at the end of a row of their own in the desktop's order: the
// one that dismisses (`second`: Cancel or Close) before the affirmative one (`first`: Save),
// drawn as the suggested action. Neither is the window's default button: Enter in the
// editors' fields saves nothing.
wxBoxSizer* EndButtons(wxWindow* parent, wxButton*& first, const char* firstText, const char* firstName,
                       wxButton*& second, const char* secondText, const char* secondName);
// `content` inside the desktop's 12 px window border, for a window whose controls keep
// `inner` pixels of border of their own; returns the sizer to give the window.
wxSizer* WithWindowBorder(wxWindow* window, wxSizer* content, int inner = 5);
// Centres each page title under its picture in the book's page list, and highlights the
// selected page whole, its picture with its label, across the list's width; call it after
// the book's image list is set (setting one resets the list's item spacing).
void CentrePageTitles(wxListbook* book);
// A page with the named picture appended to the book's image list; not selected.
wxPanel* AddPage(wxListbook* book, const char* title, const char* picture);
// A plain multi-line text editor: no margins, no lexer, the UI font in every style.
wxStyledTextCtrl* PlainEditor(wxWindow* parent, const wxSize& size);
// Scroll-width tracking that starts from the editor's own width whenever it is resized, so
// the horizontal range is never narrower than the field (the toolkit would take the short
// range for content scrolled past the right edge and shade that edge); the bar shows only
// once a line is wider than the field.
void TrackScrollWidthFromField(wxStyledTextCtrl* editor);
// A plain editor inside a one-pixel frame of the theme's border colour, so that it shows
// on a background of its own colour; the frame is what goes into the sizer.
wxWindow* FramedEditor(wxWindow* parent, const wxSize& size, wxStyledTextCtrl*& editor);
// Texts are measured in their final font only once the window is on screen: when it is
// shown, the window grows (never shrinks) to what its sizer needs then, so no text set
// before is cut off. With `wholeScrolledAreas`, scrolled areas count at their full
// content, so they show all of it without scrolling.
void GrowToContentWhenShown(wxTopLevelWindow* window, bool wholeScrolledAreas = false);
// Grows `window` (never shrinks it) so that `area`, scrolled only up and down, shows its
// content's whole width; its height stays unless the rest of the window needs more. For
// windows whose scrolled content changes width as it is shown.
void GrowToContentWidth(wxTopLevelWindow* window, wxScrolledWindow* area);
// Keeps `window` sized to the pages of `book`: when it is shown, it is widened for `area`
// (as GrowToContentWidth does), then every page is laid out on screen under the selected
// one and `growToPages` runs until the window's size holds, so that it opens at the size
// its pages keep; again after each page change. Its single-line text fields keep the
// toolkit's own height for them, however often they are laid out.
void FollowPageSizes(wxTopLevelWindow* window, wxScrolledWindow* area, wxListbook* book,
                     std::function<void()> growToPages);
// The toolkit's own height for `control`, whatever size it was last given: the toolkit
// takes a control's laid out size as its size request, and counts that in its measure
// (and so in the control's best size), so a field once drawn taller asks for that height
// ever after.
int NaturalHeight(wxWindow* control);
// A side column of tools with their labels beside their pictures: each label starts right
// after its picture, as a list command button's does, not centred in the column's width.
// Once the tools are realized.
void StartToolLabelsAtPictures(wxToolBar* tools);
// Room of a window manager's title bar and frame, in DIP, kept for a window it has not
// framed yet (its size is then its bare client area).
constexpr int kWindowFrameHeight = 32;
// The part of the screen's work area that `window`'s outer rectangle may take: the whole
// work area once the window manager has framed the window, less the room of a title bar
// above it while it has not.
wxRect ScreenRoom(const wxWindow* window);
// Widens `window` by `missing` pixels, never past the screen's work area, and keeps it on
// the screen.
void WidenWithinScreen(wxTopLevelWindow* window, int missing);
// A flat button in place of a folder or file picker's own browse button (which the
// toolkit draws framed, and in no colour of its own): same label and tip, same dialog
// when clicked. Made beside the picker, for the caller to place after it.
wxButton* FlatPickerButton(wxPickerBase* picker);
// Gives `fields` one height, the tallest the toolkit draws any of them in (measured in
// their fonts as set), so fields in one column line up and keep their height whatever
// cached size the toolkit reports for one of them, or its state.
void OneHeight(const std::vector<wxWindow*>& fields);
// Grows `window` (never shrinks it, never past the screen's work area) until each of
// `areas` shows its whole height without scrolling. One the screen cannot hold scrolls,
// and its view ends between two of its controls, so none shows in part.
void GrowToContentHeight(wxTopLevelWindow* window, const std::vector<wxScrolledWindow*>& areas);
// A rich tool tip pointing at `target` (a refusal: no icon, from its top edge); `title`
// may be empty. Texts already translated. Every tip of the program goes through here, so
// each one can be read.
void ShowTip(const wxString& title, const wxString& message, wxWindow* target, int icon = wxICON_NONE,
             wxTipKind kind = wxTipKind_Top);

// Makes the folder picker's chooser open at the picker's value (the folder, or the one that
// would hold it), else in the home folder. Aim again after the program sets the value;
// KeepChooserAtValue also follows every change the user makes.
void AimChooserAtValue(wxDirPickerCtrl* picker);
void KeepChooserAtValue(wxDirPickerCtrl* picker);

}  // namespace DialogParts
