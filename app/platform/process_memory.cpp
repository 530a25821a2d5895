#include "platform/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // A 10 MB reply is read into buffers and rows of some 50 MB. glibc unmaps each large
    // buffer when it is freed and trims the heap past a few megabytes, so every page of the
    // next such read faults in afresh: a third of the read's time on this kind of machine.
    // Up to 64 MB stay with the process instead; buffers up to 32 MB come from the heap.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace ProcessMemory
