#pragma once

#include <wx/dataview.h>
#include <wx/variant.h>

#include "core/app/ShownFileName.h"

// The name a path cell of `value` (the stored path) shows: ShownListName of its text.
wxString ShownOfCell(const wxVariant& value);

// A path cell that shows the file's own name (ShownListName), the stored path left to the
// row's tooltip (ShowPathTips): a name too wide for its cell keeps a few letters of its start
// and its end (NameEnd) whole. The cell's value stays the whole path. GUI thread.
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
    // the name in an ellipsis before its NameEnd where kTitleLetters of its start fit beside
    // it, else before its TimeEnd; too narrow for that, the ellipsis and as much of its end
    // as fits.
    static wxString FitName(const wxString& shown, const wxDC& dc, int width);
    // The end a cut shown name keeps: its time stamp and extension, "25-12-2026-07-58-17.zip",
    // "2026-12-25-07_58_19.pdf"; the extension alone where no stamp comes before it.
    static wxString NameEnd(const wxString& shown);
    // The time of day and extension of NameEnd, its date left out ("07-58-17.zip",
    // "07_58_19.pdf"): a cell too narrow for the job's title beside the whole NameEnd keeps
    // these, as the row's date column shows its day. NameEnd itself where it holds no time.
    static wxString TimeEnd(const wxString& shown);
    // What a box `width` pixels wide shows of `path` where its folders count too: the path
    // whole, or an ellipsis, the folders nearest the file that fit whole and the file name,
    // cut as above when it is too wide by itself.
    static wxString ShownText(const wxString& path, const wxDC& dc, int width);
    // What a box `width` pixels wide shows of `path` where the whole path is the value: the
    // path whole, or its folders cut in their middle around an ellipsis, whole folders kept
    // from the file's end first and then from the path's start, the file name whole; a name
    // too wide by itself is cut as ShownText cuts it.
    static wxString MiddleCutPath(const wxString& path, const wxDC& dc, int width);
    // The room a cell needs around its text.
    static constexpr int kMargin = 6;
    // What a cut name keeps: its first letters where they fit beside its end.
    static constexpr size_t kStartLetters = 2;
    // What a cut name keeps of its start before its end gives up its date: its job's title.
    static constexpr size_t kTitleLetters = 16;
    static constexpr size_t kEndLetters = 8;
    static constexpr size_t kShortEndLetters = 5;

private:
    wxString m_Path;
    wxString m_Shown;
};

// A cell that shows a whole path (MiddleCutPath), for a column whose value is where a file is
// stored. Its tooltip is the whole path where the cell is cut (ShowCutTextTips). GUI thread.
class WholePathRenderer final : public wxDataViewCustomRenderer {
public:
    WholePathRenderer();

    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    wxSize GetSize() const override;
    bool Render(wxRect cell, wxDC* dc, int state) override;

private:
    wxString m_Path;
};
