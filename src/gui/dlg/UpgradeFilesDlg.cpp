/*
 * Fills the loader and firmware boxes with ".s37" files, preselecting the stored names, and reads
 * both selections back together.
 */
#include "dlg/UpgradeFilesDlg.h"

#include <QComboBox>

#include "core/StoredText.h"
#include "dlg/DialogSupport.h"

namespace zefra::gui {

CUpgradeFilesDlg::CUpgradeFilesDlg(QWidget* parent, CZefraDoc* doc, bool upgradeMode,
                                   QString directory)
    : CUpgradeFileDlgBase(parent, doc, upgradeMode, std::move(directory), true) {}

void CUpgradeFilesDlg::FillLists() {
  FillList(m_pLoaderList, QStringLiteral("*.s37"), Utf8FromStored(m_strLoadModuleFile));
  FillList(m_pFirmwareList, QStringLiteral("*.s37"), Utf8FromStored(m_strFirmwareFile));
}

bool CUpgradeFilesDlg::ReadLists() {
  std::string module, firmware;
  // Both names are read before either is stored, so if either read fails the result is false and
  // neither stored name changes.
  if (!SelectedStoredName(this, m_pLoaderList, module) ||
      !SelectedStoredName(this, m_pFirmwareList, firmware))
    return false;
  m_strLoadModuleFile = module;
  m_strFirmwareFile = firmware;
  return true;
}

}  // namespace zefra::gui
