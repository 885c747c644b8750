#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FrontEnd.h"

namespace zefra {
class CZefraDoc;
}

namespace zefra::win32 {

class OpenQuestion;
class ProgressWindow;
class ProbingNotice;
class ResultsView;

// The flags of MessageBoxW for a box of the engine: its buttons, its icon, and No (or
// Cancel) as the default button when a stray Enter must not say yes.
UINT MessageBoxStyle(MsgButtons buttons, MsgIcon icon, bool defaultNo);
// The answer of a button id MessageBoxW returned.
MsgAnswer AnswerOf(int buttonId);

// The engine's FrontEnd in windows: message boxes, the results view and its status line,
// the message pump and the bounded wait, the progress window, the probing notice, the modem
// choice, the wait cursor and the common file dialogs.
class Win32FrontEnd : public FrontEnd {
 public:
  Win32FrontEnd(CZefraDoc& doc, ResultsView& view);
  ~Win32FrontEnd() override;

  // The main frame owns the boxes; its accelerators run while messages are pumped.
  void SetFrame(HWND frame, HACCEL accelerators);
  // Closing the progress window is the program's close request.
  void SetProgressCloseHandler(std::function<void()> handler) {
    m_onProgressClose = std::move(handler);
  }
  ProbingNotice* Probing() const { return m_pProbing.get(); }
  // The question left open while the run works on, if one is.
  OpenQuestion* Question() const { return m_pQuestion.get(); }
  bool WaitCursorShown() const { return m_nWaitCursors > 0; }
  // The owner of a box: the enabled popup in front of the frame, else the frame.
  HWND BoxOwner() const;

  // The modeless windows' keys (Tab, Enter, Escape) and the frame's accelerators; true when
  // the message was taken.
  bool PreTranslate(MSG& msg);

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
  void WaitForEvents(int fd, uint32_t timeoutMs) override;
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

 private:
  CZefraDoc& m_doc;
  ResultsView& m_view;
  HWND m_hFrame = nullptr;
  HACCEL m_hAccel = nullptr;
  int m_nWaitCursors = 0;
  std::unique_ptr<ProgressWindow> m_pProgress;
  std::unique_ptr<ProbingNotice> m_pProbing;
  std::unique_ptr<OpenQuestion> m_pQuestion;
  bool m_bProbingCancelled = false;
  std::function<void()> m_onProgressClose;
};

}  // namespace zefra::win32
