#pragma once
#include <array>
#include <string>

#include "core/RunState.h"
#include "log/ResultsLogState.h"
#include "package/DocumentState.h"
#include "package/PackageInfo.h"
#include "package/SettingsRecord.h"

namespace zefra {

// The program's one document: the settings record, the package bookkeeping, the document
// state, the run-time state of an upgrade and the results log. It holds data only; the
// subsystems (settings file, package, link, discovery, protocols, run) act on it.
class CZefraDoc : public SettingsRecord,
                  public PackageInfo,
                  public DocumentState,
                  public RunState,
                  public ResultsLogState {
 public:
  CZefraDoc();

  static constexpr int kVersionCount = 7;
  static const std::array<std::string, kVersionCount> kVersionTags;  // "... ZSP file 1".."7"
  static const char* const kMarkerExeEnd;       // "ZEFRA_EXE_END_OF_FILE"
  static const char* const kMarkerZspEnd;       // "ZEFRA_ZSP_END_OF_FILE"
  static const char* const kMarkerModuleEnd;    // "ZEFRA_MODULE_END_OF_FILE"
  static const char* const kMarkerFirmwareEnd;  // "ZEFRA_FIRMWARE_END_OF_FILE"
  static const char* const kMarkerExeGood;      // "ZEFRA_EXE_FILE_GOOD"
  static constexpr char kMarkerPad = 0x02;
};

}  // namespace zefra
