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

  // Probes COM1 to COM65 under the probing notice, every port at once (each port sees the
  // commands, pauses and time-outs it would see alone); labels and what is told follow in
  // the order of the ports. True when at least one modem answered.
  // Leaves no port open; sets the application's m_bDiscoveryDone. A port that exists but
  // cannot be used is told once with its reason (the link's notices); ports that answer
  // nothing, or have no device, are passed over quietly. A device met under a second name is probed once and
  // told as the same device. When the process runs out of descriptors, the ports left
  // are probed once the first ones have closed.
  bool ProbeModemPorts();
  // The same over the ports the person named, in the order given; for these a missing
  // device is told too.
  bool ProbeModemPorts(const std::vector<int>& portNumbers);

  // Identifies the modem on the port open now and stores its label at nIndex.
  void DescribeProbedModem(int nIndex, const std::string& strPort);

 private:
  // The label of the modem at nIndex: brand and product when identified, else unknown.
  void StoreLabel(int nIndex, const std::string& strPort, bool identified);
  struct Tally;
  bool Probe(const std::vector<int>& portNumbers, bool named);
  // Opens the ports from portNumbers[first] on as long as descriptors last, probes them side
  // by side and tells what there is to tell; returns the index of the first port left for
  // the next wave.
  size_t ProbeWave(const std::vector<int>& portNumbers, size_t first, bool named, Tally& tally);

  EngineContext& ctx_;
  SerialLink& link_;
  ModemValidator& validator_;
};

}  // namespace zefra
