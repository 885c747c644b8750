#pragma once
#include <string>

namespace zefra::cli {

// An upgrade executable is told from a settings file by content: the package start block.
bool LooksLikeUpgradeExecutable(const std::string& path);

}  // namespace zefra::cli
