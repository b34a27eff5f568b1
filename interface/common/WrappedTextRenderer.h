#pragma once

#include <vector>

#include <wx/dataview.h>

// A text cell that goes on to further lines where its text is wider than the column,
// breaking between words (kMostLines at most, as many as the row's height holds); the last
// line shown ends in an ellipsis when the text goes on. A message then reads whole in a
// column of a shared page. Its width for column fitting is the text's on one line, its
// height that of kMostLines, or the least height asked for when that is more. GUI thread.
class WrappedTextRenderer final : public wxDataViewCustomRenderer {
public:
    WrappedTextRenderer();

    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    wxSize GetSize() const override;
    bool Render(wxRect cell, wxDC* dc, int state) override;
    // The height the cell asks of its row at least (0: its lines' own), taken up by rows
    // filled after the change.
    void SetLeastHeight(int pixels) { m_LeastHeight = pixels; }

    // The lines `text` shows as in a cell `width` pixels wide holding `most` lines, measured
    // in `dc`'s font.
    static std::vector<wxString> Lines(const wxString& text, const wxDC& dc, int width, size_t most);
    // The room a cell keeps around its text, and the most lines it shows.
    static constexpr int kMargin = 6;
    static constexpr size_t kMostLines = 3;

private:
    wxString m_Text;
    int m_LeastHeight = 0;
};
