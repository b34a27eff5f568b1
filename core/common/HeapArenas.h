#pragma once

// Caps the allocator's heaps at a few that every thread shares. By default each thread
// that allocates while others do gets a heap of its own, and keeps in it what it freed:
// a run that reads many files on many threads then holds far more than it uses. Call
// first thing in main, before any thread starts.
void LimitHeapArenas();

// Hands back to the system the pages the heaps hold free: the end of a phase that freed
// many small blocks on several threads, before the next phase allocates. Without it, the
// next phase's blocks go beside the freed ones, which stay resident.
void ReturnFreedHeap();
