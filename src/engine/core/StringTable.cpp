/*
 * Maps the resource ids declared in the header to fixed English texts; any other id yields an
 * empty string.
 */
#include "core/StringTable.h"

namespace zefra {

std::string ResourceString(unsigned id) {
  switch (id) {
    case kIdsFirmwareUpgrade: return "Firmware Upgrade";
    case kIdrMainFrame: return "Zefra\n\nZefra\n\n\nZefra.Document\nZefra Document";
    case kIdsAppTitle: return "Zefra";
    case kIdsIdleMessage: return "Ready";
    default: return std::string();
  }
}

}  // namespace zefra
