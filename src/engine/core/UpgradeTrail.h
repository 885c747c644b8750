#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zefra {

// How far a run got on the line, for an account of a failure in one line: the port written
// last, the command sent last, the image line sent last, and the answer awaited last with
// what the modem said instead. The link and the transfer keep it; nothing reads it during
// the run.
struct UpgradeTrail {
  std::string port;               // COMn of the last write
  std::string command;            // the last write outside an image, as sent
  std::string image;              // the file name of the image being (or last) sent
  uint32_t imageLine = 0;         // its lines sent so far
  bool inImage = false;           // a transfer is sending it now
  bool imageEnded = false;        // every line of it went out
  std::vector<std::string> awaited;  // the answers of the last wait that saw none of them
  uint32_t waitedMs = 0;
  std::string heard;              // what the modem sent since the last write (its end)
  bool writeRefused = false;      // the last write did not go out whole

  // Bytes from the modem; only the end is kept.
  void Heard(const char* bytes, uint32_t n) {
    constexpr size_t kKept = 120;
    heard.append(bytes, n);
    if (heard.size() > kKept) heard.erase(0, heard.size() - kKept);
  }
};

}  // namespace zefra
