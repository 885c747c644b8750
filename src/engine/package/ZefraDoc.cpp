#include "package/ZefraDoc.h"

namespace zefra {

const std::array<std::string, CZefraDoc::kVersionCount> CZefraDoc::kVersionTags = {
    "Korvo Zefra For Windows ZSP file 1", "Korvo Zefra For Windows ZSP file 2",
    "Korvo Zefra For Windows ZSP file 3", "Korvo Zefra For Windows ZSP file 4",
    "Korvo Zefra For Windows ZSP file 5", "Korvo Zefra For Windows ZSP file 6",
    "Korvo Zefra For Windows ZSP file 7"};
const char* const CZefraDoc::kMarkerExeEnd = "ZEFRA_EXE_END_OF_FILE";
const char* const CZefraDoc::kMarkerZspEnd = "ZEFRA_ZSP_END_OF_FILE";
const char* const CZefraDoc::kMarkerModuleEnd = "ZEFRA_MODULE_END_OF_FILE";
const char* const CZefraDoc::kMarkerFirmwareEnd = "ZEFRA_FIRMWARE_END_OF_FILE";
const char* const CZefraDoc::kMarkerExeGood = "ZEFRA_EXE_FILE_GOOD";

CZefraDoc::CZefraDoc() {
  // Linux stands where Windows NT 4 and later stood: the telephony line yields a port name,
  // which is then opened by name.
  m_nPortOpenMode = 4;
  m_bWin98OrNT = 1;
}

}  // namespace zefra
