#pragma once

#include "ui/LockingDialog.h"

class QLabel;

namespace zefra::gui {

// "Getting System Configuration...": shown while the serial ports are probed (template 139).
// Its Cancel button, Escape or its close button stop the probe after the port it is on; a
// close request of the program does the same and says that the program closes then.
class CSystemConfigDlg : public CLockingDialog {
  Q_OBJECT
 public:
  CSystemConfigDlg();
  QString Text() const;

  bool Cancelled() const { return m_bCancelled; }
  void Cancel();
  void CloseRequested();

 protected:
  void reject() override { Cancel(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* m_pText;
  bool m_bCancelled = false;
};

}  // namespace zefra::gui
