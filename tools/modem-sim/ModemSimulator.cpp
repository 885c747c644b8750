/*
 * Starts each configured modem in order, gives every modem without a COM number the lowest number
 * no other entry claims, and keeps the modems and their numbers in two vectors indexed alike.
 */
#include "ModemSimulator.h"

#include <algorithm>
#include <set>

namespace zefra::sim {

bool ModemSimulator::Start(const std::vector<ModemOptions>& modems, std::string* error) {
  Stop();
  std::set<int> used;
  for (const auto& o : modems)
    if (o.comNumber > 0) used.insert(o.comNumber);
  // With comNumbers 0, 2, 0 the modems get COM1, COM2 and COM3.
  int next = 1;
  for (const auto& o : modems) {
    int n = o.comNumber;
    if (n <= 0) {
      while (used.count(next)) ++next;
      n = next;
      used.insert(n);
    }
    auto modem = std::make_unique<SimulatedModem>(o);
    // One failure undoes the whole set, so the vectors are left empty.
    if (!modem->Start(error)) {
      Stop();
      return false;
    }
    modems_.push_back(std::move(modem));
    numbers_.push_back(n);
  }
  return true;
}

void ModemSimulator::Stop() {
  for (auto& m : modems_) m->Stop();
  modems_.clear();
  numbers_.clear();
}

std::string ModemSimulator::PortsList() const {
  std::string list;
  for (size_t i = 0; i < modems_.size(); ++i) {
    if (!list.empty()) list += ",";
    list += "COM" + std::to_string(numbers_[i]) + "=" + modems_[i]->DevicePath();
  }
  return list;
}

bool ModemSimulator::AllFinished() const {
  // An empty set counts as not finished.
  return !modems_.empty() &&
         std::all_of(modems_.begin(), modems_.end(), [](const auto& m) { return m->Finished(); });
}

}  // namespace zefra::sim
