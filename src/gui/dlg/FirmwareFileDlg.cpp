#include "dlg/FirmwareFileDlg.h"

#include <QComboBox>

#include "dlg/DialogSupport.h"

namespace zefra::gui {

CFirmwareFileDlg::CFirmwareFileDlg(QWidget* parent, CZefraDoc* doc, bool upgradeMode,
                                   QString directory)
    : CUpgradeFileDlgBase(parent, doc, upgradeMode, std::move(directory), false) {}

void CFirmwareFileDlg::FillLists() {
  OfferAllFilesFor(m_strFirmwareFile);
  FillList(m_pFirmwareList, FirmwarePattern(), m_strFirmwareFile);
}

void CFirmwareFileDlg::ReadLists() { m_strFirmwareFile = SelectedFileName(m_pFirmwareList); }

}  // namespace zefra::gui
