#include "core/common/HeapArenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void LimitHeapArenas()
{
#if defined(__GLIBC__)
    // Four: as fast as one heap per thread on 8 cores, and some 20 MiB less at 200,000 files.
    mallopt(M_ARENA_MAX, 4);
#endif
}

void ReturnFreedHeap()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}
