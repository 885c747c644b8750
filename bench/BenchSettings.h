#pragma once
// The settings file a benchmark upgrades with.
#include <sstream>
#include <string>

#include "ConsoleFrontEnd.h"
#include "core/AppState.h"
#include "package/DocumentFile.h"
#include "package/RecordDefaults.h"
#include "package/ZefraDoc.h"

namespace zefra::bench {

// A family's New defaults with the firmware "fw.s37" beside it, no parity, no user AT
// command, the whole rack, and identified by "ati3" answering the family's product name (as
// the simulated modems of the benchmarks answer). Written as dir/NAME.zsp; returns the path.
inline std::string WriteSettings(const std::string& dir, const std::string& name, int family,
                                 int baudIndex) {
  CZefraDoc doc;
  AppState app;
  std::ostringstream out, err;
  cli::ConsoleFrontEnd ui{doc, out, err};
  ApplyNewDefaults(doc, family);
  doc.m_strFirmwareFile = "fw.s37";
  doc.m_strLoadModuleFile = "NOFILEHERE";
  doc.m_nBaudRateIndex = baudIndex;
  doc.m_nParityIndex = 4;
  doc.m_bUpgradeAllRackModems = 1;
  doc.m_strUserAtCommand.clear();
  doc.m_strAtCommand1 = "ati3";
  doc.m_strResponse1 = FamilyProductName(family);
  doc.m_strBitPumpMessage.clear();
  const std::string path = dir + "/" + name + ".zsp";
  SaveDocumentFile(doc, app, ui, path);
  return path;
}

}  // namespace zefra::bench
