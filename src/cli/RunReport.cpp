/*
 * Builds the run report and the probe listing as JSON and writes such a document to disk.
 * DescribeImages and DescribePorts read the settings document, application state, upgrade trail
 * and port map into plain report structs. RunReport::ToJson and ProbeJson turn those structs into
 * JSON that shares the same version fields. WriteJsonAtomically puts the result in place through a
 * temporary file.
 */
#include "RunReport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "log/FailureSummary.h"
#include "Sha256.h"
#include "Version.h"
#include "core/AppState.h"
#include "core/Platform.h"
#include "core/StoredText.h"
#include "core/UpgradeTrail.h"
#include "package/FileNames.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"
#include "protocols/ImageFile.h"
#include "serial/PortMap.h"

namespace zefra::cli {

namespace {

std::string HostName() {
#ifdef _WIN32
  return platform::Environment("COMPUTERNAME");
#else
  char name[256] = {};
  // Passing one byte less than the buffer keeps a terminating zero even when the name is
  // truncated.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
#endif
}

// The log says per rack modem how it ended: "LABEL upgrade successful" or "... unsuccessful".
bool Logged(const CZefraDoc& doc, const std::string& line) {
  return std::find(doc.m_astrLog.begin(), doc.m_astrLog.end(), line) != doc.m_astrLog.end();
}

ImageReport DescribeImage(const CZefraDoc& doc, const AppState& app, bool module) {
  ImageReport image;
  image.role = module ? "loader module" : "firmware";
  const std::string& stored = module ? doc.m_strLoadModuleFile : doc.m_strFirmwareFile;
  // The report is UTF-8; the settings keep the name as their single-byte text.
  image.name = Utf8FromStored(stored);
  ImageFile file;
  ImageFile::OpenStatus status;
  if (app.m_bUpgradeExe) {
    // In an upgrade executable each image is a piece at a computed offset with its stored size;
    // otherwise it is its own file, found from the settings directory.
    const uint64_t offset =
        module ? LoadModuleOffset(doc) : FirmwareOffset(doc, doc.m_nModemFamily == kFamilyTessin);
    status = file.OpenPiece(app.m_strProgramFile, offset,
                            module ? doc.m_nLoadModuleSize : doc.m_nFirmwareSize);
  } else {
    status = file.OpenWhole(ImagePathOf(stored, doc.m_szSettingsDir));
  }
  // An image that cannot be opened keeps an empty digest and zero lines.
  if (status != ImageFile::OpenStatus::Ok) return image;
  Sha256 sum;
  char line[4096];
  bool lineEnded = true;
  while (const uint32_t n = file.ReadLine(line, sizeof line)) {
    sum.Add(line, n);
    // A line is counted when a read starts after a newline. A line longer than the buffer, read in
    // several pieces, therefore counts once, and a last line with no newline still counts.
    if (lineEnded) ++image.lines;
    lineEnded = line[n - 1] == '\n';
  }
  image.sha256 = sum.HexDigest();
  return image;
}

}  // namespace

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  return text;
}

std::string FamilyName(int family) {
  static const char* const kNames[] = {"tessin", "veloma", "calvent", "pccard", "pramond"};
  // Codes 0 to 4 have names; any other code gives an empty name.
  return family >= 0 && family < 5 ? kNames[family] : "";
}

std::vector<ImageReport> DescribeImages(const CZefraDoc& doc, const AppState& app) {
  std::vector<ImageReport> images;
  // For tessin the loader module is listed first, then the firmware.
  if (doc.m_nModemFamily == kFamilyTessin) images.push_back(DescribeImage(doc, app, true));
  images.push_back(DescribeImage(doc, app, false));
  return images;
}

std::vector<PortReport> FoundPorts(const CZefraDoc& doc, const PortMap& map) {
  std::vector<PortReport> ports;
  // The count is held to 0..kMaxPorts, so the loop reads at most kMaxPorts names.
  const int count = std::clamp(doc.m_nPortCount, 0, kMaxPorts);
  for (int k = 0; k < count; ++k) {
    PortReport port;
    port.com = doc.m_astrPortNames[k];
    port.device = map.DeviceOf(port.com);
    port.label = doc.m_astrLineNames[k];
    port.outcome = "left out";
    ports.push_back(std::move(port));
  }
  return ports;
}

