#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FrontEnd.h"


namespace zefra::gui {

class CZefraView;
class CUpgradeProgressWnd;
class CSystemConfigDlg;

// The engine's way to the person in the window program: message boxes, the log view and
// status line, the event pump and the bounded wait, the progress and probing windows, the
// modem choice, the file dialogs and the wait cursor.
class GuiFrontEnd : public FrontEnd {
 public:
  using ModemChooser = std::function<bool(const std::string& caption, const std::string& prompt,
                                          const std::vector<std::string>& labels,
                                          std::string& chosen, int& chosenIndex)>;

  GuiFrontEnd(QWidget& frame, CZefraView& view);
  ~GuiFrontEnd() override;

  MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon) override;
  void AskWithoutWaiting(const std::string& text, const std::string& caption,
                         MsgButtons buttons, MsgIcon icon,
                         std::function<void(MsgAnswer)> answered) override;
  void WithdrawQuestion() override;
  void AppendLogLine(const std::string& line) override;
  void ShowStatusText(const std::string& text) override;
  void UpdateStatusLine() override;
  void PumpWaitingMessages() override;
  // Waits in a local event loop woken by the descriptor, a single-shot timer or any event of
  // the program; the events that woke it are dispatched before it returns.
  void WaitForEvents(int fd, uint32_t timeoutMs) override;
  void WaitForEventsMicro(int fd, uint64_t timeoutUs) override;
  bool ProgressCreate(const std::string& caption) override;
  void ProgressSetStatus(const std::string& text) override;
  void ProgressSetRange(int lower, int upper) override;
  void ProgressSetPosition(int pos) override;
  void ProgressSetPercentText(const std::string& text) override;
  void ProgressSetWaitText(const std::string& text) override;
  void ProgressDestroy() override;
  bool ProbingNoticeCreate() override;
  void ProbingNoticeDestroy() override;
  bool ProbingCancelled() override;
  bool ChooseModem(const std::string& caption, const std::string& prompt,
                   const std::vector<std::string>& labels, std::string& chosen,
                   int& chosenIndex) override;
  void SetWaitCursor(bool wait) override;
  FileDialogResult ChooseFile(const FileDialogRequest& request, std::string& path) override;

  // The modem selection dialog of the upgrade run; without one a plain list choice is shown.
  void SetModemChooser(ModemChooser chooser) { m_chooser = std::move(chooser); }
  // What Escape or closing the progress window asks for.
  void SetProgressCloseHandler(std::function<void()> handler) {
    m_onProgressClose = std::move(handler);
  }

  CUpgradeProgressWnd* ProgressWindow() const { return m_pProgress.get(); }
  CSystemConfigDlg* ProbingNotice() const { return m_pProbing.get(); }
  // The question left open while the program works on, if one is.
  QWidget* OpenQuestion() const { return m_pQuestion; }
  // True while an engine wait is in progress somewhere up the stack.
  static bool IsWaiting();

 private:
  QWidget& m_frame;
  CZefraView& m_view;
  std::unique_ptr<CUpgradeProgressWnd> m_pProgress;
  std::unique_ptr<CSystemConfigDlg> m_pProbing;
  ModemChooser m_chooser;
  std::function<void()> m_onProgressClose;
  QPointer<QWidget> m_pQuestion;
  int m_nWaitCursors = 0;
  bool m_bProbingCancelled = false;  // of the last notice, once it is gone
};

}  // namespace zefra::gui
