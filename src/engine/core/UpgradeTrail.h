#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zefra {

// Where one port's dialogue got to: the port written last, the command sent last, the image
// line sent last, and the answer awaited last with what the modem said instead.
struct PortTrail {
  std::string port;               // COMn of the last write
  std::string command;            // the last write outside an image, as sent
  std::string image;              // the file name of the image being (or last) sent
  uint32_t imageLine = 0;         // its lines sent so far
  bool imageEnded = false;        // every line of it went out
  std::vector<std::string> awaited;  // the answers of the last wait that saw none of them
  uint32_t waitedMs = 0;
  std::string heard;              // what the modem sent since the last write (its end)
  bool writeRefused = false;      // the last write did not go out whole
  // The port went away (hang-up, unplugged); the trail stays where the run was then.
  bool portLost = false;
  // What went wrong with the port itself, not with the modem ("the port did not open").
  std::string portFault;

  // Bytes from the modem; only the end is kept.
  void Heard(const char* bytes, uint32_t n) {
    constexpr size_t kKept = 120;
    heard.append(bytes, n);
    if (heard.size() > kKept) heard.erase(0, heard.size() - kKept);
  }
};

// How far a run got on the line, for an account of a failure in one line. The link and the
// transfer keep it; nothing reads it during the run.
struct UpgradeTrail : PortTrail {
  bool inImage = false;           // a transfer is sending the image now
  // Rack ports that dropped out of the run, each where it did, in the order they did.
  std::vector<PortTrail> dropped;

  // Forgets the drop of a port that takes part again.
  void TakenBack(const std::string& name) {
    for (auto it = dropped.begin(); it != dropped.end();)
      it = it->port == name ? dropped.erase(it) : it + 1;
  }
};

}  // namespace zefra
