#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ModemOptions.h"
#include "SimulatedModem.h"

namespace zefra::sim {

// A set of simulated modems (one, or the N ports of a rack), each on its own
// pseudo-terminal and thread, announced as COMn names.
class ModemSimulator {
 public:
  ModemSimulator() = default;
  ~ModemSimulator() { Stop(); }

  // Starts one modem per entry. False (with the reason) when one cannot be created; the
  // others are stopped again.
  bool Start(const std::vector<ModemOptions>& modems, std::string* error = nullptr);
  void Stop();

  size_t Count() const { return modems_.size(); }
  SimulatedModem& Modem(size_t i) { return *modems_[i]; }
  // The COM number modem i is announced as (its option, else the next free from 1).
  int ComNumber(size_t i) const { return numbers_[i]; }
  // "COM1=/dev/pts/3,COM2=/dev/pts/4": the value of ZEFRA_PORTS for these modems.
  std::string PortsList() const;
  // Every modem's dialogue is over.
  bool AllFinished() const;

 private:
  std::vector<std::unique_ptr<SimulatedModem>> modems_;
  std::vector<int> numbers_;
};

}  // namespace zefra::sim
