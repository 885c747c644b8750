/*
 * Takes the firmware and loader module named by the settings as the chosen files, checking only
 * that the names are usable.
 */
#include "package/NamedImages.h"

#include "package/ZefraDoc.h"

namespace zefra {
namespace {

bool NamesAFile(const std::string& name) { return !name.empty() && name != "NOFILE"; }

}  // namespace

bool TakeNamedImages(CZefraDoc& doc) {
  if (!NamesAFile(doc.m_strFirmwareFile)) return false;
  if (doc.m_nModemFamily == kFamilyTessin) {
    // A Tessin module named like the firmware is refused, as is a missing one.
    if (!NamesAFile(doc.m_strLoadModuleFile) || doc.m_strLoadModuleFile == doc.m_strFirmwareFile)
      return false;
  } else {
    doc.m_strLoadModuleFile = "NOFILEHERE";
  }
  doc.m_bSettingsChanged = 1;
  doc.m_bFilesSelected = 1;
  return true;
}

}  // namespace zefra
