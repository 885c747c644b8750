#include "ConsoleFrontEnd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iostream>

#include "ConsoleWait.h"
#include "ModemChoiceRule.h"
#include "TerminalText.h"
#include "log/ResultsLog.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {

namespace {

// stdout and stderr are the same terminal, so the person reads log and messages as one.
bool OneTerminal() {
  struct stat out {}, err {};
  return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
         fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(CZefraDoc& doc, std::ostream& out, std::ostream& err)
    : doc_(doc), out_(out), err_(err) {}

ConsoleFrontEnd::ConsoleFrontEnd(CZefraDoc& doc) : ConsoleFrontEnd(doc, std::cout, std::cerr) {
  progressOnTerminal = isatty(STDERR_FILENO) != 0;
  sharedTerminal = OneTerminal();
}

ConsoleFrontEnd::~ConsoleFrontEnd() = default;

void ConsoleFrontEnd::CatchInterrupts(std::function<void()> onInterrupt) {
  onInterrupt_ = std::move(onInterrupt);
  if (!interrupt_) interrupt_ = std::make_unique<InterruptSignal>();
}

bool ConsoleFrontEnd::Asking() const { return askOnTerminal && isatty(STDIN_FILENO); }

void ConsoleFrontEnd::ClearProgressLine() {
  if (progressShown_ && progressOnTerminal && !barHidden_) err_ << "\r\033[K";
}

MsgAnswer ConsoleFrontEnd::MessageBox(const std::string& text, const std::string& caption,
                                      MsgButtons buttons, MsgIcon) {
  if (omit && omit(text, caption)) return buttons == MsgButtons::Ok ? MsgAnswer::Ok : yesNoAnswer;
  ClearProgressLine();
  // A box's trailing line ends would show as empty lines.
  std::string body = text;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  if (sharedTerminal) {
    // What the log has just shown on this terminal is not said twice.
    std::string kept;
    size_t start = 0;
    for (size_t end; start <= body.size(); start = end + 1) {
      end = body.find('\n', start);
      if (end == std::string::npos) end = body.size();
      const std::string line = body.substr(start, end - start);
      if (std::find(logSinceBox_.begin(), logSinceBox_.end(), line) == logSinceBox_.end())
        kept += (kept.empty() ? "" : "\n") + line;
    }
    if (!kept.empty()) body = kept;
  }
  logSinceBox_.clear();
  const std::string shown = TerminalText((caption.empty() ? "Zefra" : caption) + ": " + body);
  const bool okCancel = buttons == MsgButtons::OkCancel;
  auto asButtons = [okCancel](MsgAnswer a) {
    if (!okCancel) return a;
    return a == MsgAnswer::Yes || a == MsgAnswer::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
  };
  MsgAnswer answer = MsgAnswer::Ok;
  if (buttons == MsgButtons::Ok) {
    err_ << shown << std::endl;
  } else if (auto preset = presetAnswer ? presetAnswer(text, caption) : std::nullopt) {
    err_ << shown << std::endl;
    answer = asButtons(*preset);
  } else if (Asking()) {
    answer = AskOnTerminal(shown, buttons);
  } else {
    err_ << shown << std::endl;
    answer = asButtons(yesNoAnswer);
  }
  // A question's answer lets the transfer go on under its bar; a message is news the bar
  // must not be drawn over again.
  if (buttons == MsgButtons::Ok) barHidden_ = progressShown_;
  else if (progressShown_) DrawProgress();
  if (buttons != MsgButtons::Ok && answered) answered(text, caption, answer);
  return answer;
}

MsgAnswer ConsoleFrontEnd::AskOnTerminal(const std::string& shown, MsgButtons buttons) {
  const bool okCancel = buttons == MsgButtons::OkCancel;
  for (;;) {
    err_ << shown << (okCancel ? " [ok/cancel] " : " [y/n] ") << std::flush;
    std::string answer;
    if (!ReadAnswer(answer)) {
      // End of input, or Ctrl-C in the middle of the question: not a Yes, unless the question
      // is the one a Ctrl-C raised. The terminal stays usable for the next question.
      err_ << std::endl;
      if (interrupt_ && interrupt_->Take()) {
        interrupted_ = true;
        if (inInterrupt_) return okCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
      }
      return okCancel ? MsgAnswer::Cancel : MsgAnswer::No;
    }
    if (okCancel) {
      if (answer == "ok" || answer == "OK" || answer == "o") return MsgAnswer::Ok;
      if (answer == "cancel" || answer == "c") return MsgAnswer::Cancel;
    } else {
      if (answer == "y" || answer == "Y" || answer == "yes") return MsgAnswer::Yes;
      if (answer == "n" || answer == "N" || answer == "no") return MsgAnswer::No;
    }
  }
}

bool ConsoleFrontEnd::ReadAnswer(std::string& answer) {
  answer.clear();
  const int interrupt = interrupt_ ? interrupt_->Descriptor() : -1;
  for (;;) {
    char c = 0;
    if (ReadInputByte(interrupt, c) != 1) return false;
    if (c == '\n') return true;
    answer += c;
  }
}

void ConsoleFrontEnd::AppendLogLine(const std::string& line) {
  AppendToLogStorage(doc_, line);
  ClearProgressLine();
  out_ << TerminalText(line) << std::endl;
  logSinceBox_.push_back(line);
  if (progressShown_) DrawProgress();
  PumpWaitingMessages();
}

void ConsoleFrontEnd::AppendPortNotice(const std::string& line) {
  AppendToLogStorage(doc_, line);
  ClearProgressLine();
  err_ << "zefra-cli: " << line << std::endl;
  if (progressShown_) DrawProgress();
  PumpWaitingMessages();
}

void ConsoleFrontEnd::PumpWaitingMessages() {
  if (inInterrupt_ || !interrupt_ || !interrupt_->Take()) return;
  interrupted_ = true;
  if (onInterrupt_) {
    inInterrupt_ = true;
    onInterrupt_();
    inInterrupt_ = false;
  }
}

void ConsoleFrontEnd::WaitForEvents(int fd, uint32_t timeoutMs) {
  WaitForEventsMicro(fd, uint64_t{timeoutMs} * 1000u);
}

void ConsoleFrontEnd::WaitForEventsMicro(int fd, uint64_t timeoutUs) {
  WaitForInterruptOrPort(interrupt_ ? interrupt_->Descriptor() : -1, fd, timeoutUs);
}

void ConsoleFrontEnd::DrawProgress() {
  if (!progressOnTerminal || barHidden_) return;
  lastDraw_ = now();
  err_ << "\r\033[K" << TerminalText(progress_.Render()) << std::flush;
}

void ConsoleFrontEnd::ShowProgress() {
  barHidden_ = false;
  // Without a terminal only image transfers are told, by their bytes (ProgressSetBytes): an
  // extraction is over in a moment.
  DrawProgress();
}

void ConsoleFrontEnd::TellTenth() {
  const int tenths = progress_.Tenths();
  if (tenths < tenthsTold_) tenthsTold_ = tenths;  // the image starts over
  if (tenths > tenthsTold_) {
    tenthsTold_ = tenths;
    err_ << TerminalText(progress_.PlainLine()) << std::endl;
  }
}

bool ConsoleFrontEnd::ProgressCreate(const std::string& caption) {
  progressShown_ = true;
  barHidden_ = false;
  progress_ = ProgressBar{};
  progress_.caption = caption;
  tenthsTold_ = 0;
  imagePasses_ = 0;
  DrawProgress();
  return true;
}

void ConsoleFrontEnd::ProgressSetStatus(const std::string& text) {
  if (!progressShown_) return;
  progress_.status = text;
  barHidden_ = false;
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
  // The percentage follows; a plain line waits for it.
  barHidden_ = false;
  DrawProgress();
}

void ConsoleFrontEnd::ProgressSetPercentText(const std::string& text) {
  if (!progressShown_) return;
  progress_.percent = text;
  ShowProgress();
}

void ConsoleFrontEnd::ProgressSetBytes(uint64_t sent, uint64_t total) {
  if (!progressShown_) return;
  const auto at = now();
  // The rate is that of this pass of the image, from its first line told.
  if (progress_.total != total || sent < progress_.sent || progress_.total == 0) {
    rateFrom_ = at;
    rateFromBytes_ = sent;
    ++imagePasses_;
  }
  progress_.sent = sent;
  progress_.total = total;
  const double seconds = std::chrono::duration<double>(at - rateFrom_).count();
  progress_.rate = seconds >= 1.0 && sent > rateFromBytes_ ? (sent - rateFromBytes_) / seconds : 0;
  if (!progressOnTerminal) {
    TellTenth();
    return;
  }
  // A line of a fast transfer takes well under a millisecond: ten redraws a second suffice.
  if (sent == total || at - lastDraw_ >= std::chrono::milliseconds(100)) {
    barHidden_ = false;
    DrawProgress();
  }
}

void ConsoleFrontEnd::ProgressDestroy() {
  if (progressShown_ && progressOnTerminal && !barHidden_) err_ << "\n";
  progressShown_ = false;
}

bool ConsoleFrontEnd::ProbingNoticeCreate() {
  if (progressOnTerminal)
    err_ << "Getting System Configuration...: Reading system configuration information, "
                 "Please Wait..."
              << std::endl;
  return true;
}

bool ConsoleFrontEnd::ChooseModem(const std::string& caption, const std::string& prompt,
                                  const std::vector<std::string>& labels, std::string& chosen,
                                  int& chosenIndex) {
  // The stored label names a modem only when it is that modem's label whole, port included:
  // "... on COM1" must not pick the modem on COM10.
  const std::string& storedLabel = doc_.m_strSelectedModem;
  const int stored = ExactLabel(labels, storedLabel);
  const int byRule = ChooseModemByRule(labels, firstPort, stored);
  if (byRule >= 0) {
    chosenIndex = byRule;
    chosen = labels[byRule];
    return true;
  }
  if (!firstPort.empty() && !labels.empty()) {
    // The modem to upgrade is the one on the first port given; one found on another port
    // is not it.
    ClearProgressLine();
    err_ << "zefra-cli: " << firstPort
         << ", the first --port: no modem to upgrade answered there; the modem on the first "
            "port given is the one upgraded"
         << std::endl;
    choiceRefused_ = true;
    return false;
  }
  const bool storedMissing = !storedLabel.empty() && !labels.empty();
  if (labels.empty() || !Asking()) {
    ClearProgressLine();
    err_ << "zefra-cli: ";
    if (storedMissing) err_ << "the settings' modem " << TerminalText(storedLabel) << " was not found; ";
    err_ << labels.size() << (labels.size() == 1 ? " modem" : " modems")
         << (storedMissing ? " found instead" : " to choose from and none named")
         << "; give the port of the one to upgrade with --port" << std::endl;
    // Without a terminal to ask on, no modem may be picked for the person.
    choiceRefused_ = !labels.empty();
    return false;
  }
  if (storedMissing)
    err_ << "The settings' modem " << TerminalText(storedLabel) << " was not found.\n";
  err_ << TerminalText(caption + ": " + prompt) << "\n";
  for (size_t i = 0; i < labels.size(); ++i)
    err_ << "  " << i + 1 << ". " << TerminalText(labels[i]) << "\n";
  for (;;) {
    err_ << "Modem number, q to cancel: " << std::flush;
    std::string answer;
    if (!ReadAnswer(answer) || answer == "q") {
      return false;
    }
    try {
      const int n = std::stoi(answer);
      if (n >= 1 && n <= static_cast<int>(labels.size())) {
        chosenIndex = n - 1;
        chosen = labels[chosenIndex];
        return true;
      }
    } catch (...) {
    }
  }
}

void TellError(const std::string& text) { std::cerr << "zefra-cli: " << text << std::endl; }

}  // namespace zefra::cli
