#pragma once

#include <libdeflate.h>

// A whole-buffer deflate compressor for `level` (0 to 12), made once for each thread and
// kept until it ends; nullptr when it cannot be made.
inline libdeflate_compressor* WholeDeflateCompressor(int level)
{
    struct Compressors {
        libdeflate_compressor* byLevel[13]{};
        ~Compressors()
        {
            for (libdeflate_compressor* compressor : byLevel)
                if (compressor)
                    libdeflate_free_compressor(compressor);
        }
    };
    thread_local Compressors compressors;
    libdeflate_compressor*& compressor = compressors.byLevel[level];
    if (!compressor)
        compressor = libdeflate_alloc_compressor(level);
    return compressor;
}
