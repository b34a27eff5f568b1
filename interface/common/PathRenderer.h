#pragma once

#include <wx/dataview.h>
#include <wx/variant.h>

#include "core/app/ShownFileName.h"

// A path cell's value: the stored path, which its text reads (GetString), and the name its
// row shows, worked out when the row is filled (ShownListNames).
wxVariant PathCell(const wxString& path, const wxString& shown);
// The name a cell of `value` shows: the one its row was filled with; ShownListName of its
// text for a plain text.
wxString ShownOfCell(const wxVariant& value);

// A path cell that shows the file's name as its row holds it (PathCell), the stored path left
// to the row's tooltip (ShowPathTips): a name too wide for its cell keeps a few letters of its
// start and as much of its end as fits. The cell's value stays the whole path. GUI thread.
class PathRenderer final : public wxDataViewCustomRenderer {
public:
    PathRenderer();

    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    wxSize GetSize() const override;
    bool Render(wxRect cell, wxDC* dc, int state) override;

    // What a cell `width` pixels wide shows of `path`'s shown name (ShownListName), measured
    // in `dc`'s font.
    static wxString ShownName(const wxString& path, const wxDC& dc, int width);
    // What a cell `width` pixels wide shows of the shown name `shown`: whole, or the start of
    // its title in an ellipsis before its NameEnd.
    static wxString FitName(const wxString& shown, const wxDC& dc, int width);
    // The end a cut shown name keeps: its row's number and extension, " (2).zip", ".pdf".
    static wxString NameEnd(const wxString& shown);
    // What a box `width` pixels wide shows of `path` where its folders count too: the path
    // whole, or an ellipsis, the folders nearest the file that fit whole and the file name,
    // cut as above when it is too wide by itself.
    static wxString ShownText(const wxString& path, const wxDC& dc, int width);
    // The room a cell needs around its text.
    static constexpr int kMargin = 6;
    // What a cut name keeps: its first letters where they fit beside its end.
    static constexpr size_t kStartLetters = 2;
    static constexpr size_t kEndLetters = 8;
    static constexpr size_t kShortEndLetters = 5;

private:
    wxString m_Path;
    wxString m_Shown;
};
