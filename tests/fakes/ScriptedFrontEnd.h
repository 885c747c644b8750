#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra::test {

// A front end for tests: records every box, log line and status text, answers boxes from a
// script (Yes/OK when the script is empty), and turns waits into virtual time.
class ScriptedFrontEnd : public FrontEnd {
 public:
  struct Box {
    std::string text, caption;
    MsgButtons buttons;
    MsgIcon icon;
  };

  ScriptedFrontEnd(CZefraDoc& doc, FakeClock& clock) : doc_(doc), clock_(clock) {}

  // Script.
  std::deque<MsgAnswer> answers;             // next answers to boxes
  std::function<void()> onPump;              // runs inside every pump (e.g. a close request)
  bool progressCreateFails = false;
  bool chooseModemCancels = false;
  bool probingCancelled = false;             // the person stopped the probe
  int chooseModemIndex = -1;                 // -1: keep the preselected label
  struct FileChoice {
    FileDialogResult result;
    std::string path;
  };
  std::deque<FileChoice> fileChoices;        // next answers to file dialogs (Cancelled when empty)
  // Questions asked without waiting stay open until AnswerOpenQuestion; otherwise they are
  // answered at once from the script, as boxes are.
  bool leaveQuestionsOpen = false;
  // A wait jumps to the next event of the clock's wake sources (or its time-out) instead of
  // one virtual millisecond a turn.
  bool skipIdleTime = false;

  // Record.
  std::vector<Box> boxes;
  std::vector<std::string> logLines;
  std::vector<std::string> statusTexts;
  int pumps = 0;
  int statusUpdates = 0;
  bool progressOpen = false;
  std::string progressCaption, progressStatus, progressPercent;
  int progressLower = 0, progressUpper = 0, progressPos = 0;
  std::vector<std::string> progressStatuses;
  std::vector<std::string> progressPercentTexts;  // every percentage text set, in order
  std::vector<std::string> progressWaitTexts;     // every wait text set, in order
  std::vector<uint64_t> progressBytesSent;        // every byte count told, in order
  uint64_t progressBytesTotal = 0;
  int progressDestroys = 0;
  int probingNotices = 0;
  bool probingNoticeOpen = false;
  std::vector<std::string> modemChoices;     // labels offered at the last choice
  std::string chooseCaption, choosePrompt;
  int choosePreselected = -1;                // the entry preselected at the last choice
  int waitCalls = 0;                         // WaitForEvents calls
  int lastWaitFd = -1;                       // descriptor of the last one
  uint32_t lastWaitTimeout = 0;
  std::vector<FileDialogRequest> fileDialogs;   // every file dialog shown, in order
  std::function<void(MsgAnswer)> openQuestion;  // the answer of the question left open
  int questionsWithdrawn = 0;

  MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon) override;
  void AskWithoutWaiting(const std::string& text, const std::string& caption,
                         MsgButtons buttons, MsgIcon icon,
                         std::function<void(MsgAnswer)> answered) override;
  void WithdrawQuestion() override;
  // Gives the person's answer to the question left open (none open: nothing).
  void AnswerOpenQuestion(MsgAnswer answer);
  void AppendLogLine(const std::string& line) override;
  void ShowStatusText(const std::string& text) override { statusTexts.push_back(text); }
  void UpdateStatusLine() override { ++statusUpdates; }
  void PumpWaitingMessages() override;
  void WaitForEvents(int fd, uint32_t timeoutMs) override;
  bool ProgressCreate(const std::string& caption) override;
  void ProgressSetStatus(const std::string& text) override;
  void ProgressSetRange(int lower, int upper) override;
  void ProgressSetPosition(int pos) override;
  void ProgressSetPercentText(const std::string& text) override;
  void ProgressSetWaitText(const std::string& text) override { progressWaitTexts.push_back(text); }
  void ProgressSetBytes(uint64_t sent, uint64_t total) override {
    progressBytesSent.push_back(sent);
    progressBytesTotal = total;
  }
  void ProgressDestroy() override {
    progressOpen = false;
    ++progressDestroys;
  }
  bool ProbingNoticeCreate() override;
  void ProbingNoticeDestroy() override { probingNoticeOpen = false; }
  bool ProbingCancelled() override { return probingCancelled; }
  bool ChooseModem(const std::string& caption, const std::string& prompt,
                   const std::vector<std::string>& labels, std::string& chosen,
                   int& chosenIndex) override;
  void SetWaitCursor(bool) override {}
  FileDialogResult ChooseFile(const FileDialogRequest& request, std::string& path) override;

  // Convenience for assertions.
  std::vector<std::string> BoxTexts() const;
  bool Logged(const std::string& line) const;

 private:
  CZefraDoc& doc_;
  FakeClock& clock_;
};

}  // namespace zefra::test
