#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SRecord.h"
#include "discovery/ModemValidator.h"
#include "fakes/LinkHarness.h"
#include "protocols/Protocols.h"

namespace zefra::test {

// One marker block of an upgrade package: five pads, the marker, the size of the piece.
inline std::string Block(const std::string& marker, size_t size) {
  std::string b(5, '\x02');
  b += static_cast<char>(marker.size());
  b += marker;
  for (int i = 0; i < 4; ++i) b += static_cast<char>((size >> (8 * i)) & 0xFF);
  return b;
}

// A folder of its own for one test's image files.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zefra-protoXXXXXX").string();
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  std::string path_;
};

// A modem on the fake port that answers whole lines: a line the host wrote that equals a
// scripted command (line end included) gets its answer; every other line goes to onLine.
class ScriptedModem {
 public:
  explicit ScriptedModem(FakeSerialPort& port) : port_(port) {
    port_.onWrite = [this](const std::string& bytes) {
      pending_ += bytes;
      size_t lf;
      while ((lf = pending_.find('\n')) != std::string::npos) {
        const std::string line = pending_.substr(0, lf + 1);
        pending_.erase(0, lf + 1);
        lines.push_back(line);
        Take(line);
      }
    };
  }
  ~ScriptedModem() { port_.onWrite = nullptr; }

  // times < 0: every time.
  void On(const std::string& command, const std::string& answer, uint32_t delayMs = 1,
          int times = -1) {
    rules_.push_back({command, answer, delayMs, times});
  }
  void ClearRules() { rules_.clear(); }
  void Reply(const std::string& answer, uint32_t delayMs = 1) {
    port_.ArriveAt(port_clock() + delayMs, answer);
  }
  // Lines no rule took.
  std::function<void(const std::string& line)> onLine;
  std::vector<std::string> lines;  // every line received, in order

  int Count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  FakeClock* clock = nullptr;

 private:
  struct Rule {
    std::string command, answer;
    uint32_t delay;
    int times;
  };
  uint32_t port_clock() const { return clock ? clock->GetTickCount() : 0; }
  void Take(const std::string& line) {
    for (auto& r : rules_) {
      if (r.times == 0 || r.command != line) continue;
      if (r.times > 0) --r.times;
      Reply(r.answer, r.delay);
      return;
    }
    if (onLine) onLine(line);
  }
  FakeSerialPort& port_;
  std::vector<Rule> rules_;
  std::string pending_;
};

// An engine on virtual time with one open fake port, the protocols, and image files in a
// scratch folder named as the settings name them.
class ProtocolTest : public ::testing::Test {
 protected:
  ProtocolTest() : port(h.Open("COM1")), modem(port), doc(h.doc), ui(h.ui) {
    modem.clock = &h.clock;
    ui.skipIdleTime = true;
    doc.m_strSelectedModem = "Korvo V.90 on COM1";
    doc.m_strBrandName = "Korvo";
    doc.m_strSupportPhone = "555 0100";
    doc.m_strProductName = "V.90";
    doc.m_szSettingsDir = dir.path() + "/";
  }

  void SetImage(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    doc.m_strFirmwareFile = name;
  }
  void SetLoader(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    doc.m_strLoadModuleFile = name;
  }

  // Makes this an upgrade executable: a program part and the package behind it, laid out as
  // the builder writes it, with the document's bookkeeping read from it. Tessin packages
  // carry the loader module and its block.
  void UseUpgradeExecutable(const std::string& loader, const std::string& firmware) {
    const bool module = doc.m_nModemFamily == kFamilyTessin;
    const std::string program(777, 'P'), settings(123, 'Z');
    std::string file = program + Block("ZEFRA_EXE_END_OF_FILE", program.size()) + settings +
                       Block("ZEFRA_ZSP_END_OF_FILE", settings.size());
    if (module) file += loader + Block("ZEFRA_MODULE_END_OF_FILE", loader.size());
    file += firmware + Block("ZEFRA_FIRMWARE_END_OF_FILE", firmware.size());
    const uint32_t sum = static_cast<uint32_t>(program.size() + settings.size() +
                                               (module ? loader.size() : 0) + firmware.size());
    file += Block("ZEFRA_EXE_FILE_GOOD", sum);
    h.app.m_bUpgradeExe = 1;
    h.app.m_strProgramFile = dir.Write("upgrade-v90", file);
    doc.m_nExeSize = static_cast<uint32_t>(program.size());
    doc.m_nSettingsSize = static_cast<uint32_t>(settings.size());
    doc.m_nLoadModuleSize = module ? static_cast<uint32_t>(loader.size()) : 0;
    doc.m_nFirmwareSize = static_cast<uint32_t>(firmware.size());
    doc.m_nPackageTotal = sum;
    doc.m_bPackageValid = 1;
    // The names stay as the settings hold them, but no such files exist.
    doc.m_strLoadModuleFile = "loader-not-on-disk.s37";
    doc.m_strFirmwareFile = "firmware-not-on-disk.s37";
  }

  // The port takes the first `cut` bytes of `line` the first time it is offered, then none
  // of the rest, so that the write fails and the modem holds the start of a line; `answer`
  // arrives once the host has given the write up. Every later write goes out whole.
  void CutLine(const std::string& line, size_t cut, const std::string& answer = "") {
    port.acceptHook = [this, line, cut, answer, rest = std::string(), done = false](
                          const std::string& offered) mutable -> int {
      if (done) return -1;
      if (rest.empty() && offered == line) {
        if (!answer.empty()) modem.Reply(answer, 3500);
        rest = line.substr(cut);
        return static_cast<int>(cut);
      }
      if (!rest.empty() && offered == rest) return 0;
      if (!rest.empty()) done = true;
      return -1;
    };
  }

  // Log lines from the first one equal to `first` to the end.
  std::vector<std::string> LogFrom(const std::string& first) const {
    auto it = std::find(ui.logLines.begin(), ui.logLines.end(), first);
    return {it, ui.logLines.end()};
  }
  int Reports() const {
    return static_cast<int>(
        std::count(ui.logLines.begin(), ui.logLines.end(), "Modem failed firmware upgrade!"));
  }
  int FailureBoxes() const {
    int n = 0;
    for (const auto& b : ui.boxes) n += b.text.rfind("Failed firmware upgrade\n", 0) == 0;
    return n;
  }
  // The image lines the modem received, joined (commands left out by the caller's filter).
  static std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l;
    return s;
  }
  static std::vector<std::string> Lines(const std::string& image) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < image.size()) {
      size_t lf = image.find('\n', at);
      size_t end = lf == std::string::npos ? image.size() : lf + 1;
      out.push_back(image.substr(at, end - at));
      at = end;
    }
    return out;
  }

  LinkHarness h;
  ModemValidator validator{h.ctx, h.link};
  Protocols protocols{h.ctx, h.link, validator};
  ScratchDir dir;
  FakeSerialPort& port;
  ScriptedModem modem;
  CZefraDoc& doc;
  ScriptedFrontEnd& ui;
};

}  // namespace zefra::test
