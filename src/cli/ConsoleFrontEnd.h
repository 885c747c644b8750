#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "run/FrontEnd.h"

namespace zefra {
class CZefraDoc;
}

namespace zefra::cli {

// The console as the engine's front end. Message boxes go to the error stream as
// "CAPTION: TEXT" and take their default answer (OK; for a Yes/No question the answer set
// in yesNoAnswer); log lines are stored in the document's log and printed on the output
// stream.
class ConsoleFrontEnd : public FrontEnd {
 public:
  ConsoleFrontEnd(CZefraDoc& doc, std::ostream& out, std::ostream& err);

  MsgAnswer yesNoAnswer = MsgAnswer::Yes;

  MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon) override;
  void AppendLogLine(const std::string& line) override;
  void ShowStatusText(const std::string&) override {}
  void UpdateStatusLine() override {}
  void PumpWaitingMessages() override {}
  // Sleeps in poll() on the descriptor (or on nothing) for the time given.
  void WaitForEvents(int fd, uint32_t timeoutMs) override;
  bool ProgressCreate(const std::string&) override { return true; }
  void ProgressSetStatus(const std::string&) override {}
  void ProgressSetRange(int, int) override {}
  void ProgressSetPosition(int) override {}
  void ProgressSetPercentText(const std::string&) override {}
  void ProgressDestroy() override {}
  bool ProbingNoticeCreate() override { return true; }
  void ProbingNoticeDestroy() override {}
  // Keeps the preselected modem.
  bool ChooseModem(const std::string&, const std::string&, const std::vector<std::string>&,
                   std::string&, int&) override {
    return true;
  }
  void SetWaitCursor(bool) override {}

 private:
  CZefraDoc& doc_;
  std::ostream& out_;
  std::ostream& err_;
};

// The program's own messages on the error stream, as "Zefra: TEXT".
void TellError(const std::string& text);

}  // namespace zefra::cli
