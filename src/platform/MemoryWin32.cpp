// Windows implementation of Memory.h.

#include "platform/Memory.h"

namespace mwp {

// The Windows heap offers no setting for how long freed blocks are kept, and
// its low-fragmentation front end already reuses them; there is nothing to
// tune.
void KeepFreedMemoryForReuse() {}

}  // namespace mwp
