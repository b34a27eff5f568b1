#include "core/common/HeapSettings.h"

#include <malloc.h>

void SettleHeapForLongRuns()
{
    // A fixed threshold also keeps the allocator from moving it (and the trim threshold).
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlockBytes));
}
