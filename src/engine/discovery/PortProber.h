#pragma once
#include <string>
#include <vector>

namespace zefra {

struct EngineContext;
class SerialLink;
class ModemValidator;

constexpr int kFirstProbedPort = 1;
constexpr int kLastProbedPort = 65;

// Finds modems by trying serial ports with plain AT commands and labels each one that
// answers with the settings' identification ("Brand Product on COMn" or
// "Unknown Modem on COMn") in the document's modem list.
class PortProber {
 public:
  PortProber(EngineContext& ctx, SerialLink& link, ModemValidator& validator);

  // Probes COM1 to COM65 under the probing notice. True when at least one modem answered.
  // Leaves no port open; sets the application's m_bDiscoveryDone.
  bool ProbeModemPorts();
  // The same over the given COM numbers only, in the order given.
  bool ProbeModemPorts(const std::vector<int>& portNumbers);

  // Identifies the modem on the port open now and stores its label at nIndex.
  void DescribeProbedModem(int nIndex, const std::string& strPort);

 private:
  bool ModemAnswers();

  EngineContext& ctx_;
  SerialLink& link_;
  ModemValidator& validator_;
};

}  // namespace zefra
