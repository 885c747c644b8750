#pragma once
// Downloads on pseudo-terminals against the simulator, in real time: the simulated modems
// (each keeping what it received) and a host engine set up as a run sets it up.
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ModemSimulator.h"
#include "ProtocolFixture.h"
#include "fakes/RealTimeHarness.h"

namespace zefra::test {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PtyDownloadTest : public ::testing::Test {
 protected:
  // One modem (or a rack of n) of the family, each keeping its image in the scratch folder.
  void StartModems(const std::string& family, int count = 1,
                   const std::map<std::string, std::string>& settings = {},
                   const std::map<int, std::map<std::string, std::string>>& perModem = {}) {
    std::vector<sim::ModemOptions> modems(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto& o = modems[static_cast<size_t>(i)];
      o.family = family;
      o.comNumber = i + 1;
      o.settings = settings;
      o.settings["image"] = Got(i + 1);
      o.settings["loader-image"] = dir.path() + "/got-loader.s37";
      o.settings["program-ms"] = "100";
      auto extra = perModem.find(i + 1);
      if (extra != perModem.end())
        for (const auto& [k, v] : extra->second) o.settings[k] = v;
      if (adjustModem) adjustModem(o);
    }
    std::string error;
    ASSERT_TRUE(sim.Start(modems, &error)) << error;
    h = std::make_unique<RealTimeHarness>(sim.PortsList());
    validator = std::make_unique<ModemValidator>(h->ctx, h->link);
    protocols = std::make_unique<Protocols>(h->ctx, h->link, *validator);
  }
  std::string Got(int n) const { return dir.path() + "/got" + std::to_string(n) + ".s37"; }

  // The host's set-up as a run makes it: port by name, 115,200 bps (no baud search) unless
  // another rate index is given.
  void SetUpHost(int family, int rackPorts = 0, int baudIndex = 13) {
    CZefraDoc& doc = h->doc;
    doc.m_nModemFamily = family;
    doc.m_nPortOpenMode = 3;
    doc.m_strPortName = "COM1";
    doc.m_nParityIndex = 4;
    doc.m_nBaudRateIndex = baudIndex;
    doc.m_strSelectedModem = "Korvo modem on COM1";
    doc.m_strBrandName = "Korvo";
    doc.m_strSupportPhone = "555 0100";
    doc.m_szSettingsDir = dir.path() + "/";
    doc.m_nPortCount = rackPorts;
    for (int k = 0; k < rackPorts; ++k) {
      doc.m_anPortActive[k] = k + 1;
      doc.m_astrPortNames[k] = "COM" + std::to_string(k + 1);
      doc.m_astrLineNames[k] = "Korvo Calvent on COM" + std::to_string(k + 1);
    }
    h->link.OpenModemPort();
    ASSERT_EQ(doc.m_bPortOpen, 1) << (h->ui.boxes.empty() ? "" : h->ui.boxes[0].text);
  }
  void SetImage(const std::string& bytes) {
    dir.Write("fw.s37", bytes);
    h->doc.m_strFirmwareFile = "fw.s37";
  }

  // Changes every modem's options before the modems start (faults, answers).
  std::function<void(sim::ModemOptions&)> adjustModem;
  ScratchDir dir;
  sim::ModemSimulator sim;
  std::unique_ptr<RealTimeHarness> h;
  std::unique_ptr<ModemValidator> validator;
  std::unique_ptr<Protocols> protocols;
};

}  // namespace zefra::test
