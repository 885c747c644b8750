#pragma once
#include <QString>
#include <functional>

#include "ui/LockingDialog.h"

class QLabel;
class QProgressBar;

namespace zefra::gui {

// The window of the progress window logic (core/ProgressWindow.h): status line,
// percentage, bar and the fixed warning, laid out as dialog template 102. The logic decides
// what it shows; this class only shows it.
class CUpgradeProgressWnd : public CLockingDialog {
  Q_OBJECT
 public:
  // Escape or a close request of the window manager is passed on here (the window itself
  // stays): during an upgrade it is the program's abort question.
  void SetCloseRequestHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

  explicit CUpgradeProgressWnd(const QString& caption);

  void SetStatusText(const QString& text);
  void SetRange(int lower, int upper);
  void SetPosition(int pos);
  void SetPercentText(const QString& text);
  void SetWaitText(const QString& text);

  QString StatusText() const;
  QString PercentText() const;
  QString WarningText() const;
  QString WaitText() const;
  QProgressBar* Bar() const { return m_pBar; }

 private:
  QLabel* m_pStatus;
  QLabel* m_pPercent;
  QProgressBar* m_pBar;
  QLabel* m_pWait;
  QLabel* m_pWarning;
  bool m_bEmptyRange = false;
  std::function<void()> m_onClose;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace zefra::gui
