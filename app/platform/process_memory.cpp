#include "platform/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // A 10 MB reply is read through buffers of up to some 60 MB and rows of some 30 MB. By
    // default glibc maps every buffer over 32 MB afresh and hands freed memory back to the
    // kernel, so each such read faults all its pages in again: on a virtual machine that
    // doubles the read. Up to 256 MB (a whole document's worth, see XmlLimits) now come from
    // the heap and stay with the process for the next reply; small replies are unaffected.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace ProcessMemory
