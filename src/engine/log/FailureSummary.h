#pragma once
#include <string>

#include "core/UpgradeTrail.h"

namespace zefra {

// The closing line of a failed upgrade: the port and its device, the image line (or the
// command) the run was at, and what the modem answered or how long it was silent:
// "the upgrade failed on COM1 (/dev/pts/3) at line 57 of fw.s37: the modem answered "ERROR"".
// Empty when nothing was sent to a modem.
std::string FailureSummary(const UpgradeTrail& trail, const std::string& device);

}  // namespace zefra
