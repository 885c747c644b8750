#pragma once
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InterruptSignal.h"
#include "ProgressBar.h"
#include "core/FrontEnd.h"

namespace zefra {
class CZefraDoc;
}

namespace zefra::cli {

// The console as the engine's front end. Message boxes go to the error stream as
// "CAPTION: TEXT" and take their default answer (OK; for a Yes/No question yesNoAnswer, or
// the person's answer when askOnTerminal is set and stdin is a terminal); log lines are
// stored in the document's log and printed on the output stream. Waits sleep in poll() on
// the port (and on Ctrl-C once CatchInterrupts was called) for the time given. The progress
// window is drawn as one line on the error stream when it is a terminal; else the transfer of
// an image is told there in a plain line at every tenth of the bar.
class ConsoleFrontEnd : public FrontEnd {
 public:
  ConsoleFrontEnd(CZefraDoc& doc, std::ostream& out, std::ostream& err);
  explicit ConsoleFrontEnd(CZefraDoc& doc);  // std::cout and std::cerr
  ~ConsoleFrontEnd() override;
  ConsoleFrontEnd(const ConsoleFrontEnd&) = delete;
  ConsoleFrontEnd& operator=(const ConsoleFrontEnd&) = delete;

  MsgAnswer yesNoAnswer = MsgAnswer::Yes;
  bool askOnTerminal = false;
  // A question's answer decided by the command without asking (std::nullopt: ask, or take
  // yesNoAnswer). OK/Cancel questions take Yes as OK and No as Cancel.
  std::function<std::optional<MsgAnswer>(const std::string& text, const std::string& caption)>
      presetAnswer;
  // The port named first on the command line ("COM3"), for the modem choice.
  std::string firstPort;
  // Told of every question's answer, asked or preset.
  std::function<void(const std::string& text, const std::string& caption, MsgAnswer answer)>
      answered;
  // A box that would only repeat what the terminal already shows is left out when this
  // says so.
  std::function<bool(const std::string& text, const std::string& caption)> omit;
  // The error stream is a terminal: the progress bar is drawn and redrawn in place.
  bool progressOnTerminal = false;
  // The log and the messages appear on one terminal: a box leaves out the lines the log has
  // just shown.
  bool sharedTerminal = false;
  // The time for the transfer rate.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;

  // From now on Ctrl-C ends a wait at once and the next PumpWaitingMessages calls
  // onInterrupt (raise the abort flag there) instead of ending the program. A Ctrl-C while a
  // question is asked on the terminal answers it No, except for a question onInterrupt asks
  // (the abort question), which a second Ctrl-C answers Yes. One front end at a time may
  // catch it.
  void CatchInterrupts(std::function<void()> onInterrupt);
  // Ctrl-C was pressed (and delivered by a pump).
  bool Interrupted() const { return interrupted_; }
  // Among the interrupts was a stop request (SIGTERM), which asks no question.
  bool Terminated() const { return interrupt_ && interrupt_->Terminated(); }

  MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon) override;
  void AppendLogLine(const std::string& line) override;
  // Kept in the log, and told on the error stream as "zefra-cli: LINE".
  void AppendPortNotice(const std::string& line) override;
  // The command prints the failure's closing line itself, with the port's device.
  void AppendFailureSummary(const std::string&) override {}
  void ShowStatusText(const std::string& text) override { statusText_ = text; }
  void UpdateStatusLine() override {}
  void PumpWaitingMessages() override;
  void WaitForEvents(int fd, uint32_t timeoutMs) override;
  void WaitForEventsMicro(int fd, uint64_t timeoutUs) override;
  bool ProgressCreate(const std::string& caption) override;
  void ProgressSetStatus(const std::string& text) override;
  void ProgressSetRange(int lower, int upper) override;
  void ProgressSetPosition(int pos) override;
  void ProgressSetPercentText(const std::string& text) override;
  void ProgressSetBytes(uint64_t sent, uint64_t total) override;
  void ProgressDestroy() override;
  bool ProbingNoticeCreate() override;
  void ProbingNoticeDestroy() override {}
  // zefra-cli's rule: the modem found on firstPort, else the stored selected modem when its
  // label is one of those offered exactly, else the only one. Nothing found on firstPort
  // refuses the choice (ModemChoiceRefused), telling why. When the rule names none, the
  // person picks one when askOnTerminal lets them; otherwise the choice is refused and the
  // reason told.
  bool ChooseModem(const std::string& caption, const std::string& prompt,
                   const std::vector<std::string>& labels, std::string& chosen,
                   int& chosenIndex) override;
  void SetWaitCursor(bool) override {}

  const std::string& StatusText() const { return statusText_; }
  // Passes of the image under the last progress window: a transfer that starts over from its
  // first line counts again.
  uint32_t ImagePasses() const { return imagePasses_; }
  // Modems were found but none could be chosen without asking: a usage matter (--port).
  bool ModemChoiceRefused() const { return choiceRefused_; }

 private:
  bool Asking() const;
  // One line typed on the terminal, without its line end; false at the end of input or on
  // Ctrl-C (left for the caller to take).
  bool ReadAnswer(std::string& answer);
  MsgAnswer AskOnTerminal(const std::string& shown, MsgButtons buttons);
  void DrawProgress();
  void ClearProgressLine();
  // The bar moved: drawn again on a terminal.
  void ShowProgress();
  // Without a terminal: a plain line when the bar has reached a new tenth.
  void TellTenth();

  CZefraDoc& doc_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<InterruptSignal> interrupt_;
  std::function<void()> onInterrupt_;
  bool interrupted_ = false;
  bool inInterrupt_ = false;  // onInterrupt is running
  bool choiceRefused_ = false;
  std::string statusText_;
  bool progressShown_ = false;
  // A message was shown over the bar: it is drawn again only when the transfer moves it, so
  // that nothing redraws it after the outcome.
  bool barHidden_ = false;
  ProgressBar progress_;
  int tenthsTold_ = 0;  // plain lines: the last tenth told
  uint32_t imagePasses_ = 0;
  std::chrono::steady_clock::time_point rateFrom_{}, lastDraw_{};
  uint64_t rateFromBytes_ = 0;
  std::vector<std::string> logSinceBox_;  // log lines shown since the last box
};

// zefra-cli's own messages on the error stream, as "zefra-cli: TEXT" (message boxes of the
// program are "CAPTION: TEXT").
void TellError(const std::string& text);

}  // namespace zefra::cli
