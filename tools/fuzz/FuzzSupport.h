#pragma once
// What both fuzz targets share: a front end that answers every box with OK and shows nothing,
// and the one file each input is written to (the readers read files, not memory).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/FrontEnd.h"

namespace zefra::fuzz {

class SilentFrontEnd : public FrontEnd {
 public:
  MsgAnswer MessageBox(const std::string&, const std::string&, MsgButtons, MsgIcon) override {
    return MsgAnswer::Ok;
  }
  void AppendLogLine(const std::string&) override {}
  void ShowStatusText(const std::string&) override {}
  void UpdateStatusLine() override {}
  void PumpWaitingMessages() override {}
  void WaitForEvents(int, uint32_t) override {}
  bool ProgressCreate(const std::string&) override { return true; }
  void ProgressSetStatus(const std::string&) override {}
  void ProgressSetRange(int, int) override {}
  void ProgressSetPosition(int) override {}
  void ProgressSetPercentText(const std::string&) override {}
  void ProgressDestroy() override {}
  bool ProbingNoticeCreate() override { return true; }
  void ProbingNoticeDestroy() override {}
  bool ChooseModem(const std::string&, const std::string&, const std::vector<std::string>&,
                   std::string&, int&) override {
    return false;
  }
  void SetWaitCursor(bool) override {}
};

// A file of this process's own, in a directory of its own (reading a settings file makes its
// directory the current one).
inline const std::string& InputPath() {
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/zefra-fuzz-XXXXXX";
    if (!::mkdtemp(dir.data())) std::abort();
    return dir + "/input";
  }();
  return path;
}

inline const std::string& WriteInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

}  // namespace zefra::fuzz
