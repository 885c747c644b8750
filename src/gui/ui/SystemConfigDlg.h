#pragma once

#include "ui/LockingDialog.h"

namespace zefra::gui {

// "Getting System Configuration...": shown while the serial ports are probed (template 139).
class CSystemConfigDlg : public CLockingDialog {
  Q_OBJECT
 public:
  CSystemConfigDlg();
  QString Text() const;
};

}  // namespace zefra::gui
