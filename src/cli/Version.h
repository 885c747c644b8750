#pragma once
#include <string>

namespace zefra::cli {

// What `zefra-cli version` and `zefra-cli --version` print, without the line end.
std::string VersionText();

}  // namespace zefra::cli
