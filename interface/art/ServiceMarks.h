#pragma once

#include <wx/bitmap.h>

#include "core/jobs/Job.h"

// The picture that stands for a storage service beside its name: a cloud in the service's
// own colour, marked with its initial, for the four cloud services, and a server for FTP, so
// the pictures read as one set and each service shows apart from the others. `size` pixels
// square, on a transparent ground.
wxBitmap ServiceMark(StorageService service, int size);

// Whether a job has an account with a service, beside the words that say which: a green
// disc with a tick once it has one, a small grey dot while it has none (never a
// ring, which reads as a radio button). `size` pixels square.
wxBitmap AccountStatusMark(bool connected, int size);
