#pragma once
#include "dlg/UpgradeFileDlgBase.h"

namespace zefra::gui {

// Firmware file and AT command of every family but Tessin: the list offers the S-record files
// of the directory, or with "Show all files" every ordinary file, whatever its kind.
class CFirmwareFileDlg : public CUpgradeFileDlgBase {
  Q_OBJECT
 public:
  CFirmwareFileDlg(QWidget* parent, CZefraDoc* doc, bool upgradeMode, QString directory);

 protected:
  void FillLists() override;
  bool ReadLists() override;
};

}  // namespace zefra::gui
