#pragma once

// What the first-run dialog asks and stores. Usage reports are sent only when the user
// opts in, so that box starts cleared; the others start ticked.
struct FirstRunChoices {
    bool EnableAnalytics = false;
    bool AutoStartMinimized = true;
    bool IntegrateIntoFileManager = true;
    bool AutomaticallyUpdateTranslations = true;
    bool RunUpdateCheckAtStart = true;
    int LanguagePosition = 1;  // "English ( United States )"

    // What the dialog shows first: the values above, with the language list on the stored
    // UILanguage, which the windows are in (English (United States) after a first run's
    // reset, and for a store that holds none).
    static FirstRunChoices Offered();

    // Writes the choices into the settings store (the colour scheme is stored as it is
    // chosen). The autostart entry and the file manager module are the caller's.
    void Store() const;
};
