#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include <wx/string.h>

typedef struct _FcConfig FcConfig;

// The process-wide registry of the fonts that documents name: font files from a folder are
// added to one private fontconfig configuration, each face known by its PostScript name.
// A name that no registered face carries resolves through a table of freely licensed
// stand-ins, and to the system's sans family when none of those is registered either.
//
// Any thread: registration and look-up take one lock. Documents build their own font map
// on Config() (a reference the caller releases), so they never share pango objects.
class FontRegistry {
public:
    // Asked for after a document's own family, before fontconfig's other fallbacks: a font
    // of outlines that has the emoji and symbols file names carry. Colour emoji fonts are
    // drawn into a PDF as pictures, which leave no text behind to find or copy.
    static constexpr char kSymbolFamily[] = "Symbola";

    // The program's instance, or the one a test installed with ScopedInstance<FontRegistry>.
    static FontRegistry& Get();
    FontRegistry();  // a fresh instance for a test; the program uses Get()

    // Adds every font file directly inside `folder` (not recursive); files already
    // registered stay registered. False when the folder cannot be read.
    bool RegisterFontDirectory(const wxString& folder);

    // The family to ask for when a document selects `name`: the family of the face whose
    // PostScript name is `name`, else that of its registered stand-in, else "Sans".
    std::string ResolveFamily(const std::string& name) const;
    // True when `name` or one of its stand-ins is registered (not the sans fallback).
    bool IsRegistered(const std::string& name) const;

    FcConfig* Config() const;  // referenced for the caller: release with FcConfigDestroy

private:
    ~FontRegistry() = delete;

    mutable std::mutex m_lock;
    FcConfig* m_config = nullptr;
    std::set<std::string> m_files;  // added once each: fontconfig would list a file again
    std::map<std::string, std::string> m_familyByPostScriptName;
};
