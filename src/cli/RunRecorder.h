#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "RunReport.h"

namespace zefra {
class CZefraDoc;
struct AppState;
struct UpgradeTrail;
class PortMap;
}  // namespace zefra

namespace zefra::cli {

// Keeps what an upgrade command has done so far and writes it as the run report (--report)
// when the command ends, by whatever road: Finish takes every exit status.
class RunRecorder {
 public:
  // reportPath: absolute, "" for no report. input: the file as given and as absolute path.
  RunRecorder(std::string reportPath, const std::string& input);

  // The objects of the run, once they exist; Capture takes what they say before they go.
  void Watch(const CZefraDoc& doc, const AppState& app, const UpgradeTrail& trail,
             const PortMap& map);
  void Capture();
  void SettingsRead() { settingsRead_ = true; }
  // Told to the person: the outcome of a command that ends before its run does.
  void Told(const std::string& text) { told_ = text; }
  void RunBegins();
  void RunEnds(bool wholeRack, uint32_t imagePasses);
  // Writes the report (when asked for) and passes the status on.
  int Finish(int exitStatus);

 private:
  std::string path_;
  RunReport report_;
  const CZefraDoc* doc_ = nullptr;
  const AppState* app_ = nullptr;
  const UpgradeTrail* trail_ = nullptr;
  const PortMap* map_ = nullptr;
  std::string told_;
  bool settingsRead_ = false;
  RunFacts run_;
  std::chrono::steady_clock::time_point runStart_{};
};

}  // namespace zefra::cli
