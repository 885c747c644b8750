#pragma once
#include <cstdint>
#include <string>

namespace zefra::sim {

// The master side of a pseudo-terminal, with the slave held open too so that the host may
// open and close the device again and again without the master ever seeing a hang-up.
class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal() { Close(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Creates the pair in raw mode; false with a reason on failure.
  bool Open(std::string& error);
  // Closes both sides: a host that has the device open sees the line hang up.
  void Close();

  int Master() const { return master_; }
  const std::string& DevicePath() const { return path_; }
  // Takes the device's lock, as another program that opens the port would; false while
  // someone else (the host) holds it.
  bool TryLock();
  // The rate the host set on the device, in bit/s (0 when unknown).
  uint32_t HostRate() const;

 private:
  int master_ = -1;
  int heldSlave_ = -1;
  std::string path_;
};

}  // namespace zefra::sim
