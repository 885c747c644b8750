#pragma once
#include <string>
#include <vector>

namespace zefra::cli {

// The name among `names` that `typed` most likely meant (a slip of a few letters, other
// letter case, a missing prefix), or "" when none is close.
std::string ClosestName(const std::string& typed, const std::vector<std::string>& names);

}  // namespace zefra::cli
