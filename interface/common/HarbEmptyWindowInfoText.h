#pragma once

#include <functional>

#include <wx/window.h>

// Top-left corner that centres a hint of size (w, h) over a client area (W, H): each
// half rounded toward zero, so a hint wider than its list gets a negative x.
struct HintPosition {
    int X = 0;
    int Y = 0;
};
HintPosition CentreHint(int clientWidth, int clientHeight, int hintWidth, int hintHeight);

// The short text shown centred over an empty list. Made for the control it covers, with
// that control's font and colours; it paints its text and never takes the focus. A native
// list draws over windows of its own, so the text lives beside the control, in the
// control's parent, stacked above it and cut to the control's bounds. GUI thread.
class HarbEmptyWindowInfoText : public wxWindow {
public:
    HarbEmptyWindowInfoText(wxWindow* control, const wxString& text);

    wxWindow* GetControl() const { return m_Control; }
    const wxString& GetText() const { return m_Text; }
    void SetText(const wxString& text);  // repaints when the text changed
    // The text, broken at blanks onto more lines where one would come nearer than 12 pixels
    // to the control's edges.
    wxString GetShownText() const;
    wxSize GetTextSize() const;  // the shown text's extent in this window's font
    // Gives the window its text's size, centred over the control's client area (each half
    // rounded toward zero) and cut to the control; hidden when nothing of it fits. True
    // when it moved, was resized or was shown.
    bool CentreOverControl();

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    void OnPaint(wxPaintEvent& event);

    wxWindow* m_Control;
    wxString m_Text;

    wxDECLARE_EVENT_TABLE();
};

// A hint kept over a list while it has no rows: made hidden for `control`, it follows the
// control's size; Update() after the rows changed shows or hides it as `isEmpty` says.
class EmptyListHintKeeper {
public:
    EmptyListHintKeeper(wxWindow* control, const wxString& text, std::function<bool()> isEmpty);
    EmptyListHintKeeper(const EmptyListHintKeeper&) = delete;
    EmptyListHintKeeper& operator=(const EmptyListHintKeeper&) = delete;
    void Update();
    HarbEmptyWindowInfoText* GetHint() const { return m_Hint; }

private:
    wxWindow* m_Control;
    HarbEmptyWindowInfoText* m_Hint;  // owned by the control's parent
    std::function<bool()> m_IsEmpty;
};
