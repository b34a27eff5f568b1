#pragma once

#include <string>

// $XDG_CONFIG_HOME/autostart/Harbell.desktop ($HOME/.config when not absolute): the
// desktop's autostart entry that starts the forwarder at logon.
std::string AutostartEntryPath();

// Earlier versions kept a registry of their own beside these files: a "*.reg" hive file
// per root key (a "*.reg.new" while one was replaced) and a ".lock", in $HARBELL_REGISTRY_ROOT
// when set, else in $XDG_CONFIG_HOME/Harbell3/registry. What they held only repeated the
// autostart entry and the file manager's module link, which are what the desktop reads,
// so nothing is carried over from them.
std::string LegacyRegistryFolder();
// Removes those files (plain files only) and then the folder when nothing else is left in
// it. True when none of them is left (also when there were none). Any thread.
bool RemoveLegacyRegistry();
