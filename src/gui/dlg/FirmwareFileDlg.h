#pragma once
#include "dlg/UpgradeFileDlgBase.h"

namespace zefra::gui {

// Firmware file and AT command of every family but Tessin (template 137): S-record files,
// or with "Show all files" every ordinary file, whatever its kind.
class CFirmwareFileDlg : public CUpgradeFileDlgBase {
  Q_OBJECT
 public:
  CFirmwareFileDlg(QWidget* parent, UpgradeFilesRequest& request)
      : CUpgradeFileDlgBase(parent, request) {}
};

}  // namespace zefra::gui
