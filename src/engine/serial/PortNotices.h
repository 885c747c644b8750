#pragma once
#include <set>
#include <string>

#include "serial/SerialPortFactory.h"

namespace zefra {

class FrontEnd;

// Tells the person why a port cannot be used ("/dev/ttyUSB0: Permission denied"), each reason
// once and its remedy only the first time it applies, until the next detection or run begins.
// The lines go to FrontEnd::AppendPortNotice: the results log in the window, the error
// stream of zefra-cli.
class PortNotices {
 public:
  explicit PortNotices(FrontEnd& ui) : ui_(ui) {}

  // A new detection or run: everything may be told again.
  void Reset();
  // The reason a port did not open, with its remedy; nothing when it has no detail.
  void Tell(const OpenResult& failed);
  // Any other line about the ports (a port-map entry left out), once.
  void Tell(const std::string& text);

 private:
  FrontEnd& ui_;
  std::set<std::string> told_;
  std::set<std::string> remedies_;
};

}  // namespace zefra
