#pragma once
#include <vector>

#include "core/EngineContext.h"
#include "discovery/LineDiscovery.h"
#include "discovery/ModemValidator.h"
#include "discovery/PortProber.h"
#include "protocols/Protocols.h"
#include "run/UpgradeRun.h"
#include "serial/SerialLink.h"

namespace zefra {

// The engine as a front end holds it: the link, line discovery (which also reaches ports
// through telephony lines for the link), modem validation, port probing, the download
// protocols and the upgrade run, wired to one another over the context the front end gives
// (its document, flags, FrontEnd and machine interfaces, which it keeps owning).
// The GUI's main frame and zefra-cli both compose exactly this.
class ZefraEngine {
 public:
  explicit ZefraEngine(const EngineContext& ctx, RunHooks hooks = {});
  ZefraEngine(const ZefraEngine&) = delete;
  ZefraEngine& operator=(const ZefraEngine&) = delete;

  EngineContext& Context() { return ctx_; }
  SerialLink& Link() { return link_; }
  LineDiscovery& Lines() { return lines_; }
  ModemValidator& Validator() { return validator_; }
  PortProber& Prober() { return prober_; }
  Protocols& Downloads() { return protocols_; }
  UpgradeRun& Run() { return run_; }

  // The detection the loaded settings ask for (m_bDetectRequested): telephony lines, or
  // COM1 to COM65 probed.
  void DetectModems();
  // The same restricted to the given COM numbers: they are probed in the order given and
  // reached by name; telephony lines are not listed.
  void DetectModemsOnPorts(const std::vector<int>& portNumbers);

 private:
  // A detection that will run starts telling the ports' problems afresh, those of the port
  // set-up first.
  void BeginDetection();

  EngineContext ctx_;
  LineDiscovery lines_;
  SerialLink link_;
  ModemValidator validator_;
  PortProber prober_;
  Protocols protocols_;
  UpgradeRun run_;
};

}  // namespace zefra
