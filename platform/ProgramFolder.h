#pragma once

#include <string>

// The folder of the running executable, with a trailing '/'. Never the working
// directory. HARBELL_PROGRAM_DIR overrides it (tests, uninstalled builds).
std::string GetProgramFolder();

// The folder of the program's own read-only files ("guide", "res", "Fonts", "resources"),
// with a trailing '/': the program folder when they lie beside the program (a build tree,
// or HARBELL_PROGRAM_DIR), else the installed data folder found from the program folder
// (<prefix>/libexec/harbell/ -> <prefix>/share/harbell/).
std::string GetProgramFilesFolder();

// The interface-language catalogues, with a trailing '/': "locales/" beside the program
// (<xx>/<xx_XX>.mo) when it is there, else the installed locale folder
// (<prefix>/share/locale/, <xx>/LC_MESSAGES/<xx_XX>.mo).
std::string GetCatalogueFolder();

// The catalogue file of `folder` ("de") and `name` ("de_DE") below `catalogues`, in
// whichever of the two layouts exists; when neither does, in the layout of the folder.
std::string CatalogueFilePath(const std::string& catalogues, const std::string& folder, const std::string& name);
