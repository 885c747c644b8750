#pragma once
#include <string>

namespace zefra {

// String resources the engine shows by number.
constexpr unsigned kIdsFirmwareUpgrade = 103;    // "Firmware Upgrade"
constexpr unsigned kIdrMainFrame = 128;          // the document template string
constexpr unsigned kIdsAppTitle = 57344;         // "Zefra"
constexpr unsigned kIdsIdleMessage = 57345;      // "Ready"

// The text of string resource `id`; empty for an unknown id, as a failed load leaves it.
std::string ResourceString(unsigned id);

}  // namespace zefra
