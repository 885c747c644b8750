/*
 * Fills the firmware list with files that match FirmwarePattern, passing along the stored firmware
 * name, and reads the selection back into m_strFirmwareFile, returning SelectedStoredName's
 * result.
 */
#include "dlg/FirmwareFileDlg.h"

#include <QComboBox>

#include "core/StoredText.h"
#include "dlg/DialogSupport.h"

namespace zefra::gui {

CFirmwareFileDlg::CFirmwareFileDlg(QWidget* parent, CZefraDoc* doc, bool upgradeMode,
                                   QString directory)
    : CUpgradeFileDlgBase(parent, doc, upgradeMode, std::move(directory), false) {}

void CFirmwareFileDlg::FillLists() {
  OfferAllFilesFor(m_strFirmwareFile);
  FillList(m_pFirmwareList, FirmwarePattern(), Utf8FromStored(m_strFirmwareFile));
}

bool CFirmwareFileDlg::ReadLists() {
  return SelectedStoredName(this, m_pFirmwareList, m_strFirmwareFile);
}

}  // namespace zefra::gui
