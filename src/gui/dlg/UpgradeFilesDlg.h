#pragma once
#include "dlg/UpgradeFileDlgBase.h"

namespace zefra::gui {

// Loader module, firmware file and AT command of the Tessin family: both lists offer the
// S-record files of the directory.
class CUpgradeFilesDlg : public CUpgradeFileDlgBase {
  Q_OBJECT
 public:
  CUpgradeFilesDlg(QWidget* parent, CZefraDoc* doc, bool upgradeMode, QString directory);
  std::string m_strLoadModuleFile;

 protected:
  void FillLists() override;
  bool ReadLists() override;
};

}  // namespace zefra::gui
