/*
 * Collects the facts of one upgrade command into a RunReport and writes it at the end. Watch lends
 * it the run's objects. Capture copies what they hold and drops the pointers, so it does its work
 * once per Watch. Finish captures whatever is still watched before writing, so it must be called
 * while those objects still live.
 */
#include "RunRecorder.h"

#include <cmath>

#include "ConsoleFrontEnd.h"
#include "Sha256.h"
#include "core/AppState.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {

RunRecorder::RunRecorder(std::string reportPath, const std::string& input)
    : path_(std::move(reportPath)) {
  report_.started = UtcNow();
  report_.inputPath = input;
}

void RunRecorder::Watch(const CZefraDoc& doc, const AppState& app, const UpgradeTrail& trail,
                        const PortMap& map) {
  doc_ = &doc;
  app_ = &app;
  trail_ = &trail;
  map_ = &map;
}

void RunRecorder::RunBegins() { runStart_ = std::chrono::steady_clock::now(); }

void RunRecorder::RunEnds(bool wholeRack, uint32_t imagePasses) {
  run_.wholeRack = wholeRack;
  run_.passes = imagePasses;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count();
  // Rounded to tenths: 12.34 seconds become 12.3.
  run_.seconds = std::round(seconds * 10) / 10;
}

void RunRecorder::Capture() {
  if (!doc_ || path_.empty()) return;
  report_.inputKind = app_->m_bUpgradeExe ? "upgrade executable" : "settings";
  if (settingsRead_) {
    report_.family = FamilyName(doc_->m_nModemFamily);
    report_.images = DescribeImages(*doc_, *app_);
  }
  report_.ports = DescribePorts(*doc_, *trail_, *map_, run_);
  // The document's outcome replaces a text given through Told only once the upgrade has finished.
  if (doc_->m_bUpgradeDone) told_ = doc_->m_strOutcome;
  doc_ = nullptr;
  app_ = nullptr;
  trail_ = nullptr;
  map_ = nullptr;
}

int RunRecorder::Finish(int exitStatus) {
  if (path_.empty()) return exitStatus;
  Capture();
  report_.ended = UtcNow();
  report_.exitStatus = exitStatus;
  report_.outcome = told_;
  report_.inputSha256 = FileSha256(report_.inputPath);
  std::string error;
  if (!WriteJsonAtomically(path_, report_.ToJson(), error))
    TellError("--report " + error + "; the run's outcome is in its exit status");
  return exitStatus;
}

}  // namespace zefra::cli
