#pragma once

#include <unordered_map>

#include <wx/dataview.h>

#include "core/app/ShownFileName.h"

// A path cell that shows the file's name as ShownStoredName gives it, the stored path left to
// the row's tooltip (ShowPathTips): a name too wide for its cell first leaves out its date,
// then ends its title in an ellipsis before its time of day; in a cell too narrow for a
// readable start of the title, the time alone. A name without a time keeps a few letters of
// its start and as much of its end as fits. The cell's value stays the whole path. GUI thread.
class PathRenderer final : public wxDataViewCustomRenderer {
public:
    PathRenderer();

    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    wxSize GetSize() const override;
    bool Render(wxRect cell, wxDC* dc, int state) override;

    // What a cell `width` pixels wide shows of `path`'s shown name, measured in `dc`'s font.
    static wxString ShownName(const wxString& path, const wxDC& dc, int width);
    static wxString ShownName(const ShownStoredNames& names, const wxDC& dc, int width);
    // The shown names of `path`, worked out once for each path the column shows (again
    // after the interface language changes).
    const ShownStoredNames& Names(const wxString& path) const;
    // What a box `width` pixels wide shows of `path` where its folders count too: the path
    // whole, or an ellipsis, the folders nearest the file that fit whole and the file name,
    // cut as above when it is too wide by itself.
    static wxString ShownText(const wxString& path, const wxDC& dc, int width);
    // The room a cell needs around its text.
    static constexpr int kMargin = 6;
    // What a cut name keeps: its first letters where they fit beside its end's time of day
    // (14:53:22, 02:53:22 PM); in a cell too narrow for that time, its minutes and seconds.
    static constexpr size_t kStartLetters = 2;
    // The title's start that reads beside the time; a cell too narrow for it shows the time alone.
    static constexpr size_t kReadableStart = 8;
    static constexpr size_t kEndLetters = 8;
    static constexpr size_t kShortEndLetters = 5;

private:
    wxString m_Path;
    mutable std::unordered_map<wxString, ShownStoredNames> m_Names;
    // The translations and date form m_Names were made with.
    mutable const void* m_NamesTranslations = nullptr;
    mutable wxString m_NamesDateForm;
};
