/*
 * Turns key texts such as "Ctrl+Shift+F6" into Win32 ACCEL entries. Every part before the last '+'
 * must be Ctrl, Shift or Alt, and the part after it names the key. An entry that cannot be parsed
 * is left out of the frame's table and does not fail the rest.
 */
#include "Accelerators.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "run/CommandTable.h"

namespace zefra::win32 {
namespace {

WORD KeyOf(const std::string& name) {
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
    return static_cast<WORD>(name[0]);
  if (name.size() >= 2 && name[0] == 'F') {
    const int n = std::atoi(name.c_str() + 1);
    // The round-trip comparison refuses "F01" or "F6x", which atoi alone would accept; "F6" gives
    // VK_F1 + 5.
    if (n >= 1 && n <= 24 && name == "F" + std::to_string(n)) return static_cast<WORD>(VK_F1 + n - 1);
  }
  struct Named {
    const char* name;
    WORD key;
  };
  static const Named kNamed[] = {{"Ins", VK_INSERT}, {"Del", VK_DELETE},
                                 {"Backspace", VK_BACK}, {"Esc", VK_ESCAPE},
                                 {"Home", VK_HOME}, {"End", VK_END}};
  for (const Named& n : kNamed)
    if (name == n.name) return n.key;
  // Zero means an unknown key, and AcceleratorOf refuses the entry for it.
  return 0;
}

}  // namespace

bool AcceleratorOf(const std::string& keys, int id, ACCEL& accel) {
  BYTE flags = FVIRTKEY;
  size_t start = 0;
  for (;;) {
    const size_t plus = keys.find('+', start);
    if (plus == std::string::npos) break;
    const std::string modifier = keys.substr(start, plus - start);
    if (modifier == "Ctrl") flags |= FCONTROL;
    else if (modifier == "Shift") flags |= FSHIFT;
    else if (modifier == "Alt") flags |= FALT;
    else return false;
    start = plus + 1;
  }
  const WORD key = KeyOf(keys.substr(start));
  if (key == 0) return false;
  accel.fVirt = flags;
  accel.key = key;
  accel.cmd = static_cast<WORD>(id);
  return true;
}

HACCEL CreateFrameAccelerators() {
  std::vector<ACCEL> table;
  for (const Accelerator& a : AcceleratorTable()) {
    ACCEL accel{};
    if (AcceleratorOf(a.keys, a.id, accel)) table.push_back(accel);
  }
  return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

}  // namespace zefra::win32
