#pragma once
#include "dlg/UpgradeFileDlgBase.h"

namespace zefra::gui {

// Loader module, firmware file and AT command of the Tessin family (template 134).
class CUpgradeFilesDlg : public CUpgradeFileDlgBase {
  Q_OBJECT
 public:
  CUpgradeFilesDlg(QWidget* parent, UpgradeFilesRequest& request)
      : CUpgradeFileDlgBase(parent, request) {}
};

}  // namespace zefra::gui
