#include "dlg/UpgradeFilesDlg.h"

#include <QComboBox>

#include "dlg/DialogSupport.h"

namespace zefra::gui {

CUpgradeFilesDlg::CUpgradeFilesDlg(QWidget* parent, CZefraDoc* doc, bool upgradeMode,
                                   QString directory)
    : CUpgradeFileDlgBase(parent, doc, upgradeMode, std::move(directory), true) {}

void CUpgradeFilesDlg::FillLists() {
  FillList(m_pLoaderList, QStringLiteral("*.s37"), m_strLoadModuleFile);
  FillList(m_pFirmwareList, QStringLiteral("*.s37"), m_strFirmwareFile);
}

void CUpgradeFilesDlg::ReadLists() {
  m_strLoadModuleFile = SelectedFileName(m_pLoaderList);
  m_strFirmwareFile = SelectedFileName(m_pFirmwareList);
}

}  // namespace zefra::gui
