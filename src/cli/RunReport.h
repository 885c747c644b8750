#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zefra {
class CZefraDoc;
struct AppState;
struct UpgradeTrail;
class PortMap;
}  // namespace zefra

namespace zefra::cli {

// What one `zefra-cli upgrade` did, for the machines that start it (docs/run-report.md holds
// the fields). The command fills it as it goes; the end of every run writes it, whatever the
// outcome.
struct PortReport {
  std::string com;      // "COM3"
  std::string device;   // what COM3 is on this machine
  std::string label;    // the modem's label from the detection
  std::string outcome;  // "upgraded", "failed", "left out" or "aborted"
  uint32_t attempts = 0;      // passes of the image begun on the port
  uint32_t lastLine = 0;      // the image line sent last (0: none)
  std::string failure;        // where and how it failed, "" unless failed
  double seconds = 0;         // the port's part of the run
};

struct ImageReport {
  std::string role;  // "firmware" or "loader module"
  std::string name;
  std::string sha256;  // "" when it could not be read
  uint32_t lines = 0;
};

struct RunReport {
  static constexpr int kSchemaVersion = 1;

  std::string started, ended;  // UTC, ISO 8601
  std::string inputPath, inputKind, inputSha256;
  std::string family;  // "" until the settings were read
  std::vector<ImageReport> images;
  std::vector<PortReport> ports;
  std::string outcome;
  int exitStatus = 0;

  nlohmann::json ToJson() const;
};

// Now in UTC as "2026-12-17T08:04:18Z".
std::string UtcNow();

// The family's name as zefra-cli new takes it ("veloma"); "" for a code no settings hold.
std::string FamilyName(int family);

// The images the settings name, as the run reads them: files beside a settings file, or the
// pieces of an upgrade executable.
std::vector<ImageReport> DescribeImages(const CZefraDoc& doc, const AppState& app);

// How a run went, as the command saw it.
struct RunFacts {
  bool wholeRack = false;    // the run took every rack modem at once
  uint32_t passes = 0;       // passes of the last image begun
  double seconds = 0;        // how long the run lasted: the ports it worked on took that long
};

// Every modem the detection found, with what the run did to it. Before a run every modem is
// left out.
std::vector<PortReport> DescribePorts(const CZefraDoc& doc, const UpgradeTrail& trail,
                                      const PortMap& map, const RunFacts& run);

// The modems found by a detection, each "left out", as probe --json lists them.
std::vector<PortReport> FoundPorts(const CZefraDoc& doc, const PortMap& map);
nlohmann::json PortJson(const PortReport& port);
// What probe --json prints: the version fields of a run report and the ports.
nlohmann::json ProbeJson(const std::vector<PortReport>& ports);

// Writes the document whole or not at all: a temporary file beside `path`, flushed and
// renamed over it. False with the reason in `error`.
bool WriteJsonAtomically(const std::string& path, const nlohmann::json& document,
                         std::string& error);

}  // namespace zefra::cli
