#pragma once

namespace mwp {

// Lets the memory allocator keep freed blocks of a few megabytes for the next
// file instead of returning them to the system: a run handles one large image
// after another, and fresh pages for each cost more than the work on them.
void KeepFreedMemoryForReuse();

}  // namespace mwp
