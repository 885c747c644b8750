#pragma once
#include <string>

namespace zefra::test {

// The path of the stand-in window program (tests/fakes/standin), a valid program part.
inline std::string WindowProgramStandIn() { return ZEFRA_WINDOW_STAND_IN; }

}  // namespace zefra::test
