/*
 * Builds the closing message of a failed upgrade from an UpgradeTrail. PortAccount describes one
 * port: where the run was in the image, or the last command, and then the first of a port fault, a
 * lost port, a refused write or the modem's reply or silence. FailureSummary joins the accounts of
 * all dropped rack ports, or gives the single port's account. PortFailureSummary gives one named
 * port's account. Modem bytes are folded onto one line and cut to their last 60 characters.
 */
#include "log/FailureSummary.h"

namespace zefra {

namespace {

// Modem text on one line: line ends between answers become " / ", those around them go.
std::string OneLine(const std::string& bytes) {
  std::string text;
  bool lineEnd = false;
  for (const char c : bytes) {
    // Example: "\r\nOK\r\nERROR\r\n" gives "OK / ERROR". Line ends before the first text and after
    // the last add nothing, and each run of them between texts becomes one separator.
    if (c == '\r' || c == '\n') {
      lineEnd = true;
      continue;
    }
    if (lineEnd && !text.empty()) text += " / ";
    lineEnd = false;
    text += c;
  }
  constexpr size_t kShown = 60;
  // The end is kept because it holds the latest answer; a 70-character text becomes "..." followed
  // by its last 60 characters.
  if (text.size() > kShown) text = "..." + text.substr(text.size() - kShown);
  return text;
}

std::string Quoted(const std::string& bytes) { return "\"" + OneLine(bytes) + "\""; }

std::string Seconds(uint32_t ms) {
  std::string text = std::to_string(ms / 1000);
  // Example: 2500 ms gives "2.5 s", and 2000 ms gives "2 s". 2050 ms gives "2.0 s" because only
  // tenths are kept.
  if (ms % 1000) text += "." + std::to_string(ms % 1000 / 100);
  return text + " s";
}

// One port's account: "COM1 (/dev/pts/3) at line 57 of fw.s37: the modem answered ..."
std::string PortAccount(const PortTrail& trail, const std::string& device) {
  std::string text = trail.port;
  if (!device.empty()) text += " (" + device + ")";
  if (trail.imageLine > 0) {
    text += (trail.imageEnded ? " after the last line of " : " at line " +
                                                                 std::to_string(trail.imageLine) +
                                                                 " of ") +
            trail.image;
  } else if (!trail.command.empty()) {
    text += " after " + Quoted(trail.command);
  }
  // These checks run in order of precedence: a port fault hides a lost port, which hides a refused
  // write, which hides the reply.
  if (!trail.portFault.empty()) return text + ": " + trail.portFault;
  if (trail.portLost) return text + ": the port went away (the modem hung up or was unplugged)";
  if (trail.writeRefused) return text + ": the modem took no more bytes";
  const std::string answer = OneLine(trail.heard);
  if (!trail.awaited.empty()) {
    text += ", waiting for ";
    for (size_t i = 0; i < trail.awaited.size(); ++i)
      text += (i ? " or " : "") + Quoted(trail.awaited[i]);
  }
  if (answer.empty())
    return text + ": the modem was silent" +
           (trail.awaited.empty() ? "" : " for " + Seconds(trail.waitedMs));
  return text + ": the modem answered " + Quoted(trail.heard);
}

}  // namespace

std::string FailureSummary(const UpgradeTrail& trail, const DeviceOf& deviceOf) {
  const auto device = [&](const std::string& port) {
    return deviceOf ? deviceOf(port) : std::string();
  };
  // A rack: the ports that dropped out are the failure.
  if (!trail.dropped.empty()) {
    std::string text = "the upgrade failed on ";
    for (size_t i = 0; i < trail.dropped.size(); ++i)
      text += (i ? "; on " : "") + PortAccount(trail.dropped[i], device(trail.dropped[i].port));
    return text;
  }
  if (trail.port.empty()) return {};
  return "the upgrade failed on " + PortAccount(trail, device(trail.port));
}

std::string PortFailureSummary(const UpgradeTrail& trail, const std::string& port,
                               const std::string& device) {
  for (const PortTrail& drop : trail.dropped)
    if (drop.port == port) return "the upgrade failed on " + PortAccount(drop, device);
  if (trail.dropped.empty() && trail.port == port)
    return "the upgrade failed on " + PortAccount(trail, device);
  return {};
}

}  // namespace zefra
