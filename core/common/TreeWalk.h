#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The one walk behind listing, counting and measuring folders. Visits every file below
// `folder` (a path without trailing '/', UTF-8 bytes) depth first, each sub-folder at
// the moment it is met, in the order the directory returns its entries. A link below
// `folder` (to a folder, to a file or dangling) is visited as a file, its size that of its
// target text, and never entered; `folder` itself may be a link. A folder already on the
// current walk path (same device and inode, as a bind mount makes) is not entered again.
// Pipes, sockets and device nodes are not files and are left out.
// Folders that cannot be read contribute nothing. `size` is the file's size when
// `wantSizes` is set and it could be read, else -1.
using FileVisitor = std::function<void(const std::string& path, int64_t size)>;
void WalkFiles(const std::string& folder, bool wantSizes, const FileVisitor& visit);

// Adds the sizes (as WalkFiles reads them, unknown ones as 0) and the number of the files
// below `folder` to `total` and `count`, walking the top folder's entries on several threads.
void MeasureFiles(const std::string& folder, uint64_t& total, uint64_t& count);
