#pragma once

#include <wx/string.h>

// Full backups onto a storage volume that has just been mounted: each job set to run on
// device connection that registered the volume's serial for backups (with a drive) backs
// up onto the volume where it has just arrived. The stored jobs are not changed: the
// destination is set on the copy handed to the engine. Returns how many backups were
// asked for. GUI thread.
int StartDeviceArrivalBackups(const wxString& serial, const wxString& mountPath);