std::vector<PortReport> DescribePorts(const CZefraDoc& doc, const UpgradeTrail& trail,
                                      const PortMap& map, const RunFacts& run) {
  std::vector<PortReport> ports = FoundPorts(doc, map);
  // Until the upgrade has finished, every port stays left out.
  if (!doc.m_bUpgradeDone) return ports;
  const std::string runOutcome = doc.m_bUpgradeAborted  ? "aborted"
                                 : doc.m_bUpgradePassed ? "upgraded"
                                                        : "failed";
  for (size_t k = 0; k < ports.size(); ++k) {
    PortReport& port = ports[k];
    std::string outcome;
    // In a whole-rack run the port's log line decides first. A port with no such line takes the
    // run's outcome only when it was one of the rack ports.
    if (run.wholeRack) {
      if (Logged(doc, port.label + " upgrade successful"))
        outcome = "upgraded";
      else if (Logged(doc, port.label + " upgrade unsuccessful"))
        outcome = doc.m_bUpgradeAborted ? "aborted" : "failed";
      else if (doc.m_abRackPort[k])
        outcome = runOutcome;
    } else if (doc.m_bModemChosen && static_cast<int>(k) == doc.m_nSelectedModemIndex) {
      outcome = runOutcome;
    }
    if (outcome.empty()) continue;  // left out
    port.outcome = outcome;
    port.seconds = run.seconds;
    port.attempts = run.passes;
    // The last image line is given only when at least one pass began; otherwise it stays 0.
    if (run.passes > 0) port.lastLine = trail.imageLine;
    if (outcome != "failed") continue;
    port.failure = PortFailureSummary(trail, port.com, port.device);
    // When the trail gives no summary, the failure names the port's log line if there is one, and
    // otherwise the document's outcome text.
    if (port.failure.empty())
      port.failure = Logged(doc, port.label + " upgrade unsuccessful")
                         ? port.label + " upgrade unsuccessful"
                         : doc.m_strOutcome;
  }
  return ports;
}

nlohmann::json PortJson(const PortReport& port) {
  return {{"com", port.com},
          {"device", port.device},
          {"label", port.label},
          {"outcome", port.outcome},
          {"attempts", port.attempts},
          {"last_line", port.lastLine},
          {"failure", port.failure},
          {"seconds", port.seconds}};
}

nlohmann::json ProbeJson(const std::vector<PortReport>& ports) {
  nlohmann::json list = nlohmann::json::array();
  for (const PortReport& p : ports) list.push_back(PortJson(p));
  return {{"schema", "zefra-probe"},
          {"schema_version", RunReport::kSchemaVersion},
          {"tool", VersionText()},
          {"host", HostName()},
          {"ports", list}};
}

nlohmann::json RunReport::ToJson() const {
  nlohmann::json images = nlohmann::json::array();
  for (const ImageReport& i : this->images)
    images.push_back({{"role", i.role}, {"name", i.name}, {"sha256", i.sha256}, {"lines", i.lines}});
  nlohmann::json ports = nlohmann::json::array();
  for (const PortReport& p : this->ports) ports.push_back(PortJson(p));
  return {{"schema", "zefra-run-report"},
          {"schema_version", kSchemaVersion},
          {"tool", VersionText()},
          {"host", HostName()},
          {"started", started},
          {"ended", ended},
          {"input", {{"path", inputPath}, {"kind", inputKind}, {"sha256", inputSha256}}},
          {"family", family},
          {"images", images},
          {"ports", ports},
          {"outcome", outcome},
          {"exit_status", exitStatus}};
}

bool WriteJsonAtomically(const std::string& path, const nlohmann::json& document,
                         std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target = platform::PathFromUtf8(path);
  std::string temporary = platform::Utf8FromPath(
      target.parent_path() /
      platform::PathFromUtf8("." + platform::Utf8FromPath(target.filename()) + ".XXXXXX"));
  // The temporary file is made in the target's own directory under a hidden name, with six X for
  // the unique part, so the final move stays within that directory.
  const int fd = platform::MakeTempFile(temporary);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  // Modem answers may hold bytes that are no UTF-8: replaced, they cannot spoil the document.
  const std::string text =
      document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                 std::fflush(file) == 0 && platform::SyncFile(file);
  // errno is taken right after the failing step, before later calls can change it.
  int failure = written ? 0 : errno;
  platform::SetFileMode(file, 0644);
  // A close failure counts only when every step before it succeeded, so the error reported is the
  // first one.
  if (std::fclose(file) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (written && !platform::MoveIntoPlace(temporary, path)) {
    written = false;
    failure = errno;
  }
  // On any failure the temporary file is removed.
  if (!written) {
    error = path + ": " + std::strerror(failure);
    ::unlink(temporary.c_str());
  }
  return written;
}

}  // namespace zefra::cli
