#include "ConsoleFrontEnd.h"

#include <poll.h>
#include <unistd.h>

#include <climits>
#include <iostream>

#include "log/ResultsLog.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {

ConsoleFrontEnd::ConsoleFrontEnd(CZefraDoc& doc, std::ostream& out, std::ostream& err)
    : doc_(doc), out_(out), err_(err), drawProgress_(isatty(STDERR_FILENO) != 0) {}

ConsoleFrontEnd::ConsoleFrontEnd(CZefraDoc& doc) : ConsoleFrontEnd(doc, std::cout, std::cerr) {}

ConsoleFrontEnd::~ConsoleFrontEnd() = default;

void ConsoleFrontEnd::CatchInterrupts(std::function<void()> onInterrupt) {
  onInterrupt_ = std::move(onInterrupt);
  if (!interrupt_) interrupt_ = std::make_unique<InterruptSignal>();
}

bool ConsoleFrontEnd::Asking() const { return askOnTerminal && isatty(STDIN_FILENO); }

void ConsoleFrontEnd::ClearProgressLine() {
  if (progressShown_ && drawProgress_) std::cerr << "\r\033[K";
}

MsgAnswer ConsoleFrontEnd::MessageBox(const std::string& text, const std::string& caption,
                                      MsgButtons buttons, MsgIcon) {
  ClearProgressLine();
  const std::string shown = (caption.empty() ? "Zefra" : caption) + ": " + text;
  if (buttons != MsgButtons::YesNo) {
    err_ << shown << std::endl;
    if (progressShown_) DrawProgress();
    return MsgAnswer::Ok;
  }
  if (!Asking()) {
    err_ << shown << std::endl;
    return yesNoAnswer;
  }
  for (;;) {
    err_ << shown << " [y/n] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return MsgAnswer::No;
    if (answer == "y" || answer == "Y" || answer == "yes") return MsgAnswer::Yes;
    if (answer == "n" || answer == "N" || answer == "no") return MsgAnswer::No;
  }
}

void ConsoleFrontEnd::AppendLogLine(const std::string& line) {
  AppendToLogStorage(doc_, line);
  ClearProgressLine();
  out_ << line << std::endl;
  if (progressShown_) DrawProgress();
  PumpWaitingMessages();
}

void ConsoleFrontEnd::PumpWaitingMessages() {
  if (interrupt_ && interrupt_->Take()) {
    interrupted_ = true;
    if (onInterrupt_) onInterrupt_();
  }
}

void ConsoleFrontEnd::WaitForEvents(int fd, uint32_t timeoutMs) {
  struct pollfd fds[2];
  nfds_t n = 0;
  if (interrupt_ && interrupt_->Descriptor() >= 0)
    fds[n++] = {interrupt_->Descriptor(), POLLIN, 0};
  if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
  const int ms = timeoutMs > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
  ::poll(fds, n, ms);
}

void ConsoleFrontEnd::DrawProgress() {
  if (drawProgress_) std::cerr << "\r\033[K" << progress_.Render() << std::flush;
}

bool ConsoleFrontEnd::ProgressCreate(const std::string& caption) {
  progressShown_ = true;
  progress_ = ProgressBar{};
  progress_.caption = caption;
  DrawProgress();
  return true;
}

void ConsoleFrontEnd::ProgressSetStatus(const std::string& text) {
  if (!progressShown_) return;
  progress_.status = text;
  DrawProgress();
}

void ConsoleFrontEnd::ProgressSetRange(int lower, int upper) {
  if (!progressShown_) return;
  progress_.lower = lower;
  progress_.upper = upper;
}

void ConsoleFrontEnd::ProgressSetPosition(int pos) {
  if (!progressShown_) return;
  progress_.pos = pos;
  DrawProgress();
}

void ConsoleFrontEnd::ProgressSetPercentText(const std::string& text) {
  if (!progressShown_) return;
  progress_.percent = text;
  DrawProgress();
}

void ConsoleFrontEnd::ProgressDestroy() {
  if (progressShown_ && drawProgress_) std::cerr << "\n";
  progressShown_ = false;
}

bool ConsoleFrontEnd::ProbingNoticeCreate() {
  if (drawProgress_)
    std::cerr << "Getting System Configuration...: Reading system configuration information, "
                 "Please Wait..."
              << std::endl;
  return true;
}

bool ConsoleFrontEnd::ChooseModem(const std::string& caption, const std::string& prompt,
                                  const std::vector<std::string>& labels, std::string& chosen,
                                  int& chosenIndex) {
  if (labels.empty()) return false;
  if (chosenIndex < 0 || chosenIndex >= static_cast<int>(labels.size())) chosenIndex = 0;
  if (Asking()) {
    err_ << caption << ": " << prompt << "\n";
    for (size_t i = 0; i < labels.size(); ++i)
      err_ << "  " << i + 1 << ". " << labels[i]
           << (static_cast<int>(i) == chosenIndex ? " (default)" : "") << "\n";
    for (;;) {
      err_ << "Modem number, Enter for the default, q to cancel: " << std::flush;
      std::string answer;
      if (!std::getline(std::cin, answer) || answer == "q") return false;
      if (answer.empty()) break;
      try {
        const int n = std::stoi(answer);
        if (n >= 1 && n <= static_cast<int>(labels.size())) {
          chosenIndex = n - 1;
          break;
        }
      } catch (...) {
      }
    }
  }
  chosen = labels[chosenIndex];
  return true;
}

void TellError(const std::string& text) { std::cerr << "Zefra: " << text << std::endl; }

}  // namespace zefra::cli
