#pragma once
#include <functional>
#include <string>

#include "core/UpgradeTrail.h"

namespace zefra {

// The device behind a port name ("COM1" -> "/dev/pts/3"); empty when unknown.
using DeviceOf = std::function<std::string(const std::string& port)>;

// The closing line of a failed upgrade: the port and its device, the image line (or the
// command) the run was at, and what the modem answered, how long it was silent, or that the
// port went away:
// "the upgrade failed on COM1 (/dev/pts/3) at line 57 of fw.s37: the modem answered "ERROR"".
// A rack names every port that dropped out, each with its own account, joined by "; on ".
// Empty when nothing was sent to a modem.
std::string FailureSummary(const UpgradeTrail& trail, const DeviceOf& deviceOf);

// The account of one port alone (a rack port that dropped out, or the single modem's port);
// empty when the trail says nothing of that port.
std::string PortFailureSummary(const UpgradeTrail& trail, const std::string& port,
                               const std::string& device);

}  // namespace zefra
