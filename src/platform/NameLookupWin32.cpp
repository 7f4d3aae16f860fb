#include "platform/NameLookup.h"

namespace mwp {

// Windows finds every name whatever its case.
Status FindAsTheGameDoes(const std::string& folder, const std::string& relative, std::string& found,
                         const std::string&) {
  found = folder + relative;
  return Status::Ok();
}

}  // namespace mwp
